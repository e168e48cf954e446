#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConfigRefusal.h"
#include "ProgramRun.h"
#include "TipJarKind.h"
#include "app/GameApp.h"
#include "app/Platform.h"
#include "app/headless/HeadlessRunner.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/UpgradeKinds.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::vector<json> States(const std::string& output) {
    std::vector<json> states;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (auto j = json::parse(line, nullptr, false); j.is_object() && j["type"] == "state")
            states.push_back(j);
    return states;
}

// Adding an upgrade is one entry in the table and its rule: the scene builds its button, the
// economy file prices it, `press` buys it, the buttons manager refreshes it and the state line
// reports it, after the five shipped ones.
TEST(UpgradeKindTest, ARegisteredKindIsBuiltPricedPressedAndReported) {
    const game::UpgradeKinds::Registration registered(testrun::TIP_JAR);
    const auto dir = testrun::FreshFolder("upgradekind");
    std::ofstream(dir / "economy.json") << R"({"startingMoney": 2,
        "upgrades": {"tip_jar": {"startPrice": 7, "priceSteps": [{"below": 10, "step": 4}],
                                 "finalStep": 50}}})";
    auto options = testrun::InMemoryGame(dir / "data");
    options.economyFile = dir / "economy.json";
    std::ostringstream out;
    {
        app::GameApp game(options, app::MemoryPlatform());
        app::HeadlessRunner runner(game, out);
        std::istringstream script(
            "wait 1\nstate\ntap\ntap\ntap\ntap\ntap\nstate\npress tip_jar\nstate\n"
            "press tip_jar\nstate\n");
        EXPECT_EQ(runner.Run(script), 0) << out.str().substr(0, 2000);
    }
    const auto states = States(out.str());
    ASSERT_EQ(states.size(), 4u) << out.str().substr(0, 2000);

    std::vector<std::string> names;
    for (const auto& [name, button] : states[0]["buttons"].items())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"add_printer", "merge", "speed", "bill", "income",
                                               "tip_jar"}));
    const json& first = states[0]["buttons"]["tip_jar"];
    EXPECT_EQ(first["price"], 7.0);
    EXPECT_EQ(first["priceText"], "7");
    EXPECT_EQ(first["infoText"], "1.0");
    EXPECT_EQ(first["interactable"], false);

    // Taps pay in; the bank's refresh reaches the new button too.
    ASSERT_GE(states[1]["money"].get<double>(), 7.0);
    EXPECT_EQ(states[1]["buttons"]["tip_jar"]["interactable"], true);

    const json& bought = states[2];
    EXPECT_EQ(bought["money"].get<double>(), states[1]["money"].get<double>() - 7);
    EXPECT_EQ(bought["income"], 2.0);
    EXPECT_EQ(bought["buttons"]["tip_jar"]["price"], 11.0);  // 7 + the step below 10
    EXPECT_EQ(bought["buttons"]["tip_jar"]["infoText"], "2.0");

    // Beyond its bands the final step applies; a press it cannot afford buys nothing.
    const json& again = states[3];
    EXPECT_EQ(again["buttons"]["tip_jar"]["price"], bought["buttons"]["tip_jar"]["price"]);
    EXPECT_EQ(again["income"], 2.0);
    fs::remove_all(dir);
}

// Without the registration the economy file has no such upgrade.
TEST(UpgradeKindTest, AnUnregisteredKindIsRefusedByTheEconomyFile) {
    const auto dir = testrun::FreshFolder("upgradekind");
    const auto file = dir / "economy.json";
    std::ofstream(file) << R"({"upgrades": {"tip_jar": {"startPrice": 7}}})";
    auto options = testrun::InMemoryGame(dir / "data");
    options.economyFile = file;
    testrun::ExpectRefusedNaming(options, file, "upgrades.tip_jar", "tip_jar");
    fs::remove_all(dir);
}

}  // namespace
