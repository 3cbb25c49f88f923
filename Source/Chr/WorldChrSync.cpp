// The network synchronisation of world characters (see WorldChrSync.h) and the
// manager's received damage, effects and states.
#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrManUpdate.h"
#include "Source/Chr/WorldChrSync.h"

#include "Source/GameRule/SpecialEffect.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

namespace {

// The base object answers through the game session gate and serves whenever no other links are
// installed; setting null links brings it back.
ChrSessionLinks g_sessionBase;
ChrSessionLinks* g_session = nullptr;

// The two session states in which characters are exchanged; in the rest of the states Step stops
// after its timers and SyncNetStates returns at once.
constexpr tl_int32 kSyncHost = 3;
constexpr tl_int32 kSyncClient = 6;
// Size in bytes of the buffers that the receive loops drain packets into; a longer reported length
// is skipped there.
constexpr tl_uint32 kSyncCapacity = 1024;

// The words travel least significant byte first and are assembled byte by byte, so neither
// alignment nor the machine's byte order matters. Bytes 01 02 00 00 read as 513.
tl_uint32 SyncGetU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}
tl_uint16 SyncGetU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | (p[1] << 8)); }
void SyncPutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}
void SyncPutU16(tl_uint8* p, tl_uint16 v) { p[0] = static_cast<tl_uint8>(v & 0xFF), p[1] = static_cast<tl_uint8>(v >> 8); }

tl_int16 SyncQuantise(tl_float32 v, tl_float32 scale) {
  tl_float32 q = std::round(v * scale);
  // Written as a negated comparison so that a NaN, which fails every ordering test, also lands on
  // -32767 instead of reaching the cast.
  if (!(q > -32767.0f)) q = -32767.0f;
  if (q > 32767.0f) q = 32767.0f;
  return static_cast<tl_int16>(q);
}

// Hp travels in 16 unsigned bits, so -5 is sent as 0 and 70000 as 65535 instead of wrapping.
tl_uint16 SyncClampHp(tl_int32 hp) { return static_cast<tl_uint16>(hp < 0 ? 0 : (hp > 0xFFFF ? 0xFFFF : hp)); }

// A session counts only with at least one remote member, since GetMemberCount leaves this machine
// out; a host alone sends nothing.
bool SyncSessionActive(ChrSessionLinks& s) {
  const tl_int32 state = s.GetSessionState();
  return (state == kSyncHost || state == kSyncClient) && s.GetMemberCount() > 0;
}

// A character without an entry, or whose entry has no action flags, reads as not dead.
bool SyncDeadFlag(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  return e && e->actionFlags && (e->actionFlags->flags & 1) != 0;
}

// Without an action frame both words are -1, the same value Reset stores for an entry with no
// character.
void SyncReadActions(ChrIns& chr, tl_int32 out[2]) {
  const ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(chr);
  out[0] = af ? af->requests[0] : -1;
  out[1] = af ? af->requests[1] : -1;
}

// A block character that takes part in the synchronisation.
bool SyncTakesPart(const ChrIns* chr) {
  if (!chr || chr->netSyncId < 0 || chr->Query160()) return false;
  const WorldChrEntry* e = chr->GetEntry();
  // Both the wanted and the current state must be active, so a character still on its way in or
  // out is neither claimed nor owned.
  return e && e->target == WorldChrEntry::kStateActive && e->state == WorldChrEntry::kStateActive;
}

}  // namespace

tl_int32 ChrSessionLinks::GetSessionState() { return GetChrOnlineLinks().GetSessionState(); }

namespace {
// The session gate's index of the n-th member other than this machine, -1 when none.
tl_int32 RemoteMemberIndex(GameSessionGate& g, tl_int32 n) {
  for (tl_int32 i = 0; i < g.GetMemberCount(); ++i) {
    if (g.IsLocalMember(i)) continue;
    // The post-decrement counts down over remote members only. With three members and this machine
    // at index 1, n = 1 skips index 0, passes over 1 and returns 2.
    if (n-- == 0) return i;
  }
  return -1;
}
}  // namespace

// Counts by the same rule as RemoteMemberIndex, so the indices 0 to count - 1 are the ones
// GetMember can resolve.
tl_int32 ChrSessionLinks::GetMemberCount() {
  GameSessionGate* g = GetGameSessionGate();
  tl_int32 n = 0;
  for (tl_int32 i = 0; g && i < g->GetMemberCount(); ++i) n += g->IsLocalMember(i) ? 0 : 1;
  return n;
}

// Returns the peer pointer that the rest of this code uses as a member's identity; the gate's
// index is looked up again from it on each send or receive.
const void* ChrSessionLinks::GetMember(tl_int32 index) {
  GameSessionGate* g = GetGameSessionGate();
  const tl_int32 i = g && index >= 0 ? RemoteMemberIndex(*g, index) : -1;
  return i >= 0 ? g->GetMemberPeer(i) : nullptr;
}

const void* ChrSessionLinks::GetHostMember() {
  GameSessionGate* g = GetGameSessionGate();
  const tl_int32 i = g ? g->GetHostMember() : -1;
  return i >= 0 ? g->GetMemberPeer(i) : nullptr;
}

void ChrSessionLinks::SendToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) {
  if (GameSessionGate* g = GetGameSessionGate()) g->SendToAll(kind, data, size);
}

// A null member or one the gate does not find drops the packet silently. Callers rely on this when
// they pass on the result of GetPeerOf or GetHostMember unchecked.
void ChrSessionLinks::SendToMember(const void* member, tl_int32 kind, const tl_uint8* data, tl_uint32 size) {
  GameSessionGate* g = GetGameSessionGate();
  const tl_int32 i = g && member ? g->FindMember(member) : -1;
  if (i >= 0) g->SendToMember(i, kind, data, size);
}

// Zero stands for an unknown member as well as for a Take that yields nothing or fails, so the
// loops that read until zero end in all of these cases.
tl_uint32 ChrSessionLinks::ReceivePacket(const void* member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
  GameSessionGate* g = GetGameSessionGate();
  const tl_int32 i = g && member ? g->FindMember(member) : -1;
  const tl_int32 n = i >= 0 ? g->Take(i, kind, buffer, capacity) : -1;
  return n > 0 ? static_cast<tl_uint32>(n) : 0u;
}

// Yields a peer only for a player who is a remote member of the session; a non-player, a player
// without a known peer and the local player all give null.
const void* ChrSessionLinks::GetPeerOf(const ChrIns& player) {
  if (!player.IsPlayerIns()) return nullptr;
  const void* peer = nullptr;
  static_cast<const PlayerIns&>(player).GetPeerHandle(peer);
  GameSessionGate* g = GetGameSessionGate();
  const tl_int32 i = g && peer ? g->FindMember(peer) : -1;
  return i >= 0 && !g->IsLocalMember(i) ? peer : nullptr;
}

ChrSessionLinks& GetChrSessionLinks() { return g_session ? *g_session : g_sessionBase; }
void SetChrSessionLinks(ChrSessionLinks* links) { g_session = links; }

// Packs a pose into eight bytes: three signed 16-bit offsets from the origin in hundredths, then
// the middle rotation angle scaled so that pi maps to 32767. An offset of 1.5 is stored as 150,
// bytes 96 00. Offsets beyond 327.67 and angles beyond pi are clamped, not wrapped, and the other
// two angles are not carried.
void PackPose8(const NetPose& pose, const tl_float32 origin[3], tl_uint8 out[8]) {
  for (int i = 0; i < 3; ++i) {
    SyncPutU16(out + 2 * i, static_cast<tl_uint16>(SyncQuantise(pose.position[i] - origin[i], 100.0f)));
  }
  SyncPutU16(out + 6, static_cast<tl_uint16>(SyncQuantise(pose.rotation[1], 32767.0f / 3.14159265f)));
}

