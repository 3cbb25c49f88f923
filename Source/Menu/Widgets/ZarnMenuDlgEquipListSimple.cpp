/*
 * Stores the numbers an owner sends as properties and passes them to virtual hooks, which the
 * protector panel overrides to fill its texts and value rows. QueryReady, asked through property
 * 1004, creates the row dialogs under fixed instance names, and ShowItemWithExtra later finds them
 * by the same names through ShowCustomParamRow. Only those names tie the two together, so they
 * have to change together. Property 5005 is what draws the protector panel, and it uses the values
 * stored before it, so durability, category and item id have to be sent first.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgEquipListSimple.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameRule/RuleMath.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgEquipListSimple, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgEquipListSimCustomPro, ZarnMenuDlgEquipListSimple);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimple::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimple>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimple::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimCustomPro::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListSimCustomPro>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListSimCustomPro::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void ZarnMenuDlgEquipListSimple::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  // Stays null only on paths that return inside the switch, so the comparison after it has a
  // target. A new stored property needs a case that sets this pointer.
  tl_int32* stored = nullptr;
  switch (id) {
    // The answer is dropped here; the call matters for the rows an override creates.
    case 1004: QueryReady(); return;
    case kDurabilityProperty: stored = &m_durability; break;
    case kItemIdProperty: stored = &m_itemId; break;
    case kCategoryProperty: stored = &m_category; break;
    case kInventoryIndexProperty:
      m_inventoryIndex = v;
      ShowItem(m_inventoryIndex, m_category, m_itemId);
      return;
    case kExtraProperty:
      m_extra = v;
      // The protector panel takes these as list index, selection, current id and compare id, so
      // the extra value is the id compared against.
      ShowItemWithExtra(m_inventoryIndex, m_category, m_itemId, m_extra);
      return;
    default: return;
  }
  // Sending a category and then an item id to a fresh panel calls ShowItem twice, the first time
  // with the id still -1, so an override has to cope with half-filled values.
  if (*stored == v) return;
  *stored = v;
  ShowItem(m_inventoryIndex, m_category, m_itemId);
}

void ZarnMenuDlgEquipListSimple::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

ZarnMenuDlgEquipListSimple::Candidate ZarnMenuDlgEquipListSimple::ResolveCandidate() const {
  Candidate c;
  // Category and id decide alone: a durability of -1 is handed on as it is.
  if (m_category != -1 && m_itemId != -1) {
    c.itemId = m_itemId;
    c.durability = m_durability;
    c.category = m_category;
    return c;
  }
  PlayerGameData* player = FindLocalPlayerGameData();
  const InventoryEntry* entry = player ? player->equipGameData.GetInventoryEntry(m_inventoryIndex) : nullptr;
  if (entry) {
    c.itemId = entry->itemId;
    c.durability = entry->durability;
    c.category = entry->category;
  }
  return c;
}

void ShowCustomParamRow(const tl_wchar* instanceName, EzMenu::EzMenuDialog* dialog, bool show, float before,
                        float after, tl_int32 format, bool compare) {
  EzMenu::detail::EzMenuSystemImpl* system = dialog ? dialog->GetMenuSystem() : nullptr;
  EzMenu::EzMenuDialog* row = system && instanceName ? system->FindDialog(instanceName) : nullptr;
  // The row is looked up on each call and no pointer is kept, so a row that was not created is
  // skipped without touching the others.
  if (!row) return;
  if (!show) {
    row->SetVisible(false);
    return;
  }
  row->SetVisible(true);
  // Both values, the format and the flag go in before 2509, because that one redraws the row and
  // would otherwise draw the previous values.
  row->SetProperty(2506, VaRerez::VaRerezValue(before));
  row->SetProperty(2507, VaRerez::VaRerezValue(after));
  row->SetProperty(2508, VaRerez::VaRerezValue(format));
  row->SetProperty(2330, VaRerez::VaRerezValue(compare ? 1 : 0));
  row->SetProperty(2509, VaRerez::VaRerezValue(0));
}

namespace {

// Protector row fields the panel reads besides those of the rules.
constexpr tl_uint32 kProtectorSaToughness = 174;  // int16
constexpr tl_uint32 kProtectorEquipPosition = 210;  // uint8: 0 head .. 3 legs

// A bank text into the named text object of the dialog (skipped without the object).
// Bank texts may lie at odd addresses: the object gets a copy.
void SetObjectText(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, const MsgText& text) {
  EzMenu::EzMenuDlgObj* object = dialog->FindDlgObj(name);
  if (!object) return;
  tl_wchar copy[256] = {};
  text.CopyTo(copy, 256);
  object->SetText(copy);
}

// The protector defences in row order: P, D, Z, S (the physical defence with no, the
// second, the first and the third kind adjustment), then the element defences M, F, T.
float DefenseOfRow(const MenuRefEquipInfo& info, tl_int32 row, float factor) {
  // Rows 0 to 3 pass 3 - row as the kind adjustment. Rows 4 to 6 read elements 1 to 3 of the
  // defence array, so row 5 gives v[2]. The caller's loop keeps row within 0 to 6.
  switch (row) {
    case 0: return info.GetMenuProtectorDefenseScaled(3, factor);
    case 1: return info.GetMenuProtectorDefenseScaled(2, factor);
    case 2: return info.GetMenuProtectorDefenseScaled(1, factor);
    case 3: return info.GetMenuProtectorDefenseScaled(0, factor);
    default: return CalcProtectorDefense(info.itemId, factor, 0).v[row - 3];
  }
}

}  // namespace

void ZarnMenuDlgEquipListSimCustomPro::ShowItemWithExtra(tl_int32 listIndex, tl_int32 selection,
                                                             tl_int32 currentId, tl_int32 compareId) {
  (void)listIndex;
  tl_int32 durability = m_durability;
  // One missing input blanks both ids and the durability. Where an id yields no row, the reads
  // below fall back to 0.
  if (selection == -1 || currentId == -1 || compareId == -1) currentId = compareId = durability = -1;
  const ProtectorParamRef current = rule::ProtectorRef(currentId);
  const ProtectorParamRef compare = rule::ProtectorRef(compareId);
  if (const MsgMan* messages = MsgMan::GetInstance()) {
    SetObjectText(this, u"text_param_name", messages->GetProtectorName(compareId));
    // The caption is looked up under the id rounded down to a hundred: 110203 / 100 * 100 gives
    // 110200. The -1 needs its own case, since integer division would turn it into 0.
    SetObjectText(this, u"text_param_caption", messages->GetProtectorInfo(compareId == -1 ? -1 : compareId / 100 * 100));
  }
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  // The texts are set by now; without player data the rows keep what they last showed.
  if (!player) return;
  const tl_int32 maximum = current.row ? current.row.U16(itemrows::kProtectorMaxDurability, 0) : 0;
  const float factor = UpgradeDurabilityFactor(maximum, durability);
  const float afterFactor = UpgradeDurabilityFactor(maximum, durability);
  tl_int32 position = current.row ? current.row.U8(kProtectorEquipPosition, 0) : 0;
  // Positions 0 to 3 are kept and a larger byte, such as 7, counts as 0. The current protector's
  // position serves both sides of the gain rows.
  if (position > 3) position = 0;
  const MenuRefEquipInfo before(player, MenuRefEquipInfo::kProtector, currentId);
  const MenuRefEquipInfo after(player, MenuRefEquipInfo::kProtector, compareId);
  tl_wchar name[32];
  for (tl_int32 i = 0; i < 7; ++i) {
    TLFormatW(name, 32, u"Ins_proParam_0_%d", i);
    ShowCustomParamRow(name, this, true, DefenseOfRow(before, i, factor), DefenseOfRow(after, i, afterFactor), 2,
                       false);
  }
  // Held as a double so that the products with the factor are formed in double before rule::F.
  const double toughness = current.row ? current.row.S16(kProtectorSaToughness, 0) : 0;
  ShowCustomParamRow(u"Ins_proParam_1_0", this, true, rule::F(toughness * factor), rule::F(toughness * afterFactor), 0,
                     false);
  // Rows 1_1, 1_2 and 1_3 show resistance kinds 2, 0 and 3. Row 1_0 holds the toughness, which is
  // why the loop starts at 1 and indexes with i - 1.
  static const tl_int32 kGainKinds[3] = {2, 0, 3};
  for (tl_int32 i = 1; i <= 3; ++i) {
    TLFormatW(name, 32, u"Ins_proParam_1_%d", i);
    const tl_int32 kind = kGainKinds[i - 1];
    ShowCustomParamRow(name, this, true, before.GetMenuResistanceGain(kind, position, factor),
                       after.GetMenuResistanceGain(kind, position, afterFactor), 2, false);
  }
  // The last two rows are not scaled by durability: they show the values of the parameter rows,
  // with 0 for a side that has none.
  ShowCustomParamRow(u"Ins_proParam_2_0", this, true, static_cast<float>(maximum),
                     static_cast<float>(compare.row ? compare.row.U16(itemrows::kProtectorMaxDurability, 0) : 0), 2, false);
  ShowCustomParamRow(u"Ins_proParam_3_0", this, true, current.row ? current.row.F32(itemrows::kProtectorWeight, 0.0f) : 0.0f,
                     compare.row ? compare.row.F32(itemrows::kProtectorWeight, 0.0f) : 0.0f, 2, false);
}

bool ZarnMenuDlgEquipListSimCustomPro::QueryReady() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return true;
  const tl_wchar* owner = GetName();
  // Rows per group: 7 + 4 + 1 + 1 = 13, the same groups ShowItemWithExtra fills. A row added there
  // needs its count raised here and an object of the matching name in the layout.
  static const struct {
    tl_int32 group, count;
  } kGroups[4] = {{0, 7}, {1, 4}, {2, 1}, {3, 1}};
  tl_wchar object[32];
  tl_wchar instance[32];
  for (const auto& g : kGroups) {
    for (tl_int32 i = 0; i < g.count; ++i) {
      TLFormatW(object, 32, u"S02_param_%d_%d", g.group, i);
      TLFormatW(instance, 32, u"Ins_proParam_%d_%d", g.group, i);
      // Object and instance carry the same two numbers: S02_param_1_2 receives the dialog
      // Ins_proParam_1_2.
      system->CreateNestedDialog(owner, object, u"S02_param0", instance, u"ZarnMenuDlgCustomParam");
    }
  }
  return true;
}

}  // namespace NS_ZARN
