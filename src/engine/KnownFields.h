#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Refuses a member of a configuration object that no reader takes, since a misspelt field
// would otherwise be ignored without a word and leave its default in force. `path` is the
// object's dotted path in the file ("" for the top level); the ConfigError names the file,
// the whole path of the field, and the nearest known name or else every known one. An
// `object` that is not an object is left to the reader's own type check.
void CheckKnownFields(const nlohmann::json& object, const std::string& source,
                      const std::string& path, std::initializer_list<std::string_view> known);
void CheckKnownFields(const nlohmann::json& object, const std::string& source,
                      const std::string& path, const std::vector<std::string_view>& known);

}  // namespace engine
