// The physics kit's world over Bullet: shapes (sphere, box, capsule), rigid bodies (with
// names, 16-bit damping, speed limits, clones and their transform at a world time), AABB
// and shape phantoms, constraints (ball-and-socket, hinge, ragdoll, breakable and
// ball-and-socket chains) and actions, the collision filters and the broad-phase border.
// Keyframed bodies move by their velocities at each step (the hard-keyframe utility sets
// them).
//
// One filter entry point decides every pair: the world's collision filter answers
// Bullet's broad phase (so bodies of pairs it refuses never meet and phantoms never
// see them); rays ask it through hkpRayCollidableFilter. The world records its
// add, remove, step and filter calls in order, for tests.
#pragma once

#include "Platform/Physics/hkBase.h"

class hkpWorld;
class hkpWorldObject;
class hkpRigidBody;
class hkpPhantom;
class hkpShapeContainer;
class hkpRayHitCollector;
class hkpCdPointCollector;
struct hkpLinearCastInput;
struct hkpWorldRayCastInput;
struct hkpWorldImpl;
class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btTypedConstraint;

typedef hkUint32 hkpShapeKey;
constexpr hkpShapeKey HK_INVALID_SHAPE_KEY = 0xffffffffu;
struct hkClass;

// ---- shapes

enum hkpShapeType {
  HK_SHAPE_INVALID = 0,
  HK_SHAPE_SPHERE = 1,
  HK_SHAPE_BOX = 4,
  HK_SHAPE_CAPSULE = 5,
  HK_SHAPE_BV_TREE = 10,
  HK_SHAPE_EXTENDED_MESH = 14,
  HK_SHAPE_TRIANGLE_COLLECTION = 24,
};

class hkpShape : public hkReferencedObject {
 public:
  ~hkpShape() override;
  hkpShapeType getType() const { return type_; }
  btCollisionShape* getBulletShape() const { return shape_; }
  // The shape's class record as the class itself declares it, or null.
  virtual const hkClass* getClassType() const { return nullptr; }

 protected:
  hkpShape(hkpShapeType type, btCollisionShape* shape) : type_(type), shape_(shape) {}
  // Replaces the Bullet shape (the old one is not deleted).
  void SetBulletShape(btCollisionShape* shape) { shape_ = shape; }

 private:
  hkpShapeType type_;
  btCollisionShape* shape_;
};

class hkpConvexShape : public hkpShape {
 protected:
  using hkpShape::hkpShape;
};

class hkpSphereShape : public hkpConvexShape {
 public:
  explicit hkpSphereShape(hkReal radius);
  hkReal getRadius() const { return radius_; }
  // Phantoms and bodies on the shape see the new radius from their next placement on.
  void setRadius(hkReal radius);

 private:
  hkReal radius_;
};

class hkpBoxShape : public hkpConvexShape {
 public:
  explicit hkpBoxShape(const hkVector4& halfExtents, hkReal convexRadius = 0.05f);
  const hkVector4& getHalfExtents() const { return halfExtents_; }

 private:
  hkVector4 halfExtents_;
};

// The segment a-b swept by a sphere of the radius.
class hkpCapsuleShape : public hkpConvexShape {
 public:
  hkpCapsuleShape(const hkVector4& a, const hkVector4& b, hkReal radius);
  hkReal getRadius() const { return radius_; }
  const hkVector4& getVertex(int i) const { return vertices_[i & 1]; }
  // End point 0 or 1, and the radius; users on the shape see the change from their next
  // placement on.
  void setVertex(int i, const hkVector4& vertex);
  void setRadius(hkReal radius);

 private:
  void Rebuild();
  hkVector4 vertices_[2];
  hkReal radius_;
};

// ---- collidables and world objects

// What a collidable is in the broad phase.
enum hkpBroadPhaseType { BROAD_PHASE_INVALID = 0, BROAD_PHASE_ENTITY = 1, BROAD_PHASE_PHANTOM = 2 };

class hkpCollidable {
 public:
  hkUint32 getCollisionFilterInfo() const { return filterInfo_; }
  void setCollisionFilterInfo(hkUint32 info) { filterInfo_ = info; }
  hkpBroadPhaseType getType() const { return type_; }
  // The world object that holds the collidable.
  hkpWorldObject* getOwner() const { return owner_; }
  hkInt8 getQualityType() const { return quality_; }
  void setQualityType(hkInt8 quality) { quality_ = quality; }

 private:
  friend class hkpWorldObject;
  hkpWorldObject* owner_ = nullptr;
  hkpBroadPhaseType type_ = BROAD_PHASE_INVALID;
  hkUint32 filterInfo_ = 0;
  hkInt8 quality_ = 0;
};

// A rigid body or phantom: a Bullet collision object, the collidable, the world it is
// in and the user's data.
class hkpWorldObject : public hkReferencedObject {
 public:
  ~hkpWorldObject() override;
  hkpWorld* getWorld() const { return world_; }
  hkUlong getUserData() const { return userData_; }
  void setUserData(hkUlong data) { userData_ = data; }
  const hkpCollidable* getCollidable() const { return &collidable_; }
  hkpCollidable* getCollidableRw() { return &collidable_; }
  btCollisionObject* getBulletObject() const { return object_; }
  static hkpWorldObject* fromBulletObject(const btCollisionObject* object);

