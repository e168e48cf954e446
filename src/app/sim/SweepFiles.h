#pragma once

#include <string>
#include <vector>

#include "app/sim/RunResult.h"

namespace app {

// The CSV files beside a report. Every row names its variant and seed, so one file holds
// every run; numbers never depend on the locale.
std::string PurchasesCsv(const std::vector<Purchase>& purchases);
std::string RunsTimelineCsv(const std::vector<RunResult>& runs);
std::string RunsPurchasesCsv(const std::vector<RunResult>& runs);
std::string RunsMilestonesCsv(const std::vector<RunResult>& runs);

}  // namespace app
