#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PlatformPrefs.h"

namespace vaultkeep {

class RecordsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raw preference records as JSON: {"name":[code units],"kind":"string|int|float",
// "value":[code units] or a number,"nameText":"...","valueText":"..."}; the two text members
// appear only where the units are well-formed text. Code units keep every record exact,
// unpaired surrogates included.
std::string RecordsToJson(const std::vector<engine::PrefsStore::Record>& records);
nlohmann::ordered_json RecordJson(const engine::PrefsStore::Record& record);
// Reads that form back; a record may give "nameText" / "valueText" instead of the units.
// Throws RecordsError naming the record and the field.
std::vector<engine::PrefsStore::Record> RecordsFromJson(const std::string& text);

}  // namespace vaultkeep
