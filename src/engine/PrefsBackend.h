#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One platform-preference value: text (16-bit code units), int or float.
using PrefValue = std::variant<std::u16string, int32_t, float>;

// One change of a flush: a value to write, or null to delete the record. Both point into
// the store's records and stay valid for the length of the commit.
struct PrefChange {
    std::u16string_view name;
    const PrefValue* value = nullptr;
};

// A preference store that cannot be opened or written; the message names its storage.
class PrefsStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Durable storage behind PlatformPrefs. Commit applies a whole flush or nothing; it need
// not survive a power loss until MakeDurable, which the store calls from a thread of its
// own where the target has threads, also while a commit runs: it must not wait for one.
class PrefsBackend {
  public:
    virtual ~PrefsBackend() = default;
    virtual std::map<std::u16string, PrefValue> LoadAll() = 0;
    // deleteAllFirst: the flush began with DeleteAll.
    virtual void Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) = 0;
    // True once the storage was found removed or replaced under the store, so that later
    // flushes go nowhere anyone will read.
    virtual bool StorageLost() { return false; }
    // True when the storage outlives the process, so that commits have to be made durable.
    virtual bool HasDurableStorage() const { return false; }
    // Makes every commit that ended before the call survive a power loss.
    virtual void MakeDurable() {}
};

// Keeps committed records in memory; for tests and tools that need no disk.
class MemoryPrefsBackend : public PrefsBackend {
  public:
    std::map<std::u16string, PrefValue> LoadAll() override { return records; }
    void Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) override;

    std::map<std::u16string, PrefValue> records;
    int commits = 0;
};

}  // namespace engine
