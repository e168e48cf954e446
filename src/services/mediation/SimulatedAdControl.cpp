/*
 * Maps the runner's command words to ad actions by exact, case-sensitive match; an unknown word
 * gives an empty optional.
 */
#include "services/mediation/SimulatedAdControl.h"

namespace services {

std::optional<AdDrive> ParseAdDrive(const std::string& word) {
    if (word == "reward")
        return AdDrive::Reward;
    if (word == "close")
        return AdDrive::Close;
    if (word == "click")
        return AdDrive::Click;
    if (word == "fail-show")
        return AdDrive::FailShow;
    return std::nullopt;
}

}  // namespace services
