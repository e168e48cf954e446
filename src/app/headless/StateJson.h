#pragma once

namespace app {

// The shortest digits that read back as the same float, as a JSON number: state lines
// show 0.1, not 0.10000000149011612.
double ShortestFloat(float value);

}  // namespace app
