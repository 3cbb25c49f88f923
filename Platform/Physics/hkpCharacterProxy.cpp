/*
 * Moves a character's phantom through its world by shape casts and reports what it stands on. A
 * step gathers the contacts around the phantom into manifold_, turns them into planes, bends the
 * velocity until no plane is violated, casts the shape along the result and repeats with the time
 * left. The step leaves its solved velocity and a fresh manifold behind, and the support check
 * reads that manifold through the same plane solver. manifold_ and others_ are parallel arrays:
 * others_ holds the other proxy at a contact between proxies and null at a contact found by the
 * world query. Live proxies find each other through one global list under a mutex.
 */
#include "Platform/Physics/hkpCharacterProxy.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btAabbUtil2.h>

#include <cmath>
#include <mutex>

namespace {

// Every live proxy, so that proxies of one world meet each other's phantoms.
std::mutex g_proxiesLock;
// Head of an intrusive doubly linked list that takes no references. The links change only in the
// constructor and destructor, and they are read or changed only under g_proxiesLock.
hkpCharacterProxy* g_proxies = nullptr;

hkReal Dot3(const hkVector4& a, const hkVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector helpers write w as 0. Planes keep their distance in w, so scaling or adding a plane
// here uses its normal alone and never mixes the distance into a velocity.
hkVector4 Add(const hkVector4& a, const hkVector4& b) { return hkVector4(a.x + b.x, a.y + b.y, a.z + b.z, 0); }
hkVector4 Sub(const hkVector4& a, const hkVector4& b) { return hkVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0); }
hkVector4 Mul(const hkVector4& a, hkReal s) { return hkVector4(a.x * s, a.y * s, a.z * s, 0); }
hkVector4 Cross(const hkVector4& a, const hkVector4& b) {
  return hkVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
}
hkReal Length3(const hkVector4& a) { return std::sqrt(Dot3(a, a)); }

// The least speed, along a plane's normal and relative to the plane, that keeps the
// proxy out of it: it may close in to keepDistance within the step, and recovers from
// penetration at the recovery speed.
hkReal MinNormalSpeed(hkReal distance, hkReal keepDistance, hkReal dt, hkReal recoverySpeed) {
  // The result is a lower bound, so a negative value permits approach. With distance 0.15,
  // keepDistance 0.05 and dt 0.1 it is -1: closing at 1 unit per second just uses up the spare
  // 0.1.
  if (distance < 0) return recoverySpeed;
  // Inside the keep distance the proxy may not come closer, but it is not pushed out either. The
  // dt test also guards the division below.
  if (distance <= keepDistance || dt <= 0) return 0;
  return -(distance - keepDistance) / dt;
}

// The velocity nearest to v that no plane holds back: one plane projects, two leave
// the crease, three stop the motion relative to the last plane met.
hkVector4 SolvePlanes(const hkVector4& v0, const hkpSurfaceConstraintInfo* planes, const hkReal* minSpeed, int count) {
  // Greedy solve: each round corrects the plane violated most, then tests the others against the
  // new velocity. Normals are expected to be of unit length, and minSpeed needs one entry per
  // plane. With no planes v0 comes back unchanged except for w.
  hkVector4 v = v0;
  int active[2];
  int numActive = 0;
  constexpr hkReal kEps = 1e-5f;
  // The round limit is needed because a parallel plane replaces the active one, which makes the
  // old one eligible again. Two opposed planes that both push could otherwise swap places for
  // ever.
  for (int round = 0; round <= count + 2; ++round) {
    int worst = -1;
    // Starting at kEps rather than 0 keeps rounding error on a plane already met from counting as
    // a new violation.
    hkReal worstGap = kEps;
    for (int i = 0; i < count; ++i) {
      if ((numActive > 0 && active[0] == i) || (numActive > 1 && active[1] == i)) continue;
      // The gap is how far the normal speed, relative to the moving plane, falls short of its
      // minimum. For a resting floor with normal (0,0,1), minimum 0 and v (3,0,-2) the gap is 2,
      // and the projection gives (3,0,0).
      const hkReal gap = minSpeed[i] - Dot3(Sub(v, planes[i].m_velocity), planes[i].m_plane);
      if (gap > worstGap) worstGap = gap, worst = i;
    }
    if (worst < 0) break;
    const hkpSurfaceConstraintInfo& p = planes[worst];
    if (numActive == 0) {
      v = Add(v, Mul(p.m_plane, worstGap));
      active[numActive++] = worst;
      continue;
    }
    const hkpSurfaceConstraintInfo& q = planes[active[numActive - 1]];
    // For unit normals the length of this cross product is the sine of the angle between the
    // planes, so a tiny length means they are parallel or opposed and have no usable crease.
    hkVector4 crease = Cross(q.m_plane, p.m_plane);
    const hkReal creaseLength = Length3(crease);
    if (numActive == 2 || creaseLength < 1e-4f) {
      if (numActive == 2) {
        // Three planes: nothing is left but the motion of the last plane met (and its
        // push-out).
        v = Add(p.m_velocity, Mul(p.m_plane, minSpeed[worst] > 0 ? minSpeed[worst] : 0));
        break;
      }
      // Parallel planes act as one: keep the stricter.
      v = Add(v, Mul(p.m_plane, worstGap));
      active[0] = worst;
      continue;
    }
    crease = Mul(crease, 1.0f / creaseLength);
    // x in the span of the two normals meeting both planes exactly, plus the part of v
    // along the crease.
    const hkVector4& a = q.m_plane;
    // Solves for s and t so that a*s + b*t has normal speed ra on one plane and rb on the other.
    // With a (0,0,1), b (1,0,0), ra 0 and rb 0.5, s is 0 and t is 0.5; the crease is the y axis,
    // so v becomes (0.5, v.y, 0).
    const hkVector4& b = p.m_plane;
    // The minimum is relative to the plane, so the plane's own speed along its normal is added to
    // get an absolute target.
    const hkReal ra = minSpeed[active[numActive - 1]] + Dot3(q.m_velocity, a);
    const hkReal rb = minSpeed[worst] + Dot3(p.m_velocity, b);
    const hkReal ab = Dot3(a, b), aa = Dot3(a, a), bb = Dot3(b, b);
    const hkReal det = aa * bb - ab * ab;
    const hkReal s = (ra * bb - rb * ab) / det;
    const hkReal t = (rb * aa - ra * ab) / det;
    v = Add(Mul(crease, Dot3(v, crease)), Add(Mul(a, s), Mul(b, t)));
    active[0] = active[numActive - 1];
    active[1] = worst;
    numActive = 2;
  }
  v.w = 0;
  return v;
}

// Closest points of two convex phantoms: the normal points from b to a; false when
// they are farther apart than the tolerance.
bool PhantomContact(const hkpSimpleShapePhantom* a, const hkpSimpleShapePhantom* b, hkReal tolerance,
                    hkpContactPoint& out) {
  const btCollisionShape* sa = a->getShape() ? a->getShape()->getBulletShape() : nullptr;
  const btCollisionShape* sb = b->getShape() ? b->getShape()->getBulletShape() : nullptr;
  // The casts to btConvexShape below rest on this test; a phantom with a concave shape gives no
  // contact.
  if (!sa || !sb || !sa->isConvex() || !sb->isConvex()) return false;
  // Boxes first: most proxies of a world are far apart.
  btVector3 loA, hiA, loB, hiB;
  sa->getAabb(a->getBulletObject()->getWorldTransform(), loA, hiA);
  sb->getAabb(b->getBulletObject()->getWorldTransform(), loB, hiB);
  // Growing one box is enough: boxes up to the tolerance apart on every axis still pass to the
  // exact test.
  const btVector3 grow(tolerance, tolerance, tolerance);
  if (!TestAabbAgainstAabb2(loA - grow, hiA + grow, loB, hiB)) return false;
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver depth;
  btGjkPairDetector detector(static_cast<const btConvexShape*>(sa), static_cast<const btConvexShape*>(sb), &simplex,
                             &depth);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = a->getBulletObject()->getWorldTransform();
  input.m_transformB = b->getBulletObject()->getWorldTransform();
  btPointCollector collector;
  detector.getClosestPoints(input, collector, nullptr);
  if (!collector.m_hasResult || collector.m_distance > tolerance) return false;
  // Bullet's normal points from B toward A, so with the proxy passed as a it points away from the
  // obstacle. The distance goes into w and is negative when the shapes overlap.
  const btVector3& n = collector.m_normalOnBInWorld;
  out.m_position = hkVector4(collector.m_pointInWorld.x(), collector.m_pointInWorld.y(), collector.m_pointInWorld.z(), 0);
  out.m_separatingNormal = hkVector4(n.x(), n.y(), n.z(), collector.m_distance);
  return true;
}

// Identity is the collidable and its shape key, not the position. A contact that slides along the
// same piece of surface therefore stays the same contact and raises no added or removed callback.
bool SamePoint(const hkpRootCdPoint& a, const hkpRootCdPoint& b) {
  return a.m_rootCollidableB == b.m_rootCollidableB && a.m_shapeKeyB == b.m_shapeKeyB;
}

// The bodies and the point are locals, so the pointers handed to the collector hold only for the
// length of the call.
void AddToCollector(hkpAllCdPointCollector& collector, const hkpRootCdPoint& point, const hkpShape* ownShape) {
  hkpCdBody a, b;
  a.m_shape = ownShape;
  a.m_rootCollidable = point.m_rootCollidableA;
  b.m_rootCollidable = point.m_rootCollidableB;
  b.m_shapeKey = point.m_shapeKeyB;
  const hkpWorldObject* owner = point.m_rootCollidableB ? point.m_rootCollidableB->getOwner() : nullptr;
  // The broad-phase type decides the cast: an owner that is not an entity is taken to be a shape
  // phantom, which is what the other proxies contribute.
  if (owner && point.m_rootCollidableB->getType() == BROAD_PHASE_ENTITY)
    b.m_shape = static_cast<const hkpRigidBody*>(owner)->getShape();
  else if (owner)
    b.m_shape = static_cast<const hkpSimpleShapePhantom*>(owner)->getShape();
  hkpCdPoint cd;
  cd.m_contact = point.m_contact;
  cd.m_cdBodyA = &a;
  cd.m_cdBodyB = &b;
  collector.addCdPoint(cd);
}

}  // namespace

