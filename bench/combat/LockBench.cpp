// The lock-on's update over 64 action points of 16 hostile characters beside a
// 2000-triangle mesh, every node tested for sight each frame, beside 64 plain
// RayCastAnyHit calls along the same rays.
#include <benchmark/benchmark.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/FieldInsBase.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace {

// Together 64 points, the count that the gathering is checked against and the number of rays in
// the plain loop.
constexpr int kChrs = 16;
constexpr int kPointsPerChr = 4;
constexpr tl_uint32 kLockRayFilter = 0x65;

// 25 x 40 quads (2000 triangles) over x in [-12.5, 12.5], z in [-20, 20], gently waved.
struct Grid {
  static constexpr int kX = 25, kZ = 40;
  Grid() {
    for (int z = 0; z <= kZ; ++z)
      for (int x = 0; x <= kX; ++x) {
        // Heights run from 0 to 0.2, which leaves the mesh between the points at -0.6 and those at
        // 1.3 and above.
        const float y = static_cast<float>(((x * 7 + z * 13) % 5)) * 0.05f;
        vertices.insert(vertices.end(), {static_cast<float>(x) - kX / 2.0f, y, static_cast<float>(z) - kZ / 2.0f, 0});
      }
    for (int z = 0; z < kZ; ++z)
      for (int x = 0; x < kX; ++x) {
        const auto v = [](int xx, int zz) { return static_cast<hkUint16>(zz * (kX + 1) + xx); };
        // Two triangles of the same winding per quad. The indices count vertices of four floats
        // each, so they are not offsets into the float array.
        indices.insert(indices.end(), {v(x, z), v(x + 1, z + 1), v(x + 1, z), v(x, z), v(x, z + 1), v(x + 1, z + 1)});
      }
  }
  int NumTriangles() const { return static_cast<int>(indices.size() / 3); }
  std::vector<float> vertices;
  std::vector<hkUint16> indices;
};

const Grid& TheGrid() {
  static const Grid grid;
  return grid;
}

// Stands for the map part that the mesh belongs to. The kind can be changed after construction,
// and Scene sets it before the body joins the world.
class Owner : public NS_ZARN::FieldInsBase {
 public:
  explicit Owner(tl_int32 handle) : FieldInsBase(handle) {}
  TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
  tl_int32 GetKind() const override { return kind; }
  tl_int32 kind = kKindObject;
};

// The mesh's body: a map collision part.
class MeshIns : public NS_ZARN::ZarnPhysIns {
 public:
  explicit MeshIns(NS_ZARN::FieldInsBase* part) : ZarnPhysIns(kOwnerMapHit, part) {}
  void CollectWorldChanges(NS_ZARN::PhysWorldChangeSet&) override {}
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32) override {}
  // The body's user data leads to this record, and the record leads back to the object, so neither
  // may move or die while the body carries the pointer.
  NS_ZARN::ZarnPhysUserData record{this, 0, 1 << NS_ZARN::ZarnPhysUserData::kKindShift};
};


// The enemies stand on the mesh in front of the locker; the locker's team is 1.
class Links : public NS_ZARN::LockTgtCamLinks {
 public:
  // The world character manager's lookup is an indexed table; so is this one.
  NS_ZARN::ChrIns* FindChr(tl_int32 handle) override {
    // Enemy handles count up from 0x10000001, so that one is index 0 and 0x10000010 is index 15.
    // The locker's 0x10000000 gives -1 and is answered with null.
    const tl_int32 i = handle - 0x10000001;
    return i >= 0 && i < static_cast<tl_int32>(chrs.size()) ? chrs[static_cast<size_t>(i)] : nullptr;
  }
  // Anyone but the locker is of team 3, which sets the 16 enemies apart from team 1.
  tl_int32 GetTeamType(NS_ZARN::ChrIns* chr) override { return chr == locker ? 1 : 3; }
  // Gives the same body whoever is asked about: at z = -18, facing +z, towards the points, which
  // lie at z = -12 and -9.
  void GetBody(NS_ZARN::ChrIns*, Vec4* position, tl_float32* height, Vec4* facing) override {
    *position = Vec4{0, 1, -18, 1};
    *height = 1.8f;
    *facing = Vec4{0, 0, 1, 0};
  }
  std::vector<NS_ZARN::ChrIns*> chrs;
  NS_ZARN::ChrIns* locker = nullptr;
};

