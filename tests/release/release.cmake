# cmake -D CHECK=<name> -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=...
#       [-D TOOLCHAIN=...] [-D EMULATOR=a,b,...] [inputs of the check] -P release.cmake
# Checks std-streams as users take it away: installed and found, built as a
# part of another project, packed into archives and a Debian package, and
# built again from another copy of the tree. Each check is a function
# check_<name> in release-<concern>.cmake, its own inputs named above it; every check has
#   BUILD_DIR  the build under test     SOURCE_DIR  the tree
#   WORK_DIR   a folder of its own, emptied first
#   TOOLCHAIN  the build's toolchain file, if any
#   TARGET_SYSTEM, TARGET_PROCESSOR  the build's CMAKE_SYSTEM_NAME and _PROCESSOR
#   EMULATOR   what runs the target's programs here, comma-separated, if anything
# A check whose tool is missing prints "skip - <reason>" and ends.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/facts.cmake)

# A Debian package's name and control file need its architecture, typed in
# facts.cmake for every processor the docs name.
function(require_architecture processor)
    if(NOT ARCHITECTURE)
        message(FATAL_ERROR "no Debian architecture for the processor \"${processor}\": "
                            "tests/lib/facts.cmake names none (facts_deb_arch_${processor})"
        )
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
message("the check works in ${WORK_DIR}, which a failure leaves in place")
set(generator -G Ninja)
if(TOOLCHAIN)
    list(APPEND generator -D CMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

# Configures, builds and tests the consumer (the one in the tree, or the one
# in the variable `consumer`, with `consumer_tests` tests) in its own folder,
# and says how many tests it has.
function(consume folder)
    if(NOT consumer)
        set(consumer ${SOURCE_DIR}/tests/consumers/consumer)
        set(consumer_tests 2)
    endif()
    run(${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/${folder} ${generator} ${ARGN})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/${folder})
    run(${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/${folder} --output-on-failure -j ${consumer_tests})
    string(REGEX MATCH "tests passed, [0-9]+ tests failed out of [0-9]+" summary "${output}")
    expect("the consumer's own tests (${folder})" "tests passed, 0 tests failed out of ${consumer_tests}" "${summary}")
endfunction()

# Sets OUT to a command prefix that runs what follows under the umask MASK.
function(under_umask mask out)
    set(${out} sh -c "umask ${mask} && exec \"$@\"" sh PARENT_SCOPE)
endfunction()

# Packs the build in BUILD_DIR into WORK_DIR under a private umask, which
# must not reach the package; every package has its SHA-256 beside it.
function(pack)
    under_umask(077 private)
    run(${private} ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR} ${ARGN})
    file(GLOB sums ${WORK_DIR}/*.sha256)
    foreach(sum IN LISTS sums)
        string(REGEX REPLACE "[.]sha256$" "" package "${sum}")
        get_filename_component(name ${package} NAME)
        file(SHA256 ${package} actual)
        file(READ ${sum} listed)
        expect("the checksum file of ${name}" "${actual}  ${name}\n" "${listed}")
    endforeach()
endfunction()

# Every entry of a long listing (tar tv, dpkg-deb -c) is a plain folder, file
# or program that anyone may read, owned by 0/0 (root/root, or no names)
# whoever packed it, and the entries stand in name order, whatever order the
# file system gave them in. OWNER matches the owner and group of a line. Sets
# `names` to the entries' names, in the listing's order.
function(expect_listing what listing owner)
    string(REGEX MATCHALL "(^|\n)[-d][-rwxs]+" modes "${listing}")
    list(TRANSFORM modes STRIP)
    list(REMOVE_DUPLICATES modes)
    list(SORT modes)
    expect("the modes in ${what}" "-rw-r--r--;-rwxr-xr-x;drwxr-xr-x" "${modes}")
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(names "")
    set(owners "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* " "" name "${line}")
        list(APPEND names "${name}")
        string(REGEX MATCH "${owner}" ignored "${line}")
        list(APPEND owners "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
    endforeach()
    list(REMOVE_DUPLICATES owners)
    list(REMOVE_ITEM owners "0/0" "root/root")
    expect("owners other than 0/0 in ${what}" "" "${owners}")
    set(sorted ${names})
    list(SORT sorted)
    expect("the order of the entries in ${what}" "${sorted}" "${names}")
    set(names "${names}" PARENT_SCOPE)
endfunction()
set(tar_owner "^[-d][-rwxs]+ +[0-9]+ +([^ ]+) +([^ ]+) ")
set(deb_owner "^[-d][-rwxs]+ +([^/]+)/([^ ]+) ")

# Runs the program at EXE, through the emulator for the target if there is
# one, and checks what it writes and returns.
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
function(expect_run what exe)
    execute_process(COMMAND ${EMULATOR} ${exe} TIMEOUT 20 OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    expect("${what}" "[std::cout\n] [std::cerr\n] 0" "[${out}] [${err}] ${status}")
endfunction()

# Copies the tree to FOLDER, as another clone would be, and builds and packs
# it in BUILD, a folder below the copy or an absolute one, with the command
# prefix in the variable PACKER, if any, as the user PACKER_UID, if set, owning
# the copy; ARGN goes to its configure.
function(build_copy folder build)
    set(copy ${WORK_DIR}/${folder}/std-streams)
    if(NOT EXISTS ${copy})
        file(COPY ${SOURCE_DIR}/ DESTINATION ${copy} PATTERN ".git" EXCLUDE PATTERN "build" EXCLUDE)
        if(PACKER_UID)
            run(chown -R ${PACKER_UID}:${PACKER_UID} ${WORK_DIR}/${folder})
        endif()
    endif()
    get_filename_component(build ${build} ABSOLUTE BASE_DIR ${copy})
    run(${PACKER} ${CMAKE_COMMAND} -S ${copy} -B ${build} ${generator} ${ARGN})
    run(${PACKER} ${CMAKE_COMMAND} --build ${build})
    run(${PACKER} ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${build}/packages)
endfunction()

# The program and every package the build in BUILD made, checksums included,
# as a list of "file sha256".
function(artefacts build out)
    file(GLOB files ${build}/std-streams ${build}/std-streams.exe ${build}/packages/*.*)
    set(sums "")
    foreach(file IN LISTS files)
        file(SHA256 ${file} sum)
        file(RELATIVE_PATH name ${build} ${file})
        list(APPEND sums "${name} ${sum}")
    endforeach()
    set(${out} "${sums}" PARENT_SCOPE)
endfunction()

# The checks, by concern.
foreach(part IN ITEMS routes archives reproducible cross)
    include(${CMAKE_CURRENT_LIST_DIR}/release-${part}.cmake)
endforeach()

string(REGEX REPLACE "^cross-.*" "cross" check "${CHECK}")
run_check(${check})
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
