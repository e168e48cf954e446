/*
 * Logs both start-up outcomes at info level, adding the error's name and the service's message on
 * failure; nothing else is stored or triggered here.
 */
#include "sdk/mediation/AdQualityCallback.h"

#include "engine/Log.h"

namespace Brevalt::SDK {

void AdQualityCallback::AdQualitySdkInitSuccess() {
    engine::Log::Info("kestro: adQualitySdkInitSuccess");
}

void AdQualityCallback::AdQualitySdkInitFailed(services::AdQualityInitError error,
                                               const std::string& message) {
    engine::Log::Info(std::string("kestro: adQualitySdkInitFailed ") +
                      services::AdQualityInitErrorName(error) + " message: " + message);
}

}  // namespace Brevalt::SDK