// The inverse of PackPose8, which gives the right place only with the same origin the sender used.
void UnpackPose8(const tl_uint8 in[8], const tl_float32 origin[3], NetPose& pose) {
  for (int i = 0; i < 3; ++i) {
    // The cast through the signed type restores negative offsets: 0xFF6A becomes -150, hence -1.5
    // from the origin.
    pose.position[i] = origin[i] + static_cast<tl_float32>(static_cast<tl_int16>(SyncGetU16(in + 2 * i))) * 0.01f;
  }
  pose.rotation[0] = pose.rotation[2] = 0.0f;
  pose.rotation[1] = static_cast<tl_float32>(static_cast<tl_int16>(SyncGetU16(in + 6))) * (3.14159265f / 32767.0f);
}

// ---- NetBlockSync

namespace {

// An array of n value-initialised elements on the default heap (null when short).
template <class T>
T* SyncArray(tl_int32 n) {
  // Raw heap memory is taken first and each element constructed in place, so the block must go
  // back through SyncFree and not through delete[].
  void* block = TLAllocate(sizeof(T) * static_cast<tl_size>(n), alignof(T), TLGetDefaultHeap());
  if (!block) return nullptr;
  T* items = static_cast<T*>(block);
  for (tl_int32 i = 0; i < n; ++i) new (&items[i]) T();
  return items;
}

template <class T>
void SyncFree(T*& items) {
  // Gives the block back without running destructors, so it suits only element types that need
  // none. The pointer is nulled through the reference, which turns a repeated call into a no-op.
  if (items) TLDeallocate(items);
  items = nullptr;
}

}  // namespace

// The entry count is read from the table once, here, and sizes all five parallel arrays; index i
// means the same character in each of them and in the table.
NetBlockSync::NetBlockSync(tl_int32 s, WorldChrEntryTable* t) : slot(s), table(t) {
  count = t && t->count > 0 ? t->count : 0;
  if (count > 0) {
    owner = SyncArray<tl_int16>(count);
    pose = SyncArray<NetPose>(count);
    // The two-word rows are allocated as one flat run of 2 * count values and then viewed as rows,
    // so word k of entry i is element 2 * i + k.
    actions = reinterpret_cast<tl_int32(*)[2]>(SyncArray<tl_int32>(2 * count));
    state = reinterpret_cast<tl_uint16(*)[2]>(SyncArray<tl_uint16>(2 * count));
    flags = SyncArray<tl_uint8>(count);
    if (!owner || !pose || !actions || !state || !flags) {
      // A record that cannot be had synchronises nothing.
      SyncFree(owner), SyncFree(pose), SyncFree(actions), SyncFree(state), SyncFree(flags);
      // With a count of zero the loops here, in Reset and in the senders pass over the record, so
      // the null arrays are never indexed.
      count = 0;
    }
    // Ownership starts at -1, nobody, and is set here rather than in Reset; a later Reset
    // therefore keeps the owners already granted.
    for (tl_int32 i = 0; i < count; ++i) owner[i] = -1;
  }
  Reset();
}

NetBlockSync::~NetBlockSync() {
  SyncFree(owner);
  SyncFree(pose);
  SyncFree(actions);
  SyncFree(state);
  SyncFree(flags);
}

// Takes the characters' present pose and actions as the new baseline and drops every pending flag,
// received or to be sent. The owner array is left alone.
void NetBlockSync::Reset() {
  for (tl_int32 i = 0; i < count; ++i) {
    ChrIns* chr = table ? table->GetChr(i) : nullptr;
    pose[i] = NetPose();
    actions[i][0] = actions[i][1] = -1;
    if (chr) {
      tl_float32 p[4], a[4];
      chr->GetPhysicsPosition(p);
      chr->GetPhysicsAngles(a);
      for (int k = 0; k < 3; ++k) pose[i].position[k] = p[k], pose[i].rotation[k] = a[k];
      SyncReadActions(*chr, actions[i]);
    }
    // kNoHp marks an hp that is not known yet; SyncNetStates skips it when it applies a state to a
    // character.
    state[i][0] = kNoHp;
    state[i][1] = 0;
    flags[i] = 0;
  }
}

// ---- NetWorldChrSync

NetWorldChrSync* CreateNetWorldChrSync(WorldChrManImp* man, tl_int32 slotCount) {
  return new (alignof(NetWorldChrSync), TLGetDefaultHeap()) NetWorldChrSync(man, slotCount);
}
void DestroyNetWorldChrSync(NetWorldChrSync* sync) { TLDelete(sync); }
void NetSyncRegisterTable(NetWorldChrSync* sync, WorldChrEntryTable* table, tl_int32 slot) {
  if (sync) sync->RegisterTable(table, slot);
}

NetWorldChrSync::NetWorldChrSync(WorldChrManImp* m, tl_int32 slots) : man(m) {
  // A negative count becomes 0 and a large one kMaxSlots; RegisterTable then checks slots against
  // this clamped value.
  slotCount = slots < 0 ? 0 : (slots > kMaxSlots ? kMaxSlots : slots);
  if (const GameMan* game = GameMan::GetInstance()) {
    debugNode = DbgMenuAddOwned(game->GetDebugParent(0), new DbgMenuStaticLabelNode(u"NetWorldChrSync"));
  }
}

NetWorldChrSync::~NetWorldChrSync() {
  DbgMenuRemoveOwned(debugNode);
  // The records belong to blockSyncs. The active list only points at the same objects, so nothing
  // is deleted through it.
  for (NetBlockSync*& b : blockSyncs) {
    TLDelete(b);
    b = nullptr;
  }
  for (tl_int32 i = 0; i < claimRecordCount; ++i) TLDelete(claimRecords[i]);
  claimRecordCount = 0;
}

// A table registers the slot and a null table unregisters it. The record is made on the first
// registration and lives until the unregistration deletes it.
void NetWorldChrSync::RegisterTable(WorldChrEntryTable* table, tl_int32 slot) {
  if (slot < 0 || slot >= slotCount) return;
  if (table) {
    if (!blockSyncs[slot]) blockSyncs[slot] = new (alignof(NetBlockSync), TLGetDefaultHeap()) NetBlockSync(slot, table);
    for (tl_int32 i = 0; i < activeCount; ++i) {
      // A slot already listed must not enter twice, or its characters would be visited twice in
      // each pass.
      if (active[i] == blockSyncs[slot]) return;
    }
    tl_int32 at = activeCount;
    // Keeps the active list sorted by slot by shifting larger ones up. With slots 1, 4 and 9
    // listed, slot 5 moves 9 to the fourth place and takes the third.
    while (at > 0 && active[at - 1]->slot > slot) {
      active[at] = active[at - 1];
      --at;
    }
    active[at] = blockSyncs[slot];
    ++activeCount;
    return;
  }
  NetBlockSync* record = blockSyncs[slot];
  if (!record) return;
  // The record leaves the active list before it is deleted, and the rest closes up in order, so no
  // pass over the list can meet a dangling pointer.
  for (tl_int32 i = 0; i < activeCount; ++i) {
    if (active[i] != record) continue;
    for (tl_int32 j = i + 1; j < activeCount; ++j) active[j - 1] = active[j];
    active[--activeCount] = nullptr;
    break;
  }
  TLDelete(record);
  blockSyncs[slot] = nullptr;
}

