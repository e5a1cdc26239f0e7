# cmake -D ROW=<name> -D SOURCE_DIR=... -D WORK_DIR=... -D DRIVER=... -D COMPILER=...
#       -D REFERENCE=<the suite's program>
#       -D READELF=... -D NM=... -P check-consumer-row.cmake
# Builds the consumer project with the switches of the row of
# consumer-rows.cmake named ROW, taking the tree in by the row's route, and
# checks what comes of it: the user's configure says in one line that the
# program is built apart and runs none of its probes; each configuration's
# program, where the user's target names it, is there, and the whole build
# run again does no work; it runs as the driver's case of one file for both
# streams (both lines' bytes, the cout line first, the wait, status 0,
# nothing more, in a folder it leaves empty), is the suite's own program byte
# for byte where the row says so (or this tree's own build with the row's
# REFERENCE, a cross row's toolchain file), names no folder of the user's
# build, and has the image the layout line says. A row run through an
# emulator also runs the consumer's tests, the README's add_test form among
# them. A refused or stopped row must fail there, saying why. WORK_DIR goes
# when the row passes.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)

set(columns SAME ROUTE GENERATOR NEEDS CROSS TOOLCHAIN REFUSES STOPS ARGS ENVIRONMENT CONFIGS REFERENCE TREE FAILS)
function(consumer_build)
    cmake_parse_arguments(
        PARSE_ARGV 0 row "SAME" "NAME;ROUTE;GENERATOR;NEEDS;CROSS;TOOLCHAIN;REFUSES;STOPS"
        "ARGS;ENVIRONMENT;CONFIGS;REFERENCE;TREE;FAILS"
    )
    if(row_NAME STREQUAL "${ROW}")
        foreach(column IN LISTS columns)
            set(row_${column} "${row_${column}}" PARENT_SCOPE)
        endforeach()
        set(found ON PARENT_SCOPE)
    endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/consumer-rows.cmake)
if(NOT found)
    message(FATAL_ERROR "no row named \"${ROW}\" in consumer-rows.cmake")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# What the row needs, tried as the user's build would use it.
