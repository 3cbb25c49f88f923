/*
 * Puts item pictures from a shared atlas dialog onto the equipment menu's dialog objects, and owns
 * the memory block behind an item list. Property changes drive the display: SetProperty stores the
 * new value, Refresh turns the item code into an icon id, and the sprite source is copied from the
 * atlas onto a nested object or the object's own shape. The m_shown members record what the
 * display was last given, apart from the code that was asked for. The list resolver stands outside
 * that path and handles just its one buffer.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/ItemRows.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgObjEquipIcon, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgObjEquipListItem, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipIcon::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjEquipIcon>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipIcon::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipListItem::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjEquipListItem>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipListItem::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void ZarnMenuDlgObjEquipIcon::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  switch (id) {
    case 5000:
      // The code starts at -2, so a first value of -1 also counts as a change and hides the
      // object.
      if (value.AsInt() != m_equipCode) {
        m_equipCode = value.AsInt();
        Refresh();
      }
      break;
    case 5012:
      if (value.AsInt() != m_count) {
        m_count = value.AsInt();
        Refresh();
      }
      break;
    case 5020:
      if ((value.AsInt() == 1) != m_smallCategoryText) {
        m_smallCategoryText = value.AsInt() == 1;
        Refresh();
      }
      break;
    case 1007:
      Refresh();
      break;
    default:
      break;
  }
}

tl_int32 ZarnMenuDlgObjEquipIcon::IconOfItem(tl_int32 code) {
  if (code < 0) return -1;
  // The top four bits hold the category and the lower 28 the id. The mask is applied unsigned
  // because 0xF0000000 does not fit a signed 32-bit value.
  const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(code) & 0xF0000000u);
  const tl_int32 id = code & 0x0FFFFFFF;
  if (category == kEquipCategoryWeapon && id == kBareHandWeaponId) return -1;
  if (category == kEquipCategoryProtector && (id == 900000 || id == 901000 || id == 902000 || id == 903000)) return -1;
  return ItemGetIconId(code);
}

void ZarnMenuDlgObjEquipIcon::Refresh() {
  if (m_equipCode < 0) {
    SetVisible(false);
    m_shownIcon = -1;
    SetNumber(0);
    // Needed here too: with a negative code it finds no text and hides a label left from the
    // previous item.
    ShowCategoryLabel();
    return;
  }
  SetVisible(true);
  const tl_int32 icon = IconOfItem(m_equipCode);
  m_shownIcon = ShowIcon(icon) ? icon : -1;
  SetNumber(m_count);
  ShowCategoryLabel();
}

tl_int32 ZarnMenuDlgObjEquipIcon::CategoryTextOfItem(tl_int32 code) {
  if (code < 0 || (static_cast<tl_uint32>(code) & 0xF0000000u) != kEquipCategoryWeapon) return -1;
  if (code == kBareHandWeaponId || itemrows::IsArrowOrBolt(code)) return -1;
  return GetWeaponMenuTextId(itemrows::WeaponRow(code));
}

void ZarnMenuDlgObjEquipIcon::ShowCategoryLabel() {
  // Recorded before the lookup, so the member is right even when the nested dialog or its label is
  // absent.
  m_shownCategoryText = CategoryTextOfItem(m_equipCode);
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  EzMenuDlgObj* label = nested ? nested->FindDlgObj(GetCategoryTextName()) : nullptr;
  if (!label) return;
  if (m_shownCategoryText >= 0) SetDialogObjectText(nested, GetCategoryTextName(), EquipCategoryText(itemrows::WeaponRow(m_equipCode)));
  label->SetVisible(m_shownCategoryText >= 0);
}

bool ZarnMenuDlgObjEquipIcon::ShowIcon(tl_int32 iconId) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const EzMenu::EzMenuDialog* atlas = system ? system->FindDialog(kIconAtlasDialogName) : nullptr;
  // Ids -1 and 0 both find no source, which hides the icon and its plate below.
  const EzMenuDlgObj* source = atlas && iconId >= 1 ? FindEquipIconObject(iconId, atlas) : nullptr;
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  EzMenuDlgObj* target = nested ? nested->FindDlgObj(u"icon") : nullptr;
  bool shown = false;
  if (nested) {
    // The target becomes visible only after the copy succeeds; the comma expression then yields
    // true. A missing target leaves shown false.
    if (target) shown = source && CopySpriteSource(source, target->GetShape()) && (target->SetVisible(true), true);
    if (target && !shown) target->SetVisible(false);
    if (EzMenuDlgObj* plate = nested->FindDlgObj(u"icon_plate_0")) plate->SetVisible(shown);
  } else {
    shown = source && CopySpriteSource(source, GetShape());
  }
  return shown;
}

void ZarnMenuDlgObjEquipIcon::SetNumber(tl_int32 count) {
  m_shownNumber = count > 0 ? count : 0;
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  if (!nested) return;
  if (EzMenuDlgObj* text = nested->FindDlgObj(u"text_number")) {
    // Sixteen characters hold the longest count, 2147483647, with its terminator. For 0 or less
    // the text is emptied as well as hidden.
    tl_wchar digits[16] = {};
    if (count > 0) TLFormatW(digits, 16, u"%d", count);
    text->SetText(digits);
    text->SetVisible(count > 0);
  }
  if (EzMenuDlgObj* plate = nested->FindDlgObj(u"number_BG")) plate->SetVisible(count > 0);
}

void ZarnMenuDlgObjEquipListItem::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  if (id == 5000 && value.AsInt() != m_equipCode) {
    m_equipCode = value.AsInt();
    Refresh();
  }
  // The mode is only stored and counts from the next refresh, so it has to arrive before the code
  // it applies to.
  if (id == 5006) m_value = value.AsInt();
}

void ZarnMenuDlgObjEquipListItem::Refresh() {
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  EzMenuDlgObj* icon = nested ? nested->FindDlgObj(u"icon") : nullptr;
  if (m_equipCode == -1) {
    SetVisible(false);
    if (icon) icon->SetVisible(false);
    return;
  }
  const tl_int32 iconId = m_value == 1 ? m_equipCode : ItemGetIconId(m_equipCode);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const EzMenu::EzMenuDialog* atlas = system ? system->FindDialog(kIconAtlasDialogName) : nullptr;
  const EzMenuDlgObj* source = atlas && iconId >= 0 ? FindEquipIconObject(iconId, atlas) : nullptr;
  // Visibility and m_shownIcon change only once the copy has succeeded, so a failed lookup leaves
  // a hidden row hidden.
  if (source && CopySpriteSource(source, GetShape())) {
    m_shownIcon = iconId;
    SetVisible(true);
  }
}

ZarnMenuDlgEquipListResolver::~ZarnMenuDlgEquipListResolver() { ReleaseBuffer(); }

ZarnMenuDlgEquipListResolver::Buffer* ZarnMenuDlgEquipListResolver::AllocateBuffer(TLKR::TLAllocator* allocator,
                                                                                   tl_uint32 bytes) {
  // The old buffer goes first: a null allocator or a failed allocation leaves the resolver with
  // none, and pointers to the old one must not be used after the call.
  ReleaseBuffer();
  if (!allocator) return nullptr;
  // Header and data share one block, the data starting at offset sizeof(Buffer). Only the header
  // is constructed; the data bytes are not set here.
  void* block = TLAllocate(sizeof(Buffer) + static_cast<tl_size>(bytes), alignof(Buffer), allocator);
  if (!block) return nullptr;
  buffer = ::new (block) Buffer();
  buffer->size = bytes;
  buffer->owner = allocator;
  return buffer;
}

void ZarnMenuDlgEquipListResolver::ReleaseBuffer() {
  // Buffer has a trivial destructor, so giving back the block is enough. Clearing the pointer
  // keeps the destructor from freeing it twice after an explicit release.
  if (buffer && buffer->owner) TLDeallocateToHeap(buffer, buffer->owner);
  buffer = nullptr;
}

}  // namespace NS_ZARN
