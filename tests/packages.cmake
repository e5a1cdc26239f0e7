# The Python wheel and the npm package as users take them: what each holds,
# and the program each hands out once installed offline, run as a parent
# would, the wrong program in its place failing the same checks.
find_program(TWINE twine HINTS /usr/bin)
set(wrong $<TARGET_FILE:std-streams-waits-4s>)
# An emulator's start-up can fill most of a second of a short wait on a
# loaded machine, so a whole run under one is caught only well short.
set(wrong_emulated $<TARGET_FILE:std-streams-waits-2s>)

# Registers the check CHECK of package-SCRIPT.cmake, working in the folder
# package-SCRIPT-FOLDER.
function(package_test name script check folder)
    add_test(
        NAME "${name}"
        COMMAND ${CMAKE_COMMAND} -D CHECK=${check} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
                -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-${script}-${folder} ${ARGN}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/package-${script}.cmake
    )
    set_tests_properties("${name}" PROPERTIES TIMEOUT 300 LABELS "packages;${script}" ${skip_properties})
endfunction()

# The wheel's tags, typed out for what each build's program is: static on
# Linux, with no interpreter and no shared library, it runs on any glibc or
# musl system of its processor.
set(machine_x86_64 "Advanced Micro Devices X86-64")
set(machine_aarch64 "AArch64")
set(machine_i686 "Intel 80386")
set(machine_riscv64 "RISC-V")
set(processor ${CMAKE_SYSTEM_PROCESSOR})
set(static_facts "${machine_${processor}}, no interpreter, no shared library")
set(static_tags manylinux_2_17_${processor},manylinux2014_${processor},musllinux_1_1_${processor})
set(dynamic_facts "${machine_${processor}}, an interpreter, shared libraries")
set(dynamic_tags linux_${processor})
if(WIN32)
    set(tags win_amd64)
    set(facts "|release: file format pei-x86-64: win_amd64|wrong: file format pei-x86-64: win_amd64")
elseif(STD_STREAMS_STATIC_RUNTIME)
    set(tags ${static_tags})
    string(REPLACE "," "." tag "${static_tags}")
    set(facts "|release: ${static_facts}: ${tag}|wrong: ${dynamic_facts}: ${dynamic_tags}")
else()
    set(tags ${dynamic_tags})
    set(facts "|release: ${dynamic_facts}: ${dynamic_tags}|wrong: ${dynamic_facts}: ${dynamic_tags}")
endif()
string(REPLACE "," "." wheel_tag "${tags}")
set(wheel_inputs -D PYTHON=${STD_STREAMS_PYTHON} -D WHEEL=std_streams-${facts_version}-py3-none-${wheel_tag}.whl
                 -D PROGRAM=$<TARGET_FILE:std-streams>
)
function(wheel_test name check folder)
    package_test("${name}" wheel ${check} ${folder} ${wheel_inputs} ${ARGN})
endfunction()

if(NOT STD_STREAMS_NPM AND STD_STREAMS_WHEEL)
    wheel_test("the wheel holds the release program byte for byte, mode 0755, beside its module, the same bytes from any packer"
               contents contents -D TAGS=${tags}
    )
    wheel_test("the wheel's tags name what its program is: its processor, and an interpreter or libraries or none" tags tags
               "-D FACTS=${facts}" -D WRONG=${wrong} -D READELF=${GNU_READELF} -D OBJDUMP=${CMAKE_OBJDUMP}
    )
    wheel_test("twine passes the wheel" twine twine -D TWINE=${TWINE})
    wheel_test("a wheel that cannot be made fails cpack and leaves no wheel and no checksum" failed failed)
