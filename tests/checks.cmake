# Checks of the suite's own skips and failures, against inputs that must
# make them skip or fail.

# A check whose tool is missing counts as skipped, through the suite's own
# skip pattern, never as passed.
add_test(NAME "a check without its tool counts as skipped, not passed"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/skips -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/skip-checks.cmake
)
set_tests_properties("a check without its tool counts as skipped, not passed" PROPERTIES LABELS harness)

# The Debian package's check, built for a processor facts.cmake gives no
# Debian architecture, fails and says why.
set(name "the Debian package's check names the processor that has no Debian architecture")
add_test(NAME "${name}"
         COMMAND ${CMAKE_COMMAND} -D CHECK=deb -D TARGET_PROCESSOR=no-such-processor -D ARCHITECTURE=
                 -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/no-architecture -P ${CMAKE_CURRENT_SOURCE_DIR}/release.cmake
)
set_tests_properties(
    "${name}" PROPERTIES LABELS harness ${skip_properties} PASS_REGULAR_EXPRESSION
                         "no Debian architecture for the processor \"no-such-processor\""
)

# The test command runs every suite whichever fails, counts each failed one
# and fails with it.
set(name "the test command runs every suite, counts the one that failed and fails with it")
add_test(NAME "${name}"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/test-command -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/test-command.cmake
)
set_tests_properties("${name}" PROPERTIES LABELS harness)