// The physics world with the mesh in it, shared by both benchmarks so that their rays meet the
// same triangles. The bodies and shapes are reference counted and held by the references from
// their creation.
struct Scene {
  Scene() {
    using namespace NS_ZARN;
    physics = ZarnHavokManImp::Create(nullptr);
    physics->Init();
    const Grid& grid = TheGrid();
    mesh = new hkpStorageExtendedMeshShape();
    hkpTrianglesSubpart part;
    part.m_vertexBase = grid.vertices.data();
    part.m_numVertices = static_cast<int>(grid.vertices.size() / 4);
    part.m_indexBase = grid.indices.data();
    part.m_numTriangles = grid.NumTriangles();
    mesh->addTrianglesSubpart(part);
    tree = new hkpBvTreeShape(mesh);
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = tree;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    cinfo.m_collisionFilterInfo = 17;
    body = new hkpRigidBody(cinfo);
    mapPart.kind = FieldInsBase::kKindHit;
    body->setUserData(reinterpret_cast<hkUlong>(&meshIns.record));
    hkpRigidBody* batch[1] = {body};
    physics->GetWorld()->GetWorld()->addEntityBatch(batch, 1);
  }
  // Undoes the constructor backwards. The user data is cleared while meshIns still exists, and the
  // physics manager goes last, once nothing of the scene is left in its world.
  ~Scene() {
    hkpRigidBody* batch[1] = {body};
    physics->GetWorld()->GetWorld()->removeEntityBatch(batch, 1);
    body->setUserData(0);
    body->removeReference();
    tree->removeReference();
    mesh->removeReference();
    NS_ZARN::ZarnHavokManImp::Destroy();
  }
  // Point j of character i in front of the locker: half of them under the mesh, so that
  // their rays cross it and hit.
  static Vec4 PointAt(int i, int j) {
    // An odd j lies above the mesh, at 1.3 for j = 1 and 1.9 for j = 3; an even j lies below it at
    // -0.6. Characters stand in two rows of eight: i = 9 gives x = -3.5 and z = -9.
    return Vec4{static_cast<float>(i % 8) * 1.5f - 5.0f, (j & 1) ? 1.0f + 0.3f * static_cast<float>(j) : -0.6f,
                static_cast<float>(i / 8) * 3.0f - 12.0f, 1.0f};
  }
  NS_ZARN::ZarnHavokManImp* physics = nullptr;
  hkpStorageExtendedMeshShape* mesh = nullptr;
  hkpBvTreeShape* tree = nullptr;
  hkpRigidBody* body = nullptr;
  // Declared before meshIns, whose initialiser passes on its address.
  Owner mapPart{0x00100001};
  MeshIns meshIns{&mapPart};
};

void BM_LockTgtUpdate(benchmark::State& state) {
  using namespace NS_ZARN;
  Scene scene;
  Links links;
  SetLockTgtCamLinks(&links);
  {
    // Lives in an inner block so that the character manager is gone before the links are taken
    // away and the scene is torn down.
    WorldChrManImp chrs(nullptr);
    std::vector<EnemyIns*> made;
    // Creates a character on the default heap and notes it in made, the one list used to delete
    // them at the end. links.chrs and links.locker only borrow the pointers.
    const auto make = [&made](tl_int32 handle) {
      made.push_back(new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, handle, u"c2300", 0, nullptr, -1, -1));
      return made.back();
    };
    // The locker must be known to the links before the first update, since the team lookup
    // recognises it by its pointer.
    links.locker = make(0x10000000);
    chrs.SetDebugSelection(links.locker);
    ActPntManImp* points = ActPntManImp::GetInstance();
    LockTgtManImp* lock = LockTgtManImp::GetInstance();
    lock->VisibleCheckIntervalTime = 0.0f;  // every node casts its ray every frame
    for (int i = 0; i < kChrs; ++i) {
      const tl_int32 handle = 0x10000001 + i;
      // Pushed in handle order, because FindChr computes the index from the handle.
      links.chrs.push_back(make(handle));
      for (int j = 0; j < kPointsPerChr; ++j) {
        ActPnt* p = points->AddPoint(handle);
        p->position = Scene::PointAt(i, j);
        p->flags = ActPnt::kLockable;
      }
    }
    Mtx44 camera{};
    camera.m[0][0] = camera.m[1][1] = camera.m[2][2] = camera.m[3][3] = 1.0f;
    // The translation sits in the fourth row, which puts the camera at (0, 3, -22), the point
    // where the plain rays start too.
    camera.m[3][1] = 3.0f;
    camera.m[3][2] = -22.0f;
    lock->lockRequest = 1;
    lock->Update(1.0f / 30.0f, &camera);
    // One update before the clock gathers the points, and the count must be 64. With fewer, the
    // loop would time less work than the plain casts, so the run is marked as failed and the timed
    // loop is skipped.
    if (lock->CountNodes() != kChrs * kPointsPerChr) state.SkipWithError("not every point was gathered");
    for (auto _ : state) {
      // The points are brought up to date before the lock reads them, and both updates count
      // towards the frame's time.
      points->Update();
      lock->Update(1.0f / 30.0f, &camera);
    }
    // The selection still points at the locker, so it is cleared before the characters are
    // deleted.
    chrs.SetDebugSelection(nullptr);
    for (EnemyIns* e : made) TLDelete(e);
  }
  SetLockTgtCamLinks(nullptr);
}
BENCHMARK(BM_LockTgtUpdate);

void BM_PlainRayCasts(benchmark::State& state) {
  using namespace NS_ZARN;
  Scene scene;
  ZarnPhysWorld* world = scene.physics->GetWorld();
  const hkVector4 from(0.0f, 3.0f, -22.0f);
  std::vector<hkVector4> dirs;
  for (int i = 0; i < kChrs; ++i)
    for (int j = 0; j < kPointsPerChr; ++j) {
      const Vec4 p = Scene::PointAt(i, j);
      // Each direction is the whole way from the origin to the point and is not normalised, so its
      // length carries the ray's reach. Point 0 of character 0 at (-5, -0.6, -12) gives (-5, -3.6,
      // 10).
      dirs.emplace_back(p.x - 0.0f, p.y - 3.0f, p.z + 22.0f);
    }
  int hits = 0;
  for (auto _ : state) {
    // The sum runs on over all iterations; handing it to DoNotOptimize keeps the casts from being
    // dropped as unused.
    for (const hkVector4& d : dirs) hits += world->RayCastAnyHit(from, d, kLockRayFilter) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PlainRayCasts);

}  // namespace

