# cmake -D CHECK=<name> -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=...
#       [-D TOOLCHAIN=...] [-D EMULATOR=a,b,...] [inputs of the check] -P release.cmake
# Checks std-streams as users take it away: installed and found, built as a
# part of another project, packed into archives and a Debian package, and
# built again from another copy of the tree. Each check is the function
# check_<name> below, its own inputs named above it; every check has
#   BUILD_DIR  the build under test     SOURCE_DIR  the tree
#   WORK_DIR   a folder of its own, emptied first
#   TOOLCHAIN  the build's toolchain file, if any
#   EMULATOR   what runs the target's programs here, comma-separated, if anything
# A check whose tool is missing prints "skip - <reason>" and ends.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed: ${command}\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

# Ends the check as skipped, for want of WHAT.
macro(skip_without what)
    message("skip - needs ${what}")
    return()
endmacro()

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


# No inputs of its own: a prefix the build is installed to serves another project.
function(check_installed)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
    consume(consumer -D CMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
endfunction()

# No inputs of its own: the tree, added to another project as a folder of it.
function(check_subdirectory)
    consume(consumer -D STD_STREAMS_SOURCE_DIR=${SOURCE_DIR} -D CMAKE_BUILD_TYPE=Release)
endfunction()

# No inputs of its own: the tree, fetched by another project with FetchContent.
function(check_fetched)
    # The placeholder address is never reached: the local copy stands in for it.
    consume(consumer -D STD_STREAMS_FETCH=ON -D FETCHCONTENT_SOURCE_DIR_STD-STREAMS=${SOURCE_DIR}
            -D FETCHCONTENT_FULLY_DISCONNECTED=ON -D CMAKE_BUILD_TYPE=Release
    )
endfunction()

# ARCHIVE: the archive's name. CONTENTS: the files it must hold, comma-separated.
function(check_archive)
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
endfunction()

# ARCHIVE: the .zip's name. WINE: the emulator that runs the .exe.
function(check_windows_archive)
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
endfunction()

# ARCHIVE: the Debian package's name. ARCHITECTURE: its Debian architecture.
# The package is installed with dpkg into a root of its own, run from where
# it was installed, and removed again, leaving nothing behind.
function(check_deb)
    find_program(dpkg_tool dpkg)
    find_program(dpkg_deb dpkg-deb)
    if(NOT dpkg_tool OR NOT dpkg_deb)
        skip_without("dpkg and dpkg-deb")
    endif()
    pack(-G DEB)
    file(GLOB packages RELATIVE ${WORK_DIR} ${WORK_DIR}/*.deb)
    expect("Debian package" "${ARCHIVE}" "${packages}")
    set(deb ${WORK_DIR}/${ARCHIVE})
    run(dpkg-deb -c ${deb})
    expect_listing(${ARCHIVE} "${output}" "${deb_owner}")
    run(dpkg-deb --field ${deb} Package Version Architecture Maintainer Section)
    expect("the control fields" "Package: std-streams\nVersion: 1.0.0\nArchitecture: ${ARCHITECTURE}\nMaintainer: The std-streams developers <std-streams@example.org>\nSection: devel\n" "${output}")

    set(root ${WORK_DIR}/root)
    file(MAKE_DIRECTORY ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates)
    file(TOUCH ${root}/var/lib/dpkg/status)
    set(dpkg dpkg --root=${root} --log=/dev/null)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT uid STREQUAL "0")
        list(APPEND dpkg --force-not-root)
    endif()
    if(EMULATOR)
        list(APPEND dpkg --force-architecture) # a package for another processor
    endif()
    run(${dpkg} --install ${deb})
    run(dpkg-query --root=${root} --show --showformat=\${db:Status-Abbrev}\${Version} std-streams)
    expect("the package's state once installed" "ii 1.0.0" "${output}")
    foreach(file IN ITEMS usr/share/doc/std-streams/copyright usr/share/doc/std-streams/changelog.gz
                          usr/share/man/man1/std-streams.1.gz usr/share/std-streams/std-streams-config.cmake
    )
        if(NOT EXISTS ${root}/${file})
            expect("/${file} installed from the package" "present" "absent")
        endif()
    endforeach()
    expect_run("what the installed /usr/bin/std-streams writes and returns" ${root}/usr/bin/std-streams)
    run(${dpkg} --purge std-streams)
    file(GLOB_RECURSE left RELATIVE ${root} ${root}/usr/*)
    expect("files left once the package is purged" "" "${left}")
endfunction()

# ARCHIVE: the Debian package's name. LINTIAN: lintian, if at hand.
# lintian judges the package as it ships, with its errors and its exit status.
function(check_lintian)
    if(NOT LINTIAN)
        skip_without("lintian")
    endif()
    pack(-G DEB)
    lintian_passes(${WORK_DIR}/${ARCHIVE})
endfunction()

# Checks that lintian finds no error in the Debian package DEB.
function(lintian_passes deb)
    execute_process(COMMAND ${LINTIAN} --fail-on error ${deb} OUTPUT_VARIABLE tags ERROR_QUIET RESULT_VARIABLE failed)
    string(REGEX MATCHALL "(^|\n)E: [^\n]*" errors "${tags}")
    expect("lintian's errors" "" "${errors}")
    expect("lintian's exit status" "0" "${failed}")
endfunction()

# No inputs of its own.
function(check_reproducible)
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
    if(NOT uid STREQUAL "0" OR NOT SETPRIV)
        skip_without("root and setpriv, to pack as another user")
    endif()
    set(other_uid 61234) # no user of the system
    set(as_other ${SETPRIV} --reuid=${other_uid} --regid=${other_uid} --clear-groups)
    execute_process(COMMAND ${as_other} test -x ${WORK_DIR} RESULT_VARIABLE unreachable)
    if(unreachable)
        skip_without("a build folder that uid ${other_uid} can reach")
    endif()
    list(PREPEND other_packer ${as_other})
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
endfunction()

# Checks that every time in what the build in BUILD made is the time given:
# DAY (YYYY-MM-DD), TIME (HH:MM:SS, UTC) and STAMP, as objdump shows a PE
# header's time. TARGET_SYSTEM and DUMP say whether there is a .exe and what
# reads it.
function(expect_times build day time stamp)
    string(SUBSTRING "${time}" 0 5 minute)
    # The listing, in UTC here, shows a .zip's day from the last six months
    # with its time, and an older one with its year.
    string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" ymd "${day}")
    set(year ${CMAKE_MATCH_1})
    set(mday ${CMAKE_MATCH_3})
    math(EXPR month "${CMAKE_MATCH_2} - 1")
    list(GET months ${month} month)
    file(GLOB archives ${build}/packages/*.*)
    foreach(archive IN LISTS archives)
        if(archive MATCHES "[.]tar[.]gz$")
            listed_times(" [0-9-]+ [0-9:]+ " tar --full-time -tvzf ${archive})
            expect("the times in ${archive}" " ${day} ${time} " "${times}")
        elseif(archive MATCHES "[.]deb$")
            listed_times(" [0-9-]+ [0-9:]+ " dpkg-deb -c ${archive})
            expect("the times in ${archive}" " ${day} ${minute} " "${times}")
        elseif(archive MATCHES "[.]zip$")
            listed_times(" [0-9]+ [A-Z][a-z][a-z] +[0-9:]+ " ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar tvf
                         ${archive}
            )
            set(expected " ${mday} ${month}  ${year} ")
            if(times STREQUAL " ${mday} ${month} ${minute} ")
                set(expected "${times}")
            endif()
            expect("the times in ${archive}" "${expected}" "${times}")
        endif()
    endforeach()
    # The manual page is dated the day of the release.
    file(STRINGS ${build}/std-streams.1 title REGEX "^[.]TH ")
    expect("the manual page's title line" ".TH STD-STREAMS 1 ${day} \"std-streams 1.0.0\" \"User Commands\"" "${title}")
    if(TARGET_SYSTEM STREQUAL "Windows")
        run(${DUMP} -p ${build}/std-streams.exe)
        string(REGEX MATCH "Time/Date[ \t]+[^\n]*" found "${output}")
        expect("the time stamp of the executable" "Time/Date\t\t${stamp}" "${found}")
    endif()
endfunction()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# Sets `times` to every time REGEX finds in what the listing command ARGN
# prints, each once.
function(listed_times regex)
    run(${ARGN})
    string(REGEX MATCHALL "${regex}" found "${output}")
    list(REMOVE_DUPLICATES found)
    set(times "${found}" PARENT_SCOPE)
endfunction()

# DUMP: objdump, for the .exe. TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME.
# Built and packed with SOURCE_DATE_EPOCH set, and then without it.
function(check_epoch)
    # 1700000000 is 14 Nov 2023 22:13:20 UTC.
    set(ENV{SOURCE_DATE_EPOCH} 1700000000)
    set(ENV{TZ} UTC)
    build_copy(epoch build)
    expect_times(${WORK_DIR}/epoch/std-streams/build 2023-11-14 22:13:20 "Tue Nov 14 22:13:20 2023")
    unset(ENV{SOURCE_DATE_EPOCH})
    build_copy(epoch release-day)
    expect_times(${WORK_DIR}/epoch/std-streams/release-day 2026-12-22 00:00:00 "Tue Dec 22 00:00:00 2026")
endfunction()

# DUMP: readelf. Built as where lld is missing: the default linker, still
# with packed relocations, and a layout line that says so.
function(check_default_linker)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build ${generator} -D STD_STREAMS_LLD=OFF)
    string(REGEX MATCH "std-streams layout: [^\n]*" layout "${output}")
    expect("the layout configure chose" "std-streams layout: static-pie, the default linker, functions in the libraries' order (lld not used), relative relocations packed" "${layout}")
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
    string(REPLACE "std-streams layout: " "" layout "${layout}")
    run(${CMAKE_COMMAND} -D DUMP=${DUMP} -D EXE=${WORK_DIR}/build/std-streams -D CHECK=elf-layout "-D LAYOUT=${layout}" -P
        ${CMAKE_CURRENT_LIST_DIR}/image-contract.cmake
    )
    expect_run("what it writes and returns" ${WORK_DIR}/build/std-streams)
endfunction()

# TRIPLET, PROCESSOR: the target. QEMU: the emulator's name. ARCHITECTURE:
# its Debian architecture. DUMP: GNU readelf. LINTIAN: lintian, if at hand.
# A user's own minimal toolchain file for TRIPLET, run under qemu-user with
# no binfmt registration; the layout line must say what the program is, and
# the Debian package must be named for the target and pass lintian.
function(check_cross)
    find_program(compiler ${TRIPLET}-g++)
    find_program(qemu ${QEMU})
    if(NOT compiler OR NOT qemu)
        skip_without("${TRIPLET}-g++ and ${QEMU}")
    endif()
    if(NOT LINTIAN)
        skip_without("lintian")
    endif()
    file(
        WRITE ${WORK_DIR}/toolchain.cmake
        "set(CMAKE_SYSTEM_NAME Linux)\n"
        "set(CMAKE_SYSTEM_PROCESSOR ${PROCESSOR})\n"
        "set(CMAKE_CXX_COMPILER ${TRIPLET}-g++)\n"
        "set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${TRIPLET})\n"
        "set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLET})\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)\n"
        "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n"
    )
    set(build ${WORK_DIR}/build)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G Ninja -D CMAKE_TOOLCHAIN_FILE=${WORK_DIR}/toolchain.cmake)
    string(REGEX REPLACE ".*std-streams layout: ([^\n]*).*" "\\1" layout "${output}")
    run(${CMAKE_COMMAND} --build ${build})
    run(${CMAKE_COMMAND} -D DUMP=${DUMP} -D EXE=${build}/std-streams -D CHECK=elf-layout "-D LAYOUT=${layout}" -P
        ${CMAKE_CURRENT_LIST_DIR}/image-contract.cmake
    )
    message(STATUS "${output}")
    set(EMULATOR ${qemu} -L /usr/${TRIPLET})
    expect_run("what the ${PROCESSOR} program writes and returns under ${QEMU}" ${build}/std-streams)
    run(${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${build}/packages -G DEB)
    file(GLOB packages RELATIVE ${build}/packages ${build}/packages/*.deb)
    expect("the Debian package, named for the target" "std-streams_1.0.0_${ARCHITECTURE}.deb" "${packages}")
    run(dpkg-deb --field ${build}/packages/${packages} Architecture)
    expect("the package's architecture" "${ARCHITECTURE}\n" "${output}")
    lintian_passes(${build}/packages/${packages})
endfunction()

# COMPILER: the MinGW-w64 C++ compiler. A toolchain whose C runtime is UCRT
# must be refused at configure, before anything is built.
function(check_ucrt)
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
endfunction()

# TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME. Each tool that packs an
# archive again is made to fail in turn, over a package packed before: cpack
# must fail, and leave neither the package nor its checksum.
function(check_failed_packing)
    set(kinds TGZ DEB)
    if(TARGET_SYSTEM STREQUAL "Windows")
        set(kinds ZIP)
    endif()
    set(tool_TGZ TAR)
    set(tool_DEB DPKG_DEB)
    set(tool_ZIP STRIP_NONDETERMINISM)
    find_program(failing false REQUIRED) # a path, which CMake does not read as false
    foreach(kind IN LISTS kinds)
        set(tool ${tool_${kind}})
        set(out ${WORK_DIR}/${kind})
        run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} -G ${kind})
        execute_process(
            COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} -G ${kind}
                    -D CPACK_STD_STREAMS_${tool}=${failing}
            RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
        )
        expect("cpack's exit status when its ${tool} fails" "1" "${failed}")
        file(GLOB left RELATIVE ${out} ${out}/*.*)
        expect("what is left when its ${tool} fails" "" "${left}")
    endforeach()
endfunction()

# TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME. Configured as where the tool
# that packs the archive again is missing: configure names what the archive
# then records, and a packer's umask still makes no difference to it, nor,
# for a .tar.gz, does the time zone.
function(check_no_normaliser)
    if(TARGET_SYSTEM STREQUAL "Windows")
        set(setting STRIP_NONDETERMINISM)
        set(kind ZIP)
        set(said "std-streams packages: the .zip records the packer's user, time zone and file order (no strip-nondeterminism)")
        set(time_zone "the archive packed in another time zone differs")
    else()
        set(setting GNU_TAR)
        set(kind TGZ)
        set(said "std-streams packages: the .tar.gz records the packer's user and file order (no GNU tar 1.28 or newer and gzip)")
        set(time_zone "the same bytes from another time zone")
    endif()
    set(build ${WORK_DIR}/build)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} ${generator} -D ${setting}=)
    string(REGEX MATCH "std-streams packages: [^\n]*" line "${output}")
    expect("what configure says of the packages" "${said}" "${line}")
    run(${CMAKE_COMMAND} --build ${build})
    set(sums "")
    foreach(packer IN ITEMS "022;UTC" "077;UTC" "022;Pacific/Kiritimati")
        list(GET packer 0 mask)
        list(GET packer 1 zone)
        under_umask(${mask} packing)
        set(out ${WORK_DIR}/${mask}-${zone})
        run(env TZ=${zone} ${packing} ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${out} -G ${kind})
        file(GLOB archive ${out}/*.zip ${out}/*.tar.gz)
        file(SHA256 ${archive} sum)
        list(APPEND sums ${sum})
    endforeach()
    list(GET sums 0 first)
    list(GET sums 1 other_umask)
    list(GET sums 2 other_zone)
    expect("the archive packed under another umask" "${first}" "${other_umask}")
    set(zone_result "the same bytes from another time zone")
    if(NOT first STREQUAL other_zone)
        set(zone_result "the archive packed in another time zone differs")
    endif()
    expect("the archive packed in another time zone" "${time_zone}" "${zone_result}")
endfunction()

string(REGEX REPLACE "^cross-.*" "cross" check "${CHECK}")
string(REPLACE "-" "_" check "${check}")
if(NOT COMMAND check_${check})
    message(FATAL_ERROR "no check named \"${CHECK}\"")
endif()
cmake_language(CALL check_${check})
