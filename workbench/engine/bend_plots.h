// What a Pitch Bend rule does to the bend as one 14-bit value, for the page's
// plot: the module scales the LSB and the MSB apart, and a receiver reads them
// together as MSB × 128 + LSB.
#pragma once

#include <string>
#include <vector>

namespace workbench {

// For every rule that catches Pitch Bend and sends Pitch Bend: for each incoming
// MSB 0 to 127 (one column of 128 incoming bends), the lowest and highest
// 14-bit bend sent for the LSBs the rule catches, as the engine computes them,
// and what full down, rest and full up become. A sent byte outside 0 to 127 is
// no bend: such inputs are counted apart. JSON: {"bends":[{"rule","columns":
// [{"low","high","caught","spilled"} or null when nothing of the column is
// caught, ...128],"points":[{"name","in","out" or null when not caught or
// spilled,"caught"}],"passThrough"}]}.
std::string BendJson(const std::vector<std::string>& texts);

}  // namespace workbench
