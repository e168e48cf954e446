include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(Threads_FOUND TRUE)
