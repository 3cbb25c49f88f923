/*
 * Lets the player raise stats for souls or, in the second mode, trade stat points for humanity.
 * The list dialog edits a pending copy of the values beside the starting ones and touches the
 * player's stats and souls only in ApplyToPlayer. The frame dialog puts the confirmation questions
 * and passes a yes back to the list as property 8024 to commit or 8025 to reset. The two meet in
 * the shared step state: 0 is closed, 2 is ready for input, and the other steps mark a decision,
 * reset or cancel in progress.
 */
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgIngameStatus.h"

#include <algorithm>
#include <limits>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatusList, ZarnMenuDlgListbox);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatus, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusList::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatusList>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusList::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatus::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatus>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatus::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// Written by the list's Update and read by the frame's, which picks the key guide for the humanity
// mode from it.
tl_uint8 g_soulStatusOnConfirmRow = 0;

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

SoulStatusLinks g_baseLinks;
// Never null: SetSoulStatusLinks puts the base object back when it is given null, so callers of
// GetSoulStatusLinks need no check.
SoulStatusLinks* g_links = &g_baseLinks;

// The stat rows plus the confirm row, which is the last one and has index kRows - 1. ChangeValue
// and GetArrowStates leave that row out.
constexpr tl_int32 kRows = soulstatus::kStatRows + 1;
constexpr tl_int32 kStatMax = 99;
constexpr tl_int32 kHeroicFloor = 10;
constexpr tl_int32 kHeroicStep = 4;
// One lowered point adds 4 humanity, so refusing from 96 on keeps the total within 99: 95 may
// still become 99, while 96 would become 100.
constexpr tl_int32 kHeroicRefusedFrom = 96;
// Message tags of the values (row order, then Heroic), the level, the souls.
constexpr tl_int32 kValueTags[soulstatus::kStatRows + 1] = {59, 60, 61, 62, 63, 64, 65, 66, 68};
constexpr tl_int32 kLevelTag = 69;
constexpr tl_int32 kAfterSoulsTag = 57;
constexpr tl_int32 kCostSoulsTag = 58;
constexpr tl_int32 kItemOccurTag = 31;
constexpr tl_int32 kSlotCountTag = 54;
constexpr tl_int32 kRaisedColour = 65;
constexpr tl_int32 kLoweredColour = 66;

PlayerGameData* Player() { return FindLocalPlayerGameData(); }

// With a starting value of 10, a pending 12 gives 65, a pending 8 gives 66, and 10 itself gives -1
// for no special colour.
tl_int32 ChangeColour(tl_int32 now, tl_int32 start) {
  return now > start ? kRaisedColour : now < start ? kLoweredColour : -1;
}

bool SaveAllowed() {
  MenuManLinks& links = GetMenuManLinks();
  return Player() && State(ingame::kMenuStateNoSave) == 0 && !links.IsSaveRefused();
}

// A forced close counts as an answer too, so a pending question cannot wait forever for a button.
bool GeneralDialogAnswered() {
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  return answer == 0 || answer == 1 || answer == 2 || State(ingame::kMenuStateForceClose) != 0;
}

EzMenu::EzMenuDialog* FindNamed(EzMenu::EzMenuDialog* self, const tl_wchar* name) {
  EzMenu::detail::EzMenuSystemImpl* system = self->GetMenuSystem();
  return system ? system->FindDialog(name) : nullptr;
}

// The character's maximum recomputed and the game data's value moved by the difference.
void RefreshOne(SoulStatusLinks& chr, tl_int32 which, tl_int32& value, tl_int32& maximum) {
  const tl_int32 fresh = chr.RecomputeMax(which);
  const tl_int32 d = fresh - maximum;
  maximum = fresh;
  value = std::min(value + d, fresh);
  chr.SetCurrent(which, chr.GetCurrent(which) + d, d < 0);
}

}  // namespace

SoulStatusLinks& GetSoulStatusLinks() { return *g_links; }
// The object is not owned here: whoever sets it must keep it alive until another one, or null, is
// set.
void SetSoulStatusLinks(SoulStatusLinks* links) { g_links = links ? links : &g_baseLinks; }

// Row order: Vitality, Will, Endur, Strength, Dexter, Durability, Intellect, Force.
tl_int32 soulstatus::ReadStat(const PlayerGameData& player, tl_int32 row) {
  const PlayerParam& p = player.param;
  switch (row) {
    case 0: return p.vitality;
    case 1: return p.willpower;
    case 2: return p.endurance;
    case 3: return p.strength;
    case 4: return p.dexterity;
    case 5: return p.durability;
    case 6: return p.magic;
    case 7: return p.faith;
    default: return 0;
  }
}

