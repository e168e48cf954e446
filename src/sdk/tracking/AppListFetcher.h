#pragma once

#include "engine/Component.h"

namespace Brevalt::SDK {

// Writes the package names of every installed app to the log when its scene starts.
// A failing platform call ends the listing; the lines already written stay.
class AppListFetcher : public engine::Component {
  public:
    void Start() override;
    void GetInstalledApps();
};

}  // namespace Brevalt::SDK
