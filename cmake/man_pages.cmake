# Writes a man page with the folder its documents are installed in, so that
# FILES, EXAMPLES and SEE ALSO name real paths: after `cmake --install` with
# any prefix, in the .deb, and (as PREFIX/...) in the tarball. Included by the
# install step and by cmake/package_staging.cmake.

# The folders of the pages below man/, and of the installed pages below the
# man folder: English at the top, Japanese in ja; and the pages in each.
set(REZARO_MAN_LANGUAGES "" /ja)
set(REZARO_MAN_PAGES rezaro.1 rezaro-run.1)

# The page `source` is written to `destination` with its `.ds Docdir`,
# `.ds Licence` and `.nr Unpacked` lines set to `docdir`, `licence` (the
# licence file's name in docdir) and `unpacked` (1 when docdir starts with the
# word PREFIX, which the page then explains).
function(rezaro_write_man_page source destination docdir licence unpacked)
  file(READ "${source}" page)
  string(REGEX REPLACE "\n\\.ds Docdir [^\n]*" "\n.ds Docdir ${docdir}" page "${page}")
  string(REGEX REPLACE "\n\\.ds Licence [^\n]*" "\n.ds Licence ${licence}" page "${page}")
  string(REGEX REPLACE "\n\\.nr Unpacked [^\n]*" "\n.nr Unpacked ${unpacked}" page "${page}")
  file(WRITE "${destination}" "${page}")
endfunction()

# Installs the English and the Japanese pages from `source_dir`/man into
# `mandir` under the install prefix, naming `docdir` (both relative to the
# prefix unless absolute), by way of the folder `staged`. Run at install time,
# where CMAKE_INSTALL_PREFIX is known; file(INSTALL) adds DESTDIR.
function(rezaro_install_man_pages source_dir staged mandir docdir)
  foreach(folder IN ITEMS mandir docdir)
    if(NOT IS_ABSOLUTE "${${folder}}")
      set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
    endif()
  endforeach()
  foreach(language IN LISTS REZARO_MAN_LANGUAGES)
    foreach(page IN LISTS REZARO_MAN_PAGES)
      rezaro_write_man_page("${source_dir}/man${language}/${page}" "${staged}${language}/${page}"
                            "${docdir}" LICENSE 0)
      file(INSTALL "${staged}${language}/${page}" DESTINATION "${mandir}${language}/man1")
    endforeach()
  endforeach()
  # file(INSTALL) lists what it installed here, for install_manifest.txt.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
