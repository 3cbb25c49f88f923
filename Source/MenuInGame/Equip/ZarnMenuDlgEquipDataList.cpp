/*
 * Fills the rows of an item list with the texts of one entry each. A switcher keeps what its row
 * was sent, works out which of five item kinds the entry is, and passes the entry to that kind's
 * dialog while hiding the other four. The kind dialogs store the same property ids and write their
 * texts only when 1007 arrives, so the entry has to be sent before it. An entry comes either as
 * category and item id or as an inventory index, and the index counts only when one of the first
 * two is -1. The switcher finds its dialogs by names built from the list code and row number, so
 * 1009 must come before 5002.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipDataList.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimItem.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipDataList, ZarnMenuDialog);
// The five kind classes are registered under ZarnMenuDialog although they derive from
// ZarnMenuDlgEquipKindRow, because that shared base declares no runtime class of its own.
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipWepList, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipProList, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipItemList, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipArrowList, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipMagicList, ZarnMenuDialog);

// Defines the runtime class functions for one class. A new kind dialog needs a line here as well
// as its registration above.
#define ZARN_EQUIP_DATA_RUNTIME(Class)                                                                  \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_EQUIP_DATA_RUNTIME(ZarnMenuDlgEquipDataList)
ZARN_EQUIP_DATA_RUNTIME(ZarnMenuDlgEquipWepList)
ZARN_EQUIP_DATA_RUNTIME(ZarnMenuDlgEquipProList)
ZARN_EQUIP_DATA_RUNTIME(ZarnMenuDlgEquipItemList)
ZARN_EQUIP_DATA_RUNTIME(ZarnMenuDlgEquipArrowList)
ZARN_EQUIP_DATA_RUNTIME(ZarnMenuDlgEquipMagicList)
#undef ZARN_EQUIP_DATA_RUNTIME

namespace {

// Byte offsets into the goods row, and the kind value that sends a goods item to the spell dialog
// instead of the item dialog.
constexpr tl_uint32 kGoodsKindByte = 58;
constexpr tl_uint32 kGoodsMagicId = 40;
constexpr tl_int32 kSpellGoodsKind = 5;

// The single exit for the texts set in this namespace; -1 is passed as the colour argument for
// each of them.
void SetDataText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text) {
  SetObjectTextColoured(dialog, object, text, -1);
}

void SetDataMsg(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text) {
  // The text goes through a local buffer of 256 characters. It starts zero-filled, so it reads as
  // an empty string if nothing is copied in.
  tl_wchar copy[256] = {};
  text.CopyTo(copy, 256);
  SetDataText(dialog, object, copy);
}

MsgText NameOf(tl_int32 category, tl_int32 itemId) {
  const MsgMan* messages = MsgMan::GetInstance();
  // A negative id means an empty row and gives an empty message, so callers can pass an unresolved
  // entry without testing it first.
  if (!messages || itemId < 0) return MsgText();
  switch (category) {
    case kEquipCategoryWeapon: return messages->GetWeaponName(itemId);
    case kEquipCategoryProtector: return messages->GetProtectorName(itemId);
    case kEquipCategoryAccessory: return messages->GetAccessoryName(itemId);
    case kEquipCategoryGoods: return messages->GetGoodsName(itemId);
    default: return MsgText();
  }
}

// One decimal, used for weights: 4.56 is shown as "4.6".
void SetFloatText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_float32 value) {
  tl_wchar text[32];
  TLFormatW(text, 32, u"%.1f", static_cast<double>(value));
  SetDataText(dialog, object, text);
}

// Rounds to a whole number instead of cutting the fraction off, so an attack value of 120.7 is
// shown as "121".
void SetWholeText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_float32 value) {
  tl_wchar text[32];
  TLFormatW(text, 32, u"%.0f", static_cast<double>(value));
  SetDataText(dialog, object, text);
}

void SetIntText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_int32 value) {
  tl_wchar text[32];
  TLFormatW(text, 32, u"%d", value);
  SetDataText(dialog, object, text);
}

// Takes a weapon id, which arrows and bolts have too, so both the weapon and the arrow dialog use
// it. Without the message manager the placeholder text is shown.
void ShowAttackType(EzMenu::EzMenuDialog* dialog, tl_int32 weaponId) {
  const MsgMan* messages = MsgMan::GetInstance();
  SetDataMsg(dialog, u"text_arms_attribute",
             messages ? messages->GetMenuCommon(equippanel::AttackTypeTextId(weaponId)) : MsgText(u"?MenuCommon?"));
}

// The order matches the attacks arrays of the weapon and arrow dialogs, which hold the reinforced
// values A to D; the two are paired by index.
constexpr const tl_wchar* kAttackTexts[4] = {u"text_param_attack_p", u"text_param_attack_m", u"text_param_attack_f",
                                             u"text_param_attack_t"};

}  // namespace

// ---- the kind rows

void ZarnMenuDlgEquipKindRow::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  // The base sees each property first; the ids below are then stored without any drawing, so a
  // sender can change several of them and pay for one redraw with 1007.
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 5003: m_inventoryIndex = v; break;
    case 5001: m_category = v; break;
    case 5000: m_itemId = v; break;
    case 2451: m_price = v; break;
    case 2455: m_durability = v; break;
    case 1007:
      // Counts the redraw requests; nothing in the drawing depends on it.
      ++m_redraws;
      Redraw();
      break;
    default: break;
  }
}

void ZarnMenuDlgEquipKindRow::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

// Decides which of the two ways of naming an entry applies. Category and id win only when both are
// set; category 0 is a valid weapon category, which is why the test is against -1 and not against
// 0. With category 0 and id -1, for example, the inventory index is used.
ZarnMenuDlgEquipKindRow::Entry ZarnMenuDlgEquipKindRow::ResolveEntry() const {
  Entry e;
  if (m_category != -1 && m_itemId != -1) {
    e.category = m_category;
    e.itemId = m_itemId;
    // An entry given by id has no inventory record to read, so its durability is the one sent with
    // 2455, or -1 when none was sent.
    e.durability = m_durability;
    return e;
  }
  PlayerGameData* player = FindLocalPlayerGameData();
  // Without a local player, or without an entry at the index, the result keeps its -1 values, and
  // the callers treat the negative id as an empty row.
  const InventoryEntry* held = player ? player->equipGameData.GetInventoryEntry(m_inventoryIndex) : nullptr;
  if (held) {
    e.category = held->category;
    e.itemId = held->itemId;
    e.durability = held->durability;
  }
  return e;
}

// Runs before the callers test the id, so an empty entry still clears the old name. The price
// comes from the row's own m_price and not from the entry.
void ZarnMenuDlgEquipKindRow::ShowNameAndPrice(const Entry& entry) {
  SetDataMsg(this, u"text_param_name", NameOf(entry.category, entry.itemId));
  // A price of 0 is a real price and is shown as "0"; -1 hides the number and its icon. The old
  // number stays in the hidden text object and is overwritten before it is shown again.
  const bool priced = m_price >= 0;
  if (priced) SetIntText(this, u"text_param_price", m_price);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"text_param_price")) o->SetVisible(priced);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"icon_price")) o->SetVisible(priced);
}

void ZarnMenuDlgEquipWepList::Redraw() {
  const Entry e = ResolveEntry();
  ShowNameAndPrice(e);
  // With no item only the name and price were updated; the value texts below keep what they last
  // showed.
  if (e.itemId < 0) return;
  MenuRefEquipInfo info(FindLocalPlayerGameData(), kEquipCategoryWeapon, e.itemId);
  const tl_float32 attacks[4] = {info.GetReinforcedValueA(), info.GetReinforcedValueB(), info.GetReinforcedValueC(),
                                 info.GetReinforcedValueD()};
  for (tl_int32 k = 0; k < 4; ++k) SetWholeText(this, kAttackTexts[k], attacks[k]);
  SetWholeText(this, u"text_param_p_cut", info.GetMenuGuardCutPhysical());
  ShowAttackType(this, e.itemId);
  // A durability of 0 is shown as 0. Only a negative value, meaning that none is known, falls back
  // to the weapon's base durability.
  SetIntText(this, u"text_param_durable", e.durability >= 0 ? e.durability : info.GetBaseDurability());
  const WeaponParamRef row = itemrows::WeaponRow(e.itemId);
  // The weight is read straight from the weapon row, and a missing row shows as 0.0.
  SetFloatText(this, u"text_param_weight", row.row ? row.row.F32(12, 0.0f) : 0.0f);
}

void ZarnMenuDlgEquipProList::Redraw() {
  const Entry e = ResolveEntry();
  ShowNameAndPrice(e);
  if (e.itemId < 0) return;
  MenuRefEquipInfo info(FindLocalPlayerGameData(), kEquipCategoryProtector, e.itemId);
  static constexpr const tl_wchar* kDefences[4] = {u"text_param_defense_p", u"text_param_defense_m",
                                                  u"text_param_defense_f", u"text_param_defense_t"};
  for (tl_int32 k = 0; k < 4; ++k) {
    tl_wchar text[32];
    // Formats to a whole number like SetWholeText does; the index k selects both the defence asked
    // for and the text object it goes to.
    TLFormatW(text, 32, u"%0.0f", static_cast<double>(info.GetMenuProtectorDefense(k)));
    SetDataText(this, kDefences[k], text);
  }
  // Same rule as for weapons: the entry's own durability from 0 up, else the base value.
  SetIntText(this, u"text_param_durable", e.durability >= 0 ? e.durability : info.GetBaseDurability());
  const ProtectorParamRef row = itemrows::ProtectorRow(e.itemId);
  SetFloatText(this, u"text_param_weight", row.row ? row.row.F32(itemrows::kProtectorWeight, 0.0f) : 0.0f);
}

// Writes both texts in either case, so a row that had an item before loses its name and caption
// when hasRow is false. The price depends on m_price alone and may stay visible on an emptied row.
void ZarnMenuDlgEquipItemList::ShowDetails(bool hasRow, const MsgText& name, const MsgText& caption) {
  SetDataMsg(this, u"text_param_name", hasRow ? name : MsgText(u""));
  SetDataMsg(this, u"text_param_caption", hasRow ? caption : MsgText(u""));
  const bool priced = m_price >= 0;
  if (priced) SetIntText(this, u"text_param_price", m_price);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"text_param_price")) o->SetVisible(priced);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"icon_price")) o->SetVisible(priced);
}

void ZarnMenuDlgEquipItemList::ShowAccessoryDetails(tl_int32 accessoryId) {
  const EquipParamAccessoryRef row(accessoryId);
  const MsgMan* messages = MsgMan::GetInstance();
  // The texts are fetched before the row is tested, and ShowDetails drops them when the accessory
  // row is missing. The default messages only stand in when there is no message manager, where
  // hasRow is false too.
  ShowDetails(row.row && messages, messages ? messages->GetAccessoryName(accessoryId) : MsgText(),
              messages ? messages->GetAccessoryCaption(accessoryId) : MsgText());
}

void ZarnMenuDlgEquipItemList::ShowGoodsDetails(tl_int32 goodsId) {
  const GoodsParamRef row = itemrows::GoodsRow(goodsId);
  const MsgMan* messages = MsgMan::GetInstance();
  ShowDetails(row.row && messages, messages ? messages->GetGoodsName(goodsId) : MsgText(),
              messages ? messages->GetGoodsCaption(goodsId) : MsgText());
}

// Rings and goods share one dialog, so the category picks the row table and the message group. A
// spell goods item sent here would be shown as ordinary goods, since sorting those out is
// KindOfItem's work.
void ZarnMenuDlgEquipItemList::Redraw() {
  const Entry e = ResolveEntry();
  if (e.category == kEquipCategoryAccessory) {
    ShowAccessoryDetails(e.itemId);
  } else if (e.category == kEquipCategoryGoods) {
    ShowGoodsDetails(e.itemId);
  } else {
    // No ring or goods: the row is emptied.
    ShowDetails(false, MsgText(), MsgText());
  }
}

void ZarnMenuDlgEquipArrowList::Redraw() {
  const Entry e = ResolveEntry();
  ShowNameAndPrice(e);
  if (e.itemId < 0) return;
  const WeaponParamRef row = itemrows::WeaponRow(e.itemId);
  SetFloatText(this, u"text_param_weight", row.row ? row.row.F32(12, 0.0f) : 0.0f);
  ShowAttackType(this, e.itemId);
  // Arrows and bolts are weapon items, so their attack values go through the same weapon
  // calculation as in the weapon dialog, without the guard value and the durability.
  MenuRefEquipInfo info(FindLocalPlayerGameData(), kEquipCategoryWeapon, e.itemId);
  const tl_float32 attacks[4] = {info.GetReinforcedValueA(), info.GetReinforcedValueB(), info.GetReinforcedValueC(),
                                 info.GetReinforcedValueD()};
  for (tl_int32 k = 0; k < 4; ++k) SetWholeText(this, kAttackTexts[k], attacks[k]);
}

void ZarnMenuDlgEquipMagicList::Redraw() {
  const Entry e = ResolveEntry();
  const GoodsParamRef goods = itemrows::GoodsRow(e.itemId);
  // Two steps lead to the spell: the item id finds the goods row, and that row names the magic id.
  // A missing goods row gives -1, which is still passed on to the spell display below.
  const tl_int32 spell = e.itemId >= 0 && goods.row ? goods.row.S32(kGoodsMagicId, -1) : -1;
  // With no item only the name is cleared and the spell display is not called.
  if (e.itemId < 0) {
    SetDataText(this, u"text_param_name", u"");
    return;
  }
  // The player goes in through SpellUseDivisor, so the detail depends on the local player as well
  // as on the spell.
  SpellDetailDisplay(MagicParamRef(spell), this, SpellUseDivisor(FindLocalPlayerGameData()));
}

// ---- the switcher

tl_int32 ZarnMenuDlgEquipDataList::KindOfItem(tl_int32 category, tl_int32 itemId) {
  if (itemId < 0) return -1;
  switch (category) {
    // Arrows and bolts carry the weapon category, so only a look at the item itself separates them
    // from weapons.
    case kEquipCategoryWeapon: return itemrows::IsArrowOrBolt(itemId) ? kArrow : kWeapon;
    case kEquipCategoryProtector: return kProtector;
    case kEquipCategoryAccessory: return kItem;
    case kEquipCategoryGoods: {
      const GoodsParamRef g = itemrows::GoodsRow(itemId);
      // Goods split by the kind byte of their row: 5 goes to the spell dialog, any other value to
      // the item dialog. A missing row counts as an ordinary item.
      return g.row && g.row.U8(kGoodsKindByte, 0) == kSpellGoodsKind ? kMagic : kItem;
    }
    default: return -1;
  }
}

void ZarnMenuDlgEquipDataList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1009: m_listCode = v; break;
    case 5002: {
      m_rowNumber = v;
      // The names are rebuilt for each row number received. A list code that arrives after this
      // point has no effect on them until 5002 is sent again.
      EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
      for (tl_int32 k = 0; k < kKinds; ++k) {
        // The kind's instance; list code 1 takes the second set.
        switch (k + (m_listCode == 1 ? kKinds : 0)) {
          // For list code 1 and row 3, kind 1 becomes case 6 and gives "Ins_list_armor3_2"; any
          // other list code gives "Ins_list_armor3". The longest name, with an eleven-character
          // number, takes 28 characters with its terminator and fits the 32.
          case 0: TLFormatW(m_kindNames[k], 32, u"Ins_list_arms%d", v); break;
          case 1: TLFormatW(m_kindNames[k], 32, u"Ins_list_armor%d", v); break;
          case 2: TLFormatW(m_kindNames[k], 32, u"Ins_list_item%d", v); break;
          case 3: TLFormatW(m_kindNames[k], 32, u"Ins_list_arrow%d", v); break;
          case 4: TLFormatW(m_kindNames[k], 32, u"Ins_list_magic%d", v); break;
          case 5: TLFormatW(m_kindNames[k], 32, u"Ins_list_arms%d_2", v); break;
          case 6: TLFormatW(m_kindNames[k], 32, u"Ins_list_armor%d_2", v); break;
          case 7: TLFormatW(m_kindNames[k], 32, u"Ins_list_item%d_2", v); break;
          case 8: TLFormatW(m_kindNames[k], 32, u"Ins_list_arrow%d_2", v); break;
          default: TLFormatW(m_kindNames[k], 32, u"Ins_list_magic%d_2", v); break;
        }
        // The name is kept even if no such dialog exists yet, because Redraw looks it up again;
        // only a dialog that exists now receives the 1004.
        if (EzMenu::EzMenuDialog* d = system ? system->FindDialog(m_kindNames[k]) : nullptr) {
          d->SetProperty(1004, VaRerez::VaRerezValue(0));
        }
      }
      break;
    }
    case 5003: m_inventoryIndex = v; break;
    case 5001:
      if (v != m_category) m_category = v;
      break;
    case 5000:
      if (v != m_itemId) m_itemId = v;
      break;
    case 2451:
      if (v != m_price) m_price = v;
      break;
    case 2455: m_durability = v; break;
    case 5013:
    case 5015: {
      // Both cover flags share this code through a reference. They redraw at once, unlike the
      // entry values, but only on a real change, so resending the same state each frame costs no
      // redraw.
      bool& flag = id == 5013 ? m_blackout : m_grayout;
      if ((v != 0) != flag) {
        flag = v != 0;
        Redraw();
      }
      break;
    }
    case 1007: Redraw(); break;
    default: break;
  }
}

void ZarnMenuDlgEquipDataList::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgEquipDataList::Redraw() {
  tl_int32 category = m_category, itemId = m_itemId, durability = m_durability;
  // Remembers which way the entry came in, since the kind dialog must be told in the same way. The
  // lookup here serves only to find the kind; the dialog reads the inventory entry again for
  // itself.
  const bool byIndex = !(m_category != -1 && m_itemId != -1);
  if (byIndex) {
    PlayerGameData* player = FindLocalPlayerGameData();
    const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(m_inventoryIndex) : nullptr;
    category = e ? e->category : -1;
    itemId = e ? e->itemId : -1;
  }
  const tl_int32 kind = KindOfItem(category, itemId);
  // A blacked-out row matches no kind, so the loop below hides the five dialogs and clears them.
  m_shownKind = m_blackout ? -1 : kind;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  using VaRerez::VaRerezValue;
  for (tl_int32 k = 0; k < kKinds; ++k) {
    // An empty name means that 5002 has not arrived yet.
    EzMenu::EzMenuDialog* d = system && m_kindNames[k][0] ? system->FindDialog(m_kindNames[k]) : nullptr;
    if (!d) continue;
    if (k == m_shownKind) {
      d->SetVisible(true);
      // Exactly one way of naming the entry is passed on and the other is set to -1. Inventory
      // index 7 goes out as 5003 = 7 with 5001 and 5000 at -1; weapon 1000 by id goes out as 5003
      // = -1, 5001 = 0 and 5000 = 1000. Otherwise values left from an earlier entry could win in
      // ResolveEntry.
      d->SetProperty(5003, VaRerezValue(byIndex ? m_inventoryIndex : -1));
      d->SetProperty(5001, VaRerezValue(byIndex ? -1 : category));
      d->SetProperty(5000, VaRerezValue(byIndex ? -1 : itemId));
      d->SetProperty(2455, VaRerezValue(durability));
      d->SetProperty(2451, VaRerezValue(m_price));
    } else {
      d->SetVisible(false);
      // Clears the entry and price of a hidden dialog, so that nothing old is left when it is
      // shown again. Durability is not cleared, because it is sent anew whenever the dialog is
      // shown.
      for (tl_int32 id : {5003, 5001, 5000, 2451}) d->SetProperty(id, VaRerezValue(-1));
    }
    // Must stay last: the dialogs draw only on 1007, and drawing earlier would show the previous
    // entry. The value sent with it is not used by the kind dialogs.
    d->SetProperty(1007, VaRerezValue(0));
  }
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"blackout")) o->SetVisible(m_blackout);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"grayout")) o->SetVisible(m_grayout);
}

}  // namespace NS_ZARN
