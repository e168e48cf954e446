#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace vaultkeep {

// The engine's vectors and colours are stored as they are; the engine has no 4-vector.
using Vector2 = engine::Vector2;
using Vector3 = engine::Vector3;
using Color = engine::Color;

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vector4&) const = default;
};

// A calendar date and time without a zone. The store keeps whole seconds only, from
// 01/01/0001 00:00:00 to 12/31/9999 23:59:59.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

inline constexpr DateTime MIN_DATE_TIME{
    std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1}};

// A rectangular table of Rows() x Columns() cells, stored row by row.
template <typename T>
class Array2D {
  public:
    Array2D() = default;
    Array2D(int32_t rows, int32_t columns, const T& fill = T{})
        : rowCount(rows), columnCount(columns), cells(static_cast<size_t>(rows) * columns, fill) {}

    int32_t Rows() const { return rowCount; }
    int32_t Columns() const { return columnCount; }
    decltype(auto) At(int32_t row, int32_t column) { return cells[Offset(row, column)]; }
    decltype(auto) At(int32_t row, int32_t column) const { return cells[Offset(row, column)]; }

    bool operator==(const Array2D&) const = default;

  private:
    size_t Offset(int32_t row, int32_t column) const {
        return static_cast<size_t>(row) * columnCount + column;
    }

    int32_t rowCount = 0;
    int32_t columnCount = 0;
    std::vector<T> cells;
};

}  // namespace vaultkeep
