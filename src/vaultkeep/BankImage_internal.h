#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vaultkeep::detail {

// One row of the key bank: its stored name and text.
struct BankRow {
    std::string name;
    std::string text;
};

// The list a full save of the bank digests and scrambles, {"data":["name","text",...]},
// both as UTF-8 (what the digest reads) and as 16-bit code units (what the scramble masks),
// kept up to date row by row: between two saves usually one or two rows change, and only
// they are written again, in place.
class BankImage {
  public:
    // Row `row` now holds another name or text, or was added.
    void RowChanged(int32_t row);
    // Rows were replaced wholesale: the next update writes every row.
    void AllChanged() { whole = true; }

    // Brings the text up to the rows (the bank's rows 0..LastIndex()).
    void Update(std::span<const BankRow> rows);

    std::string_view Json() const { return json; }
    std::u16string_view Units() const { return units; }
    // Row `row` as "name","text", as of the last update.
    std::string_view Pair(int32_t row) const;

  private:
    // Where each row's piece starts (the comma before it included, after row 0), in the
    // text and in its units; one entry more than there are rows, at the closing "]}".
    struct Start {
        size_t byte;
        size_t unit;
    };

    size_t Rows() const { return starts.empty() ? 0 : starts.size() - 1; }
    void Rebuild(std::span<const BankRow> rows);
    void Truncate(size_t rows);
    void Rewrite(int32_t row, const BankRow& content);
    void Append(int32_t row, const BankRow& content);
    // The piece of row `row` in `piece` and `pieceUnits`.
    void MakePiece(int32_t row, const BankRow& content);

    std::string json;
    std::u16string units;
    std::vector<Start> starts;
    std::vector<int32_t> changed;
    bool whole = true;
    // Kept for their capacity.
    std::string piece;
    std::u16string pieceUnits;
};

}  // namespace vaultkeep::detail