void NetWorldChrSync::ResetAll() {
  for (tl_int32 i = 0; i < activeCount; ++i) active[i]->Reset();
}

void NetWorldChrSync::ClearOwners() {
  for (tl_int32 i = 0; i < activeCount; ++i) {
    for (tl_int32 k = 0; k < active[i]->count; ++k) active[i]->owner[k] = -1;
  }
}

// Splits a 16-bit short handle into its slot and the index in that slot's record. The range check
// also turns away -1, the padding handle of the packets. The two outputs may be used only when the
// answer is true, since block can be null otherwise.
bool NetWorldChrSync::Find(tl_int32 shortHandle, NetBlockSync*& block, tl_int32& index) const {
  if (shortHandle < 0 || shortHandle > 0xFFFF) return false;
  block = GetBlock(ChrShortHandleSlot(static_cast<tl_uint32>(shortHandle)));
  index = ChrShortHandleIndex(static_cast<tl_uint32>(shortHandle));
  return block && block->InRange(index);
}

bool NetWorldChrSync::IsOwned(tl_int32 h) const {
  NetBlockSync* b;
  tl_int32 i;
  // Any value other than -1 means that this machine has been given the character; an unknown
  // handle reads as not owned.
  return Find(h, b, i) && b->owner[i] != -1;
}
void NetWorldChrSync::SetOwner(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (Find(h, b, i)) b->owner[i] = 1;
}
// Only a mark is needed here, because SendPoses reads the physics pose itself when it builds the
// packet.
void NetWorldChrSync::MarkPoseDirty(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (Find(h, b, i)) b->flags[i] |= NetBlockSync::kPoseToSend;
}
// Hands out a received pose once: the received bit goes and the taken bit stays behind, which Step
// later checks to decide whether the initial synchronisation is complete. The pointer leads into
// the record, so the next received pose overwrites what it shows.
const NetPose* NetWorldChrSync::TakeReceivedPose(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (!Find(h, b, i) || !(b->flags[i] & NetBlockSync::kPoseReceived)) return nullptr;
  b->flags[i] = static_cast<tl_uint8>((b->flags[i] & ~NetBlockSync::kPoseReceived) | NetBlockSync::kPoseTaken);
  return &b->pose[i];
}
const NetPose* NetWorldChrSync::GetPose(tl_int32 h) const {
  NetBlockSync* b;
  tl_int32 i;
  return Find(h, b, i) ? &b->pose[i] : nullptr;
}
void NetWorldChrSync::ClearActionsReceived(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (Find(h, b, i)) b->flags[i] = static_cast<tl_uint8>(b->flags[i] & ~NetBlockSync::kActionsReceived);
}
// Reading leaves the received bit set, so the same words come back on each call until
// ClearActionsReceived is called for the handle.
const tl_int32* NetWorldChrSync::GetReceivedActions(tl_int32 h) const {
  NetBlockSync* b;
  tl_int32 i;
  return Find(h, b, i) && (b->flags[i] & NetBlockSync::kActionsReceived) ? b->actions[i] : nullptr;
}
const tl_int32* NetWorldChrSync::GetActions(tl_int32 h) const {
  NetBlockSync* b;
  tl_int32 i;
  return Find(h, b, i) ? b->actions[i] : nullptr;
}
// Unlike the received actions, a state is consumed by reading it: the bit is cleared here and a
// second call gives null until another packet arrives.
const tl_uint16* NetWorldChrSync::TakeReceivedState(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (!Find(h, b, i) || !(b->flags[i] & NetBlockSync::kStateReceived)) return nullptr;
  b->flags[i] = static_cast<tl_uint8>(b->flags[i] & ~NetBlockSync::kStateReceived);
  return b->state[i];
}
const tl_uint16* NetWorldChrSync::GetState(tl_int32 h) const {
  NetBlockSync* b;
  tl_int32 i;
  return Find(h, b, i) ? b->state[i] : nullptr;
}
void NetWorldChrSync::MarkStateChanged(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (Find(h, b, i)) b->flags[i] |= NetBlockSync::kStateChanged;
}
// Queues the handle and not the words, so SendActions sends whatever the entry holds at that time,
// and several changes between two sends go out as one record.
void NetWorldChrSync::QueueActions(tl_int32 h) {
  NetBlockSync* b;
  tl_int32 i;
  if (!Find(h, b, i)) return;
  b->flags[i] |= NetBlockSync::kActionsQueued;
  for (tl_int32 k = 0; k < actionPendingCount; ++k) {
    if (actionPending[k] == static_cast<tl_uint16>(h)) return;
  }
  // The limit is also the number of records SendActions has room for in its packet, so the whole
  // queue always fits into one send.
  if (actionPendingCount < kMaxActions) actionPending[actionPendingCount++] = static_cast<tl_uint16>(h);
}

ChrIns* NetWorldChrSync::ChrOf(NetBlockSync& block, tl_int32 index) const {
  return block.table ? block.table->GetChr(index) : nullptr;
}

// Claim records are kept one per player handle. The answer is null when there is none and create
// is false, or when the list is full; a new record belongs to this object until ResolveClaims or
// the destructor deletes it.
ClaimRecord* NetWorldChrSync::FindClaimRecord(tl_uint32 handle, bool create) {
  for (tl_int32 i = 0; i < claimRecordCount; ++i) {
    if (claimRecords[i]->GetHandle() == handle) return claimRecords[i];
  }
  if (!create || claimRecordCount >= kMaxClaimRecords) return nullptr;
  ClaimRecord* record = new (alignof(ClaimRecord), TLGetDefaultHeap()) ClaimRecord(handle);
  claimRecords[claimRecordCount++] = record;
  return record;
}

// ---- the frame

void NetWorldChrSync::Gather() {
  if (!man || !(man->GetFocusChr() || man->localPlayer)) return;
  ChrSessionLinks& session = GetChrSessionLinks();
  const bool together = session.GetMemberCount() > 0;
  if (together) {
    for (tl_int32 b = 0; b < activeCount; ++b) {
      NetBlockSync& block = *active[b];
      for (tl_int32 i = 0; i < block.count; ++i) {
        ChrIns* chr = ChrOf(block, i);
        if (!SyncTakesPart(chr)) continue;
        const WorldChrEntry* e = chr->GetEntry();
        // Suspended characters, those with a skip level of -1 to 4 and those with the state bit
        // set are worth claiming; the others are passed over before the priority is computed.
        const bool near = e->IsSuspended() || (chr->skipLevel >= -1 && chr->skipLevel <= 4) ||
                          (chr->stateFlags & 0x08) != 0;
        if (!near) continue;
        const tl_int32 strength = chr->ComputeUpdatePriority();
        if (strength > 0 && ownClaimCount < ClaimRecord::kMaxClaims) {
          // One word carries the whole claim, priority in the upper half and short handle in the
          // lower. Priority 300 for handle 0x0405 gives 0x012C0405.
          ownClaims[ownClaimCount++] = (static_cast<tl_uint32>(strength & 0xFFFF) << 16) |
                                       (static_cast<tl_uint32>(chr->netSyncId) & 0xFFFF);
        }
      }
    }
  } else {
    // Owners are cleared first so that a character that no longer takes part loses its mark.
    ClearOwners();
    for (tl_int32 b = 0; b < activeCount; ++b) {
      NetBlockSync& block = *active[b];
      for (tl_int32 i = 0; i < block.count; ++i) {
        if (SyncTakesPart(ChrOf(block, i))) block.owner[i] = 1;
      }
    }
  }
  SendClaims();
  // The list is rebuilt on each call, so claims not sent because the timer is still running are
  // dropped and replaced by fresh ones.
  ownClaimCount = 0;
}

