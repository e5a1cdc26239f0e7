# Cross-builds for Linux on the processor of cmake/linux-processors.txt whose
# triplet names this file, with Debian's g++-riscv64-linux-gnu.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
