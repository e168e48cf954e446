# The targets the find modules beside this file stand for; defined once, at the first of them.
include_guard(GLOBAL)

set(MINTPRESS_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${MINTPRESS_HOST_HEADERS})
foreach(dir nlohmann fmt CLI)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: run ./dev deps")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${MINTPRESS_HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${MINTPRESS_HOST_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${MINTPRESS_HOST_HEADERS})
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${MINTPRESS_HOST_HEADERS})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)
# The threads the engine asks for are not used by anything the page runs.
add_library(Threads::Threads INTERFACE IMPORTED)
# The digest is built from its own source on wasm; nothing to link.
add_library(OpenSSL::Crypto INTERFACE IMPORTED)

if(NOT EXISTS ${MINTPRESS_SQLITE_AMALGAMATION}/sqlite3.c)
    message(FATAL_ERROR "No SQLite amalgamation in ${MINTPRESS_SQLITE_AMALGAMATION}: "
        "run `npm install --ignore-scripts` in ${CMAKE_SOURCE_DIR} (./dev deps does)")
endif()
enable_language(C)
add_library(mintpress_sqlite3 STATIC ${MINTPRESS_SQLITE_AMALGAMATION}/sqlite3.c)
target_include_directories(mintpress_sqlite3 SYSTEM PUBLIC ${MINTPRESS_SQLITE_AMALGAMATION})
# One thread, no loadable extensions; the store's own locking is the data-folder lock.
target_compile_definitions(mintpress_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(mintpress_sqlite3 PRIVATE -O2 -w)
add_library(SQLite::SQLite3 ALIAS mintpress_sqlite3)

if(MINTPRESS_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    # Its own CMakeLists.txt names the targets GTest::gtest, GTest::gmock and GTest::gtest_main.
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