// The host files its claims in its own claim record, where they compete with those of the other
// players in ResolveClaims. A client sends them to the host, at most once per claimSendInterval;
// Step counts the timer down.
void NetWorldChrSync::SendClaims() {
  ChrSessionLinks& session = GetChrSessionLinks();
  if (!SyncSessionActive(session)) return;
  if (session.GetSessionState() == kSyncHost) {
    if (man && man->localPlayer) {
      if (ClaimRecord* own = FindClaimRecord(static_cast<tl_uint32>(man->localPlayer->GetHandle()), true)) {
        own->SetClaims(ownClaimCount, ownClaims);
      }
    }
    return;
  }
  if (claimSendTimer > 0.0f) return;
  // A count word is followed by that many claim words, so three claims make 16 bytes.
  // ReceiveClaims refuses a packet whose count and size disagree.
  tl_uint8 packet[4 + 4 * ClaimRecord::kMaxClaims];
  SyncPutU32(packet, static_cast<tl_uint32>(ownClaimCount));
  for (tl_int32 i = 0; i < ownClaimCount; ++i) SyncPutU32(packet + 4 + 4 * i, ownClaims[i]);
  session.SendToMember(session.GetHostMember(), kNetPacketClaims, packet, static_cast<tl_uint32>(4 + 4 * ownClaimCount));
  claimSendTimer = claimSendInterval;
}

// The host's arbitration: it drops the records of players who are gone, settles each pair of
// records against each other, then hands every player what is left of its claims.
void NetWorldChrSync::ResolveClaims() {
  // Records whose player is gone go first.
  for (tl_int32 i = 0; i < claimRecordCount;) {
    // Claim records hold handles and not pointers, so whether the player still exists is asked
    // anew on each pass.
    const bool alive = man && man->GetChrInsByHandle(static_cast<tl_int32>(claimRecords[i]->GetHandle()));
    if (alive) {
      ++i;
      continue;
    }
    TLDelete(claimRecords[i]);
    // The next record slides into place i, which is why i does not advance after a removal.
    for (tl_int32 j = i + 1; j < claimRecordCount; ++j) claimRecords[j - 1] = claimRecords[j];
    claimRecords[--claimRecordCount] = nullptr;
  }
  for (tl_int32 a = 0; a < claimRecordCount; ++a) {
    // Starting at a + 1 settles each pair exactly once and never a record against itself.
    for (tl_int32 b = a + 1; b < claimRecordCount; ++b) claimRecords[a]->ResolveAgainst(claimRecords[b]);
  }
  ChrSessionLinks& session = GetChrSessionLinks();
  for (tl_int32 r = 0; r < claimRecordCount; ++r) {
    ClaimRecord& record = *claimRecords[r];
    ChrIns* player = man ? man->GetChrInsByHandle(static_cast<tl_int32>(record.GetHandle())) : nullptr;
    if (player && man->localPlayer && player == man->localPlayer) {
      // The host's own grant is applied directly. Clearing first matters, because a character lost
      // to another player must stop being owned here.
      ClearOwners();
      for (tl_int32 k = 0; k < record.GetCount(); ++k) SetOwner(static_cast<tl_int32>(record.GetClaim(k) & 0xFFFF));
    } else if (player && player->IsPlayerIns()) {
      tl_uint32 words[ClaimRecord::kMaxClaims + 1];
      // The record is written out as a count and its remaining claims, the same layout as a claims
      // packet. The returned size is in bytes, hence the division by four for the words.
      const tl_uint32 size = record.ToArray(words);
      tl_uint8 packet[4 * (ClaimRecord::kMaxClaims + 1)];
      for (tl_uint32 w = 0; w < size / 4; ++w) SyncPutU32(packet + 4 * w, words[w]);
      session.SendToMember(session.GetPeerOf(*player), kNetPacketGranted, packet, size);
    }
  }
}

void NetWorldChrSync::ReceiveClaims(const void* member, const tl_uint8* data, tl_uint32 size) {
  if (!data || size < 4 || (size - 4) % 4 != 0) return;
  const tl_uint32 n = SyncGetU32(data);
  // The count is compared with the size divided by four, not multiplied up, because 4 + 4 * n
  // could wrap: n = 0x40000000 would come out as 4.
  if (n != (size - 4) / 4) return;
  // Claims are filed under the player the sending peer belongs to, so a member without a player
  // character yet has its packet ignored.
  PlayerIns* player = man ? man->FindPlayerByPeerHandle(member) : nullptr;
  if (!player) return;
  ClaimRecord* record = FindClaimRecord(static_cast<tl_uint32>(player->GetHandle()), true);
  if (!record) return;
  tl_uint32 claims[ClaimRecord::kMaxClaims];
  // Claims beyond kMaxClaims are cut off, since the local array holds no more.
  const tl_int32 count = n > static_cast<tl_uint32>(ClaimRecord::kMaxClaims) ? ClaimRecord::kMaxClaims
                                                                             : static_cast<tl_int32>(n);
  for (tl_int32 i = 0; i < count; ++i) claims[i] = SyncGetU32(data + 4 + 4 * i);
  record->SetClaims(count, claims);
}

void NetWorldChrSync::ReceiveGrantedClaims(const tl_uint8* data, tl_uint32 size) {
  if (!data || size < 4 || (size - 4) % 4 != 0) return;
  const tl_uint32 n = SyncGetU32(data);
  if (n != (size - 4) / 4) return;
  // A grant replaces the whole ownership and adds nothing to the old one, so a grant with a count
  // of zero releases every character.
  ClearOwners();
  // Only the low half of a claim word matters here; the priority has done its work on the host.
  // Handles without a record are ignored by SetOwner.
  for (tl_uint32 i = 0; i < n; ++i) SetOwner(static_cast<tl_int32>(SyncGetU32(data + 4 + 4 * i) & 0xFFFF));
}

void NetWorldChrSync::ReceivePoses(const tl_uint8* data, tl_uint32 size) {
  // SendPoses pads its packets to a fixed number of records, so any other size is refused whole.
  if (!data || size != 12u * kPosesPerPacket) return;
  for (tl_int32 r = 0; r < kPosesPerPacket; ++r) {
    const tl_uint8* record = data + 12 * r;
    const tl_int32 handle = static_cast<tl_int32>(SyncGetU32(record));
    NetBlockSync* block;
    tl_int32 i;
    if (handle == -1 || !Find(handle, block, i)) continue;
    const ChrIns* chr = ChrOf(*block, i);
    const tl_float32 zero[3] = {};
    // The origin must match the one in SendPoses: the character's initial position, or zero where
    // no character exists.
    UnpackPose8(record + 4, chr ? chr->initialPosition : zero, block->pose[i]);
    block->flags[i] |= NetBlockSync::kPoseReceived;
  }
}

