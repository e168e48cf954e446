#include "app/sim/SimCommand.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "app/sim/HtmlReport.h"
#include "app/sim/RunResult.h"
#include "app/sim/Simulator.h"
#include "app/sim/SweepFiles.h"
#include "app/sim/SweepRunner.h"
#include "app/sim/SweepStats.h"
#include "game/bank/Bank.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr double MAX_MINUTES = 100000;
constexpr long long MAX_SEED = 4294967295LL;
constexpr size_t TEN_PRINTERS = 2;

// A usage error: status 2, as CLI11's own.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

CLI::Validator PositiveNumber(double most) {
    return CLI::Validator(
        [most](std::string& text) {
            errno = 0;
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v) || !(v > 0))
                return "must be a finite number above 0, not " + text;
            if (v > most)
                return fmt::format("must be at most {:g}, not {}", most, text);
            return std::string();
        },
        "NUMBER > 0");
}

CLI::Validator PositiveWhole(long long most) {
    return CLI::Validator(
        [most](std::string& text) {
            errno = 0;
            char* end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno == ERANGE || v <= 0)
                return "must be a whole number above 0, not " + text;
            if (v > most)
                return fmt::format("must be at most {}, not {}", most, text);
            return std::string();
        },
        "WHOLE > 0");
}

struct SeedRange {
    unsigned first = 1, last = 1;
};

std::optional<SeedRange> ParseSeeds(const std::string& text) {
    const size_t dots = text.find("..");
    const std::string a = dots == std::string::npos ? text : text.substr(0, dots);
    const std::string b = dots == std::string::npos ? text : text.substr(dots + 2);
    auto whole = [](const std::string& s) -> std::optional<unsigned> {
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 10)
            return std::nullopt;
        const long long v = std::stoll(s);
        if (v <= 0 || v > MAX_SEED)
            return std::nullopt;
        return static_cast<unsigned>(v);
    };
    const auto first = whole(a), last = whole(b);
    if (!first || !last || *last < *first)
        return std::nullopt;
    return SeedRange{*first, *last};
}

// A file the run will write: its folder must exist and take files, and the name must not
// be a folder. Checked before the run, so a long sweep never ends in a write error.
void CheckOutput(const std::string& option, const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec))
        throw UsageError(option + " " + file.string() + ": is a folder, not a file");
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        throw UsageError(option + " " + file.string() + ": the folder " + folder.string() +
                         " does not exist");
    if (::access(folder.c_str(), W_OK) != 0)
        throw UsageError(option + " " + file.string() + ": cannot write into " + folder.string());
}

// t.csv -> t-purchases.csv, beside it.
fs::path Beside(const fs::path& file, const std::string& suffix, const std::string& extension) {
    fs::path stem = file;
    stem.replace_extension();
    return fs::path(stem.string() + suffix + extension);
}

std::ostream* ProgressStream(const SimCommandOptions& o) {
    return o.progress || ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
}

struct Variant {
    std::string name;
    fs::path economyFile;  // empty: the shipped tuning
};

std::vector<Variant> Variants(const SimCommandOptions& o, const AppOptions& app) {
    std::vector<fs::path> files;
    if (!o.compare.empty()) {
        if (!app.economyFile.empty())
            throw UsageError("--compare names both economy files; leave out --economy");
        for (const auto& f : o.compare)
            files.push_back(f);
    } else {
        files.push_back(app.economyFile);
    }
    std::vector<Variant> out;
    for (const auto& f : files)
        out.push_back({f.empty() ? std::string("shipped") : f.stem().string(), f});
    if (out.size() == 2 && out[0].name == out[1].name) {
        out[0].name = out[0].economyFile.string();
        out[1].name = out[1].economyFile.string();
    }
    if (out.size() == 2 && out[0].name == out[1].name)
        throw UsageError("--compare needs two different economy files");
    return out;
}

fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    const auto a = fs::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