// Stores the value without a range check; the limits are kept by ChangeValue. An unknown row is
// ignored.
void soulstatus::WriteStat(PlayerGameData& player, tl_int32 row, tl_int32 value) {
  PlayerParam& p = player.param;
  switch (row) {
    case 0: p.vitality = value; break;
    case 1: p.willpower = value; break;
    case 2: p.endurance = value; break;
    case 3: p.strength = value; break;
    case 4: p.dexterity = value; break;
    case 5: p.durability = value; break;
    case 6: p.magic = value; break;
    case 7: p.faith = value; break;
    default: break;
  }
}

// ---- the list

ZarnMenuDlgSoulStatusList::ZarnMenuDlgSoulStatusList() {
  // Both history slots start from the present step, since the pointer's right click compares them
  // with the current one before it cancels.
  prevStep = prevStep2 = State(soulstatus::kStepState);
  if (const MenuMan* menu = MenuMan::GetInstance()) BuildDebugPage(menu->GetDebugNode());
}

// The base removes the list's pointer regions.
ZarnMenuDlgSoulStatusList::~ZarnMenuDlgSoulStatusList() { DbgMenuRemoveOwned(debugPage_); }

// Does nothing without a parent or when the page already exists, so it can be called again without
// doubling the entries.
void ZarnMenuDlgSoulStatusList::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(parent, u"CHANGE_STATUS_PARAM");
  DbgMenuStaticLabelNode* base = debugPage_ ? AddDbgMenuStaticLabelNode(debugPage_, u"Param_Base") : nullptr;
  if (!base) return;
  // Seven of the starting values (Durability has none).
  const struct {
    tl_int32 row;
    const tl_wchar* label;
  } lines[] = {{0, u"VITALITY : %d"}, {1, u"WILLPOWER : %d"}, {2, u"ENDURE : %d"},  {3, u"STRENGTH : %d"},
               {4, u"DEXITERITY : %d"}, {6, u"MAGIC : %d"},  {7, u"FAITH : %d"}};
  for (const auto& line : lines) {
    // The tweaker gets the address of a member of this list, so the page must not outlive the
    // list; the destructor removes it.
    AddDbgMenuTweaker<tl_int32>(base, &startValue[line.row], line.label, 0, 99, 1, 0, 1.0f);
  }
}

// Reads the shared state, not m_cursorRow. Code that moves the cursor must therefore write
// kRowState before ChangeValue, Decide or PlaceCursor can see the new row.
tl_int32 ZarnMenuDlgSoulStatusList::Row() const { return State(soulstatus::kRowState); }
// 0 raises stats for souls and 1 trades stat points for humanity. With another value ChangeValue,
// Decide and Cancel do nothing.
tl_int32 ZarnMenuDlgSoulStatusList::Mode() const { return LevelUpMode; }

tl_int32 ZarnMenuDlgSoulStatusList::SumOfNew() const {
  tl_int32 sum = 0;
  for (tl_int32 v : newValue) sum += v;
  return sum;
}

// Refreshes the starting side and newLevel but leaves newValue, newHeroic and the owed cost alone;
// Reset brings those in line. Without a player the earlier values stay.
void ZarnMenuDlgSoulStatusList::Reload() {
  PlayerGameData* player = Player();
  if (!player) return;
  const PlayerParam& p = player->param;
  classId = p.ChrType & 0xFF;
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) startValue[r] = soulstatus::ReadStat(*player, r);
  startHeroic = p.humanity;
  soul = p.Soul;
  startLevel = newLevel = p.SoulLv;
  // Worked out from the stored humanity, so the figure does not follow pending changes and moves
  // only after a commit or reset.
  itemDiscovery = GetItemDiscoveryPercent(GetMenuHelperLinks().GetMenuEffectSet(*player), static_cast<tl_float32>(startHeroic));
  const EquipMagicData* magic = player->equipGameData.GetMagicData();
  magicSlotCount = magic ? magic->AttunementSlotCapacity(nullptr) : 0;
}

void ZarnMenuDlgSoulStatusList::Reset() {
  Reload();
  std::copy(std::begin(startValue), std::end(startValue), std::begin(newValue));
  newHeroic = startHeroic;
  accumulatedCost = 0;
}

