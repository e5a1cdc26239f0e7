# The developers' build: the tests, the benchmark and their own programs,
# none of which a consumer's build ever sees. Included by the root
# CMakeLists.txt when STD_STREAMS_DEVELOPER_MODE is ON.
enable_testing()
# The literals the checks hold the build to; the wait among them reaches the
# tests' and the benchmark's own programs as STD_STREAMS_WAIT_MS.
include(${PROJECT_SOURCE_DIR}/tests/lib/facts.cmake)
# The tests' and the benchmark's own programs: C++17, with every warning.
function(std_streams_tool target)
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_definitions(${target} PRIVATE STD_STREAMS_WAIT_MS=${facts_wait_ms})
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE ${STD_STREAMS_WARNINGS})
endfunction()
# The environment Wine runs in for the tests and the benchmark, under PREFIX.
function(std_streams_wine_environment prefix out)
    execute_process(
        COMMAND sh ${PROJECT_SOURCE_DIR}/tests/lib/wine-prefix.sh env ${prefix}
        OUTPUT_VARIABLE lines COMMAND_ERROR_IS_FATAL ANY
    )
    string(REGEX MATCHALL "[^\n]+" variables "${lines}")
    set(${out} ${variables} PARENT_SCOPE)
endfunction()
# The concerns whose checks build, pack or install copies of the program or
# start a runtime: each of their tests also gets the label `slow`, so that
# `ctest --preset dev -LE slow` is the quick loop (doc/developing.md).
set(STD_STREAMS_SLOW_LABELS readme examples release packages bench)
# Labels `slow` every test of the calling folder that carries a slow concern;
# deferred to the end of that folder.
function(std_streams_label_slow)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property("${test}" LABELS labels)
        foreach(label IN LISTS STD_STREAMS_SLOW_LABELS)
            if(label IN_LIST labels)
                set_property(TEST "${test}" APPEND PROPERTY LABELS slow)
                break()
            endif()
        endforeach()
    endforeach()
endfunction()
add_subdirectory(tests)
option(STD_STREAMS_BENCHMARK "Build the benchmark and run it quickly among the tests" ON)
if(STD_STREAMS_BENCHMARK AND UNIX AND NOT CMAKE_CROSSCOMPILING)
    add_subdirectory(bench)
endif()