 protected:
  hkpWorldObject(hkpBroadPhaseType type, btCollisionObject* object, hkUint32 filterInfo);
  // Derived classes delete it (and clear the field) before they drop what it uses.
  btCollisionObject* object_;

 private:
  friend class hkpWorld;
  friend struct hkpWorldImpl;
  hkpCollidable collidable_;
  hkpWorld* world_ = nullptr;
  hkUlong userData_ = 0;
  bool outsideBorder_ = false;
};

// ---- rigid bodies

struct hkpMotion {
  enum MotionType {
    MOTION_INVALID = 0,
    MOTION_DYNAMIC = 1,
    MOTION_SPHERE_INERTIA = 2,
    MOTION_BOX_INERTIA = 3,
    MOTION_KEYFRAMED = 4,
    MOTION_FIXED = 5,
  };
};

enum hkpEntityActivation { HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE = 0, HK_ENTITY_ACTIVATION_DO_ACTIVATE = 1 };
enum hkpUpdateCollisionFilterOnWorldMode {
  HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK = 0,
  HK_UPDATE_FILTER_ON_WORLD_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY = 1,
};
enum hkpUpdateCollisionFilterOnEntityMode {
  HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK = 0,
  HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY = 1,
};
enum hkpUpdateCollectionFilterMode {
  HK_UPDATE_COLLECTION_FILTER_IGNORE_SHAPE_COLLECTIONS = 0,
  HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS = 1,
};

struct hkpRigidBodyCinfo {
  hkpShape* m_shape = nullptr;
  hkpMotion::MotionType m_motionType = hkpMotion::MOTION_DYNAMIC;
  hkVector4 m_position;
  hkQuaternion m_rotation;
  hkVector4 m_linearVelocity;
  hkReal m_mass = 1.0f;
  hkReal m_friction = 0.5f;
  hkReal m_restitution = 0.0f;
  hkUint32 m_collisionFilterInfo = 0;
  hkVector4 m_angularVelocity;
  hkVector4 m_centerOfMass;  // in the body's own space
  hkReal m_linearDamping = 0.0f;
  hkReal m_angularDamping = 0.05f;
  hkReal m_maxLinearVelocity = 200.0f;
  hkReal m_maxAngularVelocity = 200.0f;
  hkReal m_allowedPenetrationDepth = 0.05f;
  hkInt8 m_qualityType = 0;
};

// The kit's 16-bit float: the upper half of an IEEE single (the rest is dropped, so 0.1
// is kept as 0x3DCC, 0.099609375).
struct hkHalf {
  hkUint16 m_value = 0;
  void set(hkReal v);
  hkReal get() const;
};