// Holds a reference on the phantom, which may be null; such a proxy records its position but never
// moves. The slope limit is kept as a cosine so it can be compared directly with a dot product: 60
// degrees becomes 0.5, and a larger product means a flatter surface.
hkpCharacterProxy::hkpCharacterProxy(const hkpCharacterProxyCinfo& info)
    : m_dynamicFriction(info.m_dynamicFriction),
      m_staticFriction(info.m_staticFriction),
      m_up(info.m_up),
      m_extraUpStaticFriction(info.m_extraUpStaticFriction),
      m_extraDownStaticFriction(info.m_extraDownStaticFriction),
      m_keepDistance(info.m_keepDistance),
      m_keepContactTolerance(info.m_keepContactTolerance),
      m_contactAngleSensitivity(info.m_contactAngleSensitivity),
      m_userPlanes(info.m_userPlanes),
      m_maxCharacterSpeedForSolver(info.m_maxCharacterSpeedForSolver),
      m_characterStrength(info.m_characterStrength),
      m_characterMass(info.m_characterMass),
      m_maxSlopeCosine(std::cos(info.m_maxSlope)),
      m_penetrationRecoverySpeed(info.m_penetrationRecoverySpeed),
      m_maxCastIterations(info.m_maxCastIterations),
      m_refreshManifoldInCheckSupport(info.m_refreshManifoldInCheckSupport),
      phantom_(info.m_shapePhantom),
      velocity_(info.m_velocity) {
  if (phantom_) phantom_->addReference();
  // Contact tests against meshes report nothing beyond the mesh's margin, so the
  // manifold of a capsule is taken with a capsule grown by the tolerance, touching.
  const hkpShape* shape = phantom_ ? phantom_->getShape() : nullptr;
  if (shape && shape->getType() == HK_SHAPE_CAPSULE) {
    const auto* spheres = static_cast<const btMultiSphereShape*>(shape->getBulletShape());
    // The end points are read from the Bullet shape's two spheres. With any other count
    // queryShape_ stays unset and the phantom's own shape is queried with a tolerance instead.
    if (spheres->getSphereCount() == 2) {
      const btVector3 a = spheres->getSpherePosition(0), b = spheres->getSpherePosition(1);
      // Radius 0.3 with keep distance 0.05 and contact tolerance 0.1 gives a query capsule of
      // radius 0.45. Both values are baked in here, so changing either member later does not
      // resize it.
      queryShape_ = new hkpCapsuleShape(hkVector4(a.x(), a.y(), a.z()), hkVector4(b.x(), b.y(), b.z()),
                                        static_cast<const hkpCapsuleShape*>(shape)->getRadius() + m_keepDistance +
                                            m_keepContactTolerance);
    }
  }
  setPosition(info.m_position);
  // Joining the list comes last, because from then on another proxy's manifold update can read
  // this one's phantom.
  std::lock_guard<std::mutex> lock(g_proxiesLock);
  nextProxy_ = g_proxies;
  if (g_proxies) g_proxies->prevProxy_ = this;
  g_proxies = this;
}

