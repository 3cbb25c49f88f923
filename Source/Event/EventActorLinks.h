// What the event scripts' character and object methods change in the world: event
// animations, the event-action record and the action controller's command words, HP and
// the player's game-data HP, the controller's switches, the display and hit masks, warps,
// rotations and special effects. Characters and objects are named by entity id (10000
// the local player) and looked up afresh at every call; what the methods read of them
// (existence, HP, positions, facing, rotation angles) comes from EventConditionLinks.
// The base answers as if the world were absent: nothing found, nothing changed. The
// world side installs its own when it is linked; tests install fakes. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// A character's event-action record as the event methods read and write it: the running
// action's mode (0: none), its count and limit, the camera-reset request, the hover-move
// target (a position and two values), the loop-check word (-1: idle) and the push
// velocity toward a point.
struct EventActionRecord {
  tl_int32 mode = 0;
  tl_int32 count = 0;
  tl_int32 limit = 0;
  tl_uint8 cameraReset = 0;
  tl_float32 hoverPosition[4] = {};
  tl_float32 hoverValues[2] = {-0.1f, 0.0f};
  tl_int32 loopCheck = -1;
  tl_float32 velocity[4] = {};
};

class EventActorLinks {
 public:
  virtual ~EventActorLinks() {}

  // ---- event animations
  // Plays the animation as the character's event animation (once, or looping), with the
  // stay-cancel bit set or cleared first; false without the character.
  virtual bool PlayChrEventAnim(tl_int32 entityId, tl_int32 animId, bool loop, bool stayCancel) {
    return (void)entityId, (void)animId, (void)loop, (void)stayCancel, false;
  }
  virtual void StopChrEventAnim(tl_int32 entityId) { (void)entityId; }
  // Starts the object's animation (from its start); with `toEnd` at its length less 1/60 s.
  virtual void PlayObjAnim(tl_int32 entityId, tl_int32 animId, bool toEnd) {
    (void)entityId, (void)animId, (void)toEnd;
  }

