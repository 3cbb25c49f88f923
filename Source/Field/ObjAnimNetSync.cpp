// Not in a unity build: its small byte and text helpers share names with other field sources'.
// Object network sync: the animation-sync record, the blocks' sending of breaks and
// animation states, and the manager's receivers.
#include "Source/Field/ObjAnimNetSync.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjMan.h"

namespace NS_ZARN {

namespace {

// Joined by shifts, low byte first, so the result does not depend on alignment or host byte order.
tl_uint16 ReadU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | (p[1] << 8)); }
tl_uint32 ReadU32(const tl_uint8* p) {
  // Each byte is widened to unsigned before its shift, because p[3] << 24 as a plain int reaches
  // the sign bit.
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}
void PutU16(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}
void PutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}

tl_float32 Clamp(tl_float32 v, tl_float32 lo, tl_float32 hi) { return v < lo ? lo : v > hi ? hi : v; }

WorldBlockObj* BlockOf(const ObjIns* obj) {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  return man && obj ? man->GetBlock(obj->GetBlockIndex()) : nullptr;
}

// The packet header: two zero bytes, the count, the map id.
void PutHeader(tl_uint8* p, tl_uint32 count, tl_uint32 mapId) {
  // Both receivers drop a packet whose first two bytes are not zero.
  p[0] = 0;
  p[1] = 0;
  PutU16(p + 2, count);
  PutU32(p + 4, mapId);
}

}  // namespace

tl_uint32 PackObjAnimSyncWord(tl_int32 partIndex, tl_float32 time, bool provisional) {
  // Part 5 at 1.5 s gives 150 hundredths and, when settled, the word 0x96005. The time field holds
  // up to 524287 and wraps from 5242.88 s on. Non-finite or huge products become 0, because
  // casting them to a 64-bit integer is undefined.
  const tl_float32 hundredths = time * 100.0f;
  // Truncated toward zero; a value beyond 32 bits keeps only what the field can hold.
  const tl_int64 t = std::isfinite(hundredths) && std::fabs(hundredths) < 9.0e18f ? static_cast<tl_int64>(hundredths) : 0;
  return (static_cast<tl_uint32>(partIndex) & 0xFFFu) | ((static_cast<tl_uint32>(t) & 0x7FFFFu) << 12) |
         (provisional ? 0x80000000u : 0u);
}

tl_float32 ObjAnimSyncStep(tl_float32 dt, tl_int32 localId, tl_float32 remoteTime, tl_float32 localTime,
                           tl_float32 duration) {
  // The negated test also turns away a NaN duration, and it keeps a zero divisor out of fmod.
  if (localId < 0 || !(duration > 0.0f)) return dt;
  tl_float32 e = std::fmod(remoteTime, duration) - std::fmod(localTime, duration);
  // The difference is taken the short way round the loop: with duration 2, remote 0.1 and local
  // 1.9 give -1.8, which becomes 0.2, so the receiver speeds up a little instead of slowing down.
  if (e < -duration / 2.0f) e += duration;
  if (e > duration / 2.0f) e -= duration;
  // Error up to a tenth of dt is made up at once, the rest at a tenth of it per frame. With dt
  // 0.02 and e 0.2, c is 0.002 and s is 0.0418, which the last clamp cuts to 0.03.
  const tl_float32 c = Clamp(e, -0.1f * dt, 0.1f * dt);
  const tl_float32 s = dt + c + 0.1f * (e - c);
  return Clamp(s, 0.75f * dt, 1.5f * dt);
}

// ---- the record

ObjAnimNetSync::ObjAnimNetSync(ObjIns* owner, bool authority)
    : authority_(authority ? 1 : 0), owner_(owner) {
  const bool hasAnim = owner && owner->GetInstances().anim;
  // A receiver starts with the flag down, so a Push before the first entry leaves its state alone.
  provisional_ = authority && hasAnim ? 1 : 0;
  curId_ = tgtId_ = owner ? owner->GetAnimId() : -1;
}

ObjAnimNetSync::~ObjAnimNetSync() {}

