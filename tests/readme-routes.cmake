# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D ROUTE=name [-D SECONDS=limit] [-D DOCUMENTS=a,b] -P readme-routes.cmake
# cmake -D SOURCE_DIR=... -D ROUTES=a,b,... -P readme-routes.cmake
# Runs one route of the README (or of doc/guide.md) as a user would type it,
# in a fresh copy of the tree, or checks that the routes the documents mark
# are exactly ROUTES, so that none goes unrun. The route's commands get
# SECONDS in all, less a little to clean up after them. DOCUMENTS names
# other documents to read the routes from, relative to SOURCE_DIR.
#
# A route is marked in the documents by a comment on the line before a code
# block:
#   <!-- route NAME -->               commands, run by sh -e
#   <!-- route NAME after OTHER -->   the same, once OTHER has run
#   <!-- route NAME file PATH -->     a file of the user's own project
# A route with files runs its commands in that project, a folder beside the
# copy; any other runs them at the top of the copy. Every placeholder the
# documents use is filled in from the table below, and nowhere else.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)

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
        if(file)
            set(project_${name} ON)
        endif()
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
if(NOT ROUTE IN_LIST routes)
    message(FATAL_ERROR "neither the README nor doc/guide.md marks a route named \"${ROUTE}\"")
endif()

# The tools a route needs, and why it is skipped without them.
set(tools_fetch git)
set(tools_packages-windows x86_64-w64-mingw32-g++-win32)
set(tools_windows-archive x86_64-w64-mingw32-g++-win32 wine64 wineserver wineboot)
set(tools_windows-archive-unprepared ${tools_windows-archive})
set(tools_windows-archive-left-running wineserver wineboot)
set(tools_fetch-unbuilt git)
set(tools_fetch-missing-tag git)
set(tools_quick-start pytest)
set(tools_python pytest)
set(tools_wheel python3 pytest)
set(tools_npm npm node x86_64-w64-mingw32-g++-win32 aarch64-linux-gnu-g++)
set(tools_node node)
set(tools_go go)
set(tools_rust cargo)
set(need "")
set(r ${ROUTE})
while(r)
    list(APPEND need ${tools_${r}})
    set(r "${after_${r}}")
endwhile()
# Debian's runtimes come first, as the test command installs them.
set(path "/usr/bin:/bin:$ENV{PATH}")
foreach(tool IN LISTS need)
    find_program(found_${tool} ${tool} PATHS /usr/lib/wine NO_CACHE)
    if(NOT found_${tool})
        message("skip - the route \"${ROUTE}\" needs ${tool}")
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
    execute_process(COMMAND ${git} rev-parse HEAD OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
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
set(env ${CMAKE_COMMAND} -E env --unset=STD_STREAMS --unset=WINEPREFIX --unset=WINEDEBUG --unset=WINEDLLOVERRIDES
        HOME=${WORK_DIR}/home PATH=${path} GOPROXY=off GOTOOLCHAIN=local GOTELEMETRY=off GOFLAGS=
)

# Stops the Wine server of the routes' prefix, if one runs, and Wine's own
# processes with it, so that a failed route leaves nothing behind; sets
# `left` to 0 if there was one, else 1.
macro(stop_wine)
    set(left 1)
    if(found_wineserver)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WORK_DIR}/home/.wine-tests ${found_wineserver} -k
                        RESULT_VARIABLE left OUTPUT_QUIET ERROR_QUIET)
    endif()
endmacro()

# Runs the blocks of route NAME, after those of the route it comes after.
function(run_route name)
    if(after_${name})
        run_route(${after_${name}})
    endif()
    set(where ${copy})
    if(project_${name})
        set(where ${WORK_DIR}/${name})
    endif()
    file(MAKE_DIRECTORY ${where})
    foreach(n IN LISTS blocks_${name})
        fill("${block_${name}_${n}}" block)
        if(file_${name}_${n})
            file(WRITE ${where}/${file_${name}_${n}} "${block}")
            continue()
        endif()
        message("== route ${name}, in ${where}:\n${block}")
        string(TIMESTAMP now "%s")
        math(EXPR left_s "${deadline} - ${now}")
        if(left_s LESS 1)
            set(left_s 1)
        endif()
        execute_process(COMMAND ${env} sh -e -x -c "${block}" WORKING_DIRECTORY ${where} RESULT_VARIABLE status
                        OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${left_s})
        message("${out}")
        if(NOT status STREQUAL "0")
            stop_wine()
        endif()
        expect("the exit status of route ${name}'s commands" "0" "${status}")
        set(output "${out}" PARENT_SCOPE)
    endforeach()
endfunction()
run_route(${ROUTE})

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
set(made_packages ${default}/${facts_archive_Linux} ${default}/${facts_archive_Linux}.sha256)
if(EXISTS /usr/bin/dpkg-deb)
    list(APPEND made_packages ${default}/${facts_deb_prefix}amd64.deb ${default}/${facts_deb_prefix}amd64.deb.sha256)
endif()
set(made_packages-windows ${copy}/build/windows/${facts_archive_Windows}
                          ${copy}/build/windows/${facts_archive_Windows}.sha256
)
set(made_bench ${copy}/build/dev/bench-results.md)
set(tail_quick-start "[0-9]+ passed")
set(tail_python "[0-9]+ passed")
set(tail_wheel "[0-9]+ passed")
set(tail_npm "\n# fail 0\n")
set(tail_node "\n# fail 0\n")
set(tail_go "\nok ")
set(tail_rust "test result: ok")
foreach(ctest_route IN ITEMS find-package fetch subdirectory windows-archive)
    set(tail_${ctest_route} "100% tests passed, 0 tests failed")
endforeach()
foreach(file IN LISTS made_${ROUTE})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "route ${ROUTE} left no ${file}")
    endif()
endforeach()
if(tail_${ROUTE} AND NOT output MATCHES "${tail_${ROUTE}}")
    expect("what route ${ROUTE}'s last commands printed" "a match for ${tail_${ROUTE}}" "${output}")
endif()
# Built inside a user's project, std-streams installs nothing of its own.
if(ROUTE MATCHES "^(fetch|subdirectory)$")
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/${ROUTE}/build --prefix ${WORK_DIR}/installed
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/installed ${WORK_DIR}/installed/*)
    expect("what the user's project installs of std-streams" "" "${installed}")
endif()
# Wine's server and its own processes end with the route, as it says.
stop_wine()
expect("a Wine server left running after the route (1: none)" "1" "${left}")
message("ok   - route ${ROUTE}")
