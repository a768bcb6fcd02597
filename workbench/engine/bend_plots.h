// What a rule that sends Pitch Bend does to the bend as one 14-bit value, for
// the page's plot: the module scales the LSB and the MSB apart, and a receiver
// reads them together as MSB × 128 + LSB. A rule sends a bend for every type
// whose status it turns into En: a bend, or a controller, a pressure, a key or
// a program that drives it.
#pragma once

#include <string>
#include <vector>

namespace workbench {

// For every rule and every incoming type it sends a Pitch Bend for, one plot:
// 128 columns along what comes in (a bend's MSB, each column its 128 LSBs; the
// moving byte of another type, a controller's value or a pressure, each column
// every controller or key the rule catches beside it), each the lowest and
// highest 14-bit bend sent, as the engine computes it, and the points where
// the source rests and ends. A sent byte outside 0 to 127 is no bend: such
// inputs are counted apart. JSON: {"bends":[{"rule","type","axis","top" (the
// axis's end: 16383 or 127),"columns":[{"low","high","caught","spilled"} or
// null when nothing of the column is caught, ...128],"points":[{"name","in",
// "out" or null when not caught or spilled,"caught","rest"}],
// "passThrough"}]}.
std::string BendJson(const std::vector<std::string>& texts);

}  // namespace workbench
