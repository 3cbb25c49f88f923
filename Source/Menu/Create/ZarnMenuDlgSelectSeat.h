// The choice list of character creation: up to ten preset choices for one property of
// the new character (menu state 91: 1 gender, 2 archetype, 3 gift, 4 body, 5 face, 6 hair,
// 7 hair and eye colour). The choice under the cursor is applied at once to the local
// player's data so that the preview shows it; decide keeps it (state 266 = the row),
// cancel restores the value the list opened with. Registered by name.
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

namespace charcreate {
// The pad the preview turns by: whether the reset button (bit 19 of the current user's
// button word) is held, and the turn axis. The program installs the reader of the pad
// manager's devices; without one nothing is held and the axis is 0.
struct TurnPadReader {
  bool (*isResetHeld)(tl_int32 user);
  float (*turnAxis)(tl_int32 user);
};
void SetTurnPadReader(const TurnPadReader* reader);
// Menu state 264: 1000 while the reset is held, else trunc(float(axis x 1.5 degrees in
// radians) x 100).
void WriteTurnRequest();
}  // namespace charcreate

class ZarnMenuDlgSelectSeat : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kTargetKey = 99999998;

  ZarnMenuDlgSelectSeat() {}
  ~ZarnMenuDlgSelectSeat() override;

  void Update(float dt) override;
  // The list box's properties, then 1004 the opening.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnInput() override;
  void OnCursorMoved(bool up, bool feedback) override;

  void Open();
  void Decide();
  void Cancel();
  void ApplyIfChanged();
  void ApplyChoice(tl_int32 value, bool refreshOnly);
  void RefreshRows();
  void RefreshTexts();
  void AnimateOpenClose();
  // The row count and current value of a kind for the player (0 for another kind).
  static tl_int32 CountOfKind(tl_int32 kind);
  static tl_int32 CurrentOfKind(tl_int32 kind);

  tl_int32 initialValue = 0;
  tl_int32 appliedValue = 0;
  bool forceApply = false;
  tl_int32 shownPhase = 0;
  tl_int32 phase = 0;
  bool targetsRegistered = false;
  bool pointerCancel = false;
};

}  // namespace NS_ZARN
