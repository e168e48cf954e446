#include "engine/CommitDurability.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

CommitDurability::CommitDurability(std::function<void()> sync, std::chrono::milliseconds delay)
    : sync(std::move(sync)), delay(delay) {}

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
    if (waiting)
        RunSync();
}

void CommitDurability::Committed() {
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

void CommitDurability::SyncNow() {
    {
        std::lock_guard lock(mutex);
        due.reset();
    }
    RunSync();
}

uint64_t CommitDurability::syncs() const {
    std::lock_guard lock(mutex);
    return syncCount;
}

void CommitDurability::RunSync() {
    try {
        sync();
    } catch (const std::exception& e) {
        // The commits stay in storage; only their survival of a power loss is in doubt.
        Log::Error(std::string("preference store: could not sync the saves to storage: ") +
                   e.what());
    }
    std::lock_guard lock(mutex);
    ++syncCount;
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
        RunSync();
        lock.lock();
    }
}

}  // namespace engine
