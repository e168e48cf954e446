/*
 * Counts repeated JSON log lines instead of writing them. Add strips the frame and time fields to
 * get a key, writes the first line of a run at once and counts the later ones; Close writes the
 * summary of a run. `runs` and `order` hold the same keys, and `order` keeps the summaries in the
 * order the runs began. EndFrame belongs after a frame's last Add, because it closes the runs that
 * the latest frame did not continue.
 */
#include "app/present/FrameLineFolder.h"

#include <algorithm>
#include <charconv>

namespace app {

namespace {

// Takes `,"name":VALUE` out of `line` (VALUE a plain number), returning VALUE's text.
std::string TakeField(std::string& line, const char* name) {
    const std::string tag = std::string(",\"") + name + "\":";
    const size_t at = line.find(tag);
    if (at == std::string::npos)
        return {};
    const size_t from = at + tag.size();
    const size_t end = line.find_first_of(",}", from);
    if (end == std::string::npos)
        return {};
    std::string value = line.substr(from, end - from);
    // The comma or brace after the value stays, so {"type":"x","frame":7} becomes {"type":"x"}.
    line.erase(at, end - at);
    return value;
}

}  // namespace

std::string FrameLineFolder::Key(const std::string& line, int64_t& frame) {
    frame = -1;
    std::string key = line;
    const std::string shown = TakeField(key, "frame");
    int64_t value = 0;
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    if (shown.empty() || error != std::errc() || end != shown.data() + shown.size())
        return line;
    TakeField(key, "t");
    TakeField(key, "rt");
    frame = value;
    return key;
}

void FrameLineFolder::Add(const std::string& line) {
    int64_t frame = -1;
    std::string key = Key(line, frame);
    if (frame < 0) {
        write(line);
        return;
    }
    latestFrame = std::max(latestFrame, frame);
    if (auto it = runs.find(key); it != runs.end()) {
        // With a last frame of 7, frame 8 still counts, while 9 closes the run and starts a new
        // one.
        if (frame <= it->second.toFrame + 1) {
            ++it->second.count;
            it->second.toFrame = std::max(it->second.toFrame, frame);
            return;
        }
        Close(key);
    }
    write(line);
    runs.emplace(key, Run{line, 1, frame, frame});
    order.push_back(std::move(key));
}

void FrameLineFolder::Close(const std::string& key) {
    const auto it = runs.find(key);
    if (it == runs.end())
        return;
    // A single occurrence was already written by Add, so it gets no summary.
    const Run& run = it->second;
    if (run.count > 1)
        write("{\"type\":\"repeated\",\"count\":" + std::to_string(run.count) + ",\"frames\":[" +
              std::to_string(run.fromFrame) + "," + std::to_string(run.toFrame) +
              "],\"line\":" + run.first + "}");
    runs.erase(it);
    std::erase(order, key);
}

void FrameLineFolder::EndFrame() {
    // Collected first, because Close erases from `order`.
    std::vector<std::string> ended;
    for (const auto& key : order)
        if (runs.at(key).toFrame < latestFrame)
            ended.push_back(key);
    for (const auto& key : ended)
        Close(key);
}

void FrameLineFolder::Flush() {
    while (!order.empty())
        Close(order.front());
}

}  // namespace app
