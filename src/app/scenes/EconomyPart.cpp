/*
 * Builds the money game's part of the scene: the bank counter, the row of printers with its camera
 * views, the tap handler, the vibration switch, the bar of upgrade buttons and the finger hint.
 * BuildEconomy calls the builders in an order that gives each one the objects it points to, then
 * fills in the links that could not be set earlier, such as those to the ButtonsManager and
 * GameEvents. The links are raw pointers between objects the world owns. The printers and camera
 * views are left inactive here, to be switched on later.
 */
#include <cmath>
#include <string>
#include <vector>

#include "app/scenes/EconomySceneConfig.h"
#include "app/scenes/SceneParts.h"
#include "engine/Prefab.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "game/FingerGuide.h"
#include "game/GameEvents.h"
#include "game/bank/Bank.h"
#include "game/buttons/ButtonsManager.h"
#include "game/buttons/TapMoney.h"
#include "game/buttons/UpgradeKinds.h"
#include "game/buttons/Upgrades.h"
#include "game/haptics/VibrationManager.h"
#include "game/printer/ConveyorBelt.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

using engine::Color;
using engine::GameObject;
using engine::MaterialRef;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::World;

// Looks are made for values 1 to this and note faces for 0 to this. The tuning's maxDenomination
// is a separate number, so a change to one needs a look at the other.
constexpr int DENOMINATIONS = 10;
const Color BODY{0.32f, 0.34f, 0.38f, 1};
const Color DARK{0.16f, 0.17f, 0.19f, 1};
const Color BELT{0.1f, 0.1f, 0.1f, 1};
const Color PRESS{0.72f, 0.72f, 0.76f, 1};
const Color NOTE{0.78f, 0.9f, 0.74f, 1};
const Color BUTTON{0.16f, 0.45f, 0.3f, 1};
const Color FULL{0.85f, 0.68f, 0.15f, 0.9f};
const Color LINE{0.9f, 0.2f, 0.2f, 1};

// Shared by every printer of the row: one look per denomination.
struct DenominationLooks {
    // Index k holds the look of denomination k + 1, in both lists.
    std::vector<MaterialRef> hole;
    std::vector<MaterialRef> tray;
};

// Converts HSL to RGB with the saturation fixed at 0.65; hue runs from 0 to 1, and the offsets 0,
// 8 and 4 select red, green and blue. For hue 0 and lightness 0.45, a is 0.2925: red has k = 0 and
// gives 0.45 + 0.2925 = 0.7425, while green and blue give 0.45 - 0.2925 = 0.1575.
Color Hue(float hue, float lightness) {
    auto channel = [&](float offset) {
        const float k = std::fmod(offset + hue * 12, 12.0f);
        // Taking the smaller of lightness and its complement keeps the channels within 0 to 1.
        const float a = 0.65f * std::min(lightness, 1 - lightness);
        return lightness - a * std::max(-1.0f, std::min({k - 3, 9 - k, 1.0f}));
    };
    return {channel(0), channel(8), channel(4), 1};
}

DenominationLooks MakeDenominationLooks() {
    DenominationLooks looks;
    for (int k = 0; k < DENOMINATIONS; ++k) {
        // Dividing by the count gives hues 0 to 0.9. Hue 1 would be the same red as hue 0, so the
        // first and last denominations stay distinct.
        const float hue = static_cast<float>(k) / DENOMINATIONS;
        looks.hole.push_back(
            std::make_shared<engine::Material>("hole" + std::to_string(k + 1), Hue(hue, 0.45f)));
        looks.tray.push_back(
            std::make_shared<engine::Material>("tray" + std::to_string(k + 1), Hue(hue, 0.65f)));
    }
    return looks;
}

MaterialRef Plain(const char* name, Color color) {
    return std::make_shared<engine::Material>(name, color);
}

// The order of the materials is the order of the renderer's slots. The scale also applies to
// anything parented to the part, so the builders below hang further pieces on unscaled objects
// instead.
GameObject* Part(World& world, const char* name, Transform* parent, Vector3 position, Vector3 scale,
                 std::vector<MaterialRef> materials,
                 engine::MeshShape shape = engine::MeshShape::Cube) {
    auto* object = world.CreateObject(name, parent);
    object->transform()->localPosition = position;
    object->transform()->localScale = scale;
    object->AddComponent<engine::Renderer>(std::move(materials), shape);
    return object;
}

