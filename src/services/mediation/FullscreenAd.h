#pragma once

#include <optional>
#include <string>

#include "engine/Event.h"
#include "services/mediation/AdObjectTypes.h"

namespace services {

// A full-screen ad object of the mediation service, made for one ad unit id: it loads one
// ad at a time, says whether it is ready, and shows it over the game. Notifications arrive
// on the main thread: loaded or load failed after a load; displayed or display failed
// after a show; clicked while shown; closed when the user leaves it.
class FullscreenAd {
  public:
    virtual ~FullscreenAd() = default;

    virtual void LoadAd() = 0;
    virtual void ShowAd(const std::optional<std::string>& placement = std::nullopt) = 0;
    virtual bool IsAdReady() = 0;
    virtual const std::string& adUnitId() const = 0;

    engine::Event<const AdInfo&> OnAdLoaded;
    engine::Event<const AdError&> OnAdLoadFailed;
    engine::Event<const AdInfo&> OnAdDisplayed;
    engine::Event<const AdInfo&, const AdDisplayError&> OnAdDisplayFailed;
    engine::Event<const AdInfo&> OnAdClicked;
    engine::Event<const AdInfo&> OnAdClosed;
};

}  // namespace services
