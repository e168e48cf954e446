// The floating numbers over the scene stay readable: one a printer row, one for the taps, and
// a lump sum that counts up in its place instead of rising through the balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "WindowDemoScene.h"
#include "app/present/GameFeedback.h"
#include "app/present/GameHudSkin.h"
#include "app/present/ScenePainter.h"
#include "app/present/UiPainter.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"
#include "game/FingerGuide.h"
#include "game/GameEvents.h"
#include "game/printer/PrinterManager.h"

namespace {

using app::DrawOp;

struct Feedback {
    engine::World world;
    demo::Scene scene = demo::Build(world);
    game::GameEvents* events = world.CreateObject("GameEvents")->AddComponent<game::GameEvents>();
    app::GameFeedback feedback;

    Feedback() { feedback.Observe(world); }
    void Advance(double seconds) {
        world.time().realtimeSinceStartup += seconds;
        feedback.Observe(world);
    }
    // The floats' texts (each is drawn twice, its shadow first), by the row they sit in.
    std::map<int, std::vector<std::string>> FloatsByRow() {
        app::DisplayList list;
        feedback.PaintScene(world, list);
        std::map<int, std::vector<std::string>> rows;
        for (const DrawOp& op : list.ops()) {
            if (op.kind != DrawOp::Kind::Text || op.text.rfind("+$", 0) != 0 ||
                op.color.r == 0)  // the shadow
                continue;
            rows[static_cast<int>(op.rect.y / 40)].push_back(op.text);
        }
        return rows;
    }
};

TEST(FeedbackFloatTest, OneFloatAPrinterRowAddsUpWhatTheRowPrints) {
    Feedback f;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 10; ++k)
            f.events->notePrinted.Invoke(
                {573, 2, nullptr, {-3.0f + 0.6f * k, 0.6f, 2.0f + 3 * row}});
    const auto rows = f.FloatsByRow();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& [y, texts] : rows)
        EXPECT_EQ(texts, std::vector<std::string>{"+$5.73K"}) << "row at " << y;

    f.Advance(0.6);  // too old to take more: the row's next stamp takes its place
    f.events->notePrinted.Invoke({10, 1, nullptr, {0, 0.6f, 2}});
    size_t shown = 0;
    for (const auto& [y, texts] : f.FloatsByRow())
        shown += texts.size();
    EXPECT_EQ(shown, 2u) << "still one a row";
}

TEST(FeedbackFloatTest, TapsShowOneRunningTotal) {
    Feedback f;
    for (int k = 0; k < 6; ++k) {
        f.events->tapped.Invoke({1, {0.2f * k, 0.6f, 2}});
        f.Advance(0.05);
    }
    auto rows = f.FloatsByRow();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->second, std::vector<std::string>{"+$6"});
    f.Advance(0.5);
    f.events->tapped.Invoke({2, {0, 0.6f, 2}});
    rows = f.FloatsByRow();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->second, std::vector<std::string>{"+$2"}) << "the old total made way";
}

TEST(FeedbackFloatTest, ALumpSumCountsUpInPlaceBelowTheBalance) {
    Feedback f;
    f.events->rewardPaid.Invoke({game::RewardKind::Money, 12500});
    std::vector<std::string> seen;
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 100; ++frame) {
        app::DisplayList list;
        f.feedback.PaintBanner(list);
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Text && op.color.r > 0) {
                if (seen.empty() || seen.back() != op.text)
                    seen.push_back(op.text);
                lowest = std::min(lowest, op.rect.y);
                highest = std::max(highest, op.rect.y);
            }
        f.Advance(1.0 / 60);
    }
    ASSERT_GT(seen.size(), 3u) << "it counts up";
    EXPECT_EQ(seen.front(), "+$0");
    EXPECT_EQ(seen.back(), "+$12.5K");
    EXPECT_EQ(lowest, highest) << "it does not rise";
    // with no balance on screen it sits below the screen's middle
    EXPECT_LT(highest + 100, engine::Screen::height() / 2.0f);
}

