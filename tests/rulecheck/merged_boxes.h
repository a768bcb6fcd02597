// Boxes of messages merged block by block: neighbours that differ in one
// range only are joined, along each range in turn, twice round; boxes of
// different types are never joined. The definition the reach's boxes are held
// to (rule_analysis.cpp makes the same joins in the order it makes its runs).
#pragma once

#include <vector>

#include "checker/message_box.h"

namespace rulecheck {

std::vector<MessageBox> MergedBoxes(std::vector<MessageBox> boxes);

}  // namespace rulecheck
