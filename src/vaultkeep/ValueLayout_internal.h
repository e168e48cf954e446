#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vaultkeep/DateTimeText.h"
#include "vaultkeep/ValueJson_internal.h"
#include "vaultkeep/ValueTypes.h"

namespace vaultkeep::detail {

// True exactly when the text, lower-cased, is "true".
bool StringToBool(std::string_view text);

// The texts of 2-D cells: decimal numbers without locale, bools as "True"/"False".
std::string CellText(int32_t value);
std::string CellText(float value);
std::string CellText(bool value);
inline const std::string& CellText(const std::string& value) {
    return value;
}
void ParseCell(std::string_view text, int32_t& value);
void ParseCell(std::string_view text, float& value);
void ParseCell(std::string_view text, bool& value);
inline void ParseCell(std::string_view text, std::string& value) {
    value = text;
}

// A 2-D array as one row string per first index, each the JSON text of its cells' texts.
template <typename T>
std::vector<std::string> ToArrayFrom2D(const Array2D<T>& table) {
    std::vector<std::string> rows;
    rows.reserve(table.Rows());
    std::vector<std::string> cells(table.Columns());
    for (int32_t r = 0; r < table.Rows(); ++r) {
        for (int32_t c = 0; c < table.Columns(); ++c)
            cells[c] = CellText(T(table.At(r, c)));
        rows.push_back(SerializeWJson(cells));
    }
    return rows;
}

// The inverse: the column count comes from the first row; a shorter later row leaves its
// missing cells at the type's default, a longer one has its extra cells ignored. Nothing
// when the table would have more cells than its rows have bytes: a table the store writes
// never does, and an edited one must not claim billions of default cells.
template <typename T>
std::optional<Array2D<T>> To2DFromArray(const std::vector<std::string>& rows) {
    size_t bytes = 0;
    for (const std::string& row : rows)
        bytes += row.size();
    Array2D<T> table;
    std::vector<std::string> cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!DeserializeWJson(rows[r], cells))
            cells.clear();
        if (r == 0) {
            if (!cells.empty() && rows.size() > bytes / cells.size())
                return std::nullopt;
            table =
                Array2D<T>(static_cast<int32_t>(rows.size()), static_cast<int32_t>(cells.size()));
        }
        const size_t columns = std::min(cells.size(), static_cast<size_t>(table.Columns()));
        for (size_t c = 0; c < columns; ++c) {
            T value{};
            ParseCell(cells[c], value);
            table.At(static_cast<int32_t>(r), static_cast<int32_t>(c)) = value;
        }
    }
    return table;
}

}  // namespace vaultkeep::detail