hkpCharacterProxy::~hkpCharacterProxy() {
  {
    // Unlinking comes before the phantom is released, since a walk over the list reads the phantom
    // of each proxy it meets.
    std::lock_guard<std::mutex> lock(g_proxiesLock);
    if (prevProxy_)
      prevProxy_->nextProxy_ = nextProxy_;
    else
      g_proxies = nextProxy_;
    if (nextProxy_) nextProxy_->prevProxy_ = prevProxy_;
  }
  if (queryShape_) queryShape_->removeReference();
  if (phantom_) phantom_->removeReference();
}

// A teleport: contacts of the old place are dropped without callbacks, and the empty manifold
// makes the next support check gather new ones. Moves inside a step use MoveTo, which keeps the
// manifold.
void hkpCharacterProxy::setPosition(const hkVector4& position) {
  manifold_.clear();
  others_.clear();
  MoveTo(position);
}

void hkpCharacterProxy::MoveTo(const hkVector4& position) {
  position_ = position;
  if (!phantom_) return;
  // Only the translation is replaced, so the phantom keeps its rotation. position_ and the phantom
  // must move together, because casts start at the phantom's transform but end at a point worked
  // out from position_.
  hkTransform t = phantom_->getTransform();
  t.m_translation = hkVector4(position.x, position.y, position.z, 0);
  phantom_->setTransform(t);
}

