#pragma once

#include <functional>
#include <memory>

namespace services {

// The social service: started once with an init-complete handler and a hide handler,
// which it calls when it covers (false) or uncovers (true) the game. Handlers run on the
// main thread.
class SocialService {
  public:
    using InitComplete = std::function<void()>;
    using HideHandler = std::function<void(bool isGameShown)>;

    virtual ~SocialService() = default;
    virtual bool IsInitialized() = 0;
    virtual void ActivateApp() = 0;
    virtual void Init(InitComplete onInitComplete, HideHandler onHideUnity) = 0;

    // The installed service, else the simulated one of the current device.
    static SocialService& Current();
    static void Install(std::shared_ptr<SocialService> service);
};

}  // namespace services