// A result of 0 means the point is free. Trading points for humanity lowers the stats but not the
// level: a level 20 character whose stats are now worth level 17 needs 18 for the next point,
// which is below level 21, so that point costs nothing. If each point is worth one level, the
// first three are free and the fourth is paid for.
tl_int32 ZarnMenuDlgSoulStatusList::CostOfLevel(tl_int32 t, tl_int32 s) const {
  return CalcSoulLevel(classId, s) >= t ? CalcSoulCostForLevel(t) : 0;
}

bool ZarnMenuDlgSoulStatusList::HasRaisedValue() const {
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) {
    if (newValue[r] > startValue[r]) return true;
  }
  return false;
}

// In the humanity mode each accepted step moves newHeroic by 4 and no stat can pass its starting
// value, so comparing humanity alone shows whether a point is still traded.
bool ZarnMenuDlgSoulStatusList::HasPendingChange() const {
  return Mode() == 0 ? HasRaisedValue() : newHeroic != startHeroic;
}

// Returns false without a sound on the confirm row, on a closed screen or in an unknown mode.
// Otherwise it changes one point or nothing and plays the sound for accepted or refused.
bool ZarnMenuDlgSoulStatusList::ChangeValue(bool up) {
  const tl_int32 r = Row();
  if (r < 0 || r >= kRows - 1 || State(soulstatus::kStepState) == 0) return false;
  bool accepted = false;
  if (Mode() == 0) {
    if (up) {
      const tl_int32 v = newValue[r] + 1;
      if (v <= kStatMax) {
        tl_int32 level = newLevel + 1;
        // The sum includes the point about to be added. Holding 1000 souls with 600 owed, a cost
        // of 300 is accepted because 900 fits, and a following cost of 450 is refused because 1350
        // does not.
        const tl_int32 cost = CostOfLevel(level, SumOfNew() + 1);
        // A free point fills up stats below the level already held, so the level stays as it is.
        if (cost == 0) level = newLevel;
        // In 64 bits: a large owed sum never wraps past the soul held.
        if (static_cast<tl_int64>(soul) >= static_cast<tl_int64>(accumulatedCost) + cost) {
          accumulatedCost += cost;
          newValue[r] = v;
          newLevel = level;
          accepted = true;
        }
      }
    } else {
      const tl_int32 v = newValue[r] - 1;
      if (v >= startValue[r]) {
        // The lower bound of startLevel + 1 stops a refund for a level that was not bought here.
        // After a free point at level 20, t is 21 and the stats are not worth that much, so the
        // refund is 0; testing level 20 itself could have paid souls back.
        const tl_int32 t = std::max(newLevel, startLevel + 1);
        // The sum must be taken before newValue is lowered. It is then the same sum the raise was
        // priced with, so the refund equals the cost that was paid.
        const tl_int32 refund = CostOfLevel(t, SumOfNew());
        accumulatedCost -= refund;
        if (refund != 0) --newLevel;
        newValue[r] = v;
        accepted = true;
      }
    }
  } else if (Mode() == 1) {
    if (up) {
      const tl_int32 v = newValue[r] + 1;
      // Raising only takes back points traded in this session, each for the 4 humanity it gave,
      // and ends at the starting value.
      if (v <= startValue[r]) {
        newValue[r] = v;
        newHeroic -= kHeroicStep;
        accepted = true;
      }
    } else {
      const tl_int32 v = newValue[r] - 1;
      // A point can go only while the stat stays at 10 or more. With 10 humanity, lowering a stat
      // from 14 to 13 gives 14 humanity.
      if (v >= kHeroicFloor && newHeroic < kHeroicRefusedFrom) {
        newValue[r] = v;
        newHeroic += kHeroicStep;
        accepted = true;
      }
    }
  } else {
    return false;
  }
  Sound(accepted ? 0 : 200);
  return accepted;
}

// Repeats the tests of ChangeValue without changing anything. The two must be kept in step, or an
// arrow would light up for a change that is then refused.
void ZarnMenuDlgSoulStatusList::GetArrowStates(bool& lowerAllowed, bool& raiseAllowed) const {
  lowerAllowed = raiseAllowed = false;
  const tl_int32 r = Row();
  if (r < 0 || r >= kRows - 1 || State(soulstatus::kStepState) == 0) return;
  if (Mode() == 0) {
    raiseAllowed = newValue[r] + 1 <= kStatMax &&
                   static_cast<tl_int64>(soul) >=
                       static_cast<tl_int64>(accumulatedCost) + CostOfLevel(newLevel + 1, SumOfNew() + 1);
    lowerAllowed = newValue[r] - 1 >= startValue[r];
  } else if (Mode() == 1) {
    raiseAllowed = newValue[r] + 1 <= startValue[r];
    lowerAllowed = newValue[r] - 1 >= kHeroicFloor && newHeroic < kHeroicRefusedFrom;
  }
}

