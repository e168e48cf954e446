/*
 * Turns milestone texts and ids into MilestoneInfo values and records when a run first meets each
 * one. Typed milestones and stored ids end in the same small factories, so both give the same id,
 * label and threshold. The tracker keeps its list and its times in step by index, and a time once
 * set stays. Observe expects repeated calls with a purchase log that only grows: it first takes in
 * new merges, then looks at the scene if enough play time has passed.
 */
#include "app/sim/Milestones.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "game/ad/DoubleIncomeButton.h"
#include "game/buttons/UpgradeButton.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

// A looked-for milestone is stamped with the time of the look: one met at 10.1 after a look at
// 10.0 is recorded at the first call from 10.5 on.
constexpr double LOOK_INTERVAL = 0.5;
constexpr int MOST = 1000000;

using Kind = MilestoneInfo::Kind;

// MilestoneFromId cuts off this prefix and reads the rest as the number, so the id's form here and
// the prefix there must change together.
MilestoneInfo Printers(int n) {
    return {fmt::format("printers_{}", n), fmt::format("{} printers", n), Kind::Printers, n};
}
MilestoneInfo Level(int n) {
    return {fmt::format("level_{}", n), fmt::format("level {}", n), Kind::Level, n};
}
MilestoneInfo MergeNote(int n) {
    return {fmt::format("merge_note_{}", n), fmt::format("first merge to a ${} note", n),
            Kind::MergeNote, n};
}

std::optional<int> Whole(const std::string& text) {
    // These checks come before std::stoi: seven digits are at most 9999999, which fits an int, so
    // it cannot throw, and signs or blanks that it would accept are refused.
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int v = std::stoi(text);
    if (v <= 0 || v > MOST)
        return std::nullopt;
    return v;
}

}  // namespace

// Built once, so the reference stays valid. RunResult::FromJson falls back on these ids when a
// result has no milestoneOrder.
const std::vector<MilestoneInfo>& MilestoneList() {
    static const std::vector<MilestoneInfo> list = {
        {"first_merge", "first merge", Kind::FirstMerge, 0},
        Printers(5),
        Printers(10),
        Printers(25),
        Printers(50),
        Level(5),
        Level(10),
        Level(20),
        Level(50),
        {"first_max", "first upgrade at its maximum", Kind::FirstMax, 0},
        {"first_boost", "first boost", Kind::FirstBoost, 0},
    };
    return list;
}

const char* DefaultHeadlineMilestone() {
    return "printers_10";
}

namespace {

// Reads a milestone's text left to right: words, operators and a number, blanks between.
class MilestoneText {
  public:
    // Keeps a reference, so the text must outlive the reader.
    explicit MilestoneText(const std::string& text) : text(text) {}

    // On failure only blanks have been passed, so the caller can try another word at the same
    // place.
    bool Word(std::string_view word) {
        SkipBlanks();
        if (text.compare(at, word.size(), word) != 0)
            return false;
        const size_t end = at + word.size();
        // A word must not run on into a letter: "levels>=8" is not "level". The cast is needed
        // because std::isalpha is undefined for negative char values.
        if (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
            return false;
        at = end;
        return true;
    }
    bool Symbol(std::string_view symbol) {
        SkipBlanks();
        if (text.compare(at, symbol.size(), symbol) != 0)
            return false;
        at += symbol.size();
        return true;
    }
    std::string Digits() {
        SkipBlanks();
        const size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return text.substr(start, at - start);
    }
    bool AtEnd() {
        SkipBlanks();
        return at == text.size();
    }

  private:
    void SkipBlanks() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }

    const std::string& text;
    size_t at = 0;
};

}  // namespace

// "printers>=N", "level>=N" or "merge note=$N" (the dollar sign may be left out).
std::optional<MilestoneInfo> ParseMilestone(const std::string& text) {
    MilestoneText read(text);
    const bool printers = read.Word("printers");
    // "level" is tried only if "printers" did not match, so the flag alone picks the factory
    // below.
    if (printers || read.Word("level")) {
        if (!read.Symbol(">="))
            return std::nullopt;
        const std::string digits = read.Digits();
        // Text after the number spoils the whole: "printers>=20x" gives nullopt. Leading zeros
        // vanish in Whole, so "level >= 08" gets the id level_8.
        const auto n = digits.empty() || !read.AtEnd() ? std::nullopt : Whole(digits);
        if (!n)
            return std::nullopt;
        return printers ? Printers(*n) : Level(*n);
    }
    if (!read.Word("merge") || !read.Word("note") || !read.Symbol("="))
        return std::nullopt;
    // The result is ignored because the sign is optional.
    read.Symbol("$");
    const std::string digits = read.Digits();
    if (digits.empty() || !read.AtEnd())
        return std::nullopt;
    if (const auto n = Whole(digits))
        return MergeNote(*n);
    return std::nullopt;
}

