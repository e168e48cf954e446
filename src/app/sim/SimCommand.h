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
    std::string groupBy;  // sim merge: "length", "bot" or "length,bot"

    // Players of a players file's segments instead of a named bot.
    std::string players;                // the file; default config/players.json
    std::vector<std::string> segments;  // default: every segment of the file
    double days = 7;
    std::vector<std::string> milestones;  // the designer's own: "printers>=20", ...
    std::vector<std::string> sweeps;      // "FIELD=V1,V2,..."
    bool grid = false;
    std::vector<std::string> sensitivity;  // fields; none given: every numeric field
    std::string by = "10%";

    CLI::App* merge = nullptr;
    CLI::Option* sensitivityOption = nullptr;
};

// The `mintpress sim` command line: one run with its summary, a sweep over seeds, economy
// files, field values or a sensitivity move in separate processes with its report, the
// commands of such a sweep for other machines, and `sim merge` of their result files.
void AddSimOptions(CLI::App& command, SimCommandOptions& options);
int RunSimCommand(const SimCommandOptions& options, AppOptions app, Platform platform);

}  // namespace app
