// One frame update of the game renderer (cameras, parameters, shadow slices, the draw
// environment's values, the switches and the mask words) beside recording the same
// packets, captured from one update, straight through the command writer. The update
// should cost at most twice the bare recording. A still camera lets the shadow slices
// take their last results; the moving form computes them every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/RenderTargetMan.h"

namespace {

using namespace TLHG;

// Captures the command packets of one GameRend update, then times the update against writing those
// same packets again. A single World holds the system, the renderer and the captured packets,
// whose payloads are copies because the command buffer is overwritten by the next recording. The
// timed passes only record: each ends with Rewind, which drops the stream without executing it and
// keeps the buffer from filling up.
struct Packet {
  tl_uint32 code;
  tl_uint32 target;
  std::vector<tl_uint8> payload;
};

struct World {
  World() {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory = TLGR::TLSDObjectFactory::Make(nullptr);
    device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    HGSystemConfig config;
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    device->Create(p);
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 1024;
    config.commandBufferSize = 0x200000;
    system.CreateCore(config);
    system.SetDevice(factory, device);
    // GameRend is given neither a system nor targets in its constructor or in Update, so the
    // shared ones are put in place before it is made.
    NS_ZARN::SetCameraHGSystem(&system);
    NS_ZARN::DrawEnvMan::Create(&system);
    targets = new NS_ZARN::RenderTargetManImp(&system);
    NS_ZARN::RenderTargetManImp::SetInstance(targets);
    renderer = new NS_ZARN::GameRend();
    // Drops what the setup wrote, so that the capture holds the packets of the update alone.
    Rewind();
    NS_ZARN::GameRend::Update(renderer, 1.0f / 30.0f);
    packets = Recorded();
    Rewind();
  }
  void Rewind() {
    HGCommandWriter* w = system.GetWriter();
    w->Reset(w->GetBase(), w->GetSize());
  }
  std::vector<Packet> Recorded() {
    HGCommandWriter* w = system.GetWriter();
    std::vector<Packet> out;
    HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    // Headers run downwards from the end of the buffer, so the first is its last aligned 4-byte
    // word: base 0x1000 and size 0x200000 give 0x200FFC. No end packet is written here; the walk
    // stops on reaching the writer's own header position.
    reader.header =
        reinterpret_cast<tl_uint32*>((reinterpret_cast<tl_size>(w->GetBase()) + w->GetSize() - 4) & ~tl_size{3});
    while (reader.header > w->header) {
      // The header word and the payload start are taken before NextPacket moves the reader on. The
      // bits from 17 up count 4-byte words: 0x60000 >> 17 is 3, a payload of 12 bytes.
      const tl_uint32 word = *reader.header;
      const tl_uint8* start = reader.packetStart;
      reader.NextPacket();
      out.push_back({reader.code, reader.target, std::vector<tl_uint8>(start, start + (word >> 17) * 4)});
    }
    return out;
  }

  TLGR::TLSDObjectFactory* factory = nullptr;
  TLGR::TLDrawDevice* device = nullptr;
  HGSystem system;
  NS_ZARN::RenderTargetManImp* targets = nullptr;
  NS_ZARN::GameRend* renderer = nullptr;
  std::vector<Packet> packets;
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

void BM_GameRendUpdate(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    NS_ZARN::GameRend::Update(world.renderer, 1.0f / 30.0f);
    world.Rewind();
  }
  // This is the size of the captured update, not a count made in the loop.
  state.counters["packets"] = static_cast<double>(world.packets.size());
}
BENCHMARK(BM_GameRendUpdate);

void BM_GameRendUpdateMovingCamera(benchmark::State& state) {
  World& world = TheWorld();
  NS_ZARN::ZarnPersCam view;
  view.SetPerspective(0.75049156f, 16.0f / 9.0f, 0.05f, 3000.0f);
  Mtx44 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  for (auto _ : state) {
    // The shift adds up over the passes, so the view differs from the one before. CopyCameras must
    // precede Update, or the update would work with the previous pass's camera.
    m.m[3][0] += 0.01f;
    view.SetMatrix44(m);
    NS_ZARN::GameRend::CopyCameras(&view, world.renderer, &view);
    NS_ZARN::GameRend::Update(world.renderer, 1.0f / 30.0f);
    world.Rewind();
  }
}
BENCHMARK(BM_GameRendUpdateMovingCamera);

void BM_BareWriters(benchmark::State& state) {
  World& world = TheWorld();
  HGCommandWriter* w = world.system.GetWriter();
  for (auto _ : state) {
    // Keeps the captured order and rewinds inside the timed loop, as the update benchmarks do, so
    // that cost is on both sides.
    for (const Packet& p : world.packets) {
      w->BeginPacket(p.code, p.target);
      w->PutBytes(p.payload.data(), static_cast<tl_uint32>(p.payload.size()));
      w->EndPacket();
    }
    benchmark::DoNotOptimize(w->header);
    world.Rewind();
  }
}
BENCHMARK(BM_BareWriters);

}  // namespace