// Reads the 20-byte answer to a pose request: the short handle in two bytes, two unused bytes, the
// packed pose at 4 and the two action words at 12 and 16.
void NetWorldChrSync::ReceivePoseAnswer(const tl_uint8* data, tl_uint32 size) {
  if (!data || size != 20) return;
  const tl_int32 handle = SyncGetU16(data);
  NetBlockSync* block;
  tl_int32 i;
  if (!Find(handle, block, i)) return;
  ChrIns* chr = ChrOf(*block, i);
  tl_float32 origin[4] = {0, 0, 0, 1};
  if (chr) chr->GetPosition(origin);
  UnpackPose8(data + 4, origin, block->pose[i]);
  if (chr) {
    // Only the angles are set on the character at once. The pose and actions stay in the record
    // under their received bits for the readers to pick up.
    const tl_float32 angles[4] = {block->pose[i].rotation[0], block->pose[i].rotation[1], block->pose[i].rotation[2], 0};
    chr->SetRotationAngles(angles);
  }
  block->actions[i][0] = static_cast<tl_int32>(SyncGetU32(data + 12));
  block->actions[i][1] = static_cast<tl_int32>(SyncGetU32(data + 16));
  block->flags[i] |= NetBlockSync::kPoseReceived | NetBlockSync::kActionsReceived;
}

// Action packets are not padded: any whole number of 12-byte records up to kMaxActions is
// accepted, each a handle and two action words. Records with an unknown handle are skipped and the
// rest still apply.
void NetWorldChrSync::ReceiveActions(const tl_uint8* data, tl_uint32 size) {
  if (!data || size == 0 || size % 12 != 0 || size > 12u * kMaxActions) return;
  for (tl_uint32 at = 0; at < size; at += 12) {
    NetBlockSync* block;
    tl_int32 i;
    if (!Find(static_cast<tl_int32>(SyncGetU32(data + at)), block, i)) continue;
    block->actions[i][0] = static_cast<tl_int32>(SyncGetU32(data + at + 4));
    block->actions[i][1] = static_cast<tl_int32>(SyncGetU32(data + at + 8));
    block->flags[i] |= NetBlockSync::kActionsReceived;
  }
}

void NetWorldChrSync::ReceiveStates(const tl_uint8* data, tl_uint32 size) {
  // Full and changed-only states share this one size, because SendStates pads both kinds to
  // kFullPerPacket records.
  if (!data || size != 8u * kFullPerPacket) return;
  for (tl_int32 r = 0; r < kFullPerPacket; ++r) {
    const tl_uint8* record = data + 8 * r;
    const tl_int32 handle = static_cast<tl_int32>(SyncGetU32(record));
    NetBlockSync* block;
    tl_int32 i;
    if (handle == -1 || !Find(handle, block, i)) continue;
    block->state[i][0] = SyncGetU16(record + 4);
    block->state[i][1] = SyncGetU16(record + 6);
    block->flags[i] |= NetBlockSync::kStateReceived;
  }
}

// Effects arrive as a sequence of eight-byte packets told apart by the low two bits: 2 sets the
// time base, 1 chooses the target, 0 adds one effect to it. The time base and target are
// remembered between packets, so the order of arrival matters.
void NetWorldChrSync::ReceiveEffectSync(const tl_uint8* data, tl_uint32 size) {
  if (!data || size != 8 || !man) return;
  const tl_uint32 tag = SyncGetU32(data) & 3u;
  const tl_uint32 word = SyncGetU32(data + 4);
  if (tag == 2) {
    effectTimeBase = word & 0x3FFFFFFFu;
    // Each active character gets the host's time base together with this machine's own tick count
    // at its arrival, which ties the two clocks to each other.
    const tl_int32 span = static_cast<tl_int32>(GetChrSessionLinks().GetTicks16());
    for (tl_int32 b = 0; b < activeCount; ++b) {
      for (tl_int32 i = 0; i < active[b]->count; ++i) {
        ChrIns* chr = ChrOf(*active[b], i);
        if (!chr || !chr->GetEntry() || chr->GetEntry()->state != WorldChrEntry::kStateActive) continue;
        chr->effectSyncTick = static_cast<tl_int32>(effectTimeBase);
        chr->effectSyncSpan = span;
      }
    }
  } else if (tag == 1) {
    // The handle sits above a 14-bit effect count. The count is not read, and a handle that
    // resolves to nothing leaves a null target, so the effects that follow are skipped.
    effectTarget = man->GetChrInsByShortHandle(static_cast<tl_int32>((word >> 14) & 0xFFFF));
  } else if (tag == 0) {
    if (effectTarget && effectTarget->GetSpecialEffect()) {
      // The id occupies 17 bits above a 13-bit fraction. A word of 40964095 splits into id 5000
      // and 4095, and 4095 / 8191 is just under one half.
      const tl_int32 id = static_cast<tl_int32>((word >> 13) & 0x1FFFF);
      const tl_float32 fraction = static_cast<tl_float32>(word & 0x1FFF) / 8191.0f;
      effectTarget->AddSpecialEffectAged(id, effectTimeBase, fraction);
    }
  }
}

void NetWorldChrSync::ReceiveGroupMasks(const tl_uint8* data, tl_uint32 size) {
  if (!data || size != 36 || !man) return;
  ChrIns* chr = man->GetChrInsByShortHandle(static_cast<tl_int32>(SyncGetU32(data)));
  // Masks are taken only for a character that is not active; an active one keeps its own.
  if (!chr || (chr->GetEntry() && chr->GetEntry()->state == WorldChrEntry::kStateActive)) return;
  for (int w = 0; w < 4; ++w) {
    // The packet is a handle word, four draw-group words from byte 4 and four display-group words
    // from byte 20, 36 bytes in all.
    chr->drawGroup.words[w] = SyncGetU32(data + 4 + 4 * w);
    chr->dispGroup.words[w] = SyncGetU32(data + 20 + 4 * w);
  }
}

// Only the host answers requests, so it alone queues them; a request that finds the list full is
// dropped. The cursor starts at 0 and StepPoseRequests walks it through the given block.
void NetWorldChrSync::QueuePoseSync(const void* member, tl_int32 runningBlock) {
  if (GetChrSessionLinks().GetSessionState() != kSyncHost || poseRequestCount >= kMaxRequests) return;
  poseRequests[poseRequestCount++] = Request{member, runningBlock, 0};
}

void NetWorldChrSync::QueueEffectSync(const void* member, tl_int32 runningBlock) {
  if (GetChrSessionLinks().GetSessionState() != kSyncHost || effectRequestCount >= kMaxRequests) return;
  effectRequests[effectRequestCount++] = Request{member, runningBlock, 0};
}

// Serves one entry of each request per call, which spreads a block over many calls: 40 entries
// take 40 calls, and the next one removes the request. An empty entry uses up its call without
// sending.
void NetWorldChrSync::StepPoseRequests() {
  ChrSessionLinks& session = GetChrSessionLinks();
  for (tl_int32 r = 0; r < poseRequestCount;) {
    Request& q = poseRequests[r];
    NetBlockSync* block = GetBlock(q.block);
    if (!block || q.cursor >= block->count) {
      // Removal closes the list up over place r, so r stays where it is and the following request
      // is still served in this call.
      for (tl_int32 j = r + 1; j < poseRequestCount; ++j) poseRequests[j - 1] = poseRequests[j];
      --poseRequestCount;
      continue;
    }
    const tl_int32 i = q.cursor++;
    if (ChrIns* chr = ChrOf(*block, i)) {
      tl_uint8 packet[20] = {};
      // The handle takes only two bytes here, where the other packets use four; the two bytes
      // after it stay zero from the initialiser.
      SyncPutU16(packet, static_cast<tl_uint16>(MakeChrShortHandle(block->slot, i)));
      NetPose pose;
      tl_float32 p[4], a[4];
      chr->GetPhysicsPosition(p);
      chr->GetPhysicsAngles(a);
      for (int k = 0; k < 3; ++k) pose.position[k] = p[k], pose.rotation[k] = a[k];
      PackPose8(pose, p, packet + 4);
      tl_int32 actions[2];
      SyncReadActions(*chr, actions);
      SyncPutU32(packet + 12, static_cast<tl_uint32>(actions[0]));
      SyncPutU32(packet + 16, static_cast<tl_uint32>(actions[1]));
      session.SendToMember(q.member, kNetPacketPoseAnswer, packet, sizeof packet);
    }
    ++r;
  }
}

