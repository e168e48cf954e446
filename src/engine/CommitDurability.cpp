#include "engine/CommitDurability.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

CommitDurability::CommitDurability(std::function<void()> sync, std::chrono::milliseconds delay,
                                   Timer timer)
    : sync(std::move(sync)), delay(delay), timerKind(timer) {}

CommitDurability::~CommitDurability() {
    bool waiting = false;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        waiting = due.has_value();
        due.reset();
    }
    wake.notify_all();
    if (timer.joinable())
        timer.join();
    // Too late to report: the owner made its last saves durable before it let go.
    if (waiting)
        RunSync();
}

void CommitDurability::Committed() {
    ReportTimerFailure();
    if (timerKind == Timer::Polled) {
        // A sync that fell due while no frame ended also covers this commit.
        if (due && Clock::now() >= *due)
            SyncNow();
        else if (!due)
            due = Clock::now() + delay;
        return;
    }
    {
        std::lock_guard lock(mutex);
        if (stopping || due)
            return;
        due = Clock::now() + delay;
        if (!timer.joinable())
            timer = std::thread([this] { RunTimer(); });
    }
    wake.notify_all();
}

void CommitDurability::Poll() {
    if (timerKind == Timer::Polled && due && Clock::now() >= *due)
        SyncNow();
    else
        ReportTimerFailure();
}

void CommitDurability::ReportTimerFailure() {
    std::string failure;
    {
        std::lock_guard lock(mutex);
        failure.swap(timerFailure);
    }
    Report(failure);
}

void CommitDurability::SyncNow() {
    {
        std::lock_guard lock(mutex);
        due.reset();
    }
    ReportTimerFailure();
    Report(RunSync());
}

void CommitDurability::Report(const std::string& failure) {
    // The commits stay in storage; only their survival of a power loss is in doubt.
    if (!failure.empty())
        Log::Error("preference store: could not sync the saves to storage: " + failure);
}

uint64_t CommitDurability::syncs() const {
    std::lock_guard lock(mutex);
    return syncCount;
}

std::string CommitDurability::RunSync() {
    std::string failure;
    try {
        sync();
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty())
            failure = "unknown error";
    }
    std::lock_guard lock(mutex);
    ++syncCount;
    return failure;
}

void CommitDurability::RunTimer() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!due) {
            wake.wait(lock);
            continue;
        }
        if (const auto when = *due; Clock::now() < when) {
            wake.wait_until(lock, when);
            continue;
        }
        // Cleared before the sync: a commit that lands during it arms the next one.
        due.reset();
        lock.unlock();
        std::string failure = RunSync();
        lock.lock();
        if (!failure.empty())
            timerFailure = std::move(failure);
    }
}

}  // namespace engine