class hkpRigidBody : public hkpWorldObject {
 public:
  // Holds a reference on the shape.
  explicit hkpRigidBody(const hkpRigidBodyCinfo& info);
  ~hkpRigidBody() override;
  hkpMotion::MotionType getMotionType() const { return motionType_; }
  // Changes the motion type; a body in a world stays in it and is re-filtered.
  void setMotionType(hkpMotion::MotionType type,
                     hkpEntityActivation activation = HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                     hkpUpdateCollisionFilterOnEntityMode mode = HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
  hkVector4 getPosition() const;
  void setPosition(const hkVector4& position);
  hkVector4 getLinearVelocity() const;
  void setLinearVelocity(const hkVector4& velocity);
  const hkpShape* getShape() const { return shape_; }
  btRigidBody* getBulletBody() const;

  // The body's name (its own copy; null without one).
  const char* getName() const { return name_; }
  void setName(const char* name);
  hkQuaternion getRotation() const;
  void setRotation(const hkQuaternion& rotation);
  void setPositionAndRotation(const hkVector4& position, const hkQuaternion& rotation);
  hkTransform getTransform() const;
  void setTransform(const hkTransform& transform);
  hkVector4 getAngularVelocity() const;
  void setAngularVelocity(const hkVector4& velocity);
  // Wakes the body (a fixed body stays as it is).
  void activate();
  hkReal getMass() const { return mass_; }
  const hkVector4& getCenterOfMassLocal() const { return centerOfMass_; }
  hkVector4 getCenterOfMassInWorld() const;
  // Damping is kept as the kit's 16-bit floats.
  hkReal getLinearDamping() const { return linearDamping_.get(); }
  hkReal getAngularDamping() const { return angularDamping_.get(); }
  void setLinearDamping(hkReal d);
  void setAngularDamping(hkReal d);
  // Speed limits, applied after every step of the world.
  hkReal getMaxLinearVelocity() const { return maxLinearVelocity_; }
  hkReal getMaxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxLinearVelocity(hkReal v) { maxLinearVelocity_ = v; }
  void setMaxAngularVelocity(hkReal v) { maxAngularVelocity_ = v; }
  hkReal getAllowedPenetrationDepth() const { return allowedPenetrationDepth_; }
  void setAllowedPenetrationDepth(hkReal d) { allowedPenetrationDepth_ = d; }
  // A body like this one outside any world: shape shared, name copied, motion, mass,
  // transform, velocities, material, filter, quality, damping and limits alike; no user
  // data. Null when the kit's memory has no room.
  hkpRigidBody* clone() const;
  // The body's transform at a world time, from its transforms before and after the last
  // step (interpolated between them, extrapolated beyond); its transform before any step.
  void approxTransformAt(hkReal time, hkTransform& out) const;

  hkReal getFriction() const { return friction_; }
  void setFriction(hkReal friction);
  // The inertia tensor in the body's space: the shape's for the body's mass until one is
  // set. Bullet simulates its diagonal; a keyframed or fixed body keeps it for when it
  // moves again.
  void getInertiaLocal(hkMatrix3& out) const;
  void setInertiaLocal(const hkMatrix3& inertia);
  // The inverse tensor; one that cannot be inverted back is ignored.
  void setInertiaInvLocal(const hkMatrix3& inverse);
  // Impulses change the velocities of a moving body only (a keyframed or fixed body has
  // no inverse mass); the point is in world space.
  void applyLinearImpulse(const hkVector4& impulse);
  void applyPointImpulse(const hkVector4& impulse, const hkVector4& point);
  // The velocity of the body's material at a world point.
  hkVector4 getPointVelocity(const hkVector4& point) const;

 private:
  friend class hkpWorld;
  void ApplyMotionType();
  hkMatrix3 inertia_;
  bool hasInertia_ = false;
  hkpShape* shape_;
  hkpMotion::MotionType motionType_;
  hkReal mass_;
  char* name_ = nullptr;
  hkVector4 centerOfMass_;
  hkHalf linearDamping_;
  hkHalf angularDamping_;
  hkReal maxLinearVelocity_ = 200.0f;
  hkReal maxAngularVelocity_ = 200.0f;
  hkReal allowedPenetrationDepth_ = 0.05f;
  hkReal restitution_ = 0.0f;
  hkReal friction_ = 0.5f;
  // The swept transform: position and rotation before the last step, at time0; the
  // body's live transform is the one at time1.
  hkVector4 sweptPosition0_;
  hkQuaternion sweptRotation0_;
  hkReal sweptTime0_ = 0;
  hkReal sweptTime1_ = 0;
};

typedef hkpRigidBody hkpEntity;

// ---- phantoms

class hkpPhantom : public hkpWorldObject {
 public:
  ~hkpPhantom() override;
  // The collidables the phantom's volume overlaps in the broad phase (filtered).
  int getOverlappingCollidables(const hkpCollidable** out, int capacity) const;
  // All of them appended to the array; false when the kit's memory ran out.
  bool getOverlappingCollidables(hkArray<const hkpCollidable*>& out) const;

 protected:
  hkpPhantom(btCollisionObject* object, btCollisionShape* ownShape, hkUint32 filterInfo);
  btCollisionShape* ownShape_;

 private:
  template <class Visit>
  void VisitOverlaps(Visit&& visit) const;
};

// An axis-aligned box.
class hkpAabbPhantom : public hkpPhantom {
 public:
  explicit hkpAabbPhantom(const hkAabb& aabb, hkUint32 collisionFilterInfo = 0);
  void setAabb(const hkAabb& aabb);
  const hkAabb& getAabb() const { return aabb_; }
  // Casts the ray against the collidables the phantom overlaps (nothing when the
  // phantom is in no world).
  void castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const;
  // Sweeps the convex shape against the collidables the phantom overlaps.
  void linearCast(const hkpShape* shape, const hkTransform& from, hkUint32 filterInfo, const hkpLinearCastInput& input,
                  hkpCdPointCollector& castCollector) const;

 private:
  hkAabb aabb_;
};

// A convex shape placed by a transform; holds a reference on the shape.
class hkpSimpleShapePhantom : public hkpPhantom {
 public:
  hkpSimpleShapePhantom(const hkpShape* shape, const hkTransform& transform, hkUint32 collisionFilterInfo = 0);
  ~hkpSimpleShapePhantom() override;
  void setTransform(const hkTransform& transform);
  const hkTransform& getTransform() const { return transform_; }
  const hkpShape* getShape() const { return shape_; }
  // Moves the phantom to the position (rotation kept) and sweeps its shape from there to
  // input.m_to against the bodies its filter info meets (nothing when the phantom is in
  // no world). Every contact names the phantom's own collidable as its first body:
  // castCollector gets the contacts along the way (distance: the hit fraction),
  // startCollector, when given, those already touching at the position (distance 0).
  void setPositionAndLinearCast(const hkVector4& position, const hkpLinearCastInput& input,
                                hkpCdPointCollector& castCollector, hkpCdPointCollector* startCollector);

