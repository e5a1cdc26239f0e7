# cmake -D MODE=trace|makers|write|check -D TRACER=... -D EXE=... -D PROFILE=... -D ORDER=... -P startup-order.cmake
# The order the linker lays the program out in: the functions one run of
# EXE (a copy of std-streams with its symbols) executes, in the order it
# first enters them, traced one instruction at a time on the real kernel.
# The cache-information code at start-up differs by processor maker, so the
# run is traced twice, once as an Intel and once as an AMD processor, into
# PROFILE.GenuineIntel and PROFILE.AuthenticAMD; the order is the Intel run's,
# with what only the AMD run enters put in after what both ran before it.
#   trace: traces both runs into the PROFILE files, and checks them as makers.
#   makers: checks that each run entered its own maker's cache-information
#          functions and not the other's.
#   write: traces, and writes the order to ORDER.
#   check: checks ORDER against the PROFILE files: it names nearly all the
#          functions a run executes, and every one that only one maker's
#          processors run. A new compiler or C library shows here first, not
#          as a slower start. Where the layout follows ORDER,
#          startup-layout.cmake checks.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
set(least_share 90) # per cent
set(makers GenuineIntel AuthenticAMD)

if(MODE STREQUAL "trace" OR MODE STREQUAL "write")
    # No profile of an earlier build stays behind to be checked against.
    list(TRANSFORM makers PREPEND ${PROFILE}. OUTPUT_VARIABLE files)
    file(REMOVE ${files})
    foreach(maker IN LISTS makers)
        execute_process(
            COMMAND ${TRACER} --as ${maker} ${EXE} OUTPUT_FILE ${PROFILE}.${maker} ERROR_VARIABLE error
            RESULT_VARIABLE failed
        )
        if(failed EQUAL 3 AND MODE STREQUAL "trace")
            file(REMOVE ${files})
            message("skip - the profile needs a run traced with ptrace: ${error}")
            return()
        elseif(failed)
            file(REMOVE ${files})
            message(FATAL_ERROR "cannot trace ${EXE} as ${maker}: ${error}")
        endif()
    endforeach()
endif()

# PROFILE_<maker> names another file to read a maker's run from.
foreach(maker IN LISTS makers)
    if(NOT DEFINED PROFILE_${maker})
        set(PROFILE_${maker} ${PROFILE}.${maker})
    endif()
    if(NOT EXISTS ${PROFILE_${maker}})
        message("skip - no traced run to check against (${PROFILE_${maker}}): the tracer could not run")
        return()
    endif()
    file(STRINGS ${PROFILE_${maker}} ran_${maker})
endforeach()
# What one maker's run enters and the other's does not.
set(only_GenuineIntel ${ran_GenuineIntel})
list(REMOVE_ITEM only_GenuineIntel ${ran_AuthenticAMD})
set(only_AuthenticAMD ${ran_AuthenticAMD})
list(REMOVE_ITEM only_AuthenticAMD ${ran_GenuineIntel})

if(MODE STREQUAL "trace" OR MODE STREQUAL "makers")
    # The compiler may suffix a name (.constprop.0, .isra.0); the stem is the function.
    foreach(maker IN LISTS makers)
        set(cache_${maker} "")
        foreach(name IN LISTS only_${maker})
            string(REGEX REPLACE "\\..*" "" stem "${name}")
            if(stem MATCHES "^(handle_intel|intel_check_word|handle_amd)$")
                list(APPEND cache_${maker} ${stem})
            endif()
        endforeach()
    endforeach()
    expect("cache-information functions that only the run as an Intel processor enters" "handle_intel;intel_check_word"
           "${cache_GenuineIntel}"
    )
    expect("cache-information functions that only the run as an AMD processor enters" "handle_amd"
           "${cache_AuthenticAMD}"
    )
    return()
endif()

set(order ${ran_GenuineIntel})
set(at 0)
foreach(name IN LISTS ran_AuthenticAMD)
    list(FIND order "${name}" found)
    if(found EQUAL -1)
        list(INSERT order ${at} "${name}")
        math(EXPR at "${at} + 1")
    else()
        math(EXPR at "${found} + 1")
    endif()
endforeach()

if(MODE STREQUAL "write")
    list(JOIN order "\n" text)
    file(WRITE ${ORDER} "${text}\n")
    list(LENGTH order count)
    message(STATUS "${ORDER}: ${count} functions")
    return()
endif()

file(STRINGS ${ORDER} ordered)
set(lacking ${only_GenuineIntel} ${only_AuthenticAMD})
list(REMOVE_ITEM lacking ${ordered})
list(JOIN lacking " " lacking)
expect("functions only one maker's processors run that the order lacks" "" "${lacking}")
set(missing ${order})
list(REMOVE_ITEM missing ${ordered})
list(LENGTH order total)
list(LENGTH missing outside)
math(EXPR share "100 * (${total} - ${outside}) / ${total}")
if(share LESS least_share)
    list(JOIN missing " " missing)
    message(STATUS "run but not in the order: ${missing}")
    message(STATUS "rewrite the order with: cmake --build <build> --target startup-order")
    expect("share of the functions run that are in the order" "at least ${least_share}%" "${share}%")
endif()
message(STATUS "${share}% of the ${total} functions run are in the order")
