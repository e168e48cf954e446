// What the game's screen draws and how it routes the pointer, with no platform at all: the
// painters fill display lists, the router drives buttons, the view maps the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "WindowDemoScene.h"
#include "app/present/CanvasView.h"
#include "app/present/DevOverlay.h"
#include "app/present/GameHudSkin.h"
#include "app/present/LogFolder.h"
#include "app/present/ScenePainter.h"
#include "app/present/TextFitter.h"
#include "app/present/UiPainter.h"
#include "app/present/UiPointerRouter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace {

using app::DisplayList;
using app::DrawOp;
using engine::Color;
using engine::Vector2;

// Keeps the painting order. The pointers lead into the list, so they die when it is cleared,
// replaced or destroyed.
std::vector<const DrawOp*> OfKind(const DisplayList& list, DrawOp::Kind kind) {
    std::vector<const DrawOp*> out;
    for (auto& op : list.ops())
        if (op.kind == kind)
            out.push_back(&op);
    return out;
}

// Finds the first text op with exactly this text, or null if it was not painted. Tests compare
// such pointers to judge order: ops lie one after another, so a higher address was painted later.
const DrawOp* TextOp(const DisplayList& list, const std::string& text) {
    for (auto& op : list.ops())
        if (op.kind == DrawOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

struct Bounds {
    // Starts inside out, so the first point sets all four sides. Without points the minimum stays
    // above the maximum.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
Bounds BoundsOf(const DrawOp& op) {
    Bounds b;
    for (auto p : op.points) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// A world holding one camera at the origin looking along +Z.
struct CameraWorld {
    engine::World world;
    // Points to a component of an object in world, so it is of no use once world is gone.
    engine::Camera* camera;
    CameraWorld() {
        auto* o = world.CreateObject("Camera");
        camera = o->AddComponent<engine::Camera>();
        world.Step(1.0 / 60);
    }
};

// The slack of half a unit on each side absorbs rounding to whole pixels.
bool Inside(const engine::RectTransform::Rect& inner, const engine::RectTransform::Rect& outer,
            float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

}  // namespace

// ------------------------------------------------------------------ window geometry

TEST(CanvasViewTest, TheCanvasIsScaledToFitAndCentredBetweenBars) {
    struct Case {
        int width, height;
        float scale;
        int x, y;
    };
    const Case cases[] = {
        {540, 960, 0.5f, 0, 0},     // exactly phone-shaped
        {740, 960, 0.5f, 100, 0},   // too wide: bars left and right
        {540, 1160, 0.5f, 0, 100},  // too tall: bars above and below
        {1080, 1920, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // The smaller of the two ratios wins. For 740 x 960 these are 740 / 1080 = 0.685 and 960 /
        // 1920 = 0.5, so the canvas is 540 wide and (740 - 540) / 2 = 100 is left on each side.
        auto v = app::CanvasView::Fit(c.width, c.height, 1080, 1920);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        // the canvas's bottom left is the area's bottom left, its top right the top right
        auto bl = v.ToOutput({0, 0}), tr = v.ToOutput({1080, 1920});
        // Canvas y grows upwards and output y downwards, so the canvas origin lands at the lower
        // edge, c.y + v.height.
        EXPECT_FLOAT_EQ(bl.x, c.x);
        EXPECT_FLOAT_EQ(bl.y, c.y + v.height);
        EXPECT_FLOAT_EQ(tr.x, c.x + v.width);
        EXPECT_FLOAT_EQ(tr.y, c.y);
        // Mapping there and back must return the same point. ToCanvas gives an empty result off
        // the canvas, so it is checked before use.
        auto back = v.ToCanvas(v.ToOutput({300, 1500}));
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, 300, 1e-3);
        EXPECT_NEAR(back->y, 1500, 1e-3);
    }
    auto wide = app::CanvasView::Fit(740, 960, 1080, 1920);
    EXPECT_FALSE(wide.ToCanvas({50, 480})) << "a point on a bar is not on the canvas";
    // x = 50 lies on the 100 wide left bar, at canvas x (50 - 100) / 0.5 = -100, which is clamped
    // to 0. Output y 0 is the top, 1920 on the canvas.
    auto clamped = wide.ToCanvasClamped({50, 0});
    EXPECT_FLOAT_EQ(clamped.x, 0);
    EXPECT_FLOAT_EQ(clamped.y, 1920);
}

// ------------------------------------------------------------------ UI

TEST(UiPainterTest, DrawsImagesTextsAndSlidersParentsFirst) {
    engine::World world;
    auto scene = demo::Build(world);
    world.Step(1.0 / 60);
    DisplayList list;
    app::UiPainter::Paint(world, list);

    // The money bar, then its text on top of it.
    const auto rects = OfKind(list, DrawOp::Kind::Rect);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0]->color, demo::MONEY_BAR);
    EXPECT_FLOAT_EQ(rects[0]->rect.width, 1000);
    // The bar's centre sits 90 below the top edge of the canvas, at y = 1830.
    EXPECT_FLOAT_EQ(rects[0]->rect.y + rects[0]->rect.height / 2, 1920 - 90);
    const DrawOp* money = TextOp(list, "$ 1,250");
    ASSERT_TRUE(money);
    // Both pointers lead into the same list, so the greater one is the later op: the text lies on
    // the bar.
    EXPECT_GT(money, rects[0]);
    EXPECT_FLOAT_EQ(money->fontSize, 80);
    EXPECT_FLOAT_EQ(money->rect.x, rects[0]->rect.x);

    // The slider: a track and a fill of 40% of its width.
    const DrawOp& track = *rects[rects.size() - 2];
    const DrawOp& fill = *rects.back();
    EXPECT_FLOAT_EQ(track.rect.width, 900);
    EXPECT_NEAR(fill.rect.width, 360, 1e-3);
    EXPECT_FLOAT_EQ(fill.rect.x, track.rect.x);

    // A child made before its parent is still drawn after it.
    auto* late = demo::UiObject(world, "LateParent", {0.5f, 0.5f}, {0, 0}, {200, 200});
    late->AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    // The money text was made before LateParent and now becomes its child. Painting in order of
    // creation would put it underneath.
    auto* early = scene.money->gameObject();
    early->transform()->SetParent(late->transform(), false);
    // Clearing the list ends the pointers gathered above, so the rects and the text are looked up
    // again.
    list.Clear();
    app::UiPainter::Paint(world, list);
    const auto after = OfKind(list, DrawOp::Kind::Rect);
    const DrawOp* parentRect = nullptr;
    for (auto* r : after)
        if (r->color == Color{0, 1, 0, 1})
            parentRect = r;
    ASSERT_TRUE(parentRect);
    EXPECT_GT(TextOp(list, "$ 1,250"), parentRect);
}

TEST(UiPainterTest, ScaleHidesAndGrowsAndDisabledButtonsDimEverythingOnThem) {
    engine::World world;
    auto scene = demo::Build(world);
    world.Step(1.0 / 60);
    // Paints into a new list each time. Pointers taken from the previous list are invalid once
    // list is assigned again, so lookups are repeated after each paint.
    auto paint = [&] {
        DisplayList list;
        app::UiPainter::Paint(world, list);
        return list;
    };

    auto list = paint();
    const DrawOp* enabledCaption = TextOp(list, "add_printer");
    const DrawOp* disabledCaption = TextOp(list, "speed");
    ASSERT_TRUE(enabledCaption && disabledCaption);
    EXPECT_EQ(enabledCaption->color, (Color{1, 1, 1, 1}));
    // The caption is an object of its own, yet it takes the dimmed colour of the button it stands
    // on.
    EXPECT_EQ(disabledCaption->color, app::UiPainter::Dimmed({1, 1, 1, 1}));
    int dimButtons = 0, brightButtons = 0;
    for (auto* r : OfKind(list, DrawOp::Kind::Rect)) {
        dimButtons += r->color == app::UiPainter::Dimmed(demo::BUTTON);
        brightButtons += r->color == demo::BUTTON;
    }
    // One of the three demo buttons is not interactable.
    EXPECT_EQ(dimButtons, 1);
    EXPECT_EQ(brightButtons, 2);
    EXPECT_LT(app::UiPainter::Dimmed(demo::BUTTON).r, demo::BUTTON.r);

    // A panel scaled to 0 hides with what is on it; scaled up, its text grows.
    auto* bar = scene.money->transform()->parent();
    // The scale is set on the parent and not on the text, so what follows tests that scale is
    // inherited.
    bar->localScale = {0, 0, 1};
    list = paint();
    EXPECT_FALSE(TextOp(list, "$ 1,250"));
    for (auto* r : OfKind(list, DrawOp::Kind::Rect))
        EXPECT_NE(r->color, demo::MONEY_BAR);
    bar->localScale = {1.5f, 1.5f, 1};
    list = paint();
    ASSERT_TRUE(TextOp(list, "$ 1,250"));
    // The text's 80 grows with the parent's scale: 80 * 1.5 = 120.
    EXPECT_FLOAT_EQ(TextOp(list, "$ 1,250")->fontSize, 120);

    // Inactive objects are not drawn.
    scene.buttons[0]->gameObject()->SetActive(false);
    list = paint();
    EXPECT_FALSE(TextOp(list, "add_printer"));
}

TEST(UiPointerTest, AClickIsAPressAndReleaseOverTheSameButton) {
    struct Case {
        const char* what;
        Vector2 down, up;
        int button;  // which demo button the press starts on
        bool clicked;
    };
    // Button 0 sits at canvas (200, 160), button 1 at (540, 160), both 300 x 200.
    const Case cases[] = {
        {"press and release on it", {200, 160}, {210, 170}, 0, true},
        {"released elsewhere", {200, 160}, {540, 900}, 0, false},
        {"slid onto another button", {200, 160}, {540, 160}, 0, false},
        {"on the caption (a child text)", {200, 150}, {200, 150}, 0, true},
        {"not interactable", {880, 160}, {880, 160}, 2, false},
    };
    // Each case gets a new world and router, so no press or listener carries over to the next.
    for (const auto& c : cases) {
        engine::World world;
        auto scene = demo::Build(world);
        world.Step(1.0 / 60);
        int downs = 0, ups = 0, clicks = 0;
        auto* b = scene.buttons[c.button];
        b->onPointerDown.AddListener([&] { ++downs; });
        b->onPointerUp.AddListener([&] { ++ups; });
        // A click on another button counts 100. Sliding from button 0 to button 1 would thus show
        // as 100 if the wrong one fired, where a plain counter could not tell the two apart.
        for (auto* any : scene.buttons)
            any->onClick.AddListener([&, any] { clicks += any == b ? 1 : 100; });
        app::UiPointerRouter router;
        router.PointerDown(world, c.down);
        router.PointerUp(world, c.up);
        // The button that took the press gets both events in each case: the release reaches it
        // even when it happens elsewhere, and being not interactable holds back just the click.
        EXPECT_EQ(downs, 1) << c.what;
        EXPECT_EQ(ups, 1) << c.what;
        EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.what;
    }
}

TEST(UiPointerTest, TheTopmostGraphicTakesThePress) {
    engine::World world;
    auto scene = demo::Build(world);
    world.Step(1.0 / 60);
    // Asks for the button under a canvas point without pressing it, so the checks here leave no
    // state behind.
    EXPECT_EQ(app::UiPointerRouter::ButtonAt(world, {200, 160}), scene.buttons[0]);
    EXPECT_EQ(app::UiPointerRouter::ButtonAt(world, {540, 1000}), nullptr) << "no UI there";

    // A panel made later covers the buttons and swallows the press...
    auto* panel = demo::UiObject(world, "OfflinePanel", {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    auto* image = panel->AddComponent<engine::Image>();
    // The panel's image is no button, so the answer is null and not the button beneath.
    EXPECT_EQ(app::UiPointerRouter::ButtonAt(world, {200, 160}), nullptr);
    // ...unless it does not catch the pointer, or its tree sorts under the buttons'.
    image->raycastTarget = false;
    EXPECT_EQ(app::UiPointerRouter::ButtonAt(world, {200, 160}), scene.buttons[0]);
    image->raycastTarget = true;
    // Sorting order outranks creation order: the panel was made last but now lies under the
    // buttons.
    panel->GetComponent<engine::RectTransform>()->sortingOrder = -1;
    EXPECT_EQ(app::UiPointerRouter::ButtonAt(world, {200, 160}), scene.buttons[0]);
    // An earlier tree sorted higher covers later ones: the money bar moved onto button 0.
    auto* bar =
        scene.money->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>();
    // Anchored to the lower left corner, the bar's centre lands on button 0's centre. The panel is
    // still sorted below and plays no part.
    bar->anchor = {0, 0};
    bar->anchoredPosition = {200, 160};
    bar->sortingOrder = 1;
    EXPECT_EQ(app::UiPointerRouter::ButtonAt(world, {200, 160}), nullptr);

    // A button that goes away between press and release gets nothing more.
    app::UiPointerRouter router;
    int clicks = 0;
    scene.buttons[1]->onClick.AddListener([&] { ++clicks; });
    // The press is remembered by the router while its button is destroyed. The step in between
    // lets the destruction take effect before the release arrives.
    router.PointerDown(world, {540, 160});
    engine::GameObject::Destroy(scene.buttons[1]->gameObject());
    world.Step(1.0 / 60);
    router.PointerUp(world, {540, 160});
    EXPECT_EQ(clicks, 0);
}

// ------------------------------------------------------------------ 3-D scene

TEST(ScenePainterTest, ACubeSeenHeadOnIsOneFaceOfItsProjectedSize) {
    CameraWorld w;
    // A unit cube centred 5 away has its front face at 4.5. The camera looks at it squarely, so
    // the other five faces are turned away or edge-on.
    demo::Box(w.world, "Cube", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    w.camera->background = {0, 0, 1, 1};
    DisplayList list;
    app::ScenePainter::Paint(w.world, list);

    ASSERT_EQ(list.ops().size(), 2u) << "the background and the one face turned to the camera";
    EXPECT_EQ(list.ops()[0].kind, DrawOp::Kind::Rect);
    EXPECT_EQ(list.ops()[0].color, (Color{0, 0, 1, 1}));
    const DrawOp& face = list.ops()[1];
    ASSERT_EQ(face.kind, DrawOp::Kind::Polygon);
    // The front face is 4.5 away; with a 60 degree view 1 unit there spans
    // 1920 / (2 * 4.5 * tan 30) pixels.
    const float span = 1920 / (2 * 4.5f * std::tan(30 * 3.14159265f / 180));
    const Bounds b = BoundsOf(face);
    EXPECT_NEAR(b.maxY - b.minY, span, 0.5);
    EXPECT_NEAR(b.maxX - b.minX, span, 0.5);
    // An object straight ahead lands in the middle of the 1080 x 1920 canvas.
    EXPECT_NEAR((b.minX + b.maxX) / 2, 540, 0.5);
    EXPECT_NEAR((b.minY + b.maxY) / 2, 960, 0.5);
    EXPECT_GT(face.color.r, 0.3f) << "lit, not black";
    // Lighting scales the colour and adds nothing, so a pure red box keeps a green of exactly 0.
    EXPECT_EQ(face.color.g, 0);

    // Turned, the cube shows more faces, each shaded by how it meets the light.
    w.world.Objects().back()->transform()->localRotation = engine::Quaternion::Euler(30, 40, 0);
    list.Clear();
    app::ScenePainter::Paint(w.world, list);
    const auto faces = OfKind(list, DrawOp::Kind::Polygon);
    // Three is the most faces a cube can turn towards one point.
    ASSERT_EQ(faces.size(), 3u);
    // Different colours show that each face is shaded by its own direction and not once per
    // object.
    EXPECT_FALSE(faces[0]->color == faces[1]->color && faces[1]->color == faces[2]->color);
}

TEST(ScenePainterTest, NearerThingsArePaintedLaterAndNothingBehindTheCamera) {
    CameraWorld w;
    // Colours serve as tags: red is near, green far and blue behind. The far box is shifted
    // sideways but still partly overlaps the near one on screen, so the order matters.
    demo::Box(w.world, "Near", {0, 0, 4}, {1, 1, 1}, {1, 0, 0, 1});
    demo::Box(w.world, "Far", {0.5f, 0, 9}, {1, 1, 1}, {0, 1, 0, 1});
    demo::Box(w.world, "Behind", {0, 0, -5}, {1, 1, 1}, {0, 0, 1, 1});
    DisplayList list;
    app::ScenePainter::Paint(w.world, list);
    const auto faces = OfKind(list, DrawOp::Kind::Polygon);
    ASSERT_FALSE(faces.empty());
    // Flips at the first red face. A green face after that would have been painted over the nearer
    // box.
    bool seenNear = false;
    for (auto* f : faces) {
        EXPECT_EQ(f->color.b, 0) << "the box behind the camera is not drawn";
        if (f->color.r > 0)
            seenNear = true;
        else
            EXPECT_FALSE(seenNear) << "the far box must be painted before the near one";
    }

    // A floor reaching behind the camera is cut at the near plane: no corner from behind
    // the camera flips above the horizon.
    CameraWorld w2;
    // The floor runs from z = -10 to 10, with its top at y = -0.9, just below the eye. Dividing by
    // the negative depth of its rear corners would throw them above the horizon, which lies at 960
    // on the canvas.
    demo::Box(w2.world, "Floor", {0, -1, 0}, {4, 0.2f, 20}, {1, 1, 1, 1});
    list.Clear();
    app::ScenePainter::Paint(w2.world, list);
    const auto cut = OfKind(list, DrawOp::Kind::Polygon);
    ASSERT_EQ(cut.size(), 1u) << "only the floor's top is turned to the camera";
    ASSERT_GE(cut[0]->points.size(), 4u);
    for (auto p : cut[0]->points) {
        // A corner at depth 0 would divide by zero, so finite values show that the cut comes
        // before the projection.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_LE(p.y, 960 + 1e-3);
    }
}

TEST(ScenePainterTest, BeltStripesMoveWithTheTextureOffset) {
    CameraWorld w;
    // Raised by 3 and tilted 60 degrees down, the camera sees the top of the belt, where the
    // stripes are.
    w.camera->gameObject()->transform()->localPosition = {0, 3, -1};
    w.camera->gameObject()->transform()->localRotation = engine::Quaternion::Euler(60, 0, 0);
    auto* belt = demo::Box(w.world, "Belt", {0, 0, 3}, {1, 0.2f, 4}, {0.5f, 0.5f, 0.5f, 1});
    auto material = belt->GetComponent<engine::Renderer>()->material();
    // Picks out the darker polygons: the belt's grey is 0.5, and what stays under 0.5 * 0.6 = 0.3
    // in red counts as a stripe. A shaded side of the belt may fall under this too, which is why a
    // plain count is taken first.
    auto stripes = [&] {
        DisplayList list;
        app::ScenePainter::Paint(w.world, list);
        std::vector<Bounds> out;
        for (auto* f : OfKind(list, DrawOp::Kind::Polygon))
            if (f->color.r < 0.5f * 0.6f + 1e-4f)
                out.push_back(BoundsOf(*f));
        return out;
    };
    const size_t plainCount = stripes().size();
    // Even a zero offset makes the belt count as textured. Before this call no offset was set, and
    // it was painted plain.
    material->SetTextureOffset("_MainTex", {0, 0});
    const auto at0 = stripes();
    EXPECT_GT(at0.size(), plainCount + 3) << "a textured belt shows stripes";
    // A small shift, so that a stripe can still be compared with the one of the same index.
    material->SetTextureOffset("_MainTex", {0, 0.03f});
    const auto moved = stripes();
    ASSERT_FALSE(moved.empty());
    bool anyMoved = false;
    // Stripes can enter or leave at the ends, so the two counts may differ and just the common
    // part is compared. One stripe moved by more than a pixel is enough.
    for (size_t i = 0; i < std::min(at0.size(), moved.size()); ++i)
        anyMoved = anyMoved || std::fabs(at0[i].minY - moved[i].minY) > 1;
    EXPECT_TRUE(anyMoved);
    material->SetTextureOffset("_MainTex", {0, 1});  // one whole texture later: the same
    const auto wrapped = stripes();
    // Unlike after the small shift, the count must match here too, since an offset of 1 brings the
    // pattern back onto itself.
    ASSERT_EQ(wrapped.size(), at0.size());
    for (size_t i = 0; i < at0.size(); ++i)
        EXPECT_NEAR(wrapped[i].minY, at0[i].minY, 0.5);
}

TEST(ScenePainterTest, BurstsShowBrieflyAndLabelsFollowTheirObject) {
    CameraWorld w;
    auto* note = w.world.CreateObject("Note");
    note->transform()->localPosition = {1, 0, 5};
    // The label hangs on a plain object in the 3-D scene, not on the canvas. Its place must
    // therefore come from projecting the object's position.
    note->AddComponent<engine::Text>("$3")->fontSize = 50;
    auto* sparks = w.world.CreateObject("Sparks")->AddComponent<engine::ParticleSystem>();
    sparks->gameObject()->transform()->localPosition = {0, 0, 5};
    auto paint = [&] {
        DisplayList list;
        app::ScenePainter::Paint(w.world, list);
        return list;
    };

    auto list = paint();
    EXPECT_TRUE(OfKind(list, DrawOp::Kind::Polygon).empty()) << "no burst before Play()";
    const DrawOp* label = TextOp(list, "$3");
    ASSERT_TRUE(label);
    // Pixels per unit at depth 5, about 332.6. The note is 1 unit to the right, so its label
    // stands at x = 540 + 332.6 = 872.6. The font size stays 50, as depth moves the label but does
    // not shrink it.
    const float pixels = 1920 / (2 * 5 * std::tan(30 * 3.14159265f / 180));
    EXPECT_NEAR(label->rect.x, 540 + pixels, 0.5);
    EXPECT_NEAR(label->rect.y, 960, 0.5);
    EXPECT_FLOAT_EQ(label->fontSize, 50);

    // A burst shows over the scene, even behind a nearer box.
    auto* cover = demo::Box(w.world, "Cover", {0, 0, 3}, {1, 1, 1}, {0, 0, 1, 1});
    sparks->Play();
    // 0.2 s after Play() the burst is in full view. The 0.5 s stepped further down brings it to
    // 0.7 s, by when it must be gone.
    w.world.Step(0.2);
    list = paint();
    const auto polygons = OfKind(list, DrawOp::Kind::Polygon);
    ASSERT_GT(polygons.size(), 1u);
    EXPECT_EQ(polygons.front()->color.r, 0) << "the (blue) box first";
    EXPECT_GT(polygons.front()->color.b, 0);
    EXPECT_GT(polygons.back()->color.r, 0.9f) << "sparks last";
    // With the box hidden, a polygon still found after the next step could come only from the
    // burst.
    cover->SetActive(false);
    w.world.Step(0.5);
    EXPECT_TRUE(OfKind(paint(), DrawOp::Kind::Polygon).empty()) << "the burst is over";

    note->transform()->localPosition = {0, 0, -3};
    EXPECT_FALSE(TextOp(paint(), "$3")) << "a label behind the camera is not drawn";
}

TEST(ScenePainterTest, WithoutAnActiveCameraThereIsNoScene) {
    CameraWorld w;
    demo::Box(w.world, "Cube", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    // The object is switched off, not the component. Even the background goes, so the list stays
    // completely empty.
    w.camera->gameObject()->SetActive(false);
    DisplayList list;
    app::ScenePainter::Paint(w.world, list);
    EXPECT_TRUE(list.ops().empty());
}

using Rect = engine::RectTransform::Rect;

TEST(TextFitterTest, TextsShrinkToTheirBoxAndNeverWrap) {
    // A fixed-pitch stand-in for the font: 0.6 em per character, 1.2 em per line; wrapped
    // prose breaks anywhere at the wrap width.
    float scale = 1;
    // Takes the scale by reference, so each case below changes the wrap width by setting it. It
    // must therefore equal the scale given to Fit, or the two would measure differently.
    const app::TextFitter::Measure measure = [&scale](const DrawOp& op, int px) {
        const double advance = 0.6 * px;
        size_t lines = 0, longest = 0;
        std::istringstream in(op.text);
        for (std::string line; std::getline(in, line);) {
            size_t chars = line.size();
            if (op.wrapped) {
                // At least one character goes on a line, which keeps the division below from
                // dividing by zero when the font is wider than the box.
                const size_t perLine = std::max<size_t>(
                    1, static_cast<size_t>(app::TextFitter::WrapWidth(op, scale) / advance));
                // Division rounded up: at 30 characters per line, 60 give (60 + 29) / 30 = 2 lines
                // and 61 give 3.
                lines += (chars + perLine - 1) / perLine;
                chars = std::min(chars, perLine);
            } else {
                ++lines;
            }
            longest = std::max(longest, chars);
        }
        // An empty text still takes the height of one line.
        return std::optional<app::TextFitter::Size>(
            {static_cast<int>(std::ceil(advance * longest)),
             static_cast<int>(1.2 * px * std::max<size_t>(lines, 1))});
    };
    struct Case {
        const char* what;
        std::string text;
        Rect box;
        float size, scale;
        DrawOp::Align align;
        float expectedSize;  // 0: smaller than asked, fitting
    };
    // By this measure "10" at 40 is 2 * 24 = 48 wide and 48 high and fits, while "$182.5K" at 46
    // needs 7 * 27.6 = 193 of 150 and must shrink. Two lines at 44 are about 105 high, over the
    // 100 of their box.
    const Case cases[] = {
        {"fits as asked", "10", {0, 0, 200, 60}, 40, 1, DrawOp::Align::Centre, 40},
        {"too wide shrinks", "$182.5K", {0, 0, 150, 60}, 46, 1, DrawOp::Align::Centre, 0},
        {"too tall shrinks", "x2\nINCOME", {0, 0, 220, 100}, 44, 1, DrawOp::Align::Centre, 0},
        {"at half size too", "$2500B", {0, 0, 150, 60}, 46, 0.5f, DrawOp::Align::Centre, 0},
        {"left aligned", "LEVEL 1200000", {10, 0, 300, 70}, 56, 1, DrawOp::Align::Left, 0},
        {"no box keeps its size", "$10", {500, 300, 0, 0}, 40, 1, DrawOp::Align::Centre, 40},
        {"prose wraps at its size",
         std::string(60, 'w'),
         {0, 0, 900, 400},
         40,
         1,
         DrawOp::Align::Centre,
         40},
        {"prose too long shrinks",
         std::string(400, 'w'),
         {0, 0, 900, 300},
         40,
         1,
         DrawOp::Align::Centre,
         0},
    };
    for (const auto& c : cases) {
        // Set before Fit, because measure reads it.
        scale = c.scale;
        app::DisplayList list;
        list.AddText(c.box, c.text, c.size, {1, 1, 1, 1}, true, c.align);
        app::TextFitter::Fit(list, measure, c.scale);
        const DrawOp& op = list.ops().front();
        if (c.expectedSize > 0)
            EXPECT_FLOAT_EQ(op.fontSize, c.expectedSize) << c.what;
        else
            EXPECT_LT(op.fontSize, c.size) << c.what;
        // A box without width sets no limit: the text keeps its size and is centred on the box's
        // point instead.
        if (c.box.width > 0) {
            EXPECT_TRUE(Inside(op.extent, c.box)) << c.what;
            // no more shrinking than needed: one pixel more would not fit
            DrawOp bigger = op;
            // Fitting works in whole output pixels, so the next size to try is px + 1, and the box
            // is multiplied by the scale before comparing. For a shrunk text that size must pass
            // 92% of the box's width or its full height.
            const int px = app::TextFitter::PixelSize(op.fontSize, c.scale);
            const auto next = measure(bigger, px + 1);
            if (c.expectedSize == 0) {
                EXPECT_TRUE(next->width > c.box.width * c.scale * 0.92f ||
                            next->height > c.box.height * c.scale)
                    << c.what;
            }
        } else {
            EXPECT_FLOAT_EQ(op.extent.x + op.extent.width / 2, c.box.x) << c.what;
        }
        if (c.align == DrawOp::Align::Left) {
            EXPECT_FLOAT_EQ(op.extent.x, c.box.x) << c.what;
        }
        // The case's label decides what is expected: those starting with "prose" must wrap and the
        // others must not. Keep that prefix when renaming or adding cases.
        EXPECT_EQ(op.wrapped, std::string(c.what).rfind("prose", 0) == 0) << c.what;
    }
}

TEST(GameHudSkinTest, ButtonTextsCarryTheirUnits) {
    struct Case {
        std::string shown, expected;
    };
    // A whole number gains one decimal and longer fractions stay as they are, so "4" becomes "4.0
    // s" and "1.95" becomes "1.95 s".
    for (const auto& c : std::vector<Case>{{"4", "4.0 s"}, {"1.95", "1.95 s"}, {"0.5", "0.5 s"}})
        EXPECT_EQ(app::GameHudSkin::SpeedWithUnit(c.shown), c.expected);
    // MAX stands for no number, so it takes no unit.
    EXPECT_EQ(app::GameHudSkin::SpeedWithUnit("MAX"), "MAX");
    EXPECT_EQ(app::GameHudSkin::PriceWithUnit("182.5K"), "$182.5K");
}

TEST(DevOverlayTest, RepeatedLinesFoldIntoOneRowWithTheirCount) {
    // Room for three rows. The calls below make four, so the row that folded 300 lines is dropped
    // and the warning becomes the first.
    app::LogFolder folder(3);
    for (int i = 0; i < 300; ++i)
        folder.Add(engine::LogLevel::Info, "isReady");
    folder.Add(engine::LogLevel::Warning, "isReady");  // another level is another row
    folder.Add(engine::LogLevel::Info, "loaded");
    folder.Add(engine::LogLevel::Info, "isReady");  // not next to its like: a new row
    std::vector<std::string> rows;
    for (auto& entry : folder.entries())
        rows.push_back(app::LogFolder::Shown(entry));
    // Shown leaves out the level, so the warning looks like its neighbours. A row with a count of
    // one has no number after it.
    EXPECT_EQ(rows, (std::vector<std::string>{"isReady", "loaded", "isReady"}))
        << "the oldest rows go first";
    app::LogFolder::Entry many{engine::LogLevel::Info, "No change", 300};
    EXPECT_EQ(app::LogFolder::Shown(many), "No change \u00d7300");
}

TEST(DevOverlayTest, TheOverlayShowsTheFoldedRows) {
    // Made before the lines are logged and not handed them, so it has to pick them up from the log
    // itself.
    app::DevOverlay overlay;
    for (int i = 0; i < 25; ++i)
        engine::Log::Info("InterstitialAdManager: not available");
    engine::Log::Warning("grace period expired");
    // The two logged texts make two rows, oldest first, with the 25 repeats folded into a count.
    EXPECT_EQ(overlay.RecentLines(),
              (std::vector<std::string>{"InterstitialAdManager: not available \u00d725",
                                        "grace period expired"}));
    app::DisplayList list;
    overlay.Paint(list, {});
    bool shown = false;
    // Looks for the folded row among the painted ops, since keeping the lines does not yet prove
    // that they are drawn.
    for (auto& op : list.ops())
        shown = shown || op.text == "InterstitialAdManager: not available \u00d725";
    EXPECT_TRUE(shown);
}
