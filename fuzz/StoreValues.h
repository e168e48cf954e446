#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Text.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/Vaultkeep_internal.h"

// What the save-store targets share: the key pairs they scramble with, the bank's rows,
// the typed accessors of every kind, and a canonical text of any value for comparing two.
namespace fuzz {

// Key pairs chosen by the input: the shipped product's, one whose masks fall into the
// surrogate range, and the extremes of the 32-bit sums.
inline vaultkeep::VaultkeepConfig KeyPair(unsigned choice) {
    static constexpr vaultkeep::VaultkeepConfig PAIRS[] = {
        {48271, 16807}, {0xD800, 0xD800}, {INT32_MAX, INT32_MAX}, {INT32_MIN, -1}, {0, 0}};
    return PAIRS[choice % (sizeof PAIRS / sizeof PAIRS[0])];
}

using Rows = std::vector<std::pair<std::string, std::string>>;

inline Rows BankRows() {
    const auto& bank = vaultkeep::detail::State().keyBank;
    Rows rows;
    for (int32_t i = 0; i <= bank.LastIndex(); ++i)
        rows.emplace_back(bank.At(i).name, bank.At(i).text);
    return rows;
}

// The same code units, however the UTF-8 spells them (a surrogate pair may arrive as two
// three-byte halves).
inline std::string Units(std::string_view text) {
    return engine::ToUtf8(engine::FromUtf8(text));
}

// ---- canonical value texts: equal exactly when the values are

inline std::string Canon(int32_t v) {
    return std::to_string(v);
}
inline std::string Canon(float v) {
    std::string out;
    vaultkeep::detail::JsonCodec<float>::Write(out, v);
    return out;
}
inline std::string Canon(bool v) {
    return v ? "true" : "false";
}
inline std::string Canon(const std::string& v) {
    const std::string units = Units(v);
    return std::to_string(units.size()) + ":" + units;
}
inline std::string Canon(const vaultkeep::Vector2& v) {
    return "(" + Canon(v.x) + "," + Canon(v.y) + ")";
}
inline std::string Canon(const vaultkeep::Vector3& v) {
    return "(" + Canon(v.x) + "," + Canon(v.y) + "," + Canon(v.z) + ")";
}
inline std::string Canon(const vaultkeep::Vector4& v) {
    return "(" + Canon(v.x) + "," + Canon(v.y) + "," + Canon(v.z) + "," + Canon(v.w) + ")";
}
inline std::string Canon(const vaultkeep::Color& v) {
    return "(" + Canon(v.r) + "," + Canon(v.g) + "," + Canon(v.b) + "," + Canon(v.a) + ")";
}
inline std::string Canon(const vaultkeep::DateTime& v) {
    return "@" + std::to_string(v.time_since_epoch().count());
}
template <typename T>
std::string Canon(const std::vector<T>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += Canon(T(values[i])) + ";";
    return out + "]";
}
template <typename T>
std::string Canon(const vaultkeep::Array2D<T>& table) {
    std::string out = std::to_string(table.Rows()) + "x" + std::to_string(table.Columns()) + "{";
    for (int32_t r = 0; r < table.Rows(); ++r)
        for (int32_t c = 0; c < table.Columns(); ++c)
            out += Canon(T(table.At(r, c))) + ";";
    return out + "}";
}

// Calls visit(kind, stored, get, getOr, set) for one kind: `stored` is a value of the type
// its JSON text holds, and the three callables are the store's typed accessors.
template <typename Visit>
void WithKind(vaultkeep::KeyEx kind, Visit&& visit) {
    using vaultkeep::Vaultkeep;
    using namespace vaultkeep;
#define MINTPRESS_FUZZ_KIND(Enum, Suffix, Stored)                                                 \
    case KeyEx::Enum:                                                                             \
        visit(                                                                                    \
            kind, Stored{}, [](std::string_view key) { return Vaultkeep::Get##Suffix(key); },     \
            [](std::string_view key, const auto& def) {                                           \
                return Vaultkeep::Get##Suffix(key, def);                                          \
            },                                                                                    \
            [](std::string_view key, const auto& value) { Vaultkeep::Set##Suffix(key, value); }); \
        return;
    switch (kind) {
        MINTPRESS_FUZZ_KIND(kInt, Int, int32_t)
        MINTPRESS_FUZZ_KIND(kString, String, std::string)
        MINTPRESS_FUZZ_KIND(kFloat, Float, float)
        MINTPRESS_FUZZ_KIND(kBool, Bool, bool)
        MINTPRESS_FUZZ_KIND(kDateTime, DateTime, std::string)
        MINTPRESS_FUZZ_KIND(kVector2, Vector2, Vector2)
        MINTPRESS_FUZZ_KIND(kVector3, Vector3, Vector3)
        MINTPRESS_FUZZ_KIND(kVector4, Vector4, Vector4)
        MINTPRESS_FUZZ_KIND(kColor, Color, Color)
        MINTPRESS_FUZZ_KIND(kIntArray, IntArray, std::vector<int32_t>)
        MINTPRESS_FUZZ_KIND(kStringArray, StringArray, std::vector<std::string>)
        MINTPRESS_FUZZ_KIND(kFloatArray, FloatArray, std::vector<float>)
        MINTPRESS_FUZZ_KIND(kBoolArray, BoolArray, std::vector<bool>)
        MINTPRESS_FUZZ_KIND(kDateTimeArray, DateTimeArray, std::vector<std::string>)
        MINTPRESS_FUZZ_KIND(kVector2Array, Vector2Array, std::vector<Vector2>)
        MINTPRESS_FUZZ_KIND(kVector3Array, Vector3Array, std::vector<Vector3>)
        MINTPRESS_FUZZ_KIND(kVector4Array, Vector4Array, std::vector<Vector4>)
        MINTPRESS_FUZZ_KIND(kColorArray, ColorArray, std::vector<Color>)
        MINTPRESS_FUZZ_KIND(kIntArray2D, IntArray2D, std::vector<std::string>)
        MINTPRESS_FUZZ_KIND(kStringArray2D, StringArray2D, std::vector<std::string>)
        MINTPRESS_FUZZ_KIND(kFloatArray2D, FloatArray2D, std::vector<std::string>)
        MINTPRESS_FUZZ_KIND(kBoolArray2D, BoolArray2D, std::vector<std::string>)
    }
#undef MINTPRESS_FUZZ_KIND
}

// The kind whose prefix starts a stored row name ("int$money"), or nothing.
inline bool KindOfRow(std::string_view rowName, vaultkeep::KeyEx& kind, std::string_view& key) {
    const size_t dollar = rowName.find('$');
    if (dollar == std::string_view::npos)
        return false;
    for (int32_t k = 0; k < vaultkeep::KEY_EX_COUNT; ++k) {
        if (vaultkeep::GetKeyExtension(static_cast<vaultkeep::KeyEx>(k)) ==
            rowName.substr(0, dollar)) {
            kind = static_cast<vaultkeep::KeyEx>(k);
            key = rowName.substr(dollar + 1);
            return true;
        }
    }
    return false;
}

}  // namespace fuzz
