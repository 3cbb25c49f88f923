/*
 * Keeps bloodstains, each with an optional deflated replay, sends them to peers and hands nearby
 * ones over to be placed in the world. New stains, peers' packets and saved records all go through
 * AddItem, which refuses bad values and merges duplicates. The item list owns the stains; own
 * requests and hand-over entries only point at them, so Forget clears those pointers before
 * deleting. Update ages, trims, hands over, releases and sends in a fixed order. A taker calls
 * TakeNewStain, may then pair RequestReplay with ReadReplay, and learns of released stains through
 * TakeRemovedStain.
 */
#include "Source/Net/ZarnNetBloodStainDb.h"

#include <cmath>
#include <cstdio>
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

using StainItem = ZarnNetBloodStainDbItem;
using StainRequest = MyBloodStainRequest;
using StainHandOver = BloodStainHandOver;

// Identity is the author plus the two serial words. Position, angle and replay are ignored, so two
// copies that differ only there still count as one stain.
bool SameStain(const BloodStainNetRecord& a, const BloodStainNetRecord& b) {
  return a.serialHigh == b.serialHigh && a.serialLow == b.serialLow && std::memcmp(a.author, b.author, 16) == 0;
}

// Exactly 0 counts as expired. The negated comparison makes a NaN lifetime expired as well, so
// such a stain cannot live on forever.
bool StainExpired(const StainItem& item) { return !(item.lifetime > 0.0f); }

}  // namespace

// ---- the record

void BloodStainNetRecord::Write(tl_uint8 out[kNetReplayHeaderSize]) const {
  // Fixed offsets: author 0-15, serial 16-23, block 24-27, position 28-39, angle 40-43,
  // uncompressed size 44-47, compressed size 48-51. Read uses the same ones, and both peers'
  // packets and saved records carry them, so a change here breaks both.
  std::memcpy(out, author, 16);
  NetPutU32(out + 16, serialHigh);
  NetPutU32(out + 20, serialLow);
  NetPutU32(out + 24, mapBlockId);
  for (int i = 0; i < 3; ++i) NetPutF32(out + 28 + 4 * i, position[i]);
  NetPutF32(out + 40, angle);
  NetPutU32(out + 44, static_cast<tl_uint32>(uncompressedSize));
  NetPutU32(out + 48, static_cast<tl_uint32>(compressedSize));
}

void BloodStainNetRecord::Read(const tl_uint8 in[kNetReplayHeaderSize]) {
  std::memcpy(author, in, 16);
  serialHigh = NetGetU32(in + 16);
  serialLow = NetGetU32(in + 20);
  mapBlockId = NetGetU32(in + 24);
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 28 + 4 * i);
  angle = NetGetF32(in + 40);
  uncompressedSize = static_cast<tl_int32>(NetGetU32(in + 44));
  compressedSize = static_cast<tl_int32>(NetGetU32(in + 48));
}

// Fills the record and copies the replay bytes that follow the header into packed. On false the
// record may already hold the refused values, so callers delete the item.
bool BloodStainNetRecord::Parse(const tl_uint8* bytes, tl_uint32 size, std::vector<tl_uint8>& packed, bool allowEmpty) {
  packed.clear();
  if (!bytes || size < kNetReplayHeaderSize) return false;
  Read(bytes);
  const tl_uint32 room = size - kNetReplayHeaderSize;
  // The claimed size is held against what really follows the header. With 48 bytes after it, a
  // claim of 49 is refused, while a claim of 40 is accepted and the last 8 bytes are ignored.
  if (compressedSize < 0 || static_cast<tl_uint32>(compressedSize) > room) return false;
  // A stain written without a replay has both sizes 0. The range check below would refuse it, so
  // loading passes allowEmpty to get it back from a save.
  const bool empty = allowEmpty && compressedSize == 0 && uncompressedSize == 0;
  if (!empty && (uncompressedSize < 1 || uncompressedSize > kNetReplayMaxSize)) return false;
  if (!NetPositionInRange(position) || !NetAngleInRange(angle)) return false;
  packed.assign(bytes + kNetReplayHeaderSize, bytes + kNetReplayHeaderSize + compressedSize);
  return true;
}

// ---- the database

bool ZarnNetBloodStainDb::IsOnline() const { return manager_.IsOnline(); }