fs::path ConfigOrShipped(const fs::path& given, const char* shipped) {
    return given.empty() ? FindConfigFile(shipped) : Absolute(given);
}

std::string FileName(const std::string& variant, size_t index, unsigned seed) {
    std::string safe;
    for (char c : variant)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return fmt::format("v{}-{}-seed{}", index + 1, safe, seed);
}

// The arguments of one run in a process of its own: everything it needs is spelt out, so
// the command runs the same anywhere the same files are.
std::vector<std::string> WorkerArgs(const SimCommandOptions& o, const AppOptions& app,
                                    const Variant& v, unsigned seed, const fs::path& result,
                                    const std::string& name) {
    std::vector<std::string> a = {"sim",
                                  "--minutes",
                                  fmt::format("{}", o.minutes),
                                  "--bot",
                                  o.bot,
                                  "--seed",
                                  std::to_string(seed),
                                  "--fps",
                                  std::to_string(o.fps)};
    if (o.bot == "session")
        a.insert(a.end(), {"--session-minutes", fmt::format("{}", o.sessionMinutes)});
    if (o.fillRate < 1)
        a.insert(a.end(), {"--fill-rate", fmt::format("{}", o.fillRate)});
    const std::pair<const char*, fs::path> files[] = {
        {"--product", ConfigOrShipped(app.productFile, "config/product.json")},
        {"--device", ConfigOrShipped(app.deviceFile, "config/device/default.json")},
        {"--scene", ConfigOrShipped(app.sceneFile, "config/scene.json")},
        {"--economy", ConfigOrShipped(v.economyFile, "config/economy.json")},
    };
    for (const auto& [option, path] : files)
        if (!path.empty())
            a.insert(a.end(), {option, path.string()});
    if (!app.dataDir.empty())
        a.insert(a.end(), {"--data-dir", (Absolute(app.dataDir) / name).string()});
    a.insert(a.end(), {"--result", Absolute(result).string(), "--variant", v.name});
    return a;
}

std::string FormatSweep(const std::vector<VariantStats>& variants) {
    std::string out;
    for (const auto& v : variants)
        out += fmt::format("{}: {} runs, {:.0f} simulated min in {:.1f} s of runs\n", v.variant,
                           v.seeds.size(), v.simulatedSeconds / 60, v.wallSeconds);
    out += fmt::format("{:<30}", "milestone (p10 / p50 / p90)");
    for (const auto& v : variants)
        out += fmt::format(" | {:^26}", v.variant);
    out += "\n";
    const auto& list = MilestoneList();
    for (size_t m = 0; m < list.size(); ++m) {
        out += fmt::format("{:<30}", list[m].label);
        for (const auto& v : variants) {
            const auto& p = v.milestones[m];
            out += fmt::format(" | {:>8} {:>8} {:>8}", FormatPlayTime(p.p10), FormatPlayTime(p.p50),
                               FormatPlayTime(p.p90));
        }
        out += "\n";
    }
    auto median = [](const Percentiles& p) { return p.p50.value_or(0); };
    for (const auto& v : variants)
        out += fmt::format(
            "{}: median earned {} in all, {} per minute; {:.1f} rewarded and {:.1f} "
            "interstitial ads per hour; revenue {:.4f} USD\n",
            v.variant, game::Bank::FormatMoney(static_cast<float>(median(v.earnedTotal))),
            game::Bank::FormatMoney(static_cast<float>(median(v.earnedPerMinute))),
            median(v.rewardedPerHour), median(v.interstitialPerHour), median(v.revenue));
    if (variants.size() == 2)
        out += CompareSentence(variants[0], variants[1], TEN_PRINTERS) + "\n";
    return out;
}

