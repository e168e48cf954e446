/*
 * Turns configuration text into checked values, or into a ConfigError that says where the trouble
 * is. LoadConfigJson reads the text and ParseConfigJson builds the tree, with DuplicateKeys
 * watching the parser's events. ConfigSection and ConfigList then walk that tree, each handing the
 * source name and a longer path to the sections and lists it makes. That path is what lets a
 * failure deep in the tree reach FailField with its full name. The typed readers check a value
 * first and write the caller's variable last.
 */
#include "engine/ConfigFields.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "engine/JsonInput.h"
#include "engine/KnownFields.h"

namespace engine {

using Json = nlohmann::json;

namespace {

// Stands in only for a bound the caller left open; a bound the caller gives is used as it is.
constexpr double MAX_NUMBER = 1e15;

// A top-level key gets no leading dot: "" and "audio" give "audio", while "audio" and "volume"
// give "audio.volume".
std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// std::to_string writes six decimals, so 0.25 arrives as "0.250000" and leaves as "0.25". The
// decimal point stops the trimming, so 100 keeps its own zeros: "100.000000" becomes "100." and
// then "100".
std::string Compact(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

// What is wrong with `v` for `bounds`, or nothing; `limit` bounds what the caller left open.
std::optional<std::string> OutOfBounds(double v, const Bounds& bounds, double limit) {
    const double low = bounds.low.value_or(-limit);
    const double high = bounds.high.value_or(limit);
    // Only a low bound the caller gave can be exclusive; the one taken from `limit` is itself
    // allowed.
    const bool belowLow = bounds.lowIncluded || !bounds.low ? v < low : v <= low;
    if (!belowLow && v <= high)
        return std::nullopt;
    // With both bounds given, the message states the whole range whichever side failed: 1.5
    // against From(0, 1) gives "must be 0 to 1".
    if (bounds.low && bounds.high)
        return bounds.lowIncluded
                   ? "must be " + Compact(low) + " to " + Compact(high)
                   : "must be more than " + Compact(low) + " and at most " + Compact(high);
    // Here the side that failed is named, even when its bound came from `limit`: 2e15 against
    // AtLeast(0) gives "must be at most 1000000000000000".
    if (belowLow)
        return (bounds.lowIncluded || !bounds.low ? "must be at least " : "must be more than ") +
               Compact(low);
    return "must be at most " + Compact(high);
}

// Tracks where the parser is, so that a key given twice in one object is named by its path.
class DuplicateKeys {
  public:
    explicit DuplicateKeys(std::string source) : source(std::move(source)) {}

    // Called by the parser at each event; returning true keeps the value in the tree. For
    // {"a":[{"b":1,"b":2}]} the frames' paths are "", "a" and "a[0]", and the second "b" fails as
    // "a[0].b".
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            // Here() must run before the push, while the last frame is still the parent that holds
            // this object.
            case Json::parse_event_t::object_start:
                frames.push_back({Here(), false, 0, {}, {}});
                break;
            case Json::parse_event_t::array_start:
                frames.push_back({Here(), true, 0, {}, {}});
                break;
            case Json::parse_event_t::key: {
                auto& frame = frames.back();
                // The key comes before its value, so it is kept for Here() to name whatever opens
                // next.
                frame.key = parsed.get<std::string>();
                if (!frame.keys.insert(frame.key).second)
                    FailField(source, Join(frame.path, frame.key), "is given twice");
                break;
            }
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                // The closed container was itself an entry of its parent, so the parent's frame
                // must be on top again before Next() counts it.
                frames.pop_back();
                Next();
                break;
            case Json::parse_event_t::value:
                Next();
                break;
        }
        return true;
    }

  private:
    // One object or list still open. `index` matters only for a list, `key` and `keys` only for an
    // object.
    struct Frame {
        std::string path;
        bool isList;
        size_t index;
        std::string key;
        std::set<std::string, std::less<>> keys;
    };

    // The path of the value about to be read.
    std::string Here() const {
        if (frames.empty())
            return "";
        const Frame& f = frames.back();
        return f.isList ? f.path + "[" + std::to_string(f.index) + "]" : Join(f.path, f.key);
    }
    // An object needs no step here, as its next key event replaces `key`.
    void Next() {
        if (!frames.empty() && frames.back().isList)
            ++frames.back().index;
    }

    std::string source;
    std::vector<Frame> frames;
};

}  // namespace

