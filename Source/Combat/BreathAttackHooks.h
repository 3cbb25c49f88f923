// What linking the combat family gives the dragon's breath slot (BreathAttackHooks.cpp):
// the damage manager's attacks, and the fire points of the map object breathed on, read
// from its model's dummy polygons through the object links.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ObjLinks;
struct ChrDmyPoly;

// The world matrices of an object model's dummy polygons with reference ids lo..hi, id by
// id in ascending order (the model keeps its dummy polygons sorted by reference id, so
// this is the model's order), each with its reference id: the number there are (up to 64
// of one id); at most `max` are written. 0 without a model or for an empty range.
tl_int32 CollectModelDmyPolys(ObjLinks& links, void* model, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max);

}  // namespace NS_ZARN
