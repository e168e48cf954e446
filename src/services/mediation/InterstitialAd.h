#pragma once

#include "services/mediation/FullscreenAd.h"

namespace services {

// The mediation service's interstitial ad object: a full-screen ad shown between moments
// of play.
class InterstitialAd : public FullscreenAd {};

}  // namespace services