void ObjAnimNetSync::Push() {
  if (authority_) {
    // The object is only queued here; SendAnimSync reads the record when it drains the list, so
    // the entry carries the values of that moment.
    if (WorldBlockObj* block = BlockOf(owner_)) block->AddToSendList(owner_);
    return;
  }
  if (provisional_) AdoptTarget();
}

void ObjAnimNetSync::AdoptTarget() {
  curId_ = tgtId_;
  // Time run since the entry arrived is added: a target of 2.0 s with 0.5 s elapsed becomes a
  // current time of 2.5 s.
  curTime_ = tgtTime_ + tgtElapsed_;
  curElapsed_ = 0.0f;
  provisional_ = 0;
}

void ObjAnimNetSync::Reset(tl_int32 animId, bool provisional) {
  curId_ = tgtId_ = animId;
  curTime_ = tgtTime_ = 0.0f;
  curElapsed_ = tgtElapsed_ = 0.0f;
  provisional_ = provisional ? 1 : 0;
}

void ObjAnimNetSync::Receive(tl_int32 animId, tl_float32 time, bool provisional) {
  provisional_ = provisional ? 1 : 0;
  // A provisional entry moves only the target, so the current animation and its clock run on until
  // AdoptTarget. A settled entry replaces both.
  if (!provisional) {
    curId_ = animId;
    curTime_ = time;
    curElapsed_ = 0.0f;
  }
  tgtId_ = animId;
  tgtTime_ = time;
  tgtElapsed_ = 0.0f;
}

void ObjAnimNetSync::TakeForSending(tl_uint32* word, tl_int32* animId) {
  *word = PackObjAnimSyncWord(owner_ ? owner_->GetPartIndex() : 0, curTime_ + curElapsed_, provisional_ != 0);
  *animId = curId_;
  // Cleared after the word is packed, since the packed time includes the current elapsed part.
  curElapsed_ = 0.0f;
  tgtElapsed_ = 0.0f;
}

void ObjAnimNetSync::Update(tl_float32 dt) {
  if (authority_ || !owner_) {
    step_ = dt;
    return;
  }
  ObjLinks& links = GetObjLinks();
  const ObjInstanceSet& inst = owner_->GetInstances();
  tl_int32 id = owner_->GetAnimId();
  // If no slot animation is found, the duration stays 0 and ObjAnimSyncStep returns plain dt.
  tl_float32 time = 0.0f, duration = 0.0f;
  tl_int32 slotId = -1;
  tl_float32 slotTime = 0.0f;
  if (inst.anim && owner_->GetAnimSlot() >= 0 && links.GetSlotAnim(inst.anim, owner_->GetAnimSlot(), &slotId, &slotTime)) {
    id = slotId;
    time = slotTime;
    duration = links.GetAnimDuration(inst.anim, owner_->GetAnimSlot());
    // The stored id follows the animation control.
    if (slotId != owner_->GetAnimId()) owner_->SetAnimation(slotId);
  }
  step_ = ObjAnimSyncStep(dt, id, curTime_ + curElapsed_, time, duration);
}

void ObjAnimNetSync::PostUpdate(tl_float32 dt) {
  // The received clocks advance by dt, not by step_: they estimate the authority's time, and the
  // stretched step closes the gap to them.
  if (!authority_) {
    curElapsed_ += dt;
    tgtElapsed_ += dt;
    return;
  }
  // Fallback for an object without a readable slot: the last id is kept, the time runs on by dt
  // and the state counts as provisional.
  tl_float32 t = curTime_ + curElapsed_ + dt;
  tl_int32 id = curId_;
  bool provisional = true;
  ObjLinks& links = GetObjLinks();
  if (owner_) {
    const ObjInstanceSet& inst = owner_->GetInstances();
    tl_int32 slotId = -1;
    tl_float32 slotTime = 0.0f;
    if (inst.anim && owner_->GetAnimSlot() >= 0 && links.GetSlotAnim(inst.anim, owner_->GetAnimSlot(), &slotId, &slotTime)) {
      t = slotTime;
      id = slotId;
      provisional = false;
    }
  }
  // The authority keeps current and target equal and folds the elapsed time into t, so the next
  // frame does not count it twice.
  curId_ = tgtId_ = id;
  curTime_ = tgtTime_ = t;
  curElapsed_ = tgtElapsed_ = 0.0f;
  provisional_ = provisional ? 1 : 0;
  if (provisional_) {
    heartbeat_ += dt;
    // Provisional state is queued again once more than 5 s of it has added up. The sum is not
    // cleared when the state settles, so separate provisional spells count together.
    if (heartbeat_ > 5.0f) {
      heartbeat_ = 0.0f;
      if (WorldBlockObj* block = BlockOf(owner_)) block->AddToSendList(owner_);
    }
  }
}

