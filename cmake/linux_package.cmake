# Installs rezaro where a Linux tool lives (the program itself is installed by
# src/CMakeLists.txt), and lets `cpack` make a .deb and a tarball of it.

# The documentation goes to share/doc/rezaro, not to the project's name.
set(CMAKE_INSTALL_DOCDIR share/doc/rezaro CACHE PATH "Documentation root (share/doc/rezaro)")
include(GNUInstallDirs)

install(FILES man/rezaro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/ja/rezaro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES README.md packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.asm" PATTERN "*.zir")

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME rezaro)
set(CPACK_PACKAGE_VENDOR "The REZaro developers")
set(CPACK_PACKAGE_CONTACT "REZaro developers <dev@rezaro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assembler for the 4-bit processor of the ZIR emulator")
set(CPACK_PACKAGE_DESCRIPTION [[
REZaro assembles a source file of up to sixteen statements for the 4-bit
processor of the ZIR emulator into the 132-line image file that the
emulator loads. It prints a listing with Japanese (Shift_JIS) diagnostics:
one entry per statement slot with its code byte, or the errors and warnings
the statement drew.

The first line of the source may choose the clock and turn off the beep.
Manual pages in English and Japanese and two example programs are included.]])
# rezaro-1.0-Linux-x86_64.tar.gz
set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
# Stripped: lintian rejects an unstripped program, and nobody debugs from a
# package.
set(CPACK_STRIP_FILES ON)

# rezaro_1.0_amd64.deb. The program is static: it depends on nothing, so
# dpkg-shlibdeps is not run, and there is no homepage to name.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Compresses the man pages and adds the changelog and lintian's overrides in
# the staged tree.
# lintian: its one error, statically-linked-binary, is overridden in
# packaging/debian/lintian-overrides, since the static link is deliberate. No
# warning is left; the note binary-has-unneeded-section (.comment, the
# compiler's version string that strip keeps) is harmless.
set(CPACK_REZARO_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_staging.cmake)

include(CPack)
