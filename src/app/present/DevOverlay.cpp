/*
 * Draws the developer panel and the short notice as display list ops, and keeps the latest engine
 * log lines for the panel. The constructor's log sink feeds `lines` under the mutex, and Paint and
 * RecentLines read it under the same mutex, since a line may be logged while a frame is painted.
 * Paint lays its rows out downwards from a fixed distance below the top of the screen. Both
 * readers pass log rows through Row, so they show the same cut text.
 */
#include "app/present/DevOverlay.h"

#include <cmath>
#include <cstdio>

#include "engine/Input.h"

namespace app {

namespace {

constexpr size_t LONGEST_SHOWN_LINE = 84;
constexpr float MARGIN = 24;
constexpr float TOP_CLEARANCE = 380;
constexpr float STATUS_SIZE = 30;
constexpr float LOG_SIZE = 22;
constexpr engine::Color PANEL{0.02f, 0.02f, 0.05f, 0.88f};
constexpr engine::Color TEXT{0.92f, 0.95f, 1, 1};
constexpr engine::Color ON{0.45f, 0.95f, 0.5f, 1};
constexpr engine::Color OFF{1, 0.45f, 0.4f, 1};
constexpr engine::Color WARNING{1, 0.85f, 0.35f, 1};

// Cuts at a character boundary, so the overlay never shows half a UTF-8 sequence.
std::string Shortened(const std::string& text) {
    if (text.size() <= LONGEST_SHOWN_LINE)
        return text;
    // The three bytes are for the dots: a 90-byte ASCII line keeps 81 bytes and comes out at 84.
    // The limit counts bytes, not characters.
    size_t cut = LONGEST_SHOWN_LINE - 3;
    // UTF-8 continuation bytes have the form 10xxxxxx. When the first byte left out is one, the
    // cut moves back to the character's lead byte, so the whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

// A long line is cut, its count never.
std::string Row(const LogFolder::Entry& entry) {
    // Only the copy's text is cut; the rest of the entry reaches LogFolder::Shown as it was.
    LogFolder::Entry cut = entry;
    cut.text = Shortened(entry.text);
    return LogFolder::Shown(cut);
}

std::string TimeScaleText(float scale) {
    char buffer[32];
    // %g drops trailing zeros: 1 gives "1x" and 0.5 gives "0.5x".
    std::snprintf(buffer, sizeof buffer, "%gx", static_cast<double>(scale));
    return buffer;
}

}  // namespace

DevOverlay::DevOverlay() {
    logSink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& text) {
        std::lock_guard lock(mutex);
        lines.Add(level, text);
    });
}

std::vector<std::string> DevOverlay::RecentLines() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& entry : lines.entries())
        out.push_back(Row(entry));
    return out;
}

void DevOverlay::Paint(DisplayList& list, const Status& status) const {
    const float width = static_cast<float>(engine::Screen::width()) - 2 * MARGIN;
    // Below the money and the level bar, which stay readable with the overlay shown.
    const float top = static_cast<float>(engine::Screen::height()) - TOP_CLEARANCE;
    std::vector<LogFolder::Entry> shown;
    {
        // Copied out so that the formatting and drawing below do not hold up a thread that logs.
        std::lock_guard lock(mutex);
        shown.assign(lines.entries().begin(), lines.entries().end());
    }
    const float statusRow = STATUS_SIZE * 1.4f, logRow = LOG_SIZE * 1.35f;
    // Three status rows of 42, log rows of 29.7 and a margin at each end: ten lines give 126 + 297
    // + 48 = 471 pixels.
    const float height = 3 * statusRow + logRow * static_cast<float>(shown.size()) + 2 * MARGIN;
    list.AddRect({MARGIN, top - height, width, height}, PANEL, 16);

    const float left = 2 * MARGIN, column = width / 3;
    float y = top - MARGIN - statusRow;
    // `y` is captured by reference, so a cell lands on the row that `y` has reached when it is
    // called.
    auto cell = [&](int col, const std::string& text, engine::Color color, float size) {
        list.AddText({left + col * column, y, column, size * 1.4f}, text, size, color, false,
                     DrawOp::Align::Left);
    };
    cell(0, std::string("network ") + (status.network ? "on" : "off"), status.network ? ON : OFF,
         STATUS_SIZE);
    cell(1, std::string("ad fill ") + (status.adFill ? "on" : "off"), status.adFill ? ON : OFF,
         STATUS_SIZE);
    cell(2, status.paused ? "paused" : "running", status.paused ? WARNING : TEXT, STATUS_SIZE);
    y -= statusRow;
    cell(0, "time scale " + TimeScaleText(status.timeScale), TEXT, STATUS_SIZE);
    cell(1, std::to_string(static_cast<int>(std::lround(status.framesPerSecond))) + " fps", TEXT,
         STATUS_SIZE);
    y -= statusRow;
    list.AddText({left, y, width - 2 * MARGIN, STATUS_SIZE * 1.4f},
                 "F1 overlay  N network  A ad fill  +/- speed  P pause  S shot  M sound  Esc quit",
                 LOG_SIZE, TEXT, false, DrawOp::Align::Left);
    for (auto& line : shown) {
        y -= logRow;
        const engine::Color color = line.level == engine::LogLevel::Error     ? OFF
                                    : line.level == engine::LogLevel::Warning ? WARNING
                                                                              : TEXT;
        list.AddText({left, y, 0, logRow}, Row(line), LOG_SIZE, color, false, DrawOp::Align::Left);
    }
}

void DevOverlay::PaintNotice(DisplayList& list, const std::string& text) {
    const float width = static_cast<float>(engine::Screen::width());
    // Above the ad banner and the button bar, so the prices stay readable under it.
    list.AddRect({width * 0.2f, NOTICE_BOTTOM, width * 0.6f, 70}, PANEL, 30);
    list.AddText({width * 0.2f, NOTICE_BOTTOM, width * 0.6f, 70}, text, 34, TEXT, false);
}

}  // namespace app
