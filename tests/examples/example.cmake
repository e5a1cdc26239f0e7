# cmake -D EXAMPLE=python|node|go|rust|cmake -D TOOL=... -D SOURCE_DIR=... -D WORK_DIR=...
#       -D EXPECTED="P passed, F failed" -D WITHIN_S=N -D PGREP=... (-D PREFIX=... | -D PROGRAM=...)
#       [-D RUSTC=...] [-D EXAMPLE_DIR=<another example's folder>] -P example.cmake
# Runs one of the users' examples with its own runner, against the program
# installed in PREFIX (found on PATH, or by find_package) or against a copy of
# PROGRAM named by STD_STREAMS, and checks how many of its tests passed and
# failed, that the runner ended within WITHIN_S seconds, and that no process
# of the program is left running after it. Without its runner, or without
# pgrep to look for what is left, the check says it is skipped.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/check.cmake)

if(NOT TOOL)
    message("skip - the ${EXAMPLE} example needs its runner: ${WHY}")
    return()
endif()
if(NOT PGREP)
    message("skip - the ${EXAMPLE} example's run needs pgrep to see what it leaves running: install procps")
    return()
endif()
set(example ${SOURCE_DIR}/examples/${EXAMPLE})
if(EXAMPLE_DIR)
    set(example ${EXAMPLE_DIR})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
message("the check works in ${WORK_DIR}, which a failure leaves in place")

# The program sits at a path of this run's own, so that what is left of it
# afterwards can be told from what other runs start.
set(env ${CMAKE_COMMAND} -E env)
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

if(EXAMPLE STREQUAL "python")
    execute_process(COMMAND ${TOOL} -c "import pytest" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing)
        message("skip - the python example needs pytest for ${TOOL}: install python3-pytest")
        return()
    endif()
    set(run ${env} PYTHONDONTWRITEBYTECODE=1 ${TOOL} -m pytest -q -p no:cacheprovider ${example})
    set(passed "([0-9]+) passed")
    set(failed "([0-9]+) failed")
elseif(EXAMPLE STREQUAL "node")
    set(run ${env} ${TOOL} --test ${example}/std-streams.test.js)
    set(passed "\n# pass ([0-9]+)")
    set(failed "\n# fail ([0-9]+)")
elseif(EXAMPLE STREQUAL "go")
    # Offline, with the caches in the work folder; built first, so that the
    # time the runner takes is the tests' own.
    set(run ${env} GOPROXY=off GOFLAGS= GOTOOLCHAIN=local GOTELEMETRY=off GOCACHE=${WORK_DIR}/cache
            GOPATH=${WORK_DIR}/path ${TOOL} test -count=1 -v ./...
    )
    set(build ${run} -run "^$")
elseif(EXAMPLE STREQUAL "rust")
    set(run ${env} CARGO_HOME=${WORK_DIR}/cargo-home RUSTC=${RUSTC} ${TOOL} test --offline --locked --manifest-path
            ${example}/Cargo.toml --target-dir ${WORK_DIR}/target --test std_streams
    )
    set(build ${run} --no-run)
    set(passed "test result: [A-Za-z]+[.] ([0-9]+) passed")
    set(failed "passed; ([0-9]+) failed")
elseif(EXAMPLE STREQUAL "cmake")
    set(configure ${env} ${TOOL} -S ${example} -B ${WORK_DIR}/build)
    if(NOT PROGRAM)
        list(APPEND configure -D CMAKE_PREFIX_PATH=${PREFIX})
    endif()
    execute_process(COMMAND ${configure} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
    expect("configuring the cmake example" "0" "${failed}")
    get_filename_component(ctest ${TOOL} DIRECTORY)
    set(run ${ctest}/ctest --test-dir ${WORK_DIR}/build -j 3 --output-on-failure)
    set(passed "tests failed out of ([0-9]+)") # then less the failed
    set(failed "tests passed, ([0-9]+) tests failed")
else()
    message(FATAL_ERROR "no example named \"${EXAMPLE}\"")
endif()

if(build)
    execute_process(
        COMMAND ${build} WORKING_DIRECTORY ${example} RESULT_VARIABLE unbuilt OUTPUT_VARIABLE out ERROR_VARIABLE out
        TIMEOUT 150
    )
    if(unbuilt)
        message("${out}")
    endif()
    expect("building the ${EXAMPLE} example's tests" "0" "${unbuilt}")
endif()

string(TIMESTAMP start "%s%f")
execute_process(
    COMMAND ${run} WORKING_DIRECTORY ${example} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out
    TIMEOUT ${WITHIN_S}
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
if(status STREQUAL "Process terminated due to timeout")
    message(FATAL_ERROR "the ${EXAMPLE} example's runner was still running after ${WITHIN_S} s")
endif()

# The runner's own count of passed and failed tests.
if(EXAMPLE STREQUAL "go")
    string(REGEX MATCHALL "--- PASS: " p "${out}")
    string(REGEX MATCHALL "--- FAIL: " f "${out}")
    list(LENGTH p p)
    list(LENGTH f f)
else()
    runner_count("${out}" "${passed}" "${failed}" p f)
    if(EXAMPLE STREQUAL "cmake")
        math(EXPR p "${p} - ${f}")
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
