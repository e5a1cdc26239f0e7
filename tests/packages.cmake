# The Python wheel and the npm package as users take them: what each holds,
# and the program each hands out once installed offline, run as a parent
# would, the wrong program in its place failing the same checks.
find_program(TWINE twine HINTS /usr/bin)
set(wrong $<TARGET_FILE:std-streams-waits-4s>)

function(package_test name script check)
    add_test(
        NAME "${name}"
        COMMAND ${CMAKE_COMMAND} -D CHECK=${check} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
                -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-${script}-${check}${work_suffix} ${ARGN}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/package-${script}.cmake
    )
    set_tests_properties("${name}" PROPERTIES TIMEOUT 300 LABELS "packages;${script}" ${skip_properties})
endfunction()

# The wheel's tags, typed out for what each build's program is: static on
# Linux, with no interpreter and no shared library, it runs on any glibc or
# musl system of its processor.
set(machine_x86_64 "Advanced Micro Devices X86-64")
set(machine_aarch64 "AArch64")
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
set(wheel_inputs -D PYTHON=${STD_STREAMS_PYTHON} -D WHEEL=std_streams-1.0.0-py3-none-${wheel_tag}.whl
                 -D PROGRAM=$<TARGET_FILE:std-streams>
)
function(wheel_test name check)
    package_test("${name}" wheel ${check} ${wheel_inputs} ${ARGN})
endfunction()

if(NOT STD_STREAMS_NPM)
    wheel_test("the wheel holds the release program byte for byte, mode 0755, beside its module, the same bytes from any packer"
               contents -D TAGS=${tags}
    )
    wheel_test("the wheel's tags name what its program is: its processor, and an interpreter or libraries or none" tags
               "-D FACTS=${facts}" -D WRONG=${wrong} -D READELF=${GNU_READELF} -D OBJDUMP=${CMAKE_OBJDUMP}
    )
    wheel_test("twine passes the wheel" twine -D TWINE=${TWINE})
    wheel_test("a wheel that cannot be made fails cpack and leaves no wheel and no checksum" failed)
endif()
if(NOT STD_STREAMS_NPM AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    foreach(install IN ITEMS venv target)
        set(how "into a fresh virtual environment")
        if(install STREQUAL "target")
            set(how "with --target, through a link to that folder,")
        endif()
        set(work_suffix "")
        wheel_test("the wheel installed offline ${how} gives its own program to the python example and the fixture"
                   ${install} "-D EXAMPLE=3 passed, 0 failed" "-D FIXTURE=1 passed, 0 failed"
        )
        set(work_suffix -waits-4s)
        wheel_test("the wheel installed ${how} fails the python example and the fixture with a program that waits 4 s"
                   ${install} -D WRONG=${wrong} "-D EXAMPLE=2 passed, 1 failed" "-D FIXTURE=0 passed, 1 failed"
        )
    endforeach()
    set(work_suffix "")
endif()
if(CMAKE_CROSSCOMPILING AND (child_emulator OR WIN32))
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
    set(work_suffix "")
    wheel_test("the wheel installed with --platform ${platform} runs from where it went, under emulation" foreign
               -D PLATFORM=${platform} -D EMULATOR=${emulator} -D EOL=${eol} "-D TOOK=within 4900 to 8000 ms"
    )
    set(work_suffix -waits-4s)
    wheel_test("the wheel installed with --platform fails when it holds a program that waits 4 s" foreign
               -D WRONG=${wrong} -D PLATFORM=${wrong_platform} -D EMULATOR=${emulator} -D EOL=${eol}
               "-D TOOK=shorter than 4900 ms"
    )
    set(work_suffix "")
    if(WIN32)
        set_tests_properties("the wheel installed with --platform ${platform} runs from where it went, under emulation"
                             "the wheel installed with --platform fails when it holds a program that waits 4 s"
                             PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${case_environment}"
        )
    endif()
endif()
