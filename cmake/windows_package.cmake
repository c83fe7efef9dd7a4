# `cpack` makes a zip per Windows target: the program (installed by
# src/CMakeLists.txt), the texts and the examples. The texts are converted for
# Notepad at build time (cmake/windows_text.cmake): README.txt, the entry
# point, starts with how to run REZaro in Japanese and English.

set(texts)
# Source, name in the zip, whether it gets a byte order mark (the READMEs hold
# Japanese, the licence is ASCII), and the version to fill in, if any.
foreach(text IN ITEMS
    "packaging/windows/README.txt|README.txt|ON|-DVERSION=${PROJECT_VERSION}"
    "README.md|README.md|ON|"
    "README.ja.md|README.ja.md|ON|"
    "LICENSE|LICENSE.txt|OFF|")
  string(REPLACE "|" ";" text "${text}")
  list(GET text 0 source)
  list(GET text 1 name)
  list(GET text 2 bom)
  list(GET text 3 version)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/zip_texts/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/${source} -DOUTPUT=${output}
            -DBOM=${bom} ${version} -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Writing ${name} for the Windows zip")
  list(APPEND texts ${output})
endforeach()
add_custom_target(rezaro_zip_texts ALL DEPENDS ${texts})

install(FILES ${texts} DESTINATION .)
# Beside the READMEs, which name it: the schema of rezaro-run --check --report json.
install(FILES src/runner/check_report.schema.json DESTINATION .)
install(DIRECTORY examples/ DESTINATION examples FILES_MATCHING PATTERN "*.asm" PATTERN "*.zir")
# The READMEs show the page in these pictures.
install(DIRECTORY docs/images/ DESTINATION docs/images FILES_MATCHING PATTERN "*.png")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rezaro)
set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
include(CPack)
