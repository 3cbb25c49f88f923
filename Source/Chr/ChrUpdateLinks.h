// What a character's per-frame update needs of neighbours that are not built yet: the
// action controller's frame words, the physics character's frame bytes, the controller's
// reduced and after-physics steps, hit stop, death, the damage manager's attack
// instances, the model's frame update, the state attachments, the throw node, the map
// items, event animations, the use record and the session's group-mask packet (the base sends
// it through the session gate). One
// narrow interface, installed by those neighbours (tests install fakes); the base
// answers as the program does while they are absent.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class ChrIns;

// The action controller's words the frame reads and writes (beyond the action-flag block
// the manager entry points to).
struct ChrActionFrame {
  tl_uint32 regenFlags = 0;        // bit 3: stamina regeneration blocked
  tl_uint8 regenPercent = 100;     // the regeneration percentage
  tl_float32 physicsValue = 1.0f;  // the physics character's gravity factor, every frame
  tl_int32 requests[4] = {-1, -1, -1, -1};
  tl_int32 target = -1;
  tl_uint32 lotWord = 0;           // bit 1: the character's item lots are to be handed over
  tl_uint32 attackFlags = 0;       // bits 0 and 1 go to the live attack instances
  tl_uint32 attackEnded = 0;       // bit 0: an attack slot ended this frame
  tl_int32 deathKind = 0;          // 6: died by falling
  tl_uint8 warpTurn = 0;           // a warp point also turns the character
  tl_uint32 actionKind = 0;        // bit 7 goods use, bit 8 magic use
  tl_uint8 hpChangeWord = 0;       // the action word of the last HP change by special effects
  tl_uint8 word121 = 255;          // the two action-readiness words (255: not ready)
  tl_uint8 word122 = 255;
  tl_uint32 word95 = 0;            // bit 3: the manipulator was told of flag 7
};

// The physics character's bytes and values the frame reads and writes (its position and
// angles are ChrWorldLinks' ChrPhysicsState).
struct ChrPhysicsFrame {
  tl_uint8 grounded = 1;
  tl_uint8 lostContact = 0;
  // The update's gravity values (ChrIns::Update steps 10 to 12), which PutPhysicsFrame
  // hands to the physics character: the no-gravity bytes (suspended, was suspended), the
  // gravity factor (the action controller's per-frame physics value) and the appearance
  // switch (turns about the Y axis only).
  tl_uint8 noGravity[2] = {};
  tl_float32 gravityFactor = 1.0f;
  tl_uint8 appearanceYOnly = 0;
  tl_uint8 stateBits = 0;          // the body's creation flags (bit 2: appearance Y only)
  tl_uint32 floorMaterial = 0;
  tl_float32 floorAlpha = -1.0f;
  tl_float32 height = 0.0f;        // its own height
  tl_float32 pointHeight = 0.0f;   // the height of the point it stands over
  tl_uint8 noDeathZone = 0;
  tl_uint8 warp = 0;
  tl_uint8 positionSet = 0;
  tl_uint8 holdsProxyListener = 0;
  tl_uint8 groundFollow = 1;       // the ground-follow flag (movement kinds 7 and 8 switch it)
  tl_uint8 pushBack = 0;           // the push-back byte (time-act sub-type 62)
};

class ChrUpdateLinks {
 public:
  virtual ~ChrUpdateLinks() {}

