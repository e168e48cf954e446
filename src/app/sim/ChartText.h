#pragma once

#include <string>

namespace app::chart {

// The small texts the timeline's SVG and the sweep report share.

// Text made safe inside SVG/HTML elements and attribute values.
std::string Escape(const std::string& text);
// A compact axis label: 1500 -> 1.5K.
std::string Compact(double v);
// A rounded top for an axis, so the gridlines fall on readable values.
double NiceCeiling(double v);

}  // namespace app::chart
