#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ConfigError.h"

namespace engine {

// Reads a configuration file as one JSON object. Refuses, with a ConfigError naming the file,
// a file that cannot be read, text that is not JSON or nests too deep, a top level that is not
// an object, and an object that gives one key twice (the library would keep the last one).
nlohmann::json LoadConfigJson(const std::filesystem::path& file);
// The same checks on text already read; `source` names it in the errors.
nlohmann::json ParseConfigJson(std::string_view text, const std::string& source);

// The range a number field must lie in. Every number also stays within ±10^15 (beyond that a
// 32-bit float loses whole units), and every whole number within 32 bits.
struct Bounds {
    std::optional<double> low, high;
    bool lowIncluded = true;

    static constexpr Bounds AtLeast(double low) { return {low, std::nullopt, true}; }
    static constexpr Bounds MoreThan(double low) { return {low, std::nullopt, false}; }
    static constexpr Bounds From(double low, double high) { return {low, high, true}; }
};

class ConfigList;

// One JSON object of a configuration file, read field by field. Every error is a ConfigError
// worded the same way for every file: `<file>: field "<dotted path>" <what is wrong>`.
// An absent field, or one set to null, leaves the value it would fill alone.
class ConfigSection {
  public:
    // `path` is the object's dotted path in the file, "" for the top level. Fails unless
    // `object` is an object.
    ConfigSection(const nlohmann::json& object, std::string source, std::string path = "");

    const nlohmann::json& json() const { return node; }
    const std::string& source() const { return file; }
    const std::string& path() const { return at; }
    std::string PathOf(std::string_view key) const;

    // Refuses a member that is not `known`, naming the nearest known name.
    void OnlyFields(std::initializer_list<std::string_view> known) const;
    void OnlyFields(const std::vector<std::string>& known) const;

    bool Has(std::string_view key) const;
    // The field as it is; fails when it is absent.
    const nlohmann::json& Require(std::string_view key) const;

    void Read(std::string_view key, float& out, Bounds bounds = {}) const;
    void Read(std::string_view key, double& out, Bounds bounds = {}) const;
    void Read(std::string_view key, int32_t& out, Bounds bounds = {}) const;
    void Read(std::string_view key, bool& out) const;
    void Read(std::string_view key, std::string& out) const;
    void Read(std::string_view key, std::vector<std::string>& out) const;
    // null is a value here: it empties `out`.
    void Read(std::string_view key, std::optional<std::string>& out) const;
    // A text that must be one of `choices`.
    void ReadChoice(std::string_view key, std::string& out,
                    std::initializer_list<std::string_view> choices) const;

    // Reads a field that must be there.
    template <class T, class... Extra>
    T Required(std::string_view key, Extra... extra) const {
        Require(key);
        T value{};
        Read(key, value, extra...);
        return value;
    }

    // A member object; none when absent.
    std::optional<ConfigSection> Section(std::string_view key) const;
    ConfigSection RequireSection(std::string_view key) const;
    // A member list; none when absent.
    std::optional<ConfigList> List(std::string_view key) const;
    ConfigList RequireList(std::string_view key) const;

    [[noreturn]] void Fail(std::string_view key, std::string_view what) const;

  private:
    const nlohmann::json* Member(std::string_view key) const;

    const nlohmann::json& node;
    std::string file;
    std::string at;
};

// A JSON list of a configuration file; its entries are named `<path>[i]`.
class ConfigList {
  public:
    ConfigList(const nlohmann::json& list, std::string source, std::string path);

    size_t size() const { return node.size(); }
    const nlohmann::json& operator[](size_t i) const { return node[i]; }
    std::string PathOf(size_t i) const;
    // Entry i as an object.
    ConfigSection Section(size_t i) const;
    std::string Text(size_t i) const;
    // Fails unless the list holds exactly `count` entries.
    void RequireSize(size_t count) const;

    [[noreturn]] void Fail(size_t i, std::string_view what) const;
    [[noreturn]] void Fail(std::string_view what) const;

  private:
    const nlohmann::json& node;
    std::string file;
    std::string at;
};

// The choices as a refusal lists them: "a", "b" or "c".
std::string OneOf(const std::vector<std::string_view>& choices);

// The error for the field at `path` of `source`.
[[noreturn]] void FailField(const std::string& source, const std::string& path,
                            std::string_view what);

}  // namespace engine
