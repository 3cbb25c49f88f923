// Fuzz harness: input from outside played as a cutscene. The bytes are played as a
// bundle, and as the scene's time-act file beside one two-second cut with a skeleton of
// three parts (so that events find their target parts), each for a
// bounded number of frames with skip, loop and pause requests taken from the input.
// What the readers refuse is ignored; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Cutscene/RemoScnIns.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sibcamwrite/SibcamWriter.h"

using namespace NS_ZARN;

namespace {

class KitMemory : public hkMemoryAllocator {
 public:
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

std::string g_camera;
std::string g_parts;

// A BND3 image with names holding the given members.
std::vector<std::uint8_t> Bundle(const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<std::uint8_t> b(32 + 16 * members.size(), 0);
  std::memcpy(b.data(), "BND307D7R6\0\0", 12);
  b[12] = 0x20;  // names
  b[16] = static_cast<std::uint8_t>(members.size());
  std::vector<std::uint32_t> nameAt;
  for (const auto& m : members) {
    nameAt.push_back(static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), m.first.begin(), m.first.end());
    b.push_back(0);
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    while (b.size() % 16) b.push_back(0);
    const std::uint32_t dataAt = static_cast<std::uint32_t>(b.size());
    const std::uint32_t words[] = {0x40, static_cast<std::uint32_t>(members[i].second.size()), dataAt, nameAt[i]};
    std::memcpy(b.data() + 32 + 16 * i, words, sizeof(words));
    b.insert(b.end(), members[i].second.begin(), members[i].second.end());
  }
  return b;
}

// A world in which every part finds a placed thing of the kind the request bits pick,
// and a model service whose models have three bones: fuzzed bone names go through the
// binding, the file names and the bone matching.
struct FuzzWorld : RemoWorldService {
  int thing = 0;
  tl_int32 kind = 0;
  bool GetBlock(tl_int32 slot, tl_int32* area, tl_uint32* mapId, Mtx44* world) const override {
    if (slot != 0) return false;
    *area = 1;
    *mapId = 0x0A020000u;
    *world = Mtx44();
    return true;
  }
  bool GetPlayer(tl_int32, tl_uint8*, tl_int32*) const override { return false; }
  bool IsReady() const override { return true; }
  bool FindLayoutPart(tl_int32, tl_int32, const char* name, RemoLayoutPart* out) const override {
    out->kind = kind;
    out->instance = const_cast<int*>(&thing);
    std::strncpy(out->modelName, name, sizeof(out->modelName));
    std::strncpy(out->mapName, name, sizeof(out->mapName));
    return true;
  }
  bool RequestBlock(tl_int32, tl_int32) override { return true; }
  void* RequestFile(const char*) override { return &thing; }
  bool IsFileLoaded(void*) const override { return true; }
};

struct FuzzModels : RemoModelService {
  int model = 0;
  void GetDrawFlagPreset(bool, tl_uint8 out[4]) const override { std::memset(out, 0, 4); }
  void* Create(const char*, const tl_uint8*, tl_uint32) override { return &model; }
  void Release(void*) override {}
  void SetVisible(void*, bool) override {}
  void Update(void*) override {}
  tl_uint32 GetDrawEntity(void*) const override { return 1; }
  tl_int32 GetBoneCount(void*) const override { return 3; }
  const char* GetBoneName(void*, tl_int32 bone) const override {
    static const char* const kNames[] = {"master", "a10", "Head"};
    return kNames[bone];
  }
};

struct NullDraw : RemoDrawService {
  void PostCommand(tl_uint32, const void*, tl_uint32) override {}
  void DebugMarker(const Mtx44&, tl_float32, const char*) override {}
};

void Play(const std::uint8_t* bytes, std::size_t size, std::uint8_t requests) {
  RemoScnDat data(bytes, static_cast<tl_uint32>(size), u"fuzz");
  FuzzWorld world;
  FuzzModels models;
  NullDraw draw;
  static const tl_int32 kKinds[] = {0, 1, 5, 9};
  world.kind = kKinds[(requests >> 5) & 3];
  RemoServices services;
  services.world = &world;
  services.model = &models;
  services.draw = &draw;
  RemoScnIns scene(&data, nullptr, services);
  scene.SetUp(0, 0);
  scene.PollReady(0);
  scene.SetUpCuts(0);
  scene.PollReady(0);
  scene.Start(0);
  scene.isLoop = (requests & 1) != 0;
  for (int frame = 0; frame < 150 && !scene.IsFinished(); ++frame) {
    if (frame == 40) scene.isPause = (requests & 2) != 0;
    if (frame == 50) scene.frameSend = (requests & 4) != 0;
    if (frame == 60) scene.isPause = false;
    if (frame == 70) scene.requestCutSkip = (requests & 8) != 0;
    if (frame == 100) scene.requestScnSkip = (requests & 16) != 0;
    scene.Advance(1.0f / 30.0f);
    tl_int32 id, weight;
    scene.GetPlayIns().TakeOverlay(&id, &weight);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  static KitMemory memory;
  hkBaseSystem::init(hkMemoryInitUtil::initFreeList(&memory, hkMemorySystem::FrameInfo(0)), nullptr, nullptr);
  gwtools::SibcamFile f;
  gwtools::SibcamNode n;
  n.lastFrame = 60;
  gwtools::SibcamElement e;
  e.keys.push_back(gwtools::SibcamKey());
  n.elements.push_back(e);
  f.nodes.push_back(n);
  g_camera = gwtools::WriteSibcam(f);
  gwtools::HkxSkeleton sk;
  for (const char* name : {"c1234_0000", "m2000b1_0005", "A10_01_o0100_0000"}) {
    gwtools::HkxBone b;
    b.name = name;
    sk.bones.push_back(b);
  }
  g_parts = gwtools::WriteHkx(gwtools::SkeletonFile(sk));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  const std::uint8_t requests = size ? data[size - 1] : 0;
  Play(data, size, requests);
  const std::vector<std::uint8_t> bundle =
      Bundle({{"\\cut0000\\c.sibcam", g_camera},
              {"\\cut0000\\parts.hkx", g_parts},
              {"\\scene.tae", std::string(data, data + size)}});
  Play(bundle.data(), bundle.size(), requests);
  return 0;
}
