// The world character manager's per-frame scheduling: which characters update in full
// this frame, which every 2nd, 5th or 30th frame, and which only in reduced form.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/WorldChrSubMans.h"

namespace NS_ZARN {

class ChrIns;

// The camera's view volume as the scheduling asks it: whether a sphere lies (at least
// partly) inside the frustum.
class ChrViewTest {
 public:
  virtual ~ChrViewTest() {}
  virtual bool ContainsSphere(const tl_float32 centre[4], tl_float32 radius) const = 0;
};

// The throw manager's steps (ThrowMan.cpp): the received packets before the characters;
// the pairs, the start notifications and the debug view after them; the debug view of
// the paused world. Nothing without a throw manager.
void StepThrowsBeforeChrs(tl_float32 dt);
void StepThrowsAfterChrs(tl_float32 dt);
void StepThrowsPaused();

// What the scheduling asks of the characters and the field, and the frame's other
// parties in the order the manager's update calls them. The base answers from the
// characters' own physics bodies and the world's current map, and runs the managers'
// own steps.
class ChrScheduleLinks {
 public:
  virtual ~ChrScheduleLinks() {}
  // The capsule of the character's physics body as the view test sees it (height and
  // radius); false without a body (the sphere is then the position with radius 0).
  virtual bool GetBodySize(const ChrIns& chr, tl_float32& height, tl_float32& radius);
  // The field's current running block index: the block of the world's current map id
  // (-1 none).
  virtual tl_int32 GetRunningBlockIndex();
  // Bit 0 of the controller's physics flag byte (the character asks for a full update).
  // Default: false: no rule lays out that byte of the controller, and nothing reads the
  // manager byte it feeds (needsFullUpdate), so no character asks.
  virtual bool WantsFullUpdate(const ChrIns& chr) { return (void)chr, false; }

  // ---- the frame's other parties, in the order the manager's update calls them
  virtual void UpdateThrows(tl_float32 dt);
  // The network synchronisation's parts; the bases run the manager's own
  // (WorldChrSync.cpp).
  virtual void ApplyNetDamage();
  virtual void GatherNetSync();
  virtual void StepNetSync(tl_int32 runningBlock, tl_float32 dt);
  virtual void UpdateThrowsLate(tl_float32 dt);
  virtual void SyncNetIds();
  // The base steps the installed action-point and lock-on managers (WorldChrSubMans.h).
  virtual void UpdateActionPoints();
  virtual void UpdateLockOn(tl_float32 dt, const ChrViewTest* view);
  virtual void ApplyNetEffects();
  virtual void UpdateThrowsPaused(tl_float32 dt);
};

// The players the scheduling found asking to be removed this frame.
struct ChrRemovalList {
  static constexpr tl_int32 kCapacity = 32;
  tl_int32 count = 0;
  ChrIns* chrs[kCapacity] = {};
  void Append(ChrIns* chr) {
    if (count < kCapacity) chrs[count++] = chr;
  }
};
ChrScheduleLinks& GetChrScheduleLinks();
void SetChrScheduleLinks(ChrScheduleLinks* links);

}  // namespace NS_ZARN
