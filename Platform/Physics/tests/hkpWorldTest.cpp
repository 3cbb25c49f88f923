/*
 * Runs small worlds through the kit's main duties: block accounting, collision filtering, the
 * world border, phantoms and their casts, constraints, the call log and error reporting. The
 * fixture starts the memory kit on a counting allocator, then the base system, and quits them in
 * reverse order. Tests build their own worlds with MakeWorld and MakeBox and release what they
 * create. An object added to a world has a reference from the world besides its creator's, so
 * creators can let go before or after the world does. The allocator's counters let tests check
 * that blocks taken are given back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkpWorld.h"

namespace hkpWorldTestFile {

// Counts the blocks it serves from malloc.
class CountingAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int numBytes) override {
    // A refused request isn't counted, so allocs stays the number of attempts made on the heap and
    // can be compared with frees.
    if (failAll) return nullptr;
    ++allocs;
    return std::aligned_alloc(16, (static_cast<std::size_t>(numBytes) + 15) / 16 * 16);
  }
  void blockFree(void* p, int) override {
    ++frees;
    std::free(p);
  }
  int allocs = 0;
  int frees = 0;
  bool failAll = false;
};

// Refuses pairs whose filter infos are both odd.
class OddFilter : public hkpCollisionFilter {
 public:
  hkBool isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const override {
    // The lowest bit tells odd from even: 1 and 1 are refused, while 1 and 2 or 2 and 2 may
    // collide.
    return !((a.getCollisionFilterInfo() & 1) && (b.getCollisionFilterInfo() & 1));
  }
  hkBool isCollisionEnabled(const hkpCollidable&, const hkpShapeContainer&, hkpShapeKey) const override { return true; }
  hkBool isCollisionEnabled(const hkpShapeContainer&, hkpShapeKey, const hkpShapeContainer&, hkpShapeKey) const override {
    return false;
  }
  hkBool isCollisionEnabled(const hkpWorldRayCastInput&, const hkpShapeContainer&, hkpShapeKey) const override {
    return true;
  }
  hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const override {
    // Unlike the pair test above, a ray needs an exact match rather than parity: ray info 1
    // reaches a body with 1 but not one with 3.
    return input.m_filterInfo == b.getCollisionFilterInfo();
  }
};

class KitTest : public ::testing::Test {
 protected:
  KitTest() {
    router_ = hkMemoryInitUtil::initFreeList(&allocator_, hkMemorySystem::FrameInfo(1024));
    hkBaseSystem::init(router_, nullptr, nullptr);
  }
  ~KitTest() override {
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }

  hkpWorld* MakeWorld(hkpWorldCinfo::BroadPhaseBorderBehaviour border = hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY) {
    hkpWorldCinfo info;
    info.setBroadPhaseWorldSize(100);
    info.m_broadPhaseBorderBehaviour = border;
    return new hkpWorld(info);
  }
  hkpRigidBody* MakeBox(hkpShape* shape, hkReal y, hkpMotion::MotionType type, hkUint32 filterInfo) {
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    // The body stands on the y axis; tests that need another place call setPosition before adding
    // it to a world.
    info.m_position.set(0, y, 0);
    info.m_motionType = type;
    info.m_collisionFilterInfo = filterInfo;
    return new hkpRigidBody(info);
  }

  CountingAllocator allocator_;
  hkMemoryRouter* router_ = nullptr;
};

TEST_F(KitTest, EveryBlockComesFromTheAllocatorAndGoesBack) {
  ASSERT_NE(nullptr, router_);
  EXPECT_EQ(router_, hkMemoryRouter::getInstancePtr());
  // The kit runs one memory system at a time, so a second start while the first is up is refused
  // with null.
  EXPECT_EQ(nullptr, hkMemoryInitUtil::initFreeList(&allocator_, hkMemorySystem::FrameInfo(0)));
  const int before = allocator_.allocs;
  {
    hkpWorld* world = MakeWorld();
    hkpBoxShape* shape = new hkpBoxShape(hkVector4(1, 1, 1));
    hkpRigidBody* body = MakeBox(shape, 0, hkpMotion::MOTION_DYNAMIC, 0);
    world->addEntityBatch(&body, 1);
    // One reference belongs to this test and one to the world, which is why the body survives the
    // removeReference below until the world is released.
    EXPECT_EQ(2, body->getReferenceCount());
    world->stepDeltaTime(1 / 30.0f);
    body->removeReference();
    shape->removeReference();
    EXPECT_GT(allocator_.allocs, before);
    world->removeReference();  // takes the body with it
  }
  // The fixture asked for a frame size of 1024, and that buffer stays allocated until the kit
  // quits. It also explains the difference of one between allocs and frees on the next line.
  EXPECT_EQ(1, hkMemorySystem::getInstancePtr()->getBlocksInUse());  // the solver buffer
  EXPECT_EQ(allocator_.allocs - 1, allocator_.frees);
}

// A world left alive when the kit quits (the program's shutdown leaves its world to the
// process's end) gives its blocks back to the allocator that made them when it goes
// later; the kit gives out nothing once it has quit.
TEST_F(KitTest, ObjectsReleasedAfterTheKitQuitGoBackToItsAllocator) {
  hkpWorld* world = MakeWorld();
  hkpCapsuleShape* shape = new hkpCapsuleShape(hkVector4(0, 0, 0), hkVector4(0, 1, 0), 0.3f);
  hkpRigidBody* body = MakeBox(shape, 0, hkpMotion::MOTION_DYNAMIC, 0);
  world->addEntityBatch(&body, 1);
  world->stepDeltaTime(1 / 30.0f);
  // Quitting comes before the releases here, the reverse of the usual order. The fixture's
  // destructor calls both quits again at the end, so they must tolerate a kit that is already
  // down.
  hkBaseSystem::quit();
  hkMemoryInitUtil::quit();
  EXPECT_EQ(nullptr, hkMemorySystem::getInstancePtr());
  // The world, body and shape still hold their blocks; the quit calls don't take memory away from
  // live objects.
  EXPECT_LT(allocator_.frees, allocator_.allocs);
  const int allocs = allocator_.allocs;
  body->removeReference();
  shape->removeReference();
  world->removeReference();
  // Taking the objects apart must not ask for new memory, since the kit has none to give by now.
  // The next check shows that the frees still reached the allocator the blocks came from.
  EXPECT_EQ(allocs, allocator_.allocs);
  EXPECT_EQ(allocator_.allocs, allocator_.frees);
  // Every block back: the kit starts again on another allocator.
  CountingAllocator next;
  hkMemoryRouter* router = hkMemoryInitUtil::initFreeList(&next, hkMemorySystem::FrameInfo(0));
  ASSERT_NE(nullptr, router);
  void* block = hkKitAllocate(64);
  // The count is exactly 1 because starting with a frame size of 0 takes no block; the 64-byte
  // request is the first.
  EXPECT_EQ(1, next.allocs);
  hkKitFree(block);
  EXPECT_EQ(1, next.frees);
  // The allocator next is a local that dies before the fixture's destructor runs, so the kit must
  // be shut down here rather than left to the destructor.
  hkMemoryInitUtil::quit();
}

TEST_F(KitTest, RefusedPairsPassThroughEachOtherAndOthersRest) {
  const struct {
    hkUint32 floorInfo, boxInfo;
    bool rests;
  } cases[] = {{1, 1, false}, {1, 2, true}, {2, 2, true}};
  for (const auto& c : cases) {
    hkpWorld* world = MakeWorld();
    OddFilter* filter = new OddFilter();
    world->setCollisionFilter(filter);
    // The world's own reference keeps the filter alive through the steps below.
    filter->removeReference();
    hkpBoxShape* floorShape = new hkpBoxShape(hkVector4(10, 0.5f, 10));
    hkpBoxShape* boxShape = new hkpBoxShape(hkVector4(0.5f, 0.5f, 0.5f));
    // The floor's top is at -0.5 + 0.5 = 0 and the box has a half height of 0.5, so a resting box
    // has its centre at y = 0.5, half a unit below where it starts.
    hkpRigidBody* bodies[2] = {MakeBox(floorShape, -0.5f, hkpMotion::MOTION_FIXED, c.floorInfo),
                               MakeBox(boxShape, 1.0f, hkpMotion::MOTION_DYNAMIC, c.boxInfo)};
    world->addEntityBatch(bodies, 2);
    // Two simulated seconds, enough for the box to settle on the floor or, if the pair is refused,
    // to fall well past y = -5.
    for (int i = 0; i < 60; ++i) world->stepDeltaTime(1 / 30.0f);
    const hkReal y = bodies[1]->getPosition().y;
    if (c.rests) {
      EXPECT_NEAR(0.5f, y, 0.1f) << c.floorInfo << " " << c.boxInfo;
    } else {
      EXPECT_LT(y, -5.0f) << c.floorInfo << " " << c.boxInfo;
    }
    for (hkpRigidBody* body : bodies) body->removeReference();
    floorShape->removeReference();
    boxShape->removeReference();
    world->removeReference();
  }
}

TEST_F(KitTest, TheBorderFixesAnEntityThatLeavesTheBoxByDefault) {
  hkpWorld* world = MakeWorld();
  ASSERT_NE(nullptr, world->getBroadPhaseBorder());
  hkpSphereShape* shape = new hkpSphereShape(0.5f);
  hkpRigidBodyCinfo info;
  info.m_shape = shape;
  info.m_position.set(45, 0, 0);
  // Speed 60 means 2 units per step, so from x = 45 the sphere passes the edge at 50, half of the
  // world size, in the third step. Without the border ten steps would take it to 65.
  info.m_linearVelocity.set(60, 0, 0);
  hkpRigidBody* body = new hkpRigidBody(info);
  world->addEntityBatch(&body, 1);
  for (int i = 0; i < 10; ++i) world->stepDeltaTime(1 / 30.0f);
  EXPECT_EQ(hkpMotion::MOTION_FIXED, body->getMotionType());
  // The body is frozen where it left, not removed from the world.
  EXPECT_EQ(world, body->getWorld());
  EXPECT_LT(body->getPosition().x, 52.0f);
  body->removeReference();
  shape->removeReference();
  world->removeReference();
}

TEST_F(KitTest, PhantomsSeeFilteredOverlapsAndConstraintsJoinBodies) {
  hkpWorld* world = MakeWorld();
  OddFilter* filter = new OddFilter();
  world->setCollisionFilter(filter);
  filter->removeReference();
  hkpSphereShape* shape = new hkpSphereShape(0.5f);
  hkpRigidBody* bodies[2] = {MakeBox(shape, 0, hkpMotion::MOTION_FIXED, 2), MakeBox(shape, 5, hkpMotion::MOTION_FIXED, 1)};
  world->addEntityBatch(bodies, 2);
  // Both boxes reach from y = -1 to 6 and so cover both bodies, at y = 0 and 5, as well as each
  // other. The filter info alone decides what they see.
  hkpAabbPhantom* even = new hkpAabbPhantom(hkAabb{{-1, -1, -1}, {1, 6, 1}}, 2);
  hkpAabbPhantom* odd = new hkpAabbPhantom(hkAabb{{-1, -1, -1}, {1, 6, 1}}, 1);
  hkpPhantom* phantoms[2] = {even, odd};
  world->addPhantomBatch(phantoms, 2);
  world->stepDeltaTime(1 / 30.0f);
  const hkpCollidable* seen[4] = {};
  EXPECT_EQ(3, even->getOverlappingCollidables(seen, 4));  // both bodies and the other phantom
  ASSERT_EQ(2, odd->getOverlappingCollidables(seen, 4));  // not the odd body
  // Nothing is assumed about the order of the overlaps, so both entries are compared with the odd
  // body.
  EXPECT_TRUE(seen[0] != bodies[1]->getCollidable() && seen[1] != bodies[1]->getCollidable());
  even->setAabb(hkAabb{{10, 10, 10}, {11, 11, 11}});
  world->stepDeltaTime(1 / 30.0f);
  // A null buffer with room for none asks just for the number of overlaps.
  EXPECT_EQ(0, even->getOverlappingCollidables(nullptr, 0));

  hkpConstraintInstance* joint = new hkpConstraintInstance(bodies[0], bodies[1], hkVector4(0, 2, 0));
  EXPECT_FALSE(world->areConstrained(bodies[0], bodies[1]));
  world->addConstraint(joint);
  // Asked with the bodies swapped, since the answer must not depend on which one the joint names
  // first.
  EXPECT_TRUE(world->areConstrained(bodies[1], bodies[0]));
  EXPECT_EQ(world, joint->getOwner());
  world->removeConstraint(joint);
  EXPECT_EQ(nullptr, joint->getOwner());
  joint->removeReference();

  int count = 0;
  const hkpWorldCallRecord* log = world->getCallLog(&count);
  // The seven are the filter, the entity batch, the phantom batch, two steps, and the constraint
  // added and removed. Moving a phantom's box and asking areConstrained leave no record.
  ASSERT_EQ(7, count);
  EXPECT_EQ(HK_CALL_SET_COLLISION_FILTER, log[0].call);
  EXPECT_EQ(HK_CALL_ADD_ENTITY_BATCH, log[1].call);
  EXPECT_EQ(2, log[1].count);
  EXPECT_EQ(HK_CALL_ADD_PHANTOM_BATCH, log[2].call);
  EXPECT_EQ(HK_CALL_REMOVE_CONSTRAINT, log[6].call);
  for (hkpPhantom* phantom : phantoms) phantom->removeReference();
  for (hkpRigidBody* body : bodies) body->removeReference();
  shape->removeReference();
  world->removeReference();
}

// A world stepped every frame keeps only its latest calls: the log stays within its limit
// (the heap it lives on does not grow with the frames) and ends with the newest call.
TEST_F(KitTest, TheCallLogKeepsTheLatestCallsOnly) {
  hkpWorld* world = MakeWorld();
  hkpMultithreadConfig config;
  for (int frame = 0; frame < 3000; ++frame) {
    // The frame number ends up in the record's count, which lets the checks after the loop tell
    // which frame a record came from.
    config.m_maxNumConstraintsSolvedSingleThreaded = frame;
    world->setMultithreadConfig(config, nullptr);
    world->stepDeltaTime(1 / 30.0f);
    int count = 0;
    world->getCallLog(&count);
    ASSERT_LE(count, hkpWorld::kCallLogLimit) << frame;
  }
  int count = 0;
  const hkpWorldCallRecord* log = world->getCallLog(&count);
  // The log may drop many old records at once, so after 6000 calls its length can lie anywhere
  // from half the limit to the limit.
  ASSERT_GE(count, hkpWorld::kCallLogLimit / 2);
  EXPECT_EQ(HK_CALL_STEP_DELTA_TIME, log[count - 1].call);
  EXPECT_EQ(HK_CALL_SET_MULTITHREAD_CONFIG, log[count - 2].call);
  EXPECT_EQ(2999, log[count - 2].count);
  // Each frame logs the config and then the step, so counting back from the end gives step 2999,
  // config 2999, step 2998, config 2998.
  EXPECT_EQ(2998, log[count - 4].count) << "in order";
  world->removeReference();
}

// Counts the ray hits it receives.
struct CountingRayHits : hkpRayHitCollector {
  void addRayHit(const hkpCdBody&, const hkpShapeRayCastCollectorOutput&) override { ++hits; }
  int hits = 0;
};

TEST_F(KitTest, ABoxPhantomOverlappingManyBodiesQueriesEveryOne) {
  hkpWorld* world = MakeWorld();
  hkpSphereShape* shape = new hkpSphereShape(0.25f);
  constexpr int kCount = 300;
  hkpRigidBody* bodies[kCount];
  for (int i = 0; i < kCount; ++i) {
    bodies[i] = MakeBox(shape, 0, hkpMotion::MOTION_FIXED, 2);
    // The centres run from -45 to -45 + 0.3 * 299 = 44.7, which keeps the whole row inside the box
    // the phantom is given later.
    bodies[i]->setPosition(hkVector4(-45 + 0.3f * i, 0, 0));
  }
  world->addEntityBatch(bodies, kCount);
  // The phantom starts far from the row, so the overlaps found later can come from setAabb alone.
  hkpAabbPhantom* phantom = new hkpAabbPhantom(hkAabb{{80, 80, 80}, {81, 81, 81}}, 2);
  hkpPhantom* added = phantom;
  world->addPhantomBatch(&added, 1);
  world->stepDeltaTime(1 / 30.0f);
  EXPECT_EQ(0, phantom->getOverlappingCollidables(nullptr, 0));
  // Moving the box updates its overlaps at once, without a step.
  phantom->setAabb(hkAabb{{-46, -1, -1}, {46, 1, 1}});
  hkArray<const hkpCollidable*> overlapping;
  ASSERT_TRUE(phantom->getOverlappingCollidables(overlapping));
  EXPECT_EQ(kCount, overlapping.getSize());
  int missed = 0, swept = 0;
  hkpSphereShape* probe = new hkpSphereShape(0.05f);
  for (int i = 0; i < kCount; ++i) {
    const hkReal x = -45 + 0.3f * i;
    hkpWorldRayCastInput ray;
    ray.m_from.set(x, 0.9f, 0);
    ray.m_to.set(x, -0.9f, 0);
    // A fresh collector per ray keeps hits on one body from hiding a miss on another. Neighbours
    // are 0.3 away and have a radius of 0.25, so this vertical ray can meet just body i.
    CountingRayHits hits;
    phantom->castRay(ray, hits);
    if (hits.hits == 0) ++missed;
    hkTransform from;
    from.m_translation.set(x, 0.9f, 0);
    hkpLinearCastInput cast;
    cast.m_to.set(x, -0.9f, 0);
    hkpSimpleClosestContactCollector contact;
    // The probe is a separate shape with its own start transform and filter info; the phantom
    // supplies the candidates it is swept against.
    phantom->linearCast(probe, from, 2, cast, contact);
    if (contact.hasHit()) ++swept;
  }
  EXPECT_EQ(0, missed);
  EXPECT_EQ(kCount, swept);
  probe->removeReference();
  phantom->removeReference();
  for (hkpRigidBody* body : bodies) body->removeReference();
  shape->removeReference();
  world->removeReference();
}

TEST_F(KitTest, AShapePhantomSweepsItselfAndItsShapesCanBeReshaped) {
  hkpWorld* world = MakeWorld();
  hkpSphereShape* boxShape = new hkpSphereShape(0.5f);
  hkpRigidBody* near = MakeBox(boxShape, 0, hkpMotion::MOTION_FIXED, 2);
  near->setPosition(hkVector4(3, 0, 0));
  hkpRigidBody* start = MakeBox(boxShape, 0, hkpMotion::MOTION_FIXED, 2);
  hkpRigidBody* bodies[2] = {near, start};
  world->addEntityBatch(bodies, 2);
  hkpSphereShape* sphere = new hkpSphereShape(0.1f);
  hkpSimpleShapePhantom* phantom = new hkpSimpleShapePhantom(sphere, hkTransform::getIdentity(), 2);
  hkpPhantom* added = phantom;
  world->addPhantomBatch(&added, 1);
  hkpLinearCastInput input;
  input.m_to.set(6, 0, 0);
  // From x = -1 nothing touches at the start; the sweep meets both bodies.
  hkpAllCdPointCollector cast, atStart;
  // At x = -1 the radii 0.1 and 0.5 leave a gap of 0.4 to the body at the origin. The target is a
  // position in the world, so the sweep goes on to x = 6 and passes the body at 3 too.
  phantom->setPositionAndLinearCast(hkVector4(-1, 0, 0), input, cast, &atStart);
  EXPECT_EQ(2, cast.getNumHits());
  EXPECT_EQ(0, atStart.getNumHits());
  for (int i = 0; i < cast.getNumHits(); ++i) EXPECT_EQ(phantom->getCollidable(), cast.getHit(i).m_rootCollidableA);
  // The sweep moves the phantom to the given start and leaves it there, not at a hit or at the
  // target.
  EXPECT_FLOAT_EQ(-1.0f, phantom->getTransform().m_translation.x);
  // Grown to a radius of 1.5 at x = 0.8, the phantom touches the body at the origin from
  // the start.
  sphere->setRadius(1.5f);
  EXPECT_FLOAT_EQ(1.5f, sphere->getRadius());
  hkpAllCdPointCollector cast2, atStart2;
  input.m_to.set(4, 0, 0);
  phantom->setPositionAndLinearCast(hkVector4(0.8f, 0, 0), input, cast2, &atStart2);
  ASSERT_EQ(1, atStart2.getNumHits());
  EXPECT_EQ(start->getCollidable(), atStart2.getHit(0).m_rootCollidableB);
  EXPECT_EQ(phantom->getCollidable(), atStart2.getHit(0).m_rootCollidableA);
  // A capsule's end points move: stretched from 0 to 3 along x it reaches the far body.
  hkpCapsuleShape* capsule = new hkpCapsuleShape(hkVector4(0, 0, 0), hkVector4(0, 0, 0), 0.1f);
  hkpSimpleShapePhantom* stick = new hkpSimpleShapePhantom(capsule, hkTransform::getIdentity(), 2);
  hkpPhantom* addedStick = stick;
  world->addPhantomBatch(&addedStick, 1);
  capsule->setVertex(1, hkVector4(3, 0, 0));
  EXPECT_FLOAT_EQ(3.0f, capsule->getVertex(1).x);
  // Lowered from y = 2 to -2 at x = -0.2, the capsule spans x = -0.2 to 2.8. That lies within the
  // summed radii of 0.6 from both bodies.
  input.m_to.set(-0.2f, -2, 0);
  hkpAllCdPointCollector cast4, atStart4;
  stick->setPositionAndLinearCast(hkVector4(-0.2f, 2, 0), input, cast4, &atStart4);
  // The grown sphere phantom is also in the way at x = 0.8 but isn't counted, so the sweep reports
  // bodies and not other phantoms.
  EXPECT_EQ(2, cast4.getNumHits());  // both bodies lie under the stretched capsule
  world->removePhantomBatch(&addedStick, 1);
  world->removePhantomBatch(&added, 1);
  stick->removeReference();
  capsule->removeReference();
  phantom->removeReference();
  sphere->removeReference();
  world->removeEntityBatch(bodies, 2);
  near->removeReference();
  start->removeReference();
  boxShape->removeReference();
  world->removeReference();
}

TEST_F(KitTest, ErrorIdsCanBeDisabled) {
  static int reports;
  reports = 0;
  // A second init installs the error handler. It is passed as a plain function, so the lambda
  // can't capture anything and the counter has to be static, reset above in case the test runs
  // again.
  hkBaseSystem::init(router_, [](const char*, void*) { ++reports; }, nullptr);
  hkError::getInstance().setEnabled(0x1234, false);
  hkError::getInstance().report(0x1234, "quiet");
  hkError::getInstance().report(0x1235, "loud");
  EXPECT_EQ(1, reports);
  // The error object is shared, so the id is switched back on rather than left disabled for
  // whatever runs next.
  hkError::getInstance().setEnabled(0x1234, true);
  EXPECT_TRUE(hkError::getInstance().isEnabled(0x1234));
}

TEST_F(KitTest, EveryDisabledErrorIdIsKept) {
  static int reports;
  reports = 0;
  hkBaseSystem::init(router_, [](const char*, void*) { ++reports; }, nullptr);
  const hkUint32 first = 0x50000;
  // All 200 ids are disabled before any is checked, so an entry pushed out by a later one would be
  // noticed.
  for (hkUint32 i = 0; i < 200; ++i) hkError::getInstance().setEnabled(first + i, false);
  for (hkUint32 i = 0; i < 200; ++i) {
    EXPECT_FALSE(hkError::getInstance().isEnabled(first + i)) << i;
    hkError::getInstance().report(first + i, "quiet");
  }
  EXPECT_EQ(0, reports);
  // The first id after the disabled range; it must still get through, which shows that the silence
  // above was not a handler that never fires.
  hkError::getInstance().report(first + 200, "loud");
  EXPECT_EQ(1, reports);
  for (hkUint32 i = 0; i < 200; ++i) hkError::getInstance().setEnabled(first + i, true);
  EXPECT_TRUE(hkError::getInstance().isEnabled(first + 199));
}

}  // namespace hkpWorldTestFile
