/*
 * Keeps a shared parameter record up to date for the status panels, with the player's values now
 * and what they would become with a previewed item. Properties store the item, slot and inventory
 * entry, and the next refresh uses them. A refresh fills the current values first, then copies the
 * player's effects into a local list, lets the record adjust that list for the swap and computes
 * the results from it. The reference panel also updates the spell icons on each refresh.
 */
#include "Source/MenuInGame/Status/ZarnMenuDlgStatus.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgStatus, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatusParam, ZarnMenuDlgStatus);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgStatusRefParam, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgStatus::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgStatus>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgStatus::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusParam::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatusParam>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgStatusRefParam::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgStatusRefParam>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgStatusRefParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace statuspanel;

tl_int32 IntOf(const VaRerez::VaRerezValue& value) { return value.IsInt() || value.IsFloat() ? value.AsInt() : 0; }

// Masks as unsigned because the category reaches into the sign bit. 0x40000123 splits into
// category 0x40000000 and id 0x123. An item of -1 would split into 0xF0000000 and 0x0FFFFFFF, so
// the callers test for it first.
tl_int32 CategoryOf(tl_int32 item) { return static_cast<tl_int32>(static_cast<tl_uint32>(item) & kCategoryMask); }
tl_int32 IdOf(tl_int32 item) { return static_cast<tl_int32>(static_cast<tl_uint32>(item) & ~kCategoryMask); }

tl_float32 HpRatio(const PlayerGameData& player) {
  const tl_int32 max = player.param.MaxHp;
  // 300 of 1200 HP gives 0.25; a maximum of 0 or below gives 1 and avoids the division.
  return max > 0 ? static_cast<tl_float32>(player.param.Hp) / static_cast<tl_float32>(max) : 1.0f;
}

}  // namespace

void statuspanel::CopyPlayerEffects(const PlayerGameData& player, MenuRefSpecialEffect& effects) {
  if (const SpecialEffect* set = GetMenuHelperLinks().GetMenuEffectSet(player)) effects.Assign(*set);
  // Set whether or not there was an effect set to copy.
  effects.referenceHpRatio = HpRatio(player);
}

// ---- the status panel

void ZarnMenuDlgStatus::Update(float dt) {
  // A hidden panel skips the base update as well.
  if (!IsVisible()) return;
  RefreshPlayer();
  RefreshPreview();
  AfterRefresh();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgStatus::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = IntOf(value);
  if (id == kRefreshProperty) {
    RefreshPlayer();
    RefreshPreview();
  } else if (id == kSlotProperty) {
    // Stored without recomputing; the preview changes at the next refresh.
    slot = n;
  } else if (id == kItemProperty) {
    item = n;
  } else if (id == kInventoryIndexProperty) {
    inventoryIndex = n;
  }
}

void ZarnMenuDlgStatus::RefreshPlayer() {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  GetMenuPcParam().FillPrev(player, -1.0f);
  const PlayerParam& p = player->param;
  // Must keep the order of stats. Durability and humanity have their own fields, which is why
  // magic is entry 5 here.
  const tl_int32 read[8] = {p.vitality, p.willpower, p.endurance, p.strength, p.dexterity, p.magic, p.faith, p.luck};
  for (tl_int32 k = 0; k < 8; ++k) stats[k] = read[k];
  durability = p.durability;
  heroic = p.humanity;
  level = p.SoulLv;
}

void ZarnMenuDlgStatus::RefreshPreview() {
  // Without an item nothing is computed, and the record's After values are left as they are.
  if (item == -1) return;
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  MenuRefSpecialEffect effects;
  CopyPlayerEffects(*player, effects);
  ZarnMenuPcParam& record = GetMenuPcParam();
  // Must run before ComputeAfterGauges, which works from the list this call adjusts for the swap.
  // The list is a local copy, so the player's own effect set is not the one being edited.
  record.BuildPreviewEffects(*player, effects, inventoryIndex, slot, CategoryOf(item), IdOf(item));
  record.ComputeAfterGauges(effects, *player, CategoryOf(item), IdOf(item));
}

// ---- the level-up screen's panel

