# cmake -D SOURCE_DIR=... -D WORK_DIR=... -P test-command.cmake
# Runs the test command with a cmake of its own first on PATH, which passes
# every suite but the one named by FAIL, and with every package reported
# installed. Each row: the suite that fails (none), the exit status, the
# suites' lines and the count. Every suite must run, whichever fails.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bin)
file(WRITE ${WORK_DIR}/bin/cmake [[#!/bin/sh
echo "$3" >>"$RAN"
[ "$3" != "$FAIL" ]
]])
file(WRITE ${WORK_DIR}/bin/dpkg-query "#!/bin/sh\necho 'install ok installed'\n")
file(CHMOD ${WORK_DIR}/bin/cmake ${WORK_DIR}/bin/dpkg-query PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(all "dev dev-clang dev-libcxx dev-sanitize dev-aarch64 dev-i686 dev-riscv64 dev-windows npm")
set(rows
    none 0 "dev passed,dev-clang passed,dev-libcxx passed,dev-sanitize passed,dev-aarch64 passed,dev-i686 passed,dev-riscv64 passed,dev-windows passed,npm passed" "9 passed, 0 failed"
    dev 1 "dev failed,dev-clang passed,dev-libcxx passed,dev-sanitize passed,dev-aarch64 passed,dev-i686 passed,dev-riscv64 passed,dev-windows passed,npm passed" "8 passed, 1 failed"
    dev-clang 1 "dev passed,dev-clang failed,dev-libcxx passed,dev-sanitize passed,dev-aarch64 passed,dev-i686 passed,dev-riscv64 passed,dev-windows passed,npm passed" "8 passed, 1 failed"
    npm 1 "dev passed,dev-clang passed,dev-libcxx passed,dev-sanitize passed,dev-aarch64 passed,dev-i686 passed,dev-riscv64 passed,dev-windows passed,npm failed" "8 passed, 1 failed"
)
while(rows)
    list(POP_FRONT rows fail status_wanted lines_wanted count_wanted)
    string(REPLACE "," ";" lines_wanted "${lines_wanted}")
    file(REMOVE ${WORK_DIR}/ran)
    execute_process(COMMAND env PATH=${WORK_DIR}/bin:$ENV{PATH} FAIL=${fail} RAN=${WORK_DIR}/ran sh ${SOURCE_DIR}/test.sh
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
    file(STRINGS ${WORK_DIR}/ran ran)
    string(REPLACE ";" " " ran "${ran}")
    expect("the suites the test command ran, with ${fail} failing" "${all}" "${ran}")
    string(REGEX MATCHALL "\n[a-z0-9-]+ (passed|failed) [0-9]+ s" lines "${out}")
    list(TRANSFORM lines REPLACE "^\n(.*) [0-9]+ s$" "\\1")
    expect("the test command's line for each suite, with ${fail} failing" "${lines_wanted}" "${lines}")
    string(REGEX MATCH "[0-9]+ passed, [0-9]+ failed" count "${out}")
    expect("the test command's count, with ${fail} failing" "${count_wanted}" "${count}")
    expect("the test command's exit status, with ${fail} failing" "${status_wanted}" "${status}")
endwhile()
file(REMOVE_RECURSE ${WORK_DIR})