// Walks the list from the oldest item; a negative index or one past the end gives null.
ZarnNetBloodStainDbItem* ZarnNetBloodStainDb::GetItem(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i)
    if (i == index) return static_cast<StainItem*>(n->value);
  return nullptr;
}

// The list is filled at the back, so the last request is the newest. Null also comes back while
// that request's item has been forgotten and Update has not yet dropped the request.
const ZarnNetBloodStainDbItem* ZarnNetBloodStainDb::GetLatestOwnItem() const {
  const StainRequest* latest = nullptr;
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) latest = static_cast<const StainRequest*>(n->value);
  return latest ? latest->item : nullptr;
}

// Takes ownership in every case: the item is kept, or deleted. For a duplicate the answer is the
// copy already held, so a caller must go on with the returned pointer and not with the one passed
// in.
ZarnNetBloodStainDbItem* ZarnNetBloodStainDb::AddItem(ZarnNetBloodStainDbItem* item) {
  if (!item) return nullptr;
  // The lifetime test is phrased positively and then negated, so that NaN fails it too; 0 and
  // kLifetime themselves are accepted.
  if (!NetPositionInRange(item->record.position) || !NetAngleInRange(item->record.angle) ||
      !(item->lifetime >= 0.0f && item->lifetime <= kLifetime)) {
    TLDelete(item);
    return nullptr;
  }
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    StainItem* held = static_cast<StainItem*>(n->value);
    if (held == item || !SameStain(held->record, item->record)) continue;
    TLDelete(item);
    return held;
  }
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  // Numbered only once the item is in the list, so refused and merged stains use up no id.
  item->stainId = nextStainId_++;
  if (nextStainId_ <= 0) nextStainId_ = 1;
  return item;
}

ZarnNetDbPacket* ZarnNetBloodStainDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  // The packet is handed back on every path and not freed here, since the item holds its own copy
  // of the bytes.
  if (!packet || packet->type != kStainPacket || !packet->data) return packet;
  StainItem* item = NetNew<StainItem>();
  if (!item) return packet;
  if (!item->record.Parse(packet->data, packet->size, item->packed)) {
    std::fprintf(stderr, "bloodstain database: a peer's stain of %u bytes is malformed; dropped\n",
                 static_cast<unsigned>(packet->size));
    TLDelete(item);
    return packet;
  }
  const tl_int32 before = items_.Count();
  // AddItem also answers non-null for a duplicate, so the growth of the list tells whether the
  // stain was new.
  StainItem* kept = AddItem(item);
  if (kept && items_.Count() > before) ++receivedCount;
  return packet;
}

// Makes the stain the player's single current one. Earlier requests move to the retired list; the
// next Update marks their items in step 2 and deletes the unplaced ones in step 3.
void ZarnNetBloodStainDb::AddOwn(ZarnNetBloodStainDbItem* item) {
  StainItem* kept = AddItem(item);
  if (!kept) return;
  kept->flags |= StainItem::kOwn;
  StainRequest* request = NetNew<StainRequest>();
  if (!request) return;
  request->item = kept;
  // Only the latest own stain remains.
  while (void* value = own_.PopFront()) {
    // If the retired list cannot take the request, its item is marked right here, as Update would
    // have done, and the request is freed.
    if (!retired_.PushBack(value)) {
      StainRequest* old = static_cast<StainRequest*>(value);
      if (old->item && old->item != kept) old->item->flags |= StainItem::kMarked;
      TLDelete(old);
    }
  }
  if (!own_.PushBack(request)) TLDelete(request);
}

// False means only that the game is not online; a failed allocation still answers true.
bool ZarnNetBloodStainDb::WriteBloodStain(const tl_float32 position[3], tl_uint32 mapBlockId, tl_float32 angle,
                                          const tl_uint8* replay, tl_int32 replaySize) {
  if (!IsOnline()) return false;
  StainItem* item = NetNew<StainItem>();
  if (!item) return true;
  std::memcpy(item->record.author, manager_.ownNetId, 16);
  tl_int32 high, low;
  manager_.NextSerial(&high, &low);
  item->record.serialHigh = static_cast<tl_uint32>(high);
  item->record.serialLow = static_cast<tl_uint32>(low);
  item->record.mapBlockId = mapBlockId;
  std::memcpy(item->record.position, position, sizeof item->record.position);
  item->record.angle = angle;
  item->lifetime = kLifetime;
  // Without a replay the stain is still kept and saved, but its packed bytes stay empty and Update
  // does not send it to peers.
  if (replay && replaySize > 0 && NetDeflateReplay(replay, replaySize, item->packed)) {
    item->record.uncompressedSize = replaySize;
    item->record.compressedSize = static_cast<tl_int32>(item->packed.size());
  }
  AddOwn(item);
  return true;
}