// Commits the pending values. The stats go in first because the base maxima below are computed
// from them; then come humanity, the souls left and the level.
void ZarnMenuDlgSoulStatusList::ApplyToPlayer() {
  PlayerGameData* player = Player();
  if (player) {
    PlayerParam& p = player->param;
    for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) soulstatus::WriteStat(*player, r, newValue[r]);
    p.humanity = newHeroic;
    p.InitialHeroPoint = newHeroic;
    // Subtracted in 64 bits and clamped, so the stored souls stay between 0 and the limit whatever
    // is owed.
    const tl_int64 left = static_cast<tl_int64>(soul) - accumulatedCost;
    p.Soul = static_cast<tl_int32>(std::clamp<tl_int64>(left, 0, soulstatus::kSoulLimit));
    p.SoulLv = newLevel;
    SoulStatusLinks& chr = GetSoulStatusLinks();
    // The maxima are recomputed only when there is a live character. Each base maximum is set
    // ahead of its RefreshOne call, which asks the character for the resulting maximum.
    if (chr.HasPlayerChr()) {
      p.BaseMaxHp = static_cast<tl_int32>(CalcCorrectGraph::Evaluate(100, static_cast<tl_float32>(p.vitality)));
      RefreshOne(chr, 0, p.Hp, p.MaxHp);
      p.BaseMaxMp = static_cast<tl_int32>(CalcCorrectGraph::Evaluate(101, static_cast<tl_float32>(p.willpower)));
      RefreshOne(chr, 1, p.Mp, p.MaxMp);
      p.BaseMaxSp = CalcStatCurveInt(p.endurance);
      RefreshOne(chr, 2, p.Sp, p.MaxSp);
      chr.RequestParamRefresh();
      chr.RefreshParams();
    }
  }
  accumulatedCost = 0;
  // The values just written become the new starting ones, so HasPendingChange turns false and a
  // second commit has nothing more to charge. Item discovery and the slot count are brought up to
  // date as well.
  Reload();
  SetState(soulstatus::kCommittedState, 1);
}

// Runs each visible frame on the pending values, so a change shows in the same pass as its colour.
void ZarnMenuDlgSoulStatusList::FillLevelUpTags() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!Player() || !tags) return;
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) {
    tags->SetTagInt(ChangeColour(newValue[r], startValue[r]), kValueTags[r], newValue[r]);
  }
  tags->SetTagInt(ChangeColour(newHeroic, startHeroic), kValueTags[soulstatus::kStatRows], newHeroic);
  tags->SetTagInt(ChangeColour(newLevel, startLevel), kLevelTag, newLevel);
  tags->SetTagValue(kAfterSoulsTag, soul - accumulatedCost);
  bool allCapped = true;
  // Once every stat is at 99 there is no next point to price, and dashes replace the cost.
  for (tl_int32 v : newValue) allCapped = allCapped && v >= kStatMax;
  MenuMsgTagMan* cache = MenuMsgTagMan::GetInstance();
  if (allCapped) {
    // The cached value and colour forgotten: the next number is written again.
    if (cache) cache->SetTagFloat(kCostSoulsTag, std::numeric_limits<tl_float32>::quiet_NaN(), -1);
    tags->SetTagText(kCostSoulsTag, u"---");
  } else {
    // The same rule as CostOfLevel for one more point: a free point shows 0. The colour marks a
    // price that the remaining souls cannot meet; with 1000 held, 700 owed and a price of 400, the
    // 300 left gives the lowered colour.
    const tl_int32 next = CalcSoulLevel(classId, SumOfNew() + 1) < newLevel + 1 ? 0 : CalcSoulCostForLevel(newLevel + 1);
    const tl_int32 colour = static_cast<tl_int64>(soul) - accumulatedCost < next ? kLoweredColour : -1;
    if (cache) {
      // The two tag managers take their arguments in different orders: tag, value, colour here,
      // but colour, tag, value in the call on tags below.
      cache->SetTagInt(kCostSoulsTag, next, colour);
    } else {
      tags->SetTagInt(colour, kCostSoulsTag, next);
    }
  }
  if (cache) {
    cache->SetTagInt(kItemOccurTag, itemDiscovery, -1);
    cache->SetTagInt(kSlotCountTag, magicSlotCount, -1);
  }
}

