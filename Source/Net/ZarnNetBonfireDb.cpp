/*
 * Keeps bonfire records in a list and answers lookups by entity id. Point changes from callers,
 * peers' reports and save data all end in ApplyPoints, which trims them to the process-wide
 * limits. AddPoints can also send a report, which the receiving side adds to its additional points
 * in HandlePacket. Update turns the script requests over, so it has to run once per frame.
 * FindItem reorders the list, so a loop over the nodes must not call it.
 */
#include "Source/Net/ZarnNetBonfireDb.h"

#include <cstdio>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

tl_int32 Clamp(tl_int32 v, tl_int32 lo, tl_int32 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Writing through this reference leaves stored points as they are until ApplyLimits runs or the
// item's points next change.
ZarnNetBonfireDb::Limits& ZarnNetBonfireDb::GetLimits() {
  static Limits limits;
  return limits;
}

void ZarnNetBonfireDb::Clear() {
  while (void* item = items_.PopFront()) TLDelete(static_cast<ZarnNetBonfireDbItem*>(item));
}

// Leaves the order alone, unlike FindItem, so an index holds only until the next lookup by id.
// Null outside the list.
ZarnNetBonfireDbItem* ZarnNetBonfireDb::GetItemAt(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<ZarnNetBonfireDbItem*>(n->value);
  }
  return nullptr;
}

ZarnNetBonfireDbItem* ZarnNetBonfireDb::FindItem(tl_int32 entityId) {
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    ZarnNetBonfireDbItem* item = static_cast<ZarnNetBonfireDbItem*>(n->value);
    if (item->entityId != entityId) continue;
    if (n != items_.First()) {
      // To the front: taken out and put back first (the list has no insert at the front).
      ZarnNetPtrList rest;
      // With A, B, C held, finding C leaves C, A, B: the others keep their order, and item
      // pointers stay good because only the nodes change.
      items_.Remove(item);
      rest.PushBack(item);
      while (void* other = items_.PopFront()) rest.PushBack(other);
      while (void* other = rest.PopFront()) items_.PushBack(other);
    }
    return item;
  }
  return nullptr;
}

ZarnNetBonfireDbItem* ZarnNetBonfireDb::FindOrCreate(tl_int32 entityId) {
  if (ZarnNetBonfireDbItem* item = FindItem(entityId)) return item;
  ZarnNetBonfireDbItem* item = NetNew<ZarnNetBonfireDbItem>();
  if (!item) return nullptr;
  item->entityId = entityId;
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  FindItem(entityId);  // new items stand first
  return item;
}

// Each kind is clamped between 0 and its own maximum, then the sum to totalMax, with base points
// winning over additional ones. With all limits at 40, base 30 and additional 5 plus a delta of 20
// give 30 and 25; the sum 55 is cut to 40, which leaves 30 and 10. If base alone passes totalMax,
// additional drops to 0 and base becomes totalMax. Deltas of 0 only trim the item again.
void ZarnNetBonfireDb::ApplyPoints(ZarnNetBonfireDbItem* item, tl_int32 baseDelta, tl_int32 additionalDelta) {
  const Limits& l = GetLimits();
  const tl_int32 base = Clamp(item->basePoints + baseDelta, 0, l.baseMax);
  const tl_int32 additional = Clamp(item->additionalPoints + additionalDelta, 0, l.additionalMax);
  const tl_int32 total = base + additional < l.totalMax ? base + additional : l.totalMax;
  const tl_int32 keptAdditional = total - base > 0 ? total - base : 0;
  const tl_int32 keptBase = total - keptAdditional > 0 ? total - keptAdditional : 0;
  item->basePoints = static_cast<tl_int16>(keptBase);
  item->additionalPoints = static_cast<tl_int16>(keptAdditional);
}

void ZarnNetBonfireDb::ApplyLimits() {
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next)
    ApplyPoints(static_cast<ZarnNetBonfireDbItem*>(n->value), 0, 0);
}

void ZarnNetBonfireDb::GetSpotPoints(tl_int32 entityId, tl_int32* base, tl_int32* additional) {
  const ZarnNetBonfireDbItem* item = FindOrCreate(entityId);
  *base = item ? item->basePoints : 0;
  *additional = item ? item->additionalPoints : 0;
}

