#pragma once

namespace app {

class ScriptParts;

// The simulated device's reachability (`network on|off`), the social service covering
// the game (`social hide|show`) and the watchdog's panel in the state line.
void RegisterStartupCommands(ScriptParts& parts);

}  // namespace app
