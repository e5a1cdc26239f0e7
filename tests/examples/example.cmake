# cmake -D EXAMPLE=<a row of runners.cmake> -D TOOL=... [-D with_<program>=...] -D SOURCE_DIR=... -D WORK_DIR=...
#       -D SHARED_DIR=... -D EXPECTED="P passed, F failed" -D WITHIN_S=N -D PGREP=... -D SUBREAPER=...
#       (-D PREFIX=... | -D PROGRAM=...)
#       [-D EXAMPLE_DIR=<another example's folder>] [-D BUILD_ONLY=ON] -P example.cmake
# Runs one of the users' examples with its own runner, as its row in
# runners.cmake says, against the program installed in PREFIX (found on PATH,
# or by find_package) or against a copy of PROGRAM named by STD_STREAMS, and
# checks how many of its tests passed and failed, that the runner ended
# within WITHIN_S seconds, that no process of the program is left running
# after it, and that every one that ended was reaped by its own parent. Without its runner, or without pgrep to look for what is left,
# the check says it is skipped. BUILD_ONLY builds a row marked ONCE into
# SHARED_DIR, for all its runs.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/runners.cmake)

if(NOT TOOL)
    message("skip - the ${EXAMPLE} example needs its runner: install ${runner_PACKAGE}")
    return()
endif()
if(NOT PGREP)
    message("skip - the ${EXAMPLE} example's run needs pgrep to see what it leaves running: install procps")
    return()
endif()
get_filename_component(tool_dir ${TOOL} DIRECTORY)
set(tool ${TOOL})
set(example ${SOURCE_DIR}/examples/${EXAMPLE})
if(runner_FOLDER)
    set(example ${SOURCE_DIR}/examples/${runner_FOLDER})
endif()
if(EXAMPLE_DIR)
    set(example ${EXAMPLE_DIR})
endif()
set(shared ${SHARED_DIR})
# What the runner's commands run under; a run adds the program's name.
set(env ${CMAKE_COMMAND} -E env)

# Skips this run, saying why; a build for every run leaves the reason for
# each of them.
macro(skip why)
    message("skip - ${why}")
    if(BUILD_ONLY)
        file(WRITE ${shared}/skipped "${why}")
    endif()
    return()
endmacro()

# Runs the row's steps before the timed run: what the runner needs, then
# CONFIGURE and BUILD, each within 150 s. The rows are read again once the
# variables their commands use are set.
macro(prepare)
    include(${CMAKE_CURRENT_LIST_DIR}/runners.cmake)
    if(runner_NEEDS)
        execute_process(COMMAND ${runner_NEEDS} RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
        if(missing)
            skip("the ${EXAMPLE} example needs its test framework for ${TOOL}: install ${runner_PACKAGE}")
        endif()
    endif()
    foreach(step IN ITEMS CONFIGURE BUILD)
        if(NOT runner_${step})
            continue()
        endif()
        execute_process(
            COMMAND ${runner_${step}} WORKING_DIRECTORY ${example} RESULT_VARIABLE failed OUTPUT_VARIABLE out
            ERROR_VARIABLE out TIMEOUT 150
        )
        if(failed AND runner_MISSING AND out MATCHES "${runner_MISSING}")
            message("${out}")
            skip("the ${EXAMPLE} example needs its test framework: install ${runner_PACKAGE}")
        endif()
        if(failed)
            message("${out}")
        endif()
        string(TOLOWER ${step} doing)
        expect("the ${EXAMPLE} example's ${doing} step" "0" "${failed}")
    endforeach()
endmacro()

if(BUILD_ONLY)
    file(REMOVE_RECURSE ${shared})
    prepare()
    return()
endif()
if(runner_ONCE AND EXISTS ${shared}/skipped)
    file(READ ${shared}/skipped why)
    message("skip - ${why}")
    return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
message("the check works in ${WORK_DIR}, which a failure leaves in place")

# The program sits at a path of this run's own, so that what is left of it
# afterwards can be told from what other runs start.
if(PROGRAM)
    get_filename_component(name ${PROGRAM} NAME)
    set(program ${WORK_DIR}/bin/${name})
    file(COPY ${PROGRAM} DESTINATION ${WORK_DIR}/bin)
    list(APPEND env STD_STREAMS=${program})
else()
    set(program ${PREFIX}/bin/std-streams)
    execute_process(
        COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE failed
        TIMEOUT 60
    )
    expect("installing the program for the example" "0" "${failed}")
    list(APPEND env --unset=STD_STREAMS "PATH=${PREFIX}/bin:$ENV{PATH}")
endif()
if(runner_ONCE)
    include(${CMAKE_CURRENT_LIST_DIR}/runners.cmake)
else()
    prepare()
endif()

# The runner runs under a subreaper, which is handed whatever a test ends
# without reaping, and names each of the program's. A caller that gives
# none (the package checks) has the runner run as it is.
get_filename_component(program_name ${program} NAME)
set(unreaped ${WORK_DIR}/left-to-reap)
set(under "")
if(SUBREAPER)
    set(under ${SUBREAPER} ${unreaped} ${program_name})
else()
    message("what the example leaves to another to reap is not looked at: no SUBREAPER given")
    file(WRITE ${unreaped} "")
endif()
string(TIMESTAMP start "%s%f")
execute_process(
    COMMAND ${under} ${runner_RUN} WORKING_DIRECTORY ${example} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE out TIMEOUT ${WITHIN_S}
)
string(TIMESTAMP end "%s%f")
math(EXPR ms "(${end} - ${start}) / 1000")
message("${out}")

# Whatever the tests met, they end their children: nothing of the program
# runs once the runner is done. A stray one is reported, then ended.
string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" pattern "${program}")
execute_process(COMMAND ${PGREP} -f -x "${pattern}" OUTPUT_VARIABLE left OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 10)
if(left)
    string(REPLACE "\n" ";" left "${left}")
    execute_process(COMMAND kill -KILL ${left} TIMEOUT 10)
endif()
message(STATUS "the ${EXAMPLE} example's runner took ${ms} ms")
expect("what the ${EXAMPLE} example left running of ${program}" "" "${left}")
file(STRINGS ${unreaped} unreaped)
expect("what the ${EXAMPLE} example ended and left to another to reap of ${program}" "" "${unreaped}")
if(status STREQUAL "Process terminated due to timeout")
    message(FATAL_ERROR "the ${EXAMPLE} example's runner was still running after ${WITHIN_S} s")
endif()

# The runner's own count of passed and failed tests.
set(p 0)
set(f 0)
if(runner_PASS_EACH)
    string(REGEX MATCHALL "${runner_PASS_EACH}" p "${out}")
    string(REGEX MATCHALL "${runner_FAIL_EACH}" f "${out}")
    list(LENGTH p p)
    list(LENGTH f f)
else()
    foreach(failed IN LISTS runner_FAILED)
        runner_count("${out}" "${runner_PASSED}" "${failed}" p part)
        math(EXPR f "${f} + ${part}")
    endforeach()
    if(runner_TOTAL)
        runner_count("${out}" "${runner_TOTAL}" "${runner_TOTAL}" p total)
        math(EXPR p "${total} - ${f}")
    endif()
endif()
expect("what the ${EXAMPLE} example's runner counted" "${EXPECTED}" "${p} passed, ${f} failed")
if(f EQUAL 0)
    expect("the ${EXAMPLE} example's exit status" "0" "${status}")
elseif(status EQUAL 0)
    expect("the ${EXAMPLE} example's exit status" "not 0" "${status}")
endif()
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
