# The builds of other projects that take std-streams in, the rows of
# parent-builds.cmake, each checked by parent-build.cmake. The rows build
# with the suite's compiler, so that a row that sets everything aside must
# give the suite's own program, byte for byte; they are slow (a configure
# and a build each), so they carry the label slow.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CXX_FLAGS OR NOT STD_STREAMS_STATIC_RUNTIME
)
    return()
endif()
function(parent_build)
    cmake_parse_arguments(PARSE_ARGV 0 row "SAME" "NAME;ROUTE;GENERATOR;NEEDS" "ASIDE;ARGS;CONFIGS;FAILS")
    string(MAKE_C_IDENTIFIER "${row_NAME}" folder)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/parents/${folder})
    set(check ${CMAKE_COMMAND} "-D ROW=${row_NAME}" -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D WORK_DIR=${work}
              -D DRIVER=$<TARGET_FILE:std-streams-test> -D COMPILER=${CMAKE_CXX_COMPILER}
              -D REFERENCE=$<TARGET_FILE:std-streams> -D READELF=${CMAKE_READELF} -D NM=${CMAKE_NM}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/parent-build.cmake
    )
    if(row_FAILS)
        set(name "the table fails a user's build with ${row_NAME}")
        string(JOIN "|" command ${check})
        string(JOIN "|" expected ${row_FAILS})
        add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} "-D COMMAND=${command}" "-D EXPECTED=${expected}"
                                        -D REMOVE=${work} -P ${CMAKE_CURRENT_SOURCE_DIR}/harness-fails.cmake
        )
        set(labels parent harness slow)
    else()
        set(name "a user's build with ${row_NAME} gets a program that keeps the contract")
        add_test(NAME "${name}" COMMAND ${check})
        set(labels parent slow)
    endif()
    set_tests_properties("${name}" PROPERTIES TIMEOUT 300 LABELS "${labels}" ${skip_properties})
endfunction()
include(parent-builds.cmake)