// Two choices are joined by "or" alone, a single one stands by itself, and an empty list gives an
// empty text.
std::string OneOf(const std::vector<std::string_view>& choices) {
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i)
        text += std::string(i == 0                    ? ""
                            : i + 1 == choices.size() ? " or "
                                                      : ", ") +
                "\"" + std::string(choices[i]) + "\"";
    return text;
}

void FailField(const std::string& source, const std::string& path, std::string_view what) {
    throw ConfigError(source + ": field \"" + path + "\" " + std::string(what));
}

Json ParseConfigJson(std::string_view text, const std::string& source) {
    Json parsed;
    try {
        // The ConfigError for a repeated key is not a Json::exception, so the handler below does
        // not reword it as invalid JSON.
        parsed = JsonInput::Parse(text, DuplicateKeys(source));
    } catch (const Json::exception& e) {  // a number beyond a double is out_of_range
        throw ConfigError(source + ": not valid JSON (" + e.what() + ")");
    }
    if (!parsed.is_object())
        throw ConfigError(source + ": must hold a JSON object");
    return parsed;
}

Json LoadConfigJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw ConfigError(file.string() + ": cannot read the file");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return ParseConfigJson(text, file.string());
}

// `node` refers to the caller's JSON and copies nothing, so the parsed tree must outlive this
// section and the sections and lists taken from it.
ConfigSection::ConfigSection(const Json& object, std::string source, std::string path)
    : node(object), file(std::move(source)), at(std::move(path)) {
    if (!node.is_object()) {
        // The top level has no field name to quote, so the message names only the source.
        if (at.empty())
            throw ConfigError(file + ": must hold a JSON object");
        FailField(file, at, "must be an object");
    }
}

std::string ConfigSection::PathOf(std::string_view key) const {
    return Join(at, key);
}

void ConfigSection::OnlyFields(std::initializer_list<std::string_view> known) const {
    CheckKnownFields(node, file, at, known);
}

void ConfigSection::OnlyFields(const std::vector<std::string>& known) const {
    // The views point into the strings of `known`, which outlive this call.
    const std::vector<std::string_view> views(known.begin(), known.end());
    CheckKnownFields(node, file, at, views);
}

// Treats null as absent for the readers built on it; the std::optional overload of Read does its
// own lookup because it must tell the two apart.
const Json* ConfigSection::Member(std::string_view key) const {
    const auto it = node.find(key);
    return it == node.end() || it->is_null() ? nullptr : &*it;
}

bool ConfigSection::Has(std::string_view key) const {
    return Member(key) != nullptr;
}

// A field set to null also counts as missing. Fail does not return, so `v` is not null after the
// check.
const Json& ConfigSection::Require(std::string_view key) const {
    const Json* v = Member(key);
    if (!v)
        Fail(key, "is missing");
    return *v;
}

void ConfigSection::Fail(std::string_view key, std::string_view what) const {
    FailField(file, PathOf(key), what);
}

// Whole numbers are accepted too. `out` is written only after the checks, so a refused value
// leaves it as it was.
void ConfigSection::Read(std::string_view key, double& out, Bounds bounds) const {
    const Json* v = Member(key);
    if (!v)
        return;
    if (!v->is_number())
        Fail(key, "must be a number");
    const double d = v->get<double>();
    if (const auto wrong = OutOfBounds(d, bounds, MAX_NUMBER))
        Fail(key, *wrong);
    out = d;
}

// Starts from the current value, which survives the trip through double unchanged when the field
// is absent. The bounds are checked before the value is rounded to a float.
void ConfigSection::Read(std::string_view key, float& out, Bounds bounds) const {
    double d = out;
    Read(key, d, bounds);
    out = static_cast<float>(d);
}

void ConfigSection::Read(std::string_view key, int32_t& out, Bounds bounds) const {
    const Json* v = Member(key);
    if (!v)
        return;
    // A number written with a fraction is refused even when that fraction is zero: 5 passes, 5.0
    // does not.
    if (!v->is_number_integer())
        Fail(key, "must be a whole number");
    // A huge unsigned number would read as a negative one.
    if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT32_MAX))
        Fail(key, "must fit in 32 bits");
    const int64_t d = v->get<int64_t>();
    if (d < INT32_MIN || d > INT32_MAX)
        Fail(key, "must fit in 32 bits");
    // The limit is 2147483648, one above INT32_MAX, because its negative is exactly INT32_MIN. A
    // side left open thus refuses nothing that passed the 32-bit check.
    if (const auto wrong = OutOfBounds(static_cast<double>(d), bounds, INT32_MAX + 1.0))
        Fail(key, *wrong);
    out = static_cast<int32_t>(d);
}