// Hands the pending values to the page dialog. All values go out before 8130 and 8131, so the page
// already has the full set when those arrive. Advance is true only for the player's page button,
// while Update calls this with false every visible frame.
void ZarnMenuDlgSoulStatusList::SendValuesToPage(bool advance) {
  EzMenu::EzMenuDialog* page = FindNamed(this, kPageDialog);
  if (!page) return;
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) page->SetProperty(8132 + r, VaRerez::VaRerezValue(newValue[r]));
  page->SetProperty(8141, VaRerez::VaRerezValue(newHeroic));
  if (advance) page->SetProperty(8130, VaRerez::VaRerezValue(-1));
  page->SetProperty(8131, VaRerez::VaRerezValue(-1));
}

void ZarnMenuDlgSoulStatusList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  // The value sent along is ignored; the id alone is the command. The frame sends these after a
  // yes, 8024 to commit and 8025 to go back to the starting values.
  if (id == 8024) {
    ApplyToPlayer();
  } else if (id == 8025) {
    Reset();
  }
}

void ZarnMenuDlgSoulStatusList::OnCreated() {
  // Each row's arrow pair gets its nested arrow dialog ("INS_arrow<i>_0") with the two
  // animated arrows.
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    tl_wchar name[32] = {};
    for (tl_int32 i = 0; i <= soulstatus::kStatRows; ++i) {
      TLFormatW(name, 32, u"arrow%d_0", i);
      if (FindDlgObj(name)) AttachArrowPairDialogs(this, name, system);
    }
  }
  // The row counts are set before the cursor and the shared row state go back to 0. The states
  // below may still hold values from an earlier visit, and Reset loads the player's values before
  // the first tags are written.
  SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kRows));
  SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  SetProperty(kItemCountProperty, VaRerez::VaRerezValue(kRows));
  SetState(soulstatus::kCommittedState, 0);
  m_cursorRow = 0;
  m_scrollTop = 0;
  SetState(soulstatus::kRowState, 0);
  SetState(ingame::kMenuStateForceClose, 0);
  Reset();
  AddPointerRegions();
}

void ZarnMenuDlgSoulStatusList::AddPointerRegions() {
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  if (!zarn) return;
  tl_wchar name[32] = {};
  // Key ranges tell OnInput what was hit: kRowKeys plus the row for the cells, with the confirm
  // cell last, and kArrowKeys plus the row for the arrow pairs.
  for (tl_int32 i = 0; i < soulstatus::kStatRows; ++i) {
    TLFormatW(name, 32, u"cursor0_%d", i);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, kRowKeys + i, 0.0f, 0.0f);
  }
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"cursor1_0")) {
    zarn->AddLayoutCheckEntry(o, this, kRowKeys + soulstatus::kStatRows, 0.0f, 0.0f);
  }
  // The arrow pairs repeat while held; the left part lowers, the right part raises.
  LayoutCheckSettings arrows;
  arrows.values[0] = 0.0f;
  arrows.values[1] = 1.0f;
  // OnInput gets these two limits back in info.values and compares the pointer's relative position
  // with them.
  arrows.values[2] = kArrowLowerSplit;
  arrows.values[3] = kArrowRaiseSplit;
  arrows.repeatInterval = 0.05f;
  arrows.repeatDelay = 0.5f;
  arrows.repeatState = 1;
  for (tl_int32 i = 0; i < soulstatus::kStatRows; ++i) {
    TLFormatW(name, 32, u"arrow%d_0", i);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntryFrom(this, kArrowKeys + i, &arrows, o);
  }
  // Registered without an object, this region takes the right clicks that cancel the screen or
  // close the help.
  zarn->AddLayoutCheckEntry(nullptr, this, kWholeKey, 0.0f, 0.0f);
  if (EzMenu::EzMenuDialog* placement = zarn->FindDialog(kPlacementDialog)) {
    const struct {
      const tl_wchar* object;
      tl_int32 key;
    } kPageButtons[] = {{u"C01-05", 4000}, {u"C01-06", 1000}, {u"C01-07", 2000}, {u"C01-08", 3000}};
    // The key bases are the ones OnInput pairs with the help groups 40 to 43, so both tables must
    // change together.
    for (const auto& b : kPageButtons) {
      if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(b.object)) zarn->AddLayoutCheckEntry(o, this, b.key, 0.0f, 0.0f);
    }
  }
}

