/*
 * Runs the built program's sim command through a shell and judges it by exit status, printed text
 * and the files it leaves. A test builds its command line with Sim, hands it to RunShell and reads
 * the results back with Read and Count. A sweep with a report at r.html keeps one JSON result per
 * run in r-runs beside it, and sim merge turns such a folder into a report again, so several tests
 * run first and merge afterwards. The folder a test works in is removed on its last line, so a
 * failed ASSERT leaves the files there to look at.
 */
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

// The cd lets arguments name files relative to the source folder, such as config/players.json. The
// arguments reach the shell unquoted, so a caller must itself quote whatever the shell would act
// on, as in --milestone 'printers>=3'.
std::string Sim(const std::string& args) {
    return std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + MINTPRESS_BIN + " sim " + args;
}

// A file that cannot be opened reads as no text at all, not as an error. A check that some text is
// absent therefore needs a check beside it that other text is present, as the report tests have.
std::string Read(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// Moves on by one character after a match, not by the length of what, so overlapping matches count
// too: "aa" is found twice in "aaa". Counting "\n" gives the lines of a CSV file, its header among
// them.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Two tunings that differ in the printer's price only.
void WriteTwoTunings(const fs::path& dir) {
    // The file names matter as much as the contents: a and b become the variant names, seen later
    // in v1-a-seed1 and in the CSV rows that start with b,2,.
    std::ofstream(dir / "a.json") << "{}";
    std::ofstream(dir / "b.json") << R"({"upgrades": {"add_printer": {"startPrice": 5,
        "priceSteps": [{"below": 50, "step": 5}, {"below": 250, "step": 25}], "finalStep": 50}}})";
}

// MINTPRESS_CHROMIUM wins and is taken as it is, without a look whether it can run. Otherwise the
// first name the shell can resolve is used, and when neither is found the caller skips its test.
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
    // The text in says is only a part of the expected message. The seed ranges fail for two
    // reasons: 5..2 runs backwards and 0..2 starts below 1. Of the output paths, one lies in a
    // folder that was never made and one is itself a folder.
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
        // The data folder is the trace a started run would leave, so its absence shows that the
        // refusal came first. All the cases share that folder: one that made it would fail the
        // cases after it as well.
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
    // The purchase log has no option of its own here; its name comes from the --csv path, t.csv
    // giving t-purchases.csv.
    const std::string purchases = Read(dir / "t-purchases.csv");
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the file starts with the header.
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
    // A result is named after the place of its tuning in --compare, the stem of the tuning's file
    // and the seed. Two tunings on two seeds make these four.
    for (const char* name : {"v1-a-seed1", "v1-a-seed2", "v2-b-seed1", "v2-b-seed2"})
        EXPECT_TRUE(fs::exists(dir / "r-runs" / (std::string(name) + ".json"))) << name;
    const std::string milestones = Read(dir / "r-milestones.csv");
    // A header and one row for each of the four runs. The line break in the next search ties b,2,
    // to the start of a row, which is the run of b on seed 2.
    EXPECT_EQ(Count(milestones, "\n"), 5u) << milestones;
    EXPECT_NE(milestones.find("\nb,2,"), std::string::npos);
    const std::string html = Read(dir / "r.html");
    // The report has to work as a single file that can be passed around: no script, and nothing to
    // be fetched from elsewhere.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("https://"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_NE(html.find("class=\"differences\""), std::string::npos);
    EXPECT_NE(html.find("first merge"), std::string::npos);
    // The cheaper printer is bought sooner.
    EXPECT_NE(out.text.find("b reaches"), std::string::npos);

    // Reads only the folder of results, without the tuning files or the seeds on the command line,
    // so the result files alone must hold everything the report needs.
    const auto merged = RunShell(Sim("merge " + (dir / "r-runs").string() + " --report " +
                                     (dir / "m.html").string() + " 2>&1"));
    ASSERT_EQ(merged.exitCode, 0) << merged.text;
    // Compared as whole files: the order of the rows and the way numbers are written must survive
    // the trip through the JSON results, not just the values.
    EXPECT_EQ(Read(dir / "m-milestones.csv"), milestones);
    EXPECT_EQ(Read(dir / "m-timeline.csv"), Read(dir / "r-timeline.csv"));
    fs::remove_all(dir);
}

