# What `cmake --install` puts in place, and the package that lets another
# project's `find_package(std-streams)` give it the imported executable.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package std-streams)
set(package_dir ${CMAKE_INSTALL_DATADIR}/${package})

install(TARGETS std-streams EXPORT std-streams-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The README ships without doc/: its links there become the pages' names.
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REGEX REPLACE "\\[([^]]*)\\]\\((doc/[^)#]*)(#[^)]*)?\\)" "\\1 (`\\2` in the source)" readme "${readme}")
string(REPLACE "doc/developing.md (`doc/developing.md` in the source)" "`doc/developing.md` in the source" readme
               "${readme}"
)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/README.md CONTENT "${readme}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/std-streams.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

write_basic_package_version_file(${package}-config-version.cmake COMPATIBILITY SameMajorVersion)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install-config.cmake ${PROJECT_BINARY_DIR}/${package}-config.cmake @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${package}-config.cmake DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/${package}-config-version.cmake DESTINATION ${package_dir})
install(EXPORT std-streams-targets NAMESPACE std-streams:: DESTINATION ${package_dir})
# A Windows archive carries the toolchain file its users cross-build their tests with.
if(WIN32)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake DESTINATION ${package_dir})
endif()
