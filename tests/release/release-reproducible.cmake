# The same bytes from two copies of the tree, whoever packs them, and the
# fixed time in every artefact.

# No inputs of its own.
function(check_reproducible)
    # Two copies at paths of different lengths, built a while apart: one with a
    # plain configure, which must give the release build alone, the other
    # naming the build type and built by another packer; then both with
    # symbols kept, in build folders outside the trees.
    unset(ENV{SOURCE_DATE_EPOCH})
    set(ENV{TZ} UTC)
    set(ENV{LC_ALL} C)
    under_umask(022 our_packer)
    # The other packer: another umask, a time zone 14 hours ahead, another
    # locale, and another user where this runs as root.
    under_umask(002 other_packer)
    list(PREPEND other_packer env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 HOME=${WORK_DIR}/the/other/one)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_program(SETPRIV setpriv)
    if(NOT uid STREQUAL "0" OR NOT SETPRIV)
        skip_without("root and setpriv, to pack as another user")
    endif()
    set(other_uid 61234) # no user of the system
    set(as_other ${SETPRIV} --reuid=${other_uid} --regid=${other_uid} --clear-groups)
    execute_process(COMMAND ${as_other} test -x ${WORK_DIR} RESULT_VARIABLE unreachable)
    if(unreachable)
        skip_without("a build folder that uid ${other_uid} can reach")
    endif()
    list(PREPEND other_packer ${as_other})
    macro(pack_as who)
        set(PACKER ${${who}_packer})
        set(PACKER_UID ${${who}_uid})
    endmacro()

    pack_as(our)
    build_copy(one build)
    set(first ${WORK_DIR}/one/std-streams/build)
    file(STRINGS ${first}/CMakeCache.txt type REGEX "^CMAKE_BUILD_TYPE:")
    expect("the build type of a plain configure" "CMAKE_BUILD_TYPE:STRING=Release" "${type}")
    file(READ ${first}/build.ninja rules)
    foreach(developer_only IN ITEMS -Werror std-streams-test std-streams-bench)
        string(FIND "${rules}" "${developer_only}" at)
        if(NOT at EQUAL -1)
            expect("${developer_only} in a plain build" "absent" "present")
        endif()
    endforeach()
    pack_as(other)
    build_copy(the/other/one build -D CMAKE_BUILD_TYPE=Release)
    artefacts(${first} first_sums)
    artefacts(${WORK_DIR}/the/other/one/std-streams/build second_sums)
    expect("release artefacts of two copies by two packers" "${first_sums}" "${second_sums}")

    pack_as(our)
    build_copy(one ${WORK_DIR}/one/symbols -D CMAKE_BUILD_TYPE=RelWithDebInfo)
    pack_as(other)
    build_copy(the/other/one ${WORK_DIR}/the/other/one/with-symbols -D CMAKE_BUILD_TYPE=RelWithDebInfo)
    artefacts(${WORK_DIR}/one/symbols first_sums)
    artefacts(${WORK_DIR}/the/other/one/with-symbols second_sums)
    expect("artefacts with symbols of two copies by two packers, built outside the trees" "${first_sums}"
           "${second_sums}"
    )
endfunction()

# Checks that every time in what the build in BUILD made is the time given:
# DAY (YYYY-MM-DD), TIME (HH:MM:SS, UTC) and STAMP, as objdump shows a PE
# header's time. TARGET_SYSTEM and DUMP say whether there is a .exe and what
# reads it.
function(expect_times build day time stamp)
    string(SUBSTRING "${time}" 0 5 minute)
    # The listing, in UTC here, shows a .zip's day from the last six months
    # with its time, and an older one with its year.
    string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" ymd "${day}")
    set(year ${CMAKE_MATCH_1})
    set(mday ${CMAKE_MATCH_3})
    math(EXPR month "${CMAKE_MATCH_2} - 1")
    list(GET months ${month} month)
    file(GLOB archives ${build}/packages/*.*)
    foreach(archive IN LISTS archives)
        if(archive MATCHES "[.]tar[.]gz$")
            listed_times(" [0-9-]+ [0-9:]+ " tar --full-time -tvzf ${archive})
            expect("the times in ${archive}" " ${day} ${time} " "${times}")
        elseif(archive MATCHES "[.]deb$")
            listed_times(" [0-9-]+ [0-9:]+ " dpkg-deb -c ${archive})
            expect("the times in ${archive}" " ${day} ${minute} " "${times}")
        elseif(archive MATCHES "[.]zip$")
            listed_times(
                " [0-9]+ [A-Z][a-z][a-z] +[0-9:]+ " ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar tvf
                ${archive}
            )
            set(expected " ${mday} ${month}  ${year} ")
            if(times STREQUAL " ${mday} ${month} ${minute} ")
                set(expected "${times}")
            endif()
            expect("the times in ${archive}" "${expected}" "${times}")
        endif()
    endforeach()
    # The manual page is dated the day of the release.
    file(STRINGS ${build}/std-streams.1 title REGEX "^[.]TH ")
    expect("the manual page's title line" ".TH STD-STREAMS 1 ${day} \"std-streams ${facts_version}\" \"User Commands\""
           "${title}"
    )
    if(TARGET_SYSTEM STREQUAL "Windows")
        run(${DUMP} -p ${build}/std-streams.exe)
        string(REGEX MATCH "Time/Date[ \t]+[^\n]*" found "${output}")
        expect("the time stamp of the executable" "Time/Date\t\t${stamp}" "${found}")
    endif()
endfunction()

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# Sets `times` to every time REGEX finds in what the listing command ARGN
# prints, each once.
function(listed_times regex)
    run(${ARGN})
    string(REGEX MATCHALL "${regex}" found "${output}")
    list(REMOVE_DUPLICATES found)
    set(times "${found}" PARENT_SCOPE)
endfunction()

# DUMP: objdump, for the .exe. TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME.
# Built and packed with SOURCE_DATE_EPOCH set, and then without it, each in
# a time zone where the local day is not the day in UTC; read back in UTC.
function(check_epoch)
    # 1700000000 is 14 Nov 2023 22:13:20 UTC, already the 15th 14 hours ahead.
    set(ENV{SOURCE_DATE_EPOCH} 1700000000)
    set(ENV{TZ} Pacific/Kiritimati)
    build_copy(epoch build)
    set(ENV{TZ} UTC)
    expect_times(${WORK_DIR}/epoch/std-streams/build 2023-11-14 22:13:20 "Tue Nov 14 22:13:20 2023")
    # The release day's midnight in UTC is still the day before 11 hours behind.
    unset(ENV{SOURCE_DATE_EPOCH})
    set(ENV{TZ} Pacific/Pago_Pago)
    build_copy(epoch release-day)
    set(ENV{TZ} UTC)
    expect_times(${WORK_DIR}/epoch/std-streams/release-day ${facts_day} 00:00:00 "${facts_stamp}")
endfunction()
