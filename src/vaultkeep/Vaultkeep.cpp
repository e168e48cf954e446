/*
 * Keeps typed values in an in-memory bank of named rows and moves that bank to and from the
 * platform prefs or save files as scrambled text. A setter turns a value into JSON behind its key
 * name and stores it next to a check row holding its digest; a getter verifies the digest before
 * it parses. The first lookup or set loads the prefs image through LoadHook, and saving joins the
 * chosen rows into one text that is scrambled with the configured keys. Configure has to come
 * before loading or saving, because without keys both stop with a logged error. Bank, keys and
 * load flag live in one shared StoreState, and the timed routines run the same operations after
 * two frame ends.
 */
#include "vaultkeep/Vaultkeep.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/SaveFolder_internal.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/ValueLayout_internal.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep {

using namespace detail;

// TwoFramesLater sets this to -1 while a request is pending, WaitForImportFile then stores the
// import's result in it, and ResetStore puts it back to 0.
int32_t Vaultkeep::requestStatus = 0;
// A plain pointer that owns nothing; the destructor and OnDestroy clear it so that instance() does
// not follow a component that is gone.
Vaultkeep* Vaultkeep::instancex = nullptr;

namespace detail {

// The state is built on the first call, so code that runs during static initialisation can use it
// too.
StoreState& State() {
    static StoreState state;
    return state;
}

// Forgets rows and load flag but leaves the keys in place, which lets Configure set the keys first
// and reset afterwards.
void ResetStore() {
    StoreState& state = State();
    state.keyBank.Clear();
    state.firstRegLoad = false;
    Vaultkeep::requestStatus = 0;
}

}  // namespace detail

namespace {

// Part of the stored format: setters, deletion, key lists and CheckRows have to agree on it, and
// rows saved under another suffix would no longer find their digests.
constexpr std::string_view CHECK_SUFFIX = "_sys";
constexpr std::string_view REGISTRY_MODIFIED = "Registry was modified!";

// Gives the bank as it stands, without loading; callers that need the stored rows go through
// LoadHook first.
KeyBank& Bank() {
    return State().keyBank;
}

// ---- diagnostics

void ThrowCorruptFileWarning(std::string_view details, int errorType) {
    // Despite the name nothing is thrown: the warning is only logged, and just for error type 0,
    // so callers carry on and choose their own fallback.
    if (errorType == 0)
        engine::Log::Info("<Hack_Error>: " + std::string(details));
}

void ReportNotConfigured() {
    engine::Log::Error("<Vaultkeep Error>: the scramble keys are not configured");
}

// Returns null, after logging, when Configure has not been called; callers must test the result
// before using it.
const ScrambleKeys* Keys() {
    auto& keys = State().keys;
    if (!keys)
        ReportNotConfigured();
    return keys ? &*keys : nullptr;
}

// A caller's key name in the form the bank keeps it.
std::string CheckedKeyName(std::string_view keyname) {
    // An empty name is logged but not refused, so the caller goes on with the cleaned name.
    if (keyname.empty())
        engine::Log::Error("<Vaultkeep Error>: keyNames cannot be null!");
    return CleanText(keyname);
}

// Joins the kind's prefix, a '$' and the key, so one key can hold a value of each kind at once.
// The reserved room includes the check suffix, which lets CheckRowName extend a moved name without
// a new allocation.
std::string RowName(KeyEx kind, std::string_view key) {
    const std::string_view prefix = GetKeyExtension(kind);
    std::string name;
    name.reserve(prefix.size() + 1 + key.size() + CHECK_SUFFIX.size());
    name += prefix;
    name += '$';
    name += key;
    return name;
}

// Takes the name by value so that a caller that is done with it can move it in, while others keep
// their copy.
std::string CheckRowName(std::string name) {
    name += CHECK_SUFFIX;
    return name;
}

// ---- persistence (load, fill, write)

void FillBank(std::vector<std::string>&& strings) {
    // The first load replaces the whole bank, while a later one is merged: rows of the same name
    // take the loaded text and other rows stay.
    StoreState& state = State();
    // Strings alternate between name and text. Integer division drops an unpaired last one: 5
    // strings give 2 pairs.
    const size_t pairs = strings.size() / 2;
    if (!state.firstRegLoad) {
        std::vector<KeyBank::Row> rows(pairs);
        for (size_t k = 0; k < pairs; ++k)
            rows[k] = {std::move(strings[2 * k]), std::move(strings[2 * k + 1])};
        // Goes up to the next hundred above the number of strings, not pairs: 250 strings make 125
        // rows and a capacity of 300, 200 strings also give 300, and none give 100. Moving the
        // texts out above does not change strings.size().
        const auto capacity = static_cast<int32_t>(strings.size() / 100 * 100 + 100);
        state.keyBank.Replace(std::move(rows), capacity);
    } else {
        for (size_t k = 0; k < pairs; ++k)
            state.keyBank.Set(strings[2 * k], std::move(strings[2 * k + 1]));
    }
    // Set by any successful fill, an imported file included, after which LoadHook no longer reads
    // the prefs by itself.
    state.firstRegLoad = true;
}

// 0 loaded, 2 the text fails its checks.
int DataToBank(std::string_view bankText) {
    std::vector<std::string> strings;
    // DecodeBankText returns null on success and a failure text otherwise. The bank is filled only
    // after the whole text has decoded, so a bad image leaves the rows as they were.
    if (DecodeBankText(bankText, strings))
        return 2;
    FillBank(std::move(strings));
    return 0;
}

void LoadBankKeys() {
    const ScrambleKeys* keys = Keys();
    if (!keys)
        return;
    // Problems marked as reported are logged here one by one; whether there is a text to decode is
    // told separately by read.joined.
    PrefsImageRead read = ReadPrefsImage(engine::PlatformPrefs::Store(), *keys, true);
    for (auto& problem : read.problems)
        if (problem.reported)
            ThrowCorruptFileWarning(REGISTRY_MODIFIED, 0);
    // Nothing stored counts as loaded: the bank is then complete as it is, and the flag keeps
    // later accesses from reading the prefs again.
    if (!read.stored) {
        State().firstRegLoad = true;
        return;
    }
    // A text that fails to decode leaves the load flag as it was, so after a failed first load the
    // next LoadHook tries again.
    if (read.joined && DataToBank(read.bankText) == 2)
        ThrowCorruptFileWarning(REGISTRY_MODIFIED, 0);
}

// Costs one flag test once a load has succeeded. Code that reads or changes rows calls it first so
// that it works on the stored rows rather than on a bank not filled yet.
void LoadHook() {
    if (!State().firstRegLoad)
        LoadBankKeys();
}

// 0 loaded, 1 no such file, 2 the file fails its checks.
int TryToLoadFile(const std::string& path) {
    const ScrambleKeys* keys = Keys();
    // The file is read before the keys are tested, so a missing file gives 1 even when no keys are
    // configured; an existing file without keys gives 2.
    std::optional<std::string> bytes = ReadWholeFile(PathFileToLowerCase(path));
    if (!bytes)
        return 1;
    if (!keys)
        return 2;
    // A UTF-8 byte order mark is not part of the scrambled text and has to go before the text is
    // converted and unscrambled.
    std::string_view text = *bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return DataToBank(Unscramble(engine::FromUtf8(text), keys->ContentKey()));
}

void Flush() {
    // Failures to write are logged here and do not reach the caller, so a save that could not be
    // written does not interrupt the game code that asked for it.
    try {
        engine::PlatformPrefs::Save();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("<Vaultkeep Error>: the save was not written: ") + e.what());
    }
}

