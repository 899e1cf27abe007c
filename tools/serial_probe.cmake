# A scripted driver of the serial layer of the receiver link, for its tests and
# benchmarks.
if(TARGET receiver AND BUILD_TESTING)
  add_executable(serial_probe ${CMAKE_CURRENT_LIST_DIR}/serial_probe.cpp)
  target_link_libraries(serial_probe PRIVATE receiver)
endif()
