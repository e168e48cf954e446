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

// Splits a script into command lines; blank lines and text after '#' are skipped.
std::vector<ScriptLine> ParseScript(std::istream& in);

// Strict number parsing for script arguments: the whole word must be the number.
std::optional<double> ParseNumber(const std::string& word);
std::optional<long long> ParseWholeNumber(const std::string& word);

}  // namespace app
