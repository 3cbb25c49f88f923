// The locomotion animators of a character controller. Each frame a walk animator turns
// the controller's movement request (a vector in the character's own frame whose length
// is the stick deflection or the requested speed) into the idle, walk, dash and
// super-dash animations the character plays, through numbered slots of the character's
// animation mediator: 0 and 14 the idle, 3 and 20 the locomotion (slot 20 also carries
// the blend partner), 2 and 19 cleared with them.
//
// `WalkAnim` holds what every kind shares (the id tables of a MoveParam row, the idle
// handles, gait and direction, the timers, the root-offset transform); `WalkAnim_Twist`
// is the humanoid kind with its upper-body twist, `WalkAnim_Enemy`, `WalkAnim_Bird` and
// `WalkAnim_Dragon` the simpler kinds of non-humanoid enemies.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Chr/ChrCtrlParts.h"

namespace NS_ZARN {

class AnimCtrl;
class ChrCtrl;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
class SpinJoint;

// An 8-byte slot element of the walk animator: an index (-1: no entry) and a value (30).
// Nothing reads the two of a walk animator beyond their construction.
struct WalkAnimSlot {
  tl_int32 index = -1;
  tl_int32 value = 30;
};

class WalkAnim : public ChrWalkAnim {
 public:
  WalkAnim();
  ~WalkAnim() override;
  WalkAnim(const WalkAnim&) = delete;
  WalkAnim& operator=(const WalkAnim&) = delete;

  // ---- the table of operations, in its order
  virtual void SetOwner(ChrCtrl* ctrl) { owner = ctrl; }
  // Clears mediator slots 2, 19, 3 and 20 (animation -1, blend 0.1 s).
  virtual void Reset();
  virtual bool IsMidWalkCycle() const { return false; }
  bool IsMidIdleCycle() const override { return false; }
  virtual void Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) = 0;
  virtual void ApplyPose(tl_float32 dt, void* pose) { (void)dt, (void)pose; }
  virtual void SetEnabled(bool flag);
  bool IsSuperDashing() const override { return false; }
  tl_float32 GetSuperDashTime() const override { return 0.0f; }
  virtual void ClearSuperDashTime() {}
  virtual tl_float32 GetSuperDashLimit() const { return 0.0f; }
  virtual void SetBlendRate(tl_float32 rate) { (void)rate; }
  tl_float32 GetBlendRate() const override { return 0.0f; }
  virtual tl_float32 GetLocomotionDuration() const { return -1.0f; }
  virtual tl_float32 GetLocomotionLocalTime() const { return -1.0f; }
  tl_int32 GetLocomotionLoopCount() const override { return 0; }
  tl_int32 GetLocomotionAnimId() const override { return -1; }
  // A static label "WalkAnim" under the parent.
  void AddDebugPage(DbgMenuNode* parent) override;
  virtual void RemoveDebugPage();

  // ---- the controller's view
  void SetDashRequested(bool on) override { dashRequested = on ? 1 : 0; }
  void ClearDashTime() override { dashTime = 0.0f; }
  tl_int32 GetGait() const override { return gait; }
  tl_float32 GetDashTime() const override { return dashTime; }

  // ---- loading
  // The ids of the MoveParam row setId (negative: the move set id); a missing row gives
  // -1 everywhere. The idle plays at once.
  void LoadMoveParam(tl_int32 setId);
  void PlayIdle(tl_int32 id);
  // The player controller's loader.
  void SetWalkIds(const tl_int32 ids[4]);
  void SetDashIds(const tl_int32 ids[4]);
  void SetPartnerWalkIds(const tl_int32 ids[4]);
  void SetPartnerDashIds(const tl_int32 ids[4]);
  void SetSuperDashIds(tl_int32 id, tl_int32 partnerId);

  // ---- helpers of the kinds
  AnimMediator* Mediator() const;
  AnimCtrl* Anims() const;
  bool HasAnim(tl_int32 id) const;
  tl_float32 Duration(tl_int32 id) const;
  MediatorHandle Request(tl_int32 slot, tl_int32 animId, tl_float32 blendTime) const;
  bool IsActive(const MediatorHandle& h) const;
  tl_float32 LocalTime(const MediatorHandle& h) const;
  // The idle step: slots 3 and 20 cleared, the idle started (or its blend times
  // refreshed), the walk handle given up.
  void IdleStep(tl_int32 idle, bool checkOffset, MediatorHandle* walkHandle);
  // Starts `a` in slots 3 and 20 at the phase of the walk handle's animation.
  void StartLocomotion(tl_int32 a, tl_float32 dt, MediatorHandle* walkHandle);
  // The enemy kinds' start of a locomotion animation a: started unless the walk handle
  // already plays it with an unchanged fourth id offset. True when started.
  bool StartIfNew(tl_int32 a, tl_float32 dt, MediatorHandle* walkHandle);
  // The enemy kinds' ordinary step with a gait and direction (the idle when none).
  void OrdinaryStep(tl_int32 gaitNow, tl_int32 dir, tl_float32 dt, bool keepTime, MediatorHandle* walkHandle);
  // Gait (-1, 0, 1) of a vector length with threshold t and the previous gait.
  static tl_int32 GaitOf(tl_float32 length, tl_float32 t, tl_int32 previous, bool noDash);
  // Direction row 0..3 of a vector with the forward and back limits in degrees.
  static tl_int32 DirectionOf(tl_float32 x, tl_float32 z, tl_float32 forwardDeg, tl_float32 backDeg);

