// The bullets' gates to neighbours that are not built yet: stage and hit effects, the
// rigid-offset effect slots of characters and objects, AI stimuli, the Wait stage's
// targeting, the emitter set-up from a launch record and the target point's position.
// Each base answers as the program does while the neighbour is absent (no effect, no
// target, no emitter); tests install recorders. An installed gate is not owned.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class BulletIns;
class ChrIns;
class FieldInsBase;
struct ActPnt;
struct BulletLaunchRecord;
struct BulletTargetPoint;

class BulletLinks {
 public:
  static constexpr tl_int32 kNoEffect = -1;

  virtual ~BulletLinks() {}

  // ---- effects (handles: -1 none)
  // The stage effect at the bullet's position and orientation, placed by the kind of the
  // shooter (a character's transform, an object's map piece, else plainly).
  virtual tl_int32 SpawnStageEffect(BulletIns& bullet, tl_int32 effectId, FieldInsBase* shooter) {
    (void)bullet, (void)effectId, (void)shooter;
    return kNoEffect;
  }
  virtual bool IsEffectLive(tl_int32 effect) { return (void)effect, false; }
  virtual void DeleteEffect(tl_int32 effect) { (void)effect; }
  // The effect follows the bullet: its world frame (axes in the columns).
  virtual void MoveEffect(tl_int32 effect, const Mtx34& frame) { (void)effect, (void)frame; }
  // A one-shot hit effect at a position.
  virtual void SpawnHitEffect(tl_int32 effectId, const Vec4& position) { (void)effectId, (void)position; }
  // A stuck effect: the world frame at the hit (flight axis as its Z axis) for the body
  // part of the target (-1: none); the target's rigid-offset effect slot keeps it
  // relative to that part (a character's: the frame taken into the character's own frame;
  // an object's: into the object's placement, the part its rigid body). Nothing for a
  // negative effect id or a target of another kind.
  virtual void StickToCharacter(FieldInsBase* target, tl_int32 effectId, const Mtx34& frame, tl_int32 part);
  virtual void StickToObject(FieldInsBase* target, tl_int32 effectId, const Mtx34& frame, tl_int32 part);

  // ---- AI
  // The stimulus of an AI-stimulus special effect (state kinds 38, 39, 176, 177) at the
  // position with the shooter's handle (through the AI's stimulus poster; nothing
  // without one).
  virtual void AddAiStimulus(tl_int32 kind, const Vec4& position, tl_uint32 owner);
  // One update of the bullet's targeting system; true and the point when a target was
  // found. The base: the character of AcquireTargetChr on the character with its site.
  virtual bool AcquireTarget(BulletIns& bullet, tl_float32 dt, BulletTargetPoint* out);
  // The AI targeting system's update for the bullet (told the launch owner as its owner
  // character for the update): the current target's character handle, -1 none. The
  // base: the bullet's targeting system of the installed BulletTargetingHooks (none
  // without them).
  virtual tl_uint32 AcquireTargetChr(BulletIns& bullet, tl_float32 dt);
  // The world position of a target point (the base: BulletTargetPoint::GetWorldPosition).
  virtual void GetTargetWorldPosition(const BulletTargetPoint& point, Vec4* out);
  // The world transform (axes in the columns) of a character or object target; false
  // when the handle finds none. The base: a character's controller matrix (its position
  // alone without a controller); objects are not reachable yet.
  virtual bool GetTargetTransform(tl_uint32 handle, Mtx34* out);
  // The aim offset's dummy polygon: the height of the character's first dummy polygon
  // 220-227 above its position; false without one.
  virtual bool GetAimDmyPolyHeight(ChrIns* chr, tl_float32* height);
  // The character's height value.
  virtual tl_float32 GetChrHeight(ChrIns* chr);
  // The character's lock-on site: its first lockable action point, or null.
  virtual ActPnt* GetChrLockSite(ChrIns* chr);
  // A uniform number in [0, 1) from the game's random generator (0 without one).
  virtual tl_float32 Random();

  // ---- emitters
  // An emitter made from a launch record (the follow-up bullet); its handle or -1. The
  // base: the bullet manager's.
  virtual tl_uint32 CreateEmitterFromRecord(const BulletLaunchRecord& record);
};

BulletLinks& GetBulletLinks();
void SetBulletLinks(BulletLinks* links);
// The AI's sound of a stimulus state kind (kind, position x y z w, source handle).
typedef bool (*AiStimulusPoster)(tl_int32 kind, const tl_float32 position[4], tl_int32 owner);
void SetAiStimulusPoster(AiStimulusPoster poster);

// The AI targeting's side of the bullets (installed by the targeting module): one update
// of the bullet's targeting system (made at its first update) with the current target's
// handle, -1 none; and the system let go when the bullet is destroyed.
struct BulletTargetingHooks {
  tl_uint32 (*acquire)(BulletIns& bullet, tl_float32 dt) = nullptr;
  void (*release)(BulletIns& bullet) = nullptr;
};
void SetBulletTargetingHooks(const BulletTargetingHooks* hooks);
const BulletTargetingHooks* GetBulletTargetingHooks();

}  // namespace NS_ZARN
