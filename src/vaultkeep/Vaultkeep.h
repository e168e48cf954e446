#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PlatformPrefs.h"
#include "vaultkeep/ImportResult.h"
#include "vaultkeep/KeyEx.h"
#include "vaultkeep/RequestStatus.h"
#include "vaultkeep/StoredImageReport.h"
#include "vaultkeep/ValueTypes.h"
#include "vaultkeep/VaultkeepConfig.h"

namespace vaultkeep {

// The save store: typed values under string keys, kept as text rows in one in-memory key
// bank that the whole process shares. Each value row carries the MD5 of its text in a check
// row, so a value edited outside the program reads as corrupt ("<Hack_Error>: ..." in the
// log, the type's empty value to the caller) instead of being trusted.
//
// The first get, set or key test loads the stored image from PlatformPrefs; setters and
// deletions change only the bank until Save(), which writes the whole bank as one scrambled,
// digested text and flushes it in one commit. Nothing here throws on ordinary input.
// Main thread only. Configure() must run before the first access.
//
// Everything here is static; the timed WaitFor... routines run on the store's component
// (VaultkeepComponent.h).
class Vaultkeep {
  public:
    Vaultkeep() = delete;

    static constexpr std::string_view BACKUP_EXTENSION = "bak";

    // Where the last timed request stands; only the timed routines of VaultkeepComponent
    // change it.
    static RequestStatus requestStatus;

    // Sets the scramble keys and starts over as a fresh process would: an empty bank that
    // loads the stored image at its first access.
    static void Configure(const VaultkeepConfig& config);

    static void SetInt(std::string_view keyname, int32_t content);
    static void SetString(std::string_view keyname, std::string_view content);
    static void SetFloat(std::string_view keyname, float content);
    static void SetBool(std::string_view keyname, bool content);
    static void SetDateTime(std::string_view keyname, DateTime content);
    static void SetVector2(std::string_view keyname, Vector2 content);
    static void SetVector3(std::string_view keyname, Vector3 content);
    static void SetVector4(std::string_view keyname, Vector4 content);
    static void SetColor(std::string_view keyname, Color content);
    static void SetIntArray(std::string_view keyname, const std::vector<int32_t>& content);
    static void SetStringArray(std::string_view keyname, const std::vector<std::string>& content);
    static void SetFloatArray(std::string_view keyname, const std::vector<float>& content);
    static void SetBoolArray(std::string_view keyname, const std::vector<bool>& content);
    static void SetDateTimeArray(std::string_view keyname, const std::vector<DateTime>& content);
    static void SetVector2Array(std::string_view keyname, const std::vector<Vector2>& content);
    static void SetVector3Array(std::string_view keyname, const std::vector<Vector3>& content);
    static void SetVector4Array(std::string_view keyname, const std::vector<Vector4>& content);
    static void SetColorArray(std::string_view keyname, const std::vector<Color>& content);
    static void SetIntArray2D(std::string_view keyname, const Array2D<int32_t>& content);
    static void SetStringArray2D(std::string_view keyname, const Array2D<std::string>& content);
    static void SetFloatArray2D(std::string_view keyname, const Array2D<float>& content);
    static void SetBoolArray2D(std::string_view keyname, const Array2D<bool>& content);

