// Rows of the throw table ("THROW_INFO_BANK"), 192 bytes a row, with the fields the
// throw check, the throw manager and the throw nodes read, by byte offset:
//   0  s32  thrower's chr id            4  s32  target's chr id
//   8  f32  maximum distance           12  f32  minimum |yaw difference|, degrees
//  16  f32  maximum |yaw difference|   20  f32  maximum height of the target above
//  24  f32  maximum depth below        28  f32  half-angle of the thrower's front cone
//  32  s32  throw kind (0: by input)   36  s32  attacker animation id
//  40  s32  defender animation id      44  s16  escape HP
//  46  u16  self-escape cycle, ms      48  u16  upper cast radius, percent
//  50  u16  lower cast radius, percent 52  u8   role for requests naming none
//  53  u8   required attack state      54  u8   attacker dummy polygon (0 none)
//  55  u8   defender dummy polygon     56  u8   throw type / condition code
//  57  u8   self-escape inputs a cycle 58  u8   turn mode (255 keep, 1 face away)
//  59  u8   flags (bit 0 who turns and who moves, bit 1 any weapon, bit 2 no cast)
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/paramgen/ParamWriter.h"

namespace paramgen {

struct ThrowParamRow {
  std::int32_t throwerChrId = 0;
  std::int32_t targetChrId = 0;
  float maxDistance = 0.0f;
  float yawDiffMin = 0.0f;
  float yawDiffMax = 180.0f;
  float maxHeight = 0.0f;
  float maxDepth = 0.0f;
  float coneHalfAngle = 0.0f;
  std::int32_t kind = 0;
  std::int32_t attackerAnimId = -1;
  std::int32_t defenderAnimId = -1;
  std::int16_t escapeHp = 0;
  std::uint16_t cycleTimeMs = 0;
  std::uint16_t upperRadiusPercent = 0;
  std::uint16_t lowerRadiusPercent = 0;
  std::uint8_t role = 0;
  std::uint8_t atkState = 0;
  std::uint8_t attackerDummy = 0;
  std::uint8_t defenderDummy = 0;
  std::uint8_t throwType = 0;
  std::uint8_t cycleCount = 0;
  std::uint8_t turnMode = 0;
  std::uint8_t flags = 0;
};

inline RowBuilder ThrowParamRowBytes(const ThrowParamRow& r) {
  RowBuilder b;
  b.S32(r.throwerChrId).S32(r.targetChrId).F32(r.maxDistance).F32(r.yawDiffMin).F32(r.yawDiffMax);
  b.F32(r.maxHeight).F32(r.maxDepth).F32(r.coneHalfAngle).S32(r.kind).S32(r.attackerAnimId).S32(r.defenderAnimId);
  b.S16(r.escapeHp).U16(r.cycleTimeMs).U16(r.upperRadiusPercent).U16(r.lowerRadiusPercent);
  b.U8(r.role).U8(r.atkState).U8(r.attackerDummy).U8(r.defenderDummy).U8(r.throwType).U8(r.cycleCount);
  b.U8(r.turnMode).U8(r.flags).Size(192);
  return b;
}

// The table of the rows by id (written in id order).
inline ParamTable ThrowParamTable(const std::map<std::uint32_t, ThrowParamRow>& rows) {
  ParamTable t;
  t.typeName = "THROW_INFO_BANK";
  t.version = 3;
  for (const auto& [id, r] : rows) t.rows.push_back({id, "throw" + std::to_string(id), ThrowParamRowBytes(r).Get()});
  return t;
}

}  // namespace paramgen
