# What an installation holds beyond the modules' own programs and libraries:
# the program data built into the build tree, the desktop entry, icon and
# MIME type, the man pages and the map data set-up command; then the Debian
# package. The layout is the build tree's: <prefix>/bin, <prefix>/lib,
# <prefix>/lib/marivane (plug-ins) and <prefix>/share/marivane (data), which
# the programs find from their own path.

# Everything built into the program data folder (rules file, tips, ...). The
# map data is large and built on the user's machine: it is a component of its
# own that the Debian package leaves out (marivane-setup-data builds it there).
install(DIRECTORY ${MARIVANE_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/marivane
  PATTERN "map" EXCLUDE
  PATTERN "map.*" EXCLUDE
  PATTERN "starter.*" EXCLUDE
  PATTERN "help" EXCLUDE)
install(DIRECTORY ${MARIVANE_DATA_DIR}/map DESTINATION ${CMAKE_INSTALL_DATADIR}/marivane
  COMPONENT mapdata OPTIONAL)

install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/packaging/marivane-setup-data DESTINATION ${CMAKE_INSTALL_BINDIR})

# The HTML help pages, share/marivane/help/<language>/*.html with one style
# sheet; copied into the build's data folder as well, so the program finds
# them from its own path there too.
file(GLOB_RECURSE help_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/help/*)
set(help_outputs "")
foreach(source IN LISTS help_sources)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/docs/help ${source})
  set(output ${MARIVANE_DATA_DIR}/help/${relative})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND help_outputs ${output})
endforeach()
add_custom_target(help_pages ALL DEPENDS ${help_outputs})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/help DESTINATION ${CMAKE_INSTALL_DATADIR}/marivane)

# Desktop integration.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/marivane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/marivane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/marivane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# Man pages, compressed into the build tree's share/man as they are installed
# (gzip -n: no name or time stamp, so the same source gives the same bytes).
find_program(MARIVANE_GZIP gzip REQUIRED)
set(man_pages marivane.1 marivane-cli.1 marivane-setup-data.1)
set(man_outputs)
foreach(page IN LISTS man_pages)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
  set(output ${CMAKE_BINARY_DIR}/share/man/man1/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man/man1
    COMMAND ${MARIVANE_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing the man page ${page}")
  list(APPEND man_outputs ${output})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The layout test: installs into a temporary prefix and runs what it installed.
if(MARIVANE_TESTS)
  add_test(NAME install.layout
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(install.layout PROPERTIES TIMEOUT 120 LABELS install)
  add_test(NAME install.package COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.package PROPERTIES TIMEOUT 300 LABELS install SKIP_RETURN_CODE 77)
endif()

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marivane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Marivane")
set(CPACK_PACKAGE_CONTACT "Marivane developers <marivane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "observing site manager for astronomers")
# The long description; CPack puts the summary above it and an empty line
# becomes the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Marivane keeps observing sites (name, position, elevation, time zone and
daylight-saving rule, link and notes) in folder trees inside site files
(.obs), shows them on a world globe, searches them, converts other astronomy
programs' site lists and hands the chosen site to other programs over the
desktop bus. marivane-cli does the same from the command line.

The world map is built on the machine from Debian's data packages: install
them, then run marivane-setup-data once as root.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Run-time libraries from the programs' and libraries' own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Loaded as plug-ins, so no link names them: the window system's platform
# plug-ins and the SVG icon engine for the window's pictures.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# The map data builder's sources, the Japanese font for place names, and the
# desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gmt-gshhg-low, gmt-gshhg-high, gmt-dcw, ferret-datasets, fonts-ipafont-gothic, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "r-cran-mapdata")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/packaging/postinst
  ${PROJECT_SOURCE_DIR}/cmake/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# One package of every component but the map data.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
