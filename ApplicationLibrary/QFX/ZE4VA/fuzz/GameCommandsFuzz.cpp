// Fuzz harness: arbitrary game-command payloads executed by the effect layer's scene and
// force-manager entities. The first byte picks the command, the rest is its payload; a
// payload's slot address (the stream carries the game thread's own pointers) is set to a
// real slot or to null. Short payloads must be ignored, nothing may be read outside the
// packet.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManager.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

constexpr tl_uint32 kCodes[] = {0x8001, 0x8005, 0x8025, 0x8027, 0x802A, 0x8022, 0x8023, 0x8024, 0x8099};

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

  alignas(16) static tl_uint8 sceneMemory[sizeof(ZE4VA::FXHGAddOrderSceneEntity)];
  alignas(16) static tl_uint8 forceMemory[sizeof(ZE4VA::FXHGForceManager)];
  auto* scene = ::new (sceneMemory) ZE4VA::FXHGAddOrderSceneEntity(System(), 1, 0, 0xFFFFFFFFu);
  auto* forces = ::new (forceMemory) ZE4VA::FXHGForceManager(System(), 2);
  for (TLHG::HGEntity* entity : {static_cast<TLHG::HGEntity*>(scene), static_cast<TLHG::HGEntity*>(forces)}) {
    TLHG::HGCommandReader reader;
    reader.Reset(stream, sizeof(stream));
    if (!reader.NextPacket()) std::abort();
    entity->ExecuteGameCommand(reader.code, &reader);
  }
  scene->~FXHGAddOrderSceneEntity();
  forces->~FXHGForceManager();
  ZE4VA::FXHGReleaseDrawParameterSlot(&slot);
  return 0;
}
