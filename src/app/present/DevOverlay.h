#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/present/DisplayList.h"
#include "app/present/LogFolder.h"
#include "engine/Log.h"

namespace app {

// The developer overlay shown on its key (F1 on the desktop): the simulated device's network and ad
// fill, the time scale, the frame rate, the keyboard shortcuts and the latest log lines.
// It listens to the engine log from the moment it is made, shown or not; log lines may
// come from any thread. Repeated lines fold into one row with their count.
class DevOverlay {
  public:
    static constexpr size_t KEPT_LINES = 10;

    struct Status {
        bool network = true;
        bool adFill = true;
        float timeScale = 1;
        float framesPerSecond = 0;
        bool paused = false;
    };

    DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    void Paint(DisplayList& list, const Status& status) const;
    // A short message low on the play field (what a shortcut just did), clear of the ad
    // banner and the button bar below it.
    static constexpr float NOTICE_BOTTOM = 470;
    static void PaintNotice(DisplayList& list, const std::string& text);

    // The rows of the log pane, oldest first, as they are shown (folded, with counts).
    std::vector<std::string> RecentLines() const;

  private:
    mutable std::mutex mutex;
    LogFolder lines{KEPT_LINES};
    engine::Subscription logSink;  // last: ended before what it writes to
};

}  // namespace app
