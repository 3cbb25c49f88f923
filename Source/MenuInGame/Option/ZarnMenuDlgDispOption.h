// The brightness option: one slider (0..10), then OK and restore defaults. The value is
// the option block's brightness, written back every frame so the change shows at once.
// Menu state 59 (1 opened, 2 active, 3 left, 5 the defaults row decided, 0 closed), the
// opening context DispOptionCallType (1 in game). Registered by name as
// "ZarnMenuDlgDispOption".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgDispOption : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 { kSliderRow = 0, kOkRow = 1, kDefaultsRow = 2 };

  ZarnMenuDlgDispOption();
  ~ZarnMenuDlgDispOption() override;

  void Update(float dt) override;
  // The base's, then 1004 set-up, 1005 tear-down, 1016 open (0) or close (1), 1017 the
  // defaults question (1) or the discard question (0).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void Setup();
  void HandleInput();
  void UpdatePresentation();
  void UpdateWaits();
  void UpdateObjects();
  void UpdateKeyGuide();
  void StepValue(bool right);
  bool InGame() const;

  // The slider: value, minimum, maximum, initial, default, spare.
  tl_int32 value = 0;
  tl_int32 minimum = 0;
  tl_int32 maximum = 0;
  tl_int32 initialValue = 0;
  tl_int32 defaultValue = 0;
  tl_int32 spare = 0;
  tl_int32 cursor = 0;
  tl_uint8 leftByTab = 0;
  tl_uint8 defaultsWait = 0;
  tl_uint8 discardWait = 0;
  tl_int32 presentationNow = 0;
  tl_int32 presentationRequested = 0;
  tl_int32 stateNow = 0;
  tl_int32 stateBefore = 0;
  tl_uint8 categoryRightClicked = 0;
  tl_uint8 categoryLeftClicked = 0;
  // Set by the set-up: before it the slider holds nothing the option block should take.
  tl_uint8 setUp = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
