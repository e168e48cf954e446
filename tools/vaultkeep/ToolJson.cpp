#include "ToolJson.h"

#include <stdexcept>

#include "engine/JsonInput.h"
#include "engine/Text.h"

namespace vaultkeep::tool {

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any value of the store (a table of vectors is three levels), shallow enough
// that no text can exhaust the stack.
constexpr int MAX_DEPTH = 64;

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

class Parser {
  public:
    explicit Parser(std::string_view text) : text(text) {}

    Json Document() {
        Json value = Value(0);
        // In 1 2 the value ends after the 1, and the 2 fails here instead of being silently
        // dropped.
        SkipSpace();
        if (pos != text.size())
            Fail("unexpected text after the value");
        return value;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) {
        throw std::invalid_argument(what + " at byte " + std::to_string(pos));
    }

    void SkipSpace() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    // Skips white space even when it returns false, so pos then rests on the next token or at the
    // end of the text.
    bool Consume(char c) {
        SkipSpace();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    Json Value(int depth) {
        // The outermost value has depth 0, so by this check a value inside 64 containers passes
        // and one inside 65 is refused.
        if (depth > MAX_DEPTH)
            Fail("nested too deeply");
        SkipSpace();
        if (pos >= text.size())
            Fail("unexpected end of text");
        const char c = text[pos];
        if (c == '{')
            return Object(depth);
        if (c == '[')
            return Array(depth);
        if (c == '"')
            return String();
        // Numbers and words as nlohmann reads them, with its integer and float types.
        size_t end = pos;
        // Only a rough cut: in 12,3 the run stops at the comma and yields 12. Whether the run is
        // valid is left to nlohmann, which throws its own parse error for one such as nul.
        while (end < text.size() && std::string_view("+-.0123456789eEtruefalsn").find(text[end]) !=
                                        std::string_view::npos)
            ++end;
        if (end == pos)
            Fail("unexpected character");
        Json scalar = Json::parse(text.substr(pos, end - pos));
        pos = end;
        return scalar;
    }

    Json Object(int depth) {
        Json object = Json::object();
        ++pos;
        if (Consume('}'))
            return object;
        do {
            SkipSpace();
            if (pos >= text.size() || text[pos] != '"')
                Fail("expected a member name");
            std::string name = String();
            if (!Consume(':'))
                Fail("expected ':'");
            // A repeated name overwrites the earlier value but keeps its place:
            // {"a":1,"b":2,"a":3} gives a as 3, then b as 2.
            object[name] = Value(depth + 1);
        } while (Consume(','));
        if (!Consume('}'))
            Fail("expected ',' or '}'");
        return object;
    }

    Json Array(int depth) {
        Json array = Json::array();
        ++pos;
        if (Consume(']'))
            return array;
        do
            array.push_back(Value(depth + 1));
        while (Consume(','));
        if (!Consume(']'))
            Fail("expected ',' or ']'");
        return array;
    }

    // Starts on the opening quote and leaves pos just after the closing one.
    std::string String() {
        std::string out;
        ++pos;
        while (true) {
            if (pos >= text.size())
                Fail("unterminated string");
            const auto b = static_cast<unsigned char>(text[pos]);
            if (b == '"') {
                ++pos;
                return out;
            }
            if (b < 0x20)
                Fail("control character in a string");
            if (b == '\\') {
                Escape(out);
                continue;
            }
            char32_t cp = 0;
            const size_t length = engine::DecodeUtf8(text, pos, cp);
            if (length == 0)
                Fail("invalid UTF-8");
            out.append(text.substr(pos, length));
            pos += length;
        }
    }

    void Escape(std::string& out) {
        if (++pos >= text.size())
            Fail("unterminated string");
        if (engine::ReadJsonEscape(text, pos, out))
            return;
        const bool unicode = text[pos++] == 'u';
        if (!unicode)
            Fail("bad escape");
        Fail(pos + 4 > text.size() ? "incomplete \\u escape" : "bad \\u escape");
    }

    std::string_view text;
    size_t pos = 0;
};

void AppendString(std::string& out, std::string_view value) {
    out += '"';
    for (size_t i = 0; i < value.size();) {
        const auto b = static_cast<unsigned char>(value[i]);
        if (b < 0x80) {
            engine::AppendJsonAscii(out, b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t length = engine::DecodeUtf8(value, i, cp);
        if (length == 0) {
            // An undecodable byte becomes U+FFFD and only that byte is skipped, so a valid
            // character right after it is kept.
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (IsSurrogate(cp)) {
            // Written raw, a surrogate would make the output invalid UTF-8; the escape is plain
            // ASCII.
            engine::AppendJsonUnitEscape(out, cp);
            i += length;
        } else {
            out.append(value.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

void AppendJson(std::string& out, const Json& value) {
    // dump() would throw on a string with invalid UTF-8 or a surrogate, so strings and member
    // names avoid it at every level.
    if (value.is_string()) {
        AppendString(out, value.get_ref<const std::string&>());
    } else if (value.is_array()) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ',';
            AppendJson(out, value[i]);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            AppendString(out, name);
            out += ':';
            AppendJson(out, member);
        }
        out += '}';
    } else {
        out += value.dump();
    }
}

}  // namespace

Json ParseJsonText(std::string_view text) {
    // The reader below recurses, so the one depth limit of every JSON input applies first.
    if (engine::JsonInput::FindTooDeep(text))
        throw std::invalid_argument("nested too deep");
    return Parser(text).Document();
}

std::string JsonText(const Json& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

// Unlike AppendString, adds no quotes and passes control characters through, so the newline that
// ends a LineBuffer line survives. The result can outgrow the reserved size, since one bad byte
// turns into three.
std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = engine::DecodeUtf8(text, i, cp);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (IsSurrogate(cp))
            engine::AppendJsonUnitEscape(out, cp);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace vaultkeep::tool
