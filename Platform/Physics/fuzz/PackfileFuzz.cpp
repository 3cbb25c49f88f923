// Fuzz harness: a packfile from outside, sized and loaded in place twice. The animation
// load's skeleton poses are built and every bound animation is sampled (chunked ones
// through a chunk cache) and stepped; the
// whole load's physics systems are cloned and, when small, stepped once in a world; the
// ragdoll, mappers and scene are walked; then everything is unloaded.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Platform/Physics/hkpPhysicsSystem.h"

namespace {
class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// The game's parameter mesh class stands in as a plain extended mesh.
hkpTriangleMeshBase* CreateMesh(int bits) { return new hkpStorageExtendedMeshShape(bits); }
bool AddSubpart(hkpTriangleMeshBase* mesh, const hkpTrianglesSubpart& part, const hkpMeshParameterRecord*,
                hkReferencedObject**) {
  return static_cast<hkpStorageExtendedMeshShape*>(mesh)->addTrianglesSubpart(part);
}

void WalkRoot(const hkRootLevelContainer* root) {
  for (int i = 0; i < root->m_numNamedVariants; ++i) (void)root->m_namedVariants[i].m_className;
  if (auto* data = static_cast<hkpPhysicsData*>(root->findObjectByType("hkpPhysicsData"))) {
    for (hkpPhysicsSystem* system : data->getPhysicsSystems()) {
      hkpPhysicsSystem* clone = system->clone();
      if (!clone) continue;
      if (clone->getRigidBodies().getSize() <= 32) {
        hkpWorldCinfo info;
        hkpWorld* world = new hkpWorld(info);
        world->addEntityBatch(clone->getRigidBodiesRw().begin(), clone->getRigidBodies().getSize());
        world->addPhantomBatch(clone->getPhantomsRw().begin(), clone->getPhantoms().getSize());
        for (hkpConstraintInstance* c : clone->getConstraints()) world->addConstraint(c);
        for (hkpAction* a : clone->getActions()) world->addAction(a);
        world->stepDeltaTime(1.0f / 30);
        world->removeReference();
      }
      clone->removeReference();
    }
  }
  if (const auto* r = static_cast<const hkaRagdollInstance*>(root->findObjectByType("hkaRagdollInstance"))) {
    for (int b = 0; b < r->getNumBones(); ++b) {
      const int body = r->getRigidBodyIndexOfBone(b);
      if (body >= 0 && r->m_rigidBodies && !r->m_rigidBodies[body]) std::abort();
    }
  }
  for (const void* m = root->findObjectByType("hkaSkeletonMapper"); m; m = root->findObjectByType("hkaSkeletonMapper", m)) {
    const hkaSkeletonMapperData& d = static_cast<const hkaSkeletonMapper*>(m)->m_mapping;
    for (int c = 0; c < d.m_numChainMappings; ++c) {
      for (int j = d.m_chainMappings[c].m_endBoneA; j >= 0 && j != d.m_chainMappings[c].m_startBoneA;)
        j = d.m_skeletonA->m_parentIndices[j];
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  const int need = hkPackfileReader::getRequiredBufferSize(data, static_cast<int>(size));
  if (need <= 0) return 0;
  if (need > (64 << 20)) std::abort();  // the size is bounded by the file's counts
  static MallocAllocator allocator;
  hkMemoryRouter* router = hkMemoryInitUtil::initFreeList(&allocator, hkMemorySystem::FrameInfo(0));
  hkpRegisterPhysicsClasses();
  hkPackfileReader::registerMeshClass({"CustomParamStorageExtendedMeshShape", &CreateMesh, &AddSubpart});
  void* buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
  hkaAnimationContainer* c = hkPackfileReader::loadInPlace(data, static_cast<int>(size), buffer, need);
  if (!c) std::abort();  // sized once, it must load
  for (int s = 0; s < c->m_numSkeletons && s < 4; ++s) {
    hkaPose* pose = new hkaPose(&c->m_skeletons[s]);
    hkaAnimatedSkeleton* animated = new hkaAnimatedSkeleton(&c->m_skeletons[s]);
    // Chunked animations sample through a small cache, as the game's do.
    hkaDefaultChunkCache cache(2);
    for (int b = 0; b < c->m_numBindings && b < 4; ++b) {
      hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&c->m_bindings[b]);
      animated->addAnimationControl(control);
      control->removeReference();
    }
    for (int step = 0; step < 3; ++step) {
      hkQsTransform delta;
      animated->getDeltaReferenceFrame(0.4f, delta);
      animated->stepDeltaTime(0.4f);
      animated->sampleAndCombineAnimations(pose->accessUnsyncedPoseLocalSpace(), pose->accessFloatSlotValues(),
                                           step == 2 ? nullptr : &cache);
      (void)pose->getSyncedPoseModelSpace();
    }
    animated->removeReference();
    pose->removeReference();
  }
  const long before = hkMemorySystem::getInstancePtr()->getBlocksInUse();
  if (hkRootLevelContainer* root = hkPackfileReader::loadRootInPlace(data, static_cast<int>(size), buffer, need)) {
    WalkRoot(root);
    hkPackfileReader::unload(buffer);
  }
  // Everything the load made is gone again.
  if (hkMemorySystem::getInstancePtr()->getBlocksInUse() != before) std::abort();
  (void)router;
  hkPackfileReader::unregisterMeshClasses();
  hkMemoryInitUtil::quit();
  std::free(buffer);
  return 0;
}
