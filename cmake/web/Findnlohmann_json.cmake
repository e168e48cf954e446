include(${CMAKE_CURRENT_LIST_DIR}/Dependencies.cmake)
set(nlohmann_json_FOUND TRUE)
