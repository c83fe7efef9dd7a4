# Run at build time (cmake -P) to write a text of the Windows zips from its LF
# source in the repository, for Notepad: CR LF line ends, and with -DBOM=ON a
# UTF-8 byte order mark, without which older Notepads read UTF-8 as the ANSI
# code page. -DVERSION fills @PROJECT_VERSION@.
#   cmake -DSOURCE=README.md -DOUTPUT=out/README.md -DBOM=ON -DVERSION=1.0 -P windows_text.cmake
file(READ "${SOURCE}" text)
if(DEFINED VERSION)
  set(PROJECT_VERSION ${VERSION})
  string(CONFIGURE "${text}" text @ONLY)
endif()
string(REPLACE "\n" "\r\n" text "${text}")
set(bom "")
if(BOM)
  string(ASCII 239 187 191 bom)
endif()
file(WRITE "${OUTPUT}" "${bom}${text}")
