# In another project's build (FetchContent, add_subdirectory) the program is
# this tree configured and built by itself, at that build's build time, as
# `cmake --preset default` builds it: that build's flags, folder options,
# interface libraries, checkers, linker, build type and toolchain file are
# meant for its code under test and come by more routes than a list can name,
# so none of them reaches the program. Its build is handed only what chooses
# the compiler and the target, as this build's configure resolved them, and
# the program it makes is checked to be for this build's target. The design
# and its reasons: doc/design.md, "Built apart".
include(ExternalProject)

# The program's name is taken here, before anything of its build exists.
foreach(name IN ITEMS std-streams std-streams::std-streams)
    if(TARGET ${name})
        message(FATAL_ERROR "std-streams: this build already has a target named ${name}, the name std-streams "
                            "gives the program it builds: rename that target, or take std-streams in before it"
        )
    endif()
endforeach()

# The compiler as this build runs it: CMAKE_CXX_COMPILER where C++ is
# enabled, with the words CMake split off it from CXX; else CXX itself. The
# words before the first switch are a launcher and the compiler (`ccache
# g++`); the switches are this build's flags (`g++ -O2`) and stay here.
get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
if(CXX IN_LIST languages)
    separate_arguments(words NATIVE_COMMAND "${CMAKE_CXX_COMPILER_ARG1}")
    list(PREPEND words "${CMAKE_CXX_COMPILER}")
elseif(CMAKE_CXX_COMPILER)
    set(words ${CMAKE_CXX_COMPILER})
else()
    separate_arguments(words NATIVE_COMMAND "$ENV{CXX}")
endif()
set(commands "")
foreach(word IN LISTS words)
    if(word MATCHES "^-")
        break()
    endif()
    unset(found)
    find_program(found "${word}" NO_CACHE)
    if(NOT found)
        message(FATAL_ERROR "std-streams: no program ${word} to build std-streams with, where this build's C++ "
                            "compiler names it (\"${words}\"): give CMAKE_CXX_COMPILER or CXX as a path"
        )
    endif()
    list(APPEND commands "${found}")