  // ---- fields, in order
  ChrCtrl* owner = nullptr;
  tl_int32 directionTable[4][4];
  tl_int32 partnerTable[4][4];
  tl_int32 idleId = -1;
  tl_int32 altIdleId = -1;
  tl_int32 superDashId = -1;
  tl_int32 superDashPartnerId = -1;
  tl_int32 extraTable[9][4];
  tl_int32 extraId = -1;
  tl_int32 direction = -1;
  tl_int32 gait = -1;
  tl_int32 bankState = -1;
  Vec4 lastMove = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_uint8 enabled = 1;
  tl_uint8 altMode = 0;
  Vec4 rootOffset[3];  // translation, rotation (x, y, z, w), scale
  MediatorHandle idleHandles[2];
  WalkAnimSlot slots[2];
  tl_uint8 dashRequested = 0;
  tl_int32 moveSetId = 0;
  tl_float32 dashTime = 0.0f;
  tl_float32 runToTurnTime = 0.2f;
  tl_float32 idleTime = 0.0f;
  tl_int32 seenIdOffset = 0;
  tl_uint8 bankHint = 0;
  tl_uint8 stopAndGo = 0;
  DbgMenuStaticLabelNode* debugPage = nullptr;
};

// The humanoid kind.
class WalkAnim_Twist : public WalkAnim {
 public:
  explicit WalkAnim_Twist(bool turnLowerBody);
  ~WalkAnim_Twist() override;

  // Binds the owner, makes the three spin joints and resets the root offset.
  void SetupTwistJoints(ChrCtrl* ctrl);
  void SetTwistAngle(tl_float32 angle);

  void Reset() override;
  void Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) override;
  void ApplyPose(tl_float32 dt, void* pose) override;
  void SetEnabled(bool flag) override;
  bool IsSuperDashing() const override;
  tl_float32 GetSuperDashTime() const override { return superDashCounter; }
  void ClearSuperDashTime() override { superDashCounter = 0.0f; }
  tl_float32 GetSuperDashLimit() const override { return limitSuperDashCounter; }
  void SetBlendRate(tl_float32 rate) override { blendRate = rate; }
  tl_float32 GetBlendRate() const override { return blendRate; }
  tl_float32 GetLocomotionDuration() const override;
  tl_float32 GetLocomotionLocalTime() const override;
  tl_int32 GetLocomotionLoopCount() const override;
  tl_int32 GetLocomotionAnimId() const override;
  void AddDebugPage(DbgMenuNode* parent) override;

  // The move-direction correction time shared by all instances (0 or less: no ramp).
  static tl_float32 correctionTime;

  MediatorHandle walkHandle;
  SpinJoint* upperRootJoint = nullptr;
  SpinJoint* masterJoint = nullptr;
  SpinJoint* neckJoint = nullptr;
  bool turnLowerBody;
  tl_float32 rootTwistAngle = 0.0f;
  tl_float32 turnGain = 0.35f;
  tl_float32 forwardLimitAngle = 60.0f;
  tl_float32 forwardMarginAngle = 5.0f;
  tl_float32 backLimitAngle = 60.0f;
  tl_float32 backMarginAngle = 5.0f;
  tl_float32 dashThreshold = 0.97f;
  tl_float32 dashThresholdMargin = 0.01f;
  tl_uint8 firstFrame = 0;
  tl_float32 superDashCounter = -1.0f;
  tl_float32 limitSuperDashCounter = 0.4f;
  tl_float32 superDashHeadroom = 0.5f;
  tl_float32 dashHoldTimer = 0.0f;
  tl_float32 dashToWalkLimitTime = 0.1f;
  tl_float32 upperBodyRotationRate = 0.5f;
  tl_float32 inputRamp = 0.0f;
  tl_float32 blendRate = 0.0f;

 private:
  void ResetState();
  void ReleaseJoints();
};

// Walking creatures (walk kinds 2, 3, 6, 7 and 9).
class WalkAnim_Enemy : public WalkAnim {
 public:
  bool IsMidWalkCycle() const override;
  bool IsMidIdleCycle() const override;
  void Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) override;
  virtual void Bind(ChrCtrl* ctrl, tl_int32 kindVariant) {
    owner = ctrl;
    variant = kindVariant;
  }
  tl_int32 GetLocomotionAnimId() const override;

  MediatorHandle walkHandle;
  tl_int32 variant = 1;

};

// Flying creatures (walk kinds 4 and 5): banking animations by the yaw change.
class WalkAnim_Bird : public WalkAnim {
 public:
  void Reset() override;
  void Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) override;
  void AddDebugPage(DbgMenuNode* parent) override;

  // The shared values.
  static tl_float32 lowBankRate;    // degrees per second
  static tl_float32 highBankRate;   // degrees per second
  static tl_float32 dashThreshold;
  static tl_float32 forwardKeyAngle;
  static tl_float32 backKeyAngle;

  // The banking step with the given values; writeHint: the bank class goes to the hint.
  void BankStep(tl_float32 dt, const Vec4& v, const Vec4& aux, bool noDash, tl_float32 threshold, tl_float32 fwd,
                tl_float32 back, tl_float32 high, tl_float32 low, bool dashTimer, bool writeHint);

  MediatorHandle walkHandle;
};

// Kind 8: ground directions while it has ground contact, else the bird's banking.
class WalkAnim_Dragon : public WalkAnim_Bird {
 public:
  void Reset() override;
  void Update(tl_float32 dt, const Vec4& moveVector, const Vec4& aux, bool noDash) override;
  void AddDebugPage(DbgMenuNode* parent) override { WalkAnim::AddDebugPage(parent); }
};

// Rotates v by the rotation quaternion q of the walk animator's root offset: the first
// three components become 2((w^2 - 1/2)v + (q.v)q + w(q x v)), the fourth
// 2(w(q.v) + (w^2 - 1/2)v.w).
void RotateByRootOffset(const WalkAnim& walk, Vec4* v);

}  // namespace NS_ZARN
