// The note search behind FindNoteTroubles (note_troubles.h), shared by its
// files: the search's order and channel classes (note_troubles.cpp), the
// scans of a block (note_block_scans.cpp), the key search
// (note_key_search.cpp) and its key-free senders (note_key_free_senders.cpp),
// the messages of the other types (note_other_messages.cpp), and the findings
// with their advice (note_trouble_advice.cpp). Only those files include it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "checker/message_blocks.h"
#include "checker/note_finding.h"
#include "checker/rule_table.h"
#include "checker/value_classes.h"
#include "mapper/mapping_rule.h"
#include "se_sdk/se_midi.h"

namespace rulecheck::note_search {

using mapper::kWildcard;

constexpr int kPlaces = kChannels * kDataValues;

enum class Effect : int8_t { Starts, Ends };

// What one message leaves at each place: the last note event the module sends there.
struct NoteEvents {
  int count = 0;
  std::array<int16_t, Outcome::kMostSent> place{};
  std::array<Effect, Outcome::kMostSent> effect{};
  std::array<int8_t, Outcome::kMostSent> sender{};

  int Find(int at) const {
    for (int i = 0; i < count; ++i) {
      if (place[i] == at) return i;
    }
    return -1;
  }
};

inline int PlaceOf(int channel, int note) { return channel * kDataValues + note; }

// The note event a sent message leaves: its place and whether it starts or
// ends a note there (a Note Off, or a Note On with velocity 0); none for a
// message that is no note or names a key beyond 127.
struct SentNote {
  int place;
  Effect effect;
};

inline std::optional<SentNote> NoteEventOf(PackedMidi sent) {
  const auto bits = static_cast<uint32_t>(sent);
  const uint32_t type = bits & 0xF0;
  const auto key = static_cast<uint32_t>(SeMidiByte(sent, 1));
  if ((type != 0x80 && type != 0x90) || key >= kDataValues) return std::nullopt;
  const Effect effect = type == 0x90 && SeMidiByte(sent, 2) != 0 ? Effect::Starts : Effect::Ends;
  return SentNote{PlaceOf(static_cast<int>(bits & 0x0F), static_cast<int>(key)), effect};
}

// Adds what `sent` leaves at its place, if it is a note: the last event at a place stays.
inline void AddNoteEvent(NoteEvents& events, PackedMidi sent, int sender) {
  const std::optional<SentNote> note = NoteEventOf(sent);
  if (!note) return;
  int slot = events.Find(note->place);
  if (slot < 0) {
    slot = events.count++;
    events.place[slot] = static_cast<int16_t>(note->place);
  }
  events.effect[slot] = note->effect;
  events.sender[slot] = static_cast<int8_t>(sender);
}

struct NoteOffForm {
  int32_t type;
  int32_t velocity;
};

// A key's Note On velocities and Note Off forms, usual ones first (note_key_search.cpp).
extern const std::array<int, 127> kVelocities;
extern const std::array<NoteOffForm, 129> kNoteOffForms;

class TroubleFinder {
 public:
  explicit TroubleFinder(const RuleTable& table)
      : m_table(table), m_cuts1(table, 1), m_cuts2(table, 2), m_found(kPlaces) {
    m_freeOnChannel.fill(kDataValues);
    for (int i = 0; i < kKeyMessages; ++i) {
      const ChannelMessage m = KeyMessage(i, 0, 0);
      m_keyMessageBlock[i] =
          static_cast<int16_t>(NoteTypeIndex(m.type) * kMostCuts + m_cuts2.CutOf(m.data2));
      ++m_blockStart[m_keyMessageBlock[i] + 1];
    }
    for (int b = 0; b < 2 * kMostCuts; ++b) m_blockStart[b + 1] += m_blockStart[b];
    std::array<int16_t, 2 * kMostCuts> filled = {};
    for (int i = 0; i < kKeyMessages; ++i) {
      const int b = m_keyMessageBlock[i];
      m_messagesByBlock[m_blockStart[b] + filled[b]++] = static_cast<int16_t>(i);
    }
    FindChannelClasses();
  }

