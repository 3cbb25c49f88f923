// The six equipment shortcut boxes of the HUD.
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
using VaRerez::VaRerezValue;

// Drives one HUD shortcut box per dialog: property 1003 sets which kind of box it is, and each
// Update then runs the same steps for that kind: switch input, display, change animation with
// usability plate, visibility. The order matters, because a spell or item switch changes the
// equipment data before the display reads it and leaves m_switched set for the animation step of
// the same frame. Numbered MenuMan states carry results out of the weapon and ammo boxes, which
// clear them at the start of Update and raise them on a switch. Icons and requirements come from
// parameter rows.
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFeShortcut, ZarnMenuDialog);
TLRF::TLRuntimeClass* ZarnMenuDlgFeShortcut::GetRuntimeClassStatic() {
  return TLRF::TLGetRuntimeClassOf<ZarnMenuDlgFeShortcut>();
}
TLRF::TLRuntimeClass* ZarnMenuDlgFeShortcut::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

// All menu state flags except bits 7, 11 and 31. Any flag inside the mask darkens the spell and
// item boxes. HandleSwitchInput ignores bit 7 alone, so bit 11 or 31 blocks switching without
// darkening these boxes.
constexpr tl_uint32 kUsabilityMask = 0x7FFFF77Fu;

struct KindRow {
  tl_int32 inputBit;
  const tl_wchar* changeAnimation;
};
// Indexed by m_kind, so the rows must follow the order of the kind values, with kBothHandsAmmo
// last. The input bit of that last row is not read, since HandleSwitchInput tests 212 and 213
// itself for that kind.
const KindRow kKinds[] = {
    {84, u"F20_magic_change"},   {83, u"F20_item_change"},    {81, u"F20_arms_r_change"}, {82, u"F20_arms_l_change"},
    {213, u"F20_arrow_r_change"}, {212, u"F20_arrow_l_change"}, {212, u"F20_01_arrow_change"},
};

// Without a MenuMan every state reads as 0, which for states 121 and 173 means that input is not
// blocked and the box may show.
tl_int32 HudState(tl_int32 index) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(index) : 0;
}
void HudSetState(tl_int32 index, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(index, value);
}
tl_uint32 MenuFlags() {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetMenuStateFlags() : 0;
}

WeaponParamRef HudWeapon(tl_int32 id) {
  WeaponParamRef w;
  w.Set(id);
  return w;
}
// A weapon without a row is neither a bow nor a crossbow, so callers can ask without testing the
// row first.
bool IsBow(const WeaponParamRef& w) { return w.row && w.row.U8(hudrows::kWeaponKind, 0) == 10; }
bool IsCrossbow(const WeaponParamRef& w) { return w.row && w.row.U8(hudrows::kWeaponKind, 0) == 11; }
// Returns -1 for the bare hand and for an id without a row; SetIcon takes -1 as "no icon" and
// hides the plate.
tl_int32 WeaponIcon(tl_int32 id) {
  if (id == EquipGameData::kBareHand) return -1;
  const WeaponParamRef w = HudWeapon(id);
  return w.row ? w.row.U16(hudrows::kWeaponIcon, 0) : -1;
}
tl_int32 HandWeapon(const EquipGameData& equip, bool right) {
  return equip.GetAssembly().GetEquipId(right ? ChrAsm::kPseudoRightWeapon : ChrAsm::kPseudoLeftWeapon);
}
// The arrow or bolt slot the hand's selector chooses, and the other one of the pair.
tl_int32 ArrowSlot(const ChrAsm& a, bool right) {
  return a.ResolveEquipSlot(right ? ChrAsm::kPseudoRightArrow : ChrAsm::kPseudoLeftArrow);
}
tl_int32 BoltSlot(const ChrAsm& a, bool right) {
  return a.ResolveEquipSlot(right ? ChrAsm::kPseudoRightBolt : ChrAsm::kPseudoLeftBolt);
}

