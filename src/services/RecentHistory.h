#pragma once

#include <cstddef>
#include <vector>

namespace services {

// How many of a simulated service's received events stay inspectable. A day of play sends
// thousands; keeping them all grew the process for as long as it ran.
inline constexpr std::size_t RECENT_EVENTS_KEPT = 256;

// Appends to a history that keeps at least the last RECENT_EVENTS_KEPT entries, in order.
// The oldest are dropped in batches so that an append stays cheap.
template <class T>
void AppendRecent(std::vector<T>& history, T entry) {
    if (history.size() >= 2 * RECENT_EVENTS_KEPT)
        history.erase(history.begin(), history.end() - (RECENT_EVENTS_KEPT - 1));
    history.push_back(std::move(entry));
}

}  // namespace services
