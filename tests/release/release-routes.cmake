# The routes by which another project takes std-streams in: installed and found,
# added as a folder, fetched, and the unpacked archives alone.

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
    # The placeholders are never reached: the local copy stands in for them, as
    # the README tells users who want to download nothing.
    consume(consumer -D STD_STREAMS_FETCH=ON -D FETCHCONTENT_SOURCE_DIR_STD-STREAMS=${SOURCE_DIR} -D
            FETCHCONTENT_FULLY_DISCONNECTED=ON -D CMAKE_BUILD_TYPE=Release
    )
endfunction()

# ARCHIVE: the .tar.gz's name. Unpacked, the archive's own folder, named for
# its system and processor, serves another project as an installed prefix does.
function(check_linux_archive)
    pack()
    file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
    run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/${ARCHIVE})
    file(GLOB top RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
    string(REGEX REPLACE "[.]tar[.]gz$" "" expected "${ARCHIVE}")
    expect("the archive's one top folder" "${expected}" "${top}")
    consume(consumer -D CMAKE_PREFIX_PATH=${WORK_DIR}/unpacked/${top})
    file(REMOVE_RECURSE ${WORK_DIR})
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
    file(COPY ${SOURCE_DIR}/tests/consumers/consumer ${SOURCE_DIR}/examples/cmake DESTINATION ${WORK_DIR}/users)
    set(consumer ${WORK_DIR}/users/consumer)
    set(consumer_tests 2)
    set(generator -G Ninja)
    foreach(route IN ITEMS CMAKE_PREFIX_PATH CMAKE_FIND_ROOT_PATH)
        consume(${route} -D CMAKE_TOOLCHAIN_FILE=${unpacked}/share/std-streams/mingw-w64-x86_64.cmake -D
                ${route}=${unpacked}
        )
    endforeach()
    file(
        WRITE ${WORK_DIR}/users/toolchain.cmake
        "set(CMAKE_SYSTEM_NAME Windows)\n" "set(CMAKE_SYSTEM_PROCESSOR x86_64)\n"
        "set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)\n" "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n"
        "set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})\n"
    )
    set(consumer ${WORK_DIR}/users/cmake)
    set(consumer_tests 3)
    consume(std-streams_DIR -D CMAKE_TOOLCHAIN_FILE=${WORK_DIR}/users/toolchain.cmake -D
            std-streams_DIR=${unpacked}/share/std-streams
    )
endfunction()

# PLATFORMS: systems and processors, "System processor" comma-separated, each
# another project may build for. The installed package refuses every one but
# its own, naming what it is built for and what the project builds for.
function(check_other_platforms)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
    string(REPLACE "," ";" platforms "${PLATFORMS}")
    set(refused 0)
    foreach(platform IN LISTS platforms)
        if(platform STREQUAL "${TARGET_SYSTEM} ${TARGET_PROCESSOR}")
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "${platform}" folder)
        string(REPLACE " " ";" parts "${platform}")
        list(GET parts 0 system)
        list(GET parts 1 processor)
        file(WRITE ${WORK_DIR}/${folder}.cmake
             "set(CMAKE_SYSTEM_NAME ${system})\nset(CMAKE_SYSTEM_PROCESSOR ${processor})\n"
        )
        execute_process(
            COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumers/consumer -B ${WORK_DIR}/${folder} -G Ninja -D
                    CMAKE_TOOLCHAIN_FILE=${WORK_DIR}/${folder}.cmake -D CMAKE_PREFIX_PATH=${WORK_DIR}/prefix
            RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out
        )
        string(REGEX REPLACE "\n +" " " out "${out}") # CMake wraps its messages
        set(says
            "this std-streams is built for ${TARGET_SYSTEM} ${TARGET_PROCESSOR}, and this project builds for ${platform}"
        )
        string(FIND "${out}" "${says}" at)
        if(NOT failed OR at EQUAL -1)
            expect("configuring a project for ${platform} against the package, and what it says" "fails: ${says}"
                   "${failed}: ${out}"
            )
        endif()
        math(EXPR refused "${refused} + 1")
    endforeach()
    if(refused EQUAL 0)
        expect("the platforms refused" "at least one" "none")
    endif()
endfunction()
