#include "checker/rule_by_example.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_fields.h"
#include "host/midi_hex.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "mapper/scale_data_byte.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

int Status(PackedMidi m) { return SeMidiByte(m, 0); }
int Data(PackedMidi m, int byte) { return SeMidiByte(m, byte); }

// How one sent data byte follows the incoming byte it is made from.
struct ByteFit {
  enum Kind { None, Same, Constant, Line } kind = None;
  int low = 0, high = 0;        // Line: the incoming range, which the rule catches
  int outLow = 0, outHigh = 0;  // Line: its ends sent; Constant: the value
};

// xs[i] comes in, ys[i] is to be sent; the simplest of: the byte unchanged,
// a constant, the straight line from the lowest to the highest incoming value.
ByteFit Fit(const std::vector<int>& xs, const std::vector<int>& ys) {
  ByteFit fit;
  if (xs == ys) {
    fit.kind = ByteFit::Same;
    return fit;
  }
  if (std::all_of(ys.begin(), ys.end(), [&](int y) { return y == ys[0]; })) {
    fit.kind = ByteFit::Constant;
    fit.outLow = fit.outHigh = ys[0];
    return fit;
  }
  const auto [lowAt, highAt] = std::minmax_element(xs.begin(), xs.end());
  fit.low = *lowAt;
  fit.high = *highAt;
  if (fit.low == fit.high) return {};  // one incoming value cannot send two
  // The lowest value comes out as the range's first end. The highest comes out
  // as its last end, or one step short of it on a range written from high to
  // low, which rounds toward its first end.
  fit.outLow = ys[static_cast<size_t>(lowAt - xs.begin())];
  const int last = ys[static_cast<size_t>(highAt - xs.begin())];
  for (const int outHigh : {last, last - 1}) {
    if (outHigh < 0) continue;
    fit.outHigh = outHigh;
    bool all = true;
    for (size_t i = 0; i < xs.size() && all; ++i)
      all = mapper::ScaleDataByte(xs[i], fit.low, fit.high, fit.outLow, fit.outHigh) == ys[i];
    if (all) {
      fit.kind = ByteFit::Line;
      return fit;
    }
  }
  return {};
}

std::string Number(int value, int offset) { return std::to_string(value + offset); }

// A range caught: the line's span, the examples' span, or every value.
struct Caught {
  bool whole = true;
  int low = 0;
  int high = 0;
};

std::string Range(const Caught& range, int offset) {
  if (range.whole) return "*,*";
  return Number(range.low, offset) + "," + Number(range.high, offset);
}

std::string Sent(const ByteFit& fit, int offset) {
  if (fit.kind == ByteFit::Same) return "*,*";
  return Number(fit.outLow, offset) + "," + Number(fit.outHigh, offset);
}

std::string Keyword(int32_t type) {
  const mapper::MessageType* row = mapper::FindMessageType(type);
  return row && row->keyword ? row->keyword : "";
}

std::string Played(LoadedMapper& module, PackedMidi in) {
  const std::vector<PackedMidi> sent = module.Map(in);
  std::string line = MessageBytes(in) + " ->";
  if (sent.empty()) line += " nothing";
  for (size_t i = 0; i < sent.size(); ++i) line += (i ? ", " : " ") + MessageBytes(sent[i]);
  return line;
}

RuleProposal Refused(std::string why) {
  RuleProposal proposal;
  proposal.why = std::move(why);
  return proposal;
}

bool ValidChannelMessage(PackedMidi m) {
  return Status(m) >= 0x80 && Status(m) < mapper::kTypeSystem && Data(m, 1) < 0x80 &&
         Data(m, 2) < 0x80 && Data(m, 3) == 0;
}

}  // namespace

ExampleList ReadExamplePairs(const std::string& text) {
  ExampleList list;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    const auto fail = [&](const std::string& why) {
      list.error = "line " + std::to_string(number) + ": " + why;
      return list;
    };
    const size_t arrow = content.find("->");
    if (arrow == std::string::npos) return fail("no -> between what comes in and what goes out");
    const std::optional<PackedMidi> in = sehost::ReadMidiHex(content.substr(0, arrow));
    if (!in) return fail("what comes in is no message in hexadecimal bytes");
    ExamplePair pair{*in, {}};
    const std::string out = Trimmed(content.substr(arrow + 2));
    if (out != "nothing") {
      std::istringstream sends(out);
      for (std::string one; std::getline(sends, one, ',');) {
        const std::optional<PackedMidi> message = sehost::ReadMidiHex(one);
        if (!message) return fail("what goes out is no message in hexadecimal bytes, nor nothing");
        pair.out.push_back(*message);
      }
    }
    list.pairs.push_back(std::move(pair));
  }
  return list;
}

