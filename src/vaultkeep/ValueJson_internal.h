#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vaultkeep/ValueTypes.h"

namespace vaultkeep::detail {

// The JSON text of stored values: no whitespace, members in declaration order, floats in
// their shortest round-trip form, non-ASCII text written as UTF-8. A lone surrogate (kept
// in strings as its three-byte form) is written as a \u escape and read back the same.
// The reader accepts any valid JSON of the expected shape, with whitespace and members in
// any order; unknown members are skipped.
class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text(text) {}

    bool Consume(char c);
    bool AtEnd();
    bool ReadString(std::string& out);
    bool ReadNumberToken(std::string_view& token);
    bool ReadWord(std::string_view& word);
    bool SkipValue(int depth = 0);

    template <typename Element>
    bool ReadArray(Element&& element) {
        if (!Consume('['))
            return false;
        if (Consume(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (Consume(','));
        return Consume(']');
    }

    template <typename Member>
    bool ReadObject(Member&& member) {
        if (!Consume('{'))
            return false;
        if (Consume('}'))
            return true;
        do {
            std::string name;
            if (!ReadString(name) || !Consume(':') || !member(name))
                return false;
        } while (Consume(','));
        return Consume('}');
    }

    // True when the next token is the literal null, which is then consumed.
    bool ConsumeNull();

  private:
    void SkipSpace();

    std::string_view text;
    size_t pos = 0;
};

template <typename T>
struct JsonCodec;

template <>
struct JsonCodec<int32_t> {
    static void Write(std::string& out, int32_t value);
    static bool Read(JsonReader& in, int32_t& value);
};
template <>
struct JsonCodec<float> {
    static void Write(std::string& out, float value);
    static bool Read(JsonReader& in, float& value);
};
template <>
struct JsonCodec<bool> {
    static void Write(std::string& out, bool value);
    static bool Read(JsonReader& in, bool& value);
};
// Strings inside a value's JSON text write the separators' mark "¦" as \u00a6; texts written
// before that hold it as it is, and both read the same.
template <>
struct JsonCodec<std::string> {
    static void Write(std::string& out, std::string_view value);
    static bool Read(JsonReader& in, std::string& value);
};
template <>
struct JsonCodec<Vector2> {
    static void Write(std::string& out, const Vector2& value);
    static bool Read(JsonReader& in, Vector2& value);
};
template <>
struct JsonCodec<Vector3> {
    static void Write(std::string& out, const Vector3& value);
    static bool Read(JsonReader& in, Vector3& value);
};
template <>
struct JsonCodec<Vector4> {
    static void Write(std::string& out, const Vector4& value);
    static bool Read(JsonReader& in, Vector4& value);
};
template <>
struct JsonCodec<Color> {
    static void Write(std::string& out, const Color& value);
    static bool Read(JsonReader& in, Color& value);
};

template <typename T>
struct JsonCodec<std::vector<T>> {
    static void Write(std::string& out, const std::vector<T>& values) {
        out += '[';
        bool first = true;
        for (const T& value : values) {
            if (!first)
                out += ',';
            first = false;
            JsonCodec<T>::Write(out, value);
        }
        out += ']';
    }
    static bool Read(JsonReader& in, std::vector<T>& values) {
        values.clear();
        if (in.ConsumeNull())
            return true;
        return in.ReadArray([&] {
            T value{};
            if (!JsonCodec<T>::Read(in, value))
                return false;
            values.push_back(std::move(value));
            return true;
        });
    }
};

// GenericValueBox: the value wrapped as {"data":...}, appended to `out`.
template <typename T>
void AppendWJson(std::string& out, const T& value) {
    out += "{\"data\":";
    JsonCodec<T>::Write(out, value);
    out += '}';
}
template <typename T>
std::string SerializeWJson(const T& value) {
    std::string out;
    AppendWJson(out, value);
    return out;
}

// False when the text is not a box holding a value of the type; a box without "data"
// holds the type's default.
template <typename T>
bool DeserializeWJson(std::string_view text, T& value) {
    JsonReader in(text);
    value = T{};
    bool ok = in.ReadObject([&](const std::string& name) {
        return name == "data" ? JsonCodec<T>::Read(in, value) : in.SkipValue();
    });
    return ok && in.AtEnd();
}

// "NaN", "Infinity" and "-Infinity", the words a float may be written as; nothing for any
// other word.
std::optional<float> NonFiniteFloat(std::string_view word);

// A string of the bank text itself, whose row texts hold the value separator as it is.
void WriteBankTextString(std::string& out, std::string_view value);

// Well-formed (generalised) UTF-8: bytes that are not UTF-8 become U+FFFD. Every text the
// store keeps passes through this first, so the digests it writes match what it reads back.
std::string CleanText(std::string_view text);

}  // namespace vaultkeep::detail