tl_int32 ZarnNetBonfireDb::GetParentFlag(tl_int32 entityId) {
  // A bonfire without a record answers 0 and gets none, unlike in GetSpotPoints.
  const ZarnNetBonfireDbItem* item = FindItem(entityId);
  return item ? item->parent : 0;
}

tl_int32 ZarnNetBonfireDb::GetEnabledFlag(tl_int32 entityId) {
  const ZarnNetBonfireDbItem* item = FindItem(entityId);
  return item ? item->enabled : 0;
}

tl_int32 ZarnNetBonfireDb::GetLevel(tl_int32 entityId) {
  const ZarnNetBonfireDbItem* item = FindItem(entityId);
  return item ? item->level : 0;
}

void ZarnNetBonfireDb::SetEnabledAndLevel(tl_int32 entityId, tl_int32 enabled, tl_int32 level) {
  ZarnNetBonfireDbItem* item = FindItem(entityId);
  if (!item) return;
  item->enabled = static_cast<tl_uint8>(enabled);
  item->level = static_cast<tl_uint8>(level);
}

void ZarnNetBonfireDb::SetParent(tl_int32 entityId, tl_int32 flag) {
  ZarnNetBonfireDbItem* item = FindOrCreate(entityId);
  if (!item) return;
  item->parent = static_cast<tl_uint8>(flag);
  // A parent is raised to 20 base points as far as the limits allow, which can push additional
  // points out: 0 and 40 become 20 and 20 under the starting limits. Clearing the flag takes
  // nothing back.
  if (item->parent && item->basePoints < 20) ApplyPoints(item, 20 - item->basePoints, 0);
}

void ZarnNetBonfireDb::AddPoints(tl_int32 entityId, tl_int32 baseDelta, tl_int32 additionalDelta,
                                 tl_int32 reportCount) {
  ZarnNetBonfireDbItem* item = FindOrCreate(entityId);
  if (!item) return;
  ApplyPoints(item, baseDelta, additionalDelta);
  // The report carries reportCount as given, not what the limits let through here; the receiver
  // applies its own limits.
  if (reportCount != 0) SendReport(entityId, reportCount);
}

void ZarnNetBonfireDb::ConsumeAdditional(tl_int32 entityId, tl_int32 n) {
  if (ZarnNetBonfireDbItem* item = FindOrCreate(entityId)) ApplyPoints(item, 0, -n);
}

void ZarnNetBonfireDb::SendReport(tl_int32 entityId, tl_int32 count) {
  tl_uint8 payload[kReportSize];
  NetPutU32(payload, static_cast<tl_uint32>(entityId));
  NetPutU32(payload + 4, static_cast<tl_uint32>(count));
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    if (ZarnNetDbPacket* packet = MakeDbPacket(kPointReport, payload, kReportSize))
      static_cast<ZarnNetDbIf*>(f->value)->Send(packet);
  }
}

ZarnNetDbPacket* ZarnNetBonfireDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  if (!packet || packet->type != kPointReport) return packet;
  if (packet->size != kReportSize || !packet->data) return packet;
  const tl_int32 entityId = static_cast<tl_int32>(NetGetU32(packet->data));
  const tl_int32 count = static_cast<tl_int32>(NetGetU32(packet->data + 4));
  // A peer reports points of a bonfire this world knows, as many as one report can
  // carry; it never makes records here (which would let it fill the list).
  if (count < 1 || count > kMaxReportedPoints) {
    // Told once: a peer that keeps sending them fills no log.
    static bool said = false;
    if (!said) std::fprintf(stderr, "bonfire database: a point report of %d for bonfire %d dropped\n", count, entityId);
    said = true;
    return packet;
  }
  // Only additional points grow. Under the starting limits, base 20 and additional 10 with a count
  // of 50 give 60, clamped to 40, then cut to 20 by the total.
  if (ZarnNetBonfireDbItem* item = FindItem(entityId)) ApplyPoints(item, 0, count);
  return packet;
}

void ZarnNetBonfireDb::Update(tl_float32 dt) {
  (void)dt;
  // The copy must come before the clearing. A request of 3 made now reads as the previous one
  // after the next Update and is gone after the following one. Of several requests in one frame
  // the last stays.
  for (auto& request : requests_) {
    request[1] = request[0];
    request[0] = -1;
  }
  ProcessAllReceived();
}

