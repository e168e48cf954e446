#include "commandline/CommandLineError.h"

#include <optional>
#include <vector>

#include "engine/ClosestName.h"

namespace commandline {

namespace {

std::vector<const CLI::App*> ParsedSubcommands(const CLI::App& command) {
    return command.get_subcommands([](const CLI::App* sub) { return sub->parsed(); });
}

// The command the argument was given to, and the argument.
struct Unknown {
    const CLI::App* command = nullptr;
    std::string argument;
};

// Arguments are taken in order, so the first unknown lies in the outermost command that has
// any: one given before a subcommand stays with the command above it.
std::optional<Unknown> FirstUnknown(const CLI::App& command) {
    for (const auto& argument : command.remaining())
        if (argument != "--")
            return Unknown{&command, argument};
    for (const CLI::App* sub : ParsedSubcommands(command))
        if (auto found = FirstUnknown(*sub))
            return found;
    return std::nullopt;
}

std::vector<std::string> SubcommandNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* sub : command.get_subcommands({}))
        names.push_back(sub->get_name());
    return names;
}

// A subcommand that falls through hands the options it does not know to the command above,
// so an unknown option there may have been meant for it: its options are candidates too.
void AddOptionNames(const CLI::App& command, std::vector<std::string>& names) {
    for (const CLI::Option* option : command.get_options()) {
        for (const auto& name : option->get_lnames())
            names.push_back("--" + name);
        for (const auto& name : option->get_snames())
            names.push_back("-" + name);
    }
    for (const CLI::App* sub : ParsedSubcommands(command))
        if (sub->get_fallthrough())
            AddOptionNames(*sub, names);
}

std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    AddOptionNames(command, names);
    return names;
}

// "a, b or c" with conjunction "or".
std::string List(const std::vector<std::string>& names, const std::string& conjunction) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " " + conjunction + " " : ", ") + names[i];
    return out;
}

// " for 'run'" after an argument given to a subcommand.
std::string Where(const CLI::App& command) {
    return command.get_parent() ? " for '" + command.get_name() + "'" : "";
}

std::string DescribeUnknown(const Unknown& unknown) {
    const CLI::App& command = *unknown.command;
    if (unknown.argument.size() > 1 && unknown.argument[0] == '-') {
        const std::string name = unknown.argument.substr(0, unknown.argument.find('='));
        std::string text = "unknown option '" + name + "'" + Where(command);
        if (const auto hint = engine::ClosestName(name, OptionNames(command)))
            text += "; did you mean '" + *hint + "'?";
        return text;
    }
    const auto subcommands = SubcommandNames(command);
    if (subcommands.empty() || !ParsedSubcommands(command).empty())
        return "unexpected argument '" + unknown.argument + "'" + Where(command);
    std::string text = "unknown subcommand '" + unknown.argument + "'" + Where(command);
    if (const auto hint = engine::ClosestName(unknown.argument, subcommands))
        return text + "; did you mean '" + *hint + "'?";
    return text + "; the subcommands are " + List(subcommands, "and");
}

}  // namespace

std::string DescribeCommandLineError(const CLI::App& cli, const CLI::ParseError& error) {
    if (const auto unknown = FirstUnknown(cli))
        return DescribeUnknown(*unknown);
    const bool noSubcommand = !cli.get_subcommands({}).empty() && ParsedSubcommands(cli).empty();
    if (dynamic_cast<const CLI::RequiredError*>(&error) && noSubcommand)
        return "name a subcommand: " + List(SubcommandNames(cli), "or");
    return error.what();
}

}  // namespace commandline
