/*
 * Runs a reference-counted physics world on top of Bullet: each body or phantom owns a Bullet
 * collision object whose user pointer leads back to it, and Bullet's callbacks use that link to
 * reach the collision filter and the collectors. Adding an object to the world takes a reference,
 * sets its world_ pointer and enters it in Bullet; removal undoes this and drops the reference
 * last. Constraints build their Bullet joints when added and free them when removed. Stepping
 * moves keyframed bodies first, lets Bullet simulate, then limits speeds and reports border
 * crossings. Ray, sweep and contact queries translate Bullet's hits into root and leaf bodies with
 * shape keys.
 */
#include "Platform/Physics/hkpWorld.h"

#include "Platform/Physics/hkpMeshShape.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {

btVector3 ToBt(const hkVector4& v) { return btVector3(v.x, v.y, v.z); }
// The fourth component has no counterpart in Bullet, so the caller picks it: 0 by default, 1 for a
// transform's translation, and the hit fraction or distance for contact normals.
hkVector4 FromBt(const btVector3& v, hkReal w = 0) { return hkVector4(v.x(), v.y(), v.z(), w); }

btTransform ToBt(const hkTransform& t) {
  // The kit's columns are the rotation matrix's columns.
  btMatrix3x3 basis(t.m_col[0].x, t.m_col[1].x, t.m_col[2].x, t.m_col[0].y, t.m_col[1].y, t.m_col[2].y,
                    t.m_col[0].z, t.m_col[1].z, t.m_col[2].z);
  // The matrix constructor takes its nine values row by row, which is why the x parts of the three
  // columns come first above. Passing the columns one after another would give the transposed,
  // that is inverse, rotation.
  return btTransform(basis, ToBt(t.m_translation));
}

// Makes a Bullet object in the kit's memory (Bullet's own classes route their
// operator new through the aligned allocator hooks).
template <class T, class... A>
T* MakeBullet(A&&... args) {
  return new T(static_cast<A&&>(args)...);
}

btQuaternion ToBt(const hkQuaternion& q) { return btQuaternion(q.m_vec.x, q.m_vec.y, q.m_vec.z, q.m_vec.w); }
hkQuaternion FromBt(const btQuaternion& q) {
  hkQuaternion out;
  out.m_vec.set(q.x(), q.y(), q.z(), q.w());
  return out;
}

hkTransform FromBt(const btTransform& t) {
  hkTransform out;
  const btMatrix3x3& m = t.getBasis();
  // Bullet indexes by row and then column, so column c is gathered across the three rows. This
  // mirrors the conversion in the other direction.
  for (int c = 0; c < 3; ++c) out.m_col[c].set(m[0][c], m[1][c], m[2][c], 0);
  out.m_translation = FromBt(t.getOrigin(), 1);
  return out;
}

// A kit-memory copy of a name (null for null, and when the kit's memory has no room).
char* CopyKitName(const char* name) {
  if (!name) return nullptr;
  const std::size_t n = std::strlen(name);
  char* copy = static_cast<char*>(hkKitAllocate(n + 1));
  if (copy) std::memcpy(copy, name, n + 1);
  return copy;
}

// Copies before freeing, so a caller may pass the string the field already points to. If the copy
// gets no memory, the old name is still freed and the field becomes null.
void ReplaceKitName(char*& field, const char* name) {
  char* copy = CopyKitName(name);
  hkKitFree(field);
  field = copy;
}

}  // namespace

// Keeps the upper 16 bits of the float: sign, 8 exponent bits and 7 mantissa bits. The rest is cut
// off, not rounded, so 0.05 (0x3D4CCCCD) is stored as 0x3D4C and reads back as 0.0498046875.
void hkHalf::set(hkReal v) {
  hkUint32 bits;
  std::memcpy(&bits, &v, 4);
  m_value = static_cast<hkUint16>(bits >> 16);
}

// Puts the stored bits back in the upper half with zeros below. Values that need no more than 7
// mantissa bits, such as 1.0 or 0.5, come back exactly.
hkReal hkHalf::get() const {
  const hkUint32 bits = static_cast<hkUint32>(m_value) << 16;
  hkReal v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// ---- the Bullet side of a world

// Routes Bullet's broad-phase question to the world's filter.
struct hkpWorldImpl : public btOverlapFilterCallback {
  // The configuration and solver are members, so they are already constructed when their addresses
  // are handed out here. The ghost pair callback is what makes Bullet tell ghost objects which
  // objects overlap them; without it phantoms would report no overlaps.
  explicit hkpWorldImpl(hkpWorld* owner_) : owner(owner_) {
    broadphase = new btDbvtBroadphase();
    dispatcher = new btCollisionDispatcher(&configuration);
    world = new btDiscreteDynamicsWorld(dispatcher, broadphase, &solver, &configuration);
    world->getPairCache()->setOverlapFilterCallback(this);
    world->getPairCache()->setInternalGhostPairCallback(&ghostPairs);
  }
  // The Bullet world goes first because it still uses the dispatcher and the broad phase while it
  // is torn down. The configuration and solver, being members, are destroyed after this body has
  // run.
  ~hkpWorldImpl() override {
    delete world;
    delete dispatcher;
    delete broadphase;
  }

  // Bullet asks this when two boxes begin to overlap, and the answer holds while the pair stays
  // cached. A changed filter therefore has no effect on existing pairs until Refilter takes the
  // object out and puts it back. A collision object without a kit owner is let through.
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    const hkpWorldObject* a = hkpWorldObject::fromBulletObject(static_cast<btCollisionObject*>(proxy0->m_clientObject));
    const hkpWorldObject* b = hkpWorldObject::fromBulletObject(static_cast<btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b) return true;
    return owner->isCollisionEnabled(*a->getCollidable(), *b->getCollidable());
  }

  // Entities need addRigidBody, which puts them under gravity and the solver; phantoms enter as
  // plain collision objects. The cast relies on the entity type being given to objects built
  // around a btRigidBody. RemoveObject must take the same branch for the same object.
  void AddObject(hkpWorldObject* object) {
    if (object->getCollidable()->getType() == BROAD_PHASE_ENTITY) {
      world->addRigidBody(static_cast<btRigidBody*>(object->getBulletObject()));
    } else {
      world->addCollisionObject(object->getBulletObject());
    }
  }
  void RemoveObject(hkpWorldObject* object) {
    if (object->getCollidable()->getType() == BROAD_PHASE_ENTITY) {
      world->removeRigidBody(static_cast<btRigidBody*>(object->getBulletObject()));
    } else {
      world->removeCollisionObject(object->getBulletObject());
    }
  }

  hkpWorld* owner;
  btDefaultCollisionConfiguration configuration;
  btSequentialImpulseConstraintSolver solver;
  btGhostPairCallback ghostPairs;
  btBroadphaseInterface* broadphase = nullptr;
  btCollisionDispatcher* dispatcher = nullptr;
  btDiscreteDynamicsWorld* world = nullptr;
};

namespace {

// Calls an action once per step.
class ActionAdapter : public btActionInterface {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();
  explicit ActionAdapter(hkpAction* action) : action_(action) {}
  // Runs inside stepSimulation, so an action sees the bodies as Bullet has them at that point of
  // the step.
  void updateAction(btCollisionWorld*, btScalar dt) override { action_->applyAction(dt); }
  void debugDraw(btIDebugDraw*) override {}

 private:
  // Held without a reference: the action owns its adapter and deletes it in its destructor, so a
  // reference back would keep both alive forever.
  hkpAction* action_;
};

}  // namespace

// ---- shapes

hkpShape::~hkpShape() { delete shape_; }

hkpSphereShape::hkpSphereShape(hkReal radius)
    : hkpConvexShape(HK_SHAPE_SPHERE, MakeBullet<btSphereShape>(radius)), radius_(radius) {}

// The margin is part of the box and does not enlarge it: a half extent of 1 with a convex radius
// of 0.05 gives a core of 0.95 plus 0.05 of rounding.
hkpBoxShape::hkpBoxShape(const hkVector4& halfExtents, hkReal convexRadius)
    : hkpConvexShape(HK_SHAPE_BOX, MakeBullet<btBoxShape>(ToBt(halfExtents))), halfExtents_(halfExtents) {
  // Bullet keeps the margin inside the half extents.
  getBulletShape()->setMargin(convexRadius);
}

namespace {
// Two spheres of equal radius whose convex hull is the capsule. This lets the end points lie
// anywhere in the shape's space, while Bullet's own capsule is centred on the origin along a fixed
// axis.
btCollisionShape* MakeCapsule(const hkVector4& a, const hkVector4& b, hkReal radius) {
  const btVector3 centres[2] = {ToBt(a), ToBt(b)};
  const btScalar radii[2] = {radius, radius};
  return MakeBullet<btMultiSphereShape>(centres, radii, 2);
}
}  // namespace

hkpCapsuleShape::hkpCapsuleShape(const hkVector4& a, const hkVector4& b, hkReal radius)
    : hkpConvexShape(HK_SHAPE_CAPSULE, MakeCapsule(a, b, radius)), vertices_{a, b}, radius_(radius) {}

// Changes the Bullet sphere in place, so objects using it see the new size. Bodies keep the
// inertia worked out when their mass properties were last set.
void hkpSphereShape::setRadius(hkReal radius) {
  radius_ = radius;
  static_cast<btSphereShape*>(getBulletShape())->setUnscaledRadius(radius);
}

// The mask folds every index onto the two ends: 0 and 2 change the first vertex, 1 and 3 the
// second.
void hkpCapsuleShape::setVertex(int i, const hkVector4& vertex) {
  vertices_[i & 1] = vertex;
  Rebuild();
}

void hkpCapsuleShape::setRadius(hkReal radius) {
  radius_ = radius;
  Rebuild();
}

void hkpCapsuleShape::Rebuild() {
  // Bullet's multi-sphere keeps its spheres to itself: the shape is made again in its
  // own place, so the objects that point at it keep a valid shape.
  auto* shape = static_cast<btMultiSphereShape*>(getBulletShape());
  const btVector3 centres[2] = {ToBt(vertices_[0]), ToBt(vertices_[1])};
  const btScalar radii[2] = {radius_, radius_};
  // The old shape must be destroyed before the new one is built in the same memory, or what it
  // allocated would leak. Type and size are the same, so the address stays valid for collision
  // objects and for the later delete. Settings such as a local scaling return to their defaults.
  shape->~btMultiSphereShape();
  new (shape) btMultiSphereShape(centres, radii, 2);
}

// ---- world objects

hkpWorldObject::hkpWorldObject(hkpBroadPhaseType type, btCollisionObject* object, hkUint32 filterInfo)
    : object_(object) {
  collidable_.owner_ = this;
  collidable_.type_ = type;
  collidable_.filterInfo_ = filterInfo;
  // This link is what fromBulletObject reads, and filtering, overlaps and queries all depend on
  // it. It must be set before the object enters a Bullet world.
  object_->setUserPointer(this);
}