// Each printed command runs on its own (here through sh, as GNU parallel would), and the
// merge of what they left is the report.
TEST(SimSweepTest, PrintedJobsRunAnywhereAndMergeIntoOneReport) {
    const auto dir = FreshFolder("sweep");
    // Standard error goes to a file of its own because standard output is saved as a script below;
    // a hint mixed into it would be run as a command.
    const auto listed = RunShell(Sim("--print-jobs --seeds 3..5 --minutes 1 --fps 30 --report " +
                                     (dir / "r.html").string() + " 2>" + (dir / "hint").string()));
    ASSERT_EQ(listed.exitCode, 0) << listed.text;
    // Seeds 3, 4 and 5 give one command each. Listing them must not make the report, which is left
    // to the merge.
    ASSERT_EQ(listed.otherLines.size(), 3u) << listed.text;
    EXPECT_FALSE(fs::exists(dir / "r.html"));
    EXPECT_NE(Read(dir / "hint").find(" sim merge "), std::string::npos);
    // The script runs with sh -e, so the first command that fails ends it with a bad status.
    // Without -e only the status of the last command would count.
    std::ofstream(dir / "jobs.sh") << listed.text;
    // From another folder: nothing in a command may lean on the working folder.
    ASSERT_EQ(RunShell("cd / && sh -e " + (dir / "jobs.sh").string() + " >/dev/null").exitCode, 0);
    // The commands put their results in r-runs, the folder that belongs to the --report path they
    // were listed with, so the merge can find them there.
    const auto merged =
        RunShell(std::string(MINTPRESS_BIN) + " sim merge " + (dir / "r-runs").string() +
                 " --report " + (dir / "r.html").string());
    ASSERT_EQ(merged.exitCode, 0) << merged.text;
    EXPECT_EQ(Count(Read(dir / "r-milestones.csv"), "\n"), 4u);
    EXPECT_NE(Read(dir / "r.html").find("3 runs"), std::string::npos);

    // The results lie one level down, in r-runs, and the merge does not go looking in subfolders.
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

    // A profile inside the test's folder keeps the browser away from the user's own profile and
    // from one that is already running, and it goes when the folder is removed.
    std::string browser = chromium +
                          " --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --user-data-dir=" +
                          (dir / "profile").string();
    // Chromium refuses to start as root while its sandbox is on, and tests in a container often
    // run as root.
    if (::geteuid() == 0)
        browser += " --no-sandbox";
    const std::string page = "file://" + (dir / "r.html").string();
    // Prints the page as the browser holds it after parsing, so the counts below are of elements
    // that made it into the document. The browser's own messages on standard error are dropped.
    const auto dom = RunShell(browser + " --dump-dom " + page + " 2>/dev/null");
    ASSERT_EQ(dom.exitCode, 0);
    EXPECT_EQ(Count(dom.text, "<svg"), 6u);             // five band charts and revenue per player
    EXPECT_GE(Count(dom.text, "class=\"band\""), 10u);  // two variants on five charts
    EXPECT_NE(dom.text.find("class=\"milestones\""), std::string::npos);
    EXPECT_NE(dom.text.find("class=\"differences\""), std::string::npos);
    EXPECT_NE(dom.text.find("class=\"summary\""), std::string::npos);

    const auto shot = dir / "shot.png";
    // The exit status is not looked at here; the screenshot file is what tells whether this
    // worked.
    RunShell(browser + " --window-size=1280,2000 --screenshot=" + shot.string() + " " + page +
             " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(shot));
    // The spread of the grey values is 0 for a picture of one colour and grows with text and
    // charts, so a page that came out empty falls under the 0.05 below. Where convert cannot be
    // run this check is left out and the test goes on.
    const auto spread = RunShell("convert " + shot.string() +
                                 " -colorspace Gray -format '%[fx:standard_deviation]' info:");
    if (spread.exitCode == 0) {
        EXPECT_GT(std::stod(spread.text), 0.05) << "a blank page";
    }

    // Comes after the browser checks on purpose: a machine without rsvg-convert has still done
    // those by the time the test is marked as skipped.
    if (RunShell("command -v rsvg-convert >/dev/null").exitCode != 0)
        GTEST_SKIP() << "rsvg-convert not found (Debian package librsvg2-bin)";
    const std::string html = Read(dir / "r.html");
    // In this regex syntax a dot does not match a line break, hence [\s\S]. The lazy *? stops at
    // the nearest closing tag; a greedy one would take everything from the first chart to the last
    // as one match.
    const std::regex chart("<svg[\\s\\S]*?</svg>");
    int rendered = 0;
    // The iterator points into html, so that string has to stay alive and unchanged for the whole
    // loop.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), chart);
         it != std::sregex_iterator(); ++it, ++rendered) {
        const auto svg = dir / ("chart" + std::to_string(rendered) + ".svg");
        std::ofstream(svg) << it->str();
        const auto png = dir / ("chart" + std::to_string(rendered) + ".png");
        EXPECT_EQ(RunShell("rsvg-convert -o " + png.string() + " " + svg.string()).exitCode, 0);
        EXPECT_GT(fs::file_size(png), 2000u);
    }
    // Needed because the loop checks nothing when the pattern finds nothing. Six is also the
    // number of charts counted in the browser's page.
    EXPECT_EQ(rendered, 6);
    fs::remove_all(dir);
}