// ---- the object's record

ObjAnimNetSync* ObjIns::CreateAnimSync(bool authority) {
  // One record per object: a later call returns the first record and ignores its authority
  // argument.
  if (sync_) return sync_;
  void* block = WorldFeatureAlloc(sizeof(ObjAnimNetSync), alignof(ObjAnimNetSync));
  if (block) sync_ = new (block) ObjAnimNetSync(this, authority);
  return sync_;
}

// ---- lists

bool ObjPtrList::Append(ObjIns* obj) {
  // Capacity goes 8, 16, 32 and so on. If the allocation fails, the old array is still in place
  // and the list is unchanged.
  if (count == capacity) {
    const tl_int32 cap = capacity ? capacity * 2 : 8;
    auto* grown = static_cast<ObjIns**>(WorldFeatureAlloc(sizeof(ObjIns*) * static_cast<tl_size>(cap), alignof(ObjIns*)));
    if (!grown) return false;
    if (count) std::memcpy(grown, items, sizeof(ObjIns*) * static_cast<tl_size>(count));
    WorldFeatureFree(items);
    items = grown;
    capacity = cap;
  }
  items[count++] = obj;
  return true;
}

void ObjPtrList::Free() {
  WorldFeatureFree(items);
  *this = ObjPtrList();
}

// ---- a block's sending

void WorldBlockObj::AddToSendList(ObjIns* obj) {
  if (obj) sendList_.Append(obj);
}

void WorldBlockObj::SyncUpdate(tl_float32 dt) {
  for (tl_int32 i = 0; i < synced_.count; ++i) {
    if (ObjAnimNetSync* s = synced_.items[i]->GetAnimSync()) s->Update(dt);
  }
}

void WorldBlockObj::SyncPostUpdate(tl_float32 dt) {
  for (tl_int32 i = 0; i < synced_.count; ++i) {
    if (ObjAnimNetSync* s = synced_.items[i]->GetAnimSync()) s->PostUpdate(dt);
  }
}

// Drains the queue into packets of at most two entries: five objects with records go out as 2, 2
// and 1.
void WorldBlockObj::SendAnimSync() {
  ObjLinks& links = GetObjLinks();
  tl_int32 at = 0;
  while (at < sendList_.count) {
    tl_uint8 packet[kObjPacketHeader + 8 * kObjAnimSyncPacketMax];
    tl_uint32 n = 0;
    while (at < sendList_.count && n < kObjAnimSyncPacketMax) {
      ObjIns* obj = sendList_.items[at++];
      ObjAnimNetSync* s = obj ? obj->GetAnimSync() : nullptr;
      if (!s) continue;
      tl_uint32 word = 0;
      tl_int32 id = -1;
      s->TakeForSending(&word, &id);
      PutU32(packet + kObjPacketHeader + 8 * n, word);
      PutU32(packet + kObjPacketHeader + 8 * n + 4, static_cast<tl_uint32>(id));
      ++n;
    }
    if (n > 0) {
      PutHeader(packet, n, GetMapId());
      links.SendPacketToAll(kObjAnimSyncPacketKind, packet, kObjPacketHeader + 8 * n);
    }
  }
  sendList_.count = 0;
}

void WorldBlockObj::SendBreaks(const tl_int32* handles, tl_int32 count) {
  ObjLinks& links = GetObjLinks();
  for (tl_int32 at = 0; at < count;) {
    tl_uint8 packet[kObjPacketHeader + 2 * kObjBreakPacketMax];
    tl_uint32 n = 0;
    while (at < count && n < kObjBreakPacketMax) {
      // Only the low 16 bits of a handle travel; the receiver reads them back as a signed part
      // index.
      PutU16(packet + kObjPacketHeader + 2 * n, static_cast<tl_uint32>(handles[at++] & 0xFFFFF));
      ++n;
    }
    PutHeader(packet, n, GetMapId());
    links.SendPacketToAll(kObjBreakPacketKind, packet, kObjPacketHeader + 2 * n);
  }
}

