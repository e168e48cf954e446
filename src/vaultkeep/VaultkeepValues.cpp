/*
 * Turns typed values into bank rows and back. The public setters and getters are thin shells,
 * mostly stamped out by two macros, over the templates SetTypeX and GetTypeX, and the Kind table
 * tells those how a type is stored and what stands for an absent or an unreadable value. A setter
 * writes the key, a separator and the value's JSON as one row and the MD5 of that text as a
 * second. A getter compares the two, splits the text and parses the JSON. Both load the stored
 * image first if that has not happened yet.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "vaultkeep/DateTimeText.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/ValueLayout_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/VaultkeepPersistence_internal.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep {

using namespace detail;

namespace {

// For types that are written to JSON as they are. Absent() answers for a missing key when the
// caller gives no default; Empty() answers for a value that is present but cannot be used.
template <typename V>
struct Plain {
    using Value = V;
    using Stored = V;
    // Returns the argument itself, not a copy, so the result must not outlive the value passed in.
    static const Stored& ToStored(const Value& value) { return value; }
    static std::optional<Value> FromStored(Stored&& stored) { return std::move(stored); }
    static Value Absent() { return Value{}; }
    static Value Empty() { return Value{}; }
};

// Dates are stored as text, so reading one back can fail even when the JSON around it is sound.
struct DateTimeKind {
    using Value = DateTime;
    using Stored = std::string;
    static Stored ToStored(const Value& value) { return DateTimeToText(value); }
    static std::optional<Value> FromStored(Stored&& stored) {
        DateTime time;
        if (!DateTimeFromText(stored, time))
            return std::nullopt;
        return time;
    }
    static Value Absent() { return MIN_DATE_TIME; }
    static Value Empty() { return MIN_DATE_TIME; }
};

struct DateTimeArrayKind {
    using Value = std::vector<DateTime>;
    using Stored = std::vector<std::string>;
    static Stored ToStored(const Value& value) {
        Stored texts;
        texts.reserve(value.size());
        for (DateTime time : value)
            texts.push_back(DateTimeToText(time));
        return texts;
    }
    // One unreadable entry fails the whole array, so the caller gets the empty array rather than a
    // partly filled one.
    static std::optional<Value> FromStored(Stored&& stored) {
        Value times(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            if (!DateTimeFromText(stored[i], times[i]))
                return std::nullopt;
        return times;
    }
    static Value Absent() { return {}; }
    static Value Empty() { return {}; }
};

// A table is flattened by ToArrayFrom2D into a plain list of strings, whatever its cell type, and
// rebuilt from that list on reading.
template <typename Cell>
struct Table2DKind {
    using Value = Array2D<Cell>;
    using Stored = std::vector<std::string>;
    static Stored ToStored(const Value& value) { return ToArrayFrom2D(value); }
    static std::optional<Value> FromStored(Stored&& stored) { return To2DFromArray<Cell>(stored); }
    static Value Absent() { return {}; }
    static Value Empty() { return {}; }
};

// Declared without a body, so using a KeyEx that has no specialization below fails to compile.
template <KeyEx K>
struct Kind;
template <>
struct Kind<KeyEx::kInt> : Plain<int32_t> {};
template <>
struct Kind<KeyEx::kString> : Plain<std::string> {};
template <>
struct Kind<KeyEx::kFloat> : Plain<float> {};
template <>
struct Kind<KeyEx::kBool> : Plain<bool> {};
template <>
struct Kind<KeyEx::kDateTime> : DateTimeKind {};
template <>
struct Kind<KeyEx::kVector2> : Plain<Vector2> {};
template <>
struct Kind<KeyEx::kVector3> : Plain<Vector3> {};
template <>
struct Kind<KeyEx::kVector4> : Plain<Vector4> {};
// The two fallbacks differ: an absent colour is opaque black, an unreadable one fully transparent.
// Both functions hide those inherited from Plain.
template <>
struct Kind<KeyEx::kColor> : Plain<Color> {
    static Color Absent() { return {0, 0, 0, 1}; }
    static Color Empty() { return {0, 0, 0, 0}; }
};
template <>
struct Kind<KeyEx::kIntArray> : Plain<std::vector<int32_t>> {};
template <>
struct Kind<KeyEx::kStringArray> : Plain<std::vector<std::string>> {};
template <>
struct Kind<KeyEx::kFloatArray> : Plain<std::vector<float>> {};
template <>
struct Kind<KeyEx::kBoolArray> : Plain<std::vector<bool>> {};
template <>
struct Kind<KeyEx::kDateTimeArray> : DateTimeArrayKind {};
template <>
struct Kind<KeyEx::kVector2Array> : Plain<std::vector<Vector2>> {};
template <>
struct Kind<KeyEx::kVector3Array> : Plain<std::vector<Vector3>> {};
template <>
struct Kind<KeyEx::kVector4Array> : Plain<std::vector<Vector4>> {};
template <>
struct Kind<KeyEx::kColorArray> : Plain<std::vector<Color>> {
    // Replaces only the answer for an absent key, three transparent colours; an unreadable array
    // still gives Plain's empty one.
    static std::vector<Color> Absent() { return std::vector<Color>(3, Color{0, 0, 0, 0}); }
};
template <>
struct Kind<KeyEx::kIntArray2D> : Table2DKind<int32_t> {};
template <>
struct Kind<KeyEx::kStringArray2D> : Table2DKind<std::string> {};
template <>
struct Kind<KeyEx::kFloatArray2D> : Table2DKind<float> {};
template <>
struct Kind<KeyEx::kBoolArray2D> : Table2DKind<bool> {};

template <KeyEx K>
using ValueOf = typename Kind<K>::Value;

// The row's text, or null; the caller stands in its default.
const std::string* GetBankKey(std::string_view name) {
    LoadHook();
    return Bank().Text(name);
}

// The load must come before the write: a first load replaces the whole bank and would drop a row
// set ahead of it.
void SetBankKey(std::string_view name, std::string_view text) {
    LoadHook();
    Bank().Set(name, text);
}

// A separator inside a key name would split its row, or the whole image, in the wrong place.
bool KeyNameRefused(const std::string& key) {
    for (std::string_view separator : {VALUE_SEPARATOR, DIGEST_SEPARATOR}) {
        if (key.find(separator) != std::string::npos) {
            engine::Log::Error("<Vaultkeep Error>: the key name \"" + key + "\" holds \"" +
                               std::string(separator) + "\", which the store keeps for itself; " +
                               "nothing was set");
            return true;
        }
    }
    return false;
}

// The digest is taken over the whole text, key name included, so a change to either the key or the
// value breaks the match. A refused key name leaves both rows as they were.
template <KeyEx K>
void SetTypeX(std::string_view keyname, const ValueOf<K>& content) {
    const std::string key = CheckedKeyName(keyname);
    if (KeyNameRefused(key))
        return;
    // The bank copies both texts into the storage its rows already hold.
    std::string text;
    // Room for a short value, so small types usually need no second allocation.
    text.reserve(key.size() + VALUE_SEPARATOR.size() + 32);
    text += key;
    text += VALUE_SEPARATOR;
    AppendWJson(text, Kind<K>::ToStored(content));
    const Md5Text digest = Md5Hex(text);
    std::string name = RowName(K, key);
    SetBankKey(name, text);
    // The name is moved from here, so the value row has to be written first.
    SetBankKey(CheckRowName(std::move(name)), View(digest));
}

// Fails in two ways, both as nullopt: the JSON does not fit the stored form, or the kind cannot
// turn that form into its value.
template <KeyEx K>
std::optional<ValueOf<K>> ParseStored(std::string_view json) {
    typename Kind<K>::Stored stored;
    if (!DeserializeWJson(json, stored))
        return std::nullopt;
    return Kind<K>::FromStored(std::move(stored));
}

// The body of every getter. A present value whose digest does not match, or whose text
// cannot be read, gives the type's empty value rather than the caller's default.
template <KeyEx K>
ValueOf<K> GetTypeX(std::string_view keyname, const ValueOf<K>& defaultValue) {
    const std::string key = CheckedKeyName(keyname);
    // Needed even when the key exists, because the default's JSON doubles as the mark of a missing
    // row below.
    const std::string defaultText = SerializeWJson(Kind<K>::ToStored(defaultValue));
    const std::string name = RowName(K, key);
    const std::string* stored = GetBankKey(name);
    const std::string* check = GetBankKey(CheckRowName(name));
    const std::string& value = stored ? *stored : defaultText;
    // A missing row took the default's JSON as its value, so equality shows absence: GetInt with
    // default 5 and no row compares "5" with "5" and returns 5. The default is parsed back from
    // its JSON, so the caller gets it as a stored value would read. Rows written by SetTypeX start
    // with the key and separator.
    if (value == defaultText)
        return ParseStored<K>(defaultText).value_or(Kind<K>::Empty());

    const std::string corrupted = key + " entry is corrupted";
    // Without a check row the digest is compared with the default's JSON, which does not match, so
    // a value row on its own counts as corrupt.
    if (View(Md5Hex(value)) != (check ? *check : defaultText)) {
        ThrowCorruptFileWarning(corrupted, 0);
        return Kind<K>::Empty();
    }
    const size_t split = value.find(VALUE_SEPARATOR);
    // True when the separator occurs exactly once. The second search starts past the whole first
    // separator, not one character on.
    const bool twoParts =
        split != std::string::npos &&
        value.find(VALUE_SEPARATOR, split + VALUE_SEPARATOR.size()) == std::string::npos;
    // Only a warning: the digest matched, so reading goes on and the value can still be returned.
    if (!twoParts)
        ThrowCorruptFileWarning(corrupted, 0);
    // With no separator there is no value part to parse.
    if (split == std::string::npos)
        return Kind<K>::Empty();
    const std::string_view firstPart = std::string_view(value).substr(0, split);
    if (firstPart != key)
        ThrowCorruptFileWarning(corrupted, 0);

    // A row of this key reads everything after its own separator, so a value that holds
    // the separator still reads back; a row copied from another key reads its second part.
    const std::string_view text = value;
    const bool ownRow =
        text.starts_with(key) && text.substr(key.size()).starts_with(VALUE_SEPARATOR);
    // Take a text of key, "a" and "b" joined by separators. Under its own key it reads as "a",
    // separator, "b"; in a row copied from another key it reads as "a" alone. When no second
    // separator follows, find gives npos and substr keeps the rest.
    std::string_view json = text.substr(split + VALUE_SEPARATOR.size());
    json = ownRow ? text.substr(key.size() + VALUE_SEPARATOR.size())
                  : json.substr(0, json.find(VALUE_SEPARATOR));
    std::optional<ValueOf<K>> parsed = ParseStored<K>(json);
    // The digest matched but the JSON does not fit this type, which also ends in the type's empty
    // value, not the caller's default.
    if (!parsed) {
        ThrowCorruptFileWarning(corrupted, 0);
        return Kind<K>::Empty();
    }
    return std::move(*parsed);
}

template <KeyEx K>
ValueOf<K> GetTypeX(std::string_view keyname) {
    return GetTypeX<K>(keyname, Kind<K>::Absent());
}

}  // namespace

// ---- setters and getters

#define VAULTKEEP_KIND(Suffix, K)                                                                 \
    void Vaultkeep::Set##Suffix(std::string_view keyname, const ValueOf<K>& content) {            \
        SetTypeX<K>(keyname, content);                                                            \
    }                                                                                             \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname) {                                 \
        return GetTypeX<K>(keyname);                                                              \
    }                                                                                             \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname, const ValueOf<K>& defaultValue) { \
        return GetTypeX<K>(keyname, defaultValue);                                                \
    }
// The same three methods, with the value and the default passed by value. The macro chosen for a
// type must match its declarations in the class, or the definitions do not compile.
#define VAULTKEEP_SMALL_KIND(Suffix, K)                                                    \
    void Vaultkeep::Set##Suffix(std::string_view keyname, ValueOf<K> content) {            \
        SetTypeX<K>(keyname, content);                                                     \
    }                                                                                      \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname) {                          \
        return GetTypeX<K>(keyname);                                                       \
    }                                                                                      \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname, ValueOf<K> defaultValue) { \
        return GetTypeX<K>(keyname, defaultValue);                                         \
    }

// Each line defines one setter and two getters. A new type needs a Kind specialization above as
// well as its line here. Strings are written out by hand below because their public signatures use
// string_view while the kind's value is std::string.
VAULTKEEP_SMALL_KIND(Int, KeyEx::kInt)
VAULTKEEP_SMALL_KIND(Float, KeyEx::kFloat)
VAULTKEEP_SMALL_KIND(Bool, KeyEx::kBool)
VAULTKEEP_SMALL_KIND(DateTime, KeyEx::kDateTime)
VAULTKEEP_SMALL_KIND(Vector2, KeyEx::kVector2)
VAULTKEEP_SMALL_KIND(Vector3, KeyEx::kVector3)
VAULTKEEP_SMALL_KIND(Vector4, KeyEx::kVector4)
VAULTKEEP_SMALL_KIND(Color, KeyEx::kColor)
VAULTKEEP_KIND(IntArray, KeyEx::kIntArray)
VAULTKEEP_KIND(StringArray, KeyEx::kStringArray)
VAULTKEEP_KIND(FloatArray, KeyEx::kFloatArray)
VAULTKEEP_KIND(BoolArray, KeyEx::kBoolArray)
VAULTKEEP_KIND(DateTimeArray, KeyEx::kDateTimeArray)
VAULTKEEP_KIND(Vector2Array, KeyEx::kVector2Array)
VAULTKEEP_KIND(Vector3Array, KeyEx::kVector3Array)
VAULTKEEP_KIND(Vector4Array, KeyEx::kVector4Array)
VAULTKEEP_KIND(ColorArray, KeyEx::kColorArray)
VAULTKEEP_KIND(IntArray2D, KeyEx::kIntArray2D)
VAULTKEEP_KIND(StringArray2D, KeyEx::kStringArray2D)
VAULTKEEP_KIND(FloatArray2D, KeyEx::kFloatArray2D)
VAULTKEEP_KIND(BoolArray2D, KeyEx::kBoolArray2D)

#undef VAULTKEEP_KIND
#undef VAULTKEEP_SMALL_KIND

void Vaultkeep::SetString(std::string_view keyname, std::string_view content) {
    // The copy gives the template the std::string it takes by reference; it lives until the call
    // returns.
    SetTypeX<KeyEx::kString>(keyname, std::string(content));
}
std::string Vaultkeep::GetString(std::string_view keyname) {
    return GetTypeX<KeyEx::kString>(keyname);
}
std::string Vaultkeep::GetString(std::string_view keyname, std::string_view defaultValue) {
    // For an absent key the default returns as a new string, so the result does not depend on the
    // caller's buffer.
    return GetTypeX<KeyEx::kString>(keyname, std::string(defaultValue));
}

}  // namespace vaultkeep
