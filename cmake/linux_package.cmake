# Installs rezaro and rezaro-run where a Linux tool lives (the programs
# themselves are installed by src/CMakeLists.txt), and lets `cpack` make a .deb
# and a tarball of them.

# The documentation goes to share/doc/rezaro, not to the project's name.
set(CMAKE_INSTALL_DOCDIR share/doc/rezaro CACHE PATH "Documentation root (share/doc/rezaro)")
include(GNUInstallDirs)

# The man pages name the folder the documents are installed in, so they are
# written at install time, when the prefix is known.
install(CODE "
  include(\"${PROJECT_SOURCE_DIR}/cmake/man_pages.cmake\")
  rezaro_install_man_pages(\"${PROJECT_SOURCE_DIR}\" \"${PROJECT_BINARY_DIR}/man\"
                           \"${CMAKE_INSTALL_MANDIR}\" \"${CMAKE_INSTALL_DOCDIR}\")")
# The READMEs link to each other and to the examples, so they stay side by side.
install(FILES README.md README.ja.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The schema of rezaro-run --check --report json, which the READMEs and the
# man pages name.
install(FILES src/runner/check_report.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.asm" PATTERN "*.zir")
# The READMEs show the page in these pictures.
install(DIRECTORY docs/images/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images
  FILES_MATCHING PATTERN "*.png")
# bash-completion loads a command's completion from the file named after it.
foreach(command IN ITEMS rezaro rezaro-run)
  install(FILES packaging/bash-completion/rezaro
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${command})
endforeach()

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME rezaro)
set(CPACK_PACKAGE_VENDOR "The REZaro developers")
set(CPACK_PACKAGE_CONTACT "REZaro developers <dev@rezaro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assembler and simulator for the 4-bit processor of the ZIR emulator")
set(CPACK_PACKAGE_DESCRIPTION [[
REZaro assembles a source file of up to sixteen statements for the 4-bit
processor of the ZIR emulator into the 132-line image file that the
emulator loads. It prints a listing with Japanese (Shift_JIS) diagnostics:
one entry per statement slot with its code byte, or the errors and warnings
the statement drew.

The first line of the source may choose the clock and turn off the beep.
rezaro-run runs an image file or a source on the processor and prints
each clock's state as a table or as JSON lines.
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
# Writes the man pages for each package's prefix, and gives the .deb its
# Debian files (see the script).
# lintian: its one error, statically-linked-binary, is overridden in
# packaging/debian/lintian-overrides, since the static link is deliberate. No
# warning is left; the note binary-has-unneeded-section (.comment, the
# compiler's version string that strip keeps) is harmless.
set(CPACK_REZARO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_REZARO_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_REZARO_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)

include(CPack)
