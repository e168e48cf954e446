#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "StdRegex.h"

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using testrun::FreshFolder;
using testrun::RunShell;

std::string Sim(const std::string& args) {
    return std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + MINTPRESS_BIN + " sim " + args;
}

std::string Read(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Two tunings that differ in the printer's price only.
void WriteTwoTunings(const fs::path& dir) {
    std::ofstream(dir / "a.json") << "{}";
    std::ofstream(dir / "b.json") << R"({"upgrades": {"add_printer": {"startPrice": 5,
        "priceSteps": [{"below": 50, "step": 5}, {"below": 250, "step": 25}], "finalStep": 50}}})";
}

std::string Chromium() {
    if (const char* set = std::getenv("MINTPRESS_CHROMIUM"))
        return set;
    for (const char* name : {"chromium", "chromium-browser"})
        if (RunShell(std::string("command -v ") + name + " >/dev/null 2>&1").exitCode == 0)
            return name;
    return "";
}

}  // namespace

TEST(SimSweepTest, BadNumbersAndBadOutputPathsAreRefusedBeforeTheRun) {
    const auto dir = FreshFolder("sweep");
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"--minutes nan", "--minutes: must be a finite number above 0, not nan"},
        {"--minutes inf", "--minutes: must be a finite number above 0"},
        {"--minutes -1", "--minutes: must be a finite number above 0"},
        {"--minutes 0", "--minutes: must be a finite number above 0"},
        {"--minutes 1 --session-minutes nan", "--session-minutes: must be a finite number"},
        {"--minutes 1 --fps 0", "--fps: must be a whole number above 0"},
        {"--minutes 1 --jobs -2", "--jobs: must be a whole number above 0"},
        {"--minutes 1 --seed 0", "--seed: must be a whole number above 0"},
        {"--minutes 1 --seeds 5..2", "--seeds: must be A..B"},
        {"--minutes 1 --seeds 0..2", "--seeds: must be A..B"},
        {"--minutes 1 --csv " + (dir / "none/t.csv").string(), "does not exist"},
        {"--minutes 1 --svg " + dir.string(), "is a folder, not a file"},
        {"--minutes 1 --seeds 1..2 --report " + (dir / "none/r.html").string(), "does not exist"},
        {"--minutes 1 --print-jobs", "--print-jobs needs --report"},
    };
    for (const auto& c : cases) {
        const auto out = RunShell(Sim(c.args + " --data-dir " + (dir / "data").string() + " 2>&1"));
        EXPECT_EQ(out.exitCode, 2) << c.args << "\n" << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << c.args << "\n" << out.text;
        EXPECT_FALSE(fs::exists(dir / "data")) << c.args;
    }
    fs::remove_all(dir);
}

TEST(SimSweepTest, OneRunWritesItsTimelineWithThePurchaseLogBeside) {
    const auto dir = FreshFolder("sweep");
    const auto out = RunShell(Sim("--minutes 2 --fps 30 --csv " + (dir / "t.csv").string()));
    ASSERT_EQ(out.exitCode, 0) << out.text;
    EXPECT_NE(out.text.find("earned "), std::string::npos);
    EXPECT_NE(out.text.find("ads per hour"), std::string::npos);
    EXPECT_NE(out.text.find("first merge"), std::string::npos);
    const std::string purchases = Read(dir / "t-purchases.csv");
    EXPECT_EQ(purchases.rfind("time_s,upgrade,price,balance_before\n", 0), 0u) << purchases;
    EXPECT_NE(purchases.find(",add_printer,10.00,"), std::string::npos) << purchases;
    EXPECT_EQ(Count(Read(dir / "t.csv"), "\n"), 3u);  // header and two minutes
    fs::remove_all(dir);
}

