# Read by cpack once for each package it makes. Every time in a package is
# the build's fixed time, unless the packer sets SOURCE_DATE_EPOCH itself.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_STD_STREAMS_EPOCH})
endif()
# Debian's synopsis is a short phrase of its own.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "child process with known output, timing and exit status")
endif()
