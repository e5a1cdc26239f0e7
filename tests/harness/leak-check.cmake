# cmake -D PROGRAM=... -P leak-check.cmake
# Runs a sanitized program to its end with the leak check on (ASAN_OPTIONS
# from the test): it must exit 0, the check having found nothing.
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "FAIL - it exits with status 0 after checking for leaks\n"
                        "       expected: exit status 0\n       actual:   exit status ${status}\n${errors}"
    )
endif()
message("ok   - it exits with status 0 after checking for leaks")
