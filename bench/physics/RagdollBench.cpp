// Twenty powered ragdolls of fifteen bodies (mode 1: every body simulated and driven
// toward the animation pose by the keyframe-hierarchy controller, the simulated pose
// blended and mapped back each frame) with the world's step, beside stepping the same
// bodies and joints undriven (they fall onto the floor both stand on). Target: at most
// 3 times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Havok/ZarnRagdoll.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace {

// Measures a frame of twenty chain ragdolls, driven or left to fall. TheFile writes one ragdoll to
// packfile bytes in memory, and each benchmark's Scene loads them and picks out the template, the
// mappers and the animation skeleton. The powered benchmark makes instances from the template and
// calls UpdateFull on each before Scene::Frame steps the world; the undriven one puts clones of
// the file's physics system straight into the world and times Frame alone. Both place copy i at x
// = 2 * i, and both must take their objects out before the Scene ends.
constexpr int kRagdolls = 20;
constexpr int kBodies = 15;

// A chain ragdoll: an animation chain of kBodies + 1 bones, a ragdoll chain of kBodies
// capsules joined by ragdoll constraints, and the two mappers between them.
const std::string& TheFile() {
  // The lambda runs once, on the first call; later Scenes load the same bytes.
  static const std::string bytes = [] {
    gwtools::HkxFile file;
    // Order fixes the indices used below: skeleton 0 is the animation chain with 16 bones,
    // skeleton 1 the ragdoll chain with 15.
    file.skeletons.push_back(gwtools::ChainSkeleton(kBodies + 1));
    gwtools::HkxSkeleton ragdoll = gwtools::ChainSkeleton(kBodies);
    ragdoll.name = "Ragdoll";
    file.skeletons.push_back(ragdoll);
    gwtools::HkxSystem system;
    gwtools::HkxShape capsule;
    capsule.kind = 3;
    capsule.values = {0, 0, 0, 0, 0.08f, 0, 0.03f};
    system.shapes.push_back(capsule);
    for (int i = 0; i < kBodies; ++i) {
      gwtools::HkxBody b;
      b.name = "B";
      b.name += std::to_string(i);
      // Bodies are stacked 0.1 apart along y, the same 0.1 that appears in the constraint data.
      b.position[1] = 0.1f * static_cast<float>(i);
      b.quality = 1;
      system.bodies.push_back(b);
      // Body 0 has no predecessor to be joined to, so 15 bodies get 14 constraints, and 20 copies
      // 280.
      if (i == 0) continue;
      gwtools::HkxConstraint c;
      c.kind = 7;
      c.a = static_cast<std::uint32_t>(i - 1);
      c.b = static_cast<std::uint32_t>(i);
      c.data = {0, 0.1f, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0.6f, -0.3f, 0.3f};
      system.constraints.push_back(c);
    }
    gwtools::HkxPhysicsData data;
    data.systems.push_back(system);
    file.objects.push_back(gwtools::PhysicsObject(data));
    gwtools::HkxObject r;
    r.tag = 2;
    r.ragdoll.skeleton = 1;
    // Ragdoll bone i belongs to body i.
    for (int i = 0; i < kBodies; ++i) r.ragdoll.boneToBody.push_back(i);
    file.objects.push_back(r);
    gwtools::HkxObject toRagdoll, toAnim;
    toRagdoll.tag = toAnim.tag = 3;
    toRagdoll.mapper.skeletonA = 0, toRagdoll.mapper.skeletonB = 1;
    toAnim.mapper.skeletonA = 1, toAnim.mapper.skeletonB = 0;
    for (std::int16_t i = 0; i < kBodies; ++i) {
      // Ragdoll bone i pairs with animation bone i + 1, from 0 with 1 up to 14 with 15; animation
      // bone 0 has no partner. The two mappers hold the same pairs with the sides swapped.
      toRagdoll.mapper.simple.push_back({static_cast<std::int16_t>(i + 1), i, {}});
      toAnim.mapper.simple.push_back({i, static_cast<std::int16_t>(i + 1), {}});
    }
    file.objects.push_back(toRagdoll);
    file.objects.push_back(toAnim);
    return gwtools::WriteHkx(file);
  }();
  return bytes;
}

