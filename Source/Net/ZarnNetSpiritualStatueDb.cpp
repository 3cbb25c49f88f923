/*
 * Keeps statue records in one item list, shares them with peers and assigns them to the world's
 * statue objects. Local statues sit in a list of their own and publish an item. Received packets,
 * loaded records and debug entries build items too, and all of them pass through AddItem, which
 * rejects bad values and merges duplicates. Objects and own statues hold plain pointers to items,
 * so an item has to be detached from both before it is freed. Update does the deferred work in a
 * fixed order: publish, let go, age, cap, receive, send.
 */
#include "Source/Net/ZarnNetSpiritualStatueDb.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

using Item = ZarnNetSpiritualStatueDbItem;
using Own = ZarnNetSpiritualStatueDb::OwnStatue;
using Object = ZarnNetSpiritualStatueDb::StatueObject;

// Within 0.7 units (squared 0.49) two statues stand in one place.
constexpr tl_float32 kSamePlaceSquared = 0.49f;

// Identity is the owner's 16 bytes plus both serial halves. Map, position and pose are not
// compared, so a copy that differs only in those still counts as the statue already held.
bool SameStatue(const SpiritualStatueRecord& a, const SpiritualStatueRecord& b) {
  return a.serialHigh == b.serialHigh && a.serialLow == b.serialLow && std::memcmp(a.owner, b.owner, 16) == 0;
}

// Either an equal map or an equal type is enough. Types are compared in their low 16 bits because
// the object holds a wider value: an object type of 0x10003 fits a record of type 3, and a record
// type of -1 compares as 0xFFFF.
bool Fits(const Object& object, const Item& item) {
  return object.mapId == item.record.mapId ||
         static_cast<tl_uint16>(object.type) == static_cast<tl_uint16>(item.record.type);
}

}  // namespace

// Fixed layout shared with Read, for peers and for saved received records: owner at 0, serial at
// 16 and 20, map at 24, three floats at 28, 32 and 36, angle at 40, type at 44, pose at 46, ending
// at byte 48. An offset changed here must change in Read as well. Lifetime is not part of it.
void SpiritualStatueRecord::Write(tl_uint8 out[kSize]) const {
  std::memcpy(out, owner, 16);
  NetPutU32(out + 16, static_cast<tl_uint32>(serialHigh));
  NetPutU32(out + 20, static_cast<tl_uint32>(serialLow));
  NetPutU32(out + 24, static_cast<tl_uint32>(mapId));
  for (int i = 0; i < 3; ++i) NetPutF32(out + 28 + 4 * i, position[i]);
  NetPutF32(out + 40, angle);
  NetPutI16(out + 44, type);
  NetPutI16(out + 46, poseId);
}

void SpiritualStatueRecord::Read(const tl_uint8 in[kSize]) {
  std::memcpy(owner, in, 16);
  serialHigh = static_cast<tl_int32>(NetGetU32(in + 16));
  serialLow = static_cast<tl_int32>(NetGetU32(in + 20));
  mapId = static_cast<tl_int32>(NetGetU32(in + 24));
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 28 + 4 * i);
  angle = NetGetF32(in + 40);
  type = NetGetI16(in + 44);
  poseId = NetGetI16(in + 46);
}

ZarnNetSpiritualStatueDb::ZarnNetSpiritualStatueDb(ZarnNetManImp& manager) : manager_(manager) {}

ZarnNetSpiritualStatueDb::~ZarnNetSpiritualStatueDb() { ResetOnGameDataClear(); }

// Frees the items without clearing pointers to them, so objects and own statues must already be
// gone or detached.
void ZarnNetSpiritualStatueDb::DeleteItems() {
  while (void* item = items_.PopFront()) TLDelete(static_cast<Item*>(item));
}

// Empties all four lists, with the items last because entries of the other three point at them.
// The registered objects go too, so each must be registered again before it can show a statue.
void ZarnNetSpiritualStatueDb::ResetOnGameDataClear() {
  while (void* object = objects_.PopFront()) TLDelete(static_cast<Object*>(object));
  while (void* statue = own_.PopFront()) TLDelete(static_cast<Own*>(statue));
  while (void* statue = released_.PopFront()) TLDelete(static_cast<Own*>(statue));
  DeleteItems();
}

// Walks the list from the front, so the cost grows with the index. A negative index or one past
// the end gives null. The two getters below work the same way.
ZarnNetSpiritualStatueDbItem* ZarnNetSpiritualStatueDb::GetItem(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<Item*>(n->value);
  }
  return nullptr;
}

