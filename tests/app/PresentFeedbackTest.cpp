// The floating numbers over the scene stay readable: one a printer row, one for the taps, and
// a lump sum that counts up in its place instead of rising through the balance.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WindowDemoScene.h"
#include "app/present/GameFeedback.h"
#include "engine/World.h"
#include "game/GameEvents.h"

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
        f.feedback.PaintScene(f.world, list);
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

}  // namespace
