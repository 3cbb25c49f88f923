// The controller every character instance owns: it joins the input source (the
// manipulator), the action control, the animation control with its mediator, the walk
// and turn animation, the physics character and the ragdoll of one character, and runs
// them in a fixed order every frame: `Update` (manipulator, permissions, movement and
// turning, animation, movement), the physics-proxy step, then `PostUpdate` (physics
// post-step, model matrix, time-act events, landing and the action step, the
// manipulator's post-update).
//
// The controller is abstract: its player and enemy forms give the movement-and-turn
// step and the foot step. Every part it drives may be missing; each step tests its
// pointer and skips. The motion, physics and reaction steps and what the controller
// asks of its character go through the links of ChrCtrlParts.h.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Math/MathTypes.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Chr/SpStayCtrl.h"

namespace NS_ZARN {

class ActionCtrl;
class ActionFlags;
class AniSklToMdlMtx;
class AnimCtrl;
class ChrIns;
class ChrManipulator;
class ChrPhysicsChara;
class ChrRagdoll;
class ChrWalkAnim;
class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
class HkxPwvResCap;
class MdlMtx;
struct DbgMenuInput;

// What the controller's update weighs to decide whether the character may move and
// turn this frame; the rules apply in the order of the fields' letters, each overriding
// the earlier ones.
struct ChrCtrlPermissionInput {
  bool actionFlagBit0 = false;      // a: bit 0 of the action flags stops turning
  bool moveAllowedDefault = true;   // a
  bool specialState15 = false;      // b: the character's special-effect state 15
  bool hasParamRef = false;         // c: the character gives a parameter reference...
  bool paramRowMissing = false;     //    ...whose row is missing
  tl_uint8 walkAnimType = 0;        //    ...or whose walk-animation type byte is 0
  bool moveOnlyInBattle = false;    // d
  bool battleState = false;         // d: the manipulator's IsBattleState
  tl_int8 ladderState = -1;         // e: the action flags' ladder state
  bool moveLocked = false;          // f
  tl_uint8 ctrlFlags = 0x03;        // f: bits 0 and 1
  bool networkDriven = false;       // g
  bool ladderStateByteSet = false;  // h: the character's ladder state byte is non-zero
  bool noMove = false;              // i: No Move bit, or the all-no-move debug switch
};

struct ChrCtrlPermissions {
  bool moveAllowed = false;
  bool turnAllowed = false;
};

ChrCtrlPermissions EvaluateChrCtrlPermissions(const ChrCtrlPermissionInput& in);

// The look target's yaw for a network-driven manipulator: d = |factor x yaw x 57.29578|
// above 100 gives pi, above 60 pi/2, above 30 pi/4 (each signed like the yaw, positive
// when it is above 0); otherwise the yaw itself.
tl_float32 QuantiseNetLookYaw(tl_float32 yaw, tl_float32 turnFactor);

// Whether a landing after a fall of `fallHeight` is also told to the manipulator.
inline bool LandingNotifiesManipulator(tl_float32 fallHeight) { return fallHeight > 0.3f; }

class ChrCtrl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kMoveParamCount = 20;

  ChrCtrl();
  // Release, the saved ragdoll bone flags, the action control, the physics character.
  virtual ~ChrCtrl();
  ChrCtrl(const ChrCtrl&) = delete;
  ChrCtrl& operator=(const ChrCtrl&) = delete;

