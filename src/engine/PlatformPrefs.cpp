/*
 * Keeps all preference records in memory and passes changes to a backend in batches. Reads are
 * answered from the records alone; a write changes the record at once and notes its name as
 * pending, and Commit later sends each pending name with the value it has by then. Save commits
 * immediately, while SaveByFrameEnd leaves it to the end of the outermost frame. When the backend
 * has durable storage, a separate helper is told of each commit and syncs it. One process-wide
 * store is shared through PlatformPrefs, and the scoped classes swap it and put it back.
 */
#include "engine/PlatformPrefs.h"

#include <cstring>

namespace engine {

// The wipe must come before the changes, since they hold what was written after DeleteAll. A
// change without a value deletes its record.
void MemoryPrefsBackend::Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) {
    if (deleteAllFirst)
        records.clear();
    std::u16string name;
    for (auto& change : changes) {
        name.assign(change.name);
        if (!change.value) {
            records.erase(name);
        } else if (auto it = records.find(name); it != records.end()) {
            // Assigning over a text of the same kind reuses its storage.
            it->second = *change.value;
        } else {
            records.emplace(name, *change.value);
        }
    }
    ++commits;
}

PrefsStore::PrefsStore(std::unique_ptr<PrefsBackend> backend,
                       std::chrono::milliseconds durabilityDelay, CommitDurability::Timer timer)
    : backend(std::move(backend)) {
    // The parameter has been moved from and hides the member of the same name, hence
    // this->backend.
    for (auto& [name, value] : this->backend->LoadAll())
        records.emplace(name, value);
    // Without durable storage the helper stays empty, so every later use tests for it first.
    if (this->backend->HasDurableStorage())
        durability.emplace([this] { this->backend->MakeDurable(); }, durabilityDelay, timer);
}

// The timer's thread ends before the backend goes.
PrefsStore::~PrefsStore() {
    durability.reset();
}

namespace {

// Whole-image texts run to thousands of units; char16_t's compare goes unit by unit.
bool Holds(const PrefValue& stored, std::u16string_view text) {
    auto* held = std::get_if<std::u16string>(&stored);
    return held && held->size() == text.size() &&
           std::memcmp(held->data(), text.data(), text.size() * sizeof(char16_t)) == 0;
}
// A record of another kind never matches: setting int 1 over float 1.0 is a change.
bool Holds(const PrefValue& stored, int32_t value) {
    auto* held = std::get_if<int32_t>(&stored);
    return held && *held == value;
}
// NaN equals nothing, itself included, so setting NaN again counts as a change each time.
bool Holds(const PrefValue& stored, float value) {
    auto* held = std::get_if<float>(&stored);
    return held && *held == value;
}

PrefValue MakeValue(std::u16string_view text) {
    return std::u16string(text);
}
PrefValue MakeValue(std::u16string&& text) {
    return std::move(text);
}
PrefValue MakeValue(int32_t value) {
    return value;
}
PrefValue MakeValue(float value) {
    return value;
}

void Assign(PrefValue& stored, std::u16string_view text) {
    if (auto* held = std::get_if<std::u16string>(&stored))
        held->assign(text);
    else
        stored = std::u16string(text);
}
void Assign(PrefValue& stored, std::u16string&& text) {
    stored = std::move(text);
}
void Assign(PrefValue& stored, int32_t value) {
    stored = value;
}
void Assign(PrefValue& stored, float value) {
    stored = value;
}

}  // namespace

// The value is forwarded only after Holds has looked at it, so a moved-in string is still whole
// for the comparison. An unchanged value returns before MarkPending and causes no commit.
template <typename Value>
void PrefsStore::Put(std::u16string_view name, Value&& value) {
    if (auto it = records.find(name); it != records.end()) {
        // Rewriting a record with the value it already holds is not a change: the image's
        // count record, for one, is the same on almost every save.
        if (Holds(it->second, value))
            return;
        Assign(it->second, std::forward<Value>(value));
    } else {
        records.emplace(std::u16string(name), MakeValue(std::forward<Value>(value)));
    }
    MarkPending(name);
}

// Looks up by view first, so a name already pending costs no new string. However often a record is
// rewritten between commits, it makes one entry.
void PrefsStore::MarkPending(std::u16string_view name) {
    if (pending.find(name) == pending.end())
        pending.emplace(name);
}

void PrefsStore::SetString(std::u16string_view name, std::u16string_view value) {
    Put(name, value);
}
void PrefsStore::SetString(std::u16string_view name, std::u16string&& value) {
    Put(name, std::move(value));
}
void PrefsStore::SetInt(std::u16string_view name, int32_t value) {
    Put(name, value);
}
void PrefsStore::SetFloat(std::u16string_view name, float value) {
    Put(name, value);
}

std::optional<PrefValue> PrefsStore::Get(std::u16string_view name) const {
    auto it = records.find(name);
    if (it == records.end())
        return std::nullopt;
    return it->second;
}

// As in the other typed getters, a record of another kind counts as absent: GetInt on a stored
// float gives the default.
std::u16string PrefsStore::GetString(std::u16string_view name,
                                     std::u16string_view defaultValue) const {
    auto it = records.find(name);
    if (it != records.end())
        if (auto* s = std::get_if<std::u16string>(&it->second))
            return *s;
    return std::u16string(defaultValue);
}

