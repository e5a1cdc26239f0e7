# What the image itself must be, read off its headers: the checks are the
# rows of image-checks.cmake, each registered where the build meets its
# conditions.
# The conditions a row's WHEN names.
set(image_when_windows OFF)
set(image_when_not_windows ON)
if(WIN32)
    set(image_when_windows ON)
    set(image_when_not_windows OFF)
endif()
set(image_when_elf OFF)
set(image_when_pie OFF)
set(image_when_relr OFF)
set(image_when_static OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(image_when_elf ON)
    if(NOT STD_STREAMS_STATIC_RUNTIME OR STD_STREAMS_STATIC_PIE)
        set(image_when_pie ON)
    endif()
    set(image_when_relr ${STD_STREAMS_RELR})
    set(image_when_static ${STD_STREAMS_STATIC_RUNTIME})
endif()
set(image_when_stack_clash ${STD_STREAMS_STACK_CLASH})
# What ships is stripped.
set(image_when_shipped OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(image_when_shipped ON)
endif()
# The tools a row's TOOL names.
set(image_tool_objdump ${CMAKE_OBJDUMP})
set(image_tool_readelf ${CMAKE_READELF})
set(image_tool_gnu-readelf ${GNU_READELF})
set(image_tool_nm ${CMAKE_NM})
set(image_tool_none "")

# The compiler's switches, which a stripped image does not show, read off a
# copy of the program that records them in its debug information.
if(STD_STREAMS_STACK_CLASH)
    std_streams_program(std-streams-recorded)
    target_compile_options(
        std-streams-recorded PRIVATE -g $<IF:$<CXX_COMPILER_ID:Clang>,-grecord-command-line,-grecord-gcc-switches>
    )
endif()

set(image_row 0)
function(image_check)
    cmake_parse_arguments(PARSE_ARGV 0 row "" "NAME;OF;TOOL;TEST" "WHEN;DUMP;READ;WHAT;EXPECT")
    math(EXPR row "${image_row} + 1")
    set(image_row ${row} PARENT_SCOPE)
    foreach(condition IN LISTS row_WHEN)
        if(NOT image_when_${condition})
            return()
        endif()
    endforeach()
    set(exe $<TARGET_FILE:std-streams>)
    set(objects $<TARGET_OBJECTS:std-streams>)
    if(row_OF STREQUAL "recorded")
        set(exe $<TARGET_FILE:std-streams-recorded>)
        set(objects $<TARGET_OBJECTS:std-streams-recorded>)
    endif()
    set(name "the image has the contracted ${row_NAME}")
    if(row_TEST)
        set(name "${row_TEST}")
    endif()
    add_test(NAME "${name}"
             COMMAND ${CMAKE_COMMAND} -D ROW=${row} "-D DUMP=${image_tool_${row_TOOL}}" -D EXE=${exe} "-D OBJECTS=${objects}"
                     "-D LAYOUT=${STD_STREAMS_LAYOUT}" -P ${CMAKE_CURRENT_SOURCE_DIR}/image-contract.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS image ${skip_properties})
    # The copy that records the switches keeps its symbols: the stripped check must fail on it.
    if(row_NAME STREQUAL "stripped" AND TARGET std-streams-recorded)
        set(name "the stripped check fails on a copy of the program that keeps its symbols")
        add_test(NAME "${name}"
                 COMMAND ${CMAKE_COMMAND} -D ROW=${row} "-D DUMP=${image_tool_${row_TOOL}}" -D EXE=$<TARGET_FILE:std-streams-recorded>
                         -P ${CMAKE_CURRENT_SOURCE_DIR}/image-contract.cmake
        )
        set_tests_properties(
            "${name}" PROPERTIES LABELS image ${skip_properties} PASS_REGULAR_EXPRESSION
                                 "symbols and debug information kept in the program[\r\n]+ +expected: *[\r\n]+ +actual: +[^\r\n]*[.]symtab"
        )
    endif()
endfunction()
include(image-checks.cmake)
