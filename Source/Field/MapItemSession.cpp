// Shared map items and HeroPoint between the players of a session. The host owns the
// shared items: it assigns their keys, announces additions and removals to everybody and
// hands a taken item's contents to whoever took it; clients forward their additions and
// take requests to the host. A shared item or a HeroPoint leaves the player's game only
// after a save has recorded the loss.
//
// Map-item packet (kind 42), little-endian: version (u16, 1), sub-kind (u16), payload:
//   0 none (client to host: send me your shared items)        4 bytes
//   1 kind to clear (host to one member)                       8
//   2 key taken (host to all)                                  8
//   3 map item record (client to host: please add)           148
//   4 map item record (host to all or to a joining member)   148
//   5 key (client to host: I take this)                        8
//   6 contents block (host to the taker)                     104
// A packet of another size, version or sub-kind is ignored, and so is one from a member
// whose role may not send it: the host's announcements (1, 2, 4, 6) are taken only from
// the host member, the requests (0, 3, 5) only by a host.
// HeroPoint packet (kind 56), 2 bytes: request (0 please give me up to n, 1 here are n), n.
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kHeader = 4;
constexpr tl_uint32 kPacketBuffer = 256;

// The packet size of each sub-kind.
constexpr tl_uint32 kPacketSizes[7] = {4, 8, 8, 148, 148, 8, 104};

bool IsClient() { return GetMapItemLinks().IsSessionClient(); }

bool IsHostSession() {
  MapItemLinks& links = GetMapItemLinks();
  return links.IsSessionHost() && !links.IsSessionClient();
}

// The host member of an active session; -1 when a request cannot go.
tl_int32 ReachableHost() {
  MapItemLinks& links = GetMapItemLinks();
  return links.IsSessionActive() ? links.GetHostMember() : -1;
}

}  // namespace

void MapItemManImpl::SendItemPacket(tl_int32 member, tl_uint16 subKind, const tl_uint8* payload, tl_uint32 size) {
  tl_uint8 packet[kHeader + MapItemRequest::kBytes];
  if (size > MapItemRequest::kBytes) return;
  packet[0] = 1;
  packet[1] = 0;
  packet[2] = static_cast<tl_uint8>(subKind);
  packet[3] = static_cast<tl_uint8>(subKind >> 8);
  for (tl_uint32 i = 0; i < size; ++i) packet[kHeader + i] = payload[i];
  MapItemLinks& links = GetMapItemLinks();
  if (member < 0) links.SendPacketToAll(kItemPacketKind, packet, kHeader + size);
  else links.SendPacketToMember(member, kItemPacketKind, packet, kHeader + size);
}

MapItemEntry* MapItemManImpl::AddAndNotify(const MapItemRequest& record) {
  MapItemEntry* entry = AddItem(record);
  MapItemLinks& links = GetMapItemLinks();
  if (entry && links.HasEventObserver() && !IsClient() && entry->record.GetKind() == kMapItemDrop &&
      !(entry->record.flags & MapItemRequest::kNotReported)) {
    const MapItemRequest& r = entry->record;
    const tl_uint32 packed = r.contents.lineCount > 0 ? static_cast<tl_uint32>(r.contents.lines[0].packedId) : 0xFFFFFFFFu;
    links.NotifyDrop(r.position, links.GetLocalPlayerHandle(), static_cast<tl_int32>(packed & 0xF0000000u),
                     static_cast<tl_int32>(packed & 0x0FFFFFFFu), r.key);
  }
  return entry;
}

MapItemEntry* MapItemManImpl::AddAndBroadcast(const MapItemRequest& record) {
  if (IsClient()) return nullptr;
  MapItemEntry* entry = AddAndNotify(record);
  if (entry && entry->record.IsShared() && IsHostSession()) {
    tl_uint8 bytes[MapItemRequest::kBytes];
    entry->record.Write(bytes);
    SendItemPacket(-1, 4, bytes, sizeof(bytes));
  }
  return entry;
}

void MapItemManImpl::AddSharedItem(const MapItemRequest& record) {
  if (!IsClient()) {
    AddAndBroadcast(record);
    return;
  }
  const tl_int32 host = ReachableHost();
  if (host < 0) return;
  tl_uint8 bytes[MapItemRequest::kBytes];
  record.Write(bytes);
  SendItemPacket(host, 3, bytes, sizeof(bytes));
}