// A failed write is only logged; SaveInfo goes on, so a requested backup is still attempted after
// it.
void WriteSaveFile(const std::string& path, std::string_view bytes) {
    std::string error;
    if (!WriteFileAtomically(path, bytes, error))
        engine::Log::Error("<Vaultkeep Error>: " + error);
}

enum class Target { Prefs, File };

// The stored names a save writes: every bank row in row order, or a list of names.
class KeyList {
  public:
    // The default constructor is private, so a list meaning the whole bank can only be made by
    // this explicit call and not by forgetting the names.
    static KeyList AllRows() { return KeyList(); }
    explicit KeyList(std::vector<std::string> names) : names(std::move(names)) {}
    // Null stands for all rows, which is different from an empty list of names.
    const std::vector<std::string>* Names() const { return names ? &*names : nullptr; }
    bool Empty() const { return names ? names->empty() : Bank().LastIndex() < 0; }

  private:
    KeyList() = default;
    // No value means all rows; a value, even an empty vector, means exactly these names.
    std::optional<std::vector<std::string>> names;
};

// Collects the JSON text of each chosen pair, joins and scrambles them, then writes the result to
// the prefs or to a file. All pairs go into one image that replaces the earlier one, so keys left
// out of the list are not kept in the target.
void SaveInfo(const KeyList& keyList, Target target, std::string_view fileName, bool makeBackup) {
    const ScrambleKeys* keys = Keys();
    if (!keys)
        return;
    // Saving nothing to the prefs removes the stored image, while an export of nothing leaves an
    // existing file untouched.
    if (keyList.Empty()) {
        if (target == Target::Prefs) {
            DeletePrefsImage(engine::PlatformPrefs::Store(), *keys);
            Flush();
        }
        return;
    }
    // Filled only for a file target; the dereferences at the end rely on the prefs branch having
    // returned before them.
    std::optional<std::string> path;
    if (target == Target::File && !(path = ResolveSaveFile(fileName)))
        return;

    const KeyBank& bank = Bank();
    // Kept between saves for its capacity; it only ever holds this save's views.
    thread_local std::vector<std::string_view> pairJsons;
    pairJsons.clear();
    // pairJsons holds views into these strings, and a reallocation would move short strings and
    // break the views. Each branch that calls addPair therefore reserves one entry for each
    // possible call beforehand.
    std::vector<std::string> unkept;  // pairs no row keeps written; reserved, so views stay
    auto addPair = [&](std::string_view name, std::string_view text) {
        std::string& pair = unkept.emplace_back();
        KeyBank::AppendPairJson(pair, name, text);
        pairJsons.push_back(pair);
    };
    if (!keyList.Names()) {
        // Every row in row order; when no name is repeated that is each row's own text.
        const auto rows = static_cast<size_t>(bank.LastIndex() + 1);
        pairJsons.reserve(rows);
        // Repeated names are all written with the text of the row that Find returns. With rows
        // A=1, B=2, A=3, both A pairs carry the same text, so the image holds no conflicting
        // values for A.
        if (bank.HasRepeatedNames()) {
            unkept.reserve(rows);
            for (int32_t i = 0; i <= bank.LastIndex(); ++i)
                addPair(bank.At(i).name, bank.At(bank.Find(bank.At(i).name)).text);
        } else {
            for (int32_t i = 0; i <= bank.LastIndex(); ++i)
                pairJsons.push_back(bank.PairJson(i));
        }
    } else {
        pairJsons.reserve(keyList.Names()->size());
        unkept.reserve(keyList.Names()->size());
        // Names without a row are skipped silently, which matters for the list with given kinds,
        // as its names are not looked up beforehand.
        for (const std::string& name : *keyList.Names())
            if (const int32_t row = bank.Find(name); row >= 0)
                addPair(name, bank.At(row).text);
    }
    // Has to happen while bank rows and unkept are unchanged, because pairJsons only refers to
    // their text.
    const std::u16string scrambled = Scramble(BankText(pairJsons), keys->ContentKey());

    if (target == Target::Prefs) {
        WritePrefsImage(engine::PlatformPrefs::Store(), scrambled, *keys);
        Flush();
        return;
    }
    // File and backup get the same bytes, so either one can be loaded in place of the other.
    const std::string bytes = engine::ToUtf8(scrambled);
    WriteSaveFile(*path, bytes);
    if (makeBackup)
        WriteSaveFile(BackupPath(*path, Vaultkeep::BACKUP_EXTENSION), bytes);
}

