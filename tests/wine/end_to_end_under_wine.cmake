# The end-to-end tests once more, against the cross-built Windows program
# REZARO_WINDOWS_PROGRAM and the rezaro-run.exe beside it, run through Wine's
# 64-bit loader, with the same expected bytes. One persistent Wine server (the
# fixture) serves all cases.
get_filename_component(windows_folder "${REZARO_WINDOWS_PROGRAM}" DIRECTORY)
foreach(program "${REZARO_WINDOWS_PROGRAM}" "${windows_folder}/rezaro-run.exe")
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "${program} does not exist; build it first (preset windows-x64)")
  endif()
endforeach()
find_program(REZARO_WINE_LOADER wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
find_program(REZARO_WINE_SERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)

set(wine_environment "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wine-prefix;WINEDEBUG=-all")
set(wine_session ${CMAKE_CURRENT_SOURCE_DIR}/wine/wine_server.sh)

add_test(NAME wine.start COMMAND ${wine_session} start ${REZARO_WINE_LOADER} ${REZARO_WINE_SERVER})
add_test(NAME wine.stop COMMAND ${wine_session} stop ${REZARO_WINE_LOADER} ${REZARO_WINE_SERVER})
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_environment}")
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${wine_environment}")

gtest_discover_tests(rezaro_end_to_end_tests TEST_PREFIX "e2e_wine." TEST_LIST rezaro_wine_tests
  DISCOVERY_TIMEOUT 60)

# File names in and outside the ANSI code page, in two locales, against the
# Linux program's output.
add_executable(rezaro_windows_names_tests
  e2e/program_run.cpp
  e2e/windows_names_test.cpp
)
target_include_directories(rezaro_windows_names_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(rezaro_windows_names_tests PRIVATE ${REZARO_WARNINGS})
target_compile_definitions(rezaro_windows_names_tests PRIVATE
  REZARO_LINUX_PROGRAM="$<TARGET_FILE:rezaro>"
  REZARO_PEAK_MEMORY_PROGRAM="$<TARGET_FILE:rezaro_peak_memory>")
target_link_libraries(rezaro_windows_names_tests PRIVATE rezaro_test_support GTest::gtest_main)
add_dependencies(rezaro_windows_names_tests rezaro rezaro_peak_memory)
gtest_discover_tests(rezaro_windows_names_tests TEST_PREFIX "e2e_wine." TEST_LIST rezaro_wine_name_tests
  DISCOVERY_TIMEOUT 60)
# gtest_discover_tests would split a list-valued property into separate words,
# so the environment is set by a file of our own that CTest reads after it.
set(wine_tests_file ${CMAKE_CURRENT_BINARY_DIR}/end_to_end_under_wine_properties.cmake)
file(WRITE ${wine_tests_file} "if(rezaro_wine_tests OR rezaro_wine_name_tests)
  set_tests_properties(\${rezaro_wine_tests} \${rezaro_wine_name_tests} PROPERTIES
    ENVIRONMENT [==[REZARO_PROGRAM=${REZARO_WINDOWS_PROGRAM};REZARO_RUNNER=${REZARO_WINE_LOADER};REZARO_TARGET_WINDOWS=1;${wine_environment}]==]
    FIXTURES_REQUIRED wine
    TIMEOUT 300)
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${wine_tests_file})
