/*
 * Builds the HUD layout once on opening and then drives it every frame from the local player's
 * data. SetUpHud gives the layout objects their gauge classes and start values, creates the nested
 * dialogs and keeps pointers to the objects; Update writes fills, lengths, names and icons through
 * those pointers. CheckEquipmentDurability rewrites the shared warning flags and posts entries to
 * the menu manager's state-icon list, which ShowStateIcons sorts, draws and empties, so the two
 * must run in that order. Player access goes through GetHudLinks, whose object can be replaced.
 */
#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using VaRerez::VaRerezValue;

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgPCGauge, ZarnMenuDialog);
TLRF::TLRuntimeClass* ZarnMenuDlgPCGauge::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<ZarnMenuDlgPCGauge>(); }
TLRF::TLRuntimeClass* ZarnMenuDlgPCGauge::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

DurabilityWarningFlags g_durability;
HudLinks g_baseLinks;
// Not owned here. Null selects g_baseLinks, so a replacement set through SetHudLinks must stay
// alive until another pointer or null is set.
HudLinks* g_links = nullptr;

// Indexed by the enum in ZarnMenuDlgPCGauge, so the order must match it: entry 5 is kHpEnd,
// entries 11 to 18 are the eight enemy places from kEnemyHp0 on, and entry 19 is kItemName.
const tl_wchar* const kObjectNames[ZarnMenuDlgPCGauge::kObjects] = {
    u"bar_0_hp", u"bar_1_hp", u"bar_2_hp", u"plate_hp", u"plate_hp1", u"HP_endbar", u"bar_0_sp", u"bar_1_sp",
    u"bar_2_sp", u"plate_sp", u"SP_endbar", u"enemy_HP0", u"enemy_HP1", u"enemy_HP2", u"enemy_HP3", u"enemy_HP4",
    u"enemy_HP5", u"enemy_HP6", u"enemy_HP7", u"text_item_name", u"text_magic_name"};


// "prefix%02d" of n.
void NumberedName(tl_wchar (&out)[40], const char16_t* prefix, tl_int32 n) {
  tl_int32 i = 0;
  // Stops at 36 characters so that two digits and the terminating zero still fit in the 40. Only
  // the last two digits of n are written: 7 gives "07".
  for (; prefix[i] && i < 36; ++i) out[i] = prefix[i];
  out[i++] = static_cast<tl_wchar>(u'0' + n / 10 % 10);
  out[i++] = static_cast<tl_wchar>(u'0' + n % 10);
  out[i] = 0;
}

// A gauge ratio in 0..1 (NaN 0): negative maxima or values never draw outside the bar.
float Ratio(float v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

// Empties the buffer first, so a missing text leaves an empty string, which Update tests to fall
// back to a placeholder name.
void CopyText(tl_wchar (&out)[128], const MsgText& text) {
  out[0] = 0;
  if (text) text.CopyTo(out, 128);
}

// One dialog to create inside the layout: the place, the shape to build there, the name it is
// found by afterwards, and its class.
struct NestedRow {
  const tl_wchar* path;
  const tl_wchar* shape;
  const tl_wchar* instance;
  const tl_wchar* className;
  tl_int32 then = 0;  // 1: the soul counter's set-up, 2: both boss gauges' indices and set-up
};
// Created in this order. The row marked 2 must come after both boss gauges, since its extra step
// looks up both instances. The right weapon box has a full-width letter at the end of its path and
// shape but a plain r in its instance name, and the later calls in SetUpHud use the instance name.
const NestedRow kNested[] = {
    {u"", u"F20_LockCursor", u"Ins_ F20_LockCursor", u"ZarnMenuDlgTargettingSite"},
    {u"", u"soul_param", u"Ins_soul_param", u"ZarnMenuDlgFEGetSoul", 1},
    {u"F20_boss_HP0", u"F20_boss_HP", u"Ins_F20_boss_HP0", u"ZarnMenuDlgBossGauge"},
    {u"F20_boss_HP1", u"F20_boss_HP", u"Ins_F20_boss_HP1", u"ZarnMenuDlgBossGauge", 2},
    {u"F20-00_magic", u"F20-00_magic", u"Ins_F20-00_magic", u"ZarnMenuDlgFeShortcut"},
    {u"F20-00_item", u"F20-00_item", u"Ins_F20-00_item", u"ZarnMenuDlgFeShortcut"},
    {u"F20-00_arms_l", u"F20-00_arms_l", u"Ins_F20-00_arms_l", u"ZarnMenuDlgFeShortcut"},
    {u"F20-00_arms_\uFF52", u"F20-00_arms_\uFF52", u"Ins_F20-00_arms_r", u"ZarnMenuDlgFeShortcut"},
    {u"F20-00_arrow_l", u"F20-00_arrow_l", u"Ins_F20-00_arrow_l", u"ZarnMenuDlgFeShortcut"},
    {u"F20-00_arrow_r", u"F20-00_arrow_r", u"Ins_F20-00_arrow_r", u"ZarnMenuDlgFeShortcut"},
};

}  // namespace