// ---- name lists

std::vector<KeyEx> GetKeyType(std::string_view key) {
    // Asks HasKey for each kind in turn, which also triggers the first load. The result is in kind
    // order and empty for an unknown key.
    std::vector<KeyEx> kinds;
    for (int32_t k = 0; k < KEY_EX_COUNT; ++k)
        if (Vaultkeep::HasKey(key, static_cast<KeyEx>(k)))
            kinds.push_back(static_cast<KeyEx>(k));
    return kinds;
}

KeyList GenBankKeyList() {
    return KeyList::AllRows();
}

// A key named twice is listed once: repeating its rows in an image would leave a second
// row under the name after the next load, which DeleteKey could never remove.
KeyList GenBankKeyList(const std::vector<std::string>& basicKeyNames) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const std::string& given : basicKeyNames) {
        std::string key = CleanText(given);
        // Duplicates are detected after cleaning, so two spellings that clean to the same key
        // count as one.
        if (!seen.insert(key).second)
            continue;
        for (KeyEx kind : GetKeyType(key)) {
            // The value row goes directly before its check row. CheckRowName takes its argument by
            // value, so names.back() is copied before the second push can move the vector's
            // contents.
            names.push_back(RowName(kind, key));
            names.push_back(CheckRowName(names.back()));
        }
    }
    return KeyList(std::move(names));
}

KeyList GenBankKeyList(const std::vector<std::string>& basicKeyNames,
                       const std::vector<KeyEx>& keyTypes) {
    if (keyTypes.size() < basicKeyNames.size())
        engine::Log::Error(
            "<Vaultkeep Error>: fewer kinds than keys given; the keys without a "
            "kind are left out");
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    // Keys and kinds are paired by position, and the shorter list decides: 3 keys with 2 kinds
    // export the first 2 keys. Surplus kinds are ignored.
    const size_t count = std::min(basicKeyNames.size(), keyTypes.size());
    for (size_t i = 0; i < count; ++i) {
        std::string name = RowName(keyTypes[i], CleanText(basicKeyNames[i]));
        // Duplicates are judged by full row name, so the same key may appear once for each of
        // several kinds.
        if (!seen.insert(name).second)
            continue;
        names.push_back(name);
        names.push_back(CheckRowName(std::move(name)));
    }
    return KeyList(std::move(names));
}

// ---- the typed values

template <typename V>
struct Plain {
    using Value = V;
    using Stored = V;
    // Returns a reference to the caller's value, which avoids a copy; it must be used while that
    // value is still alive.
    static const Stored& ToStored(const Value& value) { return value; }
    static std::optional<Value> FromStored(Stored&& stored) { return std::move(stored); }
    // Absent is what a getter without a default returns for a missing key, and Empty what a getter
    // returns for an entry it rejects. They coincide here, but some kinds override one or both.
    static Value Absent() { return Value{}; }
    static Value Empty() { return Value{}; }
};

// Dates travel as text in the JSON, and text that does not parse as a date makes the entry
// unreadable rather than giving a partial date.
struct DateTimeKind {
    using Value = DateTime;
    using Stored = std::string;
    static Stored ToStored(const Value& value) { return DateTimeToText(value); }
    static std::optional<Value> FromStored(Stored&& stored) {
        DateTime time;
        if (!DateTimeFromText(stored, time))
            return std::nullopt;
        return time;
    }
    static Value Absent() { return MIN_DATE_TIME; }
    static Value Empty() { return MIN_DATE_TIME; }
};