  // The search, and the channels that no rule names told from the lowest of
  // them (note_troubles.cpp).
  std::vector<NoteFinding> Run();
  void TellTheRestOfEachClass();

 private:
  struct Started {
    int place;
    int velocity;
  };

  bool Free(int place) const { return !m_found[place].Hangs(); }

  // The classes of channels and the channels a key reaches (note_troubles.cpp).
  void FindChannelClasses();
  bool AnyFree(uint16_t channels) const;
  // Whether what `channel`'s messages send to another channel is what a
  // lower channel's send there, already searched: the lowest channel besides
  // it that no rule names in field 1 fires the same rules, but for those that
  // name `channel`, and those neither stop the rules after them nor send
  // there; a send to another channel does not depend on the incoming one.
  bool SearchedFromLower(int channel, int sentTo) const {
    return (m_sentAsFromLower[channel] & (1u << sentTo)) != 0;
  }
  uint16_t ChannelsReached(int channel) const;

  // The scans of a block (note_block_scans.cpp): the scans of one type's messages on one channel
  // whose first byte lies in one cut: the same for every key of the cut, so they are worked out
  // once a cut, each with the senders in it that send a note status. Each rule's range on a byte
  // cuts it at most twice.
  static constexpr int kMostCuts = 2 * mapper::kRuleCount + 1;
  struct CutScan {
    Scan scan;
    BlockSenders notes;
    std::array<int8_t, mapper::kRuleCount> sentChannel{};  // of each of `notes`
  };
  struct CutScans {
    std::array<CutScan, kMostCuts> byCut2{};  // indexed by the second byte's cut
    uint16_t channelsSent = 0;                // the channels of the note statuses its senders send
    uint16_t keyFreeSent = 0;                 // the same, of its key-free senders
    // Per channel sent to, its keyed senders in any of the blocks, in the
    // order they are first met (by cut, then by rule): at most one each.
    std::array<std::array<int8_t, mapper::kRuleCount>, kChannels> keyedTo{};
    std::array<int8_t, kChannels> keyedToCount{};
    std::array<uint16_t, kChannels>
        keyedMayStart{};  // of those, the rules whose status is no Note Off
    // Per cut of the second byte and channel sent to, the index of its
    // velocity classes in m_velocityClasses, -1 until first met.
    std::array<std::array<int32_t, kChannels>, kMostCuts> velocityClassIndex;
    CutScans() {
      for (auto& byChannel : velocityClassIndex) byChannel.fill(-1);
    }
  };
  // For a key that no rule answers with a note on its own channel: the first
  // velocity that passes and the first Note Off form that does not, the
  // same for every key of a cut; -1 for none.
  struct PlainKey {
    int velocity;
    int form;
  };

  static int NoteTypeIndex(int32_t type) { return type == mapper::kTypeNoteOn ? 1 : 0; }

  int BlockSlot(int32_t type, int channel, int cut1) const {
    return (NoteTypeIndex(type) * kChannels + channel) * kMostCuts + cut1;
  }

  const CutScans& ScansOf(int32_t type, int channel, int cut1);

  int SentChannel(int k, int32_t type, int channel) const {
    return static_cast<int>(m_table.SentStatus(k, type, channel) & 0x0F);
  }

  // Senders whose note lands on a key that the incoming key decides (their
  // first data byte is made from the first byte: "keyed") and the others,
  // whose note lands where the velocity decides or on one key ("key-free").
  // A key-free sender sends alike for every key of a class; a keyed one
  // lands on one key a block, so each key has only a few places of its own.
  enum class Kind { kKeyed, kKeyFree };

  bool IsKeyed(int k) const { return !m_table.OutgoingOf(k).data1FromSecond; }

  // Where keyed sender k lands for a key: the velocity never moves it, so it
  // is worked out once a rule, type, channel and key; -1 where it is no note.
  int KeyedPlace(int k, int32_t type, int channel, int note);