// The weapon's strength margin at the hold style (strength x 1.5 two-handed or for a
// bow) and the other requirements.
bool MeetsRequirements(const PlayerGameData& player, tl_int32 weaponId, tl_int32 holdStyle) {
  const WeaponParamRef w = HudWeapon(weaponId);
  // An id without a row counts as met, so an empty or unknown slot raises no warning.
  if (!w.row) return true;
  const PlayerParam& p = player.param;
  float strength = static_cast<float>(p.strength);
  // The product stays a float, so halves count: strength 19 held two-handed gives 28.5, which
  // meets a need of 28 but not one of 29.
  if (holdStyle == 2 || holdStyle == 3 || IsBow(w)) strength *= 1.5f;
  const bool strong = strength - static_cast<float>(w.row.U8(hudrows::kWeaponNeedStrength, 0)) >= 0.0f;
  return strong && p.dexterity >= w.row.U8(hudrows::kWeaponNeedDexterity, 0) &&
         p.magic >= w.row.U8(hudrows::kWeaponNeedMagic, 0) && p.faith >= w.row.U8(hudrows::kWeaponNeedFaith, 0);
}

}  // namespace

void ZarnMenuDlgFeShortcut::OnOpen() {
  m_iconPlate = FindDlgObj(u"icon_plate_0");
  m_text = FindDlgObj(u"text");
}

void ZarnMenuDlgFeShortcut::Play(const tl_wchar* animation, float speed) {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) system->PlayDialogAnimation(GetName(), animation, speed, 0);
}

void ZarnMenuDlgFeShortcut::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 1003) return;
  m_kind = HudIntOf(value);
  // At speed 5000 each change animation is over almost at once, so the box does not visibly play a
  // switch when its kind is set.
  for (const tl_wchar* a : {u"F20_arms_r_change", u"F20_arms_l_change", u"F20_item_change", u"F20_magic_change"}) {
    Play(a, 5000.0f);
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // The nested dialog has to be registered under its instance name first, because the looped
  // animation is addressed to that name. ShowSpell later picks the visible plate inside it.
  if (m_kind == kMagic && system) {
    system->RegisterDlgObjNestedDialog(GetName(), u"F20_resonance_plate", u"Ins_F20_resonance_plate");
    system->PlayDialogAnimation(u"Ins_F20_resonance_plate", u"F20_resonance", 1.0f, 3,
                                EzMenu::detail::EzMenuSystemImpl::SceneMode::kLooped);
  }
}

void ZarnMenuDlgFeShortcut::Update(float dt) {
  if (!m_icon) m_icon = FindDlgObj(u"icon");
  ZarnMenuDialog::Update(dt);
  // Clearing here, before the input step, turns the switch states into pulses: a 1 raised by
  // HandleSwitchInput lasts until this box's next Update. Each kind clears just the states it
  // raises itself.
  switch (m_kind) {
    case kRightWeapon:
      HudSetState(152, 0);
      break;
    case kLeftWeapon:
      HudSetState(151, 0);
      break;
    case kRightAmmo:
      HudSetState(156, 0);
      HudSetState(158, 0);
      break;
    case kLeftAmmo:
      HudSetState(155, 0);
      HudSetState(157, 0);
      break;
    default:
      break;
  }
  PlayerGameData* player = GetHudLinks().GetLocalPlayerGameData();
  HandleSwitchInput(player);
  RefreshDisplay(player);
  UpdateAnimationsAndUsability(player);
  UpdateVisibility(player);
}