  // ---- the table of operations, in its order
  // Builds the animation side: animation control, mediator, ragdoll, walk animation,
  // the action control's set-up, the phantoms and the collision filter. Stops silently
  // without a loaded model skeleton.
  virtual void Setup();
  // Tears down what Setup built.
  virtual void Release();
  virtual void SetManipulator(const tl_wchar* ctrlName, ChrManipulator* m, tl_int32 slotCount, tl_int32 packageCount);
  virtual void ResetPosition();
  virtual void ResetActions();
  // Plays an animation in a mediator slot; (-1, 30) without a mediator (before set-up)
  // and for slots from 29. A negative blend time takes the animation's own.
  virtual MediatorHandle PlayAnim(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop, tl_float32 blendTime,
                                  tl_int32 maskIndex);
  virtual MediatorHandle PlayAnimNoBlend(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop);
  virtual MediatorHandle SetSubAnim(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop, tl_float32 masterWeight,
                                    bool partial, tl_int32 subIndex);
  virtual MediatorHandle PlayAnimHeld(tl_int32 animId, tl_int32 mediatorSlot, tl_int32 syncSource, tl_int8 loop,
                                      tl_int32 maskIndex);
  // The hit record's damage kind and direction class become a damage request.
  virtual void OnHitRecord(void* hit);
  virtual void ReloadMoveParam() {}
  virtual Vec4 GetAngles() const;
  // (pitch, yaw offset, 0, 0) toward a world point.
  virtual Vec4 GetAnglesToward(const Vec4& point) const;
  virtual void SetMoveParamIndex(tl_int32 index, tl_float32 blendRate) { (void)index, (void)blendRate; }
  virtual Vec4 GetAutoTurn(tl_float32 dt, bool turnAllowed) {
    (void)dt, (void)turnAllowed;
    return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  }
  virtual tl_float32 GetMoveSpeedRate() const { return 1.0f; }
  // The model matrix turned about its own first axis by the negated pitch.
  virtual void GetWorldMatrix(Mtx34* out) const;
  // The negated third column of the world matrix, w 0.
  virtual Vec4 GetFaceDirection() const;
  // Whether the physics world's ray toward the point (nearer than maxDistance) is blocked.
  virtual bool HasObstacleToward(const Vec4& point, tl_float32 maxDistance) const;
  virtual bool IsTurnAnimActive() const { return false; }
  virtual void RequestWarp(const Vec4& position, const Vec4& angles);
  virtual void ReservedHookA(tl_int32 a, tl_int32 b) { (void)a, (void)b; }
  virtual ChrWalkAnim* CreateWalkAnim() { return nullptr; }
  virtual void UpdateMoveAndTurn(tl_float32 dt, const Vec4& move, const Vec4& look, const Vec4& lookTarget,
                                 const Vec4& targetAngles, bool moveAllowed, bool turnAllowed, bool networkDriven) = 0;
  virtual void ApplyWalkRotation(Vec4* v) { (void)v; }
  virtual tl_float32 UpdateFoot(tl_float32 dt, void* pose, const Vec4& angles) = 0;
  virtual void OnWarpDown() {}
  // The landing check, then the action control's step (its answer).
  virtual tl_int32 UpdateLandingAndActions(tl_float32 dt, ChrManipulator* m);
  virtual void UpdateAnimation(tl_float32 dt);
  virtual tl_float32 GetNetTurnFactor() const { return 10.0f; }
  virtual void BuildDebugMenu(DbgMenuNode* node);
  virtual void BuildDamageDebugMenu(DbgMenuNode* node);
  virtual void AddDebugInfoItems(DbgMenuNode* node);
  virtual void ReservedHookB() {}
  virtual void RefreshDebugMenu();
  // Debug drawing of the animation control, the ragdoll and the physics character.
  virtual void DrawDebug();
  virtual bool IsRecording() const { return false; }
  virtual tl_int32 GetRecordFileNumber() const { return 0; }

  // ---- the frame
  void Update(tl_float32 dt);
  void PostUpdate(tl_float32 dt);

  // ---- small operations
  // The override manipulator when one is set, else the normal one.
  ChrManipulator* GetActiveManipulator() const { return overrideManipulator ? overrideManipulator : manipulator; }
  // The action control's block; null without an action control.
  ActionFlags* GetActionFlags() const;
  // The selected move parameter id: any index outside 0..19 reads entry 0.
  tl_int32 GetMoveParamId() const {
    return moveParamIds[moveParamIndex >= 0 && moveParamIndex < kMoveParamCount ? moveParamIndex : 0];
  }
  // Field n (0..8: the int32 at row position 40, 44, 48, 52, 72, 120, 124, 128 or 132)
  // of the selected move parameter row, or of the row it links to (the id at position
  // 136); -1 for another n or a missing row.
  tl_int32 GetMoveParamField(tl_int32 n) const;
  tl_int32 GetMoveParamLinkedField(tl_int32 n) const;
  // The character's animation skip factors selected by an animation's skip byte (0 and
  // 1); a character that is not a player has none.
  virtual tl_float32 GetAnimSkipFactor(tl_int32 index) const { return (void)index, 0.0f; }
  // Changing it clears the walk animation's dash time.
  void SetTurnEnabled(bool on);
  void SetPhysicsPosition(const Vec4& position);
  tl_float32 GetFallHeight() const;
  // Bit 5 of the action flags with a non-zero move request of the active manipulator.
  bool HasMoveInput() const;
  void ReplayStayAnim();
  tl_uint8 GetRagdollBoneFlag(tl_int32 bone) const;
  void SetRagdollBoneFlag(tl_int32 bone);
  void SetRagdollKeep(bool on);
  void SetRagdollSecondState(tl_int32 value);
  bool IsRagdollOff() const;
  // The walk animation's answers (neutral ones without it).
  tl_int32 GetWalkGait() const;
  tl_float32 GetWalkBlendRate() const;
  tl_int32 GetLocomotionAnimId() const;
  tl_int32 GetLocomotionLoopCount() const;
  bool IsSuperDashing() const;
  bool IsWalkOutOfIdleCycle() const;
  // The physics character's values; the model matrix's translation and zero angles
  // without one.
  Vec4 GetPhysicsPosition() const;
  Vec4 GetPhysicsPreviousPosition() const;
  bool StandsOnGround() const;
  Vec4 GetUpVector() const;
  Vec4 GetNegatedRightVector() const;
  Vec4 GetNegatedForwardVector() const;
  void OnActionAnimStarted();
  // The first skeleton bone of that name, -1 when none (or no animation control).
  tl_int32 FindSkeletonBone(const char* boneName) const;
  // Writes the pose into the model's bone matrices through the bone map; answers the
  // model matrix.
  const Mtx34& ApplyPoseToModel(MdlMtx* matrices);
  // Drops the pages the controller built (its damage and information pages).
  void RemoveDebugMenu();