const ZarnNetSpiritualStatueDb::StatueObject* ZarnNetSpiritualStatueDb::GetStatueObject(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = objects_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<const StatueObject*>(n->value);
  }
  return nullptr;
}

const ZarnNetSpiritualStatueDb::OwnStatue* ZarnNetSpiritualStatueDb::GetOwn(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<Own*>(n->value);
  }
  return nullptr;
}

// Takes ownership of the item in every case. The caller must go on with the returned pointer,
// which may be an older item for the same statue, or null when the item was rejected or could not
// be listed; the one passed in may already be freed.
ZarnNetSpiritualStatueDbItem* ZarnNetSpiritualStatueDb::AddItem(ZarnNetSpiritualStatueDbItem* item) {
  if (!item) return nullptr;
  // The lifetime test is a negated range check so that NaN, which fails every comparison, is
  // rejected too.
  if (!NetPositionInRange(item->record.position) || !NetAngleInRange(item->record.angle) ||
      !(item->lifetime >= 0.0f && item->lifetime <= kLifetime)) {
    TLDelete(item);
    return nullptr;
  }
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    Item* held = static_cast<Item*>(n->value);
    // The held copy wins and is left unchanged: a repeated record neither moves the statue nor
    // renews its lifetime.
    if (!SameStatue(held->record, item->record)) continue;
    // Adding an item that is already listed must not free it.
    if (held != item) TLDelete(item);
    return held;
  }
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  MatchItem(item);
  return item;
}

// Links an item to at most one object, setting the object's pointer and inUse together; every
// unlinking has to undo both. An item already in use keeps its object.
void ZarnNetSpiritualStatueDb::MatchItem(ZarnNetSpiritualStatueDbItem* item) {
  if (!item || item->inUse) return;
  // The walk goes over every object, keeping the first that may show the item: a place
  // taken further on still keeps a received statue from every object.
  Object* candidate = nullptr;
  for (ZarnNetPtrList::Node* n = objects_.First(); n; n = n->next) {
    Object* object = static_cast<Object*>(n->value);
    if (object->item) {
      // Two statues 0.5 apart on one axis give 0.25 and share a place; at 0.8 they give 0.64 and
      // do not, so that object is merely occupied.
      if (NetDistanceSquared(object->item->record.position, item->record.position) >= kSamePlaceSquared) continue;
      // The place is taken: a received statue goes nowhere by this walk; an own statue
      // takes the place over from a received one.
      if (!item->own) return;
      // Another own statue in the same place neither blocks this one nor gives up its object.
      if (object->item->own) continue;
      // The displaced item stays in the list and starts to age again. Its object becomes the
      // candidate only if it fits and no earlier one was found; otherwise it is left empty.
      object->item->inUse = false;
      object->item = nullptr;
      if (!candidate && Fits(*object, *item)) candidate = object;
    } else if (!candidate && Fits(*object, *item)) {
      candidate = object;
    }
  }
  if (!candidate) return;
  candidate->item = item;
  item->inUse = true;
}

// Clears every object pointing at the item before the flag, so that Update may free the item
// without leaving a stale pointer in an object.
void ZarnNetSpiritualStatueDb::Unshow(ZarnNetSpiritualStatueDbItem* item) {
  for (ZarnNetPtrList::Node* n = objects_.First(); n; n = n->next) {
    Object* object = static_cast<Object*>(n->value);
    if (object->item == item) object->item = nullptr;
  }
  item->inUse = false;
}

ZarnNetDbPacket* ZarnNetSpiritualStatueDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  // Only whole records: a payload of another size is dropped.
  if (!packet || packet->type != kStatuePacket || packet->size != SpiritualStatueRecord::kSize || !packet->data)
    return packet;
  // The payload carries no lifetime, so a new item starts with the default one and ages here
  // independently of the sender.
  if (Item* item = NetNew<Item>()) {
    item->record.Read(packet->data);
    AddItem(item);
  }
  return packet;
}

// Leaves statue->item null when allocation or AddItem fails; Update then tries again on its next
// run.
void ZarnNetSpiritualStatueDb::Publish(OwnStatue* statue) {
  Item* item = NetNew<Item>();
  if (!item) return;
  item->record = statue->record;
  item->own = true;
  statue->item = AddItem(item);
  if (statue->item) {
    // AddItem may have returned a received copy of the same statue. Marking it own stops its
    // ageing, and the second match lets it take a place that was refused to it as a received one.
    // For a new item that is already shown, the call returns at once.
    statue->item->own = true;
    MatchItem(statue->item);
  }
}

