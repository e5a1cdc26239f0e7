# A check whose tool is missing counts as skipped, through the suite's own
# skip pattern, never as passed.
add_test(NAME "a check without its tool counts as skipped, not passed"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/skips -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/skip-checks.cmake
)
set_tests_properties("a check without its tool counts as skipped, not passed" PROPERTIES LABELS harness)
