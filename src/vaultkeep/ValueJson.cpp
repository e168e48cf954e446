/*
 * Writes numbers, bools, strings, vectors and colours as JSON text and parses them back. Writers
 * append to the caller's string. Readers share one JsonReader, whose position moves on as each
 * token is taken, so members must be read in the order they stand in the text. Compound readers
 * pass a callback to ReadObject or ReadArray, and that callback has to consume exactly one value.
 * A false result ends the whole parse: neither the position nor a half-filled output is restored.
 */
#include "vaultkeep/ValueJson_internal.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/CharConv.h"
#include "engine/Text.h"

namespace vaultkeep::detail {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ASCII bytes a JSON string holds as they are.
constexpr auto PLAIN_ASCII = [] {
    // The table has 256 entries so that any unsigned char can index it. Entries from 0x80 up stay
    // false, which sends non-ASCII bytes to the slower checks in WriteJsonString.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

// How many bytes from p on a JSON string holds as they are and are ASCII.
size_t PlainAsciiPrefix(const char* p, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    // Whole blocks of 16 only, so the load never reads past p + n. The remaining 0 to 15 bytes go
    // through the table below, which must class bytes exactly as the vector compare does.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // A signed compare also catches every byte from 0x80 up.
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                         _mm_cmplt_epi8(v, space));
        // Bit k of the mask stands for byte k of the block, so the lowest set bit is the first
        // special byte: a quote at offset 5 gives mask 0x20 and a result of i + 5. The test for
        // zero is needed because __builtin_ctz(0) is undefined.
        if (const int mask = _mm_movemask_epi8(special))
            return i + __builtin_ctz(mask);
    }
#endif
    while (i < n && PLAIN_ASCII[static_cast<unsigned char>(p[i])])
        ++i;
    return i;
}

// JSON's number grammar; fills the token's extent.
bool ScanNumber(std::string_view text, size_t pos, size_t& end) {
    // Works on a local index and sets end only on success, so a failed scan leaves the caller's
    // position alone. What follows the number is not looked at; the caller finds out when it asks
    // for its next token.
    size_t i = pos;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    // A leading zero stands alone. For "012" the token is just "0", and the "1" left behind then
    // fails the caller's search for a comma or closing bracket.
    if (text[i] == '0')
        ++i;
    else
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i >= text.size() || !IsDigit(text[i]))
            return false;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    // Once an exponent or a decimal point has begun, at least one digit must follow: "1e" and "1."
    // fail outright instead of being cut back to "1".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= text.size() || !IsDigit(text[i]))
            return false;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    end = i;
    return true;
}

void WriteFloatMembers(std::string& out,
                       std::initializer_list<std::pair<const char*, float>> members) {
    // Member names go out without escaping, so they must be plain text with no quote or backslash.
    out += '{';
    bool first = true;
    for (auto& [name, value] : members) {
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
        JsonCodec<float>::Write(out, value);
    }
    out += '}';
}

bool ReadFloatMembers(JsonReader& in,
                      std::initializer_list<std::pair<const char*, float*>> members) {
    // Members may come in any order. A repeated name overwrites the earlier value, and a field
    // whose name is absent keeps what the caller put there, so callers must set their defaults
    // beforehand.
    return in.ReadObject([&](const std::string& name) {
        for (auto& [candidate, field] : members)
            if (name == candidate)
                return JsonCodec<float>::Read(in, *field);
        return in.SkipValue();
    });
}

}  // namespace

std::optional<float> NonFiniteFloat(std::string_view word) {
    // The match is exact, including case, and an empty word or a bare "-" gives nothing.
    if (word == "NaN")
        return std::nanf("");
    if (word == "Infinity")
        return INFINITY;
    if (word == "-Infinity")
        return -INFINITY;
    return std::nullopt;
}

void JsonReader::SkipSpace() {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
}

bool JsonReader::Consume(char c) {
    // Whitespace stays skipped even when the character does not match. That is harmless to a
    // caller trying another token, since each token reader skips whitespace first anyway.
    SkipSpace();
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool JsonReader::AtEnd() {
    SkipSpace();
    return pos == text.size();
}

bool JsonReader::ConsumeNull() {
    SkipSpace();
    // At the end of the text substr yields an empty view, which does not match, so no separate
    // length check is needed.
    if (text.substr(pos, 4) == "null") {
        pos += 4;
        return true;
    }
    return false;
}

bool JsonReader::ReadWord(std::string_view& word) {
    SkipSpace();
    // The minus sign counts as a word character so that "-Infinity" comes back as a single word.
    size_t end = pos;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') ||
                                 (text[end] >= 'A' && text[end] <= 'Z') || text[end] == '-'))
        ++end;
    if (end == pos)
        return false;
    word = text.substr(pos, end - pos);
    pos = end;
    return true;
}

