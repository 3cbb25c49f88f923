// The game manager's gate to the online data block of a character slot: a presence
// word, then a block of exactly 131072 bytes of records (kind, auxiliary value, size,
// payload) that an end record of kind 0xFFFF closes. The online manager writes and reads
// it through the online gate (GameOnlineGate.h); without one the block is written as the
// manager writes it with no database (presence 1, the end record, zeros), and a read takes
// the presence word and, when a block follows, all of its bytes, whose records no database
// claims. A block cut short fails the read. Layered over the program's other game-manager
// links.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Sys/GameMan/SaveSlotIO.h"

namespace NS_ZARN {

constexpr tl_uint32 kOnlineBlockBytes = 131072;
constexpr tl_uint32 kOnlineBlockEndKind = 0xFFFF;

inline bool WriteEmptyOnlineBlock(TLIO::TLOutputStream& stream) {
  SlotWriter out(stream);
  // The end record: kind 0xFFFF, auxiliary 0 (one little-endian word), size 0.
  return out.I32(1) && out.U32(kOnlineBlockEndKind) && out.U32(0) && out.Zeros(kOnlineBlockBytes - 8);
}

inline bool ReadOnlineBlock(TLIO::TLInputStream& stream) {
  SlotReader in(stream);
  tl_int32 present = 0;
  if (!in.I32(&present)) return false;
  return present == 0 || in.Skip(kOnlineBlockBytes);
}

template <class Base>
class NetSaveGameManLinks : public Base {
 public:
  bool WriteNetSaveData(TLIO::TLOutputStream& stream) override {
    GameOnlineGate* online = GetGameOnlineGate();
    return online ? online->WriteSaveSection(stream) : WriteEmptyOnlineBlock(stream);
  }
  bool ReadNetSaveData(tl_int32 version, TLIO::TLInputStream& stream) override {
    GameOnlineGate* online = GetGameOnlineGate();
    return online ? online->ReadSaveSection(version, stream) : ReadOnlineBlock(stream);
  }
};

}  // namespace NS_ZARN
