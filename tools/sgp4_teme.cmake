# Our SGP4/SDP4 propagator on the command line, for the accuracy benchmark
# and its end-to-end test against python3-sgp4.
add_executable(sgp4_teme ${CMAKE_CURRENT_LIST_DIR}/sgp4_teme.cpp)
target_link_libraries(sgp4_teme PRIVATE orbit)