// The manager, parameters (RagdollParam row 0: simulated when powered) and the file.
struct Scene {
  Scene() {
    manager = NS_ZARN::ZarnHavokManImp::Create(nullptr);
    manager->Init();
    NS_ZARN::CreateParamManagers();
    NS_ZARN::MsgMan::Create();
    paramgen::RowBuilder row;
    for (float g : {0.17f, 0.0f, 1.0f, 0.6f, 0.05f, 1.4f, 1.8f, 0.1f}) row.F32(g);
    // Eight floats take 32 bytes and the two single bytes make 34; the row is then set to 36.
    row.U8(1).U8(0).Size(36);
    paramgen::ParamTable t;
    t.typeName = "RAGDOLL_PARAM_ST";
    t.rows.push_back({0, "r0", row.Get()});
    const paramgen::Bytes table = paramgen::WriteParamTable(t);
    NS_ZARN::ParamMan::GetInstance()->LoadParam(u"RagdollParam", table.data(), static_cast<tl_uint32>(table.size()));
    const std::string& bytes = TheFile();
    const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
    // Stays allocated for the Scene's whole life, because root, templ, the mappers and anim come
    // from the file loaded into it.
    buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
    root = hkPackfileReader::loadRootInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need);
    templ = static_cast<const hkaRagdollInstance*>(root->findObjectByType("hkaRagdollInstance"));
    // Passing the last find back in continues the search after it. Both mappers have the same type
    // name, so they are told apart by their A side: if that is the ragdoll's own skeleton, the
    // mapper leads to the animation.
    for (const void* m = root->findObjectByType("hkaSkeletonMapper"); m; m = root->findObjectByType("hkaSkeletonMapper", m)) {
      const auto* mapper = static_cast<const hkaSkeletonMapper*>(m);
      (mapper->m_mapping.m_skeletonA == templ->m_skeleton ? toAnim : toRagdoll) = mapper;
    }
    // Gives the first skeleton, which is the animation chain because TheFile adds it first.
    anim = static_cast<const hkaAnimationContainer*>(root->findObjectByType("hkaAnimationContainer"))->m_skeletons;
    // A floor under both scenes (a map layer the ragdoll layer meets).
    hkpBoxShape* shape = new hkpBoxShape(hkVector4(60, 0.5f, 10));
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    // With a half height of 0.5 the top lies at y = 0, and x runs from -40 to 80, which covers the
    // copies at 0 to 38.
    info.m_position.set(20, -0.5f, 0);
    info.m_motionType = hkpMotion::MOTION_FIXED;
    info.m_collisionFilterInfo = 17;
    floor = new hkpRigidBody(info);
    shape->removeReference();
    manager->GetWorld()->GetWorld()->addEntityBatch(&floor, 1);
  }
  ~Scene() {
    // Taken out of the world first, while the manager that owns the world still exists.
    manager->GetWorld()->GetWorld()->removeEntityBatch(&floor, 1);
    floor->removeReference();
    // The loaded parameter table is removed from the hash table and deleted before the managers
    // go.
    auto& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::MsgMan::Shutdown();
    NS_ZARN::DestroyParamManagers();
    // Unload works on the objects in the buffer, so it has to come before free.
    hkPackfileReader::unload(buffer);
    std::free(buffer);
    NS_ZARN::ZarnHavokManImp::Destroy();
  }
  void Frame() {
    manager->Step(0.033333335f);
    manager->PostStep();
  }
  NS_ZARN::ZarnHavokManImp* manager;
  hkpRigidBody* floor = nullptr;
  void* buffer;
  hkRootLevelContainer* root;
  const hkaRagdollInstance* templ = nullptr;
  const hkaSkeletonMapper* toRagdoll = nullptr;
  const hkaSkeletonMapper* toAnim = nullptr;
  const hkaSkeleton* anim = nullptr;
};

// Identity rotation with the translation in the fourth column, of which only x is set.
Mtx34 At(float x) {
  Mtx34 m = {};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
  m.m[0][3] = x;
  return m;
}

