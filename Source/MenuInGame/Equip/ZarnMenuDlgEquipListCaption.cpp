/*
 * Fills three small menu dialogs from item ids: a caption with name, description, price and icon;
 * a name and description pair; and an icon cell with count, owner and cover marks. Values arrive
 * through numbered SetProperty calls. The caption redraws as soon as 5000 brings a different id,
 * while the icon cell only stores its values until 1007 draws them together. Texts come from
 * MsgMan and numbers from the item parameter rows, with the local player consulted for the body
 * type or an inventory entry. Absent dialog objects are mostly skipped, so layouts may omit them.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCaption.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListCaption, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListAddEffect, ZarnMenuDlgEquipListSimple);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListIcon, ZarnMenuDialog);

#define ZARN_EQUIP_CAPTION_RUNTIME(Class)                                                               \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_EQUIP_CAPTION_RUNTIME(ZarnMenuDlgEquipListCaption)
ZARN_EQUIP_CAPTION_RUNTIME(ZarnMenuDlgEquipListAddEffect)
ZARN_EQUIP_CAPTION_RUNTIME(ZarnMenuDlgEquipListIcon)
#undef ZARN_EQUIP_CAPTION_RUNTIME

namespace {

// First id past the protectors. The caption handles weapons and protectors only, so this value and
// above are refused, as are negative ids.
constexpr tl_int32 kProtectorIdEnd = 0x20000000;
// Field positions passed to the row readers. Weapons have one icon, protectors one per body type;
// the price is read at the same position for both kinds.
constexpr tl_uint32 kWeaponIconAt = 186;
constexpr tl_uint32 kProtectorIconSecondBody = 162;
constexpr tl_uint32 kProtectorIconFirstBody = 164;
constexpr tl_uint32 kEquipPriceAt = 24;
constexpr tl_int32 kUnknownCountText = 1000;

// The zeroed buffer means a text that copies nothing blanks the object instead of leaving the
// previous item's words.
void SetCaptionText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text) {
  tl_wchar copy[512] = {};
  text.CopyTo(copy, 512);
  SetObjectTextColoured(dialog, object, copy, -1);
}

}  // namespace

// ---- the caption

tl_int32 ZarnMenuDlgEquipListCaption::IconOfItem(tl_int32 itemId, bool secondBodyType) {
  // Returns -1 for an id outside both kinds or without a parameter row.
  if (itemId < 0 || itemId >= kProtectorIdEnd) return -1;
  if (itemId < kEquipCategoryProtector) {
    const WeaponParamRef w = itemrows::WeaponRow(itemId);
    return w.row ? w.row.U16(kWeaponIconAt, 0) : -1;
  }
  // Protector rows are keyed without the category bits: 0x100003E8 becomes 0x3E8, row 1000.
  const ProtectorParamRef p = itemrows::ProtectorRow(itemId & 0x0FFFFFFF);
  if (!p.row) return -1;
  return p.row.U16(secondBodyType ? kProtectorIconSecondBody : kProtectorIconFirstBody, 0);
}

void ZarnMenuDlgEquipListCaption::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1004) {
    if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
      system->SetDlgObjClass(GetName(), u"icon_item", u"ZarnMenuDlgObjItemSelect");
    }
    return;
  }
  if (id != 5000) return;
  const tl_int32 v = MenuPropertyInt(value);
  // Sending the same id again does nothing, so a change of body type alone does not refresh the
  // icon. The id is stored even if ShowItem refuses it: after -1 the old texts stay, but the
  // earlier item can then be sent again and is redrawn.
  if (v == m_itemId) return;
  m_itemId = v;
  ShowItem(v);
}

void ZarnMenuDlgEquipListCaption::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgEquipListCaption::ShowItem(tl_int32 itemId) {
  if (itemId < 0 || itemId >= kProtectorIdEnd) return;
  // Counts accepted ids only; a refused id returns before this.
  ++m_draws;
  const bool weapon = itemId < kEquipCategoryProtector;
  const tl_int32 id = itemId & 0x0FFFFFFF;
  const MsgMan* messages = MsgMan::GetInstance();
  if (weapon) {
    SetCaptionText(this, u"text_param_name", messages ? messages->GetWeaponName(id) : MsgText(u"?WeaponName?"));
    SetCaptionText(this, u"text_param_caption",
                   messages ? messages->GetWeaponCaption(id) : MsgText(u"?WeaponCaption?"));
  } else {
    SetCaptionText(this, u"text_param_name", messages ? messages->GetProtectorName(id) : MsgText(u"?ProtectorName?"));
    SetCaptionText(this, u"text_param_caption",
                   messages ? messages->GetProtectorCaption(id) : MsgText(u"?ProtectorCaption?"));
  }
  // Both rows are converted to the common reference type so that one price read serves either
  // kind.
  const EquipParamRef row = weapon ? static_cast<EquipParamRef>(itemrows::WeaponRow(id))
                                   : static_cast<EquipParamRef>(itemrows::ProtectorRow(id));
  tl_wchar price[16];
  // A missing row shows a price of 0. Sixteen characters hold any 32-bit value with sign and
  // terminator.
  TLFormatW(price, 16, u"%d", row.row ? row.row.S32(kEquipPriceAt, 0) : 0);
  SetObjectTextColoured(this, u"text_param_price", price, -1);
  const PlayerGameData* player = FindLocalPlayerGameData();
  // Needs the full itemId, not the stripped id, because IconOfItem tells the kind from the high
  // bits. Without a local player the first body's icon is used.
  m_shownIcon = IconOfItem(itemId, player && player->sex != 0);
  if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon_item")) icon->SetProperty(5000, VaRerez::VaRerezValue(m_shownIcon));
}

// ---- the additional effect

void ZarnMenuDlgEquipListAddEffect::ShowItem(tl_int32, tl_int32, tl_int32) {
  // The arguments are ignored. An explicit category and id win only when both are set; if either
  // is -1, both are taken from the inventory entry.
  tl_int32 category = m_category, id = m_itemId;
  if (!(m_category != -1 && m_itemId != -1)) {
    PlayerGameData* player = FindLocalPlayerGameData();
    const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(m_inventoryIndex) : nullptr;
    category = e ? e->category : -1;
    id = e ? e->itemId : -1;
  }
  const MsgMan* messages = MsgMan::GetInstance();
  if (!messages) return;
  MsgText name, caption;
  switch (category) {
    case kEquipCategoryWeapon: name = messages->GetWeaponName(id), caption = messages->GetWeaponCaption(id); break;
    case kEquipCategoryProtector:
      name = messages->GetProtectorName(id), caption = messages->GetProtectorCaption(id);
      break;
    case kEquipCategoryAccessory:
      name = messages->GetAccessoryName(id), caption = messages->GetAccessoryCaption(id);
      break;
    case kEquipCategoryGoods: name = messages->GetGoodsName(id), caption = messages->GetGoodsCaption(id); break;
    // An unknown category, including the -1 of an absent entry, leaves both texts empty, which
    // clears the panel.
    default: break;
  }
  SetCaptionText(this, u"text_param_name", name);
  SetCaptionText(this, u"text_param_caption", caption);
}

// ---- the icon cell

void ZarnMenuDlgEquipListIcon::CacheObjects() {
  if (m_objectsCached) return;
  // The order must match the enumerators that index m_objects, such as kNumber and kWepCate;
  // insert a name here only together with its enumerator.
  static constexpr const tl_wchar* kNames[kObjects] = {
      u"icon",        u"grayout",   u"icon_owner0",         u"icon_owner1", u"icon_bg",      u"text_number",
      u"number_BG",   u"text_number_reposit", u"blackout", u"icon_plate_0", u"text_wepCate"};
  for (const tl_wchar* cover : {u"grayout", u"blackout"}) {
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(cover)) o->SetVisible(false);
  }
  for (tl_int32 k = 0; k < kObjects; ++k) m_objects[k] = FindDlgObj(kNames[k]);
  // Set even when some lookups gave null, so those are not retried and users of m_objects must
  // test each pointer.
  m_objectsCached = true;
}

void ZarnMenuDlgEquipListIcon::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1007: Redraw(); break;
    // Must arrive before the first 1007: it fills m_objects, without which Redraw skips the count
    // and the category text.
    case 1009:
      m_listKind = v;
      CacheObjects();
      break;
    case 5000: m_itemId = v; break;
    case 5011: m_value5011 = v; break;
    case 5012: m_count = v; break;
    case 5017: m_value5017 = v; break;
    case 5013: m_blackout = v != 0; break;
    case 5014: m_flag5014 = v != 0; break;
    case 5016: m_owner = v != 0; break;
    case 5015: m_grayout = v != 0; break;
    default: break;
  }
}

void ZarnMenuDlgEquipListIcon::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

// Kinds 2, 3 and 6 never show a count. Otherwise goods, arrows and bolts show it even at 0, while
// other items need kind 7 and a count that is positive or -1: a sword in kind 7 shows 3 or -1, but
// not 0.
bool ZarnMenuDlgEquipListIcon::ShowsCount(tl_int32 itemId, tl_int32 count, tl_int32 listKind) {
  if (listKind == 2 || listKind == 3 || listKind == 6) return false;
  const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(itemId) & 0xF0000000u);
  // The sign test keeps an empty cell's -1, whose masked category is 0xF0000000, from being looked
  // up as an item.
  const bool stacked = itemId >= 0 && (category == kEquipCategoryGoods ||
                                       (category == kEquipCategoryWeapon && itemrows::IsArrowOrBolt(itemId)));
  return stacked || (listKind == 7 && (count > 0 || count == -1));
}

void ZarnMenuDlgEquipListIcon::Redraw() {
  using VaRerez::VaRerezValue;
  if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon")) {
    icon->SetProperty(5000, VaRerezValue(m_itemId));
    if (m_listKind == 6 || m_listKind == 7) icon->SetProperty(5006, VaRerezValue(1));
  }
  if (EzMenu::EzMenuDlgObj* plate = FindDlgObj(u"icon_plate_0")) plate->SetVisible(m_itemId > 0);
  EzMenu::EzMenuDlgObj* owner0 = FindDlgObj(u"icon_owner0");
  EzMenu::EzMenuDlgObj* owner1 = FindDlgObj(u"icon_owner1");
  EzMenu::EzMenuDlgObj* background = FindDlgObj(u"icon_bg");
  // The owner marks change only as a set; if one of the three objects is absent, none is touched.
  if (owner0 && owner1 && background) {
    owner0->SetVisible(m_owner);
    background->SetVisible(m_owner);
    owner1->SetVisible(false);
  }
  if (m_objects[kNumber] && m_objects[kNumberBg]) {
    const bool shown = ShowsCount(m_itemId, m_count, m_listKind);
    if (shown) {
      // A count of -1 is shown as a message text instead of a number.
      if (m_count == -1) {
        const MsgMan* messages = MsgMan::GetInstance();
        tl_wchar text[64] = {};
        (messages ? messages->GetMenuCommon(kUnknownCountText) : MsgText(u"?MenuCommon?")).CopyTo(text, 64);
        m_objects[kNumber]->SetText(text);
      } else {
        tl_wchar text[16];
        TLFormatW(text, 16, u"%d", m_count);
        m_objects[kNumber]->SetText(text);
      }
    }
    m_objects[kNumber]->SetVisible(shown);
    m_objects[kNumberBg]->SetVisible(shown);
  }
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"blackout")) o->SetVisible(m_blackout);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"grayout")) o->SetVisible(m_grayout);
  if (EzMenu::EzMenuDlgObj* category = m_objects[kWepCate]) {
    // Starts empty and is always written, so a cell that goes from a weapon to an item without a
    // category text loses the old label.
    tl_wchar text[64] = {};
    const tl_int32 textId = ZarnMenuDlgObjEquipIcon::CategoryTextOfItem(m_itemId);
    if (textId >= 0) EquipCategoryText(itemrows::WeaponRow(m_itemId)).CopyTo(text, 64);
    category->SetText(text);
  }
}

}  // namespace NS_ZARN
