/*
 * Keeps two lists of records shared between peers, resonance casts and arena entrants, and the
 * placed instances that show received ones in the world. A well-formed packet becomes an item,
 * AddItem checks it and merges duplicates, and the held item is placed if an instance manager
 * exists and the map uid is not -1. Items and instances age apart, since an instance copies the
 * place and runs its own 30 s. Each database's Update ages the instances, handles received
 * packets, ages the items, then offers one random eligible item to each interface with credit.
 * Local registrations become items but place no instance here.
 */
#include "Source/Net/ZarnNetResonanceMagicDb.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

// Walks from the head, so the cost grows with the index; a negative index or one past the end
// gives null.
template <typename T>
T* ItemAt(const ZarnNetPtrList& list, tl_int32 index) {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = list.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<T*>(n->value);
  }
  return nullptr;
}

// The list stores untyped pointers, so T must be the type that was put in, or the wrong destructor
// runs.
template <typename T>
void DeleteAll(ZarnNetPtrList& list) {
  while (void* value = list.PopFront()) TLDelete(static_cast<T*>(value));
}

// The effect of a placed instance follows its life: started while alive, stopped at the
// end.
void FollowLife(PlacedNetIns& ins, tl_int32 effectId) {
  NetWorldLinks& links = GetNetWorldLinks();
  if (ins.lifetime > 0.0f) {
    // The bit makes PlayEffect run once per life and not at each update. A new instance has flags
    // 0, so its effect starts at its first Update, not when it is placed.
    if (!(ins.flags & 1u)) {
      ins.effect = links.PlayEffect(effectId, ins.position, ins.angle);
      ins.flags |= 1u;
    }
  } else if (ins.flags & 1u) {
    links.StopEffect(ins.effect);
    ins.effect = 0;
    ins.flags &= ~1u;
  }
}

// Does nothing once bit 0 is clear, so it can follow FollowLife or be called twice without
// stopping an effect handle that is already given up.
void StopEffect(PlacedNetIns& ins) {
  if (!(ins.flags & 1u)) return;
  GetNetWorldLinks().StopEffect(ins.effect);
  ins.effect = 0;
  ins.flags &= ~1u;
}

template <typename T>
void DeleteChain(T*& head) {
  while (T* ins = head) {
    // The head moves on before the delete, because the link to the rest of the chain lives inside
    // the instance. The cast holds because Place puts only T objects into a chain.
    head = static_cast<T*>(ins->next);
    StopEffect(*ins);
    TLDelete(ins);
  }
}

template <typename T>
void RemoveOfBlock(T*& head, tl_int32 blockId) {
  // Walks by the address of the link, not by the instance, so removing the first one and removing
  // a middle one are the same single write.
  for (T** at = &head; *at;) {
    T* ins = *at;
    if (ins->blockId != blockId) {
      at = reinterpret_cast<T**>(&ins->next);
      continue;
    }
    *at = static_cast<T*>(ins->next);
    // The effect has to stop before the delete, as the instance holds the handle needed to stop
    // it.
    StopEffect(*ins);
    TLDelete(ins);
  }
}

template <typename T>
tl_int32 CountChain(const T* head) {
  tl_int32 n = 0;
  for (const PlacedNetIns* ins = head; ins; ins = ins->next) ++n;
  return n;
}

// Numbering the instances from 1: none is placed once the number reaches the limit or
// one stands nearer than the spacing.
template <typename T>
bool Place(T*& head, tl_int32 limit, tl_float32 spacingSquared, tl_int32 blockId, const tl_float32 position[3],
           tl_float32 angle) {
  // The number the new instance would get. With limit 10 and 9 placed, the loop ends with number
  // 10 and placing goes on; with 10 placed, the tenth node already has number 10 and the call is
  // refused.
  tl_int32 number = 1;
  for (const PlacedNetIns* ins = head; ins; ins = ins->next, ++number) {
    if (number >= limit) return false;
    // Both sides are squared, which saves the root. The test is strict, so an instance exactly at
    // the spacing does not block the new one.
    if (NetDistanceSquared(ins->position, position) < spacingSquared) return false;
  }
  // Matters for an empty chain, where the loop checks nothing: with limit 0 the number is 1, 1 >=
  // 1 holds, and nothing is placed.
  if (number >= limit + 1) return false;
  T* ins = NetNew<T>();
  if (!ins) return false;
  ins->blockId = blockId;
  std::memcpy(ins->position, position, sizeof ins->position);
  ins->angle = angle;
  // Each instance gets the full 30 s, whatever lifetime the item behind it has left.
  ins->lifetime = 30.0f;
  ins->next = head;
  head = ins;
  return true;
}