void NetWorldChrSync::StepEffectRequests() {
  ChrSessionLinks& session = GetChrSessionLinks();
  // The time base must go out before any effect, because the receiver ages each effect against it.
  // The flag keeps later requests from sending it again.
  if (effectRequestCount > 0 && !timeBaseSent) {
    tl_uint8 packet[8];
    SyncPutU32(packet, 2);
    SyncPutU32(packet + 4, session.GetTicks16() & 0x3FFFFFFFu);
    session.SendToAll(kNetPacketEffectSync, packet, sizeof packet);
    timeBaseSent = 1;
  }
  for (tl_int32 r = 0; r < effectRequestCount;) {
    Request& q = effectRequests[r];
    NetBlockSync* block = GetBlock(q.block);
    if (!block || q.cursor >= block->count) {
      for (tl_int32 j = r + 1; j < effectRequestCount; ++j) effectRequests[j - 1] = effectRequests[j];
      --effectRequestCount;
      continue;
    }
    const tl_int32 i = q.cursor++;
    ChrIns* chr = ChrOf(*block, i);
    const SpecialEffect* list = chr ? chr->GetSpecialEffect() : nullptr;
    // Dead characters and those without an effect list are passed over, though their entry still
    // uses up this call.
    if (chr && chr->hp > 0 && list) {
      tl_int32 ids[64];
      tl_float32 fractions[64];
      tl_int32 n = 0;
      for (const SpecialEffectEntry* e = list->GetHead(); e && n < 64; e = e->next) {
        if (!e->IsActive()) continue;
        ids[n] = e->effectId;
        // An effect without a positive duration counts as full, which also avoids dividing by
        // zero. One with 15 of 60 left gives 0.25.
        fractions[n++] = e->duration > 0.0f ? e->remaining / e->duration : 1.0f;
      }
      tl_uint8 packet[8];
      SyncPutU32(packet, 1);
      SyncPutU32(packet + 4, (static_cast<tl_uint32>(n) & 0x3FFF) |
                                 ((static_cast<tl_uint32>(MakeChrShortHandle(block->slot, i)) & 0xFFFF) << 14));
      // The target goes out before its effects, since the receiver adds each effect to the last
      // target it was told.
      session.SendToAll(kNetPacketEffectSync, packet, sizeof packet);
      for (tl_int32 k = 0; k < n; ++k) {
        // Clamping comes before the 13-bit mask because a larger value would wrap: 1.5 gives
        // 12286, which the mask would cut to 4094, about one half.
        tl_float32 f = fractions[k] < 0.0f ? 0.0f : (fractions[k] > 1.0f ? 1.0f : fractions[k]);
        SyncPutU32(packet, 0);
        SyncPutU32(packet + 4, (static_cast<tl_uint32>(f * 8191.0f) & 0x1FFF) |
                                   ((static_cast<tl_uint32>(ids[k]) & 0x1FFFF) << 13));
        session.SendToAll(kNetPacketEffectSync, packet, sizeof packet);
      }
    }
    ++r;
  }
}

// Sends one packet of the current sweep over the block. The cursor lives between calls, so a large
// block goes out in several packets, and an entry marked behind the cursor waits for the next
// sweep.
void NetWorldChrSync::SendPoses(tl_int32 blockIndex) {
  NetBlockSync* block = GetBlock(blockIndex);
  if (!block) {
    poseSending = 0;
    return;
  }
  tl_uint8 packet[12 * kPosesPerPacket];
  tl_int32 n = 0;
  while (poseCursor < block->count && n < kPosesPerPacket) {
    const tl_int32 i = poseCursor++;
    // An entry marked but not owned is skipped with its mark intact, so it can still go out if
    // this machine is granted the character later.
    if (!(block->flags[i] & NetBlockSync::kPoseToSend) || block->owner[i] == -1) continue;
    block->flags[i] = static_cast<tl_uint8>(block->flags[i] & ~NetBlockSync::kPoseToSend);
    ChrIns* chr = ChrOf(*block, i);
    // The stored pose stands in when the table has no character at this index; otherwise the live
    // physics pose replaces it.
    NetPose pose = block->pose[i];
    if (chr) {
      tl_float32 p[4], a[4];
      chr->GetPhysicsPosition(p);
      chr->GetPhysicsAngles(a);
      for (int k = 0; k < 3; ++k) pose.position[k] = p[k], pose.rotation[k] = a[k];
    }
    const tl_float32 zero[3] = {};
    SyncPutU32(packet + 12 * n, static_cast<tl_uint32>(MakeChrShortHandle(block->slot, i)));
    PackPose8(pose, chr ? chr->initialPosition : zero, packet + 12 * n + 4);
    ++n;
  }
  if (poseCursor >= block->count) poseSending = 0;
  if (n == 0) return;
  // Unused records get the handle 0xFFFFFFFF, which the receiver reads as -1 and skips; the fixed
  // size is what ReceivePoses checks.
  for (tl_int32 r = n; r < kPosesPerPacket; ++r) {
    SyncPutU32(packet + 12 * r, 0xFFFFFFFFu);
    for (int k = 4; k < 12; ++k) packet[12 * r + k] = 0;
  }
  GetChrSessionLinks().SendToAll(kNetPacketPoses, packet, sizeof packet);
}

void NetWorldChrSync::SendActions() {
  if (actionPendingCount == 0) return;
  tl_uint8 packet[12 * kMaxActions];
  tl_int32 n = 0;
  for (tl_int32 k = 0; k < actionPendingCount; ++k) {
    NetBlockSync* block;
    tl_int32 i;
    // A handle whose record has been unregistered since it was queued is dropped here, so n can
    // end below the queue's length, even at 0.
    if (!Find(actionPending[k], block, i)) continue;
    block->flags[i] = static_cast<tl_uint8>(block->flags[i] & ~NetBlockSync::kActionsQueued);
    SyncPutU32(packet + 12 * n, actionPending[k]);
    SyncPutU32(packet + 12 * n + 4, static_cast<tl_uint32>(block->actions[i][0]));
    SyncPutU32(packet + 12 * n + 8, static_cast<tl_uint32>(block->actions[i][1]));
    ++n;
  }
  actionPendingCount = 0;
  if (n > 0) GetChrSessionLinks().SendToAll(kNetPacketActions, packet, static_cast<tl_uint32>(12 * n));
}

