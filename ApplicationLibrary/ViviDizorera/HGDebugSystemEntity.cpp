/*
 * Serves the debug commands of the HG command stream: a request read from the stream becomes a
 * byte in the owning system's frame profile, and codes not handled here go on to the base entity.
 * The seed makes the entity for a given system and handle.
 */
#include "ApplicationLibrary/ViviDizorera/HGDebugSystemEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGDebugSystemEntity, "HGDebugSystemEntity");
TL_RUNTIME_BASE_CLASS(HGDebugSystemEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDebugSystemEntitySeed, "HGDebugSystemEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDebugSystemEntitySeed, HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGDebugSystemEntitySeed, "HGDebugSystemEntitySeed");

bool HGDebugSystemEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case 71: {
      HGFrameProfile* profile = GetOwner()->GetFrameProfile();
      if (!profile) return true;
      const tl_uint32 index = reader->ReadU32();
      // Both words are read before the index is checked, so a refused request still leaves the
      // reader past its payload.
      const tl_uint32 value = reader->ReadU32();
      // The profile has two requests; any other index would write past them.
      if (index < sizeof profile->oneShot) {
        // Just the low byte is kept: 257 stores 1 and 256 stores 0.
        profile->oneShot[index] = static_cast<tl_uint8>(value);
      } else {
        TLTrace("HG: debug request %u ignored: there are %u", index, static_cast<tl_uint32>(sizeof profile->oneShot));
      }
      return true;
    }
    case 72:
      if (GetOwner()->GetFrameProfile()) {
        // The values are dropped; the reads move the reader past them.
        reader->ReadU32();
        reader->ReadU32();
      }
      return true;
    default:
      return HGEntity::ExecuteCommand(code, reader);
  }
}

HGEntity* HGDebugSystemEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDebugSystemEntity>(system, handle);
}

}  // namespace TLHG
