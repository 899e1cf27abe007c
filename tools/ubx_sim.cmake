# The u-blox simulator: a receiver on a pseudo-terminal, replaying a log.
add_library(ubx_sim_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/ubx_replay.cpp)
target_include_directories(ubx_sim_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ubx_sim_lib PUBLIC ubx sim_terminal)

add_executable(ubx_sim ${CMAKE_CURRENT_LIST_DIR}/ubx_sim.cpp)
target_link_libraries(ubx_sim PRIVATE ubx_sim_lib console files)

if(BUILD_TESTING)
  add_executable(ubx_sim_tests ${CMAKE_CURRENT_LIST_DIR}/tests/ubx_replay_test.cpp)
  target_link_libraries(ubx_sim_tests PRIVATE ubx_sim_lib GTest::gtest_main)
  target_compile_definitions(ubx_sim_tests PRIVATE TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(ubx_sim_tests)
endif()