// Derived classes whose shape must outlive the Bullet object delete the object themselves and set
// the pointer to null, which turns this delete into a no-op.
hkpWorldObject::~hkpWorldObject() { delete object_; }

// Null for a null object and for one without a user pointer, such as the temporary object
// ContactsAt uses for its test.
hkpWorldObject* hkpWorldObject::fromBulletObject(const btCollisionObject* object) {
  return object ? static_cast<hkpWorldObject*>(object->getUserPointer()) : nullptr;
}

namespace {

// The body starts with mass 0, and the hkpRigidBody constructor then gives it its real mass and
// inertia through ApplyMotionType. No motion state is used, so the body's world transform is the
// one record of its pose.
btRigidBody* MakeBody(const hkpRigidBodyCinfo& info) {
  btRigidBody::btRigidBodyConstructionInfo bt(0, nullptr, info.m_shape ? info.m_shape->getBulletShape() : nullptr);
  bt.m_startWorldTransform.setOrigin(ToBt(info.m_position));
  const hkVector4& q = info.m_rotation.m_vec;
  bt.m_startWorldTransform.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
  bt.m_friction = info.m_friction;
  bt.m_restitution = info.m_restitution;
  return MakeBullet<btRigidBody>(bt);
}

}  // namespace

hkpRigidBody::hkpRigidBody(const hkpRigidBodyCinfo& info)
    : hkpWorldObject(BROAD_PHASE_ENTITY, MakeBody(info), info.m_collisionFilterInfo),
      shape_(info.m_shape),
      motionType_(info.m_motionType),
      mass_(info.m_mass),
      centerOfMass_(info.m_centerOfMass),
      maxLinearVelocity_(info.m_maxLinearVelocity),
      maxAngularVelocity_(info.m_maxAngularVelocity),
      allowedPenetrationDepth_(info.m_allowedPenetrationDepth),
      restitution_(info.m_restitution),
      friction_(info.m_friction) {
  // The Bullet body points at this shape without owning it, so the reference must last until that
  // body is deleted.
  if (shape_) shape_->addReference();
  getCollidableRw()->setQualityType(info.m_qualityType);
  linearDamping_.set(info.m_linearDamping);
  angularDamping_.set(info.m_angularDamping);
  // Bullet gets the values read back from the 16-bit fields, so the simulation and the stored
  // damping agree exactly.
  getBulletBody()->setDamping(linearDamping_.get(), angularDamping_.get());
  ApplyMotionType();
  getBulletBody()->setLinearVelocity(ToBt(info.m_linearVelocity));
  getBulletBody()->setAngularVelocity(ToBt(info.m_angularVelocity));
  sweptPosition0_ = info.m_position;
  sweptRotation0_ = info.m_rotation;
}

hkpRigidBody::~hkpRigidBody() {
  // The Bullet body goes before its shape.
  delete object_;
  // The base destructor deletes object_ again, so it must be null by then.
  object_ = nullptr;
  if (shape_) shape_->removeReference();
  hkKitFree(name_);
}

void hkpRigidBody::setName(const char* name) { ReplaceKitName(name_, name); }

hkQuaternion hkpRigidBody::getRotation() const { return FromBt(getBulletBody()->getWorldTransform().getRotation()); }

void hkpRigidBody::setRotation(const hkQuaternion& rotation) {
  btTransform t = getBulletBody()->getWorldTransform();
  // Normalized so that a quaternion that has drifted from unit length still gives a pure rotation.
  // The position is kept, as only the rotation of the copied transform changes.
  t.setRotation(ToBt(rotation).normalized());
  setTransform(FromBt(t));
}

void hkpRigidBody::setPositionAndRotation(const hkVector4& position, const hkQuaternion& rotation) {
  btTransform t(ToBt(rotation).normalized(), ToBt(position));
  setTransform(FromBt(t));
}

hkTransform hkpRigidBody::getTransform() const { return FromBt(getBulletBody()->getWorldTransform()); }

// Teleports the body and leaves its velocities alone.
void hkpRigidBody::setTransform(const hkTransform& transform) {
  btRigidBody* body = getBulletBody();
  body->setWorldTransform(ToBt(transform));
  // Bullet keeps a second transform for interpolation; left behind, it would still describe the
  // place the body jumped from.
  body->setInterpolationWorldTransform(body->getWorldTransform());
  // Refreshes the broad-phase box at once, so queries made before the next step find the body in
  // its new place. Outside a world there is no box to refresh.
  if (hkpWorld* world = getWorld()) world->impl_->world->updateSingleAabb(body);
}

hkVector4 hkpRigidBody::getAngularVelocity() const { return FromBt(getBulletBody()->getAngularVelocity()); }

void hkpRigidBody::setAngularVelocity(const hkVector4& velocity) {
  getBulletBody()->setAngularVelocity(ToBt(velocity));
  // Bullet skips sleeping bodies, so without waking it the new velocity would have no effect.
  getBulletBody()->activate(true);
}

void hkpRigidBody::activate() {
  if (motionType_ != hkpMotion::MOTION_FIXED) getBulletBody()->activate(true);
}

hkVector4 hkpRigidBody::getCenterOfMassInWorld() const {
  return FromBt(getBulletBody()->getWorldTransform() * ToBt(centerOfMass_), 0);
}

void hkpRigidBody::setLinearDamping(hkReal d) {
  linearDamping_.set(d);
  getBulletBody()->setDamping(linearDamping_.get(), angularDamping_.get());
}

void hkpRigidBody::setAngularDamping(hkReal d) {
  angularDamping_.set(d);
  getBulletBody()->setDamping(linearDamping_.get(), angularDamping_.get());
}

// The copy shares the shape, takes the current pose and velocities, and belongs to no world. The
// caller receives it with one reference to drop.
hkpRigidBody* hkpRigidBody::clone() const {
  hkpRigidBodyCinfo info;
  info.m_shape = shape_;
  info.m_motionType = motionType_;
  const btTransform& t = getBulletBody()->getWorldTransform();
  info.m_position = FromBt(t.getOrigin());
  info.m_rotation = FromBt(t.getRotation());
  info.m_linearVelocity = getLinearVelocity();
  info.m_angularVelocity = getAngularVelocity();
  info.m_mass = mass_;
  info.m_friction = friction_;
  info.m_restitution = restitution_;
  info.m_collisionFilterInfo = getCollidable()->getCollisionFilterInfo();
  info.m_centerOfMass = centerOfMass_;
  info.m_linearDamping = linearDamping_.get();
  info.m_angularDamping = angularDamping_.get();
  info.m_maxLinearVelocity = maxLinearVelocity_;
  info.m_maxAngularVelocity = maxAngularVelocity_;
  info.m_allowedPenetrationDepth = allowedPenetrationDepth_;
  info.m_qualityType = getCollidable()->getQualityType();
  void* block = hkKitAllocate(sizeof(hkpRigidBody));
  if (!block) return nullptr;
  hkpRigidBody* body = new (block) hkpRigidBody(info);
  body->setName(name_);
  return body;
}

// Interpolates between the pose saved at the start of the last step and the present one. For a
// step from 2.00 to 2.02, time 2.01 gives a factor of 0.5, halfway along. The factor is not
// clamped, so a time outside the step extrapolates.
void hkpRigidBody::approxTransformAt(hkReal time, hkTransform& out) const {
  const btTransform& now = getBulletBody()->getWorldTransform();
  const hkReal span = sweptTime1_ - sweptTime0_;
  // Covers a step of zero length as well as a NaN, since the negated comparison is true for both;
  // either would spoil the division below.
  if (!(span > 0)) {
    out = FromBt(now);
    return;
  }
  const btScalar f = (time - sweptTime0_) / span;
  const btVector3 p0 = ToBt(sweptPosition0_);
  const btVector3 p = p0 + (now.getOrigin() - p0) * f;
  btQuaternion q0 = ToBt(sweptRotation0_);
  btQuaternion q1 = now.getRotation();
  // Opposite signs can stand for nearly the same rotation; flipping one makes the blend take the
  // shorter arc instead of passing close to zero.
  if (q0.dot(q1) < 0) q1 = -q1;
  // A linear blend that is normalized below. It follows the same path as a spherical one but not
  // at constant speed, which matters little over the small turn of a step.
  btQuaternion q = q0 * (1 - f) + q1 * f;
  const btScalar len = q.length();
  q = len > 0 ? q / len : q1;
  out = FromBt(btTransform(q, p));
}

void hkpRigidBody::setFriction(hkReal friction) {
  friction_ = friction;
  getBulletBody()->setFriction(friction);
}

// An inertia set explicitly wins. Otherwise the shape supplies the diagonal, with a mass of 1
// standing in when the stored mass is zero or negative; without a shape the diagonal is zero.
void hkpRigidBody::getInertiaLocal(hkMatrix3& out) const {
  if (hasInertia_) {
    out = inertia_;
    return;
  }
  btVector3 inertia(0, 0, 0);
  if (shape_) shape_->getBulletShape()->calculateLocalInertia(mass_ > 0 ? mass_ : 1.0f, inertia);
  out.setDiagonal(inertia.x(), inertia.y(), inertia.z());
}

// The full matrix is stored, but Bullet takes a diagonal inertia, so the off-diagonal terms do not
// reach the simulation. For a fixed or keyframed body the value is just kept, and ApplyMotionType
// uses it if the body later becomes movable.
void hkpRigidBody::setInertiaLocal(const hkMatrix3& inertia) {
  inertia_ = inertia;
  hasInertia_ = true;
  if (motionType_ != hkpMotion::MOTION_FIXED && motionType_ != hkpMotion::MOTION_KEYFRAMED) {
    btRigidBody* body = getBulletBody();
    body->setMassProps(mass_ > 0 ? mass_ : 1.0f, btVector3(inertia.get(0, 0), inertia.get(1, 1), inertia.get(2, 2)));
    // setMassProps changes the local inverse inertia; the world-space tensor that the solver reads
    // has to be rebuilt from it and the current rotation.
    body->updateInertiaTensor();
  }
}

void hkpRigidBody::setInertiaInvLocal(const hkMatrix3& inverse) {
  hkMatrix3 inertia;
  // A matrix that cannot be inverted leaves the body's inertia as it was.
  if (inverse.invert(inertia)) setInertiaLocal(inertia);
}

void hkpRigidBody::applyLinearImpulse(const hkVector4& impulse) {
  getBulletBody()->applyCentralImpulse(ToBt(impulse));
}

