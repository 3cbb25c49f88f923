// The node record that the node database passes between peers (packet kind 0, 32 bytes):
// the player's id, where the player is, the character values, the play area, the
// lifetime in whole seconds and the tickets handed over. The place and character words
// share the connection node information's packed form.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ZarnNetNodeRecord {
  static constexpr tl_uint32 kPackedSize = 32;
  static constexpr tl_uint32 kMaxTickets = 63;

  tl_uint8 playerId[16] = {};
  tl_int32 mapId = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_uint8 chrType = 255;
  tl_uint8 vow = 255;
  tl_int16 level = -1;
  tl_int32 playArea = -1;
  tl_float32 lifetime = 0.0f;
  tl_uint8 tickets = 0;
};

// The tickets a record with `tickets` hands over at one hop ((t - 1) div 2 + 1, 0 for none).
tl_uint32 NodeTicketsHandedOver(tl_uint32 tickets);
// Packs the record carrying `handed` tickets (at most 63).
void PackNodeRecord(const ZarnNetNodeRecord& record, tl_uint32 handed, tl_uint8 out[ZarnNetNodeRecord::kPackedSize]);
// False when the record's area code names no map (11-15): its place and character fields
// are then empty and a receiver drops it.
bool UnpackNodeRecord(const tl_uint8 in[ZarnNetNodeRecord::kPackedSize], ZarnNetNodeRecord& record);
// A received record is kept only with its position within 5000 units, its angle within
// 2 pi and a lifetime from 0 to the receiver's own lifetime setting (bounds included).
bool IsAcceptableNodeRecord(const ZarnNetNodeRecord& record, tl_float32 lifetimeSetting);

}  // namespace NS_ZARN
