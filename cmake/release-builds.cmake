# The programs of every target the README names, each built and packed by a
# sub-build as a user builds and packs it, and the npm package of those with
# an npm platform. STD_STREAMS_NPM builds those and the npm package;
# STD_STREAMS_RELEASE builds every target, packs each, and gathers every
# artefact into std-streams-<version>/ with one SHA256SUMS
# (cmake/gather-release.cmake).
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    message(FATAL_ERROR "std-streams: the release and the npm package are made on x86-64 Linux, "
                        "with Debian's cross compilers; this build is for ${STD_STREAMS_PLATFORM}"
    )
endif()
find_program(NPM_TAR NAMES gtar tar REQUIRED)
find_program(NPM_GZIP gzip REQUIRED)
include(ExternalProject)

# Each target: its name in the release, its toolchain file, its name in the
# npm package. The Linux ones are the rows of linux-processors.txt, each
# cross-built with Debian's g++-<triplet> but this machine's; the npm package
# has those with an npm platform.
include(${CMAKE_CURRENT_LIST_DIR}/linux-processors.cmake)
set(targets "")
foreach(linux_processor linux_triplet linux_qemu npm_name IN ZIP_LISTS linux_processors_processor
                        linux_processors_triplet linux_processors_qemu linux_processors_npm
)
    set(toolchain -)
    if(NOT linux_qemu STREQUAL "-")
        set(toolchain ${linux_triplet})
        set(compiler_${linux_triplet} ${linux_triplet}-g++ g++-${linux_triplet})
    endif()
    if(STD_STREAMS_RELEASE OR NOT npm_name STREQUAL "-")
        list(APPEND targets linux-${linux_processor} ${toolchain} ${npm_name})
    endif()
endforeach()
list(APPEND targets windows-x86_64 mingw-w64-x86_64 win32-x64)

# The cross compilers, named before anything is built, with their Debian packages.
set(compiler_mingw-w64-x86_64 x86_64-w64-mingw32-g++-win32 g++-mingw-w64-x86-64-win32)
set(missing "")
foreach(toolchain IN LISTS targets)
    if(DEFINED compiler_${toolchain})
        list(GET compiler_${toolchain} 0 compiler)
        list(GET compiler_${toolchain} 1 package)
        find_program(found_${compiler} ${compiler} NO_CACHE)
        if(NOT found_${compiler})
            list(APPEND missing ${package})
        endif()
    endif()
endforeach()
if(missing)
    list(JOIN missing " " missing)
    message(FATAL_ERROR "std-streams: the release needs Debian's cross compilers: apt-get install ${missing}")
endif()
# A build that fails leaves no release folder of an earlier one behind.
set(release ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION})
set(forget "")
if(STD_STREAMS_RELEASE)
    add_custom_target(forget-release COMMAND ${CMAKE_COMMAND} -E rm -rf ${release} VERBATIM)
    set(forget DEPENDS forget-release)
endif()
set(builds "")
set(npm_programs "")
set(packages "")
while(targets)
    list(POP_FRONT targets name toolchain npm_name)
    set(program ${PROJECT_BINARY_DIR}/${name}/std-streams)
    if(name MATCHES "^windows")
        string(APPEND program .exe)
    endif()
    set(toolchain_arg "")
    if(NOT toolchain STREQUAL "-")
        set(toolchain_arg -D CMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}.cmake)
    endif()
    # What `cmake --preset default` builds for that target, and what `cpack` packs of it.
    set(build ${CMAKE_COMMAND} --build <BINARY_DIR> --target std-streams)
    if(STD_STREAMS_RELEASE)
        set(build ${CMAKE_COMMAND} --build <BINARY_DIR> COMMAND ${CMAKE_CPACK_COMMAND} --config
                  <BINARY_DIR>/CPackConfig.cmake -B <BINARY_DIR>/packages
        )
        list(APPEND packages ${PROJECT_BINARY_DIR}/${name}/packages)
    endif()
    ExternalProject_Add(
        std-streams-${name} SOURCE_DIR ${PROJECT_SOURCE_DIR} BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
        CMAKE_ARGS -D CMAKE_BUILD_TYPE=Release ${toolchain_arg} BUILD_COMMAND ${build} BUILD_BYPRODUCTS ${program}
        INSTALL_COMMAND "" BUILD_ALWAYS ON ${forget}
    )
    list(APPEND builds std-streams-${name})
    if(NOT npm_name STREQUAL "-")
        string(TOUPPER ${npm_name} variable)
        string(REPLACE "-" "_" variable ${variable})
        list(APPEND npm_programs -D ${variable}=${program})
    endif()
endwhile()

set(tgz ${PROJECT_BINARY_DIR}/std-streams-${PROJECT_VERSION}.tgz)
file(GLOB_RECURSE sources ${PROJECT_SOURCE_DIR}/packages/npm/*)
add_custom_command(
    OUTPUT ${tgz}
    COMMAND ${CMAKE_COMMAND} ${npm_programs} -D OUT=${tgz} -D VERSION=${PROJECT_VERSION} -D
            SOURCE_DIR=${PROJECT_SOURCE_DIR} -D EPOCH=${STD_STREAMS_EPOCH} -D TAR=${NPM_TAR} -D GZIP=${NPM_GZIP} -P
            ${CMAKE_CURRENT_LIST_DIR}/pack-npm.cmake
    DEPENDS ${builds} ${sources} ${CMAKE_CURRENT_LIST_DIR}/pack-npm.cmake
    COMMENT "Packing std-streams-${PROJECT_VERSION}.tgz"
)
add_custom_target(npm-package ALL DEPENDS ${tgz})

if(STD_STREAMS_RELEASE)
    list(JOIN packages "," from)
    add_custom_target(
        release ALL COMMAND ${CMAKE_COMMAND} -D OUT=${release} -D FROM=${from} -D NPM=${tgz} -P
                            ${CMAKE_CURRENT_LIST_DIR}/gather-release.cmake DEPENDS ${builds} npm-package
        COMMENT "Gathering the release into ${release}" VERBATIM
    )
endif()
