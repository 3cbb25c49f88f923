// The menu manager's info-request stack: five request slots that game code fills for
// the info dialogs, and the current index the menu manager selects among them.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace NS_ZARN {

class DbgMenuNode;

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
    // Set with isUsing when the slot's filling is complete.
    tl_uint8 complete = 0;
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
  tl_int32 GetSavedIndex() const { return savedIndex_; }
  void SetSavedIndex(tl_int32 i) { savedIndex_ = i; }

  // Current index 0, every slot cleared, saved index 0.
  void Init();
  // The text's lines into the current slot (nothing while the current index lies outside
  // 0..4): its line list freed, a new empty one made on the default heap and filled by
  // SplitInfoMessageLines; a null text leaves the list empty.
  void SetText(const tl_wchar* text);
  // Frees the current slot's line list.
  void ReleaseLines();
  // Button types 4, 5 and 6 live on one slot at most: for one of them, false when the
  // current slot has it; another slot having it becomes current (true); true when none
  // has it. Other types: true, nothing changed.
  bool SelectUniqueType(tl_int32 type);
  // Appends a request record to the current slot's list (made on first use); false
  // when the list cannot be made or the current index lies outside 0..4.
  bool AddRequest(const tag_LINE_DATA& record);
  // A new request: the first slot not in use becomes current, the index before it kept
  // as the saved index; its index, or -1 (nothing changed) while all five are in use.
  tl_int32 Push();
  // The current slot's filling is done: in use and complete (nothing outside 0..4).
  void Complete();

  // The menu manager's page "Info Data" under `parent`: the current index, a page per
  // slot with its fields, and the test actions. The nodes are owned by the page tree.
  void BuildDebugPage(DbgMenuNode* parent);
  // The page's test actions: 0 a terms request on a stack of its own (made and dropped),
  // 1 to 4 the information requests of button types 4, 6, 2 and 7 on this stack, each
  // followed by the return to the saved index.
  void DebugTest(tl_int32 action);

 private:
  bool CurrentInRange() const { return currentIndex_ >= 0 && currentIndex_ < kSlots; }

  tl_int32 currentIndex_ = 0;
  Slot slots_[kSlots];
  tl_int32 savedIndex_ = 0;
};

// Splits the text at its line feeds into the list: every line feed starts a new line and
// stays at its start, so "A\nB" gives "A" and "\nB", and a text ending with a line feed
// ends with a line of the line feed alone; an empty text gives one empty line. False
// (nothing appended) for a null text.
bool SplitInfoMessageLines(const tl_wchar* text, MenuInfoData::TextVector& lines);

}  // namespace NS_ZARN
