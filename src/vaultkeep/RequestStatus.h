#pragma once

#include <cstdint>

#include "vaultkeep/ImportResult.h"

namespace vaultkeep {

// Where the last timed request of the store stands. Every timed routine sets Pending as it
// starts and only a timed import replaces it, with its ImportFile code, so a timed save,
// export or load leaves Pending behind. Loaded is also the value before any timed request.
enum class RequestStatus : int32_t {
    Pending = -1,
    Loaded = 0,
    NoFile = 1,
    FileDamaged = 2,
    NoBackup = 3,
    BackupDamaged = 4,
};

// The status a timed import leaves: its code, unchanged.
constexpr RequestStatus RequestStatusOf(ImportResult result) {
    switch (result) {
        case ImportResult::Loaded:
            return RequestStatus::Loaded;
        case ImportResult::NoFile:
            return RequestStatus::NoFile;
        case ImportResult::FileDamaged:
            return RequestStatus::FileDamaged;
        case ImportResult::NoBackup:
            return RequestStatus::NoBackup;
        case ImportResult::BackupDamaged:
            return RequestStatus::BackupDamaged;
        case ImportResult::StoreDamaged:
            break;
    }
    // ImportFile never gives the tool's own StoreDamaged; keep its number all the same.
    return static_cast<RequestStatus>(result);
}

}  // namespace vaultkeep