void BM_PoweredRagdolls(benchmark::State& state) {
  Scene scene;
  std::vector<NS_ZARN::ZarnRagdollIns*> ragdolls;
  std::vector<hkaPose*> poses;
  int owner = 0;
  for (int i = 0; i < kRagdolls; ++i) {
    // The mapper to the animation comes before the one to the ragdoll. The position given here is
    // the one At(2.0f * i) repeats each frame, so the animation root stays where the instance was
    // made.
    NS_ZARN::ZarnRagdollIns* r = NS_ZARN::ZarnRagdollIns::Create(scene.templ, scene.toAnim, scene.toRagdoll, nullptr,
                                                                 &owner, TLGetDefaultHeap(), hkVector4(2.0f * i, 0, 0));
    r->SetBoneGroupMask(0);
    r->SetCollisionFilterInfo(9);
    r->SetWorld(scene.manager->GetWorld());
    r->AddToWorld(false);
    r->driveMode = r->ragdollState = 1;
    hkaPose* pose = new hkaPose(scene.anim);
    pose->setToReferencePose();
    ragdolls.push_back(r);
    poses.push_back(pose);
  }
  for (auto _ : state) {
    for (int i = 0; i < kRagdolls; ++i) {
      // The simulated pose is blended back into this pose each frame, so without the reset the
      // next frame would be driven toward the last result, not toward the reference pose.
      poses[i]->setToReferencePose();
      ragdolls[i]->UpdateFull(At(2.0f * i), 0.033333335f, poses[i], false);
    }
    scene.Frame();
  }
  // Shows whether the drive mode really simulates the bodies: 20 * 15 = 300 when all of them are
  // dynamic.
  int dynamic = 0;
  for (NS_ZARN::ZarnRagdollIns* r : ragdolls)
    for (hkpRigidBody* b : r->GetRagdoll()->getRigidBodies()) dynamic += b->getMotionType() == hkpMotion::MOTION_DYNAMIC;
  state.counters["dynamic"] = dynamic;
  state.counters["constraints"] = scene.manager->GetWorld()->GetWorld()->getNumConstraints();
  // Poses and ragdolls go before scene leaves scope, since its destructor frees the file they were
  // made from and destroys the manager.
  for (hkaPose* p : poses) p->removeReference();
  for (NS_ZARN::ZarnRagdollIns* r : ragdolls) r->Release();
}
BENCHMARK(BM_PoweredRagdolls)->Unit(benchmark::kMicrosecond);

// The same bodies and joints, dynamic, stepped without a drive.
void BM_UndrivenBodies(benchmark::State& state) {
  Scene scene;
  std::vector<hkpPhysicsSystem*> systems;
  hkpWorld* world = scene.manager->GetWorld()->GetWorld();
  // Taken from the file's physics data, so no ragdoll controller has a part in this benchmark.
  const hkpPhysicsSystem* templ =
      static_cast<hkpPhysicsData*>(scene.root->findObjectByType("hkpPhysicsData"))->getPhysicsSystems()[0];
  for (int i = 0; i < kRagdolls; ++i) {
    hkpPhysicsSystem* s = templ->clone();
    for (hkpRigidBody* b : s->getRigidBodiesRw()) {
      const hkVector4 p = b->getPosition();
      // The shift along x happens before the bodies enter the world, and y and z keep the file's
      // values. The filter value 9 is the one the powered ragdolls get.
      b->setPosition(hkVector4(p.x + 2.0f * i, p.y, p.z));
      b->getCollidableRw()->setCollisionFilterInfo(9);
    }
    world->addEntityBatch(s->getRigidBodiesRw().begin(), s->getRigidBodiesRw().getSize());
    // Constraints follow the bodies they join, which are in the world by now.
    for (hkpConstraintInstance* c : s->getConstraintsRw()) world->addConstraint(c);
    systems.push_back(s);
  }
  for (auto _ : state) scene.Frame();
  state.counters["constraints"] = world->getNumConstraints();
  for (hkpPhysicsSystem* s : systems) {
    // The reverse of the set-up: constraints leave first, then the bodies, and the clone is
    // released last.
    for (hkpConstraintInstance* c : s->getConstraintsRw()) world->removeConstraint(c);
    world->removeEntityBatch(s->getRigidBodiesRw().begin(), s->getRigidBodiesRw().getSize());
    s->removeReference();
  }
}
BENCHMARK(BM_UndrivenBodies)->Unit(benchmark::kMicrosecond);

}  // namespace
