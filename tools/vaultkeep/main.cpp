#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "VaultkeepTool.h"

namespace {

std::filesystem::path ExecutablePath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0, ec) : self;
}

}  // namespace

// Errors a user can cause are caught and reported; anything else is a fault that should stop
// loudly.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    using namespace vaultkeep::tool;
    CLI::App app{"Reads, checks, edits, exports and imports the save store of a data folder."};
    app.fallthrough();
    app.require_subcommand(1);

    ToolOptions options;
    std::string dataDir, productFile;
    app.add_option("--data-dir", dataDir, "the data folder (holds prefs.sqlite3 and Saves/)")
        ->required();
    app.add_option("--product", productFile,
                   "the account configuration (default: config/product.json)");

    std::string kind, key, value, file, recordsFile;
    std::vector<std::string> keys;
    bool backup = false;

    auto* dump = app.add_subcommand("dump", "print the bank rows as the store loads them");
    auto* get = app.add_subcommand("get", "print a value as its JSON text");
    get->add_option("KIND", kind, "kind prefix: int, str, flo, boo, dat, ve3, inta2d, ...")
        ->required();
    get->add_option("KEY", key)->required();
    auto* set = app.add_subcommand("set", "set a value and save");
    set->add_option("KIND", kind, "kind prefix")->required();
    set->add_option("KEY", key)->required();
    set->add_option("VALUE", value, "the text itself for str, else the value's JSON text")
        ->required();
    auto* remove = app.add_subcommand("delete", "delete every kind under a key and save");
    remove->add_option("KEY", key)->required();
    auto* exportFile = app.add_subcommand("export", "write a save file of the listed keys");
    exportFile->add_option("FILE", file)->required();
    exportFile->add_option("KEY", keys)->required();
    exportFile->add_flag("--backup", backup, "write its backup too");
    auto* importFile = app.add_subcommand("import", "load a save file into the bank and save");
    importFile->add_option("FILE", file)->required();
    importFile->add_flag("--backup", backup, "fall back on the backup");
    auto* records = app.add_subcommand("records", "print the raw preference records");
    records->add_option("--import", recordsFile, "write raw records from FILE (- for stdin)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? EXIT_OK : EXIT_USAGE;
    }
    options.dataDir = dataDir;
    options.productFile = productFile;
    options.executable = ExecutablePath(argv[0]);

    const bool importsRecords = !recordsFile.empty();
    const bool writes = set->parsed() || remove->parsed() || exportFile->parsed() ||
                        importFile->parsed() || importsRecords;
    const bool needsKeys = !records->parsed();

    VaultkeepTool tool(std::cout, std::cerr);
    if (!tool.Open(options, writes, needsKeys))
        return EXIT_FAILED;
    if (dump->parsed())
        return tool.Dump();
    if (get->parsed())
        return tool.Get(kind, key);
    if (set->parsed())
        return tool.Set(kind, key, value);
    if (remove->parsed())
        return tool.Delete(key);
    if (exportFile->parsed())
        return tool.Export(file, keys, backup);
    if (importFile->parsed())
        return tool.Import(file, backup);
    return importsRecords ? tool.ImportRecords(recordsFile) : tool.Records();
}