// A uniform pick among the items a peer may be sent; null when none.
template <typename T, typename Pick>
T* Choose(const ZarnNetPtrList& items, ZarnNetManImp& manager, Pick may) {
  // Considers at most the first 64 eligible items in list order. With 3 eligible items and a
  // random value of 7, 7 % 3 = 1 picks the second. No random number is drawn when nothing is
  // eligible, which also avoids a modulo by zero.
  T* choices[64];
  tl_uint32 count = 0;
  for (ZarnNetPtrList::Node* n = items.First(); n && count < 64; n = n->next) {
    T* item = static_cast<T*>(n->value);
    if (may(*item)) choices[count++] = item;
  }
  return count ? choices[manager.random.Next() % count] : nullptr;
}

}  // namespace

// ---- records

void ZarnNetResonanceMagicDbItem::Write(tl_uint8 out[kWireSize]) const {
  // Wire layout: caster id at 0, position at 16, angle at 28, block at 32, vow at 36, lifetime at
  // 40, 44 bytes in all. The cooldown stays local. Read has to use the same offsets.
  std::memcpy(out, casterId, 16);
  for (int i = 0; i < 3; ++i) NetPutF32(out + 16 + 4 * i, position[i]);
  NetPutF32(out + 28, angle);
  NetPutU32(out + 32, static_cast<tl_uint32>(blockId));
  NetPutU32(out + 36, static_cast<tl_uint32>(vowType));
  NetPutF32(out + 40, lifetime);
}

// Needs kWireSize readable bytes and checks no values itself; AddItem does that afterwards. The
// cooldown is left as it was, so the caller sets it.
void ZarnNetResonanceMagicDbItem::Read(const tl_uint8 in[kWireSize]) {
  std::memcpy(casterId, in, 16);
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 16 + 4 * i);
  angle = NetGetF32(in + 28);
  blockId = static_cast<tl_int32>(NetGetU32(in + 32));
  vowType = static_cast<tl_int32>(NetGetU32(in + 36));
  lifetime = NetGetF32(in + 40);
}

// Same start as the resonance record, but the map id at 32 is followed directly by the lifetime at
// 36, which makes 40 bytes.
void ZarnNetColiseumEntrantDbItem::Write(tl_uint8 out[kWireSize]) const {
  std::memcpy(out, owner, 16);
  for (int i = 0; i < 3; ++i) NetPutF32(out + 16 + 4 * i, position[i]);
  NetPutF32(out + 28, angle);
  NetPutU32(out + 32, static_cast<tl_uint32>(mapId));
  NetPutF32(out + 36, lifetime);
}

void ZarnNetColiseumEntrantDbItem::Read(const tl_uint8 in[kWireSize]) {
  std::memcpy(owner, in, 16);
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 16 + 4 * i);
  angle = NetGetF32(in + 28);
  mapId = static_cast<tl_int32>(NetGetU32(in + 32));
  lifetime = NetGetF32(in + 36);
}

// ---- resonance instances

bool ResonanceMagicIns::Update(tl_float32 dt, const tl_float32 player[3]) {
  lifetime -= dt;
  // 100 is the square of 10 units. An instance that runs out in this very update no longer counts
  // as in range.
  const bool inRange = lifetime > 0.0f && NetDistanceSquared(position, player) < 100.0f;
  FollowLife(*this, kEffectId);
  return inRange;
}

