#include "app/sim/SimCommand.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>

#include "app/sim/Simulator.h"

namespace app {

void AddSimOptions(CLI::App& command, SimCommandOptions& o) {
    command.add_option("--minutes", o.minutes, "Simulated minutes to play")
        ->required()
        ->check(CLI::Range(0.0, 100000.0));
    command
        .add_option("--bot", o.bot,
                    "greedy: buys the cheapest affordable upgrade and takes the offered "
                    "rewarded ads; tapper: greedy plus taps; idle: never buys (default greedy)")
        ->check(CLI::IsMember({"greedy", "tapper", "idle"}));
    command.add_option("--seed", o.seed, "Seed of the bot's timing jitter (default 1)");
    command.add_option("--fps", o.fps, "Frames per simulated second (default 60)")
        ->check(CLI::Range(1, 1000));
    command.add_option("--csv", o.csv, "Write the per-minute timeline as CSV");
    command.add_option("--svg", o.svg, "Write the money and income curves as an SVG chart");
    command.footer(
        "Without --data-dir the run uses a fresh temporary data folder and removes it after, "
        "so no player's save is touched.");
}

int RunSimCommand(const SimCommandOptions& o, AppOptions appOptions) {
    SimOptions options;
    options.minutes = o.minutes;
    options.bot = *ParseBotKind(o.bot);
    options.seed = o.seed;
    options.fps = o.fps;
    options.app = std::move(appOptions);
    Simulator simulator(options);
    const SimSummary summary = simulator.Run(::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    std::cout << FormatSummary(summary, options);
    try {
        if (!o.csv.empty())
            WriteTimelineCsv(simulator.timeline(), o.csv);
        if (!o.svg.empty())
            WriteTimelineSvg(simulator.timeline(), o.svg,
                             "mintpress: " + std::string(BotKindName(options.bot)) + " bot, " +
                                 std::to_string(static_cast<int>(o.minutes)) + " minutes");
    } catch (const std::runtime_error& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