struct DateTimeArrayKind {
    using Value = std::vector<DateTime>;
    using Stored = std::vector<std::string>;
    static Stored ToStored(const Value& value) {
        Stored texts;
        texts.reserve(value.size());
        for (DateTime time : value)
            texts.push_back(DateTimeToText(time));
        return texts;
    }
    // One unreadable date rejects the whole array, so no element silently holds a made-up time and
    // positions never shift.
    static std::optional<Value> FromStored(Stored&& stored) {
        Value times(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            if (!DateTimeFromText(stored[i], times[i]))
                return std::nullopt;
        return times;
    }
    static Value Absent() { return {}; }
    static Value Empty() { return {}; }
};

template <typename Cell>
struct Table2DKind {
    using Value = Array2D<Cell>;
    using Stored = std::vector<std::string>;
    static Stored ToStored(const Value& value) { return ToArrayFrom2D(value); }
    // A refused table ends up as the empty table in the getter. For example, a first row of 50
    // cells in 201 bytes followed by 9 empty strings: 201 / 50 is 4, and 10 rows exceed 4, so it
    // is refused.
    static std::optional<Value> FromStored(Stored&& stored) { return To2DFromArray<Cell>(stored); }
    static Value Absent() { return {}; }
    static Value Empty() { return {}; }
};

// Maps a kind to its value type, stored form and fallback values. It is left undefined, so using a
// KeyEx without a specialisation fails to compile.
template <KeyEx K>
struct Kind;
template <>
struct Kind<KeyEx::kInt> : Plain<int32_t> {};
template <>
struct Kind<KeyEx::kString> : Plain<std::string> {};
template <>
struct Kind<KeyEx::kFloat> : Plain<float> {};
template <>
struct Kind<KeyEx::kBool> : Plain<bool> {};
template <>
struct Kind<KeyEx::kDateTime> : DateTimeKind {};
template <>
struct Kind<KeyEx::kVector2> : Plain<Vector2> {};
template <>
struct Kind<KeyEx::kVector3> : Plain<Vector3> {};
template <>
struct Kind<KeyEx::kVector4> : Plain<Vector4> {};
template <>
struct Kind<KeyEx::kColor> : Plain<Color> {
    // The two fallbacks differ in the last component: a missing colour gives 1 there, a rejected
    // entry 0.
    static Color Absent() { return {0, 0, 0, 1}; }
    static Color Empty() { return {0, 0, 0, 0}; }
};
template <>
struct Kind<KeyEx::kIntArray> : Plain<std::vector<int32_t>> {};
template <>
struct Kind<KeyEx::kStringArray> : Plain<std::vector<std::string>> {};
template <>
struct Kind<KeyEx::kFloatArray> : Plain<std::vector<float>> {};
template <>
struct Kind<KeyEx::kBoolArray> : Plain<std::vector<bool>> {};
template <>
struct Kind<KeyEx::kDateTimeArray> : DateTimeArrayKind {};
template <>
struct Kind<KeyEx::kVector2Array> : Plain<std::vector<Vector2>> {};
template <>
struct Kind<KeyEx::kVector3Array> : Plain<std::vector<Vector3>> {};
template <>
struct Kind<KeyEx::kVector4Array> : Plain<std::vector<Vector4>> {};
template <>
struct Kind<KeyEx::kColorArray> : Plain<std::vector<Color>> {
    // A missing key gives three all-zero colours, whereas a rejected entry gives the inherited
    // empty vector.
    static std::vector<Color> Absent() { return std::vector<Color>(3, Color{0, 0, 0, 0}); }
};
template <>
struct Kind<KeyEx::kIntArray2D> : Table2DKind<int32_t> {};
template <>
struct Kind<KeyEx::kStringArray2D> : Table2DKind<std::string> {};
template <>
struct Kind<KeyEx::kFloatArray2D> : Table2DKind<float> {};
template <>
struct Kind<KeyEx::kBoolArray2D> : Table2DKind<bool> {};

template <KeyEx K>
using ValueOf = typename Kind<K>::Value;

// The row's text, or null; the caller stands in its default.
const std::string* GetBankKey(std::string_view name) {
    // The returned pointer refers to text held by the bank, so it should be used before the bank
    // is changed again.
    LoadHook();
    return Bank().Text(name);
}

void SetBankKey(std::string name, std::string text) {
    // Loading has to come before the set: the first load replaces all rows and would discard a
    // value stored before it.
    LoadHook();
    Bank().Set(name, std::move(text));
}

// The digest covers key, separator and JSON together, so a change to any of them shows. Text and
// check row are always written as a pair, since a value without its matching digest is rejected on
// reading.
template <KeyEx K>
void SetTypeX(std::string_view keyname, const ValueOf<K>& content) {
    const std::string key = CheckedKeyName(keyname);
    std::string text = key;
    text += VALUE_SEPARATOR;
    text += SerializeWJson(Kind<K>::ToStored(content));
    std::string digest = GetMd5Hash(text);
    // The name is built before the moves below and passed by copy to the first call, because the
    // second one still extends it to the check row's name.
    std::string name = RowName(K, key);
    SetBankKey(name, std::move(text));
    SetBankKey(CheckRowName(std::move(name)), std::move(digest));
}

// Gives nothing both when the JSON does not parse and when the parsed form cannot be turned into
// the value, so the caller has one failure to handle.
template <KeyEx K>
std::optional<ValueOf<K>> ParseStored(std::string_view json) {
    typename Kind<K>::Stored stored;
    if (!DeserializeWJson(json, stored))
        return std::nullopt;
    return Kind<K>::FromStored(std::move(stored));
}

// The body of every getter. A present value whose digest does not match, or whose text
// cannot be read, gives the type's empty value rather than the caller's default.
template <KeyEx K>
ValueOf<K> GetTypeX(std::string_view keyname, const ValueOf<K>& defaultValue) {
    const std::string key = CheckedKeyName(keyname);
    // The default takes the same route through text as a stored value, so it comes back in the
    // precision and form that the store can hold.
    const std::string defaultText = SerializeWJson(Kind<K>::ToStored(defaultValue));
    const std::string name = RowName(K, key);
    const std::string* stored = GetBankKey(name);
    const std::string* check = GetBankKey(CheckRowName(name));
    const std::string& value = stored ? *stored : defaultText;
    // Without a row, value refers to defaultText itself, so this holds and the default is returned
    // with no digest check. A normal stored text differs because it begins with the key and
    // separator.
    if (value == defaultText)
        return ParseStored<K>(defaultText).value_or(Kind<K>::Empty());

    const std::string corrupted = key + " entry is corrupted";
    // When the check row is missing, the default's JSON stands in for the digest, so the entry is
    // treated as a mismatch and the type's empty value is returned.
    if (GetMd5Hash(value) != (check ? *check : defaultText)) {
        ThrowCorruptFileWarning(corrupted, 0);
        return Kind<K>::Empty();
    }
    const size_t split = value.find(VALUE_SEPARATOR);
    const bool twoParts =
        split != std::string::npos &&
        value.find(VALUE_SEPARATOR, split + VALUE_SEPARATOR.size()) == std::string::npos;
    // An extra separator is only logged, as a value may hold one; only a text with no separator at
    // all ends the read below.
    if (!twoParts)
        ThrowCorruptFileWarning(corrupted, 0);
    if (split == std::string::npos)
        return Kind<K>::Empty();
    const std::string_view firstPart = std::string_view(value).substr(0, split);
    // A text that starts with another key is logged but still read, since its digest matched.
    if (firstPart != key)
        ThrowCorruptFileWarning(corrupted, 0);

    // A row of this key reads everything after its own separator, so a value that holds
    // the separator still reads back; a row copied from another key reads its second part.
    const std::string_view text = value;
    // Tests for the whole key followed by a separator, which also covers a key that contains one.
    // With S as separator, key kSv and text kSvS5, the first split yields k, yet ownRow is true
    // and the JSON is 5.
    const bool ownRow =
        text.starts_with(key) && text.substr(key.size()).starts_with(VALUE_SEPARATOR);
    std::string_view json = text.substr(split + VALUE_SEPARATOR.size());
    json = ownRow ? text.substr(key.size() + VALUE_SEPARATOR.size())
                  : json.substr(0, json.find(VALUE_SEPARATOR));
    std::optional<ValueOf<K>> parsed = ParseStored<K>(json);
    // The digest matched but the text does not fit this kind, so the type's empty value is
    // returned instead of the caller's default.
    if (!parsed) {
        ThrowCorruptFileWarning(corrupted, 0);
        return Kind<K>::Empty();
    }
    return std::move(*parsed);
}

// Uses Absent as the default, so a missing key and a rejected entry can give different results for
// the colour kinds.
template <KeyEx K>
ValueOf<K> GetTypeX(std::string_view keyname) {
    return GetTypeX<K>(keyname, Kind<K>::Absent());
}

// ---- listings and checks

std::string ZeroFilled(int32_t value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::string RowLabel(size_t row, const std::string& name) {
    return "row " + std::to_string(row) + " (" + name + ")";
}

// Names the records a joined text came from: a count of 3 gives chunk records 0 to 2, while 0 and
// 1 both give record 0.
std::string ChunkRangeLabel(int32_t count) {
    if (count <= 1)
        return "chunk record 0 (rsv_line0)";
    const std::string last = std::to_string(count - 1);
    return "chunk records 0 to " + last + " (rsv_line0 to rsv_line" + last + ")";
}

void CheckRows(StoredImageReport& report) {
    // Keys and values are views into report.rows, so the rows must not be changed or moved while
    // the map is in use; the loop only adds problems. For a repeated name emplace keeps the first
    // text.
    std::unordered_map<std::string_view, std::string_view> texts;
    for (auto& row : report.rows)
        texts.emplace(row.name, row.text);
    for (size_t i = 0; i < report.rows.size(); ++i) {
        const auto& row = report.rows[i];
        const std::string_view name = row.name;
        // Check rows are not examined themselves; they are only looked up from the value row they
        // belong to.
        if (name.size() >= CHECK_SUFFIX.size() &&
            name.substr(name.size() - CHECK_SUFFIX.size()) == CHECK_SUFFIX)
            continue;
        const std::string checkName = CheckRowName(row.name);
        auto check = texts.find(checkName);
        if (check == texts.end())
            report.problems.push_back({RowLabel(i, row.name), "has no check row " + checkName});
        else if (GetMd5Hash(row.text) != check->second)
            report.problems.push_back(
                {RowLabel(i, row.name), "its digest does not match the check row " + checkName});
        // Cuts at the first '$', so P$a$b gives the key a$b; a name without '$' is compared whole.
        const size_t dollar = name.find('$');
        const std::string_view key =
            dollar == std::string_view::npos ? name : name.substr(dollar + 1);
        const size_t split = row.text.find(VALUE_SEPARATOR);
        if (split == std::string::npos ||
            row.text.find(VALUE_SEPARATOR, split + 1) != std::string::npos)
            report.problems.push_back(
                {RowLabel(i, row.name), "its text does not split into key name and value"});
        else if (std::string_view(row.text).substr(0, split) != key)
            report.problems.push_back(
                {RowLabel(i, row.name),
                 "its text belongs to the key \"" + row.text.substr(0, split) + "\""});
    }
}

}  // namespace

// ---- configuration

void Vaultkeep::Configure(const VaultkeepConfig& config) {
    // The keys are replaced first and the reset follows, so the next access reads the prefs with
    // the new keys. Unsaved rows in the bank are lost.
    State().keys = ScrambleKeys{config.key1, config.key2};
    // A store configured anew starts like a fresh process: nothing loaded yet.
    detail::ResetStore();
}

// ---- setters and getters

#define VAULTKEEP_KIND(Suffix, K)                                                                 \
    void Vaultkeep::Set##Suffix(std::string_view keyname, const ValueOf<K>& content) {            \
        SetTypeX<K>(keyname, content);                                                            \
    }                                                                                             \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname) {                                 \
        return GetTypeX<K>(keyname);                                                              \
    }                                                                                             \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname, const ValueOf<K>& defaultValue) { \
        return GetTypeX<K>(keyname, defaultValue);                                                \
    }
