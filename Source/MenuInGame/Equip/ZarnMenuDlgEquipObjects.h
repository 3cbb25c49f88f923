// The dialog objects of the equipment lists and their resolver: the equipment icon (the
// item code shown, the number beside it and which category text it fills) and the list
// row (its item code and a second value), as the properties of the menu scripts and the
// lists give them; and the resolver each item list embeds, which owns one buffer and
// gives it back to the allocator the buffer names. Registered by name as
// "ZarnMenuDlgObjEquipIcon" and "ZarnMenuDlgObjEquipListItem".
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class ZarnMenuDlgObjEquipIcon : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // No code received yet.
  static constexpr tl_int32 kNoCode = -2;

  ZarnMenuDlgObjEquipIcon() {}
  ~ZarnMenuDlgObjEquipIcon() override {}

  // 5000 the item code, 5012 the number, 5020 the small category text (1), each
  // refreshing when it changed; 1007 refreshes.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Hidden for no item; else shown with the item's icon (none for the bare hand and the
  // empty protector parts) and its number.
  void Refresh();
  // The icon of the atlas dialog on the nested dialog's "icon" (or on this object when
  // it has none); "icon_plate_0" shown exactly with an icon. False when none is shown.
  bool ShowIcon(tl_int32 iconId);
  // "text_number" and "number_BG" of the nested dialog, shown for a count above 0.
  void SetNumber(tl_int32 count);
  // The weapon-category text of a weapon that is neither the bare hand nor ammunition,
  // on the chosen category object of the nested dialog, shown only when one applies.
  void ShowCategoryLabel();
  // The menu text id of the category a weapon's label shows; -1 for none.
  static tl_int32 CategoryTextOfItem(tl_int32 code);
  // The icon of an item code on the screen: -1 for none.
  static tl_int32 IconOfItem(tl_int32 code);
  // The category text object it fills: "text_wepCate_s" when the small one is chosen.
  const tl_wchar* GetCategoryTextName() const { return m_smallCategoryText ? u"text_wepCate_s" : u"text_wepCate"; }

  tl_int32 m_equipCode = kNoCode;
  tl_int32 m_count = 0;
  bool m_smallCategoryText = false;
  // The icon the last refresh showed (-1 none) and the number it showed (0 none).
  tl_int32 m_shownIcon = -1;
  tl_int32 m_shownNumber = 0;
  // The category text the last refresh showed (-1 none).
  tl_int32 m_shownCategoryText = -1;
};

class ZarnMenuDlgObjEquipListItem : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kNoCode = -2;

  ZarnMenuDlgObjEquipListItem() {}
  ~ZarnMenuDlgObjEquipListItem() override {}

  // 5000 the item code (refreshing when it changed), 5006 the icon mode (0 the icon of
  // the item's row, 1 the code is itself the icon id).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Hidden, with its nested "icon", for the code -1; else the atlas's "EquIcon_%04d" of
  // the icon on this object, shown. An icon the atlas has not keeps the last picture.
  void Refresh();

  tl_int32 m_equipCode = kNoCode;
  tl_int32 m_value = 0;
  // The icon the object last took from the atlas (-1 none).
  tl_int32 m_shownIcon = -1;
};

// Embedded in every item list. Its buffer names the allocator that owns it in its
// header; a buffer without one is not the resolver's to free.
class ZarnMenuDlgEquipListResolver {
 public:
  struct Buffer {
    tl_uint32 size = 0;
    TLKR::TLAllocator* owner = nullptr;
  };

  ZarnMenuDlgEquipListResolver() {}
  ZarnMenuDlgEquipListResolver(const ZarnMenuDlgEquipListResolver&) = delete;
  ZarnMenuDlgEquipListResolver& operator=(const ZarnMenuDlgEquipListResolver&) = delete;
  // Frees the buffer through its owner when it names one; the pointer goes either way.
  virtual ~ZarnMenuDlgEquipListResolver();

  // A buffer of `bytes` bytes after its header from the allocator, which it records;
  // null when the allocator has no room. The resolver's buffer is replaced.
  Buffer* AllocateBuffer(TLKR::TLAllocator* allocator, tl_uint32 bytes);
  void ReleaseBuffer();

  Buffer* buffer = nullptr;
};

}  // namespace NS_ZARN
