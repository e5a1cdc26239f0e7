# A parent that turns AddressSanitizer on for every target of its folder,
# the folders below it included.
string(APPEND CMAKE_CXX_FLAGS " -fsanitize=address")
add_compile_options(-fsanitize=address)
add_link_options(-fsanitize=address)
link_libraries(asan)
