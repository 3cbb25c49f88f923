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

// The character's event flags as the character's debug page names them.
enum class EventChrFlag : tl_int32 {
  kOmissionLock, kForceUpdate, kNoGravity,                      // the first flag byte
  kEnableGetItem, kNoDead, kNoDamage, kInvincible, kForcedDeath,  // the second
  kAlwaysDraw, kDisableCollection, kHpGaugeOff, kResetRequest,  // the third
  kDisable, kIsHide,                                            // the placement record's
  kDisableBackread, kAlwaysBackread, kCompletelyNoMove, kNoNetSync,
  kNoWeakDamageAnim, kNoWeakDamageAnimLight,  // bits 4 and 3 of the damage-animation word
  kCount
};

// What a character answers about its state beyond EventConditionLinks::Chr.
enum class EventChrQuery : tl_int32 {
  kFloorMaterial,   // -1 without
  kOnGround,        // the physics state's on-ground byte
  kFireDead,        // bit 2 of the death-kind word
  kAppearance,      // a player's appearance bit 6 (0 for others)
  kChrType,         // CHR_TYPE
  kTeamType,        // TEAM_TYPE
  kPlacementActive, // 1 when the placement state word is 2 and any parent placement is on
  kManipulatorKind, // the active manipulator's kind (-1 without)
  kCount
};

