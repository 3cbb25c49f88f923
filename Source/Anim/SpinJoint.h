// Spin joints: a `SpinJoint` turns one skeleton bone of an animated pose about an axis by
// an angle that follows a target angle by a gain each application; it is applied after
// the animation update, directly on the pose's local bone transforms. A
// `ComboSpinJoint` shares one signed twist among a chain of spin joints in order, each
// taking at most its maximum angle.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkaAnimation.h"

namespace NS_ZARN {

class AnimCtrl;
class DbgMenuNode;
class DbgMenuItemNode;

class SpinJoint {
 public:
  SpinJoint(AnimCtrl* owner, tl_int32 boneIndex);
  // The bone by its name in the owner's skeleton (-1 when not found); the name is kept
  // (not copied) for the debug page.
  SpinJoint(AnimCtrl* owner, const char* boneName);
  virtual ~SpinJoint();
  SpinJoint(const SpinJoint&) = delete;
  SpinJoint& operator=(const SpinJoint&) = delete;

  void SetAxisBone(const char* boneName);
  // Moves the angle toward the target and turns the bone; answers the rotation applied
  // (the identity while disabled, without a pose or without a bone).
  hkQuaternion Apply(hkaPose* pose);
  // Clears `disabled`, then adds the page "Spin Joint <name>" under the parent.
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // Takes the page out of its parent and frees it.
  void ReleaseDebugMenu();

  AnimCtrl* owner;
  tl_int32 spinBone;
  tl_int32 axisBone = -1;
  tl_float32 targetAngle = 0.0f;  // radians, written by the owner every frame
  tl_float32 angle = 0.0f;        // radians
  tl_float32 maxAngle = 180.0f;   // degrees, kept for the owner
  tl_float32 gain = 1.0f;
  hkVector4 fixedAxis{0.0f, 0.0f, 1.0f, 0.0f};     // in the bone's local frame
  hkVector4 referenceDir{0.0f, 0.0f, 1.0f, 0.0f};  // in model space
  bool useReferenceDir = false;
  bool disabled = false;
  const char* name = nullptr;

 private:
  DbgMenuItemNode* debugNode_ = nullptr;
};

// x - 2 pi trunc((x + copysign(pi, x)) / 2 pi): the chain's own wrap into -pi..pi, apart
// from the round-half-away wrap of the angle differences.
tl_float32 WrapAngleTruncPi(tl_float32 x);

class ComboSpinJoint {
 public:
  struct Item {
    SpinJoint* joint = nullptr;
    tl_float32 maxAngle = 180.0f;  // degrees
    hkQuaternion rotation;          // the joint's last rotation
    DbgMenuItemNode* jointPage = nullptr;  // the joint's page under the chain's page
  };

  explicit ComboSpinJoint(tl_int32 capacity);
  ~ComboSpinJoint();
  ComboSpinJoint(const ComboSpinJoint&) = delete;
  ComboSpinJoint& operator=(const ComboSpinJoint&) = delete;

  // The item index, or -1 when the chain is full (nothing changes then).
  tl_int32 Add(SpinJoint* joint, tl_float32 maxAngleDegrees);
  // The angle and every joint's target and current angle back to 0.
  void Reset();
  void Apply(hkaPose* pose);
  // The page "Combo Spin Joint": each joint's own page and its "Max Angle %f". The
  // joints belong to the owner; a joint that goes first takes its page with it, and the
  // chain's destruction takes the pages of the joints still there.
  void BuildDebugMenu(DbgMenuNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  tl_int32 GetCapacity() const { return capacity_; }
  tl_int32 GetCount() const { return count_; }
  const Item& GetItem(tl_int32 i) const { return items_[i]; }
  Item& GetItem(tl_int32 i) { return items_[i]; }

  tl_float32 angle = 0.0f;  // radians, signed: the twist to share

 private:
  tl_int32 capacity_;
  tl_int32 count_ = 0;
  Item* items_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