// The same three methods as above, but taking content and default by value, which suits small
// types.
#define VAULTKEEP_SMALL_KIND(Suffix, K)                                                    \
    void Vaultkeep::Set##Suffix(std::string_view keyname, ValueOf<K> content) {            \
        SetTypeX<K>(keyname, content);                                                     \
    }                                                                                      \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname) {                          \
        return GetTypeX<K>(keyname);                                                       \
    }                                                                                      \
    ValueOf<K> Vaultkeep::Get##Suffix(std::string_view keyname, ValueOf<K> defaultValue) { \
        return GetTypeX<K>(keyname, defaultValue);                                         \
    }

// Each line below defines a setter and two getters. A new kind needs a KeyEx value, a Kind
// specialisation, a line here and the matching declarations in the class.
VAULTKEEP_SMALL_KIND(Int, KeyEx::kInt)
VAULTKEEP_SMALL_KIND(Float, KeyEx::kFloat)
VAULTKEEP_SMALL_KIND(Bool, KeyEx::kBool)
VAULTKEEP_SMALL_KIND(DateTime, KeyEx::kDateTime)
VAULTKEEP_SMALL_KIND(Vector2, KeyEx::kVector2)
VAULTKEEP_SMALL_KIND(Vector3, KeyEx::kVector3)
VAULTKEEP_SMALL_KIND(Vector4, KeyEx::kVector4)
VAULTKEEP_SMALL_KIND(Color, KeyEx::kColor)
VAULTKEEP_KIND(IntArray, KeyEx::kIntArray)
VAULTKEEP_KIND(StringArray, KeyEx::kStringArray)
VAULTKEEP_KIND(FloatArray, KeyEx::kFloatArray)
VAULTKEEP_KIND(BoolArray, KeyEx::kBoolArray)
VAULTKEEP_KIND(DateTimeArray, KeyEx::kDateTimeArray)
VAULTKEEP_KIND(Vector2Array, KeyEx::kVector2Array)
VAULTKEEP_KIND(Vector3Array, KeyEx::kVector3Array)
VAULTKEEP_KIND(Vector4Array, KeyEx::kVector4Array)
VAULTKEEP_KIND(ColorArray, KeyEx::kColorArray)
VAULTKEEP_KIND(IntArray2D, KeyEx::kIntArray2D)
VAULTKEEP_KIND(StringArray2D, KeyEx::kStringArray2D)
VAULTKEEP_KIND(FloatArray2D, KeyEx::kFloatArray2D)
VAULTKEEP_KIND(BoolArray2D, KeyEx::kBoolArray2D)

