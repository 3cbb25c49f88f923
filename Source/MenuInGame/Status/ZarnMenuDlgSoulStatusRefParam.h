// Two small dialogs of the level-up screen. The value line shows one derived value of the
// character (its icon, caption, the value now as the script sends it, and the value with
// one more point in the statistic under the list's cursor, menu state 85). The raise
// pop-up shows one parameter's value before and after a raise with two buttons and sends
// the commit or the discard to the level-up list. Registered by name as
// "ZarnMenuDlgSoulStatusRefParam" and "ZarnMenuDlgSoulStatusUp".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class PlayerGameData;

namespace soulstatus {
inline constexpr tl_int32 kValueRows = 18;
inline constexpr tl_int32 kValueBlockSize = 21;
// Raises the player's statistic of the list's cursor row by one for the guard's life and
// puts it back on every way out. Durability (row 5) and rows outside 0..7 are left alone.
class SelectedStatRaise {
 public:
  SelectedStatRaise(PlayerGameData* player, tl_int32 row);
  ~SelectedStatRaise();
  SelectedStatRaise(const SelectedStatRaise&) = delete;
  SelectedStatRaise& operator=(const SelectedStatRaise&) = delete;

 private:
  PlayerGameData* player_;
  tl_int32 row_;
};
// The selected statistic (0 for Durability and rows outside 0..7).
tl_int32 ReadSelectedStat(const PlayerGameData& player, tl_int32 row);
}  // namespace soulstatus

class ZarnMenuDlgSoulStatusRefParam : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRowProperty = 8026;
  static constexpr tl_int32 kBeforeProperty = 8027;

  ZarnMenuDlgSoulStatusRefParam();
  ~ZarnMenuDlgSoulStatusRefParam() override {}
  // The base's properties, then 8026 the value row, 8027 the value before and a refresh.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The "icon" object becomes an item-select icon.
  void OnOpen() override;

  // The value block and the after value of the row with the selected statistic raised
  // by one; the statistic is back when it returns. Nothing without the player's data.
  void ComputeAfter(tl_int32 row);
  // Row < 0 hides the line; otherwise it computes and shows icon, caption and values.
  void Refresh();

  // The icon and caption ids of a value row (-1 outside 0..17).
  static tl_int32 IconOfRow(tl_int32 row);
  static tl_int32 CaptionOfRow(tl_int32 row);

  tl_int32 valueRow = 0;
  tl_int32 valueBefore = 0;
  tl_int32 valueAfter = 0;
  // 0..3 the attack rating of the weapon in equipment slot 1; 4, 8 and 9 the protectors'
  // physical, magic and fire totals; 10..12 their poison, epidemic and hemorrhage
  // tolerances; the others stay -1.
  tl_int32 valueBlock[soulstatus::kValueBlockSize];

 private:
  void ComputeValueBlock(PlayerGameData& player);
};

class ZarnMenuDlgSoulStatusUp : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSoulStatusUp() {}
  // The talk manager's talking time goes to 0.5 s, so the closing press starts no talk.
  ~ZarnMenuDlgSoulStatusUp() override;
  void Update(float dt) override;
  // The base's properties, then 8020..8023 into the four floats.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // "text_button0" becomes a colour-set object.
  void OnOpen() override;

  // What the pop-up shows: the name, the value before, the buttons enabled, the step kept.
  void SetContents(const tl_wchar* name, tl_int32 before, bool enabled, bool keepStep);

  void RefreshView();
  void HandleInput();

  tl_int32 choice = 0;
  tl_int32 stepCount = 1;
  tl_uint8 enabled = 0;
  const tl_wchar* nameText = nullptr;
  tl_int32 valueBefore = 0;
  tl_int32 clearedWord = 0;
  tl_float32 floats[4] = {};
  tl_uint8 keepStep = 0;
};

}  // namespace NS_ZARN