DurabilityWarningFlags& GetDurabilityWarningFlags() { return g_durability; }

HudLinks& GetHudLinks() { return g_links ? *g_links : g_baseLinks; }
void SetHudLinks(HudLinks* links) { g_links = links; }
PlayerGameData* HudLinks::GetLocalPlayerGameData() { return FindLocalPlayerGameData(); }

tl_int32 HudMaxDurability(tl_int32 category, tl_int32 itemId) {
  if (category != kItemWeapon && category != kItemProtector) return -1;
  return GetItemMaxDurability(itemId, category);
}

tl_int32 HudFormatCount(tl_wchar (&out)[16], tl_int32 quantity) {
  tl_uint32 v = quantity < 0 ? 0u : static_cast<tl_uint32>(quantity);
  tl_wchar digits[12];
  tl_int32 n = 0;
  // Collects digits from the lowest up, then reverses them: 120 is gathered as 0, 2, 1. The loop
  // body runs at least once, so 0 gives "0" and not an empty string.
  do {
    digits[n++] = static_cast<tl_wchar>(u'0' + v % 10);
    v /= 10;
  } while (v);
  for (tl_int32 i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
  return n;
}

// ---------------------------------------------------------------------------------------

ZarnMenuDlgPCGauge::ZarnMenuDlgPCGauge() {
  if (MenuMan* menu = MenuMan::GetInstance()) AddDebugPage(menu->GetDebugNode());
}

// The debug page's tweakers hold pointers to this object's members, so the page has to go when the
// object does.
ZarnMenuDlgPCGauge::~ZarnMenuDlgPCGauge() { DbgMenuRemoveOwned(m_debugPage); }

void ZarnMenuDlgPCGauge::AddDebugPage(DbgMenuStaticLabelNode* parent) {
  // A page that already exists is kept, so a second call cannot add a duplicate.
  if (!parent || m_debugPage) return;
  m_debugPage = AddDbgMenuStaticLabelNode(parent, u"PC Gauge");
  if (!m_debugPage) return;
  AddDbgMenuTweaker<float>(m_debugPage, &m_hpMaxLength, u"HP Max : %.3f", 0.0f, 3000.0f, 0.5f, 0, 1.0f);
  AddDbgMenuTweaker<float>(m_debugPage, &m_spMaxLength, u"SP Max : %.3f", 0.0f, 3000.0f, 0.5f, 0, 1.0f);
  // Points at the file-wide flags, which are overwritten in place every frame, so the pointer
  // stays valid.
  DbgMenuAddOwned(m_debugPage, NewDbgMenuTweaker_Bool<0>(u"s_isDurabilityDmg : %s", &g_durability.anyDamaged, 1));
  AddDbgMenuTweaker<float>(m_debugPage, &m_hpEndOffsetX, u"HP Endbar Adjust X : %.1f", -100.0f, 100.0f, 0.1f, 0,
                           1.0f);
}

void ZarnMenuDlgPCGauge::SetProperty(tl_int32 id, VaRerezValue value) { ZarnMenuDialog::SetProperty(id, value); }

void ZarnMenuDlgPCGauge::SetClass(const tl_wchar* object, const tl_wchar* className) {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) system->SetDlgObjClass(GetName(), object, className);
}

