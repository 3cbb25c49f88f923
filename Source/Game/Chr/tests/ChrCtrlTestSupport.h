// A controller with empty movement and foot steps, for tests of what the controller
// base itself does.
#pragma once

#include "Source/Game/Chr/ChrCtrl.h"

namespace chrtest {

class PlainCtrl : public NS_ZARN::ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&,
                         const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

}  // namespace chrtest
