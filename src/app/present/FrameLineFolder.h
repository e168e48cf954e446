#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace app {

// Folds the repeats of a log of JSON lines, one object a line, as the game writes them
// ("frame" then "t" then "rt" after "type"). A line that is the same as one of this frame or
// the frame before but for those three is counted instead of written; once a frame passes
// without it, one line says so: {"type":"repeated","count":N,"frames":[FIRST,LAST],"line":...}
// with N the times it came in all (the first of them written as it came) and the line as first
// written. Lines with no frame pass through. Not thread-safe.
class FrameLineFolder {
  public:
    explicit FrameLineFolder(std::function<void(const std::string&)> write)
        : write(std::move(write)) {}
    ~FrameLineFolder() { Flush(); }
    FrameLineFolder(const FrameLineFolder&) = delete;
    FrameLineFolder& operator=(const FrameLineFolder&) = delete;

    // One line, without its newline.
    void Add(const std::string& line);
    // A frame ended: the repeats it did not continue are written.
    void EndFrame();
    // Writes every repeat still counting (the log ends).
    void Flush();

    // The line with its "frame", "t" and "rt" taken out, and its frame; nullopt-like -1
    // when it has none.
    static std::string Key(const std::string& line, int64_t& frame);

  private:
    struct Run {
        std::string first;
        int64_t count = 1;
        int64_t fromFrame = 0, toFrame = 0;
    };

    void Close(const std::string& key);

    std::function<void(const std::string&)> write;
    std::unordered_map<std::string, Run> runs;
    std::vector<std::string> order;  // the runs' keys, oldest first
    int64_t latestFrame = -1;
};

}  // namespace app