void ZarnMenuDlgFeShortcut::HandleSwitchInput(PlayerGameData* player) {
  // Any menu flag other than bit 7 blocks switching, as does a nonzero state 173.
  if ((MenuFlags() & ~0x80u) != 0 || HudState(173) != 0) return;
  if (m_kind < 0 || m_kind > kBothHandsAmmo) return;
  // This kind only replays its change animation. The switch itself, its sound and its states
  // belong to the separate right and left ammo boxes, and state 121 is not consulted here.
  if (m_kind == kBothHandsAmmo) {
    if (TestInputBit(212) || TestInputBit(213)) m_switched = true;
    return;
  }
  if (HudState(121) != 0 || !TestInputBit(kKinds[m_kind].inputBit)) return;
  if (player) {
    EquipGameData& equip = player->equipGameData;
    const ChrAsm& a = equip.GetAssembly();
    switch (m_kind) {
      case kMagic:
        if (EquipMagicData* magic = equip.GetMagicData(); magic && magic->HasAnyMagic()) magic->SelectNextMagic();
        break;
      case kItem:
        equip.GetQuickItems().SelectNextQuickItem();
        break;
      case kRightAmmo:
      case kLeftAmmo: {
        const bool right = m_kind == kRightAmmo;
        const WeaponParamRef w = HudWeapon(HandWeapon(equip, right));
        if (IsBow(w) && a.armStyle == (right ? 3 : 2)) {
          // The two arrow slots add up to 10, so 10 minus the selected slot is the other one of
          // the pair; for bolts the sum is 12. The request is raised only if that other slot holds
          // something, so a switch never asks for an empty slot.
          if (a.GetEquipId(10 - ArrowSlot(a, right)) != -1) HudSetState(right ? 156 : 155, 1);
        } else if (IsCrossbow(w)) {
          if (a.GetEquipId(12 - BoltSlot(a, right)) != -1) HudSetState(right ? 158 : 157, 1);
        }
        break;
      }
      default:
        break;
    }
  }
  if (m_kind == kRightWeapon) HudSetState(152, 1);
  if (m_kind == kLeftWeapon) HudSetState(151, 1);
  // Reached by every kind whose button was pressed, even if nothing could be switched above, so
  // sound and animation confirm the press itself.
  MenuSound::Play(0, MenuSound::kTypeFrontEnd);
  m_switched = true;
}

void ZarnMenuDlgFeShortcut::SetIcon(tl_int32 iconId) {
  if (m_icon) m_icon->SetProperty(5000, VaRerezValue(iconId));
  if (m_iconPlate) m_iconPlate->SetVisible(iconId != -1);
}

void ZarnMenuDlgFeShortcut::SetText(const tl_wchar* text) {
  if (m_text) m_text->SetText(text);
  // The key picture shows only beside a text, so an empty string hides it together with the count.
  if (EzMenuDlgObj* key = FindDlgObj(u"FE_key_black")) key->SetVisible(text[0] != 0);
}

void ZarnMenuDlgFeShortcut::ShowSpell(PlayerGameData* player) {
  EquipMagicData* magic = player ? player->equipGameData.GetMagicData() : nullptr;
  const tl_int32 id = magic ? magic->GetMagicId(magic->GetSelectedSlot()) : -1;
  MagicParamRef ref(id);
  SetIcon(ref.row ? ref.row.S16(hudrows::kMagicIcon, -1) : -1);
  if (!magic) return;
  tl_wchar text[128] = {};
  // A use count of -1 marks a spell without a counted number of uses; a common menu text stands in
  // for the number.
  if (ref.row && ref.row.S16(hudrows::kMagicUses, 0) == -1) {
    if (MsgMan* msg = MsgMan::GetInstance()) msg->GetMenuCommon(1000).CopyTo(text, 128);
  } else if (ref.row) {
    const tl_uint8* d = player->displayRecord + PlayerGameData::kDisplayRecordSize - 4;
    // The divisor is stored as four bytes, lowest first, at the end of the display record, and is
    // put together by hand so that alignment does not matter.
    const tl_int32 divisor = static_cast<tl_int32>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<tl_uint32>(d[3]) << 24);
    const float share = static_cast<float>(magic->CountMagicUses(ref)) / static_cast<float>(divisor);
    // The range test comes before the cast because converting an infinite, NaN or too large float
    // to an integer is undefined. A divisor of 0 gives infinity or NaN and ends as 0 uses; 7 uses
    // over a divisor of 2 give 3.5 and show as 3.
    const tl_int32 uses = share >= 1.0f && share < 2147483520.0f ? static_cast<tl_int32>(share) : 0;
    tl_wchar count[16];
    const tl_int32 length = HudFormatCount(count, uses);
    if (uses > 0) {
      // Only the digits are copied; the terminating zero is already there because text starts
      // zeroed. With 0 uses the text stays empty.
      for (tl_int32 i = 0; i < length; ++i) text[i] = count[i];
    }
  }
  SetText(text);
  EzMenuDlgObj* plateHost = FindDlgObj(u"F20_resonance_plate");
  EzMenu::EzMenuDialog* plates = plateHost ? plateHost->GetNestedDialog() : nullptr;
  const MenuMan* menu = MenuMan::GetInstance();
  for (tl_int32 i = 0; plates && i < 5; ++i) {
    const tl_wchar name[] = {u'p', u'l', u'a', u't', u'e', u'_', u'l', u'v', static_cast<tl_wchar>(u'0' + i), 0};
    if (EzMenuDlgObj* plate = plates->FindDlgObj(name)) {
      // At most one of the five plates shows: the one whose number equals the resonance level, and
      // only for a spell of type 2.
      plate->SetVisible(menu && menu->GetResonanceLevel() == i && ref.row && ref.row.U8(hudrows::kMagicType, 0) == 2);
    }
  }
}

