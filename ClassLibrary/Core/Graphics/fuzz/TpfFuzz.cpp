// Fuzz harness: TPF texture packs from outside, every texture of them built on a
// memory device as the game's texture capsules do; the type and name queries too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Graphics/TLTextureBuilder.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/Window/Win32Window.h"

namespace {

TLGR::TLDrawDevice* FuzzDevice() {
  static TLGR::TLDrawDevice* device = [] {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    TLGR::TLDrawDeviceParam p = {};
    p.width = 16;
    p.height = 16;
    p.backBufferFormat = 7;
    p.swapEffect = 1;
    p.windowed = 1;
    p.behaviourBits = 1u << 1;
    TLGR::TLDrawDevice* d = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, TLGR::TLSDObjectFactory::Make(nullptr));
    if (!d || !d->Create(p)) std::abort();
    return d;
  }();
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  TLGR::TLDrawDevice* device = FuzzDevice();
  const tl_uint32 n = static_cast<tl_uint32>(size);
  TLGR::TLTextureBuilder_TPF builder(nullptr);
  if (builder.SetData(data, n)) {
    const tl_uint32 count = builder.GetTextureCount();
    for (tl_uint32 i = 0; i < count && i < 8; ++i) {
      builder.SetIndex(i);
      const char* name = builder.GetTextureName();
      if (name && (name < reinterpret_cast<const char*>(data) || name >= reinterpret_cast<const char*>(data) + n)) {
        std::abort();
      }
      const tl_int32 type = builder.GetTextureType();
      const bool built = builder.Build(device);
      if (built && type != 0 && type != 2) std::abort();
      IDirect3DBaseTexture9* made = nullptr;
      tl_uint32 word = 1;
      const bool handed = builder.TakeTexture(&made, &word);
      // A failed build hands out nothing, never the texture of an earlier index.
      if (built != (made != nullptr) || handed != built || word != 0) std::abort();
    }
  }
  // The free functions take packs and image files alike.
  if (TLGR::TLTexture2D* t = TLGR::TLCreateTexture2DFromMemory(device, data, n, nullptr)) t->ReleaseReference();
  if (TLGR::TLTextureCube* c = TLGR::TLCreateTextureCubeFromMemory(device, data, n, nullptr)) c->ReleaseReference();
  return 0;
}
