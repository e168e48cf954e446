/*
 * Builds a small fixed world in code, without any configuration files, and returns pointers to the
 * parts that tests change or look up. Build places the solid things with Box and the canvas
 * elements with UiObject, and tests call the same two helpers to add objects of their own. The
 * pointers in Scene refer into the world passed to Build, so that world has to outlive their use.
 * Tests depend on the positions, sizes, colours and creation order used here.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"

// A small stand-in for a game scene, for drawing and input checks: a camera, three
// printer boxes on a floor, a scrolling belt, a roller, a banknote with a world label,
// a particle burst, and UI (a money bar, two enabled and one disabled button, a
// progress slider).
namespace demo {

inline const engine::Color BACKGROUND{0.25f, 0.45f, 0.75f, 1};
// The painter tests find the bar and the buttons by these exact colours, so another UI image with
// the same colour would upset their counts.
inline const engine::Color MONEY_BAR{0.1f, 0.1f, 0.1f, 0.9f};
inline const engine::Color BUTTON{0.95f, 0.6f, 0.1f, 1};

struct Scene {
    engine::Camera* camera = nullptr;
    engine::GameObject* printers[3] = {};
    // The material the belt's renderer draws with; changing its texture offset moves the stripes.
    std::shared_ptr<engine::Material> belt;
    engine::ParticleSystem* sparks = nullptr;
    engine::Text* money = nullptr;
    engine::Button* buttons[3] = {};  // [2] is not interactable
    engine::Slider* progress = nullptr;
};

// `at` is the centre of the box, not a corner: a cube of size 1 at z = 5 has its front face at
// 4.5.
inline engine::GameObject* Box(engine::World& w, const char* name, engine::Vector3 at,
                               engine::Vector3 size, engine::Color color,
                               engine::MeshShape shape = engine::MeshShape::Cube) {
    auto* o = w.CreateObject(name);
    o->transform()->localPosition = at;
    o->transform()->localScale = size;
    o->AddComponent<engine::Renderer>(
        std::vector<engine::MaterialRef>{std::make_shared<engine::Material>(name, color)}, shape);
    return o;
}

// The anchor is a fraction of the parent's area, counted from the bottom left, and `at` is the
// offset of the centre from that point. On the 1080 x 1920 canvas, anchor {0.5, 0} with offset
// {-340, 160} puts the centre at (200, 160).
inline engine::GameObject* UiObject(engine::World& w, const char* name, engine::Vector2 anchor,
                                    engine::Vector2 at, engine::Vector2 size,
                                    engine::Transform* parent = nullptr) {
    auto* o = w.CreateObject(name, parent);
    auto* r = o->AddComponent<engine::RectTransform>();
    r->anchor = anchor;
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
}

inline Scene Build(engine::World& w) {
    engine::World::BuildScope scope(w);
    Scene s;
    auto* cameraObject = w.CreateObject("Camera");
    cameraObject->transform()->localPosition = {0, 5, -8};
    cameraObject->transform()->localRotation = engine::Quaternion::Euler(30, 0, 0);
    s.camera = cameraObject->AddComponent<engine::Camera>();
    s.camera->background = BACKGROUND;

    Box(w, "Floor", {0, -0.05f, 1}, {9, 0.1f, 8}, {0.3f, 0.32f, 0.35f, 1});
    const engine::Color colors[3] = {
        {0.2f, 0.75f, 0.3f, 1}, {0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.4f, 0.9f, 1}};
    // The centres lie at x = -2.5, 0 and 2.5. A height of 1.2 centred at 0.6 stands exactly on the
    // floor, whose top is at 0.
    for (int i = 0; i < 3; ++i) {
        s.printers[i] = Box(w, ("Printer" + std::to_string(i)).c_str(), {-2.5f + 2.5f * i, 0.6f, 2},
                            {1.4f, 1.2f, 1.2f}, colors[i]);
    }
    auto* belt = Box(w, "Belt", {0, 0.1f, -0.3f}, {7, 0.2f, 1.2f}, {0.2f, 0.2f, 0.22f, 1});
    s.belt = belt->GetComponent<engine::Renderer>()->material();
    // Even a zero offset matters: the belt shows its stripes only once a texture offset has been
    // set.
    s.belt->SetTextureOffset("_MainTex", {0, 0});
    Box(w, "Roller", {3.6f, 0.1f, -0.3f}, {0.3f, 0.6f, 0.3f}, {0.6f, 0.6f, 0.6f, 1},
        engine::MeshShape::Cylinder);
    auto* note = Box(w, "Note", {-0.8f, 0.25f, -0.3f}, {0.9f, 1, 0.9f}, {0.5f, 0.8f, 0.45f, 1},
                     engine::MeshShape::Note);
    // A child of the note, so it moves along with it. It has no RectTransform, which makes it a
    // label in the world and not a canvas text.
    auto* label = w.CreateObject("NoteLabel", note->transform());
    label->transform()->localPosition = {0, 0.4f, 0};
    label->AddComponent<engine::Text>("$5")->color = {1, 1, 1, 1};
    auto* sparkObject = w.CreateObject("Sparks");
    sparkObject->transform()->localPosition = {1.5f, 1.2f, -0.5f};
    s.sparks = sparkObject->AddComponent<engine::ParticleSystem>();

    auto* bar = UiObject(w, "MoneyBar", {0.5f, 1}, {0, -90}, {1000, 140});
    bar->AddComponent<engine::Image>()->color = MONEY_BAR;
    auto* moneyText = UiObject(w, "MoneyText", {0.5f, 0.5f}, {0, 0}, {1000, 140}, bar->transform());
    s.money = moneyText->AddComponent<engine::Text>("$ 1,250");
    s.money->fontSize = 80;
    s.money->color = {1, 0.9f, 0.3f, 1};
    const char* names[3] = {"add_printer", "merge", "speed"};
    // The centres come out at x = 200, 540 and 880, which leaves gaps of 40 between buttons 300
    // wide. The pointer tests use these coordinates directly.
    for (int i = 0; i < 3; ++i) {
        auto* b = UiObject(w, names[i], {0.5f, 0}, {-340.0f + 340 * i, 160}, {300, 200});
        b->AddComponent<engine::Image>()->color = BUTTON;
        s.buttons[i] = b->AddComponent<engine::Button>();
        auto* caption = UiObject(w, "Caption", {0.5f, 0.5f}, {0, 0}, {300, 200}, b->transform());
        caption->AddComponent<engine::Text>(names[i])->fontSize = 44;
    }
    s.buttons[2]->interactable = false;
    // Created last on purpose of order: the UI test takes the last two rectangles as this slider's
    // track and fill, so an image added after it would break that check.
    auto* slider = UiObject(w, "Progress", {0.5f, 1}, {0, -210}, {900, 40});
    s.progress = slider->AddComponent<engine::Slider>();
    s.progress->SetValue(0.4f);
    return s;
}

}  // namespace demo