// A banknote: a blank sheet with one face per denomination (child k shows "$k"), all
// hidden until the press stamps it. Its notes share one sheet material and the texts are
// made once: a busy row prints a hundred notes a second.
engine::Prefab NoteTemplate() {
    struct Faces {
        std::string name, text;
    };
    // Held by a shared pointer so that copies of the prefab's function share one list of strings.
    auto faces = std::make_shared<std::vector<Faces>>();
    // Starts at 0 and includes DENOMINATIONS, which makes 11 faces. Without face0 the child index
    // would no longer equal the denomination.
    for (int k = 0; k <= DENOMINATIONS; ++k)
        faces->push_back({"face" + std::to_string(k), "$" + std::to_string(k)});
    MaterialRef sheet = Plain("note", NOTE);
    // Captured by value: the function runs long after NoteTemplate has returned, and its copies
    // keep the strings and the material alive.
    return engine::Prefab([faces, sheet](World& world, Transform* parent) {
        auto* note = world.CreateObject("note", parent);
        note->transform()->localScale = {0.55f, 0.03f, 0.32f};
        note->transform()->ReserveChildren(faces->size());
        note->AddComponent<engine::Renderer>(std::vector<MaterialRef>{sheet},
                                             engine::MeshShape::Note);
        for (const auto& f : *faces) {
            auto* face = world.CreateObject(f.name, note->transform());
            // The offset is scaled by the note: 1 times the height scale of 0.03 lifts the text
            // 0.03 above the note's origin.
            face->transform()->localPosition = {0, 1, 0};
            face->AddComponent<engine::Text>(f.text)->fontSize = 28;
            face->SetActive(false);
        }
        return note;
    });
}

// Builds one slot of the row with its parts as children of an unscaled root, then attaches the
// PrinterManager that refers to them. The id counts from 1, so index 0 becomes "Printer1". The
// hole, belt and trays start with look 0 and the label with "$1", and these must agree.
game::PrinterManager* BuildPrinter(World& world, const EconomySceneConfig& config,
                                   const game::EconomyTuning& economy, int index,
                                   const DenominationLooks& looks, game::Bank* bank) {
    const std::string id = "Printer" + std::to_string(index + 1);
    auto* slot = world.CreateObject(id);
    // Slots wake when the row switches them on.
    slot->SetActive(false);
    slot->transform()->localPosition = config.SlotPosition(index);
    Transform* root = slot->transform();

    Part(world, "body", root, {0, 0.5f, 0}, {1.6f, 1.0f, 2.4f}, {Plain("body", BODY)});
    auto* hole = Part(world, "hole", root, {0, 1.02f, 0.8f}, {0.9f, 0.06f, 0.45f}, {looks.hole[0]});
    // The denomination look is in slot 3 here, in slot 1 of tray2 and in slot 0 of the hole and
    // tray1. Whatever swaps a look by slot depends on these positions.
    auto* conveyor =
        Part(world, "conveyor", root, {0, 1.06f, -0.15f}, {0.8f, 0.1f, 1.5f},
             {Plain("frame", DARK), Plain("belt", BELT), Plain("side", DARK), looks.hole[0]});
    auto* belt = conveyor->AddComponent<game::ConveyorBelt>();
    // The heights are chosen to stack: tray2 spans 0 to 0.32 and tray1 0.32 to 0.40, so the upper
    // tray rests on the lower one without overlapping it.
    auto* tray1 =
        Part(world, "tray1", root, {0, 0.36f, -1.5f}, {1.1f, 0.08f, 0.6f}, {looks.tray[0]});
    auto* tray2 = Part(world, "tray2", root, {0, 0.16f, -1.5f}, {1.3f, 0.32f, 0.75f},
                       {Plain("trayBase", DARK), looks.tray[0]});
    // The holder has no scale of its own, so the press can be moved under it in plain units. The
    // press starts at 1.35 + 1.275 = 2.625 above the slot's origin.
    auto* pressHolder = world.CreateObject("pressHolder", root);
    pressHolder->transform()->localPosition = {0, 1.35f, -0.35f};
    auto* press = Part(world, "press", pressHolder->transform(), {0, 1.275f, 0}, {0.7f, 0.3f, 0.5f},
                       {Plain("press", PRESS)});

    // Added while the slot is inactive, so the fields below are filled before the row wakes it.
    auto* printer = slot->AddComponent<game::PrinterManager>();
    printer->id = id;
    printer->timer = economy.printInterval;
    printer->speedTuning = economy.printSpeed;
    printer->maxValue = economy.maxDenomination;
    printer->bank = bank;
    printer->press = press;
    printer->conveyorBelt = belt;
    printer->holeMat = looks.hole;
    printer->trayMat = looks.tray;
    printer->hole = hole->GetComponent<engine::Renderer>();
    printer->conveyor = conveyor->GetComponent<engine::Renderer>();
    printer->tray1 = tray1->GetComponent<engine::Renderer>();
    printer->tray2 = tray2->GetComponent<engine::Renderer>();
    // Called once for each printer, so the sheet material and face texts are shared by the notes
    // of one printer, not by the whole row.
    printer->moneyPrefab = NoteTemplate();
    // The list keeps the order of config.noteAnchors. The anchors are plain objects under the
    // slot, so they move with it.
    for (int i = 0; i < EconomySceneConfig::NOTE_ANCHORS; ++i) {
        auto* anchor = world.CreateObject("anchor" + std::to_string(i), root);
        anchor->transform()->localPosition = config.noteAnchors[i];
        printer->positions.push_back(anchor->transform());
    }
    auto* label = world.CreateObject("txt", root);
    // On the front of the body's top, inside the printer's own outline: above the printer
    // a label would reach over the row behind, lower it would sit on the notes in the tray.
    label->transform()->localPosition = {0, 1.04f, -1.06f};
    printer->txt = label->AddComponent<engine::Text>("$1");
    printer->txt->fontSize = 40;
    return printer;
}

