// What a rescaling rule sends for every incoming value, for the page's plot.
#pragma once

#include <string>
#include <vector>

namespace workbench {

// For every rule whose output range of a data byte is a real range (both
// bounds numbers), for both its outgoing data bytes: for each incoming value 0
// to 127 of the byte that feeds it, whether the rule catches it and the value
// it sends, as the engine computes it. JSON: {"plots":[{"rule","byte",
// "sourceByte","sourceName","outName","sourceTypedOffset","outTypedOffset"
// (1 where the byte is a program, typed from 1),"sourceLow","sourceHigh","outLow",
// "outHigh","scaled","inverted","spills","values":[value or null when not
// caught, ...128]}]}; an open bound is null.
std::string ScalingJson(const std::vector<std::string>& texts);

}  // namespace workbench
