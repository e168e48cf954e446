/*
 * Runs the store's timed operations as coroutines on one shared component. instance() returns the
 * registered component while its object lives and otherwise creates a new one, and a component
 * that goes away clears the pointer to itself. Each timed routine first awaits the same two-frame
 * delay, which marks the request pending, and then makes one call into the store; only the import
 * records an outcome afterwards.
 */
#include "vaultkeep/VaultkeepComponent.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "vaultkeep/Vaultkeep.h"

namespace vaultkeep {

VaultkeepComponent* VaultkeepComponent::instancex = nullptr;

VaultkeepComponent* VaultkeepComponent::instance() {
    // The pointer can still be set when its game object is already marked destroyed, so the object
    // is asked as well.
    if (instancex && !instancex->gameObject()->IsDestroyed())
        return instancex;
    if (!engine::World::HasCurrent()) {
        engine::Log::Error("<Vaultkeep Error>: there is no world to run the store's routines in");
        return nullptr;
    }
    instancex = engine::GameObject::Create("Vaultkeep")->AddComponent<VaultkeepComponent>();
    return instancex;
}

void VaultkeepComponent::SetInstance(VaultkeepComponent* component) {
    instancex = component;
}

VaultkeepComponent::~VaultkeepComponent() {
    // A component that SetInstance has since replaced must not clear the pointer to its successor.
    if (instancex == this)
        instancex = nullptr;
}

void VaultkeepComponent::OnDestroy() {
    if (instancex == this)
        instancex = nullptr;
}

namespace {

engine::Routine TwoFramesLater() {
    // Set before the first wait, so the status reads Pending for the whole delay.
    Vaultkeep::requestStatus = RequestStatus::Pending;
    co_await engine::WaitForEndOfFrame{};
    co_await engine::WaitForEndOfFrame{};
}

}  // namespace

engine::Routine VaultkeepComponent::WaitForForceLoadPrefs() {
    co_await TwoFramesLater();
    Vaultkeep::ForceLoadPrefs();
}

engine::Routine VaultkeepComponent::WaitForSave() {
    co_await TwoFramesLater();
    Vaultkeep::Save();
}

// Parameters are taken by value because the coroutine outlives the call: a reference could dangle
// by the time the two frames have passed.
engine::Routine VaultkeepComponent::WaitForSave(std::vector<std::string> keysToExport) {
    co_await TwoFramesLater();
    Vaultkeep::Save(keysToExport);
}

engine::Routine VaultkeepComponent::WaitForExportFile(std::string fileName,
                                                      std::vector<std::string> keysToExport,
                                                      bool makeBackup) {
    co_await TwoFramesLater();
    Vaultkeep::ExportFile(fileName, keysToExport, makeBackup);
}

engine::Routine VaultkeepComponent::WaitForExportFile(std::string fileName,
                                                      std::vector<std::string> keysToExport,
                                                      std::vector<KeyEx> types, bool makeBackup) {
    co_await TwoFramesLater();
    Vaultkeep::ExportFile(fileName, keysToExport, types, makeBackup);
}

engine::Routine VaultkeepComponent::WaitForImportFile(std::string fileName, bool checkForBackup) {
    co_await TwoFramesLater();
    Vaultkeep::requestStatus = RequestStatusOf(Vaultkeep::ImportFile(fileName, checkForBackup));
}

}  // namespace vaultkeep