// Everything a sweep would read is checked before its first run: nothing is run or written
// when one tuning or the players file is bad, or the sweep is too big.
TEST(SimSweepTest, ABadVariantOrPlayersFileStopsTheSweepBeforeAnyRun) {
    const auto dir = FreshFolder("sweep");
    // Each file breaks one rule: a price below 0 here, and in the players file the number 1 where
    // true or false is wanted.
    std::ofstream(dir / "bad.json") << R"({"upgrades": {"speed": {"startPrice": -1}}})";
    std::ofstream(dir / "players.json") << R"({"segments": [{"name": "a", "buys": 1}]})";
    const auto report = " --report " + (dir / "r.html").string();
    // The code tells two kinds of mistake apart: 1 when the contents of a named file are bad, 2
    // when the command line itself is. The quotes in 'coins>=5' keep the shell from reading > as a
    // redirection into a file.
    const struct {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"--compare config/economy.json " + (dir / "bad.json").string(), 1,
         "field \"upgrades.speed.startPrice\" must be at least 0"},
        {"--sweep upgrades.speed.startPrice=10,-5", 2,
         "upgrades.speed.startPrice=-5: field \"upgrades.speed.startPrice\" must be at least 0"},
        {"--sweep upgrades.sped.startPrice=10", 2, "upgrades.sped.startPrice is not in"},
        {"--sweep upgrades.speed.priceSteps[9].step=10", 2, "is not in the economy file"},
        {"--sweep upgrades.speed.startPrice=ten", 2, "ten is not a number"},
        {"--players " + (dir / "players.json").string() + " --seeds 1..2", 1,
         "field \"segments[0].buys\" must be true or false"},
        {"--players config/players.json --segment nobody --seeds 1..2", 2,
         "--segment nobody: not a segment"},
        {"--seeds 1..4294967295", 2, "a sweep makes at most 100000"},
        {"--milestone 'coins>=5' --seeds 1..2", 2, "--milestone must be"},
        {"--sensitivity --by 150%", 2, "--by must be a share"},
    };
    for (const auto& c : cases) {
        const auto out = RunShell(Sim(c.args + " --minutes 1" + report + " 2>&1"));
        EXPECT_EQ(out.exitCode, c.code) << c.args << "\n" << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << c.args << "\n" << out.text;
        // The results folder is shared by all the cases, so it must never appear, not even for a
        // list in which the first tuning is good and only the second is bad.
        EXPECT_FALSE(fs::exists(dir / "r-runs")) << c.args;
    }
    fs::remove_all(dir);
}

