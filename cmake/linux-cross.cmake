# What the toolchain files for Debian's Linux cross compilers share: each is
# named for its triplet and includes this, which reads the processor and
# qemu-user's program for it from that row of cmake/linux-processors.txt.
# The results run under qemu-user, with no binfmt registration needed.
get_filename_component(triplet ${CMAKE_PARENT_LIST_FILE} NAME_WE)
include(${CMAKE_CURRENT_LIST_DIR}/linux-processors.cmake)
list(FIND linux_processors_triplet ${triplet} row)
if(row LESS 0)
    message(FATAL_ERROR "cmake/linux-processors.txt has no row for the triplet ${triplet}")
endif()
list(GET linux_processors_processor ${row} CMAKE_SYSTEM_PROCESSOR)
list(GET linux_processors_qemu ${row} qemu)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(STD_STREAMS_QEMU ${qemu})
if(STD_STREAMS_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${STD_STREAMS_QEMU} -L /usr/${triplet})
endif()
