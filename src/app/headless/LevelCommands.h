#pragma once

namespace app {

class ScriptParts;

// The level timer in the state line ("level") and the analytics service's remote
// configuration controls (`remote-config KEY VALUE`, `remote-config ready`,
// `remote-config update`).
void RegisterLevelCommands(ScriptParts& parts);

}  // namespace app
