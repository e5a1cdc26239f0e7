# A parent that turns AddressSanitizer on for every target of its folder,
# the folders below it included.
add_compile_options(-fsanitize=address)
add_link_options(-fsanitize=address)
link_libraries(asan)
