#include "engine/PlatformPrefs.h"

#include <cstring>

namespace engine {

void MemoryPrefsBackend::Commit(bool deleteAllFirst, const std::vector<PrefChange>& changes) {
    if (deleteAllFirst)
        records.clear();
    for (auto& change : changes) {
        if (change.value)
            records[change.name] = *change.value;
        else
            records.erase(change.name);
    }
    ++commits;
}

PrefsStore::PrefsStore(std::unique_ptr<PrefsBackend> backend) : backend(std::move(backend)) {
    for (auto& [name, value] : this->backend->LoadAll())
        records.emplace(name, value);
}

namespace {

// Whole-image texts run to thousands of units; char16_t's compare goes unit by unit.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index())
        return false;
    if (auto* text = std::get_if<std::u16string>(&a)) {
        const auto& other = std::get<std::u16string>(b);
        return text->size() == other.size() &&
               std::memcmp(text->data(), other.data(), text->size() * sizeof(char16_t)) == 0;
    }
    return a == b;
}

}  // namespace

void PrefsStore::Put(std::u16string_view name, std::optional<PrefValue> value) {
    // Rewriting a record with the value it already holds is not a change: the image's
    // count record, for one, is the same on almost every save.
    if (pending.find(name) == pending.end()) {
        auto it = records.find(name);
        const bool same = it == records.end() ? !value : value && SameValue(*value, it->second);
        if (same)
            return;
    }
    std::u16string key(name);
    if (value)
        records.insert_or_assign(key, *value);
    else
        records.erase(key);
    pending.insert_or_assign(std::move(key), std::move(value));
}

void PrefsStore::SetString(std::u16string_view name, std::u16string_view value) {
    Put(name, PrefValue(std::u16string(value)));
}
void PrefsStore::SetInt(std::u16string_view name, int32_t value) {
    Put(name, PrefValue(value));
}
void PrefsStore::SetFloat(std::u16string_view name, float value) {
    Put(name, PrefValue(value));
}

std::optional<PrefValue> PrefsStore::Get(std::u16string_view name) const {
    auto it = records.find(name);
    if (it == records.end())
        return std::nullopt;
    return it->second;
}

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

void PrefsStore::DeleteKey(std::u16string_view name) {
    if (HasKey(name))
        Put(name, std::nullopt);
}

void PrefsStore::DeleteAll() {
    records.clear();
    pending.clear();
    deleteAllPending = true;
}

void PrefsStore::Save() {
    if (!HasPendingWrites())
        return;
    std::vector<PrefChange> changes;
    changes.reserve(pending.size());
    while (!pending.empty()) {
        auto node = pending.extract(pending.begin());
        changes.push_back({std::move(node.key()), std::move(node.mapped())});
    }
    try {
        backend->Commit(deleteAllPending, changes);
    } catch (...) {
        // Nothing reached the disk: keep every write for the next flush.
        for (auto& change : changes)
            pending.emplace(std::move(change.name), std::move(change.value));
        throw;
    }
    deleteAllPending = false;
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

void PlatformPrefs::Install(std::shared_ptr<PrefsStore> store) {
    Current() = std::move(store);
}

PrefsStore& PlatformPrefs::Store() {
    return *Shared();
}

std::shared_ptr<PrefsStore> PlatformPrefs::Shared() {
    auto& store = Current();
    if (!store)
        store = std::make_shared<PrefsStore>(std::make_unique<MemoryPrefsBackend>());
    return store;
}

ScopedMemoryPrefs::ScopedMemoryPrefs() : previous(Current()) {
    Current() = std::make_shared<PrefsStore>(std::make_unique<MemoryPrefsBackend>());
}

ScopedMemoryPrefs::~ScopedMemoryPrefs() {
    Current() = previous;
}

MemoryPrefsBackend& ScopedMemoryPrefs::Backend() {
    return static_cast<MemoryPrefsBackend&>(Current()->Backend());
}

}  // namespace engine
