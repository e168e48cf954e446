#pragma once

#include "app/GameApp.h"

// The parts scenes are assembled from. Each part creates and wires its objects inside
// the scene's build (so nothing wakes before the whole scene is wired); a later part
// finds an earlier part's components with World::FindFirstObjectByType(true).
namespace app {

// A camera and the UI event system, which every scene has.
void BuildSceneBasics(engine::World& world, const SceneContext& context, const char* cameraName);

// Loading scene, SDK start-up: the connectivity watchdog with its offline panel; the SDK's
// start-up components (mediation, initializers, consent, the orchestrator); the simulated
// consent service's form, drawn over everything.
void BuildConnectivityWatchdog(engine::World& world, const SceneContext& context);
void BuildSdkStartup(engine::World& world, const SceneContext& context);
void BuildConsentForm(engine::World& world, const SceneContext& context);

// Loading scene, event reporting: the attribution event tokens from the account
// configuration, the event fan-out with its attribution events, and the lifetime-value
// collector with the impression intervals; all of them survive scene loads.
void BuildEventReporting(engine::World& world, const SceneContext& context);

// Loading scene, ads: the ads switch with the bracket manager (the scene's ad pacing
// content), the ad unit manager with the interstitial, rewarded and banner managers (the
// account's ad unit ids); all of them survive scene loads. After the mediation start-up and
// the lifetime-value collector.
void BuildAds(engine::World& world, const SceneContext& context);

// The account configuration each part above reads, checked before anything is created so
// that a bad field stops the run with nothing written.
void CheckSdkAccounts(const ConfigFile& product);
void CheckEventTokens(const ConfigFile& product);
void CheckAdUnitIds(const ConfigFile& product);

// Loading scene, first: the backdrop, the loading bar and the counting "Loading..." text,
// and the scene switch to the game.
void BuildLoadingScreen(engine::World& world, const SceneContext& context);

// Game scene, first: the bank with its money text at the top, the printer slots with their
// fourteen views, the play-field tap, the five upgrade buttons of the bottom bar, the
// vibration switch and the finger guide.
void BuildEconomy(engine::World& world, const SceneContext& context);

// Game scene: the level timer with its "LEVEL n" text and progress bar below the money text.
void BuildLevelTimer(engine::World& world, const SceneContext& context);

// Game scene: the double-income button with its ad badge and clock, and the reward window
// (hidden until offered). After the bank and the level timer.
void BuildAdRewards(engine::World& world, const SceneContext& context);

}  // namespace app