#undef VAULTKEEP_KIND
#undef VAULTKEEP_SMALL_KIND

void Vaultkeep::SetString(std::string_view keyname, std::string_view content) {
    // The string kind works on std::string, so the view is copied into one before it is
    // serialised.
    SetTypeX<KeyEx::kString>(keyname, std::string(content));
}
std::string Vaultkeep::GetString(std::string_view keyname) {
    return GetTypeX<KeyEx::kString>(keyname);
}
std::string Vaultkeep::GetString(std::string_view keyname, std::string_view defaultValue) {
    return GetTypeX<KeyEx::kString>(keyname, std::string(defaultValue));
}

// ---- key tests and deletion

bool Vaultkeep::HasKey(std::string_view key) {
    // True if the cleaned key has a value row of at least one kind; check rows are not looked at.
    LoadHook();
    const std::string clean = CleanText(key);
    for (int32_t k = 0; k < KEY_EX_COUNT; ++k)
        if (Bank().Find(RowName(static_cast<KeyEx>(k), clean)) != -1)
            return true;
    return false;
}

bool Vaultkeep::HasKey(std::string_view key, KeyEx kType) {
    LoadHook();
    return Bank().Find(RowName(kType, CleanText(key))) != -1;
}

// Removes the key's values of all kinds. GetKeyType builds its list completely before the first
// deletion, so deleting rows cannot disturb the search.
void Vaultkeep::DeleteKey(std::string_view key) {
    for (KeyEx kind : GetKeyType(key))
        DeleteKey(key, kind);
}

void Vaultkeep::DeleteKey(std::string_view key, KeyEx type) {
    // Value and check row go together, and the name is moved only in the second call because the
    // first still needs it.
    std::string name = RowName(type, CleanText(key));
    Bank().Delete(name);
    Bank().Delete(CheckRowName(std::move(name)));
}

// ---- saving and loading

void Vaultkeep::Save() {
    // Without this load an untouched bank would look empty, and SaveInfo would then delete the
    // stored image instead of rewriting it.
    LoadHook();
    SaveInfo(GenBankKeyList(), Target::Prefs, "", false);
}

void Vaultkeep::Save(const std::vector<std::string>& keysToExport) {
    // Writes only the named keys, and this image takes the place of the stored one: keys not named
    // stay in the bank but are no longer in the prefs.
    SaveInfo(GenBankKeyList(keysToExport), Target::Prefs, "", false);
}

void Vaultkeep::ForceLoadPrefs() {
    // Reads the prefs even if they were loaded before. Stored values then overwrite bank rows of
    // the same name, while rows found only in the bank stay.
    LoadBankKeys();
}

// ---- save files

void Vaultkeep::ExportFile(std::string_view fileName, const std::vector<std::string>& keysToExport,
                           bool makeBackup) {
    // Looking up the kinds of the named keys already triggers the first load, so no separate
    // LoadHook is needed for a list with names in it.
    SaveInfo(GenBankKeyList(keysToExport), Target::File, fileName, makeBackup);
}

void Vaultkeep::ExportFile(std::string_view fileName, const std::vector<std::string>& keysToExport,
                           const std::vector<KeyEx>& types, bool makeBackup) {
    // Before the first load the bank is empty and the export would replace the file with
    // an empty image.
    LoadHook();
    SaveInfo(GenBankKeyList(keysToExport, types), Target::File, fileName, makeBackup);
}

// Returns 0 when a file was loaded, 1 when it is missing or its name does not resolve, and 2 when
// it fails its checks. If the backup was tried and failed too, its own result is raised by 2: 3
// for a missing backup, 4 for one that fails its checks.
int32_t Vaultkeep::ImportFile(std::string_view fileName, bool checkForBackup) {
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    if (!path)
        return 1;
    if (!IsFile(*path) && !checkForBackup)
        return 1;
    const int result = TryToLoadFile(*path);
    if (result == 0 || !checkForBackup)
        return result;
    const std::string backup = BackupPath(*path, BACKUP_EXTENSION);
    // Tried after a missing main file as well as after a damaged one; the failed first attempt has
    // left the bank unchanged.
    const int backupResult = TryToLoadFile(backup);
    if (backupResult != 0)
        return backupResult + 2;
    std::string error;
    // Copies the good backup over the main file so that the next import finds it there. The values
    // are already in the bank, so a failed copy is logged and the result stays 0.
    if (!CopyFileAtomically(backup, *path, error))
        engine::Log::Error("<Vaultkeep Error>: the backup was loaded but not restored: " + error);
    return 0;
}

