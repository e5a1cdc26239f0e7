# `cpack` makes std-streams-<version>-<system>-<processor>.tar.gz, its Python
# wheel and the Debian package std-streams_<version>_<arch>.deb, or
# std-streams-<version>-windows-x86_64.zip from the Windows build, out of what
# the install rules put in place, each with a SHA-256 file beside it.
include(GNUInstallDirs)
find_program(GZIP gzip)

# Each archive and its top folder name the system and the processor, so that
# every target's release can sit in one folder.
string(TOLOWER "${CMAKE_SYSTEM_NAME}" STD_STREAMS_PLATFORM)
set(processor ${CMAKE_SYSTEM_PROCESSOR})
if(processor MATCHES "^(AMD64|amd64|x64)$")
    set(processor x86_64)
elseif(processor MATCHES "^(arm64|ARM64)$")
    set(processor aarch64)
elseif(processor MATCHES "^(i[3-6]86|x86)$")
    set(processor i686)
endif()
string(APPEND STD_STREAMS_PLATFORM -${processor})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${STD_STREAMS_PLATFORM})

set(CPACK_PACKAGE_VENDOR "The std-streams developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
    find_program(DPKG_DEB dpkg-deb)
    set(STD_STREAMS_DEB OFF)
    if(DPKG_DEB AND GZIP)
        list(APPEND CPACK_GENERATOR DEB)
        set(STD_STREAMS_DEB ON)
    endif()
endif()
set(CPACK_SOURCE_GENERATOR "")

# The tools that pack every archive again the same way for any packer.
if(WIN32)
    find_program(STRIP_NONDETERMINISM strip-nondeterminism)
    set(CPACK_STD_STREAMS_STRIP_NONDETERMINISM ${STRIP_NONDETERMINISM})
    set(normaliser "strip-nondeterminism")
    set(normalising ${CPACK_STD_STREAMS_STRIP_NONDETERMINISM})
    # A .zip's times are local, and a .zip is listed in the file system's order.
    set(recorded "the .zip records the packer's user, time zone and file order")
else()
    # GNU tar sorts by name from 1.28 on.
    find_program(GNU_TAR NAMES gtar tar)
    set(tar_version "")
    if(GNU_TAR)
        execute_process(COMMAND ${GNU_TAR} --sort=name --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
    endif()
    if(tar_version MATCHES "GNU tar" AND GZIP)
        set(CPACK_STD_STREAMS_TAR ${GNU_TAR})
    endif()
    set(normaliser "GNU tar 1.28 or newer and gzip")
    set(normalising ${CPACK_STD_STREAMS_TAR})
    # A .tar.gz's times are UTC; its owners and its order come from the file system.
    set(recorded "the .tar.gz records the packer's user and file order")
endif()
if(normalising)
    message(STATUS "std-streams packages: the same bytes for any packer, packed again with ${normaliser}")
else()
    message(STATUS "std-streams packages: ${recorded} (no ${normaliser})")
endif()

# The Debian package. Its maintainer is a setting, for whoever packs it.
set(STD_STREAMS_MAINTAINER "The std-streams developers <std-streams@example.org>"
    CACHE STRING "Maintainer of the Debian package"
)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STD_STREAMS_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The target's Debian architecture, as dpkg-architecture names the triplet
# the compiler builds for; where dpkg's tools are missing, there is no
# Debian package.
find_program(DPKG_ARCHITECTURE dpkg-architecture)
set(STD_STREAMS_DEB_ARCH "")
if(STD_STREAMS_DEB AND DPKG_ARCHITECTURE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(
        COMMAND ${DPKG_ARCHITECTURE} -t ${triplet} -qDEB_HOST_ARCH OUTPUT_VARIABLE STD_STREAMS_DEB_ARCH
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    )
endif()
if(STD_STREAMS_DEB AND STD_STREAMS_DEB_ARCH STREQUAL "")
    list(REMOVE_ITEM CPACK_GENERATOR DEB)
    set(STD_STREAMS_DEB OFF)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${STD_STREAMS_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "std-streams writes std::cout and a line end to standard output, then
std::cerr and a line end to standard error, flushing each at once, sleeps
for five seconds and exits with status 0. It ignores its arguments and reads
nothing. It serves as the child in tests of programs that start other
programs: stream capture, ordering, pipes, time-outs and exit codes."
)
set(CPACK_STD_STREAMS_PLAIN_STATIC OFF)
set(CPACK_STD_STREAMS_STATIC_PIE OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND STD_STREAMS_STATIC_RUNTIME)
    if(STD_STREAMS_STATIC_PIE)
        set(CPACK_STD_STREAMS_STATIC_PIE ON)
    else()
        set(CPACK_STD_STREAMS_PLAIN_STATIC ON)
    endif()
endif()
set(CPACK_STD_STREAMS_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_STD_STREAMS_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_STD_STREAMS_GZIP ${GZIP})
set(CPACK_STD_STREAMS_DPKG_DEB ${DPKG_DEB})

# At cpack time: the fixed time, and the Debian package's own papers.
set(CPACK_STD_STREAMS_EPOCH ${STD_STREAMS_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/before-packing.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/after-packing.cmake)

# The Python wheel of the program the archive holds, made by Debian's Python,
# for the platforms that its tags can name.
find_program(STD_STREAMS_PYTHON python3 HINTS /usr/bin)
# Every Linux processor of cmake/linux-processors.txt has one, and so does Windows.
include(${CMAKE_CURRENT_LIST_DIR}/linux-processors.cmake)
set(wheel_platforms ${linux_processors_processor})
list(TRANSFORM wheel_platforms PREPEND linux-)
list(APPEND wheel_platforms windows-x86_64)
# The checks of the wheel belong to the platforms that have one.
set(STD_STREAMS_WHEEL OFF)
if(STD_STREAMS_PLATFORM IN_LIST wheel_platforms)
    set(STD_STREAMS_WHEEL ON)
endif()
if(NOT STD_STREAMS_WHEEL)
    message(STATUS "std-streams packages: no Python wheel for ${STD_STREAMS_PLATFORM}")
elseif(STD_STREAMS_PYTHON)
    set(CPACK_STD_STREAMS_PYTHON ${STD_STREAMS_PYTHON})
    set(CPACK_STD_STREAMS_WHEEL ${PROJECT_SOURCE_DIR}/packages/python/pack.py)
    set(CPACK_STD_STREAMS_PROGRAM ${CMAKE_INSTALL_BINDIR}/std-streams${CMAKE_EXECUTABLE_SUFFIX})
    list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-wheel.cmake)
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-wheel.cmake)
else()
    message(STATUS "std-streams packages: no Python wheel (no python3)")
endif()
include(CPack)

# The npm package, from its programs built as sub-builds (the npm preset), and the whole release, every target built and packed (the release preset).
option(STD_STREAMS_NPM "Build the programs of the npm package and pack it" OFF)
option(STD_STREAMS_RELEASE "Build and pack every target, and gather the release into one folder" OFF)
if(STD_STREAMS_NPM OR STD_STREAMS_RELEASE)
    include(${CMAKE_CURRENT_LIST_DIR}/release-builds.cmake)
endif()
