#include "vaultkeep/KeyBank_internal.h"

#include <algorithm>

#include "vaultkeep/ValueJson_internal.h"

namespace vaultkeep::detail {

int32_t KeyBank::Find(std::string_view name) const {
    auto it = index.find(name);
    if (it == index.end())
        return -1;
    // Row lists are not kept sorted: with a name at rows 1 and 4, moving row 4 to 0 leaves {1, 0},
    // so the minimum has to be searched for.
    return *std::min_element(it->second.begin(), it->second.end());
}

const std::string* KeyBank::Text(std::string_view name) const {
    const int32_t row = Find(name);
    // The pointer leads into the table, so growing or replacing the table invalidates it.
    return row < 0 ? nullptr : &table[row].text;
}

void KeyBank::Set(std::string_view name, std::string_view text) {
    if (const int32_t row = Find(name); row >= 0) {
        table[row].text.assign(text);
        image.RowChanged(row);
        return;
    }
    if (used >= table.size())
        table.resize(table.size() + GROWTH);
    Row& row = table[used];
    row.name = name;
    row.text.assign(text);
    image.RowChanged(static_cast<int32_t>(used));
    IndexAdd(row.name, static_cast<int32_t>(used));
    ++used;
}

void KeyBank::AppendPairJson(std::string& out, std::string_view name, std::string_view text) {
    WriteBankTextString(out, name);
    out += ',';
    WriteBankTextString(out, text);
}

void KeyBank::Delete(std::string_view name) {
    const int32_t row = Find(name);
    if (row < 0)
        return;
    const auto last = static_cast<int32_t>(used) - 1;
    IndexRemove(table[row].name, row);
    if (row != last) {
        IndexMove(table[last].name, last, row);
        table[row] = std::move(table[last]);
        image.RowChanged(row);
    }
    table[last] = Row{};
    --used;
}

void KeyBank::Clear() {
    table.assign(GROWTH, Row{});
    used = 0;
    index.clear();
    image.AllChanged();
}

void KeyBank::Replace(std::vector<Row> rows, int32_t capacity) {
    used = rows.size();
    table = std::move(rows);
    table.resize(std::max<size_t>(static_cast<size_t>(capacity), used));
    Reindex();
    image.AllChanged();
}

void KeyBank::IndexAdd(const std::string& name, int32_t row) {
    index[name].push_back(row);
}

void KeyBank::IndexMove(const std::string& name, int32_t from, int32_t to) {
    auto& rows = index.find(name)->second;
    *std::find(rows.begin(), rows.end(), from) = to;
}

void KeyBank::IndexRemove(const std::string& name, int32_t row) {
    auto it = index.find(name);
    auto& rows = it->second;
    rows.erase(std::find(rows.begin(), rows.end(), row));
    // Find takes the minimum of a list without checking for emptiness, so an emptied entry must
    // leave the index.
    if (rows.empty())
        index.erase(it);
}

void KeyBank::Reindex() {
    index.clear();
    index.reserve(used);
    for (size_t i = 0; i < used; ++i)
        IndexAdd(table[i].name, static_cast<int32_t>(i));
}

}  // namespace vaultkeep::detail
