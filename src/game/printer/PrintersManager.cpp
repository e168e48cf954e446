/*
 * Keeps a row of printer slots, the saved count of active ones and the camera view that fits this
 * count. `Awake` restores the count and switches the slots to match; adding and merging then
 * change slots first, save the count and update the view next, and raise their event last, so
 * listeners find the new state in place. Denominations are read and written through `GetVal` and
 * `SetVal`, which clamp them to 0..`fullValue`, while each printer stores its own value.
 */
#include "game/printer/PrintersManager.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/WiringCheck.h"
#include "game/GameEvents.h"
#include "game/printer/PrinterManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

namespace {

constexpr int32_t FIRST_SHARED_VIEW = 5;
constexpr int32_t PRINTERS_PER_SHARED_VIEW = 5;

// Which slots a merge repacks and the pooled denominations they hold.
struct MergePlan {
    std::vector<int> slots;  // ascending
    int32_t pool = 0;
};

// Only reads the row, so the whole pool is known before any slot is rewritten. Full printers stay
// out of it: with a full value of 10, active slots holding 7, 10, 6 and 5 give slots 0, 2 and 3
// and a pool of 18.
template <class IsActiveFn, class ValueFn>
MergePlan PlanMerge(int slotCount, int32_t fullValue, IsActiveFn isActive, ValueFn valueOf) {
    MergePlan plan;
    for (int i = 0; i < slotCount; ++i) {
        if (!isActive(i))
            continue;
        const int32_t v = valueOf(i);
        if (v >= fullValue)
            continue;
        plan.slots.push_back(i);
        plan.pool += v;
    }
    return plan;
}

}  // namespace

void PrintersManager::Awake() {
    // Every view is checked, so that each missing one is named.
    const int views = std::max(CAMERA_COUNT, static_cast<int32_t>(cams.size()));
    for (int k = 0; k < views; ++k)
        camsWired = engine::RequireWired(k < static_cast<int>(cams.size()) && cams[k],
                                         "PrintersManager", "cams[" + std::to_string(k) + "]") &&
                    camsWired;
    printersCount = Vaultkeep::GetInt(PRINTERS_KEY, printersCount);
    if (printersCount <= 0)
        printersCount = 1;
    // The cap comes after the floor of 1, so a row without slots ends with a count of 0, for which
    // no camera is chosen.
    if (printersCount > SlotCount())
        printersCount = SlotCount();
    for (int i = 0; i < SlotCount(); ++i)
        if (printers[i])
            printers[i]->SetActive(i < printersCount);
    UpdateCamerasByCount();
}

PrinterManager* PrintersManager::PrinterAt(int index) const {
    if (index < 0 || index >= SlotCount() || !printers[index])
        return nullptr;
    return printers[index]->GetComponent<PrinterManager>();
}

bool PrintersManager::IsActive(int index) const {
    return index >= 0 && index < SlotCount() && printers[index] && printers[index]->activeSelf();
}

int32_t PrintersManager::GetVal(int index) const {
    const PrinterManager* printer = PrinterAt(index);
    // A stored value above `fullValue` reads as full, so a merge leaves that printer alone; a slot
    // without a printer reads as 0.
    return printer ? std::clamp(printer->value, 0, fullValue) : 0;
}

void PrintersManager::SetVal(int index, int32_t targetValue) {
    PrinterManager* printer = PrinterAt(index);
    if (!printer)
        return;
    const int32_t target = std::clamp(targetValue, 0, fullValue);
    if (std::clamp(printer->value, 0, fullValue) < target)
        printer->ChangeValue(target);
    else
        printer->ResetPrinter(target);
}

void PrintersManager::ClosePrinter(int index) {
    // The value goes back to 1 and is saved, so a slot opened again later starts from the lowest
    // denomination rather than its old one.
    if (PrinterManager* printer = PrinterAt(index))
        printer->ResetPrinter(1);
    if (index >= 0 && index < SlotCount() && printers[index])
        printers[index]->SetActive(false);
}

int32_t PrintersManager::CountActivePrinters() const {
    int32_t count = 0;
    for (int i = 0; i < SlotCount(); ++i)
        if (IsActive(i))
            ++count;
    return count;
}

// Takes the count from the slots that are really active. If none is left, slot 0 is opened with at
// least 1, which happens when the only active printer held 0 and the merge closed it.
void PrintersManager::EnsureAtLeastOneActivePrinter() {
    const int32_t active = CountActivePrinters();
    if (active > 0) {
        printersCount = active;
        return;
    }
    if (SlotCount() == 0 || !printers[0])
        return;
    printers[0]->SetActive(true);
    SetVal(0, std::max(GetVal(0), 1));
    printersCount = 1;
    // A slot switched back on has to print again.
    if (PrinterManager* printer = PrinterAt(0))
        printer->StartWorking();
}

