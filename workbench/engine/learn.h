// Learn: a rule row's catch fields (channel, type, data ranges) taken from
// the messages played while the row listens, through Web MIDI or the page's
// keyboard.
#pragma once

#include <string>

namespace workbench {

// `text` (a new rule's when empty) with fields 1 to 6 set to catch the first
// channel message of `messages` (hexadecimal bytes, one a line, in the order
// played): its channel and type, and its first data byte (note, controller,
// program) widened to every later message of that type and channel; the
// second byte, a velocity or a value, caught whole. Pitch Bend catches both
// bytes whole: they are one value. As JSON: {"text","words"}, "words" telling
// what was learnt, or why nothing was (the text is then `text` unchanged).
std::string LearnJson(const std::string& text, const std::string& messages);

}  // namespace workbench
