# Installation and the Debian package: the seven programs, their manual pages,
# the README, the licence and the list of the data sources.
include(GNUInstallDirs)

install(TARGETS kelbrin wimbrell dostrup gnss-sky gnss-station oncore_sim ubx_sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog are installed compressed, as Debian keeps
# them: gzip -9n, so that the bytes do not depend on the build's time or name.
set(manual_pages kelbrin wimbrell dostrup gnss-sky gnss-station oncore_sim ubx_sim)
set(compressed_files)
foreach(page ${manual_pages})
  set(source ${PROJECT_SOURCE_DIR}/man/${page}.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND gzip -9n -c ${source} > ${compressed}
                     DEPENDS ${source} VERBATIM)
  list(APPEND compressed_files ${compressed})
endforeach()
set(changelog_source ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND gzip -9n -c ${changelog_source} > ${changelog}
                   DEPENDS ${changelog_source} VERBATIM)
add_custom_target(compressed_documents ALL DEPENDS ${compressed_files} ${changelog})

# The changelog's newest entry names the version that the programs show.
file(STRINGS ${changelog_source} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: its first entry is not version ${PROJECT_VERSION}: ${changelog_head}")
endif()

foreach(page ${manual_pages})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(package_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PACKAGE_NAME})
install(FILES README.md tests/data/SOURCES.md packaging/copyright ${changelog} DESTINATION ${package_doc_dir})
install(FILES samples/YUMA147.TXT samples/nmea.txt tests/data/ubx/gpsd_ublox-ned-m8t-sbfrx3.log
              packaging/gnss-station.conf
        DESTINATION ${package_doc_dir}/examples)
# The station as a system service; it starts once /etc/gnss-station.conf is
# there (the example above, copied and edited).
install(FILES packaging/gnss-station.service DESTINATION lib/systemd/system)

# The IGS satellite table that `kelbrin --identify` reads: installed into
# share/gps-almanac-tle/ beside bin/, and copied to the same place in the build
# tree, so that the programs find it relative to their own executable.
set(satellite_table_name igs_satellite_metadata.snx)
configure_file(data/${satellite_table_name} ${CMAKE_BINARY_DIR}/share/${PACKAGE_NAME}/${satellite_table_name} COPYONLY)
install(FILES data/${satellite_table_name} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${PACKAGE_NAME})
# The IERS series of UT1-UTC that fitted sets are turned by, found the same way.
configure_file(data/EOP-All.txt ${CMAKE_BINARY_DIR}/share/${PACKAGE_NAME}/EOP-All.txt COPYONLY)
install(FILES data/EOP-All.txt DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${PACKAGE_NAME})

# The maintainer named in the package; a distributor sets its own address.
set(PACKAGE_MAINTAINER "gps-almanac-tle developers <gps-almanac-tle@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPS almanacs (YUMA, NMEA $GPALM, Motorola Oncore) to NORAD two-line element sets")
# The extended description, one paragraph in lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Three console programs turn GPS almanac data into NORAD two-line element"
  "sets, so that ordinary satellite-tracking software can predict where the GPS"
  "satellites are: kelbrin converts a YUMA or SEM almanac file, wimbrell decodes"
  "the $GPALM sentences of an NMEA capture, and dostrup downloads the almanac"
  "from a Motorola Oncore receiver on a serial port, or the navigation message"
  "from a u-blox receiver. kelbrin can fit each set to the almanac's own orbit,"
  "name the satellites by the IGS satellite table, write CCSDS OMM, and fit sets"
  "to the broadcast ephemerides of RINEX navigation files and u-blox logs of"
  "GPS, GLONASS, Galileo, BeiDou, QZSS and NavIC. oncore_sim and ubx_sim play"
  "an Oncore and a u-blox receiver on a pseudo-terminal for tests without"
  "hardware. gnss-sky shows where the satellites of those sets stand for a site"
  "over a span of time, offline: the satellites in view, DOP, passes, a sky plot"
  "and a chart. gnss-station keeps every satellite's set fresh from a u-blox"
  "receiver and a watched folder and serves them over HTTP to trackers, as a"
  "system service.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The C and C++ run-time libraries are found by dpkg-shlibdeps; the
# leap-second list comes from tzdata; gnss-sky draws with cairo; the
# station serves its sets with libmicrohttpd.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata, libcairo2, libmicrohttpd12")
include(CPack)