int32_t PrintersManager::AddLimit() const {
    return std::min(SlotCount(), MAX_PRINTERS);
}

void PrintersManager::AddPrinter() {
    const int32_t c = printersCount;
    if (c >= AddLimit())
        return;
    printersCount = c + 1;
    if (c < SlotCount() && printers[c]) {
        printers[c]->SetActive(true);
        // Switching a slot off clears its print loop, and `Awake` does not run a second time, so a
        // reopened slot needs this call. On a slot whose loop already runs it does nothing.
        if (PrinterManager* printer = PrinterAt(c))
            printer->StartWorking();
    }
    SaveCountAndUpdateCamera();
    if (gameEvents)
        gameEvents->printerAdded.Invoke(
            {c, printersCount, c < SlotCount() ? printers[c] : nullptr});
}

// What MergePrinter would do, worked out without doing it. The repacked slots (active, short
// of full) take their pooled value in order, full ones first, and the rest close: one such
// slot changes only if it holds nothing (it closes, or is the last and gets a 1), and two
// or more always change (the first is filled, or one of them closes).
bool PrintersManager::CanMerge() const {
    int repacked = 0;
    int32_t pool = 0;
    for (int i = 0; i < SlotCount(); ++i) {
        if (!IsActive(i))
            continue;
        const int32_t v = GetVal(i);
        if (v >= fullValue)
            continue;
        if (++repacked >= 2)
            return true;  // the rest of the row cannot change the answer
        pool += v;
    }
    return repacked == 1 && pool == 0;
}

// Deals the pool out from the lowest planned slot upwards. A pool of 18 over three slots with a
// full value of 10 gives 10, then 8, and closes the third; the total is unchanged.
void PrintersManager::MergePrinter() {
    const MergePlan plan = PlanMerge(
        SlotCount(), fullValue, [this](int i) { return IsActive(i); },
        [this](int i) { return GetVal(i); });
    const int32_t before = printersCount;
    // Taken before any slot is touched, since the event compares the row before and after the
    // merge.
    std::vector<bool> wasActive(SlotCount());
    for (int i = 0; i < SlotCount(); ++i)
        wasActive[i] = IsActive(i);
    int32_t pool = plan.pool;
    for (int slot : plan.slots) {
        if (pool >= 1) {
            const int32_t share = std::min(pool, fullValue);
            SetVal(slot, share);
            pool -= share;
        } else {
            ClosePrinter(slot);
        }
    }
    EnsureAtLeastOneActivePrinter();
    SaveCountAndUpdateCamera();
    if (gameEvents)
        AnnounceMerge(before, wasActive);
}

void PrintersManager::AnnounceMerge(int32_t before, const std::vector<bool>& wasActive) const {
    Merged merge{before, printersCount, {}, {}};
    for (int i = 0; i < SlotCount(); ++i) {
        if (!printers[i])
            continue;
        const engine::Vector3 at = printers[i]->transform()->position();
        // A slot that was closed and reopened within the same merge counts as kept. One that was
        // inactive before appears in neither list.
        if (wasActive[i] && !IsActive(i))
            merge.closed.push_back(at);
        else if (wasActive[i])
            merge.kept.push_back(at);
    }
    gameEvents->merged.Invoke(merge);
}

void PrintersManager::SaveCountAndUpdateCamera() {
    Vaultkeep::SetInt(PRINTERS_KEY, printersCount);
    Vaultkeep::Save();
    UpdateCamerasByCount();
}

// Counts 1 to 5 each have their own view, 0 to 4. After that five counts share one: 6 to 10 give
// 5, 11 gives 5 + 5 / 5 = 6, and 46 gives 5 + 40 / 5 = 13, the last view, which larger counts
// keep.
int PrintersManager::CameraIndexFor(int32_t count) {
    if (count <= 0)
        return -1;
    if (count < FIRST_SHARED_VIEW + 1)
        return count - 1;
    const int index =
        FIRST_SHARED_VIEW + (count - FIRST_SHARED_VIEW - 1) / PRINTERS_PER_SHARED_VIEW;
    return std::min(index, CAMERA_COUNT - 1);
}

void PrintersManager::UpdateCamerasByCount() {
    if (!camsWired)
        return;  // reported when the row woke
    // All views go off before one goes on, so at most one stays active whichever was showing
    // before.
    for (auto* cam : cams)
        cam->SetActive(false);
    const int index = CameraIndexFor(printersCount);
    if (index >= 0)
        cams[index]->SetActive(true);
}

}  // namespace game
