#pragma once

#include <string>
#include <vector>

namespace vaultkeep {

// What a look at a stored image (in the preference store, a save file or kept records) found, for
// tools and people: every check that failed, and the rows a first load would put in the bank.
struct StoredImageReport {
    struct Problem {
        std::string
            record;  // "count record (rsv_linex)", "chunk record 2 (rsv_line2)", "row 4 (int$a)"
        std::string check;
    };
    struct Row {
        std::string name;
        std::string text;
    };

    bool stored = false;
    // A first load would fill the bank (true also when nothing is stored).
    bool loads = false;
    std::vector<Problem> problems;
    std::vector<Row> rows;
    // Keys whose value rows are named like another key's check rows (KeyNameCollidesWith);
    // only edited data and earlier tools made them. Each is among the problems too.
    std::vector<std::string> collidingKeys;
    // For kept records of a damaged image only, when it does not load: the rows read from it
    // all the same (its digest ignored, its last digest separator taken), or when even that
    // fails, its unscrambled text, for a person recovering a player's progress.
    std::vector<Row> salvagedRows;
    std::string unscrambledText;

    bool Healthy() const { return problems.empty(); }
};

}  // namespace vaultkeep
