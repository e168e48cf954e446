/*
 * Carries the key bank to and from the preference store, and out to save files. Loading reads the
 * image, decodes it and fills the bank, with StoreState::firstRegLoad telling a first load, which
 * replaces the bank, from a later one, which merges. Saving goes through SaveInfo, which picks the
 * rows, scrambles them and writes them, and then through Flush, which commits or waits for the
 * outermost SaveBatch to end. Records of a damaged image are noted or kept before any step that
 * removes or overwrites them.
 */
#include "vaultkeep/VaultkeepPersistence_internal.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/Text.h"
#include "vaultkeep/DamagedImages_internal.h"
#include "vaultkeep/SaveFolder_internal.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep {

namespace detail {

namespace {

constexpr std::string_view REGISTRY_MODIFIED = "Registry was modified!";

void FillBank(std::vector<std::string>&& strings) {
    StoreState& state = State();
    // Strings alternate name, text; the division drops an unpaired last one.
    const size_t pairs = strings.size() / 2;
    if (!state.firstRegLoad) {
        std::vector<KeyBank::Row> rows(pairs);
        for (size_t k = 0; k < pairs; ++k)
            rows[k] = {std::move(strings[2 * k]), std::move(strings[2 * k + 1])};
        // Rounds up to the next hundred above the string count, of which there are two to a row:
        // 250 strings give 300, 200 also give 300, and none give 100.
        const auto capacity = static_cast<int32_t>(strings.size() / 100 * 100 + 100);
        state.keyBank.Replace(std::move(rows), capacity);
    } else {
        for (size_t k = 0; k < pairs; ++k)
            state.keyBank.Set(strings[2 * k], strings[2 * k + 1]);
    }
    // Set whatever the text's source, so once any text has filled the bank, LoadHook no longer
    // reads the preference store by itself.
    state.firstRegLoad = true;
}

}  // namespace

bool DataToBank(std::string_view bankText) {
    std::vector<std::string> strings;
    // A non-null result is a failure, caught here before the bank is touched.
    if (DecodeBankText(bankText, strings))
        return false;
    FillBank(std::move(strings));
    return true;
}

void LoadBankKeys() {
    const ScrambleKeys* keys = Keys();
    if (!keys)
        return;
    engine::PrefsStore& prefs = engine::PlatformPrefs::Store();
    // Stale chunks are removed only once the records of an image that fails are noted.
    PrefsImageRead read = ReadPrefsImage(prefs, *keys, false);
    for (auto& problem : read.problems)
        if (problem.reported)
            ThrowCorruptFileWarning(REGISTRY_MODIFIED, 0);
    // An empty store is a finished load: marking it spares later accesses another read, and any
    // note of a damaged image no longer applies.
    if (!read.stored) {
        ForgetDamagedImage();
        if (read.countChecked)
            RemoveStaleChunks(prefs, *keys, read.count);
        State().firstRegLoad = true;
        return;
    }
    const bool loaded = read.joined && DataToBank(read.bankText);
    if (loaded)
        ForgetDamagedImage();
    else
        NoteDamagedImage(ImageRecords(prefs, *keys, read.count));
    // Which chunks are stale follows from the count, so an unchecked count must not decide what is
    // removed.
    if (read.countChecked)
        RemoveStaleChunks(prefs, *keys, read.count);
    // A text that joined but did not decode is not among read.problems, so its warning is given
    // here.
    if (read.joined && !loaded)
        ThrowCorruptFileWarning(REGISTRY_MODIFIED, 0);
}

void LoadHook() {
    if (!State().firstRegLoad)
        LoadBankKeys();
}

// ---- writing

namespace {

// Counts the nested batches now open; flushHeld remembers that at least one flush was asked for
// meanwhile.
int openSaveBatches = 0;
bool flushHeld = false;

bool WriteSaveFile(const std::string& path, std::string_view bytes) {
    std::string error;
    if (WriteFileAtomically(path, bytes, error))
        return true;
    engine::Log::Error("<Vaultkeep Error>: " + error);
    return false;
}

}  // namespace

void Flush() {
    if (openSaveBatches > 0) {
        flushHeld = true;
        return;
    }
    // Also called from the SaveBatch destructor, where an escaping exception would end the
    // program, so a failed commit is logged instead.
    try {
        // Within a frame the platform store commits the frame's saves once, at its end.
        engine::PlatformPrefs::SaveByFrameEnd();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("<Vaultkeep Error>: the save was not written: ") + e.what());
    }
}

