#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGEntity, "HGEntity");
TL_IMPLEMENT_RUNTIME_CLASS(HGEntitySeed, "HGEntitySeed");
TL_RUNTIME_CONSTRUCTOR(HGEntitySeed, "HGEntitySeed");

bool HGEntity::DispatchCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code & 0x8000u) return ExecuteGameCommand(code, reader);
  return DispatchEngineCommand(code, reader);
}

bool HGEntity::DispatchEngineCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code & 0x6000u) {
    case 0:
      return ExecuteCommand(code, reader);
    case 0x2000:
      return ExecuteCommand2000(code, reader);
    case 0x4000:
      return ExecuteCommand4000(code, reader);
    default:
      return false;
  }
}

bool HGEntity::ExecuteGameCommand(tl_uint32, HGCommandReader*) { return false; }
bool HGEntity::ExecuteCommand2000(tl_uint32, HGCommandReader*) { return false; }
bool HGEntity::ExecuteCommand4000(tl_uint32, HGCommandReader*) { return false; }

bool HGEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  static const tl_uint8 kCopySizes[] = {1, 2, 4, 8, 16};
  switch (code) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      void* dst = reader->ReadAddress();
      const void* src = reader->ReadAddress();
      std::memcpy(dst, src, kCopySizes[code - 2]);
      return true;
    }
    case 7: {
      void* dst = reader->ReadAddress();
      const void* src = reader->ReadAddress();
      const tl_uint32 n = reader->ReadU32();
      if (n) std::memmove(dst, src, n);
      return true;
    }
    case 8: {
      void* dst = reader->ReadAddress();
      const tl_uint8 v = reader->ReadU8();
      std::memcpy(dst, &v, 1);
      return true;
    }
    case 9: {
      void* dst = reader->ReadAddress();
      const tl_uint16 v = reader->ReadU16();
      std::memcpy(dst, &v, 2);
      return true;
    }
    case 10:
    case 11:
    case 12: {
      void* dst = reader->ReadAddress();
      const tl_uint32 words = code == 10 ? 1 : code == 11 ? 2 : 4;
      tl_uint32 v[4];
      for (tl_uint32 i = 0; i < words; ++i) v[i] = reader->ReadU32();
      std::memcpy(dst, v, words * 4);
      return true;
    }
    case 13: {
      void* dst = reader->ReadAddress();
      const tl_uint32 n = reader->ReadU32();
      if (n && !reader->Fits(n, 4)) {
        TLTrace("HG: command 13 for entity %08x skipped: its %u bytes pass the end of the packet", GetHandle(), n);
        return true;
      }
      const void* bytes = reader->ReadBytes(n);
      if (n) std::memcpy(dst, bytes, n);
      return true;
    }
    case 14:
    case 18:
      return true;
    case 15:
      AddReference();
      return true;
    case 16:
      Release();
      return true;
    case 17:
      reader->Align(4);
      reader->ReadU16();
      return true;
    default:
      return false;
  }
}

void HGEntity::Release() {
  if (--referenceCount_ > 0) return;
  HGSystem* owner = owner_;
  owner->GetEntityManager()->FreeHandle(handle_);
  void* block = dynamic_cast<void*>(this);
  this->~HGEntity();
  // HGFreeEntityMemory, in place.
  if (HGEntityPool* pool = owner->GetEntityPool()) {
    pool->Free(block);
  } else {
    TLDeallocateToHeap(block, owner->GetHeap());
  }
}

HGEntity* HGEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGEntity>(system, handle);
}

}  // namespace TLHG