void ZarnMenuDlgSoulStatusParam::Update(float dt) {
  if (!IsVisible()) return;
  RefreshPreview();
  // Calls the dialog base directly; ZarnMenuDlgStatus::Update would run RefreshPlayer and refill
  // the record.
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgSoulStatusParam::OnOpen() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 k = 0; k < 6; ++k) {
    tl_wchar name[32] = {};
    TLFormatW(name, 32, u"text_param%d", k);
    // A text the layout does not have is skipped.
    if (FindDlgObj(name)) system->SetDlgObjClass(GetName(), name, u"ZarnMenuDlgObjSetColor");
  }
}

// ---- the reference panel

void ZarnMenuDlgStatusRefParam::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  refreshResult = RefreshAll() ? 1 : 0;
}

void ZarnMenuDlgStatusRefParam::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = IntOf(value);
  switch (id) {
    case kClearProperty:
      // The inventory entry stays, but an item of -1 is enough to stop Refresh after FillPrev.
      slot = durability = item = -1;
      break;
    case kRefreshProperty:
      RefreshAll();
      break;
    case kDurabilityProperty:
      durability = n;
      break;
    case kSlotProperty:
      slot = n;
      break;
    case kItemProperty:
      item = n;
      break;
    case kInventoryIndexProperty:
      inventoryIndex = n;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgStatusRefParam::FillPrev() { GetMenuPcParam().FillPrev(FindLocalPlayerGameData(), -1.0f); }

void ZarnMenuDlgStatusRefParam::Refresh() {
  FillPrev();
  if (item == -1) return;
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  MenuRefSpecialEffect effects;
  if (const SpecialEffect* set = GetMenuHelperLinks().GetMenuEffectSet(*player)) effects.Assign(*set);
  // Entries of source classes 1 and 2 do not count in the reference values.
  effects.RemoveEntriesOfClass1Or2();
  effects.referenceHpRatio = HpRatio(*player);
  ZarnMenuPcParam& record = GetMenuPcParam();
  // Kept for comparison, because BuildPreviewEffects can change the ratio inside the list. An
  // exact float comparison will do, since an untouched ratio is still the same value.
  const tl_float32 ratio = effects.referenceHpRatio;
  record.BuildPreviewEffects(*player, effects, inventoryIndex, slot, CategoryOf(item), IdOf(item));
  // A maximum HP the swap changed judges the effects' HP conditions again.
  if (effects.referenceHpRatio != ratio) {
    // Done once at most, with the new ratio already in the list; a further change of the ratio
    // does not start another round.
    record.BuildPreviewEffects(*player, effects, inventoryIndex, slot, CategoryOf(item), IdOf(item));
  }
  record.ComputeAfterAttacks(*player, effects, inventoryIndex, slot, IdOf(item), durability);
}

bool ZarnMenuDlgStatusRefParam::RefreshAll() {
  Refresh();
  PlayerGameData* player = FindLocalPlayerGameData();
  const EquipMagicData* magic = player ? player->equipGameData.GetMagicData() : nullptr;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const EzMenu::EzMenuDialog* atlas = system ? system->FindDialog(kIconAtlasDialogName) : nullptr;
  for (tl_int32 n = 0; n < EquipMagicData::kSlots; ++n) {
    const tl_int32 iconId = magic ? MagicIconOf(magic->GetMagicId(n)) : -1;
    tl_wchar name[32] = {};
    TLFormatW(name, 32, u"icon0_%d", n);
    // Starts false for each slot and stays so when the magic data, the atlas, the sprite or the
    // icon object is missing. The frame below follows it, so no frame is left around an empty
    // place.
    bool shown = false;
    if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(name)) {
      const EzMenu::EzMenuDlgObj* sprite = atlas && iconId != -1 ? FindEquipIconObject(iconId, atlas) : nullptr;
      shown = sprite && CopySpriteSource(sprite, icon->GetShape());
      icon->SetVisible(shown);
    }
    TLFormatW(name, 32, u"icon_frame0_%d", n);
    if (EzMenu::EzMenuDlgObj* frame = FindDlgObj(name)) frame->SetVisible(shown);
  }
  return true;
}

bool ZarnMenuDlgStatusRefParam::TestHelpInput() {
  // The other inputs of the screen are read too and left to their owners.
  for (tl_int32 input : {150, 151, 157, 158, 161, 154}) (void)TestInputBit(input);
  // The six results above are discarded; input 156 alone decides.
  return TestInputBit(156);
}

}  // namespace NS_ZARN