std::vector<GameObject*> BuildCameras(World& world, const EconomySceneConfig& config) {
    // The printer views replace the scene's basic camera.
    const int scene = world.scenes().GetActiveScene().handle;
    // Comparing scene handles leaves the cameras of other loaded scenes as they are. The loop runs
    // before the new views are created, so it meets just the cameras that were there already.
    for (auto* object : world.Objects())
        if (object->sceneHandle() == scene && object->GetComponent<engine::Camera>())
            object->SetActive(false);
    std::vector<GameObject*> views;
    for (int k = 0; k < EconomySceneConfig::CAMERA_VIEWS; ++k) {
        auto* view = world.CreateObject("View" + std::to_string(k));
        const auto& v = config.cameras[k];
        view->transform()->localPosition = v.position;
        view->transform()->localRotation =
            engine::Quaternion::Euler(v.rotation.x, v.rotation.y, v.rotation.z);
        view->AddComponent<engine::Camera>();
        // No view is chosen here; all of them start switched off.
        view->SetActive(false);
        views.push_back(view);
    }
    return views;
}

// The anchor is fixed at the parent's centre, so position is an offset from its middle. As the
// text is not a raycast target, a tap on it goes to the graphic behind.
engine::Text* Label(World& world, const char* name, Transform* parent, Vector2 position,
                    Vector2 size, float fontSize, std::string initial = "") {
    auto* object = engine::CreateUiObject(world, name, parent, {0.5f, 0.5f}, position, size);
    auto* text = object->AddComponent<engine::Text>(std::move(initial));
    text->fontSize = fontSize;
    text->raycastTarget = false;
    return text;
}

game::Bank* BuildBank(World& world, const game::EconomyTuning& economy) {
    auto* object = engine::CreateUiObject(world, "Bank", nullptr, {0.5f, 1}, {0, -110}, {760, 150});
    auto* bank = object->AddComponent<game::Bank>();
    bank->money = economy.startingMoney;
    bank->incomeSteps = economy.incomeSteps;
    // The counter's text sits on the Bank's own object. "0" is a placeholder and does not reflect
    // startingMoney, which is set just above.
    bank->moneyText = object->AddComponent<engine::Text>("0");
    bank->moneyText->fontSize = 110;
    bank->moneyText->raycastTarget = false;
    return bank;
}

