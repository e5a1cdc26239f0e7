# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D ROUTE=name [-D SECONDS=limit] [-D DOCUMENTS=a,b] -P readme-routes.cmake
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D PAGE=document [-D ONLY=a,b] [...] -P readme-routes.cmake
# cmake -D SOURCE_DIR=... -D ROUTES=a,b,... -P readme-routes.cmake
# Runs one route of the README (or of doc/guide.md) as a user would type it,
# in a fresh copy of the tree, or checks that the routes the documents mark
# are exactly ROUTES, so that none goes unrun. The route's commands get
# SECONDS in all, less a little to clean up after them. DOCUMENTS names
# other documents to read the routes from, relative to SOURCE_DIR.
#
# PAGE runs every block of one document instead, in the order it gives them,
# in one shell from the top of the copy, as a reader pasting the page would:
# first the routes of other pages that its routes come after, then its own
# (ONLY: just the blocks of those routes). NO_PYTEST=ON puts first on PATH
# a python3 that has no pytest, a venv of the machine's own python3. A
# passing run removes WORK_DIR.
#
# A route is marked in the documents by a comment on the line before a code
# block:
#   <!-- route NAME -->               commands, run by sh -e
#   <!-- route NAME after OTHER -->   the same, once OTHER has run
#   <!-- route NAME file PATH -->     a file of the user's own project, at
#                                     PATH from the top of the copy: outside
#                                     it, where the page says to put it
# Every block's commands run at the top of the copy, where the reader stands:
# a block that works in a project of the reader's goes there itself. Every
# `ctest` they run passes --no-tests=error, so that one that finds nothing
# fails. Every placeholder the documents use is filled in from the table
# below, and nowhere else.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/facts.cmake)

# Every route's blocks, in the order the documents give them.
set(routes "")
if(NOT DOCUMENTS)
    set(DOCUMENTS README.md,doc/guide.md)
endif()
string(REPLACE "," ";" DOCUMENTS "${DOCUMENTS}")
foreach(document IN LISTS DOCUMENTS)
    if(NOT EXISTS ${SOURCE_DIR}/${document})
        continue()
    endif()
    file(READ ${SOURCE_DIR}/${document} text)
    while(text MATCHES "<!-- route ([a-z0-9-]+)( after ([a-z0-9-]+))?( file ([^ ]+))? -->\n```[a-z]*\n")
        set(name ${CMAKE_MATCH_1})
        if(CMAKE_MATCH_3)
            set(after_${name} ${CMAKE_MATCH_3})
        endif()
        set(file ${CMAKE_MATCH_5})
        string(FIND "${text}" "${CMAKE_MATCH_0}" at)
        string(LENGTH "${CMAKE_MATCH_0}" skip)
        math(EXPR at "${at} + ${skip}")
        string(SUBSTRING "${text}" ${at} -1 text)
        string(FIND "${text}" "```" end)
        string(SUBSTRING "${text}" 0 ${end} block)
        string(SUBSTRING "${text}" ${end} -1 text)
        list(LENGTH blocks_${name} n)
        set(block_${name}_${n} "${block}")
        set(file_${name}_${n} "${file}")
        list(APPEND blocks_${name} ${n})
        list(APPEND page_${document} ${name}/${n})
        list(APPEND routes ${name})
    endwhile()
endforeach()
list(REMOVE_DUPLICATES routes)

if(DEFINED ROUTES)
    string(REPLACE "," ";" ROUTES "${ROUTES}")
    list(SORT ROUTES)
    list(SORT routes)
    expect("the routes the README and the guide mark" "${ROUTES}" "${routes}")
    return()
endif()
# The blocks to run, each as route/index: one route's, after those of the
# route it comes after; or a page's, after the routes of other pages that
# its own come after.
set(steps "")
set(ran "")
function(add_route name)
    if(name IN_LIST ran)
        return()
    endif()
    if(after_${name})
        add_route(${after_${name}})
    endif()
    foreach(n IN LISTS blocks_${name})
        list(APPEND steps ${name}/${n})
    endforeach()
    list(APPEND ran ${name})
    set(steps "${steps}" PARENT_SCOPE)
    set(ran "${ran}" PARENT_SCOPE)
