#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Conversions between UTF-8 and 16-bit code units. The encoder is lossless for any
// sequence of code units: an unpaired surrogate becomes its own three-byte form
// (generalised UTF-8), while valid text stays plain UTF-8.
std::string ToUtf8(std::u16string_view units);
// Decodes generalised UTF-8; invalid bytes become U+FFFD.
std::u16string FromUtf8(std::string_view bytes);
// Decodes generalised UTF-8; nullopt on any malformed byte sequence.
std::optional<std::u16string> TryFromUtf8(std::string_view bytes);

// Appends one code point, or a lone surrogate, in its (generalised) UTF-8 form.
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the sequence at bytes[i], surrogates included; its length, 0 when malformed.
size_t DecodeUtf8(std::string_view bytes, size_t i, char32_t& codePoint);

// True when every surrogate is part of a pair.
bool IsWellFormedUtf16(std::u16string_view units);

// Inside a JSON string: one code unit as its "\u00e9" escape (lower-case hex); one ASCII
// byte as it stands there (the short escapes, "\u00XX" for other control characters,
// else the byte itself).
void AppendJsonUnitEscape(std::string& out, unsigned unit);
void AppendJsonAscii(std::string& out, unsigned char byte);
// Reads the JSON escape whose letter is at text[pos] (just after its backslash): appends what
// it stands for to `out` and moves `pos` past it. A "\u" escape of a high surrogate followed
// by the escape of a low one is one code point; any other surrogate keeps its three-byte
// form. False, with `pos` and `out` unchanged, when it is not an escape.
bool ReadJsonEscape(std::string_view text, size_t& pos, std::string& out);

}  // namespace engine
