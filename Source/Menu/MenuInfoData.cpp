#include "Source/Menu/MenuInfoData.h"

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

}  // namespace NS_ZARN