// Gives each new entry out once; calling until null drains them. The pointer leads into the entry
// itself, which lives until TakeRemovedStain reports it or Clear runs.
const BloodStainRequestRecord* ZarnNetBloodStainDb::TakeNewStain() {
  if (!IsOnline()) return nullptr;
  for (ZarnNetPtrList::Node* n = handOver_.First(); n; n = n->next) {
    StainHandOver* entry = static_cast<StainHandOver*>(n->value);
    if (entry->state != StainHandOver::kNew) continue;
    entry->state = StainHandOver::kTaken;
    return &entry->record;
  }
  return nullptr;
}

// Only sets a flag on the item; ReadReplay does the unpacking. After a release the entry has no
// item any more, and the request does nothing.
void ZarnNetBloodStainDb::RequestReplay(tl_int32 stainId) {
  for (ZarnNetPtrList::Node* n = handOver_.First(); n; n = n->next) {
    StainHandOver* entry = static_cast<StainHandOver*>(n->value);
    if (entry->record.stainId != stainId) continue;
    if (entry->item) entry->item->flags |= StainItem::kRequested;
    return;
  }
}

// Serves one request per call. With several pending, the order is that of the item list and not
// that of the requests.
tl_int32 ZarnNetBloodStainDb::ReadReplay(tl_uint8* buffer, tl_int32 capacity) {
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    StainItem* item = static_cast<StainItem*>(n->value);
    if (!(item->flags & StainItem::kRequested)) continue;
    // Cleared before unpacking, so a replay that cannot be delivered answers once and does not
    // block the requests behind it.
    item->flags &= ~StainItem::kRequested;
    if (item->record.uncompressedSize > kNetReplayMaxSize || item->packed.empty()) return 0;
    return NetInflateReplay(item->packed.data(), static_cast<tl_int32>(item->packed.size()),
                            item->record.uncompressedSize, buffer, capacity);
  }
  return 0;
}

// Reports one released stain and frees its entry, which ends the life of the record TakeNewStain
// gave out. Call until -1 to drain.
tl_int32 ZarnNetBloodStainDb::TakeRemovedStain() {
  for (ZarnNetPtrList::Node* n = handOver_.First(); n; n = n->next) {
    StainHandOver* entry = static_cast<StainHandOver*>(n->value);
    if (entry->state != StainHandOver::kRemoved) continue;
    const tl_int32 id = entry->record.stainId;
    handOver_.Remove(entry);
    TLDelete(entry);
    return id;
  }
  return -1;
}

// The only place Update deletes an item. All three lists that may point at it are cleared first;
// an own request left without an item is dropped in step 1 of the next Update.
void ZarnNetBloodStainDb::Forget(ZarnNetBloodStainDbItem* item) {
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    StainRequest* request = static_cast<StainRequest*>(n->value);
    if (request->item == item) request->item = nullptr;
  }
  for (ZarnNetPtrList::Node* n = retired_.First(); n; n = n->next) {
    StainRequest* request = static_cast<StainRequest*>(n->value);
    if (request->item == item) request->item = nullptr;
  }
  for (ZarnNetPtrList::Node* n = handOver_.First(); n; n = n->next) {
    StainHandOver* entry = static_cast<StainHandOver*>(n->value);
    if (entry->item == item) entry->item = nullptr;
  }
  items_.Remove(item);
  TLDelete(item);
}

void ZarnNetBloodStainDb::WriteRecordBytes(const ZarnNetBloodStainDbItem& item, std::vector<tl_uint8>& out) const {
  out.assign(kNetReplayHeaderSize + item.packed.size(), 0);
  // The size is corrected on a copy, so the header always states the number of bytes that follow
  // while the item itself stays untouched.
  BloodStainNetRecord record = item.record;
  record.compressedSize = static_cast<tl_int32>(item.packed.size());
  record.Write(out.data());
  if (!item.packed.empty()) std::memcpy(out.data() + kNetReplayHeaderSize, item.packed.data(), item.packed.size());
}