bool JsonReader::ReadNumberToken(std::string_view& token) {
    SkipSpace();
    size_t end;
    // On failure the position stays at the start of the token. JsonCodec<float>::Read relies on
    // this: for "-Infinity" the scan gives up after the minus, and ReadWord can still take the
    // whole word.
    if (!ScanNumber(text, pos, end))
        return false;
    // The token is a view into the text being read, not a copy, so it is valid only as long as
    // that text is.
    token = text.substr(pos, end - pos);
    pos = end;
    return true;
}

bool JsonReader::ReadString(std::string& out) {
    if (!Consume('"'))
        return false;
    // Any earlier content is dropped once the opening quote is found. If the string later proves
    // broken, out holds the part decoded so far.
    out.clear();
    while (pos < text.size()) {
        // Copy the run of plain bytes in one go; most texts have no escapes at all.
        size_t run = pos;
        // Bytes from 0x80 up belong to the run and are copied unchecked. The cast keeps them from
        // comparing as negative chars and being mistaken for control characters.
        while (run < text.size() && text[run] != '"' && text[run] != '\\' &&
               static_cast<unsigned char>(text[run]) >= 0x20)
            ++run;
        out.append(text.data() + pos, run - pos);
        pos = run;
        if (pos >= text.size())
            return false;
        const char c = text[pos++];
        if (c == '"')
            return true;
        if (c != '\\' || pos >= text.size())
            return false;  // a raw control character
        // The position now stands just after the backslash, and the decoded character is appended
        // to out behind the run copied above.
        if (!engine::ReadJsonEscape(text, pos, out))
            return false;
    }
    return false;
}

bool JsonReader::SkipValue(int depth) {
    // Each array or object adds one to the depth, so a value inside 64 containers is still skipped
    // and one inside 65 is refused. This bounds the recursion, and with it the stack, on deeply
    // nested input.
    if (depth > 64)
        return false;
    SkipSpace();
    if (pos >= text.size())
        return false;
    const char c = text[pos];
    if (c == '"') {
        // The text is decoded and thrown away, so a skipped string has to pass the same checks as
        // one that is wanted.
        std::string ignored;
        return ReadString(ignored);
    }
    if (c == '[')
        return ReadArray([&] { return SkipValue(depth + 1); });
    if (c == '{')
        return ReadObject([&](const std::string&) { return SkipValue(depth + 1); });
    std::string_view token;
    if (c == '-' || IsDigit(c))
        return ReadNumberToken(token);
    return ReadWord(token) && (token == "true" || token == "false" || token == "null");
}

