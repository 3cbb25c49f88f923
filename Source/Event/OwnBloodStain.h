// The own bloodstain that the local player's death leaves in the game data: where the
// player fell and what it carried. The death of the player character fills it once per
// death; the stain's touch gives the held values back.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// What the dying character gives its stain.
struct OwnBloodStainPlace {
  tl_float32 position[3] = {};
  tl_float32 angles[3] = {};       // the character's rotation angles (the stain's second vector)
  tl_float32 row0[3] = {};         // the first three components of the placement's first row
  tl_float32 row1[3] = {};         // ... of its second row
  tl_int32 mapId = -1;             // the packed map id of the place
  tl_uint8 flag = 0;               // the has-contents byte: 1 for a stain made at a death
  tl_int32 groundHitId = -1;       // the map hit the character stood on, -1 for none
  tl_int32 deathSoul = 0;          // the soul amount the death event carried
};

// The place part of the own stain record: its two vectors, the placement rows (kept when
// `withRows` is false), the map id and the flag, with the present byte set. The one writer
// of these fields, for a death and for the online stain alike. false without the record.
bool PlaceOwnBloodStain(const OwnBloodStainPlace& place, bool withRows);

// Fills the own stain record: the place's vectors (or, without a place, the game
// manager's stored start position and direction), map id and flag, identifier -1, the
// local player's hero points and souls (plus the death's soul amount) moved into it, both
// then 0 in the player data; the ground hit id after the record and the present byte 1.
// false, and nothing written, without the game data or the local player's data.
bool MakeOwnBloodStain(const OwnBloodStainPlace* place);

}  // namespace NS_ZARN
