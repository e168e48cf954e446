// The JSON texts of the store's values, through the internal readers and the typed getters.
//
// Input: byte 0 picks the kind (mod 22), byte 1 holds flags, the rest is a value's JSON
// text as a row keeps it ({"data":...}).
//   flags bits 0-1: the row's check: 1 a wrong digest, 2 none, else the right one.
//   flag bit 2: the row's text names another key.
// Checks: the reader never crashes; on strict JSON it accepts and reads what a reference
// JSON parser (nlohmann) reads, and refuses what does not fit the kind; what it reads, the
// writer writes back to the same value; date-times and 2-D tables survive their text
// forms; the getter returns exactly what the reader read (and reports a damaged row
// instead); a value the getter returned can be set and read back unchanged, and serves as
// a default unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "StoreValues.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "vaultkeep/DateTimeText.h"
#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/StoredImage_internal.h"
#include "vaultkeep/ValueLayout_internal.h"

namespace {

using namespace vaultkeep;
namespace d = vaultkeep::detail;

constexpr std::string_view KEY = "fuzz";
constexpr std::string_view CORRUPTED = "<Hack_Error>: fuzz entry is corrupted";

// ---- the reference: what a strict JSON text of the kind holds, read with nlohmann

using Json = nlohmann::json;

// Accept with a value, Reject, or Unknown where strict JSON does not settle it (a float
// beyond the float range, below its smallest step, or written as a fraction of zero).
enum class Verdict { Accept, Reject, Unknown };

Verdict Both(Verdict a, Verdict b) {
    if (a == Verdict::Reject || b == Verdict::Reject)
        return Verdict::Reject;
    return a == Verdict::Unknown || b == Verdict::Unknown ? Verdict::Unknown : Verdict::Accept;
}

Verdict Expect(const Json& j, int32_t& out) {
    if (!j.is_number_integer())
        return Verdict::Reject;
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > uint64_t(INT32_MAX))
            return Verdict::Reject;
    } else if (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
        return Verdict::Reject;
    }
    out = j.get<int32_t>();
    return Verdict::Accept;
}

Verdict Expect(const Json& j, float& out) {
    if (!j.is_number())
        return Verdict::Reject;
    const double d = j.get<double>();
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return Verdict::Unknown;
    out = static_cast<float>(d);
    // A written zero, or a number too small for a float (or even for the reference's double).
    if (out == 0 && (d != 0 || j.is_number_float()))
        return Verdict::Unknown;
    return Verdict::Accept;
}

Verdict Expect(const Json& j, bool& out) {
    if (!j.is_boolean())
        return Verdict::Reject;
    out = j.get<bool>();
    return Verdict::Accept;
}

Verdict Expect(const Json& j, std::string& out) {
    if (j.is_null()) {
        out.clear();
        return Verdict::Accept;
    }
    if (!j.is_string())
        return Verdict::Reject;
    out = j.get<std::string>();
    return Verdict::Accept;
}

// Objects of float members: the named ones must be numbers, the others may be anything.
Verdict ExpectMembers(const Json& j, std::initializer_list<std::pair<const char*, float*>> fields) {
    if (!j.is_object())
        return Verdict::Reject;
    Verdict verdict = Verdict::Accept;
    for (auto& [name, field] : fields)
        if (auto it = j.find(name); it != j.end())
            verdict = Both(verdict, Expect(*it, *field));
    return verdict;
}
Verdict Expect(const Json& j, Vector2& v) {
    return ExpectMembers(j, {{"x", &v.x}, {"y", &v.y}});
}
Verdict Expect(const Json& j, Vector3& v) {
    return ExpectMembers(j, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
}
Verdict Expect(const Json& j, Vector4& v) {
    return ExpectMembers(j, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}});
}
Verdict Expect(const Json& j, Color& c) {
    c = Color{0, 0, 0, 0};
    return ExpectMembers(j, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}});
}

