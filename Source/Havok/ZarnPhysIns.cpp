/*
 * Leads kit objects back to their instance, kind and index, and writes filter info, motion types
 * and quality types onto lists of bodies and phantoms. The queries read an object's user data as
 * the address of a ZarnPhysUserData record, so that record has to stay alive as long as the link
 * does. The motion type setters weigh the wanted type against the template body in TargetFor, then
 * go through ChangeMotionType, which touches the kit only on a real difference. These setters act
 * at once; RequestWorldUpdate instead puts the instance in its world's pending list.
 */
#include "Source/Havok/ZarnPhysIns.h"

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace NS_ZARN {

namespace {

const ZarnPhysUserData* RecordOf(hkUlong userData) { return reinterpret_cast<const ZarnPhysUserData*>(userData); }

// Picks the type by precedence: a fixed target wins, then a fixed template sets leave so that the
// body keeps whatever type it has, then keyframed wins if either side asks for it. For example,
// target 4 with a template of type 5 leaves the body alone, while a dynamic target with a template
// of type 4 gives 4. A missing template counts as MOTION_INVALID and so never restricts the
// target.
hkpMotion::MotionType TargetFor(tl_int32 target, const hkpRigidBody* templ, bool& leave) {
  const hkpMotion::MotionType templateType = templ ? templ->getMotionType() : hkpMotion::MOTION_INVALID;
  leave = false;
  if (target == hkpMotion::MOTION_FIXED) return hkpMotion::MOTION_FIXED;
  if (templateType == hkpMotion::MOTION_FIXED) {
    leave = true;
    return hkpMotion::MOTION_FIXED;
  }
  if (target == hkpMotion::MOTION_KEYFRAMED || templateType == hkpMotion::MOTION_KEYFRAMED)
    return hkpMotion::MOTION_KEYFRAMED;
  return static_cast<hkpMotion::MotionType>(target);
}

void ChangeMotionType(hkpRigidBody* body, hkpMotion::MotionType type) {
  // Setting the same type again would still wake the body and filter it again, so an equal type
  // ends here.
  if (!body || body->getMotionType() == type) return;
  body->setMotionType(type, HK_ENTITY_ACTIVATION_DO_ACTIVATE, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
}

void SetOneBodyMotionType(hkArray<hkpRigidBody*>& bodies, const hkArray<hkpRigidBody*>& templates, tl_int32 target,
                          tl_int32 index) {
  if (index < 0 || index >= bodies.getSize()) return;
  // A body beyond the end of the template list has no template and takes the target type as it is.
  const hkpRigidBody* templ = index < templates.getSize() ? templates[index] : nullptr;
  bool leave = false;
  const hkpMotion::MotionType type = TargetFor(target, templ, leave);
  if (!leave) ChangeMotionType(bodies[index], type);
}

}  // namespace

ZarnPhysIns::ZarnPhysIns(tl_int16 ownerKind, void* owner) : ownerKind_(ownerKind), changeFlags_(0), owner_(owner) {}

void ZarnPhysIns::RequestWorldUpdate() {
  // The queued bit keeps the instance from entering the list twice; CollectWorldChanges clears it,
  // and the next request can queue again.
  if (!world_ || (changeFlags_ & kQueued)) return;
  world_->QueueInstance(this);
}

tl_uint32 GetPhysUserDataKind(const hkpWorldObject* object) {
  const ZarnPhysUserData* data = object ? RecordOf(object->getUserData()) : nullptr;
  // Flags of 9 (binary 1001) give (9 & 0x1C) >> 2 = 2, a phantom; the wanted bit falls outside the
  // mask.
  return data ? (data->flags & ZarnPhysUserData::kKindMask) >> ZarnPhysUserData::kKindShift : 0;
}

tl_uint32 GetPhysUserDataKind(const hkpConstraintInstance* constraint) {
  const ZarnPhysUserData* data = constraint ? RecordOf(constraint->getUserData()) : nullptr;
  return data ? (data->flags & ZarnPhysUserData::kKindMask) >> ZarnPhysUserData::kKindShift : 0;
}

tl_int32 GetPhysUserDataIndex(const hkpWorldObject* object) {
  const ZarnPhysUserData* data = object ? RecordOf(object->getUserData()) : nullptr;
  // The answer for a missing record is -1 because 0 is a real index, the one phantoms use.
  return data ? data->index : -1;
}

tl_int32 GetPhysUserDataIndex(const hkpConstraintInstance* constraint) {
  const ZarnPhysUserData* data = constraint ? RecordOf(constraint->getUserData()) : nullptr;
  return data ? data->index : -1;
}

ZarnPhysIns* GetPhysUserDataInstance(const hkpWorldObject* object) {
  const ZarnPhysUserData* data = object ? RecordOf(object->getUserData()) : nullptr;
  return data ? data->instance : nullptr;
}

ZarnPhysIns* GetPhysUserDataInstance(const hkpConstraintInstance* constraint) {
  const ZarnPhysUserData* data = constraint ? RecordOf(constraint->getUserData()) : nullptr;
  return data ? data->instance : nullptr;
}

void SetBodyFilterInfo(tl_int32 index, hkArray<hkpRigidBody*>& bodies, tl_uint32 info) {
  if (index < 0 || index >= bodies.getSize()) return;
  hkpRigidBody* body = bodies[index];
  if (!body) return;
  // The info has to be stored before the world filters the body again, or that check would still
  // see the old value.
  body->getCollidableRw()->setCollisionFilterInfo(info);
  if (hkpWorld* world = body->getWorld())
    world->updateCollisionFilterOnEntity(body, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                         HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS);
}

void SetBodiesFilterInfo(hkArray<hkpRigidBody*>& bodies, tl_uint32 info) {
  for (tl_int32 i = 0; i < bodies.getSize(); ++i) SetBodyFilterInfo(i, bodies, info);
}

void SetPhantomsFilterInfo(hkArray<hkpPhantom*>& phantoms, tl_uint32 info) {
  for (hkpPhantom* phantom : phantoms) {
    if (!phantom) continue;
    phantom->getCollidableRw()->setCollisionFilterInfo(info);
    if (hkpWorld* world = phantom->getWorld())
      world->updateCollisionFilterOnPhantom(phantom, HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS);
  }
}

void RestoreBodiesMotionType(hkArray<hkpRigidBody*>& bodies, const hkArray<hkpRigidBody*>& templates) {
  // Stops at the shorter list, so bodies without a template keep their current type, as do those
  // whose template is null.
  for (tl_int32 i = 0; i < bodies.getSize() && i < templates.getSize(); ++i) {
    if (templates[i]) ChangeMotionType(bodies[i], templates[i]->getMotionType());
  }
}

void SetBodyMotionType(hkArray<hkpRigidBody*>& bodies, const hkArray<hkpRigidBody*>& templates, tl_int32 motionType,
                       tl_int32 index) {
  SetOneBodyMotionType(bodies, templates, motionType, index);
}

void SetAllBodiesMotionType(tl_int32 motionType, hkArray<hkpRigidBody*>& bodies,
                            const hkArray<hkpRigidBody*>& templates) {
  for (tl_int32 i = 0; i < bodies.getSize(); ++i) SetOneBodyMotionType(bodies, templates, motionType, i);
}

void SetBodyQualityType(tl_int32 index, hkArray<hkpRigidBody*>& bodies, tl_int8 quality) {
  if (index < 0 || index >= bodies.getSize() || !bodies[index]) return;
  bodies[index]->getCollidableRw()->setQualityType(quality);
}

void SetAllBodiesQualityType(hkArray<hkpRigidBody*>& bodies) {
  for (hkpRigidBody* body : bodies)
    if (body) body->getCollidableRw()->setQualityType(1);
}

}  // namespace NS_ZARN