endfunction()
if(PAGE)
    if(NOT page_${PAGE})
        message(FATAL_ERROR "${PAGE} marks no route")
    endif()
    string(REPLACE "," ";" ONLY "${ONLY}")
    set(own "")
    set(on_page "")
    foreach(step IN LISTS page_${PAGE})
        string(REGEX REPLACE "/.*" "" name ${step})
        if(NOT ONLY OR name IN_LIST ONLY)
            list(APPEND own ${step})
            list(APPEND on_page ${name})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES on_page)
    foreach(name IN LISTS on_page)
        if(after_${name} AND NOT after_${name} IN_LIST on_page)
            add_route(${after_${name}})
        endif()
    endforeach()
    list(APPEND steps ${own})
    list(APPEND ran ${on_page})
    set(ROUTE "${PAGE}")
    set(kind page)
elseif(ROUTE IN_LIST routes)
    add_route(${ROUTE})
    set(kind route)
else()
    message(FATAL_ERROR "neither the README nor doc/guide.md marks a route named \"${ROUTE}\"")
endif()

# The tools a route needs, and why it is skipped without them.
set(tools_fetch git)
set(tools_packages-windows x86_64-w64-mingw32-g++-win32)
set(tools_windows-archive x86_64-w64-mingw32-g++-win32 wine64 wineserver wineboot)
set(tools_windows-archive-unprepared ${tools_windows-archive})
set(tools_windows-archive-left-running wineserver wineboot)
set(tools_wine-fails-stopped wineserver wineboot)
set(tools_wine-fails-left wineserver wineboot)
set(tools_fetch-unbuilt git)
set(tools_fetch-missing-tag git)
set(tools_quick-start pytest)
set(tools_python pytest)
set(tools_wheel python3 pytest)
set(tools_npm npm node x86_64-w64-mingw32-g++-win32)
set(tools_node node)
set(tools_packages-aarch64 aarch64-linux-gnu-g++)
# The release cross-builds every processor of cmake/linux-processors.txt that
# runs under qemu-user, and the npm package those of them with an npm platform.
set(tools_release x86_64-w64-mingw32-g++-win32 sha256sum)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../../cmake/linux-processors.txt rows REGEX "^[^#]")
foreach(row IN LISTS rows)
    string(REGEX MATCHALL "[^ ]+" row "${row}")
    list(GET row 2 triplet)
    list(GET row 4 qemu)
    list(GET row 8 npm)
    if(NOT qemu STREQUAL "-")
        list(APPEND tools_release ${triplet}-g++)
        if(NOT npm STREQUAL "-")
            list(APPEND tools_npm ${triplet}-g++)
        endif()
    endif()
endforeach()
set(tools_go go)
set(tools_rust cargo)
set(tools_cpp c++)
set(tools_java java javac)
set(tools_ruby ruby)
set(tools_bats bats)
set(tools_meson meson ninja)
set(tools_meson-sanitized meson ninja)
set(tools_meson-skips meson ninja)
set(need "")
foreach(r IN LISTS ran)
    list(APPEND need ${tools_${r}})
endforeach()
if(NO_PYTEST)
    list(APPEND need python3)
endif()
list(REMOVE_DUPLICATES need)
foreach(tool IN LISTS need)
    find_program(found_${tool} ${tool} PATHS /usr/lib/wine NO_CACHE)
    if(NOT found_${tool})
        message("skip - the ${kind} \"${ROUTE}\" needs ${tool}")
        return()
    endif()
endforeach()

if(NOT SECONDS)
    set(SECONDS 1500)
endif()
string(TIMESTAMP now "%s")
math(EXPR deadline "${now} + ${SECONDS} - 20")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)

# The machine's own PATH, as a reader has it, whatever python3, node, go and
# cargo come first; or a python3 without pytest before them.
set(path "$ENV{PATH}")
if(NO_PYTEST)
    execute_process(COMMAND ${found_python3} -m venv ${WORK_DIR}/no-pytest COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
        COMMAND ${WORK_DIR}/no-pytest/bin/python3 -c "import pytest" RESULT_VARIABLE has_pytest OUTPUT_QUIET
                                                                                                ERROR_QUIET
    )
    expect("the exit status of importing pytest in a venv made without it" "1" "${has_pytest}")
    set(path "${WORK_DIR}/no-pytest/bin:${path}")
