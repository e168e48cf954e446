#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PrefsBackend.h"

namespace engine {

// The platform preference store: string, int and float records under names of 16-bit
// code units. Reads see every write at once; writes reach the backend only on Save(),
// all of them in one commit. Writing a record of another kind replaces it; a getter of
// the wrong kind returns its default.
class PrefsStore {
  public:
    explicit PrefsStore(std::unique_ptr<PrefsBackend> backend);

    void SetString(std::u16string_view name, std::u16string_view value);
    // Takes over the caller's text instead of copying it.
    void SetString(std::u16string_view name, std::u16string&& value);
    void SetString(std::u16string_view name, const char16_t* value) {
        SetString(name, std::u16string_view(value));
    }
    void SetInt(std::u16string_view name, int32_t value);
    void SetFloat(std::u16string_view name, float value);
    std::u16string GetString(std::u16string_view name,
                             std::u16string_view defaultValue = u"") const;
    int32_t GetInt(std::u16string_view name, int32_t defaultValue = 0) const;
    float GetFloat(std::u16string_view name, float defaultValue = 0.0f) const;
    std::optional<PrefValue> Get(std::u16string_view name) const;
    bool HasKey(std::u16string_view name) const;
    void DeleteKey(std::u16string_view name);
    void DeleteAll();
    void Save();

    struct Record {
        std::u16string name;
        PrefValue value;
    };
    // Every record as the store now reads, in name order.
    std::vector<Record> Records() const;
    bool HasPendingWrites() const { return deleteAllPending || !pending.empty(); }
    PrefsBackend& Backend() { return *backend; }

  private:
    template <typename Value>
    void Put(std::u16string_view name, Value&& value);
    void MarkPending(std::u16string_view name);

    std::unique_ptr<PrefsBackend> backend;
    std::map<std::u16string, PrefValue, std::less<>> records;
    // Names written or deleted since the last flush; the values are read from records at
    // commit, so a name without a record is a deletion.
    std::set<std::u16string, std::less<>> pending;
    std::vector<PrefChange> flush;  // kept for its capacity
    bool deleteAllPending = false;
};

// Static access to the process's preference store, as the game and the SDK use it.
// Until a store is installed an in-memory one is used.
class PlatformPrefs {
  public:
    static void Install(std::shared_ptr<PrefsStore> store);
    static PrefsStore& Store();
    static std::shared_ptr<PrefsStore> Shared();

    static void SetString(std::u16string_view name, std::u16string_view value) {
        Store().SetString(name, value);
    }
    static void SetInt(std::u16string_view name, int32_t value) { Store().SetInt(name, value); }
    static void SetFloat(std::u16string_view name, float value) { Store().SetFloat(name, value); }
    static std::u16string GetString(std::u16string_view name, std::u16string_view def = u"") {
        return Store().GetString(name, def);
    }
    static int32_t GetInt(std::u16string_view name, int32_t def = 0) {
        return Store().GetInt(name, def);
    }
    static float GetFloat(std::u16string_view name, float def = 0.0f) {
        return Store().GetFloat(name, def);
    }
    static bool HasKey(std::u16string_view name) { return Store().HasKey(name); }
    static void DeleteKey(std::u16string_view name) { Store().DeleteKey(name); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Save(); }
};

// Installs a fresh in-memory store for its lifetime and restores the previous one after.
class ScopedMemoryPrefs {
  public:
    ScopedMemoryPrefs();
    ~ScopedMemoryPrefs();
    MemoryPrefsBackend& Backend();

  private:
    std::shared_ptr<PrefsStore> previous;
};

}  // namespace engine
