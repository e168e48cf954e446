/*
 * Carries preferences between the C++ store and the page's Module.idbPrefs object, as JSON text in
 * both directions. LoadAll turns the page's records into a map, and Commit sends a batch of
 * changes in one call. A value travels as a name, a kind letter ("s", "i" or "f") and the content,
 * so both sides must agree on that shape.
 */
#include "IndexedDbPrefsBackend.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

// Names and texts cross as arrays of UTF-16 code units, so that any name the store holds
// (unpaired surrogates included) comes back unchanged.
EM_JS(char*, mintpress_idb_records, (), {
    const text = Module.idbPrefs.recordsJson();
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, mintpress_idb_commit, (const char* json),
      { Module.idbPrefs.commit(UTF8ToString(json)); });

namespace web {

namespace {

using Json = nlohmann::json;

Json Units(std::u16string_view text) {
    Json out = Json::array();
    for (char16_t c : text)
        out.push_back(static_cast<unsigned>(c));
    return out;
}

std::u16string FromUnits(const Json& units) {
    std::u16string out;
    for (const Json& u : units)
        out += static_cast<char16_t>(u.get<unsigned>());
    return out;
}

}  // namespace

std::map<std::u16string, engine::PrefValue> IndexedDbPrefsBackend::LoadAll() {
    char* text = mintpress_idb_records();
    // Parses without exceptions: bad text gives a discarded value, which is not an array, so the
    // result is an empty map. The buffer came from _malloc and belongs to this function, which
    // frees it next.
    const Json records = Json::parse(text, nullptr, false);
    std::free(text);
    std::map<std::u16string, engine::PrefValue> out;
    if (!records.is_array())
        return out;
    for (const Json& r : records) {
        // A record of the wrong shape is skipped and the others still load.
        if (!r.is_array() || r.size() != 3 || !r[0].is_array() || !r[1].is_string())
            continue;
        const std::string kind = r[1].get<std::string>();
        if (kind == "s" && r[2].is_array())
            out[FromUnits(r[0])] = FromUnits(r[2]);
        else if (kind == "i" && r[2].is_number_integer())
            out[FromUnits(r[0])] = r[2].get<int32_t>();
        else if (kind == "f" && r[2].is_number())
            out[FromUnits(r[0])] = static_cast<float>(r[2].get<double>());
    }
    return out;
}

void IndexedDbPrefsBackend::Commit(bool deleteAllFirst,
                                   const std::vector<engine::PrefChange>& changes) {
    Json flush = {{"clear", deleteAllFirst}, {"changes", Json::array()}};
    for (const engine::PrefChange& c : changes) {
        // An int 5 named "A" becomes [[65],"i",5]; a change with a null value pointer stays
        // [[65]], the name alone.
        Json change = Json::array({Units(c.name)});
        if (c.value) {
            if (const auto* s = std::get_if<std::u16string>(c.value))
                change.push_back("s"), change.push_back(Units(*s));
            else if (const auto* i = std::get_if<int32_t>(c.value))
                change.push_back("i"), change.push_back(*i);
            else
                change.push_back("f"),
                    change.push_back(static_cast<double>(std::get<float>(*c.value)));
        }
        flush["changes"].push_back(std::move(change));
    }
    mintpress_idb_commit(flush.dump().c_str());
}

}  // namespace web