void ConfigSection::Read(std::string_view key, bool& out) const {
    const Json* v = Member(key);
    if (!v)
        return;
    if (!v->is_boolean())
        Fail(key, "must be true or false");
    out = v->get<bool>();
}

void ConfigSection::Read(std::string_view key, std::string& out) const {
    const Json* v = Member(key);
    if (!v)
        return;
    if (!v->is_string())
        Fail(key, "must be a text");
    out = v->get<std::string>();
}

void ConfigSection::Read(std::string_view key, std::vector<std::string>& out) const {
    const Json* v = Member(key);
    if (!v)
        return;
    if (!v->is_array())
        Fail(key, "must be a list of texts");
    // Gathered apart, so a bad entry halfway leaves `out` whole. The result replaces the old list
    // rather than adding to it, and an empty list empties it.
    std::vector<std::string> texts;
    for (const auto& entry : *v) {
        if (!entry.is_string())
            Fail(key, "must be a list of texts");
        texts.push_back(entry.get<std::string>());
    }
    out = std::move(texts);
}

void ConfigSection::Read(std::string_view key, std::optional<std::string>& out) const {
    const auto it = node.find(key);
    if (it == node.end())
        return;
    if (it->is_null()) {
        out.reset();
        return;
    }
    if (!it->is_string())
        Fail(key, "must be a text or null");
    out = it->get<std::string>();
}

void ConfigSection::ReadChoice(std::string_view key, std::string& out,
                               std::initializer_list<std::string_view> choices) const {
    // Starts from the current value, so with the field absent that value must itself be one of the
    // choices, or the call fails. The comparison is exact, including case.
    std::string value = out;
    Read(key, value);
    for (const auto& choice : choices)
        if (value == choice) {
            out = std::move(value);
            return;
        }
    Fail(key, "must be " + OneOf(choices));
}

// Only an absent or null member gives nothing; one of another type fails in the ConfigSection
// constructor.
std::optional<ConfigSection> ConfigSection::Section(std::string_view key) const {
    const Json* v = Member(key);
    if (!v)
        return std::nullopt;
    return ConfigSection(*v, file, PathOf(key));
}

ConfigSection ConfigSection::RequireSection(std::string_view key) const {
    return ConfigSection(Require(key), file, PathOf(key));
}

std::optional<ConfigList> ConfigSection::List(std::string_view key) const {
    const Json* v = Member(key);
    if (!v)
        return std::nullopt;
    return ConfigList(*v, file, PathOf(key));
}

ConfigList ConfigSection::RequireList(std::string_view key) const {
    return ConfigList(Require(key), file, PathOf(key));
}

// Keeps a reference to the list, with the same demand on the tree's lifetime as ConfigSection.
ConfigList::ConfigList(const Json& list, std::string source, std::string path)
    : node(list), file(std::move(source)), at(std::move(path)) {
    if (!node.is_array())
        FailField(file, at, "must be a list");
}

std::string ConfigList::PathOf(size_t i) const {
    return at + "[" + std::to_string(i) + "]";
}

// `i` must be below size(), since indexing a const JSON list does not check it. The entry's path,
// such as "levels[2]", becomes the prefix for its fields.
ConfigSection ConfigList::Section(size_t i) const {
    return ConfigSection(node[i], file, PathOf(i));
}

std::string ConfigList::Text(size_t i) const {
    if (!node[i].is_string())
        Fail(i, "must be a text");
    return node[i].get<std::string>();
}

// Called before entries are read by index, this makes the indexes below `count` valid.
void ConfigList::RequireSize(size_t count) const {
    if (node.size() != count)
        Fail("must hold exactly " + std::to_string(count) + " entries, not " +
             std::to_string(node.size()));
}

void ConfigList::Fail(size_t i, std::string_view what) const {
    FailField(file, PathOf(i), what);
}

// Blames the list as a whole, where the overload above blames one entry.
void ConfigList::Fail(std::string_view what) const {
    FailField(file, at, what);
}

}  // namespace engine