// One run of the sweep cannot start its game (its data folder is taken by a file): it is
// in the report and on standard output as failed, the others are there, the status is 1.
TEST(SimSweepTest, ARunThatFailsIsShownAsFailedNeverDropped) {
    const auto dir = FreshFolder("sweep");
    fs::create_directories(dir / "data");
    // Each run of the sweep has a folder of its own under --data-dir, named after variant and
    // seed, and shipped is the variant when no tuning is given. A plain file in the place of seed
    // 2's folder stops that run alone.
    std::ofstream(dir / "data" / "v1-shipped-seed2") << "not a folder";
    const auto out =
        RunShell(Sim("--seeds 1..3 --minutes 1 --fps 30 --data-dir " + (dir / "data").string() +
                     " --report " + (dir / "r.html").string() + " 2>&1"));
    EXPECT_EQ(out.exitCode, 1) << out.text;
    EXPECT_NE(out.text.find("shipped: seed 2 FAILED"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("shipped: 2 runs"), std::string::npos) << out.text;
    const std::string html = Read(dir / "r.html");
    // The failed run counts in the total of 3 runs in the report, while the line for shipped on
    // standard output counts just the 2 that finished.
    EXPECT_NE(html.find("1 runs failed"), std::string::npos);
    EXPECT_NE(html.find("<td>shipped</td><td></td><td>2</td>"), std::string::npos);
    EXPECT_NE(html.find("3 runs"), std::string::npos);
    fs::remove_all(dir);
}

// Three folders feed the merges: a holds x on seed 2, b holds x and w on seed 1, and c holds x on
// seed 3 but played for two minutes. Each merge below picks the folders that show one rule.
TEST(SimSweepTest, MergeRefusesDuplicateAndMixedRunsUnlessToldHowToGroupAndSortsItsRows) {
    const auto dir = FreshFolder("sweep");
    for (const char* d : {"a", "b", "c"})
        fs::create_directories(dir / d);
    // An ASSERT leaves only the function it stands in, here the lambda. After a failed run the
    // test is marked as failed but still goes on to the merges.
    auto one = [&](const std::string& args, const fs::path& result) {
        const auto out = RunShell(Sim("--fps 30 " + args + " --result " + result.string()));
        ASSERT_EQ(out.exitCode, 0) << out.text;
    };
    one("--minutes 1 --seed 2 --variant x", dir / "a" / "1.json");
    one("--minutes 1 --seed 1 --variant x", dir / "b" / "1.json");
    one("--minutes 1 --seed 1 --variant w", dir / "b" / "2.json");
    one("--minutes 2 --seed 3 --variant x", dir / "c" / "1.json");
    // Every merge is given the same m.csv, so its rows are read straight after the merge they
    // belong to, before the next one runs.
    auto merge = [&](const std::string& args) {
        return RunShell(Sim("merge " + args + " --csv " + (dir / "m.csv").string() + " 2>&1"));
    };
    const auto a = (dir / "a").string(), b = (dir / "b").string(), c = (dir / "c").string();

    // The folders are given out of order as well, b before a, so sorted rows cannot come from the
    // order of the arguments.
    auto ok = merge(b + " " + a + " " + a);  // a folder given twice counts once
    ASSERT_EQ(ok.exitCode, 0) << ok.text;
    const std::string csv = Read(dir / "m.csv");
    // The position for a missing text is the largest value there is. Once x2 is known to be found,
    // w1 < x1 < x2 proves that the other two were found too, as well as the order by variant and
    // then by seed.
    const auto w1 = csv.find("\nw,1,"), x1 = csv.find("\nx,1,"), x2 = csv.find("\nx,2,");
    ASSERT_NE(x2, std::string::npos) << csv;
    EXPECT_TRUE(w1 < x1 && x1 < x2) << csv;
    EXPECT_EQ(Count(csv, "\n"), 4u) << csv;

    // The copy has a new file name and lies in another folder, so it can only be recognised by the
    // variant and seed inside it.
    fs::copy_file(dir / "b" / "1.json", dir / "a" / "copy.json");
    auto twice = merge(a + " " + b);
    EXPECT_EQ(twice.exitCode, 2) << twice.text;
    EXPECT_NE(twice.text.find("x seed 1 is in the results twice"), std::string::npos) << twice.text;
    // Removed again so that the merges below meet only the mixed lengths and not the duplicate.
    fs::remove(dir / "a" / "copy.json");

    auto mixed = merge(a + " " + c);
    EXPECT_EQ(mixed.exitCode, 2) << mixed.text;
    EXPECT_NE(mixed.text.find("x holds runs of 1 and 2 minutes"), std::string::npos) << mixed.text;
    // Grouping by length splits x into one group per run length, which lifts the refusal just seen
    // for the same two folders.
    auto grouped = merge(a + " " + c + " --group-by length");
    ASSERT_EQ(grouped.exitCode, 0) << grouped.text;
    EXPECT_NE(grouped.text.find("x (1 min): 1 runs"), std::string::npos) << grouped.text;
    EXPECT_NE(grouped.text.find("x (2 min): 1 runs"), std::string::npos) << grouped.text;
    fs::remove_all(dir);
}

// Three files against the first; a sweep of one field; a sensitivity move of two fields
// that shares the baseline's runs and lists the move the game refuses.
TEST(SimSweepTest, ComparesSweepsAndSensitivityNameWhatDiffersAndRankTheFields) {
    const auto dir = FreshFolder("sweep");
    WriteTwoTunings(dir);
    std::ofstream(dir / "c.json") << R"({"rewardWindow": {"rewardPerLevel": 5000}})";
    const auto compared = RunShell(
        Sim("--compare " + (dir / "a.json").string() + " " + (dir / "b.json").string() + " " +
            (dir / "c.json").string() + " --seeds 1..3 --jobs 3 --minutes 2 --fps 30 " +
            "--milestone 'printers>=3' --report " + (dir / "r.html").string() + " 2>&1"));
    ASSERT_EQ(compared.exitCode, 0) << compared.text;
    // The cheaper printer is bought sooner, by about the same time for every seed.
    EXPECT_NE(compared.text.find("b reaches 3 printers"), std::string::npos) << compared.text;
    // Each seed of b is set against the same seed of the first file, so three seeds give three
    // pairs.
    EXPECT_NE(compared.text.find("mean over 3 paired seeds"), std::string::npos) << compared.text;
    const std::string html = Read(dir / "r.html");
    // The cells are the variant, the field, the value in the first file and the variant's own. The
    // first file sets nothing, so 2500 is the value the game already has.
    EXPECT_NE(html.find("<td>c</td><td>rewardWindow.rewardPerLevel</td><td>2500</td><td>5000"),
              std::string::npos);
    EXPECT_NE(html.find("<td>b</td><td>upgrades.add_printer.startPrice</td><td>10</td><td>5"),
              std::string::npos);
    EXPECT_EQ(html.find(dir.string()), std::string::npos);  // no paths, what differs

    // No tuning file is given, so the moves start from the shipped values: 50% either way takes a
    // printer's start price of 10 to 5 and to 15.
    const auto sensitivity = RunShell(
        Sim("--sensitivity upgrades.add_printer.startPrice,maxDenomination --by 50% --seeds 1..2 "
            "--jobs 3 --minutes 2 --fps 30 --milestone 'printers>=3' --report " +
            (dir / "s.html").string() + " 2>&1"));
    ASSERT_EQ(sensitivity.exitCode, 0) << sensitivity.text;
    EXPECT_NE(sensitivity.text.find("The tuning number that matters most for the time to 3 "
                                    "printers is upgrades.add_printer.startPrice"),
              std::string::npos)
        << sensitivity.text;
    EXPECT_NE(sensitivity.text.find("shipped: 2 runs"), std::string::npos);
    const std::string s = Read(dir / "s.html");
    EXPECT_NE(s.find("class=\"tornado\""), std::string::npos);
    // Sooner when cheaper; dearer, no run gets there in two minutes: a cliff, drawn as the
    // whole baseline time later.
    EXPECT_EQ(Count(s, "class=\"bar\""), 2u);
    // The points are the change in the share of runs that reach the milestone: from all of the
    // baseline's runs to none is -100.
    EXPECT_NE(sensitivity.text.find("50% up -100 points reaching it"), std::string::npos);
    EXPECT_NE(sensitivity.text.find("Cliffs (a small move with a large effect): "
                                    "upgrades.add_printer.startPrice."),
              std::string::npos);
    // The message stands in the page as text, so its quotation marks are written as &quot;.
    EXPECT_NE(s.find("not moved: maxDenomination +50%: field &quot;maxDenomination&quot; must be "
                     "1 to 10"),
              std::string::npos);
    // Four runs: two seeds of the baseline and of each move; none of maxDenomination.
    EXPECT_EQ(Count(Read(dir / "s-milestones.csv"), "\n"), 7u);
    fs::remove_all(dir);
}