 private:
  const hkpShape* shape_;
  hkTransform transform_;
};

// ---- constraints and actions

// What a constraint holds its bodies to. Pivots and axes are in the bodies' own spaces.
class hkpConstraintData : public hkReferencedObject {
 public:
  enum ConstraintType {
    CONSTRAINT_TYPE_BALLANDSOCKET = 0,
    CONSTRAINT_TYPE_HINGE = 1,
    CONSTRAINT_TYPE_RAGDOLL = 7,
    CONSTRAINT_TYPE_BREAKABLE = 12,
    CONSTRAINT_TYPE_BALL_SOCKET_CHAIN = 101,
  };
  virtual int getType() const = 0;
};

class hkpBallAndSocketConstraintData : public hkpConstraintData {
 public:
  int getType() const override { return CONSTRAINT_TYPE_BALLANDSOCKET; }
  hkVector4 m_pivotA, m_pivotB;
};

class hkpHingeConstraintData : public hkpConstraintData {
 public:
  int getType() const override { return CONSTRAINT_TYPE_HINGE; }
  hkVector4 m_pivotA, m_pivotB;
  hkVector4 m_axisA{1, 0, 0, 0}, m_axisB{1, 0, 0, 0};
};

// A cone around the twist axis and a twist range about it (radians).
class hkpRagdollConstraintData : public hkpConstraintData {
 public:
  int getType() const override { return CONSTRAINT_TYPE_RAGDOLL; }
  hkVector4 m_pivotA, m_pivotB;
  hkVector4 m_twistAxisA{1, 0, 0, 0}, m_twistAxisB{1, 0, 0, 0};
  hkVector4 m_planeAxisA{0, 1, 0, 0}, m_planeAxisB{0, 1, 0, 0};
  hkReal m_coneMaxAngle = 0.5f;
  hkReal m_twistMinAngle = -0.5f;
  hkReal m_twistMaxAngle = 0.5f;
  // How firmly the twist, cone and plane limits act (0 soft .. 1 the full limit); Bullet's
  // bias factor of the limits is 0.3 times this. A constraint in a world takes a change
  // through hkpConstraintInstance::updateFromData.
  hkReal m_angularLimitsTauFactor = 1.0f;
  void setAngularLimitsTauFactor(hkReal tau) { m_angularLimitsTauFactor = tau; }
  hkReal getAngularLimitsTauFactor() const { return m_angularLimitsTauFactor; }
  // A copy in the kit's memory (null when it has no room).
  hkpRagdollConstraintData* copy() const;
};

// Another constraint that comes apart when its impulse passes the threshold; holds a
// reference on the wrapped data (which is neither a breakable nor a chain).
class hkpBreakableConstraintData : public hkpConstraintData {
 public:
  hkpBreakableConstraintData(hkpConstraintData* wrapped, hkReal threshold);
  ~hkpBreakableConstraintData() override;
  int getType() const override { return CONSTRAINT_TYPE_BREAKABLE; }
  hkpConstraintData* getWrappedConstraintData() const { return wrapped_; }
  hkReal getThreshold() const { return threshold_; }

 private:
  hkpConstraintData* wrapped_;
  hkReal threshold_;
};

// The links of a ball-and-socket chain: link i joins chained entities i and i+1 at its
// two pivots.
class hkpBallSocketChainData : public hkpConstraintData {
 public:
  struct ConstraintInfo {
    hkVector4 m_pivotInA;
    hkVector4 m_pivotInB;
  };
  int getType() const override { return CONSTRAINT_TYPE_BALL_SOCKET_CHAIN; }
  hkArray<ConstraintInfo> m_infos;
  hkReal m_tau = 0.6f;
  hkReal m_damping = 1.0f;
  hkReal m_cfm = 1.1920929e-8f;
};

class hkpConstraintInstance : public hkReferencedObject {
 public:
  // A ball-and-socket joint of the two bodies at the pivot (world space); both bodies
  // are referenced.
  hkpConstraintInstance(hkpRigidBody* a, hkpRigidBody* b, const hkVector4& pivot);
  // The two bodies held by the data (referenced, like the bodies).
  hkpConstraintInstance(hkpRigidBody* a, hkpRigidBody* b, hkpConstraintData* data);
  ~hkpConstraintInstance() override;
  hkpRigidBody* getRigidBodyA() const { return a_; }
  hkpRigidBody* getRigidBodyB() const { return b_; }
  hkpConstraintData* getData() const { return data_; }
  hkpWorld* getOwner() const { return world_; }
  hkUlong getUserData() const { return userData_; }
  void setUserData(hkUlong data) { userData_ = data; }
  const char* getName() const { return name_; }
  void setName(const char* name);
  // The first Bullet constraint while the instance is in a world, else null.
  btTypedConstraint* getBulletConstraint() const;
  // Whether the instance joins the two bodies.
  virtual bool joins(const hkpWorldObject* a, const hkpWorldObject* b) const;
  // A breakable constraint in a world comes apart when its impulse passes its threshold
  // (or when set broken); a broken one holds nothing until it is mended or leaves the
  // world. Other constraints are never broken.
  bool isBroken() const;
  void setBroken(bool broken);
  // Applies a change of the data's limits to the constraint in the world.
  void updateFromData();
  // An instance over other bodies with its own copy of the data (the data is shared
  // when it cannot be copied: only ragdoll data copies); null without memory.
  hkpConstraintInstance* cloneWithDataCopy(hkpRigidBody* a, hkpRigidBody* b) const;
  // An instance of the same data over other bodies (null when the kit's memory has no
  // room).
  virtual hkpConstraintInstance* clone(hkpRigidBody* a, hkpRigidBody* b) const;