// Moves the cursor and the shared row together, so that a following ChangeValue or Decide works on
// the row under the pointer. The scroll stays at 0 because all rows are visible at once.
void ZarnMenuDlgSoulStatusList::PutCursorOnRow(tl_int32 row) {
  m_cursorRow = std::min(row, kRows - 1);
  m_scrollTop = 0;
  SetState(soulstatus::kRowState, GetSelectedRow());
}

void ZarnMenuDlgSoulStatusList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  if (State(67) != 0) {
    // The help is up: a right click asks it to close; the pointer over an item of the
    // help's own group picks that item.
    if (event == kRightClick && key == kWholeKey) {
      if (MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance()) help->closeRequest = 1;
    } else if (event == kEntered) {
      const struct {
        tl_int32 base;
        tl_uint8 group;
      } kGroups[] = {{4000, 40}, {1000, 41}, {2000, 42}, {3000, 43}};
      for (const auto& g : kGroups) {
        // The key picks a page by its thousand and counts only if the help shows that page's
        // group: key 1005 needs group 41.
        if (key >= g.base && key <= g.base + 999 && ContentsHelpRequest::Get().group == g.group) {
          SelectContentsHelpLayoutAt(g.group, info.absolute[0], info.absolute[1]);
        }
      }
    }
    return;
  }
  const bool rowKey = key >= kRowKeys && key <= kRowKeys + soulstatus::kStatRows;
  const bool arrowKey = key >= kArrowKeys && key <= kArrowKeys + soulstatus::kStatRows;
  switch (event) {
    case kLeftClick:
      if (!rowKey) return;
      // The cursor is moved first, but Decide looks at the pending changes and not at the row, so
      // a click on a stat row asks for the commit just like the confirm row.
      PutCursorOnRow(key - kRowKeys);
      Decide();
      return;
    case kLeftRepeat:
      if (!arrowKey) return;
      PutCursorOnRow(key - kArrowKeys);
      // A press between the two limits hits neither arrow and changes nothing, though the cursor
      // still moves to the row.
      if (info.relative[0] <= info.values[2]) {
        ChangeValue(false);
      } else if (info.relative[0] >= info.values[3]) {
        ChangeValue(true);
      }
      return;
    case kRightClick:
      // Step 2 must have held in the last two updates as well as now, so a right click just after
      // the step returned to 2, for instance from a question, does not cancel the screen too.
      if (key == kWholeKey && prevStep == 2 && prevStep2 == 2 && State(soulstatus::kStepState) == 2) Cancel();
      return;
    case kEntered: {
      const tl_int32 row = rowKey ? key - kRowKeys : arrowKey && key < kArrowKeys + soulstatus::kStatRows ? key - kArrowKeys : -1;
      if (row < 0) return;
      const tl_int32 before = GetSelectedRow();
      PutCursorOnRow(row);
      // Compared by row, so moving between the cell and the arrows of the same row makes no sound.
      if (GetSelectedRow() != before) OnCursorMoved(false, true);
      return;
    }
    default:
      return;
  }
}

void ZarnMenuDlgSoulStatusList::OnCursorMoved(bool, bool changed) {
  SetState(soulstatus::kRowState, GetSelectedRow());
  if (changed) Sound(0);
}

// Asks for a commit by setting step 3; nothing is written to the player here. Without a pending
// change the request is refused and the step stays.
void ZarnMenuDlgSoulStatusList::Decide() {
  if (State(soulstatus::kStepState) == 0 || (Mode() != 0 && Mode() != 1)) return;
  if (HasPendingChange()) {
    SetState(soulstatus::kStepState, 3);
    Sound(100);
  } else {
    Sound(200);
  }
}

// With pending changes step 6 calls for a question first; without them the screen closes at once.
void ZarnMenuDlgSoulStatusList::Cancel() {
  if (State(soulstatus::kStepState) == 0 || (Mode() != 0 && Mode() != 1)) return;
  if (HasPendingChange()) {
    SetState(soulstatus::kStepState, 6);
    Sound(100);
  } else {
    SetState(soulstatus::kStepState, 0);
    Sound(200);
  }
}

