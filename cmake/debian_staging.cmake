# Run by cpack on the staged tree before it builds each package. Only the .deb
# gets the Debian files: the changelog, and lintian's overrides. Debian wants
# the man pages and the changelog compressed, reproducibly (gzip -9n: no name
# or time stamp inside); `man` reads the pages either way, so the tarball
# keeps the tree just as `cmake --install` makes it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(debian ${CPACK_REZARO_DEBIAN_DIR})
# The version has no Debian revision, so this is a native package: its
# changelog is changelog.gz, not changelog.Debian.gz.
file(COPY_FILE ${debian}/changelog ${usr}/share/doc/rezaro/changelog)
file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${debian}/lintian-overrides ${usr}/share/lintian/overrides/rezaro)
file(GLOB_RECURSE pages ${usr}/share/man/*.1)
foreach(file IN LISTS pages ITEMS ${usr}/share/doc/rezaro/changelog)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
