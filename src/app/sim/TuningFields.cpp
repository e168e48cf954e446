/*
 * Reads, edits and compares a tuning held as a JSON tree, with its values addressed by path.
 * EffectiveTuning builds the tree by laying one file over another. NumberAt and SetNumberAt split
 * a path with Steps and follow it with Walk, while NumericFields and TuningChanges recurse over
 * the tree and write paths in the same syntax. No state is kept between calls.
 */
#include "app/sim/TuningFields.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "app/GameApp.h"
#include "app/config/ConfigFile.h"

namespace app {

namespace {

using nlohmann::json;

// Recurses only where both sides hold an object. Otherwise the value from `over` wins, so a list,
// a null or an object laid over a number replaces what was there.
void Overlay(json& base, const json& over) {
    for (const auto& [key, value] : over.items()) {
        if (value.is_object() && base.contains(key) && base[key].is_object())
            Overlay(base[key], value);
        else
            base[key] = value;
    }
}

// "a.b[2].c" -> a, b, [2], c
struct Step {
    std::string key;
    // Negative marks a step by key; zero or more is a list index, and the key is then left empty.
    long index = -1;
};

std::vector<Step> Steps(const std::string& path) {
    std::vector<Step> out;
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const size_t close = path.find(']', i);
            const std::string digits =
                close == std::string::npos ? "" : path.substr(i + 1, close - i - 1);
            // At most six digits keep std::stol within the range of a long. A missing ] leaves
            // `digits` empty and so ends in the same error.
            if (digits.empty() || digits.size() > 6 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                throw std::runtime_error("field " + path + ": a list index must be [N]");
            out.push_back({"", std::stol(digits)});
            i = close + 1;
            continue;
        }
        const size_t end = path.find_first_of(".[", i);
        out.push_back({path.substr(i, end == std::string::npos ? std::string::npos : end - i)});
        i = end == std::string::npos ? path.size() : end;
    }
    // Dots are skipped above, so a path of nothing but dots ends here just as an empty one does.
    if (out.empty())
        throw std::runtime_error("an empty field name");
    return out;
}

json* Walk(json& root, const std::string& path) {
    json* node = &root;
    for (const auto& s : Steps(path)) {
        if (s.index >= 0) {
            if (!node->is_array() || static_cast<size_t>(s.index) >= node->size())
                return nullptr;
            node = &(*node)[static_cast<size_t>(s.index)];
        } else {
            // The contains check has to come first: operator[] on a mutable object would insert a
            // null under an unknown key.
            if (!node->is_object() || !node->contains(s.key))
                return nullptr;
            node = &(*node)[s.key];
        }
    }
    return node;
}

void Collect(const json& node, const std::string& path, std::vector<std::string>& out) {
    if (node.is_number()) {
        out.push_back(path);
    } else if (node.is_object()) {
        for (const auto& [key, value] : node.items())
            Collect(value, path.empty() ? key : path + "." + key, out);
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            Collect(node[i], fmt::format("{}[{}]", path, i), out);
    }
}

// A side that lacks the element is passed down as null. For a list x, [1,2] against [1,3,4] gives
// x[1] from 2 to 3 and x[2] from "-" to 4. An object found on one side only is reported whole, as
// a single change.
void Compare(const json& a, const json& b, const std::string& path, std::vector<FieldChange>& out) {
    if (a.is_object() && b.is_object()) {
        for (const auto& [key, value] : a.items())
            Compare(value, b.contains(key) ? b[key] : json(), path.empty() ? key : path + "." + key,
                    out);
        for (const auto& [key, value] : b.items())
            if (!a.contains(key))
                Compare(json(), value, path.empty() ? key : path + "." + key, out);
        return;
    }
    if (a.is_array() && b.is_array()) {
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            Compare(i < a.size() ? a[i] : json(), i < b.size() ? b[i] : json(),
                    fmt::format("{}[{}]", path, i), out);
        return;
    }
    if (a == b)
        return;
    auto text = [](const json& v) { return v.is_null() ? std::string("-") : v.dump(); };
    out.push_back({path, text(a), text(b)});
}

}  // namespace

json EffectiveTuning(const std::filesystem::path& economyFile) {
    json tuning = json::object();
    if (const auto shipped = FindConfigFile("config/economy.json"); !shipped.empty())
        tuning = ConfigFile::Load(shipped).json();
    if (!economyFile.empty())
        Overlay(tuning, ConfigFile::Load(economyFile).json());
    return tuning;
}

double NumberAt(const json& tuning, const std::string& path) {
    // Walk takes a mutable tree, so each call copies the whole tuning.
    json copy = tuning;
    const json* node = Walk(copy, path);
    if (!node)
        throw std::runtime_error("field " + path + " is not in the economy file");
    if (!node->is_number())
        throw std::runtime_error("field " + path + " is not a number");
    return node->get<double>();
}

void SetNumberAt(json& tuning, const std::string& path, double value, bool roundWhole) {
    json* node = Walk(tuning, path);
    if (!node)
        throw std::runtime_error("field " + path + " is not in the economy file");
    if (!node->is_number())
        throw std::runtime_error("field " + path + " is not a number");
    if (roundWhole && node->is_number_integer())
        value = std::round(value);
    // An integer field given 2.5 becomes the integer 3 with `roundWhole`. Without it 2.5 is
    // stored, and later calls no longer see an integer field there. A field that already held a
    // fraction stays floating point even when given 3.
    if (node->is_number_integer() && value == static_cast<double>(static_cast<long long>(value)))
        *node = static_cast<long long>(value);
    else
        *node = value;
}

std::vector<std::string> NumericFields(const json& tuning) {
    std::vector<std::string> out;
    Collect(tuning, "", out);
    return out;
}

std::vector<FieldChange> TuningChanges(const json& base, const json& other) {
    std::vector<FieldChange> out;
    Compare(base, other, "", out);
    return out;
}

}  // namespace app
