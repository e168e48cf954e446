#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Subscription.h"

namespace engine {

// A multicast notification. Listeners run synchronously in subscription order. A listener
// added while the event is raised runs from the next raise; one taken off while it is raised
// (its Subscription ended) is not called again, even by that raise. `Subscribe` is for
// listeners that may go before the event: the listener stays exactly as long as the returned
// Subscription. `AddListener` is for listeners that live as long as the event itself (scene
// wiring between objects of one scene).
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { Clear(); }

    [[nodiscard]] Subscription Subscribe(Listener listener) {
        auto entry = std::make_shared<Entry>(std::move(listener));
        entries->push_back(entry);
        return Subscription(
            [list = std::weak_ptr<List>(entries), weakEntry = std::weak_ptr<Entry>(entry)] {
                const auto ended = weakEntry.lock();
                if (!ended)
                    return;
                ended->removed = true;
                if (const auto owner = list.lock())
                    std::erase(*owner, ended);
            });
    }
    void AddListener(Listener listener) {
        entries->push_back(std::make_shared<Entry>(std::move(listener)));
    }
    void Clear() {
        for (const auto& entry : *entries)
            entry->removed = true;
        entries->clear();
    }
    bool Empty() const { return entries->empty(); }
    size_t Count() const { return entries->size(); }

    void Invoke(Args... args) const {
        const List snapshot = *entries;
        for (const auto& entry : snapshot)
            if (!entry->removed)
                entry->listener(args...);
    }

  private:
    struct Entry {
        explicit Entry(Listener l) : listener(std::move(l)) {}
        Listener listener;
        bool removed = false;
    };
    using List = std::vector<std::shared_ptr<Entry>>;
    std::shared_ptr<List> entries = std::make_shared<List>();
};

}  // namespace engine
