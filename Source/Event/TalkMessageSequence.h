// A run of talk lines from the "TalkParam" table: each line shows its subtitle message
// through the menu manager's subtitle words (502 message, low byte of 503, 9) and plays
// its voice; the sequence moves on when the line's time runs out, its voice ends or the
// player presses the skip button. The event manager's simple-talk list owns the sequences
// and updates them every frame; conditions that advance one hold its serial number and
// find it in that list again at every update. At most 127 lines (the line index is a
// signed byte). Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Event/ZarnEventMan.h"

namespace NS_ZARN {

struct TalkLine {
  tl_int32 rowId;
  tl_int32 messageId;
  tl_int32 voiceId;
  tl_int32 reserved;
  tl_float32 remaining;
  tl_float32 duration;
};

class TalkMessageSequence : public SimpleTalkSequence {
 public:
  static constexpr tl_int32 kMaxLines = 127;
  static constexpr tl_float32 kNoVoiceDuration = 5.0f;
  enum Option : tl_uint32 { kKeepAfterEnd = 1, kSkippable = 2, kShowSubtitles = 4, kVoice = 8 };
  static constexpr tl_int32 kSubtitleMessageState = 502;
  static constexpr tl_int32 kSubtitleStyleState = 503;
  static constexpr tl_int32 kSubtitleShowState = 9;

  // An active sequence at index -1 with one line for each row first, first + 1, ... while
  // the row exists (none for a negative first id).
  TalkMessageSequence(tl_int32 key, tl_int32 speakerEntityId, tl_int32 firstRowId, tl_uint32 optionBits);
  ~TalkMessageSequence() override;

  // Appends a line (a duration of 0 or less becomes 5 s while voice playback is
  // unavailable); the row id, or -1 when the sequence holds its 127 lines already.
  tl_int32 AddLine(tl_int32 rowId, tl_float32 duration);
  bool Update(float dt) override;
  void SetActive(bool active);
  void Rewind();
  void Advance();
  const TalkLine* GetLine(tl_int32 index) const;
  tl_int32 GetLineCount() const { return static_cast<tl_int32>(lines_.size()); }

  tl_int32 GetKey() const { return key_; }
  tl_int32 GetCurrentIndex() const { return current_; }
  bool IsActive() const { return active_ != 0; }
  // The number that tells this sequence apart from every other one made in this run.
  tl_uint32 GetSerial() const { return serial_; }

  // The sequence of the list with this serial, or null.
  static TalkMessageSequence* FindInList(const SimpleTalkList* list, tl_uint32 serial);

 private:
  void ClearSubtitle();
  void StopVoice();

  std::vector<TalkLine, TLKR::TLStdAllocator<TalkLine>> lines_;
  tl_int32 key_;
  tl_int32 speaker_;
  tl_int8 current_ = -1;
  tl_int8 started_ = -1;
  tl_uint8 keepAfterEnd_, skippable_, showSubtitles_, voice_;
  tl_uint8 voiceFinished_ = 0;
  tl_uint8 active_ = 1;
  tl_uint32 cue_ = 0;
  tl_uint32 serial_;
};

}  // namespace NS_ZARN
