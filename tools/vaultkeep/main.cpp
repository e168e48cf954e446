/*
 * Turns a command line into one call on a VaultkeepTool and returns that call's result as the exit
 * status. The parser fills local variables, from which the program works out how the command
 * touches the data folder and whether it needs the scramble keys. Open gets both answers and must
 * succeed before the chosen command runs. Results go to standard output and messages to a wrapped
 * standard error, so output can be piped on its own.
 */
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "PrintableStream.h"
#include "VaultkeepTool.h"
#include "commandline/CommandLineError.h"
#include "engine/Application.h"

namespace {

// Asks the kernel for the running program's real path, because argv[0] may be a bare name found
// through PATH. Where /proc cannot be read, argv[0] is resolved against the current folder. The
// path serves to find the product file beside the program.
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
    PrintableStream err(std::cerr);
    CLI::App app{"Reads, checks, edits, exports and imports the save store of a data folder."};
    // Lets a subcommand pass on options it does not know, so --data-dir and --product can also
    // stand after the command's name.
    app.fallthrough();
    app.footer(
        "Exit status:\n"
        "  0   done\n"
        "  1   failed: no such value, a damaged stored image, a file that cannot be read or\n"
        "      written, a key name the store keeps for itself (the message says which)\n"
        "  2   a bad command line, kind or value\n"
        "  75  the data folder is in use by a running game: set, delete, import and\n"
        "      records --import write nothing while it runs (the game keeps its saves in\n"
        "      memory and would undo them; the tool waits a second for a game that is\n"
        "      quitting); dump, get, records and export still work\n"
        "Key names: a name that holds the store's separators, or ends with \"_sys\" (the\n"
        "check row of the name without it: Money_sys is Money's), is refused by every\n"
        "writing command, and so is a save file or records --import image holding one.\n"
        "import prints its result code and exits with it:\n"
        "  0 loaded (the file, or else its backup)   1 no such file, or a refused name\n"
        "  2 the file fails its checks               3 no good file and no backup\n"
        "  4 no good file and the backup fails too   5 the stored image is damaged, nothing\n"
        "                                              imported\n"
        "Save files live in the data folder's Saves/ subfolder: export and import take a FILE\n"
        "name there (slot1.sav is <data-dir>/Saves/slot1.sav, its backup slot1.bak beside it).\n"
        "A stored image that fails its checks cannot be loaded, and the game starts over;\n"
        "before its first save over it, it keeps the damaged image's records in the data\n"
        "folder as damaged-image-<UTC time>.json (the newest 5) and says so on standard\n"
        "error. damaged lists them; damaged FILE shows the rows that can still be read\n"
        "(set them again with set), and records --import FILE puts the records back.\n"
        "The preference store is <data-dir>/prefs.sqlite3. Without --data-dir the tool works\n"
        "on the game's own data folder and says so on standard error.");
    // Requires exactly one subcommand. The chain of tests at the end relies on this: one test
    // matches, and what is left over must be records.
    app.require_subcommand(1);

    ToolOptions options;
    std::string dataDir, productFile;
    const std::string gameFolder = engine::Application::DefaultDataFolder().string();
    auto* dataDirOption = app.add_option(
        "--data-dir", dataDir,
        "the data folder, which holds prefs.sqlite3 and Saves/ (default: the game's own, "
        "$XDG_DATA_HOME/mintpress or ~/.local/share/mintpress, here " +
            gameFolder + ")");
    app.add_option("--product", productFile,
                   "the account configuration with the store's scramble keys (default: "
                   "config/product.json here, else beside the program)");

    // Several subcommands bind the same variables. That works because only one of them is parsed
    // in a run, so no two write to the same variable.
    std::string kind, key, value, file, recordsFile;
    std::vector<std::string> keys;
    bool backup = false;

