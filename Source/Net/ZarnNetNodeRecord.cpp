/*
 * Turns a node record into its 32-byte form and back, and judges whether a received one may be
 * kept. The 16 id bytes come first, followed by four little-endian words borrowed from the
 * connection node information's Pack and Unpack. The lifetime and tickets go into the upper 14
 * bits of the first word, so packing and unpacking must agree on those shifts. A receiver calls
 * UnpackNodeRecord first and IsAcceptableNodeRecord on its result.
 */
#include "Source/Net/ZarnNetNodeRecord.h"

#include <cstring>

#include "Source/Net/ZarnNetConnectNodeInfo.h"

namespace NS_ZARN {

namespace {

tl_uint32 RecordWord(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

void PutRecordWord(tl_uint8* p, tl_uint32 w) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(w >> (8 * i));
}

}  // namespace

// Half rounded up, so a single ticket still makes one more hop: 1 gives 1, 4 gives 2, 5 gives 3.
tl_uint32 NodeTicketsHandedOver(tl_uint32 tickets) { return tickets ? (tickets - 1) / 2 + 1 : 0; }

void PackNodeRecord(const ZarnNetNodeRecord& record, tl_uint32 handed, tl_uint8 out[ZarnNetNodeRecord::kPackedSize]) {
  ZarnNetConnectNodeInfo node;
  Initialise(node, record.playerId);
  node.mapId = record.mapId;
  for (int i = 0; i < 3; ++i) node.position[i] = record.position[i];
  node.angle = record.angle;
  node.chrType = record.chrType;
  node.vow = record.vow;
  node.level = record.level;
  node.region = record.playArea;
  tl_uint8 words[ZarnNetConnectNodeInfo::kPackedSize];
  Pack(node, words);
  std::memcpy(out, record.playerId, 16);
  // The place and character words; the quality bits of the fourth are not part of a record.
  tl_uint32 w0 = RecordWord(words) & 0x3FFFFu;
  const tl_float32 life = record.lifetime;
  // Whole seconds in eight bits: 29.7 becomes 29, anything from 256 up becomes 255, and the
  // negated test sends NaN and negative values to 0 before the cast.
  const tl_uint32 seconds = !(life >= 0.0f) ? 0u : (life >= 256.0f ? 255u : static_cast<tl_uint32>(life));
  w0 |= seconds << 18;
  // Capped to six bits, as a larger number would lose its top bits in the shift. 29 seconds and 6
  // tickets together add 0x18740000 to the word.
  w0 |= (handed > ZarnNetNodeRecord::kMaxTickets ? ZarnNetNodeRecord::kMaxTickets : handed) << 26;
  PutRecordWord(out + 16, w0);
  PutRecordWord(out + 20, RecordWord(words + 4));
  PutRecordWord(out + 24, RecordWord(words + 8));
  PutRecordWord(out + 28, RecordWord(words + 12) & 0x3FFFu);
}

bool UnpackNodeRecord(const tl_uint8 in[ZarnNetNodeRecord::kPackedSize], ZarnNetNodeRecord& record) {
  tl_uint8 words[ZarnNetConnectNodeInfo::kPackedSize] = {};
  std::memcpy(words, in + 16, 16);
  ZarnNetConnectNodeInfo node;
  Unpack(words, node);
  // The low four bits of the first word hold the area code. The record is filled in whatever it
  // says, so callers must check the answer before using the fields.
  const tl_uint32 area = in[16] & 15u;
  std::memcpy(record.playerId, in, 16);
  record.mapId = node.mapId;
  for (int i = 0; i < 3; ++i) record.position[i] = node.position[i];
  record.angle = node.angle;
  record.chrType = node.chrType;
  record.vow = node.vow;
  record.level = node.level;
  record.playArea = node.region;
  const tl_uint32 w0 = RecordWord(in + 16);
  record.lifetime = static_cast<tl_float32>((w0 >> 18) & 0xFF);
  record.tickets = static_cast<tl_uint8>((w0 >> 26) & 0x3F);
  return area <= 10;
}

bool IsAcceptableNodeRecord(const ZarnNetNodeRecord& record, tl_float32 lifetimeSetting) {
  // Each test is phrased so that NaN fails it and the record is refused.
  for (tl_float32 p : record.position) {
    if (!(p >= -ZarnNetConnectNodeInfo::kPositionLimit && p <= ZarnNetConnectNodeInfo::kPositionLimit)) return false;
  }
  if (!(record.angle >= -ZarnNetConnectNodeInfo::kAngleLimit && record.angle <= ZarnNetConnectNodeInfo::kAngleLimit)) {
    return false;
  }
  return record.lifetime >= 0.0f && record.lifetime <= lifetimeSetting;
}

}  // namespace NS_ZARN