void hkpRigidBody::applyPointImpulse(const hkVector4& impulse, const hkVector4& point) {
  btRigidBody* body = getBulletBody();
  // The point comes in world space, while Bullet wants the offset from the centre of mass. An
  // impulse of (0, 1, 0) at a point 2 units along x from the centre adds an angular impulse of 2
  // about z.
  body->applyImpulse(ToBt(impulse), ToBt(point) - body->getCenterOfMassPosition());
}

hkVector4 hkpRigidBody::getPointVelocity(const hkVector4& point) const {
  const btRigidBody* body = getBulletBody();
  // Linear velocity plus angular velocity crossed with the offset from the centre of mass, for a
  // point given in world space.
  return FromBt(body->getVelocityInLocalPoint(ToBt(point) - body->getCenterOfMassPosition()));
}

btRigidBody* hkpRigidBody::getBulletBody() const { return static_cast<btRigidBody*>(getBulletObject()); }

// Brings Bullet's flags, mass, inertia and sleep state in line with motionType_. It must run after
// each change of the type, and setMotionType takes the body out of Bullet's world around it.
void hkpRigidBody::ApplyMotionType() {
  btRigidBody* body = getBulletBody();
  // Both flags are cleared first, so the branches below set the one that applies and nothing is
  // left of the previous type.
  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  btVector3 inertia(0, 0, 0);
  if (motionType_ == hkpMotion::MOTION_FIXED) {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Mass 0 is Bullet's way of saying infinite mass: contacts and joints cannot move the body.
    body->setMassProps(0, inertia);
  } else if (motionType_ == hkpMotion::MOTION_KEYFRAMED) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setMassProps(0, inertia);
  } else {
    const btScalar mass = mass_ > 0 ? mass_ : 1.0f;
    if (hasInertia_) {
      inertia.setValue(inertia_.get(0, 0), inertia_.get(1, 1), inertia_.get(2, 2));
    } else if (shape_) {
      shape_->getBulletShape()->calculateLocalInertia(mass, inertia);
    }
    body->setMassProps(mass, inertia);
  }
  // This has to follow setMassProps, which itself marks a body of mass 0 as static. For a
  // keyframed body, writing the flags afterwards leaves the kinematic flag alone in place.
  body->setCollisionFlags(flags);
  body->updateInertiaTensor();
  // A keyframed body must not fall asleep, as its motion comes from its velocities and not from
  // contacts. On leaving that type the state has to be forced, because setActivationState does
  // nothing while deactivation is disabled.
  if (motionType_ == hkpMotion::MOTION_KEYFRAMED) body->setActivationState(DISABLE_DEACTIVATION);
  else if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
}

// Safe to call from the border callback in the middle of Simulate's loop, since the world's entity
// list and the body's world_ pointer do not change. Re-entering Bullet also drops the body's
// cached pairs, so they are filtered again.
void hkpRigidBody::setMotionType(hkpMotion::MotionType type, hkpEntityActivation activation,
                                 hkpUpdateCollisionFilterOnEntityMode mode) {
  (void)mode;
  // Bullet keeps separate lists of moving bodies: the body leaves Bullet's world and
  // comes back with its new type (it stays in the kit's world throughout).
  hkpWorld* world = getWorld();
  if (world) world->impl_->RemoveObject(this);
  motionType_ = type;
  ApplyMotionType();
  if (world) world->impl_->AddObject(this);
  if (activation == HK_ENTITY_ACTIVATION_DO_ACTIVATE && type != hkpMotion::MOTION_FIXED) getBulletBody()->activate(true);
}

hkVector4 hkpRigidBody::getPosition() const { return FromBt(getBulletBody()->getWorldTransform().getOrigin()); }

void hkpRigidBody::setPosition(const hkVector4& position) {
  getBulletBody()->getWorldTransform().setOrigin(ToBt(position));
  getBulletBody()->activate(true);
}

hkVector4 hkpRigidBody::getLinearVelocity() const { return FromBt(getBulletBody()->getLinearVelocity()); }

void hkpRigidBody::setLinearVelocity(const hkVector4& velocity) {
  getBulletBody()->setLinearVelocity(ToBt(velocity));
  getBulletBody()->activate(true);
}

// ---- phantoms

namespace {

// A ghost collects overlaps but, with the no-response flag, pushes nothing. The shape may be null
// for now; the box phantom supplies its own right after construction.
btGhostObject* MakeGhost(btCollisionShape* shape, const btTransform& transform) {
  btGhostObject* ghost = MakeBullet<btGhostObject>();
  ghost->setCollisionShape(shape);
  ghost->setWorldTransform(transform);
  ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  return ghost;
}

// A unit box scaled to the half extents, centred on the box.
btTransform AabbTransform(const hkAabb& aabb, btCollisionShape* unitBox) {
  // A box from (0, 0, 0) to (2, 4, 0) has half extents (1, 2, 0) and its centre at (1, 2, 0).
  // Besides returning the transform, the function rescales the shape passed in.
  const btVector3 lo = ToBt(aabb.m_min), hi = ToBt(aabb.m_max);
  btVector3 half = (hi - lo) * 0.5f;
  // A flat or inverted box would give a zero or negative scale, so each half extent is kept at
  // 0.0001 or more.
  half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
  unitBox->setLocalScaling(half);
  btTransform t;
  t.setIdentity();
  t.setOrigin((lo + hi) * 0.5f);
  return t;
}

// With half extents of 1, the local scaling set by AabbTransform is directly the wanted half
// extents.
btCollisionShape* MakeUnitBox() {
  btCollisionShape* box = MakeBullet<btBoxShape>(btVector3(1, 1, 1));
  box->setMargin(0);
  return box;
}

}  // namespace

// ownShape is deleted together with the phantom. It is null when the shape belongs to someone
// else, as with the shape phantom.
hkpPhantom::hkpPhantom(btCollisionObject* object, btCollisionShape* ownShape, hkUint32 filterInfo)
    : hkpWorldObject(BROAD_PHASE_PHANTOM, object, filterInfo), ownShape_(ownShape) {}

hkpPhantom::~hkpPhantom() {
  delete object_;
  // The ghost points at ownShape_, so it goes first; the null keeps the base destructor from
  // deleting it again.
  object_ = nullptr;
  delete ownShape_;
}

template <class Visit>
void hkpPhantom::VisitOverlaps(Visit&& visit) const {
  // The ghost's overlap list has already passed the world's filter, since Bullet consults it
  // before creating a pair. That is why no filter test follows.
  const btGhostObject* ghost = static_cast<const btGhostObject*>(getBulletObject());
  const btBroadphaseProxy* own = ghost->getBroadphaseHandle();
  for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
    const btCollisionObject* object = ghost->getOverlappingObject(i);
    const hkpWorldObject* other = fromBulletObject(object);
    // Objects without a kit owner are passed over. A phantom that is not in a world has no
    // broad-phase handle and so visits nothing.
    if (!other || !own || !object->getBroadphaseHandle()) continue;
    // The broad phase drops pairs that came apart a few at a time: test the boxes.
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(own->m_aabbMin, own->m_aabbMax, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    visit(other->getCollidable());
  }
}

// Returns the full number of overlaps, even beyond the capacity: with room for 2 and 5 overlaps,
// it writes 2 and returns 5. A null array just counts.
int hkpPhantom::getOverlappingCollidables(const hkpCollidable** out, int capacity) const {
  int count = 0;
  VisitOverlaps([&](const hkpCollidable* c) {
    if (out && count < capacity) out[count] = c;
    ++count;
  });
  return count;
}

bool hkpPhantom::getOverlappingCollidables(hkArray<const hkpCollidable*>& out) const {
  bool all = true;
  // The push stands before the && so that it is still tried after an earlier one has failed.
  // Results are appended to what the array already holds.
  VisitOverlaps([&](const hkpCollidable* c) { all = out.pushBack(c) && all; });
  return all;
}

// The base class is built before ownShape_ exists as a member, so the ghost starts without a shape
// and gets it in the body. That must happen before setAabb, which scales the shape and places the
// ghost.
hkpAabbPhantom::hkpAabbPhantom(const hkAabb& aabb, hkUint32 collisionFilterInfo)
    : hkpPhantom(MakeGhost(nullptr, btTransform::getIdentity()), MakeUnitBox(), collisionFilterInfo) {
  getBulletObject()->setCollisionShape(ownShape_);
  setAabb(aabb);
}

// aabb_ keeps the box exactly as given, while the ghost's shape uses the widened half extents.
// Moving and scaling do not update Bullet's broad-phase box by themselves, so it is refreshed here
// when the phantom is in a world.
void hkpAabbPhantom::setAabb(const hkAabb& aabb) {
  aabb_ = aabb;
  getBulletObject()->setWorldTransform(AabbTransform(aabb, ownShape_));
  if (hkpWorld* world = getWorld()) world->impl_->world->updateSingleAabb(getBulletObject());
}

hkpSimpleShapePhantom::hkpSimpleShapePhantom(const hkpShape* shape, const hkTransform& transform,
                                             hkUint32 collisionFilterInfo)
    : hkpPhantom(MakeGhost(shape ? shape->getBulletShape() : nullptr, ToBt(transform)), nullptr, collisionFilterInfo),
      shape_(shape),
      transform_(transform) {
  // The shape is shared, not owned, so the phantom keeps it alive with a reference. The cast is
  // needed because counting references is not a const operation.
  if (shape_) const_cast<hkpShape*>(shape_)->addReference();
}

hkpSimpleShapePhantom::~hkpSimpleShapePhantom() {
  // The ghost must go before the shape reference is dropped, as that may destroy the shape. Base
  // destructors run too late for this, so it is done here.
  delete object_;
  object_ = nullptr;
  if (shape_) const_cast<hkpShape*>(shape_)->removeReference();
}

void hkpSimpleShapePhantom::setTransform(const hkTransform& transform) {
  transform_ = transform;
  getBulletObject()->setWorldTransform(ToBt(transform));
  if (hkpWorld* world = getWorld()) world->impl_->world->updateSingleAabb(getBulletObject());
}

// Moves the phantom to the start position and leaves it there; the cast to the target only reports
// hits. Without a world or a shape, the move is all that happens.
void hkpSimpleShapePhantom::setPositionAndLinearCast(const hkVector4& position, const hkpLinearCastInput& input,
                                                     hkpCdPointCollector& castCollector,
                                                     hkpCdPointCollector* startCollector) {
  hkTransform at = transform_;
  at.m_translation = position;
  setTransform(at);
  hkpWorld* world = getWorld();
  if (!world || !shape_) return;
  world->linearCast(shape_, at, getCollidable()->getCollisionFilterInfo(), input, castCollector, startCollector,
                    nullptr, getCollidable());
}

// ---- constraints and actions

hkpBreakableConstraintData::hkpBreakableConstraintData(hkpConstraintData* wrapped, hkReal threshold)
    : wrapped_(wrapped), threshold_(threshold) {
  if (wrapped_) wrapped_->addReference();
}

