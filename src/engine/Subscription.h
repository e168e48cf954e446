#pragma once

#include <functional>
#include <utility>

namespace engine {

// One listener's place on an Event, held by whoever listens. Destroying (or resetting) the
// subscription takes the listener off at once: it is not called again, not even by a raise
// already under way. Outliving the event is harmless. Move-only, so that exactly one owner
// ends it; a default-constructed subscription holds nothing.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe)
        : unsubscribe(std::move(unsubscribe)) {}
    Subscription(Subscription&& other) noexcept
        : unsubscribe(std::exchange(other.unsubscribe, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            unsubscribe = std::exchange(other.unsubscribe, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Ends the subscription now; nothing when it holds none.
    void Reset() {
        if (auto end = std::exchange(unsubscribe, {}))
            end();
    }
    // Holds a subscription that it has not ended.
    bool Active() const { return static_cast<bool>(unsubscribe); }

  private:
    std::function<void()> unsubscribe;
};

}  // namespace engine
