// The page's entry points. For now the page offers the QA mode: a script of the headless
// commands runs against the packed configuration on a throwaway store in memory, and its JSON
// lines come back as text, the same lines `mintpress run --headless` writes.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/ConfigError.h"

namespace {

// The packed profiles live in /config/device; only their plain names are taken, so that the
// page's address can name nothing else.
bool IsPackedProfile(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    std::error_code ec;
    return std::filesystem::is_regular_file("/config/device/" + name + ".json", ec);
}

std::string ErrorLine(const std::string& message) {
    return nlohmann::ordered_json{{"type", "error"}, {"message", message}}.dump() + "\n";
}

char* Copy(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

extern "C" {

// The JSON lines of the script, and at the end a line with the run's exit status. The caller
// frees the text. Each run has a new folder in memory and an in-memory preference store.
EMSCRIPTEN_KEEPALIVE char* mintpress_run_script(const char* script, const char* device) {
    static int runs = 0;
    const std::string profile = device ? device : "";
    if (!profile.empty() && !IsPackedProfile(profile))
        return Copy(ErrorLine("unknown device profile \"" + profile + "\"") +
                    R"({"type":"exit","status":2})" + "\n");
    std::ostringstream out;
    int status = 0;
    try {
        app::AppOptions options;
        options.dataDir = "/qa/run-" + std::to_string(++runs);
        options.inMemoryPrefs = true;
        if (!profile.empty())
            options.deviceFile = "/config/device/" + profile + ".json";
        std::filesystem::create_directories(options.dataDir);
        {
            app::GameApp game(options);
            app::HeadlessRunner runner(game, out, 60);
            std::istringstream in(script ? script : "");
            status = game.ExitStatus(runner.Run(in));
        }
        std::error_code ec;
        std::filesystem::remove_all(options.dataDir, ec);
    } catch (const std::exception& e) {
        out << ErrorLine(e.what());
        status = 2;
    }
    out << nlohmann::ordered_json{{"type", "exit"}, {"status", status}}.dump() << "\n";
    return Copy(out.str());
}

}  // extern "C"

int main() {
    // The runtime stays up for the page's calls.
    emscripten_exit_with_live_runtime();
}