void MapItemManImpl::AddItemAuto(const MapItemRequest& record) {
  if (record.IsShared()) AddSharedItem(record);
  else AddItem(record);
}

void MapItemManImpl::RemoveItemAndNotify(tl_int32 key) {
  RemoveItem(key, true);
  if (IsHostSession()) {
    tl_uint8 bytes[4];
    MapItemWriteS32(bytes, key);
    SendItemPacket(-1, 2, bytes, sizeof(bytes));
  }
}

void MapItemManImpl::RequestTake(tl_int32 key) {
  if (!IsClient()) {
    TakeAndGive(key);
    return;
  }
  const tl_int32 host = ReachableHost();
  if (host < 0) return;
  tl_uint8 bytes[4];
  MapItemWriteS32(bytes, key);
  SendItemPacket(host, 5, bytes, sizeof(bytes));
}

void MapItemManImpl::TakeAndGive(tl_int32 key) {
  MapItemEntry* entry = FindEntryByKey(key);
  if (!entry) return;
  const MapItemContents contents = entry->record.contents;
  RemoveItemAndNotify(key);
  if (!IsClient()) Give(contents);
}

void MapItemManImpl::GiveToMember(tl_int32 member, const MapItemContents& contents) {
  if (!IsHostSession() || member < 0) return;
  tl_uint8 bytes[MapItemContents::kBytes];
  contents.Write(bytes);
  SendItemPacket(member, 6, bytes, sizeof(bytes));
}

void MapItemManImpl::RequestItemList() {
  if (!IsClient()) return;
  const tl_int32 host = ReachableHost();
  if (host >= 0) SendItemPacket(host, 0, nullptr, 0);
}

void MapItemManImpl::SendItemList(tl_int32 member) {
  tl_uint8 kind[4];
  MapItemWriteS32(kind, -1);
  SendItemPacket(member, 1, kind, sizeof(kind));
  // Only drop items, oldest first.
  for (MapItemEntry* e = lists_[0].tail; e; e = e->prev) {
    if (!e->record.IsShared()) continue;
    tl_uint8 bytes[MapItemRequest::kBytes];
    e->record.Write(bytes);
    SendItemPacket(member, 4, bytes, sizeof(bytes));
  }
}

void MapItemManImpl::RequestHeroPoint(tl_int32 member, tl_int32 n) {
  const tl_uint8 packet[2] = {0, static_cast<tl_uint8>(n)};
  GetMapItemLinks().SendPacketToMember(member, kHeroPointPacketKind, packet, sizeof(packet));
}

void MapItemManImpl::SendHeroPoint(tl_int32 member, tl_int32 n) {
  const tl_uint8 packet[2] = {1, static_cast<tl_uint8>(n)};
  GetMapItemLinks().SendPacketToMember(member, kHeroPointPacketKind, packet, sizeof(packet));
}

void MapItemManImpl::GiveHeroPoint(tl_int32 member, tl_int32 n) {
  MapItemLinks& links = GetMapItemLinks();
  if (!links.HasWorldChrMan() || !links.HasPlayerGameData()) return;
  const tl_int32 held = links.GetHeroPoint();
  const tl_int32 given = n < held ? (n < 0 ? 0 : n) : held < 0 ? 0 : held;
  links.AddHeroPoint(-given);
  GameMan* game = GameMan::GetInstance();
  if (!game || !game->HasSaveSlot()) {
    SendHeroPoint(member, given);
    return;
  }
  deferredHeroPoints_.push_back(DeferredHeroPoint{member, given, game->GetNextSaveTicket()});
  game->SaveRequestProfile();
}

void MapItemManImpl::HandleHeroPointPacket(tl_int32 member, const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size != 2) return;
  // n is read unsigned; the game data clamps the HeroPoint to 0-99.
  const tl_int32 n = bytes[1];
  if (bytes[0] == 1) AddLocalHeroPoint(n);
  else if (bytes[0] == 0) GiveHeroPoint(member, n);
}

