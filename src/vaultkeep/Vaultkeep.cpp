/*
 * Manages the in-memory bank of named rows and the settings shared by the whole process. A key is
 * stored under a row name built from its kind, a '$' and the cleaned key, with a second row name
 * formed by adding a check suffix. Lookups try these names, and deletion removes both. The wider
 * deletion calls also clear stored preferences and flush them, whereas CleanBank touches only the
 * bank.
 */
#include "vaultkeep/Vaultkeep.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "vaultkeep/DamagedImages_internal.h"
#include "vaultkeep/KeyList_internal.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/VaultkeepPersistence_internal.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep {

using namespace detail;

RequestStatus Vaultkeep::requestStatus = RequestStatus::Loaded;

namespace detail {

StoreState& State() {
    // Created on the first call, so code running during static initialisation in another source
    // file can use it too.
    static StoreState state;
    return state;
}

void ResetStore() {
    StoreState& state = State();
    // The scramble keys are deliberately left out of the reset, because Configure sets them just
    // before calling this.
    state.keyBank.Clear();
    state.firstRegLoad = false;
    ForgetDamagedImage();
    Vaultkeep::requestStatus = RequestStatus::Loaded;
}

KeyBank& Bank() {
    return State().keyBank;
}

// ---- diagnostics

void ThrowCorruptFileWarning(std::string_view details, int errorType) {
    // Only type 0 is logged; any other type is silently ignored.
    if (errorType == 0)
        engine::Log::Info("<Hack_Error>: " + std::string(details));
}

const ScrambleKeys* Keys() {
    // Callers must check for null, which is returned after logging when Configure has not run. The
    // pointer refers to the shared state, not to a copy.
    auto& keys = State().keys;
    if (!keys)
        engine::Log::Error("<Vaultkeep Error>: the scramble keys are not configured");
    return keys ? &*keys : nullptr;
}

std::string CheckedKeyName(std::string_view keyname) {
    // An empty name is reported but not refused: the caller gets an empty string back and carries
    // on.
    if (keyname.empty())
        engine::Log::Error("<Vaultkeep Error>: keyNames cannot be null!");
    return CleanText(keyname);
}

// ---- row names

std::string RowName(KeyEx kind, std::string_view key) {
    const std::string_view prefix = GetKeyExtension(kind);
    std::string name;
    // Leaves room for the suffix as well, so CheckRowName can extend a moved name without another
    // allocation.
    name.reserve(prefix.size() + 1 + key.size() + CHECK_SUFFIX.size());
    name += prefix;
    name += '$';
    name += key;
    return name;
}

std::string CheckRowName(std::string name) {
    name += CHECK_SUFFIX;
    return name;
}

std::vector<KeyEx> GetKeyType(std::string_view key) {
    // The same key may exist under several kinds at once, so the result can hold more than one
    // entry, or none.
    std::vector<KeyEx> kinds;
    for (int32_t k = 0; k < KEY_EX_COUNT; ++k)
        if (Vaultkeep::HasKey(key, static_cast<KeyEx>(k)))
            kinds.push_back(static_cast<KeyEx>(k));
    return kinds;
}

}  // namespace detail

namespace {

std::string ZeroFilled(int32_t value, size_t width) {
    std::string text = std::to_string(value);
    // Pads but never cuts: with width 3, 7 becomes "007" and 1234 stays "1234".
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace

// ---- configuration

void Vaultkeep::Configure(const VaultkeepConfig& config) {
    State().keys = ScrambleKeys{config.key1, config.key2};
    // A store configured anew starts like a fresh process: nothing loaded yet.
    detail::ResetStore();
}

// ---- key tests and deletion

bool Vaultkeep::HasKey(std::string_view key) {
    LoadHook();
    // Rows are stored under cleaned names, so the key gets the same cleaning before the lookup.
    const std::string clean = CleanText(key);
    for (int32_t k = 0; k < KEY_EX_COUNT; ++k)
        if (Bank().Find(RowName(static_cast<KeyEx>(k), clean)) != -1)
            return true;
    return false;
}

bool Vaultkeep::HasKey(std::string_view key, KeyEx kType) {
    LoadHook();
    return Bank().Find(RowName(kType, CleanText(key))) != -1;
}

void Vaultkeep::DeleteKey(std::string_view key) {
    for (KeyEx kind : GetKeyType(key))
        DeleteKey(key, kind);
}

void Vaultkeep::DeleteKey(std::string_view key, KeyEx type) {
    std::string name = RowName(type, CleanText(key));
    Bank().Delete(name);
    // The name is moved only here, after the first deletion has used it.
    Bank().Delete(CheckRowName(std::move(name)));
}

// ---- cleaning

void Vaultkeep::CleanBank() {
    Bank().Clear();
}

void Vaultkeep::CleanBankExcludingKeys(const std::vector<std::string>& keysToExclude) {
    std::vector<KeyBank::Row> kept;
    const KeyList names = GenBankKeyList(keysToExclude);
    // The rows to keep are copied out before Replace overwrites the bank. Names without a row are
    // passed over.
    for (const std::string& name : *names.Names())
        if (const std::string* text = Bank().Text(name))
            kept.push_back({name, *text});
    // Rounds up to a whole number of growth steps, with at least one: no rows give GROWTH, and
    // GROWTH + 1 rows give 2 * GROWTH.
    const auto capacity = static_cast<int32_t>(
        std::max<size_t>(1, (kept.size() + KeyBank::GROWTH - 1) / KeyBank::GROWTH) *
        KeyBank::GROWTH);
    Bank().Replace(std::move(kept), capacity);
}

void Vaultkeep::DeleteAll() {
    // Has to run before the deletion, while the preferences still hold the stored data.
    KeepDamagedImage();
    engine::PlatformPrefs::DeleteAll();
    Bank().Clear();
    Flush();
}

void Vaultkeep::DeleteAllVaultkeepKeys() {
    // Without configured keys the stored image stays as it is, but the bank in memory is still
    // emptied below.
    if (const ScrambleKeys* keys = Keys()) {
        KeepDamagedImage();
        DeletePrefsImage(engine::PlatformPrefs::Store(), *keys);
        Flush();
    }
    CleanBank();
}

// ---- listings

void Vaultkeep::ShowKeyBankContent() {
    const KeyBank& bank = Bank();
    std::string message = "Keybank values:(lastIndex = " + std::to_string(bank.LastIndex()) +
                          " | array Length:" + std::to_string(bank.RowCount()) + ")\n";
    // LastIndex is inclusive, unlike RowCount, and rows with an empty name are unused slots.
    for (int32_t i = 0; i <= bank.LastIndex(); ++i) {
        const KeyBank::Row& row = bank.At(i);
        if (row.name.empty())
            continue;
        message += "@(" + ZeroFilled(i, 3) + ")[" + row.name + " = " + row.text + "]\n";
    }
    engine::Log::Info(message);
}

std::vector<std::string> Vaultkeep::GetKeyBankKeyNames() {
    const KeyBank& bank = Bank();
    std::vector<std::string> names;
    // Steps over every second row, so a name at an odd index is not listed.
    for (int32_t i = 0; i < bank.RowCount(); i += 2) {
        const std::string& name = bank.At(i).name;
        if (name.empty())
            continue;
        // Cuts at the first '$', so a '$' inside the key survives: "P$a$b" is listed as "- a$b".
        const size_t dollar = name.find('$');
        names.push_back("- " + (dollar == std::string::npos ? name : name.substr(dollar + 1)));
    }
    return names;
}

}  // namespace vaultkeep
