/*
 * Manages five fixed request slots, one of which is current, and the filling calls work on that
 * one. A request is made by Push, then SetText or AddRequest, then Complete, which marks the slot
 * as in use; ResetSlot frees it again. Each slot owns its two lists, and the destructor resets all
 * slots to release them. The debug page edits the slots in place and its test actions run the same
 * sequence.
 */
#include "Source/Menu/MenuInfoData.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

MenuInfoData::~MenuInfoData() {
  for (tl_int32 i = 0; i < kSlots; ++i) ResetSlot(i);
}

void MenuInfoData::ResetSlot(tl_int32 i) {
  if (i < 0 || i >= kSlots) return;
  Slot& slot = slots_[i];
  if (slot.lineRecords) TLDelete(slot.lineRecords);
  if (slot.textLines) TLDelete(slot.textLines);
  // The fresh defaults also null both list pointers, so a second reset, or the destructor after
  // it, frees nothing twice.
  slot = Slot();
}

tl_int32 MenuInfoData::FindSlotByButtonType(tl_int32 value) const {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    if (slots_[i].buttonType == value) return i;
  }
  return -1;
}

bool MenuInfoData::IsAnySlotInUse() const {
  for (const Slot& slot : slots_) {
    if (slot.isUsing) return true;
  }
  return false;
}

tl_int32 MenuInfoData::SelectHighestSlot() const {
  // An id must exceed -500 to be chosen, so the default id of -1 still counts. With ids 3, 7 and 7
  // in use in slots 0 to 2 the result is 1, as a tie keeps the earlier slot. An unused stack also
  // gives 0; ask IsAnySlotInUse first to tell the cases apart.
  tl_int32 best = -500;
  tl_int32 index = 0;
  if (slots_[0].isUsing && slots_[0].userId > best) best = slots_[0].userId;
  for (tl_int32 i = 1; i < kSlots; ++i) {
    if (slots_[i].isUsing && slots_[i].userId > best) {
      best = slots_[i].userId;
      index = i;
    }
  }
  return index;
}

void MenuInfoData::Init() {
  currentIndex_ = 0;
  for (tl_int32 i = 0; i < kSlots; ++i) ResetSlot(i);
  savedIndex_ = 0;
}

void MenuInfoData::SetText(const tl_wchar* text) {
  if (!CurrentInRange()) return;
  // The old list goes first, so a repeated call replaces the text instead of adding to it.
  ReleaseLines();
  Slot& slot = slots_[currentIndex_];
  slot.textLines = new (TLGetDefaultHeap()) TextVector();
  if (slot.textLines) SplitInfoMessageLines(text, *slot.textLines);
}

void MenuInfoData::ReleaseLines() {
  if (!CurrentInRange()) return;
  Slot& slot = slots_[currentIndex_];
  if (slot.textLines) TLDelete(slot.textLines);
  slot.textLines = nullptr;
}

bool MenuInfoData::SelectUniqueType(tl_int32 type) {
  if (type < 4 || type > 6) return true;
  const tl_int32 found = FindSlotByButtonType(type);
  if (found < 0) return true;
  // The current slot already carries this type, and false tells the caller not to fill it again.
  if (found == currentIndex_) return false;
  currentIndex_ = found;
  return true;
}

bool MenuInfoData::AddRequest(const tag_LINE_DATA& record) {
  if (!CurrentInRange()) return false;
  Slot& slot = slots_[currentIndex_];
  if (!slot.lineRecords) slot.lineRecords = new (TLGetDefaultHeap()) LineVector();
  if (!slot.lineRecords) return false;
  // A list made above stays with the slot even when the append reports failure; ResetSlot frees
  // it.
  return TLKR::TLAllocationTransaction::Run([&] { slot.lineRecords->push_back(record); });
}

tl_int32 MenuInfoData::Push() {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    // Push does not mark the slot as taken; Complete does. A second Push before Complete therefore
    // returns the same slot and overwrites the saved index with it.
    if (slots_[i].isUsing) continue;
    savedIndex_ = currentIndex_;
    currentIndex_ = i;
    return i;
  }
  return -1;
}

void MenuInfoData::Complete() {
  if (!CurrentInRange()) return;
  // SelectHighestSlot passes over the slot until this is set, so it has to follow the filling.
  slots_[currentIndex_].isUsing = 1;
  slots_[currentIndex_].complete = 1;
}

