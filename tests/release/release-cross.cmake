# Builds for other processors and linkers, and a C runtime that is refused.

# DUMP: readelf. Built as where lld is missing: the default linker, still
# with packed relocations, and a layout line that says so.
function(check_default_linker)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build ${generator} -D STD_STREAMS_LLD=OFF)
    string(REGEX MATCH "std-streams layout: [^\n]*" layout "${output}")
    expect(
        "the layout configure chose"
        "std-streams layout: static-pie, the default linker, functions in the libraries' order (lld not used), relative relocations packed"
        "${layout}"
    )
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
    string(REPLACE "std-streams layout: " "" layout "${layout}")
    run(${CMAKE_COMMAND} -D DUMP=${DUMP} -D EXE=${WORK_DIR}/build/std-streams -D CHECK=elf-layout "-D LAYOUT=${layout}"
        -P ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake
    )
    expect_run("what it writes and returns" ${WORK_DIR}/build/std-streams)
endfunction()

# DUMP: objdump. WINE: the emulator that runs the .exe. Built as where lld is
# missing: GNU ld links the program, with the same imports and mitigations,
# and the layout line says so; the linker check fails on a line that names
# lld for it.
function(check_gnu_ld)
    set(build ${WORK_DIR}/build)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} ${generator} -D STD_STREAMS_LLD=OFF)
    string(REGEX MATCH "std-streams layout: [^\n]*" layout "${output}")
    expect("the layout configure chose" "std-streams layout: GNU ld (lld not used)" "${layout}")
    run(${CMAKE_COMMAND} --build ${build})
    string(REPLACE "std-streams layout: " "" layout "${layout}")
    foreach(row IN ITEMS linker dropped imports mitigations version stripped)
        run(${CMAKE_COMMAND} -D DUMP=${DUMP} -D EXE=${build}/std-streams.exe -D CHECK=${row} "-D LAYOUT=${layout}" -P
            ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake
        )
    endforeach()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D DUMP=${DUMP} -D EXE=${build}/std-streams.exe -D CHECK=linker
                "-D LAYOUT=lld, unused sections dropped" -P ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
    )
    expect("the linker check of a GNU ld program whose line names lld fails" "1" "${failed}")
    # It keeps the sections nothing refers to, as lld without --gc-sections does.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D EXE=${build}/std-streams.exe -D CHECK=dropped
                "-D LAYOUT=lld, unused sections dropped" -P ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
    )
    expect("the unused sections check of a program that keeps them, whose line says they were dropped, fails" "1"
           "${failed}"
    )
    set(EMULATOR ${WINE})
    expect_run("what it writes and returns under Wine" ${build}/std-streams.exe)
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# LLD: the ld.lld the build found, if any. Configured as where ld.lld is not
# installed: a private mount namespace lays /dev/null, which nothing can run,
# over it, so that configure finds none.
function(check_no_lld)
    set(hide "")
    if(LLD)
        find_program(unshare unshare)
        execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(unshare AND uid STREQUAL "0")
            execute_process(COMMAND ${unshare} -m true RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(NOT unshare OR NOT uid STREQUAL "0" OR refused)
            skip_without("root and unshare -m, to hide ld.lld")
        endif()
        file(REAL_PATH ${LLD} lld)
        set(hide ${unshare} -m sh -c "mount --bind /dev/null \"$0\" && exec \"$@\"" ${lld})
    endif()
    run(${hide} ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build ${generator})
    string(REGEX MATCH "std-streams layout: [^\n]*" layout "${output}")
    expect("the layout configure chose" "std-streams layout: GNU ld (no ld.lld found)" "${layout}")
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# TRIPLET, PROCESSOR: the target. QEMU: the emulator's name. ARCHITECTURE:
# its Debian architecture. ARCHIVE, WHEEL: the names of its archive and its
# wheel. DUMP: GNU readelf. LINTIAN: lintian, if at hand.
# A user's own minimal toolchain file for TRIPLET, run under qemu-user with
# no binfmt registration; the layout line must say what the program is, the
# packages must be named for the target, the archive's top folder too, and
# the Debian package must pass lintian.
function(check_cross)
    find_program(compiler ${TRIPLET}-g++)
    find_program(qemu ${QEMU})
    if(NOT compiler OR NOT qemu)
        skip_without("${TRIPLET}-g++ and ${QEMU}")
    endif()
    if(NOT LINTIAN)
        skip_without("lintian")
    endif()
    require_architecture("${PROCESSOR}")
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
        ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake
    )
    message(STATUS "${output}")
    set(EMULATOR ${qemu} -L /usr/${TRIPLET})
    expect_run("what the ${PROCESSOR} program writes and returns under ${QEMU}" ${build}/std-streams)
    run(${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${build}/packages)
    file(GLOB made RELATIVE ${build}/packages ${build}/packages/*.deb ${build}/packages/*.tar.gz
                                              ${build}/packages/*.whl
    )
    list(SORT made)
    expect("the packages, named for the target" "${ARCHIVE};${facts_deb_prefix}${ARCHITECTURE}.deb;${WHEEL}" "${made}")
    run(tar -tzf ${build}/packages/${ARCHIVE})
    string(REGEX MATCH "^[^/]*/" top "${output}")
    string(REGEX REPLACE "[.]tar[.]gz$" "/" expected_top "${ARCHIVE}")
    expect("the archive's top folder" "${expected_top}" "${top}")
    set(packages ${facts_deb_prefix}${ARCHITECTURE}.deb)
    run(dpkg-deb --field ${build}/packages/${packages} Architecture)
    expect("the package's architecture" "${ARCHITECTURE}" "${output}")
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

# PROCESSORS: "<processor>=<wheel checks its developer build registers>",
# each after a "|". Configured only, with this machine's compiler named as
# a toolchain file for each: a processor with no wheel says so at configure
# and registers no wheel check, one with a wheel registers them all.
function(check_wheel_platforms)
    set(found "")
    string(REGEX MATCHALL "[^|]+" rows "${PROCESSORS}")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "=.*" "" processor "${row}")
        file(
            WRITE ${WORK_DIR}/${processor}.cmake
            "set(CMAKE_SYSTEM_NAME Linux)\nset(CMAKE_SYSTEM_PROCESSOR ${processor})\nset(CMAKE_CXX_COMPILER ${COMPILER})\n"
        )
        run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${processor} -G Ninja -D STD_STREAMS_DEVELOPER_MODE=ON -D
            CMAKE_TOOLCHAIN_FILE=${WORK_DIR}/${processor}.cmake
        )
        string(REGEX MATCH "no Python wheel for linux-${processor}" said "${output}")
        run(${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/${processor} -N -L wheel)
        string(REGEX MATCH "Total Tests: [0-9]+" count "${output}")
        string(REPLACE "Total Tests: " "" count "${count}")
        if(said)
            string(APPEND count " (${said})")
        endif()
        string(APPEND found "|${processor}=${count}")
    endforeach()
    expect("the wheel checks each processor's developer build registers" "${PROCESSORS}" "${found}")
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()
