# cmake -D SOURCE_DIR=... -D WORK_DIR=... -P skip-checks.cmake
# Runs ctest on a project of its own that registers checks of this tree with
# their tools taken away, under the skip pattern the suite uses: each must
# count as skipped, not passed, and a line that only looks like a skip must
# still pass.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/project)
message("the check works in ${WORK_DIR}, which a failure leaves in place")
set(tests ${SOURCE_DIR}/tests)
file(
    WRITE ${WORK_DIR}/project/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(skips LANGUAGES NONE)\n"
    "enable_testing()\n"
    "include([==[${tests}/lib/skip.cmake]==])\n"
    "add_test(NAME image-without-nm COMMAND [==[${CMAKE_COMMAND}]==] -D CHECK=elf-canary -D DUMP= -D EXE=none\n"
    "         -P [==[${tests}/image/image-contract.cmake]==])\n"
    "add_test(NAME lintian-without-lintian COMMAND [==[${CMAKE_COMMAND}]==] -D CHECK=lintian -D LINTIAN=\n"
    "         -D WORK_DIR=[==[${WORK_DIR}/lintian]==] -P [==[${tests}/release/release.cmake]==])\n"
    "add_test(NAME cross-without-compiler COMMAND [==[${CMAKE_COMMAND}]==] -D CHECK=cross-none -D TRIPLET=none-none-none\n"
    "         -D QEMU=qemu-none -D WORK_DIR=[==[${WORK_DIR}/cross]==] -P [==[${tests}/release/release.cmake]==])\n"
    "add_test(NAME parent-without-gold COMMAND [==[${CMAKE_COMMAND}]==] \"-D ROW=-fuse-ld=gold\"\n"
    "         -D COMPILER=false -D WORK_DIR=[==[${WORK_DIR}/parent]==] -P [==[${tests}/consumers/check-consumer-row.cmake]==])\n"
    "add_test(NAME says-skipped-mid-line COMMAND [==[${CMAKE_COMMAND}]==] -E echo \"nothing to skip - this passes\")\n"
    "set_tests_properties(image-without-nm lintian-without-lintian cross-without-compiler parent-without-gold\n"
    "                     says-skipped-mid-line PROPERTIES \${skip_properties})\n"
)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/project -B ${WORK_DIR}/build RESULT_VARIABLE failed OUTPUT_VARIABLE out
    ERROR_VARIABLE out
)
if(failed)
    message(FATAL_ERROR "the skip checks' project does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCHALL "Test +#[0-9]+: [^ ]+ [.]+ *[*]*[A-Za-z]+" lines "${out}")
list(TRANSFORM lines REPLACE "^Test +#[0-9]+: ([^ ]+) [.]+ *[*]*([A-Za-z]+)$" "\\1 \\2")
list(SORT lines)
string(CONCAT expected "cross-without-compiler Skipped;image-without-nm Skipped;lintian-without-lintian Skipped;"
              "parent-without-gold Skipped;says-skipped-mid-line Passed"
)
expect("what ctest counts each check as, without its tool" "${expected}" "${lines}")
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
