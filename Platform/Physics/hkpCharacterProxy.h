// The character proxy: a shape phantom that a character moves through the world by
// velocity, sliding along what it meets, with listeners that see and may change its
// contacts. Our own code over the world's contact tests and sweeps (not Bullet's
// kinematic controller).
//
// How it moves (integrate):
// - Manifold: a contact test of the phantom's shape at its position with the tolerance
//   keepDistance + keepContactTolerance, against the bodies of the world its filter info
//   meets and against the phantoms of the other proxies of the same world. (A capsule is
//   tested grown by the tolerance, since contact tests against meshes see no further
//   than the mesh's margin.) Each point
//   keeps its two root collidables (A: our phantom; B: the other) and keys, and becomes
//   one surface plane (the contact normal, pointing from the other body to us, and the
//   distance), moving with the other body's velocity (or the other proxy's). Listeners
//   may change the planes before they are solved (processConstraintsCallback).
// - Plane solver: the velocity may not move into any plane faster than the plane moves.
//   One violated plane projects the velocity onto it; two leave only the motion along
//   their crease; three stop the relative motion. The proxy may close in on a plane up
//   to keepDistance within the step; a penetrating plane pushes it out along its normal
//   at penetrationRecoverySpeed.
// - Sweeps: the shape is swept along the solved velocity for the time left; at a hit the
//   proxy stops keepDistance short, the time used is taken off, and the manifold and
//   the solver run again; at most maxCastIterations sweeps per integrate.
// - checkSupport: the planes that face against the direction; none: unsupported. A plane
//   no steeper than maxSlope from up counts as flat. When the solved direction is left
//   with (almost) nothing the proxy is supported, else sliding.
// Friction members are carried (the listeners and solver input see them) but the solver
// treats every surface as frictionless; the proxy pushes no body.
//
// Proxies step on the caller's thread; a proxy's world must not change while it steps.
#pragma once

#include "Platform/Physics/hkpWorld.h"

class hkpCharacterProxy;

// One plane of the solver: normal (w: distance) and the plane's own velocity.
struct hkpSurfaceConstraintInfo {
  hkVector4 m_plane;
  hkVector4 m_velocity;
  hkReal m_staticFriction = 0;
  hkReal m_extraUpStaticFriction = 0;
  hkReal m_extraDownStaticFriction = 0;
  hkReal m_dynamicFriction = 0;
  int m_priority = 0;
};

struct hkpSimplexSolverInput {
  hkVector4 m_position;
  hkReal m_deltaTime = 0;
  hkVector4 m_velocity;
  hkReal m_maxSurfaceVelocity = 0;
  hkVector4 m_upVector{0, 1, 0, 0};
  hkpSurfaceConstraintInfo* m_constraints = nullptr;
  int m_numConstraints = 0;
};

struct hkpCharacterObjectInteractionEvent {
  hkVector4 m_position;
  hkVector4 m_normal;
  hkpRigidBody* m_body = nullptr;
};
struct hkpCharacterObjectInteractionResult {
  hkVector4 m_impulse;
};

// Told about the proxy's contacts while it integrates. Every callback does nothing by
// default.
class hkpCharacterProxyListener {
 public:
  virtual ~hkpCharacterProxyListener() {}
  // Before each solve: the manifold (one point per plane, same order) and the planes.
  virtual void processConstraintsCallback(const hkpCharacterProxy* proxy, const hkArray<hkpRootCdPoint>& manifold,
                                          hkpSimplexSolverInput& input) {
    (void)proxy, (void)manifold, (void)input;
  }
  virtual void contactPointAddedCallback(const hkpCharacterProxy* proxy, const hkpRootCdPoint& point) {
    (void)proxy, (void)point;
  }
  virtual void contactPointRemovedCallback(const hkpCharacterProxy* proxy, const hkpRootCdPoint& point) {
    (void)proxy, (void)point;
  }
  // A manifold point against another proxy's phantom (once per integrate and pair).
  virtual void characterInteractionCallback(hkpCharacterProxy* proxy, hkpCharacterProxy* other,
                                            const hkpContactPoint& contact) {
    (void)proxy, (void)other, (void)contact;
  }
  // A manifold point against a dynamic body.
  virtual void objectInteractionCallback(hkpCharacterProxy* proxy, const hkpCharacterObjectInteractionEvent& input,
                                         hkpCharacterObjectInteractionResult& output) {
    (void)proxy, (void)input, (void)output;
  }
};

