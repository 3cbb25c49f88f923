// The game's side of map collision: collision files and GI environment textures through
// the file manager (an HkxFileCap on load queue 1, a TpfFileCap on queue 3, both read in
// their containers), physics systems through the physics manager (a ZarnPhysSysIns over
// the file's first system, owned by the collision part, placed, given its collision
// layer, switched on and off in the physics world and released to the deferred deletes),
// the map-hit sound through the sound system, the export text through the file devices,
// and the map-hit reaction interval from the damage manager.
//
// InstallHitResGameSide makes the side the one the collision code uses (SetHitResSide),
// lets GetFieldInsByHandle find collision parts (kind 0) through the collision manager
// and objects (kind 2) through the object manager, and answers the damage manager's
// object questions (DmgFieldLinks: whether a character's hit may affect the object, its
// row's flag 8), hands attacks on objects to their damage handling and plays the map
// parts' spark reaction; the field installs it once the file manager and the physics manager run.
// Main thread.
#pragma once

#include "Source/Field/WorldHitMan.h"

namespace NS_ZARN {

struct AttackHitInfo;
class FieldInsBase;
class ObjIns;

class HitResGameSide : public HitResSide {
 public:
  // Priority 1 asks for a collision file, 3 for a texture pack; null without a file
  // manager or for another priority.
  void* RequestFile(const tl_wchar* path, tl_int32 priority) override;
  bool IsFileLoaded(void* file) override;
  void ReleaseFile(void* file) override;
  bool IsFileHeld(const tl_wchar* path) override;
  // Null (with a trace) when the capsule has no physics data with a system, or the
  // system cannot be made.
  void* BuildSystem(void* file, void* owner) override;
  void SetSystemTransform(void* system, const tl_float32* position, const tl_float32* rotation) override;
  // Layers of 64 or more go as 0.
  void SetSystemGroup(void* system, tl_int32 group) override;
  // Without a world, the physics manager's.
  void EnableSystem(void* system, void* world, bool enable) override;
  void ReleaseSystem(void* system) override;
  // A detached effect through the attach slots' effect backend (none: nothing), at the
  // position, its z axis along the pitch (angles[0]) and yaw (angles[1]).
  void PlayEffect(tl_int32 effectId, const tl_float32* position, const tl_float32* angles) override;
  void PlaySound(const char* soundName, const tl_float32* position) override;
  bool WriteTextFile(const char* path, const std::string& text) override;
  // Into the field's debug drawer (none: nothing): the edges of every triangle of the
  // bodies in a world, in the edge colour over the fill colour.
  void DrawSystem(void* system, const tl_float32* fill, const tl_float32* edge) override;
};

// The map part's spark and hit-sound reaction to an attack (the damage manager's
// DmgFieldLinks::MapPartSpark): nothing for anything but a collision part, or while the
// attack's contact distance is 0 or more and at most the damage manager's spark distance
// (0.5 without one); otherwise PlayMapHitReaction with the attack's hit-effect kind as A,
// its first further selector as B, its hit kind as K, the contact's two material copies
// as the effect and sound variations, at the contact position facing along the normal,
// and the contact distance becomes 0.
void PlayMapPartSpark(FieldInsBase* part, AttackHitInfo& hit);

// An attack's hit handed to the object's damage handling (the damage manager's
// DmgFieldLinks::ObjOnHit): the damage is the sum of the attack's four powers; the
// category is the hit's special kind; the hit-effect kind, its first further selector
// and the hit kind choose the spark. The object's hit material comes back in the two
// material copies and the contact distance as the object left it. True when the hit
// damaged the object.
bool ObjTakeHit(ObjIns& obj, AttackHitInfo& hit, bool attackerIsNpc);

// Installs the one game side (and the damage manager's reaction interval); Uninstall
// returns to none. Calling either twice is harmless.
void InstallHitResGameSide();
void UninstallHitResGameSide();

}  // namespace NS_ZARN
