# The users' examples' runners, a row each; tests/examples/CMakeLists.txt
# registers a row's runs and example.cmake runs them, both from this table.
#
# A row's columns:
#   NAME       the example's folder in examples/ and the runner's name
#   FOLDER     the example's folder, where another runner shares it
#   PROGRAM    the runner's program (alternative names), found on HINTS then
#              PATH; none: the CMake that runs the check
#   WITH       further programs the command needs, each as ${with_<program>}
#   PACKAGE    the Debian package that brings them, named when one is missing
#   NEEDS      a command that fails when the runner lacks its framework: skip
#   CONFIGURE, BUILD  run before the timed run, outside the bound
#   ONCE       CONFIGURE and BUILD make ${shared} once, for every run
#   MISSING    what a failed step prints when the framework is missing: skip
#   RUN        the command, run in the example's folder
#   PASSED, FAILED (a list, added up), TOTAL (passed is TOTAL less FAILED):
#              the runner's closing line, each a regex whose \1 is a number
#   PASS_EACH, FAIL_EACH  a regex matched once per passed or failed test
#   WITHIN_S   the runner's bound in seconds, twice the longest run measured on
#              2 busy cores (doc/records.md, Measured spreads)
#   WORST_S    that longest run, in seconds: runner-bounds.cmake holds the
#              bound to at least twice it and at most 10 s more
#   COUNTS     wrong child and count, where it differs from the list below
#   CHILDREN   the wrong children it runs against, where not every one of the
#              list below: a row that runs another's example another way
# The commands may use ${env} (the environment that names the program),
# ${tool} (the runner's program), ${tool_dir}, ${example} (its folder),
# ${WORK_DIR} (the run's own folder), ${shared} (the build of a row marked ONCE)
# and ${PREFIX} (where it is installed).

# The kept wrong children every example runs against, what the test says,
# and the count of a three-test example that notices: the one test that
# holds the broken promise fails.
set(example_wrong_children
    waits-4s
    "fails against a program that waits 4 s"
    "2 passed, 1 failed"
    waits-7s
    "fails against a program that waits 7 s"
    "2 passed, 1 failed"
    cerr-first
    "fails against a program that writes the cerr line first"
    "2 passed, 1 failed"
    # Each line in many reads: an example that reads once and checks what it read fails.
    bytewise
    "passes against a program that writes its lines a byte at a time"
    "3 passed, 0 failed"
    exits-1
    "fails against a program that exits 1"
    "2 passed, 1 failed"
    ignores-sigterm
    "fails in time against a program that ignores SIGTERM, leaving nothing running"
    "0 passed, 3 failed"
    sigterm-2s-late
    "fails against a program that dies of SIGTERM 2 s late"
    "2 passed, 1 failed"
    sigterm-exits-0
    "fails against a program that exits 0 at once on SIGTERM"
    "2 passed, 1 failed"
    # Its grandchild holds both streams past the runner's bound: every test
    # that reads to the end, or waits for it, gives up at its one deadline,
    # and nothing may be left running.
    leaves-holder-120s
    "fails in time against a program whose grandchild holds its streams, leaving nothing running"
    "0 passed, 3 failed"
    # The test whose child has an open input, never written or closed.
    reads-input
    "fails in time against a program that reads its input to the end"
    "2 passed, 1 failed"
)

set(example_runners "")
function(example_runner)
    cmake_parse_arguments(
        PARSE_ARGV 0 row "ONCE" "NAME;FOLDER;PACKAGE;MISSING;WITHIN_S;WORST_S;TOTAL;PASS_EACH;FAIL_EACH"
        "PROGRAM;HINTS;WITH;NEEDS;CONFIGURE;BUILD;RUN;PASSED;FAILED;COUNTS;CHILDREN"
    )
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set(example_runners ${example_runners} ${row_NAME} PARENT_SCOPE)
        foreach(column IN ITEMS PROGRAM HINTS WITH PACKAGE WITHIN_S WORST_S COUNTS CHILDREN ONCE)
            set(runner_${row_NAME}_${column} "${row_${column}}" PARENT_SCOPE)
        endforeach()
        return()
    endif()
    if(NOT row_NAME STREQUAL EXAMPLE)
        return()
    endif()
    foreach(column IN ITEMS FOLDER NEEDS CONFIGURE BUILD RUN PASSED FAILED TOTAL PASS_EACH FAIL_EACH MISSING PACKAGE
                            ONCE
    )
        set(runner_${column} "${row_${column}}" PARENT_SCOPE)
    endforeach()
