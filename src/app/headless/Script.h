#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace app {

// One command line of a script: the words after the first are its arguments.
struct ScriptLine {
    int number;  // 1-based line in the script
    std::string command;
    std::vector<std::string> args;
};

// The next command line of a script, read as far as it goes and no further, so that a
// driver on a pipe gets each answer before it sends the next line; blank lines and text
// after '#' are skipped. `number` counts the lines read so far. None at the end.
std::optional<ScriptLine> ReadScriptLine(std::istream& in, int& number);

// Splits a whole script into command lines.
std::vector<ScriptLine> ParseScript(std::istream& in);

// Strict number parsing for script arguments: the whole word must be the number.
std::optional<double> ParseNumber(const std::string& word);
std::optional<long long> ParseWholeNumber(const std::string& word);

}  // namespace app
