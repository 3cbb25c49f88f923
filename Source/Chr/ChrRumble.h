// The characters' two ways of starting a rumble of the rumble manager's bank: at the
// origin for the pad alone (not positional, expiring, in the groups of the kind byte),
// and scaled at a position (positional with the near and far radii a and b, expiring, in
// group 1). Nothing happens without a rumble manager; an id its bank does not hold starts
// nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// Whether a rumble started.
bool StartRumbleAtOrigin(tl_int32 rumbleId, tl_uint8 kind);
bool StartRumbleScaled(tl_int32 rumbleId, const tl_float32 position[4], tl_float32 a, tl_float32 b);

}  // namespace NS_ZARN