  // ---- the action controller and the event-action record
  // The logic bit; a player's manipulator's four movement words cleared.
  virtual void SetChrLogic(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  virtual void EnableChrAction(tl_int32 entityId, tl_int32 kind, bool flag) { (void)entityId, (void)kind, (void)flag; }
  virtual bool GetEventAction(tl_int32 entityId, EventActionRecord* out) { return (void)entityId, (void)out, false; }
  virtual bool PutEventAction(tl_int32 entityId, const EventActionRecord& record) {
    return (void)entityId, (void)record, false;
  }
  // Event command word 0..3 that the character's VaRerez machines read.
  virtual bool SetEventCommandWord(tl_int32 entityId, tl_int32 index, tl_int32 command) {
    return (void)entityId, (void)index, (void)command, false;
  }
  virtual void SetMoveDisable(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  // Both VaRerez machines neutral and no move request.
  virtual bool IsChrActionIdle(tl_int32 entityId) { return (void)entityId, false; }

  // ---- HP
  // Through the character's HP setter (its clamping and no-death rules) / its maximum.
  virtual void SetChrHp(tl_int32 entityId, tl_int32 hp) { (void)entityId, (void)hp; }
  virtual void SetChrMaxHp(tl_int32 entityId, tl_int32 maxHp) { (void)entityId, (void)maxHp; }
  // A player character's own game-data HP and maximum; false for any other character.
  virtual bool GetPlayerDataHp(tl_int32 entityId, tl_int32* hp, tl_int32* maxHp) {
    return (void)entityId, (void)hp, (void)maxHp, false;
  }
  virtual void SetPlayerDataHp(tl_int32 entityId, tl_int32 hp, tl_int32 maxHp) {
    (void)entityId, (void)hp, (void)maxHp;
  }

  // ---- switches and masks
  // Sets or clears bits of the controller's hit-flag word (0x10 map collision off, 0x80
  // hits ignored, 0x400 boss-unit junior hits).
  virtual void SetHitFlagBits(tl_int32 entityId, tl_uint16 bits, bool on) { (void)entityId, (void)bits, (void)on; }
  // The model's display mask words (first: bits 32-63, second: bits 0-31); writing also
  // raises bit 0x2 of the character's event flag byte.
  virtual bool GetDispMask(tl_int32 entityId, tl_uint32 words[2]) { return (void)entityId, (void)words, false; }
  virtual void SetDispMask(tl_int32 entityId, const tl_uint32 words[2]) { (void)entityId, (void)words; }
  // The hit mask, which is also the ragdoll's bone-group mask (a positive mask turns its
  // partial drive on, any other off); false without the character or its controller.
  virtual bool GetHitMask(tl_int32 entityId, tl_int32* mask) { return (void)entityId, (void)mask, false; }
  virtual void SetHitMask(tl_int32 entityId, tl_int32 mask) { (void)entityId, (void)mask; }

  // ---- placement
  // Warps the character to the position (current and previous physics position, warp
  // flags raised); with `restart` its restart operation runs, else its transform is applied.
  virtual void WarpChr(tl_int32 entityId, const Vec4& position, bool restart) {
    (void)entityId, (void)position, (void)restart;
  }
  // The world matrix of the character's dummy polygon (three rows of four); false without
  // a model or such a polygon.
  virtual bool GetChrDummyPolyMatrix(tl_int32 entityId, tl_int32 dummyPoly, tl_float32 rows[12]) {
    return (void)entityId, (void)dummyPoly, (void)rows, false;
  }
  // The object's dummy polygon: its position and orientation's yaw; false without it.
  virtual bool GetObjDummyPoly(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, tl_float32* yaw) {
    return (void)entityId, (void)dummyPoly, (void)position, (void)yaw, false;
  }
  // The map point of the id: position (w 1) and rotation; false without one.
  virtual bool GetMapPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) {
    return (void)entityId, (void)position, (void)rotation, false;
  }

  // ---- special effects
  // The SpEffectParam id a behaviour id refers to for the character (BehaviorParam for
  // enemies, BehaviorParam_PC by behaviour kind for players; reference kind 2), else -1.
  virtual tl_int32 ResolveBehaviorSpEffect(tl_int32 entityId, tl_int32 behaviorId) {
    return (void)entityId, (void)behaviorId, -1;
  }
  // Adds the effect to the target with the owner (rates 1.0); with `testRejection` an
  // entry the target's rejection test refuses is removed again. True when added and kept.
  virtual bool AddChrSpEffect(tl_int32 targetId, tl_int32 effectId, tl_int32 ownerId, bool testRejection) {
    return (void)targetId, (void)effectId, (void)ownerId, (void)testRejection, false;
  }
  // Removes the first active entry with the id; false when none.
  virtual bool EraseChrSpEffect(tl_int32 entityId, tl_int32 effectId) { return (void)entityId, (void)effectId, false; }

  // ---- spells, effects, damage and rumble
  // The handle of the character / object (-1 without it).
  virtual tl_int32 GetChrHandle(tl_int32 entityId) { return (void)entityId, -1; }
  virtual tl_int32 GetObjHandle(tl_int32 entityId) { return (void)entityId, -1; }
  // The position of the character model's dummy polygon; false without a model or polygon.
  virtual bool GetChrDummyPolyPosition(tl_int32 entityId, tl_int32 dummyPoly, Vec4* out) {
    return (void)entityId, (void)dummyPoly, (void)out, false;
  }
  // The caster casts the behaviour (its BehaviorParam id by its behaviour kind) at the
  // position and rotation, with the homing target's handle and the MagicParam id (-1:
  // none); a behaviour referring to magic may refuse.
  virtual void CastBehavior(tl_int32 casterId, tl_int32 behaviorId, const Vec4& position, const Vec4& rotation,
                            tl_int32 targetHandle, tl_int32 magicId) {
    (void)casterId, (void)behaviorId, (void)position, (void)rotation, (void)targetHandle, (void)magicId;
  }
  // An effect spawned at a place (its handle is not kept): at the position and rotation,
  // at a character model's dummy polygon, or at an object's (its dummy polygon while the
  // object is ready, else its own place).
  virtual void SpawnEffect(tl_int32 effectId, const Vec4& position, const Vec4& rotation) {
    (void)effectId, (void)position, (void)rotation;
  }
  virtual void SpawnChrDummyPolyEffect(tl_int32 entityId, tl_int32 dummyPoly, tl_int32 effectId) {
    (void)entityId, (void)dummyPoly, (void)effectId;
  }
  virtual void SpawnObjEffect(tl_int32 entityId, tl_int32 dummyPoly, tl_int32 effectId) {
    (void)entityId, (void)dummyPoly, (void)effectId;
  }
  // An effect on the camera (identity placement): its handle, 0 when none was made; and
  // its deletion.
  virtual tl_uint32 CreateCameraEffect(tl_int32 effectId) { return (void)effectId, 0u; }
  virtual void DeleteCameraEffect(tl_uint32 handle) { (void)handle; }
  // An attack instance of the id for the attacker (time value 0.5) applied at once to the
  // target with the vector; removed again when the target refuses the hit.
  virtual void CreateDamageNoCollision(tl_int32 attackId, tl_int32 attackerId, tl_int32 targetId, const Vec4& vector) {
    (void)attackId, (void)attackerId, (void)targetId, (void)vector;
  }
  // The rumble entry at the position with its full-strength and outer radii.
  virtual void StartRumble(tl_int32 rumbleId, const Vec4& position, tl_float32 inner, tl_float32 outer) {
    (void)rumbleId, (void)position, (void)inner, (void)outer;
  }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventActorLinks& Get();
  static void Set(EventActorLinks* links);
};

}  // namespace NS_ZARN