void ZarnMenuDlgSoulStatusList::OnInput() {
  // While the help is up the other buttons are swallowed, so they cannot change values behind it.
  if (State(67) != 0) {
    if (TestInputBit(154)) {
      SetState(soulstatus::kStepState, 0);
      Sound(100);
    }
    return;
  }
  const tl_int32 step = State(soulstatus::kStepState);
  const bool modeKnown = Mode() == 0 || Mode() == 1;
  // One chain, so a frame carries out a single action, and the earlier test wins when several
  // buttons arrive together.
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(145) || TestInputBit(136)) {
    ChangeValue(true);
  } else if (TestInputBit(144) || TestInputBit(137)) {
    ChangeValue(false);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(155)) {
    if (step == 0 || !modeKnown) return;
    // Step 5 asks for a reset and, like the commit, needs something to undo.
    if (HasPendingChange()) {
      SetState(soulstatus::kStepState, 5);
      Sound(100);
    } else {
      Sound(200);
    }
  } else if (TestInputBit(160)) {
    SendValuesToPage(true);
    Sound(0);
  } else if (TestInputBit(154)) {
    SetState(soulstatus::kStepState, 0);
    Sound(100);
  } else if (TestInputBit(156)) {
    const tl_int32 page = State(220);
    // The request number is the mode's base plus the page: page 2 gives 42 when levelling and 62
    // in the humanity mode. A closed screen or a page outside 0 to 3 gives 0.
    const tl_int32 base = Mode() == 1 ? 60 : 40;
    SetPendingMenuRequest(static_cast<tl_uint8>(step == 0 ? 0 : page >= 0 && page <= 3 ? base + page : 0));
  }
}

// Two cursor objects share the work, one for the stat cells and one for the confirm cell. The one
// in use takes over the rectangle of its cell, the other is hidden, and the help hides both.
void ZarnMenuDlgSoulStatusList::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  const bool confirm = Row() >= kRows - 1;
  const bool shown = State(67) == 0;
  EzMenu::EzMenuDlgObj* cursor0 = FindDlgObj(u"cursor0");
  EzMenu::EzMenuDlgObj* cursor1 = FindDlgObj(u"cursor1");
  if (confirm) {
    if (cursor0) cursor0->SetVisible(false);
    if (cursor1) cursor1->SetVisible(shown);
    EzMenu::EzMenuDlgObj* cell = FindDlgObj(u"cursor1_0");
    if (cursor1 && cell) cursor1->SetRect(cell->GetRect());
  } else {
    if (cursor1) cursor1->SetVisible(false);
    if (cursor0) cursor0->SetVisible(shown);
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor0_%d", Row());
    EzMenu::EzMenuDlgObj* cell = FindDlgObj(name);
    if (cursor0 && cell) cursor0->SetRect(cell->GetRect());
  }
}

void ZarnMenuDlgSoulStatusList::RequestSaveIfAllowed() {
  if (!SaveAllowed()) return;
  SetState(ingame::kMenuStateSaveRequested, 1);
  GetMenuManLinks().SaveRequestProfile();
}

void ZarnMenuDlgSoulStatusList::Update(float dt) {
  // The setup runs here on the first update, even for a hidden list, so the values are loaded
  // before anything below uses them.
  if (m_rowCount == 0) OnCreated();
  // The history moves on before the visibility check, so it does not go stale while the list is
  // hidden. The older slot has to be filled first, or both would hold the same step.
  prevStep2 = prevStep;
  prevStep = State(soulstatus::kStepState);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  g_soulStatusOnConfirmRow = Row() >= kRows - 1 ? 1 : 0;
  SendValuesToPage(false);
  FillLevelUpTags();
  PlaceCursor();
  bool lower = false, raise = false;
  GetArrowStates(lower, raise);
  // The arrows of the other rows are switched off every frame, so none stays lit after the cursor
  // has moved on.
  for (tl_int32 i = 0; i < kRows; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"INS_arrow%d_0", i);
    if (EzMenu::EzMenuDialog* arrow = FindNamed(this, name)) {
      const bool here = i == Row();
      arrow->SetProperty(7111, VaRerez::VaRerezValue(here && lower ? 1 : 0));
      arrow->SetProperty(7112, VaRerez::VaRerezValue(here && raise ? 1 : 0));
    }
  }
  const tl_int32 step = State(soulstatus::kStepState);
  if (step != 0 && Mode() == 1) {
    if (PlayerGameData* player = Player()) {
      if (EquipMagicData* magic = player->equipGameData.GetMagicData()) {
        // A stat traded away can leave fewer attunement slots than spells held, so spells are
        // removed from the end until they fit. The break on -1 or on a failed removal keeps the
        // loop from running forever.
        while (!magic->IsWithinCapacity()) {
          const tl_int32 id = magic->LastMagicId();
          if (id == -1 || !magic->RemoveMagic(id)) break;
        }
      }
    }
  }
  // A forced close drops the pending changes without a question, since nothing is committed here.
  // The state is set back to 0 so that it acts once.
  if (step != 0 && State(ingame::kMenuStateForceClose) == 1) {
    SetState(soulstatus::kStepState, 0);
    SetState(ingame::kMenuStateForceClose, 0);
    RequestSaveIfAllowed();
  }
}

