// The AI targeting's concealed-forget divisor: one value for the whole game (5.0 at
// start), tuned on the characters' debug page ("ForgetTime Affected SpEffect") and read by
// the targeting system when a target hidden by a special effect is forgotten.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

tl_float32& ConcealedForgetDivisor();

}  // namespace NS_ZARN
