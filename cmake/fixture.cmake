# std-streams is a fixture, not the code under test: in another project's
# build, or in a configure of this tree with a user's switches, it comes out
# as a plain configure of this tree builds it.
#
# The sanitizers', coverage's and profiling's switches, link-time
# optimisation and -Werror of the build around it are meant for the code
# under test. A static program cannot carry the sanitizers' runtimes (it dies
# at start), lld cannot read GCC's LTO objects, and an instrumented program
# adds its own reports to its standard error; a user's build never fails on
# a warning of ours. The linker and the static form are the layout's choice.
# So this folder sets them aside wherever they come from: the flags variables of every configuration, the
# folder's compile and link options and libraries inherited from the parent,
# and the switches that turn them on for every target. A parent with no build
# type gets the Release build. One line says what was set aside.
# STD_STREAMS_KEEP_INSTRUMENTATION=ON keeps all but the layout's, as the
# developers' sanitizer build does.
option(STD_STREAMS_KEEP_INSTRUMENTATION "Build std-streams with the instrumenting switches of its build" OFF)

set(aside "")
set(switch "")
if(NOT STD_STREAMS_KEEP_INSTRUMENTATION)
    set(switch "|-fsanitize[^ \t]*|-fno-sanitize[^ \t]*|--coverage|-ftest-coverage|-fprofile-[^ \t]*")
    string(APPEND switch "|-fcoverage-[^ \t]*|-pg|-finstrument-functions[^ \t]*|-fxray-[^ \t]*")
    string(APPEND switch "|-flto[^ \t]*|-fno-lto|-Werror[^ \t]*")
elseif(STD_STREAMS_STATIC_RUNTIME AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*(address|thread|memory|leak)")
    message(WARNING "std-streams: the sanitizers' runtimes need a program that is not static; "
                    "set STD_STREAMS_STATIC_RUNTIME=OFF"
    )
endif()
# The static layout chooses its form and its linker by probing
# (cmake/linux-layout.cmake), and its line says what it chose.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND STD_STREAMS_STATIC_RUNTIME)
    string(APPEND switch "|-fuse-ld=[^ \t]*|-static|-static-pie|-pie|-no-pie")
endif()
string(REGEX REPLACE "^[|]" "" switch "${switch}")
set(runtime "^(-l)?(asan|hwasan|tsan|ubsan|lsan|msan|gcov|clang_rt[.].*)$")

set(configs Debug Release RelWithDebInfo MinSizeRel ${CMAKE_CONFIGURATION_TYPES} ${CMAKE_BUILD_TYPE})
list(TRANSFORM configs TOUPPER)
list(REMOVE_DUPLICATES configs)
list(TRANSFORM configs PREPEND _)
list(PREPEND configs "")
if(switch)
    foreach(kind IN ITEMS CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)
        foreach(config IN LISTS configs)
            set(variable ${kind}${config})
            # Each word stands between spaces of its own, so that one match
            # never takes the space the next one needs.
            string(REGEX REPLACE "[ \t]+" "  " words " ${${variable}} ")
            string(REGEX MATCHALL " (${switch}) " found "${words}")
            if(found)
                string(REGEX REPLACE " (${switch}) " "" words "${words}")
                string(REGEX REPLACE " +" " " words "${words}")
                string(STRIP "${words}" ${variable})
                string(REGEX REPLACE "[ ;]+" " " found "${found}")
                string(STRIP "${found}" found)
                list(APPEND aside "${found} (${variable})")
            endif()
        endforeach()
    endforeach()
    foreach(property IN ITEMS COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES)
        get_property(items DIRECTORY PROPERTY ${property})
        set(kept "")
        foreach(item IN LISTS items)
            if(" ${item} " MATCHES "[ \t:>](${switch})[ \t>]"
               OR (NOT STD_STREAMS_KEEP_INSTRUMENTATION AND item MATCHES "${runtime}")
            )
                list(APPEND aside "${item} (${property})")
            else()
                list(APPEND kept "${item}")
            endif()
        endforeach()
        set_property(DIRECTORY PROPERTY ${property} "${kept}")
    endforeach()
endif()
if(NOT STD_STREAMS_KEEP_INSTRUMENTATION)
    foreach(config IN LISTS configs)
        set(variable CMAKE_INTERPROCEDURAL_OPTIMIZATION${config})
        if(${variable})
            list(APPEND aside "${variable}")
            set(${variable} OFF)
        endif()
    endforeach()
endif()

if(NOT PROJECT_IS_TOP_LEVEL)
    if(CMAKE_COMPILE_WARNING_AS_ERROR)
        list(APPEND aside "CMAKE_COMPILE_WARNING_AS_ERROR")
        set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    endif()
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(NOT multi_config AND NOT CMAKE_BUILD_TYPE)
        list(APPEND aside "no build type (built as Release)")
        set(CMAKE_BUILD_TYPE Release)
    endif()
endif()
if(DEFINED CMAKE_CXX_STANDARD AND NOT CMAKE_CXX_STANDARD STREQUAL "17")
    list(APPEND aside "CMAKE_CXX_STANDARD=${CMAKE_CXX_STANDARD} (built as C++17)")
endif()

if(aside)
    list(JOIN aside ", " aside)
    message(STATUS "std-streams sets aside, as a fixture: ${aside}")
endif()
