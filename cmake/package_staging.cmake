# Run by cpack on the staged tree before it builds each package.
#
# The man pages name the folder of the documents: /usr/share/doc/rezaro in the
# .deb, and PREFIX/share/doc/rezaro in the tarball, which may be unpacked
# anywhere. The install step wrote them for cpack's staging folder instead.
#
# Only the .deb gets the Debian files: the copyright file in place of LICENSE,
# the changelog, and lintian's overrides. Debian wants the man pages and the
# changelog compressed, reproducibly (gzip -9n: no name or time stamp inside);
# `man` reads the pages either way, so the tarball keeps the tree just as
# `cmake --install` makes it.
include(${CPACK_REZARO_SOURCE_DIR}/cmake/man_pages.cmake)

set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(CPACK_GENERATOR STREQUAL "DEB")
  set(docdir ${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_REZARO_DOCDIR})
  set(licence copyright)
  set(unpacked 0)
else()
  set(docdir PREFIX/${CPACK_REZARO_DOCDIR})
  set(licence LICENSE)
  set(unpacked 1)
endif()
foreach(language IN LISTS REZARO_MAN_LANGUAGES)
  foreach(page IN LISTS REZARO_MAN_PAGES)
    rezaro_write_man_page(${CPACK_REZARO_SOURCE_DIR}/man${language}/${page}
                          ${root}/${CPACK_REZARO_MANDIR}${language}/man1/${page}
                          ${docdir} ${licence} ${unpacked})
  endforeach()
endforeach()

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(debian ${CPACK_REZARO_SOURCE_DIR}/packaging/debian)
set(doc ${root}/${CPACK_REZARO_DOCDIR})
# Debian keeps a package's licence in its copyright file, and only there.
file(REMOVE ${doc}/LICENSE)
file(COPY_FILE ${debian}/copyright ${doc}/copyright)
# The version has no Debian revision, so this is a native package: its
# changelog is changelog.gz, not changelog.Debian.gz.
file(COPY_FILE ${debian}/changelog ${doc}/changelog)
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${debian}/lintian-overrides ${root}/share/lintian/overrides/rezaro)
file(GLOB_RECURSE pages ${root}/${CPACK_REZARO_MANDIR}/*.1)
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