void ZarnNetSpiritualStatueDb::RegisterOwnStatue(tl_uint8 slot, tl_int32 mapId, const tl_float32 position[3],
                                                 tl_float32 angle, tl_int16 type, tl_int16 poseId) {
  // Keeps one statue per slot. The old one's item stays listed until the next Update, and the
  // fresh serial below keeps the new record from merging with it.
  ReleaseOwnStatues(slot);
  Own* statue = NetNew<Own>();
  if (!statue) return;
  std::memcpy(statue->record.owner, manager_.ownNetId, 16);
  manager_.NextSerial(&statue->record.serialHigh, &statue->record.serialLow);
  statue->record.mapId = mapId;
  std::memcpy(statue->record.position, position, sizeof statue->record.position);
  statue->record.angle = angle;
  statue->record.type = type;
  statue->record.poseId = poseId;
  statue->slot = slot;
  Publish(statue);
  if (!own_.PushBack(statue)) TLDelete(statue);
}

// Only moves the statues to the released list; their items stay shown until Update detaches them.
void ZarnNetSpiritualStatueDb::ReleaseOwnStatues(tl_uint8 slot) {
  for (ZarnNetPtrList::Node* n = own_.First(); n;) {
    Own* statue = static_cast<Own*>(n->value);
    // Step on before Remove takes the current entry out of the list.
    n = n->next;
    if (statue->slot != slot) continue;
    own_.Remove(statue);
    if (!released_.PushBack(statue)) {
      // Not listed for the next update: let its item go now.
      if (statue->item) {
        Unshow(statue->item);
        statue->item->dropped = true;
      }
      TLDelete(statue);
    }
  }
}

// Returns null for an entity id that is already registered, leaving the existing object as it was,
// and also when memory runs out.
ZarnNetSpiritualStatueDb::StatueObject* ZarnNetSpiritualStatueDb::RegisterObject(tl_int32 entityId, tl_int32 mapId,
                                                                                 tl_uint32 type) {
  for (ZarnNetPtrList::Node* n = objects_.First(); n; n = n->next) {
    if (static_cast<Object*>(n->value)->entityId == entityId) return nullptr;
  }
  Object* object = NetNew<Object>();
  if (!object) return nullptr;
  object->entityId = entityId;
  object->mapId = mapId;
  object->type = type;
  if (!objects_.PushBack(object)) {
    TLDelete(object);
    return nullptr;
  }
  // Offers the items in list order, so among equally fitting ones the oldest gets the new object.
  // Items already shown return at once.
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) MatchItem(static_cast<Item*>(n->value));
  return object;
}

void ZarnNetSpiritualStatueDb::UnregisterObject(tl_int32 entityId) {
  for (ZarnNetPtrList::Node* n = objects_.First(); n; n = n->next) {
    Object* object = static_cast<Object*>(n->value);
    if (object->entityId != entityId) continue;
    // Without this the item would count as shown for good and Update would never age or free it.
    if (object->item) object->item->inUse = false;
    objects_.Remove(object);
    TLDelete(object);
    return;
  }
}

void ZarnNetSpiritualStatueDb::UnregisterAllObjects() {
  while (void* value = objects_.PopFront()) {
    Object* object = static_cast<Object*>(value);
    if (object->item) object->item->inUse = false;
    TLDelete(object);
  }
}

// Writes at most capacity views and returns how many. An object without a statue is still listed,
// with its entity id and otherwise default values.
tl_int32 ZarnNetSpiritualStatueDb::ListObjects(ObjectView* out, tl_int32 capacity) const {
  tl_int32 count = 0;
  for (ZarnNetPtrList::Node* n = objects_.First(); n && count < capacity; n = n->next) {
    const Object* object = static_cast<const Object*>(n->value);
    ObjectView view;
    view.entityId = object->entityId;
    if (const Item* item = object->item) {
      std::memcpy(view.position, item->record.position, sizeof view.position);
      view.angle = item->record.angle;
      view.type = item->record.type;
      view.poseId = item->record.poseId;
      // Bit 0 says a statue is shown, bit 1 that it is an own one: 1 for a received statue, 3 for
      // an own one.
      view.flags = 1u | (item->own ? 2u : 0u);
    }
    out[count++] = view;
  }
  return count;
}

