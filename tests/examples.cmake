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
    set(EXAMPLE_cmake ${CMAKE_COMMAND})
    set(why_python "install python3-pytest")
    set(why_node "install nodejs")
    set(why_go "install golang-go")
    set(why_rust "install cargo")
    # One run of an example, checked to count EXPECTED; ARGN gives its work
    # folder and the program it runs against.
    function(example_test example name expected)
        set(tool "${EXAMPLE_${example}}")
        add_test(NAME "the ${example} example ${name}"
                 COMMAND ${CMAKE_COMMAND} -D EXAMPLE=${example} -D TOOL=${tool} "-D WHY=${why_${example}}"
                         -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D RUSTC=${EXAMPLE_RUSTC}
                         "-D EXPECTED=${expected}" ${ARGN} -P ${CMAKE_CURRENT_SOURCE_DIR}/example.cmake
        )
        set_tests_properties("the ${example} example ${name}" PROPERTIES ${skip_properties} TIMEOUT 180)
    endfunction()
    foreach(example IN ITEMS python node go rust cmake)
        set(work ${CMAKE_CURRENT_BINARY_DIR}/example-${example})
        example_test(${example} "passes against the installed std-streams" "3 passed, 0 failed" -D WORK_DIR=${work}
                     -D PREFIX=${work}/prefix
        )
        example_test(${example} "fails against a program that waits 4 s" "2 passed, 1 failed" -D WORK_DIR=${work}-waits-4s
                     -D PROGRAM=$<TARGET_FILE:std-streams-waits-4s>
        )
        example_test(${example} "fails against a program that writes the cerr line first" "2 passed, 1 failed"
                     -D WORK_DIR=${work}-cerr-first -D PROGRAM=$<TARGET_FILE:std-streams-cerr-first>
        )
    endforeach()
endif()
