// What the event scripts' place conditions show in the event debug display. The distance
// and simple-talk conditions draw their test point's sphere of the distance, an arrow
// along the target's (turned) front and the fan of their angle; the talk condition the same
// around its target; a region condition its region, highlighted. The field installs the
// drawing over its debug drawer (SetEventConditionDrawHooks); without it nothing is drawn.
//
// The observer's debug pass runs while the event debug menu's display switch is on; the
// talk conditions draw only then (event ids below 16000 only). The display's "all" switch
// draws every distance and simple-talk condition and every region condition's region, not
// only those their debug rows chose. Every condition draws only after its first update.
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ZarnRegion;

struct EventConditionDrawHooks {
  // The sphere of `distance` around `point`, the arrow along `front` and the fan of
  // half-angle `angle` degrees around it with radius `distance` in `segments` segments.
  void (*shape)(const Vec4& point, const Vec4& front, tl_float32 distance, tl_float32 angle, tl_int32 segments,
                const tl_float32 (&colour)[4]);
  // Whether either of the region's own debug-draw switches is on; and its highlighted draw.
  bool (*regionShown)(const ZarnRegion* region);
  void (*drawRegion)(ZarnRegion* region);
};
void SetEventConditionDrawHooks(const EventConditionDrawHooks* hooks);
const EventConditionDrawHooks* GetEventConditionDrawHooks();

struct EventDebugDisplay {
  bool all = false;
};
EventDebugDisplay& GetEventDebugDisplay();

// The shapes' colour and fan segments; talk conditions with event ids from here on draw
// nothing.
constexpr tl_float32 kEventConditionDrawColour[4] = {0.205f, 0.93f, 0.996f, 0.7f};
constexpr tl_int32 kEventConditionFanSegments = 30;
constexpr tl_int32 kFirstUndrawnTalkEventId = 16000;

// Draws the shape through the hooks (nothing without them).
void DrawEventConditionShape(const Vec4& point, const Vec4& front, tl_float32 distance, tl_float32 angle);

}  // namespace NS_ZARN
