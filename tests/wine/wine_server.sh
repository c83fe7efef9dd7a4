#!/bin/sh
# Starts or stops the one Wine server that the whole end-to-end run under Wine
# shares, so that no case pays for a Wine start-up of its own. The prefix
# (WINEPREFIX) is created on first use and kept in the build folder.
# Usage: wine_server.sh start|stop LOADER SERVER
set -eu
action=$1 loader=$2 server=$3
case $action in
  start)
    mkdir -p "$WINEPREFIX"
    # A server left over from an earlier run would refuse to make way.
    "$server" -k >/dev/null 2>&1 || true
    # Detached from this test's output, which would otherwise stay open for it.
    "$server" -p </dev/null >/dev/null 2>&1
    # Creates the prefix if needed and starts Wine's own services here, away
    # from the tests: a service started by a test's run would hold that test's
    # output open for as long as the server lives. No Mono or Gecko: their
    # installers would ask for a download.
    init=
    [ -f "$WINEPREFIX/system.reg" ] || init=--init
    WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot $init </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k
    ;;
  *)
    echo "usage: $0 start|stop LOADER SERVER" >&2
    exit 2
    ;;
esac
