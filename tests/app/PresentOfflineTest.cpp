// The offline card: what it tells the player can still be done, and that its texts fit it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/present/OfflineCountdown.h"
#include "app/present/TextFitter.h"

namespace {

using Rect = engine::RectTransform::Rect;

// Allows half a pixel on each side, so rounding in the layout does not fail the test.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from 0 to
// 10 and one from 10 to 20 are apart.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(OfflineCardTest, TheAdviceSaysWhetherTurningTheNetworkOnCanStillKeepTheGameOpen) {
    struct Case {
        const char* what;
        double now, closesAt, grace, interval;
        const char* says;
    };
    // The expected words fit a last look at closesAt - grace and the next ones at whole intervals
    // after it. Row two: 62 - 2 = 60, looks at 60.5 and 61, so at 60.7 the next is 0.3 s away and
    // is told as 1 s. Row three looks at 10, just as the game closes, and that still counts as in
    // time.
    const Case cases[] = {
        // the shipped watchdog: a look each 60 s, 10 s of grace: no look before it closes
        {"looks only after closing", 64, 70, 10, 60, "will not keep it open"},
        {"a look comes before closing", 60.7, 62, 2, 0.5, "looks again in 1 s"},
        {"the look falls at the closing moment", 5, 10, 10, 10, "looks again in 5 s"},
        {"no grace period runs", 3, -1, 10, 60, "every 60 s"},
    };
    for (const auto& c : cases) {
        const auto advice = app::OfflineAdvice(c.now, c.closesAt, c.grace, c.interval);
        EXPECT_NE(advice.find(c.says), std::string::npos) << c.what << ": " << advice;
        EXPECT_EQ(advice.find("keep playing"), std::string::npos) << c.what;
    }
}

TEST(OfflineCardTest, ItsTextsFitTheCardWithoutTouchingEachOther) {
    // fixed pitch: 0.6 em a character, 1.2 em a line, wrapped prose breaks at the wrap width
    const app::TextFitter::Measure measure = [](const app::DrawOp& op, int px) {
        // Whole pixels: size 36 gives 36 * 6 / 10 = 21 a character. The floor of 1 keeps the
        // division below from dividing by zero at tiny sizes.
        const int advance = std::max(1, px * 6 / 10);
        const int chars = static_cast<int>(op.text.size());
        int lines = 1, width = chars * advance;
        if (op.wrapped) {
            const int perLine = std::max(1, app::TextFitter::WrapWidth(op, 1) / advance);
            // Rounds up: 50 characters at 20 a line give (50 + 19) / 20 = 3 lines.
            lines = (chars + perLine - 1) / perLine;
            width = std::min(chars, perLine) * advance;
        }
        return std::optional<app::TextFitter::Size>({width, px * 12 / 10 * lines});
    };
    app::OfflineNotice notice;
    notice.countdown = "The game closes in 10 s";
    notice.advice = app::OfflineAdvice(60, 70, 10, 60);
    app::DisplayList list;
    app::PaintOfflineCard(notice, list);
    // Fitting comes before the checks, which read each text's extent and the font size it ended
    // with.
    app::TextFitter::Fit(list, measure, 1);
    std::vector<Rect> texts;
    for (const auto& op : list.ops())
        if (op.kind == app::DrawOp::Kind::Text) {
            EXPECT_TRUE(Inside(op.extent, app::OfflineCardRect())) << op.text;
            EXPECT_GE(op.fontSize, 36) << op.text << ": still readable";
            for (const auto& other : texts)
                EXPECT_FALSE(Overlap(op.extent, other)) << op.text;
            // Added only after the comparison, so each pair is checked once and no text is
            // compared with itself.
            texts.push_back(op.extent);
        }
    EXPECT_EQ(texts.size(), 3u) << "title, countdown and advice";
}

}  // namespace
