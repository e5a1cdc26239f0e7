# Stops a check script with the expected and the actual value side by side.
function(expect what expected actual)
    if(NOT "${expected}" STREQUAL "${actual}")
        message(FATAL_ERROR "${what}\n  expected: ${expected}\n  actual:   ${actual}")
    endif()
    message(STATUS "${what}: ${actual}")
endfunction()