  BlockSenders SendersTo(const CutScan& cut, int sentChannel, Kind kind) const;

  bool SendsNote(int k, int32_t type, int channel) const {
    return (m_table.SentStatus(k, type, channel) & 0xE0) == 0x80;
  }

  bool AlwaysSamePlace(int k, int j, int32_t type, int channel) const;
  BlockSenders NoteSendersOf(const Scan& scan, int32_t type, int channel) const;

  // The key search (note_key_search.cpp) and its key-free senders
  // (note_key_free_senders.cpp): a key's 256 note messages: its Note Ons in the order of
  // kVelocities, then its Note Off forms in the order of kNoteOffForms.
  static constexpr int kKeyMessages = 127 + 129;

  static ChannelMessage KeyMessage(int i, int channel, int note) {
    if (i < 127) return {mapper::kTypeNoteOn, channel, note, kVelocities[i]};
    const NoteOffForm form = kNoteOffForms[i - 127];
    return {form.type, channel, note, form.velocity};
  }

  // The keys of a cut that the key-free senders to one channel cannot tell
  // apart in any block of the cut, of either note type: those sends leave
  // the same note events there for every velocity.
  struct KeyClasses {
    std::array<uint8_t, kDataValues> classOf{};
  };

  const ValueClasses& VelocityClasses(int32_t type, int channel, int cut1, int cut2, int sentTo);
  const KeyClasses& KeyClassesOf(int channel, int cut1, int sentTo);

  // What the key-free senders to one channel leave there for a class of
  // keys: one entry a class of velocities, each of the key's messages
  // pointing to its entry, and every place they touch.
  // What each of a key's messages leaves at one place, last event first met.
  struct Slot {
    int8_t effect = 0;  // 0 none, else 1 + Effect
    int8_t sender = -1;
  };
  using Timeline = std::array<Slot, kKeyMessages>;
  static constexpr int8_t kStarts = 1 + static_cast<int>(Effect::Starts);
  static constexpr int8_t kEnds = 1 + static_cast<int>(Effect::Ends);

  struct SharedSends {
    int id = -1;  // channel, cut and class of the keys, and the channel sent to
    std::array<int16_t, kKeyMessages> entryOf{};
    std::vector<NoteEvents> entries;
    std::vector<int16_t> touched;
    std::array<uint8_t, kDataValues> touchedMask{};  // by key on the channel sent to
    std::array<uint8_t, kDataValues> startsMask{};   // where some message starts a note
    // The entries that leave an event at each key of the channel sent to, and
    // what they leave: those of key n are from slotsStart[n] to slotsStart[n + 1].
    struct EntrySlot {
      int16_t entry;
      Slot slot;
    };
    mutable bool slotsIndexed = false;
    mutable std::array<int16_t, kDataValues + 1> slotsStart{};
    mutable std::vector<EntrySlot> slots;
    void IndexSlots() const;
    // Each entry's slot at `place`, of the channel sent to.
    void SlotsAt(int place, std::array<Slot, kKeyMessages>& byEntry) const {
      if (!slotsIndexed) IndexSlots();
      const int note = place % kDataValues;
      for (int k = slotsStart[note]; k < slotsStart[note + 1]; ++k)
        byEntry[slots[k].entry] = slots[k].slot;
    }
  };

  const SharedSends& SharedSendsOf(int channel, int note, int sentTo);

  std::vector<int16_t>& PlacesOfKey(int channel, int note, int sentTo);

