// One character frame of 100 characters on a flat mesh (10 of them moving, the rest
// idle), beside the ground probes of the same characters alone (one SphereCastClosest
// each). The frame should cost at most five times the probes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/HavokChara.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace {

// Runs 100 characters through a frame of a thirtieth of a second, and separately casts one
// downward sphere for each of them. Scene sets up the physics manager, a fixed ground body and the
// characters on a grid, and steps the world once before timing starts. The frame benchmark calls
// BeginStep, Update and SyncAfterStep in that order for one character after another and doesn't
// step the world again. Each benchmark has a Scene of its own, whose destructor takes down the
// manager that the next one creates anew.
constexpr int kCharacters = 100;
constexpr int kMoving = 10;
constexpr float kDt = 0.033333335f;

// A flat square of two triangles over [-60, 60] at height 0.
struct Ground {
  float vertices[16] = {-60, 0, -60, 0, 60, 0, -60, 0, 60, 0, 60, 0, -60, 0, 60, 0};
  // The order makes both triangles face up: for the first, (v2 - v0) x (v1 - v0) points along +y.
  hkUint16 indices[6] = {0, 2, 1, 0, 3, 2};
};

// A grid of ten by ten, 4 apart, from -20 to 16 on x and z, well inside the ground. Spot(23) is x
// = 3 * 4 - 20 = -8, z = 2 * 4 - 20 = -12.
hkVector4 Spot(int i) { return hkVector4(static_cast<float>(i % 10) * 4 - 20, 0, static_cast<float>(i / 10) * 4 - 20, 1); }

struct Scene {
  Scene() {
    manager = NS_ZARN::ZarnHavokManImp::Create(nullptr);
    manager->Init();
    hkpTrianglesSubpart part;
    part.m_vertexBase = ground.vertices;
    part.m_numVertices = 4;
    part.m_indexBase = ground.indices;
    part.m_numTriangles = 2;
    mesh = new hkpStorageExtendedMeshShape();
    mesh->addTrianglesSubpart(part);
    tree = new hkpBvTreeShape(mesh);
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = tree;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    body = new hkpRigidBody(cinfo);
    manager->GetWorld()->GetWorld()->addEntityBatch(&body, 1);
    for (int i = 0; i < kCharacters; ++i) {
      NS_ZARN::HavokCharaInitParam p;
      p.position = Spot(i);
      p.characterMass = 60;
      p.height = 1.5f;
      p.radius = 0.4f;
      p.dynamicFriction = 1;
      p.filterInfo = 1;
      p.groundFilterInfo = 40;
      p.flags = 0x0C;
      charas.push_back(std::make_unique<NS_ZARN::HavokChara>(p, nullptr));
      charas.back()->AddToWorld();
    }
    manager->Step(kDt);
    manager->PostStep();
  }
  ~Scene() {
    // Order matters: the characters go while the world still exists, the body leaves the world
    // before its reference is dropped, and the manager goes after them.
    charas.clear();
    manager->GetWorld()->GetWorld()->removeEntityBatch(&body, 1);
    body->removeReference();
    tree->removeReference();
    mesh->removeReference();
    NS_ZARN::ZarnHavokManImp::Destroy();
    NS_ZARN::DelayDeleteManImp::DestroyForTesting();
  }
  NS_ZARN::ZarnHavokManImp* manager;
  Ground ground;
  hkpStorageExtendedMeshShape* mesh;
  hkpBvTreeShape* tree;
  hkpRigidBody* body;
  std::vector<std::unique_ptr<NS_ZARN::HavokChara>> charas;
};

void BM_CharacterFrame(benchmark::State& state) {
  Scene scene;
  int frame = 0;
  for (auto _ : state) {
    // +1 for frames 0 to 29 and -1 for 30 to 59, so the sideways push reverses once a second of
    // simulated time; the z part stays at 0.5.
    const float turn = (frame++ % 60) < 30 ? 1.0f : -1.0f;
    for (int i = 0; i < kCharacters; ++i) {
      NS_ZARN::HavokChara& c = *scene.charas[i];
      if (i < kMoving) c.extraVelocity.set(turn, 0, 0.5f, 0);
      c.BeginStep(hkQsTransform(), kDt, false);
      c.Update(kDt);
      c.SyncAfterStep();
    }
  }
}
BENCHMARK(BM_CharacterFrame);

void BM_GroundProbesAlone(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      const hkVector4 p = scene.charas[i]->GetPosition();
      hkVector4 centre;
      // The sphere starts with its underside at 0.33 - 0.32 = 0.01 above the character's position,
      // clear of flat ground, and sweeps 1.75 down. The filter value 40 is the characters' own
      // groundFilterInfo.
      benchmark::DoNotOptimize(scene.manager->GetWorld()->SphereCastClosest(
          hkVector4(p.x, p.y + 0.33f, p.z, 1), hkVector4(0, -1.75f, 0, 0), 0.32f, 40, nullptr, nullptr, nullptr, nullptr,
          nullptr, &centre));
    }
  }
}
BENCHMARK(BM_GroundProbesAlone);

}  // namespace
