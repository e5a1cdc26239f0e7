# cmake -D CHILD=program -D CHECK=name -D MOST_MS=6000 [-D WINDOWS=1] -P check.cmake
# Files keep the exact bytes: OUTPUT_VARIABLE would drop the CR of CR LF.
set(eol 0a)
if(WINDOWS)
    set(eol 0d0a) # the Windows build writes CR LF
endif()
set(cout 7374643a3a636f7574${eol}) # "std::cout" and the line end
set(cerr 7374643a3a63657272${eol}) # "std::cerr" and the line end

function(expect what wanted got)
    if(NOT "${got}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${what}\n  expected: ${wanted}\n  actual:   ${got}")
    endif()
endfunction()

# Runs the child with ARGN added to execute_process; sets status and ms.
function(run)
    string(TIMESTAMP start "%s%f") # microseconds
    execute_process(COMMAND ${CHILD} RESULT_VARIABLE result ${ARGN})
    string(TIMESTAMP end "%s%f")
    math(EXPR took "(${end} - ${start}) / 1000")
    set(status "${result}" PARENT_SCOPE)
    set(ms ${took} PARENT_SCOPE)
endfunction()

set(out ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.out)
set(err ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.err)
if(CHECK STREQUAL "each-stream-gets-its-line")
    run(OUTPUT_FILE ${out} ERROR_FILE ${err})
    file(READ ${out} got HEX)
    expect("standard output" "${cout}" "${got}")
    file(READ ${err} got HEX)
    expect("standard error" "${cerr}" "${got}")
    expect("exit status" "0" "${status}")
    # Safe on a busy machine: the wait is 5 s, and start-up and reaping add little.
    if(ms LESS 4900 OR ms GREATER MOST_MS)
        message(FATAL_ERROR "took ${ms} ms, expected 4900 to ${MOST_MS} ms")
    endif()
elseif(CHECK STREQUAL "one-file-gets-the-cout-line-first")
    run(OUTPUT_FILE ${out} ERROR_FILE ${out}) # one file for both streams
    file(READ ${out} got HEX)
    expect("both streams" "${cout}${cerr}" "${got}")
elseif(CHECK STREQUAL "a-timeout-ends-it")
    run(TIMEOUT 2 OUTPUT_FILE ${out} ERROR_FILE ${err}) # killed once the wait is under way
    expect("how it ended" "Process terminated due to timeout" "${status}")
    if(ms LESS 2000 OR ms GREATER 4000)
        message(FATAL_ERROR "took ${ms} ms, expected 2000 to 4000 ms")
    endif()
    file(READ ${err} got HEX)
    expect("standard error before the timeout" "${cerr}" "${got}")
endif()
