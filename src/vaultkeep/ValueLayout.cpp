/*
 * Turns single table cells into text and back for the 2-D array templates, ToArrayFrom2D and
 * To2DFromArray. Parsing a cell has no way to report failure: text that does not fit the type
 * gives 0 or false.
 */
#include "vaultkeep/ValueLayout_internal.h"

#include <algorithm>
#include <cmath>

#include "engine/CharConv.h"

namespace vaultkeep::detail {

namespace {

std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    text = Trim(text);
    // from_chars does not accept a leading plus, so one is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

bool StringToBool(std::string_view text) {
    // No trimming takes place, so " true" is false, unlike numbers, which may have whitespace
    // around them.
    if (text.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != "true"[i])
            return false;
    }
    return true;
}

std::string CellText(int32_t value) {
    return std::to_string(value);
}

std::string CellText(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string CellText(bool value) {
    return value ? "True" : "False";
}

void ParseCell(std::string_view text, int32_t& value) {
    // The value is reset because from_chars may already have stored a prefix: "12abc" first yields
    // 12, then fails the full-length check and ends as 0.
    if (!ParseNumber(text, value))
        value = 0;
}

void ParseCell(std::string_view text, float& value) {
    const std::string_view trimmed = Trim(text);
    if (const std::optional<float> word = NonFiniteFloat(trimmed))
        value = *word;
    else if (!ParseNumber(trimmed, value))
        value = 0;
}

void ParseCell(std::string_view text, bool& value) {
    value = StringToBool(text);
}

}  // namespace vaultkeep::detail