bool Vaultkeep::DoLocalFileExist(std::string_view fileName, bool checkForBackupToo) {
    // Tells only whether a file is there; its content is not checked, so ImportFile can still fail
    // afterwards.
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    if (!path)
        return false;
    if (IsFile(*path))
        return true;
    return checkForBackupToo && IsFile(BackupPath(*path, BACKUP_EXTENSION));
}

bool Vaultkeep::CloneSaveFile(std::string_view fileNameOrigin, std::string_view fileNameTarget) {
    const std::optional<std::string> origin = ResolveSaveFile(fileNameOrigin);
    const std::optional<std::string> target = ResolveSaveFile(fileNameTarget);
    if (!origin || !target)
        return false;
    std::string error;
    if (!CopyFileAtomically(*origin, *target, error)) {
        engine::Log::Info("<MISSING FILE ERROR>:" + std::string(fileNameOrigin) +
                          " could not be cloned because it doesn't exist.");
        return false;
    }
    const std::string originBackup = BackupPath(*origin, BACKUP_EXTENSION);
    // A missing backup is no failure, because exports write one only on request.
    if (!IsFile(originBackup))
        return true;
    const std::string targetBackup = BackupPath(*target, BACKUP_EXTENSION);
    // Two names can lead to the same backup path, in which case there is nothing to copy.
    if (originBackup == targetBackup)
        return true;
    // The main file has already been copied at this point, so false here concerns the backup
    // alone.
    if (!CopyFileAtomically(originBackup, targetBackup, error)) {
        engine::Log::Info("<COPY ERROR>:" + std::string(fileNameOrigin) +
                          " might not have been cloned because it doesn't exist or is being "
                          "used by another process.");
        return false;
    }
    return true;
}

bool Vaultkeep::RenameSaveFile(std::string_view sourceFile, std::string_view newName) {
    const std::optional<std::string> source = ResolveSaveFile(sourceFile);
    const std::optional<std::string> target = ResolveSaveFile(newName);
    if (!source || !target)
        return false;
    if (!IsFile(*source))
        return false;
    const std::string sourceBackup = BackupPath(*source, BACKUP_EXTENSION);
    const std::string targetBackup = BackupPath(*target, BACKUP_EXTENSION);
    // The backup moves along only if there is one and its path really changes.
    const bool moveBackup = IsFile(sourceBackup) && sourceBackup != targetBackup;
    // Moving onto an existing file would silently destroy it.
    const bool replaces =
        (*source != *target && IsFile(*target)) || (moveBackup && IsFile(targetBackup));
    // Both destinations are tested before anything is moved, so a refusal leaves file and backup
    // where they were. Renaming a file to its own path is not counted as replacing.
    if (replaces) {
        engine::Log::Error("<Vaultkeep Error>: " + std::string(sourceFile) +
                           " was not renamed because " + std::string(newName) + " already exists.");
        return false;
    }
    std::string error;
    // The main file goes first; if that move fails, the short circuit leaves the backup in place
    // beside it.
    if (!MoveFile(*source, *target, error) ||
        (moveBackup && !MoveFile(sourceBackup, targetBackup, error))) {
        engine::Log::Error("<Vaultkeep Error>: " + error);
        return false;
    }
    return true;
}

void Vaultkeep::DeleteSaveFile(std::string_view fileName) {
    const std::optional<std::string> path = ResolveSaveFile(fileName);
    if (!path)
        return;
    RemoveFile(*path);
    // The backup has to go as well, or an import that checks for backups would bring the deleted
    // save back.
    RemoveFile(BackupPath(*path, BACKUP_EXTENSION));
}

std::string Vaultkeep::PathFileToLowerCase(std::string_view path) {
    return detail::PathFileToLowerCase(path);
}

// ---- cleaning

void Vaultkeep::CleanBank() {
    // Clears memory only. The stored image stays until the next save, and ForceLoadPrefs can read
    // it back before then.
    Bank().Clear();
}

void Vaultkeep::CleanBankExcludingKeys(const std::vector<std::string>& keysToExclude) {
    std::vector<KeyBank::Row> kept;
    // Expands each key to the value and check rows of all the kinds it has, so the kept values
    // still pass their digest check.
    const KeyList names = GenBankKeyList(keysToExclude);
    // Name and text are copied out here because Replace below discards the rows that these
    // pointers refer to.
    for (const std::string& name : *names.Names())
        if (const std::string* text = Bank().Text(name))
            kept.push_back({name, *text});
    // Rounds up to a multiple of GROWTH with at least one step: no rows give GROWTH, and GROWTH +
    // 1 rows give twice GROWTH.
    const auto capacity = static_cast<int32_t>(
        std::max<size_t>(1, (kept.size() + KeyBank::GROWTH - 1) / KeyBank::GROWTH) *
        KeyBank::GROWTH);
    Bank().Replace(std::move(kept), capacity);
}

void Vaultkeep::DeleteAll() {
    // Clears all platform prefs, including entries that do not belong to this store;
    // DeleteAllVaultkeepKeys is the narrower choice.
    engine::PlatformPrefs::DeleteAll();
    Bank().Clear();
    Flush();
}

void Vaultkeep::DeleteAllVaultkeepKeys() {
    // The keys are needed to delete the stored image, so without them only the bank is emptied,
    // after the error is logged.
    if (const ScrambleKeys* keys = Keys()) {
        DeletePrefsImage(engine::PlatformPrefs::Store(), *keys);
        Flush();
    }
    CleanBank();
}

// ---- listings