// A merge's notes fly in the view they started in, between points the player can see; the
// printer that takes them pops as they land; only then does the view ease to where the
// camera went.
TEST(FeedbackMergeTest, NotesFlyInTheOldViewThenTheViewEasesToTheCamera) {
    Feedback f;
    f.Advance(1.0 / 60);
    auto* camera = f.scene.camera->gameObject()->transform();
    const engine::Vector3 before = camera->position(), after{0, 3, -2};
    const engine::Vector3 closed{2.5f, 0.6f, 2}, kept{0, 0.6f, 2};
    ASSERT_TRUE(f.feedback.viewpoint() == nullptr);
    f.events->merged.Invoke({2, 1, {closed}, {kept}});
    camera->localPosition = after;  // the game frames the new count at once
    const auto start = app::ScenePainter::Project(f.world, closed + engine::Vector3{0, 1.2f, 0});
    ASSERT_TRUE(!start || start->x < 0 || start->x > engine::Screen::width() || start->y < 0 ||
                start->y > engine::Screen::height())
        << "the fixture: the new camera no longer sees where the notes start";

    const auto noteBoxes = [&] {
        app::DisplayList list;
        f.feedback.PaintScene(f.world, list);
        std::vector<engine::RectTransform::Rect> boxes;
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Rect && op.color == engine::Color{0.7f, 0.9f, 0.66f, 1})
                boxes.push_back(op.rect);
        return boxes;
    };
    for (double t = 0; t < app::GameFeedback::FLIGHT_SECONDS - 0.05; t += 0.1) {
        f.Advance(t == 0 ? 1.0 / 60 : 0.1);
        ASSERT_TRUE(f.feedback.viewpoint());
        EXPECT_EQ(f.feedback.viewpoint()->position, before) << "held while the notes fly";
        const auto boxes = noteBoxes();
        ASSERT_FALSE(boxes.empty());
        for (const auto& b : boxes)
            EXPECT_TRUE(b.x >= 0 && b.x + b.width <= engine::Screen::width() && b.y >= 0 &&
                        b.y + b.height <= engine::Screen::height())
                << "a note off screen at " << t << " s";
    }
    f.Advance(0.1);  // landed
    app::DisplayList landing;
    f.feedback.PaintScene(f.world, landing);
    EXPECT_TRUE(std::any_of(landing.ops().begin(), landing.ops().end(), [](const DrawOp& op) {
        return op.kind == DrawOp::Kind::Polygon;
    })) << "the receiving printer pops";
    f.Advance(app::GameFeedback::VIEW_EASE_SECONDS / 2);
    ASSERT_TRUE(f.feedback.viewpoint());
    const float along =
        (f.feedback.viewpoint()->position - before).Length() / (after - before).Length();
    EXPECT_GT(along, 0.1f);
    EXPECT_LT(along, 0.9f) << "easing";
    f.Advance(app::GameFeedback::VIEW_EASE_SECONDS);
    EXPECT_TRUE(f.feedback.viewpoint() == nullptr) << "settled on the camera";
    EXPECT_EQ(camera->position(), after) << "the camera's own state is the game's";
}

// The game's printer standing where `box` stands, as far as the feedback reads it: on an
// inactive object, so it never wakes to run (unwired) in the game.
game::PrinterManager* Printer(engine::World& world, engine::GameObject* box) {
    auto* object = world.CreateObject("printer", box->transform());
    object->SetActive(false);
    return object->AddComponent<game::PrinterManager>();
}

// The printer that receives a merge's notes shows its new value as they land: its label is
// drawn larger and lit gold for a moment, then as before; the other printers' labels never.
TEST(FeedbackMergeTest, TheReceivingPrinterPopsWithItsNewValueAsTheNotesLand) {
    Feedback f;
    const auto label = [&](const char* name, const char* text, engine::Vector3 at) {
        auto* object = f.world.CreateObject(name);
        object->transform()->localPosition = at;
        auto* t = object->AddComponent<engine::Text>(text);
        t->fontSize = 40;
        return t;
    };
    auto* receiving = Printer(f.world, f.scene.printers[1]);
    receiving->txt = label("receivingLabel", "$10", {0, 1.5f, 1.2f});
    auto* other = Printer(f.world, f.scene.printers[2]);
    other->txt = label("otherLabel", "$2", {2.5f, 1.5f, 1.2f});
    f.Advance(1.0 / 60);
    f.events->merged.Invoke(
        {3,
         2,
         {f.scene.printers[0]->transform()->position()},
         {f.scene.printers[1]->transform()->position(),
          f.scene.printers[2]->transform()->position() + engine::Vector3{9, 0, 0}}});

    struct Drawn {
        float size = 0;
        engine::Color color{};
    };
    const auto drawn = [&](const std::string& text) {
        app::DisplayList list;
        app::ScenePainter::Paint(f.world, list, &f.feedback.sceneOffsets(), f.feedback.viewpoint(),
                                 &f.feedback.labelEmphasis());
        Drawn d;
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Text && op.text == text)
                d = {op.fontSize, op.color};
        EXPECT_GT(d.size, 0) << text << " is drawn";
        return d;
    };
    const Drawn normal = drawn("$10"), otherNormal = drawn("$2");
    f.Advance(app::GameFeedback::FLIGHT_SECONDS * 0.8);
    EXPECT_EQ(drawn("$10").size, normal.size) << "not while the notes are still flying";

    f.Advance(app::GameFeedback::FLIGHT_SECONDS * 0.2 + app::GameFeedback::LABEL_POP_SECONDS / 2);
    const Drawn popped = drawn("$10");
    EXPECT_GT(popped.size, normal.size * 1.3f) << "larger as the notes land";
    EXPECT_NE(popped.color, normal.color) << "lit";
    EXPECT_EQ(drawn("$2").size, otherNormal.size) << "a printer that took nothing stays";

    f.Advance(app::GameFeedback::LABEL_POP_SECONDS);
    const Drawn after = drawn("$10");
    EXPECT_EQ(after.size, normal.size) << "back to normal";
    EXPECT_EQ(after.color, normal.color);
}