// Hands out a reference to one static value, so a write through it changes the limit for every
// manager. It is read at each placement; lowering it removes nothing already placed.
tl_int32& ResonanceMagicInsMan::Limit() {
  static tl_int32 limit = 10;
  return limit;
}

ResonanceMagicInsMan::~ResonanceMagicInsMan() { DeleteChain(head_); }

// The in-range count is rebuilt from zero each time. Without a local player position the update
// stops there: the count reads 0 and the instances neither age nor change their effects.
void ResonanceMagicInsMan::Update(tl_float32 dt) {
  inRange_ = 0;
  tl_float32 player[3];
  if (!GetNetWorldLinks().GetLocalPlayerPosition(player)) return;
  for (ResonanceMagicIns** at = &head_; *at;) {
    ResonanceMagicIns* ins = *at;
    if (ins->Update(dt, player)) ++inRange_;
    if (ins->lifetime > 0.0f) {
      at = reinterpret_cast<ResonanceMagicIns**>(&ins->next);
      continue;
    }
    *at = static_cast<ResonanceMagicIns*>(ins->next);
    // The instance's own Update has already stopped the effect when the lifetime ran out, so here
    // the bit is normally clear and the call has nothing left to do.
    StopEffect(*ins);
    TLDelete(ins);
  }
}

bool ResonanceMagicInsMan::PlaceIns(tl_int32 blockId, const tl_float32 position[3], tl_float32 angle) {
  return Place(head_, Limit(), 1.0f, blockId, position, angle);
}

bool ResonanceMagicInsMan::PlaceInsForItem(const ZarnNetResonanceMagicDbItem& item) {
  return PlaceIns(item.blockId, item.position, item.angle);
}

void ResonanceMagicInsMan::RemoveInsOfBlock(tl_int32 blockId) { RemoveOfBlock(head_, blockId); }

tl_int32 ResonanceMagicInsMan::GetCount() const { return CountChain(head_); }

// ---- the resonance database

ZarnNetResonanceMagicDb::ZarnNetResonanceMagicDb(ZarnNetManImp& manager) : manager_(manager) {}

ZarnNetResonanceMagicDb::~ZarnNetResonanceMagicDb() {
  // Deleting the manager stops the effects still playing. The order against the items is free,
  // since instances keep copies and no pointers to items.
  DestroyInsMan();
  DeleteAll<ZarnNetResonanceMagicDbItem>(items_);
}

ZarnNetResonanceMagicDbItem* ZarnNetResonanceMagicDb::GetItem(tl_int32 index) const {
  return ItemAt<ZarnNetResonanceMagicDbItem>(items_, index);
}

// Takes ownership in every case: a refused or duplicate item is deleted here, so the caller may go
// on only with the returned pointer.
ZarnNetResonanceMagicDbItem* ZarnNetResonanceMagicDb::AddItem(ZarnNetResonanceMagicDbItem* item) {
  if (!item) return nullptr;
  // The lifetime test is written as a negated range so that NaN, which fails both comparisons, is
  // refused as well.
  if (!NetPositionInRange(item->position) || !NetAngleInRange(item->angle) ||
      !(item->lifetime >= 0.0f && item->lifetime <= kLifetime)) {
    TLDelete(item);
    return nullptr;
  }
  tl_int32 held = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++held) {
    ZarnNetResonanceMagicDbItem* other = static_cast<ZarnNetResonanceMagicDbItem*>(n->value);
    if (std::memcmp(other->casterId, item->casterId, 16) != 0) continue;
    // Same caster, same position bytes and same angle mean the same cast; block and vow are not
    // compared. The earlier record keeps its own lifetime and cooldown, so a repeated copy does
    // not prolong it.
    if (std::memcmp(other->position, item->position, sizeof item->position) != 0 || other->angle != item->angle)
      continue;
    if (other != item) TLDelete(item);
    return other;
  }
  // A full list refuses the newcomer and does not push out an older item. With maxItems 16, the
  // 17th distinct item is deleted.
  if (held >= maxItems || !items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  return item;
}

