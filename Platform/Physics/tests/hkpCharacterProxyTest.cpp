/*
 * Drives a capsule-shaped character proxy against fixed boxes, slopes and other proxies, and
 * checks where it stops, what supports it and how many sweeps it takes. The fixture starts the
 * memory kit, the base system and a world, in that order, and takes them down in reverse. Tests
 * place obstacles with AddBox, create proxies through MakeProxy and advance them with Step or by
 * calling integrate directly. The fixture owns the proxies through proxies_, so a test that
 * replaces the world must empty that list first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkpCharacterProxy.h"
#include "Platform/Physics/hkpWorld.h"

namespace hkpCharacterProxyTestFile {

class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int numBytes) override {
    // aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded up
    // to 16: 20 bytes become (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(16, (static_cast<std::size_t>(numBytes) + 15) / 16 * 16);
  }
  void blockFree(void* p, int) override { std::free(p); }
};

constexpr hkReal kDt = 1.0f / 30.0f;

class ProxyTest : public ::testing::Test {
 protected:
  ProxyTest() {
    router_ = hkMemoryInitUtil::initFreeList(&allocator_, hkMemorySystem::FrameInfo(1024));
    hkBaseSystem::init(router_, nullptr, nullptr);
    hkpWorldCinfo info;
    info.setBroadPhaseWorldSize(200);
    world_ = new hkpWorld(info);
    // The lower end point is at 0.4 and the radius is 0.4, so the capsule's lowest point lies at
    // the proxy's own position and its top 1.5 above it. A proxy at y = 0.05 therefore hovers 0.05
    // over a floor at y = 0.
    capsule_ = new hkpCapsuleShape(hkVector4(0, 1.1f, 0), hkVector4(0, 0.4f, 0), 0.4f);
  }
  ~ProxyTest() override {
    // The proxies go before the capsule and the world they were built on, and all of them before
    // the two quit calls that shut down the kit.
    for (hkpCharacterProxy* p : proxies_) p->removeReference();
    capsule_->removeReference();
    world_->removeReference();
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }

  // A fixed box; its rotation is about the z axis by the angle (radians).
  void AddBox(const hkVector4& centre, const hkVector4& halfExtents, hkReal angleZ = 0) {
    hkpBoxShape* shape = new hkpBoxShape(halfExtents, 0);
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_position = centre;
    // A quaternion for a turn about z holds the sine and cosine of half the angle: 40 degrees
    // gives z = sin 20 = 0.342 and w = cos 20 = 0.940.
    info.m_rotation.m_vec.set(0, 0, std::sin(angleZ / 2), std::cos(angleZ / 2));
    info.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(info);
    world_->addEntityBatch(&body, 1);
    // The world holds its own reference to the body by now, so dropping the creator's references
    // leaves the box alive until the world goes.
    body->removeReference();
    shape->removeReference();
  }
  void AddFloor() { AddBox(hkVector4(0, -0.5f, 0), hkVector4(50, 0.5f, 50)); }

  hkpCharacterProxy* MakeProxy(const hkVector4& position, int maxCastIterations = 10) {
    hkTransform t;
    t.m_translation = position;
    hkpSimpleShapePhantom* phantom = new hkpSimpleShapePhantom(capsule_, t, 0);
    hkpPhantom* asPhantom = phantom;
    // The phantom has to be in the world for the proxy to move or find support; without that,
    // integrate leaves the position alone.
    world_->addPhantomBatch(&asPhantom, 1);
    hkpCharacterProxyCinfo info;
    info.m_position = position;
    info.m_shapePhantom = phantom;
    // 60 degrees in radians. The support test relies on it: a 40 degree plane counts as walkable
    // and a 70 degree one as sliding.
    info.m_maxSlope = 1.0471976f;
    info.m_maxCastIterations = maxCastIterations;
    hkpCharacterProxy* proxy = new hkpCharacterProxy(info);
    phantom->removeReference();
    proxies_.push_back(proxy);
    return proxy;
  }
  static void Step(hkpCharacterProxy* proxy, const hkVector4& velocity, int frames) {
    hkStepInfo step;
    step.m_deltaTime = kDt;
    step.m_invDeltaTime = 1 / kDt;
    for (int i = 0; i < frames; ++i) {
      // Set again before each integrate, because integrate replaces the velocity with what the
      // obstacles left of it. Set once, the proxy would stop pushing after its first contact.
      proxy->setLinearVelocity(velocity);
      proxy->integrate(step, hkVector4(0, -9.8f, 0));
    }
  }

  MallocAllocator allocator_;
  hkMemoryRouter* router_ = nullptr;
  hkpWorld* world_ = nullptr;
  hkpCapsuleShape* capsule_ = nullptr;
  std::vector<hkpCharacterProxy*> proxies_;
};

TEST_F(ProxyTest, CinfoStartsFromTheKitDefaults) {
  // MakeProxy overrides just the position, phantom, slope and cast iterations, so the other tests
  // run with the rest of these defaults. Changing one, such as the keep distance of 0.05, can move
  // the positions they expect.
  const hkpCharacterProxyCinfo info;
  EXPECT_FLOAT_EQ(0.1f, info.m_keepContactTolerance);
  EXPECT_FLOAT_EQ(0.05f, info.m_keepDistance);
  EXPECT_FLOAT_EQ(0.0f, info.m_extraUpStaticFriction);
  EXPECT_FLOAT_EQ(10.0f, info.m_contactAngleSensitivity);
  EXPECT_FLOAT_EQ(10.0f, info.m_maxCharacterSpeedForSolver);
  EXPECT_FLOAT_EQ(3.40282e38f, info.m_characterStrength);
  EXPECT_FLOAT_EQ(1.0f, info.m_penetrationRecoverySpeed);
  EXPECT_FALSE(info.m_refreshManifoldInCheckSupport);
  EXPECT_FLOAT_EQ(0.0f, info.m_velocity.x);
  EXPECT_EQ(10, info.m_maxCastIterations);
  EXPECT_EQ(4, info.m_userPlanes);
}

TEST_F(ProxyTest, ACapsuleStopsAtAWall) {
  AddFloor();
  AddBox(hkVector4(3, 2, 0), hkVector4(0.5f, 2, 5));  // face at x = 2.5
  hkpCharacterProxy* proxy = MakeProxy(hkVector4(0, 0.05f, 0));
  // 30 frames of 1/30 second at speed 6 would carry a free proxy to x = 6, far beyond the wall.
  Step(proxy, hkVector4(6, 0, 0), 30);
  // With a radius of 0.4 the centre can't pass 2.5 - 0.4 = 2.1. The next check allows a gap of up
  // to 0.2 in front of the wall, which leaves room for the keep distance.
  EXPECT_LT(proxy->getPosition().x, 2.5f - 0.4f);
  EXPECT_GT(proxy->getPosition().x, 2.5f - 0.4f - 0.2f);
  EXPECT_NEAR(0.0f, proxy->getLinearVelocity().x, 1e-3f);
  EXPECT_NEAR(0.05f, proxy->getPosition().y, 0.06f);
}

TEST_F(ProxyTest, ACapsuleSlidesAlongTheCreaseOfFloorAndWall) {
  AddFloor();
  AddBox(hkVector4(1.0f, 2, 0), hkVector4(0.5f, 2, 50));  // face at x = 0.5
  hkpCharacterProxy* proxy = MakeProxy(hkVector4(0, 0.05f, 0));
  // The velocity pushes into the floor and the wall at once; z alone is free. One second at 3
  // gives z near 3, and the bound of 2.5 below leaves some slack.
  Step(proxy, hkVector4(3, -5, 3), 30);
  const hkVector4 p = proxy->getPosition();
  EXPECT_NEAR(0.05f, p.y, 0.06f);             // held by the floor
  EXPECT_LT(p.x, 0.5f - 0.4f + 1e-3f);        // held by the wall
  EXPECT_GT(p.z, 2.5f);                       // but moving along the crease
  EXPECT_NEAR(3.0f, proxy->getLinearVelocity().z, 0.05f);
}

TEST_F(ProxyTest, SupportIsFoundOnFloorsAndSlopesAndNotInTheAir) {
  const struct {
    const char* name;
    hkReal angleDegrees;  // of the plane under the proxy; negative: none
    hkpSurfaceInfo::SupportedState expected;
  } cases[] = {
      {"floor", 0, hkpSurfaceInfo::SUPPORTED},
      {"walkable 40 degrees", 40, hkpSurfaceInfo::SUPPORTED},
      {"steep 70 degrees", 70, hkpSurfaceInfo::SLIDING},
      {"air", -1, hkpSurfaceInfo::UNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a world without the previous plane. The old proxies are released first since
    // their phantoms sit in the old world, and the list is cleared so the destructor doesn't
    // release them again.
    for (hkpCharacterProxy* p : proxies_) p->removeReference();
    proxies_.clear();
    world_->removeReference();
    hkpWorldCinfo info;
    info.setBroadPhaseWorldSize(200);
    world_ = new hkpWorld(info);
    if (c.angleDegrees >= 0) AddBox(hkVector4(0, -0.5f, 0), hkVector4(20, 0.5f, 20), c.angleDegrees * 0.017453292f);
    // The start at y = 3 is above even the steepest plane, whose surface is near y = 0.96 at x =
    // 0. Forty frames at speed 6 cover 8 units, enough to land.
    hkpCharacterProxy* proxy = MakeProxy(hkVector4(0, 3, 0));
    // Fall onto it.
    Step(proxy, hkVector4(0, -6, 0), 40);
    hkpSurfaceInfo surface;
    proxy->checkSupport(hkVector4(0, -1, 0), surface);
    EXPECT_EQ(c.expected, surface.m_supportedState);
    if (c.expected != hkpSurfaceInfo::UNSUPPORTED) {
      // The normal of a plane tilted by an angle has the cosine of that angle as its y: 0.766 for
      // 40 degrees, 0.342 for 70.
      EXPECT_NEAR(std::cos(c.angleDegrees * 0.017453292f), surface.m_surfaceNormal.y, 0.02f);
    }
  }
}

TEST_F(ProxyTest, NeverSweepsMoreThanItsCastIterations) {
  AddFloor();
  // A corner of two walls and a low ceiling: every sweep is cut short.
  AddBox(hkVector4(1.0f, 2, 0), hkVector4(0.5f, 2, 5));
  AddBox(hkVector4(0, 2, 1.0f), hkVector4(5, 2, 0.5f));
  for (int limit : {0, 1, 2, 10}) {
    SCOPED_TRACE(limit);
    hkpCharacterProxy* proxy = MakeProxy(hkVector4(-0.2f, 0.05f, -0.2f), limit);
    hkStepInfo step;
    step.m_deltaTime = kDt;
    step.m_invDeltaTime = 1 / kDt;
    for (int i = 0; i < 20; ++i) {
      // Speed 40 asks for 1.33 units in x per frame, while the centre has just 0.3 before the
      // wall's limit at x = 0.1, so the first frame already has to cut the move short.
      proxy->setLinearVelocity(hkVector4(40, -3, 25));
      proxy->integrate(step, hkVector4(0, -9.8f, 0));
      EXPECT_LE(proxy->getLastCastIterations(), limit);
    }
    // With no sweeps allowed the proxy can't move at all, rather than moving unchecked.
    if (limit == 0) {
      EXPECT_FLOAT_EQ(-0.2f, proxy->getPosition().x);
    }
    EXPECT_LT(proxy->getPosition().x, 0.5f - 0.4f + 1e-3f);
    EXPECT_LT(proxy->getPosition().z, 0.5f - 0.4f + 1e-3f);
  }
}

// Lets the proxy through every plane by moving the planes with it.
class PassThroughListener : public hkpCharacterProxyListener {
 public:
  void processConstraintsCallback(const hkpCharacterProxy*, const hkArray<hkpRootCdPoint>& manifold,
                                  hkpSimplexSolverInput& input) override {
    EXPECT_EQ(manifold.getSize(), input.m_numConstraints);
    // A plane that moves with the proxy's own velocity has no relative motion against it, so the
    // solver finds nothing to block. With passThrough off the constraints stay as they came.
    for (int i = 0; i < input.m_numConstraints; ++i)
      if (passThrough) input.m_constraints[i].m_velocity = input.m_velocity;
  }
  void characterInteractionCallback(hkpCharacterProxy* proxy, hkpCharacterProxy* other,
                                    const hkpContactPoint&) override {
    ++interactions;
    lastOther = other;
    EXPECT_NE(proxy, other);
  }
  void contactPointAddedCallback(const hkpCharacterProxy*, const hkpRootCdPoint&) override { ++added; }
  void contactPointRemovedCallback(const hkpCharacterProxy*, const hkpRootCdPoint&) override { ++removed; }
  bool passThrough = false;
  int interactions = 0, added = 0, removed = 0;
  hkpCharacterProxy* lastOther = nullptr;
};

TEST_F(ProxyTest, ProxiesMeetEachOtherAndListenersMayLetThemThrough) {
  for (bool passThrough : {false, true}) {
    SCOPED_TRACE(passThrough);
    for (hkpCharacterProxy* p : proxies_) p->removeReference();
    proxies_.clear();
    // Two radii of 0.4 make the capsules touch at x = -0.8. Forty frames at speed 3 cover 4 units,
    // so an unhindered mover ends near x = 2 and a blocked one stays below -0.7.
    hkpCharacterProxy* mover = MakeProxy(hkVector4(-2, 0, 0));
    hkpCharacterProxy* standing = MakeProxy(hkVector4(0, 0, 0));
    PassThroughListener listener;
    listener.passThrough = passThrough;
    mover->addCharacterProxyListener(&listener);
    mover->addCharacterProxyListener(&listener);  // listed once
    Step(mover, hkVector4(3, 0, 0), 40);
    EXPECT_GT(listener.interactions, 0);
    EXPECT_EQ(standing, listener.lastOther);
    if (passThrough) {
      EXPECT_GT(mover->getPosition().x, 1.0f);
      EXPECT_GE(listener.removed, 1);  // left it behind
    } else {
      EXPECT_LT(mover->getPosition().x, -0.7f);
      EXPECT_EQ(0, listener.removed);
    }
    EXPECT_EQ(1, listener.added);  // counted once despite the double add
    // The listener is a local of this loop, while the mover lives on in proxies_. Left registered,
    // the mover would keep a dangling pointer to it.
    mover->removeCharacterProxyListener(&listener);
    const int before = listener.interactions;
    Step(mover, hkVector4(-3, 0, 0), 2);
    EXPECT_EQ(before, listener.interactions);
  }
}

TEST_F(ProxyTest, DoesNothingOutsideAWorldOrWithoutTime) {
  AddFloor();
  hkpCharacterProxy* proxy = MakeProxy(hkVector4(0, 0.05f, 0));
  hkStepInfo none;
  proxy->setLinearVelocity(hkVector4(5, 0, 0));
  proxy->integrate(none, hkVector4(0, -9.8f, 0));
  EXPECT_FLOAT_EQ(0.0f, proxy->getPosition().x);
  // The proxy still holds its phantom after the world lets go of it, so it can be stepped and
  // asked for support; it must then stay put and report no support.
  hkpPhantom* phantom = proxy->getShapePhantom();
  world_->removePhantomBatch(&phantom, 1);
  Step(proxy, hkVector4(5, 0, 0), 3);
  EXPECT_FLOAT_EQ(0.0f, proxy->getPosition().x);
  hkpSurfaceInfo surface;
  proxy->checkSupport(hkVector4(0, -1, 0), surface);
  EXPECT_EQ(hkpSurfaceInfo::UNSUPPORTED, surface.m_supportedState);
  proxy->checkSupport(hkVector4(0, 0, 0), surface);
  EXPECT_EQ(hkpSurfaceInfo::UNSUPPORTED, surface.m_supportedState);
}

}  // namespace hkpCharacterProxyTestFile
