# The receiver simulator: a Motorola Oncore on a pseudo-terminal.
add_library(oncore_sim_lib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/almanac_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/almanac_shift.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oncore_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oncore_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nmea_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_options.cpp)
target_include_directories(oncore_sim_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(oncore_sim_lib PUBLIC yuma sim_terminal)

add_executable(oncore_sim ${CMAKE_CURRENT_LIST_DIR}/oncore_sim.cpp)
target_link_libraries(oncore_sim PRIVATE oncore_sim_lib)

# The rest is tests.
if(NOT BUILD_TESTING)
  return()
endif()
add_executable(oncore_sim_tests ${CMAKE_CURRENT_LIST_DIR}/tests/oncore_pages_test.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/tests/oncore_input_test.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/tests/almanac_shift_test.cpp)
target_link_libraries(oncore_sim_tests PRIVATE oncore_sim_lib GTest::gtest_main)
gtest_discover_tests(oncore_sim_tests)