endfunction()

example_runner(
    NAME python PROGRAM python3 HINTS /usr/bin PACKAGE python3-pytest WITHIN_S 75 WORST_S 36.6 NEEDS ${tool} -c
    "import pytest" RUN ${env} PYTHONDONTWRITEBYTECODE=1 ${tool} -m pytest -q -p no:cacheprovider ${example} PASSED
    "([0-9]+) passed" FAILED "([0-9]+) failed"
)
# Its order test writes to a file, which a grandchild holding it does not stop.
example_runner(
    NAME node PROGRAM node nodejs HINTS /usr/bin PACKAGE nodejs WITHIN_S 75 WORST_S 33.6 RUN ${env} ${tool} --test
    ${example}/std-streams.test.js PASSED "\n# pass ([0-9]+)" FAILED "\n# fail ([0-9]+)" COUNTS leaves-holder-120s
    "1 passed, 2 failed"
)
# Offline, with the caches in the shared build: built once by the same
# command that runs it, each run finds its build done. Nine builds at once
# would take a small machine's cores from the other examples' timed runs.
set(go_test ${env} GOPROXY=off GOFLAGS= GOTOOLCHAIN=local GOTELEMETRY=off GOCACHE=${shared}/cache GOPATH=${shared}/path
            ${tool} test -count=1
)
example_runner(
    NAME go PROGRAM go HINTS /usr/lib/go/bin /usr/bin PACKAGE golang-go WITHIN_S 60 WORST_S 27.6 ONCE BUILD ${go_test}
    -run "^$" ./... RUN ${go_test} -v ./... PASS_EACH "--- PASS: " FAIL_EACH "--- FAIL: " COUNTS exits-1
    "1 passed, 2 failed" # its order test asserts the status too
)
set(cargo_test ${env} CARGO_HOME=${shared}/cargo-home RUSTC=${with_rustc} ${tool} test --offline --locked
               --manifest-path ${example}/Cargo.toml --target-dir ${shared}/target --test std_streams
)
# Its order test asserts the status too; it shares a file, whose end no test
# waits for, where the others share a pipe.
example_runner(
    NAME rust PROGRAM cargo HINTS /usr/bin WITH rustc PACKAGE cargo WITHIN_S 35 WORST_S 17.2 ONCE BUILD ${cargo_test}
    --no-run RUN ${cargo_test} PASSED "test result: [A-Za-z]+[.] ([0-9]+) passed" FAILED "passed; ([0-9]+) failed"
    COUNTS exits-1 "1 passed, 2 failed" leaves-holder-120s "1 passed, 2 failed"
)
# The example reads STD_STREAMS as it is configured.
example_runner(
    NAME
    cmake
    PACKAGE
    cmake
    WITHIN_S
    30
    WORST_S
    15.0
    CONFIGURE
    ${env}
    ${tool}
    -S
    ${example}
    -B
    ${WORK_DIR}/build
    -D
    CMAKE_PREFIX_PATH=${PREFIX}
    RUN
    ${tool_dir}/ctest
    --test-dir
    ${WORK_DIR}/build
    -j
    3
    --output-on-failure
    TOTAL
    "tests failed out of ([0-9]+)"
    FAILED
    "tests passed, ([0-9]+) tests failed"
    COUNTS
    leaves-holder-120s
    "2 passed, 1 failed" # its runs to the end write to files, which a grandchild holding them does not stop
)
# Built once, outside the bound; the test program is GoogleTest's own runner.
example_runner(
    NAME cpp PACKAGE libgtest-dev WITHIN_S 75 WORST_S 36.6 ONCE MISSING "Could NOT find GTest" CONFIGURE ${tool} -S
    ${example} -B ${shared} BUILD ${tool} --build ${shared} RUN ${env} ${shared}/std_streams_test PASSED
    "\\[  PASSED  \\] ([0-9]+) test" FAILED "\\[  FAILED  \\] ([0-9]+) test"
)
# JUnit's console launcher from Debian's junit5, which holds JUnit whole: no
# build tool stands between the test and its child.
set(junit_console /usr/share/java/junit-platform-console-standalone.jar)
example_runner(
    NAME
    java
    PROGRAM
    java
    HINTS
    /usr/bin
    WITH
    javac
    PACKAGE
    "openjdk-17-jdk-headless junit5"
    WITHIN_S
    55
    WORST_S
    25.3
    ONCE
    MISSING
    "package org[.]junit"
    BUILD
    ${with_javac}
    -d
    ${shared}/classes
    -cp
    ${junit_console}
    ${example}/StdStreamsTest.java
    RUN
    ${env}
    ${tool}
    -jar
    ${junit_console}
    -cp
    ${shared}/classes
    --select-class
    StdStreamsTest
    --config=junit.jupiter.execution.parallel.enabled=true
    --disable-banner
    --disable-ansi-colors
    PASSED
    "([0-9]+) tests successful"
    FAILED
    "([0-9]+) tests failed"
)
# The same test class through Maven, offline, against the plugins Debian's
# repository holds; the build goes to the run's own folder. The java row
# runs the class against every wrong child; this one shows Maven's way
# passes and fails, and its two JVMs a run are too heavy for eleven runs
# beside the rest on 2 busy cores.
example_runner(
    NAME
    maven
    FOLDER
    java
    PROGRAM
    mvn
    HINTS
    /usr/bin
    PACKAGE
    "maven junit5 libsurefire-java libmaven-compiler-plugin-java libmaven-resources-plugin-java"
    WITHIN_S
    95
    WORST_S
    45.7
    CHILDREN
    cerr-first
    waits-7s
    RUN
    ${env}
    ${tool}
    -o
    -B
    -Dmaven.repo.local=/usr/share/maven-repo
    -DbuildDirectory=${WORK_DIR}/target
    test
    TOTAL
    "Tests run: ([0-9]+), Failures: [0-9]+, Errors: [0-9]+, Skipped: [0-9]+\n"
    FAILED
    "Tests run: [0-9]+, Failures: ([0-9]+), Errors: [0-9]+, Skipped: [0-9]+\n"
    "Tests run: [0-9]+, Failures: [0-9]+, Errors: ([0-9]+), Skipped: [0-9]+\n"
)
# Mono's compiler and NUnit 2.6's console runner, which Debian has; built
# once, outside the bound. The runner writes no result file.
example_runner(
    NAME
    csharp
    PROGRAM
    nunit-console
    HINTS
    /usr/bin
    WITH
    mcs
    PACKAGE
    "mono-mcs nunit-console libnunit-cil-dev pkgconf"
    WITHIN_S
    65
    WORST_S
    30.6
    ONCE
    MISSING
    "pkg-config"
    CONFIGURE
    ${CMAKE_COMMAND}
    -E
    make_directory
    ${shared}
    BUILD
    ${with_mcs}
    -target:library
    -pkg:nunit
    -out:${shared}/StdStreamsTest.dll
    ${example}/StdStreamsTest.cs
    RUN
    ${env}
    ${tool}
    -nologo
    -noresult
    -noshadow
    ${shared}/StdStreamsTest.dll
    TOTAL
    "\nTests run: ([0-9]+), Errors"
    FAILED
    "\nTests run: [0-9]+, Errors: ([0-9]+)"
    "\nTests run: [0-9]+, Errors: [0-9]+, Failures: ([0-9]+)"
)
example_runner(
    NAME ruby PROGRAM ruby HINTS /usr/bin PACKAGE ruby-minitest WITHIN_S 35 WORST_S 15.8 NEEDS ${tool} -e
    "require 'minitest'" RUN ${env} ${tool} ${example}/test_std_streams.rb TOTAL "([0-9]+) runs," FAILED
    "([0-9]+) failures" "([0-9]+) errors"
)
example_runner(
    NAME bats PROGRAM bats HINTS /usr/bin PACKAGE bats WITHIN_S 60 WORST_S 29.1 RUN ${env} ${tool} --tap ${example}
    PASS_EACH "\nok " FAIL_EACH "\nnot ok "
)
