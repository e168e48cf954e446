/*
 * Builds game components with chosen references left null, then checks the exact error lines they
 * log and that the components have no effect afterwards. An entry of CASES supplies a build step,
 * the expected lines and a behaviour check; the parameterised test runs them in that order on a
 * fresh fixture, so a build step can leave pointers in the fixture for the later check. References
 * have to be absent before the components wake, which is why the wiring is done inside a
 * BuildScope or on an inactive object. The final test wires everything and expects no such line,
 * so a check that complained about good wiring would fail too.
 */
#include "EconomyFixture.h"

#include <functional>

#include "engine/Input.h"
#include "engine/WiringCheck.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/buttons/Upgrades.h"
#include "game/level/LevelManager.h"

namespace game {
namespace {

using testing::Economy;
using testing::EconomyTest;
using vaultkeep::Vaultkeep;

// Declared ahead because each type needs the other: the case's functions take a WiringTest, and
// WiringTest takes the case as its parameter type.
class WiringTest;

// One way a scene could mis-wire a game component, the error lines its check writes, and
// what shows that the component then does not run.
struct WiringCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::function<void(WiringTest&)> build;
    // Compared whole and in order with the logged errors. It may not be empty, since the death
    // test reads its first element.
    std::vector<std::string> errors;
    // Runs after the errors were compared, so lines logged by its own calls do not count. Not run
    // in builds that stop at the first error.
    std::function<void(WiringTest&)> doesNotRun;
};

// The members are public because the lambdas in CASES are not members of this class.
class WiringTest : public EconomyTest, public ::testing::WithParamInterface<WiringCase> {
  public:
    // Picks out the error level alone, so information and warning lines cannot disturb the
    // comparison.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.Lines())
            if (line.level == engine::LogLevel::Error)
                out.push_back(line.text);
        return out;
    }

    // The economy of a one-slot row and a bank of 100; `unwire` takes references away before
    // anything wakes.
    void BuildEconomy(const std::function<void(Economy&)>& unwire) {
        // Stays open until `unwire` returns. If it closed right after MakeEconomy, the components
        // would wake fully wired and there would be nothing to report.
        engine::World::BuildScope scope(world);
        economy = MakeEconomy(100, 1);
        unwire(economy);
    }

    // A camera over the play field: with it a wired tap check pays for a tap at the centre.
    void AddFieldCamera() {
        // From height 6 and z -8, a downward pitch of 35 degrees brings the centre ray to height 0
        // at about z = -8 + 6 / tan 35 = 0.6, close to the origin.
        engine::World::BuildScope scope(world);
        auto* camera = world.CreateObject("Camera");
        camera->transform()->localPosition = {0, 6, -8};
        camera->transform()->localRotation = engine::Quaternion::Euler(35, 0, 0);
        camera->AddComponent<engine::Camera>();
    }

    // A mis-wired button never refreshes and a click (or a purchase called directly) sells
    // nothing.
    void ExpectSellsNothing(UpgradeButton& b) {
        // The frame gives the button its chance to refresh, so an empty price text afterwards
        // proves that it did not.
        Frames(1);
        if (b.priceText) {
            EXPECT_EQ(b.priceText->text, "") << "never refreshed";
        }
        // Taken before both purchase routes, the click event and the direct call, so one
        // comparison covers the two. The guards here are needed because some cases leave priceText
        // or button null.
        const float price = b.price;
        if (b.button)
            b.button->onClick.Invoke();
        b.UpgradeAction();
        EXPECT_FLOAT_EQ(b.price, price);
        // Read through the economy, since the button's own bank may be the reference that was
        // taken away. The 100 is the balance BuildEconomy starts with.
        EXPECT_FLOAT_EQ(economy.bank->money, 100);
        EXPECT_FALSE(Vaultkeep::HasKey(b.PriceKey()));
        EXPECT_TRUE(calls.Calls("haptics", "play").empty());
    }