endforeach()
set(launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
    set(launcher $ENV{CMAKE_CXX_COMPILER_LAUNCHER})
endif()
set(compiler "")
if(commands)
    list(POP_BACK commands compiler)
    list(APPEND launcher ${commands})
endif()
set(target ${CMAKE_CXX_COMPILER_TARGET})
if(NOT target AND NOT CXX IN_LIST languages)
    set(target ${CMAKE_C_COMPILER_TARGET})
endif()

# The program's initial cache, a setting a line, and the configure line's words for it.
set(cache "set(CMAKE_BUILD_TYPE Release CACHE STRING \"\" FORCE)\n")
set(shared "")
macro(share variable value words)
    if(NOT "${value}" STREQUAL "")
        string(APPEND cache "set(${variable} [==[${value}]==] CACHE STRING \"\")\n")
        list(APPEND shared "${words}")
    endif()
endmacro()
share(CMAKE_CXX_COMPILER "${compiler}" "the C++ compiler ${compiler}")
string(REPLACE ";" " " words "${launcher}")
share(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}" "the launcher ${words}")
share(CMAKE_CXX_COMPILER_TARGET "${target}" "the compiler target ${target}")
share(CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN "${CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN}"
      "the compiler's toolchain ${CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN}"
)
share(CMAKE_SYSROOT "${CMAKE_SYSROOT}" "the sysroot ${CMAKE_SYSROOT}")
# Given when cross-building only: a system name given makes a build cross.
if(CMAKE_CROSSCOMPILING)
    share(CMAKE_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}" "the system ${CMAKE_SYSTEM_NAME}")
    share(CMAKE_SYSTEM_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}" "the processor ${CMAKE_SYSTEM_PROCESSOR}")
endif()
string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
share(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" "the emulator ${emulator}")
if(NOT compiler)
    list(PREPEND shared "no compiler (its build finds the one a build of this tree alone would)")
endif()
list(JOIN shared ", " shared)
# Written only when it changes, so that a build with nothing changed does no work.
set(cache_file ${PROJECT_BINARY_DIR}/program-cache.cmake)
file(CONFIGURE OUTPUT ${cache_file} CONTENT "${cache}" @ONLY)

# What this build's own compiler made when CMake identified it shows this
# build's target; a build with no compiler targets this machine, as cmake does.
set(target_file "")
foreach(language IN ITEMS CXX C)
    if(language IN_LIST languages AND NOT target_file)
        file(
            GLOB target_file
            LIST_DIRECTORIES OFF
            ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CompilerId${language}/*.out
            ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CompilerId${language}/*.exe
            ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CompilerId${language}/*.o
            ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CompilerId${language}/*.obj
        )
    endif()
endforeach()
if(target_file)
    list(GET target_file 0 target_file)
elseif(NOT CMAKE_CROSSCOMPILING)
    set(target_file ${CMAKE_COMMAND})
endif()

# One program for every configuration: a multi-config Ninja build gets a
# plain Ninja one; other multi-config generators build their Release.
set(generator ${CMAKE_GENERATOR})
if(generator STREQUAL "Ninja Multi-Config")
    set(generator Ninja)
endif()
set(generator_args -G ${generator})
if(generator MATCHES "Ninja|Makefiles")
    list(APPEND generator_args -D CMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM})
endif()
if(CMAKE_GENERATOR_PLATFORM)
    list(APPEND generator_args -A ${CMAKE_GENERATOR_PLATFORM})
endif()
if(CMAKE_GENERATOR_TOOLSET)
    list(APPEND generator_args -T ${CMAKE_GENERATOR_TOOLSET})
endif()
# Named as the target system names its programs, whatever suffix this build sets for its own.
set(program_dir ${PROJECT_BINARY_DIR}/program)
set(suffix "")
if(CMAKE_SYSTEM_NAME MATCHES "^(Windows|CYGWIN|MSYS)")
    set(suffix .exe)
endif()
set(program ${program_dir}/std-streams${suffix})
if(generator MATCHES "Visual Studio|Xcode")
    set(program ${program_dir}/Release/std-streams${suffix})
endif()

ExternalProject_Add(
    std-streams
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${program_dir}
    PREFIX ${PROJECT_BINARY_DIR}/program-steps
    # Afresh whenever what it shares changes, with nothing CMake would read
    # from the environment at a first configure.
    CONFIGURE_COMMAND
        ${CMAKE_COMMAND} -E env --unset=CXX --unset=CXXFLAGS --unset=LDFLAGS --unset=CMAKE_BUILD_TYPE
        --unset=CMAKE_TOOLCHAIN_FILE --unset=CMAKE_CXX_COMPILER_LAUNCHER --unset=CMAKE_CXX_LINKER_LAUNCHER
        --unset=CMAKE_GENERATOR --unset=CMAKE_GENERATOR_PLATFORM --unset=CMAKE_GENERATOR_TOOLSET ${CMAKE_COMMAND}
        --fresh -S <SOURCE_DIR> -B <BINARY_DIR> ${generator_args} -C ${cache_file}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --config Release
    BUILD_BYPRODUCTS ${program}
    INSTALL_COMMAND ""
)
# Its build runs again when a file of the tree changes; its own build then
# does what that change needs.
file(GLOB_RECURSE sources LIST_DIRECTORIES OFF ${PROJECT_SOURCE_DIR}/src/* ${PROJECT_SOURCE_DIR}/cmake/*)
ExternalProject_Add_StepDependencies(std-streams configure ${cache_file})
ExternalProject_Add_StepDependencies(
    std-streams build ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/doc/std-streams.1.in ${sources}
)
if(target_file)
    ExternalProject_Add_Step(
        std-streams check-target COMMAND ${CMAKE_COMMAND} -D PROGRAM=${program} -D TARGET_FILE=${target_file} -P
                                         ${CMAKE_CURRENT_LIST_DIR}/check-target.cmake DEPENDEES build DEPENDERS install
    )
    set(checked "checking its target against ${target_file}")
else()
    set(checked "checking its target against nothing, as this build enables no language to show it")
endif()
add_executable(std-streams::std-streams IMPORTED GLOBAL)
set_target_properties(std-streams::std-streams PROPERTIES IMPORTED_LOCATION ${program})
# CMake gives it CROSSCOMPILING_EMULATOR from the variable, and prepends that
# in add_test when the target's name comes first.
add_dependencies(std-streams::std-streams std-streams)
# The inner build's own install rules put the program, its manual page and
# the CMake package in place, under this build's prefix, as the Release
# build they are, whatever configuration this build installs.
if(STD_STREAMS_INSTALL AND NOT CMAKE_SKIP_INSTALL_RULES)
    install(
        CODE "set(std_streams_config \"\${CMAKE_INSTALL_CONFIG_NAME}\")
set(CMAKE_INSTALL_CONFIG_NAME Release)
include([==[${program_dir}/cmake_install.cmake]==])
set(CMAKE_INSTALL_CONFIG_NAME \"\${std_streams_config}\")"
    )
endif()
message(STATUS "std-streams: built apart from this build, as a Release build of its own in ${program_dir} "
               "at build time, sharing only ${shared}, and ${checked}"
)
