#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "app/GameApp.h"

namespace app {

struct SimCommandOptions {
    double minutes = 60;
    std::string bot = "greedy";
    unsigned seed = 1;
    int fps = 60;
    std::string csv, svg;
};

// The `mintpress sim` command line: its options and the run that prints the summary.
void AddSimOptions(CLI::App& command, SimCommandOptions& options);
int RunSimCommand(const SimCommandOptions& options, AppOptions app);

}  // namespace app
