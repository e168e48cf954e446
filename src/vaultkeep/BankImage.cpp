#include "vaultkeep/BankImage_internal.h"

#include <algorithm>

#include "engine/Text.h"
#include "vaultkeep/ValueJson_internal.h"

namespace vaultkeep::detail {

namespace {

constexpr std::string_view OPEN = "{\"data\":[";
constexpr std::u16string_view OPEN_UNITS = u"{\"data\":[";
constexpr std::string_view CLOSE = "]}";
constexpr std::u16string_view CLOSE_UNITS = u"]}";
// With more rows changed than this since the last update, writing every row again costs
// less than moving the text behind each of them.
constexpr size_t REWRITES_BEFORE_REBUILD = 8;

// The code units of UTF-8 text, as engine::FromUtf8 gives them: never more units than bytes.
void AppendUnits(std::u16string& out, std::string_view text) {
    const size_t from = out.size();
    out.resize(from + text.size());
    char16_t* o = out.data() + from;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            *o++ = static_cast<char16_t>(byte);
            ++i;
            continue;
        }
        char32_t cp;
        const size_t length = engine::DecodeUtf8(text, i, cp);
        if (length == 0) {
            *o++ = u'\uFFFD';
            ++i;
        } else if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
            i += length;
        } else {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            i += length;
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

}  // namespace

void BankImage::RowChanged(int32_t row) {
    if (whole || std::find(changed.begin(), changed.end(), row) != changed.end())
        return;
    if (changed.size() == REWRITES_BEFORE_REBUILD) {
        whole = true;
        changed.clear();
        return;
    }
    changed.push_back(row);
}

void BankImage::Update(std::span<const BankRow> rows) {
    if (whole) {
        Rebuild(rows);
        return;
    }
    if (changed.empty() && Rows() == rows.size())
        return;
    if (Rows() > rows.size())
        Truncate(rows.size());
    for (const int32_t row : changed)
        if (static_cast<size_t>(row) < Rows())
            Rewrite(row, rows[static_cast<size_t>(row)]);
    changed.clear();
    for (size_t row = Rows(); row < rows.size(); ++row)
        Append(static_cast<int32_t>(row), rows[row]);
}

std::string_view BankImage::Pair(int32_t row) const {
    const size_t from = starts[static_cast<size_t>(row)].byte + (row > 0 ? 1 : 0);
    return std::string_view(json).substr(from, starts[static_cast<size_t>(row) + 1].byte - from);
}

void BankImage::Rebuild(std::span<const BankRow> rows) {
    json.assign(OPEN);
    units.assign(OPEN_UNITS);
    starts.clear();
    starts.reserve(rows.size() + 1);
    for (size_t row = 0; row < rows.size(); ++row) {
        starts.push_back({json.size(), units.size()});
        MakePiece(static_cast<int32_t>(row), rows[row]);
        json += piece;
        units += pieceUnits;
    }
    starts.push_back({json.size(), units.size()});
    json += CLOSE;
    units += CLOSE_UNITS;
    changed.clear();
    whole = false;
}

void BankImage::Truncate(size_t rows) {
    const Start from = starts[rows], to = starts.back();
    json.erase(from.byte, to.byte - from.byte);
    units.erase(from.unit, to.unit - from.unit);
    starts.resize(rows + 1);
}

void BankImage::Rewrite(int32_t row, const BankRow& content) {
    MakePiece(row, content);
    const auto at = static_cast<size_t>(row);
    const Start from = starts[at], to = starts[at + 1];
    json.replace(from.byte, to.byte - from.byte, piece);
    units.replace(from.unit, to.unit - from.unit, pieceUnits);
    const size_t oldBytes = to.byte - from.byte, oldUnits = to.unit - from.unit;
    if (piece.size() == oldBytes && pieceUnits.size() == oldUnits)
        return;
    // Unsigned wrap-around adds a negative change as well.
    const size_t byteShift = piece.size() - oldBytes, unitShift = pieceUnits.size() - oldUnits;
    for (size_t i = at + 1; i < starts.size(); ++i) {
        starts[i].byte += byteShift;
        starts[i].unit += unitShift;
    }
}

void BankImage::Append(int32_t row, const BankRow& content) {
    MakePiece(row, content);
    const Start end = starts.back();
    json.insert(end.byte, piece);
    units.insert(end.unit, pieceUnits);
    starts.push_back({end.byte + piece.size(), end.unit + pieceUnits.size()});
}

void BankImage::MakePiece(int32_t row, const BankRow& content) {
    piece.clear();
    if (row > 0)
        piece += ',';
    WriteBankTextString(piece, content.name);
    piece += ',';
    WriteBankTextString(piece, content.text);
    pieceUnits.clear();
    AppendUnits(pieceUnits, piece);
}

}  // namespace vaultkeep::detail
