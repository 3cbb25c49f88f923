/*
 * Runs two dialogs that preview what one more point in a statistic would do. The value line is
 * driven by properties: a value row arrives first, then the current value, whose arrival raises
 * the statistic in the live game data, recomputes the derived values from it, puts it back and
 * fills the text objects. The raise pop-up redraws and reads input in its update while visible,
 * and reports the player's choice by sending a property to the level-up list found by name. Both
 * take the selected statistic from the shared menu state for the cursor row, so that state must be
 * set before either refreshes.
 */
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatusRefParam.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatusRefParam, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatusUp, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusRefParam::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatusRefParam>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusRefParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusUp::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatusUp>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusUp::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

constexpr tl_int32 kLineStatMax = 99;
constexpr tl_int32 kLineDurabilityRow = 5;
constexpr tl_int32 kLineMaxedText = 7509;
constexpr tl_int32 kLinePopUpMessage = 10001;
constexpr tl_int32 kLineIconProperty = 5000;
constexpr tl_int32 kLineButtonColourProperty = 7120;
constexpr tl_int32 kLineHandModeState = 150;
constexpr tl_uint32 kLineWeaponKindByte = 226;
constexpr tl_int32 kLineKindBow = 10;
constexpr tl_int32 kLineAttackSlot = 1;
// These two ids must match the ones the level-up list handles in its own SetProperty, since the
// pop-up reaches the list by property only.
constexpr tl_int32 kLineCommitProperty = 8024;
constexpr tl_int32 kLineDiscardProperty = 8025;

// Icon and caption (common menu text) of each value row.
constexpr tl_int32 kLineRowIcons[soulstatus::kValueRows] = {5031, 5032, 5033, 5044, 5043, 5047, 5034, 5035, 5036,
                                                        5045, 5046, 5048, 5037, 5038, 5039, 5040, 5042, 5041};
// Parallel to the icon table and indexed by the same value row: row 4 pairs icon 5043 with caption
// 1216. A new row needs an entry at the same position in both tables, because a missing trailing
// initialiser would silently become 0.
constexpr tl_int32 kLineRowCaptions[soulstatus::kValueRows] = {1210, 1104, 1105, 1215, 1216, 1250, 1220, 1231, 1230,
                                                           1270, 1271, 1260, 1127, 1241, 1240, 1135, 1134, 1133};

// Guards every read and write of a statistic here, so raising, restoring and reading agree on
// which rows are skipped. Rows 0 to 4, 6 and 7 pass; 5, 8 and -1 do not.
bool LineAddressable(tl_int32 row) { return row >= 0 && row < soulstatus::kStatRows && row != kLineDurabilityRow; }

// The cast drops the fraction toward zero rather than rounding, so 129.9 shows as 129 and -0.5 as
// 0. The value must fit a 32-bit integer.
tl_int32 LineTrunc(tl_float32 v) { return static_cast<tl_int32>(v); }

void LineSetText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text) {
  if (EzMenu::EzMenuDlgObj* o = dialog->FindDlgObj(object)) o->SetText(text);
}

// An empty message leaves the zeroed buffer as it is, so the object is set to blank text instead
// of keeping its previous text.
void LineSetMessageText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text) {
  tl_wchar buffer[256] = {};
  if (text) text.CopyTo(buffer, 256);
  LineSetText(dialog, object, buffer);
}

// The longest 32-bit value, -2147483648, takes 11 characters plus the terminator, so 24 is ample.
void LineSetNumber(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_int32 value) {
  tl_wchar buffer[24] = {};
  TLFormatW(buffer, 24, u"%d", value);
  LineSetText(dialog, object, buffer);
}

}  // namespace

// ---- the selected statistic

soulstatus::SelectedStatRaise::SelectedStatRaise(PlayerGameData* player, tl_int32 row) : player_(player), row_(row) {
  // The change is made in the player's real data, not in a copy, so the derived-value functions
  // see it without knowing about the preview. There is no cap: a statistic at 99 is 100 while the
  // guard lives.
  if (player_ && LineAddressable(row_)) WriteStat(*player_, row_, ReadStat(*player_, row_) + 1);
}

soulstatus::SelectedStatRaise::~SelectedStatRaise() {
  // Subtracts one from whatever the field holds now instead of writing back a saved value, so 98
  // goes to 99 and returns to 98. The row was stored at construction, so a cursor move in between
  // cannot lower a different statistic.
  if (player_ && LineAddressable(row_)) WriteStat(*player_, row_, ReadStat(*player_, row_) - 1);
}

tl_int32 soulstatus::ReadSelectedStat(const PlayerGameData& player, tl_int32 row) {
  return LineAddressable(row) ? ReadStat(player, row) : 0;
}

// ---- the value line

