# One ctest test per GoogleTest suite of a test program (`Suite.*` run in one process) instead of
# one per test case: a sanitized test program takes about a tenth of a second to start and stop
# (the dynamic loader, the sanitizers' set-up, the leak check), which over a thousand cases was a
# third of the test phase. The test is named PROGRAM:SUITE; a failure's output names the case.
#
# The suites are listed after every link of the program (`--gtest_list_tests`) into a file that
# ctest includes, as GoogleTest's own discovery does.
#   tessaro_suite_tests(TARGET [PROPERTIES name value ...])
set(tessaro_list_suites_script "${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake")

function(tessaro_suite_tests target)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(tests_file "${base}_tests.cmake")
  set(include_file "${base}_include.cmake")
  # The properties travel to the listing script as one argument: `;` would split them there.
  string(REPLACE ";" "\\;" properties "${ARG_PROPERTIES}")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "TEST_FILE=${tests_file}"
            -D "TEST_PROPERTIES=${properties}" -P "${tessaro_list_suites_script}"
    VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS \"${tests_file}\")\n  include(\"${tests_file}\")\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
