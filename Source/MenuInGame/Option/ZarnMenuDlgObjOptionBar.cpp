/*
 * Turns a volume row's value into the fill of the base gauge: other properties pass straight to
 * the gauge, while the value is clamped, stored and handed on as property 2000, a fraction of one.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgObjOptionBar.h"

#include <cmath>

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kOptionObjectClassTable, ZarnMenuDlgObjOptionBar, ZarnMenuDlgObjGauge);

::TLRF::TLRuntimeClass* ZarnMenuDlgObjOptionBar::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjOptionBar>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjOptionBar::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void ZarnMenuDlgObjOptionBar::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  if (id != kValueProperty) {
    ZarnMenuDlgObjGauge::SetProperty(id, value);
    return;
  }
  long long v = 0;
  if (value.IsInt()) {
    v = value.GetInt();
  } else if (value.IsFloat() && std::isfinite(value.GetFloat())) {
    const float f = value.GetFloat();
    // The ends are compared before the cast because converting a real beyond the integer's range
    // is undefined; 7.9 gives 7, and a non-finite real leaves the old value.
    v = f <= 0.0f ? 0 : f >= static_cast<float>(kMaximum) ? kMaximum : static_cast<long long>(f);
  } else {
    return;
  }
  // A value past either end would draw the bar outside its own rectangle.
  m_value = static_cast<tl_int32>(v < 0 ? 0 : v > kMaximum ? kMaximum : v);
  ZarnMenuDlgObjGauge::SetProperty(2000, VaRerez::VaRerezValue(static_cast<float>(m_value) / kMaximum));
}

}  // namespace NS_ZARN
