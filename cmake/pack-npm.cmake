# The npm package: one std-streams-<version>.tgz holding the release program
# for each Linux processor of linux-processors.txt with an npm platform, and
# for Windows x64, each built as a user builds it (cmake/release-builds.cmake
# builds them), in bin/<platform>/, where index.js looks for it. Run with -P,
# it packs:
#   cmake -D <PLATFORM>=<its program>... -D OUT=<.tgz> -D VERSION=... -D SOURCE_DIR=...
#         -D EPOCH=... -D TAR=<GNU tar> -D GZIP=... -P pack-npm.cmake
# where <PLATFORM> is the platform in capitals, - as _: LINUX_X64=, WIN32_X64=.
# The manifest gets its version, the project's, here: it has none of its own.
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
file(READ ${package}/package.json manifest)
string(FIND "${manifest}" "\n  \"name\": \"std-streams\",\n" at)
if(at EQUAL -1 OR manifest MATCHES "\"version\"" OR NOT VERSION)
    give_up(
        "packages/npm/package.json must name std-streams on its second line and give no version; VERSION=\"${VERSION}\""
    )
endif()
string(REPLACE "\n  \"name\": \"std-streams\",\n" "\n  \"name\": \"std-streams\",\n  \"version\": \"${VERSION}\",\n"
               manifest "${manifest}"
)
file(WRITE ${package}/package.json "${manifest}")
include(${CMAKE_CURRENT_LIST_DIR}/linux-processors.cmake)
set(platforms ${linux_processors_npm})
list(REMOVE_ITEM platforms -)
foreach(platform IN LISTS platforms ITEMS win32-x64)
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
            --mode=u=rwX,go=rX --directory=${stage} package COMMAND ${GZIP} -9n OUTPUT_FILE ${OUT} RESULTS_VARIABLE
                                                                                            results
)
if(NOT results STREQUAL "0;0")
    give_up("${TAR} and ${GZIP} ended ${results}")
endif()
file(REMOVE_RECURSE ${stage})
file(SHA256 ${OUT} sum)
get_filename_component(name ${OUT} NAME)
file(WRITE ${OUT}.sha256 "${sum}  ${name}\n")
