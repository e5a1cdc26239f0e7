# Stops a check script with the expected and the actual value side by side,
# first naming the line of the check that said so.
include_guard(GLOBAL)
function(expect what expected actual)
    if("${expected}" STREQUAL "${actual}")
        message(STATUS "${what}: ${actual}")
        return()
    endif()
    expect_where("${what}" where)
    # CMake heads a fatal error with the line of its own message() here, so the
    # check's line and the values come first, on their own.
    message(NOTICE "${where}: ${what}\n  expected: ${expected}\n  actual:   ${actual}")
    message(FATAL_ERROR "the check stopped at ${where}")
endfunction()

# Sets OUT to FILE:LINE of the expect() call whose words are WHAT. CMake
# tells a function neither its caller's file nor its line, so the checks'
# sources are searched: each call's first argument, its variables read as
# anything, is held against WHAT; the running script comes first, then every
# file of tests/, and without a match OUT is the running script alone.
function(expect_where what out)
    get_filename_component(tests ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
    file(GLOB_RECURSE files ${tests}/*.cmake ${tests}/CMakeLists.txt)
    list(PREPEND files ${CMAKE_CURRENT_LIST_FILE})
    foreach(file IN LISTS files)
        file(READ ${file} text)
        string(REGEX MATCHALL "expect\\([ \t\n]*\"[^\"]*\"" calls "${text}")
        foreach(call IN LISTS calls)
            string(REGEX REPLACE "^expect\\([ \t\n]*\"(.*)\"$" "\\1" words "${call}")
            string(REGEX REPLACE "\\$\\{[^}]*\\}" "@any@" pattern "${words}")
            string(REGEX REPLACE "([].[*+?^$(){}|\\])" "\\\\\\1" pattern "${pattern}")
            string(REPLACE "@any@" ".*" pattern "${pattern}")
            if(what MATCHES "^${pattern}$")
                string(FIND "${text}" "${call}" at)
                string(SUBSTRING "${text}" 0 ${at} before)
                string(REGEX MATCHALL "\n" ends "${before}${call}")
                list(LENGTH ends n)
                math(EXPR n "${n} + 1")
                file(RELATIVE_PATH name ${tests}/.. ${file})
                set(${out} "${name}:${n}" PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    file(RELATIVE_PATH name ${tests}/.. ${CMAKE_CURRENT_LIST_FILE})
    set(${out} "${name}" PARENT_SCOPE)
endfunction()
