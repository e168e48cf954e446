#include "ToolValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "ToolJson.h"
#include "engine/CharConv.h"
#include "vaultkeep/DateTimeText.h"
#include "vaultkeep/Vaultkeep.h"

namespace vaultkeep::tool {

namespace {

using Json = nlohmann::ordered_json;

// ---- values to JSON

Json FloatValue(float value) {
    // JSON has no infinity or NaN, so these become null. Read for a float refuses null, so such a
    // value can be printed but not set again from its printed text.
    if (!std::isfinite(value))
        return nullptr;
    // to_chars gives the shortest text that reads back as the same float, about 15 characters at
    // the longest, so the buffer has room for the terminator, which to_chars does not write and
    // strtod needs. Widening directly would print 0.1f as 0.10000000149011612; going through the
    // text "0.1" prints 0.1.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    // The double nearest the shortest float text prints as that text.
    return std::strtod(buffer, nullptr);
}

Json ToJson(int32_t v) {
    return v;
}
Json ToJson(float v) {
    return FloatValue(v);
}
Json ToJson(bool v) {
    return v;
}
Json ToJson(const std::string& v) {
    return v;
}
Json ToJson(DateTime v) {
    return DateTimeToText(v);
}
Json ToJson(Vector2 v) {
    return Json{{"x", FloatValue(v.x)}, {"y", FloatValue(v.y)}};
}
Json ToJson(Vector3 v) {
    return Json{{"x", FloatValue(v.x)}, {"y", FloatValue(v.y)}, {"z", FloatValue(v.z)}};
}
Json ToJson(Vector4 v) {
    return Json{{"x", FloatValue(v.x)},
                {"y", FloatValue(v.y)},
                {"z", FloatValue(v.z)},
                {"w", FloatValue(v.w)}};
}
Json ToJson(Color v) {
    return Json{{"r", FloatValue(v.r)},
                {"g", FloatValue(v.g)},
                {"b", FloatValue(v.b)},
                {"a", FloatValue(v.a)}};
}

// The scalar overloads must stand above this template: argument-dependent lookup finds nothing for
// built-in types such as int32_t, so only overloads already declared here are seen.
template <typename T>
Json ToJson(const std::vector<T>& values) {
    // A default Json is null; starting from an array makes an empty vector print as [].
    Json out = Json::array();
    for (const T& v : values)
        out.push_back(ToJson(v));
    return out;
}

template <typename T>
Json ToJson(const Array2D<T>& table) {
    // One inner array per row: a table without rows prints as [], one with two rows and no columns
    // as [[],[]].
    Json out = Json::array();
    for (int32_t r = 0; r < table.Rows(); ++r) {
        Json row = Json::array();
        for (int32_t c = 0; c < table.Columns(); ++c)
            row.push_back(ToJson(T(table.At(r, c))));
        out.push_back(std::move(row));
    }
    return out;
}

// ---- JSON to values

[[noreturn]] void Fail(const std::string& where, const std::string& expected) {
    // The place is left out for a top-level value, whose `where` is empty. Inside containers it
    // reads like a path, as in "expected a number at [1].y" for the second element of a Vector2
    // array.
    throw ValueError("expected " + expected + (where.empty() ? "" : " at " + where));
}

void Read(const Json& j, const std::string& where, int32_t& out) {
    // True for signed and unsigned integers but not for floating-point numbers, so 1.0 is refused
    // even though it is whole.
    if (!j.is_number_integer())
        Fail(where, "an integer");
    // An unsigned value is compared as unsigned: 18446744073709551615 read as int64_t would turn
    // into -1 and pass. So 2147483648 is refused, while -2147483648, the lowest int32_t, is
    // accepted.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(INT32_MAX)
                               : (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX))
        Fail(where, "an integer in the 32-bit range");
    out = j.get<int32_t>();
}

void Read(const Json& j, const std::string& where, float& out) {
    if (!j.is_number())
        Fail(where, "a number");
    // Integers are welcome here too: 3 reads as 3.0.
    const double d = j.get<double>();
    // The largest float prints as 3.4028235e38, a little above its exact value: only what
    // would round to infinity (from halfway to 2^128 on) is out of range.
    constexpr double ROUNDS_TO_INFINITY = 0x1.ffffffp127;
    if (std::fabs(d) >= ROUNDS_TO_INFINITY)
        Fail(where, "a number in the float range");
    // Values between the largest float and the limit above are pulled back to the largest float,
    // because converting a double outside the float range is undefined. So 3.4028235e38 gives the
    // largest float, while 3.4028236e38 has already been refused.
    const double largest = std::numeric_limits<float>::max();
    out = static_cast<float>(std::clamp(d, -largest, largest));
}

void Read(const Json& j, const std::string& where, bool& out) {
    if (!j.is_boolean())
        Fail(where, "true or false");
    out = j.get<bool>();
}

void Read(const Json& j, const std::string& where, std::string& out) {
    if (!j.is_string())
        Fail(where, "a string");
    out = j.get<std::string>();
}

void Read(const Json& j, const std::string& where, DateTime& out) {
    // The text is parsed only if the value is a string; a wrong type and a malformed date give the
    // same message.
    if (!j.is_string() || !DateTimeFromText(j.get<std::string>(), out))
        Fail(where, "a date-time string \"MM/dd/yyyy HH:mm:ss\"");
}

// Fills the named float fields from an object that must have exactly these members, in any order.
// Fields are written one by one, so a failure can leave earlier ones changed; callers must drop
// the value when this throws, as SetParsed does with its local.
void ReadMembers(const Json& j, const std::string& where,
                 std::initializer_list<std::pair<const char*, float*>> members) {
    std::string names;
    for (auto& [name, field] : members)
        names += std::string(names.empty() ? "" : ",") + name;
    // The count rules out extra members and the lookup below rules out wrong names: for a Vector2,
    // {"x":1,"z":2} has the right count but fails on y.
    if (!j.is_object() || j.size() != members.size())
        Fail(where, "an object with the members " + names);
    for (auto& [name, field] : members) {
        auto it = j.find(name);
        if (it == j.end())
            Fail(where, "an object with the members " + names);
        Read(*it, where + "." + name, *field);
    }
}

void Read(const Json& j, const std::string& where, Vector2& v) {
    ReadMembers(j, where, {{"x", &v.x}, {"y", &v.y}});
}
void Read(const Json& j, const std::string& where, Vector3& v) {
    ReadMembers(j, where, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
}
void Read(const Json& j, const std::string& where, Vector4& v) {
    ReadMembers(j, where, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}});
}
void Read(const Json& j, const std::string& where, Color& v) {
    ReadMembers(j, where, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
}

template <typename T>
void Read(const Json& j, const std::string& where, std::vector<T>& out) {
    if (!j.is_array())
        Fail(where, "an array");
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        // Each element is read into a local because Read needs a T&, and std::vector<bool> has no
        // real reference to an element.
        T value{};
        Read(j[i], where + "[" + std::to_string(i) + "]", value);
        out.push_back(std::move(value));
    }
}

