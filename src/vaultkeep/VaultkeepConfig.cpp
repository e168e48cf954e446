/*
 * Turns the product's JSON into the store's two scramble keys, or throws a ConfigError that names
 * the source and the faulty field. The file reader passes its whole text to FromProductText, which
 * checks the outer structure and the section's field names before ReadKey checks each key's
 * presence, type and range.
 */
#include "vaultkeep/VaultkeepConfig.h"

#include "engine/JsonInput.h"
#include "engine/KnownFields.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vaultkeep {

namespace {

using engine::ConfigError;

int32_t ReadKey(const nlohmann::json& section, const char* name, const std::string& source) {
    const std::string field = std::string("vaultkeep.") + name;
    auto it = section.find(name);
    if (it == section.end())
        throw ConfigError(source + ": missing field " + field);
    // Signed and unsigned integers both pass; a number written as 5.0 is parsed as floating point
    // and refused.
    if (!it->is_number_integer())
        throw ConfigError(source + ": field " + field + " must be an integer");
    const auto value = it->get<int64_t>();
    // Such a value has already wrapped in the int64_t above: 18446744073709551615 would read as -1
    // and pass the range test below, so it is tested in its unsigned form first.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX))
        throw ConfigError(source + ": field " + field + " is out of the 32-bit range");
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw ConfigError(source + ": field " + field + " is out of the 32-bit range");
    return static_cast<int32_t>(value);
}

}  // namespace

VaultkeepConfig VaultkeepConfig::FromProductText(const std::string& text,
                                                 const std::string& source) {
    nlohmann::json root;
    try {
        root = engine::JsonInput::Parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw ConfigError(source + ": not valid JSON (" + e.what() + ")");
    }
    if (!root.is_object())
        throw ConfigError(source + ": the top level must be an object");
    auto section = root.find("vaultkeep");
    if (section == root.end())
        throw ConfigError(source + ": missing field vaultkeep");
    if (!section->is_object())
        throw ConfigError(source + ": field vaultkeep must be an object");
    // Runs before the keys are read, so a misspelt key1 is reported as an unknown field, not as a
    // missing one.
    engine::CheckKnownFields(*section, source, "vaultkeep", {"key1", "key2"});
    return {ReadKey(*section, "key1", source), ReadKey(*section, "key2", source)};
}

VaultkeepConfig VaultkeepConfig::FromProductFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // On some platforms a directory opens as a stream without an error, so it is tested for
    // separately.
    if (!in || std::filesystem::is_directory(file))
        throw ConfigError(file.string() + ": cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return FromProductText(text.str(), file.string());
}

}  // namespace vaultkeep
