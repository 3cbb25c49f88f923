/*
 * Turns skeleton bones on top of an animated pose. ComboSpinJoint::Apply walks its joints in the
 * order they were added, writes each targetAngle and at once calls SpinJoint::Apply, which eases
 * the joint's own angle toward it and writes the turned local rotation back into the pose. That
 * angle persists between calls, while a chain pass sets the target anew. Debug pages point
 * straight at the fields, so they have to go before the objects do.
 */
#include "Source/Anim/SpinJoint.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kPi = 3.14159265358979323846f;
constexpr tl_float32 kDegToRad = 0.017453292f;

void Normalize3(hkVector4& v) {
  const tl_float32 len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 0.0f) {
    v.x /= len;
    v.y /= len;
    v.z /= len;
  } else {
    v.x = v.y = v.z = 0.0f;
  }
}

}  // namespace

// ---- one joint

SpinJoint::SpinJoint(AnimCtrl* owner_, tl_int32 boneIndex) : owner(owner_), spinBone(boneIndex) {}

SpinJoint::SpinJoint(AnimCtrl* owner_, const char* boneName)
    : owner(owner_), spinBone(owner_ ? owner_->FindBoneIndex(boneName) : -1), name(boneName) {}

SpinJoint::~SpinJoint() { ReleaseDebugMenu(); }

void SpinJoint::ReleaseDebugMenu() { DbgMenuRemoveOwned(debugNode_); }

void SpinJoint::SetAxisBone(const char* boneName) { axisBone = owner ? owner->FindBoneIndex(boneName) : -1; }

hkQuaternion SpinJoint::Apply(hkaPose* pose) {
  hkQuaternion q;
  // The index is checked on each call because the debug page can set it from -1 to 1000. This exit
  // leaves angle as it is, so easing resumes from there.
  if (disabled || !pose || spinBone < 0 || !pose->getSkeleton() || spinBone >= pose->getSkeleton()->m_numBones)
    return q;
  const hkaSkeleton* skeleton = pose->getSkeleton();
  // A local transform that only the model side knows is rebuilt from it first (the
  // parent's model transform inverted times the bone's; a stale parent is brought up
  // to date first).
  hkQsTransform local = pose->getBoneLocalSpace(spinBone);
  const hkQuaternion r = local.m_rotation;

  hkVector4 axis = fixedAxis;
  if (axisBone >= 0 && axisBone < skeleton->m_numBones) {
    hkQsTransform rel;
    // The inverse spin-bone transform times the axis-bone transform gives the axis bone's position
    // seen from the spin bone; its direction is the axis.
    rel.setMulInverseMul(pose->getBoneModelSpace(spinBone), pose->getBoneModelSpace(axisBone));
    axis.set(rel.m_translation.x, rel.m_translation.y, rel.m_translation.z, 1.0f);
  } else if (useReferenceDir) {
    axis = hkQuatRotate(hkQuatConjugate(pose->getBoneModelSpace(spinBone).m_rotation), referenceDir);
  }
  Normalize3(axis);

  // With gain 0.25 and target 1.0 the angle goes 0, 0.25, 0.4375; gain 1 lands on the target at
  // once.
  angle = static_cast<tl_float32>(static_cast<double>(angle) +
                                  static_cast<double>(gain) * (static_cast<double>(targetAngle) - angle));
  // A zero axis gives the identity, so the bone keeps its rotation.
  q = hkQuatAxisAngle(axis.x, axis.y, axis.z, angle);
  // The turn is added to the rotation found in the pose, so applying twice without a fresh pose
  // turns the bone twice.
  local.m_rotation = hkQuatMul(q, r);
  pose->setBoneLocalSpace(spinBone, local);
  return q;
}

void SpinJoint::BuildDebugMenu(DbgMenuNode* parent) {
  disabled = false;
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuLabelNodeF(parent, u"Spin Joint %hS", name ? name : "");
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<3>(u"Disable Update 【%s】", &disabled, 1));
  AddDbgMenuTweaker<tl_float32>(debugNode_, &gain, u"Gain %f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &spinBone, u"Spin Bone Index %d", -1, 1000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &axisBone, u"Axis Bone Index %d", -1, 1000, 1, 0, 1.0f);
}