int32_t PrefsStore::GetInt(std::u16string_view name, int32_t defaultValue) const {
    auto it = records.find(name);
    if (it != records.end())
        if (auto* v = std::get_if<int32_t>(&it->second))
            return *v;
    return defaultValue;
}

float PrefsStore::GetFloat(std::u16string_view name, float defaultValue) const {
    auto it = records.find(name);
    if (it != records.end())
        if (auto* v = std::get_if<float>(&it->second))
            return *v;
    return defaultValue;
}

bool PrefsStore::HasKey(std::u16string_view name) const {
    return records.find(name) != records.end();
}

// A name with no record adds nothing to pending. One set and then deleted before a commit stays
// pending, and Commit sends it as a deletion.
void PrefsStore::DeleteKey(std::u16string_view name) {
    auto it = records.find(name);
    if (it == records.end())
        return;
    MarkPending(name);  // before the erase: the name may view the record's own key
    records.erase(it);
}

// Earlier pending names can go because the wipe covers them. Names written afterwards become
// pending again and are applied on top of it.
void PrefsStore::DeleteAll() {
    records.clear();
    pending.clear();
    deleteAllPending = true;
}

// Counts the request even when nothing is pending; commitCount rises only when the backend took a
// batch.
void PrefsStore::Save() {
    ++flushCount;
    Commit();
}

void PrefsStore::SaveByFrameEnd() {
    // Within a frame the requests merge: three calls add 3 to flushCount but lead to one commit at
    // its end. Outside a frame there is no end to wait for, so the save happens now.
    if (frameDepth > 0) {
        ++flushCount;
        flushAtFrameEnd = true;
        return;
    }
    Save();
}

void PrefsStore::EndFrame() {
    // Frames nest: at depth 2 the inner call lowers it to 1 and returns, and only the outermost
    // goes on. At depth 0 nothing is subtracted, but a requested flush and the poll still run.
    if (frameDepth > 0 && --frameDepth > 0)
        return;
    if (flushAtFrameEnd)
        Commit();
    // Without a timer thread, the frame loop is what keeps a lone commit's sync on time.
    if (durability)
        durability->Poll();
}

// Commits first so that the sync also covers writes still pending.
void PrefsStore::MakeDurable() {
    Commit();
    if (durability)
        durability->SyncNow();
}

PrefsStore::Counters PrefsStore::counters() const {
    return {flushCount, commitCount, durability ? durability->syncs() : 0};
}

void PrefsStore::Commit() {
    // Cleared for every caller, since a Save or MakeDurable during the frame already does what the
    // deferred flush was for.
    flushAtFrameEnd = false;
    if (!HasPendingWrites())
        return;
    flush.clear();
    flush.reserve(pending.size());
    for (const std::u16string& name : pending) {
        auto it = records.find(name);
        // The value is a pointer into records, null for a deleted name, so the records must not
        // change until the backend returns.
        flush.push_back({name, it == records.end() ? nullptr : &it->second});
    }
    // Pending names are dropped only once the backend took the whole flush: a failed
    // commit leaves every write for the next.
    backend->Commit(deleteAllPending, flush);
    // Drops those pointers before records can change again, while the vector keeps its capacity
    // for the next commit.
    flush.clear();
    pending.clear();
    deleteAllPending = false;
    ++commitCount;
    if (durability)
        durability->Committed();
}

std::vector<PrefsStore::Record> PrefsStore::Records() const {
    std::vector<Record> out;
    out.reserve(records.size());
    for (auto& [name, value] : records)
        out.push_back({name, value});
    return out;
}

namespace {
std::shared_ptr<PrefsStore>& Current() {
    static std::shared_ptr<PrefsStore> store;
    return store;
}
}  // namespace

// Installing null is allowed: the next use then creates a fresh in-memory store.
void PlatformPrefs::Install(std::shared_ptr<PrefsStore> store) {
    Current() = std::move(store);
}

// The reference does not keep the store alive; code that may outlast an Install should hold the
// pointer from Shared.
PrefsStore& PlatformPrefs::Store() {
    return *Shared();
}

std::shared_ptr<PrefsStore> PlatformPrefs::Shared() {
    auto& store = Current();
    if (!store)
        store = std::make_shared<PrefsStore>(std::make_unique<MemoryPrefsBackend>());
    return store;
}

// Takes the previous pointer before replacing it, without creating a default store, so null is
// restored as null. Nested installs must end in reverse order, or an older store comes back too
// early.
ScopedPrefsInstall::ScopedPrefsInstall(std::shared_ptr<PrefsStore> store) : previous(Current()) {
    Current() = std::move(store);
}

ScopedPrefsInstall::~ScopedPrefsInstall() {
    Current() = previous;
}

ScopedMemoryPrefs::ScopedMemoryPrefs()
    : install(std::make_shared<PrefsStore>(std::make_unique<MemoryPrefsBackend>())) {}

MemoryPrefsBackend& ScopedMemoryPrefs::Backend() {
    // Looks at the store installed now, not the one made by this object, so the cast holds only
    // while the current store has a memory backend.
    return static_cast<MemoryPrefsBackend&>(Current()->Backend());
}

}  // namespace engine
