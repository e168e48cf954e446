#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "vaultkeep/KeyEx.h"

namespace vaultkeep {

// The store's component, with no state of its own, so that the store's timed routines have
// an object to run on: start them on instance().
class VaultkeepComponent : public engine::Component {
  public:
    // The one set, while its object lives; else a new object in the current world's scene.
    // Null when there is no world.
    static VaultkeepComponent* instance();
    static void SetInstance(VaultkeepComponent* component);

    // Each sets Vaultkeep::requestStatus to Pending at once, waits for the end of this frame
    // and of the next, then runs its Vaultkeep operation; a timed import then sets
    // requestStatus to its code.
    static engine::Routine WaitForForceLoadPrefs();
    static engine::Routine WaitForSave();
    static engine::Routine WaitForSave(std::vector<std::string> keysToExport);
    static engine::Routine WaitForExportFile(std::string fileName,
                                             std::vector<std::string> keysToExport,
                                             bool makeBackup);
    static engine::Routine WaitForExportFile(std::string fileName,
                                             std::vector<std::string> keysToExport,
                                             std::vector<KeyEx> types, bool makeBackup);
    static engine::Routine WaitForImportFile(std::string fileName, bool checkForBackup);

    ~VaultkeepComponent() override;
    void OnDestroy() override;

  private:
    static VaultkeepComponent* instancex;
};

}  // namespace vaultkeep