// Reads a full record without a size check, so HandlePacket has to test the size first.
void ZarnNetResonanceMagicDb::AddReceivedItem(const tl_uint8* payload) {
  ZarnNetResonanceMagicDbItem* item = NetNew<ZarnNetResonanceMagicDbItem>();
  if (!item) return;
  item->Read(payload);
  item->cooldown = kCooldown;
  ZarnNetResonanceMagicDbItem* held = AddItem(item);
  // The held item may be an earlier duplicate. A repeated packet can thus place a new instance
  // once the former one is gone; while it stands, the spacing test refuses a second.
  if (held && insMan_ && manager_.GetMapUid() != -1) insMan_->PlaceInsForItem(*held);
}

ZarnNetDbPacket* ZarnNetResonanceMagicDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  // Only whole records: a payload of another size is dropped.
  if (packet && packet->type == kCastPacket && packet->size == ZarnNetResonanceMagicDbItem::kWireSize && packet->data)
    AddReceivedItem(packet->data);
  // The packet goes back to the caller whether it was used or dropped.
  return packet;
}

void ZarnNetResonanceMagicDb::RegisterCast(const tl_float32 position[3], tl_int32 vowType, tl_int32 blockId,
                                           tl_float32 angle) {
  // The cast lives 120 s and rests for the first 30 s, so it can be offered during the remaining
  // 90 s. Casting again at the same spot and angle meanwhile leaves the earlier record unchanged.
  ZarnNetResonanceMagicDbItem* item = NetNew<ZarnNetResonanceMagicDbItem>();
  if (!item) return;
  std::memcpy(item->casterId, manager_.ownNetId, 16);
  std::memcpy(item->position, position, sizeof item->position);
  item->angle = angle;
  item->blockId = blockId;
  item->vowType = vowType;
  item->lifetime = kLifetime;
  item->cooldown = kCooldown;
  AddItem(item);
}

// A second call keeps the existing manager. If the allocation fails the pointer stays null, and
// the database goes on sharing items without placing them.
void ZarnNetResonanceMagicDb::CreateInsMan() {
  if (!insMan_) insMan_ = NetNew<ResonanceMagicInsMan>();
}

// Clearing the pointer lets CreateInsMan build a new manager later and makes a second call
// harmless. Pointers obtained from GetInsMan end here.
void ZarnNetResonanceMagicDb::DestroyInsMan() {
  if (insMan_) TLDelete(insMan_);
  insMan_ = nullptr;
}

void ZarnNetResonanceMagicDb::RemoveInsOfBlock(tl_int32 blockId) {
  if (insMan_) insMan_->RemoveInsOfBlock(blockId);
}

void ZarnNetResonanceMagicDb::SendItem(ZarnNetDbIf* face, const ZarnNetResonanceMagicDbItem& item) {
  tl_uint8 payload[ZarnNetResonanceMagicDbItem::kWireSize];
  // The lifetime goes out as what remains: a cast made 40 s ago is sent with 80 s, so passing it
  // on does not renew it.
  item.Write(payload);
  if (ZarnNetDbPacket* packet = MakeDbPacket(kCastPacket, payload, sizeof payload)) face->Send(packet);
}

