#pragma once

#include <string>

#include "engine/Event.h"
#include "services/mediation/AdObjectTypes.h"

namespace services {

// The mediation service's banner ad object, made for one ad unit id with a size and a
// position. A banner made to display on load shows itself once loaded unless it was
// hidden; ShowAd and HideAd switch it. Notifications arrive on the main thread.
class BannerAd {
  public:
    virtual ~BannerAd() = default;

    virtual void LoadAd() = 0;
    virtual void ShowAd() = 0;
    virtual void HideAd() = 0;
    virtual const std::string& adUnitId() const = 0;

    engine::Event<const AdInfo&> OnAdLoaded;
    engine::Event<const AdError&> OnAdLoadFailed;
    engine::Event<const AdInfo&> OnAdDisplayed;
    engine::Event<const AdInfo&, const AdDisplayError&> OnAdDisplayFailed;
    engine::Event<const AdInfo&> OnAdClicked;
};

}  // namespace services