template <typename T>
void Read(const Json& j, const std::string& where, Array2D<T>& out) {
    if (!j.is_array())
        Fail(where, "an array of rows");
    // The first row sets the width that the others must match: [[1,2],[3]] fails at [1] with "a
    // row of 2 cells". If the first element is not an array, the width is 0 for now and the loop
    // reports it at [0]. An empty array gives a table of no rows and no columns.
    const size_t columns = j.empty() || !j[0].is_array() ? 0 : j[0].size();
    out = Array2D<T>(static_cast<int32_t>(j.size()), static_cast<int32_t>(columns));
    for (size_t r = 0; r < j.size(); ++r) {
        const std::string row = where + "[" + std::to_string(r) + "]";
        if (!j[r].is_array())
            Fail(row, "a row array");
        if (j[r].size() != columns)
            Fail(row, "a row of " + std::to_string(columns) + " cells");
        for (size_t c = 0; c < columns; ++c) {
            T value{};
            Read(j[r][c], row + "[" + std::to_string(c) + "]", value);
            out.At(static_cast<int32_t>(r), static_cast<int32_t>(c)) = value;
        }
    }
}

// Turns the parser's different exceptions into ValueError, the one type Set catches. They need
// separate handlers because nlohmann's exceptions do not derive from std::invalid_argument.
Json Parse(const std::string& text) {
    try {
        return ParseJsonText(text);
    } catch (const std::invalid_argument&) {
        throw ValueError("not JSON text");
    } catch (const Json::parse_error&) {
        throw ValueError("not JSON text");
    } catch (const Json::out_of_range&) {
        throw ValueError("a number is out of range");
    }
}

