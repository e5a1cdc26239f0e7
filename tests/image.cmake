# What the image itself must be, read off its headers.
set(image_checks "")
if(WIN32)
    set(dump ${CMAKE_OBJDUMP})
    set(image_checks machine format subsystem imports sleep mitigations version)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(dump ${CMAKE_READELF})
    set(image_checks elf-stack elf-relro elf-canary)
    if(NOT STD_STREAMS_STATIC_RUNTIME OR STD_STREAMS_STATIC_PIE)
        list(APPEND image_checks elf-pie)
    endif()
    if(STD_STREAMS_RELR)
        list(APPEND image_checks elf-relr)
    endif()
    if(STD_STREAMS_STATIC_RUNTIME)
        list(APPEND image_checks elf-static elf-layout)
    endif()
endif()
# What ships is stripped.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    list(APPEND image_checks stripped)
endif()
list(APPEND image_checks entry)
set(entry main)
if(WIN32)
    set(entry WinMain)
endif()
foreach(check IN LISTS image_checks)
    set(tool ${dump})
    if(check MATCHES "^(elf-canary|entry)$")
        set(tool ${CMAKE_NM}) # these read the object files' symbols
    endif()
    add_test(
        NAME "the image has the contracted ${check}"
        COMMAND ${CMAKE_COMMAND} "-D DUMP=${tool}" -D EXE=$<TARGET_FILE:std-streams> "-D OBJECTS=$<TARGET_OBJECTS:std-streams>"
                -D CHECK=${check} -D ENTRY=${entry} -D VERSION=${PROJECT_VERSION} "-D LAYOUT=${STD_STREAMS_LAYOUT}"
                -P ${CMAKE_CURRENT_SOURCE_DIR}/image-contract.cmake
    )
    set_tests_properties("the image has the contracted ${check}" PROPERTIES ${skip_properties})
endforeach()

# The compiler's switches, which a stripped image does not show, read off a
# copy of the program that records them in its debug information.
if(STD_STREAMS_STACK_CLASH)
    std_streams_program(std-streams-recorded)
    target_compile_options(
        std-streams-recorded PRIVATE -g $<IF:$<CXX_COMPILER_ID:Clang>,-grecord-command-line,-grecord-gcc-switches>
    )
    add_test(NAME "the program is compiled with stack clash protection"
             COMMAND ${CMAKE_COMMAND} -D DUMP=${GNU_READELF} -D EXE=$<TARGET_FILE:std-streams-recorded>
                     -D CHECK=elf-stack-clash -P ${CMAKE_CURRENT_SOURCE_DIR}/image-contract.cmake
    )
    set_tests_properties("the program is compiled with stack clash protection" PROPERTIES ${skip_properties})
endif()
