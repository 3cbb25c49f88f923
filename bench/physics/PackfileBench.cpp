// A 2000-body packfile from the packfile writer loaded and its system cloned (what a map
// object's first physics instance costs), beside making the same bodies, shape and
// constraints directly in the kit's layer. Target: at most 2 times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace {

// Produces two copies of a 2000-body system per iteration, once by loading file bytes and cloning
// the loaded system, once by constructing bodies and constraints one at a time. Both sides start
// from the same BoxSystemFile description, so the counts match. Releasing what was made is inside
// the timed loop on both sides.
constexpr int kBodies = 2000;

const std::string& TheFile() {
  // Built on the first call and kept. The caller fetches it before its loop, so writing the file
  // isn't timed.
  static const std::string bytes = gwtools::WriteHkx(gwtools::BoxSystemFile(kBodies));
  return bytes;
}

void BM_LoadPackfileAndClone(benchmark::State& state) {
  NS_ZARN::ZarnHavokManImp* manager = NS_ZARN::ZarnHavokManImp::Create(nullptr);
  manager->Init();
  const std::string& bytes = TheFile();
  for (auto _ : state) {
    const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
    // The loaded objects live in this buffer, so it has to stay allocated until unload has run.
    void* buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
    hkRootLevelContainer* root =
        hkPackfileReader::loadRootInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need);
    auto* data = static_cast<hkpPhysicsData*>(root->findObjectByType("hkpPhysicsData"));
    hkpPhysicsSystem* clone = data->getPhysicsSystems()[0]->clone();
    benchmark::DoNotOptimize(clone);
    // The clone is released first, then the loaded objects are unloaded, and the memory under them
    // is freed last.
    clone->removeReference();
    hkPackfileReader::unload(buffer);
    std::free(buffer);
  }
  NS_ZARN::ZarnHavokManImp::Destroy();
}
BENCHMARK(BM_LoadPackfileAndClone)->Unit(benchmark::kMillisecond);

// The same bodies made directly, twice (the file's system and its clone).
void BM_CreateBodiesDirectly(benchmark::State& state) {
  NS_ZARN::ZarnHavokManImp* manager = NS_ZARN::ZarnHavokManImp::Create(nullptr);
  manager->Init();
  // Copied by value, because the temporary file description is gone at the end of this statement.
  const gwtools::HkxSystem system = gwtools::BoxSystemFile(kBodies).objects[0].physics.systems[0];
  for (auto _ : state) {
    for (int copy = 0; copy < 2; ++copy) {
      hkpPhysicsSystem* out = new hkpPhysicsSystem();
      // One shape serves all bodies of a copy; the creator's reference to it is dropped after they
      // are built.
      hkpBoxShape* shape = new hkpBoxShape(hkVector4(0.25f, 0.25f, 0.25f), 0.05f);
      for (const gwtools::HkxBody& b : system.bodies) {
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position.set(b.position[0], b.position[1], b.position[2]);
        info.m_qualityType = static_cast<hkInt8>(b.quality);
        hkpRigidBody* body = new hkpRigidBody(info);
        body->setName(b.name.c_str());
        out->addRigidBody(body);
        // The system holds its own reference from addRigidBody, so the body lives on and the
        // constraints below can still use it.
        body->removeReference();
      }
      for (const gwtools::HkxConstraint& c : system.constraints) {
        auto* data = new hkpBallAndSocketConstraintData();
        // The first three values are the pivot on body a, the next three the pivot on body b.
        data->m_pivotA.set(c.data[0], c.data[1], c.data[2]);
        data->m_pivotB.set(c.data[3], c.data[4], c.data[5]);
        // Constraints name their bodies by index, so the bodies must all have been added already,
        // and in the description's order.
        auto* joint = new hkpConstraintInstance(out->getRigidBodies()[static_cast<int>(c.a)],
                                                out->getRigidBodies()[static_cast<int>(c.b)], data);
        data->removeReference();
        out->addConstraint(joint);
        joint->removeReference();
      }
      shape->removeReference();
      benchmark::DoNotOptimize(out);
      // Drops the last reference held here, so the cost of tearing the system down is counted too.
      out->removeReference();
    }
  }
  NS_ZARN::ZarnHavokManImp::Destroy();
}
BENCHMARK(BM_CreateBodiesDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
