// The enemies' turn animators. Each frame the turn request becomes the rotation the
// enemy controller applies, limited to the enemy's turn rate; larger turns play a turn
// animation (mediator slots 4 and 21) whose own root rotation, weighted through the
// physics character's motion weights, turns the character. A chain of head-look joints
// follows the turn target. `BossTurnAnim` serves walk kind 9.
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
struct ChrRagdollParamView;

class EnemyTurnAnimBase {
 public:
  // Shared values.
  static tl_float32 angle90;          // degrees
  static tl_float32 dashTurnTime;     // seconds
  static tl_float32 smallBankFactor;
  static tl_float32 largeBankFactor;

  explicit EnemyTurnAnimBase(ChrCtrl* ctrl) : owner(ctrl) {}
  virtual ~EnemyTurnAnimBase();
  EnemyTurnAnimBase(const EnemyTurnAnimBase&) = delete;
  EnemyTurnAnimBase& operator=(const EnemyTurnAnimBase&) = delete;

  // ---- the table of operations
  // The rotation for the controller (maxRate in radians per second).
  virtual Vec4 Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, tl_float32 maxRate,
                      tl_float32 targetYaw, bool special) = 0;
  virtual bool IsBoss() const = 0;
  virtual void AddDebugPage(DbgMenuNode* parent) = 0;

  // ---- operations
  // The turn ids of a MoveParam row (-1 without one) and the dash turn id 606.
  void LoadTurnSet(tl_int32 setId);
  void Stop();
  void SetLookAngle(tl_float32 targetYaw);
  void ApplyPose(void* pose);
  // The head look chain over the bones whose SkeletonParam rows carry an order.
  void SetupHeadLook(const ChrRagdollParamView& bones);
  bool HasLookChain() const { return lookChain != nullptr; }

  ChrCtrl* owner;
  tl_int32 turnIds[4] = {-1, -1, -1, -1};
  MediatorHandle turnHandle;
  tl_float32 stopAngle = 5.0f;
  tl_uint8 bankHint = 0;
  tl_int32 dashTurnId = -1;
  bool turnWhileMoving = false;
  tl_uint8 stopAndGo = 0;
  tl_float32 dashTime = 0.0f;
  SpinJoint** headJoints = nullptr;
  ComboSpinJoint* lookChain = nullptr;
  tl_int32 jointCount = 0;
  DbgMenuStaticLabelNode* debugPage = nullptr;
  tl_float32 turnWeight = 1.0f;

 protected:
  Vec4 R() const;
  WalkAnim* Walk() const;
  bool HasAnim(tl_int32 id) const;
  MediatorHandle RequestTurn(tl_int32 id, tl_float32 blendTime);
  void ClearSlots();
  // The limited delta; the bank factor (1 without) is applied to its yaw.
  Vec4 LimitedDelta(const Vec4& rotationDelta, tl_float32 y, tl_float32 dt, tl_float32 maxRate, tl_float32 bank) const;
  void SetMotionWeights(tl_float32 w);
  void AddCommonItems(DbgMenuNode* page);
};

class EnemyTurnAnim : public EnemyTurnAnimBase {
 public:
  using EnemyTurnAnimBase::EnemyTurnAnimBase;
  Vec4 Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, tl_float32 maxRate,
              tl_float32 targetYaw, bool special) override;
  bool IsBoss() const override { return false; }
  void AddDebugPage(DbgMenuNode* parent) override;
  // The turn of an angle (radians, signed): its id (-1 none) and ratio.
  tl_int32 Choose(tl_float32 y, tl_float32* ratio) const;
};

class BossTurnAnim : public EnemyTurnAnimBase {
 public:
  static tl_float32 standingThreshold;  // degrees

  using EnemyTurnAnimBase::EnemyTurnAnimBase;
  Vec4 Update(tl_float32 dt, const Vec4& rotationDelta, const Vec4& turnDelta, tl_float32 maxRate,
              tl_float32 targetYaw, bool special) override;
  bool IsBoss() const override { return true; }
  void AddDebugPage(DbgMenuNode* parent) override;
  tl_int32 Choose(tl_float32 y, tl_float32* ratio) const;
};

}  // namespace NS_ZARN
