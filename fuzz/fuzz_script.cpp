// Headless scripts: the script parser, the strict number words, and the runner's commands
// with their arguments.
//
// Input: a script text. It is parsed, then run by the real runner on a fresh game with an
// in-memory preference store, its outbox closed and a bounded number of frames (a script
// past the bound ends there, as at its end), so nothing is written outside a scratch folder
// and no run is long.
// Checks: the parser's lines are numbered in order and hold words without blanks or
// comments, and the same words alone parse the same; an accepted number is finite and a
// whole number reads the same as a number; every line the runner prints is a JSON object
// with a type; a script stops at its first bad line with exactly one error line, last,
// naming a line of the script, and exit status 2.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "FuzzSupport.h"
#include "app/GameApp.h"
#include "app/Platform.h"
#include "app/headless/HeadlessRunner.h"
#include "app/headless/Script.h"
#include "engine/Log.h"
#include "services/ServiceOutbox.h"

namespace {

// Frames of a tenth of a second: a script sees the loading scene and some seconds of play.
constexpr int FRAMES_PER_SECOND = 10;
constexpr long long FRAME_BUDGET = 100;
// The shipped scene content with a short row of printers, so that a frame costs little.
constexpr int PRINTER_SLOTS = 5;

const fuzz::MemoryFile& SceneContent() {
    static fuzz::MemoryFile file;
    static bool written = false;
    if (!written) {
        std::ifstream in(MINTPRESS_SOURCE_DIR "/config/scene.json");
        auto scene = nlohmann::json::parse(in);
        scene["economy"]["slots"] = PRINTER_SLOTS;
        file.Write(scene.dump());
        written = true;
    }
    return file;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CheckWord(const std::string& word) {
    fuzz::Require(!word.empty(), "an empty word");
    for (char c : word)
        fuzz::Require(!IsBlank(c) && c != '#', "a word holds a blank or a comment: " + word);
    if (const auto number = app::ParseNumber(word))
        fuzz::Require(std::isfinite(*number), "a number word that is not finite: " + word);
    if (const auto whole = app::ParseWholeNumber(word)) {
        const auto number = app::ParseNumber(word);
        fuzz::Require(number && *number == static_cast<double>(*whole),
                      "a whole number that does not read as the same number: " + word);
    }
}

std::vector<app::ScriptLine> Parse(const std::string& text) {
    std::istringstream in(text);
    return app::ParseScript(in);
}

void CheckParse(const std::vector<app::ScriptLine>& lines) {
    int previous = 0;
    std::string words;
    for (const auto& line : lines) {
        fuzz::Require(line.number > previous, "line numbers out of order");
        for (; previous + 1 < line.number; ++previous)
            words += '\n';
        previous = line.number;
        CheckWord(line.command);
        words += line.command;
        for (const auto& arg : line.args) {
            CheckWord(arg);
            words += ' ' + arg;
        }
        words += '\n';
    }
    const auto again = Parse(words);
    fuzz::Require(again.size() == lines.size(), "the words alone parse to another line count");
    for (size_t i = 0; i < lines.size(); ++i)
        fuzz::Require(
            again[i].number == lines[i].number && again[i].command == lines[i].command &&
                again[i].args == lines[i].args,
            "the words alone parse differently at line " + std::to_string(lines[i].number));
}

void CheckOutput(const std::string& output, int exitCode,
                 const std::vector<app::ScriptLine>& lines) {
    std::istringstream in(output);
    int errors = 0;
    bool lastWasError = false;
    for (std::string text; std::getline(in, text);) {
        const auto line = nlohmann::json::parse(text, nullptr, false);
        fuzz::Require(line.is_object() && line.contains("type") && line["type"].is_string(),
                      "the runner printed a line that is not a typed JSON object: " + text);
        lastWasError = line["type"] == "error";
        if (!lastWasError)
            continue;
        ++errors;
        bool named = false;
        for (const auto& scriptLine : lines)
            named = named || line["line"] == scriptLine.number;
        fuzz::Require(named, "an error line names no line of the script: " + text);
    }
    fuzz::Require(errors <= 1, "more than one error line");
    fuzz::Require((errors == 1) == (exitCode == 2) && (errors == 0 || lastWasError),
                  "an error line without exit status 2, or not last (status " +
                      std::to_string(exitCode) + ")");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(fuzz::AsText(data, size));
    const auto lines = Parse(script);
    CheckParse(lines);

    const std::filesystem::path config = MINTPRESS_SOURCE_DIR "/config";
    app::AppOptions options;
    options.dataDir = fuzz::ScratchFolder() / "data";
    options.productFile = config / "product.json";
    options.sceneFile = SceneContent().Path();
    options.deviceFile = config / "device/default.json";

    std::ostringstream output;
    int exitCode;
    {
        engine::LogCapture quiet;  // lines written outside the runner stay out of the fuzzer's
        app::GameApp game(options, app::MemoryPlatform());
        services::ServiceOutbox::Close();
        app::HeadlessRunner runner(game, output, FRAMES_PER_SECOND);
        long long frames = 0;
        runner.SetFrameStepper([&](double seconds) {
            if (++frames > FRAME_BUDGET)
                runner.RequestStop();
            else
                game.Step(seconds);
        });
        std::istringstream in(script);
        exitCode = runner.Run(in);
    }
    CheckOutput(output.str(), exitCode, lines);
    return 0;
}