ZarnNetBonfireDb* ZarnNetBonfireDb::Find() {
  ZarnNetManImp* net = ZarnNetManImp::GetInstance();
  return net ? dynamic_cast<ZarnNetBonfireDb*>(net->GetDbAt(kTableIndex)) : nullptr;
}

tl_int32 ZarnNetBonfireDb::LevelSlot(tl_int32 entityId, tl_float32* value) {
  const ZarnNetBonfireDbItem* item = FindItem(entityId);
  if (!item) return -1;
  const SoloRow row = SoloFindRow(kSoloCalcCorrectGraph, kLevelRow);
  if (!row) return -1;
  tl_float32 t[5], w[5];
  for (int i = 0; i < 5; ++i) {
    t[i] = row.F32(static_cast<tl_uint32>(4 * i), 0.0f);
    w[i] = row.F32(static_cast<tl_uint32>(20 + 4 * i), 0.0f);
  }
  tl_float32 x = static_cast<tl_float32>(item->basePoints);
  if (x < t[0]) x = t[0];
  if (x > t[4]) x = t[4];
  // Picks the first threshold not below x. If the row held 0, 10, 20, 30, 40, then 15 points would
  // stop at index 2 and take w[2], while 50 points, clamped to 40 above, would give index 4.
  for (int i = 0; i < 5; ++i) {
    if (t[i] >= x) {
      *value = w[i];
      return i;
    }
  }
  *value = w[4];
  return 4;
}

tl_int32 ZarnNetBonfireDb::LookupLevelValue(tl_int32 entityId) {
  tl_float32 value = 0.0f;
  if (LevelSlot(entityId, &value) < 0) return 0;
  // Truncated toward zero; a value beyond the integers gives 0.
  return value > -2147483648.0f && value < 2147483648.0f ? static_cast<tl_int32>(value) : 0;
}

tl_int32 ZarnNetBonfireDb::LookupLevelIndex(tl_int32 entityId) {
  tl_float32 value = 0.0f;
  const tl_int32 slot = LevelSlot(entityId, &value);
  // 0 stands for the first slot and also for a missing record or row, so callers cannot tell them
  // apart.
  return slot < 0 ? 0 : slot;
}

bool ZarnNetBonfireDb::SaveRecords(ZarnNetDataChunk& chunk) {
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    const ZarnNetBonfireDbItem* item = static_cast<const ZarnNetBonfireDbItem*>(n->value);
    if (!chunk.OpenRecord(0, 0)) continue;
    const tl_uint8 flags[3] = {item->parent, item->enabled, item->level};
    // The payload is 11 bytes: the id in 4, the points in 2 each, the flags in 3. LoadRecords
    // reads them in this same order.
    chunk.WriteU32(static_cast<tl_uint32>(item->entityId));
    chunk.WriteU16(static_cast<tl_uint16>(item->basePoints));
    chunk.WriteU16(static_cast<tl_uint16>(item->additionalPoints));
    chunk.WriteBytes(flags, 3);
    chunk.CloseRecord();
  }
  chunk.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  chunk.CloseRecord();
  return true;
}

bool ZarnNetBonfireDb::LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) {
  (void)version, (void)saveVersion;
  Clear();
  while (const ZarnNetRecordHeader* header = chunk.NextRecord()) {
    const tl_int16 kind = static_cast<tl_int16>(header->tag);
    if (kind == -1) break;
    if (kind != 0) continue;
    ZarnNetDataChunk payload;
    chunk.OpenPayload(payload);
    tl_uint32 id;
    tl_uint16 base, additional;
    tl_uint8 flags[3];
    if (!payload.ReadU32(&id) || !payload.ReadU16(&base) || !payload.ReadU16(&additional) ||
        !payload.ReadBytes(flags, 3))
      continue;
    // Each new record goes to the front, so the list comes back in the reverse of its saved order.
    // A repeated id overwrites the earlier record.
    ZarnNetBonfireDbItem* item = FindOrCreate(static_cast<tl_int32>(id));
    if (!item) continue;
    // The stored points replace what the parent flag would raise; they stay within the
    // limits like every other change.
    item->parent = flags[0];
    item->basePoints = static_cast<tl_int16>(base);
    item->additionalPoints = static_cast<tl_int16>(additional);
    item->enabled = flags[1];
    item->level = flags[2];
    // A stored 65535 has become -1 as a signed 16-bit value and is brought to 0 here.
    ApplyPoints(item, 0, 0);
  }
  return true;
}

}  // namespace NS_ZARN
