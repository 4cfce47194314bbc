# What an installation holds beyond the modules' own programs: the shared
# libraries with the headers and pkg-config file other programs build
# against, the program data built into the build tree, the desktop entry,
# AppStream metadata, icon and MIME type, the man pages and the map data
# set-up command; then the Debian packages. The layout is the build tree's:
# <prefix>/bin, <prefix>/lib, <prefix>/lib/marivane (plug-ins) and
# <prefix>/share/marivane (data), which the programs find from their own path.

# The shared libraries carry versioned names (soname
# lib<name>.so.${MARIVANE_SOVERSION}), the names the programs and plug-ins load
# them by. The plain lib<name>.so that a compiler's -l finds, the headers and
# the pkg-config file are the devel component (the marivane-dev package).
#
# The libraries other astronomy programs link: the client support library,
# the manager that reaches explorers, site files, astronomy and time, the
# common helpers, and the platform layer under them (string tables for the
# resource numbers a program gives the libraries, its prompt, Shift-JIS).
set(marivane_client_libraries qvaapcmn marvmng qvofile qvacmn qvcmn marivane_platform)
foreach(library IN LISTS marivane_client_libraries)
  set_target_properties(${library} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${MARIVANE_SOVERSION})
  install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT devel)
endforeach()
# The explorer's event source: only the explorer loads it, nobody builds
# against it.
set_target_properties(marvsrc PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${MARIVANE_SOVERSION})
install(TARGETS marvsrc LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)

# The public headers, under <prefix>/include/marivane in their source folders,
# so a program includes "sitefile/LocationFile.h" as the sources do. The list
# is the libraries' interface and everything those headers include; the
# layouts, walks and builders behind them stay private.
set(marivane_public_headers
  sitefile/LocationData.h sitefile/LocationFile.h sitefile/SiteValues.h
  astro/Astro.h astro/DaylightSavingTime.h astro/DaylightSavingTimeData.h astro/DstRecord.h astro/JulianDay.h
  astro/LocationOnEarth.h astro/Refraction.h astro/TimeEx.h
  common/AppCtrl.h common/CmnLib.h common/Shell.h common/TipFile.h
  clientsupport/AstroAppCtrl.h clientsupport/AstroDoc.h clientsupport/AstroView.h clientsupport/FavoritesMenu.h
  clientsupport/MarivaneWrappers.h clientsupport/NightVision.h
  components/manager/DstData.h components/manager/MarivaneClipboard.h components/manager/MarivaneExplorer.h
  components/manager/MarivaneManager.h
  platform/CodePage.h platform/Prompt.h platform/SharedFile.h platform/Strings.h platform/WinTypes.h)
foreach(header IN LISTS marivane_public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/marivane/${folder}
    COMPONENT devel)
endforeach()

# pkg-config --cflags --libs marivane. The file finds the installation from
# its own place, so an installation moved as a whole still builds.
list(TRANSFORM marivane_client_libraries PREPEND "-l" OUTPUT_VARIABLE marivane_pc_libs)
list(JOIN marivane_pc_libs " " MARIVANE_PC_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/packaging/marivane.pc.in ${CMAKE_BINARY_DIR}/marivane.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/marivane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT devel)

# Everything built into the program data folder (rules file, tips, ...). The
# map data is large and built on the user's machine: it is a component of its
# own that the Debian packages leave out (marivane-setup-data builds it there).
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
install(FILES ${PROJECT_SOURCE_DIR}/desktop/org.quorvel.Marivane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/marivane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/marivane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/org.quorvel.Marivane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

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
  # Compiling every installed header and a client takes most of its time.
  set_tests_properties(install.layout PROPERTIES TIMEOUT 240 LABELS install)
  add_test(NAME install.package COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.package PROPERTIES TIMEOUT 300 LABELS install SKIP_RETURN_CODE 77)
endif()

# The Debian packages: cpack -G DEB in the build folder makes marivane (the
# programs, the libraries' versioned files, the data) and marivane-dev (the
# headers, the plain .so links and the pkg-config file) of the same version.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marivane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Marivane")
set(CPACK_PACKAGE_CONTACT "Marivane developers <marivane@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/marivane/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# One package per component; the map data is built on the user's machine and
# left out (marivane-setup-data builds it there).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL Unspecified devel)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME marivane)
set(CPACK_DEBIAN_DEVEL_PACKAGE_NAME marivane-dev)
# Each description's first line is the package's summary; an empty line
# becomes the paragraph mark.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "observing site manager for astronomers
Marivane keeps observing sites (name, position, elevation, time zone and
daylight-saving rule, link and notes) in folder trees inside site files
(.obs), shows them on a world globe, searches them, converts other astronomy
programs' site lists and hands the chosen site to other programs over the
desktop bus. marivane-cli does the same from the command line.

The world map is built on the machine from Debian's data packages: install
them, then run marivane-setup-data once as root.")
set(CPACK_DEBIAN_DEVEL_DESCRIPTION "Marivane's libraries for other astronomy programs (development files)
Headers and the pkg-config file (pkg-config marivane) of the libraries that
astronomy programs link to use Marivane's site files, its daylight-saving
rules and astronomy helpers, and to receive the site a user sends them from
the Marivane explorer.")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION science)
set(CPACK_DEBIAN_DEVEL_PACKAGE_SECTION libdevel)
# Run-time libraries from the programs' and libraries' own links; the shlibs
# file makes packages built against the libraries depend on this version.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEVEL_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Loaded as plug-ins, so no link names them: the window system's platform
# plug-ins and the SVG icon engine for the window's pictures.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# The map data builder's sources, the Japanese font for place names, and the
# desktop's opener.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS
  "gmt-gshhg-low, gmt-gshhg-high, gmt-dcw, ferret-datasets, fonts-ipafont-gothic, xdg-utils")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS "r-cran-mapdata")
# The development package needs its own version of the libraries, and Qt's
# headers (the client support headers include Qt Widgets).
set(CPACK_COMPONENT_DEVEL_DEPENDS Unspecified)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_DEVEL_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_DEBIAN_DEVEL_PACKAGE_RECOMMENDS "pkgconf")
set(CPACK_DEBIAN_DEVEL_PACKAGE_SUGGESTS "")
# The map data message and clean-up, and ldconfig for the libraries in
# /usr/lib; the development package has no scripts.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/packaging/postinst
  ${PROJECT_SOURCE_DIR}/cmake/packaging/postrm
  ${PROJECT_SOURCE_DIR}/cmake/packaging/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
