// The records the character code reads and writes of its physics character (the world
// links' ChrPhysicsState, the update links' ChrPhysicsFrame), kept by the physics
// character itself and filled again from it each time they are handed out: position,
// previous position, angles, velocity and ground contact (the part under the feet is
// asked apart: TakeChrGroundPart, the links' GetGroundPart); the ground byte, floor
// material, floor alpha and heights of the frame record, and the gravity values it holds
// (no-gravity bytes, gravity factor, appearance switch, creation flags), which
// PutChrPhysicsFrame hands back after the character's update wrote them. What the
// character code writes into the frame record's other bytes (filters, the ground-follow and
// push-back bytes) stays until it writes them again.
//
// Main thread only.
#pragma once

#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

class ChrIns;
class ChrPhysicsChara;

struct ChrPhysicsRecords {
  ChrPhysicsState state;
  ChrPhysicsFrame frame;
};

// The character's physics character (its controller's), or null.
ChrPhysicsChara* FindChrPhysicsChara(const ChrIns& chr);
// The records of the character's physics character, filled from it; null without one.
ChrPhysicsState* TakeChrPhysicsState(const ChrIns& chr);
ChrPhysicsFrame* TakeChrPhysicsFrame(const ChrIns& chr);
// The collision part the character's physics character finds under its feet (a sphere
// cast), or null off collision or without a physics character.
void* TakeChrGroundPart(const ChrIns& chr);
// The frame record's gravity values (no-gravity bytes, gravity factor, appearance switch)
// go to the character's physics character; nothing without one or before a Take.
void PutChrPhysicsFrame(const ChrIns& chr);
// The warp of the character's physics character: its position and previous position
// become the point and its own moved flags rise, as the next TakeChrPhysicsState reads
// them. False without a physics character.
bool WarpChrPhysics(const ChrIns& chr, const tl_float32 position[4]);
// Adds to the velocity the physics character's next step takes (its added velocity,
// cleared by the step). False without a physics character.
bool AddChrPhysicsVelocity(const ChrIns& chr, const tl_float32 velocity[4]);

}  // namespace NS_ZARN
