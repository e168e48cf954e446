#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/ConfigError.h"

namespace app {

using engine::ConfigError;

// A JSON configuration file with field lookups that fail with one clear message naming
// the file and the field ("config/product.json: field \"vaultkeep.key1\" is missing").
class ConfigFile {
  public:
    static ConfigFile Load(const std::filesystem::path& file);
    ConfigFile(nlohmann::json json, std::string source)
        : root(std::move(json)), source(std::move(source)) {}

    // Dotted paths: "mediation.appKey".
    bool Has(const std::string& path) const;
    const nlohmann::json& Require(const std::string& path) const;
    std::string RequireString(const std::string& path) const;
    int32_t RequireInt(const std::string& path) const;
    double RequireNumber(const std::string& path) const;
    const nlohmann::json& RequireObject(const std::string& path) const;
    const nlohmann::json& RequireArray(const std::string& path) const;

    // Absent fields give the default; present ones of the wrong type are an error.
    std::string String(const std::string& path, const std::string& def) const;
    int32_t Int(const std::string& path, int32_t def) const;
    double Number(const std::string& path, double def) const;
    bool Flag(const std::string& path, bool def) const;

    // Refuses a member of the object at `path` ("" for the top level) that is not `known`;
    // an absent object, or one of another type, is left to the reader. Objects inside lists
    // have no dotted path: engine::CheckKnownFields takes them directly.
    void OnlyFields(const std::string& path, std::initializer_list<std::string_view> known) const;

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const;
    const nlohmann::json& json() const { return root; }
    const std::string& name() const { return source; }

  private:
    const nlohmann::json* Find(const std::string& path) const;

    nlohmann::json root;
    std::string source;
};

}  // namespace app