// The same seeds on two tunings, two runs at a time: every run leaves its result, the
// report and its CSV files sit together, and merging the results again gives the same
// figures.
TEST(SimSweepTest, ACompareSweepReportsBothTuningsAndMergesAgain) {
    const auto dir = FreshFolder("sweep");
    WriteTwoTunings(dir);
    const auto out =
        RunShell(Sim("--compare " + (dir / "a.json").string() + " " + (dir / "b.json").string() +
                     " --seeds 1..2 --jobs 2 --minutes 3 --fps 30 --report " +
                     (dir / "r.html").string() + " 2>&1"));
    ASSERT_EQ(out.exitCode, 0) << out.text;
    for (const char* name : {"v1-a-seed1", "v1-a-seed2", "v2-b-seed1", "v2-b-seed2"})
        EXPECT_TRUE(fs::exists(dir / "r-runs" / (std::string(name) + ".json"))) << name;
    const std::string milestones = Read(dir / "r-milestones.csv");
    EXPECT_EQ(Count(milestones, "\n"), 5u) << milestones;
    EXPECT_NE(milestones.find("\nb,2,"), std::string::npos);
    const std::string html = Read(dir / "r.html");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("https://"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_NE(html.find("class=\"differences\""), std::string::npos);
    EXPECT_NE(html.find("first merge"), std::string::npos);
    // The cheaper printer is bought sooner.
    EXPECT_NE(out.text.find("b reaches"), std::string::npos);

    const auto merged = RunShell(Sim("merge " + (dir / "r-runs").string() + " --report " +
                                     (dir / "m.html").string() + " 2>&1"));
    ASSERT_EQ(merged.exitCode, 0) << merged.text;
    EXPECT_EQ(Read(dir / "m-milestones.csv"), milestones);
    EXPECT_EQ(Read(dir / "m-timeline.csv"), Read(dir / "r-timeline.csv"));
    fs::remove_all(dir);
}

// Each printed command runs on its own (here through sh, as GNU parallel would), and the
// merge of what they left is the report.
TEST(SimSweepTest, PrintedJobsRunAnywhereAndMergeIntoOneReport) {
    const auto dir = FreshFolder("sweep");
    const auto listed = RunShell(Sim("--print-jobs --seeds 3..5 --minutes 1 --fps 30 --report " +
                                     (dir / "r.html").string() + " 2>" + (dir / "hint").string()));
    ASSERT_EQ(listed.exitCode, 0) << listed.text;
    ASSERT_EQ(listed.otherLines.size(), 3u) << listed.text;
    EXPECT_FALSE(fs::exists(dir / "r.html"));
    EXPECT_NE(Read(dir / "hint").find(" sim merge "), std::string::npos);
    std::ofstream(dir / "jobs.sh") << listed.text;
    // From another folder: nothing in a command may lean on the working folder.
    ASSERT_EQ(RunShell("cd / && sh -e " + (dir / "jobs.sh").string() + " >/dev/null").exitCode, 0);
    const auto merged =
        RunShell(std::string(MINTPRESS_BIN) + " sim merge " + (dir / "r-runs").string() +
                 " --report " + (dir / "r.html").string());
    ASSERT_EQ(merged.exitCode, 0) << merged.text;
    EXPECT_EQ(Count(Read(dir / "r-milestones.csv"), "\n"), 4u);
    EXPECT_NE(Read(dir / "r.html").find("3 runs"), std::string::npos);

    const auto broken = RunShell(std::string(MINTPRESS_BIN) + " sim merge " + dir.string() +
                                 " --report " + (dir / "x.html").string() + " 2>&1");
    EXPECT_EQ(broken.exitCode, 1) << broken.text;  // no result files directly in it
    fs::remove_all(dir);
}

// Opens the report as a designer would, in a browser, and looks at it: the charts and
// tables are in the page, the screenshot is not blank, and each chart also renders on its
// own with rsvg-convert.
TEST(SimSweepTest, TheReportOpensInABrowserWithItsChartsAndTables) {
    const std::string chromium = Chromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium not found (Debian package chromium, or set MINTPRESS_CHROMIUM)";
    const auto dir = FreshFolder("sweep");
    WriteTwoTunings(dir);
    const auto run =
        RunShell(Sim("--compare " + (dir / "a.json").string() + " " + (dir / "b.json").string() +
                     " --seeds 1..2 --jobs 2 --minutes 2 --fps 30 --report " +
                     (dir / "r.html").string() + " 2>&1"));
    ASSERT_EQ(run.exitCode, 0) << run.text;

    std::string browser = chromium +
                          " --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --user-data-dir=" +
                          (dir / "profile").string();
    if (::geteuid() == 0)
        browser += " --no-sandbox";
    const std::string page = "file://" + (dir / "r.html").string();
    const auto dom = RunShell(browser + " --dump-dom " + page + " 2>/dev/null");
    ASSERT_EQ(dom.exitCode, 0);
    EXPECT_EQ(Count(dom.text, "<svg"), 6u);             // five band charts and revenue per player
    EXPECT_GE(Count(dom.text, "class=\"band\""), 10u);  // two variants on five charts
    EXPECT_NE(dom.text.find("class=\"milestones\""), std::string::npos);
    EXPECT_NE(dom.text.find("class=\"differences\""), std::string::npos);
    EXPECT_NE(dom.text.find("class=\"summary\""), std::string::npos);

    const auto shot = dir / "shot.png";
    RunShell(browser + " --window-size=1280,2000 --screenshot=" + shot.string() + " " + page +
             " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(shot));
    const auto spread = RunShell("convert " + shot.string() +
                                 " -colorspace Gray -format '%[fx:standard_deviation]' info:");
    if (spread.exitCode == 0) {
        EXPECT_GT(std::stod(spread.text), 0.05) << "a blank page";
    }

    if (RunShell("command -v rsvg-convert >/dev/null").exitCode != 0)
        GTEST_SKIP() << "rsvg-convert not found (Debian package librsvg2-bin)";
    const std::string html = Read(dir / "r.html");
    const std::regex chart("<svg[\\s\\S]*?</svg>");
    int rendered = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), chart);
         it != std::sregex_iterator(); ++it, ++rendered) {
        const auto svg = dir / ("chart" + std::to_string(rendered) + ".svg");
        std::ofstream(svg) << it->str();
        const auto png = dir / ("chart" + std::to_string(rendered) + ".png");
        EXPECT_EQ(RunShell("rsvg-convert -o " + png.string() + " " + svg.string()).exitCode, 0);
        EXPECT_GT(fs::file_size(png), 2000u);
    }
    EXPECT_EQ(rendered, 6);
    fs::remove_all(dir);
}
