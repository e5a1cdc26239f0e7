# cmake "-D COMMAND=DRIVER|CHILD|CASE..." "-D EXPECTED=LINE|LINE..." [-D AT_LEAST_MS=N] [-D RUNS=N] [-D REMOVE=folder]
#       -P case-must-fail.cmake
# Runs the driver's case against a child that breaks one promise: the case
# must fail, and its report must hold each expected line (a check's line may
# go on with the span it saw, and a CMake check's starts with its file and line), after a run of at least AT_LEAST_MS. A fault
# that load can hide in one run must show in one of RUNS. A case the driver
# skips here skips this too.
# The command comes in a variable: cmake takes an emulator's -L for its own,
# even after --.
string(REPLACE "|" ";" command "${COMMAND}")
string(REPLACE "|" ";" expected "${EXPECTED}")
string(REPLACE "|" "\n    " wanted "\n    ${EXPECTED}")
if(NOT RUNS)
    set(RUNS 1)
endif()
foreach(run RANGE 1 ${RUNS})
    string(TIMESTAMP start "%s%f")
    execute_process(COMMAND ${command} OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
    string(TIMESTAMP end "%s%f")
    math(EXPR ms "(${end} - ${start}) / 1000")
    if(REMOVE)
        file(REMOVE_RECURSE ${REMOVE}) # what the failing command left behind
    endif()
    message("${report}")
    if(status EQUAL 77)
        return() # the driver's own "skip - " line says why
    endif()
    set(missing "")
    foreach(line IN LISTS expected)
        string(REGEX REPLACE "[][\\^$.|?*+(){}]" "\\\\\\0" pattern "${line}")
        if(NOT report MATCHES "(^|\n) *([^ \n]+:[0-9]+: )?${pattern}( \\(|\n|$)")
            string(APPEND missing "\n    ${line}")
        endif()
    endforeach()
    if(status EQUAL 1 AND NOT missing)
        break()
    endif()
endforeach()
if(NOT status EQUAL 1 OR missing)
    message(
        FATAL_ERROR
            "the harness let the fault pass in ${RUNS} of ${RUNS} runs\n"
            "  expected: exit status 1, with the lines${wanted}\n"
            "  actual:   exit status ${status}, without the lines${missing}"
    )
endif()
if(AT_LEAST_MS AND ms LESS AT_LEAST_MS)
    message(FATAL_ERROR "the harness gave up on the child too soon\n  expected: at least ${AT_LEAST_MS} ms\n"
                        "  actual:   ${ms} ms"
    )
endif()
