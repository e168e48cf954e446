#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vaultkeep::tool {

// JSON text as the store keeps strings: generalised UTF-8, where an unpaired surrogate is
// its own three-byte form. nlohmann's reader refuses such a surrogate and its writer
// replaces it, so the tool reads and writes strings here and leaves the rest to nlohmann.

// Parses one JSON text, accepting \u escapes of unpaired surrogates. Throws
// std::invalid_argument on bad text, nlohmann's parse_error on a bad number or word, and
// its out_of_range on a number too large.
nlohmann::ordered_json ParseJsonText(std::string_view text);

// The compact JSON text nlohmann writes, but with an unpaired surrogate written as its \u
// escape instead of three U+FFFD; bytes that are not UTF-8 at all become U+FFFD.
std::string JsonText(const nlohmann::ordered_json& value);

// Text fit for a terminal or a log: valid UTF-8 kept, an unpaired surrogate written as
// "\uXXXX", any other byte that is not UTF-8 as U+FFFD.
std::string PrintableText(std::string_view text);

}  // namespace vaultkeep::tool
