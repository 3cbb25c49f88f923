/*
 * Shows what a set of not yet applied stats would do to the player's derived values. Properties
 * fill in the ten previewed stats; a further one refreshes the page and shows it. The refresh
 * reads the derived values, writes the previewed stats into the real player data for a moment,
 * reads again and restores them. The new values then go to message tags, coloured by whether they
 * rose or fell.
 */
#include "Source/Menu/InGame/Status/ZarnMenuDlgSoulStatusSimple.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Game/Rule/AttackRules.h"
#include "Source/Game/Rule/MenuRefSpecialEffect.h"
#include "Source/Game/Rule/SpecialEffect.h"
#include "Source/Game/Rule/StatusRules.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/InGame/InGameMenuClassTable.h"
#include "Source/Menu/InGame/InGameMenuStates.h"
#include "Source/Menu/InGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSoulStatusSimple, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusSimple::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSoulStatusSimple>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSoulStatusSimple::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

constexpr tl_int32 kPreviewShownPageState = 220;
constexpr tl_int32 kPreviewPages = 5;
constexpr tl_int32 kPreviewMaxHpTag = 70, kPreviewMaxMpTag = 71, kPreviewMaxStaminaTag = 72, kPreviewItemOccurTag = 73, kPreviewMaxWeightTag = 74,
                   kPreviewSlotsTag = 95;

// Colour 66 marks a drop, 65 a rise and -1 no change: 500 to 520 gives 65.
tl_int32 PreviewColour(tl_float32 before, tl_float32 after) { return after < before ? 66 : after > before ? 65 : -1; }

// What the status page compares.
struct Derived {
  tl_int32 maxHp = 0, maxMp = 0, maxStamina = 0, discovery = 0, slots = 0;
  tl_float32 maxWeight = 0.0f;
};

// Without effects each rate counts as 1. maxWeight is read as stored in the player data rather
// than worked out here, so the parameters need refreshing after a stat change before this is
// called.
Derived ReadDerived(PlayerGameData& player, const SpecialEffect* effects) {
  const PlayerParam& p = player.param;
  const tl_float32 rateA = effects ? MenuRefSpecialEffect::ProductOfRateA(effects) : 1.0f;
  const tl_float32 rateB = effects ? MenuRefSpecialEffect::ProductOfRateB(effects) : 1.0f;
  const tl_float32 cycle = effects ? effects->GetCycleScaledRateProduct() : 1.0f;
  Derived d;
  // The curve value is cut to a whole number before the rate is applied and the product is cut
  // again: 500.9 at rate 1.5 gives 750, not 751.
  d.maxHp = static_cast<tl_int32>(
      rateA * static_cast<tl_float32>(static_cast<tl_int32>(CalcCorrectGraph::Evaluate(100, static_cast<tl_float32>(p.vitality)))));
  d.maxMp = static_cast<tl_int32>(
      rateB * static_cast<tl_float32>(static_cast<tl_int32>(CalcCorrectGraph::Evaluate(101, static_cast<tl_float32>(p.willpower)))));
  d.maxStamina = static_cast<tl_int32>(cycle * static_cast<tl_float32>(CalcStatCurveInt(p.endurance)));
  d.maxWeight = player.weightLimits.maxEquipWeight;
  d.discovery = GetItemDiscoveryPercent(effects, static_cast<tl_float32>(p.humanity));
  const EquipMagicData* magic = player.equipGameData.GetMagicData();
  d.slots = magic ? magic->AttunementSlotCapacity(effects) : 0;
  return d;
}

}  // namespace

// All old values are saved before the first write. The object keeps a reference to the player, who
// must outlive it, and does not refresh the parameters itself.
soulstatus::PreviewStatWrite::PreviewStatWrite(PlayerGameData& player, const tl_uint8 (&values)[kPreviewValues])
    : player_(player) {
  PlayerParam& p = player_.param;
  for (tl_int32 r = 0; r < kStatRows; ++r) saved_[r] = ReadStat(player_, r);
  saved_[8] = p.luck;
  saved_[9] = p.humanity;
  for (tl_int32 r = 0; r < kStatRows; ++r) WriteStat(player_, r, values[r]);
  p.luck = values[8];
  p.humanity = p.InitialHeroPoint = values[9];
}

// Refreshing comes after the stats are back, so that the parameters follow the restored stats and
// not the previewed ones.
soulstatus::PreviewStatWrite::~PreviewStatWrite() {
  PlayerParam& p = player_.param;
  for (tl_int32 r = 0; r < kStatRows; ++r) WriteStat(player_, r, saved_[r]);
  p.luck = saved_[8];
  p.humanity = p.InitialHeroPoint = saved_[9];
  GetSoulStatusLinks().RefreshParams();
}

void ZarnMenuDlgSoulStatusSimple::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  const tl_int32 n = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
  if (id == 8130) {
    // The counter runs from 0 to 4; the fifth call brings it and the shown page back to 0.
    if (++pageCounter >= kPreviewPages) pageCounter = shownPage = 0;
  } else if (id == 8131) {
    // The values are worked out only while the counter is 0, so the previewed stats must be sent
    // before this property. At other counts the tags keep their earlier text.
    if (pageCounter == 0) RefreshStatusPage();
    ShowPage();
  } else if (id >= 8132 && id <= 8141) {
    // Ids 8132 to 8141 fill values[0] to values[9]. Only the low byte is kept, so 300 becomes 44,
    // and a value that is not a number counts as 0.
    values[id - 8132] = static_cast<tl_uint8>(n & 0xFF);
  }
}

void ZarnMenuDlgSoulStatusSimple::RefreshStatusPage() {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player || !GetSoulStatusLinks().HasPlayerChr()) return;
  const SpecialEffect* effects = GetMenuHelperLinks().GetMenuEffectSet(*player);
  const Derived before = ReadDerived(*player, effects);
  Derived after;
  {
    // The block sets how long the previewed stats last: they must stay until the second reading is
    // done and are restored at its end, before any tag is written. The object needs its name,
    // since a temporary would restore them at once.
    const soulstatus::PreviewStatWrite written(*player, values);
    GetSoulStatusLinks().RefreshParams();
    after = ReadDerived(*player, effects);
  }
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  auto put = [tags](tl_int32 tag, tl_int32 b, tl_int32 a) {
    tags->SetTagInt(PreviewColour(static_cast<tl_float32>(b), static_cast<tl_float32>(a)), tag, a);
  };
  put(kPreviewMaxHpTag, before.maxHp, after.maxHp);
  put(kPreviewMaxMpTag, before.maxMp, after.maxMp);
  put(kPreviewMaxStaminaTag, before.maxStamina, after.maxStamina);
  tags->SetTagFloat(PreviewColour(before.maxWeight, after.maxWeight), kPreviewMaxWeightTag, after.maxWeight);
  put(kPreviewItemOccurTag, before.discovery, after.discovery);
  put(kPreviewSlotsTag, before.slots, after.slots);
}

// At most one of the four page dialogs is left visible, and missing ones are skipped. The state is
// set even without a menu system.
void ZarnMenuDlgSoulStatusSimple::ShowPage() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    for (tl_int32 n = 0; n < 4; ++n) {
      tl_wchar name[32] = {};
      TLFormatW(name, 32, u"Ins_data_simple_%d", n);
      if (EzMenu::EzMenuDialog* page = system->FindDialog(name)) page->SetVisible(n == shownPage);
    }
  }
  ingame::SetState(kPreviewShownPageState, shownPage);
}

}  // namespace NS_ZARN