// Serves both the rolling full send and the changed-only send, each with its own cursor. Records
// hold the short handle, the hp and the generated flag in eight bytes.
void NetWorldChrSync::SendStates(tl_int32 blockIndex, bool changedOnly) {
  NetBlockSync* block = GetBlock(blockIndex);
  if (!block) return;
  tl_int32& cursor = changedOnly ? stateCursor : fullCursor;
  // The packet is sized by kFullPerPacket, so kStatesPerPacket must not be larger.
  const tl_int32 limit = changedOnly ? kStatesPerPacket : kFullPerPacket;
  tl_uint8 packet[8 * kFullPerPacket];
  tl_int32 n = 0;
  while (cursor < block->count && n < limit) {
    const tl_int32 i = cursor++;
    if (changedOnly && !(block->flags[i] & NetBlockSync::kStateChanged)) continue;
    // A full send clears the changed bit too, since the current value has just gone out and the
    // changed-only pass need not repeat it.
    block->flags[i] = static_cast<tl_uint8>(block->flags[i] & ~NetBlockSync::kStateChanged);
    SyncPutU32(packet + 8 * n, static_cast<tl_uint32>(MakeChrShortHandle(block->slot, i)));
    SyncPutU16(packet + 8 * n + 4, block->state[i][0]);
    SyncPutU16(packet + 8 * n + 6, block->state[i][1]);
    ++n;
  }
  // At the end of the block the full send starts over and so keeps circling, while the
  // changed-only sweep stops until Step's timer starts another.
  if (cursor >= block->count) {
    cursor = 0;
    if (changedOnly) stateSending = 0;
  }
  if (n == 0) return;
  for (tl_int32 r = n; r < kFullPerPacket; ++r) {
    SyncPutU32(packet + 8 * r, 0xFFFFFFFFu);
    SyncPutU32(packet + 8 * r + 4, 0);
  }
  GetChrSessionLinks().SendToAll(kNetPacketStates, packet, sizeof packet);
}

// Drains every packet kind from every remote member, filtered by role. The host takes claims; a
// client takes grants, pose answers, effects and states from the host alone. Poses, actions and
// group masks are accepted from any member, because any of them may own characters.
void NetWorldChrSync::ReceiveAll() {
  ChrSessionLinks& session = GetChrSessionLinks();
  const tl_int32 state = session.GetSessionState();
  tl_uint8 buffer[kSyncCapacity];
  const tl_int32 members = session.GetMemberCount();
  for (tl_int32 m = 0; m < members; ++m) {
    const void* member = session.GetMember(m);
    const bool fromHost = member && member == session.GetHostMember();
    tl_uint32 len;
    if (state == kSyncHost) {
      while ((len = session.ReceivePacket(member, kNetPacketClaims, buffer, kSyncCapacity)) != 0) {
        // A length above the buffer's capacity is not parsed, but the loop goes on to the next
        // packet.
        if (len <= kSyncCapacity) ReceiveClaims(member, buffer, len);
      }
    }
    if (state == kSyncClient && fromHost) {
      while ((len = session.ReceivePacket(member, kNetPacketGranted, buffer, kSyncCapacity)) != 0) {
        if (len <= kSyncCapacity) ReceiveGrantedClaims(buffer, len);
      }
      while ((len = session.ReceivePacket(member, kNetPacketPoseAnswer, buffer, kSyncCapacity)) != 0) {
        if (len <= kSyncCapacity) ReceivePoseAnswer(buffer, len);
      }
      while ((len = session.ReceivePacket(member, kNetPacketEffectSync, buffer, kSyncCapacity)) != 0) {
        if (len <= kSyncCapacity) ReceiveEffectSync(buffer, len);
      }
      while ((len = session.ReceivePacket(member, kNetPacketStates, buffer, kSyncCapacity)) != 0) {
        if (len <= kSyncCapacity) ReceiveStates(buffer, len);
      }
    }
    while ((len = session.ReceivePacket(member, kNetPacketPoses, buffer, kSyncCapacity)) != 0) {
      if (len <= kSyncCapacity) ReceivePoses(buffer, len);
    }
    while ((len = session.ReceivePacket(member, kNetPacketActions, buffer, kSyncCapacity)) != 0) {
      if (len <= kSyncCapacity) ReceiveActions(buffer, len);
    }
    while ((len = session.ReceivePacket(member, kNetPacketGroupMasks, buffer, kSyncCapacity)) != 0) {
      if (len <= kSyncCapacity) ReceiveGroupMasks(buffer, len);
    }
  }
}

void NetWorldChrSync::Step(tl_int32 runningBlock, tl_float32 dt) {
  // 1
  if (runningBlock != poseBlock) poseBlock = runningBlock, poseCursor = 0, poseSending = 0;
  // A new running block restarts the sweeps, because a cursor left from the old block would skip
  // the first entries of the new one.
  if (runningBlock != stateBlock) stateBlock = runningBlock, stateCursor = 0, stateSending = 0;
  if (runningBlock != fullBlock) fullBlock = runningBlock, fullCursor = 0, fullSending = 0;
  // 2
  claimResolveTimer -= dt;
  // Both claim timers run down even without an active session, so claims are sent and resolved
  // without delay once one begins.
  claimSendTimer -= dt;
  ChrSessionLinks& session = GetChrSessionLinks();
  if (!SyncSessionActive(session)) return;
  const bool host = session.GetSessionState() == kSyncHost;
  // 3-6, and every kind's receiving side
  ReceiveAll();
  // Receiving comes first, so a resolve in this call already works with the claims that have just
  // arrived.
  if (host) {
    if (claimResolveTimer <= 0.0f) {
      claimResolveTimer = claimResolveInterval;
      ResolveClaims();
    }
    StepPoseRequests();
    StepEffectRequests();
  } else if (!initialSyncDone) {
    if (NetBlockSync* block = GetBlock(poseBlock)) {
      bool all = true;
      // The client's initial synchronisation ends once every entry of the block has had a received
      // pose taken through TakeReceivedPose. A single untaken entry puts it off to a later call,
      // and a block with no entries passes at once.
      for (tl_int32 i = 0; i < block->count && all; ++i) all = (block->flags[i] & NetBlockSync::kPoseTaken) != 0;
      if (all) {
        for (tl_int32 i = 0; i < block->count; ++i) {
          if (ChrIns* chr = ChrOf(*block, i)) chr->CopyFloorGroupsWhileInactive();
        }
        initialSyncDone = 1;
      }
    }
  }
  // 7: poses
  poseTimer -= dt;
  if (!poseSending && poseTimer <= 0.0f) {
    poseSending = 1;
    poseCursor = 0;
    poseTimer = poseInterval;
  }
  // The phase flips on each call, so pose packets go out on every second call at most, while the
  // timer decides how often a new sweep begins.
  posePhase ^= 1;
  if (poseSending && posePhase) SendPoses(poseBlock);
  // 8: actions
  SendActions();
  if (host) {
    // 9: the full state, every fourth call
    if ((++fullFrameCount & 3) == 0) SendStates(fullBlock, false);
    // 10: changed states
    stateTimer -= dt;
    if (stateTimer <= 0.0f) {
      stateTimer = stateInterval;
      // A sweep still under way is left to finish; restarting it here could keep the last entries
      // of a large block from ever being reached.
      if (!stateSending) stateSending = 1, stateCursor = 0;
    }
    if (stateSending) SendStates(stateBlock, true);
  }
}

// ---- the manager's side

bool ChrWorldLinks::HasNetSyncEntry(tl_int32 netSyncId) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man && man->HasNetSyncEntry(netSyncId);
}

// The schedule's entry points look up the manager on each call and do nothing when there is none;
// the two that drive netSync also need it to exist.
void ChrScheduleLinks::ApplyNetDamage() {
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->ApplyNetDamage();
}
void ChrScheduleLinks::GatherNetSync() {
  if (WorldChrManImp* man = WorldChrManImp::GetInstance(); man && man->netSync) man->netSync->Gather();
}
void ChrScheduleLinks::StepNetSync(tl_int32 runningBlock, tl_float32 dt) {
  if (WorldChrManImp* man = WorldChrManImp::GetInstance(); man && man->netSync) man->netSync->Step(runningBlock, dt);
}
void ChrScheduleLinks::SyncNetIds() {
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->SyncNetStates();
}
void ChrScheduleLinks::ApplyNetEffects() {
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->ApplyNetEffects();
}

