// Values the in-world step's sources share: session states, the guest visit phase and
// the area number of a map id.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {
namespace movemap {

constexpr tl_int32 kSessionTrying = 1;
constexpr tl_int32 kSessionHost = 3;
constexpr tl_int32 kSessionClient = 6;
constexpr tl_int32 kSessionLeaving = 7;
// The visit phase of a player arriving in another player's world.
constexpr tl_int32 kGuestVisitPhase = 3;

// The top byte of a map id AA<<24 | BB<<16 | CC<<8 | DD.
inline tl_int32 AreaNumberOf(tl_int32 mapId) {
  return static_cast<tl_int32>((static_cast<tl_uint32>(mapId) >> 24) & 0xFF);
}

}  // namespace movemap
}  // namespace NS_ZARN