ZarnMenuDlgSoulStatusRefParam::ZarnMenuDlgSoulStatusRefParam() { std::fill(std::begin(valueBlock), std::end(valueBlock), -1); }

tl_int32 ZarnMenuDlgSoulStatusRefParam::IconOfRow(tl_int32 row) {
  return row >= 0 && row < soulstatus::kValueRows ? kLineRowIcons[row] : -1;
}
tl_int32 ZarnMenuDlgSoulStatusRefParam::CaptionOfRow(tl_int32 row) {
  return row >= 0 && row < soulstatus::kValueRows ? kLineRowCaptions[row] : -1;
}

// Order matters to the sender: the row only gets stored, while the value before triggers the
// refresh. Sending 8026 with 4 and then 8027 with 55 shows row 4 with 55 as its current value; in
// the opposite order the refresh would still use the old row. A value that is neither integer nor
// float counts as 0.
void ZarnMenuDlgSoulStatusRefParam::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
  if (id == kRowProperty) valueRow = n;
  if (id == kBeforeProperty) {
    valueBefore = n;
    Refresh();
  }
}

void ZarnMenuDlgSoulStatusRefParam::OnOpen() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjClass(GetName(), u"icon", u"ZarnMenuDlgObjItemSelect");
  }
}

// Works on the player's data as it stands at the call, so ComputeAfter calls it while the raise is
// in force to get the after values.
void ZarnMenuDlgSoulStatusRefParam::ComputeValueBlock(PlayerGameData& player) {
  std::fill(std::begin(valueBlock), std::end(valueBlock), -1);
  const SpecialEffect* effects = GetMenuHelperLinks().GetMenuEffectSet(player);
  EquipGameData& equip = player.equipGameData;
  // The attack rating of the weapon in slot 1 (physical, magic and fire).
  const tl_int32 weaponId = equip.GetSlotItemId(kLineAttackSlot);
  MenuRefEquipInfo info(&player, kItemWeapon, weaponId);
  if (effects) info.effects.Assign(*effects);
  const tl_int32 mode = State(kLineHandModeState);
  const WeaponParamRef row = itemrows::WeaponRow(weaponId);
  const bool bow = row.row && row.row.U8(kLineWeaponKindByte, 0) == kLineKindBow;
  // A bow is rated with mode 3 whatever the state says. For other weapons state 0 is read as mode
  // 1, and any other state passes through unchanged.
  info.handMode = bow ? 3 : (mode == 0 ? 1 : mode);
  info.rate = UpgradeDurabilityFactor(info.GetMaxDurability(), equip.GetSlotItemDurability(kLineAttackSlot));
  // A record that is no weapon counts -1 for each base part.
  tl_float32 attack = 0.0f;
  // Sums three elements, each a statistic bonus plus a reinforced base value. With no weapon and
  // bonuses of 0 the sum is -3, so the rating shows as -3 and not 0.
  for (tl_int32 e = 0; e < 3; ++e) attack += info.GetStatBonus(e) + (info.IsWeapon() ? info.GetReinforcedValue(e) : -1.0f);
  // The same total goes into four entries; ComputeAfter reads only index 2.
  for (tl_int32 k = 0; k < 4; ++k) valueBlock[k] = LineTrunc(attack);
  // The worn protectors at their durability factors.
  tl_int32 ids[4];
  tl_float32 factors[4];
  for (tl_int32 k = 0; k < 4; ++k) {
    // The protectors occupy equipment slots 8 to 11, so k 0 to 3 maps straight onto them. Each
    // factor comes from the item's maximum durability and the slot's current one.
    ids[k] = equip.GetSlotItemId(8 + k);
    factors[k] = UpgradeDurabilityFactor(GetItemMaxDurability(ids[k], kItemProtector), equip.GetSlotItemDurability(8 + k));
  }
  const ElementValues totals = CalcProtectorDefenseTotals(&player.param, ids, factors, 4, effects);
  valueBlock[4] = LineTrunc(totals.v[0]);
  valueBlock[8] = LineTrunc(totals.v[1]);
  valueBlock[9] = LineTrunc(totals.v[2]);
  for (tl_int32 kind = 0; kind < 3; ++kind) {
    valueBlock[10 + kind] = LineTrunc(CalcStatCorrectedValues(kind, &player.param, ids, factors, effects));
  }
}