void ZarnMenuDlgFeShortcut::ShowQuickItem(PlayerGameData* player) {
  const InventoryEntry* entry = nullptr;
  if (player) {
    EquipGameData& equip = player->equipGameData;
    entry = equip.GetInventoryEntry(equip.GetQuickItems().m_selected);
  }
  const tl_int32 quantity = entry ? entry->quantity : 0;
  GoodsParamRef goods(entry ? entry->itemId : -1);
  SetIcon(goods.row ? goods.row.U16(hudrows::kGoodsIcon, 0) : -1);
  // Only goods with the top bit of this byte set show a number, and only from a quantity of 1
  // upwards; otherwise the text is emptied.
  const bool counted = goods.row && (goods.row.U8(hudrows::kGoodsShowCount, 0) & 0x80) != 0;
  tl_wchar text[16] = {};
  if (quantity >= 1 && counted) HudFormatCount(text, quantity);
  SetText(text);
}

void ZarnMenuDlgFeShortcut::ShowWeapon(PlayerGameData* player, bool right) {
  if (!player) return;
  EquipGameData& equip = player->equipGameData;
  const tl_int32 id = HandWeapon(equip, right);
  SetIcon(WeaponIcon(id));
  m_requirementWarning = !MeetsRequirements(*player, id, HudState(150));
  if (EzMenuDlgObj* warning = FindDlgObj(u"F20_icon_overweight")) warning->SetVisible(m_requirementWarning);
  if (EzMenuDlgObj* category = FindDlgObj(u"text_wepCate")) {
    tl_wchar text[64] = {};
    EquipCategoryText(HudWeapon(id)).CopyTo(text, 64);
    category->SetText(text);
  }
  ShowAmmoNumber(equip, right);
}

void ZarnMenuDlgFeShortcut::ShowAmmo(PlayerGameData* player, bool right, tl_int32& cache) {
  if (!player) return;
  EquipGameData& equip = player->equipGameData;
  const ChrAsm& a = equip.GetAssembly();
  const WeaponParamRef w = HudWeapon(HandWeapon(equip, right));
  tl_int32 ammo = -1;
  if (IsBow(w)) ammo = a.GetEquipId(ArrowSlot(a, right));
  if (IsCrossbow(w)) ammo = a.GetEquipId(BoltSlot(a, right));
  // The cache is the caller's own member, one for the single-hand boxes and one for the both-hands
  // box, and the icon is sent again only when the ammo id changes.
  if (ammo != cache) {
    cache = ammo;
    SetIcon(WeaponIcon(ammo));
  }
  // No ammo means no warning; otherwise the ammo's own row is tested like a weapon's.
  m_requirementWarning = ammo != -1 && !MeetsRequirements(*player, ammo, HudState(150));
  if (EzMenuDlgObj* warning = FindDlgObj(u"F20_icon_overweight")) warning->SetVisible(m_requirementWarning);
  ShowAmmoNumber(equip, right);
}

