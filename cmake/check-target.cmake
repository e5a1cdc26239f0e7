# cmake -D PROGRAM=<the program built> -D TARGET_FILE=<a file for the target> -P check-target.cmake
# Stops the build where the program is not for the target that TARGET_FILE,
# made by the build's own compiler, is for, and takes the program away, so
# that no program that cannot run there is left to be run. Reads the ELF
# machine and class, or the PE machine.

# Sets VAR to "<format> <machine>", or to "" for a file of another format.
function(read_target file var)
    file(READ ${file} head LIMIT 64 HEX)
    set(${var} "" PARENT_SCOPE)
    if(head MATCHES "^7f454c46(..)(..)")
        set(class ${CMAKE_MATCH_1})
        set(order ${CMAKE_MATCH_2})
        string(SUBSTRING "${head}" 36 4 machine) # e_machine, at byte 18
        if(order STREQUAL "01") # little-endian
            string(REGEX REPLACE "^(..)(..)$" "\\2\\1" machine "${machine}")
        endif()
        math(EXPR machine "0x${machine}")
        set(names 3 i386 40 ARM 62 x86-64 183 AArch64 243 RISC-V)
        string(REPLACE "01" "ELF32" class "${class}")
        string(REPLACE "02" "ELF64" class "${class}")
        set(description "${class} machine ${machine}")
    elseif(head MATCHES "^4d5a")
        string(SUBSTRING "${head}" 120 8 offset) # e_lfanew, at byte 0x3c
        string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" offset "${offset}")
        math(EXPR offset "0x${offset} + 4")
        file(READ ${file} machine OFFSET ${offset} LIMIT 2 HEX)
        string(REGEX REPLACE "^(..)(..)$" "\\2\\1" machine "${machine}")
        math(EXPR machine "0x${machine}" OUTPUT_FORMAT HEXADECIMAL)
        set(names 0x14c i386 0x1c4 ARM 0x8664 x86-64 0xaa64 ARM64)
        set(description "PE machine ${machine}")
    elseif(head MATCHES "^(6486|4c01|c401|64aa)")
        # An object file's COFF header: its machine first.
        string(REGEX REPLACE "^(..)(..).*$" "\\2\\1" machine "${head}")
        math(EXPR machine "0x${machine}" OUTPUT_FORMAT HEXADECIMAL)
        set(names 0x14c i386 0x1c4 ARM 0x8664 x86-64 0xaa64 ARM64)
        set(description "PE machine ${machine}")
    else()
        return()
    endif()
    list(FIND names ${machine} at)
    if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET names ${at} name)
        string(APPEND description " (${name})")
    endif()
    set(${var} "${description}" PARENT_SCOPE)
endfunction()

read_target(${TARGET_FILE} wanted)
read_target(${PROGRAM} built)
if(wanted AND NOT built STREQUAL wanted)
    file(REMOVE ${PROGRAM})
    message("std-streams: the program is built for ${built}, this build's compiler for ${wanted}")
    message("std-streams: give the target by what std-streams shares, in a toolchain file or on the command line: "
            "CMAKE_CXX_COMPILER, CMAKE_CXX_COMPILER_TARGET, CMAKE_SYSROOT, CMAKE_SYSTEM_NAME and "
            "CMAKE_SYSTEM_PROCESSOR; flags are not shared"
    )
    message(FATAL_ERROR "std-streams: no program for this build's target")
endif()
