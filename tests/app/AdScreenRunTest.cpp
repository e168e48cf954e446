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

#include "app/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Run : testrun::ProgramOutput {
    std::vector<json> Mediation(const std::string& type, const std::string& op,
                                const std::string& format) const {
        std::vector<json> out;
        for (auto& line : lines)
            if (line["type"] == type && line["sdk"] == "mediation" && line["op"] == op &&
                line["args"]["format"] == format)
                out.push_back(line);
        return out;
    }
    std::vector<json> Errors() const { return OfType("error"); }
};

Run Headless(const std::string& name, const std::string& script) {
    const fs::path folder = testrun::FreshFolder("adscreen", "-" + name);
    std::ofstream(folder / "script.txt") << script;
    Run run{testrun::RunHeadless(folder / "data", folder / "script.txt")};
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