bool ZarnMenuDlgFeShortcut::GetAmmoForSide(const EquipGameData& equip, bool right, tl_int32& icon,
                                           tl_int32& quantity) const {
  // Set before any test, so each false return leaves the values for "nothing to show".
  icon = -1;
  quantity = 0;
  const ChrAsm& a = equip.GetAssembly();
  bool anyAmmo = false;
  for (tl_int32 pseudo : {ChrAsm::kPseudoRightArrow, ChrAsm::kPseudoLeftArrow, ChrAsm::kPseudoRightBolt,
                          ChrAsm::kPseudoLeftBolt}) {
    anyAmmo = anyAmmo || a.GetEquipId(pseudo) != -1;
  }
  const tl_int32 weaponId = HandWeapon(equip, right);
  if (!anyAmmo || weaponId == -1) return false;
  const WeaponParamRef w = HudWeapon(weaponId);
  const tl_int32 h = HudState(150);
  const tl_int32 twoHanded = right ? 3 : 2;
  const tl_int32 k = right ? 1 : 0;
  const tl_int32 arrow = a.GetEquipId(ArrowSlot(a, right));
  const tl_int32 bolt = a.GetEquipId(BoltSlot(a, right));
  // A bow counts only while held in both hands by this side (style 3 for right, 2 for left).
  if (h == twoHanded && IsBow(w) && arrow != -1) {
    icon = WeaponIcon(arrow);
    quantity = equip.GetEquippedAmmoQuantity(k);
    return true;
  }
  // A crossbow also counts in style 1, so with one in each hand both sides can show their bolts.
  if ((h == twoHanded || h == 1) && IsCrossbow(w) && bolt != -1) {
    icon = WeaponIcon(bolt);
    quantity = equip.GetEquippedBoltQuantity(k);
    return true;
  }
  return false;
}

void ZarnMenuDlgFeShortcut::ShowAmmoNumber(const EquipGameData& equip, bool right) {
  tl_int32 icon = -1, quantity = 0;
  const bool has = GetAmmoForSide(equip, right, icon, quantity);
  // Both values are compared because either can change alone: a shot lowers the quantity, while a
  // swap to another ammo of equal quantity changes just the icon.
  if (icon == m_shownAmmoIcon && quantity == m_shownAmmoQuantity) return;
  m_shownAmmoIcon = icon;
  m_shownAmmoQuantity = quantity;
  if (EzMenuDlgObj* pleat = FindDlgObj(right ? u"arrow_number_pleat_R" : u"arrow_number_pleat_L")) {
    pleat->SetVisible(has);
  }
  // The left side and the both-hands box write to text 00; the right side of the other boxes
  // writes to text 01.
  const bool first = !right || m_kind == kBothHandsAmmo;
  if (EzMenuDlgObj* number = FindDlgObj(first ? u"text_arrow_number00" : u"text_arrow_number01")) {
    number->SetVisible(has);
    tl_wchar text[16];
    HudFormatCount(text, quantity);
    number->SetText(text);
  }
}

