/*
 * Turns the text of a whole bank into scrambled preference records and reads it back. On a save,
 * the JSON list gets a digest, is masked by position and cut into chunk records; a plain end
 * marker closes the last chunk, and the count record is written after the chunks. On a load the
 * steps run in reverse: the count says which chunks to join, the marker is cut off, the rest is
 * unmasked, and DecodeBankText then checks the digest and parses the list. Saving leaves older
 * chunks past the new count in place; RemoveStaleChunks clears them. Names and count records for
 * saving are cached per thread.
 */
#include "vaultkeep/StoredImage_internal.h"

#include <algorithm>
#include <bit>
#include <charconv>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/Text.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/ValueJson_internal.h"

namespace vaultkeep::detail {

namespace {

// The masks repeat after this many units. Stored records depend on it, so another value would make
// existing images unreadable.
constexpr size_t MASK_PERIOD = 99;

// Widens byte by byte, so it suits ASCII only: a two-byte UTF-8 character would come out as two
// wrong units.
std::u16string Units(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

// The name in brackets is the plain one; in the store the record sits under the scrambled form
// that ChunkName gives.
std::string ChunkLabel(int32_t chunk) {
    return "chunk record " + std::to_string(chunk) + " (rsv_line" + std::to_string(chunk) + ")";
}

std::string ChunkRangeLabel(int32_t first, int32_t last) {
    const std::string a = std::to_string(first), b = std::to_string(last);
    return "chunk records " + a + " to " + b + " (rsv_line" + a + " to rsv_line" + b + ")";
}

namespace {

const std::string COUNT_LABEL = "count record (rsv_linex)";

}  // namespace

// Works in place. With key 10, unit 0 is XORed with 11, unit 98 with 109, and unit 99 with 11
// again. The sum is made unsigned, so a negative or very large key wraps instead of overflowing,
// and the low 16 bits are kept.
void EnDecrypt(char16_t* units, size_t count, int32_t key) {
    char16_t masks[MASK_PERIOD];
    for (size_t a = 0; a < MASK_PERIOD; ++a)
        masks[a] = static_cast<char16_t>(static_cast<uint32_t>(key) + a + 1);
    for (size_t start = 0; start < count; start += MASK_PERIOD) {
        const size_t n = std::min(MASK_PERIOD, count - start);
        char16_t* block = units + start;
        for (size_t i = 0; i < n; ++i)
            block[i] ^= masks[i];
    }
}

namespace {

// out[i] = in[i] masked as unit (phase + i) of a text.
void MaskUnits(const char16_t* in, size_t count, char16_t* out, int32_t key, size_t phase) {
    // Two periods of masks, so that a whole period can start at any phase.
    char16_t masks[2 * MASK_PERIOD];
    // The second copy lets the loop below read 99 masks in a row from a starting phase of 0 to 98
    // without wrapping. The caller must pass a phase below MASK_PERIOD.
    for (size_t a = 0; a < MASK_PERIOD; ++a)
        masks[a] = masks[a + MASK_PERIOD] =
            static_cast<char16_t>(static_cast<uint32_t>(key) + a + 1);
    // Each block is a whole period long, so the phase is the same at the start of every block and
    // this pointer never moves.
    const char16_t* m = masks + phase;
    for (size_t start = 0; start < count; start += MASK_PERIOD) {
        const size_t n = std::min(MASK_PERIOD, count - start);
        for (size_t i = 0; i < n; ++i)
            out[start + i] = in[start + i] ^ m[i];
    }
}

}  // namespace

std::u16string EnDecrypt(std::u16string_view content, int32_t key) {
    std::u16string out(content);
    EnDecrypt(out.data(), out.size(), key);
    return out;
}

std::u16string Scramble(std::string_view text, int32_t key, size_t spareUnits) {
    // The masks in order from any phase for a whole block: the XOR happens as each unit is
    // written, not in a second pass over the text.
    constexpr size_t BLOCK = 16;
    // The first BLOCK masks are repeated after the period, so 16 masks can be loaded from a phase
    // as high as 98: that load ends at index 113 of 115.
    char16_t masks[MASK_PERIOD + BLOCK];
    for (size_t a = 0; a < MASK_PERIOD; ++a)
        masks[a] = static_cast<char16_t>(static_cast<uint32_t>(key) + a + 1);
    std::copy(masks, masks + BLOCK, masks + MASK_PERIOD);
    size_t phase = 0;
    const auto next = [&phase] {
        const size_t current = phase;
        if (++phase == MASK_PERIOD)
            phase = 0;
        return current;
    };
    std::u16string out;
    // Reserving before the resize sets the spare room aside in the same allocation, and the final
    // shrink does not give it back.
    out.reserve(text.size() + spareUnits);
    // Four bytes make at most two units and a bad byte makes one, so the output pointer cannot
    // pass this size and put needs no bounds check.
    out.resize(text.size());  // never more units than bytes
    char16_t* o = out.data();
    const auto put = [&](char32_t unit) { *o++ = static_cast<char16_t>(unit ^ masks[next()]); };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
#ifdef __SSE2__
        // Sixteen bytes at a time: each widened to a unit and masked. A block that holds a
        // wider character keeps the units of the ASCII bytes before it; the rest of its
        // stores are overwritten by what follows (units never outrun bytes, so the stores
        // stay inside the text's size).
        while (end - p >= static_cast<ptrdiff_t>(BLOCK)) {
            // Interleaving with zero bytes widens each byte to a 16-bit unit, low eight bytes
            // first and then high eight. The unaligned loads and stores matter, as p, o and the
            // phase can stand at any offset.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i zero = _mm_setzero_si128();
            const auto* m = reinterpret_cast<const __m128i*>(masks + phase);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_xor_si128(_mm_unpacklo_epi8(v, zero), _mm_loadu_si128(m)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8),
                             _mm_xor_si128(_mm_unpackhi_epi8(v, zero), _mm_loadu_si128(m + 1)));
            // Bit k is the top bit of byte k, so the trailing zeros count the ASCII bytes in
            // front. For "abc" followed by 0xC2, bit 3 is the lowest one set and ascii is 3.
            const unsigned wide = static_cast<unsigned>(_mm_movemask_epi8(v));
            // The all-ASCII step is a constant, so the next load need not wait for this one.
            const size_t ascii = wide ? static_cast<size_t>(std::countr_zero(wide)) : BLOCK;
            if (!wide) {
                p += BLOCK;
                o += BLOCK;
                phase += BLOCK;
                // One subtraction is enough, as the phase was below 99 and grew by 16 at most: 90
                // becomes 106 and then 7, the mask that index 106 also holds.
                if (phase >= MASK_PERIOD)
                    phase -= MASK_PERIOD;
                continue;
            }
            p += ascii;
            o += ascii;
            phase += ascii;
            if (phase >= MASK_PERIOD)
                phase -= MASK_PERIOD;
            // Two-byte characters (the separators' marks among them) without the general
            // decoder.
            while (end - p >= 2 && p[0] >= 0xC2 && p[0] < 0xE0 && (p[1] & 0xC0) == 0x80) {
                // The bytes C2 A6 give 2 << 6 | 0x26, which is U+00A6, the broken bar. Lead bytes
                // C0 and C1 are kept out by the loop condition, since they could only begin
                // overlong forms.
                put(static_cast<char32_t>((p[0] & 0x1F) << 6 | (p[1] & 0x3F)));
                p += 2;
            }
            // What is still not ASCII here is a longer character, a malformed byte or one cut off
            // by the end, and goes to the general decoder below. Otherwise the block loop goes on
            // from the new position.
            if (p < end && *p >= 0x80)
                break;
        }
#endif
        // Handles the ASCII left over when fewer than 16 bytes remain, and all of it in builds
        // without SSE2.
        while (p < end && *p < 0x80)
            put(*p++);
        if (p >= end)
            break;
        // The lead byte gives the length, its payload bits and the smallest code point that needs
        // that length. A stray continuation byte, or one from F8 up, leaves len at 0 and is
        // rejected below.
        const unsigned b0 = *p;
        size_t len;
        char32_t cp, min;
        if ((b0 & 0xE0) == 0xC0)
            len = 2, cp = b0 & 0x1F, min = 0x80;
        else if ((b0 & 0xF0) == 0xE0)
            len = 3, cp = b0 & 0x0F, min = 0x800;
        else if ((b0 & 0xF8) == 0xF0)
            len = 4, cp = b0 & 0x07, min = 0x10000;
        else
            len = 0, cp = 0, min = 0;
        // The length is tested before any continuation byte is read, so a character cut off at the
        // end of the text does not cause a read past it.
        bool ok = len != 0 && p + len <= end;
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (p[k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
        // Surrogate code points pass on purpose, so that Unscramble's three-byte form of an
        // unpaired surrogate comes back as the same unit.
        ok = ok && cp >= min && cp <= 0x10FFFF;
        if (!ok) {
            put(0xFFFD);
            // Only one byte is skipped, so decoding picks up again at the next one; E0 80 80
            // therefore gives three U+FFFD.
            ++p;
        } else if (cp >= 0x10000) {
            // A code point above the 16-bit range becomes two units, each with its own mask.
            // U+1F600 leaves 0xF600 after the subtraction, which gives D83D and DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
            p += len;
        } else {
            put(cp);
            p += len;
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string Unscramble(std::u16string_view scrambled, int32_t key) {
    std::u16string units(scrambled);
    EnDecrypt(units.data(), units.size(), key);
    std::string out;
    // Three bytes per unit is the worst case, as a surrogate pair makes four bytes from two units.
    // This also leaves room for the eight-byte stores below.
    out.resize(units.size() * 3);
    char* o = out.data();
    const char16_t* p = units.data();
    const char16_t* end = p + units.size();
    while (p < end) {
#ifdef __SSE2__
        // ASCII eight units at a time: narrow each unit to a byte.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A unit is ASCII when no bit from 7 up is set. One wider unit among the eight ends
            // this loop; the code below then converts a single unit, and the outer loop tries
            // eight again.
            const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            p += 8;
            o += 8;
        }
#endif
        if (p >= end)
            break;
        char32_t u = *p++;
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
            continue;
        }
        // Only a high surrogate directly followed by a low one is joined. An unpaired one falls
        // through to the three-byte case, where Scramble can read it back.
        if (u >= 0xD800 && u <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            u = 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00);
        if (u < 0x800) {
            *o++ = static_cast<char>(0xC0 | (u >> 6));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (u >> 12));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (u >> 18));
            *o++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

// Each chunk's name is masked with a key made from its number. Halving can give neighbours the
// same key (with key1 5, chunks 0 and 1 both get 3), but their digits still keep the names apart.
std::u16string ChunkName(int32_t chunk, const ScrambleKeys& keys) {
    return EnDecrypt(Units("rsv_line" + std::to_string(chunk)), keys.ChunkKey(chunk));
}

std::u16string CountName(const ScrambleKeys& keys) {
    return EnDecrypt(u"rsv_linex", keys.CountNameKey());
}

std::string BankText(const std::vector<std::string_view>& pairJsons) {
    // The 64 leaves room for the wrapper, separator and digest; each pair adds its own size and a
    // comma, so the text is built without regrowing.
    size_t size = 64;
    for (auto pair : pairJsons)
        size += pair.size() + 1;
    std::string out;
    out.reserve(size);
    out = "{\"data\":[";
    bool first = true;
    for (auto pair : pairJsons) {
        if (!first)
            out += ',';
        first = false;
        out += pair;
    }
    out += "]}";
    // The digest covers the whole JSON list and nothing else, so it must be taken before the
    // separator is appended. DecodeBankText hashes the same range.
    const Md5Text digest = Md5Hex(out);
    out += DIGEST_SEPARATOR;
    out += View(digest);
    return out;
}

const char* DecodeBankText(std::string_view text, std::vector<std::string>& strings) {
    // Exactly one separator is allowed; with a second one it would be unclear where the list ends.
    const size_t split = text.find(DIGEST_SEPARATOR);
    if (split == std::string_view::npos ||
        text.find(DIGEST_SEPARATOR, split + DIGEST_SEPARATOR.size()) != std::string_view::npos)
        return "the bank text does not split into list and digest";
    const std::string_view list = text.substr(0, split);
    // The digest is compared before parsing, so strings stays untouched when the text does not
    // match.
    if (View(Md5Hex(list)) != text.substr(split + DIGEST_SEPARATOR.size()))
        return "the digest of the bank text does not match";
    if (!DeserializeWJson(list, strings))
        return "the bank text is not a list of strings";
    return nullptr;
}

namespace {

bool SameKeys(const ScrambleKeys& a, const ScrambleKeys& b) {
    return a.key1 == b.key1 && a.key2 == b.key2;
}

// Record names and the count record are the same from one save to the next; a save makes
// them once.
const std::u16string& SavedChunkName(int32_t chunk, const ScrambleKeys& keys) {
    // The cache belongs to one pair of keys and is emptied when another pair comes. The returned
    // reference lasts only until a later call adds names or clears the list, so callers use it at
    // once.
    struct Names {
        ScrambleKeys keys;
        std::vector<std::u16string> byChunk;
    };
    thread_local Names names;
    if (!SameKeys(names.keys, keys)) {
        names.keys = keys;
        names.byChunk.clear();
    }
    // Fills the gap up to the wanted chunk, so that the index in the vector is always the chunk
    // number.
    while (names.byChunk.size() <= static_cast<size_t>(chunk))
        names.byChunk.push_back(ChunkName(static_cast<int32_t>(names.byChunk.size()), keys));
    return names.byChunk[static_cast<size_t>(chunk)];
}

void WriteCountRecord(engine::PrefsStore& prefs, int32_t count, const ScrambleKeys& keys) {
    struct CountRecord {
        // No save writes a count of -1, so the first call on a thread always builds the record.
        int32_t count = -1;
        ScrambleKeys keys;
        std::u16string name, value;
    };
    thread_local CountRecord made;
    if (made.count != count || !SameKeys(made.keys, keys)) {
        const std::string text = std::to_string(count);
        // The plain value is the count, "_" and the digest of the count's digits. It is masked
        // with the content key, while the name uses a key of its own.
        made = {count, keys, CountName(keys),
                EnDecrypt(Units(text + "_" + GetMd5Hash(text)), keys.ContentKey())};
    }
    prefs.SetString(made.name, made.value);
}

}  // namespace

void WritePrefsImage(engine::PrefsStore& prefs, std::u16string scrambled,
                     const ScrambleKeys& keys) {
    // An empty text is stored as a count of 0 with no chunk records.
    if (scrambled.empty()) {
        WriteCountRecord(prefs, 0, keys);
        return;
    }
    int32_t chunk = 0;
    size_t start = 0;
    // The strict comparison leaves at least one unit for the last chunk. 25000 units make chunks
    // of 10000, 10000 and 5000, while exactly 20000 make two. The marker comes on top, so a last
    // chunk can hold 10005 units.
    for (; start + CHUNK_UNITS < scrambled.size(); start += CHUNK_UNITS, ++chunk)
        prefs.SetString(SavedChunkName(chunk, keys),
                        std::u16string_view(scrambled).substr(start, CHUNK_UNITS));
    scrambled.erase(0, start);
    // The marker is added after scrambling and stays plain in the store; ReadPrefsImage looks for
    // it before it unmasks anything.
    scrambled += END_MARKER;
    prefs.SetString(SavedChunkName(chunk, keys), std::move(scrambled));
    WriteCountRecord(prefs, chunk + 1, keys);
}

void WritePrefsImage(engine::PrefsStore& prefs, const BankImage& image, const ScrambleKeys& keys) {
    const Md5Text digest = Md5Hex(image.Json());
    char16_t tail[DIGEST_SEPARATOR_UNITS.size() + std::tuple_size_v<Md5Text>];
    std::copy(DIGEST_SEPARATOR_UNITS.begin(), DIGEST_SEPARATOR_UNITS.end(), tail);
    std::copy(digest.begin(), digest.end(), tail + DIGEST_SEPARATOR_UNITS.size());

    const std::u16string_view units = image.Units();
    const size_t size = units.size() + std::size(tail);
    thread_local std::u16string scrambled;
    // The buffer keeps its capacity between saves on the same thread. Old content does not matter,
    // because the list, the tail and the marker together overwrite every unit.
    scrambled.resize(size + END_MARKER.size());
    const int32_t key = keys.ContentKey();
    MaskUnits(units.data(), units.size(), scrambled.data(), key, 0);
    // The tail must carry on the masks where the list stopped, as if both were one text. After 250
    // units the phase is 250 mod 99 = 52, so the first tail unit gets key + 53.
    MaskUnits(tail, std::size(tail), scrambled.data() + units.size(), key,
              units.size() % MASK_PERIOD);
    std::copy(END_MARKER.begin(), END_MARKER.end(), scrambled.data() + size);

    // The records copy their text into the storage they already hold.
    const std::u16string_view text = scrambled;
    int32_t chunk = 0;
    size_t start = 0;
    // size leaves out the marker, so the cuts fall at the same places as in the other overload;
    // the last substr then takes the marker along. The separator and digest mean there is always
    // at least one chunk.
    for (; start + CHUNK_UNITS < size; start += CHUNK_UNITS, ++chunk)
        prefs.SetString(SavedChunkName(chunk, keys), text.substr(start, CHUNK_UNITS));
    prefs.SetString(SavedChunkName(chunk, keys), text.substr(start));
    WriteCountRecord(prefs, chunk + 1, keys);
}

void DeletePrefsImage(engine::PrefsStore& prefs, const ScrambleKeys& keys) {
    prefs.DeleteKey(CountName(keys));
    // Goes by the records found, not by the count, so it also works when the count is absent or
    // wrong. Chunks behind a gap are not reached.
    for (int32_t chunk = 0;; ++chunk) {
        const std::u16string name = ChunkName(chunk, keys);
        // The value must be read before the delete, since afterwards every record would look
        // empty. The empty one that ends the loop is deleted as well, which clears a record that
        // exists but holds nothing.
        const bool empty = prefs.GetString(name).empty();
        prefs.DeleteKey(name);
        if (empty)
            break;
    }
}

void RemoveStaleChunks(engine::PrefsStore& prefs, const ScrambleKeys& keys, int32_t count) {
    // Starts at the first chunk past the count, so the chunks in use are not touched. A count of 0
    // clears all chunks up to the first gap.
    for (int32_t chunk = count;; ++chunk) {
        const std::u16string name = ChunkName(chunk, keys);
        const bool empty = prefs.GetString(name).empty();
        prefs.DeleteKey(name);
        if (empty)
            break;
    }
}

namespace {

// Reads the count record. Returns false when the count cannot be read at all.
bool ReadCount(engine::PrefsStore& prefs, const ScrambleKeys& keys, PrefsImageRead& read,
               int32_t& count, bool& present) {
    const std::u16string record = prefs.GetString(CountName(keys));
    // An absent count record is not a problem but an empty store: the count stays 0 and the read
    // succeeds.
    present = !record.empty();
    count = 0;
    if (!present)
        return true;
    const std::string text = engine::ToUtf8(EnDecrypt(record, keys.ContentKey()));
    const size_t split = text.find('_');
    const std::string_view first = std::string_view(text).substr(0, split);
    // A bad digest is noted but does not stop the read. If the digits still parse, the chunks can
    // be joined for someone looking at the damage.
    if (split == std::string::npos || text.find('_', split + 1) != std::string::npos)
        read.problems.push_back({COUNT_LABEL, "does not split into count and digest"});
    else if (View(Md5Hex(first)) != std::string_view(text).substr(split + 1))
        read.problems.push_back({COUNT_LABEL, "the digest of the count does not match"});
    // The whole first part must be digits in range. "12x" stops early and is refused, as are -1
    // and anything above MAX_CHUNK_COUNT, which bounds the loop over the chunks.
    auto result = std::from_chars(first.data(), first.data() + first.size(), count);
    if (result.ec != std::errc() || result.ptr != first.data() + first.size() || count < 0 ||
        count > MAX_CHUNK_COUNT) {
        // A failed split or digest has already been noted for this record, so one damaged count
        // gives one problem.
        if (read.problems.empty())
            read.problems.push_back({COUNT_LABEL, "the count is not a chunk count"});
        return false;
    }
    return true;
}

}  // namespace

PrefsImageRead ReadPrefsImage(engine::PrefsStore& prefs, const ScrambleKeys& keys,
                              bool removeStaleChunks) {
    PrefsImageRead read;
    int32_t count;
    bool present;
    if (!ReadCount(prefs, keys, read, count, present)) {
        // Something is in the store even though its count is unreadable, so it must not pass for
        // an empty store. No chunk is read or deleted.
        read.stored = true;
        return read;
    }
    read.count = count;
    std::u16string joined;
    if (present) {
        // A count that failed its check cannot tell which chunks are stale.
        read.countChecked = read.problems.empty();
        if (removeStaleChunks && read.countChecked)
            RemoveStaleChunks(prefs, keys, count);
        // A run of missing chunks is one problem: an edited count may name a million.
        int32_t missingFrom = -1;
        // Closes a run at the chunk after its last missing one. With chunks 1 and 2 of 5 absent,
        // the call at chunk 3 reports "chunk records 1 to 2"; a call with no open run does
        // nothing.
        const auto endMissingRun = [&](int32_t end) {
            if (missingFrom < 0)
                return;
            if (end - missingFrom == 1)
                read.problems.push_back({ChunkLabel(missingFrom), "is missing", false});
            else
                read.problems.push_back(
                    {ChunkRangeLabel(missingFrom, end - 1), "are missing", false});
            missingFrom = -1;
        };
        for (int32_t chunk = 0; chunk < count; ++chunk) {
            const std::u16string piece = prefs.GetString(ChunkName(chunk, keys));
            if (piece.empty() && missingFrom < 0)
                missingFrom = chunk;
            else if (!piece.empty())
                endMissingRun(chunk);
            // A missing chunk adds nothing, so later units move forward by 10000. As 10000 mod 99
            // is 1, they then meet the wrong masks and unscramble to garbage.
            joined += piece;
        }
        // A run that reaches the last chunk has no later piece to close it, so it is closed here.
        endMissingRun(count);
    }
    // Covers both an absent count record and a count whose chunks are all missing; in the second
    // case the problems are kept although stored stays false.
    if (joined.empty())
        return read;
    read.stored = true;
    if (joined.size() < END_MARKER.size()) {
        read.problems.push_back({ChunkLabel(count - 1), "is shorter than the end marker"});
        return read;
    }
    // A missing marker is noted without giving up: the last five units are cut off either way and
    // the rest is still unscrambled. Whether the text is intact is for the digest check in
    // DecodeBankText to tell.
    if (std::u16string_view(joined).substr(joined.size() - END_MARKER.size()) != END_MARKER)
        read.problems.push_back({ChunkLabel(count - 1), "does not end with the end marker"});
    joined.resize(joined.size() - END_MARKER.size());
    read.joined = true;
    read.bankText = Unscramble(joined, keys.ContentKey());
    return read;
}

}  // namespace vaultkeep::detail