 protected:
  friend class hkpWorld;
  // Chains: the entities come later.
  explicit hkpConstraintInstance(hkpConstraintData* data);
  // The Bullet constraints that make the instance act in a world, made when it joins one.
  virtual void BuildBullet();
  void FreeBullet();
  void AddBullet(btTypedConstraint* c);
  virtual void Refilter(hkpWorld* world);
  hkpRigidBody* a_ = nullptr;
  hkpRigidBody* b_ = nullptr;
  hkpConstraintData* data_;
  hkArray<btTypedConstraint*> bullet_;
  hkpWorld* world_ = nullptr;
  hkUlong userData_ = 0;
  char* name_ = nullptr;
};

// A chain over any number of entities (the data says how consecutive ones are joined);
// holds a reference on each entity.
class hkpConstraintChainInstance : public hkpConstraintInstance {
 public:
  explicit hkpConstraintChainInstance(hkpConstraintData* data);
  ~hkpConstraintChainInstance() override;
  // False when the kit's memory has no room.
  bool addEntity(hkpRigidBody* entity);
  int getNumEntities() const { return m_chainedEntities.getSize(); }
  bool joins(const hkpWorldObject* a, const hkpWorldObject* b) const override;
  // The same data over the same entities (a chain cannot follow other bodies by a pair).
  hkpConstraintInstance* clone(hkpRigidBody* a, hkpRigidBody* b) const override;
  hkArray<hkpRigidBody*> m_chainedEntities;

 protected:
  void BuildBullet() override;
  void Refilter(hkpWorld* world) override;
};

// The kit's class records of the constraint classes, for type tests through the class
// registry (hkVtableClassRegistry, registered by hkpRegisterPhysicsClasses).
extern const hkClass hkpConstraintInstanceClass;
extern const hkClass hkpConstraintChainInstanceClass;
extern const hkClass hkpBallSocketChainDataClass;
void hkpRegisterPhysicsClasses();

// Something the world calls once per step (before the solver).
class hkpAction : public hkReferencedObject {
 public:
  hkpAction() {}
  ~hkpAction() override;
  virtual void applyAction(hkReal dt) { (void)dt; }
  hkpWorld* getWorld() const { return world_; }
  hkUlong getUserData() const { return userData_; }
  void setUserData(hkUlong data) { userData_ = data; }
  const char* getName() const { return name_; }
  void setName(const char* name);
  // The same action over the cloned bodies (bodies[i] stands for templates[i]); null
  // when the action cannot follow them.
  virtual hkpAction* clone(const hkArray<hkpRigidBody*>& templates, const hkArray<hkpRigidBody*>& bodies) const {
    (void)templates, (void)bodies;
    return nullptr;
  }

 private:
  char* name_ = nullptr;
  friend class hkpWorld;
  friend struct hkpWorldImpl;
  hkpWorld* world_ = nullptr;
  hkUlong userData_ = 0;
  void* adapter_ = nullptr;
};

// ---- filters

struct hkpWorldRayCastInput {
  hkVector4 m_from;
  hkVector4 m_to;
  hkUint32 m_filterInfo = 0;
};

class hkpCollidableCollidableFilter {
 public:
  virtual ~hkpCollidableCollidableFilter() {}
  virtual hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const = 0;
};

class hkpShapeCollectionFilter {
 public:
  // Sub-shape bKey of collection bContainer against the object a.
  virtual hkBool isCollisionEnabled(const hkpCollidable& a, const hkpShapeContainer& bContainer,
                                    hkpShapeKey bKey) const = 0;
  // Two sub-shapes of two collections.
  virtual hkBool isCollisionEnabled(const hkpShapeContainer& aContainer, hkpShapeKey aKey,
                                    const hkpShapeContainer& bContainer, hkpShapeKey bKey) const = 0;
  virtual int numShapeKeyHitsLimitBreached(int limit) const { return limit; }
  virtual ~hkpShapeCollectionFilter() {}
};

class hkpRayShapeCollectionFilter {
 public:
  virtual hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpShapeContainer& bContainer,
                                    hkpShapeKey bKey) const = 0;
  virtual ~hkpRayShapeCollectionFilter() {}
};

class hkpRayCollidableFilter {
 public:
  virtual ~hkpRayCollidableFilter() {}
  virtual hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const = 0;
};

class hkpCollisionFilter : public hkReferencedObject,
                           public hkpCollidableCollidableFilter,
                           public hkpShapeCollectionFilter,
                           public hkpRayShapeCollectionFilter,
                           public hkpRayCollidableFilter {
 public:
  virtual void init(hkpWorld* world) { (void)world; }
  using hkpCollidableCollidableFilter::isCollisionEnabled;
  using hkpShapeCollectionFilter::isCollisionEnabled;
  using hkpRayShapeCollectionFilter::isCollisionEnabled;
  using hkpRayCollidableFilter::isCollisionEnabled;
};

