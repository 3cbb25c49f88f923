/*
 * Moves one menu state by a fixed step in each frame the bound input bit is set. SetProperty only
 * stores the binding; Update checks it, reads the state, passes it through Step and writes the
 * result back, so nothing moves until both the state index and the input id have been given.
 */
#include "Source/MenuInGame/Option/ZarnMenuDlgPadMapper.h"

#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgPadMapper, EzMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgPadMapper::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgPadMapper>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgPadMapper::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

tl_int32 ZarnMenuDlgPadMapper::Step(tl_int32 value, tl_int32 step, tl_int32 minimum, tl_int32 maximum, bool wrap) {
  // In 64 bits: a step near the integer's ends must not overflow.
  const long long v = static_cast<long long>(value) + step;
  // Wrapping lands on the opposite end and drops the remainder: 9 stepped by 3 in 0..10 gives 0,
  // not 1.
  if (v > maximum) return wrap ? minimum : maximum;
  if (v < minimum) return wrap ? maximum : minimum;
  return static_cast<tl_int32>(v);
}

void ZarnMenuDlgPadMapper::Update(float dt) {
  EzMenuDialog::Update(dt);
  if (stateIndex == -1 || inputId == -1) return;
  if (stateIndex < 0 || stateIndex >= 500) return;
  // A range upside down steps nothing (it would throw the state from end to end).
  if (minimum > maximum) return;
  if (!TestInputBit(inputId)) return;
  // A state already outside the range is brought to an end by the first step: 50 stepped by -1 in
  // 0..10 without wrap gives 10.
  ingame::SetState(stateIndex, Step(ingame::State(stateIndex), step, minimum, maximum, wrap != 0));
}

void ZarnMenuDlgPadMapper::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case kStateIndexProperty:
      stateIndex = v;
      break;
    case kInputProperty:
      inputId = v;
      break;
    case kMinimumProperty:
      minimum = v;
      break;
    case kMaximumProperty:
      maximum = v;
      break;
    case kStepProperty:
      step = v;
      break;
    case kWrapProperty:
      wrap = v != 0 ? 1 : 0;
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
