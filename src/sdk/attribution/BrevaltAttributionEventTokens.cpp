/*
 * Builds one table from the two macro lists, on first use, that pairs each token field's name with
 * the address of its static string. Setting, reading and listing all go through that table, so a
 * value set by name is what code sees when it reads the static member directly. The table itself
 * never changes after it is built; only the strings it points to do.
 */
#include "sdk/attribution/BrevaltAttributionEventTokens.h"

#include <string>

namespace Brevalt::SDK {

namespace {

struct Field {
    std::string name;
    std::string* value;
    int level;  // 0 for the general fields
};

const std::vector<Field>& Fields() {
    using T = BrevaltAttributionEventTokens;
    static const std::vector<Field> fields = [] {
        std::vector<Field> list;
#define BREVALT_LIST_TOKEN(name) list.push_back({#name, &T::name, 0});
// The digits are used as text: 010 gives the name LEVEL_COMPLETED_010, and std::stoi reads "010"
// in base ten as 10, where a bare literal 010 would be octal 8.
#define BREVALT_LIST_LEVEL_TOKEN(level) \
    list.push_back({"LEVEL_COMPLETED_" #level, &T::LEVEL_COMPLETED_##level, std::stoi(#level)});
        BREVALT_ATTRIBUTION_EVENT_TOKEN_FIELDS(BREVALT_LIST_TOKEN)
        BREVALT_ATTRIBUTION_LEVEL_TOKEN_LEVELS(BREVALT_LIST_LEVEL_TOKEN)
#undef BREVALT_LIST_LEVEL_TOKEN
#undef BREVALT_LIST_TOKEN
        return list;
    }();
    return fields;
}

const Field* FindField(std::string_view name) {
    for (const auto& field : Fields())
        if (field.name == name)
            return &field;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& BrevaltAttributionEventTokens::FieldNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& field : Fields())
            list.push_back(field.name);
        return list;
    }();
    return names;
}

// The token values are copied at the time of the call, so a list already taken does not follow a
// later Set.
std::vector<std::pair<int, std::string>> BrevaltAttributionEventTokens::LevelTokens() {
    std::vector<std::pair<int, std::string>> tokens;
    for (const auto& field : Fields())
        if (field.level > 0)
            tokens.emplace_back(field.level, *field.value);
    return tokens;
}

bool BrevaltAttributionEventTokens::Set(std::string_view fieldName, std::string value) {
    const Field* field = FindField(fieldName);
    if (!field)
        return false;
    *field->value = std::move(value);
    return true;
}

// An unknown name gives nullopt, while a known field that has not been set gives an empty string.
std::optional<std::string> BrevaltAttributionEventTokens::Get(std::string_view fieldName) {
    const Field* field = FindField(fieldName);
    if (!field)
        return std::nullopt;
    return *field->value;
}

bool BrevaltAttributionEventTokens::IsWellFormed(std::string_view token) {
    if (token.size() != 6)
        return false;
    for (char c : token)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace Brevalt::SDK