// The argument is a value row (0 to 17), while the statistic to raise comes from the menu state;
// the two numberings are unrelated.
void ZarnMenuDlgSoulStatusRefParam::ComputeAfter(tl_int32 r) {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  // Must stand before the value block and the switch, since both have to read the raised
  // statistic. It lives to the end of the function, so leaving through any case restores the data.
  const soulstatus::SelectedStatRaise raised(player, State(soulstatus::kRowState));
  ComputeValueBlock(*player);
  const SpecialEffect* effects = GetMenuHelperLinks().GetMenuEffectSet(*player);
  const PlayerParam& p = player->param;
  // Without an effect set each rate is 1, which leaves the products below unchanged.
  const tl_float32 rateA = effects ? effects->GetRateProductA() : 1.0f;
  const tl_float32 rateB = effects ? effects->GetRateProductB() : 1.0f;
  const tl_float32 cycle = effects ? effects->GetCycleScaledRateProduct() : 1.0f;
  const tl_float32 hpRate = effects ? MenuRefSpecialEffect::ProductOfRateA(effects) : 1.0f;
  const tl_float32 mpRate = effects ? MenuRefSpecialEffect::ProductOfRateB(effects) : 1.0f;
  const EquipMagicData* magic = player->equipGameData.GetMagicData();
  switch (r) {
    case 0: valueAfter = LineTrunc(CalcCorrectGraph::Evaluate(100, static_cast<tl_float32>(p.vitality)) * hpRate); break;
    case 1: valueAfter = LineTrunc(CalcCorrectGraph::Evaluate(101, static_cast<tl_float32>(p.willpower)) * mpRate); break;
    case 2: valueAfter = LineTrunc(static_cast<tl_float32>(CalcStatCurveInt(p.endurance)) * cycle); break;
    // The rate is shown in ten-thousandths: a rate of 1.0 gives 10000.
    case 3: valueAfter = LineTrunc(rateB * 10000.0f); break;
    case 4: valueAfter = LineTrunc(rateA * CalcMaxEquipWeight(&p)); break;
    case 5: valueAfter = GetItemDiscoveryPercent(effects, static_cast<tl_float32>(p.humanity)); break;
    case 6: valueAfter = valueBlock[2]; break;
    case 7: valueAfter = LineTrunc(CalcCorrectGraph::Evaluate(0, static_cast<tl_float32>(p.magic)) * 100.0f); break;
    case 8: valueAfter = LineTrunc(CalcCorrectGraph::Evaluate(0, static_cast<tl_float32>(p.faith)) * 100.0f); break;
    case 9:
    case 10:
      if (magic) valueAfter = magic->AttunementSlotCapacity(nullptr);
      break;
    case 11: valueAfter = LineTrunc(CalcFallDamageCutPercent(player, effects)); break;
    case 12: valueAfter = valueBlock[4]; break;
    case 13: valueAfter = valueBlock[8]; break;
    case 14: valueAfter = valueBlock[9]; break;
    // These last three rows take the tolerances in the reverse of their order in the block: 15
    // reads index 12, 16 reads 11 and 17 reads 10.
    case 15: valueAfter = valueBlock[12]; break;
    case 16: valueAfter = valueBlock[11]; break;
    case 17: valueAfter = valueBlock[10]; break;
    default: break;
  }
}

void ZarnMenuDlgSoulStatusRefParam::Refresh() {
  if (valueRow < 0) {
    SetVisible(false);
    return;
  }
  // Has to come before the after text is written, and the raise is already undone when it returns,
  // so the check against the maximum further down sees the player's actual statistic.
  ComputeAfter(valueRow);
  const MsgMan* messages = MsgMan::GetInstance();
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SetDlgObjProperty(GetName(), u"icon", kLineIconProperty, VaRerez::VaRerezValue(IconOfRow(valueRow)));
  }
  const tl_int32 caption = CaptionOfRow(valueRow);
  // The placeholder text covers both a missing message manager and a row beyond the table, for
  // which the caption id is -1.
  LineSetMessageText(this, u"text_message", messages && caption >= 0 ? messages->GetMenuCommon(caption) : MsgText(u"?MenuCommon?"));
  LineSetNumber(this, u"text_param_before", valueBefore);
  const PlayerGameData* player = FindLocalPlayerGameData();
  const tl_int32 selected = player ? soulstatus::ReadSelectedStat(*player, State(soulstatus::kRowState)) : 0;
  // At 98 the number for 99 is shown; at 99 there is no further point to preview, so a message
  // replaces the number. Durability reads as 0 here and therefore always shows a number.
  if (selected < kLineStatMax) {
    LineSetNumber(this, u"text_param_after", valueAfter);
  } else {
    LineSetMessageText(this, u"text_param_after", messages ? messages->GetInGameMenu(kLineMaxedText) : MsgText(u"?InGameMenu?"));
  }
  SetVisible(true);
}

// ---- the raise pop-up

ZarnMenuDlgSoulStatusUp::~ZarnMenuDlgSoulStatusUp() { GetSoulStatusLinks().SetTalkingTime(0.5f); }

void ZarnMenuDlgSoulStatusUp::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  // The four accepted ids map to indexes 0 to 3, so 8022 fills the third float. Other ids are left
  // to the base, and a value that is not a number stores 0.
  if (id < 8020 || id > 8023) return;
  tl_float32 v = 0.0f;
  if (value.IsInt()) v = static_cast<tl_float32>(value.GetInt());
  if (value.IsFloat()) v = value.GetFloat();
  floats[id - 8020] = v;
}

