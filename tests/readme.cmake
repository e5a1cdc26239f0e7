# The README's examples are quoted from files that the tests run.
add_test(NAME "every excerpt in the README stands in the file it quotes"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/readme-excerpts.cmake
)
