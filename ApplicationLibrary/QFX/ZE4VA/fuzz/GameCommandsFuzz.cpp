// Fuzz harness: arbitrary game-command payloads executed by the effect layer's scene,
// force-manager, particle and cluster draw entities (the draw entities over a draw group
// that reads every byte it is handed). The first byte picks the command, the rest is its payload; a
// payload's slot address (the stream carries the game thread's own pointers) is set to a
// real slot or to null. Short payloads must be ignored, nothing may be read outside the
// packet.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManager.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

constexpr tl_uint32 kCodes[] = {0x8001, 0x8005, 0x8025, 0x8027, 0x802A, 0x8022, 0x8023, 0x8024, 0x8099,
                                0x802C, 0x802D, 0x802E, 0x802F, 0x8030, 0x8031};

volatile tl_uint32 g_sink = 0;

// Reads every byte of what it is handed; the pointers from the stream it leaves alone.
class ReadingGroup : public ZE4VA::FXHGDrawGroup {
 public:
  void Destroy() override {}
  bool ReplaceDrawObject(const void*, const void* record, tl_uint32 size) override {
    Read(record, size);
    return (size & 1) == 0;
  }
  void ApplyTransform(const tl_uint8* record) override { Read(record, 128); }
  void GetBounds(Vec4* minimum, Vec4* maximum) const override {
    *minimum = {0, 0, 0, 0};
    *maximum = {1, 1, 1, 0};
  }
  void GetTranslation(tl_float32 out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
  tl_float32 GetSortBias() const override { return 0.0f; }
  void Draw(const ZE4VA::FXHGDrawArguments&) override {}
  void PassParameterBlock(const void*, const void* bytes, tl_uint32 size) override { Read(bytes, size); }

 private:
  static void Read(const void* bytes, tl_uint32 size) {
    const auto* b = static_cast<const tl_uint8*>(bytes);
    tl_uint32 sum = 0;
    for (tl_uint32 i = 0; b && i < size; ++i) sum += b[i];
    g_sink = sum;
  }
};
ReadingGroup g_group;
ZE4VA::FXHGDrawGroup* MakeGroup(const ZE4VA::FXHGDrawGroupRequest&) { return &g_group; }

TLHG::HGSystem* System() {
  static TLHG::HGSystem* system = [] {
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 8;
    config.commandBufferSize = 0x1000;
    auto* made = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    if (!made->CreateCore(config)) std::abort();
    return made;
  }();
  return system;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started || size < 1 || size > 4096) return 0;
  const tl_uint32 code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
  std::vector<tl_uint8> payload(data + 1, data + size);
  ZE4VA::FXHGDrawParameterSlot slot;
  // An 8-byte address field at the payload's start (after the alignment the writer uses).
  if (payload.size() >= 8) {
    void* address = (payload[0] & 1) ? &slot : nullptr;
    std::memcpy(payload.data(), &address, sizeof(address));
  }
  // One packet holding the payload as its bytes, then the end.
  alignas(16) static tl_uint8 stream[8192];
  TLHG::HGCommandWriter writer;
  writer.Reset(stream, sizeof(stream));
  writer.BeginPacket(code, 1);
  if (!payload.empty()) {
    void* at = writer.Reserve(payload.size(), 8);
    std::memcpy(at, payload.data(), payload.size());
  }
  writer.EndPacket();
  writer.WriteEndPacket();

  ZE4VA::FXHGSetDrawGroupMaker(&MakeGroup);
  const ZE4VA::FXHGDrawGroupRequest request = {false, nullptr, nullptr, nullptr, 0.0f, TLGetRuntimeHeap(), nullptr};
  ZE4VA::FXHGDrawGroupRequest clusterRequest = request;
  clusterRequest.cluster = true;
  alignas(16) static tl_uint8 particleMemory[sizeof(ZE4VA::FXHGParticleDrawEntity)];
  alignas(16) static tl_uint8 clusterMemory[sizeof(ZE4VA::FXHGClusterDrawEntity)];
  auto* particle = ::new (particleMemory) ZE4VA::FXHGParticleDrawEntity(System(), 3, 0, 0xFFFFFFFFu, nullptr, request);
  auto* cluster = ::new (clusterMemory) ZE4VA::FXHGClusterDrawEntity(System(), 4, 0, 0xFFFFFFFFu, nullptr, clusterRequest);
  alignas(16) static tl_uint8 sceneMemory[sizeof(ZE4VA::FXHGAddOrderSceneEntity)];
  alignas(16) static tl_uint8 forceMemory[sizeof(ZE4VA::FXHGForceManager)];
  auto* scene = ::new (sceneMemory) ZE4VA::FXHGAddOrderSceneEntity(System(), 1, 0, 0xFFFFFFFFu);
  auto* forces = ::new (forceMemory) ZE4VA::FXHGForceManager(System(), 2);
  for (TLHG::HGEntity* entity : {static_cast<TLHG::HGEntity*>(scene), static_cast<TLHG::HGEntity*>(forces),
                                 static_cast<TLHG::HGEntity*>(particle), static_cast<TLHG::HGEntity*>(cluster)}) {
    TLHG::HGCommandReader reader;
    reader.Reset(stream, sizeof(stream));
    if (!reader.NextPacket()) std::abort();
    entity->ExecuteGameCommand(reader.code, &reader);
  }
  particle->~FXHGParticleDrawEntity();
  cluster->~FXHGClusterDrawEntity();
  scene->~FXHGAddOrderSceneEntity();
  forces->~FXHGForceManager();
  ZE4VA::FXHGReleaseDrawParameterSlot(&slot);
  return 0;
}
