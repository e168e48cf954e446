// The simulated ads' on-screen close button, driven headless as a player would tap it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Run {
    int exitCode = -1;
    std::vector<json> lines;

    std::vector<json> Mediation(const std::string& type, const std::string& op,
                                const std::string& format) const {
        std::vector<json> out;
        for (auto& line : lines)
            if (line["type"] == type && line["sdk"] == "mediation" && line["op"] == op &&
                line["args"]["format"] == format)
                out.push_back(line);
        return out;
    }
    std::vector<json> Errors() const {
        std::vector<json> out;
        for (auto& line : lines)
            if (line["type"] == "error")
                out.push_back(line);
        return out;
    }
};

Run Headless(const std::string& name, const std::string& script) {
    const fs::path folder = fs::temp_directory_path() /
                            ("mintpress-adscreen-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << script;
    const std::string command = std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + MINTPRESS_BIN +
                                " run --headless --data-dir " + (folder / "data").string() +
                                " --script " + (folder / "script.txt").string() + " 2>&1";
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[65536];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (auto parsed = json::parse(line, nullptr, false); !parsed.is_discarded())
            run.lines.push_back(std::move(parsed));
    fs::remove_all(folder);
    return run;
}

// Each script presses the close button while the ad shows, then once more after it is gone,
// which must fail: the page left the screen with the ad.
TEST(AdScreenRunTest, TheCloseButtonEndsTheShownAdAndLeavesWithIt) {
    struct Case {
        const char* format;
        const char* script;
    };
    const Case cases[] = {
        // The first interstitial comes 70 s into its countdown and shows for 5 s.
        {"interstitial",
         "timescale 10\nwait 9.2\ntimescale 1\npress ad_close\nwait 0.5\n"
         "press ad_close\n"},
        // Bought at 3 s; its reward would come after the profile's show length.
        {"rewarded",
         "wait 3\npress double_income\nwait 1\npress ad_close\nwait 0.5\n"
         "press ad_close\n"},
    };
    for (const auto& c : cases) {
        const auto run = Headless(c.format, c.script);
        EXPECT_EQ(run.exitCode, 2) << c.format;
        const auto errors = run.Errors();
        ASSERT_EQ(errors.size(), 1u) << c.format;
        EXPECT_NE(errors[0]["text"].get<std::string>().find("ad_close"), std::string::npos)
            << errors[0];

        const auto shows = run.Mediation("call", "show", c.format);
        const auto closes = run.Mediation("notify", "closed", c.format);
        ASSERT_EQ(shows.size(), 1u) << c.format;
        ASSERT_EQ(closes.size(), 1u) << c.format;
        const double shown = closes[0]["rt"].get<double>() - shows[0]["rt"].get<double>();
        EXPECT_LT(shown, 2.0) << c.format << ": closed by the button, not by its own end";
        EXPECT_TRUE(run.Mediation("notify", "rewarded", c.format).empty())
            << c.format << ": closed before its reward, nothing is granted";
    }
}

}  // namespace
