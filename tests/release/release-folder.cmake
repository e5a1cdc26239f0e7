# cmake -D CHECK=<name> -D SOURCE_DIR=... -D WORK_DIR=... [inputs of the check] -P release-folder.cmake
# Checks the folder that `cmake --workflow --preset release` gathers, and
# the gathering itself.
#   folder     FOLDER holds exactly the artefacts of facts.cmake, `sha256sum -c`
#              passes its SHA256SUMS, and the check `pip` passes on it.
#   pip        pip of PYTHON, offline, as a user runs it (source packages
#              allowed), picks from FOLDER each platform's wheel, or says
#              plainly there is none.
#   broken     the check WHICH (folder, or pip) fails on a folder of empty
#              files named as NAMES says (comma-separated, a name may have a
#              folder), SHA256SUMS over them, saying SAYS.
#   made       the check WHICH passes on such a folder.
#   collide    gathering two packages of one name fails, saying so, and
#              leaves no folder.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/facts.cmake)

# Each platform pip is told it installs for, and the wheel it must pick, or
# what it says where there is none: the oldest glibc and musl tags a system
# of each processor accepts, and platforms with no wheel.
set(platforms "|manylinux2014_x86_64=${facts_wheel_Linux_x86_64}")
foreach(processor IN LISTS facts_linux_processors)
    string(APPEND platforms "|manylinux_2_17_${processor}=${facts_wheel_Linux_${processor}}"
           "|musllinux_1_1_${processor}=${facts_wheel_Linux_${processor}}"
    )
endforeach()
string(APPEND platforms "|win_amd64=std_streams-${facts_version}-py3-none-win_amd64.whl"
       "|macosx_11_0_arm64=ERROR: No matching distribution found for std-streams"
)
foreach(processor IN LISTS facts_unknown_processors)
    string(APPEND platforms "|manylinux_2_17_${processor}=ERROR: No matching distribution found for std-streams")
endforeach()

function(check_folder)
    file(GLOB_RECURSE names RELATIVE ${FOLDER} ${FOLDER}/*)
    list(SORT names)
    expect("the release folder's files" "${facts_release}" "${names}")
    execute_process(
        COMMAND sha256sum -c SHA256SUMS WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE failed OUTPUT_VARIABLE out
        ERROR_VARIABLE out
    )
    set(oks ${facts_release})
    list(REMOVE_ITEM oks SHA256SUMS)
    list(TRANSFORM oks APPEND ": OK\n")
    list(JOIN oks "" oks)
    expect("what sha256sum -c says of SHA256SUMS, and its status" "${oks}0" "${out}${failed}")
    check_pip()
endfunction()

function(check_pip)
    execute_process(COMMAND ${PYTHON} -m pip --version RESULT_VARIABLE no_pip OUTPUT_QUIET ERROR_QUIET)
    if(no_pip)
        message("skip - needs pip for ${PYTHON}: install python3-pip")
        return()
    endif()
    string(REGEX MATCHALL "[^|]+" rows "${platforms}")
    set(found "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "=.*" "" platform "${row}")
        file(REMOVE_RECURSE ${WORK_DIR}/pip)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env PIP_CONFIG_FILE=/dev/null ${PYTHON} -m pip download
                    --disable-pip-version-check --no-index --find-links ${FOLDER} --no-deps --platform ${platform}
                    --dest ${WORK_DIR}/pip std-streams OUTPUT_VARIABLE out ERROR_VARIABLE out
        )
        file(GLOB wheel RELATIVE ${WORK_DIR}/pip ${WORK_DIR}/pip/*)
        if(NOT wheel)
            string(STRIP "${out}" out)
            string(REGEX REPLACE ".*\n" "" wheel "${out}")
        endif()
        string(APPEND found "|${platform}=${wheel}")
    endforeach()
    expect("what pip downloads from the folder for each platform" "${platforms}" "${found}")
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# Makes a folder of NAMES in WORK_DIR/folder, and runs the check WHICH on
# it; sets `failed` and `out`.
function(check_made_folder)
    set(folder ${WORK_DIR}/folder)
    file(MAKE_DIRECTORY ${folder})
    string(REPLACE "," ";" names "${NAMES}")
    set(sums "")
    foreach(name IN LISTS names)
        get_filename_component(in ${folder}/${name} DIRECTORY)
        file(MAKE_DIRECTORY ${in})
        file(TOUCH ${folder}/${name})
        # pip reads a wheel's metadata: a wheel of the least pip takes.
        if(WHICH STREQUAL "pip" AND name MATCHES "[.]whl$")
            set(info ${WORK_DIR}/wheel/std_streams-${facts_version}.dist-info)
            file(WRITE ${info}/METADATA "Metadata-Version: 2.1\nName: std-streams\nVersion: ${facts_version}\n")
            file(WRITE ${info}/WHEEL "Wheel-Version: 1.0\nRoot-Is-Purelib: false\n")
            file(WRITE ${info}/RECORD "")
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E tar cf ${folder}/${name} --format=zip std_streams-${facts_version}.dist-info
                WORKING_DIRECTORY ${WORK_DIR}/wheel COMMAND_ERROR_IS_FATAL ANY
            )
            file(REMOVE_RECURSE ${WORK_DIR}/wheel)
        endif()
        string(APPEND sums "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  ${name}\n")
    endforeach()
    file(WRITE ${folder}/SHA256SUMS "${sums}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D CHECK=${WHICH} -D FOLDER=${folder} -D WORK_DIR=${WORK_DIR}/check -D PYTHON=${PYTHON}
                -P ${CMAKE_CURRENT_LIST_FILE} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    set(failed "${failed}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()

function(check_broken)
    check_made_folder()
    string(FIND "${out}" "${SAYS}" at)
    if(NOT failed OR at EQUAL -1)
        expect("the folder check on a broken folder, and what it says" "fails: ${SAYS}" "${failed}: ${out}")
    endif()
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# The same folder, made right: the check WHICH passes on it.
function(check_made)
    check_made_folder()
    message("${out}")
    if(NOT failed STREQUAL "0")
        expect("the check ${WHICH} on a folder of ${NAMES}, and what it says" "0" "${failed}: ${out}")
    endif()
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

function(check_collide)
    set(name std-streams-${facts_version}-Linux.tar.gz)
    foreach(build IN ITEMS x86_64 aarch64)
        file(WRITE ${WORK_DIR}/${build}/${name} "${build}\n")
    endforeach()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D OUT=${WORK_DIR}/release -D FROM=${WORK_DIR}/x86_64,${WORK_DIR}/aarch64 -P
                ${SOURCE_DIR}/cmake/gather-release.cmake RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    string(REGEX REPLACE "\n +" " " out "${out}") # CMake wraps its messages
    string(REGEX MATCH "two artefacts are named [^\n]*" said "${out}")
    expect("gathering two packages of one name fails, saying" "two artefacts are named ${name}" "${said}")
    if(EXISTS ${WORK_DIR}/release)
        expect("the folder left by a gathering that failed" "none" "${WORK_DIR}/release")
    endif()
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_check(${CHECK})
