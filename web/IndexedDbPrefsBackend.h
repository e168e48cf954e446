#pragma once

#include "engine/PrefsBackend.h"

namespace web {

// The preference store of the page, kept in IndexedDB itself: one record per preference in an
// object store, each flush one readwrite transaction (all of it or none, as the desktop's
// SQLite transaction). The page reads every record before the game starts
// (indexeddb-prefs.js); a commit updates that copy at once and its transaction becomes durable
// when IndexedDB completes it (mintpress.idbPrefs.whenDurable()).
class IndexedDbPrefsBackend : public engine::PrefsBackend {
  public:
    std::map<std::u16string, engine::PrefValue> LoadAll() override;
    void Commit(bool deleteAllFirst, const std::vector<engine::PrefChange>& changes) override;
};

}  // namespace web
