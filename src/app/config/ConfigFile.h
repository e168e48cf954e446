#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/ConfigError.h"
#include "engine/ConfigFields.h"

namespace app {

using engine::ConfigError;

// A JSON configuration file with field lookups by dotted path that fail with one clear
// message naming the file and the field ("config/product.json: field \"vaultkeep.key1\" is
// missing"), worded as engine::ConfigSection words every configuration error.
class ConfigFile {
  public:
    // Refuses a file that cannot be read, is not a JSON object or gives a key twice.
    static ConfigFile Load(const std::filesystem::path& file);
    ConfigFile(nlohmann::json json, std::string source)
        : root(std::move(json)), source(std::move(source)) {}

    // Dotted paths: "mediation.appKey".
    bool Has(const std::string& path) const;
    const nlohmann::json& Require(const std::string& path) const;
    std::string RequireString(const std::string& path) const;
    int32_t RequireInt(const std::string& path, engine::Bounds bounds = {}) const;
    double RequireNumber(const std::string& path, engine::Bounds bounds = {}) const;
    const nlohmann::json& RequireObject(const std::string& path) const;
    const nlohmann::json& RequireArray(const std::string& path) const;

    // Absent fields give the default; present ones of the wrong type are an error.
    std::string String(const std::string& path, const std::string& def) const;
    int32_t Int(const std::string& path, int32_t def, engine::Bounds bounds = {}) const;
    double Number(const std::string& path, double def, engine::Bounds bounds = {}) const;
    bool Flag(const std::string& path, bool def) const;

    // Refuses a member of the object at `path` ("" for the top level) that is not `known`;
    // an absent object, or one of another type, is left to the reader. Objects inside lists
    // have no dotted path: engine::CheckKnownFields takes them directly.
    void OnlyFields(const std::string& path, std::initializer_list<std::string_view> known) const;

    // The whole file, for readers that walk it section by section.
    engine::ConfigSection Root() const;

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const;
    const nlohmann::json& json() const { return root; }
    const std::string& name() const { return source; }

  private:
    const nlohmann::json* Find(const std::string& path) const;
    // The field at `path` through ConfigSection::Read; `value` when it is absent.
    template <class T, class... Extra>
    T ReadAt(const std::string& path, T value, Extra... extra) const;

    nlohmann::json root;
    std::string source;
};

}  // namespace app
