// Fuzz harness: a packfile from outside, sized, loaded in place and its objects walked:
// skeleton poses are built and every bound animation is sampled and stepped.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/Physics/hkPackfileReader.h"

namespace {
class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  const int need = hkPackfileReader::getRequiredBufferSize(data, static_cast<int>(size));
  if (need <= 0) return 0;
  if (need > (64 << 20)) std::abort();  // the size is bounded by the file's counts
  void* buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
  hkaAnimationContainer* c = hkPackfileReader::loadInPlace(data, static_cast<int>(size), buffer, need);
  if (!c) std::abort();  // sized once, it must load
  static MallocAllocator allocator;
  hkMemoryRouter* router = hkMemoryInitUtil::initFreeList(&allocator, hkMemorySystem::FrameInfo(0));
  for (int s = 0; s < c->m_numSkeletons && s < 4; ++s) {
    hkaPose* pose = new hkaPose(&c->m_skeletons[s]);
    hkaAnimatedSkeleton* animated = new hkaAnimatedSkeleton(&c->m_skeletons[s]);
    for (int b = 0; b < c->m_numBindings && b < 4; ++b) {
      hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&c->m_bindings[b]);
      animated->addAnimationControl(control);
      control->removeReference();
    }
    for (int step = 0; step < 3; ++step) {
      hkQsTransform delta;
      animated->getDeltaReferenceFrame(0.4f, delta);
      animated->stepDeltaTime(0.4f);
      animated->sampleAndCombineAnimations(pose->accessUnsyncedPoseLocalSpace(), pose->accessFloatSlotValues(), nullptr);
      (void)pose->getSyncedPoseModelSpace();
    }
    animated->removeReference();
    pose->removeReference();
  }
  (void)router;
  hkMemoryInitUtil::quit();
  std::free(buffer);
  return 0;
}
