/*
 * Builds and copies groups of reference-counted physics objects, applies a damped spring between
 * two bodies, and turns a target pose into body velocities. The lists take one reference per entry
 * and give it back on destruction, so whoever creates an object still has to drop its own
 * reference after adding it. Cloning a system runs in a fixed order: bodies first, then phantoms,
 * constraints and actions, because the last two find their new bodies by matching positions in the
 * old and new body lists. A clone that fails partway is released as a whole and null is returned.
 */
#include "Platform/Physics/hkpPhysicsSystem.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

template <class T>
void ReleaseAll(hkArray<T*>& list) {
  for (T* object : list)
    if (object) object->removeReference();
  list.clear();
}

// The reference is taken after the push succeeds, so a refused add leaves the object's count
// unchanged. An object added twice is listed twice and holds two references, which ReleaseAll
// gives back one by one.
template <class T>
bool AddReferenced(hkArray<T*>& list, T* object) {
  if (!object || !list.pushBack(object)) return false;
  object->addReference();
  return true;
}

// The clone of the template body at the same index, or null.
hkpRigidBody* Counterpart(const hkpRigidBody* body, const hkArray<hkpRigidBody*>& templates,
                          const hkArray<hkpRigidBody*>& bodies) {
  // The two lists run in parallel because clone() adds one new body per old one, in order. The
  // size check covers a new list left shorter by a failed copy.
  const int i = templates.indexOf(const_cast<hkpRigidBody*>(body));
  return i >= 0 && i < bodies.getSize() ? bodies[i] : nullptr;
}

// Covers two kinds of phantom; another kind, or a null pointer, gives null, which makes the whole
// system clone fail. The shape phantom's copy shares the original's shape.
hkpPhantom* ClonePhantom(const hkpPhantom* phantom) {
  if (const auto* box = dynamic_cast<const hkpAabbPhantom*>(phantom)) {
    void* block = hkKitAllocate(sizeof(hkpAabbPhantom));
    if (!block) return nullptr;
    return new (block) hkpAabbPhantom(box->getAabb(), box->getCollidable()->getCollisionFilterInfo());
  }
  if (const auto* shaped = dynamic_cast<const hkpSimpleShapePhantom*>(phantom)) {
    void* block = hkKitAllocate(sizeof(hkpSimpleShapePhantom));
    if (!block) return nullptr;
    return new (block) hkpSimpleShapePhantom(shaped->getShape(), shaped->getTransform(),
                                             shaped->getCollidable()->getCollisionFilterInfo());
  }
  return nullptr;
}

}  // namespace

hkpPhysicsSystem::~hkpPhysicsSystem() {
  ReleaseAll(m_actions);
  ReleaseAll(m_constraints);
  ReleaseAll(m_phantoms);
  ReleaseAll(m_rigidBodies);
  hkKitFree(name_);
}

bool hkpPhysicsSystem::addRigidBody(hkpRigidBody* body) { return AddReferenced(m_rigidBodies, body); }
bool hkpPhysicsSystem::addPhantom(hkpPhantom* phantom) { return AddReferenced(m_phantoms, phantom); }
bool hkpPhysicsSystem::addConstraint(hkpConstraintInstance* constraint) { return AddReferenced(m_constraints, constraint); }
bool hkpPhysicsSystem::addAction(hkpAction* action) { return AddReferenced(m_actions, action); }

void hkpPhysicsSystem::setName(const char* name) {
  // The copy is made before the old name is freed, so passing this system's own getName() works.
  char* copy = nullptr;
  if (name) {
    const std::size_t n = std::strlen(name);
    copy = static_cast<char*>(hkKitAllocate(n + 1));
    if (copy) std::memcpy(copy, name, n + 1);
  }
  hkKitFree(name_);
  name_ = copy;
}

