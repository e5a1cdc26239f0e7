# The developers' build: the tests, the benchmark and their own programs,
# none of which a consumer's build ever sees. Included by the root
# CMakeLists.txt when STD_STREAMS_DEVELOPER_MODE is ON.
enable_testing()
# The tests' and the benchmark's own programs: C++17, with every warning.
function(std_streams_tool target)
    target_compile_features(${target} PRIVATE cxx_std_17)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE ${STD_STREAMS_WARNINGS})
endfunction()
# The environment Wine runs in for the tests and the benchmark, under PREFIX.
function(std_streams_wine_environment prefix out)
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh env ${prefix} OUTPUT_VARIABLE lines
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" variables "${lines}")
    set(${out} ${variables} PARENT_SCOPE)
endfunction()
add_subdirectory(tests)
option(STD_STREAMS_BENCHMARK "Build the benchmark and run it quickly among the tests" ON)
if(STD_STREAMS_BENCHMARK AND UNIX AND NOT CMAKE_CROSSCOMPILING)
    add_subdirectory(bench)
endif()
