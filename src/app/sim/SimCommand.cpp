/*
 * Turns the sim command line into one run, a sweep or a merge. A plain command plays in this
 * process and prints its summary. A sweep plans its variants, writes swept tunings to files,
 * starts one worker process per distinct tuning, segment and seed, and reads their result files
 * back; a merge reads such files from folders. Sweep and merge share the grouping, headline and
 * output helpers, so both print the same kind of table and write the same reports. Arguments,
 * tunings and output paths are checked before the first run, and a usage error ends with status 2.
 */
#include "app/sim/SimCommand.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

#include "app/scenes/EconomyTuningConfig.h"
#include "app/sim/HtmlReport.h"
#include "app/sim/PlayerModel.h"
#include "app/sim/RunResult.h"
#include "app/sim/Simulator.h"
#include "app/sim/SweepFiles.h"
#include "app/sim/SweepRunner.h"
#include "app/sim/SweepStats.h"
#include "app/sim/TuningFields.h"
#include "game/bank/Bank.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr double MAX_MINUTES = 100000;
// The largest value a 32-bit unsigned holds, so a seed that passes the check keeps its value when
// it is cast to unsigned.
constexpr long long MAX_SEED = 4294967295LL;
// Runs in one sweep at most (tunings x segments x seeds): beyond it the list of jobs alone
// would take gigabytes; a bigger study splits its seeds over several sweeps and merges them.
constexpr long long MAX_RUNS = 100000;

