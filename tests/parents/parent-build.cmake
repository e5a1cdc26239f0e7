# cmake -D ROW=<name> -D SOURCE_DIR=... -D WORK_DIR=... -D DRIVER=... -D COMPILER=...
#       -D REFERENCE=<the suite's program>
#       -D READELF=... -D NM=... -P parent-build.cmake
# Builds the consumer project with the switches of the row of
# parent-builds.cmake named ROW, taking the tree in by the row's route and
# building the program alone, then checks each configuration's program: its
# run as the driver's case of one file for both streams (both lines' bytes,
# the cout line first, the wait, status 0, nothing more), what configure
# said it set aside, its image against the layout line, and, where the row
# says so, its bytes against the suite's own program. WORK_DIR goes when
# the row passes.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/check.cmake)

function(parent_build)
    cmake_parse_arguments(PARSE_ARGV 0 row "SAME" "NAME;ROUTE;GENERATOR;NEEDS" "ASIDE;ARGS;CONFIGS;FAILS")
    if(row_NAME STREQUAL "${ROW}")
        foreach(column IN ITEMS SAME ROUTE GENERATOR NEEDS ASIDE ARGS CONFIGS FAILS)
            set(row_${column} "${row_${column}}" PARENT_SCOPE)
        endforeach()
        set(found ON PARENT_SCOPE)
    endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/parent-builds.cmake)
if(NOT found)
    message(FATAL_ERROR "no row named \"${ROW}\" in parent-builds.cmake")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# What the row needs, tried as the parent would use it.
set(probe ${WORK_DIR}/probe)
file(WRITE ${probe}.cpp "#include <iostream>\nint main() { std::cout << 1 << std::endl; }\n")
function(needs what)
    execute_process(COMMAND ${ARGN} ${probe}.cpp -o ${probe} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
        execute_process(COMMAND ${probe} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(failed)
        file(REMOVE_RECURSE ${WORK_DIR})
        message("skip - needs ${what}")
        set(skipped ON PARENT_SCOPE)
    endif()
endfunction()
set(skipped OFF)
if(row_NEEDS STREQUAL "msan")
    needs("Clang's MemorySanitizer" clang++ -fsanitize=memory)
elseif(row_NEEDS STREQUAL "libcxx")
    needs("Clang with libc++" clang++ -stdlib=libc++)
elseif(row_NEEDS MATCHES "^(gold|lld)$")
    needs("the ${row_NEEDS} linker" ${COMPILER} -fuse-ld=${row_NEEDS})
endif()
if(skipped)
    return()
endif()

set(project ${SOURCE_DIR}/tests/parents/consumer)
set(route -D STD_STREAMS_SOURCE_DIR=${SOURCE_DIR})
set(folder ${WORK_DIR}/build/std-streams)
if(row_ROUTE STREQUAL "alone")
    set(project ${SOURCE_DIR})
    set(route "")
    set(folder ${WORK_DIR}/build)
elseif(row_ROUTE STREQUAL "fetched")
    set(route -D STD_STREAMS_FETCH=ON -D FETCHCONTENT_SOURCE_DIR_STD-STREAMS=${SOURCE_DIR}
              -D FETCHCONTENT_FULLY_DISCONNECTED=ON)
    set(folder ${WORK_DIR}/build/_deps/std-streams-build)
endif()
if(NOT row_GENERATOR)
    set(row_GENERATOR Ninja)
endif()
if(NOT row_ARGS MATCHES "CMAKE_CXX_COMPILER=")
    list(APPEND row_ARGS -D CMAKE_CXX_COMPILER=${COMPILER})
endif()
run(BOTH ${CMAKE_COMMAND} -S ${project} -B ${WORK_DIR}/build -G ${row_GENERATOR} ${route} ${row_ARGS})
message("${output}")
string(REGEX MATCH "std-streams layout: ([^\n]*)" ignored "${output}")
set(layout "${CMAKE_MATCH_1}")
string(REGEX MATCH "std-streams sets aside, as a fixture: ([^\n]*)" ignored "${output}")
set(aside "${CMAKE_MATCH_1}")

set(configs ${row_CONFIGS})
if(NOT configs)
    set(configs ".") # a single-config build's one pass
endif()
foreach(config IN LISTS configs)
    string(REGEX REPLACE "^[.]$" "" config "${config}")
    set(at ${folder})
    set(build_config "")
    if(config)
        set(at ${folder}/${config})
        set(build_config --config ${config})
    endif()
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --target std-streams ${build_config})

    # The contract first: a wrong input fails here, with the driver's report.
    set(case "one file for both streams holds the cout line first")
    execute_process(COMMAND ${DRIVER} ./std-streams "${case}" WORKING_DIRECTORY ${at} RESULT_VARIABLE status
                    OUTPUT_VARIABLE report ERROR_VARIABLE report)
    message("${config} ${report}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the program of a user's build with ${ROW} ${config} breaks its contract")
    endif()

    # Its image is what the layout line says, hardened as ours is.
    set(checks elf-layout elf-static elf-relro elf-stack elf-canary)
    if(layout MATCHES "^static-pie")
        list(APPEND checks elf-pie)
    endif()
    if(config MATCHES "^(|Release|MinSizeRel)$")
        list(APPEND checks stripped)
    endif()
    file(GLOB_RECURSE objects ${folder}/CMakeFiles/std-streams.dir/*main.cpp.o)
    list(FILTER objects INCLUDE REGEX "std-streams.dir/(${config}/)?src/main.cpp.o$")
    foreach(check IN LISTS checks)
        run(BOTH ${CMAKE_COMMAND} -D CHECK=${check} -D ELF=ON -D READELF=${READELF} -D NM=${NM}
            -D EXE=${at}/std-streams "-D OBJECTS=${objects}" "-D LAYOUT=${layout}"
            -P ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake)
        message("${output}")
    endforeach()

    if(row_SAME AND config MATCHES "^(|Release)$")
        file(SHA256 ${REFERENCE} ours)
        file(SHA256 ${at}/std-streams theirs)
        expect("the program's SHA-256, against the suite's own program" "${ours}" "${theirs}")
    endif()
endforeach()
list(JOIN row_ASIDE ", " expected)
expect("what configure says it set aside" "${expected}" "${aside}")
file(REMOVE_RECURSE ${WORK_DIR})
