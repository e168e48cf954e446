#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TemporaryPaths.h"

// Runs the built programs the way a user or a script does, and reads what they print.
namespace testrun {

// What a program printed: its exit status, its whole standard output and the JSON lines
// in it (parsed, and as printed).
struct ProgramOutput {
    int exitCode = -1;
    std::string text;
    std::vector<nlohmann::json> lines;
    std::vector<std::string> rawLines;
    std::vector<std::string> otherLines;  // lines that are not JSON

    std::vector<nlohmann::json> OfType(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (auto& line : lines)
            if (line["type"] == type)
                out.push_back(line);
        return out;
    }
};

inline ProgramOutput RunShell(const std::string& command) {
    ProgramOutput out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out.text);
    for (std::string line; std::getline(in, line);) {
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_discarded()) {
            out.otherLines.push_back(line);
        } else {
            out.lines.push_back(std::move(parsed));
            out.rawLines.push_back(line);
        }
    }
    return out;
}

// The built game run headless from the source folder, where it finds the shipped
// configuration. `stderrTo` is a shell redirection target: "&1" merges standard error
// into the output, a path keeps it apart, "/dev/null" drops it.
inline ProgramOutput RunHeadless(const std::filesystem::path& dataDir,
                                 const std::filesystem::path& scriptFile,
                                 const std::string& extraArgs = "",
                                 const std::string& stderrTo = "&1") {
    return RunShell(std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " + MINTPRESS_BIN +
                    " run --headless --data-dir " + dataDir.string() + " " + extraArgs +
                    " --script " + scriptFile.string() + " 2>" + stderrTo);
}

// A fresh folder for the running test; `tag` tells apart the folders one test needs.
inline std::filesystem::path FreshFolder(const std::string& area, const std::string& tag = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name() + tag;
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto dir = std::filesystem::temp_directory_path() /
               ("mintpress-" + area + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    testsupport::TemporaryPaths::RemoveAtExit(dir);
    return dir;
}

}  // namespace testrun
