/*
 * Checks a stored image or a save file and gathers what it finds in one StoredImageReport, without
 * touching the key bank. The public functions differ in where the scrambled text comes from: the
 * live preference store, a list of loose records or a file. From there the unscrambled text goes
 * to ReadRows, which decodes it into name and text pairs, and on to CheckRows, which tests the
 * rows against one another. The scramble keys must be configured first, or the report holds only a
 * configuration problem.
 */
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/PlatformPrefs.h"
#include "engine/Text.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/SaveFolder_internal.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep {

using namespace detail;

namespace {

// Rows count from 0 and check rows are counted too, so the number is the place in the image, not
// among the values.
std::string RowLabel(size_t row, const std::string& name) {
    return "row " + std::to_string(row) + " (" + name + ")";
}

// The chunks a first load joins, all of them at once.
std::string AllChunksLabel(int32_t count) {
    // The last index is count - 1: a count of 3 is labelled as chunks 0 to 2, while 0 or 1 names
    // chunk 0 alone.
    return count <= 1 ? ChunkLabel(0) : ChunkRangeLabel(0, count - 1);
}

// Tests the value rows for a matching digest and for text that splits into their own key and a
// value. The two tests are independent, so one row can add two problems.
void CheckRows(StoredImageReport& report) {
    // The views point into report.rows, so the rows must not change while this map is in use. For
    // a repeated name the first row's text is kept.
    std::unordered_map<std::string_view, std::string_view> texts;
    for (auto& row : report.rows)
        texts.emplace(row.name, row.text);
    for (size_t i = 0; i < report.rows.size(); ++i) {
        const auto& row = report.rows[i];
        const std::string_view name = row.name;
        // The key starts after the first '$', so a key may hold one itself: "a$b$c" gives "b$c".
        const size_t dollar = name.find('$');
        const std::string_view key =
            dollar == std::string_view::npos ? name : name.substr(dollar + 1);
        if (name.ends_with(CHECK_SUFFIX)) {
            // A check row holds a digest; one that holds its own key's value belongs to a key
            // named like the check row.
            if (!KeyNameCollidesWith(key) || !std::string_view(row.text).starts_with(key) ||
                !std::string_view(row.text).substr(key.size()).starts_with(VALUE_SEPARATOR))
                continue;
            report.collidingKeys.emplace_back(key);
            report.problems.push_back(
                {RowLabel(i, row.name), "holds the value of the key \"" + std::string(key) +
                                            "\", whose rows are named like the check rows of \"" +
                                            *KeyNameCollidesWith(key) + "\""});
            continue;
        }
        const std::string checkName = CheckRowName(row.name);
        auto check = texts.find(checkName);
        if (check == texts.end())
            report.problems.push_back({RowLabel(i, row.name), "has no check row " + checkName});
        else if (View(Md5Hex(row.text)) != check->second)
            report.problems.push_back(
                {RowLabel(i, row.name), "its digest does not match the check row " + checkName});
        // A value that holds the separator is reported here, though the getter still reads it back
        // after logging a warning.
        const size_t split = row.text.find(VALUE_SEPARATOR);
        if (split == std::string::npos ||
            row.text.find(VALUE_SEPARATOR, split + 1) != std::string::npos)
            report.problems.push_back(
                {RowLabel(i, row.name), "its text does not split into key name and value"});
        else if (std::string_view(row.text).substr(0, split) != key)
            report.problems.push_back(
                {RowLabel(i, row.name),
                 "its text belongs to the key \"" + row.text.substr(0, split) + "\""});
    }
}

// The rows of a bank text, and every problem with them.
void ReadRows(std::string_view bankText, const std::string& label, StoredImageReport& report) {
    std::vector<std::string> strings;
    // A null result means success; otherwise it is the reason, and `loads` stays as the caller
    // left it.
    if (const char* failure = DecodeBankText(bankText, strings)) {
        report.problems.push_back({label, failure});
        return;
    }
    // Set before the rows are checked, because a bad row does not stop an image from loading; only
    // a text that fails to decode does.
    report.loads = true;
    if (strings.size() % 2)
        report.problems.push_back(
            {label, "the bank text holds an odd number of strings; the last is ignored"});
    // Testing k + 1 keeps an unpaired last string out: of 5 strings, 0 to 3 make two rows and 4 is
    // dropped.
    for (size_t k = 0; k + 1 < strings.size(); k += 2)
        report.rows.push_back({std::move(strings[k]), std::move(strings[k + 1])});
    CheckRows(report);
}

// A value that held the digest separator (written by an earlier build) splits the text more
// than once; the digest is the last piece. A flipped unit fails the digest but may leave the
// list readable.
void Salvage(const std::string& bankText, StoredImageReport& report) {
    // With no separator at all, split is npos and the whole text is tried as the list.
    const size_t split = bankText.rfind(DIGEST_SEPARATOR);
    std::vector<std::string> strings;
    if (!DeserializeWJson(std::string_view(bankText).substr(0, split), strings)) {
        report.unscrambledText = bankText;
        return;
    }
    for (size_t k = 0; k + 1 < strings.size(); k += 2)
        report.salvagedRows.push_back({std::move(strings[k]), std::move(strings[k + 1])});
}

StoredImageReport InspectImageIn(engine::PrefsStore& prefs, bool salvage) {
    StoredImageReport report;
    const auto& keys = State().keys;
    if (!keys) {
        report.problems.push_back({"configuration", "the scramble keys are not configured"});
        return report;
    }
    PrefsImageRead read = ReadPrefsImage(prefs, *keys, false);
    report.stored = read.stored;
    // Having nothing stored counts as loading; a stored image must earn this in ReadRows.
    report.loads = !read.stored;
    for (auto& problem : read.problems)
        report.problems.push_back({problem.record, problem.check});
    if (read.joined)
        ReadRows(read.bankText, AllChunksLabel(read.count), report);
    // Only a text that was joined but did not decode is salvaged, so this must come after ReadRows
    // has settled `loads`.
    if (salvage && read.joined && !report.loads)
        Salvage(read.bankText, report);
    return report;
}

}  // namespace

StoredImageReport Vaultkeep::InspectStoredImage() {
    return InspectImageIn(engine::PlatformPrefs::Store(), false);
}

// Puts the records in a throwaway in-memory store, so they take the same read path as the live
// image. A name listed twice keeps its last value.
StoredImageReport Vaultkeep::InspectImageRecords(
    const std::vector<engine::PrefsStore::Record>& records) {
    auto backend = std::make_unique<engine::MemoryPrefsBackend>();
    for (const auto& record : records)
        backend->records[record.name] = record.value;
    engine::PrefsStore prefs(std::move(backend));
    return InspectImageIn(prefs, true);
}

StoredImageReport Vaultkeep::InspectSaveFile(std::string_view fileName) {
    StoredImageReport report;
    const auto& keys = State().keys;
    if (!keys) {
        report.problems.push_back({"configuration", "the scramble keys are not configured"});
        return report;
    }
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    const std::optional<std::string> bytes =
        path ? ReadWholeFile(PathFileToLowerCase(*path)) : std::nullopt;
    // A refused name and an unreadable file look the same to the caller: not stored, with no
    // problem listed.
    if (!bytes)
        return report;
    report.stored = true;
    std::string_view text = *bytes;
    // The three bytes are a UTF-8 byte order mark, which would otherwise be unscrambled as part of
    // the content.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    ReadRows(Unscramble(engine::FromUtf8(text), keys->ContentKey()), "the file", report);
    return report;
}

}  // namespace vaultkeep
