# The Go example cross-built for Windows and run under Wine in the Windows
# cases' prefix: built once, then run against the program found on Wine's
# PATH and against each wrong child of the examples' table that Windows has.
# Included by the build, this file registers the runs; as a script,
#   cmake -D GO=... -D SOURCE_DIR=... -D BUILD_DIR=... -D SHARED_DIR=... -D WORK_DIR=... -D WINE=...
#         -D WINE_ENV=<a|b|...> -D PGREP=... -D EXPECTED="P passed, F failed" -D WITHIN_S=N
#         (-D PREFIX=... | -D PROGRAM=...) [-D BUILD_ONLY=ON] -P windows-go.cmake
# it makes one: it checks Go's count of passed and failed tests, that the run
# ended within WITHIN_S seconds, and that nothing it started runs after it.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    include(${CMAKE_CURRENT_LIST_DIR}/runners.cmake)
    find_program(EXAMPLE_go_windows go HINTS ${runner_go_HINTS})
    find_program(EXAMPLE_PGREP pgrep)
    set(shared ${CMAKE_CURRENT_BINARY_DIR}/example-go-windows-shared)
    list(JOIN case_environment "|" wine_env)
    function(windows_go_test name expected)
        set(name "the go example for Windows ${name}")
        add_test(
            NAME "${name}"
            COMMAND
                ${CMAKE_COMMAND} -D GO=${EXAMPLE_go_windows} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D
                BUILD_DIR=${PROJECT_BINARY_DIR} -D SHARED_DIR=${shared} -D WINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                "-D WINE_ENV=${wine_env}" -D PGREP=${EXAMPLE_PGREP} -D WITHIN_S=${runner_go_WITHIN_S}
                "-D EXPECTED=${expected}" ${ARGN} -P ${CMAKE_CURRENT_LIST_FILE}
        )
        set_tests_properties("${name}" PROPERTIES ${skip_properties} TIMEOUT 240 LABELS "examples;wine")
        set_property(TEST "${name}" APPEND PROPERTY FIXTURES_REQUIRED example-go-windows)
        if(NOT ARGN MATCHES "BUILD_ONLY")
            set_property(TEST "${name}" APPEND PROPERTY FIXTURES_REQUIRED wine)
        endif()
    endfunction()
    windows_go_test("builds once for every run" "" -D BUILD_ONLY=ON)
    set_tests_properties(
        "the go example for Windows builds once for every run" PROPERTIES FIXTURES_SETUP example-go-windows
                                                                          FIXTURES_REQUIRED ""
    )
    set(name "the go example for Windows's build is removed after its runs")
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -E rm -rf ${shared})
    set_tests_properties("${name}" PROPERTIES FIXTURES_CLEANUP example-go-windows LABELS examples)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/example-go-windows)
    windows_go_test(
        "passes against the installed std-streams, leaving nothing running" "3 passed, 0 failed" -D WORK_DIR=${work} -D
        PREFIX=${work}/prefix
    )
    set(children ${example_wrong_children})
    while(children)
        list(POP_FRONT children child name expected)
        if(NOT TARGET std-streams-${child})
            continue()
        endif()
        list(FIND runner_go_COUNTS ${child} at) # the row's own count, where it gives one
        if(at GREATER -1)
            math(EXPR at "${at} + 1")
            list(GET runner_go_COUNTS ${at} expected)
        endif()
        windows_go_test(
            "${name}" "${expected}" -D WORK_DIR=${work}-${child} -D PROGRAM=$<TARGET_FILE:std-streams-${child}>
        )
    endwhile()
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
set(test_exe ${SHARED_DIR}/std_streams_test.exe)

# Skips this run, saying why; the build leaves the reason for every run.
macro(skip why)
    message("skip - ${why}")
    if(BUILD_ONLY)
        file(WRITE ${SHARED_DIR}/skipped "${why}")
    endif()
    return()
endmacro()

if(BUILD_ONLY)
    file(REMOVE_RECURSE ${SHARED_DIR})
    file(MAKE_DIRECTORY ${SHARED_DIR})
    if(NOT GO)
        skip("the go example for Windows needs Go: install golang-go")
    endif()
    # Offline, with the caches in the shared build, as the native runs.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env GOOS=windows GOARCH=amd64 GOPROXY=off GOFLAGS= GOTOOLCHAIN=local GOTELEMETRY=off
                GOCACHE=${SHARED_DIR}/cache GOPATH=${SHARED_DIR}/path ${GO} test -c -o ${test_exe} .
        WORKING_DIRECTORY ${SOURCE_DIR}/examples/go
        RESULT_VARIABLE failed
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out
        TIMEOUT 150
    )
    if(failed)
        message("${out}")
    endif()
    expect("the go example's build for Windows" "0" "${failed}")
    return()
endif()
if(EXISTS ${SHARED_DIR}/skipped)
    file(READ ${SHARED_DIR}/skipped why)
    message("skip - ${why}")
    return()
endif()
if(NOT PGREP)
    message("skip - the go example for Windows needs pgrep to see what it leaves running: install procps")
    return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
message("the check works in ${WORK_DIR}, which a failure leaves in place")

# Wine shows the root of the Linux file system as drive Z:.
function(windows_path path out)
    string(REPLACE "/" "\\" path "${path}")
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" env "${WINE_ENV}")
list(PREPEND env ${CMAKE_COMMAND} -E env)
if(PROGRAM)
    get_filename_component(name ${PROGRAM} NAME)
    file(COPY ${PROGRAM} DESTINATION ${WORK_DIR}/bin)
    windows_path(${WORK_DIR}/bin/${name} program)
    list(APPEND env STD_STREAMS=${program})
else()
    execute_process(
        COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE failed
        TIMEOUT 60
    )
    expect("installing the program for the example" "0" "${failed}")
    windows_path(${PREFIX}/bin path)
    list(APPEND env --unset=STD_STREAMS WINEPATH=${path})
endif()

string(TIMESTAMP start "%s%f")
execute_process(
    COMMAND ${env} ${WINE} ${test_exe} -test.count=1 -test.v RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE out TIMEOUT ${WITHIN_S}
)
string(TIMESTAMP end "%s%f")
math(EXPR ms "(${end} - ${start}) / 1000")
message("${out}")

# Whatever the tests met, they end what they started: nothing Wine runs
# from this run's folder is left once it is done. A stray one is reported,
# then ended.
windows_path(${WORK_DIR}/ folder)
string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" pattern "${folder}")
execute_process(COMMAND ${PGREP} -f "^${pattern}" OUTPUT_VARIABLE left OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 10)
if(left)
    string(REPLACE "\n" ";" left "${left}")
    execute_process(COMMAND kill -KILL ${left} TIMEOUT 10)
endif()
message(STATUS "the go example for Windows took ${ms} ms")
expect("what the go example for Windows left running from ${folder}" "" "${left}")
if(status STREQUAL "Process terminated due to timeout")
    message(FATAL_ERROR "the go example for Windows was still running after ${WITHIN_S} s")
endif()

string(REGEX MATCHALL "--- PASS: " p "${out}")
string(REGEX MATCHALL "--- FAIL: " f "${out}")
list(LENGTH p p)
list(LENGTH f f)
expect("what the go example for Windows counted" "${EXPECTED}" "${p} passed, ${f} failed")
if(f EQUAL 0)
    expect("the exit status of the go example for Windows" "0" "${status}")
elseif(status EQUAL 0)
    expect("the exit status of the go example for Windows" "not 0" "${status}")
endif()
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
