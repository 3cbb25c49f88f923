// Fuzz harness: FlverModel::Parse over a FLVER image from outside (an exact-size copy),
// with a headless graphics system, so the primitives make their buffers from the image's
// data and the vertex bank runs on its entity. A damaged image is refused and builds
// nothing; an accepted one builds tables whose sizes follow the header, and parsing it
// again gives the same tables.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Model/FlverImage.h"

namespace {

// One headless system for the whole run, with the draw environment over it.
TLHG::HGSystem* System() {
  static TLHG::HGSystem* system = [] {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    TLGR::TLSDObjectFactory* factory = TLGR::TLSDObjectFactory::Make(nullptr);
    TLGR::TLDrawDevice* device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    TLHG::HGSystemConfig config;
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    auto* s = new TLHG::HGSystem();
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 64;
    if (!device || !device->Create(p) || !s->CreateCore(config)) std::abort();
    s->SetDevice(factory, device);
    NS_ZARN::DrawEnvMan::Create(s);
    return s;
  }();
  return system;
}

// Runs what was recorded and starts the writer afresh.
void Replay(TLHG::HGSystem* s) {
  TLHG::HGCommandWriter* w = s->GetWriter();
  w->WriteEndPacket();
  TLHG::HGCommandReader reader;
  reader.Reset(w->GetBase(), w->GetSize());
  TLHG::HGExecuteCommandStream(s, s->GetEntityManager(), &reader);
  w->Reset(w->GetBase(), w->GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TLHG::HGSystem* system = System();
  Replay(system);
  const std::vector<std::uint8_t> bytes(data, data + size);
  const void* image = bytes.empty() ? nullptr : bytes.data();
  {
    NS_ZARN::FlverModel model;
    const bool parsed = model.Parse(image, bytes.size(), nullptr);
    Replay(system);
    if (!parsed) {
      if (model.bones.recordCount != 0 || model.materials.count != 0 || model.textures.count != 0 ||
          model.primitives.count != 0) {
        __builtin_trap();
      }
      return 0;
    }
    const NS_ZARN::FlverImage view(image, bytes.size());
    if (static_cast<tl_uint32>(model.bones.recordCount) != view.GetBoneCount() ||
        model.materials.count != view.GetMaterialCount() || model.drawInfo.count != view.GetBoneCount() ||
        model.primitives.count != view.GetMeshCount()) {
      __builtin_trap();
    }
    Vec4 lo = {0, 0, 0, 1}, hi = {0, 0, 0, 1};
    model.AccumulateBounds(&lo, &hi, model.bindMatrices);
    if (!model.Parse(image, bytes.size(), nullptr) ||
        model.bones.recordCount != static_cast<tl_int16>(view.GetBoneCount())) {
      __builtin_trap();
    }
    Replay(system);
  }
  Replay(system);  // the model's bank entity goes
  return 0;
}