ReportHeading Heading(const std::vector<RunResult>& results) {
    ReportHeading h;
    h.runs = static_cast<int>(results.size());
    unsigned low = ~0u, high = 0;
    for (const auto& r : results) {
        if (h.bot.empty())
            h.bot = r.bot;
        else if (h.bot != r.bot && h.bot.find(r.bot) == std::string::npos)
            h.bot += ", " + r.bot;
        h.minutes = std::max(h.minutes, r.minutes);
        low = std::min(low, r.seed);
        high = std::max(high, r.seed);
    }
    h.seeds = results.empty() ? "-" : fmt::format("{}..{}", low, high);
    return h;
}

struct ReportFiles {
    fs::path html, timeline, purchases, milestones;
};

ReportFiles ReportFilesFor(const std::string& report) {
    const fs::path html = report;
    return {html, Beside(html, "-timeline", ".csv"), Beside(html, "-purchases", ".csv"),
            Beside(html, "-milestones", ".csv")};
}

void CheckReportOutputs(const SimCommandOptions& o) {
    if (!o.report.empty()) {
        const auto f = ReportFilesFor(o.report);
        for (const auto& p : {f.html, f.timeline, f.purchases, f.milestones})
            CheckOutput("--report", p);
    }
    if (!o.csv.empty()) {
        CheckOutput("--csv", o.csv);
        CheckOutput("--csv", Beside(o.csv, "-purchases", ".csv"));
    }
}

void WriteSweepOutputs(const SimCommandOptions& o, const std::vector<RunResult>& results,
                       const std::vector<VariantStats>& stats) {
    if (!o.report.empty()) {
        const auto f = ReportFilesFor(o.report);
        WriteTextFile(f.html, HtmlReport(stats, Heading(results)));
        WriteTextFile(f.timeline, RunsTimelineCsv(results));
        WriteTextFile(f.purchases, RunsPurchasesCsv(results));
        WriteTextFile(f.milestones, RunsMilestonesCsv(results));
    }
    if (!o.csv.empty()) {
        WriteTextFile(o.csv, RunsTimelineCsv(results));
        WriteTextFile(Beside(o.csv, "-purchases", ".csv"), RunsPurchasesCsv(results));
    }
}

int RunMerge(const SimCommandOptions& o) {
    if (o.report.empty() && o.csv.empty())
        throw UsageError("sim merge needs --report FILE.html or --csv FILE");
    CheckReportOutputs(o);
    std::vector<fs::path> folders(o.mergeFolders.begin(), o.mergeFolders.end());
    const auto results = ReadRunResults(folders);
    if (results.empty())
        throw std::runtime_error("no result files (*.json) in the folders given");
    const auto stats = SummariseRuns(results);
    WriteSweepOutputs(o, results, stats);
    std::cout << FormatSweep(stats);
    return 0;
}

int RunOne(const SimCommandOptions& o, AppOptions appOptions, Platform platform) {
    const std::string& variant = o.variant;
    if (!o.csv.empty()) {
        CheckOutput("--csv", o.csv);
        CheckOutput("--csv", Beside(o.csv, "-purchases", ".csv"));
    }
    if (!o.svg.empty())
        CheckOutput("--svg", o.svg);
    if (!o.result.empty())
        CheckOutput("--result", o.result);
    SimOptions options;
    options.minutes = o.minutes;
    options.bot = *ParseBotKind(o.bot);
    options.seed = o.seed;
    options.fps = o.fps;
    options.sessionMinutes = o.sessionMinutes;
    options.fillRate = o.fillRate;
    const std::string economyFile = appOptions.economyFile.string();
    options.app = std::move(appOptions);
    options.platform = std::move(platform);
    Simulator simulator(options);
    const SimSummary summary = simulator.Run(ProgressStream(o));
    std::cout << FormatSummary(summary, options);
    if (!o.csv.empty()) {
        WriteTimelineCsv(simulator.timeline(), o.csv);
        WriteTextFile(Beside(o.csv, "-purchases", ".csv"), PurchasesCsv(simulator.purchases()));
    }
    if (!o.svg.empty())
        WriteTimelineSvg(simulator.timeline(), o.svg,
                         "mintpress: " + std::string(BotKindName(options.bot)) + " bot, " +
                             std::to_string(static_cast<int>(o.minutes)) + " minutes");
    if (!o.result.empty()) {
        RunResult r{variant.empty()
                        ? (economyFile.empty() ? "shipped" : fs::path(economyFile).stem().string())
                        : variant,
                    economyFile,
                    o.seed,
                    o.bot,
                    o.minutes,
                    summary,
                    simulator.timeline(),
                    simulator.purchases()};
        r.Write(o.result);
    }
    if (!summary.stoppedEarly.empty()) {
        std::cerr << "mintpress sim: the run stopped after " << summary.sessions
                  << " sessions: " << summary.stoppedEarly << "\n";
        return 1;
    }
    return 0;
}

