# lld lays out the functions a run executes in the order kept in the tree;
# `cmake --build <build> --target startup-order` writes it anew from a
# traced run. A copy of the same link keeps its symbols and writes the
# linker's map, which shows where each function went.
if(STD_STREAMS_ORDERED AND NOT CMAKE_CROSSCOMPILING)
    std_streams_program(std-streams-profiled)
    set(map $<TARGET_FILE:std-streams-profiled>.map)
    target_link_options(std-streams-profiled PRIVATE -Wl,-Map=${map},--no-demangle)
    set(layout_args -D MAP=${map} -D OBJCOPY=${CMAKE_OBJCOPY} -D EXE=$<TARGET_FILE:std-streams>
                    -D LINKED=$<TARGET_FILE:std-streams-profiled> -P ${CMAKE_CURRENT_SOURCE_DIR}/startup-layout.cmake
    )
    set(laid_out "the functions a run executes are laid out side by side, in the order it first executes them")
    add_test(NAME ${laid_out} COMMAND ${CMAKE_COMMAND} -D ORDER=${STD_STREAMS_ORDER_FILE} ${layout_args})
    set_tests_properties(${laid_out} PROPERTIES LABELS startup)

    add_executable(std-streams-trace trace_startup.cpp)
    std_streams_tool(std-streams-trace)
    set(profile ${CMAKE_CURRENT_BINARY_DIR}/startup-profile)
    set(order_args -D TRACER=$<TARGET_FILE:std-streams-trace> -D EXE=$<TARGET_FILE:std-streams-profiled>
                   -D PROFILE=${profile} -P ${CMAKE_CURRENT_SOURCE_DIR}/startup-order.cmake
    )
    add_custom_target(
        startup-order
        COMMAND ${CMAKE_COMMAND} -D MODE=write -D ORDER=${STD_STREAMS_ORDER_FILE} ${order_args}
        DEPENDS std-streams-trace std-streams-profiled
        VERBATIM
    )
    # One traced run for each processor maker, which the checks of the order read.
    set(traced "a traced run enters only its own processor maker's cache-information functions")
    add_test(NAME ${traced} COMMAND ${CMAKE_COMMAND} -D MODE=trace ${order_args})
    set_tests_properties(${traced} PROPERTIES FIXTURES_SETUP startup-profile TIMEOUT 300)
    set(named "the start-up order still names the functions a run executes")
    add_test(NAME ${named} COMMAND ${CMAKE_COMMAND} -D MODE=check -D ORDER=${STD_STREAMS_ORDER_FILE} ${order_args})
    set_tests_properties(${traced} ${named} PROPERTIES ${skip_properties} LABELS startup)
    set_tests_properties(${named} PROPERTIES FIXTURES_REQUIRED startup-profile)
    # The maker check fails on two runs of one maker, read from the profile of the run as AMD.
    set(one_maker "the check of the traced runs fails on two runs as an AMD processor")
    add_test(NAME ${one_maker} COMMAND ${CMAKE_COMMAND} -D MODE=makers -D PROFILE_GenuineIntel=${profile}.AuthenticAMD
                                       ${order_args}
    )
    set_tests_properties(
        ${one_maker}
        PROPERTIES FIXTURES_REQUIRED startup-profile ${skip_properties} LABELS startup PASS_REGULAR_EXPRESSION
                   "only the run as an Intel processor enters[^\r\n]*[\r\n]+ +expected: "
    )

    # Each check fails on an order with the fault it names, derived here from
    # the order kept: its name, what it lacks or how it is wrong, the check,
    # and the expectation that must fail.
    set(layout "the layout check")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${STD_STREAMS_ORDER_FILE})
    file(STRINGS ${STD_STREAMS_ORDER_FILE} kept)
    set(without_intel ${kept})
    list(FILTER without_intel EXCLUDE REGEX "^(handle_intel|intel_check_word)")
    set(without_amd ${kept})
    list(FILTER without_amd EXCLUDE REGEX "^handle_amd")
    list(LENGTH kept count)
    math(EXPR half "${count} / 2")
    list(SUBLIST kept 0 ${half} first_half)
    set(reversed ${kept})
    list(REVERSE reversed)
    set(with_abort ${kept} abort) # in the program, but never run, so laid out among the rest
    foreach(
        case IN
        ITEMS "without_intel|without the Intel cache-information functions|${named}|functions only one maker's processors run that the order lacks"
              "without_amd|without the AMD cache-information function|${named}|functions only one maker's processors run that the order lacks"
              "first_half|of the first half of the functions run|${named}|share of the functions run that are in the order"
              "reversed|reversed|${layout}|the places in the order of those"
              "with_abort|that also names a function no run executes|${layout}|sections holding a function of the order that stand after one holding none"
    )
        string(REPLACE "|" ";" case "${case}")
        list(POP_FRONT case broken how check message)
        set(file ${CMAKE_CURRENT_BINARY_DIR}/startup-order-${broken})
        list(JOIN ${broken} "\n" text)
        file(WRITE ${file} "${text}\n")
        set(test "${check} fails on an order ${how}")
        if(check STREQUAL layout)
            add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -D ORDER=${file} ${layout_args})
        else()
            add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -D MODE=check -D ORDER=${file} ${order_args})
            set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED startup-profile ${skip_properties})
        endif()
        set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "${message}[^\r\n]*[\r\n]+ +expected: " LABELS startup)
    endforeach()
endif()
