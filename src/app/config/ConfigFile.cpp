/*
 * Looks up fields of a parsed JSON file by dotted path. Find walks the path, and Has and Require
 * rest on it; the typed readers go through ReadAt, which hands the last key to
 * engine::ConfigSection. The required readers call Require first, because ReadAt alone returns the
 * value it was given when a field is absent.
 */
#include "app/config/ConfigFile.h"

#include "engine/KnownFields.h"

namespace app {

ConfigFile ConfigFile::Load(const std::filesystem::path& file) {
    return ConfigFile(engine::LoadConfigJson(file), file.string());
}

engine::ConfigSection ConfigFile::Root() const {
    return engine::ConfigSection(root, source);
}

// Takes one key per step: "mediation.appKey" goes into "mediation", then "appKey". A missing key
// or a non-object on the way gives null, and so does a JSON null at the end, which thus counts as
// absent. An empty path looks for a key that is the empty string, not for the root, so callers
// that mean the top level test for it first.
const nlohmann::json* ConfigFile::Find(const std::string& path) const {
    const nlohmann::json* node = &root;
    size_t start = 0;
    // `<=` lets a path ending in a dot still look up its empty last key: for "a." the second step
    // starts at 2, the path's size.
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
    return node->is_null() ? nullptr : node;
}

// Splits at the last dot, so "a.b.c" reads key "c" of the object at "a.b". If that parent is
// absent or not an object, `value` comes back unchanged.
template <class T, class... Extra>
T ConfigFile::ReadAt(const std::string& path, T value, Extra... extra) const {
    const size_t dot = path.rfind('.');
    const std::string parent = dot == std::string::npos ? "" : path.substr(0, dot);
    const std::string key = dot == std::string::npos ? path : path.substr(dot + 1);
    const nlohmann::json* node = parent.empty() ? &root : Find(parent);
    if (node && node->is_object())
        engine::ConfigSection(*node, source, parent).Read(key, value, extra...);
    return value;
}

void ConfigFile::Fail(const std::string& path, const std::string& what) const {
    engine::FailField(source, path, what);
}

void ConfigFile::OnlyFields(const std::string& path,
                            std::initializer_list<std::string_view> known) const {
    if (const auto* node = path.empty() ? &root : Find(path))
        engine::CheckKnownFields(*node, source, path, known);
}

bool ConfigFile::Has(const std::string& path) const {
    return Find(path) != nullptr;
}

const nlohmann::json& ConfigFile::Require(const std::string& path) const {
    const auto* node = Find(path);
    if (!node)
        Fail(path, "is missing");
    return *node;
}

std::string ConfigFile::RequireString(const std::string& path) const {
    Require(path);
    return ReadAt<std::string>(path, {});
}

int32_t ConfigFile::RequireInt(const std::string& path, engine::Bounds bounds) const {
    Require(path);
    return ReadAt<int32_t>(path, 0, bounds);
}

double ConfigFile::RequireNumber(const std::string& path, engine::Bounds bounds) const {
    Require(path);
    return ReadAt<double>(path, 0, bounds);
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
    return ReadAt(path, def);
}
int32_t ConfigFile::Int(const std::string& path, int32_t def, engine::Bounds bounds) const {
    return ReadAt(path, def, bounds);
}
double ConfigFile::Number(const std::string& path, double def, engine::Bounds bounds) const {
    return ReadAt(path, def, bounds);
}
bool ConfigFile::Flag(const std::string& path, bool def) const {
    return ReadAt(path, def);
}

}  // namespace app
