# What the -P check scripts share: running a command, skipping for want of a
# tool, reading a test runner's count, and calling the check asked for.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

# Runs ARGN and sets `output` to what it wrote on standard output, stripped;
# with BOTH first, to both streams as they came. A failure stops the check
# with the command, its exit status and both streams.
function(run)
    set(streams OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(ARGV0 STREQUAL "BOTH")
        list(POP_FRONT ARGN)
        set(streams OUTPUT_VARIABLE out ERROR_VARIABLE out)
    endif()
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ${streams})
    if(NOT status STREQUAL "0")
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (exit status ${status}): ${command}\n${out}${err}")
    endif()
    string(STRIP "${out}" out)
    set(output "${out}" PARENT_SCOPE)
endfunction()

# Ends the check as skipped, for want of WHAT: a macro, so that it returns
# from the check that calls it.
macro(skip_without what)
    message("skip - needs ${what}")
    return()
endmacro()

# Sets P_OUT and F_OUT to the numbers of passed and failed tests a runner's
# summary in TEXT gives: PASSED and FAILED are patterns whose first group is
# the number; a number the summary leaves out is 0.
function(runner_count text passed failed p_out f_out)
    set(p 0)
    set(f 0)
    if(text MATCHES "${passed}")
        set(p ${CMAKE_MATCH_1})
    endif()
    if(text MATCHES "${failed}")
        set(f ${CMAKE_MATCH_1})
    endif()
    set(${p_out} ${p} PARENT_SCOPE)
    set(${f_out} ${f} PARENT_SCOPE)
endfunction()

# Writes COPY: the file FILE with CUT put as PUT, a kept wrong input made from
# the real file so that it follows every change of it. The copy finds what
# FILE includes where FILE does. A FILE that no longer holds CUT stops the
# check, saying so.
function(write_changed_copy file cut put copy)
    file(READ ${file} text)
    string(REPLACE "${cut}" "${put}" changed "${text}")
    if(changed STREQUAL text)
        message(FATAL_ERROR "${file} no longer holds what its kept copy changes:\n${cut}")
    endif()
    get_filename_component(dir ${file} DIRECTORY)
    string(REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${dir}" changed "${changed}")
    file(WRITE ${copy} "${changed}")
endfunction()

# Calls check_<NAME>, its dashes read as underscores; a name with no such
# function stops the script, saying so.
function(run_check name)
    string(REPLACE "-" "_" check "${name}")
    if(NOT COMMAND check_${check})
        message(FATAL_ERROR "no check named \"${name}\"")
    endif()
    cmake_language(CALL check_${check})
endfunction()