hkpBreakableConstraintData::~hkpBreakableConstraintData() {
  if (wrapped_) wrapped_->removeReference();
}

namespace {

// Turns one world-space pivot into each body's own space. An unrotated body at (1, 0, 0) with the
// pivot at (3, 0, 0) stores (2, 0, 0). Both bodies must be non-null, and the data is returned with
// the creator's reference.
hkpConstraintData* BallSocketAt(hkpRigidBody* a, hkpRigidBody* b, const hkVector4& pivot) {
  auto* data = new hkpBallAndSocketConstraintData();
  const btVector3 p = ToBt(pivot);
  data->m_pivotA = FromBt(a->getBulletBody()->getWorldTransform().invXform(p));
  data->m_pivotB = FromBt(b->getBulletBody()->getWorldTransform().invXform(p));
  return data;
}

// A frame in a body's space whose x axis is the given axis.
btTransform AxisFrame(const hkVector4& pivot, const hkVector4& axis, const hkVector4& plane) {
  btVector3 x = ToBt(axis);
  // An axis of no length cannot be normalized, so x stands in.
  if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(plane);
  // Removes the part of the plane vector that lies along x, leaving it perpendicular: axis (1, 0,
  // 0) with plane (1, 1, 0) gives y = (0, 1, 0).
  y -= x * x.dot(y);
  // A plane vector that is zero or parallel to the axis leaves nothing, so some perpendicular
  // direction is taken instead.
  if (y.length2() < 1e-12f) {
    btVector3 z;
    btPlaneSpace1(x, y, z);
  }
  y.normalize();
  const btVector3 z = x.cross(y);
  // x, y and z become the columns, given row by row; z as x cross y keeps the frame right-handed.
  btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  return btTransform(basis, ToBt(pivot));
}

// The Bullet constraint of one (non-chain) data between two bodies.
btTypedConstraint* MakeJoint(const hkpConstraintData* data, hkpRigidBody* a, hkpRigidBody* b) {
  // A joint needs its data and both bodies. The constraint then stays in the kit's world without a
  // Bullet joint.
  if (!data || !a || !b) return nullptr;
  btRigidBody& ba = *a->getBulletBody();
  btRigidBody& bb = *b->getBulletBody();
  switch (data->getType()) {
    case hkpConstraintData::CONSTRAINT_TYPE_BALLANDSOCKET: {
      const auto* d = static_cast<const hkpBallAndSocketConstraintData*>(data);
      return MakeBullet<btPoint2PointConstraint>(ba, bb, ToBt(d->m_pivotA), ToBt(d->m_pivotB));
    }
    case hkpConstraintData::CONSTRAINT_TYPE_HINGE: {
      const auto* d = static_cast<const hkpHingeConstraintData*>(data);
      btVector3 axisA = ToBt(d->m_axisA), axisB = ToBt(d->m_axisB);
      // A zero axis would turn into NaNs when normalized below.
      if (axisA.length2() < 1e-12f) axisA = btVector3(1, 0, 0);
      if (axisB.length2() < 1e-12f) axisB = btVector3(1, 0, 0);
      return MakeBullet<btHingeConstraint>(ba, bb, ToBt(d->m_pivotA), ToBt(d->m_pivotB), axisA.normalized(),
                                           axisB.normalized());
    }
    case hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL: {
      const auto* d = static_cast<const hkpRagdollConstraintData*>(data);
      auto* c = MakeBullet<btConeTwistConstraint>(ba, bb, AxisFrame(d->m_pivotA, d->m_twistAxisA, d->m_planeAxisA),
                                                  AxisFrame(d->m_pivotB, d->m_twistAxisB, d->m_planeAxisB));
      // The cone-twist joint takes one twist span for both directions, so the two limits are
      // averaged: -0.2 and 0.6 give 0.4 each way.
      const hkReal twist = 0.5f * (std::fabs(d->m_twistMinAngle) + std::fabs(d->m_twistMaxAngle));
      c->setLimit(d->m_coneMaxAngle, d->m_coneMaxAngle, twist, 1.0f, 0.3f * d->m_angularLimitsTauFactor);
      return c;
    }
    case hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE: {
      const auto* d = static_cast<const hkpBreakableConstraintData*>(data);
      const hkpConstraintData* inner = d->getWrappedConstraintData();
      // A breakable wrapper around another breakable is refused, so the call below recurses one
      // level at most.
      if (!inner || inner->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE) return nullptr;
      btTypedConstraint* c = MakeJoint(inner, a, b);
      // When the impulse on the joint passes this threshold, Bullet disables the joint; isBroken
      // reads that state.
      if (c) c->setBreakingImpulseThreshold(d->getThreshold());
      return c;
    }
    // Ball-socket chains end up here too; the chain instance builds its several links itself.
    default:
      return nullptr;
  }
}

}  // namespace

hkpConstraintInstance::hkpConstraintInstance(hkpConstraintData* data) : data_(data) {
  if (data_) data_->addReference();
}

hkpConstraintInstance::hkpConstraintInstance(hkpRigidBody* a, hkpRigidBody* b, hkpConstraintData* data)
    : a_(a), b_(b), data_(data) {
  if (a_) a_->addReference();
  if (b_) b_->addReference();
  if (data_) data_->addReference();
}

// BallSocketAt returns data that already carries a reference, and this instance takes that one
// over. That is why the bodies get a reference here and the data does not.
hkpConstraintInstance::hkpConstraintInstance(hkpRigidBody* a, hkpRigidBody* b, const hkVector4& pivot)
    : a_(a), b_(b), data_(BallSocketAt(a, b, pivot)) {
  a_->addReference();
  b_->addReference();
}

hkpConstraintInstance::~hkpConstraintInstance() {
  // The joints refer to the Bullet bodies, so they are freed before the body references are
  // dropped. For a chain, the derived destructor has already emptied this list and cleared a_ and
  // b_.
  FreeBullet();
  if (a_) a_->removeReference();
  if (b_) b_->removeReference();
  if (data_) data_->removeReference();
  hkKitFree(name_);
}

void hkpConstraintInstance::setName(const char* name) { ReplaceKitName(name_, name); }

btTypedConstraint* hkpConstraintInstance::getBulletConstraint() const {
  return bullet_.isEmpty() ? nullptr : bullet_[0];
}

// The order of the two bodies does not matter. The members are converted to the base type first,
// so that like pointers are compared.
bool hkpConstraintInstance::joins(const hkpWorldObject* a, const hkpWorldObject* b) const {
  const hkpWorldObject* ca = a_;
  const hkpWorldObject* cb = b_;
  return (ca == a && cb == b) || (ca == b && cb == a);
}

// The new instance shares the data object, so a later change to it reaches both. Use
// cloneWithDataCopy where ragdoll limits must differ.
hkpConstraintInstance* hkpConstraintInstance::clone(hkpRigidBody* a, hkpRigidBody* b) const {
  void* block = hkKitAllocate(sizeof(hkpConstraintInstance));
  if (!block) return nullptr;
  auto* c = new (block) hkpConstraintInstance(a, b, data_);
  c->setName(name_);
  return c;
}

hkpRagdollConstraintData* hkpRagdollConstraintData::copy() const {
  void* block = hkKitAllocate(sizeof(hkpRagdollConstraintData));
  if (!block) return nullptr;
  auto* d = new (block) hkpRagdollConstraintData();
  d->m_pivotA = m_pivotA, d->m_pivotB = m_pivotB;
  d->m_twistAxisA = m_twistAxisA, d->m_twistAxisB = m_twistAxisB;
  d->m_planeAxisA = m_planeAxisA, d->m_planeAxisB = m_planeAxisB;
  d->m_coneMaxAngle = m_coneMaxAngle, d->m_twistMinAngle = m_twistMinAngle, d->m_twistMaxAngle = m_twistMaxAngle;
  d->m_angularLimitsTauFactor = m_angularLimitsTauFactor;
  return d;
}

// Until the constraint is added to a world it has no Bullet joint, and the answer is false.
bool hkpConstraintInstance::isBroken() const {
  if (!data_ || data_->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE || bullet_.isEmpty()) return false;
  return !bullet_[0]->isEnabled();
}

void hkpConstraintInstance::setBroken(bool broken) {
  if (!data_ || data_->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE) return;
  // The state lives in the Bullet joints themselves. Removing the constraint frees them, and
  // adding it again builds new, enabled ones.
  for (btTypedConstraint* c : bullet_) c->setEnabled(!broken);
}

// Pushes changed ragdoll limits into the live joint. The twist and bias formulas must stay the
// same as in MakeJoint, or limits would shift between building and updating. Pivots and axes are
// not updated; they are read when the joint is built.
void hkpConstraintInstance::updateFromData() {
  if (!data_ || bullet_.isEmpty() || data_->getType() != hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL) return;
  const auto* d = static_cast<const hkpRagdollConstraintData*>(data_);
  auto* c = static_cast<btConeTwistConstraint*>(bullet_[0]);
  const hkReal twist = 0.5f * (std::fabs(d->m_twistMinAngle) + std::fabs(d->m_twistMaxAngle));
  c->setLimit(d->m_coneMaxAngle, d->m_coneMaxAngle, twist, 1.0f, 0.3f * d->m_angularLimitsTauFactor);
}

hkpConstraintInstance* hkpConstraintInstance::cloneWithDataCopy(hkpRigidBody* a, hkpRigidBody* b) const {
  // Ragdoll data alone gets a copy of its own; for other kinds this is the plain clone with shared
  // data.
  if (!data_ || data_->getType() != hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL) return clone(a, b);
  hkpRagdollConstraintData* data = static_cast<const hkpRagdollConstraintData*>(data_)->copy();
  if (!data) return nullptr;
  void* block = hkKitAllocate(sizeof(hkpConstraintInstance));
  if (!block) {
    data->removeReference();
    return nullptr;
  }
  auto* c = new (block) hkpConstraintInstance(a, b, data);
  // The instance has taken its own reference, so dropping the creator's leaves it as the sole
  // owner of the copied data.
  data->removeReference();
  c->setName(name_);
  return c;
}

void hkpConstraintInstance::AddBullet(btTypedConstraint* c) {
  // The list owns its joints. One that finds no room in it is deleted at once, so the constraint
  // goes on with fewer joints; a null is ignored.
  if (c && !bullet_.pushBack(c)) delete c;
}

void hkpConstraintInstance::BuildBullet() { AddBullet(MakeJoint(data_, a_, b_)); }

// The joints must already be out of Bullet's world, as removeConstraint sees to, or that world
// would keep dangling pointers.
void hkpConstraintInstance::FreeBullet() {
  for (btTypedConstraint* c : bullet_) delete c;
  bullet_.clear();
}

