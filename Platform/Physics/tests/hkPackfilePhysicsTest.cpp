/*
 * Builds packfiles in memory with the gwtools writer, loads them through hkPackfileReader and
 * checks the resulting physics, animation and scene objects. A fixture starts the kit's memory
 * system on a malloc-backed allocator, and its Root helper ties one loaded file to a scope. Leak
 * checks read the count of blocks in use before a load and compare it afterwards, so what a test
 * allocates must be released before the second reading. EveryKind supplies the shared sample
 * system, whose shape, body and constraint indices the tests rely on by number. Refusal tests
 * change one value in a copy of a good file and expect a null root. The last test uses no file and
 * drives a keyframed body directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkpConvexShapes.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace hkpackfilephysicstest {

class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int numBytes) override {
    // aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded up
    // to 16: 20 bytes become (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(16, (static_cast<std::size_t>(numBytes) + 15) / 16 * 16);
  }
  void blockFree(void* p, int) override { std::free(p); }
};

class PackfilePhysicsTest : public ::testing::Test {
 protected:
  // The order matters: the router from the memory system is what the base system is started with,
  // and the physics classes are registered once both are up.
  PackfilePhysicsTest() {
    router_ = hkMemoryInitUtil::initFreeList(&allocator_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
    hkpRegisterPhysicsClasses();
  }
  // Undoes the constructor in reverse. Mesh classes registered by a test are dropped first, so a
  // later test in the same process again starts with none of them registered.
  ~PackfilePhysicsTest() override {
    hkPackfileReader::unregisterMeshClasses();
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  long Blocks() const { return hkMemorySystem::getInstancePtr()->getBlocksInUse(); }

  // Loads the bytes whole; the root, or null (with nothing left of the kit).
  struct Root {
    std::string bytes;
    void* buffer = nullptr;
    hkRootLevelContainer* root = nullptr;
    const char* why = nullptr;
    // Asks for the size first, then loads into a 16-byte aligned buffer of that size. A size of
    // zero or less ends the attempt with buffer and root both null; why carries the reason for a
    // refusal from either call.
    explicit Root(std::string b) : bytes(std::move(b)) {
      const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()), &why);
      if (need <= 0) return;
      buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
      root = hkPackfileReader::loadRootInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need, &why);
    }
    // Runs after a refused load too, so unload may get null or a buffer whose load failed. The
    // unload must come before the free, because the loaded objects live in that buffer.
    ~Root() {
      hkPackfileReader::unload(buffer);
      std::free(buffer);
    }
    // Needs a non-null root and a valid i. The pointer belongs to the loaded file and is dead once
    // this Root is destroyed.
    hkpPhysicsSystem* System(int i = 0) const {
      auto* data = static_cast<hkpPhysicsData*>(root->findObjectByType("hkpPhysicsData"));
      return data ? data->getPhysicsSystems()[i] : nullptr;
    }
  };

  // A member, so it is constructed before the constructor body hands out its address and is
  // destroyed only after the destructor body has shut the memory system down.
  MallocAllocator allocator_;
  hkMemoryRouter* router_ = nullptr;
};

// A system with every shape kind a body can take, a phantom of each kind, each
// constraint kind and a spring.
gwtools::HkxFile EveryKind() {
  // Shape positions serve as indices below: 0 sphere, 1 box, 2 capsule, 3 hull, 4 moved box, 5
  // list, 6 mesh. Inserting a shape shifts the children, the bodies and the damage cases that name
  // them.
  gwtools::HkxSystem s;
  s.shapes.push_back(gwtools::SphereShape(0.5f));
  s.shapes.push_back(gwtools::BoxShape(0.5f, 0.25f, 0.5f));
  gwtools::HkxShape capsule;
  capsule.kind = 3;
  capsule.values = {0, 0, 0, 0, 1, 0, 0.2f};
  s.shapes.push_back(capsule);
  gwtools::HkxShape hull;
  hull.kind = 5;
  hull.values = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  s.shapes.push_back(hull);
  gwtools::HkxShape moved;
  moved.kind = 6;
  // Index of the box. Pointing it at the mesh, index 6, is one of the cases the reader must
  // refuse.
  moved.children = {1};
  moved.values = {0, 1, 0};
  s.shapes.push_back(moved);
  gwtools::HkxShape list;
  list.kind = 7;
  list.children = {0, 4};
  s.shapes.push_back(list);
  // The 7 comes back as m_filterInfo of the mesh material in the read test.
  s.shapes.push_back(gwtools::MeshShape({gwtools::PlaneSubpart(0, 5, 7)}));
  for (int i = 0; i < 6; ++i) {
    gwtools::HkxBody b;
    b.name = "Body" + std::to_string(i);
    b.shape = static_cast<std::uint32_t>(i);
    // Bodies stand 2 apart, so Body3 is at y = 6 and Body5 at y = 10, which the read test uses as
    // its expected height and fall limit.
    b.position[1] = 2.0f * static_cast<float>(i);
    // Not exact after loading: 0.1 is 1.6 / 16, and with seven fraction bits 1.6 is cut to 204 /
    // 128 = 1.59375, giving 0.099609375.
    b.linearDamping = 0.1f;
    s.bodies.push_back(b);
  }
  gwtools::HkxBody floor;
  floor.name = "Floor";
  floor.shape = 6;
  // Read back as MOTION_FIXED. The mesh shape needs it: the same body with motion 1 is refused.
  floor.motion = 5;
  floor.mass = 0;
  s.bodies.push_back(floor);
  gwtools::HkxPhantom box;
  s.phantoms.push_back(box);
  gwtools::HkxPhantom shaped;
  shaped.kind = 2;
  shaped.shape = 0;
  s.phantoms.push_back(shaped);
  gwtools::HkxConstraint ball;
  ball.name = "Ball";
  // One pivot per body. With bodies 2 apart in y, one unit up from the lower and one unit down
  // from the upper meet at the same point.
  ball.data = {0, 1, 0, 0, -1, 0};
  gwtools::HkxConstraint hinge = ball;
  hinge.name = "Hinge", hinge.kind = 1, hinge.a = 1, hinge.b = 2;
  hinge.data = {0, 1, 0, 0, -1, 0, 1, 0, 0, 1, 0, 0};
  gwtools::HkxConstraint ragdoll = ball;
  ragdoll.name = "Ragdoll", ragdoll.kind = 7, ragdoll.a = 2, ragdoll.b = 3;
  ragdoll.data = {0, 1, 0, 0, -1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0.5f, -0.2f, 0.2f};
  gwtools::HkxConstraint breakable = ball;
  breakable.name = "Breakable", breakable.kind = 12, breakable.a = 3, breakable.b = 4;
  gwtools::HkxConstraint chain;
  // Three entities make two links, so data holds two groups of six pivot values, 12 in all.
  chain.name = "Chain", chain.kind = 101, chain.entities = {0, 1, 2};
  chain.data = {0, 1, 0, 0, -1, 0, 0, 1, 0, 0, -1, 0};
  // Tests pick constraints by this order, hinge at 1 and chain at 4, and expect the types 0, 1, 7,
  // 12, 101 in turn.
  s.constraints = {ball, hinge, ragdoll, breakable, chain};
  gwtools::HkxAction spring;
  spring.name = "Spring";
  spring.a = 4, spring.b = 5;
  s.actions.push_back(spring);
  gwtools::HkxPhysicsData data;
  data.systems.push_back(s);
  gwtools::HkxFile file;
  file.listsAnimation = false;
  // Stays at objects[0], where the damage cases look for the physics.
  file.objects.push_back(gwtools::PhysicsObject(data));
  return file;
}

TEST_F(PackfilePhysicsTest, ReadsEveryPhysicsObjectTheWriterWrites) {
  const long before = Blocks();
  {
    Root r(gwtools::WriteHkx(EveryKind()));
    ASSERT_NE(nullptr, r.root) << (r.why ? r.why : "");
    EXPECT_EQ(nullptr, r.root->findObjectByType("hkaAnimationContainer"));
    hkpPhysicsSystem* s = r.System();
    ASSERT_NE(nullptr, s);
    ASSERT_EQ(7, s->getRigidBodies().getSize());
    EXPECT_STREQ("Body3", s->getRigidBodies()[3]->getName());
    EXPECT_FLOAT_EQ(6.0f, s->getRigidBodies()[3]->getPosition().y);
    EXPECT_EQ(HK_SHAPE_SPHERE, s->getRigidBodies()[0]->getShape()->getType());
    EXPECT_EQ(HK_SHAPE_LIST, s->getRigidBodies()[5]->getShape()->getType());
    EXPECT_EQ(HK_SHAPE_BV_TREE, s->getRigidBodies()[6]->getShape()->getType());
    EXPECT_EQ(hkpMotion::MOTION_FIXED, s->getRigidBodies()[6]->getMotionType());
    // Damping is the kit's 16-bit float.
    EXPECT_FLOAT_EQ(0.099609375f, s->getRigidBodies()[0]->getLinearDamping());
    const auto* tree = static_cast<const hkpBvTreeShape*>(s->getRigidBodies()[6]->getShape());
    EXPECT_EQ(7u, tree->getShapeCollection()->getMeshMaterial(tree->getShapeCollection()->getFirstKey())->m_filterInfo);
    EXPECT_EQ(2, s->getPhantoms().getSize());
    ASSERT_EQ(5, s->getConstraints().getSize());
    const int types[5] = {0, 1, 7, 12, 101};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(types[i], s->getConstraints()[i]->getData()->getType()) << i;
    EXPECT_EQ(&hkpConstraintChainInstanceClass,
              hkVtableClassRegistry::getInstance().getClassFromVirtualInstance(s->getConstraints()[4]));
    EXPECT_EQ(3, static_cast<hkpConstraintChainInstance*>(s->getConstraints()[4])->getNumEntities());
    EXPECT_EQ(1, s->getActions().getSize());
    EXPECT_STREQ("Spring", s->getActions()[0]->getName());

    // The objects act in a world: the bodies fall, constraints and actions join.
    hkpWorldCinfo info;
    hkpWorld* world = new hkpWorld(info);
    // Bodies go in before the constraints and the action that refer to them.
    world->addEntityBatch(s->getRigidBodiesRw().begin(), s->getRigidBodies().getSize());
    for (hkpConstraintInstance* c : s->getConstraints()) world->addConstraint(c);
    world->addAction(s->getActions()[0]);
    EXPECT_EQ(5, world->getNumConstraints());
    // The hinge joins bodies 1 and 2.
    EXPECT_TRUE(world->areConstrained(s->getRigidBodies()[1], s->getRigidBodies()[2]));
    // Ten steps make a third of a second, enough for Body5 to drop below its starting height of
    // 10.
    for (int i = 0; i < 10; ++i) world->stepDeltaTime(1.0f / 30);
    EXPECT_LT(s->getRigidBodies()[5]->getPosition().y, 10.0f);
    // The world goes while the loaded system still exists; Root unloads at the end of the scope,
    // and only then are the blocks compared.
    world->removeReference();
  }
  EXPECT_EQ(before, Blocks());
}

// Feeds the physics-laden bytes to loadInPlace instead of loadRootInPlace. The load must succeed,
// yet the block count may not move, neither after loading nor after unloading.
TEST_F(PackfilePhysicsTest, AnAnimationLoadMakesNoKitObjects) {
  const std::string bytes = gwtools::WriteHkx(EveryKind());
  const long before = Blocks();
  const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_GT(need, 0);
  void* buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
  EXPECT_NE(nullptr, hkPackfileReader::loadInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need));
  EXPECT_EQ(before, Blocks());
  hkPackfileReader::unload(buffer);
  EXPECT_EQ(before, Blocks());
  std::free(buffer);
}

TEST_F(PackfilePhysicsTest, CustomMeshClassesLoadOnlyOnceRegistered) {
  const std::string bytes = gwtools::WriteHkx(gwtools::MapCollisionFile(2));
  {
    Root r(bytes);
    EXPECT_EQ(nullptr, r.root);
    EXPECT_STREQ("unregistered mesh class", r.why);
  }
  // Static so that the captureless lambdas below can reach them; the lambdas must stay captureless
  // to convert to plain function pointers.
  static int made = 0, parameters = 0;
  // The static initialisers run once per process, so a repeated run of the test needs this reset.
  made = parameters = 0;
  struct Param : hkReferencedObject {
    hkUint32 material;
  };
  // The first callback creates the mesh, the second adds one subpart to it and may hand back an
  // object made from the parameter record.
  hkPackfileMeshClass custom{"CustomParamStorageExtendedMeshShape",
                             [](int bits) -> hkpTriangleMeshBase* {
                               ++made;
                               return new hkpStorageExtendedMeshShape(bits);
                             },
                             [](hkpTriangleMeshBase* mesh, const hkpTrianglesSubpart& part,
                                const hkpMeshParameterRecord* record, hkReferencedObject** created) {
                               // A subpart without a record creates nothing and leaves created
                               // untouched.
                               if (record) {
                                 auto* p = new Param();
                                 p->material = record->m_materialNameData;
                                 *created = p;
                                 ++parameters;
                               }
                               // The cast holds because the first callback makes exactly this
                               // type.
                               return static_cast<hkpStorageExtendedMeshShape*>(mesh)->addTrianglesSubpart(part);
                             }};
  ASSERT_TRUE(hkPackfileReader::registerMeshClass(custom));
  // Taken after registering, so any block the registration holds is not mistaken for a leak of the
  // load.
  const long before = Blocks();
  {
    Root r(bytes);
    ASSERT_NE(nullptr, r.root) << (r.why ? r.why : "");
    // One mesh takes all three subparts, so the factory runs once while the subpart callback runs
    // for each.
    EXPECT_EQ(1, made);
    EXPECT_EQ(3, parameters);  // the floor and two boxes
    const auto* tree = static_cast<const hkpBvTreeShape*>(r.System()->getRigidBodies()[0]->getShape());
    EXPECT_EQ(3, tree->getShapeCollection()->getNumSubparts());
    // Two floor triangles plus twelve for each of the two boxes, 26 in all.
    EXPECT_EQ(2 + 2 * 12, tree->getShapeCollection()->getNumChildShapes());
  }
  // The parameters went with the unload.
  EXPECT_EQ(before, Blocks());
}

TEST_F(PackfilePhysicsTest, DamagedFilesAreRefusedAndLeaveNoKitObject) {
  gwtools::HkxFile file = EveryKind();
  const std::string good = gwtools::WriteHkx(file);
  const long before = Blocks();
  // Cuts the file at every seventh length, starting with the empty one. The full length is never
  // reached, so each prefix must be refused.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    Root r(good.substr(0, n));
    EXPECT_EQ(nullptr, r.root) << n;
  }
  EXPECT_EQ(before, Blocks());
  // Indices that name nothing.
  const struct {
    const char* what;
    // Each entry breaks one thing. Some indices lie past the end, such as shape 99 of 7; others
    // exist but are not allowed there, such as a constraint joining body 0 to itself or a
    // translate shape around the mesh.
    void (*damage)(gwtools::HkxSystem&);
  } cases[] = {
      {"body shape", [](gwtools::HkxSystem& s) { s.bodies[0].shape = 99; }},
      {"motion", [](gwtools::HkxSystem& s) { s.bodies[0].motion = 9; }},
      {"dynamic mesh", [](gwtools::HkxSystem& s) { s.bodies[6].motion = 1; }},
      {"constraint body", [](gwtools::HkxSystem& s) { s.constraints[0].b = 70; }},
      {"same body", [](gwtools::HkxSystem& s) { s.constraints[0].b = 0; }},
      {"chain entity", [](gwtools::HkxSystem& s) { s.constraints[4].entities[1] = 9; }},
      {"translate child", [](gwtools::HkxSystem& s) { s.shapes[4].children = {6}; }},
      {"triangle index", [](gwtools::HkxSystem& s) { s.shapes[6].subparts[0].indices[0] = 40; }},
      {"material byte", [](gwtools::HkxSystem& s) { s.shapes[6].subparts[0].materialIndices[1] = 3; }},
  };
  for (const auto& c : cases) {
    gwtools::HkxFile bad = file;
    c.damage(bad.objects[0].physics.systems[0]);
    Root r(gwtools::WriteHkx(bad));
    EXPECT_EQ(nullptr, r.root) << c.what;
    // Checked while r is still alive, so a refused load must have released its kit objects itself
    // instead of leaving them to unload.
    EXPECT_EQ(before, Blocks()) << c.what;
  }
}

TEST_F(PackfilePhysicsTest, ClonesShareShapesAndChainsKeepTheirEntities) {
  Root r(gwtools::WriteHkx(EveryKind()));
  ASSERT_NE(nullptr, r.root);
  hkpPhysicsSystem* s = r.System();
  hkpPhysicsSystem* clone = s->clone();
  ASSERT_NE(nullptr, clone);
  ASSERT_EQ(s->getRigidBodies().getSize(), clone->getRigidBodies().getSize());
  for (int i = 0; i < s->getRigidBodies().getSize(); ++i) {
    EXPECT_NE(s->getRigidBodies()[i], clone->getRigidBodies()[i]);
    // Pointer equality: the bodies are new, but both point at the same shape object.
    EXPECT_EQ(s->getRigidBodies()[i]->getShape(), clone->getRigidBodies()[i]->getShape());
    EXPECT_STREQ(s->getRigidBodies()[i]->getName(), clone->getRigidBodies()[i]->getName());
  }
  // The hinge was written with a = 1, so its copy must hold the clone's body 1, not the
  // template's.
  EXPECT_EQ(clone->getRigidBodies()[1], clone->getConstraints()[1]->getRigidBodyA());
  // A chain cannot follow other bodies by a pair: it keeps the template's.
  EXPECT_EQ(s->getRigidBodies()[0],
            static_cast<hkpConstraintChainInstance*>(clone->getConstraints()[4])->m_chainedEntities[0]);
  EXPECT_EQ(clone->getRigidBodies()[4], static_cast<hkpSpringAction*>(clone->getActions()[0])->getEntityA());
  EXPECT_EQ(2, clone->getPhantoms().getSize());
  // Released before r unloads at the end of the test, since the clone still uses shapes and chain
  // entities that belong to r.
  clone->removeReference();
}

TEST_F(PackfilePhysicsTest, TheAnimationSideObjectsAreReadAndChecked) {
  gwtools::HkxFile file;
  file.skeletons.push_back(gwtools::ChainSkeleton(4));
  file.skeletons.push_back(gwtools::ChainSkeleton(3));
  gwtools::HkxSystem s;
  s.shapes.push_back(gwtools::SphereShape(0.1f));
  for (int i = 0; i < 2; ++i) s.bodies.push_back(gwtools::HkxBody());
  gwtools::HkxPhysicsData data;
  data.systems.push_back(s);
  file.objects.push_back(gwtools::PhysicsObject(data));
  gwtools::HkxObject ragdoll;
  ragdoll.tag = 2;
  ragdoll.ragdoll.skeleton = 1;
  // One entry per bone of skeleton 1, which has three: bone 0 has body 0, bone 1 has none, bone 2
  // has body 1.
  ragdoll.ragdoll.boneToBody = {0, -1, 1};
  file.objects.push_back(ragdoll);
  gwtools::HkxObject mapper;
  mapper.tag = 3;
  mapper.mapper.skeletonA = 1;
  mapper.mapper.skeletonB = 0;
  mapper.mapper.simple.push_back({0, 0, {}});
  // Bones 1 to 2 of skeleton A map to bones 1 to 3 of skeleton B. B is the four-bone skeleton, so
  // 3 is its last valid bone.
  mapper.mapper.chains.push_back({1, 2, 1, 3});
  file.objects.push_back(mapper);
  gwtools::HkxObject scene;
  scene.tag = 4;
  // The second value is the parent's index, -1 for a root. Making node 0 its own parent is refused
  // below.
  scene.scene.nodes = {{"Root", -1}, {"Child", 0}};
  scene.scene.lights = {"Sun"};
  file.objects.push_back(scene);
  {
    Root r(gwtools::WriteHkx(file));
    ASSERT_NE(nullptr, r.root) << (r.why ? r.why : "");
    const auto* animation = static_cast<const hkaAnimationContainer*>(r.root->findObjectByType("hkaAnimationContainer"));
    ASSERT_NE(nullptr, animation);
    const auto* rd = static_cast<const hkaRagdollInstance*>(r.root->findObjectByType("hkaRagdollInstance"));
    ASSERT_NE(nullptr, rd);
    // Compares addresses: the ragdoll must refer to the container's own skeleton, and below to the
    // system's own body, not to copies.
    EXPECT_EQ(&animation->m_skeletons[1], rd->m_skeleton);
    EXPECT_EQ(1, rd->getRigidBodyIndexOfBone(2));
    EXPECT_EQ(-1, rd->getRigidBodyIndexOfBone(1));
    EXPECT_EQ(r.System()->getRigidBodies()[1], rd->m_rigidBodies[1]);
    const auto* m = static_cast<const hkaSkeletonMapper*>(r.root->findObjectByType("hkaSkeletonMapper"));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2, m->m_mapping.m_chainMappings[0].m_endBoneA);
    // Passing the previous match continues the search after it; null shows there is just one
    // mapper.
    EXPECT_EQ(nullptr, r.root->findObjectByType("hkaSkeletonMapper", m));
    const auto* sc = static_cast<const hkxScene*>(r.root->findObjectByType("hkxScene"));
    ASSERT_NE(nullptr, sc);
    EXPECT_EQ(1, sc->m_numLights);
    EXPECT_STREQ("Child", sc->m_nodes[1].m_name);
  }
  const struct {
    const char* what;
    // Objects sit in the order pushed: 1 ragdoll, 2 mapper, 3 scene. Most changes go just past a
    // limit: body 2 of two, skeleton 2 of two, bone 4 of four, or two bone entries for three
    // bones.
    void (*damage)(gwtools::HkxFile&);
  } cases[] = {
      {"ragdoll bones", [](gwtools::HkxFile& f) { f.objects[1].ragdoll.boneToBody.pop_back(); }},
      {"ragdoll body", [](gwtools::HkxFile& f) { f.objects[1].ragdoll.boneToBody[0] = 2; }},
      {"ragdoll data", [](gwtools::HkxFile& f) { f.objects[1].ragdoll.physicsData = 1; }},
      {"mapper skeleton", [](gwtools::HkxFile& f) { f.objects[2].mapper.skeletonB = 2; }},
      {"mapper bone", [](gwtools::HkxFile& f) { f.objects[2].mapper.chains[0].endB = 4; }},
      {"scene parent", [](gwtools::HkxFile& f) { f.objects[3].scene.nodes[0].second = 0; }},
  };
  for (const auto& c : cases) {
    gwtools::HkxFile bad = file;
    c.damage(bad);
    Root r(gwtools::WriteHkx(bad));
    EXPECT_EQ(nullptr, r.root) << c.what;
  }
}

TEST_F(PackfilePhysicsTest, KeyframedBodiesReachTheirTargetAndSweptTransformsInterpolate) {
  hkpWorldCinfo info;
  info.m_gravity.set(0, 0, 0);
  hkpWorld* world = new hkpWorld(info);
  hkpSphereShape* shape = new hkpSphereShape(0.5f);
  hkpRigidBodyCinfo cinfo;
  cinfo.m_shape = shape;
  cinfo.m_motionType = hkpMotion::MOTION_KEYFRAMED;
  hkpRigidBody* body = new hkpRigidBody(cinfo);
  // Drops the creator's reference; the body keeps the shape alive from here.
  shape->removeReference();
  world->addEntityBatch(&body, 1);
  hkQuaternion quarter;
  // A quarter turn about y: sine and cosine of half the angle, 45 degrees, are both 0.70710678.
  quarter.m_vec.set(0, 0.70710678f, 0, 0.70710678f);
  // 10 is the inverse of the 0.1 step that follows. To cover (1, 2, 3) in that step the body needs
  // velocity (10, 20, 30), so the two numbers must change together.
  hkpKeyFrameUtility::applyHardKeyFrame(hkVector4(1, 2, 3), quarter, 10.0f, body);
  world->stepDeltaTime(0.1f);
  EXPECT_NEAR(1.0f, body->getPosition().x, 1e-4f);
  EXPECT_NEAR(3.0f, body->getPosition().z, 1e-4f);
  // The sign is dropped because q and -q describe the same rotation.
  EXPECT_NEAR(0.70710678f, std::fabs(body->getRotation().m_vec.y), 1e-3f);
  EXPECT_FLOAT_EQ(0.1f, world->getCurrentTime());
  hkTransform half;
  // 0.05 is a world time, midway through the step from 0 to 0.1, so the result lies halfway to the
  // target: x 0.5 and z 1.5.
  body->approxTransformAt(0.05f, half);
  EXPECT_NEAR(0.5f, half.m_translation.x, 1e-4f);
  EXPECT_NEAR(1.5f, half.m_translation.z, 1e-4f);
  world->removeEntityBatch(&body, 1);
  body->removeReference();
  world->removeReference();
}

}  // namespace hkpackfilephysicstest
