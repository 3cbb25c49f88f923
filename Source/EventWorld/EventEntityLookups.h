// The event services' lookups by entity id: characters (10000 the local player, 10001 to
// 14095 the network player of session slot id - 10001, bounded by the player list, other
// ids through the character manager's entity table), objects, and the switch of every map
// collision part an id names. Each answers nothing (null, false) instead of failing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;

namespace NS_ZARN {

class ChrIns;
class HitIns;
class ObjIns;
class WorldRes;

// The world the lookups read (bound by the event hooks; null: none).
void SetEventWorld(const WorldRes* world);
const WorldRes* GetEventWorld();

ChrIns* FindChrInsByEntityId(tl_int32 entityId);
// The other way: the entity id the lookups find the character by (a block character's
// is its map part's id, kept in its block's entity table); -1 for none.
tl_int32 EntityIdOfChr(const ChrIns& chr);
ObjIns* FindObjInsByEntityId(tl_int32 entityId);
// Sets the enabled bit of every map collision part with the id; answers how many.
tl_int32 SetMapHitsEnabled(tl_int32 entityId, bool on);
// A map collision part with the id (the first of the hit manager's handles for it); null
// without the manager or such a part.
HitIns* FindMapHitByEntityId(tl_int32 entityId);
// The map point's position (w 1) and rotation (w 0); false without the point manager or
// such a point. With the id in two loaded blocks the later block's point answers.
bool FindMapPointByEntityId(tl_int32 entityId, Vec4* position, Vec4* rotation);
// The same point as a place to stand: its position and its turn about the up axis (the
// rotation's y); false as above.
bool FindMapPointStanding(tl_int32 entityId, tl_float32 position[3], tl_float32& yaw);
// The first map point with the id of the loaded block of the map id, as a place to stand;
// false without the point manager, that block or such a point in it. The player's signs
// that stand at a map point find it through this lookup (installed into the player
// characters' links).
bool FindBlockMapPointStanding(tl_int32 mapId, tl_int32 entityId, tl_float32 position[3], tl_float32& yaw);
// A start point of the world's first block: the one with the id (a negative id: one
// without an id), else the block's first start point; its position (w 1) and rotation;
// false without a world, a layout or any start point.
bool FindEventStartPoint(tl_int32 entityId, Vec4* position, Vec4* rotation);
// For 10000 and the network players (10001 onward), the player character's name from its
// player data into the message tag row; false for any other id, a missing player or no
// tag manager.
bool SetPlayerNameTag(tl_int32 entityId, tl_int32 tagRow);

}  // namespace NS_ZARN