// Answers whether this machine owns the character, not merely whether a record covers the handle;
// without synchronisation the answer is false.
bool WorldChrManImp::HasNetSyncEntry(tl_int32 shortHandle) const { return netSync && netSync->IsOwned(shortHandle); }

void WorldChrManImp::QueuePoseSync(const void* member) {
  // The block is fixed at the moment of the request, so a later change of the running block does
  // not redirect an answer in progress.
  if (netSync) netSync->QueuePoseSync(member, GetChrScheduleLinks().GetRunningBlockIndex());
}

void WorldChrManImp::QueueEffectSync(const void* member) {
  if (netSync) netSync->QueueEffectSync(member, GetChrScheduleLinks().GetRunningBlockIndex());
}

void WorldChrManImp::MarkPoseDirty(tl_int32 h) {
  if (netSync) netSync->MarkPoseDirty(h);
}
void WorldChrManImp::ClearActionsReceived(tl_int32 h) {
  if (netSync) netSync->ClearActionsReceived(h);
}
const NetPose* WorldChrManImp::GetPose(tl_int32 h) const { return netSync ? netSync->GetPose(h) : nullptr; }
const tl_int32* WorldChrManImp::GetReceivedActions(tl_int32 h) const {
  return netSync ? netSync->GetReceivedActions(h) : nullptr;
}
void WorldChrManImp::QueueActions(tl_int32 h) {
  if (netSync) netSync->QueueActions(h);
}

// On the host this compares each character with the last stored hp and generated flag and marks
// the differences for sending. On a client it applies the states that ReceiveStates stored.
// Characters without a sync id are left out on both sides.
void WorldChrManImp::SyncNetStates() {
  if (!netSync) return;
  ChrSessionLinks& session = GetChrSessionLinks();
  const tl_int32 state = session.GetSessionState();
  if (state != kSyncHost && state != kSyncClient) return;
  for (tl_int32 b = 0; b < netSync->activeCount; ++b) {
    NetBlockSync& block = *netSync->active[b];
    for (tl_int32 i = 0; i < block.count; ++i) {
      ChrIns* chr = block.table ? block.table->GetChr(i) : nullptr;
      if (!chr || chr->netSyncId < 0) continue;
      WorldChrEntry* e = chr->GetEntry();
      if (state == kSyncHost) {
        const tl_uint16 hp = SyncClampHp(chr->hp);
        const tl_uint16 gen = e && e->IsGenerated() ? 1 : 0;
        // The stored pair is the last value noticed, so an unchanged character is not marked
        // again; a drop from 100 to 80 marks it once.
        if (block.state[i][0] != hp || block.state[i][1] != gen) {
          block.state[i][0] = hp;
          block.state[i][1] = gen;
          block.flags[i] |= NetBlockSync::kStateChanged;
        }
        continue;
      }
      if (!(block.flags[i] & NetBlockSync::kStateReceived)) continue;
      block.flags[i] = static_cast<tl_uint8>(block.flags[i] & ~NetBlockSync::kStateReceived);
      // Noted before the hp changes, because the death below must run only on the step from alive
      // to dead. The host's rolling full send repeats an hp of 0, and those repeats must not kill
      // again.
      const bool wasAlive = chr->hp > 0;
      if (block.state[i][0] != NetBlockSync::kNoHp) chr->SetHp(block.state[i][0]);
      const bool received = block.state[i][1] != 0;
      // Generated here but not on the host means the character has to come back, so it is revived
      // where it stands. In the other cases the host's flag is simply copied.
      if (e && e->IsGenerated() && !received) {
        tl_float32 p[4], a[4];
        chr->GetPhysicsPosition(p);
        chr->GetPhysicsAngles(a);
        chr->ReviveAt(p, a, false);
      } else {
        chr->SetEntryGenerated(received);
      }
      if (wasAlive && chr->hp <= 0) chr->KillNow();
    }
  }
}

// Applies one 12-byte damage record: the handle, then the hp and stamina losses as signed 16-bit
// values. The last four bytes are not read.
void WorldChrManImp::ApplyNetDamageRecord(const tl_uint8* data, tl_uint32 size) {
  if (!data || size != 12) return;
  ChrIns* chr = GetChrInsByShortHandle(static_cast<tl_int32>(SyncGetU32(data)));
  if (!chr) return;
  const tl_int32 hpDecrease = static_cast<tl_int16>(SyncGetU16(data + 4));
  const tl_int32 staminaDecrease = static_cast<tl_int16>(SyncGetU16(data + 6));
  // The losses are signed, so a negative one raises the value: a loss of -50 adds 50.
  chr->SetHp(chr->hp - hpDecrease);
  chr->SetStamina(chr->stamina - staminaDecrease);
  if (chr->hp <= 0) {
    chr->SetHp(0);
    // With 30 hp a loss of 50 leaves -20, which is set to 0 and resolves the death. A character
    // whose dead flag is already set does not go through it a second time.
    if (!SyncDeadFlag(*chr)) {
      chr->eventFlags |= 0x20;
      chr->ResolveDeferredDeath();
    }
  }
}

void WorldChrManImp::ApplyNetEffectRecord(const tl_uint8* data, tl_uint32 size) {
  if (!data || size != 12) return;
  // Bit 16 selects how the target is named: 0x10002 is the player in slot 2, while 0x0405 is the
  // short handle of a character.
  const tl_uint32 target = SyncGetU32(data) & 0x1FFFFu;
  ChrIns* chr = (target & 0x10000u) ? FindPlayerInsBySlot(static_cast<tl_int32>(target & 0xFFFF))
                                    : GetChrInsByShortHandle(static_cast<tl_int32>(target));
  if (!chr || !chr->GetSpecialEffect()) return;
  tl_int32 id = static_cast<tl_int32>(SyncGetU32(data + 4) & 0x1FFFFu);
  // Extends the sign of the 17-bit id, so 0x1FFFF becomes -1 and ids below 0x10000 stay as they
  // are.
  if (id & 0x10000) id -= 0x20000;
  // The effect starts with its full fraction, and the sender's 30-bit time stamp is passed along
  // for its age.
  chr->AddSpecialEffectAged(id, SyncGetU32(data + 8) & 0x3FFFFFFFu, 1.0f);
}

// Takes the damage packets of each remote member until none is left. The session state is not
// asked, so members in the session are all this needs.
void WorldChrManImp::ApplyNetDamage() {
  ChrSessionLinks& session = GetChrSessionLinks();
  tl_uint8 buffer[kSyncCapacity];
  const tl_int32 members = session.GetMemberCount();
  for (tl_int32 m = 0; m < members; ++m) {
    tl_uint32 len;
    while ((len = session.ReceivePacket(session.GetMember(m), kNetPacketDamage, buffer, kSyncCapacity)) != 0) {
      if (len <= kSyncCapacity) ApplyNetDamageRecord(buffer, len);
    }
  }
}

// Works like ApplyNetDamage on the effect packets; each record names its own target, so these do
// not depend on one another as the packets of ReceiveEffectSync do.
void WorldChrManImp::ApplyNetEffects() {
  ChrSessionLinks& session = GetChrSessionLinks();
  tl_uint8 buffer[kSyncCapacity];
  const tl_int32 members = session.GetMemberCount();
  for (tl_int32 m = 0; m < members; ++m) {
    tl_uint32 len;
    while ((len = session.ReceivePacket(session.GetMember(m), kNetPacketEffect, buffer, kSyncCapacity)) != 0) {
      if (len <= kSyncCapacity) ApplyNetEffectRecord(buffer, len);
    }
  }
}

}  // namespace NS_ZARN
