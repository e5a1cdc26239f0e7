# cmake -D CHECK=swapped|refuses|promises -D SOURCE_DIR=... -D WORK_DIR=... [-D TABLE=...] [-D READERS=a,b]
#       [-D README=...] -P table-checks.cmake
# The checks of cmake/linux-processors.txt and of its readers (read.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/processors.cmake)
string(REPLACE "," ";" READERS "${READERS}")

# Sets `view` to what READER makes of TABLE, and `status` to its exit status.
function(read reader table)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${SOURCE_DIR} -D TABLE=${table} -D READER=${reader} -D
                WORK_DIR=${WORK_DIR}/${reader} -P ${CMAKE_CURRENT_LIST_DIR}/read.cmake OUTPUT_VARIABLE out
        ERROR_VARIABLE out RESULT_VARIABLE status
    )
    set(view "${out}" PARENT_SCOPE)
    set(status "${status}" PARENT_SCOPE)
endfunction()

# Each reader makes the same of the table with its name and bits columns
# swapped, its triplet and elf ones and its processor and qemu ones, heading
# and rows alike.
function(check_swapped)
    set(table ${SOURCE_DIR}/cmake/linux-processors.txt)
    file(STRINGS ${table} lines)
    set(swapped "")
    foreach(line IN LISTS lines)
        set(heading OFF)
        if(line MATCHES "^# name ")
            set(heading ON)
        endif()
        if(heading OR line MATCHES "^[^#]")
            string(REGEX MATCHALL "[^# ]+" values "${line}")
            foreach(pair IN ITEMS "0;6" "2;5" "1;4")
                list(GET pair 0 a)
                list(GET pair 1 b)
                list(GET values ${a} value_a)
                list(GET values ${b} value_b)
                list(REMOVE_AT values ${a})
                list(INSERT values ${a} ${value_b})
                list(REMOVE_AT values ${b})
                list(INSERT values ${b} ${value_a})
            endforeach()
            list(JOIN values "  " line)
            if(heading)
                set(line "# ${line}")
            endif()
        endif()
        string(APPEND swapped "${line}\n")
    endforeach()
    file(MAKE_DIRECTORY ${WORK_DIR})
    file(WRITE ${WORK_DIR}/swapped.txt "${swapped}")
    foreach(reader IN LISTS READERS)
        read(${reader} ${table})
        set(plain "${view}")
        if(NOT status EQUAL 0 OR NOT plain MATCHES "[a-z]+: [^\n]")
            message(FATAL_ERROR "the ${reader} reader of ${table} failed or read nothing:\n${plain}")
        endif()
        read(${reader} ${WORK_DIR}/swapped.txt)
        expect("what the ${reader} reader makes of the table, three pairs of columns swapped" "${plain}" "${view}")
    endforeach()
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# Each reader refuses TABLE, saying what the file beside it, <case>-stderr.txt, matches.
function(check_refuses)
    string(REGEX REPLACE "\\.txt$" "-stderr.txt" expected_file "${TABLE}")
    file(READ ${expected_file} expected)
    string(STRIP "${expected}" expected)
    # CMake folds a long message over lines.
    foreach(reader IN LISTS READERS)
        read(${reader} ${TABLE})
        string(REGEX REPLACE "[ \n]+" " " view "${view}")
        if(status EQUAL 0 OR NOT view MATCHES "${expected}")
            message(NOTICE "${view}")
            expect("what the ${reader} reader says of ${TABLE}, and whether it fails" "${expected}, failing"
                   "the output above, status ${status}"
            )
        endif()
        message(STATUS "the ${reader} reader refuses ${TABLE}: ${CMAKE_MATCH_0}")
    endforeach()
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# The table holds what the documents promise: each npm platform is Linux's
# and the processor's as Node names them (process.platform-process.arch),
# and README.md's lists of processors, cross compilers, toolchain files and
# npm programs are the table's.
function(check_promises)
    std_streams_read_processors(${TABLE} table)
    # Node's process.arch for each processor as `uname -m` says it.
    set(node x86_64 x64 aarch64 arm64 armv7l arm i686 ia32 riscv64 riscv64 ppc64le ppc64 s390x s390x loongarch64
             loong64
    )
    foreach(processor npm IN ZIP_LISTS table_processor table_npm)
        if(npm STREQUAL "-")
            continue()
        endif()
        list(FIND node ${processor} at)
        set(arch "(no Node name for ${processor})")
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(GET node ${at} arch)
        endif()
        expect("the npm platform of ${processor}, as Node names it" "linux-${arch}" "${npm}")
    endforeach()

    file(READ ${README} text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    set(cross "")
    set(npm "")
    foreach(triplet qemu platform IN ZIP_LISTS table_triplet table_qemu table_npm)
        if(NOT qemu STREQUAL "-")
            list(APPEND cross ${triplet})
        endif()
        if(NOT platform STREQUAL "-")
            string(REPLACE "linux-" "Linux " platform "${platform}")
            list(APPEND npm "${platform}")
        endif()
    endforeach()
    set(compilers ${cross})
    list(TRANSFORM compilers PREPEND g++-)
    readme_list("for each Linux processor \\(([^)]*)\\)" listed)
    expect("the Linux processors README.md says the release has" "${table_processor}" "${listed}")
    readme_list("its cross compilers \\(([^)]*) and `g\\+\\+-mingw" listed)
    expect("the cross compilers README.md says the release needs, but MinGW-w64's" "${compilers}" "${listed}")
    readme_list("its toolchain file in `cmake/` \\(([^)]*), `mingw-w64" listed)
    expect("the toolchain files README.md names for one target alone, but Windows'" "${cross}" "${listed}")
    if(NOT text MATCHES "packs the npm package, [^,]*, with the ([^.]*) and Windows x64 programs")
        expect("README.md's sentence on the npm package's programs" "packs the npm package, ..., with the ..." "none")
    endif()
    string(REGEX MATCHALL "Linux [a-z0-9]+" listed "${CMAKE_MATCH_1}")
    expect("the Linux programs README.md says the npm package holds" "${npm}" "${listed}")
endfunction()

# Sets OUT to the names in backticks of what PATTERN's first group matches in
# README.md, whose text is `text`.
function(readme_list pattern out)
    if(NOT text MATCHES "${pattern}")
        expect("README.md's list that this matches: ${pattern}" "present" "absent")
    endif()
    string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
    list(TRANSFORM names REPLACE "`" "")
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

cmake_language(CALL check_${CHECK})