void ZarnNetResonanceMagicDb::Update(tl_float32 dt) {
  if (insMan_) insMan_->Update(dt);
  // Read after the instances were updated, so the level matches this update's player position.
  count = insMan_ ? insMan_->GetInRangeCount() : 0;
  rate = static_cast<tl_float32>(static_cast<double>(count) / static_cast<double>(resonanceMax > 0 ? resonanceMax : 1));
  // With resonanceMax 10, counts of 1 to 2 give level 1, 3 to 5 give 2, 6 to 9 give 3, and 10 or
  // more give 4. The bounds are strict: exactly half is still level 2.
  level = rate >= 1.0f ? 4 : rate > 0.5f ? 3 : rate > 0.2f ? 2 : rate > 0.0f ? 1 : 0;
  ProcessAllReceived();
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    ZarnNetResonanceMagicDbItem* item = static_cast<ZarnNetResonanceMagicDbItem*>(n->value);
    // The step to the next node comes first, because removing the item takes its node out of the
    // list.
    n = n->next;
    item->lifetime -= dt;
    if (item->lifetime <= 0.0f) {
      items_.Remove(item);
      TLDelete(item);
      continue;
    }
    item->cooldown -= dt;
    // Stops at zero, which means ready. Sending does not restart the cooldown, so a ready item can
    // be offered again until its lifetime ends.
    if (item->cooldown < 0.0f) item->cooldown = 0.0f;
  }
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f && !items_.Empty(); f = f->next) {
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    if (!face || face->credits == 0) continue;
    const tl_uint8* peer = face->remoteNode ? face->remoteNode->onlineId : nullptr;
    ZarnNetResonanceMagicDbItem* chosen =
        Choose<ZarnNetResonanceMagicDbItem>(items_, manager_, [&](const ZarnNetResonanceMagicDbItem& item) {
          // A peer is not offered its own casts. If the peer's id is unknown, the cooldown alone
          // decides.
          return item.cooldown <= 0.0f && !(peer && std::memcmp(item.casterId, peer, 16) == 0);
        });
    // A credit is spent only after an item was found, so an interface with nothing to receive
    // keeps its credit.
    if (chosen && face->SpendCredit()) SendItem(face, *chosen);
  }
}

// ---- arena-entrant instances

void ColiseumEntrantIns::Update(tl_float32 dt) {
  lifetime -= dt;
  FollowLife(*this, kEffectId);
}

tl_int32& ColiseumEntrantInsMan::Limit() {
  static tl_int32 limit = 32;
  return limit;
}

ColiseumEntrantInsMan::~ColiseumEntrantInsMan() { DeleteChain(head_); }

// Unlike the resonance instances, these age even when there is no local player position.
void ColiseumEntrantInsMan::Update(tl_float32 dt) {
  for (ColiseumEntrantIns** at = &head_; *at;) {
    ColiseumEntrantIns* ins = *at;
    ins->Update(dt);
    if (ins->lifetime > 0.0f) {
      at = reinterpret_cast<ColiseumEntrantIns**>(&ins->next);
      continue;
    }
    *at = static_cast<ColiseumEntrantIns*>(ins->next);
    StopEffect(*ins);
    TLDelete(ins);
  }
}

bool ColiseumEntrantInsMan::PlaceIns(tl_int32 mapId, const tl_float32 position[3], tl_float32 angle) {
  // 0.0025 is 0.05 squared. The map id is stored in the instance's blockId field, which is what
  // RemoveInsOfBlock compares later.
  return Place(head_, Limit(), 0.0025f, mapId, position, angle);
}

void ColiseumEntrantInsMan::RemoveInsOfBlock(tl_int32 mapId) { RemoveOfBlock(head_, mapId); }

tl_int32 ColiseumEntrantInsMan::GetCount() const { return CountChain(head_); }

// ---- the arena-entrant database

ZarnNetColiseumEntrantDb::ZarnNetColiseumEntrantDb(ZarnNetManImp& manager) : manager_(manager) {}

ZarnNetColiseumEntrantDb::~ZarnNetColiseumEntrantDb() {
  DestroyInsMan();
  DeleteAll<ZarnNetColiseumEntrantDbItem>(items_);
}

ZarnNetColiseumEntrantDbItem* ZarnNetColiseumEntrantDb::GetItem(tl_int32 index) const {
  return ItemAt<ZarnNetColiseumEntrantDbItem>(items_, index);
}

ZarnNetColiseumEntrantDbItem* ZarnNetColiseumEntrantDb::AddItem(ZarnNetColiseumEntrantDbItem* item) {
  if (!item) return nullptr;
  // Works like the resonance AddItem, with a lifetime of at most 30 s and one more rule: an item
  // for a map other than the arena is refused and deleted.
  if (!NetPositionInRange(item->position) || !NetAngleInRange(item->angle) ||
      !(item->lifetime >= 0.0f && item->lifetime <= kLifetime) || item->mapId != kArenaMap) {
    TLDelete(item);
    return nullptr;
  }
  tl_int32 held = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++held) {
    ZarnNetColiseumEntrantDbItem* other = static_cast<ZarnNetColiseumEntrantDbItem*>(n->value);
    if (std::memcmp(other->owner, item->owner, 16) != 0) continue;
    if (std::memcmp(other->position, item->position, sizeof item->position) != 0 || other->angle != item->angle)
      continue;
    if (other != item) TLDelete(item);
    return other;
  }
  if (held >= maxItems || !items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  return item;
}

