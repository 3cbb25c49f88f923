#include "Source/Menu/MenuInfoData.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

MenuInfoData::~MenuInfoData() {
  for (tl_int32 i = 0; i < kSlots; ++i) ResetSlot(i);
}

void MenuInfoData::ResetSlot(tl_int32 i) {
  if (i < 0 || i >= kSlots) return;
  Slot& slot = slots_[i];
  if (slot.lineRecords) TLDelete(slot.lineRecords);
  if (slot.textLines) TLDelete(slot.textLines);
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
  if (found == currentIndex_) return false;
  currentIndex_ = found;
  return true;
}

bool MenuInfoData::AddRequest(const tag_LINE_DATA& record) {
  if (!CurrentInRange()) return false;
  Slot& slot = slots_[currentIndex_];
  if (!slot.lineRecords) slot.lineRecords = new (TLGetDefaultHeap()) LineVector();
  if (!slot.lineRecords) return false;
  return TLKR::TLAllocationTransaction::Run([&] { slot.lineRecords->push_back(record); });
}

bool SplitInfoMessageLines(const tl_wchar* text, MenuInfoData::TextVector& lines) {
  if (!text) return false;
  tl_size start = 0;
  for (tl_size i = 0;; ++i) {
    if (text[i] != 10 && text[i] != 0) continue;
    TLIO::TLWString line = TLIO::TLMakeWString(TLGetDefaultHeap());
    for (tl_size k = start; k < i; ++k) line.push_back(text[k]);
    lines.push_back(line);
    if (text[i] == 0) return true;
    start = i;
  }
}

}  // namespace NS_ZARN