// T must be named by the caller, since it picks the Read overload and cannot be deduced from the
// setter. If Parse or Read throws, `set` is not called.
template <typename T, typename Setter>
void SetParsed(const std::string& text, Setter set) {
    T value{};
    Read(Parse(text), "", value);
    set(value);
}

std::string Dump(const Json& j) {
    return JsonText(j);
}

}  // namespace

std::optional<KeyEx> ParseKind(std::string_view prefix) {
    // Asks for each kind's extension in turn, so the names are not repeated here. This relies on
    // the kinds being numbered from 0 to KEY_EX_COUNT - 1 without gaps. The match is exact, and an
    // unknown prefix gives nullopt.
    for (int32_t k = 0; k < KEY_EX_COUNT; ++k)
        if (GetKeyExtension(static_cast<KeyEx>(k)) == prefix)
            return static_cast<KeyEx>(k);
    return std::nullopt;
}

std::string KindList() {
    std::string list;
    for (int32_t k = 0; k < KEY_EX_COUNT; ++k) {
        if (k)
            list += ", ";
        list += GetKeyExtension(static_cast<KeyEx>(k));
    }
    return list;
}

std::string GetAsJson(KeyEx kind, const std::string& key) {
    using V = Vaultkeep;
    switch (kind) {
        case KeyEx::kInt:
            return Dump(ToJson(V::GetInt(key)));
        case KeyEx::kString:
            return Dump(ToJson(V::GetString(key)));
        case KeyEx::kFloat:
            return Dump(ToJson(V::GetFloat(key)));
        case KeyEx::kBool:
            return Dump(ToJson(V::GetBool(key)));
        case KeyEx::kDateTime:
            return Dump(ToJson(V::GetDateTime(key)));
        case KeyEx::kVector2:
            return Dump(ToJson(V::GetVector2(key)));
        case KeyEx::kVector3:
            return Dump(ToJson(V::GetVector3(key)));
        case KeyEx::kVector4:
            return Dump(ToJson(V::GetVector4(key)));
        case KeyEx::kColor:
            return Dump(ToJson(V::GetColor(key)));
        case KeyEx::kIntArray:
            return Dump(ToJson(V::GetIntArray(key)));
        case KeyEx::kStringArray:
            return Dump(ToJson(V::GetStringArray(key)));
        case KeyEx::kFloatArray:
            return Dump(ToJson(V::GetFloatArray(key)));
        // Built by hand rather than by the vector template; each `b` is a plain bool copy, stored
        // as JSON true or false.
        case KeyEx::kBoolArray: {
            const std::vector<bool> values = V::GetBoolArray(key);
            Json out = Json::array();
            for (bool b : values)
                out.push_back(b);
            return Dump(out);
        }
        case KeyEx::kDateTimeArray:
            return Dump(ToJson(V::GetDateTimeArray(key)));
        case KeyEx::kVector2Array:
            return Dump(ToJson(V::GetVector2Array(key)));
        case KeyEx::kVector3Array:
            return Dump(ToJson(V::GetVector3Array(key)));
        case KeyEx::kVector4Array:
            return Dump(ToJson(V::GetVector4Array(key)));
        case KeyEx::kColorArray:
            return Dump(ToJson(V::GetColorArray(key)));
        case KeyEx::kIntArray2D:
            return Dump(ToJson(V::GetIntArray2D(key)));
        case KeyEx::kStringArray2D:
            return Dump(ToJson(V::GetStringArray2D(key)));
        case KeyEx::kFloatArray2D:
            return Dump(ToJson(V::GetFloatArray2D(key)));
        case KeyEx::kBoolArray2D:
            return Dump(ToJson(V::GetBoolArray2D(key)));
    }
    // Reached only by a KeyEx without a case above. A new kind needs a case here and in
    // SetFromText.
    throw ValueError("unknown kind");
}

