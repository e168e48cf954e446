#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/Log.h"

namespace app {

// The latest log lines, folded as a browser console folds them: a line equal to the one
// before it (same level, same text) adds to that entry's count instead of taking a row.
// Keeps at most `kept` entries, dropping the oldest. Not thread-safe; its owner locks.
class LogFolder {
  public:
    struct Entry {
        engine::LogLevel level;
        std::string text;
        int64_t count = 1;
    };

    explicit LogFolder(size_t kept) : kept(kept) {}

    void Add(engine::LogLevel level, const std::string& text);
    const std::deque<Entry>& entries() const { return list; }

    // The entry as a row shows it: its text, then " ×N" when it came N > 1 times.
    static std::string Shown(const Entry& entry);

  private:
    size_t kept;
    std::deque<Entry> list;
};

}  // namespace app
