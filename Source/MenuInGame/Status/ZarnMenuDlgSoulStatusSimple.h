// The level-up screen's preview ("Ins_C01_04"): the page of derived values before and
// after the statistics being edited, and the pages of the four weapon slots. The list
// sends the edited values every frame (8132..8141), 8130 to turn the page and 8131 to
// recompute; the results reach the layout through the level-up message tags, and the
// page dialogs "Ins_data_simple_0".."3" show the page. Registered by name as
// "ZarnMenuDlgSoulStatusSimple".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class PlayerGameData;

namespace soulstatus {
inline constexpr tl_int32 kPreviewValues = 10;
// Writes ten statistics (Vitality, Will, Endur, Strength, Dexter, Durability, Intellect,
// Force, Luck, Heroic into both Heroic fields) into the player's game data for the guard's
// life; the saved ones go back, and the character's parameters are refreshed again, on
// every way out.
class PreviewStatWrite {
 public:
  PreviewStatWrite(PlayerGameData& player, const tl_uint8 (&values)[kPreviewValues]);
  ~PreviewStatWrite();
  PreviewStatWrite(const PreviewStatWrite&) = delete;
  PreviewStatWrite& operator=(const PreviewStatWrite&) = delete;

 private:
  PlayerGameData& player_;
  tl_int32 saved_[kPreviewValues];
};
// The common menu text of a weapon's scaling value: 102151 from 141, 102152 above 100,
// 102153 above 80, 102154 above 50, 102155 above 20, 102156 from 1 to 20, 102150 at 0 or
// below.
tl_int32 ScalingGradeText(tl_int32 correction);
// Four values truncated so that the parts add up to the truncated total: the whole part
// of the summed fractions goes to the first value of its sign (the first at or above 0
// for a positive rest, the first below 0 for a negative one).
void BalanceTruncatedParts(const tl_float32 (&values)[4], tl_int32 (&out)[4]);
// The equipment slot a weapon page shows (page counter 1..4: slots 1, 3, 0, 2); -1 for the
// status page or another counter.
tl_int32 WeaponPageSlot(tl_int32 pageCounter);
}  // namespace soulstatus

class ZarnMenuDlgSoulStatusSimple : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSoulStatusSimple() {}
  // Nothing at all (no base update).
  void Update(float) override {}
  // 8130 the next page, 8131 refresh and show, 8132..8141 the ten values; the base gets
  // none of them.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override { pageCounter = shownPage = 0; }

  // The status page: the maxima of HP, MP and stamina, the maximum equip weight, item
  // discovery and the magic slots before and after, into their level-up tags.
  void RefreshStatusPage();
  // The weapon page of the counter: the shown page from the weapon's kind (2 a catalyst,
  // 3 a bow or crossbow, else 1), its name and caption in that page dialog, the scaling
  // grades and the requirements into their tags. An empty slot changes nothing.
  void RefreshWeaponPage();
  // A weapon's attack: the four base values and the shot range, the four stat bonuses now
  // and with the edited statistics (written for the computation and put back), and a
  // catalyst's spell adjustment, into their tags.
  void PreviewWeaponAttack(PlayerGameData& player, tl_int32 weaponId, tl_int32 durability);
  // "Ins_data_simple_<shown page>" visible, the others not; menu state 220.
  void ShowPage();

  tl_int32 pageCounter = 0;
  tl_int32 shownPage = 0;
  tl_uint8 values[soulstatus::kPreviewValues] = {};
};

}  // namespace NS_ZARN
