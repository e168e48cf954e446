/*
 * Checks the bracket depth of raw JSON text in one pass with a counter instead of recursion, so
 * the check uses the same stack however deep the text is.
 */
#include "engine/JsonInput.h"

namespace engine {

std::optional<size_t> JsonInput::FindTooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // With a limit of 2, "[[[" returns 2, the offset of the third bracket.
                if (++depth > limit)
                    return i;
                break;
            case ']':
            case '}':
                // A stray closer ends the parse there; never let it pay for later openers.
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

std::string JsonInput::TooDeepMessage() {
    return "nested deeper than " + std::to_string(MAX_DEPTH) + " levels of arrays and objects";
}

}  // namespace engine
