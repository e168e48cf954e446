#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "app/headless/ScriptCommands.h"

namespace {

// Runs the built program on a script from a fresh data folder; standard error is merged
// into the output, where it must not show (every line is JSON).
testrun::ProgramOutput RunScript(const std::string& script, const std::string& extraArgs = "") {
    const auto dir = testrun::FreshFolder("runner");
    std::ofstream(dir / "script.txt") << script;
    auto result = testrun::RunHeadless(dir / "data", dir / "script.txt", extraArgs);
    for (auto& line : result.otherLines)
        ADD_FAILURE() << "not a JSON line: " << line;
    std::filesystem::remove_all(dir);
    return result;
}

// A literal with its NUL bytes.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

std::vector<nlohmann::json> OfType(const testrun::ProgramOutput& r, const std::string& type) {
    return r.OfType(type);
}

// The built program reading its script from a pipe that the test writes as it goes, its
// output on a pipe that the test reads as lines come, as an automation driver does.
class LiveRun {
  public:
    explicit LiveRun(const std::filesystem::path& dataDir) {
        int script[2], output[2];
        EXPECT_EQ(::pipe(script), 0);
        EXPECT_EQ(::pipe(output), 0);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(script[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDERR_FILENO);
            ::close(script[1]);
            ::close(output[0]);
            if (::chdir(MINTPRESS_SOURCE_DIR) != 0)
                ::_exit(127);
            ::execl(MINTPRESS_BIN, MINTPRESS_BIN, "run", "--headless", "--data-dir",
                    dataDir.c_str(), "--script", "-", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(script[0]);
        ::close(output[1]);
        toGame = script[1];
        fromGame = output[0];
    }
    ~LiveRun() {
        Kill();
        ::close(toGame);
        ::close(fromGame);
    }

    void Send(const std::string& text) {
        ASSERT_EQ(::write(toGame, text.data(), text.size()), ssize_t(text.size()));
    }
    // Reads until a line of `type` has come, for at most `seconds`.
    std::optional<nlohmann::json> WaitFor(const std::string& type, double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (size_t end; (end = text.find('\n', scanned)) != std::string::npos;) {
                auto line =
                    nlohmann::json::parse(text.substr(scanned, end - scanned), nullptr, false);
                scanned = end + 1;
                if (!line.is_discarded() && line["type"] == type)
                    return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ready{fromGame, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0 || !ReadSome())
                return std::nullopt;
        }
    }
    // SIGKILL, then everything the program had written.
    std::string Kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
            while (ReadSome()) {
            }
        }
        return text;
    }