int RunSweep(const SimCommandOptions& o, const AppOptions& app) {
    if (!o.svg.empty())
        throw UsageError("--svg charts one run; a sweep's charts are in --report");
    if (!o.result.empty())
        throw UsageError("--result is for one run; a sweep keeps its results beside --report");
    SeedRange seeds{o.seed, o.seed};
    if (!o.seeds.empty())
        seeds = *ParseSeeds(o.seeds);
    const auto variants = Variants(o, app);
    if (o.printJobs && o.report.empty())
        throw UsageError("--print-jobs needs --report FILE.html: the runs' results go beside it");
    CheckReportOutputs(o);

    // Results go beside the report (so `sim merge` can read them again), else to a
    // scratch folder.
    fs::path runs;
    bool scratch = false;
    std::error_code ec;
    if (!o.report.empty()) {
        runs = Beside(o.report, "-runs", "");
        fs::create_directories(runs, ec);
        if (ec || !fs::is_directory(runs))
            throw UsageError("--report " + o.report + ": cannot create the folder " +
                             runs.string());
    } else {
        std::string pattern = (fs::temp_directory_path() / "mintpress-sweep-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder for the runs");
        runs = pattern;
        scratch = true;
    }

    std::vector<Job> jobs;
    for (size_t v = 0; v < variants.size(); ++v)
        for (unsigned seed = seeds.first;; ++seed) {
            const std::string name = FileName(variants[v].name, v, seed);
            const fs::path result = runs / (name + ".json");
            fs::remove(result, ec);
            jobs.push_back({name, WorkerArgs(o, app, variants[v], seed, result, name),
                            runs / (name + ".log")});
            if (seed == seeds.last)
                break;
        }
    const fs::path self = SelfExecutable();
    if (o.printJobs) {
        for (const auto& job : jobs) {
            std::string line = ShellQuote(self.string());
            for (const auto& a : job.args)
                line += " " + ShellQuote(a);
            std::cout << line << "\n";
        }
        std::cerr << "mintpress: then: " << ShellQuote(self.string()) << " sim merge "
                  << ShellQuote(Absolute(runs).string()) << " --report "
                  << ShellQuote(Absolute(o.report).string()) << "\n";
        return 0;
    }

    const auto failures = RunJobs(self, jobs, o.jobs, ProgressStream(o));
    int status = 0;
    if (!failures.empty()) {
        for (const auto& f : failures)
            std::cerr << "mintpress: run " << f << "\n";
        status = 1;
    }
    std::vector<RunResult> results;
    for (const auto& job : jobs) {
        const fs::path file = runs / (job.name + ".json");
        if (fs::exists(file))
            results.push_back(RunResult::Read(file));
    }
    if (scratch)
        fs::remove_all(runs, ec);
    if (results.empty())
        throw std::runtime_error("no run finished");
    const auto stats = SummariseRuns(results);
    WriteSweepOutputs(o, results, stats);
    std::cout << FormatSweep(stats);
    return status;
}

}  // namespace

