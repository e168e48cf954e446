/*
 * Loads the settings once into a JSON object, answers reads from that copy and rewrites the whole
 * file on each change. A failed load leaves the object empty, so lookups fall back to defaults;
 * loading and writing both report through lastProblem.
 */
#include "app/window/WindowPreferences.h"

#include <fstream>
#include <system_error>

namespace app {

namespace {
constexpr const char* SOUND = "sound";
}

WindowPreferences::WindowPreferences(std::filesystem::path file) : path(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return;
    if (!std::filesystem::is_regular_file(path, ec)) {
        lastProblem = path.string() + ": not a file; using the default window settings";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // With exceptions off, malformed text yields a discarded value, tested below.
    auto read = nlohmann::json::parse(in, nullptr, false);
    // A file that failed to open has failbit without eofbit, so it lands here and not under bad
    // JSON.
    if (!in.good() && !in.eof()) {
        lastProblem = path.string() + ": cannot read the window settings; using the defaults";
    } else if (read.is_discarded() || !read.is_object()) {
        lastProblem = path.string() + ": not a JSON object; using the default window settings";
    } else {
        values = std::move(read);
        if (values.contains(SOUND) && !values[SOUND].is_boolean()) {
            lastProblem = path.string() + ": \"sound\" must be true or false; sound stays on";
            values.erase(SOUND);
        }
    }
}

bool WindowPreferences::soundOn() const {
    auto it = values.find(SOUND);
    return it == values.end() || !it->is_boolean() || it->get<bool>();
}

void WindowPreferences::SetSoundOn(bool on) {
    // The new value holds in memory even if the write fails.
    values[SOUND] = on;
    Write();
}

void WindowPreferences::Write() {
    std::error_code ec;
    auto temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << values.dump(2) << "\n";
        // Flushing brings buffered write errors into the stream state before the rename can
        // replace the old file.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            lastProblem = path.string() + ": cannot write the window settings";
            return;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        lastProblem = path.string() + ": cannot write the window settings (" + ec.message() + ")";
        // Runs after the message is built, because it overwrites ec.
        std::filesystem::remove(temporary, ec);
        return;
    }
    lastProblem.reset();
}

}  // namespace app
