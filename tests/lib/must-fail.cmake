# cmake "-D COMMAND=a|b|..." [-D PATTERN=regex] [-D PATTERN_FILE=file] ["-D LINES=line|line..."] [-D STATUS=n]
#       [-D RUNS=n] [-D AT_LEAST_MS=n] [-D WORK_DIR=folder] -P must-fail.cmake
# Runs a check, or a driver's case, on a broken input the suite keeps, or
# against a wrong child: it must fail, with exit status STATUS where that is
# given (any but 0 otherwise), its output, as it is or its spaces and line
# ends each one space, matching PATTERN, or the regex that PATTERN_FILE
# holds (the kept input's <case>-stderr.txt), and holding each
# of LINES (a report's line may go on with the span it saw, and a CMake
# check's starts with its file and line), after a run of at least
# AT_LEAST_MS. A fault that load can hide in one run must show in one of
# RUNS. Shown, it removes WORK_DIR, which the failed run left behind;
# otherwise WORK_DIR stays and the message says where. A skip (status 77, or
# a "skip - " line with status 0) passes through as one.
# std_streams_must_fail() in tests/CMakeLists.txt registers one. The command
# comes in a variable: cmake takes an emulator's -L for its own, even after --.
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" lines "${LINES}")
if(PATTERN_FILE)
    file(READ ${PATTERN_FILE} PATTERN)
    string(REGEX REPLACE "\n+$" "" PATTERN "${PATTERN}")
endif()
if(NOT RUNS)
    set(RUNS 1)
endif()
set(wanted "exit status ${STATUS}")
if(NOT DEFINED STATUS OR STATUS STREQUAL "")
    set(wanted "a failure")
endif()
if(DEFINED PATTERN AND NOT PATTERN STREQUAL "")
    string(APPEND wanted " matching ${PATTERN}")
endif()
if(lines)
    string(REPLACE "|" "\n    " each "\n    ${LINES}")
    string(APPEND wanted ", with the lines${each}")
endif()
foreach(run RANGE 1 ${RUNS})
    if(run GREATER 1 AND WORK_DIR)
        file(REMOVE_RECURSE ${WORK_DIR}) # the failed run's, before the next
    endif()
    string(TIMESTAMP start "%s%f")
    execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    string(TIMESTAMP end "%s%f")
    math(EXPR ms "(${end} - ${start}) / 1000")
    message("${out}")
    if(status EQUAL 77 OR (status STREQUAL "0" AND out MATCHES "(^|\n)skip - "))
        return() # its own "skip - " line says why
    endif()
    set(missing "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "[][\\^$.|?*+(){}]" "\\\\\\0" pattern "${line}")
        if(NOT out MATCHES "(^|\n) *([^ \n]+:[0-9]+: )?${pattern}( \\(|\n|$)")
            string(APPEND missing "\n    ${line}")
        endif()
    endforeach()
    set(failed_as_it_must OFF)
    string(REGEX REPLACE "[ \n]+" " " flat "${out}") # CMake folds a long message over lines
    if(NOT status STREQUAL "0" AND (NOT DEFINED STATUS OR STATUS STREQUAL "" OR status STREQUAL STATUS) AND NOT missing
       AND (NOT DEFINED PATTERN OR out MATCHES "${PATTERN}" OR flat MATCHES "${PATTERN}")
    )
        set(failed_as_it_must ON)
        break()
    endif()
endforeach()
if(NOT failed_as_it_must)
    set(kept "${WORK_DIR}")
    if(NOT WORK_DIR)
        set(kept "nothing (it names no folder)")
    elseif(NOT EXISTS "${WORK_DIR}")
        set(kept "nothing (${WORK_DIR} was not left)")
    endif()
    set(without "")
    if(missing)
        set(without ", without the lines${missing}")
    endif()
    message(FATAL_ERROR "the check let its broken input pass\n  kept in:  ${kept}\n  expected: ${wanted}\n"
                        "  actual:   exit status ${status}${without}, the output above, in each of ${RUNS} runs"
    )
endif()
if(AT_LEAST_MS AND ms LESS AT_LEAST_MS)
    message(FATAL_ERROR "the check gave up on its broken input too soon\n  expected: at least ${AT_LEAST_MS} ms\n"
                        "  actual:   ${ms} ms"
    )
endif()
if(WORK_DIR)
    file(REMOVE_RECURSE ${WORK_DIR})
endif()
message("ok   - it failed as it must: ${wanted}")