template <typename T>
Verdict Expect(const Json& j, std::vector<T>& out) {
    out.clear();
    if (j.is_null())
        return Verdict::Accept;
    if (!j.is_array())
        return Verdict::Reject;
    Verdict verdict = Verdict::Accept;
    for (const Json& element : j) {
        T value{};
        verdict = Both(verdict, Expect(element, value));
        out.push_back(value);
    }
    return verdict;
}

// A text nlohmann reads as strict JSON, with no NUL byte, no key twice in an object (the two
// readers settle repeats differently) and no deeper than the store reads.
std::optional<Json> StrictJson(std::string_view text) {
    // nlohmann ends a text at a NUL byte, which strict JSON does not.
    bool plain = text.find('\0') == std::string_view::npos;
    std::vector<std::set<std::string>> keys;
    Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth > 60)
            plain = false;
        if (event == Json::parse_event_t::object_start)
            keys.emplace_back();
        else if (event == Json::parse_event_t::object_end && !keys.empty())
            keys.pop_back();
        else if (event == Json::parse_event_t::key && !keys.empty() &&
                 !keys.back().insert(parsed.get<std::string>()).second)
            plain = false;
        return true;
    };
    Json json = Json::parse(text.begin(), text.end(), check, false);
    if (json.is_discarded() || !plain)
        return std::nullopt;
    return json;
}

template <typename Stored>
Verdict ExpectBox(const Json& root, Stored& out) {
    out = Stored{};
    if (!root.is_object())
        return Verdict::Reject;
    const auto it = root.find("data");
    return it == root.end() ? Verdict::Accept : Expect(*it, out);
}

// Equal values; floats may differ in their last bit, as the reference rounds twice.
bool Same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b)) || std::nextafter(a, b) == b;
}
bool Same(int32_t a, int32_t b) {
    return a == b;
}
bool Same(bool a, bool b) {
    return a == b;
}
bool Same(const std::string& a, const std::string& b) {
    return a == b;
}
bool Same(const Vector2& a, const Vector2& b) {
    return Same(a.x, b.x) && Same(a.y, b.y);
}
bool Same(const Vector3& a, const Vector3& b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
}
bool Same(const Vector4& a, const Vector4& b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w);
}
bool Same(const Color& a, const Color& b) {
    return Same(a.r, b.r) && Same(a.g, b.g) && Same(a.b, b.b) && Same(a.a, b.a);
}
template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(T(a[i]), T(b[i])))
            return false;
    return true;
}

template <typename Stored>
void CompareWithReference(std::string_view text, const std::optional<Stored>& read) {
    const std::optional<Json> json = StrictJson(text);
    if (!json)
        return;
    Stored expected{};
    const Verdict verdict = ExpectBox(*json, expected);
    if (verdict == Verdict::Unknown)
        return;
    fuzz::Require(read.has_value() == (verdict == Verdict::Accept),
                  read ? "the reader took a text that does not fit the kind"
                       : "the reader refused a strict JSON text of the kind");
    if (read)
        fuzz::Require(Same(*read, expected), "the reader read another value than the reference");
}

// ---- the store's own forms

template <typename T>
struct Table2D : std::false_type {};
template <typename T>
struct Table2D<Array2D<T>> : std::true_type {
    using Cell = T;
};

