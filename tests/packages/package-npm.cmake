# cmake -D CHECK=<name> -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=... -D TGZ=<the package>
#       -D PROGRAM=<the release program for Linux x64> [inputs of the check] -P package-npm.cmake
# Checks the npm package as users take it: what it holds, and the program it
# hands out once npm has installed it offline. Its platforms are those of
# tests/lib/facts.cmake. With a platform's variable set, as pack-npm.cmake
# names it (LINUX_X64, WIN32_X64, ...), the package is packed again with that
# program in its place; with FIELDS ('"name": value, ...'), with those fields
# added to its manifest.
include(${CMAKE_CURRENT_LIST_DIR}/package-common.cmake)
set(ENV{npm_config_update_notifier} false)
set(ENV{npm_config_cache} ${WORK_DIR}/npm-cache)
# The sub-build of the npm preset that builds each platform's program.
set(build_win32-x64 windows-x86_64/std-streams.exe)
set(wrong_given "")
foreach(platform IN LISTS facts_npm_platforms)
    if(NOT platform STREQUAL "win32-x64")
        set(build_${platform} linux-${facts_npm_processor_${platform}}/std-streams)
    endif()
    if(${facts_npm_variable_${platform}})
        set(wrong_given ON)
    endif()
endforeach()

# Sets COMMAND to what packs the package again into OUT from the build's
# programs, or those given, under the umask MASK in the time zone ZONE, at
# EPOCH.
function(pack_command out mask zone epoch command)
    set(programs "")
    foreach(platform IN LISTS facts_npm_platforms)
        set(variable ${facts_npm_variable_${platform}})
        set(program ${BUILD_DIR}/${build_${platform}})
        if(${variable})
            set(program ${${variable}})
        endif()
        list(APPEND programs -D ${variable}=${program})
    endforeach()
    set(source ${SOURCE_DIR})
    if(FIELDS)
        set(source ${WORK_DIR}/source)
        file(COPY ${SOURCE_DIR}/packages/npm DESTINATION ${source}/packages)
        file(COPY ${SOURCE_DIR}/LICENSE DESTINATION ${source})
        file(READ ${source}/packages/npm/package.json manifest)
        string(REGEX REPLACE "\n}" ",\n  ${FIELDS}\n}" manifest "${manifest}")
        file(WRITE ${source}/packages/npm/package.json "${manifest}")
    endif()
    set(${command}
        env TZ=${zone} sh -c "umask ${mask} && exec \"$@\"" sh ${CMAKE_COMMAND} ${programs} -D OUT=${out} -D
        VERSION=${facts_version} -D SOURCE_DIR=${source} -D EPOCH=${epoch} -D TAR=${TAR} -D GZIP=${GZIP} -P
        ${SOURCE_DIR}/cmake/pack-npm.cmake
        PARENT_SCOPE
    )
endfunction()

# Packs the package again, as pack_command says.
function(repack out mask zone epoch)
    pack_command(${out} ${mask} ${zone} ${epoch} command)
    run(${command})
endfunction()

# Ends the check as skipped without npm and node.
macro(need_npm)
    if(NOT NPM OR NOT NODE)
        skip_without("npm and node: install npm")
    endif()
endmacro()

# Sets OUT to the node options under which node, and npm, take themselves
# to run on PLATFORM ("<os>-<cpu>", or "" for this one).
function(pretend platform out)
    set(options "")
    if(platform MATCHES "^([^-]+)-(.+)$")
        file(WRITE ${WORK_DIR}/pretend-${platform}.js
             "Object.defineProperty(process, 'platform', { value: '${CMAKE_MATCH_1}' });\n"
             "Object.defineProperty(process, 'arch', { value: '${CMAKE_MATCH_2}' });\n"
        )
        set(options "--require ${WORK_DIR}/pretend-${platform}.js")
    endif()
    set(${out} "${options}" PARENT_SCOPE)
endfunction()

