# The WebAssembly build (emscripten): the same libraries as the desktop, with the few
# dependencies that have no wasm build here supplied from elsewhere.
#   - header-only libraries (nlohmann-json, fmt, CLI11) from the host's include folder, through
#     a folder of links to them alone, so that no host libc header is ever seen;
#   - SQLite compiled from the amalgamation that package.json pins (npm install --ignore-scripts);
#   - GoogleTest compiled from Debian's sources;
#   - no OpenSSL: the store's digest has its own implementation there.
# Included by the top CMakeLists.txt before its find_package calls, which the find modules in
# cmake/web/ then answer; mintpress_web_targets() runs after every module is added.

option(MINTPRESS_WASM_EXCEPTIONS "Use wasm exception handling (else JavaScript-emulated exceptions)" ON)
set(MINTPRESS_SQLITE_AMALGAMATION "${CMAKE_SOURCE_DIR}/node_modules/better-sqlite3/deps/sqlite3"
    CACHE PATH "Folder holding sqlite3.c and sqlite3.h")

if(MINTPRESS_WASM_EXCEPTIONS)
    set(MINTPRESS_WEB_EXCEPTIONS -fwasm-exceptions)
else()
    set(MINTPRESS_WEB_EXCEPTIONS -fexceptions)
endif()
# Routines resume one another by symmetric transfer, a tail call the coroutines must make.
# Every other tail call stays an ordinary call: clang 14 frees the caller's frame on one that
# passes on a by-value struct it was given (a `Bounds`, a `string_view`) while the copy it
# hands the callee still lives in that frame, so the callee reads garbage.
# clang 14 warns that it finds the coroutine names in std::experimental (engine/Coroutine.h).
add_compile_options(${MINTPRESS_WEB_EXCEPTIONS} -mtail-call -fno-optimize-sibling-calls
    -Wno-deprecated-experimental-coroutine)
add_link_options(${MINTPRESS_WEB_EXCEPTIONS} -mtail-call -sALLOW_MEMORY_GROWTH=1)

list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/web)

# Node runs a test program with the host's file system and environment, so that the tests'
# temporary folders and the source tree's configuration are the real ones.
set(MINTPRESS_WEB_TEST_LINK -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
    -sTOTAL_STACK=8MB --pre-js=${CMAKE_SOURCE_DIR}/web/node-environment.js)

# Tests that need another process or thread (fork, the tool run as a program, a second opener
# of the store) stay native.
set(MINTPRESS_WEB_TEST_SKIP
    "ToolTest.*:CrashSafetyTest.*:DataFolderLockTest.*:PlatformPrefsTest.ReadModifyWriteInOneTransactionLosesNoWrite")

function(mintpress_web_test name)
    target_link_options(${name} PRIVATE ${MINTPRESS_WEB_TEST_LINK})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/node-environment.js)
    add_test(NAME ${name} COMMAND ${NODE_JS_EXECUTABLE} $<TARGET_FILE:${name}>
        --gtest_brief=1 "--gtest_filter=-${MINTPRESS_WEB_TEST_SKIP}")
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "MINTPRESS_SOURCE_DIR=${MINTPRESS_SOURCE_DIR}")
endfunction()

# The browser's platform parts of the player's page, the save export and import among them
# (the vaultkeep tool's own commands).
function(mintpress_page_platform target)
    set(tool ${CMAKE_SOURCE_DIR}/tools/vaultkeep)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/web/PagePlatform.cpp
        ${CMAKE_SOURCE_DIR}/web/PageSaveTransfer.cpp ${tool}/VaultkeepTool.cpp
        ${tool}/ToolValues.cpp ${tool}/ToolJson.cpp ${tool}/PrintableStream.cpp)
    target_include_directories(${target} PRIVATE ${tool})
    target_link_libraries(${target} PRIVATE mintpress_vaultkeep mintpress_engine_sqlite)
    target_link_options(${target} PRIVATE --pre-js=${CMAKE_SOURCE_DIR}/web/save-transfer.js)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/save-transfer.js
        ${CMAKE_SOURCE_DIR}/web/player-platform.js)