endif()
if(NOT STD_STREAMS_NPM AND STD_STREAMS_WHEEL AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    foreach(install IN ITEMS venv target)
        set(how "into a fresh virtual environment")
        if(install STREQUAL "target")
            set(how "with --target, through a link to that folder,")
        endif()
        wheel_test("the wheel installed offline ${how} gives its own program to the python example and the fixture"
                   ${install} ${install} "-D EXAMPLE=3 passed, 0 failed" "-D FIXTURE=1 passed, 0 failed"
        )
        wheel_test("the wheel installed ${how} fails the python example and the fixture with a program that waits 4 s"
                   ${install} ${install}-waits-4s -D WRONG=${wrong} "-D EXAMPLE=2 passed, 1 failed" "-D FIXTURE=0 passed, 1 failed"
        )
    endforeach()
endif()
if(STD_STREAMS_WHEEL AND CMAKE_CROSSCOMPILING AND (child_emulator OR WIN32))
    set(eol lf)
    set(emulator ${child_emulator})
    if(WIN32)
        set(eol crlf)
        set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
        set(platform win_amd64)
        set(wrong_platform win_amd64)
    else()
        set(platform manylinux2014_${processor})
        set(wrong_platform linux_${processor})
    endif()
    list(JOIN emulator "," emulator)
    wheel_test("the wheel installed with --platform ${platform} runs from where it went, under emulation" foreign foreign
               -D PLATFORM=${platform} -D EMULATOR=${emulator} -D EOL=${eol} "-D TOOK=within 4900 to 8000 ms"
    )
    wheel_test("the wheel installed with --platform, holding a program that waits 2 s, ends short of 4900 ms" foreign foreign-waits-2s
               -D WRONG=${wrong_emulated} -D PLATFORM=${wrong_platform} -D EMULATOR=${emulator} -D EOL=${eol}
               "-D TOOK=shorter than 4900 ms"
    )
    if(WIN32)
        set_tests_properties("the wheel installed with --platform ${platform} runs from where it went, under emulation"
                             "the wheel installed with --platform, holding a program that waits 2 s, ends short of 4900 ms"
                             PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${case_environment}"
        )
    endif()
endif()

if(STD_STREAMS_NPM)
    # Programs that wait 2 s for the package's other two platforms, which run
    # under emulators, built with the compilers their toolchain files name.
    set(wrong_arm64 ${CMAKE_CURRENT_BINARY_DIR}/std-streams-waits-2s-linux-arm64)
    set(wrong_win32 ${CMAKE_CURRENT_BINARY_DIR}/std-streams-waits-2s-win32-x64.exe)
    set(wrong_source ${CMAKE_CURRENT_SOURCE_DIR}/wrong_child.cpp)
    add_custom_command(
        OUTPUT ${wrong_arm64} ${wrong_win32}
        COMMAND aarch64-linux-gnu-g++ -std=c++17 -O2 -static -DWRONG_WAIT_MS=2000 ${wrong_source} -o ${wrong_arm64}
        COMMAND x86_64-w64-mingw32-g++-win32 -std=c++17 -O2 -static -DWRONG_WAIT_MS=2000 ${wrong_source} -o ${wrong_win32}
        DEPENDS ${wrong_source}
    )
    add_custom_target(std-streams-waits-2s-npm ALL DEPENDS ${wrong_arm64} ${wrong_win32})

    find_program(NPM npm HINTS /usr/bin)
    find_program(NODE NAMES node nodejs HINTS /usr/bin)
    find_program(QEMU_AARCH64 qemu-aarch64)
    find_program(WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine)
    find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
    set(npm_inputs -D TGZ=${PROJECT_BINARY_DIR}/std-streams-${facts_version}.tgz -D PROGRAM=$<TARGET_FILE:std-streams> -D NPM=${NPM}
                   -D NODE=${NODE} -D TAR=${NPM_TAR} -D GZIP=${NPM_GZIP}
    )
    function(npm_test name check folder)
        package_test("${name}" npm ${check} ${folder} ${npm_inputs} ${ARGN})
        set_tests_properties("${name}" PROPERTIES LABELS "packages;npm")
    endfunction()
    npm_test("the npm package holds the three programs, mode 0755, in name order, owned by 0/0, the same bytes from any packer"
             contents contents -D EPOCH=${STD_STREAMS_EPOCH} -D READELF=${GNU_READELF} -D OBJDUMP=${MINGW_OBJDUMP}
    )
    npm_test("the npm package installed offline into a fresh folder gives its own program to the node example" install install
             "-D EXAMPLE=3 passed, 0 failed"
    )
    set(foreign_inputs -D QEMU=${QEMU_AARCH64} -D WINE=${WINE_PROGRAM}
                       -D WINE_PREFIX_SH=${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh
    )
    npm_test("the npm package's arm64 program runs under qemu-user and its Windows program under Wine, from where npm put them"
             foreign foreign ${foreign_inputs} "-D TOOK=within 4900 to 8000 ms"
    )
    # What require() throws where the package has no program.
    set(no_program "std-streams has no program for PLATFORM, only for linux-x64, linux-arm64 and win32-x64: build it from its source with CMake (cmake -S <std-streams> -B build && cmake --build build) and set STD_STREAMS to the program it makes")
    foreach(platform IN ITEMS darwin-x64 darwin-arm64 linux-ia32 win32-arm64 freebsd-x64)
        string(REPLACE "PLATFORM" ${platform} no_program_${platform} "${no_program}")
    endforeach()
    npm_test("require('std-streams') names this platform's program, and on any other STD_STREAMS, else an error that says what to do"
             platforms platforms
             "-D PLATFORMS=|linux-x64=bin/linux-x64/std-streams|linux-arm64=bin/linux-arm64/std-streams|win32-x64=bin/win32-x64/std-streams.exe|linux-x64 STD_STREAMS=/opt/std-streams=bin/linux-x64/std-streams|darwin-x64=${no_program_darwin-x64}|linux-ia32=${no_program_linux-ia32}|win32-arm64=${no_program_win32-arm64}|darwin-arm64 STD_STREAMS=/opt/std-streams=/opt/std-streams"
    )
    npm_test("npm installs a project that lists the package on a platform it has no program for, and require() says what to do"
             elsewhere elsewhere
             "-D ELSEWHERE=|darwin-x64=installed=${no_program_darwin-x64}|darwin-arm64=installed=${no_program_darwin-arm64}|freebsd-x64=installed=${no_program_freebsd-x64}|linux-ia32=installed=${no_program_linux-ia32}"
    )
    npm_test("a package that names its platforms in os and cpu stops npm's install of the project on darwin-x64"
             elsewhere elsewhere-fields "-D FIELDS=\"os\": [\"linux\", \"win32\"], \"cpu\": [\"x64\", \"arm64\"]"
             "-D ELSEWHERE=|darwin-x64=npm error code EBADPLATFORM="
    )
    npm_test("a packing of the npm package whose gzip fails after all its work leaves no package and no checksum" failing-gzip
             failing-gzip
    )
    npm_test("the npm package fails the node example when it holds a Linux x64 program that waits 4 s" install install-waits-4s
             -D LINUX_X64=${wrong} "-D EXAMPLE=2 passed, 1 failed"
    )
    npm_test("the npm package's arm64 and Windows programs end short of 4900 ms when each waits 2 s" foreign foreign-waits-2s
             ${foreign_inputs} -D LINUX_ARM64=${wrong_arm64} -D WIN32_X64=${wrong_win32} "-D TOOK=shorter than 4900 ms"
    )
endif()
