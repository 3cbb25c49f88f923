// The event services' lookups by entity id: characters (10000 the local player, 10001 to
// 14095 the network player of session slot id - 10001, bounded by the player list, other
// ids through the character manager's entity table), objects, and the switch of every map
// collision part an id names. Each answers nothing (null, false) instead of failing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class ObjIns;

ChrIns* FindChrInsByEntityId(tl_int32 entityId);
ObjIns* FindObjInsByEntityId(tl_int32 entityId);
// Sets the enabled bit of every map collision part with the id; answers how many.
tl_int32 SetMapHitsEnabled(tl_int32 entityId, bool on);

}  // namespace NS_ZARN
