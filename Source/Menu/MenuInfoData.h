// The menu manager's info-request stack: five request slots that game code fills for
// the info dialogs, and the current index the menu manager selects among them.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace NS_ZARN {

class MenuInfoData {
 public:
  static constexpr tl_int32 kSlots = 5;

  struct tag_LINE_DATA {
    tl_int32 kind = 0;  // 0 plain text, 1 text with icon, 2 item line
    tl_int32 iconId = -1;
    tl_int32 msgCategory = -1;
    tl_int32 msgId = -1;
    tl_int32 count = -1;
    tl_float32 weight = -1.0f;
  };
  typedef TLUT::TLVector<tag_LINE_DATA> LineVector;
  typedef TLUT::TLVector<TLIO::TLWString> TextVector;

  struct Slot {
    tag_LINE_DATA title;
    tl_int32 systemMsgId = -1;
    // Owned, made on the default heap; none when null.
    LineVector* lineRecords = nullptr;
    TextVector* textLines = nullptr;
    tl_uint8 isUsing = 0;
    tl_uint8 useTosMenu = 0;
    tl_uint8 useAnyPad = 0;
    tl_int32 buttonType = 0;
    tl_int32 userId = -1;
    // The answer of the terms box: 0 none yet, 1 accepted, 2 declined.
    tl_int32 answer = 0;
  };

  MenuInfoData() {}
  ~MenuInfoData();
  MenuInfoData(const MenuInfoData&) = delete;
  MenuInfoData& operator=(const MenuInfoData&) = delete;

  // Frees the slot's vectors and gives it its defaults; nothing outside 0..4.
  void ResetSlot(tl_int32 i);
  // The first slot whose button type equals the value, or -1.
  tl_int32 FindSlotByButtonType(tl_int32 value) const;
  bool IsAnySlotInUse() const;
  // The slot in use with the highest user id: slot 0 counts as at least -500, a later
  // slot wins only with a strictly higher id; 0 when no later slot wins.
  tl_int32 SelectHighestSlot() const;

  Slot& GetSlot(tl_int32 i) { return slots_[i >= 0 && i < kSlots ? i : 0]; }
  tl_int32 GetCurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(tl_int32 i) { currentIndex_ = i; }
  Slot& GetCurrentSlot() { return GetSlot(currentIndex_); }

 private:
  tl_int32 currentIndex_ = 0;
  Slot slots_[kSlots];
};

}  // namespace NS_ZARN
