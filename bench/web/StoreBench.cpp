// Commits of the preference store in the page, for bench/web-prefs-store.mjs: the desktop's
// SQLite backend on emscripten's IndexedDB file system against IndexedDbPrefsBackend.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "IndexedDbPrefsBackend.h"
#include "engine/SqlitePrefsBackend.h"

namespace {

std::unique_ptr<engine::PrefsBackend> backend;

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

extern "C" {

// kind 0: SQLite in /idb (IDBFS, mounted and loaded by the page); 1: IndexedDB records.
EMSCRIPTEN_KEEPALIVE int bench_open(int kind) {
    if (kind == 0)
        backend = std::make_unique<engine::SqlitePrefsBackend>("/idb/prefs.db");
    else
        backend = std::make_unique<web::IndexedDbPrefsBackend>();
    return static_cast<int>(backend->LoadAll().size());
}

// One flush: `records` texts of about 100 characters rewritten, as a save of the game's
// values (a value row and its check row each) does.
EMSCRIPTEN_KEEPALIVE void bench_commit(int round, int first, int records) {
    std::vector<std::u16string> names;
    std::vector<engine::PrefValue> values;
    names.reserve(records);
    values.reserve(records);
    for (int i = 0; i < records; ++i) {
        names.push_back(Text("str$key_" + std::to_string(first + i)));
        values.emplace_back(Text(std::string(90, 'a' + (round + i) % 26) + std::to_string(round)));
    }
    std::vector<engine::PrefChange> changes;
    for (int i = 0; i < records; ++i)
        changes.push_back({names[i], &values[i]});
    backend->Commit(false, changes);
}

EMSCRIPTEN_KEEPALIVE void bench_close() {
    backend.reset();
}

}  // extern "C"

int main() {
    emscripten_exit_with_live_runtime();
}