ZarnNetDbPacket* ZarnNetColiseumEntrantDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  if (!packet || packet->type != kEntrantPacket || packet->size != ZarnNetColiseumEntrantDbItem::kWireSize ||
      !packet->data)
    return packet;
  ZarnNetColiseumEntrantDbItem* item = NetNew<ZarnNetColiseumEntrantDbItem>();
  if (!item) return packet;
  item->Read(packet->data);
  item->cooldown = kCooldown;
  // From here on only the returned record may be used, as the new item may have been merged away
  // or refused.
  ZarnNetColiseumEntrantDbItem* held = AddItem(item);
  if (held && insMan_ && manager_.GetMapUid() != -1) insMan_->PlaceIns(held->mapId, held->position, held->angle);
  return packet;
}

// Lives 30 s with a 5 s cooldown, which leaves 25 s for offering. A map other than the arena makes
// AddItem discard the entry without any report to the caller.
void ZarnNetColiseumEntrantDb::RegisterEntrant(const tl_float32 position[3], tl_int32 mapId, tl_float32 angle) {
  ZarnNetColiseumEntrantDbItem* item = NetNew<ZarnNetColiseumEntrantDbItem>();
  if (!item) return;
  std::memcpy(item->owner, manager_.ownNetId, 16);
  std::memcpy(item->position, position, sizeof item->position);
  item->angle = angle;
  item->mapId = mapId;
  item->lifetime = kLifetime;
  item->cooldown = kCooldown;
  AddItem(item);
}

void ZarnNetColiseumEntrantDb::CreateInsMan() {
  if (!insMan_) insMan_ = NetNew<ColiseumEntrantInsMan>();
}

void ZarnNetColiseumEntrantDb::DestroyInsMan() {
  if (insMan_) TLDelete(insMan_);
  insMan_ = nullptr;
}

void ZarnNetColiseumEntrantDb::RemoveInsOfBlock(tl_int32 mapId) {
  if (insMan_) insMan_->RemoveInsOfBlock(mapId);
}

void ZarnNetColiseumEntrantDb::Update(tl_float32 dt) {
  if (insMan_) insMan_->Update(dt);
  ProcessAllReceived();
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    ZarnNetColiseumEntrantDbItem* item = static_cast<ZarnNetColiseumEntrantDbItem*>(n->value);
    n = n->next;
    item->lifetime -= dt;
    if (item->lifetime <= 0.0f) {
      items_.Remove(item);
      TLDelete(item);
      continue;
    }
    item->cooldown -= dt;
    if (item->cooldown < 0.0f) item->cooldown = 0.0f;
  }
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f && !items_.Empty(); f = f->next) {
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    // Entrants go only to peers whose node reports the arena map. This test also guarantees a
    // node, so the peer id below needs no null check.
    if (!face || !face->remoteNode || face->remoteNode->mapId != kArenaMap || face->credits == 0) continue;
    const tl_uint8* peer = face->remoteNode->onlineId;
    ZarnNetColiseumEntrantDbItem* chosen =
        Choose<ZarnNetColiseumEntrantDbItem>(items_, manager_, [&](const ZarnNetColiseumEntrantDbItem& item) {
          return item.cooldown <= 0.0f && std::memcmp(item.owner, peer, 16) != 0;
        });
    if (!chosen || !face->SpendCredit()) continue;
    tl_uint8 payload[ZarnNetColiseumEntrantDbItem::kWireSize];
    chosen->Write(payload);
    if (ZarnNetDbPacket* packet = MakeDbPacket(kEntrantPacket, payload, sizeof payload)) face->Send(packet);
  }
}

}  // namespace NS_ZARN
