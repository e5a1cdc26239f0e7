# cmake -D ROW=<n> | -D CHECK=<name> [-D ELF=ON]  -D DUMP=<the row's tool> | -D READELF=... -D NM=...
#       -D EXE=... [-D OBJECTS=a;b] [-D LAYOUT=<the layout line>] -P image-contract.cmake
# Checks one row of image-checks.cmake, the ROW-th or the first named CHECK
# (with ELF, the first for an ELF image: its WHEN names no windows),
# against the built image, and shows the actual value when it fails. Without
# DUMP, the row's tool is the one its TOOL names in capitals.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/facts.cmake)

set(image_row 0)
function(image_check)
    cmake_parse_arguments(PARSE_ARGV 0 row "" "NAME;OF;TOOL;TEST" "WHEN;DUMP;READ;WHAT;EXPECT")
    math(EXPR row "${image_row} + 1")
    set(image_row ${row} PARENT_SCOPE)
    if(row_NAME STREQUAL "${CHECK}" AND NOT DEFINED ROW AND NOT (ELF AND row_WHEN MATCHES "windows"))
        set(ROW ${row})
        set(ROW ${row} PARENT_SCOPE)
    endif()
    if(row EQUAL ROW)
        foreach(column IN ITEMS NAME TOOL DUMP READ WHAT)
            set(check_${column} "${row_${column}}" PARENT_SCOPE)
        endforeach()
        # The expectation is one quoted value, a list or not.
        string(REPLACE "\\;" ";" expect "${row_EXPECT}")
        set(check_EXPECT "${expect}" PARENT_SCOPE)
    endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/image-checks.cmake)
if(NOT DEFINED check_NAME)
    message(FATAL_ERROR "no image check ${ROW}${CHECK} in image-checks.cmake")
endif()

if(NOT DEFINED DUMP)
    string(TOUPPER "${check_TOOL}" tool)
    set(DUMP "${${tool}}")
endif()
if(NOT check_TOOL STREQUAL "none" AND NOT DUMP)
    message("skip - no ${check_TOOL} for this target")
    return()
endif()
if(check_TOOL STREQUAL "none")
    file(READ ${EXE} dump HEX)
