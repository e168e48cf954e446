#pragma once

#include "app/Platform.h"

namespace app {

// The desktop's storage: the preferences in an SQLite file in the data folder, the folder
// held by the system's file lock.
Platform DesktopPlatform();

}  // namespace app
