// Small helpers of the model unit that physics, combat, cameras and menus share.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The collision filter word of ray and shape casts: bits 0-5 layer, 6-7 group, 8-15 a
// value the filter does not read, 24-29 sub-part id, bit 30 own-owner-only. A field out
// of range (layer 64 or more, group 4 or more, value above 255, sub-part 64 or more,
// compared unsigned) contributes 0.
tl_uint32 PackCollisionFilterInfo(tl_uint32 layer, tl_uint32 group, tl_uint32 value8, tl_uint32 subPart,
                                  bool ownOwnerOnly);

}  // namespace NS_ZARN