else()
    list(TRANSFORM check_DUMP REPLACE "^EXE$" "${EXE}")
    string(REPLACE "OBJECTS" "${OBJECTS}" arguments "${check_DUMP}")
    execute_process(COMMAND ${DUMP} ${arguments} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${DUMP} cannot read ${EXE}")
    endif()
endif()

# The first line that matches, with its runs of blanks folded to one space.
function(field regex out)
    string(REGEX MATCH "${regex}" line "${dump}")
    string(REGEX REPLACE "[ \t]+" " " line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

# The readers for values that take more than one match to read: each sets
# `actual`, and may set `expected` where the row's expectation is not a literal.
function(read_kernel32_sleeps)
    string(REGEX MATCH "DLL Name: KERNEL32.dll\n[^\n]*\n(\t[^\n]*\n)*" kernel32 "${dump}")
    string(REGEX MATCHALL "[ \t]Sleep[A-Za-z]*\n" sleeps "${kernel32}")
    string(STRIP "${sleeps}" sleeps)
    set(actual "${sleeps}" PARENT_SCOPE)
endfunction()

function(read_mitigations)
    string(REGEX MATCH "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*" block "${dump}")
    set(present "")
    foreach(flag IN ITEMS DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT TERMINAL_SERVICE_AWARE)
        if(block MATCHES "[ \t]${flag}\n")
            list(APPEND present ${flag})
        endif()
    endforeach()
    set(actual "${present}" PARENT_SCOPE)
endfunction()

# The flags stand before the alignment, which differs between linkers.
function(read_stack_flags)
    field("GNU_STACK[^\n]*" line)
    string(REGEX REPLACE "^.* 0x[0-9a-f]+ ([RWE ]*[RWE]) [0-9a-fx]+$" "\\1" line "${line}")
    set(actual "${line}" PARENT_SCOPE)
endfunction()

# Full RELRO: a segment made read-only after relocation, and every symbol
# bound before the program starts, so nothing in it stays writable.
function(read_relro)
    field("GNU_RELRO" relro)
    field("\\(FLAGS\\)[^\n]*BIND_NOW" now)
    string(REGEX MATCH "BIND_NOW" now "${now}")
    if(dump MATCHES "There is no dynamic section")
        set(now "BIND_NOW") # a plain static program binds nothing after it starts
    endif()
    set(actual "${relro} ${now}" PARENT_SCOPE)
endfunction()

# The program's own compile unit is the one named src/main.cpp; its producer
# lists the switches it was compiled with.
function(read_recorded_switch)
    string(FIND "${dump}" "src/main.cpp" at)
    if(at EQUAL -1)
        expect("the compile unit src/main.cpp in the debug information" "present" "absent")
    endif()
    string(SUBSTRING "${dump}" 0 ${at} before)
    string(FIND "${before}" "DW_AT_producer" from REVERSE)
    string(SUBSTRING "${dump}" ${from} -1 producer)
    string(REGEX MATCH "^[^\n]*" producer "${producer}")
    string(REGEX MATCH "-fstack-clash-protection" switch "${producer}")
    set(actual "${switch}" PARENT_SCOPE)
endfunction()

# objdump's HAS_DEBUG says only that the PE header lacks the flag "debug
# information stripped", which lld never sets; what a PE keeps is its
# symbols, its .debug sections and a debug directory.
function(read_kept_symbols)
    string(REGEX MATCHALL "[ \t]([.]symtab|[.]debug[_a-z]*|HAS_SYMS)[ \t\n,]" kept "${dump}")
    list(TRANSFORM kept STRIP)
    list(TRANSFORM kept REPLACE ",$" "")
    if(dump MATCHES "Entry 6 [0-9a-f]+ ([0-9a-f]+) Debug Directory" AND NOT CMAKE_MATCH_1 MATCHES "^0+$")
        list(APPEND kept "debug directory")
    endif()
    set(actual "${kept}" PARENT_SCOPE)
endfunction()

# Each claim of the layout line configure printed (LAYOUT), against the
# program: its form, its linker, and whether its relative relocations are
# packed. Where the functions stand is startup-layout.cmake's to check.
function(read_layout)
    function(summary text pie lld packed out)
        set(words "static, not position independent")
        if(text MATCHES "${pie}")
            set(words "static-pie")
        endif()
        if(text MATCHES "${lld}")
            list(APPEND words "lld")
        else()
            list(APPEND words "the default linker")
        endif()
        if(text MATCHES "${packed}")
            list(APPEND words "relative relocations packed")
        elseif(text MATCHES "${pie}")
            list(APPEND words "relative relocations unpacked")
        endif()
        list(JOIN words ", " words)
        set(${out} "${words}" PARENT_SCOPE)
    endfunction()
    summary("${dump}" "Type: +DYN" "Linker: [^\n]*LLD" "\\(RELR\\)" program)
    summary("${LAYOUT}" "^static-pie" ", lld," "relative relocations packed" line)
    message(STATUS "layout line: ${LAYOUT}")
    set(actual "${line}" PARENT_SCOPE)
    set(expected "${program}" PARENT_SCOPE)
endfunction()

# GNU ld writes its own version, 2.x, as the linker's; lld writes 14.0.
function(read_windows_linker)
    string(REGEX MATCH "MajorLinkerVersion[ \t]+([0-9]+)" major "${dump}")
    set(program "lld")
    if(CMAKE_MATCH_1 STREQUAL "2")
        set(program "GNU ld")
    endif()
    string(REGEX MATCH "^(lld|GNU ld)" line "${LAYOUT}")
    message(STATUS "layout line: ${LAYOUT}")
    set(actual "${line}" PARENT_SCOPE)
    set(expected "${program}" PARENT_SCOPE)
endfunction()

# The fixed part of the version resource starts with its signature,
# 0xFEEF04BD; the file version, then the product version, and then
# "ProductName" and "std-streams" in UTF-16.
function(read_version_resource)
    string(FIND "${dump}" "bd04effe" at)
    if(at EQUAL -1)
        expect("version resource" "present" "absent")
    endif()
    set(versions "")
    foreach(offset IN ITEMS 16 32) # file version, then product version
        set(words "")
        foreach(half IN ITEMS 0 8) # most significant dword, then least
            math(EXPR start "${at} + ${offset} + ${half}")
            string(SUBSTRING "${dump}" ${start} 8 le)
            string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" be "${le}")
            math(EXPR high "0x${be} >> 16")
            math(EXPR low "0x${be} & 0xffff")
            list(APPEND words ${high} ${low})
        endforeach()
        list(JOIN words "." version)
        list(APPEND versions ${version})
    endforeach()
    string(REGEX MATCH
                 "500072006f0064007500630074004e0061006d0065000000(0000)*7300740064002d00730074007200650061006d007300"
                 name "${dump}"
    )
    if(name)
        list(APPEND versions "std-streams")
    endif()
    set(actual "${versions}" PARENT_SCOPE)
endfunction()

list(GET check_READ 0 reader)
if(reader STREQUAL "field")
    list(GET check_READ 1 regex)
    field("${regex}" actual)
elseif(reader STREQUAL "matches")
    list(GET check_READ 1 regex)
    string(REGEX MATCHALL "${regex}" actual "${dump}")
    list(TRANSFORM actual STRIP)
    list(TRANSFORM actual REPLACE "[ \t]+" " ")
elseif(COMMAND read_${reader})
    cmake_language(CALL read_${reader})
else()
    message(FATAL_ERROR "no reader named \"${reader}\"")
endif()
if(NOT DEFINED expected)
    set(expected "${check_EXPECT}")
endif()
expect("${check_WHAT}" "${expected}" "${actual}")
