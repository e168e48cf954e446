/*
 * Checks the keys of a JSON object against a list of accepted names and throws on the first
 * stranger, so one call reports at most one field. nlohmann::json keeps keys sorted, so that is
 * the first in key order, not in file order.
 */
#include "engine/KnownFields.h"

#include <vector>

#include "engine/ClosestName.h"
#include "engine/ConfigError.h"

namespace engine {

namespace {

// Join("", "speed") gives "speed"; Join("a.b", "speed") gives "a.b.speed".
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

}  // namespace

void CheckKnownFields(const nlohmann::json& object, const std::string& source,
                      const std::string& path, std::initializer_list<std::string_view> known) {
    CheckKnownFields(object, source, path, std::vector<std::string_view>(known));
}

void CheckKnownFields(const nlohmann::json& object, const std::string& source,
                      const std::string& path, const std::vector<std::string_view>& known) {
    if (!object.is_object())
        return;
    // The message below is built with +, which takes a std::string but not a string_view, hence
    // the copies.
    const std::vector<std::string> names(known.begin(), known.end());
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const auto& name : names)
            found = found || key == name;
        if (found)
            continue;
        std::string message = source + ": field \"" + Join(path, key) + "\" is unknown; ";
        if (const auto hint = ClosestName(key, names)) {
            message += "did you mean \"" + Join(path, *hint) + "\"?";
        } else {
            message +=
                path.empty() ? "the top-level fields are " : "the fields of \"" + path + "\" are ";
            for (size_t i = 0; i < names.size(); ++i)
                message += (i ? ", " : "") + names[i];
        }
        throw ConfigError(message);
    }
}

}  // namespace engine