// ---- the manager's receivers

WorldBlockObj* WorldObjManImp::FindBlockByMapId(tl_uint32 mapId) {
  if (world_) return GetBlock(world_->FindBlockIndexByMapId(mapId));
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    if (blocks_[b].GetInfo() && blocks_[b].GetMapId() == mapId) return &blocks_[b];
  }
  return nullptr;
}

void WorldObjManImp::ApplyBreakPacket(const tl_uint8* packet, tl_uint32 length) {
  if (!packet || length < kObjPacketHeader || packet[0] != 0 || packet[1] != 0) return;
  WorldBlockObj* block = FindBlockByMapId(ReadU32(packet + 4));
  if (!block) return;
  // The count, cut to the indices the packet holds.
  tl_uint32 n = ReadU16(packet + 2);
  // The length test above keeps this subtraction from wrapping. A 12-byte packet holds two
  // indices, so a count of 45 is cut to 2.
  if (n > (length - kObjPacketHeader) / 2) n = (length - kObjPacketHeader) / 2;
  for (tl_uint32 i = 0; i < n; ++i) {
    const tl_int16 index = static_cast<tl_int16>(ReadU16(packet + kObjPacketHeader + 2 * i));
    if (ObjIns* obj = block->GetObjIns(index)) obj->RemoteBreak();
  }
}

void WorldObjManImp::ApplyAnimSyncPacket(const tl_uint8* packet, tl_uint32 length) {
  if (!packet || length < kObjPacketHeader || packet[0] != 0 || packet[1] != 0) return;
  WorldBlockObj* block = FindBlockByMapId(ReadU32(packet + 4));
  if (!block) return;
  tl_uint32 n = ReadU16(packet + 2);
  if (n > (length - kObjPacketHeader) / 8) n = (length - kObjPacketHeader) / 8;
  for (tl_uint32 i = 0; i < n; ++i) {
    const tl_uint8* e = packet + kObjPacketHeader + 8 * i;
    const tl_uint32 word = ReadU32(e);
    ObjIns* obj = block->GetObjIns(static_cast<tl_int32>(word & 0xFFFu));
    ObjAnimNetSync* s = obj ? obj->GetAnimSync() : nullptr;
    if (!s) continue;
    // Reverses PackObjAnimSyncWord: 0x96005 gives part 5 and 150 hundredths, or 1.5 s. The
    // animation id is cast back to signed, so -1 survives the trip.
    s->Receive(static_cast<tl_int32>(ReadU32(e + 4)), static_cast<tl_float32>((word >> 12) & 0x7FFFFu) / 100.0f,
               (word & 0x80000000u) != 0);
  }
}

namespace {
// The oldest waiting packet of the kind from the first member that has one.
tl_uint32 ReceiveFromAnyMember(tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
  ObjLinks& links = GetObjLinks();
  const tl_int32 members = links.GetSessionMemberCount();
  for (tl_int32 m = 0; m < members; ++m) {
    const tl_uint32 n = links.ReceivePacket(m, kind, buffer, capacity);
    // Capped so that the length handed to the parsers never exceeds the buffer, whatever the link
    // reports.
    if (n > 0) return n > capacity ? capacity : n;
  }
  return 0;
}
}  // namespace

void WorldObjManImp::ReceiveAnimSyncPackets() {
  // Runs until no member has a packet left; each one is applied before the next overwrites the
  // shared buffer.
  for (tl_uint32 n; (n = ReceiveFromAnyMember(kObjAnimSyncPacketKind, syncBuffer_, sizeof syncBuffer_)) > 0;) {
    ApplyAnimSyncPacket(syncBuffer_, n);
  }
}

void WorldObjManImp::ReceiveBreakPackets() {
  for (tl_uint32 n; (n = ReceiveFromAnyMember(kObjBreakPacketKind, breakBuffer_, sizeof breakBuffer_)) > 0;) {
    ApplyBreakPacket(breakBuffer_, n);
  }
}

}  // namespace NS_ZARN
