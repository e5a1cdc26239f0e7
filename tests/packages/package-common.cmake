# What the package checks share: running an example and a packaged program
# as a parent would, for its bytes, status and time.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/facts.cmake)

# Runs the users' EXAMPLE with its runner TOOL against the program at PATH,
# through the examples' own runner, and checks that it counts EXPECTED. The
# example's own skip fails here: a package check must not pass unseen.
function(expect_example example tool path expected)
    find_program(pgrep pgrep NO_CACHE)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D EXAMPLE=${example} -D TOOL=${tool} -D SOURCE_DIR=${SOURCE_DIR} -D
                BUILD_DIR=${BUILD_DIR} "-D EXPECTED=${expected}" -D WORK_DIR=${WORK_DIR}/example -D PROGRAM=${path} -D
                PGREP=${pgrep} -D WITHIN_S=30 -P ${SOURCE_DIR}/tests/examples/example.cmake
        RESULT_VARIABLE failed
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out
    )
    if(failed OR out MATCHES "(^|\n)skip - ")
        message(FATAL_ERROR "the ${example} example against ${path}:\n${out}")
    endif()
    string(REGEX MATCH "what the ${example} example's runner counted[^\n]*" counted "${out}")
    message(STATUS "${counted}")
endfunction()

# The two lines, as hex.
set(cout_lf 7374643a3a636f75740a)
set(cerr_lf 7374643a3a636572720a)
set(cout_crlf 7374643a3a636f75740d0a)
set(cerr_crlf 7374643a3a636572720d0a)

# Runs the program ARGN (through an emulator, if it starts with one) and sets
# `verdict` to what it writes (in hex: execute_process would drop the CR of
# CR LF), its exit status and whether it ends within the bounds of an
# emulated run: from 100 ms short of the wait to 3000 ms past it, after its
# start (4900 to 8000 ms).
math(EXPR emulated_shortest "${facts_wait_ms} - 100")
math(EXPR emulated_longest "${facts_wait_ms} + 3000")
function(run_program)
    string(TIMESTAMP start "%s%f")
    execute_process(
        COMMAND ${ARGN} TIMEOUT 30 INPUT_FILE /dev/null OUTPUT_FILE ${WORK_DIR}/out ERROR_FILE ${WORK_DIR}/err
        RESULT_VARIABLE status
    )
    string(TIMESTAMP end "%s%f")
    math(EXPR ms "(${end} - ${start}) / 1000")
    message(STATUS "it ran ${ms} ms")
    file(READ ${WORK_DIR}/out out HEX)
    file(READ ${WORK_DIR}/err err HEX)
    set(took "within ${emulated_shortest} to ${emulated_longest} ms")
    if(ms LESS emulated_shortest)
        set(took "shorter than ${emulated_shortest} ms")
    elseif(ms GREATER emulated_longest)
        set(took "longer than ${emulated_longest} ms")
    endif()
    set(verdict "${out} ${err} ${status} ${took}" PARENT_SCOPE)
endfunction()

# What run_program gives for the two lines with EOL (lf or crlf), exit status 0
# and the time TOOK.
function(expected_verdict eol took out)
    set(${out} "${cout_${eol}} ${cerr_${eol}} 0 ${took}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
message("the check works in ${WORK_DIR}, which a failure leaves in place")
