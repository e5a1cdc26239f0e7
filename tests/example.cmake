# cmake -D EXAMPLE=python|node|go|rust|cmake -D TOOL=... -D SOURCE_DIR=... -D WORK_DIR=...
#       -D EXPECTED="P passed, F failed" (-D PREFIX=... | -D PROGRAM=...) [-D RUSTC=...] -P example.cmake
# Runs one of the users' examples with its own runner, against the program
# installed in PREFIX (found on PATH, or by find_package) or against the one
# named by STD_STREAMS=PROGRAM, and checks how many of its tests passed and
# failed. Without its runner the check says it is skipped.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

if(NOT TOOL)
    message("skip - the ${EXAMPLE} example needs its runner: ${WHY}")
    return()
endif()
set(example ${SOURCE_DIR}/examples/${EXAMPLE})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(env ${CMAKE_COMMAND} -E env)
if(PROGRAM)
    list(APPEND env STD_STREAMS=${PROGRAM})
else()
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET
                    RESULT_VARIABLE failed)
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
    # Offline, with the caches in the work folder.
    set(run ${env} GOPROXY=off GOFLAGS= GOTOOLCHAIN=local GOTELEMETRY=off GOCACHE=${WORK_DIR}/cache
            GOPATH=${WORK_DIR}/path ${TOOL} test -count=1 -v ./...
    )
elseif(EXAMPLE STREQUAL "rust")
    set(run ${env} CARGO_HOME=${WORK_DIR}/cargo-home RUSTC=${RUSTC} ${TOOL} test --offline --locked --manifest-path
            ${example}/Cargo.toml --target-dir ${WORK_DIR}/target --test std_streams
    )
    set(passed "test result: [A-Za-z]+[.] ([0-9]+) passed")
    set(failed "passed; ([0-9]+) failed")
elseif(EXAMPLE STREQUAL "cmake")
    set(configure ${env} ${TOOL} -S ${example} -B ${WORK_DIR}/build)
    if(NOT PROGRAM)
        list(APPEND configure -D CMAKE_PREFIX_PATH=${PREFIX})
    endif()
    execute_process(COMMAND ${configure} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    expect("configuring the cmake example" "0" "${failed}")
    get_filename_component(ctest ${TOOL} DIRECTORY)
    set(run ${ctest}/ctest --test-dir ${WORK_DIR}/build -j 3 --output-on-failure)
    set(passed "tests failed out of ([0-9]+)") # then less the failed
    set(failed "tests passed, ([0-9]+) tests failed")
else()
    message(FATAL_ERROR "no example named \"${EXAMPLE}\"")
endif()

execute_process(COMMAND ${run} WORKING_DIRECTORY ${example} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
message("${out}")

# The runner's own count of passed and failed tests.
if(EXAMPLE STREQUAL "go")
    string(REGEX MATCHALL "--- PASS: " p "${out}")
    string(REGEX MATCHALL "--- FAIL: " f "${out}")
    list(LENGTH p p)
    list(LENGTH f f)
else()
    set(p 0)
    set(f 0)
    if(out MATCHES "${passed}")
        set(p ${CMAKE_MATCH_1})
    endif()
    if(out MATCHES "${failed}")
        set(f ${CMAKE_MATCH_1})
    endif()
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
