include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(fmt_FOUND TRUE)