set(probe ${WORK_DIR}/probe)
file(WRITE ${probe}.cpp "#include <iostream>\nint main() { std::cout << 1 << std::endl; }\n")
function(needs what)
    execute_process(COMMAND ${ARGN} ${probe}.cpp -o ${probe} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
        execute_process(COMMAND ${emulator} ${probe} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(failed)
        set(skipped "${what}" PARENT_SCOPE)
    endif()
endfunction()
set(skipped "")
set(emulator "")
if(row_NEEDS STREQUAL "msan")
    needs("Clang's MemorySanitizer" clang++ -fsanitize=memory)
elseif(row_NEEDS STREQUAL "libcxx")
    needs("Clang with libc++" clang++ -stdlib=libc++)
elseif(row_NEEDS MATCHES "^(gold|lld)$")
    needs("the ${row_NEEDS} linker" ${COMPILER} -fuse-ld=${row_NEEDS})
elseif(row_NEEDS STREQUAL "clang-tidy")
    find_program(clang_tidy clang-tidy NO_CACHE)
    if(NOT clang_tidy)
        set(skipped "clang-tidy")
    endif()
elseif(row_NEEDS STREQUAL "clang-aarch64")
    # Clang for aarch64 with Debian's aarch64 libraries, run under qemu-user.
    find_program(qemu_found qemu-aarch64 NO_CACHE)
    set(emulator ${qemu_found})
    if(emulator)
        needs("Clang for aarch64 and qemu-aarch64" clang++ --target=aarch64-linux-gnu -static)
    else()
        set(skipped "qemu-aarch64")
    endif()
elseif(row_NEEDS STREQUAL "CMAKE_LINKER_TYPE" AND CMAKE_VERSION VERSION_LESS 3.29)
    set(skipped "CMake 3.29 or later, the first to know CMAKE_LINKER_TYPE (this is ${CMAKE_VERSION})")
endif()
if(row_CROSS)
    # The toolchain file is named for its triplet; qemu-user names the processor alone.
    string(REGEX MATCH "^[^-]+" processor "${row_CROSS}")
    find_program(cross_compiler ${row_CROSS}-g++ NO_CACHE)
    find_program(qemu_found qemu-${processor} NO_CACHE)
    set(emulator ${qemu_found})
    if(NOT cross_compiler OR NOT emulator)
        set(skipped "${row_CROSS}-g++ and qemu-${processor}")
    endif()
    list(APPEND row_ARGS -D CMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/${row_CROSS}.cmake)
    list(APPEND row_REFERENCE -D CMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/${row_CROSS}.cmake)
endif()
if(row_TOOLCHAIN)
    list(APPEND row_ARGS -D CMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/toolchains/${row_TOOLCHAIN})
endif()
if(skipped)
    file(REMOVE_RECURSE ${WORK_DIR})
    skip_without("${skipped}")
endif()

set(consumer ${SOURCE_DIR}/tests/consumers/consumer)
set(project ${consumer})
set(tree ${SOURCE_DIR})
if(row_TREE)
    # A copy of the tree with the row's change to one file: a wrong input.
    set(tree ${WORK_DIR}/tree)
    file(COPY ${SOURCE_DIR}/ DESTINATION ${tree} PATTERN .git EXCLUDE PATTERN build EXCLUDE)
    list(GET row_TREE 0 file)
    list(GET row_TREE 1 cut)
    list(GET row_TREE 2 put)
    write_changed_copy(${SOURCE_DIR}/${file} "${cut}" "${put}" ${tree}/${file})
endif()
# The consumer is a C++ project here, as a user's is, so that its C++ switches apply.
set(route -D CONSUMER_LANGUAGES=CXX -D STD_STREAMS_SOURCE_DIR=${tree})
set(program_dir ${WORK_DIR}/build/std-streams/program)
if(row_ROUTE STREQUAL "alone")
    set(project ${tree})
    set(route "")
    set(program_dir ${WORK_DIR}/build)
elseif(row_ROUTE STREQUAL "fetched")
    set(route -D CONSUMER_LANGUAGES=CXX -D STD_STREAMS_FETCH=ON -D FETCHCONTENT_SOURCE_DIR_STD-STREAMS=${tree} -D
              FETCHCONTENT_FULLY_DISCONNECTED=ON
    )
    set(program_dir ${WORK_DIR}/build/_deps/std-streams-build/program)
endif()
if(NOT row_GENERATOR)
    set(row_GENERATOR Ninja)
endif()
if(NOT row_ARGS MATCHES "CMAKE_CXX_COMPILER=|CMAKE_TOOLCHAIN_FILE=" AND NOT row_ENVIRONMENT MATCHES "(^|;)CXX=")
    list(APPEND row_ARGS -D CMAKE_CXX_COMPILER=${COMPILER})
endif()
# The row's environment holds for its configure and its builds alike.
set(env ${CMAKE_COMMAND} -E env ${row_ENVIRONMENT})
set(configure ${env} ${CMAKE_COMMAND} -S ${project} -B ${WORK_DIR}/build -G ${row_GENERATOR} ${route} ${row_ARGS})
# A row that is refused or stopped must fail where it says, saying WHY.
function(must_fail step why)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("${output}")
    string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
    if(status EQUAL 0 OR NOT output MATCHES "${why}")
        message("the ${step} must fail, saying: ${why}")
        message(FATAL_ERROR "the ${step} does not fail, saying that")
    endif()
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()
# A build that fails shows what it wrote as it came, each line whole.
function(build)
    execute_process(
        COMMAND ${env} ${CMAKE_COMMAND} --build ${WORK_DIR}/build ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE out
    )
    if(NOT status EQUAL 0)
        message("${out}")
        message(FATAL_ERROR "the user's build fails")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()
if(row_REFUSES)
    must_fail(configure "${row_REFUSES}" ${configure})
    return()
endif()
run(BOTH ${configure})
message("${output}")
set(layout "")
if(row_ROUTE STREQUAL "alone")
    string(REGEX MATCH "std-streams layout: ([^\n]*)" ignored "${output}")
    set(layout "${CMAKE_MATCH_1}")
else()
    string(REGEX MATCHALL "std-streams: built apart from this build, [^\n]*" said "${output}")
    list(LENGTH said lines)
    expect("the user's configure lines saying how the program is built" "1" "${lines}")
    string(REGEX MATCHALL "std-streams layout:[^\n]*" probed "${output}")
    expect("the layout lines of the user's configure (its probes run in the program's own build)" "" "${probed}")
endif()

if(row_STOPS)
    must_fail(build "${row_STOPS}" ${env} ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
    return()
endif()

set(reference ${REFERENCE})
if(row_REFERENCE)
    # This tree's own build with the row's compiler or target, as its preset builds it.
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/reference -G Ninja -D CMAKE_BUILD_TYPE=Release
        ${row_REFERENCE}
    )
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/reference)
    set(reference ${WORK_DIR}/reference/std-streams)
endif()

set(configs ${row_CONFIGS})
if(NOT configs)
    set(configs ".") # a single-config build's one pass
endif()
set(program ${program_dir}/std-streams)
foreach(config IN LISTS configs)
    string(REGEX REPLACE "^[.]$" "" config "${config}")
    set(build_config "")
    if(config)
        set(build_config --config ${config})
    endif()
    build(--target std-streams ${build_config})
    if(NOT layout AND output MATCHES "std-streams layout: ([^\n]*)")
        set(layout "${CMAKE_MATCH_1}")
    endif()
    if(NOT row_ROUTE STREQUAL "alone")
        # The program the user's target names, wherever that is.
        set(named ${WORK_DIR}/build/std-streams-${config}.path)
        if(NOT config)
            file(GLOB named ${WORK_DIR}/build/std-streams-*.path)
        endif()
        file(READ ${named} program)
        if(NOT EXISTS "${program}")
            message(FATAL_ERROR "the user's build names the program ${program}, which it does not build")
        endif()
    endif()
    if(row_GENERATOR MATCHES "Ninja")
        # Built again with nothing changed, the whole build does nothing.
        build(${build_config})
        string(STRIP "${output}" again)
        expect("the user's build run again with nothing changed" "ninja: no work to do." "${again}")
    endif()

    # The contract first: a wrong input fails here, with the driver's report.
    set(case "one file for both streams holds the cout line first")
    file(MAKE_DIRECTORY ${WORK_DIR}/run)
    execute_process(
        COMMAND ${DRIVER} ${program} "${case}" ${emulator} WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE status
        OUTPUT_VARIABLE report ERROR_VARIABLE report
    )
    message("${config} ${report}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the program of a user's build with ${ROW} ${config} breaks its contract")
    endif()
    file(GLOB left RELATIVE ${WORK_DIR}/run ${WORK_DIR}/run/*)
    expect("what a run leaves in its working folder" "" "${left}")

    if(row_SAME)
        file(SHA256 ${reference} ours)
        file(SHA256 ${program} theirs)
        expect("the program's SHA-256, against the suite's own program" "${ours}" "${theirs}")
    endif()
    file(STRINGS ${program} named REGEX "${WORK_DIR}")
    expect("the program's strings that name the user's build folder" "" "${named}")

    # Its image is what the layout line says, hardened as ours is.
    if(NOT row_CROSS AND NOT emulator)
        set(checks elf-layout elf-static elf-relro elf-stack elf-canary stripped)
        if(layout MATCHES "^static-pie")
            list(APPEND checks elf-pie)
        endif()
        file(GLOB_RECURSE objects ${program_dir}/CMakeFiles/std-streams.dir/*main.cpp.o)
        foreach(check IN LISTS checks)
            run(BOTH ${CMAKE_COMMAND} -D CHECK=${check} -D ELF=ON -D READELF=${READELF} -D NM=${NM} -D EXE=${program}
                "-D OBJECTS=${objects}" "-D LAYOUT=${layout}" -P
                ${CMAKE_CURRENT_LIST_DIR}/../image/image-contract.cmake
            )
            message("${output}")
        endforeach()
    endif()
endforeach()
if(said MATCHES "sharing only the C\\+\\+ compiler ([^,]+),")
    # The line names the compiler the program's own build used.
    set(named "${CMAKE_MATCH_1}")
    file(STRINGS ${program_dir}/CMakeCache.txt used REGEX "^CMAKE_CXX_COMPILER:[A-Z]+=")
    string(REGEX REPLACE "^[^=]*=" "" used "${used}")
    expect("the compiler the configure line names, against the one the program's build used" "${used}" "${named}")
endif()
if(row_ARGS MATCHES "STD_STREAMS_INSTALL=ON")
    # Installed, it is the same program, with the package that finds it.
    run(${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${WORK_DIR}/prefix)
    file(SHA256 ${WORK_DIR}/prefix/bin/std-streams installed)
    file(SHA256 ${program} built)
    expect("the installed program's SHA-256, against the one built" "${built}" "${installed}")
    foreach(file IN ITEMS std-streams-config.cmake std-streams-targets-release.cmake)
        if(NOT EXISTS ${WORK_DIR}/prefix/share/std-streams/${file})
            message(FATAL_ERROR "the install puts no share/std-streams/${file} in place")
        endif()
    endforeach()
endif()
if(emulator)
    # The consumer's own tests, the README's add_test form among them, run the
    # program through the emulator its toolchain file names.
    run(BOTH ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build --output-on-failure -j 2)
    message("${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
