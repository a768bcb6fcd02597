/*
 * Turns rule texts into the JSON that the page draws and edits rules from, and holds the text
 * editing that goes with it. A list of rows is split at line feeds, each text is cut to what the
 * module keeps, and the result goes either to the pin reader for the immediate view or to the
 * checker for the verdict and its advice. The place in the list ties everything together: texts,
 * previous pins and given lengths share one index from 0, while rule numbers in the JSON start at
 * 1. Nothing is held between calls, so the advice runs the check again and finds its warning by
 * rule number and place.
 */
#include "workbench/engine/rule_rows.h"

#include <cstring>
#include <optional>
#include <sstream>

#include "checker/advice.h"
#include "checker/midi_text.h"
#include "checker/rule_analysis.h"
#include "checker/rule_fields.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"
#include "checker/text_decoding.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "mapper/rule_parser.h"
#include "workbench/engine/json_writer.h"
#include "workbench/engine/pin_rules.h"

namespace workbench {

// Walks the field spans from left to right, with `at` at the end of what is already cut. The spans
// must therefore be ascending and not overlap; the pieces joined together then give the text back
// unchanged. "*,NoteOn" becomes "*" (1), "," (0), "NoteOn" (2).
std::vector<TextPiece> CutRuleText(const std::string& text) {
  std::vector<TextPiece> pieces;
  size_t at = 0;
  int field = 0;
  for (const rulecheck::FieldSpan& span : rulecheck::ModuleFieldSpans(text)) {
    // A gap becomes a piece only when it has characters, while a field is pushed even when empty,
    // so that the numbering keeps up with the spans.
    if (span.offset > at) pieces.push_back({text.substr(at, span.offset - at), 0});
    pieces.push_back({text.substr(span.offset, span.length), ++field});
    at = span.offset + span.length;
  }
  if (at < text.size()) pieces.push_back({text.substr(at), 0});
  return pieces;
}

// Three cases: a field the text has is replaced in place, the last one given an empty value is
// removed, and one past the end is appended after filler fields. Text outside the touched span is
// copied as it stands.
std::string WithField(const std::string& text, int field, const std::string& value) {
  const std::vector<rulecheck::FieldSpan> spans = rulecheck::ModuleFieldSpans(text);
  const int count = static_cast<int>(spans.size());
  // The module reads no field past its last: no text is built for one, which
  // for a field number in the millions would not fit in memory.
  if (field < 1 || field > mapper::kReadRuleFields) return text;
  if (field <= count) {
    const rulecheck::FieldSpan& span = spans[static_cast<size_t>(field - 1)];
    // Only the last field can go: removing an earlier one would shift the number of every field
    // after it. An earlier field given an empty value just leaves its commas standing.
    if (value.empty() && field == count) {
      // The last field goes with the commas before it.
      const size_t start = field == 1 ? 0
                                      : spans[static_cast<size_t>(field - 2)].offset +
                                            spans[static_cast<size_t>(field - 2)].length;
      // `start` is the end of the field before, so the comma goes too: clearing field 2 of
      // "*,NoteOn" keeps the text up to offset 1 and leaves "*".
      return text.substr(0, start) + text.substr(span.offset + span.length);
    }
    return text.substr(0, span.offset) + value + text.substr(span.offset + span.length);
  }
  // There is nothing to remove past the end, and going on would append filler fields for no value.
  if (value.empty()) return text;
  // Fields up to the new one come from a new rule; the text's own end is kept.
  const std::vector<std::string> fresh = rulecheck::ModuleFields(kNewRuleText);
  const size_t end = count == 0 ? 0 : spans.back().offset + spans.back().length;
  std::string result = text.substr(0, end);
  // Setting field 4 of "*,NoteOn" to 5 runs this once, for f = 3, and gives "*,NoteOn,*,5". Filler
  // is not always "*": field 7 comes out as n. The new rule has 13 fields, so the "*" fallback
  // serves field 14.
  for (int f = count + 1; f < field; ++f) {
    result += (result.empty() ? "" : ",");
    result += f <= static_cast<int>(fresh.size()) ? fresh[static_cast<size_t>(f - 1)] : "*";
  }
  // The comma is left out when nothing stands before the value, which happens when a text without
  // fields gets its field 1.
  result += (result.empty() ? "" : ",") + value;
  return result + text.substr(end);
}

// "a\n\nb" gives three rows, "a\n" gives two and an empty text gives one empty row, so the result
// is never an empty list.
std::vector<std::string> RuleLines(const std::string& lines) {
  // Every line is its row, empty ones too, the last included: a row's place
  // is its rule's number. So the text is cut at every line feed.
  std::vector<std::string> texts;
  size_t start = 0;
  for (size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    texts.push_back(lines.substr(start, end - start));
  }
  texts.push_back(lines.substr(start));
  return texts;
}

std::string ModuleKeeps(const std::string& text) {
  // A text of exactly the capacity is returned whole and is still too long, since the longest that
  // fits is one less. A cut result is never shorter than the capacity, and its size differs from
  // the full text's just when something was cut off, which CheckJson relies on.
  if (text.size() <= mapper::kRuleTextCapacity) return text;
  // Past the buffer, so that it is still too long, and not inside a UTF-8
  // sequence (whose continuation bytes are 10xxxxxx).
  size_t end = mapper::kRuleTextCapacity;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(0, end);
}

namespace {

// Adds two keys to an object that the caller has opened and must close.
void WritePieces(JsonWriter& json, const std::string& text) {
  // Cut once: the fields are the pieces that are fields.
  const std::vector<TextPiece> pieces = CutRuleText(text);
  json.Key("pieces").BeginArray();
  for (const TextPiece& piece : pieces) {
    json.BeginObject().Member("text", piece.text).Member("field", piece.field).EndObject();
  }
  json.EndArray();
  json.Key("fields").BeginArray();
  for (const TextPiece& piece : pieces) {
    if (piece.field > 0) json.String(piece.text);
  }
  json.EndArray();
}

}  // namespace

namespace {

// The rules are written even when there is an error, so the answer has the same two keys either
// way.
std::string RulesJson(const std::vector<std::string>& texts) {
  JsonWriter json;
  json.BeginObject().Member("error", rulecheck::RuleCountProblem(texts)).Key("rules").BeginArray();
  for (const std::string& text : texts) json.String(text);
  json.EndArray().EndObject();
  return json.Text();
}

// Channels are held from 0 and shown from 1; the data bytes are written as they are held.
void WriteBox(JsonWriter& json, const rulecheck::MessageBox& box) {
  json.BeginObject()
      .Member("type", int64_t{box.type})
      .Member("channelLow", box.channelLow + 1)
      .Member("channelHigh", box.channelHigh + 1)
      .Member("data1Low", box.data1Low)
      .Member("data1High", box.data1High)
      .Member("data2Low", box.data2Low)
      .Member("data2High", box.data2High)
      .EndObject();
}

// The switch has no default, so a compiler that warns of unhandled enumerators points here when
// one is added. The empty answer for None is not expected in the JSON, as WriteAnalysis passes
// over notes that do not hang.
const char* TroubleName(rulecheck::NoteTrouble trouble) {
  switch (trouble) {
    case rulecheck::NoteTrouble::NoteOffMissing:
      return "a Note Off does not end it";
    case rulecheck::NoteTrouble::NeverEnded:
      return "started by a message that is no Note On, and never ended";
    case rulecheck::NoteTrouble::NoteOffSounds:
      return "a Note Off makes it sound";
    case rulecheck::NoteTrouble::None:
      break;
  }
  return "";
}

// Builds one line for a message and its results, the results parted by commas, or "nothing" after
// the arrow when the message sends none.
void WriteSends(JsonWriter& json, const char* name, PackedMidi message,
                const std::vector<PackedMidi>& sends) {
  std::string line = rulecheck::MessageBytes(message) + " ->";
  if (sends.empty()) line += " nothing";
  for (size_t i = 0; i < sends.size(); ++i)
    line += (i ? ", " : " ") + rulecheck::MessageBytes(sends[i]);
  json.Member(name, line);
}

// Which rule fires on which messages and which of them earlier rules take; the
// notes that would hang, each with its cause and an example.
void WriteAnalysis(JsonWriter& json, const rulecheck::RuleAnalysis& analysis) {
  json.Key("reach").BeginArray();
  for (size_t k = 0; k < analysis.rules.size(); ++k) {
    const rulecheck::RuleReach& reach = analysis.rules[k];
    json.BeginObject()
        .Member("number", static_cast<int>(k) + 1)
        .Member("catchesAny", reach.catchesAny);
    json.Key("fires").BeginArray();
    for (const rulecheck::MessageBox& box : reach.fires) WriteBox(json, box);
    json.EndArray().Key("taken").BeginArray();
    for (const rulecheck::TakenPart& part : reach.taken) {
      json.BeginObject()
          .Member("byRule", part.byRule + 1)
          .Member("exception", part.exception)
          .Key("boxes")
          .BeginArray();
      for (const rulecheck::MessageBox& box : part.boxes) WriteBox(json, box);
      json.EndArray().EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray().Key("hanging").BeginArray();
  // The findings lie channel by channel, 128 notes each. Place 300 is 300 / 128 = 2, shown as
  // channel 3, and 300 % 128 = 44, the note.
  for (size_t place = 0; place < analysis.notes.size(); ++place) {
    const rulecheck::NoteFinding& note = analysis.notes[place];
    if (!note.Hangs()) continue;
    json.BeginObject()
        .Member("channel", static_cast<int>(place / 128) + 1)
        .Member("note", static_cast<int>(place % 128))
        .Member("trouble", TroubleName(note.trouble))
        .Member("rule", note.rule + 1)
        .Member("field", note.field);
    WriteSends(json, "example", note.example, note.exampleSends);
    // "ending" is written for this trouble alone, so a reader of the JSON must allow for its
    // absence.
    if (note.trouble == rulecheck::NoteTrouble::NoteOffMissing)
      WriteSends(json, "ending", note.ending, note.endingSends);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

std::string RuleFileJson(const std::string& file) {
  const rulecheck::DecodedText decoded = rulecheck::DecodeText(file);
  // Bytes that cannot be decoded answer with the reason and an empty list, in the same shape as
  // RulesJson, and never reach the line reader.
  if (!decoded.error.empty()) {
    JsonWriter json;
    json.BeginObject().Member("error", decoded.error).Key("rules").BeginArray().EndArray();
    return json.EndObject().Text();
  }
  std::istringstream in(decoded.text);
  return RulesJson(rulecheck::ReadRuleLines(in));
}

// "a\n\nb\n\n" keeps "a", "" and "b": the empty row in the middle stays, because dropping it would
// renumber the rule after it. An empty link gives no rules at all.
std::string RuleLinkJson(const std::string& lines) {
  // Empty rows at the end are no rules: they do not count against the ten.
  std::vector<std::string> texts = RuleLines(lines);
  while (!texts.empty() && texts.back().empty()) texts.pop_back();
  return RulesJson(texts);
}

namespace {

// Field 7 as the engine acts on it: a cleared setting goes on, as y does.
char Acts(char passThrough) { return passThrough == mapper::kPassNo ? 'n' : 'y'; }

// Expects the answer of Acts, not a raw setting: a cleared setting passed directly would be worded
// correctly only by chance of not being 'n'.
const char* PassWords(char acts) {
  return acts == 'n' ? "the rule stops, the incoming message does not go on"
                     : "later rules are tried, the incoming message goes on";
}

}  // namespace

// Reads the same text twice, once over the previous rule and once over a blank one; whatever
// differs between the two results can only come from the previous rule.
std::string HistoryWords(const std::string& text, const mapper::MappingRule& before) {
  mapper::MappingRule held = GivenText(text, before);
  mapper::MappingRule fresh = GivenText(text, mapper::MappingRule{});
  // Both must be taken before passThrough is zeroed below, which wipes the settings they are read
  // from.
  const char heldActs = Acts(held.passThrough);
  const char freshActs = Acts(fresh.passThrough);
  // A kept y and a cleared setting act alike: nothing the pin does depends on it.
  held.passThrough = fresh.passThrough = 0;
  if (heldActs == freshActs && held == fresh) return "";
  // With field 7 zeroed on both sides, equality here means that the pass-through action is the
  // sole difference, so the words can name both outcomes.
  if (held == fresh) {
    // The std::string comes first so that adding the char appends a character; added to a bare
    // literal it would move the pointer.
    return std::string(
               "field 7 is neither y nor n, so its setting is kept from this pin's previous rule "
               "(") +
           heldActs + ": " + PassWords(heldActs) + "); after a clear of the pin it would be " +
           freshActs + " (" + PassWords(freshActs) + ")";
  }
  return "this pin reads the text on top of its previous rule, and a cleared pin would read it "
         "otherwise";
}

std::string RowsJson(const std::vector<std::string>& texts,
                     const std::vector<mapper::MappingRule>& before) {
  JsonWriter json;
  json.BeginObject().Key("rows").BeginArray();
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string& text = texts[k];
    // Rows beyond the end of `before` count as blank pins, which is what makes the default empty
    // list work.
    const mapper::MappingRule held = k < before.size() ? before[k] : mapper::MappingRule{};
    const std::string kept = ModuleKeeps(text);
    json.BeginObject();
    WritePieces(json, kept);
    // These two measure the full text, since the cut one would hide the real length; the pieces,
    // the pin and the history are all taken from the kept part.
    json.Member("overLong", !rulecheck::FitsRuleBuffer(text))
        .Member("length", static_cast<int64_t>(std::strlen(text.c_str())))
        .Member("pin", PinLine(GivenText(kept, held)))
        .Member("history", HistoryWords(kept, held))
        .EndObject();
  }
  json.EndArray().Key("keywords").BeginArray();
  for (const mapper::MessageType& row : mapper::kMessageTypes) {
    // Some table rows may have no keyword; the null is tested because it cannot be written as a
    // string.
    if (row.keyword) json.String(row.keyword);
  }
  json.EndArray().Member("newRule", kNewRuleText).EndObject();
  return json.Text();
}

// `rule` counts from 1 and `warning` from 0. Both are searched for rather than trusted as indexes,
// so a pair that matches nothing leaves "warning" empty.
std::string AdviceJson(const std::vector<std::string>& fullTexts,
                       const std::vector<mapper::MappingRule>& before, int rule, int warning) {
  // As CheckJson reads them, so that the warnings are the ones the page shows.
  std::vector<std::string> texts;
  for (const std::string& text : fullTexts) texts.push_back(ModuleKeeps(text));
  const rulecheck::Report report = rulecheck::CheckRules(texts, before);
  // A negative number is turned away before the cast, which would make a huge index of it.
  const std::optional<rulecheck::Advice> advice =
      warning < 0
          ? std::nullopt
          : rulecheck::AdviseWarning(report, texts, before, rule, static_cast<size_t>(warning));
  // The warning's words, so that the page can tell that the verdict it drew is this one.
  std::string words;
  for (const rulecheck::RuleReport& r : report.rules) {
    if (r.number == rule && warning >= 0 && static_cast<size_t>(warning) < r.warnings.size())
      words = r.warnings[static_cast<size_t>(warning)].text;
  }
  JsonWriter json;
  json.BeginObject().Member("warning", words).Member("found", advice.has_value());
  // "clean", "cost", "changes" and "set" exist only when "found" is true.
  if (advice) {
    json.Member("clean", advice->clean).Member("cost", advice->cost).Key("changes").BeginArray();
    for (const rulecheck::ChangedPin& pin : rulecheck::ChangedPins(texts, advice->set)) {
      json.BeginObject()
          .Member("rule", pin.rule + 1)
          .Member("from", pin.from)
          .Member("to", pin.to)
          .EndObject();
    }
    json.EndArray().Key("set").BeginArray();
    for (const std::string& text : advice->set) json.String(text);
    json.EndArray();
  }
  json.EndObject();
  return json.Text();
}

// "300\n\n7x" with a count of 4 gives 300, 0, 0, 0. The result has `count` entries however many
// lines there are; lines beyond that are ignored.
std::vector<size_t> GivenLengths(const std::string& lines, size_t count) {
  std::vector<size_t> lengths(count, 0);
  size_t k = 0;
  for (size_t at = 0; at <= lines.size() && k < count; ++k) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    size_t value = 0;
    // An empty line, or one of more than 12 characters, is unreadable from the start and keeps its
    // 0.
    bool digits = end > at && end - at <= 12;
    for (size_t i = at; digits && i < end; ++i) {
      // The value computed from a character that is no digit is never used: `digits` is then
      // false, which ends the loop and skips the store.
      digits = lines[i] >= '0' && lines[i] <= '9';
      value = value * 10 + static_cast<size_t>(lines[i] - '0');
    }
    if (digits) lengths[k] = value;
    at = end + 1;
  }
  return lengths;
}

std::string CheckJson(const std::vector<std::string>& fullTexts,
                      const std::vector<mapper::MappingRule>& before,
                      const std::vector<size_t>& lengths) {
  // A text of tens of thousands of characters costs the checker as much as
  // it is long, and the module reads no more than its buffer: the checker
  // gets what the module keeps, and the warning tells the whole length.
  std::vector<std::string> texts;
  for (const std::string& text : fullTexts) texts.push_back(ModuleKeeps(text));
  rulecheck::Report report = rulecheck::CheckRules(texts, before);
  for (rulecheck::RuleReport& checked : report.rules) {
    const std::string& full = fullTexts[static_cast<size_t>(checked.number - 1)];
    // Equal sizes mean that the checker saw the whole text, so its own words stand.
    if (full.size() == texts[static_cast<size_t>(checked.number - 1)].size()) continue;
    for (rulecheck::Warning& w : checked.warnings) {
      if (w.finding != rulecheck::Finding::TextTooLong) continue;
      const size_t k = static_cast<size_t>(checked.number - 1);
      // A given length wins over the measured one because the text at hand may itself be only the
      // first part; 0 means that none was given.
      const size_t length =
          k < lengths.size() && lengths[k] > 0 ? lengths[k] : std::strlen(full.c_str());
      w.text =
          "the text is " + std::to_string(length) + " characters long: the module takes at most " +
          std::to_string(mapper::kRuleTextCapacity - 1) + " and clears the rule; only its first " +
          std::to_string(texts[static_cast<size_t>(checked.number - 1)].size()) +
          " are analysed here; write it shorter";
    }
  }
  JsonWriter json;
  json.BeginObject().Key("rules").BeginArray();
  // Walks the report beside the rows, and needs the report in ascending rule order. With rows "A",
  // "", "B" the report holds numbers 1 and 3: row 2 finds 3 waiting and is empty, row 3 then takes
  // it.
  size_t next = 0;
  for (size_t k = 0; k < texts.size(); ++k) {
    json.BeginObject().Member("number", static_cast<int>(k) + 1).Member("text", texts[k]);
    const rulecheck::RuleReport* checked = nullptr;
    if (next < report.rules.size() && report.rules[next].number == static_cast<int>(k) + 1) {
      checked = &report.rules[next++];
    }
    // A row counts as empty when the report has no entry for it, and then none of the keys below
    // are written.
    json.Member("empty", checked == nullptr);
    if (checked) {
      json.Member("inert", checked->inert).Member("whyInert", checked->whyInert);
      json.Member("catches", checked->words.catches)
          .Member("sends", checked->words.sends)
          .Member("then", checked->words.then);
      json.Key("warnings").BeginArray();
      // The order must stay the report's: a warning's place in this array is the number that
      // AdviceJson takes to find it again.
      for (const rulecheck::Warning& w : checked->warnings) {
        json.BeginObject()
            .Member("field", w.field)
            .Member("text", w.text)
            .Member("remedies", static_cast<int>(w.remedies.size()))
            .EndObject();
      }
      json.EndArray();
      json.Key("notes").BeginArray();
      for (const std::string& note : checked->notes) json.String(note);
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray().Member("clean", report.Clean());
  // Adds "reach" and "hanging" to the still open outer object, so it must come before the closing
  // call.
  WriteAnalysis(json, report.analysis);
  json.EndObject();
  return json.Text();
}

}  // namespace workbench