// While the view eases after a merge, what is drawn at a scene point stays on that point as
// the scene moves: a stamp's float made then, and the finger guide with its "TAP!".
TEST(FeedbackMergeTest, FloatsAndTheFingerGuideFollowTheEasingView) {
    engine::PlatformPrefs::DeleteKey(game::FingerGuide::SEEN_KEY);
    Feedback f;
    auto* guide = demo::UiObject(f.world, "FingerGuide", {0.5f, 0.5f}, {0, -200}, {150, 150});
    guide->AddComponent<engine::Image>()->color = {1, 0.86f, 0.7f, 0.9f};
    auto* hint =
        demo::UiObject(f.world, "hint", {0.5f, 0.5f}, {0, -110}, {300, 60}, guide->transform());
    hint->AddComponent<engine::Text>("TAP!");
    guide->AddComponent<game::FingerGuide>();
    for (auto* box : f.scene.printers)
        Printer(f.world, box)->txt = box->AddComponent<engine::Text>("$1");
    f.Advance(1.0 / 60);
    auto* camera = f.scene.camera->gameObject()->transform();
    const engine::Vector3 kept = f.scene.printers[1]->transform()->position();
    f.events->merged.Invoke({2, 1, {f.scene.printers[0]->transform()->position()}, {kept}});
    camera->localPosition = {0, 3, -2};
    f.Advance(app::GameFeedback::FLIGHT_SECONDS + app::GameFeedback::VIEW_EASE_SECONDS * 0.2);
    ASSERT_TRUE(f.feedback.viewpoint());
    const engine::Vector3 stamp{1.2f, 0.6f, 2};
    f.events->notePrinted.Invoke({5, 1, nullptr, stamp});

    app::GameHudSkin skin(f.feedback);
    // how far the float (across) and the TAP! (up) are drawn from where `stamp`
    // and the kept printer show
    const auto offsets = [&] {
        std::vector<float> out;
        app::DisplayList scene;
        f.feedback.PaintScene(f.world, scene);
        const auto s = app::ScenePainter::Project(f.world, stamp, f.feedback.viewpoint());
        for (const auto& op : scene.ops())
            if (op.kind == DrawOp::Kind::Text && op.text == "+$5" && op.color.r > 0)
                out.push_back(op.rect.x + op.rect.width / 2 - s->x);
        app::DisplayList ui;
        app::UiPainter::Paint(f.world, ui, &skin);
        const auto p = app::ScenePainter::Project(f.world, kept, f.feedback.viewpoint());
        for (const auto& op : ui.ops())
            if (op.kind == DrawOp::Kind::Text && op.text == "TAP!")
                out.push_back(op.rect.y - p->y);
        return out;
    };
    const auto early = offsets();
    ASSERT_EQ(early.size(), 2u) << "the float and the TAP! are drawn";
    const auto shownEarly = f.feedback.viewpoint()->position;
    f.Advance(app::GameFeedback::VIEW_EASE_SECONDS * 0.5);
    ASSERT_TRUE(f.feedback.viewpoint());
    ASSERT_GT((f.feedback.viewpoint()->position - shownEarly).Length(), 0.5f) << "the fixture";
    const auto later = offsets();
    ASSERT_EQ(later.size(), 2u);
    EXPECT_NEAR(later[0], early[0], 1.0f) << "the float stays on its point";
    EXPECT_NEAR(later[1], early[1], 1.0f) << "the TAP! stays by its printer";
    engine::PlatformPrefs::DeleteKey(game::FingerGuide::SEEN_KEY);
}

}  // namespace
