# A scripted driver of the downloader's serial layer, for its tests and
# benchmarks.
if(TARGET dostrup_lib AND BUILD_TESTING)
  add_executable(serial_probe ${CMAKE_CURRENT_LIST_DIR}/serial_probe.cpp)
  target_link_libraries(serial_probe PRIVATE dostrup_lib)
endif()
