// The fade plate: a dialog whose shapes are drawn in the screen-fade colour (the fade
// manager's final colour), so that a menu layout places the fade among its own layers.
// Registered by name as "ZarnMenuDlgFadePlate".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgFadePlate : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgFadePlate() {}
  ~ZarnMenuDlgFadePlate() override {}

  // The colour becomes the fade manager's final colour (each channel clamped to 0..1 and
  // rounded to a byte); unchanged without a fade manager.
  void AdjustColour(tl_uint32& colour) override;
};

}  // namespace NS_ZARN