  // ---- the controller's neighbours
  virtual ChrActionFrame* GetActionFrame(ChrIns& chr) { return (void)chr, nullptr; }
  virtual ChrPhysicsFrame* GetPhysicsFrame(ChrIns& chr) { return (void)chr, nullptr; }
  // The update's gravity values of the frame record reach the physics character (after
  // steps 10 to 12 of each full update).
  virtual void PutPhysicsFrame(ChrIns& chr) { (void)chr; }
  // The controller's update and post-update (ChrCtrl::Update and PostUpdate).
  virtual void CtrlUpdate(ChrIns& chr, tl_float32 dt);
  virtual void CtrlPostUpdate(ChrIns& chr, tl_float32 dt);
  // The controller's foot and ragdoll step after its action step (ChrCtrl::UpdateRagdoll):
  // the ragdoll's bodies, the character's hit bodies, follow the animated pose.
  virtual void CtrlUpdateRagdoll(ChrIns& chr, tl_float32 dt);
  // The controller's move state reports super dash (ChrCtrl::IsSuperDashing).
  virtual bool IsSuperDashing(const ChrIns& chr);
  // The controller's reduced step (also the manager's light step), its after-physics step,
  // its physics-sync byte and the fixed advance of its active animation.
  virtual void CtrlUpdateReduced(ChrIns& chr, tl_float32 dt, bool keepEffects);
  // Default: nothing: the controller's after-physics step is named only; its update and post-update run.
  virtual void CtrlAfterPhysics(ChrIns& chr, tl_float32 dt) { (void)chr, (void)dt; }
  // Default: false: the controller's physics-sync byte is named only.
  virtual bool CtrlPhysicsSynced(const ChrIns& chr) { return (void)chr, false; }
  // Default: nothing: the controller's fixed animation advance is named only.
  virtual void CtrlAdvanceAnimation(ChrIns& chr, tl_float32 dt) { (void)chr, (void)dt; }
  // The active manipulator's no-gravity query.
  // Default: false: no manipulator rule gives a no-gravity answer.
  virtual bool ManipulatorNoGravity(const ChrIns& chr) { return (void)chr, false; }
  // The physics character's settle test after a forced placement.
  // Default: false: the physics character's settle test is not defined.
  virtual bool SettleTest(ChrIns& chr, tl_uint8 value) { return (void)chr, (void)value, false; }

  // ---- hit stop, death and the ladder
  // The hit-stop step; answers the frame time that remains. The bases run the
  // character's own steps (ChrDeath.cpp).
  virtual tl_float32 UpdateHitStop(ChrIns& chr, tl_float32 dt);
  virtual void ResolvePendingDeath(ChrIns& chr);
  virtual void ResolveDeferredDeath(ChrIns& chr);
  virtual void KillNow(ChrIns& chr);
  virtual void KillByFalling(ChrIns& chr);
  // The bases: the character's own ladder state (ChrLadder::IsOnLadder), and the hit part
  // under it (its floorHit, read through the world links) of kind 0; the part's own
  // exclusion test is not laid out, so no kind-0 part is excluded (ChrWorldServices.cpp).
  virtual bool IsOnLadder(const ChrIns& chr);
  virtual bool FloorPartIsPlain(const ChrIns& chr);
  // The ground under the physics character is a map object's collision (not a map hit
  // part); the character takes that object's floor draw values.
  // Default: false: object collision gives no floor draw values, so an object floor is treated as none.
  virtual bool GroundIsObject(ChrIns& chr) { return (void)chr, false; }
  // Default: nothing: object collision lays out no floor draw values.
  virtual void ApplyGroundObjectFloorParams(ChrIns& chr) { (void)chr; }
  // On a ladder: the material of the map object collision under the character in the
  // block (-1 when it has none); false when the world object manager finds none.
  // Default: false: object collision lays out no ladder material.
  virtual bool GetObjectFloorMaterial(ChrIns& chr, tl_int32 blockIndex, tl_int32& material) {
    return (void)chr, (void)blockIndex, (void)material, false;
  }
  // The HitMtrlParam row's two special-effect ids of a floor material (-1 none; the base
  // reads the row's i32 at 4 and 8, ChrFloorSurface.cpp).
  virtual void GetFloorEffects(tl_int32 material, tl_int32 out[2]);

  // ---- combat
  // The base brings the character's equipment-effect controller in line with the
  // equipment (SpecialEffectEquipCtrl::Sync).
  virtual void SyncEquipEffects(ChrIns& chr);
  // Base: the character's throw node steps (ThrowMan.cpp).
  virtual void StepThrowNode(ChrIns& chr, tl_float32 dt);

