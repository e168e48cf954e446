#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A multicast notification. Listeners run synchronously in subscription order; a listener
// added or removed while the event is raised takes effect from the next raise.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    int Subscribe(Listener listener) {
        const int id = nextId++;
        listeners.push_back({id, std::move(listener)});
        return id;
    }
    void Unsubscribe(int id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { listeners.clear(); }
    bool Empty() const { return listeners.empty(); }
    size_t Count() const { return listeners.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners;
        for (auto& entry : snapshot)
            entry.listener(args...);
    }

  private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners;
    int nextId = 1;
};

}  // namespace engine