void hkpCharacterProxy::addCharacterProxyListener(hkpCharacterProxyListener* listener) {
  // Null and already registered listeners are ignored. No reference is taken here, so a listener
  // must be removed before it is destroyed.
  if (listener && listeners_.indexOf(listener) < 0) listeners_.pushBack(listener);
}

void hkpCharacterProxy::removeCharacterProxyListener(hkpCharacterProxyListener* listener) {
  const int i = listeners_.indexOf(listener);
  if (i >= 0) listeners_.removeAt(i);
}

// Rebuilds both parallel arrays from scratch and compares them with a copy of the old contacts to
// tell listeners what changed. Without a world the arrays stay empty and no callback runs.
void hkpCharacterProxy::UpdateManifold(hkpAllCdPointCollector* startCollector, bool notify) {
  hkArray<hkpRootCdPoint> old;
  for (const hkpRootCdPoint& p : manifold_) old.pushBack(p);
  manifold_.clear();
  others_.clear();
  hkpWorld* world = phantom_ ? phantom_->getWorld() : nullptr;
  if (!world) return;
  const hkpCollidable* own = phantom_->getCollidable();
  const hkReal tolerance = m_keepDistance + m_keepContactTolerance;
  hkpAllCdPointCollector found;
  if (queryShape_)
    world->getClosestPoints(queryShape_, phantom_->getTransform(), own->getCollisionFilterInfo(), found, 0);
  else
    world->getClosestPoints(phantom_->getShape(), phantom_->getTransform(), own->getCollisionFilterInfo(), found,
                            tolerance);
  for (int i = 0; i < found.getNumHits(); ++i) {
    hkpRootCdPoint p = found.getHit(i);
    // Distances from the grown capsule are short by the tolerance, so it is added back. With
    // tolerance 0.15, a true gap of 0.1 is reported as -0.05 and becomes 0.1 again.
    if (queryShape_) p.m_contact.m_separatingNormal.w += tolerance;
    // The query ran with a loose shape, so side A is filled in with the phantom's collidable.
    p.m_rootCollidableA = own;
    p.m_shapeKeyA = HK_INVALID_SHAPE_KEY;
    // If the second array cannot grow, the entry just added to the first is taken back, so that an
    // index into one always fits the other.
    if (manifold_.pushBack(p) && !others_.pushBack(nullptr)) manifold_.removeAt(manifold_.getSize() - 1);
  }
  {
    // The lock covers the whole walk so that no proxy is unlinked during it. It is released before
    // the callbacks: the mutex is not recursive, and a listener that creates a proxy would
    // otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_proxiesLock);
    for (hkpCharacterProxy* other = g_proxies; other; other = other->nextProxy_) {
      if (other == this || !other->phantom_ || other->phantom_->getWorld() != world) continue;
      if (!world->isCollisionEnabled(*own, *other->phantom_->getCollidable())) continue;
      hkpRootCdPoint p;
      if (!PhantomContact(phantom_, other->phantom_, tolerance, p.m_contact)) continue;
      p.m_rootCollidableA = own;
      p.m_rootCollidableB = other->phantom_->getCollidable();
      if (manifold_.pushBack(p) && !others_.pushBack(other)) manifold_.removeAt(manifold_.getSize() - 1);
    }
  }
  if (startCollector)
    for (const hkpRootCdPoint& p : manifold_) AddToCollector(*startCollector, p, phantom_->getShape());
  if (!notify || listeners_.isEmpty()) return;
  // Removals are reported before additions. The listeners run while manifold_ is already the new
  // one and is being walked, so they must not call setPosition, which clears it.
  for (const hkpRootCdPoint& p : old) {
    bool kept = false;
    for (const hkpRootCdPoint& q : manifold_) kept = kept || SamePoint(p, q);
    if (!kept)
      for (hkpCharacterProxyListener* l : listeners_) l->contactPointRemovedCallback(this, p);
  }
  for (const hkpRootCdPoint& p : manifold_) {
    bool known = false;
    for (const hkpRootCdPoint& q : old) known = known || SamePoint(p, q);
    if (!known)
      for (hkpCharacterProxyListener* l : listeners_) l->contactPointAddedCallback(this, p);
  }
}

