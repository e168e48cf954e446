/*
 * Converts raw preference records to JSON text and back, with strings held as arrays of UTF-16
 * code units. Going out, RecordsToJson puts one RecordJson object on each line, and well-formed
 * strings get a readable text twin beside their units. Coming back, RecordsFromJson checks the
 * shape of each record in turn and leaves name and string values to ReadUnits, which accepts
 * either form. The functions share no state, and bad input ends the whole read with a
 * RecordsError, so a caller never gets a partial list.
 */
#include "vaultkeep/PrefsRecordsJson.h"

#include "engine/CharConv.h"
#include "engine/JsonInput.h"
#include "engine/Text.h"

namespace vaultkeep {

namespace {

using Json = nlohmann::ordered_json;

// The shortest digits that read back as the same float.
double ShortestFloat(float value) {
    // Writing the float out in decimal and reading those digits as a double keeps the JSON short:
    // 0.1f gives 0.1, where a plain widening would give 0.10000000149011612.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double out = value;
    std::from_chars(buffer, end, out);
    return out;
}

// Each unit becomes a number, so u"Hi" gives [72,105] and an empty string gives an empty array.
Json UnitsJson(const std::u16string& units) {
    Json out = Json::array();
    for (char16_t u : units)
        out.push_back(static_cast<int>(u));
    return out;
}

std::u16string ReadUnits(const Json& record, const char* unitsField, const char* textField,
                         const std::string& where) {
    // The units win when both forms are present. A units field of the wrong type is an error even
    // if the text field beside it is good.
    if (auto it = record.find(unitsField); it != record.end()) {
        if (!it->is_array())
            throw RecordsError(where + ": field " + unitsField + " must be an array of code units");
        std::u16string units;
        for (auto& u : *it) {
            // The type test comes first: 65.5 would otherwise be cut to 65, and the library would
            // throw its own exception for a string instead of a RecordsError.
            if (!u.is_number_integer() || u.get<int64_t>() < 0 || u.get<int64_t>() > 0xFFFF)
                throw RecordsError(where + ": field " + unitsField +
                                   " must hold code units from 0 to 65535");
            units += static_cast<char16_t>(u.get<int64_t>());
        }
        return units;
    }
    if (auto it = record.find(textField); it != record.end()) {
        if (!it->is_string())
            throw RecordsError(where + ": field " + textField + " must be a string");
        return engine::FromUtf8(it->get<std::string>());
    }
    throw RecordsError(where + ": missing field " + unitsField);
}

}  // namespace

Json RecordJson(const engine::PrefsStore::Record& record) {
    Json j;
    j["name"] = UnitsJson(record.name);
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The last branch takes whatever is neither string nor int. A new alternative in the
            // variant needs its own branch, or it may be written as a float.
            if constexpr (std::is_same_v<T, std::u16string>) {
                j["kind"] = "string";
                j["value"] = UnitsJson(v);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                j["kind"] = "int";
                j["value"] = v;
            } else {
                j["kind"] = "float";
                j["value"] = ShortestFloat(v);
            }
        },
        record.value);
    // Text with an unpaired surrogate gets no readable twin, since its units could not be rebuilt
    // from valid UTF-8.
    if (engine::IsWellFormedUtf16(record.name))
        j["nameText"] = engine::ToUtf8(record.name);
    if (auto* s = std::get_if<std::u16string>(&record.value); s && engine::IsWellFormedUtf16(*s))
        j["valueText"] = engine::ToUtf8(*s);
    return j;
}

std::string RecordsToJson(const std::vector<engine::PrefsStore::Record>& records) {
    std::string out = "[";
    bool first = true;
    for (auto& record : records) {
        out += first ? "\n" : ",\n";
        first = false;
        out += RecordJson(record).dump();
    }
    // With no records, first is still true and the result is "[]" with no line break in it.
    out += first ? "]" : "\n]";
    return out;
}

std::vector<engine::PrefsStore::Record> RecordsFromJson(const std::string& text) {
    Json root;
    try {
        root = engine::JsonInput::Parse<Json>(text);
    } catch (const Json::exception& e) {
        // Parser errors are rethrown as RecordsError, so callers have one type to catch for
        // malformed JSON and for wrong fields.
        throw RecordsError(std::string("not valid JSON (") + e.what() + ")");
    }
    if (!root.is_array())
        throw RecordsError("the top level must be an array of records");
    std::vector<engine::PrefsStore::Record> records;
    for (size_t i = 0; i < root.size(); ++i) {
        const Json& record = root[i];
        // The index counts from 0, so the second record is reported as "record 1".
        const std::string where = "record " + std::to_string(i);
        if (!record.is_object())
            throw RecordsError(where + ": must be an object");
        engine::PrefsStore::Record out;
        out.name = ReadUnits(record, "name", "nameText", where);
        auto kind = record.find("kind");
        if (kind == record.end() || !kind->is_string())
            throw RecordsError(where + ": field kind must be \"string\", \"int\" or \"float\"");
        const std::string k = kind->get<std::string>();
        if (k == "string") {
            out.value = ReadUnits(record, "value", "valueText", where);
        } else if (k == "int" || k == "float") {
            auto value = record.find("value");
            if (value == record.end())
                throw RecordsError(where + ": missing field value");
            if (k == "int") {
                // The range is tested at 64 bits before the narrowing read; 2147483648 is refused
                // here instead of wrapping to a negative number. A value written as 1.0 is refused
                // too, as it is not an integer in the parser's terms.
                if (!value->is_number_integer() || value->get<int64_t>() < INT32_MIN ||
                    value->get<int64_t>() > INT32_MAX)
                    throw RecordsError(where + ": field value must be a 32-bit integer");
                out.value = value->get<int32_t>();
            } else {
                // Whole numbers are accepted for a float, so a hand-written 3 reads as 3.0.
                if (!value->is_number())
                    throw RecordsError(where + ": field value must be a number");
                out.value = value->get<float>();
            }
        } else {
            throw RecordsError(where + ": field kind must be \"string\", \"int\" or \"float\"");
        }
        records.push_back(std::move(out));
    }
    return records;
}

}  // namespace vaultkeep