// Answers true even without a menu system, in which case nothing is set up. Classes are assigned
// before m_objects and the icon arrays are filled, so the stored pointers are looked up only after
// the class changes.
bool ZarnMenuDlgPCGauge::SetUpHud() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return true;
  m_resistBars.Init(this);
  m_resistBars.FindBars();
  struct GaugeSetup {
    const tl_wchar* object;
    bool smooth;
    tl_int32 ids[4];
    float values[4];
  };
  // Ids and values pair up by position, and the first zero id ends a row's list. For bar_1_hp this
  // sets 2004 to 0.1, 2000 to 1, 2008 to 0.038 and 2002 to 10. Update later rewrites 2000 and 2005
  // on these objects.
  const GaugeSetup gauges[] = {
      {u"bar_0_hp", true, {2004, 2008, 2000, 0}, {1.0f, 0.048f, 1.0f}},
      {u"bar_1_hp", true, {2004, 2000, 2008, 2002}, {0.1f, 1.0f, 0.038f, 10.0f}},
      {u"bar_2_hp", false, {2000}, {1.0f}},
      {u"plate_hp", false, {2000}, {1.0f}},
      {u"plate_hp1", false, {2000}, {1.0f}},
      {u"bar_0_sp", true, {2004, 2000}, {1.0f, 1.0f}},
      {u"bar_1_sp", false, {2000}, {1.0f}},
      {u"bar_2_sp", false, {2000}, {1.0f}},
      {u"plate_sp", false, {2000}, {1.0f}},
  };
  for (const GaugeSetup& g : gauges) {
    SetClass(g.object, g.smooth ? u"ZarnMenuDlgObjSmoothGauge" : u"ZarnMenuDlgObjGauge");
    EzMenuDlgObj* object = FindDlgObj(g.object);
    for (tl_int32 i = 0; object && i < 4 && g.ids[i]; ++i) HudSetFloat(object, g.ids[i], g.values[i]);
  }
  tl_wchar name[40];
  for (tl_int32 i = 0; i < kStateIcons; ++i) {
    NumberedName(name, u"icon_state", i);
    SetClass(name, u"ZarnMenuDlgObjItemSelect");
    // Starts with no icon; ShowStateIcons writes icon ids to this same property.
    if (EzMenuDlgObj* icon = FindDlgObj(name)) icon->SetProperty(5000, VaRerezValue(-1));
  }
  for (const NestedRow& row : kNested) {
    system->CreateNestedDialog(GetName(), row.path, row.shape, row.instance, row.className);
    // Runs on the second boss row, when both instances have been created. Each gauge receives its
    // index through 1009 before the set-up property 1004.
    if (row.then == 2) {
      for (tl_int32 b = 0; b < 2; ++b) {
        if (EzMenuDialog* boss = system->FindDialog(b == 0 ? u"Ins_F20_boss_HP0" : u"Ins_F20_boss_HP1")) {
          boss->SetProperty(1009, VaRerezValue(b));
          boss->SetProperty(1004, VaRerezValue(0));
        }
      }
    }
    if (row.then == 1) {
      if (EzMenuDialog* soul = system->FindDialog(row.instance)) soul->SetProperty(1004, VaRerezValue(0));
    }
  }
  // The numbers are the kind values of ZarnMenuDlgFeShortcut's enum, right before left: 2 is
  // kRightWeapon, 3 is kLeftWeapon. They are sent by instance name, so the boxes must already have
  // been created.
  const struct {
    const tl_wchar* instance;
    tl_int32 kind;
  } kinds[] = {{u"Ins_F20-00_magic", 0},   {u"Ins_F20-00_item", 1},    {u"Ins_F20-00_arms_r", 2},
               {u"Ins_F20-00_arms_l", 3},  {u"Ins_F20-00_arrow_r", 4}, {u"Ins_F20-00_arrow_l", 5}};
  for (const auto& k : kinds) system->SendDialogEvent(k.instance, 1003, VaRerezValue(k.kind));
  const tl_wchar* const shortcuts[] = {u"Ins_F20-00_magic", u"Ins_F20-00_item",    u"Ins_F20-00_arms_l",
                                       u"Ins_F20-00_arms_r", u"Ins_F20-00_arrow_l", u"Ins_F20-00_arrow_r"};
  for (const tl_wchar* s : shortcuts) system->SetDlgObjClass(s, u"icon", u"ZarnMenuDlgObjItemSelect");
  system->CreateNestedDialogInDialog(GetName(), u"F20_state_abnormal", u"Ins_F20_state_abnormal",
                                     u"ZarnMenuDlgFECondition");
  system->CreateNestedDialogInDialog(GetName(), u"F20-02", u"Ins_F20-02", u"ZarnMenuDlgFEPlayerState");
  // Objects absent from the layout stay null here, which is why every later use checks the
  // pointer.
  for (tl_int32 i = 0; i < kObjects; ++i) m_objects[i] = FindDlgObj(kObjectNames[i]);
  for (tl_int32 i = 0; i < kStateIcons; ++i) {
    NumberedName(name, u"icon_state", i);
    m_stateIcons[i] = FindDlgObj(name);
    NumberedName(name, u"icon_broke_", i);
    m_brokeIcons[i] = FindDlgObj(name);
  }
  // Builds names such as "enemy_HP3" and "Ins_enemy_HP3" for the eight gauges. The single digit
  // limits this scheme to ten.
  for (tl_int32 i = 0; i < 8; ++i) {
    const tl_wchar path[] = {u'e', u'n', u'e', u'm', u'y', u'_', u'H', u'P', static_cast<tl_wchar>(u'0' + i), 0};
    const tl_wchar instance[] = {u'I', u'n', u's', u'_', u'e', u'n', u'e', u'm', u'y', u'_', u'H', u'P',
                                 static_cast<tl_wchar>(u'0' + i), 0};
    system->CreateNestedDialog(GetName(), path, u"enemy_HP", instance, u"ZarnMenuDlgFEEnemyGauge");
    if (EzMenuDialog* gauge = system->FindDialog(instance)) {
      gauge->SetProperty(1009, VaRerezValue(i));
      gauge->SetProperty(1004, VaRerezValue(0));
    }
  }
  return true;
}

