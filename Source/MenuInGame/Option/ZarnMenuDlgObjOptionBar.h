// The bar of one volume row of the sound options: a gauge filled from the left by the
// row's value out of ten. Property 7102 gives the value (an integer, or a real taken
// whole), kept within 0..10; the fill is the value over ten. Registered by name as
// "ZarnMenuDlgObjOptionBar" for the sound options to put in place of their "bar%d_0"
// objects.
#pragma once

#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"

namespace NS_ZARN {

// The option module's dialog objects made by name (the dialogs are rows of the in-game
// menu class table).
inline constexpr MenuClassRow kOptionObjectClassTable[] = {
    {"ZarnMenuDlgObjOptionBar", "ZarnMenuDlgObjGauge", MenuClassKind::kDialogObject, true, 4},
};

class ZarnMenuDlgObjOptionBar : public ZarnMenuDlgObjGauge {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kValueProperty = 7102;
  static constexpr tl_int32 kMaximum = 10;

  ZarnMenuDlgObjOptionBar() {}
  ~ZarnMenuDlgObjOptionBar() override {}

  // 7102 the value (an integer, or a real taken whole; anything else changes nothing),
  // kept within 0..10 and shown as the fill; the gauge's own properties as the gauge.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // The value shown; -1 until one is given.
  tl_int32 m_value = -1;
};

}  // namespace NS_ZARN
