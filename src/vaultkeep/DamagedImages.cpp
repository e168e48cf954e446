#include "vaultkeep/DamagedImages.h"

#include <time.h>

#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/Application.h"
#include "engine/Log.h"
#include "vaultkeep/DamagedImages_internal.h"
#include "vaultkeep/PrefsRecordsJson.h"
#include "vaultkeep/SaveFolder_internal.h"

namespace vaultkeep {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<engine::PrefsStore::Record>>& Noted() {
    static std::optional<std::vector<engine::PrefsStore::Record>> records;
    return records;
}

std::function<void(const std::string&)>& Notice() {
    static std::function<void(const std::string&)> notice;
    return notice;
}

bool IsKeptFile(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.starts_with(DamagedImages::FILE_PREFIX) &&
           name.ends_with(DamagedImages::FILE_SUFFIX);
}

// A kept file's age: the time in its name, then the "-N" of files kept in the same second.
std::pair<std::string, long> Age(const fs::path& path) {
    const std::string stem = path.stem().string();
    // Past the prefix and the date's digits, the next '-' starts the count.
    const size_t split = stem.find('-', std::string_view(DamagedImages::FILE_PREFIX).size() + 9);
    if (split == std::string::npos)
        return {stem, 1};
    return {stem.substr(0, split), std::atol(stem.c_str() + split + 1)};
}

// "damaged-image-20270103-192239.json", or "...-2.json" and on after the newest of that
// second, so that a name once used is never used again for a newer file.
fs::path FreeName(const fs::path& folder) {
    const time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    struct tm utc {};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string stem = DamagedImages::FILE_PREFIX + std::string(stamp);
    long newest = 0;
    for (const fs::path& kept : DamagedImages::List(folder))
        if (const auto age = Age(kept); age.first == stem)
            newest = std::max(newest, age.second);
    if (newest == 0)
        return folder / (stem + DamagedImages::FILE_SUFFIX);
    return folder / (stem + "-" + std::to_string(newest + 1) + DamagedImages::FILE_SUFFIX);
}

void DropOldest(const fs::path& folder) {
    std::vector<fs::path> kept = DamagedImages::List(folder);
    std::error_code ec;
    for (size_t i = 0; i + DamagedImages::MOST_KEPT < kept.size(); ++i)
        fs::remove(kept[i], ec);
}

void Say(const std::string& warning) {
    engine::Log::Warning(warning);
    if (Notice())
        Notice()(warning);
}

}  // namespace

std::vector<fs::path> DamagedImages::List(const fs::path& dataFolder) {
    std::vector<fs::path> kept;
    std::error_code ec;
    for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec))
        if (IsKeptFile(it->path()) && it->is_regular_file(ec))
            kept.push_back(it->path());
    std::sort(kept.begin(), kept.end(),
              [](const fs::path& a, const fs::path& b) { return Age(a) < Age(b); });
    return kept;
}

void DamagedImages::SetNotice(std::function<void(const std::string&)> notice) {
    Notice() = std::move(notice);
}

namespace detail {

std::vector<engine::PrefsStore::Record> ImageRecords(engine::PrefsStore& prefs,
                                                     const ScrambleKeys& keys, int32_t count) {
    std::vector<engine::PrefsStore::Record> records;
    if (auto value = prefs.Get(CountName(keys)))
        records.push_back({CountName(keys), std::move(*value)});
    for (int32_t chunk = 0;; ++chunk) {
        std::u16string name = ChunkName(chunk, keys);
        auto value = prefs.Get(name);
        if (value)
            records.push_back({std::move(name), std::move(*value)});
        else if (chunk >= count)
            break;
    }
    return records;
}

void NoteDamagedImage(std::vector<engine::PrefsStore::Record> records) {
    Noted() = std::move(records);
}

void ForgetDamagedImage() {
    Noted().reset();
}

void KeepDamagedImage() {
    if (!Noted())
        return;
    const std::vector<engine::PrefsStore::Record> records = std::move(*Noted());
    Noted().reset();
    const fs::path folder = engine::Application::persistentDataPath();
    const fs::path file = FreeName(folder);
    std::string error;
    if (!WriteFileAtomically(file.string(), RecordsToJson(records) + "\n", error)) {
        Say("<Vaultkeep Warning>: the stored image was damaged and is replaced by a new one; "
            "its records could not be kept: " +
            error);
        return;
    }
    DropOldest(folder);
    Say("<Vaultkeep Warning>: the stored image was damaged and is replaced by a new one; its "
        "records were kept in " +
        file.string() + " (vaultkeep damaged lists and shows such files)");
}

}  // namespace detail

}  // namespace vaultkeep
