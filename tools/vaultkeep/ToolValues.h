#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vaultkeep/KeyEx.h"

namespace vaultkeep::tool {

class ValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Command-line values of every kind: a kind is named by its prefix ("int", "ve3", ...);
// values are their JSON text (nested arrays for 2-D tables), strings their plain text.
std::optional<KeyEx> ParseKind(std::string_view prefix);
std::string KindList();

// The value the typed getter without a default returns, as JSON text.
std::string GetAsJson(KeyEx kind, const std::string& key);
// Sets the value read from `text`, a str value's plain text unless `strAsJson`; throws
// ValueError saying what is wrong with it.
void SetFromText(KeyEx kind, const std::string& key, const std::string& text,
                 bool strAsJson = false);

}  // namespace vaultkeep::tool