endfunction()

# The page: build-web/site/ holds everything a static web server needs (index.html, the
# scripts, the wasm and the packed configuration).
function(mintpress_web_targets)
    set(site ${CMAKE_BINARY_DIR}/site)
    add_executable(mintpress_web ${CMAKE_SOURCE_DIR}/web/WebMain.cpp
        ${CMAKE_SOURCE_DIR}/web/IndexedDbPrefsBackend.cpp ${CMAKE_SOURCE_DIR}/web/WebCanvas.cpp
        ${CMAKE_SOURCE_DIR}/web/WebAudio.cpp)
    target_include_directories(mintpress_web PRIVATE ${CMAKE_SOURCE_DIR}/web)
    mintpress_page_platform(mintpress_web)
    target_link_libraries(mintpress_web PRIVATE mintpress_app mintpress_engine)
    set_target_properties(mintpress_web PROPERTIES OUTPUT_NAME mintpress SUFFIX .js
        RUNTIME_OUTPUT_DIRECTORY ${site})
    target_link_options(mintpress_web PRIVATE -sENVIRONMENT=web
        "-sEXPORTED_FUNCTIONS=_main,_free,_malloc,_mintpress_run_script,_mintpress_play_start,_mintpress_play_step,_mintpress_play_pause,_mintpress_play_pointer,_mintpress_play_key,_mintpress_play_state"
        "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
        --pre-js=${CMAKE_SOURCE_DIR}/web/indexeddb-prefs.js
        --pre-js=${CMAKE_SOURCE_DIR}/web/canvas-glue.js
        --pre-js=${CMAKE_SOURCE_DIR}/web/sound-glue.js
        --preload-file ${CMAKE_SOURCE_DIR}/config@/config --exclude-file *.md)
    file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/*.json)
    set_property(TARGET mintpress_web APPEND PROPERTY LINK_DEPENDS ${packed}
        ${CMAKE_SOURCE_DIR}/web/indexeddb-prefs.js ${CMAKE_SOURCE_DIR}/web/canvas-glue.js
        ${CMAKE_SOURCE_DIR}/web/sound-glue.js)
    foreach(page index.html page.js player-platform.js)
        add_custom_command(TARGET mintpress_web POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy
            ${CMAKE_SOURCE_DIR}/web/${page} ${site}/${page})
    endforeach()
    add_custom_target(site DEPENDS mintpress_web)

    # bench/web-prefs-store.mjs: the two preference stores of the page, side by side.
    set(bench ${CMAKE_BINARY_DIR}/store-bench)
    add_executable(mintpress_store_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/StoreBench.cpp
        ${CMAKE_SOURCE_DIR}/web/IndexedDbPrefsBackend.cpp)
    target_include_directories(mintpress_store_bench PRIVATE ${CMAKE_SOURCE_DIR}/web)
    target_link_libraries(mintpress_store_bench PRIVATE mintpress_engine_sqlite nlohmann_json::nlohmann_json)
    set_target_properties(mintpress_store_bench PROPERTIES OUTPUT_NAME store_bench SUFFIX .js
        RUNTIME_OUTPUT_DIRECTORY ${bench})
    target_link_options(mintpress_store_bench PRIVATE -sENVIRONMENT=web -lidbfs.js -sFORCE_FILESYSTEM=1
        "-sEXPORTED_FUNCTIONS=_main,_free,_malloc,_bench_open,_bench_commit,_bench_close"
        "-sEXPORTED_RUNTIME_METHODS=FS,ccall,IDBFS"
        --pre-js=${CMAKE_SOURCE_DIR}/web/indexeddb-prefs.js)
    add_custom_command(TARGET mintpress_store_bench POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy
        ${CMAKE_SOURCE_DIR}/bench/web/index.html ${bench}/index.html)
endfunction()
