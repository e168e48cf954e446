#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {

// The preference store's promise against power loss, kept the same whatever the storage:
// a commit that is not yet durable arms a timer, and `sync` runs on the timer's own thread
// no later than `delay` after it (a later commit within the window rides on the same sync),
// or at once on SyncNow(). `sync` runs beside the owner's commits and must not block them,
// so that a slow disk never stalls the owner's thread. The thread starts with the first commit and
// ends with this object, which syncs whatever is still waiting. A failed sync goes to the error log
// from the owner's thread (never from the timer's), at the next commit or SyncNow.
class CommitDurability {
  public:
    static constexpr std::chrono::milliseconds DEFAULT_DELAY{1000};

    CommitDurability(std::function<void()> sync, std::chrono::milliseconds delay);
    ~CommitDurability();
    CommitDurability(const CommitDurability&) = delete;
    CommitDurability& operator=(const CommitDurability&) = delete;

    // After each successful commit.
    void Committed();
    // Makes every commit so far durable before it returns.
    void SyncNow();
    // Syncs run so far, by the timer and by SyncNow.
    uint64_t syncs() const;

  private:
    using Clock = std::chrono::steady_clock;
    void RunTimer();
    // Runs the sync; returns what went wrong, or an empty text.
    std::string RunSync();
    void Report(const std::string& failure);

    std::function<void()> sync;
    std::chrono::milliseconds delay;
    mutable std::mutex mutex;
    std::condition_variable wake;
    // When the oldest commit that is not yet durable must be synced.
    std::optional<Clock::time_point> due;
    bool stopping = false;
    uint64_t syncCount = 0;
    std::string timerFailure;  // the timer's last failed sync, not yet reported
    std::thread timer;
};

}  // namespace engine
