// How a character controller moves its character: the animation's displacement turned
// into physics motion, rotation angles, warps, knockback with its hand-over, the
// collision-state flags and the filter words they give, the model matrix, the ragdoll
// requests, the proxy step's adaptive speed scale, the landing height, the reaction to
// hit records and the time-act hand-off after the animation step.
//
// The controller's own members live in ChrCtrlMotion.cpp; the frame steps it calls
// through `ChrCtrlMotion` are `ChrMotionSteps`, the default motion link. What these
// steps ask of neighbours not built here (hit records, the character's data record and
// flags, the world character manager, the physics world's rays, the foot solvers) goes
// through `ChrMotionLinks`, whose bases answer as without those systems.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Chr/ChrCtrlParts.h"

namespace NS_ZARN {

class ChrCtrl;
class ChrIns;
class ChrPhysicsChara;
class ChrRagdoll;

// The facts of a hit record the reaction reads.
struct ChrHitFacts {
  Vec4 direction = {0.0f, 0.0f, 0.0f, 0.0f};
  bool throwFlag = false;
  bool guardBreak = false;
  bool guardBreak2 = false;
  bool distant = false;
  tl_int32 specialCode = 0;
  tl_int32 attackCategory = 0;
  tl_int32 partIndex = -1;
  tl_float32 damage[4] = {};
};

// The state of the character a hit's damage kind depends on.
struct ChrHitState {
  tl_int32 hp = 1;
  bool deathInAir = false;    // the character's death-in-air bit
  bool standsOnGround = true;
  bool actionFlagBit31 = false;
};

// The damage kind of a hit, first match (99999: none).
tl_int32 ClassifyDamageKind(const ChrHitFacts& hit, const ChrHitState& chr);
// 0..3: 3 from the front, 2 from behind, else the side (1 when the y of
// hitDirection x facing is above 0).
tl_int32 ClassifyHitDirection(const Vec4& facing, const Vec4& hitDirection);

// a - 2 pi round(a / 2 pi), halves away from zero.
tl_float32 WrapAngleRound(tl_float32 a);

// The two filter words from the physics body's base words; `player` and
// `playerIdInRange` feed the character check.
struct ChrFilterWords {
  tl_uint32 word1 = 0;
  tl_uint32 word2 = 0;
  tl_uint32 layer1 = 0;  // L1, for the hittable test
};
ChrFilterWords ComputeCollisionFilterWords(tl_uint16 flags, tl_uint32 baseWord1, tl_uint32 baseWord2,
                                           tl_int32 ragdollMode, tl_uint8 lowLayerByte, bool player,
                                           bool playerIdInRange);
tl_uint32 ComputeRagdollFilterWord(tl_uint16 flags, tl_int32 ragdollMode, tl_uint32 initialFilterInfo);
// Whether the controller's body keeps its place without gravity: its character is dead
// (HP 0, the dead collision flag 0x40) and no active ragdoll carries it.
bool DeadBodyHoldsItsPlace(const ChrCtrl& c);

// The knockback start of a parameter row: the starting speed that covers `distance` at a
// constant speed for `keep` seconds and a linear decrease over `decel` seconds.
tl_float32 KnockbackStartSpeed(tl_float32 distance, tl_float32 keep, tl_float32 decel);

// One frame of the players' adaptive speed scale.
tl_float32 StepMoveSpeedScale(tl_float32 scale, bool blocked);

// The foot solver of one leg (the physics kit's foot placement).
class ChrFootIk {
 public:
  // The skeleton bones and the values of its setup record, with the record's defaults.
  // The ground and ankle values: ground height below the origin, foot-planted and
  // foot-raised ankle heights, maximum and minimum ankle heights, cosines of the maximum
  // and minimum knee angles, ray distances up and down; flagA foot locking, flagB foot
  // placement on; the gains: on/off, ground ascending and descending, foot planted,
  // foot raised and foot locking.
  struct Setup {
    tl_int32 hipBone = -1;
    tl_int32 kneeBone = -1;
    tl_int32 ankleBone = -1;
    tl_int32 footEndBone = -1;
    tl_int32 twistBone = -1;
    tl_float32 footEndOffset[3] = {};
    tl_float32 groundValues[9] = {0.0f, 0.01f, 0.3f, 0.7f, -0.3f, -0.95f, 0.55f, 0.7f, 0.55f};
    bool flagA = false;
    bool flagB = true;
    tl_float32 gains[6] = {0.18f, 1.0f, 1.0f, 1.0f, 0.2f, 0.8f};
    tl_uint32 raycastFilter = 0;
    tl_float32 raycastMaxDistance = 3.4028235e38f;
  };
  virtual ~ChrFootIk() {}
  virtual void Configure(const Setup& setup) = 0;
  // Whether the foot hit ground, with its height error.
  virtual bool Solve(void* pose, const Mtx34& model, bool verticalMoving, tl_float32* error, const Vec4& groundVector,
                     tl_float32 verticalSpeed, tl_float32 currentOffset) = 0;
  virtual void Reset() {}
  virtual void SetEnabled(bool on) { (void)on; }
  virtual void BuildDebugMenu(DbgMenuNode* parent, const tl_wchar* label) { (void)parent, (void)label; }
};

// The character's ragdoll parameter data as the leg chains and the head look read it:
// one entry per bone with its SkeletonParam row id and its signed 4-bit leg slot.
struct ChrRagdollBoneInfo {
  tl_int16 id = -1;
  tl_int8 legSlot = 0;
};
struct ChrRagdollParamView {
  tl_uint32 flags = 0;  // the header's flag bits
  tl_int32 count = 0;   // the header's bone count
  const ChrRagdollBoneInfo* bones = nullptr;
};

class ChrMotionLinks {
 public:
  virtual ~ChrMotionLinks() {}
  // ---- hit records
  virtual bool ReadHitRecord(void* hit, ChrHitFacts* out) { return (void)hit, (void)out, false; }
  // Default: clear: the character's data model lays out no death-in-air bit and no rule sets one.
  virtual bool DeathInAirBit(const ChrIns& chr) { return (void)chr, false; }
  // The action control's damage request and partial-damage play.
  virtual void RequestDamage(ChrCtrl& ctrl, void* hit, tl_int32 kind, tl_int32 direction) {
    (void)ctrl, (void)hit, (void)kind, (void)direction;
  }
  // The partial-damage animation of a body part: 990000 + its offset, -1 none.
  virtual tl_int32 GetPartialDamageAnim(ChrCtrl& ctrl, tl_int32 part) { return (void)ctrl, (void)part, -1; }
  virtual void PlayPartialDamageAnim(ChrCtrl& ctrl, tl_int32 animId) { (void)ctrl, (void)animId; }
  // ---- knockback
  // The switch "New KnockBackMode 【%s】" of the world character manager.
  virtual bool NewKnockBackMode() { return true; }
  // The character's KnockBackParam row id and its knockback distance.
  // Default: none: no character record in this program names the KnockBackParam row it uses (hits push by their own distance).
  virtual tl_int32 GetKnockBackParamId(const ChrIns& chr) { return (void)chr, -1; }
  virtual ChrCtrl* ResolveCharacterCtrl(tl_int32 handle) { return (void)handle, nullptr; }
  // ---- the character
  // The character's dash-forbidden flag.
  // Default: clear: the character's data model lays out no dash-forbidding bit and no rule sets one.
  virtual bool DashForbidden(const ChrIns& chr) { return (void)chr, false; }
  // The character's frame time: that of its last full update (the scheduled interval's
  // dt, hit stop included); the fixed step 1/30 s before one or after a reduced update.
  virtual tl_float32 GetFrameTime(const ChrIns& chr);
  // The update interval while active, -1 when not active.
  virtual tl_int32 GetActiveUpdateInterval(const ChrIns& chr) { return (void)chr, 0; }
  // Default: clear: no character's activation link in this program carries a rest bit, so no character rests.
  virtual bool ActivationRestBit(const ChrIns& chr) { return (void)chr, false; }
  // Default: clear: the character's data model lays out no force-integrate bit and no rule sets one.
  virtual bool ForceIntegrateBit(const ChrIns& chr) { return (void)chr, false; }
  // Default: clear: the character's data model lays out no ragdoll-blend bit and no rule sets one.
  virtual bool RagdollBlendBit(const ChrIns& chr) { return (void)chr, false; }
  // The ladder state byte (0 none) and whether it climbs freely.
  virtual tl_uint8 GetLadderStateByte(const ChrIns& chr) { return (void)chr, 0; }
  // Default: not free: no character in this program keeps a free-climb state, so a ladder always holds the root motion.
  virtual bool IsClimbingFreely(const ChrIns& chr) { return (void)chr, false; }
  // The player id minus 10000000 is below 40 (an AI-driven player).
  virtual bool PlayerIdInRange(const ChrIns& chr) { return (void)chr, true; }
  virtual tl_int32 GetChrTypeClamped(const ChrIns& chr);
  virtual tl_uint32 GetDataRecordFlags(const ChrIns& chr) { return (void)chr, 0u; }
  // Default: 0: the characters' set-up records in this program carry no model offset, so the model sits on its body.
  virtual tl_float32 GetDataRecordModelOffset(const ChrIns& chr) { return (void)chr, 0.0f; }
  // Default: nothing: no character in this program acts on the hittable notification.
  virtual void SetHittable(ChrIns& chr, bool on) { (void)chr, (void)on; }
  // Default: nothing: no character in this program acts on the guard-state notification.
  virtual void OnGuardStateChanged(ChrIns& chr, bool guarding) { (void)chr, (void)guarding; }
  // Default: nothing: no character in this program acts on the notification of that action-flag bit.
  virtual void OnActionFlags2Bit3(ChrIns& chr) { (void)chr; }
  // Default: nothing: no character in this program acts on the notification of that action-flag bit.
  virtual void OnActionFlags2Bit40(ChrIns& chr) { (void)chr; }
  virtual bool HasEnteredDeathState(const ChrIns& chr) { return (void)chr, false; }
  virtual void SwitchToAltLowerAnim(ChrCtrl& ctrl) { (void)ctrl; }
  virtual void SendAiEvent(ChrIns& chr, tl_int32 event) { (void)chr, (void)event; }
  // The weapon animation resolution of category 2.
  virtual tl_int32 ResolveWeaponAnimId(ChrIns& chr, tl_int32 id, tl_int32 category) {
    return (void)chr, (void)category, id;
  }
  virtual bool IsTalkRunning() { return false; }
  // The decoded ragdoll parameter data of the controller's character; false without.
  virtual bool GetRagdollParams(ChrCtrl& ctrl, ChrRagdollParamView* out) { return (void)ctrl, (void)out, false; }
  // ---- the physics world
  virtual bool RayBlocked(const Vec4& from, const Vec4& to, tl_uint32 filter) {
    return (void)from, (void)to, (void)filter, false;
  }
  // The ragdoll of the character's model (null without ragdoll data).
  virtual ChrRagdoll* CreateRagdoll(ChrCtrl& ctrl) { return (void)ctrl, nullptr; }
  // The physics character of InitPhysics and the foot solvers (null: none).
  virtual ChrPhysicsChara* CreatePhysicsChara(ChrCtrl& ctrl) { return (void)ctrl, nullptr; }
  virtual ChrFootIk* CreateFootIk(ChrCtrl& ctrl) { return (void)ctrl, nullptr; }
};

ChrMotionLinks& GetChrMotionLinks();
void SetChrMotionLinks(ChrMotionLinks* links);

// The controller's frame steps.
class ChrMotionSteps : public ChrCtrlMotion {
 public:
  Vec4 ComputeKnockback(ChrCtrl& ctrl, tl_float32 dt) override;
  void UpdateAnimation(ChrCtrl& ctrl, tl_float32 dt) override;
  void ApplyMovement(ChrCtrl& ctrl, tl_float32 dt) override;
  void FollowRagdoll(ChrCtrl& ctrl) override;
  void UpdateModelMatrix(ChrCtrl& ctrl, bool force) override;
  void ApplyTimeActEvents(ChrCtrl& ctrl) override;
  tl_float32 GetFallHeight(const ChrCtrl& ctrl) override;
  // The damage test's step (ChrCtrlDamageTest.cpp).
  void StepDamageTest(ChrCtrl& ctrl, tl_float32 dt) override;
  void UpdateCollisionFilter(ChrCtrl& ctrl) override;
  // The ragdoll with the state its character's record saved, and the saving.
  void CreateRagdoll(ChrCtrl& ctrl) override;
  void ReleaseRagdoll(ChrCtrl& ctrl) override;
};

}  // namespace NS_ZARN