endif()
message("${kind} ${ROUTE} works in ${WORK_DIR}, which a failure leaves in place")
# The copy a new user has: the tree without its build folders, committed
# to a repository of its own for the routes that fetch it.
set(copy ${WORK_DIR}/std-streams)
file(COPY ${SOURCE_DIR}/ DESTINATION ${copy} PATTERN ".git" EXCLUDE PATTERN "build" EXCLUDE)
set(commit "(no git here)")
if(found_git)
    set(git ${found_git} -C ${copy} -c user.name=routes -c user.email=routes@localhost)
    execute_process(COMMAND ${git} init -q COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${git} add -A COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${git} commit -q -m copy COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
        COMMAND ${git} rev-parse HEAD OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL
                                                             ANY
    )
endif()

# The placeholders, filled in.
set(placeholders "<address>" "${copy}" "<commit>" "${commit}" "<std-streams>" "${copy}")
function(fill text out)
    set(pairs "${placeholders}")
    while(pairs)
        list(POP_FRONT pairs placeholder value)
        string(REPLACE "${placeholder}" "${value}" text "${text}")
    endwhile()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A user's shell: a home of its own, nothing of the test's environment that
# names the program, and offline (Go would otherwise download a toolchain).
# The toolchains rustup keeps in the real home stay the user's, so that its
# cargo still finds one.
set(env
    ${CMAKE_COMMAND} -E env --unset=STD_STREAMS --unset=STD_STREAMS_BENCH_QUICK --unset=WINEPREFIX --unset=WINEDEBUG
    --unset=WINEDLLOVERRIDES HOME=${WORK_DIR}/home PATH=${path} GOPROXY=off GOTOOLCHAIN=local GOTELEMETRY=off GOFLAGS=
)
# A page pasted whole runs the benchmark's block in its quick mode: the
# route bench runs the whole benchmark by the same command, alone, and the
# page is there for its blocks in one shell, not for the benchmark's rounds.
if(PAGE)
    list(APPEND env STD_STREAMS_BENCH_QUICK=1)
endif()
if(NOT DEFINED ENV{RUSTUP_HOME} AND EXISTS "$ENV{HOME}/.rustup")
    list(APPEND env RUSTUP_HOME=$ENV{HOME}/.rustup)
endif()
# The python3 the route's shell finds is the one the reader's PATH gives
# first: the venv without pytest where that is asked for.
set(reader_python3 none)
if(NO_PYTEST)
    set(reader_python3 ${WORK_DIR}/no-pytest/bin/python3)
else()
    string(REPLACE ":" ";" folders "$ENV{PATH}")
    foreach(folder IN LISTS folders)
        if(EXISTS ${folder}/python3 AND NOT IS_DIRECTORY ${folder}/python3)
            set(reader_python3 ${folder}/python3)
            break()
        endif()
    endforeach()
endif()
execute_process(
    COMMAND ${env} sh -c "command -v python3 || echo none" OUTPUT_VARIABLE route_python3
    OUTPUT_STRIP_TRAILING_WHITESPACE
)
expect("the python3 the ${kind}'s shell finds first on its PATH" "${reader_python3}" "${route_python3}")

# Stops the Wine server of the routes' prefix, if one runs, and Wine's own
# processes with it, so that a failed route leaves nothing behind; sets
# `left` to 0 if there was one, else 1.
macro(stop_wine)
    set(left 1)
    if(found_wineserver)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WORK_DIR}/home/.wine-tests ${found_wineserver} -k
            RESULT_VARIABLE left OUTPUT_QUIET ERROR_QUIET
        )
    endif()
endmacro()

# Runs COMMANDS by sh -e in WHERE, within the time left; sets `out`. A
# function, not a macro, so that the commands' backslashes stay as written.
function(run_commands what where commands)
    message("== ${what}, in ${where}:\n${commands}")
    string(TIMESTAMP now "%s")
    math(EXPR left_s "${deadline} - ${now}")
    if(left_s LESS 1)
        set(left_s 1)
    endif()
    execute_process(
        COMMAND ${env} sh -e -x -c "${commands}" WORKING_DIRECTORY ${where} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE out TIMEOUT ${left_s}
    )
    message("${out}")
    if(NOT status STREQUAL "0")
        # Whether the commands stopped the Wine server they started, on
        # their way out, as the guide's block does.
        stop_wine()
        if(found_wineserver AND left EQUAL 0)
            message("Wine's server after the failed commands: left running")
        elseif(found_wineserver)
            message("Wine's server after the failed commands: none left")
        endif()
    endif()
    expect("the exit status of ${what}" "0" "${status}")
    set(out "${out}" PARENT_SCOPE)