namespace {

void RunInfoTest(MenuInfoData* data, tl_int32 action) {
  if (data) data->DebugTest(action);
}

// One test request on the current slot: the ids, the first flag, the button type and the
// text, then completed.
void FillTestRequest(MenuInfoData& data, tl_int32 buttonType, const tl_wchar* text) {
  MenuInfoData::Slot& slot = data.GetCurrentSlot();
  slot.title.msgCategory = -1;
  slot.title.msgId = -1;
  slot.systemMsgId = -1;
  slot.userId = 1;
  slot.useTosMenu = 1;
  slot.buttonType = buttonType;
  data.SetText(text);
  data.Complete();
}

}  // namespace

void MenuInfoData::BuildDebugPage(DbgMenuNode* parent) {
  DbgMenuStaticLabelNode* page = parent ? AddDbgMenuStaticLabelNode(parent, u"Info Data") : nullptr;
  if (!page) return;
  AddDbgMenuTweaker<tl_int32>(page, &currentIndex_, u"Current Stack Idx : %d", 0, 5, 1, 0, 1.0f);
  for (Slot& slot : slots_) {
    DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(page, u"Info Data");
    if (!node) continue;
    DbgMenuAddOwned(node, new DbgMenuStaticValLabel<tl_int32>(u"System Msg ID : %d", &slot.systemMsgId));
    DbgMenuAddOwned(node, NewDbgMenuTweakerUChar(&slot.useTosMenu, u"Use Tos Menu : %d", 0, 1, 1.0f));
    DbgMenuAddOwned(node, NewDbgMenuTweakerUChar(&slot.useAnyPad, u"Use Any Pad Menu : %d", 0, 1, 1.0f));
    DbgMenuAddOwned(node, new DbgMenuStaticValLabel<tl_int32>(u"Button Type : %d", &slot.buttonType));
    DbgMenuAddOwned(node, new DbgMenuStaticValLabel<tl_int32>(u"User ID : %d", &slot.userId));
    DbgMenuAddOwned(node, NewDbgMenuTweakerUChar(&slot.isUsing, u"Is Using : %d", 0, 1, 1.0f));
  }
  DbgMenuAddOwned(page, new DbgMenuCbLabel<MenuInfoData>(u"Tos Test[push enter]", this, &RunInfoTest, 0));
  static const tl_wchar* const kInfoTests[4] = {u"Info Test1[push enter]", u"Info Test2[push enter]",
                                                u"Info Test3[push enter]", u"Info Test4[push enter]"};
  for (tl_int32 k = 0; k < 4; ++k) {
    DbgMenuAddOwned(page, new DbgMenuCbLabel<MenuInfoData>(kInfoTests[k], this, &RunInfoTest, k + 1));
  }
}

void MenuInfoData::DebugTest(tl_int32 action) {
  if (action == 0) {
    // The local stack frees its slot's lists when it goes out of scope, so this action leaves the
    // manager's requests untouched.
    MenuInfoData own;
    own.Init();
    if (own.Push() < 0) return;
    FillTestRequest(own, own.GetCurrentSlot().buttonType, u"B0B0B0");
    return;
  }
  if (action < 1 || action > 4) return;
  static constexpr tl_int32 kTypes[4] = {4, 6, 2, 7};
  static const tl_wchar* const kTexts[4] = {u"B0B0B0\n", u"B0B0B0B0\n", u"B0B0B0\n", u"B0\n"};
  if (Push() < 0) return;
  const tl_int32 type = kTypes[action - 1];
  // Actions 1 and 2 use types 4 and 6, which may live on one slot at most. If another slot has the
  // type, it becomes current and is refilled in place of the pushed one.
  if (action <= 2 && !SelectUniqueType(type)) return;
  FillTestRequest(*this, type, kTexts[action - 1]);
  // Undoes the index change made by Push, so the test leaves the selection where it was.
  currentIndex_ = savedIndex_;
}

bool SplitInfoMessageLines(const tl_wchar* text, MenuInfoData::TextVector& lines) {
  if (!text) return false;
  tl_size start = 0;
  for (tl_size i = 0;; ++i) {
    // 10 is the line feed. The terminator ends a line too, so the last piece is appended before
    // the return: "B0\n" gives "B0" and then "\n".
    if (text[i] != 10 && text[i] != 0) continue;
    TLIO::TLWString line = TLIO::TLMakeWString(TLGetDefaultHeap());
    // The first character copied for a later line is the feed that ended the one before, because
    // start is left on it.
    for (tl_size k = start; k < i; ++k) line.push_back(text[k]);
    lines.push_back(line);
    if (text[i] == 0) return true;
    start = i;
  }
}

}  // namespace NS_ZARN
