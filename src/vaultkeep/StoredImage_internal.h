#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/PlatformPrefs.h"
#include "vaultkeep/BankImage_internal.h"

namespace vaultkeep::detail {

inline constexpr std::string_view VALUE_SEPARATOR = "<¦§¦>";
inline constexpr std::string_view DIGEST_SEPARATOR = "<¦%¦>";
inline constexpr std::u16string_view DIGEST_SEPARATOR_UNITS = u"<¦%¦>";
inline constexpr std::u16string_view END_MARKER = u"<¦@¦>";
inline constexpr size_t CHUNK_UNITS = 10000;
// More chunks than this (10^10 units) only come from an edited count record.
inline constexpr int32_t MAX_CHUNK_COUNT = 1000000;

// The product's two scramble keys and the three keys derived from them. Sums wrap at
// 32 bits; halving truncates toward zero.
struct ScrambleKeys {
    int32_t key1 = 0;
    int32_t key2 = 0;

    int32_t ContentKey() const { return Half(Wrap(int64_t(key1) + key2)); }
    int32_t ChunkKey(int32_t chunk) const { return Half(Wrap(int64_t(chunk) + 1 + key1)); }
    int32_t CountNameKey() const { return key2; }

  private:
    static int32_t Wrap(int64_t sum) { return static_cast<int32_t>(static_cast<uint32_t>(sum)); }
    static int32_t Half(int32_t value) { return value / 2; }
};

// XOR of unit i with (key + (i mod 99) + 1) mod 65536; its own inverse.
void EnDecrypt(char16_t* units, size_t count, int32_t key);
std::u16string EnDecrypt(std::u16string_view content, int32_t key);

// The UTF-8 text as code units, scrambled, in one pass; and back. Bytes that are not
// (generalised) UTF-8 become U+FFFD; an unpaired surrogate keeps its three-byte form.
// spareUnits: room kept past the end, so that a tail appended later needs no new storage.
std::u16string Scramble(std::string_view text, int32_t key, size_t spareUnits = 0);
std::string Unscramble(std::u16string_view units, int32_t key);

std::u16string ChunkName(int32_t chunk, const ScrambleKeys& keys);
std::u16string CountName(const ScrambleKeys& keys);

// JSON part (the flat name, text, name, text, ... string array) + "<¦%¦>" + its digest,
// from each pair already written as "name","text" (KeyBank::AppendPairJson).
std::string BankText(const std::vector<std::string_view>& pairJsons);
// Splits, checks and parses a bank text. On failure returns why, else nullptr.
const char* DecodeBankText(std::string_view text, std::vector<std::string>& strings);

// Writes the chunk records and the count record; the caller flushes. The text's storage
// becomes the last chunk's (room for END_MARKER past its end saves a copy).
void WritePrefsImage(engine::PrefsStore& prefs, std::u16string scrambled, const ScrambleKeys& keys);
// The same for the whole bank's image: the bank text (the image's list, "<¦%¦>" and the
// list's digest) is scrambled from the units the image keeps, into storage kept from one
// save to the next.
void WritePrefsImage(engine::PrefsStore& prefs, const BankImage& image, const ScrambleKeys& keys);
// The count record, then chunk records from 0 up to the first empty or absent one.
void DeletePrefsImage(engine::PrefsStore& prefs, const ScrambleKeys& keys);

// How a report names chunk record N, and the records first to last.
std::string ChunkLabel(int32_t chunk);
std::string ChunkRangeLabel(int32_t first, int32_t last);

struct ImageProblem {
    std::string record;
    std::string check;
    // The store's reader reports this one as "Registry was modified!"; the others only
    // add detail for a person looking at the image.
    bool reported = true;
};

struct PrefsImageRead {
    // False when the joined chunks are empty: nothing is stored.
    bool stored = false;
    int32_t count = 0;
    // The count record was present and passed its check, so chunks past it are stale.
    bool countChecked = false;
    // The unscrambled bank text, when the chunks could be joined.
    bool joined = false;
    std::string bankText;
    std::vector<ImageProblem> problems;
};

// The reading half of a load, up to the bank text. With removeStaleChunks, chunk records
// beyond the count are deleted as a load does.
PrefsImageRead ReadPrefsImage(engine::PrefsStore& prefs, const ScrambleKeys& keys,
                              bool removeStaleChunks);
// Chunk records from `count` up to the first empty or absent one, deleted.
void RemoveStaleChunks(engine::PrefsStore& prefs, const ScrambleKeys& keys, int32_t count);

}  // namespace vaultkeep::detail