void ZarnNetBloodStainDb::SendItem(const ZarnNetBloodStainDbItem& item, ZarnNetDbIf* face) {
  std::vector<tl_uint8> bytes;
  WriteRecordBytes(item, bytes);
  if (ZarnNetDbPacket* packet = MakeDbPacket(kStainPacket, bytes.data(), static_cast<tl_uint16>(bytes.size())))
    face->Send(packet);
}

void ZarnNetBloodStainDb::Update(tl_float32 dt) {
  // 1. Own requests whose item is gone.
  for (ZarnNetPtrList::Node* n = own_.First(); n;) {
    StainRequest* request = static_cast<StainRequest*>(n->value);
    // Advanced before the node can be removed; the loops of steps 3 and 7 do the same for the same
    // reason.
    n = n->next;
    if (request->item) continue;
    own_.Remove(request);
    TLDelete(request);
  }
  // 2. Retired requests mark their items.
  while (void* value = retired_.PopFront()) {
    StainRequest* request = static_cast<StainRequest*>(value);
    if (request->item) request->item->flags |= StainItem::kMarked;
    TLDelete(request);
  }
  // 3. Ageing: placed stains wait to be released; own stains never age.
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    StainItem* item = static_cast<StainItem*>(n->value);
    n = n->next;
    // A placed stain is neither aged nor deleted, because its hand-over entry still refers to it.
    // One handed over with 40 s left still has 40 s when it is released.
    if (item->flags & StainItem::kPlaced) continue;
    if (!(item->flags & StainItem::kOwn)) item->lifetime -= dt;
    if ((item->flags & StainItem::kMarked) || StainExpired(*item)) Forget(item);
  }
  // 4. Past the capacity the oldest others' stains are marked (gone at the next update).
  tl_int32 unmarked = 0;
  // Own stains count towards the limit but are skipped below. Two over the limit means the first
  // two unmarked stains of others, counted from the front, get the mark.
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next)
    if (!(static_cast<StainItem*>(n->value)->flags & StainItem::kMarked)) ++unmarked;
  for (ZarnNetPtrList::Node* n = items_.First(); n && unmarked > kMaxItems; n = n->next) {
    StainItem* item = static_cast<StainItem*>(n->value);
    if (item->flags & (StainItem::kOwn | StainItem::kMarked)) continue;
    item->flags |= StainItem::kMarked;
    --unmarked;
  }
  // 5. What the peers sent.
  ProcessAllReceived();
  // 6. The others' stains of the player's block within reach are handed over.
  if (manager_.GetMapUid() != -1) {
    const tl_float32* at = manager_.current.position;
    for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
      StainItem* item = static_cast<StainItem*>(n->value);
      // The flag keeps a stain from being handed over twice. It is set only after the entry is in
      // the list, so a failed allocation or push is simply tried again at the next Update.
      if (item->flags & StainItem::kPlaced) continue;
      if (std::memcmp(item->record.author, manager_.ownNetId, 16) == 0) continue;
      if (item->record.mapBlockId != static_cast<tl_uint32>(manager_.GetMapUid())) continue;
      if (StainExpired(*item) && (item->flags & StainItem::kMarked)) continue;
      const tl_float32 dx = item->record.position[0] - at[0], dy = item->record.position[1] - at[1],
                       dz = item->record.position[2] - at[2];
      if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < kPlaceDistance)) continue;
      StainHandOver* entry = NetNew<StainHandOver>();
      if (!entry) continue;
      entry->item = item;
      BloodStainRequestRecord& r = entry->record;
      std::memcpy(r.position, item->record.position, sizeof r.position);
      // The single angle becomes the middle rotation component; the other two keep their defaults.
      r.rotation[1] = item->record.angle;
      r.stainId = item->stainId;
      r.mapBlockId = item->record.mapBlockId;
      r.own = (item->flags & StainItem::kOwn) ? 1 : 0;
      if (!handOver_.PushBack(entry)) {
        TLDelete(entry);
        continue;
      }
      item->flags |= StainItem::kPlaced;
    }
  }
  // 7. Handed stains that expired or were marked are released.
  for (ZarnNetPtrList::Node* n = handOver_.First(); n;) {
    StainHandOver* entry = static_cast<StainHandOver*>(n->value);
    n = n->next;
    if (entry->state == StainHandOver::kRemoved) continue;
    if (entry->item && !StainExpired(*entry->item) && !(entry->item->flags & StainItem::kMarked)) continue;
    // Lets step 3 of the next Update delete the stain. A placed stain marked in step 4 is thus
    // released here in the same Update and gone one Update later.
    if (entry->item) entry->item->flags &= ~StainItem::kPlaced;
    entry->item = nullptr;
    // An entry nobody has taken can vanish silently. A taken one stays as kRemoved, so that
    // TakeRemovedStain can tell the taker which id to drop.
    if (entry->state == StainHandOver::kNew) {
      handOver_.Remove(entry);
      TLDelete(entry);
    } else {
      entry->state = StainHandOver::kRemoved;
    }
  }
  // 8. One stain with a replay to every peer with credit, never one of the peer's own.
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    ZarnNetDbIf* base = static_cast<ZarnNetDbIf*>(f->value);
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(base);
    // Interfaces that are not credit interfaces, or have no credit left, are passed over; the
    // others get at most one stain per Update.
    if (!face || face->credits <= 0) continue;
    std::vector<const StainItem*> candidates;
    for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
      const StainItem* item = static_cast<const StainItem*>(n->value);
      if (item->packed.empty()) continue;
      if (face->remoteNode && std::memcmp(item->record.author, face->remoteNode->onlineId, 16) == 0) continue;
      candidates.push_back(item);
    }
    if (candidates.empty()) continue;
    // The empty check above also protects this modulo. With 5 candidates and a random 17, index 2
    // is sent.
    const tl_uint32 pick = manager_.random.Next() % static_cast<tl_uint32>(candidates.size());
    if (face->SpendCredit()) SendItem(*candidates[pick], face);
  }
}

