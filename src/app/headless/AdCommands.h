#pragma once

namespace app {

class ScriptParts;

// The simulated ad network's fill (`ads fill on|off`), the ads switch (`ads on|off`), the
// user's actions on the ad being shown (`ad interstitial|rewarded|banner
// reward|close|click|fail-show`), and the state line's "boost", "rewardWindow" and "ads" fields.
void RegisterAdCommands(ScriptParts& parts);

}  // namespace app
