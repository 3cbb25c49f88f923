// The base command set of every entity (codes 2 to 18), written once over any reader
// that has the command reader's reading operations. HGEntity::ExecuteCommand runs it on
// the stream's reader; the stream's executor runs the same code on a copy of the reader
// kept in registers for entities whose class routes commands as the base class does.
#pragma once

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

// True when the code is one of the base set (and its effect done). A release that takes
// the entity's last reference calls gone() once the entity is destroyed.
template <class Reader, class Gone>
[[gnu::always_inline]] inline bool HGExecuteBaseCommand(HGEntity* entity, tl_uint32 code, Reader& reader, Gone&& gone) {
  static constexpr tl_uint8 kCopySizes[] = {1, 2, 4, 8, 16};
  switch (code) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      void* dst = reader.ReadAddress();
      const void* src = reader.ReadAddress();
      std::memcpy(dst, src, kCopySizes[code - 2]);
      return true;
    }
    case 7: {
      void* dst = reader.ReadAddress();
      const void* src = reader.ReadAddress();
      const tl_uint32 n = reader.ReadU32();
      if (n) std::memmove(dst, src, n);
      return true;
    }
    case 8: {
      void* dst = reader.ReadAddress();
      const tl_uint8 v = reader.ReadU8();
      std::memcpy(dst, &v, 1);
      return true;
    }
    case 9: {
      void* dst = reader.ReadAddress();
      const tl_uint16 v = reader.ReadU16();
      std::memcpy(dst, &v, 2);
      return true;
    }
    case 10: {
      void* dst = reader.ReadAddress();
      const tl_uint32 v = reader.ReadU32();
      std::memcpy(dst, &v, 4);
      return true;
    }
    case 11:
    case 12: {
      void* dst = reader.ReadAddress();
      const tl_uint32 words = code == 11 ? 2 : 4;
      tl_uint32 v[4];
      for (tl_uint32 i = 0; i < words; ++i) v[i] = reader.ReadU32();
      std::memcpy(dst, v, words * 4);
      return true;
    }
    case 13: {
      void* dst = reader.ReadAddress();
      const tl_uint32 n = reader.ReadU32();
      if (n && !reader.Fits(n, 4)) {
        TLTrace("HG: command 13 for entity %08x skipped: its %u bytes pass the end of the packet",
                entity->GetHandle(), n);
        return true;
      }
      const void* bytes = reader.ReadBytes(n);
      if (n) std::memcpy(dst, bytes, n);
      return true;
    }
    case 14:
    case 18:
      return true;
    case 15:
      entity->AddReference();
      return true;
    case 16: {
      const bool last = entity->GetReferenceCount() <= 1;
      entity->Release();
      if (last) gone();
      return true;
    }
    case 17:
      reader.Align(4);
      reader.ReadU16();
      return true;
    default:
      return false;
  }
}

template <class Reader>
[[gnu::always_inline]] inline bool HGExecuteBaseCommand(HGEntity* entity, tl_uint32 code, Reader& reader) {
  return HGExecuteBaseCommand(entity, code, reader, [] {});
}

}  // namespace TLHG
