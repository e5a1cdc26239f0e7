# What the toolchain files for Debian's Linux cross compilers share: each
# sets CMAKE_SYSTEM_PROCESSOR, `triplet` and `qemu` (qemu-user's name for
# the processor) and includes this. The results run under qemu-user, with no
# binfmt registration needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

string(TOUPPER ${qemu} qemu_variable)
string(REPLACE "-" "_" qemu_variable ${qemu_variable})
find_program(${qemu_variable} ${qemu})
if(${qemu_variable})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${${qemu_variable}} -L /usr/${triplet})
endif()
