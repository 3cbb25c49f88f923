// Fuzz harness: the environment-map maker entity's 0x807A reader over a payload from
// outside, run on a headless graphics system that holds three cubes of edge 4. The
// payload's first three words pick their handles by their low two bits (0 none, 1-3 a
// cube) so that inputs reach the filter; the rest is read as it stands. A short payload is
// skipped; any other one filters or is refused without reading past its packet. The
// entity has no area name, so nothing is saved.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/GIMapMakerEntity.h"

namespace {

void Replay(TLHG::HGSystem* s) {
  TLHG::HGCommandWriter* w = s->GetWriter();
  w->WriteEndPacket();
  TLHG::HGCommandReader reader;
  reader.Reset(w->GetBase(), w->GetSize());
  TLHG::HGExecuteCommandStream(s, s->GetEntityManager(), &reader);
  w->Reset(w->GetBase(), w->GetSize());
}

struct World {
  TLHG::HGSystem* system = nullptr;
  tl_uint32 cubes[4] = {};
  NS_ZARN::GIMapMakerEntity* maker = nullptr;
};

World& Get() {
  static World world = [] {
    World w;
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    TLGR::TLSDObjectFactory* factory = TLGR::TLSDObjectFactory::Make(nullptr);
    TLGR::TLDrawDevice* device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    TLHG::HGSystemConfig config;
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    w.system = new TLHG::HGSystem();
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 16;
    if (!device || !device->Create(p) || !w.system->CreateCore(config)) std::abort();
    w.system->SetDevice(factory, device);
    TLHG::HGEntityManager* m = w.system->GetEntityManager();
    TLHG::HGCommandWriter* writer = w.system->GetWriter();
    for (int i = 1; i < 4; ++i) {
      w.cubes[i] = m->AllocHandle();
      writer->CreateSeed<TLHG::HGTextureEntitySeed_Cube>(w.cubes[i], 4u, 45u, 1u);
    }
    const tl_uint32 maker = m->AllocHandle();
    writer->CreateSeed<NS_ZARN::GIMapMakerEntitySeed>(maker, nullptr);
    Replay(w.system);
    w.maker = dynamic_cast<NS_ZARN::GIMapMakerEntity*>(m->FindLiveEntity(maker));
    if (!w.maker) std::abort();
    return w;
  }();
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = Get();
  if (size > 512) return 0;
  alignas(16) static tl_uint8 buffer[1024];
  TLHG::HGCommandWriter writer;
  writer.Reset(buffer, sizeof buffer);
  writer.BeginPacket(NS_ZARN::kCmdGIMapConvolve, 0x80000001u);
  if (size) {
    auto* payload = static_cast<tl_uint8*>(writer.Reserve(size, 4));
    std::memcpy(payload, data, size);
    for (std::size_t i = 0; i < 3 && 4 * i + 4 <= size; ++i) {
      const tl_uint32 handle = w.cubes[payload[4 * i] & 3];
      std::memcpy(payload + 4 * i, &handle, 4);
    }
  }
  writer.EndPacket();
  writer.WriteEndPacket();
  TLHG::HGCommandReader reader;
  reader.Reset(buffer, sizeof buffer);
  if (!reader.NextPacket()) std::abort();
  if (!w.maker->DispatchCommand(reader.code, &reader)) std::abort();
  if (!reader.WithinPacket()) std::abort();
  return 0;
}
