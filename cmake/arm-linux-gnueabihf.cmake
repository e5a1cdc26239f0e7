# Cross-builds for Linux on the processor of cmake/linux-processors.txt whose
# triplet names this file, with Debian's g++-arm-linux-gnueabihf.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
