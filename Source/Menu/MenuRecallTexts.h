// The menu manager's recall texts: two channels (0 summon signs, 1 break-ins) of three
// texts used in turn. New texts are pushed behind the shown one; the recall dialog
// shows each for a number of its animation cycles, and a waiting text replaces the
// shown one after one cycle.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

struct RecallChannel {
  static constexpr tl_int32 kTexts = 3;

  RecallChannel() { Clear(); }
  // Head 0, three empty texts, no new marks, no frames shown.
  void Clear();
  bool IsEmpty() const;

  TLString texts[kTexts];
  tl_int16 head = 0;        // the text shown now
  tl_int16 frameCount = 0;  // frames the shown text has been shown
  tl_uint8 isNew[kTexts] = {};
};

class RecallTexts {
 public:
  static constexpr tl_int32 kChannels = 2;

  // Null above 1 (and below 0).
  RecallChannel* GetChannel(tl_int32 index) { return index >= 0 && index < kChannels ? &channels_[index] : nullptr; }
  void ClearAll();
  // True when the channel's three texts are empty (and for a channel that does not exist).
  bool IsChannelEmpty(tl_int32 index) const;
  // Drops the shown text and shows the next.
  void Advance(tl_int32 index);
  // Once a frame: a shown text leaves after the limit, or at once when one follows it.
  void Update(tl_int32 frameLimit);
  // Puts the text into the channel's next buffer and marks it new: the first when the
  // channel is empty (the channel starts over there), else the one after the shown text,
  // whatever waited there. False (nothing changes) for a channel outside 0..1.
  bool PushRotatingText3(tl_int32 index, const tl_wchar* text);

 private:
  RecallChannel channels_[kChannels];
};

}  // namespace NS_ZARN