// Gravity does not enter the motion; any fall has to be in the proxy's velocity already.
void hkpCharacterProxy::integrate(const hkStepInfo& stepInfo, const hkVector4& gravity) {
  (void)gravity;
  Integrate(stepInfo, nullptr, nullptr);
}

void hkpCharacterProxy::integrateWithCollectors(const hkStepInfo& stepInfo, const hkVector4& gravity,
                                                hkpAllCdPointCollector& castCollector,
                                                hkpAllCdPointCollector& startCollector) {
  (void)gravity;
  Integrate(stepInfo, &castCollector, &startCollector);
}

// Each pass refreshes the contacts, solves for a velocity, casts and moves, then goes on with the
// time left after a hit. Sliding along a wall is thus a second pass in which the wall has become a
// plane.
void hkpCharacterProxy::Integrate(const hkStepInfo& stepInfo, hkpAllCdPointCollector* castCollector,
                                  hkpAllCdPointCollector* startCollector) {
  lastCasts_ = 0;
  hkpWorld* world = phantom_ ? phantom_->getWorld() : nullptr;
  // Written as a negated comparison so that a NaN time step is turned away along with zero and
  // negative ones.
  if (!world || !(stepInfo.m_deltaTime > 0)) return;
  const hkReal dt = stepInfo.m_deltaTime;
  hkReal remaining = dt;
  hkVector4 v = velocity_;
  bool first = true;
  while (remaining > 0) {
    UpdateManifold(first ? startCollector : nullptr, true);
    const int n = manifold_.getSize();
    hkArray<hkpSurfaceConstraintInfo> planes;
    hkArray<hkReal> minSpeed;
    for (int i = 0; i < n; ++i) {
      const hkpRootCdPoint& p = manifold_[i];
      hkpSurfaceConstraintInfo c;
      // The whole vector is copied because w holds the contact distance, which MinNormalSpeed
      // needs further down.
      c.m_plane = p.m_contact.m_separatingNormal;
      // A plane moves with what it belongs to. On a lift rising at 2 within the keep distance, the
      // solver raises the proxy's upward speed to 2.
      if (others_[i]) {
        c.m_velocity = others_[i]->velocity_;
      } else if (p.m_rootCollidableB && p.m_rootCollidableB->getType() == BROAD_PHASE_ENTITY) {
        c.m_velocity = static_cast<const hkpRigidBody*>(p.m_rootCollidableB->getOwner())->getLinearVelocity();
      }
      c.m_velocity.w = 0;
      c.m_staticFriction = m_staticFriction;
      c.m_dynamicFriction = m_dynamicFriction;
      c.m_extraUpStaticFriction = m_extraUpStaticFriction;
      c.m_extraDownStaticFriction = m_extraDownStaticFriction;
      planes.pushBack(c);
    }
    // Interactions are reported on the first pass only, so a step that needs several casts does
    // not repeat them.
    if (first) {
      for (int i = 0; i < n; ++i) {
        if (!others_[i]) continue;
        bool seen = false;
        for (int k = 0; k < i && !seen; ++k) seen = others_[k] == others_[i];
        if (!seen)
          for (hkpCharacterProxyListener* l : listeners_)
            l->characterInteractionCallback(this, others_[i], manifold_[i].m_contact);
      }
      for (int i = 0; i < n; ++i) {
        const hkpCollidable* b = manifold_[i].m_rootCollidableB;
        if (others_[i] || !b || b->getType() != BROAD_PHASE_ENTITY) continue;
        auto* body = static_cast<hkpRigidBody*>(b->getOwner());
        const auto type = body->getMotionType();
        // Fixed and keyframed bodies do not respond to pushes, so they raise no interaction event.
        if (type == hkpMotion::MOTION_FIXED || type == hkpMotion::MOTION_KEYFRAMED) continue;
        hkpCharacterObjectInteractionEvent event;
        event.m_position = manifold_[i].m_contact.m_position;
        event.m_normal = manifold_[i].m_contact.m_separatingNormal;
        event.m_body = body;
        hkpCharacterObjectInteractionResult result;
        for (hkpCharacterProxyListener* l : listeners_) l->objectInteractionCallback(this, event, result);
      }
    }
    hkpSimplexSolverInput input;
    input.m_position = position_;
    input.m_deltaTime = remaining;
    input.m_velocity = v;
    input.m_maxSurfaceVelocity = m_maxCharacterSpeedForSolver;
    input.m_upVector = m_up;
    input.m_constraints = planes.begin();
    input.m_numConstraints = planes.getSize();
    // Listeners run before the minimum speeds are worked out, and the solver takes
    // input.m_velocity, so a changed velocity or plane counts. The number of planes is taken from
    // the array, not read back from the input.
    for (hkpCharacterProxyListener* l : listeners_) l->processConstraintsCallback(this, manifold_, input);
    // The time left is used, not the whole step: 0.1 of spare distance with 0.05 left allows a
    // closing speed of 2.
    for (int i = 0; i < planes.getSize(); ++i)
      minSpeed.pushBack(
          MinNormalSpeed(planes[i].m_plane.w, m_keepDistance, remaining, m_penetrationRecoverySpeed));
    // The smaller size is used so that a minSpeed array that failed to grow is never read past its
    // end.
    v = SolvePlanes(input.m_velocity, planes.begin(), minSpeed.begin(),
                    planes.getSize() < minSpeed.getSize() ? planes.getSize() : minSpeed.getSize());
    first = false;

    const hkVector4 displacement = Mul(v, remaining);
    const hkReal length = Length3(displacement);
    // Ends the step when the planes leave no motion or the casts are used up; time still left is
    // then dropped. This limit also ends passes that hit at fraction 0 and so use no time.
    if (length < 1e-6f || lastCasts_ >= m_maxCastIterations) break;
    ++lastCasts_;
    hkpAllCdPointCollector hits;
    hkpLinearCastInput cast;
    cast.m_to = Add(position_, displacement);
    world->linearCast(phantom_->getShape(), phantom_->getTransform(), phantom_->getCollidable()->getCollisionFilterInfo(),
                      cast, hits);
    const hkVector4 direction = Mul(displacement, 1.0f / length);
    int nearest = -1;
    for (int i = 0; i < hits.getNumHits(); ++i) {
      const hkpRootCdPoint& h = hits.getHit(i);
      // Surfaces the proxy leaves or slides along are no obstacle. The test also keeps the
      // division by this dot product below away from zero.
      if (Dot3(h.m_contact.m_separatingNormal, direction) >= -1e-4f) continue;  // moving away from it
      if (nearest < 0 || h.m_contact.getDistance() < hits.getHit(nearest).m_contact.getDistance()) nearest = i;
    }
    if (castCollector)
      for (int i = 0; i < hits.getNumHits(); ++i) {
        hkpRootCdPoint h = hits.getHit(i);
        h.m_rootCollidableA = phantom_->getCollidable();
        AddToCollector(*castCollector, h, phantom_->getShape());
      }
    if (nearest < 0) {
      MoveTo(Add(position_, displacement));
      remaining = 0;
      break;
    }
    const hkpContactPoint& hit = hits.getHit(nearest).m_contact;
    const hkReal fraction = hit.getDistance() < 0 ? 0 : hit.getDistance() > 1 ? 1 : hit.getDistance();
    // Pulls back along the path until the gap along the normal is the keep distance. With length
    // 1, fraction 0.5 and keep distance 0.05, a head-on hit (dot -1) travels 0.45 and a slanted
    // one (dot -0.5) 0.4. A shallow hit can pull back past the start, hence the clamp.
    hkReal travel = fraction * length - m_keepDistance / -Dot3(hit.m_separatingNormal, direction);
    if (travel < 0) travel = 0;
    MoveTo(Add(position_, Mul(direction, travel)));
    // Time is charged by the hit fraction, not by the shortened travel: 0.1 left and a hit at 0.5
    // leave 0.05.
    remaining *= 1 - fraction;
  }
  // The solved velocity replaces the requested one, so speed lost against a wall is not there at
  // the next step.
  velocity_ = v;
  velocity_.w = 0;
  // Contacts are gathered again at the final position, so a support check after the step can use
  // them without a refresh.
  UpdateManifold(nullptr, true);
}