  private:
    bool ReadSome() {
        char buffer[65536];
        const ssize_t n = ::read(fromGame, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        text.append(buffer, size_t(n));
        return true;
    }

    pid_t pid = -1;
    int toGame = -1, fromGame = -1;
    std::string text;
    size_t scanned = 0;  // lines before this offset have been looked at
};

}  // namespace

TEST(RunnerTest, WaitRunsFramesOfRealTimeAndStateReportsTheClock) {
    auto r = RunScript("wait 10\nstate\n");
    EXPECT_EQ(r.exitCode, 0);
    auto states = OfType(r, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["frame"], 600);
    EXPECT_NEAR(states[0]["rt"].get<double>(), 10.0, 1e-9);
    EXPECT_NEAR(states[0]["t"].get<double>(), 10.0, 1e-9);
}

TEST(RunnerTest, TimeScaleChangesScaledTimeOnly) {
    auto r = RunScript("timescale 2\nframes 30\ntimescale 0\nwait 1\nstate\n", "--fps 30");
    auto states = OfType(r, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NEAR(states[0]["t"].get<double>(), 2.0, 1e-9);
    EXPECT_NEAR(states[0]["rt"].get<double>(), 2.0, 1e-9);
    EXPECT_EQ(states[0]["frame"], 60);
}

TEST(RunnerTest, ABadLineStopsTheScriptNamingTheLine) {
    struct Case {
        std::string script;
        int line;
        std::string text;
    };
    const std::string longWord(1 << 20, 'x');
    const Case cases[] = {
        {"wait 1\nfly away\nstate\n", 2, "unknown command \"fly\""},
        {"# comment\n\nwait abc\n", 3, "wait: \"abc\" is not a number"},
        {"frames -1\n", 1, "frames: \"-1\" is not a whole number of frames"},
        {"timescale -2\n", 1, "timescale: the time scale must not be negative"},
        {"wait\n", 1, "wait: takes one number of seconds"},
        {"pause now\n", 1, "pause: takes no arguments"},
        // Bytes that are not text come back as replacement characters.
        {"frames 1\n\x01\x7f\xff\xfe 1\n", 2, "unknown command \"\x01\x7f\uFFFD\uFFFD\""},
        {Bytes("wa\0it 1\n"), 1, Bytes("unknown command \"wa\0it\"")},
        {Bytes("wait 1\0\n"), 1, Bytes("wait: \"1\0\" is not a number")},
        {longWord + "\n", 1, "unknown command \"" + longWord + "\""},
        {"wait nan\n", 1, "wait: \"nan\" is not a number"},
        {"wait inf\n", 1, "wait: \"inf\" is not a number"},
        {"wait -inf\n", 1, "wait: \"-inf\" is not a number"},
        {"wait 1e400\n", 1, "wait: \"1e400\" is not a number"},
        {"wait -0.5\n", 1, "wait: seconds must not be negative"},
        // One bound in run time for both: a script can neither overflow the frame count nor
        // tie the runner up for years of frames.
        {"wait 1e300\n", 1,
         "wait: \"1e300\" seconds are more than one command may run (at most 1000000 seconds of "
         "run time, 60000000 frames at 60 frames a second)"},
        {"wait 1000000.001\n", 1,
         "wait: \"1000000.001\" seconds are more than one command may run (at most 1000000 "
         "seconds of run time, 60000000 frames at 60 frames a second)"},
        {"frames 60000001\n", 1,
         "frames: \"60000001\" frames are more than one command may run (at most 1000000 "
         "seconds of run time, 60000000 frames at 60 frames a second)"},
        {"frames 2147483648\n", 1,
         "frames: \"2147483648\" frames are more than one command may run (at most 1000000 "
         "seconds of run time, 60000000 frames at 60 frames a second)"},
        {"frames 99999999999999999999\n", 1,
         "frames: \"99999999999999999999\" is not a whole number of frames"},
        {"frames 2.5\n", 1, "frames: \"2.5\" is not a whole number of frames"},
        {"frames nan\n", 1, "frames: \"nan\" is not a whole number of frames"},
        {"timescale inf\n", 1, "timescale: \"inf\" is not a number"},
        {"timescale 1e39\n", 1, "timescale: the time scale is too large"},
        // The error names the buttons there are, and the one a typo most likely meant.
        {"frames 1\npress launch\n", 2,
         "press: no button \"launch\" is shown in this scene (shown: none; hidden: consent_accept, "
         "consent_decline)"},
        {"wait 5\npress marge\n", 2,
         "press: no button \"marge\" is shown in this scene (shown: vibration, add_printer, merge, "
         "speed, bill, income, double_income; hidden: reward_claim, reward_close); did you mean "
         "\"merge\"?"},
        {"wait 5\npress merge now\n", 2, "press: takes one button name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        auto r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 2);
        auto errors = OfType(r, "error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]["line"], c.line);
        EXPECT_EQ(errors[0]["text"], c.text);
        EXPECT_TRUE(OfType(r, "state").empty()) << "the script must stop at the bad line";
    }
}

// Line endings, blanks and padding that editors and generators leave do not change a script.
TEST(RunnerTest, ScriptsInOtherShapesRunTheSame) {
    const std::string padding(1 << 20, ' ');
    const std::string shapes[] = {
        "frames 30\r\nwait 0.5\r\nstate\r\n",
        "\tframes\t30 \nwait 0.5 # half a second \xff\xfe\n\n\nstate",
        "frames " + std::string(1 << 20, '0') + "30\n" + padding + "wait 0.5" + padding +
            "\nstate\n",
    };
    for (const auto& script : shapes) {
        SCOPED_TRACE(script.substr(0, 40));
        auto r = RunScript(script);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(OfType(r, "error").empty());
        auto states = OfType(r, "state");
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0]["frame"], 60);
    }
}

TEST(RunnerTest, QuitEndsTheScriptEarly) {
    auto r = RunScript("frames 3\nquit\nstate\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(OfType(r, "state").empty());
}

TEST(RunnerTest, PrefsListsRecordsAsCodeUnits) {
    auto r = RunScript("frames 1\nprefs\n");
    auto prefs = OfType(r, "prefs");
    ASSERT_EQ(prefs.size(), 1u);
    ASSERT_TRUE(prefs[0]["records"].is_array());
    for (auto& record : prefs[0]["records"]) {
        EXPECT_TRUE(record["name"].is_array());
        EXPECT_TRUE(record["kind"] == "string" || record["kind"] == "int" ||
                    record["kind"] == "float");
    }
}

TEST(RunnerTest, EveryLineCarriesTypeFrameAndClocksFirst) {
    auto r = RunScript("frames 2\nstate\nprefs\n");
    ASSERT_GE(r.lines.size(), 2u);
    // Key order is only visible in the raw text.
    const std::vector<std::string> leading{"type", "frame", "t", "rt"};
    for (auto& line : r.rawLines) {
        auto ordered = nlohmann::ordered_json::parse(line);
        std::vector<std::string> keys;
        for (auto& [key, value] : ordered.items())
            keys.push_back(key);
        ASSERT_GE(keys.size(), 4u) << line;
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4), leading) << line;
    }
}

// A reader of a pipe sees each line as it is made, and a killed run's output is whole lines
// up to its last frame: the state line is answered while the game still waits for the next
// command, with nothing held back in a buffer.
TEST(RunnerTest, LinesReachAPipeAtOnceAndAKilledRunEndsAtItsLastFrame) {
    const auto dir = testrun::FreshFolder("runner");
    LiveRun game(dir / "data");
    game.Send("frames 3\nstate\n");
    const auto first = game.WaitFor("state", 20);
    ASSERT_TRUE(first) << "no state line reached the pipe while the game ran";
    EXPECT_EQ((*first)["frame"], 3);
    game.Send("frames 2\nstate\n");
    const auto second = game.WaitFor("state", 20);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["frame"], 5);

