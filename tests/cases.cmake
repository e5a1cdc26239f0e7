# The black-box suite: one ctest test for each case of the driver, run
# against the executable as a parent process would start it.
if(WIN32)
    add_executable(std-streams-test driver.cpp observe.cpp spawn_windows.cpp)
else()
    add_library(std-streams-posix-child STATIC posix_child.cpp)
    target_include_directories(std-streams-posix-child PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    std_streams_tool(std-streams-posix-child)
    add_executable(std-streams-test driver.cpp observe.cpp spawn_posix.cpp)
    target_link_libraries(std-streams-test PRIVATE std-streams-posix-child)
endif()
std_streams_tool(std-streams-test)
# How long past its wait the child may take to end: a child built with the
# sanitizers checks for leaks as it exits. Either stays under 500 ms, so a
# wait 10% long fails; both are set from "Measured spreads" in
# doc/developing.md.
set(long_ms 300)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    set(long_ms 450)
endif()
target_compile_definitions(std-streams-test PRIVATE STD_STREAMS_LONG_MS=${long_ms})
if(MINGW)
    target_link_options(std-streams-test PRIVATE ${STD_STREAMS_CXX_RUNTIME_IN})
endif()

# A sanitized child checks for leaks as it exits, which takes a busy core
# long enough, with thirty such children ending together, to break the
# bound; the timed cases run without that check, and one case of its own
# runs it. The empty environment case runs it too, having no ASAN_OPTIONS.
set(sanitized OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
    set(sanitized ON)
    list(APPEND case_environment ASAN_OPTIONS=detect_leaks=0)
endif()

# One test for each case the driver lists, as a parent process would run it;
# the listing carries its own count, so a case lost on the way fails a test.
include(discover-cases.cmake)
std_streams_discover_cases(
    TARGET std-streams-test
    EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR}
    ARGS ./$<TARGET_FILE_NAME:std-streams>
    EXTRA_ARGS ${child_emulator}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:std-streams>
    ENVIRONMENT ${case_environment}
    PROPERTIES ${case_properties}
)

# A stopped child must survive its runner's job being orphaned on the way.
if(NOT WIN32)
    set(name "a stop and a continue still give the whole wait")
    add_test(NAME "${name}, with the runner's job orphaned meanwhile"
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/orphaned-job.sh ${CMAKE_CURRENT_BINARY_DIR}/orphaned-job
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:std-streams-test> ./$<TARGET_FILE_NAME:std-streams>
                     "${name}" ${child_emulator}
             WORKING_DIRECTORY $<TARGET_FILE_DIR:std-streams>
    )
    set_tests_properties("${name}, with the runner's job orphaned meanwhile" PROPERTIES ${case_properties})
endif()

if(sanitized)
    add_test(NAME "the program leaks nothing by its exit"
             COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:std-streams> -P ${CMAKE_CURRENT_SOURCE_DIR}/leak-check.cmake
    )
    set_tests_properties("the program leaks nothing by its exit" PROPERTIES ENVIRONMENT ASAN_OPTIONS=detect_leaks=1
                         LABELS case TIMEOUT 60)
endif()