// Treats the contacts as resting planes and asks the solver what remains of a unit motion along
// the direction: nothing means supported, a remainder means sliding.
void hkpCharacterProxy::checkSupport(const hkVector4& direction, hkpSurfaceInfo& output) {
  if (m_refreshManifoldInCheckSupport || manifold_.isEmpty()) UpdateManifold(nullptr, true);
  // Reset before the early returns, so a zero direction or no facing contact leaves the default
  // result.
  output = hkpSurfaceInfo();
  const hkReal length = Length3(direction);
  if (!(length > 0)) return;
  const hkVector4 dir = Mul(direction, 1.0f / length);
  const hkReal upLength = Length3(m_up);
  const hkVector4 up = upLength > 0 ? Mul(m_up, 1.0f / upLength) : m_up;
  hkArray<hkpSurfaceConstraintInfo> planes;
  hkArray<hkReal> zero;
  hkVector4 normalSum, velocitySum;
  for (int i = 0; i < manifold_.getSize(); ++i) {
    const hkpContactPoint& c = manifold_[i].m_contact;
    if (Dot3(c.m_separatingNormal, dir) >= -1e-3f) continue;  // does not face against the direction
    hkpSurfaceConstraintInfo p;
    p.m_plane = c.m_separatingNormal;
    // Without this, a gentle slope would turn a downward push into a slide. A 60 degree slope
    // beyond the limit keeps its normal (0.866,0,0.5), so (0,0,-1) becomes (0.433,0,-0.75), which
    // counts as sliding.
    if (Dot3(p.m_plane, up) >= m_maxSlopeCosine) p.m_plane = up;  // walkable: counts as flat
    p.m_plane.w = 0;
    planes.pushBack(p);
    zero.pushBack(0);
    // The sum uses the contact's real normal, so the reported surface normal still shows the slope
    // that was flattened for the solver.
    normalSum = Add(normalSum, c.m_separatingNormal);
    if (others_[i]) velocitySum = Add(velocitySum, others_[i]->velocity_);
  }
  if (planes.isEmpty()) return;
  // Two steep slopes that face each other can still support: downward motion has no part along
  // their level crease, so nothing is left.
  const hkVector4 left = SolvePlanes(dir, planes.begin(), zero.begin(), planes.getSize());
  output.m_supportedState = Length3(left) < 1e-3f ? hkpSurfaceInfo::SUPPORTED : hkpSurfaceInfo::SLIDING;
  const hkReal nl = Length3(normalSum);
  output.m_surfaceNormal = nl > 0 ? Mul(normalSum, 1.0f / nl) : normalSum;
  output.m_surfaceVelocity = Mul(velocitySum, 1.0f / static_cast<hkReal>(planes.getSize()));
}

void hkpCharacterProxy::checkSupportWithCollector(const hkVector4& direction, hkpSurfaceInfo& output,
                                                  hkpAllCdPointCollector& startCollector) {
  UpdateManifold(&startCollector, true);
  const bool refresh = m_refreshManifoldInCheckSupport;
  // The manifold was just rebuilt for the collector. Switching the refresh off keeps checkSupport
  // from gathering a non-empty one again, and the caller's setting is restored afterwards.
  m_refreshManifoldInCheckSupport = false;
  checkSupport(direction, output);
  m_refreshManifoldInCheckSupport = refresh;
}
