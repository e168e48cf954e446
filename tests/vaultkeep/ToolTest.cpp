/*
 * Drives the built command-line tool through a shell, as a user would, and checks its exit status,
 * its two output streams and the files it leaves. The fixture supplies a fresh folder with a
 * product file and a path for the data folder; Run builds the command line and Ok wraps it for
 * commands that must succeed. State passes between commands through the data folder on disk, so
 * the order of calls within a test matters. Some tests also use the engine or Vaultkeep in the
 * test process or a forked child, to play a running game or a second writer. Run captures output
 * in fixed file names, so two runs in one test must not overlap.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <thread>

#include "VaultkeepFixture.h"
#include "engine/DataFolderLock.h"
#include "engine/SqlitePrefsBackend.h"
#include "engine/Text.h"
#include "vaultkeep/PrefsRecordsJson.h"

namespace vaultkeep::testing {
namespace {

namespace fs = std::filesystem;

// Makes one shell word of any argument. Inside single quotes the shell treats every character
// literally except the single quote itself, so that one closes the quotes, adds an escaped quote
// and opens them again: it's becomes 'it'\''s'. An empty argument becomes '' and still reaches the
// tool as an argument, which the tests of empty file names need.
std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Reads the whole file in binary, so that the comparisons see the exact bytes the tool wrote. A
// file that cannot be opened yields an empty string, not an error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What one run of the tool left behind: its exit status, or -1 when there was none, and the full
// text of both output streams.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs the built tool in a folder of its own, over a data folder of its own.
class ToolTest : public ::testing::Test {
  protected:
    // The data folder is only named here, not created, so a test can see the tool create it or
    // complain that it is missing. The initialisers of data and product read folder, so folder has
    // to stay declared before them.
    ToolTest()
        : folder(FreshFolder("tool")), data(folder / "data"), product(folder / "product.json") {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a tool process can read it. The other tests that write small files
        // this way count on the same thing.
        std::ofstream(product) << R"({"vaultkeep":{"key1":48271,"key2":16807},"other":{}})";
    }
    ~ToolTest() override { fs::remove_all(folder); }

    // Not const, because the test of the default product file points it at a copy of the tool, and
    // Run starts whatever it names at that moment.
    fs::path tool = VAULTKEEP_TOOL;

    // Without `withDataDir` the tool takes the game's data folder, here `folder`/xdg/mintpress.
    Result Run(const std::vector<std::string>& args, bool withProduct = true,
               bool withDataDir = true) {
        std::string command = "cd ";
        // The redirections at the end use relative names and belong to the command after the &&,
        // so they take effect once the cd is done and the captures land in folder. It is also the
        // tool's working directory, which matters for the product file found by default.
        command += Quote(folder.string());
        // Set on every run, with or without --data-dir, so that the default data folder also stays
        // inside the test's folder and a test never touches the one of the user who runs it.
        command += " && XDG_DATA_HOME=" + Quote((folder / "xdg").string()) + " ";
        command += Quote(tool.string());
        if (withDataDir)
            command.append(" --data-dir ").append(Quote(data.string()));
        if (withProduct)
            command.append(" --product ").append(Quote(product.string()));
        // The two options go in front of the subcommand and its arguments. A test that passes
        // --product itself has to turn withProduct off, or the option would be given twice.
        for (const std::string& arg : args)
            command.append(" ").append(Quote(arg));
        command += " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        // WEXITSTATUS lies between 0 and 255, so -1 cannot be mistaken for a status the tool
        // returned.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder / "out.txt"),
                Slurp(folder / "err.txt")};
    }
    // For steps that must succeed. The check is an EXPECT, so a failure is reported with the
    // tool's error text and the test goes on with the result it got.
    Result Ok(const std::vector<std::string>& args) {
        Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return r;
    }
    // Puts raw records into the store through the tool's own import. The import has to exit with 0
    // even when the records make a damaged image, since the damage test sets up its damage this
    // way.
    void WriteRecords(const std::string& json) {
        std::ofstream(folder / "records.json") << json;
        Ok({"records", "--import", (folder / "records.json").string()});
    }

    fs::path folder, data, product;
};

TEST_F(ToolTest, SetThenGetPrintsTheValuesJsonText) {
    struct Case {
        const char* kind;
        const char* value;
        const char* printed;
    };
    // The inputs differ from the printed text where the tool normalises: a whole float gains ".0"
    // (2 prints as 2.0), and object members come out in a fixed order whatever order they were
    // given in. A str value is given as plain text and printed as a JSON string, while a dat value
    // is given with its JSON quotes already on.
    const Case cases[] = {
        {"int", "3", "3"},
        {"int", "-5", "-5"},
        {"flo", "0.1", "0.1"},
        {"flo", "2", "2.0"},
        {"flo", "3.4028235e+38", "3.4028235e+38"},  // the largest float, as get prints it
        {"boo", "true", "true"},
        {"str", "two words \"q\"", R"("two words \"q\"")"},
        {"dat", R"("01/02/2024 14:05:09")", R"("01/02/2024 14:05:09")"},
        {"ve3", R"({"z":3,"x":1,"y":2.5})", R"({"x":1.0,"y":2.5,"z":3.0})"},
        {"clr", R"({"r":1,"g":0.5,"b":0,"a":1})", R"({"r":1.0,"g":0.5,"b":0.0,"a":1.0})"},
        {"stra", R"(["a","b"])", R"(["a","b"])"},
        {"inta2d", "[[1,2],[3,4]]", "[[1,2],[3,4]]"},
        {"booa2d", "[[true],[false]]", "[[true],[false]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        // The "--" ends the options, so that the value -5 is taken as a value and not as an
        // option.
        Ok({"set", c.kind, "k", "--", c.value});
        EXPECT_EQ(Ok({"get", c.kind, "k"}).out, std::string(c.printed) + "\n");
    }
    // Nothing was stored under this name, so the output is the default of the kind clra: an array
    // of three colours with all their members zero.
    EXPECT_EQ(
        Ok({"get", "clra", "absent"}).out,
        "[{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0},{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0},"
        "{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0}]\n");
    EXPECT_TRUE(fs::is_regular_file(data / "prefs.sqlite3"));
}

TEST_F(ToolTest, DumpShowsHealthyRowsAndNamesWhatIsDamaged) {
    Ok({"set", "int", "a", "1"});
    // One stored value makes two rows: the value under kind$name, with the key name and a
    // separator in front of its JSON, and a check row under the same name with "_sys" added.
    EXPECT_EQ(
        Ok({"dump"}).out,
        "[{\"row\":0,\"name\":\"int$a\",\"text\":\"a<¦§¦>{\\\"data\\\":1}\"},\n"
        " {\"row\":1,\"name\":\"int$a_sys\",\"text\":\"b8e86b044ba80e1add12cdfa7130c9a9\"}]\n");

    auto records = nlohmann::json::parse(Ok({"records"}).out);
    for (auto& record : records) {
        // Picks out the long string records, whose value is an array of code units. A number
        // counts as size 1 in this JSON library and is passed over. Flipping the lowest bit turns,
        // say, 98 into 99, so the text keeps its length and only its content no longer fits its
        // digest.
        if (record["value"].size() > 50)
            record["value"][20] = record["value"][20].get<int>() ^ 1;
        // The readable copy of the value still holds the text from before the flip, so it is
        // dropped and the edited code units are all that is left to import.
        record.erase("valueText");
    }
    WriteRecords(records.dump());
    // Taken after the damage is in place: the refused commands below must leave exactly this
    // damaged image, neither repaired nor rewritten.
    const std::string before = Ok({"records"}).out;

    Result dump = Run({"dump"});
    EXPECT_EQ(dump.code, 1);
    EXPECT_EQ(dump.out, "");
    EXPECT_NE(dump.err.find("damaged image: chunk record 0 (rsv_line0): the digest of the bank "
                            "text does not match"),
              std::string::npos)
        << dump.err;

    // Writing commands leave a damaged image alone; reads say the load failed. An import
    // says so with a code of its own, beside the file's codes.
    EXPECT_EQ(Run({"set", "int", "b", "2"}).code, 1);
    EXPECT_EQ(Run({"delete", "a"}).code, 1);
    // No slot.sav exists here, yet the code is 5 and not 1 or 3: a damaged image is reported ahead
    // of a missing file, with or without --backup.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "slot.sav"},
          std::vector<std::string>{"import", "slot.sav", "--backup"}}) {
        Result imported = Run(args);
        EXPECT_EQ(imported.code, 5);
        EXPECT_EQ(imported.out, "5\n");
        EXPECT_NE(imported.err.find("the stored image is damaged"), std::string::npos)
            << imported.err;
    }
    EXPECT_EQ(Ok({"records"}).out, before);
    // A read of a damaged image still prints the default, 0 for an int, so output alone cannot
    // tell it from a stored 0. The exit status and the message do.
    Result get = Run({"get", "int", "a"});
    EXPECT_EQ(get.code, 1);
    EXPECT_EQ(get.out, "0\n");
    EXPECT_NE(get.err.find("<Hack_Error>: Registry was modified!"), std::string::npos);
}

TEST_F(ToolTest, ExportDeleteAndImport) {
    Ok({"set", "flo", "Money", "12.5"});
    Ok({"set", "int", "Level", "3"});
    // The file name is given with a capital and comes back in lower case. The printed path is that
    // of the file as written, and the backup beside it swaps the extension for .bak.
    EXPECT_EQ(Ok({"export", "Profile1.sav", "Money", "Level", "--backup"}).out,
              (data / "Saves" / "profile1.sav").string() + "\n");
    EXPECT_TRUE(fs::exists(data / "Saves" / "profile1.bak"));

    Ok({"delete", "Money"});
    EXPECT_EQ(Ok({"get", "flo", "Money"}).out, "0.0\n");
    Result imported = Ok({"import", "profile1.sav"});
    EXPECT_EQ(imported.out, "0\n");
    EXPECT_EQ(Ok({"get", "flo", "Money"}).out, "12.5\n");

    fs::remove(data / "Saves" / "profile1.sav");
    // The backup written above is still there, but without --backup the import does not turn to it
    // and reports a missing file.
    Result missing = Run({"import", "profile1.sav"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "1\n");
    Result fromBackup = Run({"import", "profile1.sav", "--backup"});
    EXPECT_EQ(fromBackup.code, 0);
    // Loading from the backup also puts the main file back in its place.
    EXPECT_TRUE(fs::exists(data / "Saves" / "profile1.sav"));
    EXPECT_EQ(Run({"import", "other.sav", "--backup"}).code, 3);
    // The key "nothing" is not stored. The export fails as a whole and leaves no empty file
    // behind.
    EXPECT_EQ(Run({"export", "x.sav", "nothing"}).code, 1);
    EXPECT_FALSE(fs::exists(data / "Saves" / "x.sav"));
    // From the Saves folder, ../x.sav would land directly in the data folder, which is where the
    // next line looks for it.
    EXPECT_EQ(Run({"export", "../x.sav", "Level"}).code, 1);
    EXPECT_FALSE(fs::exists(data / "x.sav"));
}

TEST_F(ToolTest, RawRecordsKeepEveryCodeUnit) {
    // 55296 is 0xD800 and 56320 is 0xDC00, halves of surrogate pairs standing alone. Such text has
    // no valid UTF-8 form, so it has to travel as code unit numbers. The other two names are given
    // as nameText to show that the import takes either form.
    WriteRecords(R"([{"name":[55296,65],"kind":"string","value":[56320]},
                     {"nameText":"FingerGuide","kind":"int","value":1},
                     {"nameText":"ratio","kind":"float","value":0.1}])");
    // An ordered parse keeps the members in the order the tool printed them, so that dump() can be
    // compared as text. The records come back sorted by code unit and not in import order: 70 for
    // F, then 114 for r, then 55296.
    const auto records = nlohmann::ordered_json::parse(Ok({"records"}).out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(
        records[0].dump(),
        R"({"name":[70,105,110,103,101,114,71,117,105,100,101],"kind":"int","value":1,"nameText":"FingerGuide"})");
    EXPECT_EQ(records[1].dump(),
              R"({"name":[114,97,116,105,111],"kind":"float","value":0.1,"nameText":"ratio"})");
    // A name or value with an unpaired surrogate gets no nameText or valueText beside its numbers.
    EXPECT_EQ(records[2].dump(), R"({"name":[55296,65],"kind":"string","value":[56320]})");
}

TEST_F(ToolTest, ClearErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Created up front so that a missing data folder cannot be what makes a case fail. That error
    // has its own check after the loop.
    fs::create_directories(data);
    std::ofstream(folder / "bad.json") << R"({"vaultkeep":{"key1":1}})";
    std::ofstream(folder / "huge.json") << R"({"vaultkeep":{"key1":1e400,"key2":2}})";
    // 2147483648 is one more than the largest signed 32-bit integer, so it is a valid JSON number
    // that the field cannot hold. The 1e400 in the other files is beyond even a double, and the
    // whole file is then rejected as JSON.
    std::ofstream(folder / "range.json") << R"({"vaultkeep":{"key1":1,"key2":2147483648}})";
    std::ofstream(folder / "extra.json") << R"({"vaultkeep":{"key1":1,"key2":2,"key3":3}})";
    std::ofstream(folder / "records.json") << R"([{"kind":"int","value":1}])";
    std::ofstream(folder / "huge-records.json")
        << R"([{"nameText":"a","kind":"int","value":1e400}])";
    // In this table status 2 goes with a command line that cannot be understood, bad values
    // included, and 1 with a well-formed request that fails. So 1e400 gives 2 as an argument and 1
    // inside a file. In [[1],[1,2]] the first row sets the width to 1, and the row at index 1 is
    // the one that breaks it.
    const Case cases[] = {
        {{"get", "intt", "k"}, 2, "unknown kind \"intt\""},
        {{"set", "int", "k", "1.5"}, 2, "cannot read \"1.5\" as a value of kind int"},
        {{"set", "ve2", "k", "{\"x\":1}"}, 2, "expected an object with the members x,y"},
        {{"set", "inta2d", "k", "[[1],[1,2]]"}, 2, "expected a row of 1 cells at [1]"},
        {{"--product", (folder / "none.json").string(), "dump"}, 1, "none.json: cannot read"},
        {{"--product", (folder / "bad.json").string(), "dump"},
         1,
         "bad.json: field \"vaultkeep.key2\" is missing"},
        {{"delete", "absent"}, 1, "no value is stored under \"absent\""},
        {{"records", "--import", (folder / "records.json").string()},
         1,
         "record 0: missing field name"},
        {{"bogus"}, 2, "vaultkeep: unknown subcommand 'bogus'; the subcommands are "},
        {{"dmup"}, 2, "vaultkeep: unknown subcommand 'dmup'; did you mean 'dump'?"},
        {{}, 2, "vaultkeep: name a subcommand: "},
        {{"set", "flo", "k", "1e400"}, 2, "cannot read \"1e400\" as a value of kind flo"},
        {{"set", "ve3", "k", R"({"x":-1e400,"y":0,"z":0})"}, 2, "a number is out of range"},
        {{"--product", (folder / "huge.json").string(), "dump"}, 1, "huge.json: not valid JSON"},
        {{"--product", (folder / "range.json").string(), "dump"},
         1,
         "range.json: field \"vaultkeep.key2\" must fit in 32 bits"},
        {{"--product", folder.string(), "dump"}, 1, ": cannot read the file"},
        {{"--product", (folder / "extra.json").string(), "dump"},
         1,
         "extra.json: field \"vaultkeep.key3\" is unknown; did you mean \"vaultkeep.key1\"?"},
        {{"--product"}, 2, "--product"},
        {{"dump", "--bogus"}, 2, "vaultkeep: unknown option '--bogus'\n"},
        {{"export", "f.json", "k", "--bakup"},
         2,
         "vaultkeep: unknown option '--bakup'; did you mean '--backup'?"},
        {{"get", "int"}, 2, "KEY is required"},
        {{"records", "--import"}, 2, "--import"},
        {{"records", "--import", (folder / "huge-records.json").string()},
         1,
         "huge-records.json: not valid JSON"},
        {{"records", "--import", (folder / "none.json").string()}, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        // One case has no arguments at all, so args[0] may only be read after this test.
        const std::string first = c.args.empty() ? "" : c.args[0];
        SCOPED_TRACE(first + " " + c.message);
        const bool withProduct = first != "--product";
        Result r = Run(c.args, withProduct);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    fs::remove_all(data);
    Result noFolder = Run({"dump"});
    EXPECT_EQ(noFolder.code, 1);
    EXPECT_NE(noFolder.err.find("does not exist"), std::string::npos);

    // A plain file now stands where the data folder should be. The reading commands must name that
    // problem and not report the folder as missing.
    std::ofstream(data) << "a file";
    for (const char* command : {"dump", "records"}) {
        Result aFile = Run({command});
        EXPECT_EQ(aFile.code, 1);
        EXPECT_NE(aFile.err.find(data.string() + " is not a folder"), std::string::npos)
            << aFile.err;
    }
    Result under = Run({"set", "int", "k", "1"});
    EXPECT_EQ(under.code, 1);
    EXPECT_NE(under.err.find("is not a folder"), std::string::npos) << under.err;
    // Now the parent of the data folder is a plain file, so set fails when it tries to create the
    // folder, with a different message. The path still lies under folder, so the clean-up in the
    // destructor covers it.
    data = data / "sub";
    Result belowAFile = Run({"set", "int", "k", "1"});
    EXPECT_EQ(belowAFile.code, 1);
    EXPECT_NE(belowAFile.err.find("cannot create the data folder"), std::string::npos)
        << belowAFile.err;
}

// Names that climb out of the save folder, on export and on import: refused with an error,
// the bank as it was, and nothing new anywhere in the tool's folder.
TEST_F(ToolTest, SaveFileNamesOutsideTheSaveFolderAreRefused) {
    Ok({"set", "int", "Level", "3"});
    Ok({"export", "slot.sav", "Level", "--backup"});
    // The saved file holds 3 and the store now 4, so a refused import that loaded the file anyway
    // would show up as 3 in the checks below.
    Ok({"set", "int", "Level", "4"});
    // A valid save file just outside the save folder, where a climbing name would find it.
    fs::copy_file(data / "Saves" / "slot.sav", data / "slot.sav");
    // Lists the paths under the test's folder in sorted order, since directory iteration promises
    // none. The .txt files directly in folder are left out because they are the captures that Run
    // itself writes.
    const auto listing = [this] {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().parent_path() != folder || entry.path().extension() != ".txt")
                entries.push_back(entry.path().string());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const auto before = listing();
    // Seen from data/Saves, the first and third names both lead to data/slot.sav, the valid file
    // copied above, and the second to a place one level higher. The last two are absolute paths,
    // which would replace the save folder altogether when joined to it.
    const std::string names[] = {"../slot.sav", "../../slot.sav", "Saves/../../slot.sav",
                                 (data / "slot.sav").string(), (folder / "x.sav").string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", name, "Level"},
              std::vector<std::string>{"export", name, "Level", "--backup"}}) {
            Result r = Run(args);
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("resolves outside the save folder"), std::string::npos) << r.err;
        }
        Result plain = Run({"import", name});
        Result withBackup = Run({"import", name, "--backup"});
        for (const Result& r : {plain, withBackup}) {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "1\n");
            EXPECT_NE(r.err.find("resolves outside the save folder"), std::string::npos) << r.err;
        }
        EXPECT_EQ(Ok({"get", "int", "Level"}).out, "4\n");
    }
    EXPECT_EQ(listing(), before);
}

TEST_F(ToolTest, ExportWritesItsBackupOnlyAfterItsFileAndRefusesEmptyNames) {
    Ok({"set", "int", "Level", "3"});
    // A folder with the name of the save file makes the write fail whatever the permissions are. A
    // missing slot.bak then shows that the backup is not written ahead of the main file.
    fs::create_directories(data / "Saves" / "slot.sav");
    Result folderNamed = Run({"export", "slot.sav", "Level", "--backup"});
    EXPECT_EQ(folderNamed.code, 1);
    EXPECT_NE(folderNamed.err.find("cannot write"), std::string::npos) << folderNamed.err;
    EXPECT_FALSE(fs::exists(data / "Saves" / "slot.bak"));

    Result empty = Run({"export", "", "Level", "--backup"});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find("names no file"), std::string::npos) << empty.err;
    // An empty name with its extension swapped would give a backup called just ".bak", so that is
    // the file to look for.
    EXPECT_FALSE(fs::exists(data / "Saves" / ".bak"));
    Result plain = Run({"import", ""});
    Result withBackup = Run({"import", "", "--backup"});
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(withBackup.code, plain.code);
    EXPECT_EQ(withBackup.out, plain.out);
}

TEST_F(ToolTest, AKeyNameHoldingASeparatorIsRefusedWithNothingWritten) {
    Ok({"set", "int", "Level", "3"});
    const std::string before = Ok({"records"}).out;
    // The second key holds the separator that stands between key name and value in a dumped row;
    // inside a name it would make the split ambiguous. Further down the first one is stored as a
    // value, where it is allowed and must come back unchanged.
    for (const char* key : {"a<¦%¦>b", "a<¦§¦>b"}) {
        Result r = Run({"set", "str", key, "x"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("error: <Vaultkeep Error>: the key name \"" + std::string(key) + "\""),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(Ok({"records"}).out, before);
    Ok({"set", "str", "note", "a<¦%¦>b"});
    EXPECT_EQ(Ok({"get", "str", "note"}).out, "\"a<¦%¦>b\"\n");
    EXPECT_EQ(Ok({"get", "int", "Level"}).out, "3\n");
}

// "flo$Money_sys" is Money's check row: a key named "Money_sys" would overwrite or delete it,
// and the next game would start from no money. Every writing command refuses such a name,
// whether the command line gives it or a file or records carry it.
TEST_F(ToolTest, KeyNamesThatCollideWithTheStoresOwnRowsAreRefusedWithNothingWritten) {
    Ok({"set", "flo", "Money", "5"});
    // Files and records as an earlier tool or an edit could have made them.
    engine::Application::SetPersistentDataPath(data);
    Vaultkeep::Configure(TEST_KEYS);
    {
        // The colliding files are made by calling Vaultkeep directly, because the tool refuses to
        // make them. The memory store keeps the colliding key out of the data folder's database,
        // while ExportFile still writes below data, where the import case finds its file.
        engine::ScopedMemoryPrefs memory;
        Vaultkeep::SetFloat("Money_sys", 1);
        Vaultkeep::ExportFile("colliding.sav", {"Money_sys"}, false);
        // The records are read from the store and not from the bank, so the bank has to be saved
        // first.
        Vaultkeep::Save();
        std::ofstream(folder / "colliding.json")
            << vaultkeep::RecordsToJson(engine::PlatformPrefs::Store().Records());
    }
    const std::string before = Ok({"records"}).out;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const std::string collides =
        "the key name \"Money_sys\" ends with \"_sys\": its rows would "
        "be the check rows of \"Money\"";
    // The name "_sys" is the edge case: with the ending removed, the key it collides with has an
    // empty name. An import from a save file gives 2, the code for a file that fails its checks,
    // where the other commands give 1.
    const Case cases[] = {
        {{"set", "flo", "Money_sys", "1"}, 1, collides},
        {{"set", "int", "_sys", "1"}, 1, "the check rows of \"\""},
        {{"delete", "Money_sys"}, 1, collides},
        {{"export", "copy.sav", "Money", "Money_sys"}, 1, collides},
        {{"import", "colliding.sav"}, 2, "colliding.sav holds " + collides},
        {{"records", "--import", (folder / "colliding.json").string()},
         1,
         "the image these records make holds " + collides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(Ok({"records"}).out, before);
    }
    EXPECT_FALSE(fs::exists(data / "Saves" / "copy.sav"));
    // Money's check row came through all the attempts intact; otherwise this read would not give
    // back 5.0.
    EXPECT_EQ(Ok({"get", "flo", "Money"}).out, "5.0\n");
    // A name that only holds "_sys" elsewhere is free.
    Ok({"set", "int", "_system", "1"});
    Ok({"set", "int", "a_sys_b", "1"});
}

// Well-formed UTF-8 through and through; an unpaired surrogate is not.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = engine::DecodeUtf8(text, i, cp);
        // A length of 0 marks bytes that cannot be decoded, and without this exit the loop would
        // never advance. Bytes such as ED A0 80 can decode to a surrogate, 0xD800 here, which
        // strict UTF-8 forbids, so the range is checked as well. An empty text passes.
        if (length == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// What get prints is the value's JSON text, lone surrogates as \u escapes, and it sets the
// same value again; nothing the tool prints is invalid UTF-8.
TEST_F(ToolTest, UnpairedSurrogatesPrintAsEscapesThatSetTakesBack) {
    Ok({"set", "stra", "names", R"(["\ud800x","\udfff","\ud83d\ude00","¦"])"});
    const std::string printed = Ok({"get", "stra", "names"}).out;
    EXPECT_EQ(printed, "[\"\\ud800x\",\"\\udfff\",\"😀\",\"¦\"]\n");
    // The final character dropped here is the newline that get adds after the JSON text.
    Ok({"set", "stra", "again", printed.substr(0, printed.size() - 1)});
    EXPECT_EQ(Ok({"get", "stra", "again"}).out, printed);
    // A str value is its plain text on the command line; --json takes what get prints.
    Ok({"set", "str", "name", "--json", R"("\udc00 \"q\"")"});
    const std::string name = Ok({"get", "str", "name"}).out;
    EXPECT_EQ(name, "\"\\udc00 \\\"q\\\"\"\n");
    Ok({"set", "str", "name2", "--json", name.substr(0, name.size() - 1)});
    EXPECT_EQ(Ok({"get", "str", "name2"}).out, name);
    Ok({"set", "stra2d", "grid", R"([["\udbff"]])"});
    EXPECT_EQ(Ok({"get", "stra2d", "grid"}).out, "[[\"\\udbff\"]]\n");

    // The three bytes a plain UTF-8 encoder would make of U+D800. They are not valid UTF-8, but
    // the tool takes them in an argument and prints them as an escape.
    const std::string loneSurrogate = "\xED\xA0\x80";
    Ok({"set", "int", "k" + loneSurrogate, "1"});
    const Result dump = Ok({"dump"});
    EXPECT_NE(dump.out.find(R"("name":"int$k\ud800")"), std::string::npos) << dump.out;
    EXPECT_TRUE(IsUtf8(dump.out));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"delete", "\xFF" + loneSurrogate},
          std::vector<std::string>{"get", "int\xFF", "k"},
          std::vector<std::string>{"set", "int", "k", "\xFF"},
          std::vector<std::string>{"import", "\xFF" + loneSurrogate + ".sav"},
          std::vector<std::string>{"bogus\xFF"}}) {
        Result r = Run(args);
        EXPECT_NE(r.code, 0);
        // Checked because an empty message would pass the UTF-8 check without having shown
        // anything.
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(IsUtf8(r.err)) << r.err;
    }
    // The JSON text stops right after a lone surrogate, inside the string. It has to be refused as
    // a value that cannot be read.
    EXPECT_EQ(Run({"set", "stra", "k", R"(["\ud800)"}).code, 2);
}

// A running game keeps its bank in memory and would undo a tool's write at its next save,
// and a tool's write could land over one of the game's: the tool refuses while the game
// holds the folder, and still reads.
TEST_F(ToolTest, WritingCommandsRefuseWhileAGameHoldsTheFolder) {
    Ok({"set", "int", "Level", "3"});
    Ok({"export", "slot.sav", "Level"});
    std::ofstream(folder / "records.json") << R"([{"nameText":"x","kind":"int","value":1}])";
    const std::string before = Ok({"records"}).out;
    {
        // The lock is held by the test process and lasts until the end of this block, while the
        // tool runs in processes of its own. Each refused command first waits its full second, so
        // the loop takes about four seconds.
        engine::DataFolderLock game =
            engine::DataFolderLock::Acquire(data, engine::DataFolderLock::Mode::Exclusive);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"set", "int", "Level", "4"},
              std::vector<std::string>{"delete", "Level"},
              std::vector<std::string>{"import", "slot.sav"},
              std::vector<std::string>{"records", "--import",
                                       (folder / "records.json").string()}}) {
            SCOPED_TRACE(args[0]);
            Result r = Run(args);
            EXPECT_EQ(r.code, 75);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("vaultkeep: the data folder " + data.string() +
                                 " is in use by a running game (waited 1 s for it to let go)"),
                      std::string::npos)
                << r.err;
        }
        EXPECT_EQ(Ok({"records"}).out, before);
        EXPECT_EQ(Ok({"get", "int", "Level"}).out, "3\n");
        Ok({"dump"});
        // Export counts as a reader here: it writes save files but leaves the stored image alone,
        // so it works while the game holds the folder.
        Ok({"export", "copy.sav", "Level", "--backup"});
    }
    // The same command that was refused above succeeds now that the lock is gone, so the refusal
    // left nothing behind that blocks later writes.
    Ok({"set", "int", "Level", "4"});
    EXPECT_EQ(Ok({"get", "int", "Level"}).out, "4\n");
}

// A game killed a moment ago holds the folder until the system has reaped it: the tool
// waits that out, as the game does, and says what it waited for.
TEST_F(ToolTest, AWriteWaitsOutAGameThatIsLettingGo) {
    Ok({"set", "int", "Level", "3"});
    // The pipe tells the parent when the child holds the lock. Without it the tool could start
    // first, find the folder free and never have to wait.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The child holds the lock for 300 ms after its signal, well within the one second the
        // tool waits. It leaves through _exit, which runs no destructors, so the lock ends with
        // the process, as for a killed game, and the fixture's folder is not deleted under the
        // parent.
        engine::DataFolderLock held =
            engine::DataFolderLock::Acquire(data, engine::DataFolderLock::Mode::Exclusive);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char byte;
    // Blocks until the child has written its byte, and so until the lock is taken.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const Result r = Run({"set", "int", "Level", "4"});
    ::waitpid(game, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("vaultkeep: waited "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" for the game holding the data folder " + data.string() + " to let go"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Ok({"get", "int", "Level"}).out, "4\n");
}

// Another writer in the middle of its own read-modify-write: the tool waits for it and
// works on what it wrote, so neither write is lost.
TEST_F(ToolTest, AWriteWaitsForAnotherWritersTransactionAndKeepsItsChange) {
    Ok({"set", "int", "a", "1"});
    engine::Application::SetPersistentDataPath(data);
    Vaultkeep::Configure(TEST_KEYS);
    auto backend = std::make_unique<engine::SqlitePrefsBackend>(data / "prefs.sqlite3");
    // Opened before the store is built on the backend, so that this writer's load, change and save
    // all fall inside one transaction.
    backend->BeginWriteTransaction();
    engine::PlatformPrefs::Install(std::make_shared<engine::PrefsStore>(std::move(backend)));
    Vaultkeep::SetInt("b", 2);

    // This local hides the fixture's member of the same name inside the test. The thread assigns
    // its result here, while Run still starts the program named by the member.
    Result tool;
    std::thread other([&] { tool = Run({"set", "int", "c", "3"}); });
    // Gives the tool time to start and run into the open transaction. Should it start later than
    // this, the test still passes, only without a wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Vaultkeep::Save();
    // The join comes before the result is read and before any other run, since the thread writes
    // the result and Run uses the same capture files each time.
    other.join();
    engine::PlatformPrefs::Install(nullptr);
    EXPECT_EQ(tool.code, 0) << tool.err;
    // An absent int reads as 0, so a 0 here means a lost write. Had the tool loaded its image
    // before waiting, its save would have dropped b.
    for (const char* key : {"a", "b", "c"})
        EXPECT_NE(Ok({"get", "int", key}).out, "0\n") << key;
}

TEST_F(ToolTest, ProductFileIsFoundInTheRepositoryByDefault) {
    // A checkout of its own, wherever the build folder is: build/bin/vaultkeep and config/.
    const fs::path checkout = folder / "checkout";
    fs::create_directories(checkout / "build" / "bin");
    fs::create_directories(checkout / "config");
    fs::copy_file(product, checkout / "config" / "product.json");
    // The tool is copied and not run from its build folder, because the default product file is
    // looked for in relation to where the program lies.
    tool = checkout / "build" / "bin" / "vaultkeep";
    fs::copy_file(VAULTKEEP_TOOL, tool);
    Result r = Run({"set", "int", "k", "1"}, false);
    EXPECT_EQ(r.code, 0) << r.err;
    fs::create_directories(folder / "config");
    // Run makes folder the working directory, so this is the config/product.json right below it.
    // Its key1 is deliberately of the wrong type: the error proves that this file is taken ahead
    // of the valid one in the checkout.
    std::ofstream(folder / "config" / "product.json") << R"({"vaultkeep":{"key1":"x","key2":2}})";
    Result local = Run({"get", "int", "k"}, false);
    EXPECT_EQ(local.code, 1);
    EXPECT_NE(
        local.err.find("config/product.json: field \"vaultkeep.key1\" must be a whole number"),
        std::string::npos)
        << local.err;
}

// Without --data-dir the tool works on the game's own data folder, and says which it took.
TEST_F(ToolTest, TheGamesDataFolderIsTheDefaultAndIsNamed) {
    const fs::path gameFolder = folder / "xdg" / "mintpress";
    Result set = Run({"set", "int", "Money", "5"}, true, false);
    EXPECT_EQ(set.code, 0) << set.err;
    // The whole text is compared, so the notice must be the only thing the tool says on the error
    // stream.
    EXPECT_EQ(set.err, "vaultkeep: data folder " + gameFolder.string() +
                           " (the game's; --data-dir names another)\n");
    // The same folder is now passed with --data-dir. Reading back the 5 shows that the default
    // really was this folder.
    data = gameFolder;
    EXPECT_EQ(Ok({"get", "int", "Money"}).out, "5\n");
    EXPECT_EQ(Ok({"get", "int", "Money"}).err, "") << "nothing to say when it was given";
}

// An absent key prints what the game would read, the kind's default, and says it is absent.
TEST_F(ToolTest, GetOfAnAbsentKeyPrintsTheDefaultAndSaysAbsent) {
    Ok({"set", "int", "Money", "5"});
    const struct {
        const char* kind;
        const char* key;
        const char* out;
        bool absent;
    } cases[] = {
        {"int", "Money", "5\n", false},
        {"int", "Level", "0\n", true},
        {"str", "Money", "\"\"\n", true},  // present under another kind only
        {"ve3", "Where", "{\"x\":0.0,\"y\":0.0,\"z\":0.0}\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key);
        Result r = Ok({"get", c.kind, c.key});
        EXPECT_EQ(r.out, c.out);
        // Compares whether the message is there with whether it should be, so the case of a stored
        // key also fails if the tool wrongly calls it absent.
        EXPECT_EQ(r.err.find("\"" + std::string(c.key) + "\" is absent") != std::string::npos,
                  c.absent)
            << r.err;
    }
}

// --help is the tool's manual: exit statuses, import codes, where save files live, and a
// line of help for every argument and option of every command.
TEST_F(ToolTest, HelpExplainsStatusesCodesAndEveryArgument) {
    // Run without --product and --data-dir: help must work with no configuration at hand.
    Result top = Run({"--help"}, false, false);
    EXPECT_EQ(top.code, 0);
    for (const char* text :
         {"Exit status:", "75  the data folder is in use", "import prints its result code",
          "0 loaded", "1 no such file", "2 the file fails its checks",
          "3 no good file and no backup", "4 no good file and the backup fails too",
          "5 the stored image is damaged", "data folder's Saves/ subfolder",
          "default: the game's own"})
        EXPECT_NE(top.out.find(text), std::string::npos) << text;
    // The empty name stands for the tool's own --help, so the top level goes through the same
    // layout check as the subcommands.
    for (const char* command :
         {"", "dump", "get", "set", "delete", "export", "import", "records"}) {
        SCOPED_TRACE(command);
        Result help = Run(*command ? std::vector<std::string>{command, "--help"}
                                   : std::vector<std::string>{"--help"},
                          false, false);
        EXPECT_EQ(help.code, 0);
        // An entry starts at column 2 and its help text at column 30.
        std::istringstream lines(help.out);
        bool inEntries = false;
        int entries = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line == "Positionals:" || line == "Options:") {
                inEntries = true;
                continue;
            }
            // A blank line or one that starts at column 0 ends the section, so indented text
            // elsewhere in the help is not taken for entries.
            if (line.empty() || line[0] != ' ') {
                inEntries = false;
                continue;
            }
            // Passes over continuation lines, which are indented deeper than two columns. Reading
            // line[2] is fine even for a line of just two spaces, since a std::string gives a null
            // character at its own length.
            if (!inEntries || line.rfind("  ", 0) != 0 || line[2] == ' ')
                continue;
            ++entries;
            // Columns count from 0. A name that runs into column 29 or an entry without help text
            // on its own line fails here.
            EXPECT_TRUE(line.size() > 30 && line[29] == ' ' && line[30] != ' ') << line;
        }
        // Keeps the check from passing on nothing, for example if a section heading were reworded
        // and no entry were recognised.
        EXPECT_GE(entries, 1);
    }
}

// The shipped configuration holds a usable key pair.
TEST(ProductConfigTest, ShippedFileHasTheStoresKeys) {
    // The environment variable lets a test run point at a source tree other than the one fixed at
    // compile time. The test loads the product file in its own process and does not start the
    // tool.
    const char* source = std::getenv("MINTPRESS_SOURCE_DIR");
    if (!source)
        source = SOURCE_DIR;
    EXPECT_NO_THROW(VaultkeepConfig::FromProductFile(fs::path(source) / "config/product.json"));
}

}  // namespace
}  // namespace vaultkeep::testing