  // Per block of a key's messages, the keyed senders that land at one place:
  // where a keyed sender lands does not depend on the velocity, so one
  // message tells it. Of a Note On sender, whether it starts the note there
  // depends only on the byte its packed velocity comes to: from the key, one
  // answer for the block; from the velocity, the velocity's own byte plus
  // what the status and the note number carry into it (`carry`).
  struct Landing {
    int8_t rule;
    bool endsAlways;    // a Note Off status
    bool fromVelocity;  // its velocity byte made from the velocity, else from the key
    bool startsForKey;  // from the key: whether the byte sent is not 0
    uint8_t carry;      // from the velocity: added to the byte sent
  };
  struct BlockAtPlace {
    bool passes;
    int count = 0;
    std::array<Landing, mapper::kRuleCount> landing;
    // Of several at the place, the rule tried last leaves its event; none for no landing.
    const Landing* LastLanding() const {
      const Landing* last = nullptr;
      for (int j = 0; j < count; ++j) {
        if (!last || landing[j].rule > last->rule) last = &landing[j];
      }
      return last;
    }
  };
  using LandingsByBlock = std::array<BlockAtPlace, 2 * kMostCuts>;  // by note type, then cut
  void LandingsAt(int channel, int note, int place, LandingsByBlock& blocks);
  const Timeline& TimelineAt(int channel, int note, int place);
  const Timeline& SharedTimelineAt(const SharedSends& shared, int channel, int note, int place);
  bool MayStartAt(int channel, int note, int place);

  // What a key's timeline at a place decides: the first velocity that
  // starts a note there (-1 for none) and the first Note Off form that
  // sounds one or leaves it sounding, with what it leaves (-1: no finding).
  // What the finding's advice reads of the same timeline comes with it: the
  // first velocity that starts no note there, and the first two Note Off
  // forms that end it, with their senders.
  struct Decision {
    int started = -1;
    int form = -1;
    Slot slot;
    int notStarting = -1;
    std::array<int, 2> endingForm = {-1, -1};
    std::array<int8_t, 2> ender = {-1, -1};
  };
  static Decision DecisionOf(const Timeline& timeline, bool forAdvice = false);
  void Record(int channel, int note, int place, const Decision& decision);
  // The decision being recorded, for its advice; -1 when none is.
  int64_t m_recordingOf = -1;
  Decision m_recording;
  const Decision& DecisionAt(int channel, int note, int place);
  void Decide(int channel, int note, int place, const Timeline& timeline) {
    Record(channel, note, place, DecisionOf(timeline));
  }
  // A key's own place where no key-free send lands: its timeline is made of
  // what is passed on and of the keyed senders landing there, so keys alike
  // in those (most keys of a cut) share one decision, worked out once.
  void DecideOwnPlace(int channel, int note, int place);
  void CheckKey(int channel, int note);
  void CheckKeyOn(int channel, int note, int sentTo);
  void CheckPlainKey(int channel, int note, int cut1);

  // The messages of the other types (note_other_messages.cpp).
  void CheckOtherMessages();
  bool SendsAlike(int32_t a, int32_t b, int channel) const;

  struct FirstStart {
    ChannelMessage message;
    int sender = -1;
  };

  struct ChannelGroup {
    int channelSent;
    BlockSenders senders;
  };

  struct ChannelGroups {
    int count = 0;
    std::array<ChannelGroup, mapper::kRuleCount> group;
    const ChannelGroup* begin() const { return group.data(); }
    const ChannelGroup* end() const { return group.data() + count; }
  };
  ChannelGroups ByChannelSent(const BlockSenders& notes) const;
  void CheckTypeAndChannel(int32_t type, int channel);