RuleProposal ProposeRules(const std::vector<ExamplePair>& pairs) {
  if (pairs.empty()) return Refused("give at least one pair: what comes in -> what goes out");
  const int status = Status(pairs[0].in);
  const int32_t type = status & 0xF0;
  for (const ExamplePair& pair : pairs) {
    if (!ValidChannelMessage(pair.in))
      return Refused(MessageBytes(pair.in) + " is no channel message: no rule catches it");
    if ((Status(pair.in) & 0xF0) != type)
      return Refused("one message type at a time: " + TypeName(type) + " and " +
                     TypeName(Status(pair.in) & 0xF0) + " need rules of their own");
    if (Status(pair.in) != status)
      return Refused("one channel at a time: " + MessageBytes(pairs[0].in) + " and " +
                     MessageBytes(pair.in) + " come in on different channels");
    for (const PackedMidi out : pair.out) {
      if (!ValidChannelMessage(out))
        return Refused(MessageBytes(out) + " is no channel message: no rule sends it");
    }
  }
  const std::string inKeyword = Keyword(type);
  if (inKeyword.empty() || inKeyword == "*")
    return Refused(TypeName(type) +
                   " has no type keyword: only * catches it, and * catches "
                   "every other type too");
  const int channel = (status & 0x0F) + 1;
  const int inOffset = mapper::TypedOffset(type, 1);

  // Each pair sends nothing, or one message, or one message and then the incoming one.
  const bool drops = pairs[0].out.empty();
  const bool passes = pairs[0].out.size() == 2;
  for (const ExamplePair& pair : pairs) {
    const bool same = pair.out.size() == pairs[0].out.size();
    if (!same || pair.out.size() > 2 || (pair.out.size() == 2 && pair.out[1] != pair.in))
      return Refused(
          "every pair must send the same: nothing, one message, or one message and then the "
          "incoming one (a rule sends one message and passes the incoming one on, or not); " +
          MessageBytes(pair.in) + " does otherwise");
  }
  // What names the message caught: a note, a controller, a program. Pitch Bend's
  // two bytes are one value.
  const bool firstNames = type != mapper::kTypePitchBend;
  std::vector<int> in1, in2;
  for (const ExamplePair& pair : pairs) {
    in1.push_back(Data(pair.in, 1));
    in2.push_back(Data(pair.in, 2));
  }
  const auto span = [](const std::vector<int>& xs) {
    return Caught{false, *std::min_element(xs.begin(), xs.end()),
                  *std::max_element(xs.begin(), xs.end())};
  };

  RuleProposal proposal;
  if (drops) {
    const Caught caught = firstNames ? span(in1) : Caught{};
    proposal.rules.push_back(std::to_string(channel) + "," + inKeyword + "," +
                             Range(caught, inOffset) + ",*,*,n,*,Discard,*,*,*,*");
  } else {
    const int outStatus = Status(pairs[0].out[0]);
    const int32_t outType = outStatus & 0xF0;
    std::vector<int> out1, out2;
    for (const ExamplePair& pair : pairs) {
      if (Status(pair.out[0]) != outStatus)
        return Refused("every pair must send the same type on the same channel: " +
                       MessageBytes(pairs[0].out[0]) + " and " + MessageBytes(pair.out[0]) +
                       " differ (a rule sends one type on one channel, or the incoming one's)");
      out1.push_back(Data(pair.out[0], 1));
      out2.push_back(Data(pair.out[0], 2));
    }
    std::string outKeyword = Keyword(outType);
    if (outType == type && outType != mapper::kTypeProgramChange) outKeyword = "*";
    if (outKeyword.empty())
      return Refused(TypeName(outType) +
                     " has no type keyword: a rule sends it only with * in "
                     "field 9, from a message of that type");
    const int outOffset = outKeyword == "ProgChg" ? 1 : 0;
    // Which incoming byte feeds which sent one: as it is, then by the route marks.
    const struct {
      int first, second;
      const char* marks;
    } routes[] = {{1, 2, ""}, {2, 2, ",<"}, {1, 1, ",>"}, {2, 1, ",<,>"}};
    const std::vector<int>* ins[] = {nullptr, &in1, &in2};
    // The simplest route: bytes sent as they come before constants, constants
    // before lines (two examples always lie on some line), no marks before marks.
    ByteFit fits[4][2];
    int best = -1;
    const auto cost = [&](int r) { return fits[r][0].kind + fits[r][1].kind; };
    for (int r = 0; r < 4; ++r) {
      fits[r][0] = Fit(*ins[routes[r].first], out1);
      fits[r][1] = Fit(*ins[routes[r].second], out2);
      if (fits[r][0].kind == ByteFit::None || fits[r][1].kind == ByteFit::None) continue;
      if (best < 0 || cost(r) < cost(best)) best = r;
    }
    if (best >= 0) {
      const auto& route = routes[best];
      const ByteFit& fit1 = fits[best][0];
      const ByteFit& fit2 = fits[best][1];
      // A scaled byte is caught over its line; a note, controller or program
      // sent as it is, or as a constant, is caught over the examples' span
      // only where it names what is caught (a controller); otherwise whole.
      Caught caught[3];
      for (const auto& [source, fit] : {std::pair{route.first, fit1}, {route.second, fit2}}) {
        if (fit.kind == ByteFit::Line) caught[source] = Caught{false, fit.low, fit.high};
      }
      if (caught[1].whole && type == mapper::kTypeControlChange) caught[1] = span(in1);
      const std::string outChannel =
          (outStatus & 0x0F) == (status & 0x0F) ? "*" : std::to_string((outStatus & 0x0F) + 1);
      const std::string pass = passes ? "y" : "n";
      proposal.rules.push_back(std::to_string(channel) + "," + inKeyword + "," +
                               Range(caught[1], inOffset) + "," + Range(caught[2], 0) + "," + pass +
                               "," + outChannel + "," + outKeyword + "," + Sent(fit1, outOffset) +
                               "," + Sent(fit2, 0) + route.marks);
      // The notes the rule moves end where they sound: a Note Off rule of the
      // same catch and note, and one for the Note Ons of velocity 0 it leaves.
      const bool moves = outChannel != "*" || fit1.kind != ByteFit::Same || route.first != 1;
      if (type == mapper::kTypeNoteOn && outType == mapper::kTypeNoteOn && moves) {
        if (route.first != 1) {
          proposal.notes.push_back(
              "no Note Off rule: the note sent is made from the velocity, which a Note Off "
              "does not carry, so the notes it starts cannot be ended by a rule");
        } else {
          const std::string sentNote = Sent(fit1, 0);
          const std::string noteOffType = outKeyword == "*" ? "*" : "NoteOff";
          proposal.rules.push_back(std::to_string(channel) + ",NoteOff," + Range(caught[1], 0) +
                                   ",*,*," + pass + "," + outChannel + "," + noteOffType + "," +
                                   sentNote + ",*,*");
          proposal.notes.push_back(
              "the Note Off rule: it ends each note where the first rule starts it");
          if (!caught[2].whole && caught[2].low > 0) {
            proposal.rules.push_back(std::to_string(channel) + ",NoteOn," + Range(caught[1], 0) +
                                     ",0,0," + pass + "," + outChannel + ",*," + sentNote + ",0,0");
            proposal.notes.push_back(
                "the rule for Note Ons of velocity 0, which end notes too and which the first "
                "rule's velocities leave out");
          }
        }
      }
    }
    if (proposal.rules.empty()) {
      return Refused(
          "no rule sends these data bytes: each byte a rule sends is the incoming one, a "
          "constant, or one straight line from an incoming byte's range onto a range sent, and "
          "these lie on no such line");
    }
  }

  // Checked by the module itself: every pair, and where a Note Off rule is
  // proposed, the Note Off of each key, which is to end the note where it sounds.
  LoadedMapper module(proposal.rules);
  proposal.exact = true;
  const auto check = [&](const ExamplePair& pair) {
    std::string line = MessageBytes(pair.in) + " ->";
    if (pair.out.empty()) line += " nothing";
    for (size_t i = 0; i < pair.out.size(); ++i)
      line += (i ? ", " : " ") + MessageBytes(pair.out[i]);
    proposal.played.push_back(Played(module, pair.in));
    if (proposal.played.back() != line) proposal.exact = false;
  };
  for (const ExamplePair& pair : pairs) check(pair);
  if (proposal.rules.size() > 1) {
    for (const ExamplePair& pair : pairs) {
      const PackedMidi noteOff = (pair.in & 0xFF00) | (0x80 | (status & 0x0F));
      const PackedMidi ended = (pair.out[0] & 0xFF00) | (0x80 | (Status(pair.out[0]) & 0x0F));
      check({noteOff, passes ? std::vector{ended, noteOff} : std::vector{ended}});
    }
  }
  if (!proposal.exact)
    proposal.why =
        "the module does not send exactly these with the rules found; no rule is proposed";
  return proposal;
}

}  // namespace rulecheck
