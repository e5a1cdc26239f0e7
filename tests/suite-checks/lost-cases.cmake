# cmake -D DRIVER=... -D WORK_DIR=... -P lost-cases.cmake
# The listing's own count, against listings that lose a case on their way
# from the driver to ctest: each, passed through a filter, is registered as
# the suite registers it, and the count's test must fail saying what is
# wrong; the listing as the driver prints it must pass.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
set(mismatch "against the count the driver gives[\n ]+expected: [0-9]+[\n ]+actual: +[0-9]+\n")
# A filter for sed, the output the count's test must give, and whether it passes.
set(listings
    "s/^//" "Passed" "passes" "2d" "${mismatch}" "fails" "$d" "listing ends without its count" "fails" "2s/ /\\x3b/"
    "${mismatch}" "fails" "2p" "listed more than once[\n ]+expected: [\n ]+actual: +[a-z]" "fails"
)
while(listings)
    list(POP_FRONT listings filter why verdict)
    file(REMOVE_RECURSE ${WORK_DIR})
    file(MAKE_DIRECTORY ${WORK_DIR})
    file(
        WRITE ${WORK_DIR}/settings.cmake
        "set(driver [==[${DRIVER}]==])
set(emulator sh -c [==[\"$@\" | sed -e '${filter}']==] sh)
set(args ./std-streams)
set(extra_args \"\")
set(folder [==[${WORK_DIR}]==])
set(environment \"\")
set(properties \"\")
set(expect_script [==[${CMAKE_CURRENT_LIST_DIR}/../harness/expect-count.cmake]==])
"
    )
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D SETTINGS=${WORK_DIR}/settings.cmake -D OUT=${WORK_DIR}/cases.cmake -P
                ${CMAKE_CURRENT_LIST_DIR}/../harness/list-cases.cmake COMMAND_ERROR_IS_FATAL ANY
    )
    file(WRITE ${WORK_DIR}/CTestTestfile.cmake "include(cases.cmake)\n")
    execute_process(
        COMMAND ${CMAKE_CTEST_COMMAND} -R "^the driver lists its cases$" --output-on-failure
        WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    set(got passes)
    if(status)
        set(got fails)
    endif()
    if(NOT got STREQUAL verdict OR NOT out MATCHES "${why}")
        message(FATAL_ERROR "a listing filtered by sed '${filter}' ${got} (${verdict} wanted), kept in ${WORK_DIR}:\n"
                            "  expected: a match for ${why}\n  actual:   ${out}"
        )
    endif()
    message("ok   - a listing filtered by sed '${filter}' ${got} the count's test")
endwhile()
file(REMOVE_RECURSE ${WORK_DIR})
