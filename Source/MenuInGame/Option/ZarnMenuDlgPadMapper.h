// The pad mapper: a dialog without objects that binds one menu input to one menu state.
// Every frame in which the input is set, the state moves by the step and is kept within
// minimum..maximum, clamped or wrapping round. Configured by property events only: 3006
// the state index, 3010 the input id, 3011 the minimum, 3012 the maximum, 3013 the step,
// 3014 wrap. Registered by name as "ZarnMenuDlgPadMapper".
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN {

class ZarnMenuDlgPadMapper : public EzMenu::EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateIndexProperty = 3006;
  static constexpr tl_int32 kInputProperty = 3010;
  static constexpr tl_int32 kMinimumProperty = 3011;
  static constexpr tl_int32 kMaximumProperty = 3012;
  static constexpr tl_int32 kStepProperty = 3013;
  static constexpr tl_int32 kWrapProperty = 3014;

  ZarnMenuDlgPadMapper() {}

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // The stepped value of a state: past the maximum the minimum with wrap, else the
  // maximum; below the minimum the maximum with wrap, else the minimum.
  static tl_int32 Step(tl_int32 value, tl_int32 step, tl_int32 minimum, tl_int32 maximum, bool wrap);

  tl_int32 minimum = 0;
  tl_int32 maximum = 0;
  tl_int32 step = 0;
  tl_int32 stateIndex = -1;
  tl_uint8 wrap = 0;
  tl_int32 inputId = -1;
};

}  // namespace NS_ZARN
