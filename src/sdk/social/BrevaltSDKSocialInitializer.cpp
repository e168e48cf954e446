#include "sdk/social/BrevaltSDKSocialInitializer.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "services/social/SocialService.h"

namespace Brevalt::SDK {

void BrevaltSDKSocialInitializer::Initialize(bool hasConsent) {
    auto& social = services::SocialService::Current();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    engine::World& game = world();
    social.Init(
        [hasConsent] { InitCallback(hasConsent); },
        game.lifetime().Guard([&game](bool isGameShown) { OnHideGame(game, isGameShown); }));
}

void BrevaltSDKSocialInitializer::InitCallback(bool) {
    // The consent flag travels this far and is not used: activations are recorded anyway.
    auto& social = services::SocialService::Current();
    if (!social.IsInitialized()) {
        engine::Log::Error("Failed to Initialize the Frendia SDK");
        return;
    }
    social.ActivateApp();
    engine::Log::Info("Initialized the Frendia SDK");
}

void BrevaltSDKSocialInitializer::OnHideGame(engine::World& game, bool isGameShown) {
    game.time().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace Brevalt::SDK
