include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(CLI11_FOUND TRUE)
