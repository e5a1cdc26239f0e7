# Programs that each break one promise of std-streams: every check that
# stands for a promise is run against the one that breaks it, and must fail.
function(std_streams_wrong_child name)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/wrong_child.cpp)
    target_compile_definitions(${name} PRIVATE ${ARGN})
    std_streams_tool(${name})
    if(MINGW)
        target_link_options(${name} PRIVATE ${STD_STREAMS_CXX_RUNTIME_IN})
    endif()
endfunction()

std_streams_wrong_child(std-streams-waits-2s WRONG_WAIT_MS=2000)
std_streams_wrong_child(std-streams-waits-4s WRONG_WAIT_MS=4000)
std_streams_wrong_child(std-streams-waits-4600ms WRONG_WAIT_MS=4600)
std_streams_wrong_child(std-streams-waits-5400ms WRONG_WAIT_MS=5400)
std_streams_wrong_child(std-streams-waits-5500ms WRONG_WAIT_MS=5500)
std_streams_wrong_child(std-streams-waits-7s WRONG_WAIT_MS=7000)
# Misses the benchmark's goals of start-up, wait and memory, every one by far.
std_streams_wrong_child(std-streams-misses-goals WRONG_STARTS_LATE_MS=20 WRONG_TOUCHES_KB=4096 WRONG_WAIT_MS=5400)
std_streams_wrong_child(std-streams-cerr-first WRONG_CERR_FIRST)
std_streams_wrong_child(std-streams-exits-1 WRONG_EXIT_STATUS=1)
std_streams_wrong_child(std-streams-closes-stdin WRONG_CLOSES_STDIN)
if(NOT WIN32)
    # Never ends of itself within any test's bound.
    std_streams_wrong_child(std-streams-ignores-sigterm WRONG_IGNORES_SIGTERM WRONG_WAIT_MS=120000)
    std_streams_wrong_child(std-streams-sigterm-2s-late WRONG_SIGTERM_LATE_MS=2000)
    std_streams_wrong_child(std-streams-sigterm-exits-0 WRONG_SIGTERM_EXITS_0)
    std_streams_wrong_child(std-streams-resets-signals WRONG_RESETS_SIGNALS)
    # Outlasts the harness's 20 s limit by a second, then ends of itself.
    std_streams_wrong_child(std-streams-leaves-holder WRONG_LEAVES_HOLDER_MS=21000)
    # Linked as the program is: under qemu-i386 the forked child of a
    # dynamically linked i686 program spins for ever instead of running.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND STD_STREAMS_STATIC_RUNTIME AND DEFINED STD_STREAMS_STATIC_PIE)
        set_target_properties(std-streams-leaves-holder PROPERTIES POSITION_INDEPENDENT_CODE ${STD_STREAMS_STATIC_PIE})
        target_link_options(std-streams-leaves-holder PRIVATE $<IF:$<BOOL:${STD_STREAMS_STATIC_PIE}>,-static-pie,-static>)
    endif()
endif()
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
    std_streams_wrong_child(std-streams-leaks WRONG_LEAKS)
endif()
