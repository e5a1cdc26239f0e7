# The developers' suite for one Linux processor of linux-processors.txt, the
# row STD_STREAMS_PROCESSOR names by its name column: this reads that row's
# triplet and its toolchain file, so that a row gives its suite.
if(NOT STD_STREAMS_PROCESSOR)
    set(STD_STREAMS_PROCESSOR "$ENV{STD_STREAMS_PROCESSOR}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STD_STREAMS_PROCESSOR)
include(${CMAKE_CURRENT_LIST_DIR}/linux-processors.cmake)
set(emulated "")
foreach(name qemu IN ZIP_LISTS linux_processors_name linux_processors_qemu)
    if(NOT qemu STREQUAL "-")
        list(APPEND emulated ${name})
    endif()
endforeach()
list(FIND emulated "${STD_STREAMS_PROCESSOR}" at)
if(at EQUAL -1)
    string(REPLACE ";" ", " emulated "${emulated}")
    message(FATAL_ERROR "STD_STREAMS_PROCESSOR is \"${STD_STREAMS_PROCESSOR}\": it must name a row of "
                        "cmake/linux-processors.txt that runs under qemu-user: ${emulated}"
    )
endif()
list(FIND linux_processors_name "${STD_STREAMS_PROCESSOR}" row)
list(GET linux_processors_triplet ${row} triplet)
include(${CMAKE_CURRENT_LIST_DIR}/${triplet}.cmake)