    const std::string output = game.Kill();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n') << "a line was cut";
    std::istringstream lines(output);
    std::string line, last;
    while (std::getline(lines, line)) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
        last = line;
    }
    EXPECT_EQ(nlohmann::json::parse(last), *second) << "output went on past the last frame";
    std::filesystem::remove_all(dir);
}

// The run help is this text: the syntax in a column of its own (a long one on a line of its
// own), what the command does wrapped beside it, in the order the commands were added.
TEST(RunnerTest, TheCommandsUsageIsLaidOutInColumnsInTheOrderAdded) {
    app::ScriptCommands commands;
    const app::ScriptCommands::Handler none;
    commands.Add("zeta", "zeta N  one two three four five six seven", none);
    commands.Add("alpha", "alpha-with-a-long-syntax X Y  does it", none);
    commands.Add("mid", "mid", none);
    commands.Add("zeta", "zeta N M  one", none);
    EXPECT_EQ(commands.Usage(30),
              "  zeta N M  one\n"
              "  alpha-with-a-long-syntax X Y\n"
              "            does it\n"
              "  mid\n");
    commands.Add("zeta", "zeta N  one two three four five six seven", none);
    EXPECT_EQ(commands.Usage(30),
              "  zeta N  one two three four\n"
              "          five six seven\n"
              "  alpha-with-a-long-syntax X Y\n"
              "          does it\n"
              "  mid\n");
    EXPECT_NE(commands.Find("alpha"), nullptr);
    EXPECT_EQ(commands.Find("beta"), nullptr);
}
