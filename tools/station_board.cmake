# The station's server with the sets of a file, for the tests of its answers.
add_executable(station_board ${CMAKE_CURRENT_LIST_DIR}/station_board.cpp)
target_link_libraries(station_board PRIVATE station gnss_sky_lib)