void ZarnNetSpiritualStatueDb::RunDebugEntry(tl_int32 entry) {
  const ZarnNetPlayerState& here = manager_.current;
  switch (entry) {
    case 100:
      RegisterOwnStatue(1, here.mapUid, here.position, here.angle, 0, 0);
      break;
    case 101:
      ReleaseOwnStatues(1);
      break;
    case 102:
      for (tl_int32 k = 0; k < 5; ++k) {
        Item* item = NetNew<Item>();
        if (!item) return;
        static const char kOwner[] = "TestData";
        std::memcpy(item->record.owner, kOwner, sizeof kOwner - 1);
        // The eight letters fill bytes 0 to 7 and the digit goes in byte 8, giving five owners
        // from TestData1 to TestData5.
        item->record.owner[sizeof kOwner - 1] = static_cast<tl_uint8>('1' + k);
        item->record.serialLow = k + 1;
        item->record.mapId = here.mapUid;
        std::memcpy(item->record.position, here.position, sizeof item->record.position);
        // Steps of one unit give a squared distance of at least 1.0, above the same-place limit,
        // so the five do not block one another.
        item->record.position[0] += static_cast<tl_float32>(k + 1);
        item->record.angle = here.angle;
        item->record.type = static_cast<tl_int16>(k);
        AddItem(item);
      }
      break;
    case 200:
      // Types 0 to 3 match the first four test statues by type; the fifth, of type 4, has no
      // counterpart here.
      for (tl_int32 k = 0; k < 4; ++k) RegisterObject(kDebugTestObject + k, kAnyMap, static_cast<tl_uint32>(k));
      break;
    case 201:
      for (tl_int32 k = 0; k < 4; ++k) UnregisterObject(kDebugTestObject + k);
      break;
    default:
      break;
  }
}

void ZarnNetSpiritualStatueDb::Update(tl_float32 dt) {
  // 1. Own statues without a published item publish one.
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    Own* statue = static_cast<Own*>(n->value);
    if (!statue->item) Publish(statue);
  }
  // 2. Released own statues let their items go.
  while (void* value = released_.PopFront()) {
    Own* statue = static_cast<Own*>(value);
    if (statue->item) {
      // Unshow must come first: the next step skips items in use, so a dropped item that was still
      // shown would stay. Detached here, it is freed in this same update.
      Unshow(statue->item);
      statue->item->dropped = true;
    }
    TLDelete(statue);
  }
  // 3. Received items age unless shown; dropped and due items go.
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    Item* item = static_cast<Item*>(n->value);
    n = n->next;
    // A shown item does not age, and its remaining lifetime resumes once its object lets go of it.
    if (item->inUse) continue;
    bool due = false;
    if (!item->own) {
      item->lifetime -= dt;
      due = item->lifetime <= 0.0f;
    }
    if (!item->dropped && !due) continue;
    // An own statue still pointing here would be left with a freed pointer. Cleared to null, it
    // publishes a new item in the next update.
    for (ZarnNetPtrList::Node* o = own_.First(); o; o = o->next) {
      Own* statue = static_cast<Own*>(o->value);
      if (statue->item == item) statue->item = nullptr;
    }
    items_.Remove(item);
    TLDelete(item);
  }
  // 4. Past the maximum the oldest received items are dropped (they go next update).
  tl_int32 remaining = items_.Count();
  // New items are appended, so the front holds the oldest. Own items count towards the maximum but
  // are never dropped: with a maximum of 10 and 12 items, 11 of them own, the one received item
  // goes and 11 remain. Packets handled afterwards can exceed the maximum until the next update.
  for (ZarnNetPtrList::Node* n = items_.First(); n && remaining > maxItems; n = n->next) {
    Item* item = static_cast<Item*>(n->value);
    if (item->own || item->dropped) continue;
    Unshow(item);
    item->dropped = true;
    --remaining;
  }
  // 5. What the peers sent.
  ProcessAllReceived();
  // 6. One statue to every peer with credit, never one of the peer's own.
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    // Interfaces of another kind give null in the cast and are passed over.
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    if (!face || face->credits == 0) continue;
    const tl_uint8* peer = face->remoteNode ? face->remoteNode->onlineId : nullptr;
    // The choice is drawn from the first 256 eligible items in list order; later ones wait until
    // earlier ones are gone.
    Item* choices[256];
    tl_uint32 count = 0;
    for (ZarnNetPtrList::Node* n = items_.First(); n && count < 256; n = n->next) {
      Item* item = static_cast<Item*>(n->value);
      if (peer && std::memcmp(item->record.owner, peer, 16) == 0) continue;
      choices[count++] = item;
    }
    if (count == 0) continue;
    // The modulo keeps the index in range, and count is not zero here: with 3 choices a random
    // value of 10 gives index 1, the second one.
    Item* chosen = choices[manager_.random.Next() % count];
    if (!face->SpendCredit()) continue;
    tl_uint8 payload[SpiritualStatueRecord::kSize];
    chosen->record.Write(payload);
    if (ZarnNetDbPacket* packet = MakeDbPacket(kStatuePacket, payload, SpiritualStatueRecord::kSize))
      face->Send(packet);
  }
}