    Economy economy;
    // These pointers are set by a case's build step for its doesNotRun; those a case does not use
    // stay null.
    UpgradeButton* upgrade = nullptr;
    PrinterManager* printer = nullptr;
    PrintersManager* row = nullptr;
    DoubleIncomeButton* boost = nullptr;
    IntersetialWindowManager* window = nullptr;

    using EconomyTest::calls;
    using EconomyTest::Frames;
    using EconomyTest::MakeBank;
    using EconomyTest::MakePrinter;
    using EconomyTest::Seconds;
    using EconomyTest::world;
};

DoubleIncomeButton* Boost(engine::World& world, Bank* bank, bool withBadge) {
    // Closes on return, after the references are set, so the caller receives a component whose
    // wiring check has already run.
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

// The lambdas are merely stored at static initialisation and run inside a test, when a world
// exists.
const WiringCase CASES[] = {
    {"BankWithoutItsTextAndButtons",
     [](WiringTest& t) {
         // Differs from the starting 100, so the balance shows whether the stored value was read.
         Vaultkeep::SetFloat(Bank::MONEY_KEY, 1500);
         Vaultkeep::Save();
         t.BuildEconomy([](Economy& e) {
             e.bank->moneyText = nullptr;
             e.bank->buttonsManager = nullptr;
         });
     },
     {"Bank: moneyText is not assigned.", "Bank: buttonsManager is not assigned."},
     [](WiringTest& t) {
         Bank& bank = *t.economy.bank;
         EXPECT_FLOAT_EQ(bank.money, 100) << "the stored balance is not read";
         // Three ways to change money or income are tried, and then both the fields and the store
         // are checked: 100 and 1 stay in memory, 1500 stays stored and no income key appears.
         bank.AddMoneyTap();
         bank.AddMoney(5);
         bank.UpgradeIncome();
         EXPECT_FLOAT_EQ(bank.money, 100);
         EXPECT_FLOAT_EQ(bank.income, 1);
         EXPECT_FLOAT_EQ(Vaultkeep::GetFloat(Bank::MONEY_KEY), 1500) << "nor overwritten";
         EXPECT_FALSE(Vaultkeep::HasKey(Bank::INCOME_KEY));
         t.Frames(1);
         // A price of 0 is within reach of any balance here, so false can only mean that the bank
         // is not running.
         EXPECT_FALSE(bank.CheckMoney(0)) << "it affords nothing";
         EXPECT_FALSE(t.economy.income->button->interactable);
     }},
    {"ButtonsManagerWithoutTwoButtons",
     [](WiringTest& t) {
         // Cleared speed first but reported merge first: the order of the lines does not follow
         // the order of clearing.
         t.BuildEconomy([](Economy& e) {
             e.buttons->Assign(UpgradeKinds::Speed(), nullptr);
             e.buttons->Assign(UpgradeKinds::Merge(), nullptr);
         });
     },
     // In the order of the upgrade table.
     {"ButtonsManager: mergeButton is not assigned.",
      "ButtonsManager: speedButton is not assigned."},
     [](WiringTest& t) {
         t.Frames(1);
         IncomeButton& income = *t.economy.income;
         // Written after the first frame, so a refresh at start-up is already over and only one
         // caused by the money change could replace the marker.
         income.priceText->text = "stale";
         t.economy.bank->AddMoneyRW(1000);
         EXPECT_EQ(income.priceText->text, "stale") << "no button is refreshed";
     }},
    {"AddPrinterButtonWithoutItsRowAndBank",
     [](WiringTest& t) {
         // Capturing `t` by reference is fine because BuildEconomy calls the lambda before it
         // returns.
         t.BuildEconomy([&t](Economy& e) {
             e.add->printersManager = nullptr;
             e.add->bank = nullptr;
             t.upgrade = e.add;
         });
     },
     {"AddPrinterButton: printersManager is not assigned.",
      "AddPrinterButton: bank is not assigned."},
     [](WiringTest& t) { t.ExpectSellsNothing(*t.upgrade); }},
    // The merge button has no information text to miss.
    {"MergeButtonWithoutItsMarkerAndPrice",
     [](WiringTest& t) {
         // With priceText null, ExpectSellsNothing skips its text check and relies on the price,
         // the bank and the store.
         t.BuildEconomy([&t](Economy& e) {
             e.merge->full = nullptr;
             e.merge->priceText = nullptr;
             t.upgrade = e.merge;
         });
     },
     {"MergeButton: full is not assigned.", "MergeButton: priceText is not assigned."},
     [](WiringTest& t) { t.ExpectSellsNothing(*t.upgrade); }},
    {"SpeedButtonWithoutItsManagerAndInformation",
     [](WiringTest& t) {
         t.BuildEconomy([&t](Economy& e) {
             e.speed->buttonsManager = nullptr;
             e.speed->infoText = nullptr;
             t.upgrade = e.speed;
         });
     },
     {"SpeedButton: buttonsManager is not assigned.", "SpeedButton: infoText is not assigned."},
     [](WiringTest& t) { t.ExpectSellsNothing(*t.upgrade); }},
    {"BillUpgradeWithoutItsGateAndTapCheck",
     [](WiringTest& t) {
         t.BuildEconomy([&t](Economy& e) {
             e.bill->vibrationManager = nullptr;
             e.bill->tapMoney = nullptr;
             t.upgrade = e.bill;
         });
     },
     {"BillUpgrade: vibrationManager is not assigned.", "BillUpgrade: tapMoney is not assigned."},
     [](WiringTest& t) {
         t.ExpectSellsNothing(*t.upgrade);
         // The tap check itself is fully wired; the press cannot reach it because the button holds
         // no reference to it.
         t.upgrade->button->PointerDown();
         EXPECT_FALSE(t.economy.tap->isClicked) << "holding it blocks no tap";
     }},
    // The income button has no max marker to miss; without a Button of its own object it
    // has nothing to take one from.
    {"IncomeButtonWithoutAButton",
     [](WiringTest& t) {
         // Adds a second income button beside the wired one. Its object has no Button component
         // and the other references are filled in, so exactly one error line is expected.
         t.BuildEconomy([&t](Economy& e) {
             auto* object = t.world.CreateObject("income2");
             auto* lone = object->AddComponent<IncomeButton>();
             lone->bank = e.bank;
             lone->buttonsManager = e.buttons;
             lone->priceText =
                 t.world.CreateObject("price", object->transform())->AddComponent<engine::Text>();
             lone->infoText =
                 t.world.CreateObject("info", object->transform())->AddComponent<engine::Text>();
             lone->vibrationManager = e.vibration;
             lone->tapMoney = e.tap;
             t.upgrade = lone;
         });
     },
     {"IncomeButton: button is not assigned."},
     [](WiringTest& t) { t.ExpectSellsNothing(*t.upgrade); }},
    {"TapCheckWithoutItsClickEffect",
     [](WiringTest& t) {
         // Without the camera a tap would pay nothing anyway, and the case would pass for the
         // wrong reason.
         t.AddFieldCamera();
         t.BuildEconomy([](Economy& e) { e.tap->clickEffect = nullptr; });
     },
     {"TapMoney: clickEffect is not assigned."},
     [](WiringTest& t) {
         t.Frames(1);
         // The centre of a 1080 by 1920 screen. The press and the release are both queued before
         // the next frames run.
         t.world.input().QueuePointerDown({540, 960});
         t.world.input().QueuePointerUp({540, 960});
         t.Frames(2);
         EXPECT_FLOAT_EQ(t.economy.bank->money, 100) << "a tap on the field pays nothing";
     }},
    {"HapticGateWithoutItsLine",
     [](WiringTest& t) {
         // isOff is false in a gate that has read nothing, so storing "Off" makes a read visible.
         Vaultkeep::SetString(VibrationManager::STATUS_KEY, "Off");
         t.BuildEconomy([](Economy& e) { e.vibration->line = nullptr; });
     },
     {"VibrationManager: line is not assigned."},
     [](WiringTest& t) {
         VibrationManager& gate = *t.economy.vibration;
         EXPECT_FALSE(gate.isOff) << "the stored choice is not read";
         // Had the gate been running with the stored choice, this would have switched it on and
         // replaced "Off" in the store.
         gate.ChangeStatus();
         EXPECT_EQ(Vaultkeep::GetString(VibrationManager::STATUS_KEY), "Off") << "nor changed";
         // Time passes first so that the silence cannot be blamed on a call made too early; isOff
         // is false as well, so the switch does not explain it either.
         t.Seconds(1);
         gate.Vibrate();
         EXPECT_TRUE(t.calls.Calls("haptics", "play").empty()) << "and it never ticks";
     }},
    {"PrinterWithoutItsPressAndAnAnchor",
     [](WiringTest& t) {
         t.printer = t.MakePrinter("P0", t.MakeBank(0), 4, false);
         // Both references are cleared before SetActive(true) lets the component wake; clearing
         // them later would be too late for its check.
         t.printer->press = nullptr;
         // An empty element is reported with its index, so the array being filled elsewhere does
         // not hide it.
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
         // Fills cams[0] to cams[12]. The row expects one more, and an index past the end is
         // reported just like a null element.
         for (int i = 0; i < 13; ++i)
             t.row->cams.push_back(t.world.CreateObject("cam" + std::to_string(i)));
         // All views start inactive, so any switch by AddPrinter would show up as an active one.
         for (auto* cam : t.row->cams)
             cam->SetActive(false);
     },
     {"PrintersManager: cams[13] is not assigned."},
     [](WiringTest& t) {
         // Unlike a component that stays off entirely, the row still adds printers and loses just
         // its view switching.
         t.row->AddPrinter();
         for (auto* cam : t.row->cams)
             EXPECT_FALSE(cam->activeSelf()) << "no view is switched";
         EXPECT_EQ(t.row->printersCount, 2) << "the row itself still works";
     }},
    {"BoostWithoutItsBadge",
     [](WiringTest& t) {
         // Stored before the component is built, so a boost that did start would resume as
         // doubled.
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
         // Deactivated before the component is added, so the timer does not wake and cannot log an
         // error of its own into the exact list.
         levels->SetActive(false);
         t.window->levelManager = levels->AddComponent<LevelManager>();
         t.window->panel = t.world.CreateObject("Panel");
         t.window->moneyText = t.world.CreateObject("Amount")->AddComponent<engine::Text>();
     },
     {"IntersetialWindowManager: doubleIncome is not assigned."},
     [](WiringTest& t) {
         // Gives the window ample time to open by itself; the empty amount text then shows that no
         // offer was prepared either.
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
#if GTEST_HAS_DEATH_TEST
        // Only the first line can appear before the process ends. The pattern is cut at the first
        // bracket or full stop: "PrintersManager: cams[13] is not assigned." becomes
        // "PrintersManager: cams".
        const std::string& first = c.errors.front();
        // Without the regex-unsafe brackets and full stop.
        EXPECT_DEATH(c.build(*this), first.substr(0, first.find_first_of("[.")));
#else
        GTEST_SKIP() << "no child processes for death tests on this target";
#endif
        // The death test ran the build step in a child process. Going on would run it in this one
        // and end the whole test program.
        return;
    }
    c.build(*this);
    // Whole lists are compared, so an additional error fails the case as much as an absent one.
    EXPECT_EQ(ErrorLines(), c.errors);
    c.doesNotRun(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, WiringTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, because WiringTest takes a parameter and the test below has none.
class WiredEconomyTest : public EconomyTest {};

TEST_F(WiredEconomyTest, AWiredEconomyAndBoostWriteNoWiringError) {
    const Economy economy = MakeEconomy(100, 3);
    Boost(world, economy.bank, true);
    Frames(2);
    // Clicked after two frames, once the button has had time to refresh. The purchase costs 5,
    // taking the bank from 100 to 95.
    economy.income->button->Click();
    EXPECT_FLOAT_EQ(economy.bank->money, 95) << "the economy runs";
    // Looks at lines of every level but only for the wiring phrase, so unrelated log output is
    // allowed.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("is not assigned"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace game
