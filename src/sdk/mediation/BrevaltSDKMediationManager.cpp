/*
 * Runs the start-up of the ad services from one instance that outlives scene changes. Awake claims
 * the instance and starts the ad-quality service; a later Initialize call passes the
 * child-directed flag and the consent to the mediation service, subscribes to its result and only
 * then starts it. On success the function stored by SetAdUnitInitializer is run, so that function
 * has to be registered before the success event arrives.
 */
#include "sdk/mediation/BrevaltSDKMediationManager.h"

#include <array>
#include <cstdint>
#include <random>

#include "engine/GameObject.h"
#include "engine/PlatformPrefs.h"
#include "engine/Text.h"
#include "sdk/Logger.h"
#include "sdk/mediation/AdQualityCallback.h"
#include "services/adquality/AdQualityService.h"

namespace Brevalt::SDK {

BrevaltSDKMediationManager* BrevaltSDKMediationManager::Instance = nullptr;

namespace {

constexpr char16_t USER_ID_KEY[] = u"UserID";

// A function-local static is built on first use, so registration works whatever the order in which
// other static objects are initialised.
std::function<void()>& AdUnitInitializer() {
    static std::function<void()> initializeAds;
    return initializeAds;
}

// A random (version 4) GUID as 32 lowercase hexadecimal digits without hyphens.
std::string NewGuidHex() {
    static std::random_device source;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Each 32-bit word fills four bytes, lowest byte first, so four draws give the 16 bytes.
        const uint32_t word = source();
        for (size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // The high half of byte 6 carries the version: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 carry the variant and must be binary 10: 0x12 becomes 0x92 and
    // 0xFF becomes 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // High half first, so 0x4B is written as "4b".
        out += HEX[b >> 4];
        out += HEX[b & 0x0F];
    }
    return out;
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void BrevaltSDKMediationManager::SetAdUnitInitializer(std::function<void()> initializeAds) {
    AdUnitInitializer() = std::move(initializeAds);
}

void BrevaltSDKMediationManager::Awake() {
    if (Instance && Instance != this) {
        // A duplicate removes its whole game object and returns early, so the ad-quality service
        // is not started again.
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    InitializeAdQuality();
}

void BrevaltSDKMediationManager::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the instance still in use.
    if (Instance == this)
        Instance = nullptr;
}

void BrevaltSDKMediationManager::InitializeAdQuality() {
    services::AdQualityConfig config;
    config.initListener = std::make_shared<AdQualityCallback>();
    // Reads androidAppKey directly, since appKey is not filled until InitializeMediation.
    services::AdQualityService::Current().Initialize(androidAppKey, config);
}

void BrevaltSDKMediationManager::Initialize(bool consent) {
    BREVALT_LOG_INFO("Initializing Adverra SDK...");
    InitializeMediation(consent);
}

void BrevaltSDKMediationManager::InitializeMediation(bool consent) {
    auto& mediation = services::MediationService::Current();
    mediation.TrackNetworkState(true);
    BREVALT_LOG_INFO("Tracking network state: True");
    // The service receives lowercase text, while the log line below uses the capitalised form.
    mediation.SetMetaData("is_child_directed", isDirectedForChildren ? "true" : "false");
    BREVALT_LOG_INFO(std::string("Directed for children: ") + TrueFalse(isDirectedForChildren));
    SetConsent(consent);
    appKey = androidAppKey;
    BREVALT_LOG_INFO("Android app key: " + appKey);

    // Both listeners are connected before Init, so a result that arrives during that call is not
    // missed.
    initEvents.push_back(mediation.onInitFailed.Subscribe(
        [this](const services::MediationInitError& error) { OnInitFailed(error); }));
    initEvents.push_back(mediation.onInitSuccess.Subscribe(
        [this](const services::MediationConfiguration& config) { OnInitSuccess(config); }));
    // Only the chosen branch is evaluated: without consent GetUserID does not run, and no
    // identifier is created or stored.
    mediation.Init(appKey, consent ? std::optional<std::string>(GetUserID()) : std::nullopt);
    BREVALT_LOG_INFO("Initiating adverra SDK with appKey: " + appKey);
}

void BrevaltSDKMediationManager::SetConsent(bool consent) {
    services::MediationService::Current().SetConsent(consent);
    BREVALT_LOG_INFO(consent ? "Adverra consent set to true" : "Adverra consent set to false");
}

std::string BrevaltSDKMediationManager::GetUserID() {
    if (engine::PlatformPrefs::HasKey(USER_ID_KEY))
        return engine::ToUtf8(engine::PlatformPrefs::GetString(USER_ID_KEY));
    // Two GUIDs of 32 digits each make a 64-character id. It is stored before it is returned, so
    // later calls give the same value.
    std::string id = NewGuidHex() + NewGuidHex();
    engine::PlatformPrefs::SetString(USER_ID_KEY, engine::FromUtf8(id));
    engine::PlatformPrefs::Save();
    return id;
}

void BrevaltSDKMediationManager::OnInitSuccess(const services::MediationConfiguration&) {
    BREVALT_LOG_INFO("Adverra initialization successful");
    // An empty function tests as false, so success without a registered initializer is only
    // logged.
    if (auto& initializeAds = AdUnitInitializer())
        initializeAds();
}

void BrevaltSDKMediationManager::OnInitFailed(const services::MediationInitError& error) {
    BREVALT_LOG_ERROR("Adverra initialization failed: " + std::to_string(error.code) + " - " +
                      error.message);
}

void BrevaltSDKMediationManager::OnApplicationPause(bool paused) {
    services::MediationService::Current().SetPaused(paused);
}

}  // namespace Brevalt::SDK
