#pragma once

namespace app {

class ScriptParts;

// `tap [X Y]` and the state fields of the printer economy and the loading screen: money,
// moneyText, income, isDouble, printersCount, printers, camera, buttons, vibration,
// loading. The five upgrade buttons and `vibration` are pressed through `press`.
void RegisterEconomyCommands(ScriptParts& parts);

}  // namespace app
