/*
 * Folds log lines by comparing each with the newest entry alone, so A, A, B, A become three rows
 * counted 2, 1, 1.
 */
#include "app/present/LogFolder.h"

namespace app {

void LogFolder::Add(engine::LogLevel level, const std::string& text) {
    if (!list.empty() && list.back().level == level && list.back().text == text) {
        ++list.back().count;
        return;
    }
    // With room for none, the list stays empty and nothing is ever folded.
    if (kept == 0)
        return;
    list.push_back({level, text, 1});
    while (list.size() > kept)
        list.pop_front();
}

std::string LogFolder::Shown(const Entry& entry) {
    if (entry.count <= 1)
        return entry.text;
    return entry.text + " \u00d7" + std::to_string(entry.count);
}

}  // namespace app
