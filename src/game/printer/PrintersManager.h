#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "game/EconomyTuning.h"

namespace engine {
class GameObject;
}

namespace game {

class GameEvents;
class PrinterManager;

// The row of printer slots. The active slots are always the first `printersCount`, saved
// under "Printers"; adding activates the next one (at most min(slots, 50)), merging pools
// the denominations of every printer below the top one (`fullValue`, 10 as shipped) and
// repacks them `fullValue` per printer into the lowest of those slots, closing the rest. The view
// camera follows the count. Missing slots (null entries) and slots without a printer are skipped;
// a row woken without all fourteen views names the missing ones and never switches a view.
class PrintersManager : public engine::Component {
  public:
    static constexpr const char* PRINTERS_KEY = "Printers";
    static constexpr int32_t MAX_PRINTERS = 50;
    static constexpr int32_t CAMERA_COUNT = 14;

    std::vector<engine::GameObject*> printers;
    int32_t printersCount = 1;
    // Fourteen views: index 0 for one printer up to 13 for 46 or more.
    std::vector<engine::GameObject*> cams;
    int32_t fullValue = EconomyTuning::Shipped().maxDenomination;
    // Hears of every printer added and every merge; optional.
    GameEvents* gameEvents = nullptr;

    bool IsActive(int index) const;
    int32_t GetVal(int index) const;
    void SetVal(int index, int32_t targetValue);
    void ClosePrinter(int index);
    int32_t CountActivePrinters() const;
    void EnsureAtLeastOneActivePrinter();
    // Another printer can still be added.
    bool CheckPrinterCount() const { return printersCount < AddLimit(); }
    int32_t AddLimit() const;
    int32_t SlotCount() const { return static_cast<int32_t>(printers.size()); }
    void AddPrinter();
    bool CanMerge() const;
    void MergePrinter();
    void UpdateCamerasByCount();
    // -1 when no camera fits (no printer).
    static int CameraIndexFor(int32_t count);
    PrinterManager* PrinterAt(int index) const;

    void Awake() override;

  private:
    void SaveCountAndUpdateCamera();
    void AnnounceMerge(int32_t before, const std::vector<bool>& wasActive) const;

    // Cleared when the row wakes without its fourteen views.
    bool camsWired = true;
};

}  // namespace game
