// What the program's HUD links draw and take, told to one listener (the harness's report
// sets it; none by default): each dot of the damage ring the screen drawer draws (its
// radius), and each hit the ring takes (its direction on the ground plane).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

void SetDamageRingListener(void (*dot)(tl_float32 radius), void (*hit)(tl_float32 x, tl_float32 z));

}  // namespace NS_ZARN