// Entries not yet reported through TakeRemovedStain are lost too. The id counter is not reset, so
// stains added later do not start again from the first ids.
void ZarnNetBloodStainDb::Clear() {
  while (void* value = handOver_.PopFront()) TLDelete(static_cast<StainHandOver*>(value));
  while (void* value = own_.PopFront()) TLDelete(static_cast<StainRequest*>(value));
  while (void* value = retired_.PopFront()) TLDelete(static_cast<StainRequest*>(value));
  while (void* value = items_.PopFront()) TLDelete(static_cast<StainItem*>(value));
}

// Own stains are written from their requests, the others from the item list. The lifetime is not
// part of the record, so a loaded stain starts with the item's default.
bool ZarnNetBloodStainDb::SaveRecords(ZarnNetDataChunk& chunk) {
  std::vector<tl_uint8> bytes;
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    const StainRequest* request = static_cast<const StainRequest*>(n->value);
    if (!request->item) continue;
    WriteRecordBytes(*request->item, bytes);
    if (!chunk.OpenRecord(static_cast<tl_uint16>(kOwnRecord), 0)) continue;
    chunk.WriteBytes(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    chunk.CloseRecord();
  }
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    const StainItem* item = static_cast<const StainItem*>(n->value);
    // Own stains were written above and would appear twice; marked ones are about to be deleted.
    if (item->flags & (StainItem::kOwn | StainItem::kMarked)) continue;
    WriteRecordBytes(*item, bytes);
    if (!chunk.OpenRecord(static_cast<tl_uint16>(kItemRecord), 0)) continue;
    chunk.WriteBytes(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    chunk.CloseRecord();
  }
  chunk.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  chunk.CloseRecord();
  return true;
}

bool ZarnNetBloodStainDb::LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) {
  (void)version, (void)saveVersion;
  while (const ZarnNetRecordHeader* header = chunk.NextRecord()) {
    const tl_int16 kind = static_cast<tl_int16>(header->tag);
    // The end tag closes the list; records with other unknown tags are skipped and reading goes
    // on.
    if (kind == -1) break;
    if (kind != kOwnRecord && kind != kItemRecord) continue;
    ZarnNetDataChunk payload;
    chunk.OpenPayload(payload);
    StainItem* item = NetNew<StainItem>();
    if (!item) continue;
    if (!item->record.Parse(payload.Buffer(), payload.Capacity(), item->packed, true)) {
      TLDelete(item);
      continue;
    }
    // An own record goes through AddOwn to get its flag and request back. If a save held several,
    // the last one read would remain the current one.
    if (kind == kOwnRecord)
      AddOwn(item);
    else
      AddItem(item);
  }
  return true;
}

}  // namespace NS_ZARN