std::optional<MilestoneInfo> MilestoneFromId(const std::string& id) {
    for (const auto& info : MilestoneList())
        if (info.id == id)
            return info;
    const std::pair<const char*, MilestoneInfo (*)(int)> forms[] = {
        {"printers_", Printers}, {"level_", Level}, {"merge_note_", MergeNote}};
    // For "merge_note_10" the third prefix matches, Whole reads "10" and MergeNote(10) is made. A
    // bad number, as in "level_x", falls through to nullopt.
    for (const auto& [prefix, make] : forms) {
        const std::string p = prefix;
        if (id.rfind(p, 0) == 0)
            if (const auto n = Whole(id.substr(p.size())))
                return make(*n);
    }
    return std::nullopt;
}

std::vector<MilestoneInfo> WithExtraMilestones(const std::vector<MilestoneInfo>& extra) {
    auto list = MilestoneList();
    // The search covers what was already appended, so a milestone given twice in `extra` is added
    // once.
    for (const auto& m : extra)
        if (MilestoneIndex(list, m.id) == list.size())
            list.push_back(m);
    return list;
}

size_t MilestoneIndex(const std::vector<MilestoneInfo>& list, const std::string& id) {
    return static_cast<size_t>(
        std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.id == id; }) -
        list.begin());
}

// `reached` takes its size from the member `list`, which works because the class declares `list`
// first.
MilestoneTracker::MilestoneTracker(std::vector<MilestoneInfo> milestones)
    : list(std::move(milestones)), reached(list.size()) {}

void MilestoneTracker::Reach(size_t index, double when) {
    if (!reached[index])
        reached[index] = when;
}

// Reads the highest note on the active printers as they stand at this call, but stamps it with the
// purchase's time. With no row `top` stays 0, below the thresholds Whole lets through.
void MilestoneTracker::AfterMerge(GameApp& app, SceneObjects& scene, double when) {
    int top = 0;
    if (auto* row = scene.ActiveRow(app))
        for (int i = 0; i < static_cast<int>(row->printers.size()); ++i)
            if (row->IsActive(i))
                top = std::max(top, row->GetVal(i));
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].kind == Kind::FirstMerge ||
            (list[i].kind == Kind::MergeNote && top >= list[i].threshold))
            Reach(i, when);
}

void MilestoneTracker::Observe(GameApp& app, SceneObjects& scene, double now,
                               const std::vector<Purchase>& purchases) {
    // Stands before the time check so that merges are taken in on each call. The index persists
    // between calls, so a purchase is handled once.
    for (; purchasesSeen < purchases.size(); ++purchasesSeen)
        if (purchases[purchasesSeen].upgrade == "merge")
            AfterMerge(app, scene, purchases[purchasesSeen].time);
    if (now < nextLook)
        return;
    // Counted from `now`, so a long gap leads to one look and not a series of late ones.
    nextLook = now + LOOK_INTERVAL;
    // Sized by MergeNote being the last Kind; a kind added after it would index past the end. The
    // flags spare scene lookups for kinds with nothing left to reach.
    bool wants[static_cast<int>(Kind::MergeNote) + 1] = {};
    for (size_t i = 0; i < list.size(); ++i)
        if (!reached[i])
            wants[static_cast<int>(list[i].kind)] = true;
    auto* row = wants[static_cast<int>(Kind::Printers)] ? scene.ActiveRow(app) : nullptr;
    auto* levels = wants[static_cast<int>(Kind::Level)] ? scene.ActiveLevels(app) : nullptr;
    auto* boost = wants[static_cast<int>(Kind::FirstBoost)] ? scene.ActiveBoost(app) : nullptr;
    bool anyMax = false;
    if (wants[static_cast<int>(Kind::FirstMax)])
        for (auto* upgrade : scene.Upgrades(app))
            anyMax = anyMax || upgrade->isMax;
    for (size_t i = 0; i < list.size(); ++i) {
        if (reached[i])
            continue;
        switch (list[i].kind) {
            case Kind::Printers:
                if (row && row->printersCount >= list[i].threshold)
                    Reach(i, now);
                break;
            case Kind::Level:
                if (levels && levels->CurrentLevel() >= list[i].threshold)
                    Reach(i, now);
                break;
            case Kind::FirstMax:
                if (anyMax)
                    Reach(i, now);
                break;
            case Kind::FirstBoost:
                if (boost && boost->isDouble)
                    Reach(i, now);
                break;
            // AfterMerge handles these from the purchase log.
            case Kind::FirstMerge:
            case Kind::MergeNote:
                break;
        }
    }
}

}  // namespace app
