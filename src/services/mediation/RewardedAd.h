#pragma once

#include "services/mediation/FullscreenAd.h"

namespace services {

// The mediation service's rewarded ad object: a full-screen ad that grants a reward when the
// user has watched it. The reward notification may come before or after the close.
class RewardedAd : public FullscreenAd {
  public:
    engine::Event<const AdInfo&, const AdReward&> OnAdRewarded;
};

}  // namespace services