hkpPhysicsSystem* hkpPhysicsSystem::clone() const {
  void* block = hkKitAllocate(sizeof(hkpPhysicsSystem));
  if (!block) return nullptr;
  hkpPhysicsSystem* out = new (block) hkpPhysicsSystem();
  out->setName(name_);
  out->m_userData = m_userData;
  // After a failure the loops keep running, but the short-circuit stops further adds; each later
  // copy is simply released again, and cleanup happens once at the end.
  bool ok = true;
  for (const hkpRigidBody* body : m_rigidBodies) {
    hkpRigidBody* copy = body ? body->clone() : nullptr;
    ok = ok && copy && out->addRigidBody(copy);
    // Drops the creator's reference: after a successful add the new system is the body's sole
    // owner, and after a failed one the copy is destroyed here.
    if (copy) copy->removeReference();
  }
  for (const hkpPhantom* phantom : m_phantoms) {
    hkpPhantom* copy = ClonePhantom(phantom);
    ok = ok && copy && out->addPhantom(copy);
    if (copy) copy->removeReference();
  }
  for (const hkpConstraintInstance* c : m_constraints) {
    // A body that is not in this system has no counterpart, so that side of the new constraint
    // becomes null.
    hkpRigidBody* a = Counterpart(c->getRigidBodyA(), m_rigidBodies, out->m_rigidBodies);
    hkpRigidBody* b = Counterpart(c->getRigidBodyB(), m_rigidBodies, out->m_rigidBodies);
    hkpConstraintInstance* copy = c->clone(a, b);
    ok = ok && copy && out->addConstraint(copy);
    if (copy) copy->removeReference();
  }
  for (const hkpAction* action : m_actions) {
    // An action that returns no clone is left out without failing the system; a clone that cannot
    // be added does fail it.
    hkpAction* copy = action ? action->clone(m_rigidBodies, out->m_rigidBodies) : nullptr;
    if (copy) {
      ok = ok && out->addAction(copy);
      copy->removeReference();
    }
  }
  if (!ok) {
    out->removeReference();
    return nullptr;
  }
  return out;
}

hkpPhysicsData::~hkpPhysicsData() { ReleaseAll(m_systems); }

bool hkpPhysicsData::addPhysicsSystem(hkpPhysicsSystem* system) { return AddReferenced(m_systems, system); }

// ---- spring

hkpSpringAction::hkpSpringAction(hkpRigidBody* a, hkpRigidBody* b) : a_(a), b_(b) {
  if (a_) a_->addReference();
  if (b_) b_->addReference();
}

hkpSpringAction::~hkpSpringAction() {
  if (a_) a_->removeReference();
  if (b_) b_->removeReference();
}

namespace {
hkVector4 TransformPoint(const hkTransform& t, const hkVector4& p) {
  return hkVector4(t.m_col[0].x * p.x + t.m_col[1].x * p.y + t.m_col[2].x * p.z + t.m_translation.x,
                   t.m_col[0].y * p.x + t.m_col[1].y * p.y + t.m_col[2].y * p.z + t.m_translation.y,
                   t.m_col[0].z * p.x + t.m_col[1].z * p.y + t.m_col[2].z * p.z + t.m_translation.z, 0);
}
}  // namespace

