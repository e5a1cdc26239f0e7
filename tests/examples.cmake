# The users' examples, each run by its own runner: against the program as
# installed, and against programs that break one promise each, which every
# example must notice. Debian's runtimes, which the test command installs,
# come before any other on PATH.
option(STD_STREAMS_EXAMPLES "Run the users' examples among the tests" OFF)
if(STD_STREAMS_EXAMPLES AND UNIX AND NOT CMAKE_CROSSCOMPILING)
    find_program(EXAMPLE_python python3 HINTS /usr/bin)
    find_program(EXAMPLE_node NAMES node nodejs HINTS /usr/bin)
    find_program(EXAMPLE_go go HINTS /usr/lib/go/bin /usr/bin)
    find_program(EXAMPLE_rust cargo HINTS /usr/bin)
    find_program(EXAMPLE_RUSTC rustc HINTS /usr/bin)
    find_program(EXAMPLE_PGREP pgrep)
    set(EXAMPLE_cmake ${CMAKE_COMMAND})
    set(why_python "install python3-pytest")
    set(why_node "install nodejs")
    set(why_go "install golang-go")
    set(why_rust "install cargo")
    # How long each runner may take, whatever it meets: each test gives up
    # at 12 s; pytest and node:test run their three tests one by one, the
    # others at once. Each bound is twice the longest run measured beside
    # the whole suite on 2 busy cores (doc/developing.md, Measured spreads).
    set(within_python 75)
    set(within_node 75)
    set(within_go 45)
    set(within_rust 30)
    set(within_cmake 30)
    # Against a program that exits 1: the tests that assert the status fail.
    # In Go and Rust the order test asserts it too.
    set(exits_1_python "2 passed, 1 failed")
    set(exits_1_node "2 passed, 1 failed")
    set(exits_1_go "1 passed, 2 failed")
    set(exits_1_rust "1 passed, 2 failed")
    set(exits_1_cmake "2 passed, 1 failed")
    # One run of an example, checked to count EXPECTED; ARGN gives its work
    # folder and the program it runs against.
    function(example_test example name expected)
        set(tool "${EXAMPLE_${example}}")
        add_test(NAME "the ${example} example ${name}"
                 COMMAND ${CMAKE_COMMAND} -D EXAMPLE=${example} -D TOOL=${tool} "-D WHY=${why_${example}}"
                         -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D RUSTC=${EXAMPLE_RUSTC}
                         -D PGREP=${EXAMPLE_PGREP} -D WITHIN_S=${within_${example}} "-D EXPECTED=${expected}" ${ARGN}
                         -P ${CMAKE_CURRENT_SOURCE_DIR}/example.cmake
        )
        set_tests_properties("the ${example} example ${name}" PROPERTIES ${skip_properties} TIMEOUT 240 LABELS examples)
    endfunction()
    # Against a wrong child: its name, what the test says, and the count.
    function(example_fails example child name expected)
        example_test(${example} "${name}" "${expected}"
                     -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/example-${example}-${child}
                     -D PROGRAM=$<TARGET_FILE:std-streams-${child}>
        )
    endfunction()
    # Broken examples, one for each check of the runner's own: each must fail it.
    set(broken
        leaves-it-running "to leave the program running" 75 "1 passed, 0 failed"
        "left running of[ \n]+[^ \n]+/std-streams\n+ +expected: *\n +actual: +[0-9]+"
        outlasts-its-bound "to outlast the runner's bound" 2 "0 passed, 0 failed" "runner was still running after 2 s"
        fails-in-teardown "to fail in a fixture's teardown" 75 "1 passed, 0 failed"
        "example's exit status\n+ +expected: 0\n +actual: +1"
    )
    while(broken)
        list(POP_FRONT broken folder what within expected why)
        # A later -D of the same name wins: this one's bound stands.
        example_test(python "broken ${what} fails the runner's check" "${expected}" -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/example-broken-${folder}
                     -D PROGRAM=$<TARGET_FILE:std-streams> -D EXAMPLE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/examples-broken/${folder}
                     -D WITHIN_S=${within}
        )
        set_tests_properties("the python example broken ${what} fails the runner's check" PROPERTIES PASS_REGULAR_EXPRESSION "${why}")
    endwhile()
    foreach(example IN ITEMS python node go rust cmake)
        set(work ${CMAKE_CURRENT_BINARY_DIR}/example-${example})
        example_test(${example} "passes against the installed std-streams, leaving nothing running" "3 passed, 0 failed"
                     -D WORK_DIR=${work} -D PREFIX=${work}/prefix
        )
        example_fails(${example} waits-4s "fails against a program that waits 4 s" "2 passed, 1 failed")
        example_fails(${example} waits-7s "fails against a program that waits 7 s" "2 passed, 1 failed")
        example_fails(${example} cerr-first "fails against a program that writes the cerr line first" "2 passed, 1 failed")
        example_fails(${example} exits-1 "fails against a program that exits 1" "${exits_1_${example}}")
        example_fails(${example} ignores-sigterm "fails in time against a program that ignores SIGTERM, leaving nothing running"
                      "0 passed, 3 failed"
        )
        example_fails(${example} sigterm-2s-late "fails against a program that dies of SIGTERM 2 s late" "2 passed, 1 failed")
        example_fails(${example} sigterm-exits-0 "fails against a program that exits 0 at once on SIGTERM" "2 passed, 1 failed")
    endforeach()
endif()
