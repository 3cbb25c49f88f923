// What the AI's scripts ask of the event side: the event flags, whether a point lies in
// the map region of an event entity id, the event points, and the event manager's Lua
// calls ("KickLuaCall" raises kind 54). One narrow interface, installed by the field's
// event manager while it exists; the base answers as the program does without one: no
// flag is set or read, no region or point exists and no call runs.
//
// Main thread only (the character pass runs the thinks).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class AiEventLinks {
 public:
  virtual ~AiEventLinks() {}
  virtual void SetEventFlag(tl_uint32 flagId, bool on) { (void)flagId, (void)on; }
  virtual bool GetEventFlag(tl_uint32 flagId) { return (void)flagId, false; }
  // False when no region has the entity id, else the region shape's inside test.
  virtual bool IsPointInEventRegion(tl_int32 entityId, const Vec4& point) { return (void)entityId, (void)point, false; }
  // The event point of the id (position with w 1, orientation angles); false when absent.
  virtual bool FindEventPoint(tl_int32 id, Vec4* position, Vec4* angles) {
    return (void)id, (void)position, (void)angles, false;
  }
  // The event manager's Lua call of the kind with three values.
  virtual void EventLuaCall(tl_int32 kind, tl_int32 a, tl_int32 b, tl_int32 c) { (void)kind, (void)a, (void)b, (void)c; }
};

AiEventLinks& GetAiEventLinks();
// Null restores the base.
void SetAiEventLinks(AiEventLinks* links);

}  // namespace NS_ZARN
