/*
 * Measures spelling distance between two words with a table cut down to three rolling rows, then
 * uses it to pick the nearest candidate within a limit set by the candidate's length.
 */
#include "engine/ClosestName.h"

#include <algorithm>

namespace engine {

size_t EditDistance(std::string_view a, std::string_view b) {
    // Three rows of the optimal-string-alignment table: the one before last for swaps.
    std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        last[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t replace = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, replace});
            // For "ab" and "ba" this takes before[0] + 1 = 1, where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // Moves each row back one place; the oldest lands in row and is overwritten by the next
        // pass.
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

std::optional<std::string> ClosestName(std::string_view given,
                                       const std::vector<std::string>& names) {
    std::optional<std::string> best;
    size_t bestDistance = 0;
    for (const auto& name : names) {
        const size_t distance = EditDistance(given, name);
        // Names of up to 5 letters allow one edit, longer ones two.
        const size_t allowed = std::min<size_t>(2, std::max<size_t>(1, name.size() / 3));
        if (distance == 0 || distance > allowed)
            continue;
        if (!best || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace engine