// One body is enough for a pair: when it re-enters the broad phase, its pair with the other body
// is judged again.
void hkpConstraintInstance::Refilter(hkpWorld* world) { world->Refilter(a_); }

void hkpConstraintChainInstance::Refilter(hkpWorld* world) {
  for (hkpRigidBody* e : m_chainedEntities) world->Refilter(e);
}

hkpConstraintChainInstance::hkpConstraintChainInstance(hkpConstraintData* data) : hkpConstraintInstance(data) {}

hkpConstraintChainInstance::~hkpConstraintChainInstance() {
  // Done here because the chained bodies are released next and the links refer to them.
  FreeBullet();
  for (hkpRigidBody* e : m_chainedEntities) e->removeReference();
  m_chainedEntities.clear();
  // The pair fields name the first two entities without references of their own.
  a_ = b_ = nullptr;
}

bool hkpConstraintChainInstance::addEntity(hkpRigidBody* entity) {
  if (!entity || !m_chainedEntities.pushBack(entity)) return false;
  entity->addReference();
  // The first two entities also fill the base class's pair, without extra references: after adding
  // E0, E1 and E2, a_ is E0 and b_ is E1.
  if (m_chainedEntities.getSize() == 1) a_ = entity;
  if (m_chainedEntities.getSize() == 2) b_ = entity;
  return true;
}

// Neighbours count as joined, others do not: in the chain E0, E1, E2 the pairs E0-E1 and E1-E2
// match, but E0-E2 does not.
bool hkpConstraintChainInstance::joins(const hkpWorldObject* a, const hkpWorldObject* b) const {
  for (int i = 0; i + 1 < m_chainedEntities.getSize(); ++i) {
    const hkpWorldObject* x = m_chainedEntities[i];
    const hkpWorldObject* y = m_chainedEntities[i + 1];
    if ((x == a && y == b) || (x == b && y == a)) return true;
  }
  return false;
}

hkpConstraintInstance* hkpConstraintChainInstance::clone(hkpRigidBody*, hkpRigidBody*) const {
  void* block = hkKitAllocate(sizeof(hkpConstraintChainInstance));
  if (!block) return nullptr;
  auto* c = new (block) hkpConstraintChainInstance(data_);
  c->setName(name_);
  for (hkpRigidBody* e : m_chainedEntities) c->addEntity(e);
  return c;
}

void hkpConstraintChainInstance::BuildBullet() {
  if (!data_ || data_->getType() != hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN) return;
  const auto* chain = static_cast<const hkpBallSocketChainData*>(data_);
  // Each link joins two neighbours and uses the info with the same index, so n entities need n - 1
  // infos. Four entities with two infos give two links, and the last entity hangs free.
  for (int i = 0; i + 1 < m_chainedEntities.getSize() && i < chain->m_infos.getSize(); ++i) {
    btRigidBody& ba = *m_chainedEntities[i]->getBulletBody();
    btRigidBody& bb = *m_chainedEntities[i + 1]->getBulletBody();
    auto* link = MakeBullet<btPoint2PointConstraint>(ba, bb, ToBt(chain->m_infos[i].m_pivotInA),
                                                     ToBt(chain->m_infos[i].m_pivotInB));
    link->m_setting.m_tau = chain->m_tau;
    link->m_setting.m_damping = chain->m_damping;
    // Constraint force mixing softens the link: larger values let it give way more under load.
    link->setParam(BT_CONSTRAINT_CFM, chain->m_cfm);
    AddBullet(link);
  }
}

namespace {
const hkClass kReferencedObjectRecord{"hkReferencedObject", nullptr, 8};
const hkClass kConstraintDataRecord{"hkpConstraintData", &kReferencedObjectRecord, 12};
}  // namespace

const hkClass hkpConstraintInstanceClass{"hkpConstraintInstance", &kReferencedObjectRecord, 56};
const hkClass hkpConstraintChainInstanceClass{"hkpConstraintChainInstance", &hkpConstraintInstanceClass, 72};
const hkClass hkpBallSocketChainDataClass{"hkpBallSocketChainData", &kConstraintDataRecord, 64};

void hkpRegisterPhysicsClasses() {
  hkVtableClassRegistry& registry = hkVtableClassRegistry::getInstance();
  registry.registerClass<hkpConstraintInstance>(&hkpConstraintInstanceClass);
  registry.registerClass<hkpConstraintChainInstance>(&hkpConstraintChainInstanceClass);
  registry.registerClass<hkpBallSocketChainData>(&hkpBallSocketChainDataClass);
}

hkpAction::~hkpAction() {
  // The adapter is cast back to its real type so that the matching destructor and aligned delete
  // run. A world holds a reference on each action in it, so by this point Bullet no longer uses
  // the adapter.
  delete static_cast<ActionAdapter*>(adapter_);
  hkKitFree(name_);
}

void hkpAction::setName(const char* name) { ReplaceKitName(name_, name); }

// ---- filters

hkpCollisionFilterList::~hkpCollisionFilterList() {
  for (hkpCollisionFilter* filter : filters_) filter->removeReference();
}

void hkpCollisionFilterList::addCollisionFilter(hkpCollisionFilter* filter) {
  // The reference follows a successful push, so it can be given back exactly once, by removal or
  // by the destructor.
  if (!filter || !filters_.pushBack(filter)) return;
  filter->addReference();
}

void hkpCollisionFilterList::removeCollisionFilter(hkpCollisionFilter* filter) {
  const int i = filters_.indexOf(filter);
  // A filter that is not listed is ignored, which keeps its reference count right.
  if (i < 0) return;
  filters_.removeAt(i);
  // Released after it has left the list, as this may destroy the filter.
  filter->removeReference();
}

void hkpCollisionFilterList::init(hkpWorld* world) {
  for (hkpCollisionFilter* filter : filters_) filter->init(world);
}

// Each filter has a veto: the first refusal ends the search, and an empty list lets everything
// collide. The other overloads follow the same rule.
hkBool hkpCollisionFilterList::isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const {
  for (const hkpCollisionFilter* filter : filters_)
    if (!filter->isCollisionEnabled(a, b)) return false;
  return true;
}

hkBool hkpCollisionFilterList::isCollisionEnabled(const hkpCollidable& a, const hkpShapeContainer& bContainer,
                                                  hkpShapeKey bKey) const {
  for (const hkpCollisionFilter* filter : filters_)
    if (!filter->isCollisionEnabled(a, bContainer, bKey)) return false;
  return true;
}

hkBool hkpCollisionFilterList::isCollisionEnabled(const hkpShapeContainer& aContainer, hkpShapeKey aKey,
                                                  const hkpShapeContainer& bContainer, hkpShapeKey bKey) const {
  for (const hkpCollisionFilter* filter : filters_)
    if (!filter->isCollisionEnabled(aContainer, aKey, bContainer, bKey)) return false;
  return true;
}

hkBool hkpCollisionFilterList::isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpShapeContainer& bContainer,
                                                  hkpShapeKey bKey) const {
  for (const hkpCollisionFilter* filter : filters_)
    if (!filter->isCollisionEnabled(input, bContainer, bKey)) return false;
  return true;
}

hkBool hkpCollisionFilterList::isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const {
  for (const hkpCollisionFilter* filter : filters_)
    if (!filter->isCollisionEnabled(input, b)) return false;
  return true;
}

hkpConstrainedSystemFilter::hkpConstrainedSystemFilter(hkpCollisionFilter* otherFilter) : other_(otherFilter) {
  if (other_) other_->addReference();
}

hkpConstrainedSystemFilter::~hkpConstrainedSystemFilter() {
  if (other_) other_->removeReference();
}

hkBool hkpConstrainedSystemFilter::isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const {
  // Bodies joined by a constraint do not collide, whatever the other filter says. Without a world
  // this test is skipped and the other filter decides alone.
  if (world_ && world_->areConstrained(a.getOwner(), b.getOwner())) return false;
  return other_ ? other_->isCollisionEnabled(a, b) : true;
}

hkBool hkpConstrainedSystemFilter::isCollisionEnabled(const hkpCollidable& a, const hkpShapeContainer& bContainer,
                                                      hkpShapeKey bKey) const {
  // Constraints are not looked at on the shape-key level, since joined bodies were already refused
  // as a pair of collidables.
  return other_ ? other_->isCollisionEnabled(a, bContainer, bKey) : true;
}

hkBool hkpConstrainedSystemFilter::isCollisionEnabled(const hkpShapeContainer& aContainer, hkpShapeKey aKey,
                                                      const hkpShapeContainer& bContainer, hkpShapeKey bKey) const {
  return other_ ? other_->isCollisionEnabled(aContainer, aKey, bContainer, bKey) : true;
}

hkBool hkpConstrainedSystemFilter::isCollisionEnabled(const hkpWorldRayCastInput& input,
                                                      const hkpShapeContainer& bContainer, hkpShapeKey bKey) const {
  return other_ ? other_->isCollisionEnabled(input, bContainer, bKey) : true;
}

hkBool hkpConstrainedSystemFilter::isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const {
  return other_ ? other_->isCollisionEnabled(input, b) : true;
}

// ---- broad-phase border

hkpBroadPhaseBorder::hkpBroadPhaseBorder(hkpWorld* world, hkpBroadPhaseType type, hkBool postponeAndSortCallbacks)
    : world_(world) {
  (void)type;
  (void)postponeAndSortCallbacks;
  // The world takes a reference of its own here, so the creator may drop its reference right after
  // construction.
  if (world_) world_->setBroadPhaseBorder(this);
}

void hkpBroadPhaseBorder::maxPositionExceededCallback(hkpEntity* body) {
  // Freezes the body where it left the world's box. Simulate calls this while looping over the
  // entities, and changing the motion type leaves that list untouched.
  body->setMotionType(hkpMotion::MOTION_FIXED);
}

// ---- world

void hkpWorldCinfo::setupSolverInfo(SolverType type) {
  // A type that is not listed keeps the solver values already set.
  switch (type) {
    case SOLVER_TYPE_2ITERS_MEDIUM:
      m_solverIterations = 2, m_solverTau = 0.6f, m_solverDamp = 1.0f;
      break;
    case SOLVER_TYPE_4ITERS_SOFT:
      m_solverIterations = 4, m_solverTau = 0.3f, m_solverDamp = 0.9f;
      break;
    case SOLVER_TYPE_4ITERS_MEDIUM:
      m_solverIterations = 4, m_solverTau = 0.6f, m_solverDamp = 1.0f;
      break;
  }
}

// The size is the full edge of a cube around the origin: 1000 gives a box from -500 to 500 on each
// axis.
void hkpWorldCinfo::setBroadPhaseWorldSize(hkReal size) {
  const hkReal half = size * 0.5f;
  m_broadPhaseWorldAabb.m_min.set(-half, -half, -half, 0);
  m_broadPhaseWorldAabb.m_max.set(half, half, half, 0);
}

