# Cross-builds for Linux on the processor of cmake/linux-processors.txt whose
# triplet names this file, with Debian's g++-i686-linux-gnu.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
