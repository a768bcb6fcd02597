// Notes that would hang: a Note On goes out somewhere its Note Off never
// reaches. Found by playing every channel and note through the real module,
// once with all the rules and once with each rule alone to name the culprit.
#pragma once

#include <string>
#include <vector>

#include "warning.h"

namespace rulecheck {

// texts[k] is the text of rule k. The result has one list of warnings per rule.
// A Note On is played with velocity 100; its Note Off both as a Note Off with
// velocity 0 and as a Note On with velocity 0, the two ways keyboards send it.
std::vector<std::vector<Warning>> FindHangingNotes(const std::vector<std::string>& texts);

}  // namespace rulecheck