void hkpAgentRegisterUtil::registerAllAgents(hkpCollisionDispatcher* dispatcher) {
  if (dispatcher) dispatcher->agents_ = true;
}

hkpWorld::hkpWorld(const hkpWorldCinfo& info) : info_(info) {
  impl_ = new (hkKitAllocate(sizeof(hkpWorldImpl))) hkpWorldImpl(this);
  impl_->world->setGravity(ToBt(info.m_gravity));
  btContactSolverInfo& solver = impl_->world->getSolverInfo();
  solver.m_numIterations = info.m_solverIterations;
  solver.m_tau = info.m_solverTau;
  solver.m_damping = info.m_solverDamp;
  if (info.m_broadPhaseBorderBehaviour != hkpWorldCinfo::BROADPHASE_BORDER_DO_NOTHING) {
    hkpBroadPhaseBorder* border = new hkpBroadPhaseBorder(this);
    // The border's constructor has registered it with this world, which holds a reference by now;
    // dropping the creator's leaves the world as its owner.
    border->removeReference();
  }
}

// Actions and constraints leave before the bodies they work on. Everything goes through the normal
// remove calls, so Bullet's world is emptied and each reference is given back while impl_ still
// exists. Taking the last element each time avoids shifting the arrays.
hkpWorld::~hkpWorld() {
  while (!actions_.isEmpty()) removeAction(actions_[actions_.getSize() - 1]);
  while (!constraints_.isEmpty()) removeConstraint(constraints_[constraints_.getSize() - 1]);
  while (!phantoms_.isEmpty()) removePhantomBatch(&phantoms_[phantoms_.getSize() - 1], 1);
  while (!entities_.isEmpty()) removeEntityBatch(&entities_[entities_.getSize() - 1], 1);
  setBroadPhaseBorder(nullptr);
  if (filter_) filter_->removeReference();
  filter_ = nullptr;
  // impl_ was built with placement new in kit memory, so it is destroyed by hand and its memory
  // freed separately.
  impl_->~hkpWorldImpl();
  hkKitFree(impl_);
}

void hkpWorld::getCinfo(hkpWorldCinfo& info) const { info = info_; }

void hkpWorld::Record(hkpWorldCall call, int count) {
  // The log keeps the latest calls only: a world stepped every frame would grow it for
  // as long as the program runs. At the limit the older half goes.
  if (log_.getSize() >= kCallLogLimit) {
    const int keep = kCallLogLimit / 2;
    const int from = log_.getSize() - keep;
    // With a limit of 100, entries 50 to 99 move to 0 to 49. Copying upward works because the
    // source index is ahead of the target.
    for (int i = 0; i < keep; ++i) log_[i] = log_[from + i];
    log_.setSize(keep);
  }
  log_.pushBack(hkpWorldCallRecord{call, count});
}

// The pointer leads into the live log. A later recorded call may shift or move the entries, so
// read them before calling the world again.
const hkpWorldCallRecord* hkpWorld::getCallLog(int* count) const {
  if (count) *count = log_.getSize();
  return log_.begin();
}

void hkpWorld::clearCallLog() { log_.clear(); }

// The log gets the requested count, including entries that are then skipped: nulls and bodies that
// are already in this or another world.
void hkpWorld::addEntityBatch(hkpEntity* const* entities, int count, hkpEntityActivation activation) {
  Record(HK_CALL_ADD_ENTITY_BATCH, count);
  for (int i = 0; i < count; ++i) {
    hkpRigidBody* body = entities[i];
    if (!body || body->world_) continue;
    // Pushed before anything else changes, so a body that finds no room stays entirely outside the
    // world.
    if (!entities_.pushBack(body)) continue;
    body->addReference();
    body->world_ = this;
    // Cleared so that a body added outside the box is reported as crossing on its first step.
    body->outsideBorder_ = false;
    impl_->AddObject(body);
    if (activation == HK_ENTITY_ACTIVATION_DO_ACTIVATE && body->getMotionType() != hkpMotion::MOTION_FIXED)
      body->getBulletBody()->activate(true);
  }
}

void hkpWorld::removeEntityBatch(hkpEntity* const* entities, int count) {
  Record(HK_CALL_REMOVE_ENTITY_BATCH, count);
  for (int i = 0; i < count; ++i) {
    hkpRigidBody* body = entities[i];
    if (!body || body->world_ != this) continue;
    entities_.removeAt(entities_.indexOf(body));
    impl_->RemoveObject(body);
    body->world_ = nullptr;
    // Comes last because it may destroy the body; by then neither the list nor Bullet refers to
    // it.
    body->removeReference();
  }
}

void hkpWorld::addPhantomBatch(hkpPhantom* const* phantoms, int count) {
  Record(HK_CALL_ADD_PHANTOM_BATCH, count);
  for (int i = 0; i < count; ++i) {
    hkpPhantom* phantom = phantoms[i];
    // A phantom belongs to one world at a time, so one that is already placed is skipped.
    if (!phantom || phantom->world_) continue;
    if (!phantoms_.pushBack(phantom)) continue;
    phantom->addReference();
    phantom->world_ = this;
    impl_->AddObject(phantom);
  }
}

void hkpWorld::removePhantomBatch(hkpPhantom* const* phantoms, int count) {
  Record(HK_CALL_REMOVE_PHANTOM_BATCH, count);
  for (int i = 0; i < count; ++i) {
    hkpPhantom* phantom = phantoms[i];
    if (!phantom || phantom->world_ != this) continue;
    phantoms_.removeAt(phantoms_.indexOf(phantom));
    impl_->RemoveObject(phantom);
    phantom->world_ = nullptr;
    // Bullet must have let go of the ghost before this, as the release may delete it.
    phantom->removeReference();
  }
}

void hkpWorld::addConstraint(hkpConstraintInstance* constraint) {
  Record(HK_CALL_ADD_CONSTRAINT, 1);
  if (!constraint || constraint->world_ || !constraints_.pushBack(constraint)) return;
  constraint->addReference();
  constraint->world_ = this;
  // Joints are rebuilt on each add, so changes made to the data while the constraint was out of a
  // world take effect now.
  constraint->FreeBullet();
  constraint->BuildBullet();
  // The false leaves collisions between the joined bodies enabled in Bullet; whether they collide
  // is left to the world's filter, for example hkpConstrainedSystemFilter.
  for (btTypedConstraint* c : constraint->bullet_) impl_->world->addConstraint(c, false);
  // Pairs the constraint now joins are checked again.
  constraint->Refilter(this);
}

void hkpWorld::removeConstraint(hkpConstraintInstance* constraint) {
  Record(HK_CALL_REMOVE_CONSTRAINT, 1);
  if (!constraint || constraint->world_ != this) return;
  // Taken off the list before Refilter runs, so that areConstrained no longer finds it and the two
  // bodies may collide again.
  constraints_.removeAt(constraints_.indexOf(constraint));
  // Bullet's world has to forget the joints before FreeBullet deletes them.
  for (btTypedConstraint* c : constraint->bullet_) impl_->world->removeConstraint(c);
  constraint->FreeBullet();
  constraint->world_ = nullptr;
  constraint->Refilter(this);
  // The world's reference goes last, since Refilter still needs the constraint's bodies.
  constraint->removeReference();
}

void hkpWorld::addAction(hkpAction* action) {
  Record(HK_CALL_ADD_ACTION, 1);
  if (!action || action->world_ || !actions_.pushBack(action)) return;
  action->addReference();
  action->world_ = this;
  // The adapter is made once and kept by the action, so adding it again after a removal reuses it.
  if (!action->adapter_) action->adapter_ = MakeBullet<ActionAdapter>(action);
  impl_->world->addAction(static_cast<ActionAdapter*>(action->adapter_));
}

void hkpWorld::removeAction(hkpAction* action) {
  Record(HK_CALL_REMOVE_ACTION, 1);
  if (!action || action->world_ != this) return;
  actions_.removeAt(actions_.indexOf(action));
  impl_->world->removeAction(static_cast<ActionAdapter*>(action->adapter_));
  action->world_ = nullptr;
  action->removeReference();
}

int hkpWorld::getNumEntities() const { return entities_.getSize(); }
int hkpWorld::getNumPhantoms() const { return phantoms_.getSize(); }
int hkpWorld::getNumConstraints() const { return constraints_.getSize(); }
int hkpWorld::getNumActions() const { return actions_.getSize(); }

// Walks through all constraints of the world. The constrained-system filter asks this for each new
// broad-phase pair, so its cost grows with the number of constraints.
bool hkpWorld::areConstrained(const hkpWorldObject* a, const hkpWorldObject* b) const {
  for (const hkpConstraintInstance* c : constraints_)
    if (c->joins(a, b)) return true;
  return false;
}

void hkpWorld::Refilter(hkpWorldObject* object) {
  // Bullet re-finds the pairs of an object only when it enters the broad phase again.
  if (!object || object->world_ != this) return;
  // Leaving Bullet drops the object's cached pairs, and coming back makes needBroadphaseCollision
  // judge them afresh. The kit's own list, world_ and references stay as they are.
  impl_->RemoveObject(object);
  impl_->AddObject(object);
}

void hkpWorld::setCollisionFilter(hkpCollisionFilter* filter, hkBool runUpdate, hkpUpdateCollisionFilterOnWorldMode mode,
                                  hkpUpdateCollectionFilterMode collectionMode) {
  (void)mode;
  (void)collectionMode;
  Record(HK_CALL_SET_COLLISION_FILTER, filter ? 1 : 0);
  if (filter) {
    // The new filter is referenced before the old one is released, so setting the current filter
    // again does not destroy it.
    filter->addReference();
    filter->init(this);
  }
  if (filter_) filter_->removeReference();
  filter_ = filter;
  // Without the update, pairs found earlier keep the old filter's answer until their objects
  // re-enter the broad phase.
  if (!runUpdate) return;
  for (hkpRigidBody* body : entities_) Refilter(body);
  for (hkpPhantom* phantom : phantoms_) Refilter(phantom);
}

void hkpWorld::updateCollisionFilterOnEntity(hkpEntity* entity, hkpUpdateCollisionFilterOnEntityMode mode,
                                             hkpUpdateCollectionFilterMode collectionMode) {
  (void)mode;
  (void)collectionMode;
  Refilter(entity);
}

void hkpWorld::updateCollisionFilterOnPhantom(hkpPhantom* phantom, hkpUpdateCollectionFilterMode collectionMode) {
  (void)collectionMode;
  Refilter(phantom);
}

bool hkpWorld::isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const {
  // With no filter set, everything may collide.
  return filter_ ? filter_->isCollisionEnabled(a, b) : true;
}

