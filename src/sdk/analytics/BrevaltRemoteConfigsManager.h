#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Event.h"

namespace Brevalt::SDK {

// The single, scene-surviving door to the remote configuration that the analytics
// service downloads. Lookups are typed: a 32-bit integer, a 32-bit float, a text or a
// flag. A lookup gives false and the kind's zero value when the values have not arrived
// or the key has none, and logs an error when the value does not read as the kind asked
// for (or the kind is none of the four). OnRemoteConfigReady is raised once, in the first
// frame the values are there, unless they were there already when the scene started;
// OnRemoteConfigsUpdated every time the service reports an update.
class BrevaltRemoteConfigsManager : public engine::Component {
  public:
    static BrevaltRemoteConfigsManager* Instance;

    engine::Event<> OnRemoteConfigsUpdated;
    engine::Event<> OnRemoteConfigReady;

    // Asks the analytics service now.
    bool IsRemoteConfigsReady() const;

    bool TryGetRemoteConfigValue(const std::string& key, int32_t& result) const;
    bool TryGetRemoteConfigValue(const std::string& key, float& result) const;
    bool TryGetRemoteConfigValue(const std::string& key, std::string& result) const;
    bool TryGetRemoteConfigValue(const std::string& key, bool& result) const;
    // Any other kind is unsupported.
    template <class T>
    bool TryGetRemoteConfigValue(const std::string& key, T& result) const {
        result = T{};
        return Lookup(key, typeid(T), [](const std::string&) { return false; });
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The value text under key: none before the values arrived, for a key without one, or
    // when the service fails (logged).
    std::optional<std::string> FetchValue(const std::string& key) const;
    // A whole lookup; `convert` reads the text into the caller's result and says whether it
    // could.
    bool Lookup(const std::string& key, const std::type_info& kind,
                const std::function<bool(const std::string&)>& convert) const;
    void OnRemoteConfigsUpdatedHandler();

    bool isRemoteConfigsReady = false;
    engine::Subscription remoteConfigsUpdated;
};

}  // namespace Brevalt::SDK