// ---- the chain

tl_float32 WrapAngleTruncPi(tl_float32 x) {
  const tl_float32 twoPi = 2.0f * kPi;
  // For x = 4 the quotient is about 1.14, truncated to 1, giving -2.28; x = -4 gives 2.28 because
  // copysign mirrors the offset.
  return x - twoPi * std::trunc((x + std::copysign(kPi, x)) / twoPi);
}

ComboSpinJoint::ComboSpinJoint(tl_int32 capacity) : capacity_(capacity > 0 ? capacity : 0) {
  if (capacity_ == 0) return;
  void* memory = TLAllocate(sizeof(Item) * static_cast<tl_size>(capacity_), 16, TLGetDefaultHeap());
  if (!memory) {
    capacity_ = 0;
    return;
  }
  items_ = static_cast<Item*>(memory);
  for (tl_int32 i = 0; i < capacity_; ++i) new (&items_[i]) Item();
}

ComboSpinJoint::~ComboSpinJoint() {
  // A joint's page still under the chain's page means the joint is still there (a
  // joint's destruction removes its page): let it drop the page before the chain's
  // page goes, so that it keeps no pointer to a freed page.
  for (tl_int32 i = 0; debugNode_ && i < count_; ++i) {
    for (tl_size c = 0; items_[i].jointPage && c < debugNode_->GetChildCount(); ++c) {
      // jointPage is only compared, not followed, and the joint is touched only after a match,
      // because both may already be gone.
      if (debugNode_->GetChild(c) == items_[i].jointPage) {
        items_[i].joint->ReleaseDebugMenu();
        break;
      }
    }
  }
  DbgMenuRemoveOwned(debugNode_);
  TLDeallocate(items_);
}

tl_int32 ComboSpinJoint::Add(SpinJoint* joint, tl_float32 maxAngleDegrees) {
  if (count_ >= capacity_) return -1;
  items_[count_].joint = joint;
  items_[count_].maxAngle = maxAngleDegrees;
  return count_++;
}

void ComboSpinJoint::Reset() {
  angle = 0.0f;
  for (tl_int32 i = 0; i < count_; ++i) {
    if (SpinJoint* j = items_[i].joint) j->targetAngle = j->angle = 0.0f;
  }
}

// r is the twist still to share. An angle of -1.0 with limits of 30, 30 and 180 degrees gives
// targets of -0.524, -0.476 and 0; twist beyond the sum of the limits is dropped.
void ComboSpinJoint::Apply(hkaPose* pose) {
  tl_float32 r = std::fabs(angle);
  const tl_float32 sign = r != 0.0f ? angle / r : 0.0f;
  for (tl_int32 i = 0; i < count_; ++i) {
    Item& item = items_[i];
    if (!item.joint) continue;
    tl_float32 m = item.maxAngle * kDegToRad;
    if (r < m) m = r;
    if (r > 0.0f) {
      item.joint->targetAngle = WrapAngleTruncPi(sign * m);
      r -= m;
    } else {
      // The joint is still applied so that, with a gain below 1, it eases back to zero.
      item.joint->targetAngle = 0.0f;
    }
    item.rotation = item.joint->Apply(pose);
  }
}

// Call after the joints were added: joints added later get no page, because a second call returns
// early.
void ComboSpinJoint::BuildDebugMenu(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Combo Spin Joint");
  if (!debugNode_) return;
  for (tl_int32 i = 0; i < count_; ++i) {
    if (items_[i].joint) {
      items_[i].joint->BuildDebugMenu(debugNode_);
      items_[i].jointPage = items_[i].joint->GetDebugNode();
    }
    AddDbgMenuTweaker<tl_float32>(debugNode_, &items_[i].maxAngle, u"Max Angle %f", 0.0f, 180.0f, 1.0f, 0, 1.0f);
  }
}

}  // namespace NS_ZARN
