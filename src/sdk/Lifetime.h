#pragma once

#include <memory>
#include <utility>

namespace Brevalt::SDK {

// Ties callbacks to the life of their owner. A callback made by Bind does nothing once the
// Lifetime that made it is gone, so services and long-lived components may keep callbacks
// of components that are destroyed before them. Not copyable: each owner has its own.
class Lifetime {
  public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    template <class F>
    auto Bind(F callback) const {
        return [alive = std::weak_ptr<const int>(token),
                callback = std::move(callback)](auto&&... args) {
            if (!alive.expired())
                callback(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<const int> token = std::make_shared<const int>(0);
};

}  // namespace Brevalt::SDK
