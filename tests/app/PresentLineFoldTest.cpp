// The window's log file folds a line repeated frame after frame into one line that counts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/present/FrameLineFolder.h"

namespace {

// Builds one log record as the folder receives it. The frame number over 60 gives both "t" and
// "rt", so two calls with the same text differ in "frame", "t" and "rt" alone. The text goes in
// unescaped, so it must hold no quotes or backslashes.
std::string Line(int frame, const std::string& text) {
    const std::string t = std::to_string(frame / 60.0);
    return "{\"type\":\"log\",\"frame\":" + std::to_string(frame) + ",\"t\":" + t + ",\"rt\":" + t +
           ",\"level\":\"info\",\"text\":\"" + text + "\"}";
}

struct Folded {
    std::vector<std::string> written;
    // The callback keeps a pointer to this object, so a copied or moved Folded would still write
    // into the first one's list.
    app::FrameLineFolder folder{[this](const std::string& line) { written.push_back(line); }};
};

TEST(PresentLineFoldTest, ALineRepeatedEveryFrameIsWrittenOnceThenCountedWithItsFrames) {
    Folded log;
    for (int frame = 10; frame < 14; ++frame) {
        log.folder.Add(Line(frame, "timer " + std::to_string(frame)));  // differs every frame
        log.folder.Add(Line(frame, "checking"));
        log.folder.Add(Line(frame, "not available"));
        log.folder.EndFrame();
    }
    log.folder.Add(Line(14, "checking"));  // "not available" stops: its count is written
    log.folder.EndFrame();
    // The count for "not available" comes after "timer 13", because the run is known to be over
    // only once frame 14 passes without it. Its 4 includes the copy already written at frame 10.
    const std::vector<std::string> expected = {
        Line(10, "timer 10"),
        Line(10, "checking"),
        Line(10, "not available"),
        Line(11, "timer 11"),
        Line(12, "timer 12"),
        Line(13, "timer 13"),
        "{\"type\":\"repeated\",\"count\":4,\"frames\":[10,13],\"line\":" +
            Line(10, "not available") + "}",
    };
    EXPECT_EQ(log.written, expected);
    // "checking" is still repeating, so nothing has ended its run; Flush closes it with frames 10
    // to 14, five in all.
    log.folder.Flush();
    EXPECT_EQ(log.written.back(),
              "{\"type\":\"repeated\",\"count\":5,\"frames\":[10,14],\"line\":" +
                  Line(10, "checking") + "}");
}

TEST(PresentLineFoldTest, LinesThatDoNotRepeatFromFrameToFramePassAsTheyCame) {
    Folded log;
    const std::vector<std::string> lines = {
        Line(1, "a"),
        Line(1, "b"),
        Line(3, "a"),                         // a frame passed without it: not a repeat
        "{\"type\":\"answer\",\"ok\":true}",  // no frame
        "{\"type\":\"answer\",\"ok\":true}",
    };
    for (const auto& line : lines) {
        log.folder.Add(line);
        log.folder.EndFrame();
    }
    log.folder.Flush();
    EXPECT_EQ(log.written, lines);
}

TEST(PresentLineFoldTest, TheKeyIgnoresOnlyFrameAndTimes) {
    int64_t frame = 0;
    EXPECT_EQ(app::FrameLineFolder::Key(Line(7, "x"), frame),
              "{\"type\":\"log\",\"level\":\"info\",\"text\":\"x\"}");
    EXPECT_EQ(frame, 7);
    // A quoted frame is not a number: the line stays whole and the frame becomes -1, replacing the
    // 7 left by the call before.
    EXPECT_EQ(app::FrameLineFolder::Key("{\"type\":\"log\",\"frame\":\"7\"}", frame),
              "{\"type\":\"log\",\"frame\":\"7\"}");
    EXPECT_EQ(frame, -1);
}

}  // namespace
