/*
 * Converts text between UTF-8 bytes and 16-bit code units, and writes and reads JSON string
 * escapes. Both directions pass through a code point: DecodeSequence feeds AppendUnits, while
 * surrogate pairs are joined before AppendCodePointBytes. Surrogates are let through as ordinary
 * three-byte values, which keeps unpaired units intact. The functions share no state; decoding
 * reports malformed input by a length of 0, and each caller decides whether to stop or to
 * substitute.
 */
#include "engine/Text.h"

namespace engine {

namespace {

// High surrogates come first in a pair and low ones second; each range has 1024 values, thus 10
// bits apiece.
bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The lead byte carries the length and the top bits, and each following byte carries 6 more.
// U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29. Expects at most 0x10FFFF.
void AppendCodePointBytes(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUnits(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Taking off 0x10000 leaves 20 bits to split in two. U+1F600 becomes 0xF600, whose upper
        // part 0x3D gives D83D and lower part 0x200 gives DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one sequence at bytes[i]; returns its length, 0 when malformed.
size_t DecodeSequence(std::string_view bytes, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    size_t len;
    // The smallest code point that needs this length, used below to refuse overlong forms.
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // Continuation bytes (80 to BF) and F8 to FF cannot start a sequence.
        return 0;
    }
    if (i + len > bytes.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC. After a failure it may hold such a
        // partial value.
        cp = (cp << 6) | (b & 0x3F);
    }
    // C0 80 decodes to 0, below its minimum of 0x80, and F4 90 80 80 gives 0x110000; both are
    // refused. Surrogate values pass.
    if (cp < min || cp > 0x10FFFF)
        return 0;
    return len;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
    AppendCodePointBytes(out, codePoint);
}

size_t DecodeUtf8(std::string_view bytes, size_t i, char32_t& codePoint) {
    // The bounds check comes first because DecodeSequence reads bytes[i] unconditionally; an index
    // at the end gives 0, like malformed input.
    return i < bytes.size() ? DecodeSequence(bytes, i, codePoint) : 0;
}

std::string ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            AppendCodePointBytes(out, cp);
            // Steps over the low half, which would otherwise be written again as a lone surrogate.
            ++i;
        } else {
            AppendCodePointBytes(out, u);
        }
    }
    return out;
}

std::optional<std::u16string> TryFromUtf8(std::string_view bytes) {
    std::u16string out;
    // One unit per byte is enough room, since a sequence never yields more units than it has
    // bytes.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const size_t len = DecodeSequence(bytes, i, cp);
        if (len == 0)
            return std::nullopt;
        AppendUnits(out, cp);
        i += len;
    }
    return out;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const size_t len = DecodeSequence(bytes, i, cp);
        if (len == 0) {
            // One replacement per bad byte, then decoding resumes at the next byte. A cut-off E2
            // 82 gives two of them, while E2 41 gives one followed by the letter A.
            out += u'\uFFFD';
            ++i;
        } else {
            AppendUnits(out, cp);
            i += len;
        }
    }
    return out;
}

bool IsWellFormedUtf16(std::u16string_view units) {
    for (size_t i = 0; i < units.size(); ++i) {
        if (IsHigh(units[i])) {
            if (i + 1 >= units.size() || !IsLow(units[i + 1]))
                return false;
            // The low half is consumed with its high one, so a low surrogate met by the loop
            // itself is unpaired.
            ++i;
        } else if (IsLow(units[i])) {
            return false;
        }
    }
    return true;
}

void AppendJsonUnitEscape(std::string& out, unsigned unit) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\u";
    // Takes four bits at a time from the top: 0xE9 gives 0, 0, e, 9. Bits above the lowest 16 are
    // ignored, so larger code points must be split into surrogates first.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HEX[(unit >> shift) & 0xF];
}

void AppendJsonAscii(std::string& out, unsigned char byte) {
    switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20)
                AppendJsonUnitEscape(out, byte);
            else
                out += static_cast<char>(byte);
    }
}

namespace {

// The four hex digits of a "\u" escape at text[pos], either case; false when they are not.
bool ParseJsonHex4(std::string_view text, size_t pos, unsigned& unit) {
    if (pos + 4 > text.size())
        return false;
    unit = 0;
    for (size_t k = 0; k < 4; ++k) {
        const char c = text[pos + k];
        // Makes room for the next digit; "00e9" builds 0, 0, 0xE, 0xE9.
        unit <<= 4;
        if (c >= '0' && c <= '9')
            unit |= c - '0';
        else if (c >= 'a' && c <= 'f')
            unit |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            unit |= c - 'A' + 10;
        else
            return false;
    }
    return true;
}

}  // namespace

bool ReadJsonEscape(std::string_view text, size_t& pos, std::string& out) {
    if (pos >= text.size())
        return false;
    switch (text[pos]) {
        case '"':
        case '\\':
        case '/':
            out += text[pos];
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            unsigned unit;
            if (!ParseJsonHex4(text, pos + 1, unit))
                return false;
            unsigned low;
            // With the letter at pos, its digits end at pos + 4, a second escape starts at pos + 5
            // and that one's digits at pos + 7. The order of the tests matters: low has no value
            // until ParseJsonHex4 succeeds.
            if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(pos + 5, 2) == "\\u" &&
                ParseJsonHex4(text, pos + 7, low) && low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                pos += 11;
            } else {
                // A following escape that is no low surrogate is left unread for the next call.
                AppendUtf8(out, unit);
                pos += 5;
            }
            return true;
        }
        default:
            return false;
    }
    ++pos;
    return true;
}

}  // namespace engine
