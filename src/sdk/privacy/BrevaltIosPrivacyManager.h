#pragma once

#include "engine/Component.h"

namespace Brevalt::SDK {

// The iOS counterpart of the consent manager. The Android build has no iOS privacy flow,
// so the component only holds its place in the scene.
class BrevaltIosPrivacyManager : public engine::Component {};

}  // namespace Brevalt::SDK
