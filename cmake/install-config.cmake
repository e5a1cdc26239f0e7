# Gives the imported executable target std-streams::std-streams.
include("${CMAKE_CURRENT_LIST_DIR}/std-streams-targets.cmake")
