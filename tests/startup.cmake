# lld lays out the functions a run executes in the order kept in the tree;
# `cmake --build <build> --target startup-order` writes it anew from a
# profile. A copy of the same link keeps its symbols and writes the linker's
# map, which shows where each function went.
if(STD_STREAMS_ORDERED AND NOT CMAKE_CROSSCOMPILING)
    find_program(VALGRIND valgrind)
    std_streams_program(std-streams-profiled)
    set(map $<TARGET_FILE:std-streams-profiled>.map)
    target_link_options(std-streams-profiled PRIVATE -Wl,-Map=${map},--no-demangle)
    add_test(NAME "the functions a run executes are laid out side by side in start-up order"
             COMMAND ${CMAKE_COMMAND} -D MAP=${map} -D ORDER=${STD_STREAMS_ORDER_FILE} -D OBJCOPY=${CMAKE_OBJCOPY}
                     -D EXE=$<TARGET_FILE:std-streams> -D LINKED=$<TARGET_FILE:std-streams-profiled> -P
                     ${CMAKE_CURRENT_SOURCE_DIR}/startup-layout.cmake
    )
    set(order_args -D VALGRIND=${VALGRIND} -D EXE=$<TARGET_FILE:std-streams-profiled> -D ORDER=${STD_STREAMS_ORDER_FILE}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/startup-order.cmake
    )
    add_custom_target(startup-order COMMAND ${CMAKE_COMMAND} -D MODE=write ${order_args} VERBATIM)
    add_test(NAME "the start-up order still names the functions a run executes" COMMAND ${CMAKE_COMMAND} -D MODE=check
                                                                                  ${order_args}
    )
    set_tests_properties("the start-up order still names the functions a run executes" PROPERTIES ${skip_properties})
endif()