  // ---- motion, physics and reactions (ChrCtrlMotion.cpp)
  // The physics character from the character's data record, the model matrices and the
  // initial filter word.
  void InitPhysics();
  // The physics proxy step and, for players, the adaptive speed scale.
  void UpdatePhysicsProxy();
  void UpdateSkippedFrame(tl_float32 dt);
  void UpdateLight(tl_float32 dt, bool skip);
  void UpdateRagdoll(tl_float32 dt);
  void UpdateRagdollSkipped(tl_float32 dt, const Mtx34& matrix);
  void SetRagdollBlend(tl_float32 x);
  void SetRagdollMode1(bool on);
  void SetRagdollMode2(bool on);
  void SetRagdollMode4(bool on);
  // Pitch clamped to +-70 degrees, every angle wrapped into -pi..pi.
  void SetRotationAngles(const Vec4& angles);
  void UpdateCollisionFilter();
  // The collision-flag setters: 0x400, 0x80, 0x10 set when true; 0x1 and 0x2 cleared
  // when true; 0x40 and 0x100 recompute the filter at once; 0x800.
  void SetCollisionFlag400(bool on);
  void SetCollisionFlag80(bool on);
  void SetCollisionFlag10(bool on);
  void SetCollisionFlag1Off(bool off);
  void SetCollisionFlag2Off(bool off);
  void SetCollisionFlag40(bool on);
  void SetCollisionFlag100();
  void SetCollisionFlag800();
  void SetCollisionFlags(tl_uint16 mask) { collisionFlags = static_cast<tl_uint16>(collisionFlags | mask); }
  void ClearCollisionFlags(tl_uint16 mask) { collisionFlags = static_cast<tl_uint16>(collisionFlags & ~mask); }
  tl_uint16 GetCollisionFlags() const { return collisionFlags; }
  void ClearAllCollisionFlags() { collisionFlags = 0; }
  void StartKnockback(tl_int32 kind, tl_float32 speed, tl_float32 time, tl_float32 decelTime);
  void SetKnockbackDistance(const Vec4& direction, tl_float32 distance);
  void StartKnockbackMotion(tl_float32 time, const Vec4& direction, tl_float32 speed, tl_float32 decelTime);
  void SetKnockbackHandOver(tl_int32 targetHandle, tl_float32 distance, tl_float32 time);
  // 0 standing, 1 walking, 2 running, 3 super-dashing.
  tl_int32 GetWalkState() const;
  void SetModelOffsetMode(tl_int32 mode, tl_int32 animHandle) {
    offsetMode = mode;
    offsetAnimHandle = animHandle;
  }
  void ComputeModelMatrix(Mtx34* out) const;
  void UpdateModelMatrix(bool pushProxy);