# Installs the package under test into a fresh folder FOLDER of WORK_DIR, as
# a user's project that lists it among its development dependencies would,
# with npm on the platform ARGV1 if given, and sets
# `package` to where it went. With ARGV2 the install may fail: `installed`
# is then what npm said, its error code or "installed".
function(install_package folder)
    set(tgz ${TGZ})
    if(wrong_given OR FIELDS)
        set(tgz ${WORK_DIR}/wrong/std-streams-${facts_version}.tgz)
        repack(${tgz} 022 UTC ${facts_epoch})
    endif()
    pretend("${ARGV1}" options)
    set(project ${WORK_DIR}/${folder})
    file(WRITE ${project}/package.json
         "{ \"name\": \"users-tests\", \"private\": true, \"devDependencies\": { \"std-streams\": \"file:${tgz}\" } }\n"
    )
    execute_process(
        COMMAND sh -c "umask 022 && exec \"$@\"" sh ${CMAKE_COMMAND} -E env "NODE_OPTIONS=${options}" ${NPM} install
                --offline --no-audit --no-fund WORKING_DIRECTORY ${project} RESULT_VARIABLE failed OUTPUT_VARIABLE out
        ERROR_VARIABLE out
    )
    set(installed installed)
    if(failed)
        string(REGEX MATCH "npm error code [A-Z]+" installed "${out}")
        if(NOT ARGV2 OR NOT installed)
            message(FATAL_ERROR "npm install --offline ${tgz} failed (${failed}):\n${out}")
        endif()
    endif()
    set(installed "${installed}" PARENT_SCOPE)
    if(EXISTS ${project}/node_modules/.bin)
        file(GLOB linked ${project}/node_modules/.bin/*)
        expect("what npm put in node_modules/.bin" "" "${linked}")
    endif()
    set(package ${project}/node_modules/std-streams PARENT_SCOPE)
endfunction()

# Sets `path` to require('std-streams').path in the project of PACKAGE, as
# node says it on the platform PLATFORM ("" for this one), or to its error;
# ARGV2, if given, is the value of STD_STREAMS, which ARGV3 "after" sets
# only once the package is loaded, as a test file may.
function(required_path package platform)
    pretend("${platform}" options)
    set(variable --unset=STD_STREAMS)
    set(script "try { console.log(require('std-streams').path) } catch (e) { console.log(e.message) }")
    if(ARGV3 STREQUAL "after")
        # Lines, not semicolons, which a CMake list would take for its own.
        string(
            CONCAT script
                   "let s\ntry { s = require('std-streams') } catch (e) { console.log('require: ' + e.message)\n"
                   "process.exit() }\nprocess.env.STD_STREAMS = '${ARGV2}'\n"
                   "try { console.log(s.path) } catch (e) { console.log(e.message) }"
        )
    elseif(DEFINED ARGV2)
        set(variable STD_STREAMS=${ARGV2})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${variable} "NODE_OPTIONS=${options}" ${NODE} -e "${script}"
        WORKING_DIRECTORY ${package}/../.. OUTPUT_VARIABLE out ERROR_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE
    )
    set(path "${out}" PARENT_SCOPE)
endfunction()

# EPOCH: the build's fixed time. READELF, OBJDUMP: what read the programs.
# MACHINES: "<platform>=<readelf's name of its machine>", each after a ",",
# for the Linux platforms this machine runs under qemu-user.
function(check_contents)
    set(ENV{TZ} UTC)
    repack(${WORK_DIR}/one/std-streams-${facts_version}.tgz 077 Pacific/Kiritimati ${EPOCH})
    file(SHA256 ${TGZ} built)
    file(SHA256 ${WORK_DIR}/one/std-streams-${facts_version}.tgz again)
    expect("the package packed again under another umask in another time zone" "${built}" "${again}")
    file(READ ${TGZ}.sha256 listed)
    expect("the checksum file of the package" "${built}  std-streams-${facts_version}.tgz\n" "${listed}")

    repack(${WORK_DIR}/other/std-streams-${facts_version}.tgz 022 UTC 1700000000) # 2023-11-14 22:13:20 UTC
    run(${TAR} --full-time -tvzf ${WORK_DIR}/other/std-streams-${facts_version}.tgz)
    string(REGEX REPLACE " +[0-9]+ 2023-11-14 22:13:20 " " at the time " listing "${output}")
    set(file "-rw-r--r-- 0/0 at the time package")
    set(program "-rwxr-xr-x 0/0 at the time package")
    set(folder "drwxr-xr-x 0/0 at the time package")
    set(programs "")
    foreach(platform IN LISTS facts_npm_platforms)
        string(APPEND programs "${folder}/bin/${platform}/\n${program}/${facts_npm_program_${platform}}\n")
    endforeach()
    expect(
        "the package's entries"
        "${folder}/
${file}/LICENSE
${file}/README.md
${folder}/bin/
${programs}${file}/index.d.ts
${file}/index.js
${file}/package.json"
        "${listing}"
    )

    set(unpacked ${WORK_DIR}/unpacked)
    file(MAKE_DIRECTORY ${unpacked})
    run(${TAR} -xzf ${TGZ} -C ${unpacked})
    file(READ ${unpacked}/package/package.json manifest)
    set(fields "")
    foreach(field IN ITEMS name version main os cpu bin)
        string(JSON value ERROR_VARIABLE missing GET "${manifest}" ${field})
        if(missing)
            set(value "none")
        endif()
        string(APPEND fields "${field} ${value}\n")
    endforeach()
    expect(
        "the package's fields"
        "name std-streams
version ${facts_version}
main index.js
os none
cpu none
bin none
"
        "${fields}"
    )

    file(SHA256 ${PROGRAM} release)
    file(SHA256 ${unpacked}/package/bin/linux-x64/std-streams packed)
    expect("the Linux x64 program, against the release build's" "${release}" "${packed}")
    if(NOT READELF OR NOT OBJDUMP)
        skip_without("readelf and the MinGW-w64 objdump, to read the other programs")
    endif()
    set(expected "")
    set(found "")
    string(REPLACE "," ";" machines "${MACHINES}")
    foreach(machine IN LISTS machines)
        string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${machine}")
        set(platform ${CMAKE_MATCH_1})
        string(APPEND expected "${platform}: ${CMAKE_MATCH_2}; ")
        run(${READELF} -h -l -d ${unpacked}/package/bin/${platform}/std-streams)
        string(REGEX MATCH "Machine: +([^\n]+)" ignored "${output}")
        string(APPEND found "${platform}: ${CMAKE_MATCH_1}")
        if(output MATCHES "Requesting program interpreter|[(]NEEDED[)]")
            string(APPEND found ", shared")
        endif()
        string(APPEND found "; ")
    endforeach()
    run(${OBJDUMP} -f ${unpacked}/package/bin/win32-x64/std-streams.exe)
    string(REGEX MATCH "file format [^\n]+" win32 "${output}")
    expect("what the other programs are" "${expected}win32-x64: file format pei-x86-64" "${found}win32-x64: ${win32}")
endfunction()

# EXAMPLE: what the node example's runner counts, "<p> passed, <f> failed".
function(check_install)
    need_npm()
    install_package(project)
    required_path(${package} "")
    expect("require('std-streams').path" "${package}/bin/linux-x64/std-streams" "${path}")
    run(stat -c %a ${path})
    expect("the installed program's mode" "755" "${output}")
    expect_example(node ${NODE} "${path}" "${EXAMPLE}")
endfunction()

# WINE: wine. WINE_PREFIX_SH: what readies a Wine prefix. TOOK: how long
# each run must take, as run_program says it. Each program run from where npm
# put it, as require() names it for its platform: the Linux ones of other
# processors under their qemu-user programs, found on PATH.
function(check_foreign)
    set(emulated "")
    set(needed "")
    set(found ${WINE})
    foreach(platform IN LISTS facts_npm_platforms)
        if(NOT platform STREQUAL "win32-x64" AND NOT facts_npm_qemu_${platform} STREQUAL "-")
            std_streams_find_qemu(${facts_npm_qemu_${platform}} qemu_${platform})
            list(APPEND emulated ${platform})
            list(APPEND needed ${facts_npm_qemu_${platform}})
            if(NOT qemu_${platform})
                set(found "")
            endif()
        endif()
    endforeach()
    if(NOT found)
        list(JOIN needed ", " needed)
        skip_without("${needed} and wine: install qemu-user wine")
    endif()
    need_npm()
    install_package(project)
    foreach(platform IN LISTS emulated)
        required_path(${package} ${platform})
        expect("require('std-streams').path on ${platform}" "${package}/bin/${platform}/std-streams" "${path}")
        run_program(${qemu_${platform}} ${path})
        expected_verdict(lf "${TOOK}" expected)
        expect("what the ${platform} program writes, returns and how long it takes" "${expected}" "${verdict}")
    endforeach()

    required_path(${package} win32-x64)
    expect("require('std-streams').path on Windows x64" "${package}/bin/win32-x64/std-streams.exe" "${path}")
    set(prefix ${WORK_DIR}/wineprefix)
    run(sh ${WINE_PREFIX_SH} env ${prefix})
    string(REGEX MATCHALL "[^\n]+" variables "${output}")
    run(sh ${WINE_PREFIX_SH} start ${prefix})
    run_program(${CMAKE_COMMAND} -E env ${variables} ${WINE} ${path})
    run(sh ${WINE_PREFIX_SH} stop ${prefix})
    expected_verdict(crlf "${TOOK}" expected)
    expect("what the Windows x64 program writes, returns and how long it takes" "${expected}" "${verdict}")
endfunction()

# A gzip that reads all of its input, writes a whole archive and then fails:
# the packing fails and leaves no package and no checksum, not even those of
# an earlier packing into the same folder.
function(check_failing_gzip)
    set(out ${WORK_DIR}/packed/std-streams-${facts_version}.tgz)
    repack(${out} 022 UTC ${facts_epoch})
    set(real_gzip ${GZIP})
    set(GZIP ${WORK_DIR}/gzip)
    file(WRITE ${GZIP} "#!/bin/sh\n${real_gzip} -9n && exit 1\n")
    file(CHMOD ${GZIP} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    pack_command(${out} 022 UTC ${facts_epoch} command)
    execute_process(COMMAND ${command} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE err)
    file(GLOB left RELATIVE ${WORK_DIR}/packed ${WORK_DIR}/packed/*)
    expect("the packing's status, with gzip failing (1: failed)" "1" "${failed}")
    expect("what the failed packing left in its folder" "" "${left}")
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

# PLATFORMS: "<platform>[ STD_STREAMS=<value>[ after require]]=<what
# require() gives there>", each after a "|". THROWS_AT_REQUIRE=ON: the
# installed package throws as it loads, not as its path is asked for.
function(check_platforms)
    need_npm()
    install_package(project)
    if(THROWS_AT_REQUIRE)
        set(line
            "const program = path.join(bin, platform, process.platform === 'win32' ? 'std-streams.exe' : 'std-streams');\n"
        )
        write_changed_copy(
            ${package}/index.js
            "${line}"
            "${line}if (!fs.existsSync(program) && !process.env.STD_STREAMS) {\n  throw new Error('no program for ' + platform);\n}\n"
            ${package}/index.js
        )
    endif()
    set(found "")
    string(REGEX MATCHALL "[^|]+" rows "${PLATFORMS}")
    if(NOT PLATFORMS MATCHES "^[|]")
        set(PLATFORMS "|${PLATFORMS}") # one row may come without its "|"
    endif()
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "=[^=]*$" "" platform "${row}")
        if(platform MATCHES "^(.+) STD_STREAMS=(.*) after require$")
            required_path(${package} ${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" after)
        elseif(platform MATCHES "^(.+) STD_STREAMS=(.*)$")
            required_path(${package} ${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        else()
            required_path(${package} ${platform})
        endif()
        string(REPLACE "${package}/" "" path "${path}")
        string(APPEND found "|${platform}=${path}")
    endforeach()
    expect("require('std-streams').path on each platform" "${PLATFORMS}" "${found}")
endfunction()

# ELSEWHERE: "<platform>=<what npm install does there>=<what require() then
# gives>", each after a "|". A project that lists the package among its
# development dependencies is installed by npm taking itself to run there.
function(check_elsewhere)
    need_npm()
    set(found "")
    string(REGEX MATCHALL "[^|]+" rows "${ELSEWHERE}")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "=.*" "" platform "${row}")
        install_package(${platform} ${platform} may-fail)
        set(path "")
        if(installed STREQUAL "installed")
            required_path(${package} ${platform})
        endif()
        string(APPEND found "|${platform}=${installed}=${path}")
    endforeach()
    expect("npm install, then require('std-streams').path, on each platform" "${ELSEWHERE}" "${found}")
    file(REMOVE_RECURSE ${WORK_DIR})
endfunction()

run_check(${CHECK})
# Passed: what it made goes.
file(REMOVE_RECURSE ${WORK_DIR})
