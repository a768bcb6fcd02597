// A musician's recording through the rules, for the page: a MIDI file's
// bytes in; the notes that come in and those that go out, on one time axis,
// the summary rulecheck prints, and the mapped file to download.
#pragma once

#include <string>
#include <vector>

namespace workbench {

// JSON: {"error"} for a file that is refused (with the byte offset and why);
// else {"notes":[...],"summary","seconds","in":[[start,end,channel,key]...],
// "out":[...],"play":[[seconds,status,data...]...],"hanging","mapped"}.
// Times are seconds by the file's tempo; a note that never ends has the end
// -1, so that the page marks it where it starts; channels count 1 to 16.
// "notes" names what is amiss in the file and each damaged track; "play" is
// what a MIDI output is sent to play the mapped file, in playing order;
// "mapped" is the mapped file in base64.
std::string RecordingJson(const std::vector<std::string>& texts, const std::string& bytes);

// RFC 4648 base64, with padding.
std::string Base64(const std::string& bytes);

}  // namespace workbench