  // ---- members, in declared order
  ChrIns* chrIns = nullptr;                // the owner; not owned
  AnimCtrl* animCtrl = nullptr;            // owned; made at set-up
  AnimMediator* animMediator = nullptr;    // owned; made at set-up
  ChrPhysicsChara* havokChara = nullptr;   // owned
  ChrRagdoll* ragdoll = nullptr;           // owned
  // The ragdoll's parameters: the character's bone table (one entry per ragdoll bone),
  // linked when the ragdoll takes it at set-up; not owned.
  const HkxPwvResCap* ragdollParams = nullptr;
  const AniSklToMdlMtx* sklToMdl = nullptr;  // taken from the resource record; not owned
  ActionCtrl* actionCtrl = nullptr;        // owned
  void* taeEventHandler = nullptr;         // not owned
  TLTX::TLString name;
  ChrManipulator* manipulator = nullptr;   // the input source; not owned
  tl_int32 animSlotCount = 1;
  tl_int32 animPackageCount = 1;
  Mtx34 modelMatrix;                       // the character's world transform
  Mtx34 invModelMatrix;                    // its inverse
  tl_uint8 ctrlFlags = 0x03;               // bits 0 and 1: may act; bit 2: cleared every update
  bool moveLocked = false;
  bool moveOnlyInBattle = false;
  bool immobile = false;
  tl_uint16 collisionFlags = 0;
  tl_uint16 appliedCollisionFlags = 0;
  bool warpPending = false;
  Vec4 warpPosition;
  Vec4 warpAngles;
  tl_uint32 initialFilterInfo = 0;
  tl_int32 ragdollRequest = -1;
  tl_int32 prevRagdollRequest = -1;
  tl_float32 ragdollWeight = 1.0f;
  Vec4 rootMotion[3];
  Vec4 correctionMove[3];
  tl_int32 correctionFrames = -1;
  ChrWalkAnim* walkAnim = nullptr;         // owned
  bool moveAllowedDefault = true;
  bool turnAllowedLast = true;
  tl_float32 modelYOffset = 0.0f;
  tl_float32 moveSpeedScale = 1.0f;
  tl_float32 moveSpeed = 0.0f;
  tl_int32 moveParamIds[kMoveParamCount] = {};
  tl_int32 moveParamIndex = -1;
  tl_float32 autoTurnRate = 0.0f;
  tl_float32 autoTurnTime = 0.0f;
  bool autoTurnCancel = false;
  bool turnEnabled = true;
  tl_float32 knockbackDistance = 0.0f;
  tl_float32 knockbackTime = 0.0f;
  tl_float32 knockbackSpeed = 0.0f;
  tl_float32 knockbackDecelTime = 0.0f;
  Vec4 knockbackDir;
  tl_float32 pendingKnockbackSpeed = 0.0f;
  tl_int32 knockbackTarget = -1;
  tl_float32 handOverDistance = 0.0f;
  tl_float32 handOverTime = 0.0f;
  bool knockbackArmed = false;
  bool knockbackWaitFrame = false;
  SpStayCtrl spStayCtrl;  // the special stay
  tl_int32 offsetMode = 0;
  tl_int32 offsetAnimHandle = -1;
  bool ragdollAnchorSet = false;
  Vec4 ragdollAnchor;
  DbgMenuNode* debugNode = nullptr;
  ChrManipulator* overrideManipulator = nullptr;  // used instead of `manipulator` when set
  bool mapHitOffDebug = false;
  bool canMoveLast = false;
  tl_int32 lastDamageLevel = 0, lastGuardLevel = 0, lastAtkAttr = 0, lastSpAttr = 0;
  tl_float32 knockbackVelocity = 10.0f;
  tl_float32 knockbackKeepTime = 1.0f;
  tl_float32 knockbackDecreaseTime = 1.0f;
  tl_int32 padRequestOverride = -1;
  tl_int32 padRequestDebug = -1;
  // The hit mask: the ragdoll's bone-group mask as the event scripts set it (bit 0 "nc"),
  // and whether a mask is in force (it is above 0).
  tl_uint32 hitMask = 0;
  bool hitMaskActive = false;
  // The damage test and its debug settings.
  struct DamageTest {
    tl_int32 phase = 0;
    tl_float32 timer = -1.0f;
    tl_int32 counters[2] = {};
    bool enabled = false;    // "ダメージかんたんテスト"
    tl_int32 guardLevel = 0;
    tl_int32 damageLevel = 0;
    tl_int32 damageDir = 0;
    bool fire = false;
    bool headShot = false;
    tl_float32 blendRateA = 0.0f;
    tl_float32 blendRateB = 0.0f;
    tl_float32 knockbackBeginTime = 0.0f;
    bool knockbackWait = true;
    // Where the run stands (ChrCtrlDamageTest.h): repetitions of the current setting,
    // direction index, damage level, guard level, kind index and fire flag, and the line
    // of the last request.
    tl_int32 repeat = 0, direction = 0, level = 1, guard = 0, kindIndex = 0;
    bool runFire = false;
    tl_wchar line[128] = {};
  } damageTest;
  bool animTestLoop = true;
  tl_int32 animTestId = -1;
  tl_int32 taeGravityOffDebug = 0;
  tl_int32 offsetBlendType = 0;

 private:
  friend struct ChrCtrlDebug;
  DbgMenuStaticLabelNode* damagePage_ = nullptr;
  DbgMenuStaticLabelNode* infoPage_ = nullptr;
  DbgMenuItem* moveStateItem_ = nullptr;
  DbgMenuItem* infoItems_[3] = {};
};

}  // namespace NS_ZARN