void SetFromText(KeyEx kind, const std::string& key, const std::string& text, bool strAsJson) {
    using V = Vaultkeep;
    // Binds the key to a two-argument setter, giving the one-argument callable SetParsed expects.
    // The key is held by reference, which is enough because SetParsed calls it before returning.
    auto at = [&key](auto setter) { return [&key, setter](const auto& v) { setter(key, v); }; };
    switch (kind) {
        case KeyEx::kString:
            if (strAsJson)
                return SetParsed<std::string>(
                    text, [&key](const std::string& v) { V::SetString(key, v); });
            // Plain text is stored without parsing, so 42 or a lone quote is a valid str value;
            // with strAsJson the same 42 is refused, since it is a JSON number and not a string.
            return V::SetString(key, text);
        case KeyEx::kInt:
            return SetParsed<int32_t>(text, at(V::SetInt));
        case KeyEx::kFloat:
            return SetParsed<float>(text, at(V::SetFloat));
        case KeyEx::kBool:
            return SetParsed<bool>(text, at(V::SetBool));
        case KeyEx::kDateTime:
            return SetParsed<DateTime>(text, at(V::SetDateTime));
        case KeyEx::kVector2:
            return SetParsed<Vector2>(text, at(V::SetVector2));
        case KeyEx::kVector3:
            return SetParsed<Vector3>(text, at(V::SetVector3));
        case KeyEx::kVector4:
            return SetParsed<Vector4>(text, at(V::SetVector4));
        case KeyEx::kColor:
            return SetParsed<Color>(text, at(V::SetColor));
        case KeyEx::kIntArray:
            return SetParsed<std::vector<int32_t>>(text, at(V::SetIntArray));
        case KeyEx::kStringArray:
            return SetParsed<std::vector<std::string>>(text, at(V::SetStringArray));
        case KeyEx::kFloatArray:
            return SetParsed<std::vector<float>>(text, at(V::SetFloatArray));
        case KeyEx::kBoolArray:
            return SetParsed<std::vector<bool>>(text, at(V::SetBoolArray));
        case KeyEx::kDateTimeArray:
            return SetParsed<std::vector<DateTime>>(text, at(V::SetDateTimeArray));
        case KeyEx::kVector2Array:
            return SetParsed<std::vector<Vector2>>(text, at(V::SetVector2Array));
        case KeyEx::kVector3Array:
            return SetParsed<std::vector<Vector3>>(text, at(V::SetVector3Array));
        case KeyEx::kVector4Array:
            return SetParsed<std::vector<Vector4>>(text, at(V::SetVector4Array));
        case KeyEx::kColorArray:
            return SetParsed<std::vector<Color>>(text, at(V::SetColorArray));
        case KeyEx::kIntArray2D:
            return SetParsed<Array2D<int32_t>>(text, at(V::SetIntArray2D));
        case KeyEx::kStringArray2D:
            return SetParsed<Array2D<std::string>>(text, at(V::SetStringArray2D));
        case KeyEx::kFloatArray2D:
            return SetParsed<Array2D<float>>(text, at(V::SetFloatArray2D));
        case KeyEx::kBoolArray2D:
            return SetParsed<Array2D<bool>>(text, at(V::SetBoolArray2D));
    }
    throw ValueError("unknown kind");
}

}  // namespace vaultkeep::tool
