# The npm package: one std-streams-<version>.tgz holding the release program
# for Linux x64, Linux arm64 and Windows x64, each built as a user builds it.
# Included by the build, it builds the three and packs them; run with -P, it packs:
#   cmake -D LINUX_X64=... -D LINUX_ARM64=... -D WIN32_X64=... -D OUT=<.tgz>
#         -D SOURCE_DIR=... -D EPOCH=... -D TAR=<GNU tar> -D GZIP=... -P npm.cmake
if(NOT CMAKE_SCRIPT_MODE_FILE)
    file(READ ${PROJECT_SOURCE_DIR}/packages/npm/package.json manifest)
    string(JSON npm_version GET "${manifest}" version)
    if(NOT npm_version STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "packages/npm/package.json has version ${npm_version}, the project ${PROJECT_VERSION}")
    endif()
    find_program(NPM_TAR NAMES gtar tar REQUIRED)
    find_program(NPM_GZIP gzip REQUIRED)
    include(ExternalProject)
    set(programs "")
    foreach(platform IN ITEMS "linux-x64;" "linux-arm64;aarch64-linux-gnu.cmake" "win32-x64;mingw-w64-x86_64.cmake")
        list(GET platform 0 name)
        list(GET platform 1 toolchain)
        set(program ${PROJECT_BINARY_DIR}/${name}/std-streams)
        set(toolchain_arg "")
        if(toolchain)
            set(toolchain_arg -D CMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain})
        endif()
        if(name STREQUAL "win32-x64")
            string(APPEND program .exe)
        endif()
        # What `cmake --preset default` builds, for each platform.
        ExternalProject_Add(
            std-streams-${name}
            SOURCE_DIR ${PROJECT_SOURCE_DIR}
            BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
            CMAKE_ARGS -D CMAKE_BUILD_TYPE=Release ${toolchain_arg}
            BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target std-streams
            BUILD_BYPRODUCTS ${program}
            INSTALL_COMMAND ""
            BUILD_ALWAYS ON
        )
        string(TOUPPER ${name} variable)
        string(REPLACE "-" "_" variable ${variable})
        list(APPEND programs -D ${variable}=${program})
    endforeach()
    set(tgz ${PROJECT_BINARY_DIR}/std-streams-${PROJECT_VERSION}.tgz)
    file(GLOB_RECURSE sources ${PROJECT_SOURCE_DIR}/packages/npm/*)
    add_custom_command(
        OUTPUT ${tgz}
        COMMAND ${CMAKE_COMMAND} ${programs} -D OUT=${tgz} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D EPOCH=${STD_STREAMS_EPOCH}
                -D TAR=${NPM_TAR} -D GZIP=${NPM_GZIP} -P ${CMAKE_CURRENT_LIST_FILE}
        DEPENDS std-streams-linux-x64 std-streams-linux-arm64 std-streams-win32-x64 ${sources} ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Packing std-streams-${PROJECT_VERSION}.tgz"
    )
    add_custom_target(npm-package ALL DEPENDS ${tgz})
    return()
endif()

# Packing: the package's folder staged with fixed modes, then packed in name
# order, owned by 0/0, every time EPOCH; a step that fails leaves no package.
get_filename_component(work ${OUT} DIRECTORY)
set(stage ${work}/npm-stage)
function(give_up why)
    file(REMOVE_RECURSE ${stage})
    file(REMOVE ${OUT} ${OUT}.sha256)
    message(FATAL_ERROR "std-streams: cannot pack ${OUT}: ${why}")
endfunction()
file(REMOVE_RECURSE ${stage})
file(REMOVE ${OUT} ${OUT}.sha256)
set(package ${stage}/package)
file(COPY ${SOURCE_DIR}/packages/npm/ ${SOURCE_DIR}/LICENSE DESTINATION ${package}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
)
foreach(platform IN ITEMS linux-x64 linux-arm64 win32-x64)
    string(TOUPPER ${platform} variable)
    string(REPLACE "-" "_" variable ${variable})
    set(program "${${variable}}")
    if(NOT EXISTS "${program}")
        give_up("no program for ${platform}: \"${program}\"")
    endif()
    set(name std-streams)
    if(platform STREQUAL "win32-x64")
        set(name std-streams.exe)
    endif()
    file(MAKE_DIRECTORY ${package}/bin/${platform})
    file(COPY_FILE ${program} ${package}/bin/${platform}/${name})
    file(CHMOD ${package}/bin/${platform}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    )
endforeach()
execute_process(
    COMMAND ${TAR} --create --format=ustar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@${EPOCH}
            --mode=u=rwX,go=rX --directory=${stage} package
    COMMAND ${GZIP} -9n
    OUTPUT_FILE ${OUT}
    RESULTS_VARIABLE results
)
if(NOT results STREQUAL "0;0")
    give_up("${TAR} and ${GZIP} ended ${results}")
endif()
file(REMOVE_RECURSE ${stage})
file(SHA256 ${OUT} sum)
get_filename_component(name ${OUT} NAME)
file(WRITE ${OUT}.sha256 "${sum}  ${name}\n")