// Relies on first, first + 1 and first + 2 being neighbours in the enum. The bar's length grows
// with max up to len, and fill is the share of that length: cur 500, max 1000 and len 1900 give a
// length of about 0.53 and a fill of 0.5.
void ZarnMenuDlgPCGauge::UpdateBar(tl_int32 first, tl_int32 plate, tl_int32 end, float cur, float max, float len,
                                   bool frozen, float frozenFill, float endOffset) {
  float lengthFactor = Ratio(max / len);
  if (max > len) lengthFactor = 1.0f;
  // With max above len the scale is len itself: max 2400 and len 1900 keep the bar full until cur
  // drops below 1900, and cur 950 gives 0.5. When cur and max are both 0, the division gives NaN,
  // which Ratio turns into 0, and the objects are hidden below.
  float fill = cur >= len ? 1.0f : (len > max ? cur / max : cur / len);
  fill = Ratio(fill);
  const bool shown = max != 0.0f;
  for (tl_int32 i = first; i <= first + 1; ++i) {
    HudSetFloat(m_objects[i], 2000, frozen ? frozenFill : fill);
    HudSetFloat(m_objects[i], 2005, lengthFactor);
    if (m_objects[i]) m_objects[i]->SetVisible(shown);
  }
  // The back bar takes the length through 2000 with 2005 at 1, the reverse of the plate.
  if (EzMenuDlgObj* back = m_objects[first + 2]) {
    HudSetFloat(back, 2000, lengthFactor);
    HudSetFloat(back, 2005, 1.0f);
    back->SetVisible(shown);
  }
  if (EzMenuDlgObj* p = m_objects[plate]) {
    HudSetFloat(p, 2000, 1.0f);
    HudSetFloat(p, 2005, lengthFactor);
    p->SetVisible(shown);
  }
  EzMenuDlgObj* bar = m_objects[first + 1];
  EzMenuDlgObj* cap = m_objects[end];
  // Moves the end cap to the second bar's right edge and keeps its width: a cap 4 wide, a bar
  // ending at 100 and an offset of 2 give 102 to 106.
  if (bar && cap) {
    EzMenu::EzMenuRect rect = cap->GetRect();
    const float width = rect.right - rect.left;
    rect.left = bar->GetRect().right + endOffset;
    rect.right = rect.left + width;
    cap->SetRect(rect);
  }
}