void AddSimOptions(CLI::App& command, SimCommandOptions& o) {
    command.add_option("--minutes", o.minutes, "Simulated minutes each run plays (default 60)")
        ->check(PositiveNumber(MAX_MINUTES));
    command
        .add_option("--bot", o.bot,
                    "greedy: buys the cheapest affordable upgrade and takes the offered "
                    "rewarded ads; tapper: greedy plus taps; idle: never buys; session: greedy "
                    "in sessions of --session-minutes, quitting and restarting the game between "
                    "them, taking half the reward offers and closing the rest (default greedy)")
        ->check(CLI::IsMember({"greedy", "tapper", "idle", "session"}));
    command
        .add_option("--seed", o.seed,
                    "Seed of the bot's reaction delays, of the ad network's outages under "
                    "--fill-rate and, for the session player, of its session lengths and which "
                    "offers it takes (default 1)")
        ->check(PositiveWhole(MAX_SEED));
    command.add_option("--seeds", o.seeds, "One run per seed from A to B: A..B")
        ->check(CLI::Validator(
            [](std::string& text) {
                return ParseSeeds(text) ? std::string()
                                        : "must be A..B with 0 < A <= B, not " + text;
            },
            "A..B"));
    command.add_option("--jobs", o.jobs, "Runs at a time, each in its own process (default 1)")
        ->check(PositiveWhole(1024));
    command
        .add_option("--compare", o.compare,
                    "Play the same seeds on two economy files and report them side by side")
        ->expected(2)
        ->check(CLI::ExistingFile);
    command.add_option("--fps", o.fps, "Frames per simulated second (default 60)")
        ->check(PositiveWhole(1000));
    command
        .add_option("--session-minutes", o.sessionMinutes,
                    "The session player's session length (default 10)")
        ->check(PositiveNumber(MAX_MINUTES));
    command
        .add_option("--fill-rate", o.fillRate,
                    "Chance that the ad network fills, drawn by the seed for every half minute "
                    "of play (default 1: as the device profile says)")
        ->check(PositiveNumber(1));
    command.add_option("--csv", o.csv,
                       "Write the per-minute timeline as CSV, and the purchase log beside it "
                       "(NAME-purchases.csv)");
    command.add_option("--svg", o.svg, "Write the money and income curves of one run as SVG");
    command.add_option("--report", o.report,
                       "Write an HTML report (inline SVG charts and tables) with its CSV files "
                       "and the runs' results (NAME-runs/) beside it");
    command.add_option("--result", o.result, "Write this one run's result file, for sim merge");
    command.add_option("--variant", o.variant,
                       "This run's name in a report (default: its economy file's name)");
    command.add_flag("--print-jobs", o.printJobs,
                     "Print one self-contained command per run instead of running them; "
                     "then sim merge their results");
    command.add_flag("--progress", o.progress,
                     "Draw the progress bar on standard error even when it is not a terminal");
    o.merge = command.add_subcommand(
        "merge", "Merge the result files of runs made elsewhere into one report");
    o.merge->add_option("folders", o.mergeFolders, "Folders holding the runs' *.json files")
        ->required()
        ->check(CLI::ExistingDirectory);
    o.merge->fallthrough();
    command.footer(
        "Without --data-dir each run uses a fresh temporary data folder and removes it after, "
        "so no player's save is touched; with it, a sweep gives each run a folder of its own "
        "inside.");
}

int RunSimCommand(const SimCommandOptions& o, AppOptions appOptions, Platform platform) {
    try {
        if (o.merge && o.merge->parsed())
            return RunMerge(o);
        const bool sweep =
            !o.seeds.empty() || !o.compare.empty() || !o.report.empty() || o.printJobs;
        if (!sweep)
            return RunOne(o, std::move(appOptions), std::move(platform));
        return RunSweep(o, appOptions);
    } catch (const UsageError& e) {
        std::cerr << "mintpress sim: " << e.what() << "\n";
        return 2;
    } catch (const std::runtime_error& e) {
        if (dynamic_cast<const ConfigError*>(&e))
            throw;
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
