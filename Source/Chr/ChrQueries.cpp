// What combat, AI, events, menus and online play ask about a character: its kind
// (CHR_TYPE), its side (TEAM_TYPE), whether it may be used, and the ids that name it.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

namespace {

// The unsigned cast sends negative types to the top, so -1 lands in bucket 14 with everything
// above 14. None of the sets below contains bit 14, so such types answer false.
tl_uint32 QueryTypeIndex(tl_int32 chrType) {
  const tl_uint32 t = static_cast<tl_uint32>(chrType);
  return t > 14 ? 14 : t;
}

// Type 10 against the special set 0xC18: shifted right by 10 it leaves 3, whose low bit is 1, so
// the type is a member.
bool QueryTypeIn(tl_int32 chrType, tl_uint32 members) { return (members >> QueryTypeIndex(chrType)) & 1u; }

constexpr tl_uint32 Bit(tl_uint32 n) { return 1u << n; }

}  // namespace

bool ChrIns::IsChrType1() const { return QueryTypeIn(chrType, Bit(1)); }
bool ChrIns::IsChrType2() const { return QueryTypeIn(chrType, Bit(2)); }
bool ChrIns::IsChrType4() const { return QueryTypeIn(chrType, Bit(4)); }
bool ChrIns::IsChrType8() const { return QueryTypeIn(chrType, Bit(8)); }
bool ChrIns::IsSpecialChrType() const { return QueryTypeIn(chrType, Bit(3) | Bit(4) | Bit(10) | Bit(11)); }
bool ChrIns::IsWideSetChrType() const {
  return QueryTypeIn(chrType, Bit(1) | Bit(2) | Bit(3) | Bit(4) | Bit(8) | Bit(10) | Bit(11) | Bit(12));
}

bool ChrIns::IsChrType2OrInitAttribute2() const { return GetCharaInitAttribute() == 2 || chrType == 2; }

// State 132 overrides the team only while it is active; the stored teamType isn't changed.
tl_int32 ChrIns::GetTeamType() const {
  return specialEffect && specialEffect->HasActiveState(132) ? 15 : teamType;
}

// A character without an entry is unavailable here, whereas IsUntargetable goes on to check the
// character's own flags.
bool ChrIns::IsUnavailable() const {
  if (!entry) return true;
  if (entry->IsDead()) return true;
  if (entry->IsGenerated() && !entry->IsSuspended()) return true;
  if (entry->state != WorldChrEntry::kStateActive) return true;
  return entry->actionFlags && (entry->actionFlags->actionFlags[0] & (1u << 24)) != 0;
}

// The event entity id wins over the player number. A player number gets the top bit, so player 3
// becomes 0x80000003, a negative value that is still distinct from the -1 for no id.
tl_int32 ChrIns::GetActorId(const ChrIns* chr) {
  if (!chr) return -1;
  if (chr->eventEntityId != -1) return chr->eventEntityId;
  if (chr->IsPlayerIns()) {
    const tl_int32 no = static_cast<const PlayerIns*>(chr)->playerNo;
    if (no != -1) return static_cast<tl_int32>(static_cast<tl_uint32>(no) | 0x80000000u);
  }
  return -1;
}

tl_int32 TeamTypeFor(tl_uint32 v, tl_uint32 t) {
  if (t > 13) return 0;
  // Masking to five bits before the narrowing cast keeps the value between 0 and 31, so it can't
  // turn negative; 33 becomes 1.
  return WorldChrManImp::PlayerTeamType(static_cast<tl_int32>(t), static_cast<tl_int8>(v & 31));
}

// Takes apart the layout that ChrFactoryNetSyncId packs: 6149 is 3 * 2048 + 5, so slot 3, index 5.
// A negative reference names a player slot in its lower 31 bits instead.
ChrIns* FindChrByShortRef(tl_int32 ref) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return nullptr;
  if (ref < 0) {
    return man->FindPlayerInsBySlot(static_cast<tl_int32>(static_cast<tl_uint32>(ref) & 0x7FFFFFFFu));
  }
  const tl_int32 slot = (ref >> 11) & 0x1F;
  const tl_int32 index = ref & 0x7FF;
  // Five bits can hold up to 31, so slots 29 to 31 are refused before they index slotTables.
  if (slot > 28) return nullptr;
  const WorldChrEntryTable* table = man->slotTables[slot];
  if (!table || table->count <= index) return nullptr;
  return table->GetChr(index);
}

namespace {

// The action-flag block's untargetable bits: bit 31 of the second word alone with the
// event flag; else that bit or bit 4 of the first word.
bool ActionFlagsUntargetable(const ChrActionFlagBlock* block, bool eventFlag) {
  if (!block) return false;
  const bool second = (block->actionFlags[1] & 0x80000000u) != 0;
  return eventFlag ? second : (second || (block->actionFlags[0] & 0x10u) != 0);
}

// The entry's generate bit without a live action-flag block.
bool GeneratedNotLive(const WorldChrEntry& e) {
  return e.IsGenerated() && !(e.actionFlags && (e.actionFlags->flags & 1));
}

}  // namespace

// The entry checks come first and apply whatever flag is. With flag set, the character's own event
// and state bits are ignored and only the block's second word counts.
bool ChrIns::IsUntargetable(bool flag) const {
  if (entry) {
    if (entry->IsDead() || GeneratedNotLive(*entry) || entry->state != WorldChrEntry::kStateActive) return true;
  }
  const ChrActionFlagBlock* block = entry ? entry->actionFlags : nullptr;
  if (flag) return ActionFlagsUntargetable(block, true);
  return (eventFlags & 0x08) || (stateFlags4 & 0x01) || ActionFlagsUntargetable(block, false);
}

// Looser than IsUntargetable: the entry's state is never looked at, and with flag set neither is
// the generate bit. A living entry that is merely not active yet can therefore still be targeted
// by events.
bool ChrIns::IsUntargetableByEvent(bool flag) const {
  if (entry && entry->IsDead()) return true;
  const ChrActionFlagBlock* block = entry ? entry->actionFlags : nullptr;
  if (flag) return ActionFlagsUntargetable(block, true);
  if ((eventFlags & 0x08) || (stateFlags4 & 0x01)) return true;
  if (entry && GeneratedNotLive(*entry)) return true;
  return ActionFlagsUntargetable(block, false);
}

// No manager or no local player answers false, not dead.
bool IsLocalPlayerDead() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* player = man ? man->localPlayer : nullptr;
  return player && player->hp <= 0;
}

MsbEntry ChrIns::GetMapPartRecord() const {
  if (!partRef.layout || partIndex < 0) return MsbEntry();
  return partRef.layout->GetEntry(kMsbParts, partIndex);
}

const char* ChrIns::GetMapPartName() const {
  const MsbEntry e = GetMapPartRecord();
  // The record is tested before the layout is used, because GetMapPartRecord returns an empty one
  // when the layout is null.
  return e ? partRef.layout->GetEntryName(e) : nullptr;
}

}  // namespace NS_ZARN
