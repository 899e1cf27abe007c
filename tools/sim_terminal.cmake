# What the receiver simulators share: the pseudo-terminal, its line and the log.
add_library(sim_terminal STATIC ${CMAKE_CURRENT_LIST_DIR}/pseudo_terminal.cpp)
target_include_directories(sim_terminal PUBLIC ${PROJECT_SOURCE_DIR})