  // One group of a block, played sender by sender (note_other_senders.cpp).
  struct GroupPlay {
    const BlockSenders& senders;
    const ValueClasses& along1;
    const ValueClasses& along2;
    ValueRange r1;
    ValueRange r2;
    const std::vector<uint8_t>& freeAt;
    std::vector<FirstStart>& started;
    std::vector<uint8_t>& ended;
    std::array<int, kChannels>& open;
  };
  struct GroupFinding {
    uint32_t stamp = 0;
    int order = 0;
    ChannelMessage first{};
    int sender = -1;
    bool ended = false;
  };
  void PlayBySender(const GroupPlay& play);
  struct GroupClasses {
    const BlockSenders& senders;
    const ValueClasses& along1;
    const ValueClasses& along2;
    ValueRange r1;
    ValueRange r2;
  };
  // Where each sender of a group lands, worked out once a class of its key
  // byte (the byte its note number comes from; the other never moves it):
  // -1 where it sends no note or where the place is closed (not free, or
  // ended for every run the group is taken into), since nothing left at such
  // a place changes a finding. Senders landing on no open place are left out.
  struct GroupPlaces {
    int count = 0;
    std::array<int8_t, mapper::kRuleCount> rule{};
    std::array<int8_t, mapper::kRuleCount> keyOf{};
    std::array<std::array<int16_t, kDataValues>, mapper::kRuleCount> placeOf;
    // Per class of each byte, whether a sender keyed on that byte lands open there.
    std::array<std::array<uint8_t, kDataValues>, 2> openAt{};

    bool AnyOpen(int a, int b) const { return openAt[0][a] || openAt[1][b]; }
    int Of(int i, int a, int b) const { return placeOf[i][keyOf[i] == 0 ? a : b]; }
  };
  template <class Closed>
  void FindGroupPlaces(const GroupClasses& group, const Closed& closed, GroupPlaces& places) const {
    const ValueClasses* along[2] = {&group.along1, &group.along2};
    for (int i = 0; i < group.senders.count; ++i) {
      const int k = group.senders.sender[i];
      const int key = m_table.OutgoingOf(k).data1FromSecond ? 1 : 0;
      const ValueClasses& keyClasses = *along[key];
      bool any = false;
      for (int c = 0; c < keyClasses.count; ++c) {
        ChannelMessage m{group.senders.type, group.senders.channel, group.r1.low, group.r2.low};
        (key == 0 ? m.data1 : m.data2) = keyClasses.lowest[c];
        const std::optional<SentNote> event = NoteEventOf(m_table.Rewrite(k, m));
        const bool open = event && !closed(event->place);
        places.placeOf[places.count][c] = static_cast<int16_t>(open ? event->place : -1);
        places.openAt[key][c] |= open ? 1 : 0;
        any = any || open;
      }
      if (!any) continue;
      places.rule[places.count] = static_cast<int8_t>(k);
      places.keyOf[places.count++] = static_cast<int8_t>(key);
    }
  }
  static constexpr int kNoOrder = std::numeric_limits<int>::max();
  void SummariseBySender(const GroupClasses& group, const std::vector<uint8_t>& freeAt,
                         const std::vector<uint8_t>& endedAll);
  void SummarisePairs(const GroupClasses& group, const std::vector<uint8_t>& freeAt,
                      const std::vector<const std::vector<uint8_t>*>& taken);
  void ApplyGroup(int32_t type, const std::vector<uint8_t>& freeAt,
                  std::vector<FirstStart>& started, std::vector<uint8_t>& ended,
                  std::array<int, kChannels>& open);

  // Runs of several types on one channel played together where their blocks
  // send alike (note_types_together.cpp): each run's findings are taken in
  // its turn, from what was free when they were played.
  struct OtherRun {
    int32_t type;
    uint16_t played = 0;
    std::vector<Scan> scans;          // by block, c1 * cuts2 + c2
    std::vector<uint16_t> notesTo;    // by block, the channels its note statuses name
    std::vector<FirstStart> started;  // made for a run that plays some channel
    std::vector<uint8_t> ended;
    std::array<int, kChannels> open{};
  };
  // The other types in the order they are searched.
  static constexpr std::array<int32_t, 5> kOtherTypes = {0xB0, 0xC0, 0xE0, 0xA0, 0xD0};
  // `types` are indices into kOtherTypes, the first to be taken now.
  void PlayTypesTogether(int channel, const std::vector<int>& types);
  bool BlocksAlike(const OtherRun& a, const OtherRun& b, int block, int channel) const;
  void RecordRun(const OtherRun& run);
  std::array<std::unique_ptr<OtherRun>, 5 * kChannels> m_pendingRuns;  // by type, then channel
  uint16_t m_playedApart = 0;  // channels whose types are played one by one
  std::vector<uint32_t> m_pairSeen = std::vector<uint32_t>(kPlaces);
  uint32_t m_pairStamp = 0;

