/*
 * Loads a JSON file and looks up its fields by dotted path, turning failures into a ConfigError
 * that names the file and, for a lookup, the field. Lookups build on one another: Find walks the
 * tree, Require adds the missing-field check, and the typed getters add a type check. The getters
 * with a default ask Has first and then go through Require as well, so both kinds report a wrong
 * type alike.
 */
#include "app/config/ConfigFile.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/JsonInput.h"
#include "engine/KnownFields.h"

namespace app {

ConfigFile ConfigFile::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw ConfigError(file.string() + ": cannot read the file");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    try {
        auto json = engine::JsonInput::Parse(text);
        if (!json.is_object())
            throw ConfigError(file.string() + ": must hold a JSON object");
        return ConfigFile(std::move(json), file.string());
    } catch (const nlohmann::json::exception& e) {  // a number beyond a double is out_of_range
        throw ConfigError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

// Takes one key per pass. For "mediation.appKey" the first pass finds the dot at 9 and steps into
// "mediation"; the second starts at 10, finds no dot and ends on "appKey". A member whose own name
// holds a dot cannot be reached this way.
const nlohmann::json* ConfigFile::Find(const std::string& path) const {
    const nlohmann::json* node = &root;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string key =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!node->is_object() || !node->contains(key))
            return nullptr;
        node = &(*node)[key];
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // An explicit null counts as absent, so Has is false and the optional getters give their
    // default.
    return node->is_null() ? nullptr : node;
}

// Callers rely on this not returning: Require dereferences its pointer right after the null check
// that calls it.
void ConfigFile::Fail(const std::string& path, const std::string& what) const {
    throw ConfigError(source + ": field \"" + path + "\" " + what);
}

void ConfigFile::OnlyFields(const std::string& path,
                            std::initializer_list<std::string_view> known) const {
    // Find("") would look for a member with an empty name, so the top level is picked here.
    if (const auto* node = path.empty() ? &root : Find(path))
        engine::CheckKnownFields(*node, source, path, known);
}

bool ConfigFile::Has(const std::string& path) const {
    return Find(path) != nullptr;
}

// The reference points into this object's tree and must not outlive it.
const nlohmann::json& ConfigFile::Require(const std::string& path) const {
    const auto* node = Find(path);
    if (!node)
        Fail(path, "is missing");
    return *node;
}

std::string ConfigFile::RequireString(const std::string& path) const {
    const auto& node = Require(path);
    if (!node.is_string())
        Fail(path, "must be a text");
    return node.get<std::string>();
}

int32_t ConfigFile::RequireInt(const std::string& path) const {
    const auto& node = Require(path);
    if (!node.is_number_integer())
        Fail(path, "must be a whole number");
    // Above INT64_MAX the conversion to int64_t would wrap: 18446744073709551615 would become -1
    // and pass the 32-bit range check below.
    if (node.is_number_unsigned() && node.get<uint64_t>() > uint64_t(INT64_MAX))
        Fail(path, "must fit in 32 bits");
    const auto v = node.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Fail(path, "must fit in 32 bits");
    return static_cast<int32_t>(v);
}

double ConfigFile::RequireNumber(const std::string& path) const {
    const auto& node = Require(path);
    if (!node.is_number())
        Fail(path, "must be a number");
    return node.get<double>();
}

const nlohmann::json& ConfigFile::RequireObject(const std::string& path) const {
    const auto& node = Require(path);
    if (!node.is_object())
        Fail(path, "must be an object");
    return node;
}

const nlohmann::json& ConfigFile::RequireArray(const std::string& path) const {
    const auto& node = Require(path);
    if (!node.is_array())
        Fail(path, "must be a list");
    return node;
}

std::string ConfigFile::String(const std::string& path, const std::string& def) const {
    return Has(path) ? RequireString(path) : def;
}
int32_t ConfigFile::Int(const std::string& path, int32_t def) const {
    return Has(path) ? RequireInt(path) : def;
}
double ConfigFile::Number(const std::string& path, double def) const {
    return Has(path) ? RequireNumber(path) : def;
}
bool ConfigFile::Flag(const std::string& path, bool def) const {
    if (!Has(path))
        return def;
    const auto& node = Require(path);
    // No conversion is made: 0, 1 and the text "true" are refused.
    if (!node.is_boolean())
        Fail(path, "must be true or false");
    return node.get<bool>();
}

}  // namespace app
