# cmake -D CHECK=... -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=... [-D ARCHIVE=... -D CONTENTS=...]
#       [-D TOOLCHAIN=...] [-D TARGET_SYSTEM=...] [-D EMULATOR=a,b,...] [-D LINTIAN=...] -P release.cmake
# Checks std-streams as users take it away: installed and found, built as a
# part of another project, packed into archives and a Debian package, and
# built again from another copy of the tree.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed: ${command}\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(generator -G Ninja)
if(TOOLCHAIN)
    list(APPEND generator -D CMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

# Configures, builds and tests the consumer (the one in the tree, or the one
# in the variable `consumer`, with `consumer_tests` tests) in its own folder,
# and says how many tests it has.
function(consume folder)
    if(NOT consumer)
        set(consumer ${SOURCE_DIR}/tests/consumer)
        set(consumer_tests 1)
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

if(CHECK STREQUAL "installed")
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
    consume(consumer -D CMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
elseif(CHECK STREQUAL "subdirectory")
    consume(consumer -D STD_STREAMS_SOURCE_DIR=${SOURCE_DIR} -D CMAKE_BUILD_TYPE=Release)
elseif(CHECK STREQUAL "fetched")
    # The placeholder address is never reached: the local copy stands in for it.
    consume(consumer -D STD_STREAMS_FETCH=ON -D FETCHCONTENT_SOURCE_DIR_STD-STREAMS=${SOURCE_DIR}
            -D FETCHCONTENT_FULLY_DISCONNECTED=ON -D CMAKE_BUILD_TYPE=Release
    )
elseif(CHECK STREQUAL "archive")
    pack()
    file(GLOB archives RELATIVE ${WORK_DIR} ${WORK_DIR}/*.tar.gz ${WORK_DIR}/*.zip)
    expect("archive" "${ARCHIVE}" "${archives}")
    run(${CMAKE_COMMAND} -E tar tvf ${WORK_DIR}/${ARCHIVE})
    expect_listing(${ARCHIVE} "${output}" "${tar_owner}")
    set(listing ${names})
    list(FILTER listing EXCLUDE REGEX "/$")
    list(SORT listing)
    string(REPLACE "," ";" contents "${CONTENTS}")
    expect("archive contents" "${contents}" "${listing}")
elseif(CHECK STREQUAL "windows-archive")
    # What a user has: the unpacked archive and a project of their own, no
    # tree of ours. With the archive's toolchain file, the archive is found
    # through either folder list a user passes on the command line; with a
    # toolchain file of the user's own that looks for packages only under its
    # roots, through std-streams_DIR, where the users' CMake example checks
    # the bytes of a Windows run.
    pack()
    file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/${ARCHIVE} WORKING_DIRECTORY ${WORK_DIR}/unpacked)
    string(REGEX REPLACE "[.]zip$" "" top "${ARCHIVE}")
    set(unpacked ${WORK_DIR}/unpacked/${top})
    file(COPY ${SOURCE_DIR}/tests/consumer ${SOURCE_DIR}/examples/cmake DESTINATION ${WORK_DIR}/users)
    set(consumer ${WORK_DIR}/users/consumer)
    set(consumer_tests 1)
    set(generator -G Ninja)
    foreach(route IN ITEMS CMAKE_PREFIX_PATH CMAKE_FIND_ROOT_PATH)
        consume(${route} -D CMAKE_TOOLCHAIN_FILE=${unpacked}/share/std-streams/mingw-w64-x86_64.cmake
                -D ${route}=${unpacked}
        )
    endforeach()
    file(
        WRITE ${WORK_DIR}/users/toolchain.cmake
        "set(CMAKE_SYSTEM_NAME Windows)\n"
        "set(CMAKE_SYSTEM_PROCESSOR x86_64)\n"
        "set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n"
        "set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})\n"
    )
    set(consumer ${WORK_DIR}/users/cmake)
    set(consumer_tests 3)
    consume(std-streams_DIR -D CMAKE_TOOLCHAIN_FILE=${WORK_DIR}/users/toolchain.cmake
            -D std-streams_DIR=${unpacked}/share/std-streams
    )
elseif(CHECK STREQUAL "deb")
    pack(-G DEB)
    file(GLOB packages RELATIVE ${WORK_DIR} ${WORK_DIR}/*.deb)
    expect("Debian package" "${ARCHIVE}" "${packages}")
    run(dpkg-deb -c ${WORK_DIR}/${ARCHIVE})
    expect_listing(${ARCHIVE} "${output}" "${deb_owner}")
    run(dpkg-deb -x ${WORK_DIR}/${ARCHIVE} ${WORK_DIR}/root)
    foreach(file IN ITEMS usr/share/doc/std-streams/copyright usr/share/doc/std-streams/changelog.gz
                          usr/share/man/man1/std-streams.1.gz usr/share/std-streams/std-streams-config.cmake
    )
        if(NOT EXISTS ${WORK_DIR}/root/${file})
            expect("/${file} in the package" "present" "absent")
        endif()
    endforeach()
    expect_run("what /usr/bin/std-streams from the package writes and returns" ${WORK_DIR}/root/usr/bin/std-streams)
    if(LINTIAN)
        execute_process(COMMAND ${LINTIAN} --fail-on error ${WORK_DIR}/${ARCHIVE} OUTPUT_VARIABLE tags ERROR_QUIET
                        RESULT_VARIABLE failed)
        string(REGEX MATCHALL "(^|\n)E: [^\n]*" errors "${tags}")
        expect("lintian's errors" "" "${errors}")
        expect("lintian's exit status" "0" "${failed}")
    endif()
elseif(CHECK STREQUAL "reproducible")
    # Two copies at paths of different lengths, built a while apart: one with a
    # plain configure, which must give the release build alone, the other
    # naming the build type and built by another packer; then both with
    # symbols kept, in build folders outside the trees.
    unset(ENV{SOURCE_DATE_EPOCH})
    set(ENV{TZ} UTC)
    set(ENV{LC_ALL} C)
    under_umask(022 our_packer)
    # The other packer: another umask, a time zone 14 hours ahead, another
    # locale, and another user where this runs as root.
    under_umask(002 other_packer)
    list(PREPEND other_packer env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 HOME=${WORK_DIR}/the/other/one)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_program(SETPRIV setpriv)
    if(uid STREQUAL "0" AND SETPRIV)
        set(other_uid 61234) # no user of the system
        set(as_other ${SETPRIV} --reuid=${other_uid} --regid=${other_uid} --clear-groups)
        execute_process(COMMAND ${as_other} test -x ${WORK_DIR} RESULT_VARIABLE unreachable)
        if(unreachable)
            message(STATUS "not packed as another user: uid ${other_uid} cannot reach ${WORK_DIR}")
            unset(other_uid)
        else()
            list(PREPEND other_packer ${as_other})
        endif()
    else()
        message(STATUS "not packed as another user: that needs root and setpriv")
    endif()
    macro(pack_as who)
        set(PACKER ${${who}_packer})
        set(PACKER_UID ${${who}_uid})
    endmacro()

    pack_as(our)
    build_copy(one build)
    set(first ${WORK_DIR}/one/std-streams/build)
    file(STRINGS ${first}/CMakeCache.txt type REGEX "^CMAKE_BUILD_TYPE:")
    expect("the build type of a plain configure" "CMAKE_BUILD_TYPE:STRING=Release" "${type}")
    file(READ ${first}/build.ninja rules)
    foreach(developer_only IN ITEMS -Werror std-streams-test std-streams-bench)
        string(FIND "${rules}" "${developer_only}" at)
        if(NOT at EQUAL -1)
            expect("${developer_only} in a plain build" "absent" "present")
        endif()
    endforeach()
    pack_as(other)
    build_copy(the/other/one build -D CMAKE_BUILD_TYPE=Release)
    artefacts(${first} first_sums)
    artefacts(${WORK_DIR}/the/other/one/std-streams/build second_sums)
    expect("release artefacts of two copies by two packers" "${first_sums}" "${second_sums}")

    pack_as(our)
    build_copy(one ${WORK_DIR}/one/symbols -D CMAKE_BUILD_TYPE=RelWithDebInfo)
    pack_as(other)
    build_copy(the/other/one ${WORK_DIR}/the/other/one/with-symbols -D CMAKE_BUILD_TYPE=RelWithDebInfo)
    artefacts(${WORK_DIR}/one/symbols first_sums)
    artefacts(${WORK_DIR}/the/other/one/with-symbols second_sums)
    expect("artefacts with symbols of two copies by two packers, built outside the trees" "${first_sums}"
           "${second_sums}"
    )
elseif(CHECK STREQUAL "epoch")
    # 1700000000 is 14 Nov 2023 22:13:20 UTC.
    set(ENV{SOURCE_DATE_EPOCH} 1700000000)
    set(ENV{TZ} UTC)
    build_copy(epoch build)
    set(packages ${WORK_DIR}/epoch/std-streams/build/packages)
    file(GLOB archives ${packages}/*.zip ${packages}/*.tar.gz)
    foreach(archive IN LISTS archives)
        run(${CMAKE_COMMAND} -E tar tvf ${archive})
        # A listing shows the year, not the time, for a day this far back.
        string(REGEX MATCHALL " [0-9]+ [A-Z][a-z][a-z] +[0-9:]+ " times "${output}")
        list(REMOVE_DUPLICATES times)
        expect("the times in ${archive}" " 14 Nov  2023 " "${times}")
    endforeach()
    file(GLOB debs ${packages}/*.deb)
    foreach(deb IN LISTS debs)
        run(dpkg-deb -c ${deb})
        string(REGEX MATCHALL " [0-9-]+ [0-9:]+ " times "${output}")
        list(REMOVE_DUPLICATES times)
        expect("the times in ${deb}" " 2023-11-14 22:13 " "${times}")
    endforeach()
    if(TARGET_SYSTEM STREQUAL "Windows")
        run(${DUMP} -p ${WORK_DIR}/epoch/std-streams/build/std-streams.exe)
        string(REGEX MATCH "Time/Date[ \t]+[^\n]*" stamp "${output}")
        expect("the time stamp of the executable" "Time/Date\t\tTue Nov 14 22:13:20 2023" "${stamp}")
    endif()
elseif(CHECK STREQUAL "default-linker")
    # As where lld is missing: the default linker, still with packed relocations.
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build ${generator} -D STD_STREAMS_LLD=OFF)
    string(REGEX MATCH "std-streams layout: [^\n]*" layout "${output}")
    expect("the layout configure chose" "std-streams layout: static-pie, the default linker, functions in the libraries' order (lld not used), relative relocations packed" "${layout}")
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
    run(${DUMP} -d ${WORK_DIR}/build/std-streams)
    string(REGEX MATCH "\\(RELR\\)" relr "${output}")
    expect("packed relative relocations" "(RELR)" "${relr}")
    expect_run("what it writes and returns" ${WORK_DIR}/build/std-streams)
elseif(CHECK MATCHES "^cross-")
    # A user's own minimal toolchain file for TRIPLET, run under qemu-user
    # with no binfmt registration.
    file(
        WRITE ${WORK_DIR}/toolchain.cmake
        "set(CMAKE_SYSTEM_NAME Linux)\n"
        "set(CMAKE_SYSTEM_PROCESSOR ${PROCESSOR})\n"
        "set(CMAKE_CXX_COMPILER ${TRIPLET}-g++)\n"
        "set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU} -L /usr/${TRIPLET})\n"
        "set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLET})\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n"
    )
    set(build ${WORK_DIR}/build)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G Ninja -D CMAKE_TOOLCHAIN_FILE=${WORK_DIR}/toolchain.cmake)
    string(REGEX MATCH "std-streams layout: [^\n]*" layout "${output}")
    run(${CMAKE_COMMAND} --build ${build})
    # The layout line says what the program is: its form, and whether its
    # relative relocations are packed.
    function(layout_summary text pie packed out)
        set(summary "static, not position independent")
        if(text MATCHES "${pie}")
            set(summary "static-pie")
        endif()
        if(text MATCHES "${packed}")
            string(APPEND summary ", relative relocations packed")
        endif()
        set(${out} "${summary}" PARENT_SCOPE)
    endfunction()
    run(${DUMP} -h -d -W ${build}/std-streams)
    layout_summary("${output}" "Type: +DYN" "\\(RELR\\)" program)
    layout_summary("${layout}" "^std-streams layout: static-pie" "relative relocations packed" line)
    message(STATUS "${layout}")
    expect("what the layout line says, against what the program is" "${program}" "${line}")
    set(EMULATOR ${QEMU} -L /usr/${TRIPLET})
    expect_run("what the ${PROCESSOR} program writes and returns under ${QEMU}" ${build}/std-streams)
    run(${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${build}/packages -G DEB)
    file(GLOB packages RELATIVE ${build}/packages ${build}/packages/*.deb)
    expect("the Debian package, named for the target" "std-streams_1.0.0_${DEB_ARCH}.deb" "${packages}")
elseif(CHECK STREQUAL "ucrt")
    # A stand-in for a MinGW-w64 whose C runtime is UCRT: the same compiler,
    # told to link ucrt and to compile against its headers.
    execute_process(COMMAND ${COMPILER} -dumpspecs OUTPUT_VARIABLE driver_rules)
    string(REPLACE "msvcrt" "ucrt" driver_rules "${driver_rules}")
    file(WRITE ${WORK_DIR}/ucrt-driver-rules "${driver_rules}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build ${generator}
                "-DCMAKE_CXX_FLAGS=-specs=${WORK_DIR}/ucrt-driver-rules -D__MSVCRT_VERSION__=0xE00"
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    expect("configure with a UCRT toolchain fails" "1" "${failed}")
    string(FIND "${out}" "std-streams must link the C runtime msvcrt.dll" at)
    if(at EQUAL -1)
        expect("the reason configure gives" "std-streams must link the C runtime msvcrt.dll ..." "${out}")
    endif()
    if(EXISTS ${WORK_DIR}/build/build.ninja)
        expect("a build description for the UCRT toolchain" "absent" "present")
    endif()
else()
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