  // ---- world, model and events
  // Default: nothing: no rule writes the action controller's item-lot bit that asks for the
  // hand-over, so it is never asked for; a dying character drops its lots itself (DropItemLot).
  virtual void HandOverItemLots(ChrIns& chr) { (void)chr; }
  virtual void UpdateEventAnimations(ChrIns& chr, tl_float32 dt) { (void)chr, (void)dt; }
  // Default: nothing: the proxy listener's contacts are not specified beyond the name.
  virtual void ProcessProxyContacts(ChrIns& chr) { (void)chr; }
  // A warp hit part: the event point of the id; the character turns to its angles (and
  // its physics character's motion is reset) when `turn` is set.
  virtual void WarpToEventPoint(ChrIns& chr, tl_int32 pointId, bool turn) { (void)chr, (void)pointId, (void)turn; }
  // The base answers through the body-model gate (ChrModelLinks.h).
  virtual void UpdateModelFrame(ChrIns& chr, tl_float32 dt, bool reduced);
  // The bone matrices built into the character's matrices; the state attachment requests
  // run while they are the model's current bone set.
  // Default is right: UpdateModelFrame builds the bones just before.
  virtual void BuildBoneMatrices(ChrIns& chr) { (void)chr; }
  // The bases: the character's own state attachments, and the ageing and clearing of
  // its contact list (ChrContacts.cpp).
  virtual void RequestStateAttachments(ChrIns& chr);
  virtual void AgeContacts(ChrIns& chr, tl_float32 dt);
  virtual void ClearContacts(ChrIns& chr);
  // Bit 6 (dead) of the controller's collision-state flags, and the filter recomputed.
  virtual void SetDeadCollision(ChrIns& chr, bool dead);
  // The physics character's wanted collision filter given to its phantom when it differs
  // from the applied one (and remembered as applied).
  virtual void ApplyPendingFilter(ChrIns& chr);
  // The model-transform holder's three vectors go to the model where they differ; false
  // without a holder.
  // Default: false: the model-transform holder is not specified.
  virtual bool ApplyModelTransformHolder(ChrIns& chr) { return (void)chr, false; }

  // ---- special effects
  // An HP change by special effects reported to the event system (players and CHR_TYPE
  // 9), and to the HUD as damage taken.
  virtual void ReportHpChange(ChrIns& chr, tl_int32 delta) { (void)chr, (void)delta; }
  // The base is the character's own report (ChrHitSteps.cpp).
  virtual void ReportDamageToHud(ChrIns& chr, tl_int32 damage);
  // The base hands the character's handle to the bullet manager when one is linked.
  virtual void ReleaseBulletsOfOwner(ChrIns& chr);
  // The AI hears that state 132 (a change of allegiance) started or ended.
  // Default: nothing: no AI rule gives the allegiance notice.
  virtual void NotifyAllegiance(ChrIns& chr, bool on) { (void)chr, (void)on; }

  // ---- session
  // Packet 50 to every member: {netSyncId i32, drawGroup 16 bytes, dispGroup 16 bytes}.
  // The base goes to the installed session gate (GameSessionGate.h; none without it).
  // Default is right: it sends through the installed session gate.
  virtual void SendGroupMasks(const ChrIns& chr, const tl_uint8 (&payload)[36]) {
    (void)chr;
    if (GameSessionGate* g = GetGameSessionGate()) g->SendToAll(50, payload, sizeof payload);
  }
};

// The damage manager's attack instances as the character's attack slots use them;
// installed by the combat module.
class ChrAttackLinks {
 public:
  virtual ~ChrAttackLinks() {}
  virtual bool IsAttackLive(tl_int32 handle) { return (void)handle, false; }
  virtual void EndAttack(tl_int32 handle) { (void)handle; }
  // Hands a live attack instance the action controller's two attack bits and the
  // special-effect rate those bits select.
  // Default: no rate change: the attack instance's rate selection by the two bits is not laid out.
  virtual void SetAttackBits(ChrIns& chr, tl_int32 handle, tl_uint32 bits) { (void)chr, (void)handle, (void)bits; }
  // The damage manager's direct attack of a behaviour from the attacker, placed on the
  // target with an offset and applied at once.
  virtual void DirectAttack(tl_int32 behaviorId, ChrIns& attacker, ChrIns& target, const tl_float32 offset[4]) {
    (void)behaviorId, (void)attacker, (void)target, (void)offset;
  }
};

