// A frame of the damage manager with 128 running spheres swept across a 2000-triangle
// mesh, beside 128 plain Bullet convex sweeps of the same spheres over the same mesh.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <vector>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Chr/FieldInsBase.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace {

constexpr int kAttacks = 128;
constexpr float kRadius = 0.5f;

// 25 x 40 quads (2000 triangles) over x in [-12.5, 12.5], z in [-20, 20], gently waved.
struct Grid {
  static constexpr int kX = 25, kZ = 40;
  Grid() {
    for (int z = 0; z <= kZ; ++z)
      for (int x = 0; x <= kX; ++x) {
        // The height takes five steps from 0 to 0.2: x = 1, z = 0 gives 7 % 5 = 2, so 0.10. The
        // surface stays well between the two ends of a sweep, 1.2 and -1.0.
        const float y = static_cast<float>(((x * 7 + z * 13) % 5)) * 0.05f;
        // Each vertex takes four floats, the last one padding. The vertex counts divided by 4 and
        // the 16-byte stride further down depend on it.
        vertices.insert(vertices.end(), {static_cast<float>(x) - kX / 2.0f, y, static_cast<float>(z) - kZ / 2.0f, 0});
      }
    for (int z = 0; z < kZ; ++z)
      for (int x = 0; x < kX; ++x) {
        // Rows hold kX + 1 = 26 vertices. The largest index is 40 * 26 + 25 = 1065, which fits 16
        // bits; a much larger grid would not.
        const auto v = [](int xx, int zz) { return static_cast<hkUint16>(zz * (kX + 1) + xx); };
        // Splits the quad along one diagonal into two triangles of the same winding: the first
        // quad gives 0, 27, 1 and 0, 26, 27.
        indices.insert(indices.end(), {v(x, z), v(x + 1, z + 1), v(x + 1, z), v(x, z), v(x, z + 1), v(x + 1, z + 1)});
      }
  }
  int NumTriangles() const { return static_cast<int>(indices.size() / 3); }
  std::vector<float> vertices;
  std::vector<hkUint16> indices;
};

// Built on first use and kept until exit, so pointers into its vectors stay valid for both
// benchmarks.
const Grid& TheGrid() {
  static const Grid grid;
  return grid;
}

// Sphere i sweeps from above the mesh to below it, or back, by the frame's parity.
void Ends(int i, int frame, float* x, float* y, float* z) {
  *x = static_cast<float>(i % 16) * 1.4f - 10.5f;
  *z = static_cast<float>(i / 16) * 4.5f - 16.0f;
  *y = (frame & 1) ? -1.0f : 1.2f;
}

class Owner : public NS_ZARN::FieldInsBase {
 public:
  explicit Owner(tl_int32 handle) : FieldInsBase(handle) {}
  TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
  tl_int32 GetKind() const override { return kind; }
  tl_int32 kind = kKindObject;
};

// Resolves a single handle, that of the owner all attacks are created with, and answers null for
// others.
class Links : public NS_ZARN::DmgFieldLinks {
 public:
  NS_ZARN::FieldInsBase* FindByHandle(tl_uint32 handle) override {
    return handle == static_cast<tl_uint32>(owner.GetHandle()) ? &owner : nullptr;
  }
  Owner owner{0x20000001};
};

// The mesh's body: a map collision part.
class MeshIns : public NS_ZARN::ZarnPhysIns {
 public:
  explicit MeshIns(NS_ZARN::FieldInsBase* part) : ZarnPhysIns(kOwnerMapHit, part) {}
  void CollectWorldChanges(NS_ZARN::PhysWorldChangeSet&) override {}
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32) override {}
  // Points back at its own object, and the rigid body's user data points at this record. The
  // object must therefore stay where it is while the body refers to it.
  NS_ZARN::ZarnPhysUserData record{this, 0, 1 << NS_ZARN::ZarnPhysUserData::kKindShift};
};

