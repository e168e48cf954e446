#include "sdk/tracking/AppListFetcher.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "services/android/AndroidBridge.h"

namespace Brevalt::SDK {

void AppListFetcher::Start() {
    // The host engine logs a failing start-up call and carries on; so does this one.
    try {
        GetInstalledApps();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("AppListFetcher: ") + e.what());
    }
}

void AppListFetcher::GetInstalledApps() {
    engine::Log::Info("[AppListFetcher] Getting installed apps...");
    const auto packages = services::AndroidBridge::Current().GetInstalledPackages(0);
    for (const auto& packageName : packages)
        engine::Log::Info("[AppListFetcher] Installed Package: " + packageName);
}

}  // namespace Brevalt::SDK
