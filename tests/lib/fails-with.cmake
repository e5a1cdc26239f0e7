# cmake "-D COMMAND=a|b|..." "-D EXPECTED=regex" -D WORK_DIR=... -P fails-with.cmake
# Runs a check that must fail on an input the suite keeps: it passes when
# COMMAND exits non-zero with output matching EXPECTED, and then removes
# WORK_DIR, which the failed run left behind; otherwise WORK_DIR stays and
# the message says where. A skip ("skip - ", exit 0) passes through as one.
# The command comes in a variable: cmake takes an emulator's -L for its own,
# even after --.
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
message("${out}")
if(status STREQUAL "0" AND out MATCHES "(^|\n)skip - ")
    return()
endif()
if(status STREQUAL "0" OR NOT out MATCHES "${EXPECTED}")
    set(kept "${WORK_DIR}")
    if(NOT EXISTS "${WORK_DIR}")
        set(kept "nothing (${WORK_DIR} was not left)")
    endif()
    message(
        FATAL_ERROR "the check let its broken input pass\n  kept in:  ${kept}\n"
                    "  expected: a failure matching ${EXPECTED}\n  actual:   exit status ${status}, the output above"
    )
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message("ok   - it failed as it must, matching ${EXPECTED}")
