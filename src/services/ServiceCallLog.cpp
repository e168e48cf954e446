#include "services/ServiceCallLog.h"

#include <memory>
#include <utility>
#include <vector>

namespace services {

namespace {
// Each change of the listeners makes a new list; an event takes the list in force, so a
// listener that adds or removes one does not disturb the event being delivered.
using ListenerList = std::vector<std::pair<int, ServiceCallLog::Listener>>;

struct Listeners {
    int nextId = 1;
    std::shared_ptr<const ListenerList> list = std::make_shared<const ListenerList>();
};
Listeners& Table() {
    static Listeners table;
    return table;
}
void Publish(const ServiceEvent& event) {
    const std::shared_ptr<const ListenerList> snapshot = Table().list;
    for (auto& [id, listener] : *snapshot)
        listener(event);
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

int ServiceCallLog::AddListener(Listener listener) {
    const int id = Table().nextId++;
    auto list = std::make_shared<ListenerList>(*Table().list);
    list->emplace_back(id, std::move(listener));
    Table().list = std::move(list);
    return id;
}

void ServiceCallLog::RemoveListener(int id) {
    auto list = std::make_shared<ListenerList>(*Table().list);
    std::erase_if(*list, [id](const auto& entry) { return entry.first == id; });
    Table().list = std::move(list);
}

ServiceCallRecorder::ServiceCallRecorder() {
    id = ServiceCallLog::AddListener([this](const ServiceEvent& e) { events.push_back(e); });
}

ServiceCallRecorder::~ServiceCallRecorder() {
    ServiceCallLog::RemoveListener(id);
}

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