void JsonCodec<int32_t>::Write(std::string& out, int32_t value) {
    // The longest value, "-2147483648", has 11 characters, so the buffer always suffices. No
    // terminator is written, which is why the length comes from result.ptr.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool JsonCodec<int32_t>::Read(JsonReader& in, int32_t& value) {
    std::string_view token;
    if (!in.ReadNumberToken(token))
        return false;
    // The whole token must be used up. "1.5" and "1e3" are valid JSON numbers, but parsing stops
    // at the "." or "e" and the read fails; 2147483648 fails as out of range.
    auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

void JsonCodec<float>::Write(std::string& out, float value) {
    // JSON has no NaN or infinities; these words are what the reader takes back.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, result.ptr - buffer);
    out += digits;
    // Keeps a whole number recognisable as a float: 3 becomes "3.0", while "0.5" and "1e+20"
    // already carry a mark and stay as they are.
    if (digits.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

bool JsonCodec<float>::Read(JsonReader& in, float& value) {
    std::string_view token;
    // The number is tried first. Once a number token has been taken, a conversion failure such as
    // "1e99" is final and the word branch is not tried.
    if (in.ReadNumberToken(token)) {
        auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        return result.ec == std::errc() && result.ptr == token.data() + token.size();
    }
    if (!in.ReadWord(token))
        return false;
    const std::optional<float> word = NonFiniteFloat(token);
    if (word)
        value = *word;
    return word.has_value();
}

void JsonCodec<bool>::Write(std::string& out, bool value) {
    out += value ? "true" : "false";
}

bool JsonCodec<bool>::Read(JsonReader& in, bool& value) {
    std::string_view word;
    if (!in.ReadWord(word))
        return false;
    // Only the lower-case JSON literals pass, and value is left untouched on failure. The "True"
    // and "False" of table cells are handled by ParseCell instead.
    if (word != "true" && word != "false")
        return false;
    value = word == "true";
    return true;
}

namespace {

// U+00A6, the broken bar of every separator of the bank's texts ("<¦§¦>", "<¦%¦>").
bool IsSeparatorMark(std::string_view text, size_t i) {
    // The caller guarantees that i is inside the text. The second byte is checked for separately,
    // so a lone 0xC2 at the end is not taken for the mark.
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) == 0xA6;
}

// escapeMarks: the separators' mark is written as \u00a6, so that no text inside a value
// can ever read as a separator of the row or of the bank text around it.
void WriteJsonString(std::string& out, std::string_view value, bool escapeMarks) {
    // Alternates between copying a run that needs no change and handling the one unit that stopped
    // it. For a"b the run "a" is copied, the quote is escaped, and "b" forms the next run.
    out += '"';
    size_t i = 0;
    while (i < value.size()) {
        // Extend the run over everything that is written as it is: plain ASCII and
        // well-formed sequences that are not surrogates.
        size_t run = i;
        char32_t cp = 0;
        size_t len = 0;
        while (run < value.size()) {
            run += PlainAsciiPrefix(value.data() + run, value.size() - run);
            if (run >= value.size())
                break;
            const auto b = static_cast<unsigned char>(value[run]);
            // An ASCII byte that PlainAsciiPrefix stopped at is a quote, a backslash or a control
            // character, so it has to be escaped.
            if (b < 0x80)
                break;
            // Must come before the two-byte shortcut: the mark C2 A6 is itself a well-formed
            // two-byte sequence and would otherwise be copied unescaped.
            if (escapeMarks && IsSeparatorMark(value, run))
                break;
            // Two-byte sequences (Latin, the store's own separators) are checked inline.
            if (b >= 0xC2 && b <= 0xDF && run + 1 < value.size() &&
                (static_cast<unsigned char>(value[run + 1]) & 0xC0) == 0x80) {
                run += 2;
                continue;
            }
            // The results outlive the loop: len and cp tell the code below whether it stopped at a
            // malformed byte (len 0) or at a surrogate.
            len = engine::DecodeUtf8(value, run, cp);
            if (len == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                break;
            run += len;
        }
        out.append(value.data() + i, run - i);
        i = run;
        if (i >= value.size())
            break;
        // The order of these branches matters. len describes the current byte only if neither the
        // mark nor an ASCII byte ended the run, so those two cases are ruled out first.
        const auto b = static_cast<unsigned char>(value[i]);
        if (escapeMarks && IsSeparatorMark(value, i)) {
            engine::AppendJsonUnitEscape(out, 0xA6);
            i += 2;
        } else if (b < 0x80) {
            engine::AppendJsonAscii(out, b);
            ++i;
        } else if (len == 0) {
            // One replacement character, U+FFFD, is written per bad byte, and decoding resumes at
            // the very next byte, so valid text after a broken sequence is kept.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            engine::AppendJsonUnitEscape(out, cp);  // a lone surrogate
            i += len;
        }
    }
    out += '"';
}

}  // namespace

void JsonCodec<std::string>::Write(std::string& out, std::string_view value) {
    WriteJsonString(out, value, true);
}

void WriteBankTextString(std::string& out, std::string_view value) {
    WriteJsonString(out, value, false);
}

bool JsonCodec<std::string>::Read(JsonReader& in, std::string& value) {
    // A null reads as an empty string. The difference is lost, since writing that value again
    // gives "".
    if (in.ConsumeNull()) {
        value.clear();
        return true;
    }
    return in.ReadString(value);
}

void JsonCodec<Vector2>::Write(std::string& out, const Vector2& v) {
    WriteFloatMembers(out, {{"x", v.x}, {"y", v.y}});
}
bool JsonCodec<Vector2>::Read(JsonReader& in, Vector2& v) {
    // Fields missing from the text keep their present values, so v should hold its defaults before
    // the call, as DeserializeWJson arranges with T{}.
    return ReadFloatMembers(in, {{"x", &v.x}, {"y", &v.y}});
}

void JsonCodec<Vector3>::Write(std::string& out, const Vector3& v) {
    WriteFloatMembers(out, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}
bool JsonCodec<Vector3>::Read(JsonReader& in, Vector3& v) {
    return ReadFloatMembers(in, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
}

void JsonCodec<Vector4>::Write(std::string& out, const Vector4& v) {
    WriteFloatMembers(out, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}
bool JsonCodec<Vector4>::Read(JsonReader& in, Vector4& v) {
    return ReadFloatMembers(in, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}});
}

void JsonCodec<Color>::Write(std::string& out, const Color& c) {
    WriteFloatMembers(out, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
}
bool JsonCodec<Color>::Read(JsonReader& in, Color& c) {
    // Clears all four channels first, so a channel missing from the text reads as 0 whatever the
    // caller held. The vector readers have no such step.
    c = Color{0, 0, 0, 0};
    return ReadFloatMembers(in, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}});
}

std::string CleanText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    // Pure ASCII is already well-formed and is returned unchanged; the decoding and re-encoding
    // round trip is needed only once a byte from 0x80 up is present.
    if (i == text.size())
        return std::string(text);
    return engine::ToUtf8(engine::FromUtf8(text));
}

}  // namespace vaultkeep::detail