void ZarnMenuDlgSoulStatusUp::OnOpen() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    if (FindDlgObj(u"text_button0")) system->SetDlgObjClass(GetName(), u"text_button0", u"ZarnMenuDlgObjSetColor");
  }
}

// Keeps the name pointer without copying the text, so the string must outlive its use by the
// redraws. Nothing is drawn here; the next update of the visible pop-up shows it.
void ZarnMenuDlgSoulStatusUp::SetContents(const tl_wchar* name, tl_int32 before, bool isEnabled, bool keep) {
  nameText = name;
  valueBefore = before;
  enabled = isEnabled ? 1 : 0;
  keepStep = keep ? 1 : 0;
}

void ZarnMenuDlgSoulStatusUp::RefreshView() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  tl_wchar icon[16] = {};
  // The icon is copied from the list's own object for the cursor row: row 3 takes "icon3" from the
  // list dialog.
  TLFormatW(icon, 16, u"icon%d", State(soulstatus::kRowState));
  system->CopyDlgObjImage(GetName(), u"icon", ZarnMenuDlgSoulStatusList::kName, icon);
  system->ShowDlgObj(GetName(), u"icon", true);
  const MsgMan* messages = MsgMan::GetInstance();
  LineSetMessageText(this, u"text_message", messages ? messages->GetMenuOther(kLinePopUpMessage) : MsgText());
  LineSetText(this, u"text_param_name", nameText ? nameText : u"");
  LineSetNumber(this, u"text_param_before", valueBefore);
  // With a value of 12 and the default step of 1 the pop-up shows 12 and 13.
  LineSetNumber(this, u"text_param_after", valueBefore + stepCount);
  system->SetDlgObjProperty(GetName(), u"text_button0", kLineButtonColourProperty,
                            VaRerez::VaRerezValue(enabled != 0 ? 1 : 21));
  tl_wchar place[24] = {};
  TLFormatW(place, 24, u"cursor_button%d", choice);
  // The cursor takes the rectangle of the place object for the current choice, "cursor_button0" or
  // "cursor_button1". Both objects are looked up first, so a layout lacking either leaves the
  // cursor where it is.
  if (FindDlgObj(u"cursor") && FindDlgObj(place)) system->CopyDlgObjRect(GetName(), u"cursor", place);
}

void ZarnMenuDlgSoulStatusUp::HandleInput() {
  // Looks the list up on each send instead of holding a pointer, so a list that is not there makes
  // the request do nothing. The property id is the whole request; the 0 is only a payload.
  auto sendToList = [this](tl_int32 property) {
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    EzMenu::EzMenuDialog* list = system ? system->FindDialog(ZarnMenuDlgSoulStatusList::kName) : nullptr;
    if (list) list->SetProperty(property, VaRerez::VaRerezValue(0));
  };
  if (State(soulstatus::kStepState) == 2) {
    if (TestInputBit(136)) {
      choice = 1;
      Sound(0);
    }
    // The first button can be chosen only while enabled. If both direction bits are set in one
    // frame this later test wins, provided the button is enabled.
    if (TestInputBit(137) && enabled != 0) {
      choice = 0;
      Sound(0);
    }
  }
  if (TestInputBit(150)) {
    // Confirming on the disabled first button matches neither branch, so the press has no effect
    // and no sound.
    if (choice == 0 && enabled != 0) {
      // Written before the commit is sent, so the list sees step 1 when it handles the property.
      // With keepStep set, it sees the step as it was.
      if (keepStep == 0) SetState(soulstatus::kStepState, 1);
      sendToList(kLineCommitProperty);
      choice = 0;
      clearedWord = 0;
      Sound(100);
    } else if (choice == 1) {
      SetState(soulstatus::kStepState, 1);
      choice = 0;
      Sound(200);
    }
  }
  if (TestInputBit(151)) {
    SetState(soulstatus::kStepState, 1);
    choice = 0;
    Sound(200);
  }
  if (TestInputBit(154)) {
    sendToList(kLineDiscardProperty);
    SetState(soulstatus::kStepState, 0);
    Sound(200);
  }
}

void ZarnMenuDlgSoulStatusUp::Update(float dt) {
  // A hidden pop-up reads no input and returns to the first button, so it starts there the next
  // time it is shown.
  if (!IsVisible()) {
    choice = 0;
    return;
  }
  ZarnMenuDialog::Update(dt);
  // Drawing comes before input, so a choice made in this frame moves the cursor in the next
  // update.
  RefreshView();
  HandleInput();
  // The pop-up keeps the screen at its opened step while it is up.
  SetState(soulstatus::kStepState, 1);
}

}  // namespace NS_ZARN