void ZarnMenuDlgPCGauge::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  MenuMan* menu = MenuMan::GetInstance();
  PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  const tl_int32 loading = menu ? menu->GetNowLoadingState() : 0;
  if (loading == 2 || loading == 3) {
    // Captured only on entering loading state 2 or 3, so HP changes during the loading do not move
    // the HP bar. Leaving those states drops the value.
    if (!m_hpFrozen && player) m_frozenHp = player->param.Hp;
    m_hpFrozen = true;
  } else {
    m_hpFrozen = false;
    m_frozenHp = 0;
  }
  if (player) {
    const PlayerParam& p = player->param;
    const float maxHp = static_cast<float>(p.MaxHp);
    const float frozenFill = Ratio(static_cast<float>(m_frozenHp) / maxHp);
    UpdateBar(kHp0, kPlateHp, kHpEnd, static_cast<float>(p.Hp), maxHp, m_hpMaxLength, m_hpFrozen, frozenFill,
              m_hpEndOffsetX);
    UpdateBar(kSp0, kPlateSp, kSpEnd, static_cast<float>(p.Sp < 0 ? 0 : p.Sp), static_cast<float>(p.MaxSp),
              m_spMaxLength, m_hpFrozen, frozenFill, m_spEndOffsetX);
    // Puts the base maximum on the same scale as the HP bar: 950 against a length of 1900 gives
    // 0.5.
    float baseFactor = Ratio(static_cast<float>(p.BaseMaxHp) / m_hpMaxLength);
    if (maxHp > m_hpMaxLength) baseFactor = 1.0f;
    HudSetFloat(m_objects[kPlateHp1], 2000, 1.0f);
    HudSetFloat(m_objects[kPlateHp1], 2005, baseFactor);
  }
  // Both names are hidden while state 120 is nonzero. UpdateTargetSight needs that state at 1 or
  // more, so the names give way to the sight. Without a menu manager they are shown.
  const bool namesShown = !menu || menu->GetState(120) == 0;
  // The quick item's name.
  tl_wchar text[128] = {};
  if (player) {
    EquipGameData& equip = player->equipGameData;
    const InventoryEntry* entry = equip.GetInventoryEntry(equip.GetQuickItems().m_selected);
    if (entry) {
      m_goodsNameId = entry->itemId;
      MsgMan* msg = MsgMan::GetInstance();
      if (msg) CopyText(text, msg->GetGoodsName(entry->itemId));
      // A name missing from the messages shows a visible placeholder, while an empty quick slot
      // leaves the text empty.
      if (!text[0]) CopyText(text, MsgText(u"?GoodsName?"));
    }
  }
  if (EzMenuDlgObj* item = m_objects[kItemName]) {
    item->SetVisible(namesShown);
    if (namesShown) item->SetText(text);
  }
  // The buffer is shared with the item name; without this reset, a player with no spell selected
  // would see the item's name in the spell's place.
  text[0] = 0;
  EquipMagicData* magic = player ? player->equipGameData.GetMagicData() : nullptr;
  // The selected slot is checked against the range before it is used as an index; an id of -1
  // means the slot holds no spell.
  if (magic && magic->GetSelectedSlot() >= 0 && magic->GetSelectedSlot() < EquipMagicData::kSlots) {
    const tl_int32 id = magic->GetMagicId(magic->GetSelectedSlot());
    if (id != -1) {
      m_magicNameId = id;
      MsgMan* msg = MsgMan::GetInstance();
      if (msg) CopyText(text, msg->GetMagicName(id));
      if (!text[0]) CopyText(text, MsgText(u"?MagicName?"));
    }
  }
  if (EzMenuDlgObj* spell = m_objects[kMagicName]) {
    spell->SetVisible(namesShown);
    if (namesShown) spell->SetText(text);
  }
  CheckEquipmentDurability(player);
  ShowStateIcons();
  UpdateTargetSight(player);
  m_resistBars.Update(dt);
}

