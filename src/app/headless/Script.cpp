/*
 * Turns script text into command words and checked numbers. ParseScript repeats ReadScriptLine
 * until it reports the end, so both follow the same rules for comments and blank lines.
 */
#include "app/headless/Script.h"

#include <cmath>
#include <sstream>

#include "engine/CharConv.h"

namespace app {

std::optional<ScriptLine> ReadScriptLine(std::istream& in, int& number) {
    std::string text;
    while (std::getline(in, text)) {
        // Counted before the line is judged, so skipped lines still keep later numbers in step
        // with the script.
        ++number;
        // The cut can fall inside a word: `press A#1` becomes `press` with the argument "A".
        if (auto hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        ScriptLine line{number, {}, {}};
        if (!(words >> line.command))
            continue;
        for (std::string w; words >> w;)
            line.args.push_back(w);
        return line;
    }
    return std::nullopt;
}

std::vector<ScriptLine> ParseScript(std::istream& in) {
    std::vector<ScriptLine> lines;
    int number = 0;
    while (auto line = ReadScriptLine(in, number))
        lines.push_back(std::move(*line));
    return lines;
}

std::optional<double> ParseNumber(const std::string& word) {
    double value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // from_chars accepts "inf" and "nan", hence the finite check; "1.5s" fails because parsing
    // stops before the "s".
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseWholeNumber(const std::string& word) {
    long long value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace app