// One button of the bottom bar, at `column` of `columns`: its object carries the press name,
// the background, the Button and the upgrade; price, information and the max marker are
// children. The bar keeps its width whatever the number of buttons.
game::UpgradeButton* BuildUpgradeButton(World& world, const game::UpgradeKind& kind, int column,
                                        int columns) {
    constexpr float BAR = 1040, HEIGHT = 250, GAP = 10;
    // The gaps are taken off before dividing. With 4 columns the width is (1040 - 30) / 4 = 252.5
    // and column 0 is centred at -1.5 * 262.5 = -393.75, so its left edge is at -520, half the bar
    // from the middle. The number of columns must be at least 1.
    const float width = (BAR - (columns - 1) * GAP) / columns;
    const float x = (column - (columns - 1) / 2.0f) * (width + GAP);
    // The position is that of the centre, so 30 + 250 / 2 = 155 leaves a margin of 30 under the
    // bar.
    auto* object = engine::CreateUiObject(world, kind.pressName, nullptr, {0.5f, 0},
                                          {x, 30 + HEIGHT / 2}, {width, HEIGHT});
    object->AddComponent<engine::Image>()->color = BUTTON;
    // The kind decides which component is added; the rest of this function works through the
    // UpgradeButton base.
    game::UpgradeButton* upgrade = kind.addTo(*object);
    upgrade->button = object->AddComponent<engine::Button>();
    Transform* root = object->transform();
    Label(world, "title", root, {0, 85}, {width, 50}, 34, kind.title);
    // A kind without information or without a max state gets no such object, and infoText or full
    // keeps its default. Code that uses them has to ask HasInformation or HasMaxState as well.
    if (upgrade->HasInformation())
        upgrade->infoText = Label(world, "info", root, {0, 20}, {width, 60}, 44);
    upgrade->priceText = Label(world, "price", root, {0, -75}, {width, 60}, 46);
    if (upgrade->HasMaxState()) {
        // At height 40 and centre 105 the badge ends flush with the button's top edge, 125 above
        // its middle.
        GameObject* full =
            engine::CreateUiObject(world, "full", root, {0.5f, 0.5f}, {0, 105}, {120, 40});
        auto* badge = full->AddComponent<engine::Image>();
        badge->color = FULL;
        badge->raycastTarget = false;
        Label(world, "fullText", full->transform(), {}, {120, 40}, 28, "FULL");
        full->SetActive(false);
        upgrade->full = full;
    }
    return upgrade;
}

game::VibrationManager* BuildVibrationButton(World& world) {
    auto* object =
        engine::CreateUiObject(world, "vibration", nullptr, {1, 1}, {-90, -110}, {120, 120});
    object->AddComponent<engine::Image>()->color = DARK;
    Label(world, "icon", object->transform(), {}, {120, 120}, 30, "VIB");
    auto* gate = object->AddComponent<game::VibrationManager>();
    // The stroke is 130 wide on a button of 120, so it sticks out by 5 on each side. It starts
    // hidden and is not a raycast target, so it adds nothing to the area that can be pressed.
    gate->line =
        engine::CreateUiObject(world, "line", object->transform(), {0.5f, 0.5f}, {}, {130, 14});
    auto* stroke = gate->line->AddComponent<engine::Image>();
    stroke->color = LINE;
    stroke->raycastTarget = false;
    gate->line->SetActive(false);
    auto* button = object->AddComponent<engine::Button>();
    // The gate shares its object with the button, so the captured pointer lasts as long as the
    // listener.
    button->onClick.AddListener([gate] { gate->ChangeStatus(); });
    return gate;
}

