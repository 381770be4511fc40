# Installation and the Debian package: every install() rule of the project.
#
#   PREFIX/bin                      the programs and atlas-make
#   PREFIX/lib/atlas                libxgo.so, libatlas_platform.so (private)
#   PREFIX/lib/atlas/addons         the add-on module OrvalisV47.xgo
#   PREFIX/share/atlas/config       settings (.reg), add-on list, StyleSheet.xsl,
#                                   layouts/, styles/
#   PREFIX/share/atlas/examples     make-atlas.sh (run by atlas-make), scripts/
#   PREFIX/share/applications, share/icons, share/man/man1, share/doc/atlas-system
#
# The programs find these folders relative to their own (the paths below,
# passed to the platform; platform/paths/InstallLayout.h), and the libraries
# through a relative RPATH, so an install can be moved as a whole.
# cmake --install build/default --prefix PREFIX; ./atlas package makes the .deb.

set(ATLAS_INSTALL_BINDIR bin)
set(ATLAS_INSTALL_LIBDIR lib/atlas)
set(ATLAS_INSTALL_ADDONDIR lib/atlas/addons)
set(ATLAS_INSTALL_DATADIR share/atlas)
set(ATLAS_INSTALL_DOCDIR share/doc/atlas-system)

target_compile_definitions(atlas_platform PRIVATE ATLAS_INSTALL_DATA_DIR="../${ATLAS_INSTALL_DATADIR}"
                                                  ATLAS_INSTALL_ADDON_DIR="../${ATLAS_INSTALL_ADDONDIR}")

set(atlas_programs xgohost xgorun fmtadm regtool towngen atlas_snapshot)
set_target_properties(${atlas_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ATLAS_INSTALL_LIBDIR}")
set_target_properties(xgo atlas_platform PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(OrvalisV47 PROPERTIES INSTALL_RPATH "$ORIGIN/..")

install(TARGETS ${atlas_programs} RUNTIME DESTINATION ${ATLAS_INSTALL_BINDIR})
install(TARGETS xgo atlas_platform LIBRARY DESTINATION ${ATLAS_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS OrvalisV47 LIBRARY DESTINATION ${ATLAS_INSTALL_ADDONDIR})

# Settings, add-on list and models, as the source tree's config/ holds them.
set(config "${CMAKE_SOURCE_DIR}/config")
file(GLOB atlas_reg_files "${config}/*.reg")
# addons.ini, osmconf.ini (the OpenStreetMap tags kept), toolbar.ini (the desktop's command bar)
file(GLOB atlas_ini_files "${config}/*.ini")
install(FILES ${atlas_reg_files} ${atlas_ini_files} "${config}/StyleSheet.xsl" "${config}/README.md"
        DESTINATION ${ATLAS_INSTALL_DATADIR}/config)
install(DIRECTORY "${config}/layouts" DESTINATION ${ATLAS_INSTALL_DATADIR}/config FILES_MATCHING PATTERN "*.xml")
if(IS_DIRECTORY "${config}/styles")
  install(DIRECTORY "${config}/styles" DESTINATION ${ATLAS_INSTALL_DATADIR}/config)
endif()

# The one-command job: atlas-make runs the installed make-atlas.sh with the
# installed programs; share/atlas mirrors the source root (config/, examples/).
install(PROGRAMS "${CMAKE_SOURCE_DIR}/examples/make-atlas.sh" DESTINATION ${ATLAS_INSTALL_DATADIR}/examples)
install(PROGRAMS "${CMAKE_SOURCE_DIR}/packaging/atlas-make" DESTINATION ${ATLAS_INSTALL_BINDIR})
file(GLOB atlas_example_scripts "${CMAKE_SOURCE_DIR}/examples/scripts/*.xgs")
install(FILES ${atlas_example_scripts} DESTINATION ${ATLAS_INSTALL_DATADIR}/examples/scripts)

install(FILES "${CMAKE_SOURCE_DIR}/packaging/xgohost.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/xgohost.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION ${ATLAS_INSTALL_DOCDIR})

# Manual pages, compressed as Debian installs them.
file(GLOB atlas_man_sources "${CMAKE_SOURCE_DIR}/packaging/man/*.1")
set(atlas_man_pages "")
foreach(page ${atlas_man_sources})
  get_filename_component(name "${page}" NAME)
  set(out "${CMAKE_BINARY_DIR}/man/${name}.gz")
  add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
                     COMMAND gzip -9n -c "${page}" > "${out}" DEPENDS "${page}" VERBATIM)
  list(APPEND atlas_man_pages "${out}")
endforeach()
add_custom_target(atlas_man_pages ALL DEPENDS ${atlas_man_pages})
install(FILES ${atlas_man_pages} DESTINATION share/man/man1)

# The Debian package (./atlas package). Its dependencies are what
# dpkg-shlibdeps finds the programs and libraries linked to, plus the
# programs and data the installed files use without linking them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME atlas-system)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Atlas system")
set(CPACK_PACKAGE_CONTACT "Atlas system maintainers <atlas-system@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "map atlases for cartographers: pages, grid cells, street index, PDF")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Produces printable map atlases from a vector map (OpenStreetMap, GeoPackage, Shapefile, GeoJSON):\n"
       "numbered overlapping pages with border bands, lettered and numbered grid cells, cross-references,\n"
       "a street index and the whole atlas printed to one PDF. atlas-make FILE does the whole job in one\n"
       "command; xgohost is the desktop host with the atlas add-on's menus and dialogs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libxgo loads GDAL when a file is first read, so dpkg-shlibdeps does not
# see it: its package is asked of dpkg. atlas-make reads the layers of a file
# with ogrinfo; the page printer names DejaVu Sans; pdfinfo counts the
# sheets, xdg-open opens what the add-on shows; the job script uses python3.
get_target_property(atlas_gdal_file GDAL::GDAL LOCATION)
get_filename_component(atlas_gdal_file "${atlas_gdal_file}" REALPATH)
execute_process(COMMAND dpkg-query -S "${atlas_gdal_file}" OUTPUT_VARIABLE atlas_gdal_owner ERROR_QUIET)
string(REGEX MATCH "^[^:]+" atlas_gdal_package "${atlas_gdal_owner}")
if(atlas_gdal_package)
  set(atlas_gdal_package "${atlas_gdal_package}, ")
else()
  message(STATUS "The package of ${atlas_gdal_file} is unknown: the Debian package will not name it")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${atlas_gdal_package}gdal-bin, python3, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "poppler-utils, xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
# ./atlas package builds everything first; cpack then only installs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
