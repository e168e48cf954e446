#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vaultkeep/BankImage_internal.h"

namespace vaultkeep::detail {

// The key bank: a table of (stored name, stored text) rows. Rows 0..LastIndex() are in
// use and their order is the order a full save writes them; the table's row count is its
// capacity, 100 at first and grown 100 rows at a time. Names are found through an index
// that always points at the lowest row carrying the name, so lookups do not grow with the
// bank while every answer stays what a scan from row 0 would give.
class KeyBank {
  public:
    static constexpr int32_t GROWTH = 100;

    using Row = BankRow;

    KeyBank() { Clear(); }

    // Row index, or -1.
    int32_t Find(std::string_view name) const;
    const std::string* Text(std::string_view name) const;
    // Replaces the text in place when the name is in use, else appends a row. The row's
    // strings keep their storage: a value rewritten on every payment allocates nothing.
    void Set(std::string_view name, std::string_view text);
    // Moves the last row into the gap.
    void Delete(std::string_view name);
    // An empty table of 100 rows.
    void Clear();
    // The whole table replaced: `capacity` rows, the pairs from row 0 on.
    void Replace(std::vector<Row> rows, int32_t capacity);

    int32_t LastIndex() const { return static_cast<int32_t>(used) - 1; }
    // Only an image that repeats a name puts it into two rows.
    bool HasRepeatedNames() const { return index.size() != used; }
    int32_t RowCount() const { return static_cast<int32_t>(table.size()); }
    // Any row below RowCount(); rows above LastIndex() are empty.
    const Row& At(int32_t index) const { return table[index]; }
    // Row `index` as the bank text writes it.
    std::string_view PairJson(int32_t index) const { return Image().Pair(index); }
    // Rows 0..LastIndex() as a full save writes them, brought up to date.
    const BankImage& Image() const {
        image.Update(std::span<const Row>(table.data(), used));
        return image;
    }
    // Appends "name","text" as JSON strings.
    static void AppendPairJson(std::string& out, std::string_view name, std::string_view text);

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Every row a name occupies; more than one only after loading an image that repeats it.
    using RowList = std::vector<int32_t>;

    void IndexAdd(const std::string& name, int32_t row);
    void IndexMove(const std::string& name, int32_t from, int32_t to);
    void IndexRemove(const std::string& name, int32_t row);
    void Reindex();

    std::vector<Row> table;
    size_t used = 0;
    std::unordered_map<std::string, RowList, Hash, std::equal_to<>> index;
    mutable BankImage image;
};

}  // namespace vaultkeep::detail
