include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(SQLite3_FOUND TRUE)