void Vaultkeep::ShowKeyBankContent() {
    // Shows the bank as it is in memory and does not trigger a load, so before the first access
    // the listing can be empty.
    const KeyBank& bank = Bank();
    std::string message = "Keybank values:(lastIndex = " + std::to_string(bank.LastIndex()) +
                          " | array Length:" + std::to_string(bank.RowCount()) + ")\n";
    for (int32_t i = 0; i <= bank.LastIndex(); ++i) {
        const KeyBank::Row& row = bank.At(i);
        if (row.name.empty())
            continue;
        message += "@(" + ZeroFilled(i, 3) + ")[" + row.name + " = " + row.text + "]\n";
    }
    engine::Log::Info(message);
}

std::vector<std::string> Vaultkeep::GetKeyBankKeyNames() {
    const KeyBank& bank = Bank();
    std::vector<std::string> names;
    // Steps by two because a setter adds the value row and then its check row, so the names come
    // from the even rows.
    for (int32_t i = 0; i < bank.RowCount(); i += 2) {
        const std::string& name = bank.At(i).name;
        if (name.empty())
            continue;
        const size_t dollar = name.find('$');
        names.push_back("- " + (dollar == std::string::npos ? name : name.substr(dollar + 1)));
    }
    return names;
}

StoredImageReport Vaultkeep::InspectStoredImage() {
    StoredImageReport report;
    // Reads the keys directly rather than through Keys(), so that a missing configuration goes
    // into the report instead of the log.
    const auto& keys = State().keys;
    if (!keys) {
        report.problems.push_back({"configuration", "the scramble keys are not configured"});
        return report;
    }
    // Works on its own copy of the image and leaves the bank and the load flag alone, so
    // inspecting does not change what the game sees.
    PrefsImageRead read = ReadPrefsImage(engine::PlatformPrefs::Store(), *keys, false);
    report.stored = read.stored;
    // An absent image counts as loadable; for a stored one this becomes true only once its text
    // has decoded.
    report.loads = !read.stored;
    for (auto& problem : read.problems)
        report.problems.push_back({problem.record, problem.check});
    if (!read.joined)
        return report;
    std::vector<std::string> strings;
    if (const char* failure = DecodeBankText(read.bankText, strings)) {
        report.problems.push_back({ChunkRangeLabel(read.count), failure});
        return report;
    }
    report.loads = true;
    // Matches the loader, which also drops an unpaired last string: 5 strings are reported here
    // and give 2 rows.
    if (strings.size() % 2)
        report.problems.push_back({ChunkRangeLabel(read.count),
                                   "the bank text holds an odd number of strings; the last is "
                                   "ignored"});
    for (size_t k = 0; k + 1 < strings.size(); k += 2)
        report.rows.push_back({std::move(strings[k]), std::move(strings[k + 1])});
    CheckRows(report);
    return report;
}

// ---- the component and its timed routines

Vaultkeep* Vaultkeep::instance() {
    // Reuses the component while its game object lives. Otherwise a new one is created in the
    // current world, and without a world the result is null, which callers have to handle.
    if (instancex && !instancex->gameObject()->IsDestroyed())
        return instancex;
    if (!engine::World::HasCurrent()) {
        engine::Log::Error("<Vaultkeep Error>: there is no world to run the store's routines in");
        return nullptr;
    }
    instancex = engine::GameObject::Create("Vaultkeep")->AddComponent<Vaultkeep>();
    return instancex;
}

void Vaultkeep::SetInstance(Vaultkeep* component) {
    instancex = component;
}

Vaultkeep::~Vaultkeep() {
    // Clears the pointer only if it refers to this component, so the end of a second one does not
    // disconnect the current instance.
    if (instancex == this)
        instancex = nullptr;
}

void Vaultkeep::OnDestroy() {
    // The game object may be destroyed before the component's memory is released, so the pointer
    // is already cleared here.
    if (instancex == this)
        instancex = nullptr;
}

namespace {

// The status reads -1 from the start of this routine, which lets a caller polling it tell a
// pending import from a finished one.
engine::Routine TwoFramesLater() {
    Vaultkeep::requestStatus = -1;
    co_await engine::WaitForEndOfFrame{};
    co_await engine::WaitForEndOfFrame{};
}

}  // namespace

engine::Routine Vaultkeep::WaitForForceLoadPrefs() {
    co_await TwoFramesLater();
    // The status is left at -1 by this routine; only the import stores a result of its own.
    LoadBankKeys();
}

engine::Routine Vaultkeep::WaitForSave() {
    co_await TwoFramesLater();
    Save();
}

// The list is taken by value so that the coroutine owns it; a reference could dangle by the time
// the two frames have passed.
engine::Routine Vaultkeep::WaitForSave(std::vector<std::string> keysToExport) {
    co_await TwoFramesLater();
    Save(keysToExport);
}

engine::Routine Vaultkeep::WaitForExportFile(std::string fileName,
                                             std::vector<std::string> keysToExport,
                                             bool makeBackup) {
    co_await TwoFramesLater();
    // Rows are collected only now, so changes made to the bank during the wait are part of the
    // export.
    ExportFile(fileName, keysToExport, makeBackup);
}

engine::Routine Vaultkeep::WaitForExportFile(std::string fileName,
                                             std::vector<std::string> keysToExport,
                                             std::vector<KeyEx> types, bool makeBackup) {
    co_await TwoFramesLater();
    ExportFile(fileName, keysToExport, types, makeBackup);
}

engine::Routine Vaultkeep::WaitForImportFile(std::string fileName, bool checkForBackup) {
    co_await TwoFramesLater();
    // Replaces the pending -1 with ImportFile's result, 0 for success or 1 to 4 for the failures
    // described there.
    requestStatus = ImportFile(fileName, checkForBackup);
}

}  // namespace vaultkeep
