# cmake -D SOURCE_DIR=... -D BUILD_DIR=... -D SHARED_DIR=... -D WORK_DIR=... -D WINE=... -D WINEPREFIX=...
#       -D PGREP=... -D EXPECTED="P passed, F failed" -D WITHIN_S=N (-D PREFIX=... | -D PROGRAM=...)
#       [-D BROKEN=ON] [-D BUILD_ONLY=ON] -P windows-example.cmake
# Runs the C++ example's Windows form under Wine, in the prefix WINEPREFIX,
# against the program installed in PREFIX (found on Wine's PATH) or
# against a copy of PROGRAM named by STD_STREAMS, and checks GoogleTest's
# count of passed and failed tests, that the run ended within WITHIN_S
# seconds, and that no process of the program runs after it. BUILD_ONLY
# builds GoogleTest from Debian's sources with MinGW-w64's posix threads, and
# the example against it, into SHARED_DIR, for all the runs; without those
# sources or that compiler every run says it is skipped. BROKEN runs instead
# a copy of the example whose child outlives it: its job does not kill on
# close, and neither its end nor its TerminateProcess ends the child.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)

set(gtest_sources /usr/src/googletest)
set(toolchain ${SOURCE_DIR}/cmake/mingw-w64-x86_64-posix.cmake)
set(example ${SOURCE_DIR}/examples/cpp)
set(test_exe ${SHARED_DIR}/build/std_streams_test.exe)
if(BROKEN)
    set(test_exe ${SHARED_DIR}/broken-build/std_streams_test.exe)
endif()

# Skips this run, saying why; the build leaves the reason for every run.
macro(skip why)
    message("skip - ${why}")
    if(BUILD_ONLY)
        file(WRITE ${SHARED_DIR}/skipped "${why}")
    endif()
    return()
endmacro()

# Runs a build step within 150 s, showing its output where it fails.
function(step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 150)
    if(failed)
        message("${out}")
    endif()
    expect("${what}, its exit status" "0" "${failed}")
endfunction()

if(BUILD_ONLY)
    file(REMOVE_RECURSE ${SHARED_DIR})
    file(MAKE_DIRECTORY ${SHARED_DIR})
    if(NOT EXISTS ${gtest_sources}/CMakeLists.txt)
        skip("the cpp example for Windows needs GoogleTest's sources: install googletest")
    endif()
    find_program(posix_cxx x86_64-w64-mingw32-g++-posix)
    if(NOT posix_cxx)
        skip("the cpp example for Windows needs MinGW-w64 with posix threads: install g++-mingw-w64-x86-64-posix")
    endif()
    set(cross -G Ninja -D CMAKE_TOOLCHAIN_FILE=${toolchain} -D CMAKE_BUILD_TYPE=Release)
    step("GoogleTest's configure" ${CMAKE_COMMAND} -S ${gtest_sources} -B ${SHARED_DIR}/gtest-build ${cross} -D
         BUILD_GMOCK=OFF -D INSTALL_GTEST=ON
    )
    step("GoogleTest's build" ${CMAKE_COMMAND} --build ${SHARED_DIR}/gtest-build)
    step("GoogleTest's install" ${CMAKE_COMMAND} --install ${SHARED_DIR}/gtest-build --prefix ${SHARED_DIR}/gtest)
    # Linked whole, so that Wine needs none of MinGW's DLLs; the tests are
    # listed when they run, not as the program is built, when Wine's prefix
    # is not ready.
    set(example_cross ${cross} -D CMAKE_PREFIX_PATH=${SHARED_DIR}/gtest -D CMAKE_EXE_LINKER_FLAGS=-static -D
                      CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
    )
    step("the cpp example's configure for Windows" ${CMAKE_COMMAND} -S ${example} -B ${SHARED_DIR}/build
         ${example_cross}
    )
    step("the cpp example's build for Windows" ${CMAKE_COMMAND} --build ${SHARED_DIR}/build)
    set(broken ${SHARED_DIR}/broken/std_streams_test_windows.cpp)
    file(COPY ${example}/CMakeLists.txt DESTINATION ${SHARED_DIR}/broken)
    write_changed_copy(
        ${example}/std_streams_test_windows.cpp
        "limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;" "" ${broken}
    )
    write_changed_copy(${broken} "job_.close(); // kills whatever is still in it" "return;" ${broken})
    write_changed_copy(${broken} "TerminateProcess(process_.get(), status)" "status" ${broken})
    step("the broken copy's configure" ${CMAKE_COMMAND} -S ${SHARED_DIR}/broken -B ${SHARED_DIR}/broken-build
         ${example_cross}
    )
    step("the broken copy's build" ${CMAKE_COMMAND} --build ${SHARED_DIR}/broken-build)
    return()
endif()
if(EXISTS ${SHARED_DIR}/skipped)
    file(READ ${SHARED_DIR}/skipped why)
    message("skip - ${why}")
    return()
endif()
if(NOT PGREP)
    message("skip - the cpp example for Windows needs pgrep to see what it leaves running: install procps")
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

run(sh ${SOURCE_DIR}/tests/lib/wine-prefix.sh env ${WINEPREFIX})
string(REGEX MATCHALL "[^\n]+" env "${output}")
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

# Wine hands every process it starts the standard error of the Linux
# process that started it, for its own messages: through a pipe, a child left
# running would hold the run open. So it goes to a file.
string(TIMESTAMP start "%s%f")
execute_process(
    COMMAND ${env} ${WINE} ${test_exe} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_FILE ${WORK_DIR}/stderr
    TIMEOUT ${WITHIN_S}
)
string(TIMESTAMP end "%s%f")
math(EXPR ms "(${end} - ${start}) / 1000")
file(READ ${WORK_DIR}/stderr err)
message("${out}${err}")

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
message(STATUS "the cpp example for Windows took ${ms} ms")
expect("what the cpp example for Windows left running from ${folder}" "" "${left}")
if(status STREQUAL "Process terminated due to timeout")
    message(FATAL_ERROR "the cpp example for Windows was still running after ${WITHIN_S} s")
endif()

runner_count("${out}" "\\[  PASSED  \\] ([0-9]+) test" "\\[  FAILED  \\] ([0-9]+) test" p f)
expect("what the cpp example for Windows counted" "${EXPECTED}" "${p} passed, ${f} failed")
if(f EQUAL 0)
    expect("the exit status of the cpp example for Windows" "0" "${status}")
elseif(status EQUAL 0)
    expect("the exit status of the cpp example for Windows" "not 0" "${status}")
endif()
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