endfunction()

# Writes the files of the users' projects, and runs the blocks: each by
# itself, or all in one shell, each after a line that names it so that its
# output can be told apart. Sets output_NAME to what each route printed last.
set(script "")
set(k 0)
foreach(step IN LISTS steps)
    string(REGEX MATCH "^(.*)/(.*)$" step "${step}")
    set(name ${CMAKE_MATCH_1})
    set(n ${CMAKE_MATCH_2})
    fill("${block_${name}_${n}}" block)
    if(file_${name}_${n})
        if(NOT file_${name}_${n} MATCHES "^[.][.]/")
            message(FATAL_ERROR "route ${name} puts the reader's ${file_${name}_${n}} into std-streams' own tree: "
                                "a project of the reader's is a folder of its own (../<project>/...)"
            )
        endif()
        file(WRITE ${copy}/${file_${name}_${n}} "${block}")
        get_filename_component(project_${name} ${copy}/${file_${name}_${n}} DIRECTORY)
        continue()
    endif()
    string(APPEND commands_${name} "${block}")
    if(NOT PAGE)
        run_commands("route ${name}'s commands" ${copy} "${block}")
        set(output_${name} "${out}")
        continue()
    endif()
    math(EXPR k "${k} + 1")
    string(APPEND script "echo '== block ${k}, route ${name}'\n${block}")
    set(last_${name} ${k})
endforeach()
if(PAGE)
    run_commands("the commands of ${PAGE}, pasted in order into one shell" ${copy} "${script}")
    foreach(name IN LISTS ran)
        if(NOT last_${name})
            continue()
        endif()
        string(FIND "${out}" "\n== block ${last_${name}}, route ${name}\n" at)
        string(SUBSTRING "${out}" ${at} -1 rest)
        math(EXPR next "${last_${name}} + 1")
        string(FIND "${rest}" "+ echo == block ${next}, " end)
        string(SUBSTRING "${rest}" 0 ${end} output_${name})
    endforeach()
endif()

# What each route must have done, beyond ending with status 0.
set(home ${WORK_DIR}/home)
set(default ${copy}/build/default)
set(made_run ${default}/std-streams)
set(tail_run "\nstd::cout\nstd::cerr\n$")
foreach(broken IN ITEMS run-middle-fails run-leaves-no-file run-wrong-last-line)
    set(made_${broken} ${made_run})
    set(tail_${broken} ${tail_run})
endforeach()
set(made_plain ${copy}/build/std-streams)
set(tail_plain "\nstd::cout\nstd::cerr\n$")
set(made_install ${home}/.local/bin/std-streams ${home}/.local/share/man/man1/std-streams.1
                 ${home}/.local/share/std-streams/std-streams-config.cmake
)
set(made_packages ${default}/${facts_archive_Linux_x86_64} ${default}/${facts_archive_Linux_x86_64}.sha256)
if(EXISTS /usr/bin/dpkg-deb)
    list(APPEND made_packages ${default}/${facts_deb_prefix}amd64.deb ${default}/${facts_deb_prefix}amd64.deb.sha256)
endif()
set(made_packages-windows ${copy}/build/windows/${facts_archive_Windows_x86_64}
                          ${copy}/build/windows/${facts_archive_Windows_x86_64}.sha256
)
set(made_packages-aarch64
    ${copy}/build/aarch64/${facts_archive_Linux_aarch64}
    ${copy}/build/aarch64/std_streams-${facts_version}-py3-none-manylinux_2_17_aarch64.manylinux2014_aarch64.musllinux_1_1_aarch64.whl
)
if(EXISTS /usr/bin/dpkg-deb)
    list(APPEND made_packages-aarch64 ${copy}/build/aarch64/${facts_deb_prefix}arm64.deb)
endif()
set(made_bench ${copy}/build/dev/bench-results.md)
# The whole benchmark in the route bench, its quick mode in a page.
set(bench_mode "the whole benchmark")
if(PAGE)
    set(bench_mode "its quick mode")
