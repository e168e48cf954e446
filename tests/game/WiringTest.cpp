#include "EconomyFixture.h"

#include <functional>

#include "engine/WiringCheck.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/buttons/Upgrades.h"
#include "game/level/LevelManager.h"

namespace game {
namespace {

using testing::EconomyTest;
using vaultkeep::Vaultkeep;

class WiringTest;

// One way a scene could mis-wire a game component, the error lines its check writes, and
// what shows that the component then does not run.
struct WiringCase {
    const char* name;
    std::function<void(WiringTest&)> build;
    std::vector<std::string> errors;
    std::function<void(WiringTest&)> doesNotRun;
};

class WiringTest : public EconomyTest, public ::testing::WithParamInterface<WiringCase> {
  public:
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.Lines())
            if (line.level == engine::LogLevel::Error)
                out.push_back(line.text);
        return out;
    }

    // The add-printer button of a one-slot row, with its texts and marker; `wire` may take
    // references away before it wakes.
    AddPrinterButton* AddButton(const std::function<void(AddPrinterButton&)>& wire) {
        Bank* bank = MakeBank(100);
        PrintersManager* row = MakeRow(bank, 1);
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("add_printer");
        auto* add = object->AddComponent<AddPrinterButton>();
        add->button = object->AddComponent<engine::Button>();
        add->bank = bank;
        add->printersManager = row;
        add->priceText =
            world.CreateObject("price", object->transform())->AddComponent<engine::Text>();
        add->infoText =
            world.CreateObject("info", object->transform())->AddComponent<engine::Text>();
        wire(*add);
        return add;
    }

    AddPrinterButton* add = nullptr;
    PrinterManager* printer = nullptr;
    PrintersManager* row = nullptr;
    DoubleIncomeButton* boost = nullptr;
    IntersetialWindowManager* window = nullptr;

    using EconomyTest::Frames;
    using EconomyTest::MakeBank;
    using EconomyTest::MakePrinter;
    using EconomyTest::MakeRow;
    using EconomyTest::Seconds;
    using EconomyTest::world;
};

DoubleIncomeButton* Boost(engine::World& world, Bank* bank, bool withBadge) {
    engine::World::BuildScope scope(world);
    auto* object = world.CreateObject("double_income");
    auto* boost = object->AddComponent<DoubleIncomeButton>();
    boost->bank = bank;
    boost->thisButton = object->AddComponent<engine::Button>();
    boost->txt = world.CreateObject("clock", object->transform())->AddComponent<engine::Text>();
    if (withBadge)
        boost->adIcon = world.CreateObject("badge", object->transform());
    return boost;
}

const WiringCase CASES[] = {
    {"UpgradeButtonWithoutItsRowAndBank",
     [](WiringTest& t) {
         t.add = t.AddButton([](AddPrinterButton& b) {
             b.printersManager = nullptr;
             b.bank = nullptr;
         });
         t.Frames(1);
     },
     {"AddPrinterButton: printersManager is not assigned.",
      "AddPrinterButton: bank is not assigned."},
     [](WiringTest& t) {
         EXPECT_EQ(t.add->priceText->text, "") << "never refreshed";
         t.add->button->onClick.Invoke();
         EXPECT_FLOAT_EQ(t.add->price, 10) << "a click sells nothing";
         EXPECT_FALSE(Vaultkeep::HasKey(AddPrinterButton::PRICE_KEY));
     }},
    {"PrinterWithoutItsPressAndAnAnchor",
     [](WiringTest& t) {
         t.printer = t.MakePrinter("P0", t.MakeBank(0), 4, false);
         t.printer->press = nullptr;
         t.printer->positions[2] = nullptr;
         t.printer->gameObject()->SetActive(true);
         t.Frames(1);
     },
     {"PrinterManager: press is not assigned.", "PrinterManager: positions[2] is not assigned."},
     [](WiringTest& t) {
         t.Seconds(5);
         EXPECT_FALSE(t.printer->IsWorking());
         t.printer->UpgradeTime();
         EXPECT_FALSE(Vaultkeep::HasKey(t.printer->TimerKey())) << "no upgrade either";
     }},
    {"RowWithoutItsLastView",
     [](WiringTest& t) {
         Bank* bank = t.MakeBank(0);
         std::vector<PrinterManager*> printers;
         for (int i = 0; i < 2; ++i)
             printers.push_back(t.MakePrinter("P" + std::to_string(i), bank, 4, false));
         engine::World::BuildScope scope(t.world);
         t.row = t.world.CreateObject("Printers")->AddComponent<PrintersManager>();
         for (auto* p : printers)
             t.row->printers.push_back(p->gameObject());
         for (int i = 0; i < 13; ++i)
             t.row->cams.push_back(t.world.CreateObject("cam" + std::to_string(i)));
         for (auto* cam : t.row->cams)
             cam->SetActive(false);
     },
     {"PrintersManager: cams[13] is not assigned."},
     [](WiringTest& t) {
         t.row->AddPrinter();
         for (auto* cam : t.row->cams)
             EXPECT_FALSE(cam->activeSelf()) << "no view is switched";
         EXPECT_EQ(t.row->printersCount, 2) << "the row itself still works";
     }},
    {"BoostWithoutItsBadge",
     [](WiringTest& t) {
         Vaultkeep::SetInt(DoubleIncomeButton::KeyIsDouble, 1);
         t.boost = Boost(t.world, t.MakeBank(0), false);
     },
     {"DoubleIncomeButton: adIcon is not assigned."},
     [](WiringTest& t) {
         EXPECT_FALSE(t.boost->isDouble) << "a stored boost is not resumed";
         t.boost->ButtonAction();
         EXPECT_FALSE(t.boost->isClick);
     }},
    {"RewardWindowWithoutItsBoostButton",
     [](WiringTest& t) {
         Bank* bank = t.MakeBank(0);
         engine::World::BuildScope scope(t.world);
         t.window = t.world.CreateObject("Window")->AddComponent<IntersetialWindowManager>();
         t.window->bank = bank;
         // A timer that never starts: the window only reads it.
         auto* levels = t.world.CreateObject("Levels");
         levels->SetActive(false);
         t.window->levelManager = levels->AddComponent<LevelManager>();
         t.window->panel = t.world.CreateObject("Panel");
         t.window->moneyText = t.world.CreateObject("Amount")->AddComponent<engine::Text>();
     },
     {"IntersetialWindowManager: doubleIncome is not assigned."},
     [](WiringTest& t) {
         t.Seconds(30);
         EXPECT_FALSE(t.window->IsOpen()) << "no offer";
         EXPECT_EQ(t.window->moneyText->text, "");
     }},
};

// The check names every missing reference in an error line and the component does not
// run; debug and sanitizer builds stop at the first one instead.
TEST_P(WiringTest, AMisWiredComponentNamesWhatIsMissingAndDoesNotRun) {
    const WiringCase& c = GetParam();
    if (engine::WiringFailuresStop()) {
        const std::string& first = c.errors.front();
        // Without the regex-unsafe brackets and full stop.
        EXPECT_DEATH(c.build(*this), first.substr(0, first.find_first_of("[.")));
        return;
    }
    c.build(*this);
    EXPECT_EQ(ErrorLines(), c.errors);
    c.doesNotRun(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, WiringTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class WiredEconomyTest : public EconomyTest {};

TEST_F(WiredEconomyTest, AWiredButtonRowAndBoostWriteNoWiringError) {
    Bank* bank = MakeBank(100);
    MakeRow(bank, 3);
    Boost(world, bank, true);
    Frames(2);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("is not assigned"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace game
