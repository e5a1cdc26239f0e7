# cmake -D SOURCE_DIR=... -D WORK_DIR=... -P version-names.cmake
# Every artefact's name follows cmake/version.txt: a copy of the tree given
# version/other-release.txt (2.3.4) builds and packs its archive, Debian
# package and wheel, and its release build packs the npm package and gathers
# the release, each named for 2.3.4 and none for the tree's own version. On
# x86-64 Linux, where the release is made.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(copy ${WORK_DIR}/std-streams)
file(COPY ${SOURCE_DIR}/ DESTINATION ${copy} PATTERN ".git" EXCLUDE PATTERN "build" EXCLUDE)
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/version/other-release.txt ${copy}/cmake/version.txt)

# The packages of a user's build, as `cpack` names them, and what they hold.
run(${CMAKE_COMMAND} -S ${copy} -B ${WORK_DIR}/build -G Ninja -D CMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${CMAKE_CPACK_COMMAND} --config ${WORK_DIR}/build/CPackConfig.cmake -B ${WORK_DIR}/packages)
file(GLOB names RELATIVE ${WORK_DIR}/packages ${WORK_DIR}/packages/*.*)
expect(
    "the packages of a build of release 2.3.4"
    "std-streams-2.3.4-linux-x86_64.tar.gz;std-streams-2.3.4-linux-x86_64.tar.gz.sha256;std-streams_2.3.4_amd64.deb;std-streams_2.3.4_amd64.deb.sha256;std_streams-2.3.4-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.musllinux_1_1_x86_64.whl;std_streams-2.3.4-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.musllinux_1_1_x86_64.whl.sha256"
    "${names}"
)
run(tar -tzf ${WORK_DIR}/packages/std-streams-2.3.4-linux-x86_64.tar.gz)
string(REGEX MATCHALL "[^\n]+" tops "${output}")
list(TRANSFORM tops REPLACE "/.*" "/")
list(REMOVE_DUPLICATES tops)
expect("the archive's top folder" "std-streams-2.3.4-linux-x86_64/" "${tops}")
run(dpkg-deb --field ${WORK_DIR}/packages/std-streams_2.3.4_amd64.deb Version)
expect("the Debian package's version" "2.3.4" "${output}")

# The release build: what it packs the npm package as and gathers the release
# into, read from its commands, and the npm package packed by its own
# command from stand-ins for the programs the sub-builds would make.
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${WORK_DIR}/release -G Ninja -D CMAKE_BUILD_TYPE=Release -D
            STD_STREAMS_RELEASE=ON OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status
)
if(out MATCHES "the release needs Debian's cross compilers: (apt-get install [^\n]*)")
    file(REMOVE_RECURSE ${WORK_DIR})
    message("skip - the npm package's and the release's names need the cross compilers (${CMAKE_MATCH_1})")
    return()
endif()
expect("the status of the release build's configure" 0 "${status}")
run(ninja -C ${WORK_DIR}/release -t commands release)
string(REGEX MATCH "[^\n]*pack-npm[.]cmake" pack "${output}")
string(REGEX MATCH "[^\n]*gather-release[.]cmake" gather "${output}")
string(REGEX MATCH " -D OUT=([^ ]*) " ignored "${gather}")
string(REPLACE "${WORK_DIR}/release/" "" folder "${CMAKE_MATCH_1}")
expect("the release folder of release 2.3.4" "std-streams-2.3.4" "${folder}")
string(REGEX MATCH " -D OUT=([^ ]*) " ignored "${pack}")
string(REPLACE "${WORK_DIR}/release/" "" tgz "${CMAKE_MATCH_1}")
expect("the npm package of release 2.3.4" "std-streams-2.3.4.tgz" "${tgz}")
# Each program is a platform in capitals (pack-npm.cmake): whatever the table holds.
string(REGEX MATCHALL " -D (LINUX|WIN32)_[A-Z0-9]+=[^ ]+" programs "${pack}")
foreach(program IN LISTS programs)
    string(REGEX REPLACE "^[^=]*=" "" program "${program}")
    file(WRITE ${program} "a stand-in for the program\n")
endforeach()
run(sh -c "${pack}")
run(tar -xOzf ${WORK_DIR}/release/std-streams-2.3.4.tgz package/package.json)
string(REGEX MATCHALL "\"version\": \"[^\"]*\"" versions "${output}")
expect("the npm package's version" "\"version\": \"2.3.4\"" "${versions}")
file(REMOVE_RECURSE ${WORK_DIR})