// A usage error: status 2, as CLI11's own.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Passes text that strtod reads to its last character as a finite number above 0 and no higher
// than most; an empty string returned means the text is accepted. With most at 365, 7.5 passes, 7x
// and 1e999 are refused as not being such a number, and 400 is refused with the limit named.
CLI::Validator PositiveNumber(double most) {
    return CLI::Validator(
        [most](std::string& text) {
            // strtod sets errno on overflow but does not clear it on success, so an old value has
            // to go before the ERANGE test.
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

// The whole-number counterpart of PositiveNumber: 3.5 stops strtoll at the point and is refused.
// Reading into a long long lets 4294967296, one past MAX_SEED, arrive unharmed and get the "at
// most" message instead of wrapping to 0.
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

// Reads A..B as a range with both ends included, and a single number as a range of one. 3..7 gives
// 3 to 7 and 5 gives 5 to 5, while 7..3, 0..4 and 3..x give nullopt.
std::optional<SeedRange> ParseSeeds(const std::string& text) {
    const size_t dots = text.find("..");
    const std::string a = dots == std::string::npos ? text : text.substr(0, dots);
    const std::string b = dots == std::string::npos ? text : text.substr(dots + 2);
    auto whole = [](const std::string& s) -> std::optional<unsigned> {
        // Digits only, so the signs and leading spaces that stoll would take are refused. The
        // limit of 10 characters keeps stoll from throwing on overflow, and MAX_SEED itself has 10
        // digits.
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
    // With an error_code, is_directory answers false where the path cannot be examined instead of
    // throwing, so what the user sees is one of the messages below.
    std::error_code ec;
    if (fs::is_directory(file, ec))
        throw UsageError(option + " " + file.string() + ": is a folder, not a file");
    // A bare name such as t.csv has no parent path; the current folder stands in for it.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        throw UsageError(option + " " + file.string() + ": the folder " + folder.string() +
                         " does not exist");
    if (::access(folder.c_str(), W_OK) != 0)
        throw UsageError(option + " " + file.string() + ": cannot write into " + folder.string());
}

// t.csv -> t-purchases.csv, beside it.
fs::path Beside(const fs::path& file, const std::string& suffix, const std::string& extension) {
    // Only the last extension goes, so t.v2.csv becomes t.v2-purchases.csv. With an empty
    // extension the same call names a folder: r.html gives r-runs.
    fs::path stem = file;
    stem.replace_extension();
    return fs::path(stem.string() + suffix + extension);
}

// A null stream means no progress bar, which keeps it out of logs when standard error is
// redirected.
std::ostream* ProgressStream(const SimCommandOptions& o) {
    return o.progress || ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
}

// One tuning to play, under the name its results carry. A variant made by a sweep has an empty
// economyFile as well; its tuning is the baseline's with fields moved, and RunSweep writes it to a
// file for the workers. Two variants with equal tuning share one set of runs there.
struct Variant {
    std::string name;
    fs::path economyFile;  // empty: the shipped tuning
    nlohmann::json tuning;
};

// The name of a file that stands for itself in a report: its stem, or its path where two
// stems are the same.
std::vector<Variant> FileVariants(const std::vector<fs::path>& files) {
    std::vector<Variant> out;
    for (const auto& f : files)
        out.push_back({f.empty() ? std::string("shipped") : f.stem().string(), f, {}});
    for (auto& v : out) {
        const auto same = std::count_if(out.begin(), out.end(),
                                        [&](const Variant& o) { return o.name == v.name; });
        if (same > 1)
            v.name = v.economyFile.string();
    }
    for (size_t i = 0; i < out.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (out[i].name == out[j].name)
                throw UsageError("--compare names the file " + out[i].name + " twice");
    return out;
}

// Splits the list at commas and reads each piece as a finite number. Negative values and 0 pass
// here; whether the game takes them is for TuningProblem to say.
std::vector<double> SweepValues(const std::string& field, const std::string& list) {
    std::vector<double> values;
    size_t start = 0;
    // Less than or equal, so a trailing comma still yields a last, empty piece: "4000," is refused
    // rather than read as one value.
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string text =
            list.substr(start, comma == std::string::npos ? comma : comma - start);
        char* end = nullptr;
        errno = 0;
        // For an empty text end already points at the terminator, so the *end test alone would let
        // it through as 0; hence the separate test for empty.
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
            throw UsageError("--sweep " + field + ": " + (text.empty() ? "an empty value" : text) +
                             " is not a number");
        values.push_back(v);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// For names only: {:g} keeps six significant digits, so 1234567 reads 1.23457e+06 while the tuning
// holds the full value.
std::string ValueText(double v) {
    return fmt::format("{:g}", v);
}

// Returns the move as a share: 10% and 0.1 both give 0.1. A bare 10 is taken as a share of 10,
// which is 1000%, and refused. Staying below 100% keeps the downward move, base * (1 - by), from
// reaching 0 or changing sign.
double ParseBy(const std::string& text) {
    std::string digits = text;
    const bool percent = !digits.empty() && digits.back() == '%';
    if (percent)
        digits.pop_back();
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    if (digits.empty() || *end != '\0' || !std::isfinite(v) || v <= 0 ||
        (percent ? v : v * 100) >= 100)
        throw UsageError("--by must be a share above 0% and below 100% (10%, or 0.1), not " + text);
    return percent ? v / 100 : v;
}

// Checks a tuning as the game reads it; the message names the variant.
std::optional<std::string> TuningProblem(const nlohmann::json& tuning, const std::string& name) {
    // The configuration read is thrown away; only whether reading throws matters. nullopt means
    // the tuning was accepted, and exceptions other than ConfigError pass through to the caller.
    try {
        EconomyTuningConfig::Read(ConfigFile(tuning, name));
        return std::nullopt;
    } catch (const ConfigError& e) {
        return std::string(e.what());
    }
}

// What a sweep plays. sensitivity has one entry per field, also for a field that was skipped, and
// an entry's downVariant and upVariant are names to look up in variants; both are empty for a
// skipped field. by is a share, 0.1 for 10%.
struct Plan {
    std::vector<Variant> variants;  // the first is the baseline
    std::vector<SensitivityMove> sensitivity;
    double by = 0;
};

// Every variant of the command, each loaded and checked before the first run: a bad
// economy file or a swept value the game would refuse stops the command with its message.
Plan MakePlan(const SimCommandOptions& o, const AppOptions& app) {
    Plan plan;
    // The count decides, not the list: --sensitivity given without fields leaves the list empty
    // and means every numeric field.
    const bool sensitivity = o.sensitivityOption && o.sensitivityOption->count() > 0;
    if (!o.compare.empty()) {
        if (!app.economyFile.empty())
            throw UsageError("--compare names every economy file; leave out --economy");
        if (!o.sweeps.empty() || sensitivity)
            throw UsageError(
                "--compare takes files; --sweep and --sensitivity move one file's "
                "fields (give it with --economy)");
        std::vector<fs::path> files(o.compare.begin(), o.compare.end());
        plan.variants = FileVariants(files);
    } else {
        // Without --economy the path is empty and the single variant is named "shipped".
        plan.variants = FileVariants({app.economyFile});
    }
    // Every variant gets its whole effective tuning here, before sweeps copy it. The copies differ
    // from the baseline in the moved fields alone, and RunSweep can compare tunings for equality.
    for (auto& v : plan.variants) {
        if (!v.economyFile.empty())
            EconomyTuningConfig::Read(ConfigFile::Load(v.economyFile));  // its own messages
        v.tuning = EffectiveTuning(v.economyFile);
    }
    if (!o.sweeps.empty() && sensitivity)
        throw UsageError("--sweep and --sensitivity are two kinds of sweep; give one");
    // A copy and not a reference, because the push_back calls below can move the storage of
    // plan.variants.
    const Variant base = plan.variants.front();
    if (!o.sweeps.empty()) {
        std::vector<std::pair<std::string, std::vector<double>>> axes;
        for (const auto& s : o.sweeps) {
            const size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("--sweep must be FIELD=V1,V2,..., not " + s);
            const std::string field = s.substr(0, eq);
            try {
                // The value is not used; the call is made for its exception, so that a field
                // NumberAt refuses ends as a usage error before any variant is built.
                NumberAt(base.tuning, field);
            } catch (const std::runtime_error& e) {
                throw UsageError(std::string("--sweep: ") + e.what());
            }
            axes.emplace_back(field, SweepValues(field, s.substr(eq + 1)));
        }
        // Each set holds the field and value pairs of one variant; fields not in it stay at the
        // baseline's values.
        std::vector<std::vector<std::pair<std::string, double>>> sets;
        if (o.grid) {
            // One empty set gives the first field something to extend. With a=1,2 and b=3,4,5 the
            // list grows from 1 set to 2 and then 6, in the order a=1 b=3, a=1 b=4, a=1 b=5, a=2
            // b=3 and so on.
            sets.push_back({});
            for (const auto& [field, values] : axes) {
                std::vector<std::vector<std::pair<std::string, double>>> next;
                for (const auto& set : sets)
                    for (double v : values) {
                        auto more = set;
                        more.emplace_back(field, v);
                        next.push_back(more);
                    }
                sets = next;
            }
        } else {
            // One variant per value, the other fields untouched: a=1,2 and b=3,4,5 make 2 + 3 = 5
            // variants.
            for (const auto& [field, values] : axes)
                for (double v : values)
                    sets.push_back({{field, v}});
        }
        for (const auto& set : sets) {
            Variant v{"", {}, base.tuning};
            for (const auto& [field, value] : set) {
                SetNumberAt(v.tuning, field, value);
                v.name += (v.name.empty() ? "" : " ") + field + "=" + ValueText(value);
            }
            // Checked once the whole set is in place, so a grid combination is judged as it will
            // be played and not field by field.
            if (const auto problem = TuningProblem(v.tuning, v.name))
                throw UsageError("--sweep: " + *problem);
            plan.variants.push_back(std::move(v));
        }
    }
    if (sensitivity) {
        plan.by = ParseBy(o.by);
        std::vector<std::string> fields;
        // Fields may come as separate arguments, comma-separated, or both. Unlike the values of
        // --sweep, empty pieces are dropped: a,,b gives a and b.
        for (const auto& f : o.sensitivity) {
            size_t start = 0;
            while (start <= f.size()) {
                const size_t comma = f.find(',', start);
                const std::string one =
                    f.substr(start, comma == std::string::npos ? comma : comma - start);
                if (!one.empty())
                    fields.push_back(one);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        if (fields.empty())
            fields = NumericFields(base.tuning);
        for (const auto& field : fields) {
            SensitivityMove move;
            move.field = field;
            try {
                move.base = NumberAt(base.tuning, field);
            } catch (const std::runtime_error& e) {
                throw UsageError(std::string("--sensitivity: ") + e.what());
            }
            // Both moves of 0 would give 0 again. The field is still recorded with its reason, so
            // the plan shows why it was not played.
            if (move.base == 0) {
                move.skipped = "0 does not move by a share";
                plan.sensitivity.push_back(move);
                continue;
            }
            // A base of 200 with by at 0.1 gives 180 and 220.
            move.down = move.base * (1 - plan.by);
            move.up = move.base * (1 + plan.by);
            for (const bool up : {false, true}) {
                const double value = up ? move.up : move.down;
                Variant v{
                    field + (up ? " +" : " -") + ValueText(plan.by * 100) + "%", {}, base.tuning};
                // The stored value is read back into move, since it can differ from the one asked
                // for; move then holds what the runs really play.
                SetNumberAt(v.tuning, field, value, true);
                (up ? move.up : move.down) = NumberAt(v.tuning, field);
                // A base of 3 moved by 10% asks for 2.7 and 3.3. If the field comes back as 3, the
                // variant would equal the baseline and measure nothing.
                if (NumberAt(v.tuning, field) == move.base) {
                    move.skipped = "a whole number the move leaves the same";
                    break;
                }
                if (const auto problem = TuningProblem(v.tuning, v.name)) {
                    move.skipped = *problem;
                    break;
                }
                (up ? move.upVariant : move.downVariant) = v.name;
                plan.variants.push_back(std::move(v));
            }
            // The loop does the down move first. If that fails, neither variant was added; if the
            // up move fails, the down variant is already in the plan and has to come out again.
            if (!move.skipped.empty()) {
                // Both moves or neither: one side alone would read as a half-measured field.
                for (const auto& name : {move.downVariant, move.upVariant})
                    plan.variants.erase(std::remove_if(plan.variants.begin(), plan.variants.end(),
                                                       [&](const Variant& v) {
                                                           return !name.empty() && v.name == name;
                                                       }),
                                        plan.variants.end());
                move.downVariant.clear();
                move.upVariant.clear();
            }
            plan.sensitivity.push_back(move);
        }
    }
    return plan;
}

// Worker commands may be started from another folder, so paths in them must not depend on the
// current one. If the path cannot be resolved it stays as given.
fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    const auto a = fs::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

fs::path ConfigOrShipped(const fs::path& given, const char* shipped) {
    return given.empty() ? FindConfigFile(shipped) : Absolute(given);
}

// Builds the base name shared by a run's result, log and data folder. Characters other than
// letters, digits, - and _ become _, so variant upgrades.speed.finalStep=4000 at index 1 with seed
// 7 gives v2-upgrades_speed_finalStep_4000-seed7. The leading number keeps variants apart where
// the cut to 80 characters or the replacing makes their names alike.
std::string FileName(const std::string& variant, const std::string& segment, size_t index,
                     unsigned seed) {
    std::string safe;
    const std::string name = segment.empty() ? variant : variant + "-" + segment;
    // isalnum is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII; the cast in the loop prevents that.
    for (char c : name.substr(0, 80))
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return fmt::format("v{}-{}-seed{}", index + 1, safe, seed);
}

bool PlayerMode(const SimCommandOptions& o) {
    return o.bot == "players";
}

// Can come back empty when no players file is found; ChosenSegment and RunSweep test for that
// before loading.
fs::path PlayersFile(const SimCommandOptions& o) {
    return o.players.empty() ? FindConfigFile("config/players.json") : Absolute(o.players);
}

// Keeps the order of the command line, because ChooseHeadline takes the first entry for the
// headline.
std::vector<MilestoneInfo> ChosenMilestones(const SimCommandOptions& o) {
    std::vector<MilestoneInfo> out;
    for (const auto& text : o.milestones) {
        const auto m = ParseMilestone(text);
        if (!m)
            throw UsageError(
                "--milestone must be 'printers>=N', 'level>=N' or 'merge note=$N', not " + text);
        out.push_back(*m);
    }
    return out;
}

// The arguments of one run in a process of its own: everything it needs is spelt out, so
// the command runs the same anywhere the same files are.
std::vector<std::string> WorkerArgs(const SimCommandOptions& o, const AppOptions& app,
                                    const Variant& v, const fs::path& economy,
                                    const std::string& segment, unsigned seed,
                                    const fs::path& result, const std::string& name) {
    // For a double, fmt's {} writes the shortest text that reads back as the same value, so the
    // worker plays exactly the length asked for.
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
    if (PlayerMode(o))
        a.insert(a.end(), {"--players", PlayersFile(o).string(), "--segment", segment, "--days",
                           fmt::format("{}", o.days)});
    for (const auto& m : o.milestones)
        a.insert(a.end(), {"--milestone", m});
    if (o.fillRate < 1)
        a.insert(a.end(), {"--fill-rate", fmt::format("{}", o.fillRate)});
    // Paths are made absolute or looked up here, so that a worker does not search for itself. A
    // file that was not found is left out of the arguments, and the worker falls back on its own
    // default.
    const std::pair<const char*, fs::path> files[] = {
        {"--product", ConfigOrShipped(app.productFile, "config/product.json")},
        {"--device", ConfigOrShipped(app.deviceFile, "config/device/default.json")},
        {"--scene", ConfigOrShipped(app.sceneFile, "config/scene.json")},
        {"--economy", economy.empty() ? FindConfigFile("config/economy.json") : Absolute(economy)},
    };
    for (const auto& [option, path] : files)
        if (!path.empty())
            a.insert(a.end(), {option, path.string()});
    // Each run gets a subfolder under its own name; in a shared one, runs going on at the same
    // time would work on the same save.
    if (!app.dataDir.empty())
        a.insert(a.end(), {"--data-dir", (Absolute(app.dataDir) / name).string()});
    // --variant is needed because a swept tuning's file name is not the variant's name, and
    // RunSweep finds shared runs by that name. These arguments hold none of the options that make
    // a sweep, so the worker ends up in RunOne.
    a.insert(a.end(), {"--result", Absolute(result).string(), "--variant", v.name});
    return a;
}

// Builds the text for standard output: one line per variant, the failed runs, the milestone table
// with medians, then the headline sentences. The failures come before the early return, so they
// are shown even when no variant has a result.
std::string FormatSweep(const std::vector<VariantStats>& variants, const ReportHeading& heading) {
    std::string out;
    for (const auto& v : variants)
        out += fmt::format("{}: {} runs, {:.0f} simulated min in {:.1f} s of runs\n", v.Label(),
                           v.seeds.size(), v.simulatedSeconds / 60, v.wallSeconds);
    for (const auto& f : heading.failed)
        out += fmt::format("{}{}: seed {} FAILED: {}\n", f.variant,
                           f.segment.empty() ? "" : " / " + f.segment, f.seed, f.message);
    if (variants.empty())
        return out;
    // A sensitivity sweep has a row per move; its table is the report's.
    if (heading.sensitivity.empty()) {
        out += fmt::format("{:<30}", "milestone (p10 / p50 / p90)");
        for (const auto& v : variants)
            out += fmt::format(" | {:^26}", v.Label());
        out += "\n";
        const auto& list = variants.front().milestoneList;
        for (size_t m = 0; m < list.size(); ++m) {
            out += fmt::format("{:<30}", list[m].label);
            for (const auto& v : variants) {
                // The row labels come from the first variant's milestoneList, and the same index
                // is used in every variant's milestones, so the variants must hold the same
                // milestones in the same order.
                const auto& p = v.milestones[m];
                out += fmt::format(" | {:>8} {:>8} {:>8}", FormatPlayTime(p.p10),
                                   FormatPlayTime(p.p50), FormatPlayTime(p.p90));
            }
            out += "\n";
        }
        // A percentile can be missing; it is printed as 0 here.
        auto median = [](const Percentiles& p) { return p.p50.value_or(0); };
        for (const auto& v : variants)
            out += fmt::format(
                "{}: median earned {} in all, {} per minute; {:.1f} rewarded and {:.1f} "
                "interstitial ads per hour; revenue {:.4f} USD\n",
                v.Label(), game::Bank::FormatMoney(static_cast<float>(median(v.earnedTotal))),
                game::Bank::FormatMoney(static_cast<float>(median(v.earnedPerMinute))),
                median(v.rewardedPerHour), median(v.interstitialPerHour), median(v.revenue));
    }
    for (const auto& line : HeadlineSentences(variants, heading))
        out += line + "\n";
    return out;
}

// Fills in what can be told from the results themselves. RunSweep overwrites several fields
// afterwards because it knows the plan; RunMerge has only this and ChooseHeadline.
ReportHeading Heading(const std::vector<RunResult>& results) {
    ReportHeading h;
    h.runs = static_cast<int>(results.size());
    // The extremes are swapped to start with, so the first run sets both. Gaps do not show: seeds
    // 1, 2 and 9 read 1..9.
    unsigned low = ~0u, high = 0;
    for (const auto& r : results) {
        const std::string bot =
            r.summary.segment.empty() ? "the " + r.bot + " bot" : "players of the segments";
        // The search for the text already collected adds each wording once, however many runs
        // share it.
        if (h.bot.empty())
            h.bot = bot;
        else if (h.bot.find(bot) == std::string::npos)
            h.bot += ", " + bot;
        h.minutes = std::max(h.minutes, r.minutes);
        low = std::min(low, r.seed);
        high = std::max(high, r.seed);
    }
    h.seeds = results.empty() ? "-" : fmt::format("{}..{}", low, high);
    h.milestone = DefaultHeadlineMilestone();
    if (!results.empty())
        h.baseline = results.front().variant;
    // The player mix as the runs' segments had it (shares as the players file gave them).
    double total = 0;
    // A segment is counted at its first run only; otherwise one with more seeds would weigh more
    // in the total.
    for (const auto& r : results)
        if (r.summary.segmentShare > 0 &&
            std::none_of(h.mix.begin(), h.mix.end(),
                         [&](const auto& m) { return m.first == r.summary.segment; })) {
            h.mix.emplace_back(r.summary.segment, r.summary.segmentShare);
            total += r.summary.segmentShare;
        }
    // Shares of 2 and 3 become 0.4 and 0.6. Every entry in the mix has a share above 0, so total
    // is 0 only when there is nothing to divide.
    for (auto& m : h.mix)
        m.second /= total;
    return h;
}

// With no milestone chosen, the default that Heading set stays in place.
void ChooseHeadline(ReportHeading& h, const std::vector<MilestoneInfo>& chosen) {
    for (const auto& m : chosen)
        h.chosenMilestones.push_back(m.id);
    if (!chosen.empty())
        h.milestone = chosen.front().id;
}

struct ReportFiles {
    fs::path html, timeline, purchases, milestones;
};

// For r.html the tables are r-timeline.csv, r-purchases.csv and r-milestones.csv. The check before
// the runs and the writing after them both take their paths from here, so what was checked is what
// gets written.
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

// CSV rows by variant, then segment, then seed, however the runs came in.
std::vector<RunResult> SortedRuns(std::vector<RunResult> results) {
    // std::tie compares variant first, then segment, then seed. Being stable, the sort leaves runs
    // equal in all three in the order they came.
    std::stable_sort(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return std::tie(a.variant, a.summary.segment, a.seed) <
               std::tie(b.variant, b.summary.segment, b.seed);
    });
    return results;
}

void WriteSweepOutputs(const SimCommandOptions& o, const std::vector<RunResult>& results,
                       const std::vector<VariantStats>& stats, const ReportHeading& heading) {
    // The sorted copy serves the CSV files alone; the report follows the order of stats, in which
    // a sweep has its baseline first.
    const auto sorted = SortedRuns(results);
    if (!o.report.empty()) {
        const auto f = ReportFilesFor(o.report);
        WriteTextFile(f.html, HtmlReport(stats, heading));
        WriteTextFile(f.timeline, RunsTimelineCsv(sorted));
        WriteTextFile(f.purchases, RunsPurchasesCsv(sorted));
        WriteTextFile(f.milestones, RunsMilestonesCsv(sorted));
    }
    if (!o.csv.empty()) {
        WriteTextFile(o.csv, RunsTimelineCsv(sorted));
        WriteTextFile(Beside(o.csv, "-purchases", ".csv"), RunsPurchasesCsv(sorted));
    }
}

// Runs that cannot stand in one group without a word: the same run twice, or runs of
// different lengths or players under one name. `--group-by` names them apart instead.
void CheckMergedRuns(std::vector<RunResult>& results, const std::string& groupBy) {
    // Without --group-by the loop below does not run and both stay false, so variant names are
    // left as they are.
    bool byLength = false, byBot = false;
    size_t start = 0;
    while (!groupBy.empty() && start <= groupBy.size()) {
        const size_t comma = groupBy.find(',', start);
        const std::string one =
            groupBy.substr(start, comma == std::string::npos ? comma : comma - start);
        if (one == "length")
            byLength = true;
        else if (one == "bot")
            byBot = true;
        else
            throw UsageError("--group-by takes length, bot or length,bot, not " + groupBy);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Renaming comes before the checks. Runs named base of 30 and 60 minutes become "base (30
    // min)" and "base (60 min)" and no longer clash; a segment's run gets no bot name, as its
    // segment already tells the players apart.
    for (auto& r : results) {
        if (byLength)
            r.variant += fmt::format(" ({:g} min)", r.minutes);
        if (byBot && r.summary.segment.empty())
            r.variant += " (" + r.bot + ")";
    }
    // A run is identified by variant, segment and seed. A second one with the same three would
    // count twice in the percentiles, so it is refused.
    std::map<std::tuple<std::string, std::string, unsigned>, size_t> seen;
    // The first run seen under a variant name fixes the length and bot that the others under that
    // name must match.
    std::map<std::string, std::pair<double, std::string>> kind;
    for (size_t i = 0; i < results.size(); ++i) {
        const auto& r = results[i];
        const auto key = std::make_tuple(r.variant, r.summary.segment, r.seed);
        if (seen.count(key))
            throw UsageError(fmt::format(
                "sim merge: {}{} seed {} is in the results twice; merge each run once", r.variant,
                r.summary.segment.empty() ? "" : " / " + r.summary.segment, r.seed));
        seen[key] = i;
        const auto it = kind.find(r.variant);
        if (it == kind.end()) {
            kind[r.variant] = {r.minutes, r.bot};
        } else if (it->second.first != r.minutes) {
            throw UsageError(fmt::format(
                "sim merge: {} holds runs of {:g} and {:g} minutes; merge them apart or give "
                "--group-by length",
                r.variant, it->second.first, r.minutes));
        } else if (it->second.second != r.bot) {
            throw UsageError(fmt::format(
                "sim merge: {} holds runs of the {} and the {} bot; merge them apart or give "
                "--group-by bot",
                r.variant, it->second.second, r.bot));
        }
    }
}

int RunMerge(const SimCommandOptions& o) {
    if (o.report.empty() && o.csv.empty())
        throw UsageError("sim merge needs --report FILE.html or --csv FILE");
    // Done before the results are read, so a bad output path is reported at once.
    CheckReportOutputs(o);
    std::vector<fs::path> folders(o.mergeFolders.begin(), o.mergeFolders.end());
    auto results = ReadRunResults(folders);
    if (results.empty())
        throw std::runtime_error("no result files (*.json) in the folders given");
    CheckMergedRuns(results, o.groupBy);
    // Sorting also picks the baseline: Heading takes the first result's variant, so in a merge it
    // is the variant whose name sorts first.
    results = SortedRuns(std::move(results));
    const auto stats = SummariseRuns(results);
    ReportHeading heading = Heading(results);
    ChooseHeadline(heading, ChosenMilestones(o));
    WriteSweepOutputs(o, results, stats, heading);
    std::cout << FormatSweep(stats, heading);
    return 0;
}

// Returns nullopt for a named bot; in player mode it returns a copy, since the model ends with
// this function.
std::optional<Segment> ChosenSegment(const SimCommandOptions& o) {
    if (!PlayerMode(o))
        return std::nullopt;
    const fs::path file = PlayersFile(o);
    if (file.empty())
        throw UsageError("--bot players needs --players FILE (config/players.json is not here)");
    const PlayerModel model = PlayerModel::Load(file);
    if (o.segments.size() > 1)
        throw UsageError("one run plays one --segment");
    if (!o.segments.empty()) {
        const Segment* s = model.Find(o.segments.front());
        if (!s)
            throw UsageError("--segment " + o.segments.front() + ": not a segment of " +
                             file.string());
        return *s;
    }
    // No segment named: the seed draws one by the shares.
    const auto mix = model.Mix();
    if (mix.empty())
        return model.segments.front();
    // The same seed picks the same segment each time. This generator is local, so drawing here
    // takes nothing from the bot's own stream.
    std::mt19937 random(o.seed);
    double pick = std::uniform_real_distribution<double>(0, 1)(random);
    // Walks the shares and subtracts those passed. With shares 0.5, 0.3 and 0.2, a pick of 0.7
    // passes the first, is left at about 0.2, and falls in the second.
    for (const auto& [name, share] : mix) {
        if (pick < share)
            return *model.Find(name);
        pick -= share;
    }
    // Rounding in the subtractions, or shares that add up to slightly less than 1, can leave a
    // pick that no share covers; it goes to the last segment.
    return *model.Find(mix.back().first);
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
    // "players" is not a name ParseBotKind knows, so Greedy fills the field, the same kind
    // SimBot's segment constructor sets. The other names were limited by the IsMember check on
    // --bot, which is what allows the dereference.
    options.bot = PlayerMode(o) ? BotKind::Greedy : *ParseBotKind(o.bot);
    options.player = ChosenSegment(o);
    options.days = o.days;
    options.milestones = WithExtraMilestones(ChosenMilestones(o));
    options.seed = o.seed;
    options.fps = o.fps;
    options.sessionMinutes = o.sessionMinutes;
    options.fillRate = o.fillRate;
    // Both this path and the tuning are taken before appOptions is moved into options below;
    // afterwards its contents can no longer be relied on.
    const std::string economyFile = appOptions.economyFile.string();
    std::string tuning;
    if (!o.result.empty())
        tuning = EffectiveTuning(appOptions.economyFile).dump();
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
                         "mintpress: " +
                             (options.player ? options.player->name + " player"
                                             : std::string(BotKindName(options.bot)) + " bot") +
                             ", " + std::to_string(static_cast<int>(o.minutes)) + " minutes");
    if (!o.result.empty()) {
        RunResult r;
        // The name comes from --variant if given, else from the economy file's stem, else it is
        // "shipped", which is how FileVariants names the same tuning.
        r.variant = variant.empty()
                        ? (economyFile.empty() ? "shipped" : fs::path(economyFile).stem().string())
                        : variant;
        r.economyFile = economyFile;
        r.seed = o.seed;
        r.bot = o.bot;
        r.minutes = o.minutes;
        for (const auto& m : options.milestones)
            r.milestoneIds.push_back(m.id);
        r.tuning = tuning;
        r.summary = summary;
        r.timeline = simulator.timeline();
        r.purchases = simulator.purchases();
        r.Write(o.result);
    }
    // The outputs are written before this test, so a run that stopped early still leaves what it
    // measured; status 1 tells a caller that it is not complete.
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
    // Without --seeds the sweep plays the single --seed. The dereference relies on the option's
    // own check, which has already put the same text through ParseSeeds.
    SeedRange seeds{o.seed, o.seed};
    if (!o.seeds.empty())
        seeds = *ParseSeeds(o.seeds);
    if (o.printJobs && o.report.empty())
        throw UsageError("--print-jobs needs --report FILE.html: the runs' results go beside it");
    const auto chosen = ChosenMilestones(o);
    // Everything a run reads is loaded and checked here, before the first run.
    Plan plan = MakePlan(o, app);
    // The one empty name stands for a run without a segment, so the loops over segments below run
    // once for a named bot.
    std::vector<std::string> segments{""};
    std::vector<std::pair<std::string, double>> mix;
    if (PlayerMode(o)) {
        const fs::path file = PlayersFile(o);
        if (file.empty())
            throw UsageError(
                "--bot players needs --players FILE (config/players.json is not here)");
        const PlayerModel model = PlayerModel::Load(file);
        segments.clear();
        for (const auto& name : o.segments) {
            if (!model.Find(name))
                throw UsageError("--segment " + name + ": not a segment of " + file.string());
            segments.push_back(name);
        }
        if (segments.empty())
            for (const auto& s : model.segments)
                segments.push_back(s.name);
        mix = model.Mix();
    }
    // first is at least 1, so even 1..4294967295 gives a count that fits the unsigned subtraction.
    // With 3 variants, 2 segments and seeds 1..100 the total is 600; variants that later share
    // runs are counted in full.
    const long long runCount = static_cast<long long>(seeds.last - seeds.first + 1) *
                               static_cast<long long>(plan.variants.size() * segments.size());
    if (runCount > MAX_RUNS)
        throw UsageError(fmt::format(
            "--seeds {}..{} makes {} runs ({} tunings x {} segments x {} seeds); a sweep makes "
            "at most {}: split the seeds over several sweeps and sim merge their runs",
            seeds.first, seeds.last, runCount, plan.variants.size(), segments.size(),
            static_cast<long long>(seeds.last - seeds.first + 1), MAX_RUNS));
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
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder for the runs");
        runs = pattern;
        scratch = true;
    }

    // A variant whose tuning another already plays takes that one's runs (the baseline's,
    // most often) instead of playing them again.
    std::vector<size_t> playedBy(plan.variants.size());
    // playedBy[v] is the index of the variant whose runs v uses, its own index if it plays.
    // Tunings A, B, A, B give 0, 1, 0, 1. Asking for playedBy[w] == w makes each entry point
    // straight at a variant that plays, never at one that borrows.
    for (size_t v = 0; v < plan.variants.size(); ++v) {
        playedBy[v] = v;
        for (size_t w = 0; w < v; ++w)
            if (playedBy[w] == w && plan.variants[w].tuning == plan.variants[v].tuning) {
                playedBy[v] = w;
                break;
            }
    }
    struct Planned {
        size_t variant;
        std::string segment;
        unsigned seed;
    };
    // jobs and planned are filled together and matched by index after the runs, so neither may be
    // reordered or filtered alone.
    std::vector<Job> jobs;
    std::vector<Planned> planned;
    const fs::path tunings = runs / "tunings";
    for (size_t v = 0; v < plan.variants.size(); ++v) {
        if (playedBy[v] != v)
            continue;
        fs::path economy = plan.variants[v].economyFile;
        // The first variant with no economy file plays the shipped tuning, which WorkerArgs looks
        // up. Any later one without a file comes from --sweep or --sensitivity and exists only in
        // memory until it is written here.
        if (v > 0 && economy.empty()) {
            // A swept tuning: the file the runs play, written whole.
            fs::create_directories(tunings, ec);
            economy = tunings / (FileName(plan.variants[v].name, "", v, 0) + ".json");
            WriteTextFile(economy, plan.variants[v].tuning.dump(2) + "\n");
        }
        for (const auto& segment : segments)
            for (unsigned seed = seeds.first;; ++seed) {
                const std::string name = FileName(plan.variants[v].name, segment, v, seed);
                const fs::path result = runs / (name + ".json");
                // An earlier sweep with the same report name may have left this file. If it stayed
                // and the new run failed without a message, the old result would be read as the
                // new one.
                fs::remove(result, ec);
                jobs.push_back(
                    {name,
                     WorkerArgs(o, app, plan.variants[v], economy, segment, seed, result, name),
                     runs / (name + ".log")});
                planned.push_back({v, segment, seed});
                // The loop ends here and not by a seed <= last test: with last at 4294967295 that
                // test would hold for every value, and the counter would wrap to 0 and go on.
                if (seed == seeds.last)
                    break;
            }
    }
    const fs::path self = SelfExecutable();
    // The runs folder and the swept tunings exist by now, and the printed commands need them in
    // place. Commands go to standard output and the merge hint to standard error, so the output
    // can be fed to a shell as it is.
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
    std::vector<RunResult> results;
    ReportHeading heading;
    std::vector<FailedRun> failed;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const fs::path file = runs / (jobs[j].name + ".json");
        const auto& p = planned[j];
        std::string why;
        // rfind at position 0 tests whether the message starts with the job's name. The colon
        // belongs to the test: without it, a job ending in seed1 would also match the message of
        // seed10.
        for (const auto& f : failures)
            if (f.rfind(jobs[j].name + ":", 0) == 0)
                why = f.substr(jobs[j].name.size() + 1);
        // A worker that was not reported as failed must still have left its file; if it has not,
        // the run is listed as failed instead of dropping out unnoticed.
        if (why.empty() && !fs::exists(file))
            why = "left no result file";
        if (why.empty()) {
            try {
                results.push_back(RunResult::Read(file));
                continue;
            } catch (const std::runtime_error& e) {
                why = e.what();
            }
        }
        // One failed job is listed under every variant that would have used its run, so failed can
        // hold more entries than there were failed jobs.
        for (size_t v = 0; v < plan.variants.size(); ++v)
            if (playedBy[v] == p.variant)
                failed.push_back({plan.variants[v].name, p.segment, p.seed, why});
    }
    // The runs a variant shares with another, under its own name and tuning.
    const size_t played = results.size();
    for (size_t v = 0; v < plan.variants.size(); ++v)
        if (playedBy[v] != v)
            for (size_t r = 0; r < played; ++r)
                if (results[r].variant == plan.variants[playedBy[v]].name) {
                    RunResult copy = results[r];
                    copy.variant = plan.variants[v].name;
                    copy.tuning = plan.variants[v].tuning.dump();
                    results.push_back(std::move(copy));
                }
    // Only now, since the results are in memory and nothing below reads from the folder.
    if (scratch)
        fs::remove_all(runs, ec);
    // Groups in the plan's order: the baseline first.
    std::vector<RunResult> ordered;
    for (const auto& v : plan.variants)
        for (const auto& r : results)
            if (r.variant == v.name)
                ordered.push_back(r);
    heading = Heading(ordered);
    // These replace what Heading worked out from finished runs. If the baseline's runs all failed,
    // the first result would belong to another variant, and the failed runs would be missing from
    // the count.
    heading.baseline = plan.variants.front().name;
    heading.failed = failed;
    heading.mix = mix;
    heading.sensitivity = plan.sensitivity;
    heading.by = plan.by;
    heading.runs = static_cast<int>(jobs.size());
    ChooseHeadline(heading, chosen);
    const auto stats = SummariseRuns(ordered);
    WriteSweepOutputs(o, ordered, stats, heading);
    std::cout << FormatSweep(stats, heading);
    if (!failed.empty())
        std::cerr << "mintpress: " << failed.size() << " runs failed; the report lists them\n";
    // Comes after the outputs are written, so even a sweep with no finished run leaves a report
    // that lists its failures.
    if (ordered.empty())
        throw std::runtime_error("no run finished");
    return failed.empty() ? 0 : 1;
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
                    "them, taking half the reward offers and closing the rest; players: players "
                    "of the --players file's segments (default greedy)")
        ->check(CLI::IsMember({"greedy", "tapper", "idle", "session", "players"}));
    command
        .add_option("--players", o.players,
                    "The players file (segments of players: config/README.md); implies --bot "
                    "players (default config/players.json)")
        ->check(CLI::ExistingFile);
    command
        .add_option("--segment", o.segments,
                    "Play only this segment of the players file (again for more; default: every "
                    "segment in a sweep, one drawn by the shares in one run)")
        ->delimiter(',');
    command
        .add_option("--days", o.days,
                    "A player's run ends after this many calendar days, play and time away "
                    "(default 7)")
        ->check(PositiveNumber(365));
    command.add_option("--milestone", o.milestones,
                       "A milestone of your own, again for more: 'printers>=20', 'level>=8', "
                       "'merge note=$10'; the first is the headline's (default 10 printers)");
    command.add_option("--sweep", o.sweeps,
                       "Play the economy file with FIELD set to each value: "
                       "upgrades.speed.finalStep=4000,5000,6000 or "
                       "upgrades.speed.priceSteps[2].step=300,400; again for more fields, one "
                       "at a time unless --grid");
    command.add_flag("--grid", o.grid, "--sweep plays every combination of the fields' values");
    // The option is kept, not just its list, because expected(0, -1) allows a bare --sensitivity,
    // which only the option's count reveals.
    o.sensitivityOption =
        command
            .add_option("--sensitivity", o.sensitivity,
                        "Move each numeric tuning field (or the FIELDS given, comma-separated) "
                        "down and up by --by, and rank them by their effect on the headline "
                        "milestone")
            ->expected(0, -1);
    command.add_option("--by", o.by, "The sensitivity's move (default 10%)");
    command
        .add_option("--seed", o.seed,
                    "Seed of the bot's reaction delays, of the ad network's outages under "
                    "--fill-rate and, for the session player, of its session lengths and which "
                    "offers it takes (default 1)")
        ->check(PositiveWhole(MAX_SEED));
    command
        .add_option("--seeds", o.seeds,
                    "One run per seed from A to B: A..B; a sweep makes at most 100000 runs "
                    "(tunings x segments x seeds)")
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
                    "Play the same seeds on two or more economy files; the first is the "
                    "baseline the others are held to")
        ->expected(2, -1)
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
    o.merge->add_option("--group-by", o.groupBy,
                        "Name runs apart by their length, their bot or both (length,bot) "
                        "instead of refusing a mix under one name");
    // Lets options of the parent command, such as --report, --csv and --milestone, be given after
    // the word merge as well.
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
        // Work goes on in a copy because --players has to override bot; from there on PlayerMode
        // tests bot alone.
        SimCommandOptions options = o;
        if (!options.players.empty())
            options.bot = "players";
        // Any one of these makes it a sweep, so --report with nothing else plays a single run in a
        // worker process, with its result kept beside the report.
        const bool sweep = !o.seeds.empty() || !o.compare.empty() || !o.report.empty() ||
                           o.printJobs || !o.sweeps.empty() ||
                           (o.sensitivityOption && o.sensitivityOption->count() > 0);
        if (!sweep)
            return RunOne(options, std::move(appOptions), std::move(platform));
        return RunSweep(options, appOptions);
    } catch (const UsageError& e) {
        // This handler must come first: UsageError derives from runtime_error, and the one below
        // would otherwise take it and return 1 instead of 2.
        std::cerr << "mintpress sim: " << e.what() << "\n";
        return 2;
    } catch (const std::runtime_error& e) {
        // Configuration errors are left for the caller to report; any other runtime error ends
        // here with status 1.
        if (dynamic_cast<const ConfigError*>(&e))
            throw;
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