// The network AI record of a character whose active manipulator is of kind 6: the AI
// requests are mirrored there for the other players.
struct EventNetAiRecord {
  tl_int32 thinkId = -1;
  tl_uint8 targetCleared = 0;
  tl_int32 forcedTarget = -1;
  tl_int32 changedTarget = -1;
  tl_int32 eventTarget = -1;
  tl_uint8 resetThink = 0;
  tl_uint8 interruptDisabled = 0;
  tl_float32 requests[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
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
  // Default: no rule: the action kinds' enable flags of the action controller are not given; nothing changes.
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
  // The character's tendency-driven special effects start over; false without it.
  virtual bool ResetTendencySpEffect(tl_int32 entityId) { return (void)entityId, false; }
  // The parts of the character's network update sent every update (0xFFF: all; 0: the
  // normal updates).
  virtual void SetNetUpdateMask(tl_int32 entityId, tl_int32 mask) { (void)entityId, (void)mask; }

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
  // An effect kept by handle at a place (turned by nothing): its handle, 0 when none was
  // made; and its deletion.
  virtual tl_uint32 CreatePlacedEffect(tl_int32 effectId, const Vec4& position) {
    return (void)effectId, (void)position, 0u;
  }
  virtual void DeletePlacedEffect(tl_uint32 handle) { (void)handle; }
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

  // ---- event flags, queries, placement and resets
  virtual void SetChrFlag(tl_int32 entityId, EventChrFlag flag, bool on) { (void)entityId, (void)flag, (void)on; }
  virtual bool GetChrFlag(tl_int32 entityId, EventChrFlag flag) { return (void)entityId, (void)flag, false; }
  virtual tl_int32 QueryChr(tl_int32 entityId, EventChrQuery query) { return (void)entityId, (void)query, -1; }
  virtual void SetOmissionLevel(tl_int32 entityId, tl_int32 level) { (void)entityId, (void)level; }
  // The lock-on/action-point invalidate mask (bit n: point 220 + n); false without it.
  virtual bool GetActPntMask(tl_int32 entityId, tl_uint8* mask) { return (void)entityId, (void)mask, false; }
  virtual void SetActPntMask(tl_int32 entityId, tl_uint8 mask) { (void)entityId, (void)mask; }
  virtual void SetInitialPlacement(tl_int32 entityId, const Vec4& position, const Vec4& rotation) {
    (void)entityId, (void)position, (void)rotation;
  }
  // Binds the character to the map hit of the id as its attached hit (with its draw
  // groups when asked).
  virtual void AttachToMapHit(tl_int32 entityId, tl_int32 hitId, bool drawGroups) {
    (void)entityId, (void)hitId, (void)drawGroups;
  }
  // The entity id of the map hit the character stands on; -1 without one.
  virtual tl_int32 GetChrStandingHit(tl_int32 entityId) { return (void)entityId, -1; }
  // kind 0: the transform applied then the reset-request bit; 1: the controller's
  // animation reset; 2: the cutscene-reset byte then the animation reset.
  virtual void ResetChr(tl_int32 entityId, tl_int32 kind) { (void)entityId, (void)kind; }
  // Sweeps the attachment slots; false without the character.
  virtual bool SweepChrAttachments(tl_int32 entityId) { return (void)entityId, false; }
  // The special stay-and-damage animation set (five ids).
  virtual void SetSpStayAnims(tl_int32 entityId, const tl_int32 ids[5]) { (void)entityId, (void)ids; }
  // The two foot-IK interpolation values stored in the character's controller.
  // Default: nothing: which two words of the controller take them is not given (the
  // controller's only foot-placement switch is the debug page's blend type), and no step
  // reads them back; the foot placement goes on as it was.
  virtual void SetFootIkTypes(tl_int32 entityId, tl_int32 first, tl_int32 second) {
    (void)entityId, (void)first, (void)second;
  }
  // The local player: its move request's bit 0 cleared, then its transform applied.
  // Default: no rule: the manipulator in this program keeps no move-request word whose bit 0 this would clear; the player stays as it is.
  virtual void StopLocalPlayer() {}
  // A player's ride object (handle -1: none) and its dummy polygon; false for others.
  // Default: no player: without the world's characters there is none to ask.
  virtual bool GetRideObject(tl_int32 entityId, tl_int32* objHandle, tl_int32* dummyPoly) {
    return (void)entityId, (void)objHandle, (void)dummyPoly, false;
  }
  // A player's ride object replaced (handle -1: none).
  // Default: nothing: without the world's characters there is no player to change.
  virtual void SetRideObject(tl_int32 entityId, tl_int32 objHandle, tl_int32 dummyPoly) {
    (void)entityId, (void)objHandle, (void)dummyPoly;
  }

  // ---- the local player's equipment and inventory
  // Whether an item of the category is equipped in its slots (0: the current left and
  // right weapons and the eight weapon slots; 0x10000000 the protectors; 0x20000000 the
  // accessories; 0x40000000 the goods).
  virtual bool IsEquipped(tl_uint32 category, tl_int32 itemId) { return (void)category, (void)itemId, false; }
  virtual tl_int32 GetRightWeaponId() { return -1; }
  // Unequips the inventory entry of the item from whichever slot holds it, then removes
  // one unit; false when it was not held.
  virtual bool RemoveInventoryUnit(tl_uint32 category, tl_int32 itemId) { return (void)category, (void)itemId, false; }
  // The inventory's entries past its event part, in order: a held goods entry's id and
  // count (id -1 for a free entry or another category); false past the last entry.
  virtual bool GetGoodsEntry(tl_int32 index, tl_int32* goodsId, tl_int32* count) {
    return (void)index, (void)goodsId, (void)count, false;
  }
  // The goods row's flags as the supply and travel tests read them (bit 6 the travel
  // item, bit 7 the used-up form of a refillable item, bit 0 the refillable item) and its
  // maximum count; false without the row.
  virtual bool GetGoodsRow(tl_int32 goodsId, tl_uint8* flags, tl_int32* maxCount) {
    return (void)goodsId, (void)flags, (void)maxCount, false;
  }

  // ---- life, death, team and fades
  // Revives: HP through the setter, the dead bits cleared, the item lot re-armed.
  virtual void ReviveChr(tl_int32 entityId, tl_int32 hp) { (void)entityId, (void)hp; }
  // HP 0 through the setter, then (unless a parent placement forbids it) the forced death
  // resolved on the ground.
  virtual void ForceChrDead(tl_int32 entityId) { (void)entityId; }
  // Kills (the move states 8 and 2 first with `setMoveStates`), then the follow-ups.
  virtual void KillChr(tl_int32 entityId, bool setMoveStates, bool drop, bool reward, bool record) {
    (void)entityId, (void)setMoveStates, (void)drop, (void)reward, (void)record;
  }
  // CHR_TYPE := type and the type re-applied (its default team); with `wander` the
  // controller's state bit 0x800 too.
  virtual void SetChrType(tl_int32 entityId, tl_int32 chrType, bool wander) {
    (void)entityId, (void)chrType, (void)wander;
  }
  // The type-changed operation: the character's team follows its CHR_TYPE again.
  virtual void ReapplyChrType(tl_int32 entityId) { (void)entityId; }
  virtual void SetTeamType(tl_int32 entityId, tl_int32 team) { (void)entityId, (void)team; }
  // The controller's target search reset (its two handles -1, its dirty byte set).
  // Default: no rule: the controller in this program keeps no target search (two handles, a dirty byte), and nothing reads one.
  virtual void ResetTargetSearch(tl_int32 entityId) { (void)entityId; }
  // The fade from the start alpha: `in` toward 1, else toward 0 (clearing the draw bit 0x8
  // of the fade byte); and the character's current alpha.
  virtual void StartFade(tl_int32 entityId, bool in, tl_float32 seconds, tl_float32 startAlpha) {
    (void)entityId, (void)in, (void)seconds, (void)startAlpha;
  }
  virtual tl_float32 GetChrAlpha(tl_int32 entityId) { return (void)entityId, 1.0f; }
  // Disable: the controller's bit 0x40 follows, the collision filter recomputed, and on
  // disabling the attachment slots swept and the attached objects cleared.
  virtual void ApplyDisable(tl_int32 entityId, bool on) { (void)entityId, (void)on; }

  // ---- the AI think: none until the AI's event requests land
  virtual bool HasAiThink(tl_int32 entityId) { return (void)entityId, false; }
  virtual bool ChangeAiThink(tl_int32 entityId, tl_int32 thinkId) { return (void)entityId, (void)thinkId, false; }
  // kind 0: forced (the search reset first), 1: offered, 2: the event target; a handle
  // of -1 clears the forced target.
  virtual bool SetAiTarget(tl_int32 entityId, tl_int32 kind, tl_int32 handle) {
    return (void)entityId, (void)kind, (void)handle, false;
  }
  virtual bool ClearAiTargets(tl_int32 entityId) { return (void)entityId, false; }
  virtual tl_int32 GetAiTargetId(tl_int32 entityId) { return (void)entityId, -1; }
  virtual bool SetAiMovePoint(tl_int32 entityId, const Vec4& point, tl_float32 radius) {
    return (void)entityId, (void)point, (void)radius, false;
  }
  virtual bool AddAiEventGoal(tl_int32 entityId, tl_int32 goalId, const tl_float32 values[9]) {
    return (void)entityId, (void)goalId, (void)values, false;
  }
  virtual bool IsAiEventGoal(tl_int32 entityId) { return (void)entityId, false; }
  virtual tl_int32 GetAiEventGoalState(tl_int32 entityId) { return (void)entityId, -1; }
  virtual void SetAiInterruptDisabled(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  virtual void SetAiEventRequest(tl_int32 entityId, tl_int32 index, tl_float32 value) {
    (void)entityId, (void)index, (void)value;
  }
  virtual tl_float32 GetAiEventRequest(tl_int32 entityId, tl_int32 index) { return (void)entityId, (void)index, -1.0f; }
  virtual void ResetAiThink(tl_int32 entityId) { (void)entityId; }
  virtual bool SetAiInsideBattleArea(tl_int32 entityId, bool on) { return (void)entityId, (void)on, false; }
  virtual void SetAiMovePointType(tl_int32 entityId, tl_int32 type) { (void)entityId, (void)type; }
  virtual void AddAiRoutePoint(tl_int32 entityId, tl_int32 regionId) { (void)entityId, (void)regionId; }
  virtual void ClearAiRoute(tl_int32 entityId) { (void)entityId; }
  // The network AI record (only a kind-6 manipulator's character has one).
  virtual bool GetNetAiRecord(tl_int32 entityId, EventNetAiRecord* out) { return (void)entityId, (void)out, false; }
  virtual void PutNetAiRecord(tl_int32 entityId, const EventNetAiRecord& record) { (void)entityId, (void)record; }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventActorLinks& Get();
  static void Set(EventActorLinks* links);
};

}  // namespace NS_ZARN