void ZarnMenuDlgPCGauge::CheckEquipmentDurability(PlayerGameData* player) {
  // Reset before the player check, so no warning from an earlier frame survives when there is no
  // player.
  g_durability = DurabilityWarningFlags();
  if (!player) return;
  EquipGameData& equip = player->equipGameData;
  MenuMan* menu = MenuMan::GetInstance();
  StateIconList* icons = menu ? menu->GetStateIconList() : nullptr;
  for (tl_int32 slot = 0; slot < 12; ++slot) {
    // Slots 4 to 7 take no part in the durability warnings.
    if (slot >= 4 && slot <= 7) continue;
    if (equip.GetSlotItemId(slot) == -1) continue;
    const InventoryEntry* entry = equip.GetInventoryEntry(equip.GetSlotInventoryIndex(slot));
    if (!entry) continue;
    const tl_int32 current = entry->durability;
    const tl_int32 max = HudMaxDurability(entry->category, entry->itemId);
    // Needing max above 0 leaves out items without a durability (-1) and avoids dividing by zero.
    // With max 200, a current value of 60 is low and 61 is not. At 0 both tests hold, but broken
    // is checked first, so only the broken flag is set.
    const bool broken = max > 0 && current <= 0;
    const bool low = max > 0 && static_cast<float>(current) / static_cast<float>(max) <= 0.3f;
    if (!broken && !low) continue;
    tl_int32 icon = -1;
    if (entry->category == kItemWeapon) {
      // The bare-hand item gets neither a weapon flag nor an icon.
      if (entry->itemId != EquipGameData::kBareHand) {
        if (broken) {
          g_durability.weaponBroken[slot] = true;
        } else {
          g_durability.weaponLow[slot] = true;
        }
        const WeaponParamRef w = itemrows::WeaponRow(entry->itemId);
        if (w.row) icon = w.row.U16(hudrows::kWeaponIcon, 0);
      }
    } else if (entry->category == kItemProtector) {
      bool naked = false;
      for (tl_int32 id : EquipGameData::kNakedParts) naked = naked || entry->itemId == id;
      // An undressed body part gets an empty reference, so it skips the icon and the part flag
      // below. Protector flags are indexed by the row's body part, not by the slot as for weapons.
      const ProtectorParamRef p = naked ? ProtectorParamRef() : itemrows::ProtectorRow(entry->itemId);
      if (p.row) {
        icon = p.row.U16(player->param.Gender == 1 ? hudrows::kProtectorIconMale : hudrows::kProtectorIconFemale, 0);
        const tl_int32 part = p.row.U8(hudrows::kProtectorBodyPart, 0);
        // The body part comes from the parameter row, so it is checked against the four flag
        // entries before indexing.
        if (part >= 0 && part < 4) {
          if (broken) {
            g_durability.protectorBroken[part] = true;
          } else {
            g_durability.protectorLow[part] = true;
          }
        }
      }
    } else {
      continue;
    }
    g_durability.anyDamaged = true;
    if (icon != -1 && icons) {
      StateIconEntry posted;
      posted.iconId = icon;
      // One priority per slot, 10 for slot 0 up to 21 for slot 11, so two equipment entries never
      // tie. The durability mark below is set for low and broken items alike and makes
      // ShowStateIcons show the broke icon.
      posted.priority = static_cast<tl_uint8>(10 + slot);
      posted.durability = 1;
      icons->Post(posted);
    }
  }
}

void ZarnMenuDlgPCGauge::ShowStateIcons() {
  MenuMan* menu = MenuMan::GetInstance();
  StateIconList* icons = menu ? menu->GetStateIconList() : nullptr;
  if (!icons) return;
  icons->SortByPriority();
  for (tl_int32 i = 0; i < kStateIcons; ++i) {
    const StateIconEntry& e = icons->At(i);
    if (m_stateIcons[i]) m_stateIcons[i]->SetProperty(5000, VaRerezValue(e.iconId));
    if (m_brokeIcons[i]) m_brokeIcons[i]->SetVisible(e.durability != 0);
  }
  // The list lasts one frame: a state that should stay on screen has to be posted again before the
  // next call.
  icons->Clear();
}

void ZarnMenuDlgPCGauge::UpdateTargetSight(PlayerGameData* player) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Looked up each frame until the dialog is found, then kept; until then the rest of the method
  // is skipped.
  if (!m_targetSight && system) m_targetSight = system->FindDialog(u"DIALOG_ターゲットサイトダイアログ");
  if (!m_targetSight) return;
  MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 s0 = menu ? menu->GetState(0) : 0;
  const tl_int32 s120 = menu ? menu->GetState(120) : 0;
  const bool option = GetMenuManLinks().GetHudOption() != 0;
  // With the HUD option on, the sight needs state 0 at 1 or more and then shows its ammunition
  // parts too. With the option off it appears on state 120 alone, with the frame, icon and count
  // hidden.
  const bool active = s120 >= 1 && (s0 >= 1 || !option);
  m_targetSight->SetVisible(active);
  if (menu) menu->SetState(116, 0);
  if (m_targetSight->IsVisible()) {
    const bool shown = s0 >= 1 && option;
    for (const tl_wchar* name : {u"evaluation_frame", u"EquIcon_0071", u"text"}) {
      if (EzMenuDlgObj* o = m_targetSight->FindDlgObj(name)) o->SetVisible(shown);
    }
  }
  EzMenuDlgObj* text = m_targetSight->FindDlgObj(u"text");
  HudPlayerChr chr;
  if (text && player && GetHudLinks().GetLocalPlayerChr(chr)) {
    tl_wchar count[16];
    // Arm style 2 reads ammunition entry 0, every other style entry 1. The count is written even
    // while its text is hidden, and keeps its last value when there is no player character.
    HudFormatCount(count, player->equipGameData.GetEquippedAmmoQuantity(chr.armStyle == 2 ? 0 : 1));
    text->SetText(count);
  }
}

}  // namespace NS_ZARN
