#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "app/GameApp.h"

namespace app {

struct SimCommandOptions {
    double minutes = 60;
    std::string bot = "greedy";
    unsigned seed = 1;
    int fps = 60;
    double sessionMinutes = 10;
    double fillRate = 1;
    std::string csv, svg, report, result, variant;
    std::string seeds;  // "A..B"
    int jobs = 1;
    std::vector<std::string> compare;
    bool printJobs = false;
    bool progress = false;
    std::vector<std::string> mergeFolders;

    CLI::App* merge = nullptr;
};

// The `mintpress sim` command line: one run with its summary, a sweep over seeds and
// economy files in separate processes with its report, the commands of such a sweep for
// other machines, and `sim merge` of their result files.
void AddSimOptions(CLI::App& command, SimCommandOptions& options);
int RunSimCommand(const SimCommandOptions& options, AppOptions app, Platform platform);

}  // namespace app