// A pair is enabled when every filter of the list enables it. Holds a reference on each.
class hkpCollisionFilterList : public hkpCollisionFilter {
 public:
  hkpCollisionFilterList() {}
  ~hkpCollisionFilterList() override;
  void addCollisionFilter(hkpCollisionFilter* filter);
  void removeCollisionFilter(hkpCollisionFilter* filter);
  int getNumFilters() const { return filters_.getSize(); }
  hkpCollisionFilter* getFilter(int i) const { return filters_[i]; }
  void init(hkpWorld* world) override;
  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const override;
  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpShapeContainer& bContainer,
                            hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpShapeContainer& aContainer, hkpShapeKey aKey,
                            const hkpShapeContainer& bContainer, hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpShapeContainer& bContainer,
                            hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const override;

 private:
  hkArray<hkpCollisionFilter*> filters_;
};

// Refuses pairs of bodies joined by a constraint in the world; everything else goes to
// the filter beneath (enabled when there is none).
class hkpConstrainedSystemFilter : public hkpCollisionFilter {
 public:
  explicit hkpConstrainedSystemFilter(hkpCollisionFilter* otherFilter = nullptr);
  ~hkpConstrainedSystemFilter() override;
  void init(hkpWorld* world) override { world_ = world; }
  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const override;
  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpShapeContainer& bContainer,
                            hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpShapeContainer& aContainer, hkpShapeKey aKey,
                            const hkpShapeContainer& bContainer, hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpShapeContainer& bContainer,
                            hkpShapeKey bKey) const override;
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const override;

 private:
  hkpCollisionFilter* other_;
  hkpWorld* world_ = nullptr;
};

// ---- broad-phase border

// Watches the world's broad-phase box; an entity that leaves it is handed to
// maxPositionExceededCallback once per exit (the kit's default fixes it in place).
// Construction installs the border in the world, which holds a reference on it.
class hkpBroadPhaseBorder : public hkReferencedObject {
 public:
  hkpBroadPhaseBorder(hkpWorld* world, hkpBroadPhaseType type = BROAD_PHASE_ENTITY, hkBool postponeAndSortCallbacks = false);
  virtual void maxPositionExceededCallback(hkpEntity* body);
  virtual void deactivate() {}
  hkpWorld* getWorld() const { return world_; }

 protected:
  hkpWorld* world_;
};

// ---- ray queries

// A body taking part in a query: the shape, the key of the child hit inside it, the
// body it is a child of and, at the root, the collidable.
struct hkpCdBody {
  const hkpShape* m_shape = nullptr;
  hkpShapeKey m_shapeKey = HK_INVALID_SHAPE_KEY;
  const hkpCdBody* m_parent = nullptr;
  const hkpCollidable* m_rootCollidable = nullptr;
  const hkpShape* getShape() const { return m_shape; }
  hkpShapeKey getShapeKey() const { return m_shapeKey; }
  const hkpCdBody* getParent() const { return m_parent; }
  const hkpCollidable* getRootCollidable() const {
    const hkpCdBody* b = this;
    while (b->m_parent) b = b->m_parent;
    return b->m_rootCollidable;
  }
};

struct hkpShapeRayCastCollectorOutput {
  hkVector4 m_normal;  // in world space
  hkReal m_hitFraction = 1.0f;
  hkpShapeKey m_extraInfo = HK_INVALID_SHAPE_KEY;
};

// Receives the hits of a ray; a hit beyond m_earlyOutHitFraction is not reported, so
// lowering it to 0 stops the ray.
class hkpRayHitCollector {
 public:
  virtual ~hkpRayHitCollector() {}
  // cdBody is the leaf hit (for a mesh: the mesh with the triangle's key, whose parent
  // is the root body).
  virtual void addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) = 0;
  hkReal m_earlyOutHitFraction = 1.0f;
};

// A contact of two bodies: position, and normal with the distance in w (for a linear
// cast: the hit fraction).
struct hkpContactPoint {
  hkVector4 m_position;
  hkVector4 m_separatingNormal;
  hkReal getDistance() const { return m_separatingNormal.w; }
};

struct hkpCdPoint {
  hkpContactPoint m_contact;
  const hkpCdBody* m_cdBodyA = nullptr;
  const hkpCdBody* m_cdBodyB = nullptr;
  const hkpContactPoint& getContact() const { return m_contact; }
};

// Receives contact points; a point at or beyond m_earlyOutDistance is not reported.
class hkpCdPointCollector {
 public:
  virtual ~hkpCdPointCollector() {}
  virtual void addCdPoint(const hkpCdPoint& event) = 0;
  virtual void reset() { m_earlyOutDistance = 3.40282e38f; }
  hkReal m_earlyOutDistance = 3.40282e38f;
};

// A contact kept past the query: the roots and keys of its two bodies.
struct hkpRootCdPoint {
  hkpContactPoint m_contact;
  const hkpCollidable* m_rootCollidableA = nullptr;
  hkpShapeKey m_shapeKeyA = HK_INVALID_SHAPE_KEY;
  const hkpCollidable* m_rootCollidableB = nullptr;
  hkpShapeKey m_shapeKeyB = HK_INVALID_SHAPE_KEY;
};