  // The findings and their advice (note_trouble_advice.cpp).
  NoteFinding& Take(int place);
  void RecordNeverEnded(const FirstStart& start, int place);
  void RecordSounding(const ChannelMessage& off, const Outcome& out, int place, int sender);
  void RecordMissing(int channel, int note, const Started& s, const ChannelMessage& off,
                     const Outcome& offOut);
  void Blame(NoteFinding& f, const ChannelMessage& on, int sender, const ChannelMessage& off,
             const Outcome& offOut, int place);
  int HiddenEnder(int stopper, const ChannelMessage& off, int place) const;

  static constexpr int kNobody = -2;  // -1 is the incoming message, passed on
  int EnderOfOtherForm(const ChannelMessage& off, int place);

  const RuleTable& m_table;
  const DataCuts m_cuts1;
  const DataCuts m_cuts2;
  std::vector<NoteFinding> m_found;
  std::array<int, kChannels> m_freeOnChannel;  // places without a finding yet
  std::array<int, kChannels> m_channelClass{};
  // Per channel, the channels its sends to are searched from a lower one.
  std::array<uint16_t, kChannels> m_sentAsFromLower{};
  // Worked out as blocks are first met: most rule sets meet few of them.
  std::vector<std::unique_ptr<CutScans>> m_scans =
      std::vector<std::unique_ptr<CutScans>>(2 * kChannels * kMostCuts);
  std::vector<std::optional<PlainKey>> m_plainKeys =
      std::vector<std::optional<PlainKey>>(kChannels * kMostCuts);
  ValueClassesStore m_velocityClasses;
  std::vector<uint32_t> m_classSeen = std::vector<uint32_t>(2 * kMostCuts * kDataValues);
  std::vector<int16_t> m_classEntry = std::vector<int16_t>(2 * kMostCuts * kDataValues);
  uint32_t m_classStamp = 0;
  std::vector<uint32_t> m_touchedAt = std::vector<uint32_t>(kPlaces);
  uint32_t m_touchStamp = 0;
  std::vector<std::unique_ptr<KeyClasses>> m_keyClasses =
      std::vector<std::unique_ptr<KeyClasses>>(kChannels * kMostCuts * kChannels);
  std::array<SharedSends, kChannels> m_shared;  // per channel sent to, the last class met
  std::unordered_map<int, std::vector<uint8_t>> m_decided;  // per class, its places decided
  std::vector<int16_t> m_keyPlaces;
  static constexpr int16_t kPlaceUnknown = -2;
  // Per note type and rule, made when KeyedPlace first asks of that rule: a
  // search asks of few of them, and filling all twenty was a good part of it.
  std::array<std::unique_ptr<std::array<int16_t, kPlaces>>, 2 * mapper::kRuleCount> m_keyedPlace;
  Timeline m_timeline;
  LandingsByBlock m_landings;
  // The decisions of own places by what their timelines are made of
  // (LandingsAt, written out by DecideOwnPlace).
  std::unordered_map<std::string, Decision> m_ownDecisions;
  std::string m_landingKey;
  std::vector<GroupFinding> m_groupFindings = std::vector<GroupFinding>(kPlaces);
  uint32_t m_groupStamp = 1;
  std::vector<int16_t> m_groupTouched;
  std::array<int16_t, kKeyMessages> m_keyMessageBlock{};  // each key message's note type and cut
  // The key messages by block, in order within each: block b's are from
  // m_blockStart[b] to m_blockStart[b + 1].
  std::array<int16_t, kKeyMessages> m_messagesByBlock{};
  std::array<int16_t, 2 * kMostCuts + 1> m_blockStart{};
  int64_t m_timelineOf = -1;  // the key and place m_timeline is of
};

}  // namespace rulecheck::note_search