// Changes velocities directly. With strength 1000, rest length 1, pivots 1.5 apart and no relative
// motion, the force is 500; for a mass of 10 and dt 0.01 each body gains 0.5 toward the other.
void hkpSpringAction::applyAction(hkReal dt) {
  if (!a_ || !b_ || dt <= 0) return;
  const hkVector4 pa = TransformPoint(a_->getTransform(), m_positionA);
  const hkVector4 pb = TransformPoint(b_->getTransform(), m_positionB);
  const hkReal dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
  const hkReal len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Coinciding pivots give no direction to pull along, and the divisions by len below need it to
  // be non-zero.
  if (len < 1e-6f) return;
  const hkVector4 va = a_->getLinearVelocity(), vb = b_->getLinearVelocity();
  // Positive when the bodies move apart, so damping then adds to the pull. Linear velocities alone
  // count here; spin does not.
  const hkReal closing = ((vb.x - va.x) * dx + (vb.y - va.y) * dy + (vb.z - va.z) * dz) / len;
  const hkReal force = m_strength * (len - m_restLength) + m_damping * closing;
  const hkReal fx = force * dx / len, fy = force * dy / len, fz = force * dz / len;
  if (a_->getMotionType() < hkpMotion::MOTION_KEYFRAMED) {
    const hkReal k = dt / (a_->getMass() > 0 ? a_->getMass() : 1.0f);
    a_->setLinearVelocity(hkVector4(va.x + fx * k, va.y + fy * k, va.z + fz * k));
  }
  if (b_->getMotionType() < hkpMotion::MOTION_KEYFRAMED) {
    const hkReal k = dt / (b_->getMass() > 0 ? b_->getMass() : 1.0f);
    b_->setLinearVelocity(hkVector4(vb.x - fx * k, vb.y - fy * k, vb.z - fz * k));
  }
}

hkpAction* hkpSpringAction::clone(const hkArray<hkpRigidBody*>& templates, const hkArray<hkpRigidBody*>& bodies) const {
  hkpRigidBody* a = Counterpart(a_, templates, bodies);
  hkpRigidBody* b = Counterpart(b_, templates, bodies);
  // A spring needs both ends among the cloned bodies; otherwise the system clone goes on without
  // it.
  if (!a || !b) return nullptr;
  void* block = hkKitAllocate(sizeof(hkpSpringAction));
  if (!block) return nullptr;
  auto* copy = new (block) hkpSpringAction(a, b);
  copy->m_positionA = m_positionA;
  copy->m_positionB = m_positionB;
  copy->m_restLength = m_restLength;
  copy->m_strength = m_strength;
  copy->m_damping = m_damping;
  copy->setName(getName());
  return copy;
}

// ---- keyframes

void hkpKeyFrameUtility::applyHardKeyFrame(const hkVector4& nextPosition, const hkQuaternion& nextOrientation,
                                           hkReal invDeltaTime, hkpRigidBody* body) {
  if (!body) return;
  const hkVector4 p = body->getPosition();
  // The whole gap is covered in one step: 0.5 units at an invDeltaTime of 60 gives a speed of 30.
  body->setLinearVelocity(hkVector4((nextPosition.x - p.x) * invDeltaTime, (nextPosition.y - p.y) * invDeltaTime,
                                    (nextPosition.z - p.z) * invDeltaTime));
  // The rotation from the current orientation to the next, as an axis times angle.
  const hkQuaternion q = body->getRotation();
  const hkVector4& a = nextOrientation.m_vec;
  // The conjugate of the current rotation; next times conjugate is the remaining turn in world
  // space.
  const hkVector4 c(-q.m_vec.x, -q.m_vec.y, -q.m_vec.z, q.m_vec.w);
  hkReal x = a.w * c.x + a.x * c.w + a.y * c.z - a.z * c.y;
  hkReal y = a.w * c.y - a.x * c.z + a.y * c.w + a.z * c.x;
  hkReal z = a.w * c.z + a.x * c.y - a.y * c.x + a.z * c.w;
  hkReal w = a.w * c.w - a.x * c.x - a.y * c.y - a.z * c.z;
  // A quaternion and its negative are the same rotation. Keeping w non-negative picks the shorter
  // way, so a 270 degree turn becomes 90 degrees the other way.
  if (w < 0) x = -x, y = -y, z = -z, w = -w;
  const hkReal s = std::sqrt(x * x + y * y + z * z);
  hkVector4 omega;
  if (s > 1e-7f) {
    // s and w are the sine and cosine of half the angle. A quarter turn has both at 0.7071, giving
    // 1.5708 radians, or about 94.2 radians per second at 60 steps per second.
    const hkReal angle = 2.0f * std::atan2(s, w);
    const hkReal k = angle / s * invDeltaTime;
    omega.set(x * k, y * k, z * k);
  }
  body->setAngularVelocity(omega);
}
