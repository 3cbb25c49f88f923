// The saved character state: which placed characters of the registered blocks are
// dead, as one little-endian "CHR " block (tag, version, one section per block with its
// dead bits, a 12-byte terminator). The world character manager writes it for the save
// data and a joining player, and applies a stored copy once the blocks' characters
// exist. A stored copy comes from a save file or a peer: every header and stated size is
// checked against what is left before it is read.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

void StatePutU32(tl_uint8* out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<tl_uint8>(v >> (8 * i));
}

tl_uint32 StateGetU32(const tl_uint8* in) {
  return static_cast<tl_uint32>(in[0]) | (static_cast<tl_uint32>(in[1]) << 8) | (static_cast<tl_uint32>(in[2]) << 16) |
         (static_cast<tl_uint32>(in[3]) << 24);
}

tl_int32 StateSectionSize(tl_int32 n) { return ((n + 7) >> 3) + 12; }

}  // namespace

tl_int32 WorldChrManImp::GetChrStateSize() { return SerializeChrState(nullptr); }

tl_int32 WorldChrManImp::SerializeChrState(void* buffer) {
  tl_uint8* out = static_cast<tl_uint8*>(buffer);
  if (out) {
    StatePutU32(out, kChrStateTag);
    StatePutU32(out + 4, kChrStateVersion);
  }
  tl_int32 size = 8;
  for (tl_int32 i = 0; i < tableCount; ++i) {
    // The block registrations; the player and replay-ghost tables sort after them.
    const Registration& r = tables[i];
    if (!r.table || !r.block || r.slot >= blockCount) continue;
    size += WriteChrStateSection(*r.block, out ? out + size : nullptr);
  }
  if (out) {
    StatePutU32(out + size, 0xFFFFFFFFu);
    StatePutU32(out + size + 4, 0);
    StatePutU32(out + size + 8, 0);
  }
  return size + 12;
}

tl_int32 WorldChrManImp::WriteChrStateSection(const WorldBlockChr& block, void* buffer) {
  const tl_int32 n = block.chrs.count;
  if (n <= 0) return 0;
  const tl_int32 size = StateSectionSize(n);
  if (tl_uint8* out = static_cast<tl_uint8*>(buffer)) {
    StatePutU32(out, block.blockRec ? block.blockRec->GetMapId() : 0xFFFFFFFFu);
    StatePutU32(out + 4, static_cast<tl_uint32>(size));
    StatePutU32(out + 8, static_cast<tl_uint32>(n));
    tl_uint8* bits = out + 12;
    for (tl_int32 b = 0; b < size - 12; ++b) bits[b] = 0;
    for (tl_int32 i = 0; i < n; ++i) {
      const ChrIns* chr = block.chrs.GetChr(i);
      if (chr && chr->hp <= 0 && !chr->IsDeathNotSaved()) bits[i >> 3] |= static_cast<tl_uint8>(1u << (i & 7));
    }
  }
  return size;
}

void WorldChrManImp::ApplySavedChrState() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return;
  // Visiting another world: the visited world's copy; else the own world's.
  const bool own = game->inOwnWorld != 0;
  tl_int32 size = 0;
  const void* data = game->GetChrState(own, &size);
  if (size < 1 || !data) return;
  ApplyChrStateImage(static_cast<const tl_uint8*>(data), size);
  game->ReleaseChrState(own);
}

tl_int32 WorldChrManImp::ApplyChrStateImage(const tl_uint8* data, tl_int32 size) {
  if (!data || size < 20) return 0;
  if (StateGetU32(data) != kChrStateTag || StateGetU32(data + 4) != kChrStateVersion) return 0;
  tl_int32 applied = 0;
  tl_int32 at = 8;
  while (size - at >= 12) {
    const tl_uint8* section = data + at;
    const tl_uint32 mapId = StateGetU32(section);
    const tl_uint32 stated = StateGetU32(section + 4);
    if (mapId == 0xFFFFFFFFu || stated == 0) break;
    if (stated < 12 || stated > static_cast<tl_uint32>(size - at)) break;
    const tl_int32 index = worldInfo ? worldInfo->FindBlockIndexByMapId(mapId) : -1;
    if (index >= 0 && index < blockCount) {
      if (ApplyChrStateSection(section, static_cast<tl_int32>(stated), blocks[index])) ++applied;
    }
    at += static_cast<tl_int32>(stated);
  }
  return applied;
}

bool WorldChrManImp::ApplyChrStateSection(const tl_uint8* section, tl_int32 size, WorldBlockChr& block) {
  const tl_int32 n = block.chrs.count;
  if (!section || size < 12 || n <= 0) return false;
  const tl_uint32 mapId = StateGetU32(section);
  if (!block.blockRec || mapId != block.blockRec->GetMapId()) return false;
  const tl_int32 expected = StateSectionSize(n);
  if (static_cast<tl_int32>(StateGetU32(section + 4)) != expected || size < expected) return false;
  if (static_cast<tl_int32>(StateGetU32(section + 8)) != n) return false;
  const tl_uint8* bits = section + 12;
  for (tl_int32 i = 0; i < n; ++i) {
    if (!(bits[i >> 3] & (1u << (i & 7)))) continue;
    ChrIns* chr = block.chrs.GetChr(i);
    if (!chr) continue;
    chr->SetActionRequest(0, 8);
    chr->SetActionRequest(1, 2);
    chr->KillAsSaved();
  }
  return true;
}

}  // namespace NS_ZARN
