/*
 * Replaces the colour of a dialog's shapes with the final colour of the fade manager, converted
 * from floats to packed bytes.
 */
#include "Source/Menu/System/ZarnMenuDlgFadePlate.h"

#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFadePlate, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgFadePlate::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgFadePlate>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgFadePlate::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {
tl_uint32 Channel(float v) {
  const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  // Clamping first keeps the result in 0..255, so the shifted channels cannot overlap. Adding 0.5
  // rounds: 0.5 becomes 128.
  return static_cast<tl_uint32>(c * 255.0f + 0.5f);
}
}  // namespace

void ZarnMenuDlgFadePlate::AdjustColour(tl_uint32& colour) {
  const FadeMan* fades = FadeMan::GetInstance();
  if (!fades) return;
  const FadeColour& c = fades->GetFinalColour();
  // Alpha goes in the top byte, then red, green and blue.
  colour = Channel(c.a) << 24 | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

}  // namespace NS_ZARN
