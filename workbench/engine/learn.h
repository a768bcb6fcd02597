// Learn: a rule row's catch fields (channel, type, data ranges) taken from
// the messages played while the row listens, through Web MIDI or the page's
// keyboard.
#pragma once

#include <string>

namespace workbench {

// `text` (a new rule's when empty) with fields 1 to 6 set to catch what was
// played, once `message` (hexadecimal bytes) is added to what `learnt` says
// was played before it ("" when the row starts listening). The first channel
// message sets the channel and type; later ones of that type and channel
// add their first data byte (note, controller, program). Notes widen to a
// range from the lowest key to the highest, as a keyboard's keys are played
// at their ends; controllers and programs are caught as played: the row
// takes the run of neighbouring values that holds the first one, and each
// other run is offered as a rule of its own. The second byte, a velocity or
// a value, is caught whole; Pitch Bend catches both bytes whole, as they are
// one value. A message with a data byte over 127 is no MIDI message, and is
// left out. As JSON: {"text","words","learnt","others":[{"text","words"}]}:
// "words" telling what was learnt, or why nothing was (the text is then
// `text` unchanged); "learnt", to hand back with the next message, so that
// each message is read once however long the row listens.
std::string LearnJson(const std::string& text, const std::string& learnt,
                      const std::string& message);

}  // namespace workbench
