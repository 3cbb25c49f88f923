// One parameter line of the upgrade previews: the value before and after an upgrade in
// "text_param_before" and "text_param_after", printed by a display kind (whole, signed,
// one decimal, bonus grade, adjust text), the after value coloured by which way it
// changed. It reads no game data; the previews send its values and ask it to redraw.
// Registered by name as "ZarnMenuDlgCustomParam". Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgCustomParam : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Watches no state (the base's -1).
  ZarnMenuDlgCustomParam() {}
  ~ZarnMenuDlgCustomParam() override {}

  // 2506 the before value, 2507 the after value (integers and floats as floats, else
  // 0.0), 2508 the display kind, 2330 lower is better (value 1), 2509 redraws. Nothing is
  // passed to the base: the watched-state events do nothing here.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Nothing: no animations, no children.
  void Update(float dt) override { (void)dt; }
  // Both texts, when both objects exist.
  void Refresh();
  // A value as the kind prints it.
  static void FormatValue(tl_wchar* out, tl_int32 capacity, tl_float32 value, tl_int32 kind);
  // The after text's colour: with lower-is-better clear 66 when the value fell, 65 when
  // it rose; reversed with it set; -1 for equal values.
  static tl_int32 AfterColour(tl_float32 before, tl_float32 after, bool lowerIsBetter);

  tl_float32 m_before = 0.0f;
  tl_float32 m_after = 0.0f;
  tl_int8 m_kind = 0;
  bool m_lowerIsBetter = false;
  // The colour the last redraw gave the after text (-1 none).
  tl_int32 m_afterColour = -1;
};

}  // namespace NS_ZARN