    // Without a default an absent key gives 0, "", false, 01/01/0001 00:00:00, zero
    // vectors, opaque black, empty arrays (three (0,0,0,0) colours for GetColorArray) or a
    // 0 x 0 table.
    static int32_t GetInt(std::string_view keyname);
    static int32_t GetInt(std::string_view keyname, int32_t defaultValue);
    static std::string GetString(std::string_view keyname);
    static std::string GetString(std::string_view keyname, std::string_view defaultValue);
    static float GetFloat(std::string_view keyname);
    static float GetFloat(std::string_view keyname, float defaultValue);
    static bool GetBool(std::string_view keyname);
    static bool GetBool(std::string_view keyname, bool defaultValue);
    static DateTime GetDateTime(std::string_view keyname);
    static DateTime GetDateTime(std::string_view keyname, DateTime defaultValue);
    static Vector2 GetVector2(std::string_view keyname);
    static Vector2 GetVector2(std::string_view keyname, Vector2 defaultValue);
    static Vector3 GetVector3(std::string_view keyname);
    static Vector3 GetVector3(std::string_view keyname, Vector3 defaultValue);
    static Vector4 GetVector4(std::string_view keyname);
    static Vector4 GetVector4(std::string_view keyname, Vector4 defaultValue);
    static Color GetColor(std::string_view keyname);
    static Color GetColor(std::string_view keyname, Color defaultValue);
    static std::vector<int32_t> GetIntArray(std::string_view keyname);
    static std::vector<int32_t> GetIntArray(std::string_view keyname,
                                            const std::vector<int32_t>& defaultValue);
    static std::vector<std::string> GetStringArray(std::string_view keyname);
    static std::vector<std::string> GetStringArray(std::string_view keyname,
                                                   const std::vector<std::string>& defaultValue);
    static std::vector<float> GetFloatArray(std::string_view keyname);
    static std::vector<float> GetFloatArray(std::string_view keyname,
                                            const std::vector<float>& defaultValue);
    static std::vector<bool> GetBoolArray(std::string_view keyname);
    static std::vector<bool> GetBoolArray(std::string_view keyname,
                                          const std::vector<bool>& defaultValue);
    static std::vector<DateTime> GetDateTimeArray(std::string_view keyname);
    static std::vector<DateTime> GetDateTimeArray(std::string_view keyname,
                                                  const std::vector<DateTime>& defaultValue);
    static std::vector<Vector2> GetVector2Array(std::string_view keyname);
    static std::vector<Vector2> GetVector2Array(std::string_view keyname,
                                                const std::vector<Vector2>& defaultValue);
    static std::vector<Vector3> GetVector3Array(std::string_view keyname);
    static std::vector<Vector3> GetVector3Array(std::string_view keyname,
                                                const std::vector<Vector3>& defaultValue);
    static std::vector<Vector4> GetVector4Array(std::string_view keyname);
    static std::vector<Vector4> GetVector4Array(std::string_view keyname,
                                                const std::vector<Vector4>& defaultValue);
    static std::vector<Color> GetColorArray(std::string_view keyname);
    static std::vector<Color> GetColorArray(std::string_view keyname,
                                            const std::vector<Color>& defaultValue);
    static Array2D<int32_t> GetIntArray2D(std::string_view keyname);
    static Array2D<int32_t> GetIntArray2D(std::string_view keyname,
                                          const Array2D<int32_t>& defaultValue);
    static Array2D<std::string> GetStringArray2D(std::string_view keyname);
    static Array2D<std::string> GetStringArray2D(std::string_view keyname,
                                                 const Array2D<std::string>& defaultValue);
    static Array2D<float> GetFloatArray2D(std::string_view keyname);
    static Array2D<float> GetFloatArray2D(std::string_view keyname,
                                          const Array2D<float>& defaultValue);
    static Array2D<bool> GetBoolArray2D(std::string_view keyname);
    static Array2D<bool> GetBoolArray2D(std::string_view keyname,
                                        const Array2D<bool>& defaultValue);

    // A value of any kind / of one kind exists under the key.
    static bool HasKey(std::string_view key);
    static bool HasKey(std::string_view key, KeyEx kType);
    static void DeleteKey(std::string_view key);
    static void DeleteKey(std::string_view key, KeyEx type);

    // The whole bank, or only the listed keys, into the preference store, then a flush.
    // A save that comes before the first load loads first, so it never drops the image.
    static void Save();
    static void Save(const std::vector<std::string>& keysToExport);

    // Holds back the flush of every save made while it lives and flushes once when the
    // outermost one ends: a change that takes several saves (a purchase pays, then stores
    // its upgrade and its new price) reaches the device whole or not at all.
    class SaveBatch {
      public:
        SaveBatch();
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;
    };
    // Loads the stored image now; on a loaded bank its rows overwrite the bank's.
    static void ForceLoadPrefs();

    // Save files live under "<persistent data folder>/Saves/"; names are relative to it,
    // may hold sub-folders, and their last component is lower-cased. A name that resolves
    // outside the folder is refused (error in the log, nothing read or written).
    static void ExportFile(std::string_view fileName, const std::vector<std::string>& keysToExport,
                           bool makeBackup);
    static void ExportFile(std::string_view fileName, const std::vector<std::string>& keysToExport,
                           const std::vector<KeyEx>& types, bool makeBackup);
    // Loaded (the file, or else its backup), NoFile, FileDamaged, NoBackup (no good file
    // and no backup) or BackupDamaged (no good file and the backup fails too).
    static ImportResult ImportFile(std::string_view fileName, bool checkForBackup);
    static bool DoLocalFileExist(std::string_view fileName, bool checkForBackupToo);
    static bool CloneSaveFile(std::string_view fileNameOrigin, std::string_view fileNameTarget);
    // Refuses (false) to move onto a file that already exists.
    static bool RenameSaveFile(std::string_view sourceFile, std::string_view newName);
    static void DeleteSaveFile(std::string_view fileName);
    static std::string PathFileToLowerCase(std::string_view path);

    // Empty the bank only; the stored image stays and is not loaded again.
    static void CleanBank();
    static void CleanBankExcludingKeys(const std::vector<std::string>& keysToExclude);
    // Every preference record (the store's and any other), then the bank; flushed.
    static void DeleteAll();
    // The store's own preference records, then the bank; flushed.
    static void DeleteAllVaultkeepKeys();

    static void ShowKeyBankContent();
    static std::vector<std::string> GetKeyBankKeyNames();

    // Checks the stored image without loading it or changing anything.
    static StoredImageReport InspectStoredImage();
    // The same for an image held in preference records other than the store's (records
    // kept from a damaged image, with what can be salvaged from it), and for a save file
    // (not stored: no such file).
    static StoredImageReport InspectImageRecords(
        const std::vector<engine::PrefsStore::Record>& records);
    static StoredImageReport InspectSaveFile(std::string_view fileName);
};

}  // namespace vaultkeep
