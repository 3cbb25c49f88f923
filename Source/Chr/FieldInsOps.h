// What the character controller and its neighbours share about field instances beyond
// the handle lookup: handing a hit record to the instance it hit. The neighbours (the character's hit slot and ragdoll,
// the damage manager, the object and collision-part handlers) are reached through
// FieldOpsLinks.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
// The texture paths of map-part and object models (BuildPartTexturePath) live with their
// residency.
#include "Source/Field/PartTextures.h"

namespace NS_ZARN {

class ChrIns;
class FieldInsBase;

// The fields of a hit record the delivery reads.
struct FieldHitView {
  tl_int32 specialCode = 0;  // 64 and above reach neither characters nor objects
  tl_uint8 flagByte = 0;
  tl_int32 partIndex = -1;
  const void* record = nullptr;
};

// The Deliver* routes below have no caller in the running game: the damage manager's
// dispatch (Source/Combat/DmgHitDispatch.cpp) hands every hit to its target itself, with
// the same no-hit, switch and special-code tests through its own links. So each answer
// here is the one of a route nobody takes, and stays the neutral one.
class FieldOpsLinks {
 public:
  virtual ~FieldOpsLinks() {}
  // The character side of a hit.
  // Default: false: no caller (see above); the dispatch asks the character's No Hit bit.
  virtual bool ChrNoHit(ChrIns* chr) { return (void)chr, false; }
  // Default: false: no caller (see above); the dispatch asks the all-no-hit switch.
  virtual bool AllNoHitSwitch() { return false; }
  // Default: false: no caller (see above); nothing is filtered on a route nobody takes.
  virtual bool ChrHitFiltered(ChrIns* chr, bool flagBit0) { return (void)chr, (void)flagBit0, false; }
  // The ragdoll's per-bone flag byte of a part; false without a ragdoll.
  // Default: false: no caller (see above); read as "no ragdoll".
  virtual bool RagdollBoneFlag(ChrIns* chr, tl_int32 part, tl_uint8* out) {
    return (void)chr, (void)part, (void)out, false;
  }
  // Default: nothing: no caller (see above); the dispatch fills the hit slot itself.
  virtual void GiveHitToChrSlot(ChrIns* chr, const FieldHitView& hit) { (void)chr, (void)hit; }
  // Objects and map collision parts.
  // Default: nothing: no caller (see above); the dispatch hands objects their hits.
  virtual void ObjHandleHit(FieldInsBase* obj, const FieldHitView& hit) { (void)obj, (void)hit; }
  // Default: nothing: no caller (see above); the dispatch flags the attack's hit.
  virtual void MarkAttackHit(const FieldHitView& hit) { (void)hit; }
  // Default: nothing: no caller (see above); the dispatch plays the map-hit reaction.
  virtual void PlayMapHitReaction(FieldInsBase* part, const FieldHitView& hit) { (void)part, (void)hit; }
};

FieldOpsLinks& GetFieldOpsLinks();
void SetFieldOpsLinks(FieldOpsLinks* links);

bool DeliverHitToChr(ChrIns* chr, const FieldHitView& hit);
bool DeliverHitToObj(FieldInsBase* obj, const FieldHitView& hit);
bool DeliverHitToMapHit(FieldInsBase* hitPart, const FieldHitView& hit);

}  // namespace NS_ZARN