bool hkpWorld::isRayEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const {
  return filter_ ? filter_->isCollisionEnabled(input, b) : true;
}

void hkpWorld::setBroadPhaseBorder(hkpBroadPhaseBorder* border) {
  // Referenced before the old border is released, so passing the current border again keeps it
  // alive. Null removes the border.
  if (border) border->addReference();
  if (border_) border_->removeReference();
  border_ = border;
}

void hkpWorld::registerWithJobQueue(hkJobQueue* queue) {
  if (!queue) return;
  queue->registerJobType(0);  // dynamics jobs
  queue->registerJobType(1);  // collide jobs
}

void hkpWorld::setMultithreadConfig(const hkpMultithreadConfig& config, hkJobQueue* queue) {
  (void)queue;
  Record(HK_CALL_SET_MULTITHREAD_CONFIG, config.m_maxNumConstraintsSolvedSingleThreaded);
}

// One whole step, shared by stepDeltaTime and initMtStep. It saves each body's starting pose,
// moves the keyframed bodies, runs Bullet, advances the clock, limits speeds and finally checks
// the border.
void hkpWorld::Simulate(hkReal dt) {
  for (hkpRigidBody* body : entities_) {
    btRigidBody* bt = body->getBulletBody();
    const btTransform& t = bt->getWorldTransform();
    // The start of the sweep that approxTransformAt interpolates from. It must be saved before
    // anything moves the body in this step.
    body->sweptPosition0_ = FromBt(t.getOrigin());
    body->sweptRotation0_ = FromBt(t.getRotation());
    body->sweptTime0_ = time_;
    body->sweptTime1_ = time_ + dt;
    // Bullet moves no keyframed body by itself: it goes where its velocities take it.
    if (body->getMotionType() == hkpMotion::MOTION_KEYFRAMED && dt > 0) {
      // The whole turn of the step (Bullet's integration limits a step's turn).
      const btVector3 w = bt->getAngularVelocity();
      const btScalar angle = w.length() * dt;
      btQuaternion q = t.getRotation();
      // The axis is the unit angular velocity, and multiplying on the left applies the turn in
      // world space. A speed of 94.25 over 1/60 second is a quarter turn, made in full. The test
      // on the angle avoids dividing by a zero length.
      if (angle > 0) q = btQuaternion(w / w.length(), angle) * q;
      bt->setWorldTransform(btTransform(q.normalized(), t.getOrigin() + bt->getLinearVelocity() * dt));
    }
  }
  // Zero substeps switches Bullet to a variable step: it advances by exactly dt in one go, with no
  // leftover time carried to the next call, so time_ and Bullet stay together.
  impl_->world->stepSimulation(dt, 0, dt);
  time_ += dt;
  for (hkpRigidBody* body : entities_) {
    // Speeds are limited after the step, so the limit shapes the next one: 400 with a maximum of
    // 200 is scaled by 0.5 and keeps its direction. Fixed and keyframed bodies are not meant to be
    // held back by it.
    if (body->getMotionType() >= hkpMotion::MOTION_KEYFRAMED) continue;
    btRigidBody* bt = body->getBulletBody();
    const btScalar lin = bt->getLinearVelocity().length();
    if (lin > body->maxLinearVelocity_ && lin > 0)
      bt->setLinearVelocity(bt->getLinearVelocity() * (body->maxLinearVelocity_ / lin));
    const btScalar ang = bt->getAngularVelocity().length();
    if (ang > body->maxAngularVelocity_ && ang > 0)
      bt->setAngularVelocity(bt->getAngularVelocity() * (body->maxAngularVelocity_ / ang));
  }
  if (!border_) return;
  // Entities that left the broad-phase box since the last step go to the border.
  const hkAabb& box = info_.m_broadPhaseWorldAabb;
  hkpBroadPhaseBorder* border = border_;
  // The callback may replace the world's border, which drops the world's reference. This one keeps
  // the object alive until the loop ends.
  border->addReference();
  // Goes by index and reads the size anew each time, since the callback may change the list.
  for (int i = 0; i < entities_.getSize(); ++i) {
    hkpRigidBody* body = entities_[i];
    btVector3 lo, hi;
    body->getBulletBody()->getAabb(lo, hi);
    // Sticking out on one side is enough; the body need not have left the box completely.
    const bool outside = lo.x() < box.m_min.x || lo.y() < box.m_min.y || lo.z() < box.m_min.z ||
                         hi.x() > box.m_max.x || hi.y() > box.m_max.y || hi.z() > box.m_max.z;
    // Reports the moment of leaving, not each step spent outside. A body that comes back in and
    // leaves again is reported again.
    const bool crossed = outside && !body->outsideBorder_;
    // Stored before the callback, after which the body may no longer exist.
    body->outsideBorder_ = outside;
    if (crossed) border->maxPositionExceededCallback(body);
  }
  border->removeReference();
}

void hkpWorld::stepDeltaTime(hkReal dt) {
  Record(HK_CALL_STEP_DELTA_TIME, 0);
  Simulate(dt);
}

void hkpWorld::initMtStep(hkJobQueue* queue, hkReal dt) {
  (void)queue;
  Record(HK_CALL_INIT_MT_STEP, 0);
  // The entire step happens here, on the calling thread; finishMtStep just adds its entry to the
  // log.
  Simulate(dt);
}

void hkpWorld::finishMtStep(hkJobQueue* queue, hkCpuJobThreadPool* pool) {
  (void)queue;
  (void)pool;
  Record(HK_CALL_FINISH_MT_STEP, 0);
}

// ---- ray queries

namespace {

// Hands Bullet's ray hits to the kit's collector: the world's filter decides which
// bodies the ray sees, and a mesh hit carries its triangle's shape key.
struct KitRayCallback : btCollisionWorld::RayResultCallback {
  KitRayCallback(const hkpWorld* world_, const hkpWorldRayCastInput& input_, hkpRayHitCollector& collector_,
                 const hkpCollidable* const* only_ = nullptr, int onlyCount_ = 0)
      : world(world_), input(input_), collector(collector_), only(only_), onlyCount(onlyCount_) {
    // Bullet skips hits beyond this fraction, so a collector that starts below 1 shortens the ray
    // from the outset.
    m_closestHitFraction = collector.m_earlyOutHitFraction;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const hkpWorldObject* object =
        hkpWorldObject::fromBulletObject(static_cast<btCollisionObject*>(proxy->m_clientObject));
    // Rays see bodies, not phantoms. This also makes the cast to hkpRigidBody in addSingleResult
    // valid.
    if (!object || object->getCollidable()->getType() != BROAD_PHASE_ENTITY) return false;
    // With a list given, the ray is confined to those collidables; the search is linear, once per
    // object whose box the ray meets.
    if (only) {
      bool listed = false;
      for (int i = 0; i < onlyCount && !listed; ++i) listed = only[i] == object->getCollidable();
      if (!listed) return false;
    }
    return world->isRayEnabled(input, *object->getCollidable());
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const hkpWorldObject* object = hkpWorldObject::fromBulletObject(r.m_collisionObject);
    const hkpRigidBody* body = static_cast<const hkpRigidBody*>(object);
    hkpShapeRayCastCollectorOutput out;
    // Depending on the shape, Bullet gives the normal in the object's space or in world space; the
    // collector always gets it in world space.
    const btVector3 n =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    out.m_normal = FromBt(n.normalized());
    out.m_hitFraction = r.m_hitFraction;
    hkpCdBody root;
    root.m_shape = body->getShape();
    root.m_rootCollidable = object->getCollidable();
    hkpCdBody leaf;
    const hkpCdBody* hit = &root;
    // A mesh hit becomes two bodies: a leaf with the triangle's key whose parent is the root.
    // Other shapes report the root alone. Both live on the stack, so a collector must copy what it
    // wants to keep.
    if (root.m_shape->getType() == HK_SHAPE_BV_TREE && r.m_localShapeInfo) {
      const auto* tree = static_cast<const hkpBvTreeShape*>(root.m_shape);
      const hkpShapeKey key = tree->keyFromBullet(r.m_localShapeInfo->m_shapePart, r.m_localShapeInfo->m_triangleIndex);
      root.m_shapeKey = key;
      leaf.m_shape = tree->getShapeCollection();
      leaf.m_shapeKey = key;
      leaf.m_parent = &root;
      out.m_extraInfo = key;
      hit = &leaf;
    }
    collector.addRayHit(*hit, out);
    m_collisionObject = r.m_collisionObject;
    // Read after the collector has run, so that it steers the search: lowering its limit to 0.4
    // makes Bullet ignore hits further along, while leaving it unchanged keeps them coming.
    m_closestHitFraction = collector.m_earlyOutHitFraction;
    return m_closestHitFraction;
  }
  const hkpWorld* world;
  const hkpWorldRayCastInput& input;
  hkpRayHitCollector& collector;
  const hkpCollidable* const* only;
  int onlyCount;
};

// Keeps the nearest hit.
struct ClosestRayCollector : hkpRayHitCollector {
  explicit ClosestRayCollector(hkpWorldRayCastOutput& output_) : output(output_) {}
  void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) override {
    // A hit at the same fraction replaces the earlier one; a farther one is dropped.
    if (hitInfo.m_hitFraction > output.m_hitFraction) return;
    static_cast<hkpShapeRayCastCollectorOutput&>(output) = hitInfo;
    int depth = 0;
    // Counts the levels below the root, and the keys are then written outermost first. For a mesh
    // hit the depth is 1: slot 0 gets the triangle's key and slot 1 the end marker. A hit on the
    // root alone writes just the marker.
    for (const hkpCdBody* b = &cdBody; b->m_parent; b = b->m_parent) ++depth;
    int i = 0;
    for (const hkpCdBody* b = &cdBody; i < depth && i < 7; b = b->m_parent) output.m_shapeKeys[depth - 1 - i++] = b->m_shapeKey;
    output.m_shapeKeys[i] = HK_INVALID_SHAPE_KEY;
    output.m_rootCollidable = cdBody.getRootCollidable();
    // Passed on to Bullet by KitRayCallback, so nothing beyond the nearest hit so far is examined.
    m_earlyOutHitFraction = hitInfo.m_hitFraction;
  }
  hkpWorldRayCastOutput& output;
};

}  // namespace

void hkpWorld::castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const {
  KitRayCallback callback(this, input, collector);
  impl_->world->rayTest(ToBt(input.m_from), ToBt(input.m_to), callback);
}

void hkpWorld::castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const {
  ClosestRayCollector collector(output);
  // The output's fraction also serves as input: it is the limit the ray starts with. Reusing one
  // output over several casts keeps the nearest hit, and a miss leaves it untouched.
  collector.m_earlyOutHitFraction = output.m_hitFraction;
  castRay(input, collector);
}