// Keeps every contact (until the kit's memory is full).
class hkpAllCdPointCollector : public hkpCdPointCollector {
 public:
  void addCdPoint(const hkpCdPoint& event) override {
    hkpRootCdPoint p;
    p.m_contact = event.m_contact;
    if (event.m_cdBodyA) p.m_rootCollidableA = event.m_cdBodyA->getRootCollidable(), p.m_shapeKeyA = event.m_cdBodyA->m_shapeKey;
    if (event.m_cdBodyB) p.m_rootCollidableB = event.m_cdBodyB->getRootCollidable(), p.m_shapeKeyB = event.m_cdBodyB->m_shapeKey;
    hits_.pushBack(p);
  }
  void reset() override {
    hkpCdPointCollector::reset();
    hits_.clear();
  }
  int getNumHits() const { return hits_.getSize(); }
  const hkpRootCdPoint& getHit(int i) const { return hits_[i]; }
  bool hasHit() const { return !hits_.isEmpty(); }

 private:
  hkArray<hkpRootCdPoint> hits_;
};

// Keeps the nearest contact.
class hkpSimpleClosestContactCollector : public hkpCdPointCollector {
 public:
  void addCdPoint(const hkpCdPoint& event) override {
    if (m_hasHit && event.m_contact.getDistance() >= m_hitPoint.getDistance()) return;
    m_hasHit = true;
    m_hitPoint = event.m_contact;
    m_earlyOutDistance = event.m_contact.getDistance();
  }
  void reset() override {
    hkpCdPointCollector::reset();
    m_hasHit = false;
  }
  bool hasHit() const { return m_hasHit; }
  bool m_hasHit = false;
  hkpContactPoint m_hitPoint;
};

struct hkpLinearCastInput {
  hkVector4 m_to;
  hkReal m_maxExtraPenetration = 1.1920929e-7f;
  hkReal m_startPointTolerance = 1.1920929e-7f;
};

// The closest hit of a ray.
struct hkpWorldRayCastOutput : hkpShapeRayCastCollectorOutput {
  hkpShapeKey m_shapeKeys[8] = {HK_INVALID_SHAPE_KEY};
  const hkpCollidable* m_rootCollidable = nullptr;
  bool hasHit() const { return m_rootCollidable != nullptr; }
};

// ---- world

struct hkpMultithreadConfig {
  int m_maxNumConstraintsSolvedSingleThreaded = 70;
};

struct hkpWorldCinfo {
  enum SolverType { SOLVER_TYPE_2ITERS_MEDIUM = 2, SOLVER_TYPE_4ITERS_SOFT = 4, SOLVER_TYPE_4ITERS_MEDIUM = 5 };
  enum SimulationType {
    SIMULATION_TYPE_INVALID = 0,
    SIMULATION_TYPE_DISCRETE = 1,
    SIMULATION_TYPE_CONTINUOUS = 2,
    SIMULATION_TYPE_MULTITHREADED = 3,
  };
  enum BroadPhaseBorderBehaviour {
    BROADPHASE_BORDER_ASSERT = 0,
    BROADPHASE_BORDER_FIX_ENTITY = 1,
    BROADPHASE_BORDER_REMOVE_ENTITY = 2,
    BROADPHASE_BORDER_DO_NOTHING = 3,
  };

  hkVector4 m_gravity{0, -9.8f, 0, 0};
  hkReal m_solverTau = 0.6f;
  hkReal m_solverDamp = 1.0f;
  int m_solverIterations = 4;
  hkAabb m_broadPhaseWorldAabb{{-500, -500, -500, 0}, {500, 500, 500, 0}};
  SimulationType m_simulationType = SIMULATION_TYPE_CONTINUOUS;
  BroadPhaseBorderBehaviour m_broadPhaseBorderBehaviour = BROADPHASE_BORDER_ASSERT;

  void setupSolverInfo(SolverType type);
  // A box of the size centred on the origin.
  void setBroadPhaseWorldSize(hkReal size);
};

// The calls the world records.
enum hkpWorldCall {
  HK_CALL_ADD_ENTITY_BATCH,
  HK_CALL_REMOVE_ENTITY_BATCH,
  HK_CALL_ADD_PHANTOM_BATCH,
  HK_CALL_REMOVE_PHANTOM_BATCH,
  HK_CALL_ADD_CONSTRAINT,
  HK_CALL_REMOVE_CONSTRAINT,
  HK_CALL_ADD_ACTION,
  HK_CALL_REMOVE_ACTION,
  HK_CALL_SET_COLLISION_FILTER,
  HK_CALL_SET_MULTITHREAD_CONFIG,
  HK_CALL_STEP_DELTA_TIME,
  HK_CALL_INIT_MT_STEP,
  HK_CALL_FINISH_MT_STEP,
};
struct hkpWorldCallRecord {
  hkpWorldCall call;
  int count;  // objects of a batch; the config value; 0 otherwise
};

class hkpCollisionDispatcher {
 public:
  bool areAgentsRegistered() const { return agents_; }

 private:
  friend struct hkpAgentRegisterUtil;
  bool agents_ = false;
};

struct hkpAgentRegisterUtil {
  static void registerAllAgents(hkpCollisionDispatcher* dispatcher);
};

class hkpWorld : public hkReferencedObject {
 public:
  explicit hkpWorld(const hkpWorldCinfo& info);
  // Everything still in the world leaves it (its references are dropped).
  ~hkpWorld() override;
  void getCinfo(hkpWorldCinfo& info) const;

