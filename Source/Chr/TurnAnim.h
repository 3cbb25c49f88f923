// The player's turn animators. `TurnAnim` turns the manipulator's turn request into the
// rotation the controller applies, limited to a rotation velocity; standing still it
// plays one of four turn-in-place animations (mediator slots 4 and 21) instead of
// rotating; it keeps head and spine looking toward the turn target through a chain of
// spin joints, and records the last frames' requested and resulting yaws so that the
// controller can detect a turn-back. `ArrowTurnAnim` keeps the facing while a bow is
// aimed and bends the spine toward the aiming pitch within limits.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Anim/AnimMediator.h"

namespace NS_ZARN {

class ChrCtrl;
class ComboSpinJoint;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
class SpinJoint;
class WalkAnim;

class TurnAnim {
 public:
  static constexpr tl_int32 kRingCapacity = 30;
  // Shared by all turn animators (degrees).
  static tl_float32 idleTurnBackAngle;
  static tl_float32 runTurnBackAngle;
  static tl_float32 superDashTurnBackAngle;

  explicit TurnAnim(ChrCtrl* ctrl);
  virtual ~TurnAnim();
  TurnAnim(const TurnAnim&) = delete;
  TurnAnim& operator=(const TurnAnim&) = delete;

  // ---- the table of operations, in its order
  virtual void Setup();
  virtual void Reset(bool keepLook, bool soft);
  virtual Vec4 Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, const Vec4& turnTarget,
                      bool special);
  virtual void Stop(tl_float32 dt);
  virtual void ApplyPose(tl_float32 dt, void* pose);
  virtual void AddDebugPage(DbgMenuNode* parent);

  // ---- further operations
  bool FindTurnBack(tl_float32 thresholdDegrees, tl_float32* outYaw) const;
  void SetLookAngle(const Vec4& turnTarget);
  void SetTurnIds(const tl_int32 ids[4], tl_int32 turnBack);
  // The rate-limited step toward a target's yaw; answers the lag that remains.
  tl_float32 StepYaw(const Vec4& target, tl_float32 maxStep);
  tl_float32 MaxStep(tl_float32 dt) const;
  // 1, or the talk look factor while the action flags ask for it.
  tl_float32 LookFactor() const;
  // The turn animation of an angle: -1 below 90 degrees.
  tl_int32 ChooseTurnAnim(tl_float32 angle) const;
  void DrawDirection() const {}

  ChrCtrl* owner;
  tl_int32 turnIds[4] = {-1, -1, -1, -1};
  tl_int32 turnBackId = -1;
  MediatorHandle turnHandle;
  tl_uint8 standing = 0;
  tl_float32 rotationVelocity = 720.0f;
  SpinJoint* upperRootJoint = nullptr;
  SpinJoint* lowerRootJoint = nullptr;
  SpinJoint* headJoint = nullptr;
  SpinJoint* spine1Joint = nullptr;
  SpinJoint* spineJoint = nullptr;
  ComboSpinJoint* lookChain = nullptr;
  Vec4 currentRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 masterRotationGain = 1.0f;
  tl_float32 gainOverride = -1.0f;
  tl_uint8 turnAnimActive = 0;
  tl_uint8 enabled = 1;
  tl_float32 turnWeight = 1.0f;
  tl_float32 requestedRing[kRingCapacity] = {};
  tl_float32 resultRing[kRingCapacity] = {};
  tl_int32 ringIndex = 0;
  tl_int32 ringLength = 2;
  bool drawDirection = false;
  DbgMenuStaticLabelNode* debugPage = nullptr;

 protected:
  Vec4 R() const;
  WalkAnim* Walk() const;
  bool HasMoveInput() const;
  void StopSlots();
  MediatorHandle RequestTurn(tl_int32 id, tl_float32 blendTime);
  void SetRootTargets(tl_float32 e);
  void ReleaseParts();
  Vec4 LockedMode(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, bool modeA);
  Vec4 FreeMode(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnTarget);
};

class ArrowTurnAnim : public TurnAnim {
 public:
  // The shared debug force switch and its four limits.
  static bool forceSwitch;
  static tl_int32 debugLimits[4];

  explicit ArrowTurnAnim(ChrCtrl* ctrl) : TurnAnim(ctrl) {}
  ~ArrowTurnAnim() override;

  void Setup() override;
  Vec4 Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, const Vec4& turnTarget,
              bool special) override;
  void Stop(tl_float32 dt) override;
  void ApplyPose(tl_float32 dt, void* pose) override;
  void AddDebugPage(DbgMenuNode* parent) override;
  // Upper limit, lower limit, upper and lower dead zone (degrees; -1 none).
  void SetLimits(tl_int8 upper, tl_int8 lower, tl_int8 upperDead, tl_int8 lowerDead);
  // Reset(0, 0) and the pitch chain's angle 0.
  void ResetArrow();

  ComboSpinJoint* pitchChain = nullptr;
  SpinJoint* spinePitchJoint = nullptr;
  SpinJoint* spine1PitchJoint = nullptr;
  SpinJoint* masterLookJoint = nullptr;
  tl_int8 limits[4] = {-1, -1, 0, 0};
};

}  // namespace NS_ZARN
