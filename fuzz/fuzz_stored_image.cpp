// The save store's first load of its scrambled image out of the preference records.
//
// Input: one flags byte, then parts cut at NUL bytes.
//   flags bit 0 clear ("records"): part 0 is the count record's text ("<count>_<digest>"),
//     parts 1.. are the chunk records' texts. The target scrambles them as the writer would
//     (one mask sequence across all chunks), so the input speaks plain text.
//     bit 1: the count record is the right one for the chunks given, digest and all.
//     bit 2: the last chunk gets the end marker.
//   flags bit 0 set ("bank"): the rest is the list part of a bank text; the target adds its
//     digest and stores it with the store's own writer, so the list is what gets parsed.
//   flags bits 4-6: the key pair.
// Checks: the load never crashes; the inspection (vaultkeep dump) foretells exactly what a
// load puts into the bank and changes no record; whatever loaded, a save and a fresh load
// give the same rows back without "Registry was modified!".
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "StoreValues.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/StoredImage_internal.h"

namespace {

using namespace vaultkeep;
namespace d = vaultkeep::detail;

constexpr size_t MAX_CHUNKS = 8;
// A count record may name up to a million chunks, each looked up; beyond a few more than
// an input can fill, a larger count reaches no other code, only costs time.
constexpr int32_t MAX_COUNT = 1000;
constexpr std::string_view MODIFIED = "Registry was modified!";

// False for an input the target skips.
bool StoreRecords(const std::vector<std::string_view>& parts, uint8_t flags,
                  const d::ScrambleKeys& keys) {
    auto& prefs = engine::PlatformPrefs::Store();
    std::vector<std::u16string> chunks;
    std::u16string joined;
    for (size_t i = 1; i < parts.size(); ++i) {
        chunks.push_back(engine::FromUtf8(parts[i]));
        joined += chunks.back();
    }
    d::EnDecrypt(joined.data(), joined.size(), keys.ContentKey());
    size_t start = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        std::u16string record = joined.substr(start, chunks[i].size());
        start += chunks[i].size();
        if ((flags & 4) && i + 1 == chunks.size())
            record += d::END_MARKER;
        prefs.SetString(d::ChunkName(static_cast<int32_t>(i), keys), record);
    }
    std::string count(parts[0]);
    int32_t named = 0;
    const std::string_view digits = std::string_view(count).substr(0, count.find('_'));
    std::from_chars(digits.data(), digits.data() + digits.size(), named);
    if (named > MAX_COUNT && !(flags & 2))
        return false;
    if (flags & 2) {
        count = std::to_string(chunks.size());
        count += "_" + d::GetMd5Hash(count);
    }
    prefs.SetString(d::CountName(keys), d::EnDecrypt(engine::FromUtf8(count), keys.ContentKey()));
    return true;
}

void StoreBankText(std::string_view list, const d::ScrambleKeys& keys) {
    std::string text = fuzz::Units(list);
    text += d::DIGEST_SEPARATOR;
    text += d::GetMd5Hash(fuzz::Units(list));
    d::WritePrefsImage(engine::PlatformPrefs::Store(), d::Scramble(text, keys.ContentKey()), keys);
}

std::vector<std::pair<std::u16string, engine::PrefValue>> Records() {
    std::vector<std::pair<std::u16string, engine::PrefValue>> records;
    for (auto& record : engine::PlatformPrefs::Store().Records())
        records.emplace_back(std::move(record.name), std::move(record.value));
    return records;
}

void LoadNow() {
    Vaultkeep::HasKey("fuzz");
}

// Every row read through the getter of its kind: damaged values must read as empty.
void ReadEveryRow(const fuzz::Rows& rows) {
    for (const auto& [name, text] : rows) {
        KeyEx kind;
        std::string_view key;
        if (fuzz::KindOfRow(name, kind, key))
            fuzz::WithKind(kind, [&](KeyEx, auto, auto get, auto, auto) { (void)get(key); });
    }
}

// A save writes, for every row, the text the bank finds under its name: the first row's.
fuzz::Rows AsSaved(const fuzz::Rows& rows) {
    fuzz::Rows saved;
    for (const auto& [name, text] : rows) {
        std::string first = text;
        for (const auto& [other, otherText] : rows)
            if (other == name) {
                first = otherText;
                break;
            }
        saved.emplace_back(fuzz::Units(name), fuzz::Units(first));
    }
    return saved;
}

fuzz::Rows InUnits(const fuzz::Rows& rows) {
    fuzz::Rows out;
    for (const auto& [name, text] : rows)
        out.emplace_back(fuzz::Units(name), fuzz::Units(text));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const std::string_view rest = fuzz::AsText(data + 1, size - 1);

    engine::ScopedMemoryPrefs memoryPrefs;
    engine::LogCapture log;
    const VaultkeepConfig config = fuzz::KeyPair(flags >> 4);
    Vaultkeep::Configure(config);
    const d::ScrambleKeys keys{config.key1, config.key2};
    if (flags & 1)
        StoreBankText(rest, keys);
    else if (!StoreRecords(fuzz::Split(rest, '\0', MAX_CHUNKS + 1), flags, keys))
        return 0;
    engine::PlatformPrefs::Save();

    const auto recordsBefore = Records();
    const StoredImageReport report = Vaultkeep::InspectStoredImage();
    fuzz::Require(Records() == recordsBefore && !engine::PlatformPrefs::Store().HasPendingWrites(),
                  "inspecting the image changed the records");

    LoadNow();
    const fuzz::Rows loaded = fuzz::BankRows();
    if (!report.loads) {
        fuzz::Require(loaded.empty(), "the inspection said the image does not load, yet it did");
    } else {
        fuzz::Require(loaded.size() == report.rows.size(),
                      "the inspection foretold another row count than the load gave");
        for (size_t i = 0; i < loaded.size(); ++i)
            fuzz::Require(
                loaded[i].first == report.rows[i].name && loaded[i].second == report.rows[i].text,
                "the inspection foretold another row " + std::to_string(i));
    }
    if (report.Healthy())
        fuzz::Require(!log.Contains(MODIFIED), "a healthy image was reported as modified");

    ReadEveryRow(loaded);
    if (loaded.empty())
        return 0;

    // Whatever loaded must survive a save and the next process's load unchanged.
    const fuzz::Rows expected = AsSaved(loaded);
    Vaultkeep::Save();
    d::ResetStore();
    log.Clear();
    LoadNow();
    fuzz::Require(!log.Contains(MODIFIED), "the store's own save reads back as modified");
    fuzz::Require(InUnits(fuzz::BankRows()) == expected,
                  "a save and a fresh load changed the bank's rows");
    return 0;
}
