/*
 * Runs the built game as a child process with broken input and checks how it refuses. Three of the
 * tests are tables of faulty configuration files: ExpectRefused writes a row's file into a new
 * folder, starts the game through RunGame and compares the Outcome with the row's expected
 * message. The other two tests call RunGame directly, with faulty command lines and with a data
 * folder that cannot be created. The checks cover the exit status, the text on standard error,
 * what reached standard output and, in most tests, whether a data folder appeared. Configuration
 * rows start from the shipped files, so a renamed field there has to be followed in the tables
 * here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"

// The built game given bad configuration files and bad command lines: one clear message on
// standard error, the documented exit status, never a signal, and nothing written.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds the path from the source folder fixed at build time, so the shipped files are found
// whatever folder the test is started from.
std::string Source(const std::string& relative) {
    return std::string(MINTPRESS_SOURCE_DIR) + "/" + relative;
}

// Parses the file anew on each call, so a case edits its own copy and no change carries over to
// the next row. A missing or broken shipped file makes the parser throw, which fails the test
// instead of passing an empty object on.
json Shipped(const std::string& relative) {
    std::ifstream in(Source(relative));
    return json::parse(in);
}

// Standard output and standard error are kept apart, because a refusal must put its message on the
// second and, for a bad configuration file, nothing at all on the first.
struct Outcome {
    int exitCode;  // -1 when a signal ended the program
    std::string out;
    std::string err;
};

// The built game with these arguments, run from the source folder as a user would; its
// default data folder is `dir`/xdg/mintpress.
Outcome RunGame(const fs::path& dir, const std::string& args) {
    // With exec the game takes over the shell's own process. Otherwise the shell could turn a
    // death by signal into an ordinary exit status, such as 139 for signal 11, and a crash would
    // look like a normal exit. The cd lets the game's relative default paths resolve against the
    // source folder.
    const auto result = testrun::RunShell(
        std::string("cd ") + MINTPRESS_SOURCE_DIR + " && XDG_DATA_HOME=" + (dir / "xdg").string() +
        " exec " + MINTPRESS_BIN + " " + args + " 2>" + (dir / "stderr.txt").string());
    // The shell's redirection truncates this file at each start, so several runs sharing one
    // folder each read back their own messages and not those of an earlier run.
    std::ifstream err(dir / "stderr.txt");
    // The stream buffer iterators copy the bytes unchanged, spaces and line ends included, which
    // matters to a case that expects a message to end in a newline.
    return {result.exitCode, result.text, std::string(std::istreambuf_iterator<char>(err), {})};
}

// One bad configuration file: its whole text, or the shipped file changed by `edit`.
struct BadFile {
    // Label for the trace; it has no effect on the run.
    const char* name;
    // Null means that `edit` is used. An empty string is not null: it produces a file of zero
    // bytes, which is a case of its own. Rows may point into the long strings below, since those
    // last as long as the program.
    const char* text;
    // Must be set when `text` is null, as calling an empty std::function throws. Rows that have a
    // text leave it empty.
    std::function<void(json&)> edit;
    const char* message;  // what follows "<file>: " on standard error
};

// Objects nested 100,000 deep: the 65th opening brace is byte 321.
const std::string DEEP_OBJECTS = [] {
    // Each level adds the five bytes {"a": so 64 levels fill bytes 1 to 320 and the next brace
    // stands at 321. Changing the key's length moves the position that TOO_DEEP expects.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "{\"a\":";
    // The innermost value and the matching closing braces make the text well-formed JSON, so its
    // depth is the one reason to refuse it.
    return text + "1" + std::string(100000, '}');
}();
// Here a level is a single byte, so the 65th bracket is byte 65, the position in the device
// profile case that uses this text. The brackets balance, which again leaves depth as the only
// objection.
const std::string DEEP_ARRAYS = std::string(100000, '[') + std::string(100000, ']');
// Shared by the account and device tables, which both use DEEP_OBJECTS. The position proves that
// parsing stopped at the first level over the limit and did not go on through the remaining
// levels.
constexpr const char* TOO_DEEP =
    "not valid JSON ([json.exception.parse_error.101] parse error at byte 321: nested deeper than "
    "64 levels of arrays and objects)";

// Runs a short script with `option` naming the bad copy of `shipped`, from a data folder
// that does not exist yet and must not exist afterwards.
void ExpectRefused(const BadFile& c, const std::string& shipped, const std::string& option) {
    // The checks below are shared by every row of three tables, so a failure needs the row's name
    // to be traced back to its input.
    SCOPED_TRACE(c.name);
    const auto dir = testrun::FreshFolder("badinput", "-file");
    const auto file = dir / "bad.json";
    // Text rows cover what an edited json value cannot express: broken syntax, numbers too large
    // for a double, or the same key given twice.
    if (c.text) {
        // The unnamed stream closes at the end of the statement, so the content is on disk before
        // the game starts. The same holds for the other files written this way.
        std::ofstream(file) << c.text;
    } else {
        json content = Shipped(shipped);
        // Assigning through operator[] creates a member that is not there yet, which is how the
        // rows add unknown fields. Erasing a name that is absent does nothing, so an erase row
        // whose field has left the shipped file would no longer test anything.
        c.edit(content);
        std::ofstream(file) << content.dump();
    }
    // The script is valid, so the configuration file is the only thing to object to. If the file
    // were accepted, the state command would print a line and the check for empty output would
    // fail too.
    std::ofstream(dir / "script.txt") << "wait 3\nstate\n";
    // Named here but not created, so its existence after the run can only be the game's doing.
    const auto data = dir / "data";
    const auto run =
        RunGame(dir, "run --headless --data-dir " + data.string() + " " + option + " " +
                         file.string() + " --script " + (dir / "script.txt").string());
    // Bad content exits 1. A file that is missing or is really a folder exits 2 instead, as the
    // command line cases show.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The message must follow the file's own path directly, but the search ignores what comes
    // after it. A row may therefore give just the start of a message, such as "not valid JSON"
    // without the parser's details.
    EXPECT_NE(run.err.find(file.string() + ": " + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // Proves the order of work: the configuration is checked before the data folder is made.
    EXPECT_FALSE(fs::exists(data));
    fs::remove_all(dir);
}

// The rows with a text test the parser and the top-level type; the others change one thing in the
// shipped product file, so the field named in the message must be the one that was changed.
TEST(BadInputTest, BadAccountConfigurationIsRefusedBeforeAnythingIsWritten) {
    // The two keys are tried one step outside the signed 32-bit range: 2147483648 is one above the
    // largest value and -2147483649 one below the smallest. A section that is gone is reported
    // through its first required field, so erasing "vaultkeep" names vaultkeep.key1. The same goes
    // for "mediation" given as a list, unlike the device profile, where a list in place of "ads"
    // is told it must be an object.
    const BadFile cases[] = {
        {"not JSON", R"({"vaultkeep": {"key1": 1,)", {}, "not valid JSON"},
        {"empty file", "", {}, "not valid JSON"},
        {"a list", "[1, 2]", {}, "must hold a JSON object"},
        {"number beyond a double",
         R"({"vaultkeep": {"key1": 1e400, "key2": 2}})",
         {},
         "not valid JSON ([json.exception.out_of_range.406] number overflow parsing '1e400')"},
        {"nested 100,000 deep", DEEP_OBJECTS.c_str(), {}, TOO_DEEP},
        {"no vaultkeep section", nullptr, [](json& p) { p.erase("vaultkeep"); },
         "field \"vaultkeep.key1\" is missing"},
        {"key2 missing", nullptr, [](json& p) { p["vaultkeep"].erase("key2"); },
         "field \"vaultkeep.key2\" is missing"},
        {"key1 a text", nullptr, [](json& p) { p["vaultkeep"]["key1"] = "48271"; },
         "field \"vaultkeep.key1\" must be a whole number"},
        {"key1 a fraction", nullptr, [](json& p) { p["vaultkeep"]["key1"] = 1.5; },
         "field \"vaultkeep.key1\" must be a whole number"},
        {"key1 above 32 bits", nullptr, [](json& p) { p["vaultkeep"]["key1"] = 2147483648LL; },
         "field \"vaultkeep.key1\" must fit in 32 bits"},
        {"key2 below 32 bits", nullptr, [](json& p) { p["vaultkeep"]["key2"] = -2147483649LL; },
         "field \"vaultkeep.key2\" must fit in 32 bits"},
        // Read as a signed number it would wrap to -1.
        {"key1 the largest unsigned", nullptr,
         [](json& p) { p["vaultkeep"]["key1"] = 18446744073709551615ULL; },
         "field \"vaultkeep.key1\" must fit in 32 bits"},
        {"mediation a list", nullptr, [](json& p) { p["mediation"] = json::array(); },
         "field \"mediation.androidAppKey\" is missing"},
        {"app key a number", nullptr, [](json& p) { p["mediation"]["iosAppKey"] = 1e300; },
         "field \"mediation.iosAppKey\" must be a text"},
        {"children flag a text", nullptr,
         [](json& p) { p["mediation"]["isDirectedForChildren"] = "no"; },
         "field \"mediation.isDirectedForChildren\" must be true or false"},
        {"log level a number", nullptr, [](json& p) { p["attribution"]["logLevel"] = 3; },
         "field \"attribution.logLevel\" must be a text"},
        {"event token missing", nullptr,
         [](json& p) { p["attribution"]["eventTokens"].erase("LEVEL_STARTED"); },
         "field \"attribution.eventTokens.LEVEL_STARTED\" is missing"},
        {"event token malformed", nullptr,
         [](json& p) { p["attribution"]["eventTokens"]["AD_WATCHED"] = "ABC"; },
         "field \"attribution.eventTokens.AD_WATCHED\" must be six lowercase letters or digits"},
        {"unknown event token", nullptr,
         [](json& p) { p["attribution"]["eventTokens"]["LEVEL_COMPLETED_999"] = "abc123"; },
         "field \"attribution.eventTokens.LEVEL_COMPLETED_999\" is unknown; did you mean "
         "\"attribution.eventTokens.LEVEL_COMPLETED_099\"?"},
        {"no ad units", nullptr, [](json& p) { p.erase("adUnits"); },
         "field \"adUnits.interstitial\" is missing"},
        {"ad unit list a text", nullptr, [](json& p) { p["adUnits"]["rewarded"]["ios"] = "x"; },
         "field \"adUnits.rewarded.ios\" must be a list"},
        {"ad unit id a number", nullptr,
         [](json& p) { p["adUnits"]["banner"]["android"] = json::array({7}); },
         "field \"adUnits.banner.android[0]\" must be a text"},
    };
    // The checks in the helper do not stop the test, so one run reports all failing rows.
    for (const auto& c : cases)
        ExpectRefused(c, "config/product.json", "--product");
}

// No row here removes a field: they test wrong types, values out of range, unknown names and a
// repeated key.
TEST(BadInputTest, BadDeviceProfilesAreRefusedNamingTheField) {
    // The repeated "choice" has to be given as text because a json object holds one value per key,
    // so an edit could not produce it. Delays have a lower limit of 0, tested with -1, and an
    // upper limit of 10^15, tested with 1e39.
    const BadFile cases[] = {
        {"not JSON", R"({"platform": )", {}, "not valid JSON"},
        {"empty file", "", {}, "not valid JSON"},
        {"a list", "[]", {}, "must hold a JSON object"},
        {"number beyond a double",
         R"({"ads": {"banner": {"loadDelay": -1e400}}})",
         {},
         "not valid JSON ([json.exception.out_of_range.406] number overflow parsing '-1e400')"},
        {"nested 100,000 deep", DEEP_OBJECTS.c_str(), {}, TOO_DEEP},
        {"arrays nested 100,000 deep",
         DEEP_ARRAYS.c_str(),
         {},
         "not valid JSON ([json.exception.parse_error.101] parse error at byte 65: nested deeper "
         "than 64 levels of arrays and objects)"},
        {"a key given twice",
         R"({"consent": {"choice": "accept", "choice": "decline"}})",
         {},
         "field \"consent.choice\" is given twice"},
        {"unknown platform", nullptr, [](json& d) { d["platform"] = "windows"; },
         "field \"platform\" must be \"android\" or \"ios\""},
        {"network a text", nullptr, [](json& d) { d["network"] = "yes"; },
         "field \"network\" must be true or false"},
        {"consent a number", nullptr, [](json& d) { d["consent"] = 5; },
         "field \"consent\" must be an object"},
        {"unknown consent choice", nullptr, [](json& d) { d["consent"]["choice"] = "maybe"; },
         "field \"consent.choice\" must be \"accept\", \"decline\" or \"wait\""},
        {"negative consent delay", nullptr, [](json& d) { d["consent"]["updateDelay"] = -1; },
         "field \"consent.updateDelay\" must be at least 0"},
        {"advertising id a number", nullptr, [](json& d) { d["advertisingId"] = 5; },
         "field \"advertisingId\" must be a text or null"},
        {"packages a text", nullptr, [](json& d) { d["installedPackages"] = "com.x"; },
         "field \"installedPackages\" must be a list of texts"},
        {"ads a list", nullptr, [](json& d) { d["ads"] = json::array(); },
         "field \"ads\" must be an object"},
        {"unknown ad format", nullptr, [](json& d) { d["ads"]["video"] = json::object(); },
         "field \"ads.video\" is unknown; the fields of \"ads\" are interstitial, rewarded, "
         "banner"},
        {"ad format a number", nullptr, [](json& d) { d["ads"]["interstitial"] = 1; },
         "field \"ads.interstitial\" must be an object"},
        {"load delay a text", nullptr, [](json& d) { d["ads"]["interstitial"]["loadDelay"] = "1"; },
         "field \"ads.interstitial.loadDelay\" must be a number"},
        {"fill a number", nullptr, [](json& d) { d["ads"]["rewarded"]["fill"] = 1; },
         "field \"ads.rewarded.fill\" must be true or false"},
        {"show length a flag", nullptr, [](json& d) { d["ads"]["rewarded"]["showLength"] = true; },
         "field \"ads.rewarded.showLength\" must be a number"},
        {"negative show length", nullptr, [](json& d) { d["ads"]["rewarded"]["showLength"] = -3; },
         "field \"ads.rewarded.showLength\" must be at least 0"},
        {"delay beyond 10^15", nullptr, [](json& d) { d["ads"]["banner"]["loadDelay"] = 1e39; },
         "field \"ads.banner.loadDelay\" must be at most 1000000000000000"},
        {"error code beyond 32 bits", nullptr,
         [](json& d) { d["mediation"]["initErrorCode"] = 99999999999LL; },
         "field \"mediation.initErrorCode\" must fit in 32 bits"},
        {"error code a fraction", nullptr, [](json& d) { d["mediation"]["initErrorCode"] = 1.5; },
         "field \"mediation.initErrorCode\" must be a whole number"},
        {"packages holding a number", nullptr,
         [](json& d) {
             // The first entry is a valid text, so the refusal depends on the later entries being
             // checked as well.
             d["installedPackages"] = json::array({"com.x", 7});
         },
         "field \"installedPackages\" must be a list of texts"},
        {"name a number", nullptr, [](json& d) { d["name"] = 5; }, "field \"name\" must be a text"},
        {"remote value a list", nullptr,
         [](json& d) { d["analytics"]["remoteConfig"]["int_interval"] = json::array({70}); },
         "field \"analytics.remoteConfig.int_interval\" must be a text, number or flag"},
    };
    for (const auto& c : cases)
        ExpectRefused(c, "config/device/default.json", "--device");
}

// A misspelt field would otherwise be ignored and leave its default in force: every section
// of the three files refuses a name it does not take, with the nearest known name or else
// the list of them.
TEST(BadInputTest, UnknownFieldsAreRefusedNamingTheFieldAndWhatIsKnown) {
    // Three kinds of file share this table, so each row carries its own file and option. A slip
    // close to a known name expects a suggestion, as "durration" does for "duration", while
    // "appKey" is close to none and expects the list of fields. Messages that stop at "is unknown"
    // leave what follows unchecked. List entries are counted from 0, so cameras[3] is the fourth.
    const struct {
        const char* shipped;
        // Must belong to the same kind of file as `shipped`; otherwise the edited copy would be
        // read as another kind and refused for a different reason.
        const char* option;
        BadFile file;
    } cases[] = {
        {"config/product.json",
         "--product",
         {"top level", nullptr, [](json& p) { p["adUnit"] = json::object(); },
          "field \"adUnit\" is unknown; did you mean \"adUnits\"?"}},
        {"config/product.json",
         "--product",
         {"store keys", nullptr, [](json& p) { p["vaultkeep"]["key3"] = 1; },
          "field \"vaultkeep.key3\" is unknown; did you mean \"vaultkeep.key1\"?"}},
        {"config/product.json",
         "--product",
         {"mediation", nullptr, [](json& p) { p["mediation"]["appKey"] = "k"; },
          "field \"mediation.appKey\" is unknown; the fields of \"mediation\" are "
          "androidAppKey, iosAppKey, isDirectedForChildren"}},
        {"config/product.json",
         "--product",
         {"attribution", nullptr, [](json& p) { p["attribution"]["enviroment"] = "sandbox"; },
          "field \"attribution.enviroment\" is unknown; did you mean "
          "\"attribution.environment\"?"}},
        {"config/product.json",
         "--product",
         {"social", nullptr, [](json& p) { p["social"]["appSecret"] = "s"; },
          "field \"social.appSecret\" is unknown; the fields of \"social\" are appId"}},
        {"config/product.json",
         "--product",
         {"ad unit platform", nullptr,
          [](json& p) { p["adUnits"]["banner"]["web"] = json::array(); },
          "field \"adUnits.banner.web\" is unknown; the fields of \"adUnits.banner\" are android, "
          "ios"}},
        {"config/scene.json",
         "--scene",
         {"top level", nullptr, [](json& s) { s["window"] = json::object(); },
          "field \"window\" is unknown; the top-level fields are economy, loading, startup, "
          "events, "
          "ads"}},
        {"config/scene.json",
         "--scene",
         {"economy", nullptr, [](json& s) { s["economy"]["slotz"] = 5; },
          "field \"economy.slotz\" is unknown; did you mean \"economy.slots\"?"}},
        {"config/scene.json",
         "--scene",
         {"layout", nullptr, [](json& s) { s["economy"]["layout"]["rows"] = 2; },
          "field \"economy.layout.rows\" is unknown; the fields of \"economy.layout\" are columns, "
          "columnSpacing, rowSpacing"}},
        {"config/scene.json",
         "--scene",
         {"camera view", nullptr, [](json& s) { s["economy"]["cameras"][3]["fov"] = 60; },
          "field \"economy.cameras[3].fov\" is unknown"}},
        {"config/scene.json",
         "--scene",
         {"loading", nullptr, [](json& s) { s["loading"]["durration"] = 3; },
          "field \"loading.durration\" is unknown; did you mean \"loading.duration\"?"}},
        {"config/scene.json",
         "--scene",
         {"watchdog", nullptr, [](json& s) { s["startup"]["internetManager"]["gracePeriods"] = 1; },
          "field \"startup.internetManager.gracePeriods\" is unknown; did you mean "
          "\"startup.internetManager.gracePeriod\"?"}},
        {"config/scene.json",
         "--scene",
         {"events", nullptr, [](json& s) { s["events"]["sendEvents"] = true; },
          "field \"events.sendEvents\" is unknown"}},
        {"config/scene.json",
         "--scene",
         {"ad bracket", nullptr, [](json& s) { s["ads"]["adBrackets"][0]["level"] = 2; },
          "field \"ads.adBrackets[0].level\" is unknown"}},
        {"config/scene.json",
         "--scene",
         {"ad parameter record", nullptr,
          [](json& s) { s["ads"]["adParameters"]["standard"]["INTERSTITIAL_INTERVALS"] = 5; },
          "field \"ads.adParameters.standard.INTERSTITIAL_INTERVALS\" is unknown; did you mean "
          "\"ads.adParameters.standard.INTERSTITIAL_INTERVAL\"?"}},
        {"config/scene.json",
         "--scene",
         {"banner", nullptr, [](json& s) { s["ads"]["banner"]["position"] = "top"; },
          "field \"ads.banner.position\" is unknown"}},
        {"config/device/default.json",
         "--device",
         {"top level", nullptr, [](json& d) { d["netwrok"] = false; },
          "field \"netwrok\" is unknown; did you mean \"network\"?"}},
        {"config/device/default.json",
         "--device",
         {"ad format", nullptr, [](json& d) { d["ads"]["rewarded"]["fil"] = false; },
          "field \"ads.rewarded.fil\" is unknown; did you mean \"ads.rewarded.fill\"?"}},
        {"config/device/default.json",
         "--device",
         {"consent", nullptr, [](json& d) { d["consent"]["region"] = "EEA"; },
          "field \"consent.region\" is unknown; the fields of \"consent\" are formRequired, "
          "choice, "
          "canRequestAdsWithoutForm, updateError, formError, updateDelay, formDelay"}},
        {"config/device/default.json",
         "--device",
         {"analytics", nullptr, [](json& d) { d["analytics"]["remoteConfigDelays"] = 1; },
          "field \"analytics.remoteConfigDelays\" is unknown; did you mean "
          "\"analytics.remoteConfigDelay\"?"}},
    };
    for (const auto& c : cases)
        ExpectRefused(c.file, c.shipped, c.option);
}

// Usage errors exit 2, as a bad script line does; a data folder that cannot be used exits 1.
TEST(BadInputTest, BadCommandLinesAreRefusedWithAClearMessage) {
    // All the runs of this test share the folder, which is why the checks for stray data folders
    // can wait until the end.
    const auto dir = testrun::FreshFolder("badinput", "-args");
    const std::string script = (dir / "script.txt").string();
    // A valid script, so that a command line let through by mistake would print a state line,
    // which the loop looks for.
    std::ofstream(script) << "frames 1\nstate\n";
    const std::string file = (dir / "a-file").string();
    // An ordinary file where a folder is needed. It serves both as the data folder itself and as
    // the parent of one, "a-file/sub".
    std::ofstream(file) << "not a folder";
    // A folder takes the place of the store's database file, so the data folder exists and can be
    // used but opening the store fails. This reaches a later step than the cases where the folder
    // cannot be created.
    fs::create_directories(dir / "store-is-a-folder" / "prefs.sqlite3");
    const std::string data = (dir / "data").string();
    // A complete, valid command. Rows that append to it add a single mistake, so the expected
    // message cannot come from a missing option.
    const std::string run = "run --headless --data-dir " + data + " --script " + script;
    struct Case {
        // Passed through the shell, so the quotes in --data-dir '' deliver an empty argument
        // instead of none.
        std::string args;
        int exitCode;
        // Any part of standard error may match, so some rows give just the option's name and leave
        // the wording around it open.
        std::string message;
    };
    // The newline after "unknown option '--speed' for 'run'" shows that no suggestion follows when
    // no known option is close. For --dta-dir=... the suggestion names the option without its
    // value. The --fps rows sit just outside the range with 0 and 1001, and also try a sign, a
    // fraction, an exponent, nan, inf, a word and a number too long for 64 bits.
    const Case cases[] = {
        {"", 2, "mintpress: name a subcommand: run, play or sim"},
        {"fly", 2, "mintpress: unknown subcommand 'fly'; the subcommands are run, play and sim"},
        {"plya --script " + script, 2,
         "mintpress: unknown subcommand 'plya'; did you mean 'play'?"},
        {"--verison", 2, "mintpress: unknown option '--verison'; did you mean '--version'?"},
        // The typo, not the requirement it leaves unmet, is what the user needs to hear.
        {"run --headles --script " + script, 2,
         "unknown option '--headles' for 'run'; did you mean '--headless'?"},
        {run + " --fsp 30", 2, "unknown option '--fsp' for 'run'; did you mean '--fps'?"},
        {run + " --dta-dir=" + data, 2,
         "unknown option '--dta-dir' for 'run'; did you mean '--data-dir'?"},
        {"sim --minuts 3", 2, "unknown option '--minuts' for 'sim'; did you mean '--minutes'?"},
        {run + " --speed 2", 2, "unknown option '--speed' for 'run'\n"},
        {run + " extra", 2, "unexpected argument 'extra' for 'run'"},
        {"run --script " + script, 2, "--headless is required"},
        {"run --headless --data-dir " + data, 2, "--script is required"},
        {"run --headless --script", 2, "--script"},
        {run + " --data-dir", 2, "--data-dir"},
        {"run --headless --data-dir '' --script " + script, 2, "--data-dir: must name a folder"},
        {run + " --product", 2, "--product"},
        {run + " --device", 2, "--device"},
        {run + " --fps", 2, "--fps"},
        {run + " --fps 0", 2,
         "--fps: \"0\" is not a whole number of frames per second from 1 to 1000"},
        {run + " --fps -3", 2, "--fps: \"-3\" is not a whole number of frames per second"},
        {run + " --fps nan", 2, "--fps: \"nan\" is not a whole number of frames per second"},
        {run + " --fps inf", 2, "--fps: \"inf\" is not a whole number of frames per second"},
        {run + " --fps 1e3", 2, "--fps: \"1e3\" is not a whole number of frames per second"},
        {run + " --fps 30.5", 2, "--fps: \"30.5\" is not a whole number of frames per second"},
        {run + " --fps 1001", 2, "--fps: \"1001\" is not a whole number of frames per second"},
        {run + " --fps sixty", 2, "--fps: \"sixty\" is not a whole number of frames per second"},
        {run + " --fps 99999999999999999999", 2, "--fps: \"99999999999999999999\" is not a whole"},
        {run + " --product " + (dir / "none.json").string(), 2, "none.json"},
        {run + " --device " + dir.string(), 2, dir.string()},
        {"run --headless --data-dir " + data + " --script " + (dir / "none.txt").string(), 2,
         "cannot read the script " + (dir / "none.txt").string()},
        {"run --headless --data-dir " + data + " --script " + dir.string(), 2,
         "cannot read the script " + dir.string()},
        {"run --headless --script " + script + " --data-dir " + file, 1,
         file + ": cannot create the data folder"},
        {"run --headless --script " + script + " --data-dir " + file + "/sub", 1,
         file + "/sub: cannot create the data folder"},
        {"run --headless --script " + script + " --data-dir " +
             (dir / "store-is-a-folder").string(),
         1, "cannot open preference store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto result = RunGame(dir, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // This general wording must not appear beside the specific message, not even in the first
        // row, which has no arguments at all.
        EXPECT_EQ(result.err.find("A subcommand is required"), std::string::npos) << result.err;
        // Shows that the script was not carried out, whichever exit status the row expects.
        EXPECT_EQ(result.out.find("\"type\":\"state\""), std::string::npos);
    }
    // Needs no subcommand, although an empty command line is refused.
    const auto version = RunGame(dir, "--version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    // Compared as a whole, so nothing else may be printed along with the version.
    EXPECT_EQ(version.out, std::string("mintpress ") + MINTPRESS_VERSION + "\n");
    // One check covers all the runs above that named this folder, as none of them may create it.
    EXPECT_FALSE(fs::exists(data));
    // Rows without --data-dir would have used the default folder below this one, so its absence
    // shows that they wrote nothing there either.
    EXPECT_FALSE(fs::exists(dir / "xdg"));
    // Help works without --headless and --script, which are otherwise required for this
    // subcommand.
    EXPECT_EQ(RunGame(dir, "run --help").exitCode, 0);
    fs::remove_all(dir);
}

// Without root, a folder without write permission stands for a read-only card.
TEST(BadInputTest, AnUnwritableDataFolderIsRefused) {
    // The permission bits set below do not hold root back, so the folder would be created and the
    // test would fail for no good reason. Skipping returns here, before anything is made.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes through folder permissions";
    const auto dir = testrun::FreshFolder("badinput", "-readonly");
    std::ofstream(dir / "script.txt") << "frames 1\n";
    fs::create_directories(dir / "locked");
    // Read and execute let the owner list and enter the folder but not add entries to it. The data
    // folder lies inside, so creating it must fail. The call replaces the old permissions and does
    // not add to them.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = RunGame(dir, "run --headless --data-dir " + (dir / "locked/data").string() +
                                         " --script " + (dir / "script.txt").string());
    // An unusable data folder exits 1, not the 2 of a usage error. The checks here do not end the
    // test, so the permissions are restored even after a failure.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot create the data folder"), std::string::npos) << result.err;
    // Has to come before the removal: without write permission, anything a failed run had left
    // inside the folder could not be deleted.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    fs::remove_all(dir);
}

}  // namespace