// ---- the frame

ZarnMenuDlgSoulStatus::~ZarnMenuDlgSoulStatus() {
  SetState(ingame::kMenuStateKeyGuide, -1);
  SetState(ingame::kMenuStateLineHelp, -1);
  if (SaveAllowed()) {
    SetState(ingame::kMenuStateSaveRequested, 1);
    GetMenuManLinks().SaveRequestProfile();
  }
}

void ZarnMenuDlgSoulStatus::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  if (id == 1016) {
    // Only records the target; UpdateOpenClose starts the animation in the next visible Update.
    if (v == 0) requestedTarget = 1;
    if (v == 1) requestedTarget = 2;
  } else if (id == 1017 && v >= 0 && v <= 2) {
    // Indexed by the question: 0 commits, 1 resets and 2 leaves. The message numbers do not rise
    // in that order, so the tables must not be replaced by adding v to a base.
    static constexpr tl_int32 kLevelUpMessages[3] = {20020, 20022, 20021};
    static constexpr tl_int32 kHeroicMessages[3] = {20120, 20122, 20121};
    GenDlgCtrl& request = GenDlgCtrl::Get();
    if (LevelUpMode == 0) request.SetMessage(kLevelUpMessages[v], 1, 2);
    if (LevelUpMode == 1) request.SetMessage(kHeroicMessages[v], 1, 2);
    SetState(137, 1);
    SetState(84, 1);
    request.RequestDialog(2);
    // Stays set until RunPendingQuestion has dealt with the answer, which may be many frames
    // later.
    pendingQuestion[v] = 1;
  }
}

void ZarnMenuDlgSoulStatus::RunPendingQuestion() {
  MenuMan* menu = ingame::Menu();
  for (tl_int32 q = 0; q < 3; ++q) {
    if (!pendingQuestion[q]) continue;
    // The result is read only after the dialog has gone and an answer is in; until then the
    // question is tried again in each Update.
    if ((menu && menu->IsMenuOrDialogOpen()) || !GeneralDialogAnswered()) continue;
    // Button 1 is the only yes; the other answers leave the player's values and the pending ones
    // as they are.
    const bool yes = GenDlgCtrl::Get().Result_ButtonID == 1;
    EzMenu::EzMenuDialog* list = FindNamed(this, ZarnMenuDlgSoulStatusList::kName);
    if (q == 0) {
      // The list does its work before the step returns to 2, which makes the screen ready for
      // input again.
      if (yes && list) list->SetProperty(8024, VaRerez::VaRerezValue(0));
      SetState(soulstatus::kStepState, 2);
    } else if (q == 1) {
      if (yes && list) list->SetProperty(8025, VaRerez::VaRerezValue(0));
      SetState(soulstatus::kStepState, 2);
    } else {
      // A yes to leaving moves on to step 4 without telling the list to commit or reset; a no goes
      // back to editing.
      SetState(soulstatus::kStepState, yes ? 4 : 2);
    }
    pendingQuestion[q] = 0;
  }
}

void ZarnMenuDlgSoulStatus::UpdateOpenClose() {
  // The step state itself reports the animation's end: 2 once the screen is open and 0 once it is
  // closed.
  soulstatus::RunOpenClose(*this, currentTarget, requestedTarget, soulstatus::kStepState, 2);
}

void ZarnMenuDlgSoulStatus::Update(float dt) {
  if (!IsVisible()) return;
  if (pendingQuestion[0] || pendingQuestion[1] || pendingQuestion[2]) RunPendingQuestion();
  UpdateOpenClose();
  tl_int32 guide = -1;
  // While a commit is being decided in step 3 the guide changes to 20001. The humanity mode goes
  // by the cursor row instead, and an unknown mode leaves the guide untouched.
  if (LevelUpMode == 0) guide = State(soulstatus::kStepState) == 3 ? 20001 : 20000;
  if (LevelUpMode == 1) guide = g_soulStatusOnConfirmRow ? 46001 : 46000;
  if (guide != -1) SetKeyGuideMsgTags(guide);
  MenuMan* menu = ingame::Menu();
  if (menu && menu->IsMenuOrDialogOpen()) {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(398, u"");
  }
  ZarnMenuDialog::Update(dt);
}

}  // namespace NS_ZARN
