#pragma once

#include <vector>

#include "engine/PlatformPrefs.h"
#include "vaultkeep/StoredImage_internal.h"

namespace vaultkeep::detail {

// The store's own records as they stand: the count record and the chunk records from 0 on,
// as far as the count or the first absent one reaches. Taken before a load that may fail.
std::vector<engine::PrefsStore::Record> ImageRecords(engine::PrefsStore& prefs,
                                                     const ScrambleKeys& keys, int32_t count);

// Remembers the records of an image that failed to load, until a save would replace them;
// none forgets them (a later load succeeded).
void NoteDamagedImage(std::vector<engine::PrefsStore::Record> records);
void ForgetDamagedImage();
// Before every write over the stored image: keeps the noted records as a file and says so.
void KeepDamagedImage();

}  // namespace vaultkeep::detail
