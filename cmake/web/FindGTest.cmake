include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(GTest_FOUND TRUE)