endif()
set(tail_quick-start "[0-9]+ passed")
set(tail_python "[0-9]+ passed")
set(tail_wheel "[0-9]+ passed")
set(tail_npm "\n# fail 0\n")
set(tail_node "\n# fail 0\n")
set(tail_go "\nok ")
set(tail_rust "test result: ok")
set(tail_cpp "100% tests passed, 0 tests failed out of 3")
set(tail_java "\\[ +3 tests successful +\\]\n\\[ +0 tests failed +\\]")
set(tail_ruby "\n3 runs, [0-9]+ assertions, 0 failures, 0 errors")
set(tail_bats "\nok 1 [^\n]*\nok 2 [^\n]*\nok 3 ")
# One test ran and passed, and nothing came after Meson's summary: Meson
# says "Ok: 0" when none passed, and ends 0 when none ran.
set(made_meson ${WORK_DIR}/my-meson-tests/build/subprojects/std-streams/std_streams)
set(tail_meson
    "\n1/1 [^\n]* OK +[0-9.]+s\n\nOk: +1 *\nExpected Fail: +0 *\nFail: +0 *\nUnexpected Pass: +0 *\nSkipped: +0 *\nTimeout: +0 *\n\nFull log written to [^\n]*\n$"
)
foreach(broken IN ITEMS meson-skips meson-not-made meson-summary-not-last)
    set(made_${broken} ${made_meson})
    set(tail_${broken} ${tail_meson})
endforeach()
foreach(ctest_route IN ITEMS find-package cmake-example fetch subdirectory windows-archive fetch-from-top
                             fetch-no-tests-error
)
    set(tail_${ctest_route} "100% tests passed, 0 tests failed")
endforeach()
foreach(route IN LISTS ran)
    foreach(file IN LISTS made_${route})
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "route ${route} left no ${file}")
        endif()
    endforeach()
    if(route STREQUAL "bench")
        file(READ ${made_bench} results)
        set(ran_mode "the whole benchmark")
        if(results MATCHES " [(]quick mode[)][.]\n")
            set(ran_mode "its quick mode")
        endif()
        expect("what the ${kind} ${ROUTE} ran of the benchmark" "${bench_mode}" "${ran_mode}")
    endif()
    if(tail_${route} AND NOT output_${route} MATCHES "${tail_${route}}")
        expect("what route ${route}'s last commands printed" "a match for ${tail_${route}}" "${output_${route}}")
    endif()
    # A ctest that finds no tests exits 0: the route's passed only by its
    # output above, a reader's would pass on nothing.
    string(REGEX MATCHALL "(^|[^a-z-])ctest [^\n]*" ctests "${commands_${route}}")
    foreach(ctest IN LISTS ctests)
        if(NOT ctest MATCHES " --no-tests=error([^a-z-]|$)")
            expect("the options of a ctest that route ${route} runs" "--no-tests=error among them" "${ctest}")
        endif()
    endforeach()
    # The release's folder holds exactly what it must, and pip picks from it.
    if(route STREQUAL "release")
        execute_process(
            COMMAND ${CMAKE_COMMAND} -D CHECK=folder -D FOLDER=${copy}/build/release/std-streams-${facts_version} -D
                    WORK_DIR=${WORK_DIR}/release-folder -D PYTHON=/usr/bin/python3 -P
                    ${CMAKE_CURRENT_LIST_DIR}/../release/release-folder.cmake
            RESULT_VARIABLE failed
            OUTPUT_VARIABLE out
            ERROR_VARIABLE out
        )
        message("${out}")
        expect("the check of the release's folder" "0" "${failed}")
    endif()
    # Built inside a user's project, std-streams installs nothing of its own.
    if(route MATCHES "^(fetch|subdirectory)$")
        file(REMOVE_RECURSE ${WORK_DIR}/installed)
        execute_process(
            COMMAND ${CMAKE_COMMAND} --install ${project_${route}}/build --prefix ${WORK_DIR}/installed
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY
        )
        file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/installed ${WORK_DIR}/installed/*)
        expect("what the user's project installs of std-streams" "" "${installed}")
    endif()
endforeach()
# Wine's server and its own processes end with the route, as it says.
stop_wine()
expect("a Wine server left running after the route (1: none)" "1" "${left}")
# Passed: the copy, its builds and its Wine prefix go.
file(REMOVE_RECURSE ${WORK_DIR})
message("ok   - ${kind} ${ROUTE}")
