# Installation and the Debian package: the four programs, their manual pages,
# the README and the list of the data sources.
include(GNUInstallDirs)

install(TARGETS kelbrin wimbrell dostrup oncore_sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/kelbrin.1 man/wimbrell.1 man/dostrup.1 man/oncore_sim.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(package_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PACKAGE_NAME})
install(FILES README.md tests/data/SOURCES.md DESTINATION ${package_doc_dir})
install(FILES samples/YUMA147.TXT samples/nmea.txt DESTINATION ${package_doc_dir}/examples)

set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "gps-almanac-tle developers <gps-almanac-tle@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPS almanacs (YUMA, NMEA $GPALM, Motorola Oncore) to NORAD two-line element sets")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The C and C++ run-time libraries are found by dpkg-shlibdeps; the
# leap-second list comes from tzdata.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS tzdata)
include(CPack)

# The IGS satellite table that `kelbrin --identify` reads: installed into
# share/gps-almanac-tle/ beside bin/, and copied to the same place in the build
# tree, so that the programs find it relative to their own executable.
set(satellite_table_name igs_satellite_metadata.snx)
configure_file(data/${satellite_table_name} ${CMAKE_BINARY_DIR}/share/${PACKAGE_NAME}/${satellite_table_name} COPYONLY)
install(FILES data/${satellite_table_name} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${PACKAGE_NAME})