void ZarnMenuDlgFeShortcut::RefreshDisplay(PlayerGameData* player) {
  switch (m_kind) {
    case kMagic:
      ShowSpell(player);
      break;
    case kItem:
      ShowQuickItem(player);
      break;
    case kRightWeapon:
    case kLeftWeapon:
      ShowWeapon(player, m_kind == kRightWeapon);
      break;
    case kRightAmmo:
    case kLeftAmmo:
      ShowAmmo(player, m_kind == kRightAmmo, m_shownAmmo);
      break;
    case kBothHandsAmmo: {
      const tl_int32 h = player ? player->equipGameData.GetAssembly().armStyle : 0;
      // Style 3 shows the right hand's ammo and style 2 the left's. In other styles the box keeps
      // what it last showed.
      if (h == 2 || h == 3) ShowAmmo(player, h == 3, m_shownBothHandsAmmo);
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgFeShortcut::UpdateAnimationsAndUsability(PlayerGameData* player) {
  if (m_switched && m_kind >= 0 && m_kind <= kBothHandsAmmo) Play(kKinds[m_kind].changeAnimation, 1.0f);
  // Cleared on every pass, so one press plays the animation once.
  m_switched = false;
  if (!player) return;
  EquipGameData& equip = player->equipGameData;
  const tl_int32 hold = equip.GetAssembly().armStyle;
  HudLinks& links = GetHudLinks();
  bool unusable = false;
  const tl_int32 rightId = HandWeapon(equip, true);
  const tl_int32 leftId = HandWeapon(equip, false);
  switch (m_kind) {
    case kMagic: {
      EquipMagicData* magic = equip.GetMagicData();
      const tl_int32 spell = magic ? magic->GetMagicId(magic->GetSelectedSlot()) : -1;
      if (spell == -1) break;
      // The hand that is put away in a two-handed style is passed as -1, so a catalyst held there
      // does not make the spell usable.
      const tl_int32 right = hold == 2 ? -1 : rightId;
      const tl_int32 left = hold == 3 ? -1 : leftId;
      const bool catalyst = (right != -1 && links.IsCatalystForMagic(spell, right)) ||
                            (left != -1 && links.IsCatalystForMagic(spell, left));
      unusable = !catalyst || !links.CanCastMagic(spell, right, left) || (MenuFlags() & kUsabilityMask) != 0;
      break;
    }
    case kItem: {
      const tl_int32 item = equip.GetSelectedItemId();
      if (item != -1) unusable = !links.IsItemUsable(item, rightId) || (MenuFlags() & kUsabilityMask) != 0;
      break;
    }
    case kRightAmmo:
    case kLeftAmmo:
      unusable = !links.CanUseHandAmmo(m_kind == kRightAmmo);
      break;
    case kBothHandsAmmo:
      if (hold == 2 || hold == 3) unusable = !links.CanUseHandAmmo(hold == 3);
      break;
    default:
      break;
  }
  // Weapon boxes have no usability test above, so for them the plate is always hidden.
  if (EzMenuDlgObj* plate = FindDlgObj(u"plate_black")) plate->SetVisible(unusable);
  if (hold == m_previousHoldStyle) return;
  if (hold == 1) {
    // Speed -1 plays the "off" animation backwards to bring the box back. Coming from style 3 the
    // right box was never switched off, so it has nothing to undo; the left box mirrors this with
    // style 2.
    if (m_kind == kRightWeapon && m_previousHoldStyle != 3) Play(u"F20_arms_r_off", -1.0f);
    if (m_kind == kLeftWeapon && m_previousHoldStyle != 2) Play(u"F20_arms_l_off", -1.0f);
  } else if (hold == 2) {
    if (m_kind == kRightWeapon) Play(u"F20_arms_r_off", 1.0f);
  } else if (hold == 3) {
    if (m_kind == kLeftWeapon) Play(u"F20_arms_l_off", 1.0f);
  }
  m_previousHoldStyle = hold;
}

void ZarnMenuDlgFeShortcut::UpdateVisibility(PlayerGameData* player) {
  const bool hudFree = HudState(121) == 0;
  switch (m_kind) {
    case kBothHandsAmmo:
      SetVisible(true);
      break;
    case kRightAmmo:
    case kLeftAmmo: {
      bool shown = hudFree;
      if (player) {
        const WeaponParamRef w = HudWeapon(HandWeapon(player->equipGameData, m_kind == kRightAmmo));
        // Without a weapon row, or without a player, state 121 alone decides.
        if (w.row) shown = shown && (IsBow(w) || IsCrossbow(w));
      }
      SetVisible(shown);
      break;
    }
    default:
      SetVisible(hudFree);
      break;
  }
}

}  // namespace NS_ZARN
