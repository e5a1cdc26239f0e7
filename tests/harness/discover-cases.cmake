# std_streams_discover_cases(TARGET driver
#     [ARGS args...] [EXTRA_ARGS args...] [EMULATOR command...]
#     [WORKING_DIRECTORY dir] [ENVIRONMENT NAME=value...] [PROPERTIES name value...])
#
# Registers one ctest test for each case the driver lists (`driver --list`),
# run as `EMULATOR driver ARGS case EXTRA_ARGS`: the listing is taken at
# build time, through EMULATOR where the driver is cross-built, and again
# whenever the driver or the registration script changes. The listing ends
# with the driver's own count ("N cases"): a name lost, split or repeated on
# the way fails the test "the driver lists its cases". Until the driver is
# built, that test fails saying so.
function(std_streams_discover_cases)
    cmake_parse_arguments(
        PARSE_ARGV 0 arg "" "TARGET;WORKING_DIRECTORY" "ARGS;EXTRA_ARGS;EMULATOR;ENVIRONMENT;PROPERTIES"
    )
    set(at ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET})
    set(settings ${at}-case-settings.cmake)
    set(cases ${at}-cases.cmake)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/list-cases.cmake)
    file(
        GENERATE
        OUTPUT ${settings}
        CONTENT
            "set(driver [==[$<TARGET_FILE:${arg_TARGET}>]==])
set(emulator [==[${arg_EMULATOR}]==])
set(args [==[${arg_ARGS}]==])
set(extra_args [==[${arg_EXTRA_ARGS}]==])
set(folder [==[${arg_WORKING_DIRECTORY}]==])
set(environment [==[${arg_ENVIRONMENT}]==])
set(properties [==[${arg_PROPERTIES}]==])
set(expect_script [==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/expect-count.cmake]==])
"
    )
    add_custom_command(
        OUTPUT ${cases} COMMAND ${CMAKE_COMMAND} -D SETTINGS=${settings} -D OUT=${cases} -P ${script}
        DEPENDS ${arg_TARGET} ${script} ${settings} COMMENT "Listing the cases of ${arg_TARGET}" VERBATIM
    )
    add_custom_target(${arg_TARGET}-cases ALL DEPENDS ${cases})
    # The build's own graph, asked which files the listing is taken from.
    if(CMAKE_GENERATOR STREQUAL "Ninja")
        set(name "the cases are listed again when the listing script changes")
        add_test(NAME "${name}" COMMAND ${CMAKE_MAKE_PROGRAM} -C ${CMAKE_BINARY_DIR} -t query ${cases})
        set_tests_properties(
            "${name}" PROPERTIES LABELS self-test PASS_REGULAR_EXPRESSION
                                 "\n  input: CUSTOM_COMMAND\n(    [^|\n][^\n]*\n)*    [^\n]*/list-cases[.]cmake\n"
        )
    endif()
    file(
        WRITE ${at}-include-cases.cmake
        "if(EXISTS [==[${cases}]==])\n  include([==[${cases}]==])\nelse()\n"
        "  add_test([==[the driver lists its cases]==] [==[${CMAKE_COMMAND}]==] -E echo \"build ${arg_TARGET} first\")\n"
        "  set_tests_properties([==[the driver lists its cases]==] PROPERTIES WILL_FAIL ON)\nendif()\n"
    )
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${at}-include-cases.cmake)
endfunction()
