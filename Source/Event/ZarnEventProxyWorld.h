// The shared steps of the event proxy's world methods: map ids from their four numbers,
// the normalisation of the warp methods and the map-change request.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

namespace worldsteps {

constexpr tl_int32 kLocalPlayer = 10000;

// AA << 24 | BB << 16 | CC << 8 | DD, each number taken as a byte.
tl_int32 MapIdOf(tl_int32 aa, tl_int32 bb, tl_int32 cc, tl_int32 dd);
// A map id of area 3 becomes m03_01_00_00; every other id (-1 too) stays.
tl_int32 NormalisedMapId(tl_int32 mapId);
// The destination and its arrival point into the game manager with its request byte
// raised; then, with the player's game data, the local player's CHR_TYPE kept over the
// change and (unless the stay-in-session byte is set) the session left. False without the
// game manager or the game data.
bool RequestMapChange(tl_int32 mapId, tl_int32 pointId);

}  // namespace worldsteps

}  // namespace NS_ZARN
