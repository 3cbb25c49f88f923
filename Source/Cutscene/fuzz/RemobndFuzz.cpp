// Fuzz harness: input from outside parsed as a cutscene bundle through the bundle
// manager; every cut, camera track (sampled through a playing camera), skeleton and
// binding of the scene is read. Each member is also given to the bundle alone, as the
// only member of a cut, so that damaged tracks and packfiles are reached directly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/TaeDat.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Cutscene/RemobndResCap.h"

using namespace NS_ZARN;

namespace {

class KitMemory : public hkMemoryAllocator {
 public:
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// A BND3 image with names: the bytes as member "\cut0000\m.<extension>".
std::vector<std::uint8_t> Wrap(const std::uint8_t* data, std::size_t size, const char* extension) {
  std::vector<std::uint8_t> b(32 + 16, 0);
  std::memcpy(b.data(), "BND307D7R6\0\0", 12);
  b[12] = 0x20;  // names
  b[16] = 1;
  const std::string name = std::string("\\cut0000\\m.") + extension;
  const std::uint32_t nameAt = static_cast<std::uint32_t>(b.size());
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  while (b.size() % 16) b.push_back(0);
  const std::uint32_t dataAt = static_cast<std::uint32_t>(b.size());
  const std::uint32_t words[] = {0x40, static_cast<std::uint32_t>(size), dataAt, nameAt};
  std::memcpy(b.data() + 32, words, sizeof(words));
  b.insert(b.end(), data, data + size);
  return b;
}

void Read(const RemobndResCap* c) {
  const RemoScnDat* s = c->GetScnDat();
  if (!s) std::abort();
  volatile float sink = 0;
  if (const TimeActDat* tae = s->GetTimeAct()) sink = sink + static_cast<float>(tae->GetAnimationCount());
  for (tl_int32 i = 0; i <= s->GetCutCount(); ++i) {
    const RemoCutDat* cut = s->GetCut(i);
    if (!cut) continue;
    sink = sink + static_cast<float>(cut->GetCutNo()) + (cut->GetTimeActAnimation() ? 1.0f : 0.0f);
    if (const SibcamDat* track = cut->GetCamera()) {
      SibcamIns camera(track);
      for (float t : {0.0f, 0.5f, 2.0f, 100.0f}) {
        camera.Update(t);
        sink = sink + camera.GetCameraMatrix().m[3][1] + camera.GetFov();
      }
    }
    for (tl_int32 h = 0; h < cut->GetHkxCount(); ++h) {
      const RemohkxDat* hkx = cut->GetHkx(h);
      if (const hkaSkeleton* skeleton = hkx->GetSkeleton())
        for (int b = 0; b < skeleton->m_numBones; ++b) sink = sink + (skeleton->m_bones[b].m_lockTranslation ? 1.0f : 0.0f);
      if (const hkaAnimationBinding* binding = hkx->GetBinding())
        sink = sink + static_cast<float>(binding->m_numTrackToBone);
    }
  }
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  static KitMemory memory;
  hkBaseSystem::init(hkMemoryInitUtil::initFreeList(&memory, hkMemorySystem::FrameInfo(0)), nullptr, nullptr);
  if (!RemobndMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  RemobndMan* man = RemobndMan::GetInstance();
  RemobndResCap* c = man->LoadRemobnd(u"fuzz", data, static_cast<tl_uint32>(size));
  if (!c) std::abort();
  Read(c);
  man->ReleaseRemobnd(c);
  for (const char* extension : {"sibcam", "hkx"}) {
    const std::vector<std::uint8_t> wrapped = Wrap(data, size, extension);
    c = man->LoadRemobnd(u"member", wrapped.data(), static_cast<tl_uint32>(wrapped.size()));
    Read(c);
    man->ReleaseRemobnd(c);
  }
  return 0;
}
