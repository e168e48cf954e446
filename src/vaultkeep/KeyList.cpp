/*
 * Works out which stored names a save covers: the whole bank, marked by having no name list, or
 * the rows of chosen keys. The builders that take keys clean each one, drop repeats through a set,
 * and put each value row's name directly before its check row's name.
 */
#include "vaultkeep/KeyList_internal.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Log.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep::detail {

bool KeyList::Empty() const {
    // An empty list means nothing was selected; only without a list does the bank decide.
    return names ? names->empty() : Bank().LastIndex() < 0;
}

KeyList GenBankKeyList() {
    return KeyList::AllRows();
}

// A key named twice is listed once: repeating its rows in an image would leave a second
// row under the name after the next load, which DeleteKey could never remove.
KeyList GenBankKeyList(const std::vector<std::string>& basicKeyNames) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const std::string& given : basicKeyNames) {
        std::string key = CleanText(given);
        if (!seen.insert(key).second)
            continue;
        for (KeyEx kind : GetKeyType(key)) {
            names.push_back(RowName(kind, key));
            names.push_back(CheckRowName(names.back()));
        }
    }
    return KeyList(std::move(names));
}

KeyList GenBankKeyList(const std::vector<std::string>& basicKeyNames,
                       const std::vector<KeyEx>& keyTypes) {
    if (keyTypes.size() < basicKeyNames.size())
        engine::Log::Error(
            "<Vaultkeep Error>: fewer kinds than keys given; the keys without a "
            "kind are left out");
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    // Three keys with two kinds give two pairs; surplus kinds are ignored.
    const size_t count = std::min(basicKeyNames.size(), keyTypes.size());
    for (size_t i = 0; i < count; ++i) {
        std::string name = RowName(keyTypes[i], CleanText(basicKeyNames[i]));
        // Repeats are judged by row name, so one key with two different kinds keeps both.
        if (!seen.insert(name).second)
            continue;
        names.push_back(name);
        names.push_back(CheckRowName(std::move(name)));
    }
    return KeyList(std::move(names));
}

}  // namespace vaultkeep::detail
