/*
 * Fills the detail panels for a ring, a goods item or a spell by writing message texts and row
 * fields into named objects of the dialog. The item panel works out a category and id and hands
 * them to one of two static text writers, which the weapon panel also uses. The spell panel goes
 * from the candidate to its goods row, from there to the spell, and ends in SpellDetailDisplay.
 * Both record what they showed, with -1 for nothing. A missing message manager gives a "?...?"
 * placeholder for names and captions, so the calls need no set-up order with it.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimItem.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListSimItem, ZarnMenuDlgEquipListSimple);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListSimMagic, ZarnMenuDlgEquipListSimple);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimItem::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimItem>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimItem::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimMagic::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimMagic>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimMagic::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

// The spell row's fields the detail reads.
constexpr tl_uint32 kMagicUseCount = 24;
constexpr tl_uint32 kMagicSlotLength = 29;
constexpr tl_uint32 kMagicIntelligence = 30;
constexpr tl_uint32 kMagicFaith = 31;
constexpr tl_uint32 kMagicType = 34;
// The goods row's reference to its spell.
constexpr tl_uint32 kGoodsSpell = 40;
constexpr tl_int32 kUnlimitedUsesText = 1000;

// The buffer starts zeroed, so the object gets an empty string if CopyTo writes nothing. The -1
// passed on means plain text without a colour tag.
void SetDetailText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text) {
  tl_wchar copy[512] = {};
  text.CopyTo(copy, 512);
  SetObjectTextColoured(dialog, object, copy, -1);
}

void SetDetailInt(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_int32 value) {
  tl_wchar text[16];
  TLFormatW(text, 16, u"%d", value);
  SetObjectTextColoured(dialog, object, text, -1);
}

}  // namespace

// The -1 test comes first because -1 is a marker and must not enter the division. The product is
// taken in 64 bits so a large count cannot overflow. A count of 10 with a divisor of 4 gives 30 /
// 4 = 7.
tl_int32 ShownSpellUses(tl_int32 useCount, tl_int32 divisor) {
  if (useCount == -1) return -1;
  if (divisor == 0) return 0;
  return static_cast<tl_int32>(3LL * useCount / divisor);
}

// Types 1 and 2 map crosswise to ids 103012 and 103011, so the id cannot be computed as 103010
// plus the type. The -1 tells SpellDetailDisplay to write an empty text.
tl_int32 SpellTypeTextId(tl_int32 type) {
  switch (type) {
    case 0: return 103010;
    case 1: return 103012;
    case 2: return 103011;
    default: return -1;
  }
}

void SpellDetailDisplay(const MagicParamRef& spell, EzMenu::EzMenuDialog* dialog, tl_int32 divisor) {
  if (!dialog) return;
  const MsgMan* messages = MsgMan::GetInstance();
  SetDetailText(dialog, u"text_param_name", messages ? messages->GetMagicName(spell.id) : MsgText(u"?MagicName?"));
  if (spell.row) {
    const tl_int32 type = SpellTypeTextId(spell.row.U8(kMagicType, 0));
    SetDetailText(dialog, u"text_param_magic_attribute",
                  messages && type >= 0 ? messages->GetMenuCommon(type) : MsgText());
  }
  SetDetailInt(dialog, u"text_param_slot", spell.row ? spell.row.U8(kMagicSlotLength, 0) : 0);
  SetDetailInt(dialog, u"text_param_proper_magic", spell.row ? spell.row.U8(kMagicIntelligence, 0) : 0);
  SetDetailInt(dialog, u"text_param_proper_faith", spell.row ? spell.row.U8(kMagicFaith, 0) : 0);
  // Without a row this is 0, a value the later branches would show as a real count, so the row
  // test has to stay ahead of them.
  const tl_int32 uses = spell.row ? spell.row.S16(kMagicUseCount, -1) : 0;
  if (!spell.row) {
    SetDetailInt(dialog, u"text_param_magic_times", -1);
  } else if (uses == -1) {
    SetDetailText(dialog, u"text_param_magic_times",
                  messages ? messages->GetMenuCommon(kUnlimitedUsesText) : MsgText(u"?MenuCommon?"));
  } else if (divisor == 0) {
    // A player without a divisor shows no count rather than a made-up one.
    SetObjectTextColoured(dialog, u"text_param_magic_times", u"", -1);
  } else {
    SetDetailInt(dialog, u"text_param_magic_times", ShownSpellUses(uses, divisor));
  }
  SetDetailText(dialog, u"text_param_caption",
                messages ? messages->GetMagicCaption(spell.id) : MsgText(u"?MagicCaption?"));
}

// ---- the ring and goods panel

void ZarnMenuDlgEquipListSimItem::ShowAccessoryTexts(tl_int32 accessoryId, EzMenu::EzMenuDialog* dialog) {
  const MsgMan* messages = MsgMan::GetInstance();
  SetDetailText(dialog, u"text_param_name",
                messages ? messages->GetAccessoryName(accessoryId) : MsgText(u"?AccessoryName?"));
  SetDetailText(dialog, u"text_param_caption",
                messages ? messages->GetAccessoryCaption(accessoryId) : MsgText(u"?AccessoryCaption?"));
}

void ZarnMenuDlgEquipListSimItem::ShowGoodsTexts(tl_int32 goodsId, EzMenu::EzMenuDialog* dialog) {
  const MsgMan* messages = MsgMan::GetInstance();
  SetDetailText(dialog, u"text_param_name", messages ? messages->GetGoodsName(goodsId) : MsgText(u"?GoodsName?"));
  SetDetailText(dialog, u"text_param_caption",
                messages ? messages->GetGoodsCaption(goodsId) : MsgText(u"?GoodsCaption?"));
}

void ZarnMenuDlgEquipListSimItem::ShowItem(tl_int32, tl_int32, tl_int32) {
  // The arguments are ignored; the members decide. If either the category or the id is -1, both
  // are taken from the inventory entry, so a half-set pair is never mixed with the entry's values.
  tl_int32 category = m_category, id = m_itemId;
  if (category == -1 || id == -1) {
    PlayerGameData* player = FindLocalPlayerGameData();
    const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(m_inventoryIndex) : nullptr;
    category = e ? e->category : -1;
    id = e ? e->itemId : -1;
  }
  // Cleared before the category is tested, so an early return leaves -1 in both and not the
  // previous item. That return also leaves the dialog's texts untouched.
  m_shownCategory = m_shownItemId = -1;
  if (category == kEquipCategoryAccessory) {
    ShowAccessoryTexts(id, this);
  } else if (category == kEquipCategoryGoods) {
    ShowGoodsTexts(id, this);
  } else {
    return;
  }
  m_shownCategory = category;
  m_shownItemId = id;
}

// ---- the spell panel

void ZarnMenuDlgEquipListSimMagic::ShowItem(tl_int32, tl_int32, tl_int32) {
  const Candidate candidate = ResolveCandidate();
  m_shownSpell = -1;
  // An unresolved candidate returns after the reset above, with the texts unchanged.
  if (candidate.itemId < 0) return;
  const GoodsParamRef goods = itemrows::GoodsRow(candidate.itemId);
  // A goods item without a row yields spell id -1. It is still passed to the detail, so the fields
  // are rewritten and do not keep the previous spell's values.
  const MagicParamRef spell(goods.row ? goods.row.S32(kGoodsSpell, -1) : -1);
  m_shownSpell = spell.id;
  SpellDetailDisplay(spell, this, SpellUseDivisor(FindLocalPlayerGameData()));
}

}  // namespace NS_ZARN
