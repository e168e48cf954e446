include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(OpenSSL_FOUND TRUE)
