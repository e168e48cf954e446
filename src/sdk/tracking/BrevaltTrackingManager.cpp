/*
 * Holds back the SDK start-up until the consent answer arrives, then runs it in one pass. Start
 * only subscribes and looks for the mediation manager; the answer is stored in isPrivacyAccepted,
 * which the mediation and social steps pass on. Each of these steps and the attribution step turns
 * a std::exception into a false result and keeps its own success flag, so that a retry repeats
 * just the unfinished ones. Both the first pass and the retries end in OnInitialized.
 */
#include "sdk/tracking/BrevaltTrackingManager.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "sdk/Utils.h"
#include "sdk/analytics/BrevaltSDKAnalyticsInitializer.h"
#include "sdk/attribution/BrevaltSDKAttributionInitializer.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/privacy/BrevaltConsentPrivacyManager.h"
#include "sdk/social/BrevaltSDKSocialInitializer.h"

namespace Brevalt::SDK {

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void BrevaltTrackingManager::Start() {
    BREVALT_LOG_INFO("Listening for Android consent");
    if (consentPrivacyManager) {
        BREVALT_LOG_INFO("Initializing Tracking for Android");
        userInteracted = consentPrivacyManager->OnUserInteracted.Subscribe(
            [this](bool accepted) { HandleUserInteractedWithPrivacy(accepted); });
    } else {
        // Without a consent manager there is no subscription, and nothing else in this class
        // begins the start-up.
        BREVALT_LOG_ERROR("Permora Privacy Manager is not assigned.");
    }
    if (!mediationManager) {
        BREVALT_LOG_WARNING("Adverra SDK not set. Attempting to find it in the scene.");
        // The search may come back empty too; InitializeMediationSDK checks the pointer again and
        // returns false.
        mediationManager = world().FindFirstObjectByType<BrevaltSDKMediationManager>();
        if (!mediationManager)
            BREVALT_LOG_ERROR("Adverra SDK not found in the scene.");
    }
}

void BrevaltTrackingManager::HandleUserInteractedWithPrivacy(bool privacyAccepted) {
    // Stored before the start-up begins, since the steps read the member. A refusal starts them as
    // well, with the flag set to false.
    isPrivacyAccepted = privacyAccepted;
    BREVALT_LOG_INFO(std::string("Privacy Accepted: ") + TrueFalse(privacyAccepted));
    InitializeTracking();
}

void BrevaltTrackingManager::InitializeTracking() {
    // Set in OnInitialized only, so a consent answer that comes after a completed start-up changes
    // the stored flag but starts nothing.
    if (isInitialized)
        return;
    BREVALT_LOG_INFO("Initializing Tracking...");
    InitializeAnalytics();
    const std::optional<std::string> advertisingId = Utils::GetAdvertisingID();
    // The result only selects the log line; start-up continues either way. The test for a missing
    // id precedes empty(), and the else branch can therefore dereference it.
    if (!isPrivacyAccepted || !advertisingId || advertisingId->empty())
        BREVALT_LOG_WARNING("Consent not accepted or Advertising ID unavailable.");
    else
        BREVALT_LOG_INFO("Advertising ID: " + *advertisingId);
    InitializeTrackingSDKs();
}

// Analytics failures end here, so the other services still start. There is no success flag for
// this step, and the retries leave it out.
void BrevaltTrackingManager::InitializeAnalytics() {
    try {
        if (analyticsSDKInitializer)
            analyticsSDKInitializer->Initialize();
        BREVALT_LOG_INFO("Stat Lume initialized.");
    } catch (const std::exception& e) {
        BREVALT_LOG_ERROR(std::string("Stat Lume initialization failed: ") + e.what());
    }
}

void BrevaltTrackingManager::InitializeTrackingSDKs() {
    BREVALT_LOG_INFO("Initializing Tracking SDKs...");
    std::string failure;
    try {
        // The results of the three steps are not looked at in this pass: a step that returns false
        // still lets the next ones run and OnInitialized follow. The catch blocks see only what
        // escapes, such as an exception from an OnFinished listener or one not derived from
        // std::exception.
        InitializeMediationSDK();
        BREVALT_LOG_INFO("Tracking SDKs initialized successfully.");
        InitializeSocialSDK();
        engine::Log::Info("Frendia SDK initialized successfully.");
        InitializeAttributionSDK();
        engine::Log::Info("Tractiv SDK initialized successfully.");
        OnInitialized();
        return;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    BREVALT_LOG_ERROR("SDK initialization failed: " + failure);
    StartCoroutine(RetryInitialization());
}

bool BrevaltTrackingManager::InitializeMediationSDK() {
    if (mediationInitialized) {
        BREVALT_LOG_INFO("Adverra SDK already initialized.");
        return true;
    }
    if (!mediationManager) {
        BREVALT_LOG_ERROR("Adverra SDK not found. Initialization skipped.");
        return false;
    }
    try {
        BREVALT_LOG_INFO("Initializing Adverra SDK...");
        mediationManager->Initialize(isPrivacyAccepted);
        // Set only once Initialize has returned, so a throwing call leaves it false and a retry
        // tries again.
        mediationInitialized = true;
        BREVALT_LOG_INFO("Adverra SDK initialized successfully.");
        return true;
    } catch (const std::exception& e) {
        BREVALT_LOG_ERROR(std::string("Adverra SDK initialization failed: ") + e.what());
        return false;
    }
}

bool BrevaltTrackingManager::InitializeSocialSDK() {
    if (socialInitialized)
        return true;
    BREVALT_LOG_INFO("Initializing Frendia SDK...");
    try {
        // An unassigned component counts as done, unlike a missing mediation manager, so its
        // absence does not hold up the retries. Attribution follows the same rule.
        if (socialSDKInitializer)
            socialSDKInitializer->Initialize(isPrivacyAccepted);
        socialInitialized = true;
        BREVALT_LOG_INFO("Frendia SDK initialized successfully.");
        return true;
    } catch (const std::exception& e) {
        BREVALT_LOG_ERROR(std::string("Frendia SDK initialization failed: ") + e.what());
        return false;
    }
}

bool BrevaltTrackingManager::InitializeAttributionSDK() {
    if (attributionInitialized)
        return true;
    BREVALT_LOG_INFO("Initializing Tractiv SDK...");
    try {
        if (attributionInitializer)
            attributionInitializer->Initialize();
        attributionInitialized = true;
        BREVALT_LOG_INFO("Tractiv SDK initialized successfully.");
        return true;
    } catch (const std::exception& e) {
        BREVALT_LOG_ERROR(std::string("Tractiv SDK initialization failed: ") + e.what());
        return false;
    }
}

bool BrevaltTrackingManager::CheckAndInitializeSDKs() {
    // Each result goes into its own variable so that all three steps run. Chaining the calls with
    // && would skip social and attribution whenever mediation fails.
    const bool mediation = InitializeMediationSDK();
    const bool social = InitializeSocialSDK();
    const bool attribution = InitializeAttributionSDK();
    return mediation && social && attribution;
}

void BrevaltTrackingManager::OnInitialized() {
    // Set before the listeners run, so it stays true even if one of them throws. With all steps
    // done, such a throw leads to a retry that finds nothing left to start and raises OnFinished
    // again.
    isInitialized = true;
    BREVALT_LOG_INFO("SDKs initialized successfully.");
    if (!OnFinished.Empty())
        OnFinished.Invoke();
}

// Makes one attempt per routine; retryCount carries the number over to the next. The waits are 2,
// 4, 8 and so on up to 1024 seconds, 2046 in all for ten attempts.
engine::Routine BrevaltTrackingManager::RetryInitialization() {
    if (retryCount >= MAX_RETRIES) {
        BREVALT_LOG_ERROR("Maximum retry attempts reached. Initialization failed.");
        co_return;
    }
    ++retryCount;
    co_await engine::WaitForSeconds(std::pow(2.0f, static_cast<float>(retryCount)));
    BREVALT_LOG_INFO("Retrying SDK initialization... Attempt " + std::to_string(retryCount) + "/" +
                     std::to_string(MAX_RETRIES));
    // The second test lets the last attempt finish regardless of its result: after a failed ninth,
    // 9 > 9 is false and another routine starts, while at the tenth 10 > 9 ends the start-up.
    if (CheckAndInitializeSDKs() || retryCount > MAX_RETRIES - 1) {
        OnInitialized();
        co_return;
    }
    StartCoroutine(RetryInitialization());
}

}  // namespace Brevalt::SDK