void hkpAabbPhantom::castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const {
  if (!getWorld()) return;
  hkArray<const hkpCollidable*> overlapping;
  // The bodies are those overlapping the phantom's box, but the ray keeps its full length and may
  // hit them outside the box. Outside a world, or with no overlaps, the collector is not called.
  getOverlappingCollidables(overlapping);
  if (overlapping.isEmpty()) return;
  KitRayCallback callback(getWorld(), input, collector, overlapping.begin(), overlapping.getSize());
  getWorld()->impl_->world->rayTest(ToBt(input.m_from), ToBt(input.m_to), callback);
}

// ---- sweeps and contacts

namespace {

// Limits queries to bodies and asks the world's filter with the query's own collidable, so a
// phantom is never a target.
bool KitSeesObject(const hkpWorld* world, const hkpCollidable& self, const btCollisionObject* object) {
  const hkpWorldObject* other = hkpWorldObject::fromBulletObject(object);
  if (!other || other->getCollidable()->getType() != BROAD_PHASE_ENTITY) return false;
  return world->isCollisionEnabled(self, *other->getCollidable());
}

// The root body of a hit object and, for a mesh, its leaf with the triangle's key.
struct HitBodies {
  // hit points into this same object, so it must be used in place and not copied. A part or
  // triangle of -1 means that Bullet gave no mesh details, and the root stands for the hit.
  HitBodies(const btCollisionObject* object, int part, int triangle) {
    const auto* body = static_cast<const hkpRigidBody*>(hkpWorldObject::fromBulletObject(object));
    root.m_shape = body->getShape();
    root.m_rootCollidable = body->getCollidable();
    hit = &root;
    if (root.m_shape->getType() == HK_SHAPE_BV_TREE && part >= 0 && triangle >= 0) {
      const auto* tree = static_cast<const hkpBvTreeShape*>(root.m_shape);
      root.m_shapeKey = tree->keyFromBullet(part, triangle);
      leaf.m_shape = tree->getShapeCollection();
      leaf.m_shapeKey = root.m_shapeKey;
      leaf.m_parent = &root;
      hit = &leaf;
    }
  }
  hkpCdBody root, leaf;
  const hkpCdBody* hit;
};

// Passes the hits of a moving convex shape to a collector. Candidates can be narrowed by a box, by
// a list of collidables, or by both, before the world's filter is asked. The collector's early-out
// value is compared with hit fractions here.
struct KitSweepCallback : btCollisionWorld::ConvexResultCallback {
  KitSweepCallback(const hkpWorld* world_, const hkpCollidable& self_, const hkpCdBody& cast_,
                   hkpCdPointCollector& collector_)
      : world(world_), self(self_), cast(cast_), collector(collector_) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // Compares broad-phase boxes, so a body whose box touches the region is kept even if its shape
    // does not reach in.
    if (within && !TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, ToBt(within->m_min), ToBt(within->m_max)))
      return false;
    if (only) {
      const hkpWorldObject* o = hkpWorldObject::fromBulletObject(object);
      bool listed = false;
      for (int i = 0; o && i < onlyCount && !listed; ++i) listed = only[i] == o->getCollidable();
      if (!listed) return false;
    }
    return KitSeesObject(world, self, object);
  }
  const hkAabb* within = nullptr;
  const hkpCollidable* const* only = nullptr;
  int onlyCount = 0;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // A hit at or beyond the collector's limit is not passed on, and Bullet's own limit stays
    // unchanged.
    if (r.m_hitFraction >= collector.m_earlyOutDistance) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    HitBodies bodies(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1,
                     r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    hkpCdPoint point;
    point.m_contact.m_position = FromBt(r.m_hitPointLocal);
    // The fourth component carries the fraction of the path at the hit, not a distance: 0.25 means
    // a quarter of the way to the target.
    point.m_contact.m_separatingNormal = FromBt(n.normalized(), r.m_hitFraction);
    point.m_cdBodyA = &cast;
    point.m_cdBodyB = bodies.hit;
    collector.addCdPoint(point);
    // The limit may shrink but not grow, so a collector that wants every hit leaves its early-out
    // value high.
    if (collector.m_earlyOutDistance < m_closestHitFraction) m_closestHitFraction = collector.m_earlyOutDistance;
    return m_closestHitFraction;
  }
  const hkpWorld* world;
  const hkpCollidable& self;
  const hkpCdBody& cast;
  hkpCdPointCollector& collector;
};

// Passes contact points of a resting shape to a collector, in two modes. At the start of a cast,
// touching or penetrating points count and are reported at distance 0. Otherwise points up to the
// tolerance count, with their signed distance.
struct KitContactCallback : btCollisionWorld::ContactResultCallback {
  KitContactCallback(const hkpWorld* world_, const hkpCollidable& self_, const hkpCdBody& cast_,
                     hkpCdPointCollector& collector_, const btCollisionObject* own_, bool atStart_, hkReal tolerance_)
      : world(world_), self(self_), cast(cast_), collector(collector_), own(own_), atStart(atStart_), tolerance(tolerance_) {
    // Makes Bullet also produce points for shapes that are still apart but within the tolerance.
    m_closestDistanceThreshold = tolerance_;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return KitSeesObject(world, self, static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                           const btCollisionObjectWrapper* w1, int part1, int index1) override {
    // Bullet may hand over the two objects in either order, so the query's own object is
    // identified first and the other side's part and triangle are chosen to match.
    const bool ownFirst = w0->getCollisionObject() == own;
    const btCollisionObjectWrapper* other = ownFirst ? w1 : w0;
    const int part = ownFirst ? part1 : part0, index = ownFirst ? index1 : index0;
    const hkReal distance = cp.getDistance();
    // With a tolerance of 0.1, a gap of 0.05 is reported as 0.05 and a penetration as -0.02; at
    // the start of a cast the gap is dropped and the penetration is reported as 0.
    if (distance > (atStart ? 0.0f : tolerance)) return 0;
    const hkReal reported = atStart ? 0.0f : distance;
    if (reported >= collector.m_earlyOutDistance) return 0;
    HitBodies bodies(other->getCollisionObject(), part, index);
    // The normal points from the other body to the shape.
    const btVector3 n = ownFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    hkpCdPoint point;
    point.m_contact.m_position = FromBt(ownFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
    point.m_contact.m_separatingNormal = FromBt(n, reported);
    point.m_cdBodyA = &cast;
    point.m_cdBodyB = bodies.hit;
    collector.addCdPoint(point);
    return 0;
  }
  const hkpWorld* world;
  const hkpCollidable& self;
  const hkpCdBody& cast;
  hkpCdPointCollector& collector;
  const btCollisionObject* own;
  bool atStart;
  hkReal tolerance;
};

// Tests the shape through a temporary collision object that never enters the world. Hits refer to
// the bodies built on this stack, so the collector must copy what it needs before the call
// returns.
void ContactsAt(const hkpWorld* world, btCollisionWorld* bt, const hkpShape* shape, const hkTransform& at,
                hkUint32 filterInfo, hkpCdPointCollector& collector, bool atStart, hkReal tolerance,
                const hkpCollidable* own = nullptr) {
  hkpCollidable anonymous;
  anonymous.setCollisionFilterInfo(filterInfo);
  const hkpCollidable& self = own ? *own : anonymous;
  hkpCdBody cast;
  cast.m_shape = shape;
  cast.m_rootCollidable = &self;
  btCollisionObject object;
  object.setCollisionShape(shape->getBulletShape());
  object.setWorldTransform(ToBt(at));
  KitContactCallback callback(world, self, cast, collector, &object, atStart, tolerance);
  bt->contactTest(&object, callback);
}

}  // namespace

void hkpWorld::linearCast(const hkpShape* shape, const hkTransform& from, hkUint32 filterInfo,
                          const hkpLinearCastInput& input, hkpCdPointCollector& castCollector,
                          hkpCdPointCollector* startCollector, const hkAabb* within,
                          const hkpCollidable* own) const {
  // Bullet can sweep convex shapes only, so a mesh or a missing shape ends the call without a
  // report.
  if (!shape || !shape->getBulletShape() || !shape->getBulletShape()->isConvex()) return;
  // Contacts at the starting pose go to their own collector, apart from the hits along the way.
  if (startCollector) ContactsAt(this, impl_->world, shape, from, filterInfo, *startCollector, true, 0, own);
  hkpCollidable anonymous;
  anonymous.setCollisionFilterInfo(filterInfo);
  const hkpCollidable& self = own ? *own : anonymous;
  hkpCdBody cast;
  cast.m_shape = shape;
  cast.m_rootCollidable = &self;
  KitSweepCallback callback(this, self, cast, castCollector);
  callback.within = within;
  // Keeps the starting rotation, so the shape slides without turning. The target is an absolute
  // position, not an offset.
  btTransform to = ToBt(from);
  to.setOrigin(ToBt(input.m_to));
  impl_->world->convexSweepTest(static_cast<const btConvexShape*>(shape->getBulletShape()), ToBt(from), to, callback,
                                input.m_maxExtraPenetration);
}

void hkpWorld::getClosestPoints(const hkpShape* shape, const hkTransform& at, hkUint32 filterInfo,
                                hkpCdPointCollector& collector, hkReal tolerance) const {
  if (!shape || !shape->getBulletShape()) return;
  // The shape need not be convex here, as nothing is swept. It has no identity of its own, so a
  // body at the same place is reported too if the filter lets it through.
  ContactsAt(this, impl_->world, shape, at, filterInfo, collector, false, tolerance);
}

void hkpAabbPhantom::linearCast(const hkpShape* shape, const hkTransform& from, hkUint32 filterInfo,
                                const hkpLinearCastInput& input, hkpCdPointCollector& castCollector) const {
  if (!getWorld() || !shape || !shape->getBulletShape() || !shape->getBulletShape()->isConvex()) return;
  hkArray<const hkpCollidable*> overlapping;
  // Limits the sweep to bodies that overlap the phantom now; a body further along the path but
  // outside the phantom's box is not reported.
  getOverlappingCollidables(overlapping);
  if (overlapping.isEmpty()) return;
  hkpCollidable self;
  self.setCollisionFilterInfo(filterInfo);
  hkpCdBody cast;
  cast.m_shape = shape;
  cast.m_rootCollidable = &self;
  KitSweepCallback callback(getWorld(), self, cast, castCollector);
  // The list belongs to the local array, which has to outlive the sweep below.
  callback.only = overlapping.begin();
  callback.onlyCount = overlapping.getSize();
  btTransform to = ToBt(from);
  to.setOrigin(ToBt(input.m_to));
  getWorld()->impl_->world->convexSweepTest(static_cast<const btConvexShape*>(shape->getBulletShape()), ToBt(from), to,
                                            callback, input.m_maxExtraPenetration);
}
