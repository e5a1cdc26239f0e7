# cmake -D CHECK=<name> -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=... -D PYTHON=...
#       -D WHEEL=<its name> -D PROGRAM=<the release program> [inputs of the check] -P package-wheel.cmake
# Checks the Python wheel as users take it: what it holds, its tags, and the
# program it hands out once pip has installed it offline. With WRONG=<program>
# the wheel is made around that program in place of the release one.
include(${CMAKE_CURRENT_LIST_DIR}/package-common.cmake)
if(NOT PYTHON)
    skip_without("python3 to make and install the wheel")
endif()
get_filename_component(program_name ${PROGRAM} NAME)
set(ENV{PIP_ROOT_USER_ACTION} ignore)
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
set(pip -m pip --disable-pip-version-check --no-cache-dir install --no-index --no-deps --quiet)

# Packs the build into FOLDER with the umask and the time zone of the packer
# named in ARGN; sets `wheel` to the wheel made, checked to be WHEEL with its
# SHA-256 beside it.
function(pack_wheel folder mask zone)
    set(generator TGZ)
    if(program_name MATCHES "[.]exe$")
        set(generator ZIP)
    endif()
    run(env TZ=${zone} sh -c "umask ${mask} && exec \"$@\"" sh ${CMAKE_CPACK_COMMAND} --config
        ${BUILD_DIR}/CPackConfig.cmake -B ${folder} -G ${generator} ${ARGN}
    )
    file(GLOB wheels RELATIVE ${folder} ${folder}/*.whl)
    expect("the wheel packed" "${WHEEL}" "${wheels}")
    file(SHA256 ${folder}/${WHEEL} sum)
    file(READ ${folder}/${WHEEL}.sha256 listed)
    expect("the checksum file of the wheel" "${sum}  ${WHEEL}\n" "${listed}")
    set(wheel ${folder}/${WHEEL} PARENT_SCOPE)
endfunction()

# Ends the check as skipped unless PYTHON has the modules ARGN.
macro(need_modules why)
    string(REPLACE ";" ", " modules "${ARGN}")
    execute_process(COMMAND ${PYTHON} -c "import ${modules}" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing)
        skip_without("${modules} for ${PYTHON}: install ${why}")
    endif()
endmacro()

# Sets `wheel` to the wheel under test: cpack's, or with WRONG one made by
# the same tool around that program, named as the release program is.
function(wheel_under_test)
    if(NOT WRONG)
        pack_wheel(${WORK_DIR}/packages 022 UTC)
        set(wheel ${wheel} PARENT_SCOPE)
        return()
    endif()
    file(MAKE_DIRECTORY ${WORK_DIR}/wrong)
    file(COPY_FILE ${WRONG} ${WORK_DIR}/wrong/${program_name})
    run(${PYTHON} ${SOURCE_DIR}/packages/python/pack.py ${facts_version} ${WORK_DIR}/wrong/${program_name}
        ${SOURCE_DIR}/LICENSE ${WORK_DIR}/wrong
    )
    set(wheel ${output} PARENT_SCOPE)
endfunction()

# Runs pytest with PYTHON_TOOL on the users' example against the program at
# PATH, then on a test that asks for the fixture, and checks each count.
function(expect_tests python path example_count fixture_count)
    expect_example(python ${python} "${path}" "${example_count}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env STD_STREAMS_TESTS_WAIT_MS=${facts_wait_ms} ${python} -m pytest -q -p
                no:cacheprovider ${SOURCE_DIR}/tests/packages/test_wheel_fixture.py WORKING_DIRECTORY ${WORK_DIR}
        OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    runner_count("${out}" "([0-9]+) passed" "([0-9]+) failed" p f)
    set(counted "${p} passed, ${f} failed")
    if(NOT counted STREQUAL fixture_count)
        message("${out}")
    endif()
    expect("the test that asks for the fixture" "${fixture_count}" "${counted}")
endfunction()

# Checks that PATH is the program in the installed package FOLDER, not a
# launcher: the very file the wheel holds, mode 0755.
function(expect_packaged_program path folder)
    expect("the program's path" "${folder}/std_streams/bin/${program_name}" "${path}")
    run(${PYTHON} ${SOURCE_DIR}/tests/packages/wheel-listing.py ${wheel})
    string(REGEX MATCH "program [^ ]+ ([0-9a-f]+)" ignored "${output}")
    file(SHA256 ${path} sum)
    expect("the installed program, against the one in the wheel" "${CMAKE_MATCH_1}" "${sum}")
    run(stat -c %a ${path})
    expect("the installed program's mode" "755" "${output}")
endfunction()

# TAGS: the wheel's tags, comma-separated. Packed under two umasks, in two
# time zones, at a SOURCE_DATE_EPOCH of its own.
function(check_contents)
    set(ENV{SOURCE_DATE_EPOCH} 1700000000) # 2023-11-14 22:13:20 UTC
    pack_wheel(${WORK_DIR}/one 077 UTC)
    set(first ${wheel})
    pack_wheel(${WORK_DIR}/other 022 Pacific/Kiritimati)
    file(SHA256 ${first} one)
    file(SHA256 ${wheel} other)
    expect("the wheel packed under another umask in another time zone" "${one}" "${other}")

    run(${PYTHON} ${SOURCE_DIR}/tests/packages/wheel-listing.py ${first})
    file(SHA256 ${PROGRAM} release)
    string(REPLACE "," ";" tags "${TAGS}")
    list(TRANSFORM tags PREPEND "Tag: py3-none-")
    list(JOIN tags "\n" tags)
    set(at "2023-11-14 22:13:20")
    set(info std_streams-${facts_version}.dist-info)
    expect(
        "the wheel's entries, tags, program and record"
        "100644 ${at} std_streams/__init__.py
100644 ${at} std_streams/__main__.py
100755 ${at} std_streams/bin/${program_name}
100644 ${at} std_streams/pytest_plugin.py
100644 ${at} ${info}/LICENSE
100644 ${at} ${info}/METADATA
100644 ${at} ${info}/WHEEL
100644 ${at} ${info}/entry_points.txt
100644 ${at} ${info}/RECORD
program std_streams/bin/${program_name} ${release}
${tags}
record: every entry matches"
        "${output}"
    )
endfunction()

# FACTS: what the release program and WRONG are and the tag each gets, as
# "<which>: <machine>, <interpreter>, <libraries>: <tag>", each after a "|".
# READELF reads an ELF program; OBJDUMP a PE one.
function(check_tags)
    set(found "")
    foreach(which IN ITEMS release wrong)
        set(program ${PROGRAM})
        if(which STREQUAL "wrong")
            set(program ${WRONG})
        endif()
        file(MAKE_DIRECTORY ${WORK_DIR}/${which})
        file(COPY_FILE ${program} ${WORK_DIR}/${which}/${program_name})
        run(${PYTHON} ${SOURCE_DIR}/packages/python/pack.py ${facts_version} ${WORK_DIR}/${which}/${program_name}
            ${SOURCE_DIR}/LICENSE ${WORK_DIR}/${which}
        )
        string(REGEX REPLACE ".*-py3-none-(.*)[.]whl$" "\\1" tag "${output}")
        if(program_name MATCHES "[.]exe$")
            if(NOT OBJDUMP)
                skip_without("objdump for the target, to read the program")
            endif()
            run(${OBJDUMP} -f ${program})
            string(REGEX MATCH "file format [^\n]+" facts "${output}")
        else()
            if(NOT READELF)
                skip_without("readelf, to read the program")
            endif()
            run(${READELF} -h ${program})
            string(REGEX MATCH "Machine: +([^\n]+)" ignored "${output}")
            set(facts "${CMAKE_MATCH_1}")
            run(${READELF} -l -d ${program})
            if(output MATCHES "Requesting program interpreter")
                string(APPEND facts ", an interpreter")
            else()
                string(APPEND facts ", no interpreter")
            endif()
            if(output MATCHES "[(]NEEDED[)]")
                string(APPEND facts ", shared libraries")
            else()
                string(APPEND facts ", no shared library")
            endif()
        endif()
        string(APPEND found "|${which}: ${facts}: ${tag}")
    endforeach()
    expect("what each program is, and its wheel's tag" "${FACTS}" "${found}")
endfunction()

# TWINE: twine, if at hand.
function(check_twine)
    if(NOT TWINE)
        skip_without("twine: install twine")
    endif()
    pack_wheel(${WORK_DIR}/packages 022 UTC)
    execute_process(
        COMMAND ${TWINE} check --strict ${wheel} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    string(ASCII 27 escape)
    string(REGEX REPLACE "${escape}[[][0-9;]*m" "" out "${out}") # its colours
    string(REGEX MATCH "(PASSED|FAILED|ERROR)[^\n]*" verdict "${out}")
    expect("twine's verdict on ${WHEEL}" "PASSED 0" "${verdict} ${failed}")
endfunction()

# A wheel that cannot be made fails cpack and leaves neither the wheel nor
# its checksum, though one was packed there before: with no Python, and with
# a maker that writes the wheel and then fails.
function(check_failed)
    find_program(failing false REQUIRED)
    set(fails_after ${WORK_DIR}/fails-after-writing)
    file(WRITE ${fails_after} "#!/bin/sh\n${PYTHON} \"$@\"\nexit 1\n")
    file(CHMOD ${fails_after} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    foreach(maker IN ITEMS ${failing} ${fails_after})
        pack_wheel(${WORK_DIR}/packages 022 UTC)
        execute_process(
            COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages -D
                    CPACK_STD_STREAMS_PYTHON=${maker} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
        )
        file(GLOB left RELATIVE ${WORK_DIR}/packages ${WORK_DIR}/packages/*.whl*)
        expect("cpack's exit status and the wheels left when ${maker} fails" "1 " "${failed} ${left}")
    endforeach()
endfunction()

# EXAMPLE, FIXTURE: what pytest counts, "<p> passed, <f> failed", for the
# users' example and for a test that asks for the fixture. Installed into a
# fresh virtual environment that sees Debian's pytest.
function(check_venv)
    need_modules("python3-pytest" pytest)
    set(venv ${WORK_DIR}/venv)
    execute_process(
        COMMAND ${PYTHON} -m venv --system-site-packages ${venv} RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET
    )
    if(missing)
        skip_without("venv with pip for ${PYTHON}: install python3-venv")
    endif()
    wheel_under_test()
    run(${venv}/bin/python ${pip} ${wheel})
    run(${venv}/bin/python -m std_streams)
    set(path "${output}")
    file(GLOB site LIST_DIRECTORIES true ${venv}/lib/python*/site-packages)
    expect_packaged_program("${path}" "${site}")
    file(GLOB scripts RELATIVE ${venv}/bin ${venv}/bin/std*)
    expect("scripts installed beside python" "" "${scripts}")
    expect_tests(${venv}/bin/python "${path}" "${EXAMPLE}" "${FIXTURE}")