void BM_DmgManUpdate(benchmark::State& state) {
  using namespace NS_ZARN;
  ZarnHavokManImp* physics = ZarnHavokManImp::Create(nullptr);
  physics->Init();
  Links links;
  // Set before the damage manager exists and cleared only after it is destroyed, so the manager
  // has its links for its whole life.
  SetDmgFieldLinks(&links);
  const Grid& grid = TheGrid();
  hkpStorageExtendedMeshShape* mesh = new hkpStorageExtendedMeshShape();
  hkpTrianglesSubpart part;
  part.m_vertexBase = grid.vertices.data();
  part.m_numVertices = static_cast<int>(grid.vertices.size() / 4);
  part.m_indexBase = grid.indices.data();
  part.m_numTriangles = grid.NumTriangles();
  mesh->addTrianglesSubpart(part);
  hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
  hkpRigidBodyCinfo cinfo;
  cinfo.m_shape = tree;
  cinfo.m_motionType = hkpMotion::MOTION_FIXED;
  cinfo.m_collisionFilterInfo = 17;
  hkpRigidBody* body = new hkpRigidBody(cinfo);
  Owner mapPart(0x00100001);
  mapPart.kind = FieldInsBase::kKindHit;
  MeshIns meshIns(&mapPart);
  body->setUserData(reinterpret_cast<hkUlong>(&meshIns.record));
  hkpRigidBody* batch[1] = {body};
  physics->GetWorld()->GetWorld()->addEntityBatch(batch, 1);

  DmgManImpl* man = DmgManImpl::Create();
  AttackInfo info;
  info.Init();
  info.flags0 = kAtkFixedPosition;
  info.startValue = 10000.0f;
  info.volumeRadius = kRadius;
  tl_uint32 handles[kAttacks];
  for (int i = 0; i < kAttacks; ++i) handles[i] = man->CreateAttack(info, kRadius, &links.owner, kNoAttack);
  int frame = 0;
  // Moves each sphere to the other end of its path, since the frame's parity flips with each call:
  // y is 1.2, then -1.0, then 1.2 again. With radius 0.5 both ends are clear of the mesh, so each
  // update has a full crossing to sweep.
  auto place = [&]() {
    for (int i = 0; i < kAttacks; ++i) {
      float x, y, z;
      Ends(i, frame, &x, &y, &z);
      Mtx34 m{};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
      m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
      man->SetAttackMatrix(handles[i], m);
    }
    ++frame;
  };
  // The first placement and update run outside the clock. They also give each sphere a previous
  // position, so the first timed frame already sweeps across the mesh.
  place();
  man->Update(1.0f / 30.0f);  // the phantoms join the world
  for (auto _ : state) {
    place();
    man->Update(1.0f / 30.0f);
  }
  // The attacks go first, while the world still stands. The body then leaves the world and loses
  // its user data, and the references held since each new are dropped from the body down to the
  // mesh.
  DmgManImpl::Destroy();
  physics->GetWorld()->GetWorld()->removeEntityBatch(batch, 1);
  body->setUserData(0);
  body->removeReference();
  tree->removeReference();
  mesh->removeReference();
  SetDmgFieldLinks(nullptr);
  ZarnHavokManImp::Destroy();
}
BENCHMARK(BM_DmgManUpdate);

// Counts every hit of a sweep.
struct AllHits : btCollisionWorld::ConvexResultCallback {
  // Returning the unchanged fraction, which starts at 1, keeps the sweep at full length. Returning
  // the hit's own fraction would shorten it and drop the farther triangles from the count.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
    ++hits;
    return m_closestHitFraction;
  }
  int hits = 0;
};

void BM_BulletSphereSweeps(benchmark::State& state) {
  const Grid& grid = TheGrid();
  btTriangleIndexVertexArray arrays;
  btIndexedMesh m;
  m.m_numTriangles = grid.NumTriangles();
  m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(grid.indices.data());
  // Three 2-byte indices make 6 bytes per triangle, and four floats make the 16 bytes per vertex
  // below.
  m.m_triangleIndexStride = 6;
  m.m_numVertices = static_cast<int>(grid.vertices.size() / 4);
  m.m_vertexBase = reinterpret_cast<const unsigned char*>(grid.vertices.data());
  m.m_vertexStride = 16;
  m.m_indexType = PHY_SHORT;
  // The index type is passed again because addIndexedMesh overwrites the mesh's field with this
  // argument, which defaults to 32-bit integers.
  arrays.addIndexedMesh(m, PHY_SHORT);
  btBvhTriangleMeshShape shape(&arrays, true);
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btCollisionObject object;
  object.setCollisionShape(&shape);
  world.addCollisionObject(&object);
  btSphereShape sphere(kRadius);
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAttacks; ++i) {
      float x, y0, y1, z;
      Ends(i, frame, &x, &y0, &z);
      // The end of this sweep is the start of the next one, so the spheres swing to and fro as
      // they do under the damage manager. x and z do not depend on the frame, so writing them
      // twice changes nothing.
      Ends(i, frame + 1, &x, &y1, &z);
      btTransform from(btQuaternion::getIdentity(), btVector3(x, y0, z));
      btTransform to(btQuaternion::getIdentity(), btVector3(x, y1, z));
      AllHits hits;
      world.convexSweepTest(&sphere, from, to, hits);
      benchmark::DoNotOptimize(hits.hits);
    }
    ++frame;
  }
  // Taken out by hand because object is destroyed before world, whose destructor still walks the
  // objects it holds.
  world.removeCollisionObject(&object);
}
BENCHMARK(BM_BulletSphereSweeps);

}  // namespace
