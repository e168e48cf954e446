#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CommitDurability.h"
#include "engine/PrefsBackend.h"

namespace engine {

// The platform preference store: string, int and float records under names of 16-bit
// code units. Reads see every write at once; writes reach the backend only on Save(),
// all of them in one commit. Writing a record of another kind replaces it; a getter of
// the wrong kind returns its default.
// Inside a frame (BeginFrame to EndFrame) SaveByFrameEnd only marks the writes for one
// commit when the frame ends; outside one it is Save(). Every commit to durable storage
// survives a power loss within `durabilityDelay` of wall time, and at once on MakeDurable; a
// polled timer (targets without threads) counts on EndFrame coming every frame for that.
class PrefsStore {
  public:
    explicit PrefsStore(std::unique_ptr<PrefsBackend> backend,
                        std::chrono::milliseconds durabilityDelay = CommitDurability::DEFAULT_DELAY,
                        CommitDurability::Timer timer = CommitDurability::DEFAULT_TIMER);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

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
    // Commits every pending write now: an explicit flush.
    void Save();
    // A flush that may wait for the end of the running frame.
    void SaveByFrameEnd();
    // Commits every pending write and makes every commit durable before it returns: for a
    // pause, a quit and a scene change.
    void MakeDurable();
    void BeginFrame() { ++frameDepth; }
    // Commits the frame's writes when a flush was asked for during it, and runs a polled
    // timer's sync that fell due.
    void EndFrame();

    // What reached the backend: flushes asked for (SaveByFrameEnd and Save), commits made,
    // syncs made.
    struct Counters {
        uint64_t flushes = 0;
        uint64_t commits = 0;
        uint64_t syncs = 0;
    };
    Counters counters() const;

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
    void Commit();

    std::unique_ptr<PrefsBackend> backend;
    std::optional<CommitDurability> durability;
    int frameDepth = 0;
    bool flushAtFrameEnd = false;
    uint64_t flushCount = 0;
    uint64_t commitCount = 0;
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
    static void SaveByFrameEnd() { Store().SaveByFrameEnd(); }
    static void MakeDurable() { Store().MakeDurable(); }
};

// Installs a store for its lifetime and restores the previous one after, so the store (and
// the files it holds open) ends with its owner.
class ScopedPrefsInstall {
  public:
    explicit ScopedPrefsInstall(std::shared_ptr<PrefsStore> store);
    ~ScopedPrefsInstall();
    ScopedPrefsInstall(const ScopedPrefsInstall&) = delete;
    ScopedPrefsInstall& operator=(const ScopedPrefsInstall&) = delete;

  private:
    std::shared_ptr<PrefsStore> previous;
};

// Installs a fresh in-memory store for its lifetime and restores the previous one after.
class ScopedMemoryPrefs {
  public:
    ScopedMemoryPrefs();
    MemoryPrefsBackend& Backend();

  private:
    ScopedPrefsInstall install;
};

}  // namespace engine