struct hkpCharacterProxyCinfo {
  hkVector4 m_position;
  hkVector4 m_velocity;
  hkReal m_dynamicFriction = 1.0f;
  hkReal m_staticFriction = 0.0f;
  hkReal m_keepContactTolerance = 0.1f;
  hkVector4 m_up{0, 1, 0, 0};
  hkReal m_extraUpStaticFriction = 0.0f;
  hkReal m_extraDownStaticFriction = 0.0f;
  hkpSimpleShapePhantom* m_shapePhantom = nullptr;
  hkReal m_keepDistance = 0.05f;
  hkReal m_contactAngleSensitivity = 10.0f;
  int m_userPlanes = 4;
  hkReal m_maxCharacterSpeedForSolver = 10.0f;
  hkReal m_characterStrength = 3.40282e38f;
  hkReal m_characterMass = 0.0f;
  hkReal m_maxSlope = 1.5707964f;
  hkReal m_penetrationRecoverySpeed = 1.0f;
  int m_maxCastIterations = 10;
  bool m_refreshManifoldInCheckSupport = false;
};

struct hkStepInfo {
  hkReal m_deltaTime = 0;
  hkReal m_invDeltaTime = 0;
};

struct hkpSurfaceInfo {
  enum SupportedState { UNSUPPORTED = 0, SLIDING = 1, SUPPORTED = 2 };
  SupportedState m_supportedState = UNSUPPORTED;
  hkVector4 m_surfaceNormal;
  hkVector4 m_surfaceVelocity;
};

class hkpCharacterProxy : public hkReferencedObject {
 public:
  // Holds a reference on the phantom, which is placed at the position.
  explicit hkpCharacterProxy(const hkpCharacterProxyCinfo& info);
  ~hkpCharacterProxy() override;

  // One step by the velocity (the gravity is the caller's to add to the velocity; the
  // argument is kept for callers that pass it). Does nothing when the phantom is in no
  // world or dt is not positive.
  void integrate(const hkStepInfo& stepInfo, const hkVector4& gravity);
  // The same, handing the sweeps' hits to castCollector and the manifold points of the
  // first solve to startCollector.
  void integrateWithCollectors(const hkStepInfo& stepInfo, const hkVector4& gravity,
                               hkpAllCdPointCollector& castCollector, hkpAllCdPointCollector& startCollector);
  // Support in the direction, from the manifold (refreshed first when asked by the
  // cinfo, when empty or with a start collector given, which receives its points).
  void checkSupport(const hkVector4& direction, hkpSurfaceInfo& output);
  void checkSupportWithCollector(const hkVector4& direction, hkpSurfaceInfo& output,
                                 hkpAllCdPointCollector& startCollector);

  const hkVector4& getPosition() const { return position_; }
  // Moves the proxy and its phantom; the manifold is dropped.
  void setPosition(const hkVector4& position);
  const hkVector4& getLinearVelocity() const { return velocity_; }
  void setLinearVelocity(const hkVector4& velocity) { velocity_ = velocity; }
  hkpSimpleShapePhantom* getShapePhantom() const { return phantom_; }
  const hkArray<hkpRootCdPoint>& getManifold() const { return manifold_; }
  // Sweeps of the last integrate.
  int getLastCastIterations() const { return lastCasts_; }

  // Listed once, however often added.
  void addCharacterProxyListener(hkpCharacterProxyListener* listener);
  void removeCharacterProxyListener(hkpCharacterProxyListener* listener);

  // The cinfo's members, public as in the kit.
  hkReal m_dynamicFriction;
  hkReal m_staticFriction;
  hkVector4 m_up;
  hkReal m_extraUpStaticFriction;
  hkReal m_extraDownStaticFriction;
  hkReal m_keepDistance;
  hkReal m_keepContactTolerance;
  hkReal m_contactAngleSensitivity;
  int m_userPlanes;
  hkReal m_maxCharacterSpeedForSolver;
  hkReal m_characterStrength;
  hkReal m_characterMass;
  hkReal m_maxSlopeCosine;
  hkReal m_penetrationRecoverySpeed;
  int m_maxCastIterations;
  bool m_refreshManifoldInCheckSupport;

 private:
  // Moves the proxy and its phantom, keeping the manifold.
  void MoveTo(const hkVector4& position);
  void UpdateManifold(hkpAllCdPointCollector* startCollector, bool notify);
  void Integrate(const hkStepInfo& stepInfo, hkpAllCdPointCollector* castCollector,
                 hkpAllCdPointCollector* startCollector);

  hkpSimpleShapePhantom* phantom_;
  hkpShape* queryShape_ = nullptr;  // the capsule grown by the tolerance, or null
  hkVector4 position_;
  hkVector4 velocity_;
  hkArray<hkpRootCdPoint> manifold_;
  hkArray<hkpCharacterProxy*> others_;  // the proxy of each manifold point, or null
  hkArray<hkpCharacterProxyListener*> listeners_;
  int lastCasts_ = 0;
  hkpCharacterProxy* nextProxy_ = nullptr;
  hkpCharacterProxy* prevProxy_ = nullptr;
};
