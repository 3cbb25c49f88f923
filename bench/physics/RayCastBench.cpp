// RayCastClosest against a 20,000-triangle mesh, beside Bullet's closest-hit ray test
// on the same mesh in a bare Bullet world.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <vector>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace {

// A 100 x 100 grid of quads (20,000 triangles) over [-50, 50] with a gentle wave.
struct Grid {
  static constexpr int kSide = 100;
  Grid() {
    for (int z = 0; z <= kSide; ++z)
      for (int x = 0; x <= kSide; ++x) {
        // Shifts grid index 0..100 to coordinate -50..50, one unit per quad.
        const float fx = static_cast<float>(x - kSide / 2), fz = static_cast<float>(z - kSide / 2);
        const float y = static_cast<float>(((x * 7 + z * 13) % 5)) * 0.1f;
        // The fourth float pads each vertex to 16 bytes, which the count (size / 4) and Bullet's
        // vertex stride both rely on.
        vertices.insert(vertices.end(), {fx, y, fz, 0});
      }
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x) {
        // Rows hold kSide + 1 = 101 vertices, so the largest index is 100 * 101 + 100 = 10200,
        // which fits 16 bits. A much larger kSide would wrap here.
        const auto v = [](int xx, int zz) { return static_cast<hkUint16>(zz * (kSide + 1) + xx); };
        // Both triangles share the diagonal from (x, z) to (x + 1, z + 1) and are wound so that
        // their normals point up, towards the rays.
        indices.insert(indices.end(), {v(x, z), v(x + 1, z + 1), v(x + 1, z), v(x, z), v(x, z + 1), v(x + 1, z + 1)});
      }
  }
  int NumTriangles() const { return static_cast<int>(indices.size() / 3); }
  std::vector<float> vertices;
  std::vector<hkUint16> indices;
};

const Grid& TheGrid() {
  // Built on first use and kept to the end of the run, so the pointers both benchmarks take into
  // its vectors stay valid.
  static const Grid grid;
  return grid;
}

// The rays: straight down onto points spread over the grid.
hkVector4 RayStart(int i) {
  // x runs from -47.7 to 48.3 and z from -43.4 to 44.6, inside the grid. The fractions 0.3 and 0.6
  // keep each ray off quad edges and diagonals; i = 1 gives (-10.7, 5, 9.6).
  return hkVector4(static_cast<float>((i * 37) % 97 - 48) + 0.3f, 5, static_cast<float>((i * 53) % 89 - 44) + 0.6f, 0);
}

void BM_RayCastClosest(benchmark::State& state) {
  NS_ZARN::ZarnHavokManImp* manager = NS_ZARN::ZarnHavokManImp::Create(nullptr);
  manager->Init();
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
  cinfo.m_collisionFilterInfo = 1;
  hkpRigidBody* body = new hkpRigidBody(cinfo);
  hkpRigidBody* batch[1] = {body};
  manager->GetWorld()->GetWorld()->addEntityBatch(batch, 1);
  int i = 0;
  for (auto _ : state) {
    hkVector4 point;
    // The second vector is the ray's displacement, not its end: from y = 5 it reaches -5, through
    // heights of 0 to 0.4.
    benchmark::DoNotOptimize(manager->GetWorld()->RayCastClosest(RayStart(i++), hkVector4(0, -10, 0, 0), 1, &point));
    benchmark::DoNotOptimize(point);
  }
  manager->GetWorld()->GetWorld()->removeEntityBatch(batch, 1);
  body->removeReference();
  tree->removeReference();
  mesh->removeReference();
  NS_ZARN::ZarnHavokManImp::Destroy();
}
BENCHMARK(BM_RayCastClosest);

void BM_BulletClosestRayTest(benchmark::State& state) {
  const Grid& grid = TheGrid();
  btTriangleIndexVertexArray arrays;
  btIndexedMesh m;
  m.m_numTriangles = grid.NumTriangles();
  m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(grid.indices.data());
  // Three 16-bit indices per triangle.
  m.m_triangleIndexStride = 6;
  m.m_numVertices = static_cast<int>(grid.vertices.size() / 4);
  m.m_vertexBase = reinterpret_cast<const unsigned char*>(grid.vertices.data());
  m.m_vertexStride = 16;
  m.m_indexType = PHY_SHORT;
  arrays.addIndexedMesh(m, PHY_SHORT);
  btBvhTriangleMeshShape shape(&arrays, true);
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  btCollisionObject object;
  object.setCollisionShape(&shape);
  world.addCollisionObject(&object);
  int i = 0;
  for (auto _ : state) {
    const hkVector4 s = RayStart(i++);
    // Bullet takes an end point, hence s.y - 10. The callback keeps the closest hit so far, so
    // each ray needs a new one.
    btCollisionWorld::ClosestRayResultCallback hit(btVector3(s.x, s.y, s.z), btVector3(s.x, s.y - 10, s.z));
    world.rayTest(hit.m_rayFromWorld, hit.m_rayToWorld, hit);
    benchmark::DoNotOptimize(hit.m_hitPointWorld);
  }
  // object is destroyed before world, being declared later, so it must leave the world first.
  world.removeCollisionObject(&object);
}
BENCHMARK(BM_BulletClosestRayTest);

}  // namespace