// The value a getter makes of a stored value that the reader accepted; nothing when it
// must read as damaged. Checks the text forms on the way.
template <typename Value, typename Stored>
std::optional<std::string> ExpectedValue(const Stored& stored) {
    if constexpr (std::is_same_v<Value, DateTime>) {
        DateTime time;
        if (!DateTimeFromText(stored, time))
            return std::nullopt;
        fuzz::Require(DateTimeToText(time) == stored, "a date-time text does not come back");
        return fuzz::Canon(time);
    } else if constexpr (std::is_same_v<Value, std::vector<DateTime>>) {
        std::vector<DateTime> times(stored.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            if (!DateTimeFromText(stored[i], times[i]))
                return std::nullopt;
            fuzz::Require(DateTimeToText(times[i]) == stored[i],
                          "a date-time text does not come back");
        }
        return fuzz::Canon(times);
    } else if constexpr (Table2D<Value>::value) {
        using Cell = typename Table2D<Value>::Cell;
        const std::optional<Value> table = d::To2DFromArray<Cell>(stored);
        if (!table)
            return std::nullopt;
        const std::optional<Value> again = d::To2DFromArray<Cell>(d::ToArrayFrom2D(*table));
        fuzz::Require(again && fuzz::Canon(*again) == fuzz::Canon(*table),
                      "a 2-D table changed through its row texts");
        return fuzz::Canon(*table);
    } else {
        return fuzz::Canon(stored);
    }
}

template <typename Stored>
std::optional<Stored> ReadText(std::string_view text) {
    Stored stored{};
    if (!d::DeserializeWJson(text, stored))
        return std::nullopt;
    const std::string written = d::SerializeWJson(stored);
    Stored again{};
    fuzz::Require(d::DeserializeWJson(written, again), "the writer's text does not read back");
    fuzz::Require(fuzz::Canon(again) == fuzz::Canon(stored),
                  "a value changed through the writer and the reader");
    return stored;
}

void PutRow(KeyEx kind, std::string_view keyPart, std::string_view json, unsigned check) {
    std::string name(GetKeyExtension(kind));
    name += "$";
    name += KEY;
    std::string text(keyPart);
    text += d::VALUE_SEPARATOR;
    text += json;
    auto& bank = d::State().keyBank;
    if (check == 1)
        bank.Set(name + "_sys", d::GetMd5Hash(text + "x"));
    else if (check != 2)
        bank.Set(name + "_sys", d::GetMd5Hash(text));
    bank.Set(name, std::move(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const auto kind = static_cast<KeyEx>(data[0] % KEY_EX_COUNT);
    const unsigned check = data[1] & 3;
    const bool otherKey = data[1] & 4;
    const std::string_view json = fuzz::AsText(data + 2, size - 2);

    engine::ScopedMemoryPrefs memoryPrefs;
    Vaultkeep::Configure(fuzz::KeyPair(0));
    Vaultkeep::HasKey(KEY);  // loads the (empty) image first
    engine::LogCapture log;

    fuzz::WithKind(kind, [&](KeyEx, auto storedType, auto get, auto getOr, auto set) {
        using Stored = decltype(storedType);
        using Value = decltype(get(KEY));
        const std::optional<Stored> stored = ReadText<Stored>(json);
        CompareWithReference(json, stored);
        const std::optional<std::string> expected =
            stored ? ExpectedValue<Value>(*stored) : std::nullopt;

        PutRow(kind, otherKey ? "other" : KEY, json, check);
        const Value got = get(KEY);
        const bool plainRow = check == 0 || check == 3;
        if (!plainRow)
            fuzz::Require(log.Contains(CORRUPTED), "a row with a wrong check was not reported");
        if (plainRow && !otherKey && json.find(d::VALUE_SEPARATOR) == std::string_view::npos) {
            fuzz::Require(log.Contains(CORRUPTED) == !expected,
                          expected ? "a readable value was reported as corrupted"
                                   : "an unreadable value was not reported");
            if (expected)
                fuzz::Require(fuzz::Canon(got) == *expected,
                              "the getter returned another value than the reader read");
        }

        log.Clear();
        set(KEY, got);
        fuzz::Require(fuzz::Canon(get(KEY)) == fuzz::Canon(got),
                      "a value set from what the getter returned reads back changed");
        fuzz::Require(!log.Contains("<Hack_Error>"), "the store's own row reads as corrupted");
        fuzz::Require(fuzz::Canon(getOr("absent", got)) == fuzz::Canon(got),
                      "a default came back changed");
    });
    return 0;
}