  void addEntityBatch(hkpEntity* const* entities, int count,
                      hkpEntityActivation activation = HK_ENTITY_ACTIVATION_DO_ACTIVATE);
  void removeEntityBatch(hkpEntity* const* entities, int count);
  void addPhantomBatch(hkpPhantom* const* phantoms, int count);
  void removePhantomBatch(hkpPhantom* const* phantoms, int count);
  void addConstraint(hkpConstraintInstance* constraint);
  void removeConstraint(hkpConstraintInstance* constraint);
  void addAction(hkpAction* action);
  void removeAction(hkpAction* action);
  int getNumEntities() const;
  int getNumPhantoms() const;
  int getNumConstraints() const;
  int getNumActions() const;
  // Whether a constraint of the world joins the two bodies.
  bool areConstrained(const hkpWorldObject* a, const hkpWorldObject* b) const;

  // The filter (referenced; null sets none: everything collides) and a new check of
  // every pair.
  void setCollisionFilter(hkpCollisionFilter* filter, hkBool runUpdate = true,
                          hkpUpdateCollisionFilterOnWorldMode mode = HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                          hkpUpdateCollectionFilterMode collectionMode =
                              HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
  hkpCollisionFilter* getCollisionFilter() const { return filter_; }
  void updateCollisionFilterOnEntity(hkpEntity* entity, hkpUpdateCollisionFilterOnEntityMode mode,
                                     hkpUpdateCollectionFilterMode collectionMode);
  void updateCollisionFilterOnPhantom(hkpPhantom* phantom, hkpUpdateCollectionFilterMode collectionMode);
  // The one filter entry point: the world's filter on the pair (true without filter).
  bool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const;
  bool isRayEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const;

  // Casts the ray against the bodies of the world the filter lets it see; every hit
  // nearer than the collector's early-out fraction goes to the collector.
  void castRay(const hkpWorldRayCastInput& input, hkpRayHitCollector& collector) const;
  // The closest hit.
  void castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const;
  // Sweeps the convex shape from the transform's translation to input.m_to against the
  // bodies the filter lets the filter info meet; each hit goes to castCollector with its
  // fraction as the distance (cdBodyA: the swept shape). A sweep misses what the shape
  // already touches at the start: startCollector (when given) receives those contacts,
  // with distance 0.
  // With `within`, only bodies whose boxes overlap it are swept against.
  // With `self`, contacts name that collidable as their first body (and the filter
  // judges pairs with it) instead of an anonymous one carrying filterInfo.
  void linearCast(const hkpShape* shape, const hkTransform& from, hkUint32 filterInfo, const hkpLinearCastInput& input,
                  hkpCdPointCollector& castCollector, hkpCdPointCollector* startCollector = nullptr,
                  const hkAabb* within = nullptr, const hkpCollidable* self = nullptr) const;
  // Every contact (distance at most the tolerance) of the convex shape at the transform.
  void getClosestPoints(const hkpShape* shape, const hkTransform& at, hkUint32 filterInfo,
                        hkpCdPointCollector& collector, hkReal tolerance = 0.1f) const;

  // Replaces the border (the world holds a reference; null removes it).
  void setBroadPhaseBorder(hkpBroadPhaseBorder* border);
  hkpBroadPhaseBorder* getBroadPhaseBorder() const { return border_; }
  hkpCollisionDispatcher* getCollisionDispatcher() { return &dispatcher_; }

  void registerWithJobQueue(hkJobQueue* queue);
  void setMultithreadConfig(const hkpMultithreadConfig& config, hkJobQueue* queue);
  void stepDeltaTime(hkReal dt);
  // The multithreaded step: initMtStep runs the whole step here; finishMtStep finishes
  // nothing.
  void initMtStep(hkJobQueue* queue, hkReal dt);
  void finishMtStep(hkJobQueue* queue, hkCpuJobThreadPool* pool);

  // The calls made on the world, oldest first: the latest ones, from kCallLogLimit / 2 to
  // kCallLogLimit of them once that many were made.
  static constexpr int kCallLogLimit = 1024;
  const hkpWorldCallRecord* getCallLog(int* count) const;
  void clearCallLog();
  // The simulated time: the sum of the steps so far.
  hkReal getCurrentTime() const { return time_; }

 private:
  friend struct hkpWorldImpl;
  friend class hkpRigidBody;
  friend class hkpAabbPhantom;
  friend class hkpSimpleShapePhantom;
  friend class hkpConstraintInstance;
  friend class hkpConstraintChainInstance;
  void Record(hkpWorldCall call, int count);
  void Simulate(hkReal dt);
  void Refilter(hkpWorldObject* object);

  hkpWorldImpl* impl_;
  hkpWorldCinfo info_;
  hkpCollisionFilter* filter_ = nullptr;
  hkpBroadPhaseBorder* border_ = nullptr;
  hkpCollisionDispatcher dispatcher_;
  hkArray<hkpRigidBody*> entities_;
  hkArray<hkpPhantom*> phantoms_;
  hkArray<hkpConstraintInstance*> constraints_;
  hkArray<hkpAction*> actions_;
  hkArray<hkpWorldCallRecord> log_;
  hkReal time_ = 0;
};