endfunction()

# EXAMPLE, FIXTURE: as for venv. Installed with --target, and found through
# a symbolic link to that folder.
function(check_target)
    need_modules("python3-pytest python3-pip" pytest pip)
    wheel_under_test()
    set(target ${WORK_DIR}/target)
    run(${PYTHON} ${pip} --target ${target} ${wheel})
    file(CREATE_LINK ${target} ${WORK_DIR}/link SYMBOLIC)
    set(ENV{PYTHONPATH} ${WORK_DIR}/link)
    run(${PYTHON} -m std_streams)
    expect_packaged_program("${output}" "${target}")
    expect_tests(${PYTHON} "${output}" "${EXAMPLE}" "${FIXTURE}")
endfunction()

# PLATFORM: the platform pip installs for. EMULATOR: what runs its programs
# here, comma-separated. EOL: lf or crlf. TOOK: how long the run must take, as
# run_program says it. Installed with --target for that platform, run from
# where it went.
function(check_foreign)
    need_modules("python3-pip" pip)
    wheel_under_test()
    set(target ${WORK_DIR}/target)
    run(${PYTHON} ${pip} --platform ${PLATFORM} --only-binary=:all: --target ${target} ${wheel})
    set(ENV{PYTHONPATH} ${target})
    run(${PYTHON} -m std_streams)
    expect_packaged_program("${output}" "${target}")
    string(REPLACE "," ";" emulator "${EMULATOR}")
    run_program(${emulator} ${output})
    expected_verdict(${EOL} "${TOOK}" expected)
    expect("what the installed ${program_name} writes, returns and how long it takes" "${expected}" "${verdict}")
endfunction()

run_check(${CHECK})
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
