#pragma once

#include <string>

#include "engine/Component.h"
#include "services/attribution/AttributionService.h"

namespace services {
struct ImpressionData;
}

namespace Brevalt::SDK {

// Starts the attribution service with the app's token when the start-up asks it to, and
// from then on reports the revenue of every ad impression to it (for the rest of the
// run, also after this component's scene is gone). Without a token nothing starts and
// no revenue is reported.
class BrevaltSDKAttributionInitializer : public engine::Component {
  public:
    std::string appToken;
    std::string socialAppId;
    services::AttributionEnvironment environment = services::AttributionEnvironment::Sandbox;
    services::AttributionLogLevel logLevel = services::AttributionLogLevel::Info;

    void Initialize();

  private:
    static void ImpressionDataReadyEvent(const services::ImpressionData& impressionData);
};

}  // namespace Brevalt::SDK
