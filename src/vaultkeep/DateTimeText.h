#pragma once

#include <string>
#include <string_view>

#include "vaultkeep/ValueTypes.h"

namespace vaultkeep {

// The stored form of a date-time, "MM/dd/yyyy HH:mm:ss" with ASCII digits whatever the
// locale. Fractions of a second are dropped; times outside years 1 to 9999 are clamped.
std::string DateTimeToText(DateTime time);
// Parses exactly that pattern; false on anything else.
bool DateTimeFromText(std::string_view text, DateTime& time);

}  // namespace vaultkeep