void BuildFingerGuide(World& world) {
    // A hint only: it must not catch the very tap it asks for.
    auto* object = engine::CreateUiObject(world, "FingerGuide", nullptr, {0.5f, 0.5f}, {140, -260},
                                          {150, 150});
    auto* hand = object->AddComponent<engine::Image>();
    hand->color = {1, 0.86f, 0.7f, 0.9f};
    hand->raycastTarget = false;
    // Centred 110 below the hand and 60 high, the text starts at -80, just under the hand's lower
    // edge at -75.
    Label(world, "hint", object->transform(), {0, -110}, {300, 60}, 40, "TAP!");
    object->AddComponent<game::FingerGuide>();
}

}  // namespace

// Runs once the tuning and settings are in the context. The Bank comes first because the printers,
// the tap handler and the upgrade buttons all point to it.
void BuildEconomy(World& world, const SceneContext& context) {
    const EconomySceneConfig& config = context.settings.economy;

    const game::EconomyTuning& economy = context.economy;
    game::Bank* bank = BuildBank(world, economy);

    // A local is enough: the printers hold references to the materials, which keeps them alive.
    // Since they are the same materials, recolouring one changes it on the whole row.
    const DenominationLooks looks = MakeDenominationLooks();
    std::vector<game::PrinterManager*> printers;
    for (int i = 0; i < config.slots; ++i)
        printers.push_back(BuildPrinter(world, config, economy, i, looks, bank));
    const auto views = BuildCameras(world, config);
    auto* row = world.CreateObject("PrintersManager")->AddComponent<game::PrintersManager>();
    for (auto* printer : printers)
        row->printers.push_back(printer->gameObject());
    row->cams = views;
    // The same number as each printer's maxValue, so the row and its printers agree on when a
    // printer is full.
    row->fullValue = economy.maxDenomination;

    auto* tap = world.CreateObject("TapMoney")->AddComponent<game::TapMoney>();
    tap->bank = bank;
    // Needs at least one camera view. The camera exists by now but its object is still inactive.
    tap->cam = views[0]->GetComponent<engine::Camera>();
    tap->clickEffect = world.CreateObject("ClickEffect")->AddComponent<engine::ParticleSystem>();

    game::VibrationManager* gate = BuildVibrationButton(world);

    const auto& kinds = game::UpgradeKinds::Shown();
    // Kept in step with kinds: sold[i] is the button of kinds[i], and the wiring loop below relies
    // on that.
    std::vector<game::UpgradeButton*> sold;
    for (size_t column = 0; column < kinds.size(); ++column)
        sold.push_back(BuildUpgradeButton(world, *kinds[column], static_cast<int>(column),
                                          static_cast<int>(kinds.size())));

    // Created after the buttons, which is why they are wired in a second loop rather than while
    // they are built.
    auto* buttons = world.CreateObject("ButtonsManager")->AddComponent<game::ButtonsManager>();
    bank->buttonsManager = buttons;
    for (size_t i = 0; i < kinds.size(); ++i) {
        game::UpgradeButton* b = sold[i];
        const game::UpgradeTuning& tuning = economy.Upgrade(*kinds[i]);
        b->price = tuning.startPrice;
        b->priceSteps = tuning.priceSteps;
        b->bank = bank;
        b->buttonsManager = buttons;
        b->vibrationManager = gate;
        b->tapMoney = tap;
        // Two separate checks rather than an either-or: a button may need the row, the list of
        // printers, both or neither. The list includes the printers that are still inactive.
        if (auto* onRow = dynamic_cast<game::PrinterRowButton*>(b))
            onRow->printersManager = row;
        if (auto* perPrinter = dynamic_cast<game::PrinterRowUpgrade*>(b))
            perPrinter->printerManagers = printers;
        // Comes after the fields are set, so the manager is given a button that is already wired,
        // apart from its gameEvents.
        buttons->Assign(*kinds[i], b);
    }

    BuildFingerGuide(world);

    // Last, so that every object before it keeps its place in the scene.
    auto* events = world.CreateObject("GameEvents")->AddComponent<game::GameEvents>();
    // The links are filled in now because the GameEvents object did not exist when the bank, the
    // row and the buttons were built.
    bank->gameEvents = events;
    row->gameEvents = events;
    for (game::UpgradeButton* b : sold)
        b->gameEvents = events;
}

}  // namespace app