void SaveInfo(const KeyList& keyList, Target target, std::string_view fileName, bool makeBackup) {
    const ScrambleKeys* keys = Keys();
    if (!keys)
        return;
    // With no rows to write, a preference save deletes the image, while a file save leaves the
    // file as it is.
    if (keyList.Empty()) {
        if (target == Target::Prefs) {
            KeepDamagedImage();
            DeletePrefsImage(engine::PlatformPrefs::Store(), *keys);
            Flush();
        }
        return;
    }
    std::optional<std::string> path;
    if (target == Target::File && !(path = ResolveSaveFile(fileName)))
        return;

    const KeyBank& bank = Bank();
    if (target == Target::Prefs && !keyList.Names() && !bank.HasRepeatedNames()) {
        // The common save: every row, each with its own text, as the bank's image holds them.
        KeepDamagedImage();
        WritePrefsImage(engine::PlatformPrefs::Store(), bank.Image(), *keys);
        Flush();
        return;
    }
    // Kept between saves for its capacity; it only ever holds this save's views.
    thread_local std::vector<std::string_view> pairJsons;
    pairJsons.clear();
    std::vector<std::string> unkept;  // pairs no row keeps written; reserved, so views stay
    // The view is taken once the pair is complete. Both users reserve a slot per name first, since
    // a reallocation would move the strings and leave earlier views dangling.
    auto addPair = [&](std::string_view name, std::string_view text) {
        std::string& pair = unkept.emplace_back();
        KeyBank::AppendPairJson(pair, name, text);
        pairJsons.push_back(pair);
    };
    if (!keyList.Names()) {
        // Every row in row order; when no name is repeated that is each row's own text.
        const auto rows = static_cast<size_t>(bank.LastIndex() + 1);
        pairJsons.reserve(rows);
        if (bank.HasRepeatedNames()) {
            unkept.reserve(rows);
            // Every row of a repeated name is written with the text of the row that Find gives, so
            // the copies in the image agree.
            for (int32_t i = 0; i <= bank.LastIndex(); ++i)
                addPair(bank.At(i).name, bank.At(bank.Find(bank.At(i).name)).text);
        } else {
            for (int32_t i = 0; i <= bank.LastIndex(); ++i)
                pairJsons.push_back(bank.PairJson(i));
        }
    } else {
        pairJsons.reserve(keyList.Names()->size());
        unkept.reserve(keyList.Names()->size());
        // Listed names that are not in the bank are skipped.
        for (const std::string& name : *keyList.Names())
            if (const int32_t row = bank.Find(name); row >= 0)
                addPair(name, bank.At(row).text);
    }
    std::u16string scrambled = Scramble(BankText(pairJsons), keys->ContentKey(), END_MARKER.size());

    if (target == Target::Prefs) {
        KeepDamagedImage();
        WritePrefsImage(engine::PlatformPrefs::Store(), std::move(scrambled), *keys);
        Flush();
        return;
    }
    // The backup receives these same new bytes, not the file's former content.
    const std::string bytes = engine::ToUtf8(scrambled);
    // A backup of a file that was not written would stand in for it at the next import.
    if (WriteSaveFile(*path, bytes) && makeBackup)
        WriteSaveFile(BackupPath(*path, Vaultkeep::BACKUP_EXTENSION), bytes);
}

}  // namespace detail

using namespace detail;

// ---- saving and loading

void Vaultkeep::Save() {
    // The key list is drawn from the bank, so the load has to come first.
    LoadHook();
    SaveInfo(GenBankKeyList(), Target::Prefs, "", false);
}

// The image written holds the listed keys' rows only; the other rows stay in the bank but are not
// part of it.
void Vaultkeep::Save(const std::vector<std::string>& keysToExport) {
    SaveInfo(GenBankKeyList(keysToExport), Target::Prefs, "", false);
}

Vaultkeep::SaveBatch::SaveBatch() {
    ++openSaveBatches;
}

Vaultkeep::SaveBatch::~SaveBatch() {
    // With two nested batches, the inner end takes the count from 2 to 1 and returns; the outer
    // takes it to 0 and flushes, if any save asked for it.
    if (--openSaveBatches > 0 || !flushHeld)
        return;
    flushHeld = false;
    Flush();
}

void Vaultkeep::ForceLoadPrefs() {
    LoadBankKeys();
}

}  // namespace vaultkeep
