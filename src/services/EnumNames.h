#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace services {

// One member of an enumeration and the name it is written by.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

// An enumeration's one name table, kept beside the enumeration: every member once, in
// declaration order. The tables are a handful of entries, so lookups simply walk them.
template <class E, std::size_t N>
using EnumNames = std::array<EnumName<E>, N>;

// The name of value, or none for a number the table does not list.
template <class E, std::size_t N>
constexpr const char* FindName(const EnumNames<E, N>& table, E value) {
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}

template <class E, std::size_t N>
constexpr const char* NameOr(const EnumNames<E, N>& table, E value, const char* fallback) {
    const char* name = FindName(table, value);
    return name ? name : fallback;
}

// The member written as name (exact spelling), or none.
template <class E, std::size_t N>
constexpr std::optional<E> FindValue(const EnumNames<E, N>& table, std::string_view name) {
    for (const auto& entry : table)
        if (name == entry.name)
            return entry.value;
    return std::nullopt;
}

// Whether the table lists the numbers first, first + 1, ... in order and no name twice, as
// a table of an enumeration with consecutive numbers must: a member left out in the middle
// or listed twice fails this at compile time.
template <class E, std::size_t N>
constexpr bool IsConsecutive(const EnumNames<E, N>& table, std::underlying_type_t<E> first = 0) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::underlying_type_t<E>>(table[i].value) !=
            first + static_cast<std::underlying_type_t<E>>(i))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (std::string_view(table[i].name) == table[j].name)
                return false;
    }
    return true;
}

// Whether two enumerations list the same members: as many, with the same numbers under the
// same names, in the same order.
template <class A, std::size_t N, class B, std::size_t M>
constexpr bool SameMembers(const EnumNames<A, N>& a, const EnumNames<B, M>& b) {
    if (N != M)
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<long long>(a[i].value) != static_cast<long long>(b[i].value) ||
            std::string_view(a[i].name) != b[i].name)
            return false;
    return true;
}

}  // namespace services
