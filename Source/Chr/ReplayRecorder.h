// The local player's recording of its last few seconds: a sample every third of a
// second (or at once when the player-state word changes), kept to fewer than 28 by
// dropping the oldest run of one action state, with the recorded point (where the
// oldest grounded sample stood) that the bloodstain is left at. WriteRecord gives the
// header and samples of a replay record.
#pragma once

#include <deque>

#include "Source/Chr/ChrRules.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuNode;
class DbgMenuDraw;
class DbgMenuStaticLabelNode;

// What the player's controller gives for one sample.
struct ReplaySampleInput {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angles[3] = {0.0f, 0.0f, 0.0f};
  // The floor-adjusted height the height offset is measured from.
  tl_float32 referenceHeight = 0.0f;
  // The floor-adjusted position that becomes the recorded point.
  tl_float32 pointPosition[3] = {0.0f, 0.0f, 0.0f};
  tl_uint32 upWord = 0xFFFFFFFFu;
  tl_uint32 mvWord = 0xFFFFFFFFu;
  // The character stands on the ground (only such samples may become the recorded point).
  bool grounded = false;
  bool debugSwitch = false;
};

class ReplayRecorder {
 public:
  static constexpr tl_float32 kInterval = 0.33333334f;
  static constexpr tl_int32 kLimit = 28;
  // The top four bits of an UP word in throw and in event form, before the entry flags.
  static constexpr tl_uint32 kThrowForm = 8;
  static constexpr tl_uint32 kEventForm = 12;

  // base + (entry flags & 3) in bits 28-31 and the low 28 bits of the id below.
  static tl_uint32 FormWord(tl_uint32 base, tl_int32 animId, tl_uint32 entryFlags);
  // A character's UP word: the throw form while one of its throw channel's two handles
  // plays (the first handle's id and entry flags), else the event form while it plays an
  // event animation (the first event handle's), else the active machine's state word.
  static tl_uint32 UpWordOf(const ChrIns& chr, tl_uint32 machineWord);

  explicit ReplayRecorder(tl_int32 playerNo) : playerNo_(playerNo) {}
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;
  // The page "ReplayRecorder" under the parent (once; nothing without a parent): one line
  // per queue position, "%02d:%03.1f(%03d) UP>%08X MV>%08X" with the event or throw id of
  // an UP word in those forms, "%02d:---" for an empty position.
  void BuildDebugPage(DbgMenuNode* parent);
  // The text of one position's line, as the page draws it.
  void DrawDebugLine(DbgMenuDraw& draw, tl_int32 index) const;

  void Update(tl_float32 dt, const ReplaySampleInput& input, tl_int32 mapId, tl_uint32 stateWord, tl_uint32 spare,
              tl_uint32 animWord);
  // The header and samples (12 + 16 N bytes); false when 16 N >= capacity.
  bool WriteRecord(tl_uint8* buffer, tl_uint32 capacity) const;

  tl_int32 GetSampleCount() const { return static_cast<tl_int32>(entries_.size()); }
  const ReplaySample* GetSample(tl_int32 i) const {
    return i >= 0 && i < GetSampleCount() ? &entries_[static_cast<size_t>(i)].sample : nullptr;
  }
  // The player-state and animation words kept beside sample i (0 past the end).
  tl_uint32 GetStateWord(tl_int32 i) const {
    return i >= 0 && i < GetSampleCount() ? entries_[static_cast<size_t>(i)].stateWord : 0u;
  }
  tl_uint32 GetAnimWord(tl_int32 i) const {
    return i >= 0 && i < GetSampleCount() ? entries_[static_cast<size_t>(i)].animWord : 0u;
  }
  // The packed map id of the block the player stood in at sample i (-1 past the end).
  tl_int32 GetMapId(tl_int32 i) const {
    return i >= 0 && i < GetSampleCount() ? entries_[static_cast<size_t>(i)].mapId : -1;
  }
  void GetRecordedPosition(tl_float32 out[3]) const;
  void GetRecordedAngles(tl_float32 out[3]) const;
  tl_int32 GetRecordedMapId() const { return pointMapId_; }
  bool GetStickyDebug() const { return sticky_; }

 private:
  struct Entry {
    ReplaySample sample;
    bool flag = false;
    tl_int32 mapId = -1;
    tl_uint32 stateWord = 0;
    tl_uint32 spare = 0;
    tl_uint32 animWord = 0;
  };
  void PointFromSample(const Entry& e);

  std::deque<Entry> entries_;
  tl_float32 accumulated_ = 0.0f;
  tl_int32 playerNo_;
  tl_float32 pointPosition_[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 pointAngles_[3] = {0.0f, 0.0f, 0.0f};
  tl_int32 pointMapId_ = -1;
  bool sticky_ = false;
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
};

}  // namespace NS_ZARN