ChrAttackLinks& GetChrAttackLinks();
void SetChrAttackLinks(ChrAttackLinks* links);

// A rigid body a character may ride: the map object it belongs to, the body's index in
// the object's physics system, and what the physics world says of it.
struct ChrRideBody {
  void* body = nullptr;  // the map object (ObjIns)
  tl_int32 index = -1;
  bool isStatic = false;
  bool hasMotion = true;
  bool movable = false;
};

// The physics side of riding a moving map object: the body under the physics character
// and its motion in the physics world. The program installs it over the map objects'
// physics systems (tests install fakes); without it nothing is ridden.
class ChrRideLinks {
 public:
  virtual ~ChrRideLinks() {}
  // The rigid body under the physics character when it belongs to a map object.
  // Default: no body is found: a character without the program's physics world stands on nothing it could ride.
  virtual bool GetBodyUnder(ChrIns& chr, ChrRideBody& out) { return (void)chr, (void)out, false; }
  // What the physics world says of a remembered body (false when its object is gone).
  // Default: no body: without the physics world a remembered body is gone.
  virtual bool DescribeBody(void* body, tl_int32 index, ChrRideBody& out) {
    return (void)body, (void)index, (void)out, false;
  }
  // The floor hit part marks a movable object.
  // Default: false: a map hit part's data carries no movable mark; only an object's body is movable.
  virtual bool FloorIsMovable(const void* floorHit) { return (void)floorHit, false; }
  // The body's displacement over dt at the position; false when it does not move there.
  // Default: no displacement: reached only with a body GetBodyUnder or DescribeBody found.
  virtual bool ComputeDisplacement(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 dt,
                                   tl_float32 out[4]) {
    (void)body, (void)index, (void)position, (void)dt;
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return false;
  }
  // The body's velocity at the position.
  // Default: at rest: reached only with a body GetBodyUnder or DescribeBody found.
  virtual void GetVelocityAt(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 out[4]) {
    (void)body, (void)index, (void)position;
    out[0] = out[1] = out[2] = out[3] = 0.0f;
  }
  // The world position of a ride point of the body.
  // Default: the origin: reached only with a body GetBodyUnder or DescribeBody found.
  virtual void GetBodyPoint(void* body, tl_int32 index, tl_float32 out[4]) {
    (void)body, (void)index;
    out[0] = out[1] = out[2] = 0.0f, out[3] = 1.0f;
  }
  // The position in the body's frame.
  // Default: the position itself: reached only with a body GetBodyUnder or DescribeBody found.
  virtual void ToBodyFrame(void* body, tl_int32 index, const tl_float32 position[4], tl_float32 out[4]) {
    (void)body, (void)index;
    for (int i = 0; i < 4; ++i) out[i] = position[i];
  }
  // How many dummy polygons of reference id 100 the ridden object's model has.
  // Default: none: reached only with a body GetBodyUnder or DescribeBody found.
  virtual tl_int32 CountRidePoints(void* body) { return (void)body, 0; }
  // The physics character's ride displacement (null clears it).
  // Default: nothing: reached only with a body GetBodyUnder or DescribeBody found, or to clear.
  virtual void SetRideDisplacement(ChrIns& chr, const tl_float32* displacement) { (void)chr, (void)displacement; }
  // The local player's ride reported to the world character manager.
  // Default: nothing: the world character manager keeps no ride record; no rule reads the report.
  virtual void ReportRide(ChrIns& chr, void* body) { (void)chr, (void)body; }
};

ChrRideLinks& GetChrRideLinks();
void SetChrRideLinks(ChrRideLinks* links);

ChrUpdateLinks& GetChrUpdateLinks();
void SetChrUpdateLinks(ChrUpdateLinks* links);

// The super-dash and resistance tunables of the frame update (the player debug page's).
struct ChrUpdateTuning {
  tl_float32 superDashStaminaInterval = 0.1f;
  tl_float32 superDashDisableTime = 3.0f;
  tl_int32 resistRecoverRate = 5;
};
ChrUpdateTuning& GetChrUpdateTuning();

}  // namespace NS_ZARN
