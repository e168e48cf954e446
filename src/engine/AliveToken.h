#pragma once

#include <memory>
#include <utility>

namespace engine {

// Ties callbacks to the life of their owner. A callback made by Guard does nothing once the
// token that made it is gone, so services, routines and longer-lived objects may keep
// callbacks of an owner that is destroyed before them. An owner holds its token as a member
// (declared last, so that it goes first); tokens are neither copied nor moved.
class AliveToken {
  public:
    AliveToken() = default;
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;

    template <class F>
    auto Guard(F callback) const {
        return [alive = std::weak_ptr<const Mark>(mark),
                callback = std::move(callback)](auto&&... args) {
            if (!alive.expired())
                callback(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    struct Mark {};
    std::shared_ptr<const Mark> mark = std::make_shared<const Mark>();
};

}  // namespace engine