    auto* dump = app.add_subcommand("dump", "print the bank rows as the store loads them");
    auto* get = app.add_subcommand("get", "print a value as its JSON text");
    get->add_option("KIND", kind, "kind prefix: int, str, flo, boo, dat, ve3, inta2d, ...")
        ->required();
    get->add_option("KEY", key,
                    "the key; an absent one prints the kind's default and says \"absent\" on "
                    "standard error")
        ->required();
    auto* set = app.add_subcommand("set", "set a value and save");
    set->add_option("KIND", kind, "kind prefix: int, str, flo, boo, dat, ve3, inta2d, ...")
        ->required();
    set->add_option("KEY", key, "the key to set")->required();
    set->add_option("VALUE", value, "the text itself for str, else the value's JSON text")
        ->required();
    bool strAsJson = false;
    set->add_flag("--json", strAsJson,
                  "VALUE is JSON text for str too, as get prints it (\\u escapes and all)");
    auto* remove = app.add_subcommand("delete", "delete every kind under a key and save");
    remove->add_option("KEY", key, "the key whose values are deleted")->required();
    auto* exportFile =
        app.add_subcommand("export", "write a save file of the listed keys into Saves/");
    exportFile->add_option("FILE", file, "the save file's name in <data-dir>/Saves/")->required();
    exportFile->add_option("KEY", keys, "the keys whose values the file holds")->required();
    exportFile->add_flag("--backup", backup, "write its backup too");
    auto* importFile = app.add_subcommand(
        "import", "load a save file from Saves/ into the bank and save; prints its result code");
    importFile->add_option("FILE", file, "the save file's name in <data-dir>/Saves/")->required();
    importFile->add_flag("--backup", backup, "fall back on the backup");
    auto* damaged = app.add_subcommand(
        "damaged",
        "list the records kept from damaged stored images, or show what one of them holds");
    std::string damagedFile;
    // Not required: with no FILE the string stays empty, and that is how the dispatch below
    // chooses listing over showing.
    damaged->add_option("FILE", damagedFile,
                        "a kept file (damaged-image-<UTC time>.json in the data folder): prints "
                        "its problems and the rows that could be read from it");
    auto* records = app.add_subcommand("records", "print the raw preference records");
    records->add_option("--import", recordsFile, "write raw records from FILE (- for stdin)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser reports a request for help as an exception too, with code 0. Then app.exit
        // prints the help to standard output and the run counts as a success.
        if (e.get_exit_code() == 0)  // --help
            return app.exit(e, std::cout, err) == 0 ? EXIT_OK : EXIT_USAGE;
        err << "vaultkeep: " << commandline::DescribeCommandLineError(app, e)
            << "\nRun with --help for more information.\n";
        // All parse errors end with 2, whatever code the library gives them, so they cannot be
        // mistaken for the tool's other statuses.
        return EXIT_USAGE;
    }
    // Counts the uses of the option instead of testing for an empty string. With --data-dir "" the
    // count is 1, so the empty name reaches Open and is refused there, and the game's own folder
    // is not used by accident.
    if (dataDirOption->count() == 0) {
        dataDir = gameFolder;
        err << "vaultkeep: data folder " << gameFolder
            << " (the game's; --data-dir names another)\n";
    }
    options.dataDir = dataDir;
    options.productFile = productFile;
    options.executable = ExecutablePath(argv[0]);

    // The records command both reads and writes, and a file name after --import is what tells the
    // two apart.
    const bool importsRecords = !recordsFile.empty();
    const bool writesStore =
        set->parsed() || remove->parsed() || importFile->parsed() || importsRecords;
    // The strongest access wins. Anything that changes the store asks for the lock and the
    // transaction, export asks only to write files, and the rest must leave the folder as it is. A
    // new writing command has to be added to writesStore, or it would run without the lock.
    const Access access = writesStore            ? Access::WriteStore
                          : exportFile->parsed() ? Access::WriteFiles
                                                 : Access::Read;
    // False for records --import as well, but its WriteStore access still makes Open try to load
    // the keys, and go on if it cannot.
    const bool needsKeys = !records->parsed();

    // Built before Open so that its log sink already catches what opening the store logs. It lives
    // until main returns, and the folder lock with it.
    VaultkeepTool tool(std::cout, err);
    if (const int opened = tool.Open(options, access, needsKeys); opened != EXIT_OK)
        return opened;
    if (dump->parsed())
        return tool.Dump();
    if (get->parsed())
        return tool.Get(kind, key);
    if (set->parsed())
        return tool.Set(kind, key, value, strAsJson);
    if (remove->parsed())
        return tool.Delete(key);
    if (exportFile->parsed())
        return tool.Export(file, keys, backup);
    if (importFile->parsed())
        return tool.Import(file, backup);
    if (damaged->parsed())
        return damagedFile.empty() ? tool.ListDamaged() : tool.ShowDamaged(damagedFile);
    // Only records can be left here, as each other subcommand has returned above.
    return importsRecords ? tool.ImportRecords(recordsFile) : tool.Records();
}
