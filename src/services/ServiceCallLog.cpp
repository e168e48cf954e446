/*
 * Hands each service event, synchronously, to the listeners registered at that moment. Call and
 * Notify wrap their arguments in an event for Publish, which walks the current list; adding or
 * removing a listener swaps in a changed copy of that list. The recorder is itself a listener that
 * stores events for later filtering.
 */
#include "services/ServiceCallLog.h"

#include <memory>
#include <utility>
#include <vector>

namespace services {

namespace {
// Each change of the listeners makes a new list; an event takes the list in force, so a
// listener that adds or removes one does not disturb the event being delivered. A removed
// entry is marked first, so that the event under way skips it too.
struct ListenerEntry {
    int id;
    ServiceCallLog::Listener listener;
    bool removed = false;
};
using ListenerList = std::vector<std::shared_ptr<ListenerEntry>>;

struct Listeners {
    int nextId = 1;
    std::shared_ptr<const ListenerList> list = std::make_shared<const ListenerList>();
};
Listeners& Table() {
    static Listeners table;
    return table;
}
void Publish(const ServiceEvent& event) {
    // Holding this pointer keeps the old list alive when a listener replaces Table().list midway;
    // a listener added then first hears the next event published.
    const std::shared_ptr<const ListenerList> snapshot = Table().list;
    for (const auto& entry : *snapshot)
        if (!entry->removed)
            entry->listener(event);
}
void RemoveListener(int id) {
    auto list = std::make_shared<ListenerList>(*Table().list);
    std::erase_if(*list, [id](const auto& entry) {
        if (entry->id != id)
            return false;
        // The copied list shares its entries with the old one, so a Publish still walking the old
        // list sees this flag too.
        entry->removed = true;
        return true;
    });
    Table().list = std::move(list);
}
}  // namespace

bool ServiceCallLog::HasListeners() {
    return !Table().list->empty();
}

void ServiceCallLog::Call(const std::string& sdk, const std::string& op, nlohmann::json args) {
    Publish({ServiceEvent::Direction::Call, sdk, op, std::move(args)});
}

void ServiceCallLog::Notify(const std::string& sdk, const std::string& op, nlohmann::json args) {
    Publish({ServiceEvent::Direction::Notify, sdk, op, std::move(args)});
}

engine::Subscription ServiceCallLog::AddListener(Listener listener) {
    const int id = Table().nextId++;
    auto list = std::make_shared<ListenerList>(*Table().list);
    list->push_back(std::make_shared<ListenerEntry>(ListenerEntry{id, std::move(listener)}));
    Table().list = std::move(list);
    return engine::Subscription([id] { RemoveListener(id); });
}

// The listener captures this, so the recorder must stay at one address. Since events is declared
// before listening, it exists before the subscription starts and is destroyed after it ends.
ServiceCallRecorder::ServiceCallRecorder()
    : listening(
          ServiceCallLog::AddListener([this](const ServiceEvent& e) { events.push_back(e); })) {}

// An empty op matches every operation. The result holds copies in order of arrival, so it outlives
// Clear.
std::vector<ServiceEvent> ServiceCallRecorder::Calls(const std::string& sdk,
                                                     const std::string& op) const {
    std::vector<ServiceEvent> out;
    for (auto& e : events)
        if (e.direction == ServiceEvent::Direction::Call && e.sdk == sdk &&
            (op.empty() || e.op == op))
            out.push_back(e);
    return out;
}

std::vector<ServiceEvent> ServiceCallRecorder::Notifications(const std::string& sdk,
                                                             const std::string& op) const {
    std::vector<ServiceEvent> out;
    for (auto& e : events)
        if (e.direction == ServiceEvent::Direction::Notify && e.sdk == sdk &&
            (op.empty() || e.op == op))
            out.push_back(e);
    return out;
}

}  // namespace services
