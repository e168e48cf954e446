#include "services/ServiceCallLog.h"

#include <map>

namespace services {

namespace {
struct Listeners {
    int nextId = 1;
    std::map<int, ServiceCallLog::Listener> byId;
};
Listeners& Table() {
    static Listeners table;
    return table;
}
void Publish(const ServiceEvent& event) {
    const auto snapshot = Table().byId;
    for (auto& [id, listener] : snapshot)
        listener(event);
}
}  // namespace

void ServiceCallLog::Call(const std::string& sdk, const std::string& op, nlohmann::json args) {
    Publish({ServiceEvent::Direction::Call, sdk, op, std::move(args)});
}

void ServiceCallLog::Notify(const std::string& sdk, const std::string& op, nlohmann::json args) {
    Publish({ServiceEvent::Direction::Notify, sdk, op, std::move(args)});
}

int ServiceCallLog::AddListener(Listener listener) {
    const int id = Table().nextId++;
    Table().byId.emplace(id, std::move(listener));
    return id;
}

void ServiceCallLog::RemoveListener(int id) {
    Table().byId.erase(id);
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
