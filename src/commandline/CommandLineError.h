#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace commandline {

// The message for a command line the parser refused. The first argument it did not know
// comes first, named, with the nearest subcommand or option of the command it was given
// to ("unknown subcommand 'plya'; did you mean 'play'?"), because the parser itself would
// report a requirement that the typo left unmet instead. Otherwise the parser's own
// message, except that a missing subcommand lists the subcommands.
std::string DescribeCommandLineError(const CLI::App& cli, const CLI::ParseError& error);

}  // namespace commandline
