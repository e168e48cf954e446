#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The name among `names` that `given` most likely misspells, for "did you mean" hints: the
// one fewest single-letter edits away (a swap of two neighbours counts as one), when that
// is at most a third of its length and no more than two. Ties go to the earlier name; a
// name equal to `given` is no hint and never returned.
std::optional<std::string> ClosestName(std::string_view given,
                                       const std::vector<std::string>& names);

// Letters to insert, delete, replace or swap with a neighbour to turn `a` into `b`.
size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace engine