void MapItemManImpl::HandleItemPacket(tl_int32 member, const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size < kHeader) return;
  const tl_uint32 version = static_cast<tl_uint32>(bytes[0]) | static_cast<tl_uint32>(bytes[1]) << 8;
  const tl_uint32 subKind = static_cast<tl_uint32>(bytes[2]) | static_cast<tl_uint32>(bytes[3]) << 8;
  if (version != 1 || subKind > 6 || size != kPacketSizes[subKind]) return;
  MapItemLinks& links = GetMapItemLinks();
  const bool fromHost = member >= 0 && member == links.GetHostMember();
  const bool asHost = IsHostSession();
  const tl_uint8* payload = bytes + kHeader;
  switch (subKind) {
    case 0:
      if (asHost) SendItemList(member);
      break;
    case 1:
      if (fromHost) {
        const tl_int32 kind = MapItemReadS32(payload);
        if (kind == -1 || (kind >= kMapItemDrop && kind <= kMapItemTreasure)) ClearSharedItems(kind);
      }
      break;
    case 2:
      if (fromHost) RemoveItem(MapItemReadS32(payload), true);
      break;
    case 3: {
      MapItemRequest record;
      if (asHost && MapItemRequest::Read(payload, size - kHeader, record)) AddAndBroadcast(record);
      break;
    }
    case 4: {
      MapItemRequest record;
      if (fromHost && MapItemRequest::Read(payload, size - kHeader, record)) AddAndNotify(record);
      break;
    }
    case 5: {
      if (!asHost) break;
      const tl_int32 key = MapItemReadS32(payload);
      MapItemEntry* entry = FindEntryByKey(key);
      if (!entry) break;  // taken already: a second taker gets nothing
      const MapItemContents contents = entry->record.contents;
      RemoveItemAndNotify(key);
      GiveToMember(member, contents);
      break;
    }
    case 6: {
      MapItemContents contents;
      if (fromHost && MapItemContents::Read(payload, size - kHeader, contents)) Give(contents);
      break;
    }
    default: break;
  }
}

void MapItemManImpl::ReceiveHeroPointPackets() {
  MapItemLinks& links = GetMapItemLinks();
  const tl_int32 members = links.GetMemberCount();
  for (tl_int32 member = 0; member < members; ++member) {
    tl_uint8 buffer[kPacketBuffer];
    for (tl_int32 size; (size = links.ReceivePacket(member, kHeroPointPacketKind, buffer, sizeof(buffer))) >= 0;) {
      HandleHeroPointPacket(member, buffer, static_cast<tl_uint32>(size));
    }
  }
}

void MapItemManImpl::ReceiveItemPackets() {
  MapItemLinks& links = GetMapItemLinks();
  const tl_int32 members = links.GetMemberCount();
  for (tl_int32 member = 0; member < members; ++member) {
    tl_uint8 buffer[kPacketBuffer];
    for (tl_int32 size; (size = links.ReceivePacket(member, kItemPacketKind, buffer, sizeof(buffer))) >= 0;) {
      if (static_cast<tl_uint32>(size) > sizeof(buffer)) {
        TLTrace("map items: a packet of %d bytes from member %d is past any map-item packet; ignored", size, member);
        continue;
      }
      HandleItemPacket(member, buffer, static_cast<tl_uint32>(size));
    }
  }
}

void MapItemManImpl::ReleaseDeferred() {
  GameMan* game = GameMan::GetInstance();
  const bool nobody = GetMapItemLinks().GetMemberCount() == 0;
  auto due = [game, nobody](tl_int32 stamp) { return nobody || !game || game->IsSaveTicketDone(stamp); };
  std::vector<DeferredItem> items;
  items.swap(deferredItems_);
  for (const DeferredItem& d : items) {
    if (!due(d.stamp)) {
      deferredItems_.push_back(d);
      continue;
    }
    if (d.record.IsShared()) AddSharedItem(d.record);
    else AddItem(d.record);
  }
  std::vector<DeferredHeroPoint> replies;
  replies.swap(deferredHeroPoints_);
  for (const DeferredHeroPoint& d : replies) {
    if (due(d.stamp)) SendHeroPoint(d.member, d.n);
    else deferredHeroPoints_.push_back(d);
  }
}

}  // namespace NS_ZARN
