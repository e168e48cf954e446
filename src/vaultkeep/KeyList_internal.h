#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vaultkeep/KeyEx.h"

namespace vaultkeep::detail {

// The stored names a save writes: every bank row in row order, or a list of names.
class KeyList {
  public:
    static KeyList AllRows() { return KeyList(); }
    explicit KeyList(std::vector<std::string> names) : names(std::move(names)) {}
    const std::vector<std::string>* Names() const { return names ? &*names : nullptr; }
    bool Empty() const;

  private:
    KeyList() = default;
    std::optional<std::vector<std::string>> names;
};

KeyList GenBankKeyList();
// The value and check rows of every kind each key has; a key named twice is listed once.
KeyList GenBankKeyList(const std::vector<std::string>& basicKeyNames);
// The rows of basicKeyNames[i] of kind keyTypes[i]; keys without a kind are left out.
KeyList GenBankKeyList(const std::vector<std::string>& basicKeyNames,
                       const std::vector<KeyEx>& keyTypes);

}  // namespace vaultkeep::detail