// Own statues are written field by field with their slot appended, 49 bytes in all; received ones
// use the packet layout. A statue without a published item is left out, and so are dropped items.
// Field order and sizes must match LoadRecords.
bool ZarnNetSpiritualStatueDb::SaveRecords(ZarnNetDataChunk& chunk) {
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    const Own* statue = static_cast<const Own*>(n->value);
    if (!statue->item) continue;
    const SpiritualStatueRecord& r = statue->record;
    if (!chunk.OpenRecord(static_cast<tl_uint16>(kOwnRecord), 0)) continue;
    chunk.WriteBytes(r.owner, 16);
    chunk.WriteU32(static_cast<tl_uint32>(r.serialHigh));
    chunk.WriteU32(static_cast<tl_uint32>(r.serialLow));
    chunk.WriteU32(static_cast<tl_uint32>(r.mapId));
    for (tl_float32 v : r.position) chunk.WriteF32(v);
    chunk.WriteF32(r.angle);
    chunk.WriteU16(static_cast<tl_uint16>(r.type));
    chunk.WriteU16(static_cast<tl_uint16>(r.poseId));
    chunk.WriteBytes(&statue->slot, 1);
    chunk.CloseRecord();
  }
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    const Item* item = static_cast<const Item*>(n->value);
    // Own items are skipped because their statues were written above.
    if (item->own || item->dropped) continue;
    tl_uint8 bytes[SpiritualStatueRecord::kSize];
    item->record.Write(bytes);
    if (!chunk.OpenRecord(static_cast<tl_uint16>(kReceivedRecord), 0)) continue;
    chunk.WriteBytes(bytes, sizeof bytes);
    chunk.CloseRecord();
  }
  chunk.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  chunk.CloseRecord();
  return true;
}

// Adds to what is already held and clears nothing first. Records of an unknown kind are passed
// over, and one with too short a payload is skipped without ending the load.
bool ZarnNetSpiritualStatueDb::LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) {
  (void)version, (void)saveVersion;
  while (const ZarnNetRecordHeader* header = chunk.NextRecord()) {
    const tl_int16 kind = static_cast<tl_int16>(header->tag);
    // The tag is read as signed, so 0xFFFF becomes -1 and ends the loop.
    if (kind == -1) break;
    ZarnNetDataChunk payload;
    chunk.OpenPayload(payload);
    if (kind == kOwnRecord) {
      Own loaded;
      SpiritualStatueRecord& r = loaded.record;
      tl_uint32 high, low, map;
      tl_uint16 type, pose;
      // Each read runs only if those before it succeeded, so the locals are used further down only
      // when all were filled.
      bool ok = payload.ReadBytes(r.owner, 16) && payload.ReadU32(&high) && payload.ReadU32(&low) &&
                payload.ReadU32(&map);
      for (tl_float32& v : r.position) ok = ok && payload.ReadF32(&v);
      ok = ok && payload.ReadF32(&r.angle) && payload.ReadU16(&type) && payload.ReadU16(&pose) &&
           payload.ReadBytes(&loaded.slot, 1);
      if (!ok) continue;
      r.serialHigh = static_cast<tl_int32>(high);
      r.serialLow = static_cast<tl_int32>(low);
      r.mapId = static_cast<tl_int32>(map);
      r.type = static_cast<tl_int16>(type);
      r.poseId = static_cast<tl_int16>(pose);
      Own* statue = NetNew<Own>();
      if (!statue) continue;
      *statue = loaded;
      // Item pointers mean nothing across a save; Publish sets this one. The saved serial is kept,
      // so copies coming back from peers merge with this statue.
      statue->item = nullptr;
      Publish(statue);
      if (!own_.PushBack(statue)) TLDelete(statue);
    } else if (kind == kReceivedRecord) {
      tl_uint8 bytes[SpiritualStatueRecord::kSize];
      if (!payload.ReadBytes(bytes, sizeof bytes)) continue;
      // Age is not saved, so a loaded statue starts again with the default lifetime.
      if (Item* item = NetNew<Item>()) {
        item->record.Read(bytes);
        AddItem(item);
      }
    }
  }
  return true;
}

}  // namespace NS_ZARN
