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

// Whether this target can start a thread: emscripten without pthreads cannot.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool TARGET_HAS_THREADS = false;
#else
inline constexpr bool TARGET_HAS_THREADS = true;
#endif

// The preference store's promise against power loss, kept the same whatever the storage:
// a commit that is not yet durable arms a timer, and `sync` runs no later than `delay` after
// it (a later commit within the window rides on the same sync), or at once on SyncNow().
// The timer is either a thread of its own, where `sync` runs beside the owner's commits and
// must not block them, so that a slow disk never stalls the owner's thread (it starts with the
// first commit); or, where there are no threads, the owner's calls to Poll() (once a frame)
// and Committed(), which run a sync that fell due. Either way, this object syncs whatever is
// still waiting when it goes. A failed sync goes to the error log from the owner's thread
// (never from the timer's), at the next commit, Poll or SyncNow.
class CommitDurability {
  public:
    static constexpr std::chrono::milliseconds DEFAULT_DELAY{1000};
    enum class Timer { OwnThread, Polled };
    static constexpr Timer DEFAULT_TIMER = TARGET_HAS_THREADS ? Timer::OwnThread : Timer::Polled;

    CommitDurability(std::function<void()> sync, std::chrono::milliseconds delay,
                     Timer timer = DEFAULT_TIMER);
    ~CommitDurability();
    CommitDurability(const CommitDurability&) = delete;
    CommitDurability& operator=(const CommitDurability&) = delete;

    // After each successful commit.
    void Committed();
    // Runs a polled timer's sync once it is due; with a thread of its own, only reports.
    void Poll();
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
    void ReportTimerFailure();

    std::function<void()> sync;
    std::chrono::milliseconds delay;
    Timer timerKind;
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
