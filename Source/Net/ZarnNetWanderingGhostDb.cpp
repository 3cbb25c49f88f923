/*
 * Keeps one list of short replay recordings, the player's own and those of peers, and moves them
 * between the network, the list and the ghost replay. Peer packets are parsed and own recordings
 * packed into items; both enter through AddItem, which owns what it is given and merges copies of
 * one recording. Update ages the list first, then takes in received packets, then sends, so
 * nothing expired goes out and a fresh arrival can travel on in the same step. PickGhost reads the
 * same list and marks what it hands out. Lifetime, tickets and the shown mark together decide
 * whether an item stays, spreads or is replayed.
 */
#include "Source/Net/ZarnNetWanderingGhostDb.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

using GhostItem = ZarnNetWanderingGhostDbItem;

// Null when the net heap is full, so callers test it. Items made here are released with TLDelete,
// in AddItem, Forget or Clear.
GhostItem* MakeGhostItem() { return new (alignof(GhostItem), GetNetHeap()) GhostItem(); }

// Author and serial together identify a recording. Lifetime and tickets are left out because they
// differ between copies that travelled by different peers.
bool SameGhost(const GhostItem& a, const GhostItem& b) {
  return a.serialHigh == b.serialHigh && a.serialLow == b.serialLow && std::memcmp(a.author, b.author, 16) == 0;
}

}  // namespace

// ---- the record

void WanderingGhostRecord::Write(tl_uint8 out[kNetReplayHeaderSize]) const {
  // The offsets are the wire layout and must stay in step with Read: author 0, serial 16 and 20,
  // map block 24, position 28 to 39, lifetime 40, tickets 41, sizes 44 and 48, which ends the
  // header at 52 bytes.
  std::memcpy(out, author, 16);
  NetPutU32(out + 16, serialHigh);
  NetPutU32(out + 20, serialLow);
  NetPutU32(out + 24, mapBlockId);
  for (int i = 0; i < 3; ++i) NetPutF32(out + 28 + 4 * i, position[i]);
  out[40] = lifetime;
  out[41] = tickets;
  // Two padding bytes keep the sizes on a 4-byte boundary. They are zeroed so that no
  // uninitialised bytes are sent, and Read skips them.
  out[42] = out[43] = 0;
  NetPutU32(out + 44, static_cast<tl_uint32>(uncompressedSize));
  NetPutU32(out + 48, static_cast<tl_uint32>(compressedSize));
}

void WanderingGhostRecord::Read(const tl_uint8 in[kNetReplayHeaderSize]) {
  std::memcpy(author, in, 16);
  serialHigh = NetGetU32(in + 16);
  serialLow = NetGetU32(in + 20);
  mapBlockId = NetGetU32(in + 24);
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 28 + 4 * i);
  lifetime = in[40];
  tickets = in[41];
  uncompressedSize = static_cast<tl_int32>(NetGetU32(in + 44));
  compressedSize = static_cast<tl_int32>(NetGetU32(in + 48));
}

bool WanderingGhostRecord::Parse(const tl_uint8* bytes, tl_uint32 size, std::vector<tl_uint8>& packed) {
  packed.clear();
  // The size test must come before Read, which takes the whole header without checking, and it
  // also keeps the subtraction for `room` from wrapping below zero.
  if (!bytes || size < kNetReplayHeaderSize) return false;
  Read(bytes);
  const tl_uint32 room = size - kNetReplayHeaderSize;
  // The sign is tested first because a negative size would turn into a huge unsigned number. With
  // a packet of 152 bytes the room is 100, so a compressed size of 100 passes and 101 fails; bytes
  // after the compressed part are ignored.
  if (compressedSize < 0 || static_cast<tl_uint32>(compressedSize) > room) return false;
  if (uncompressedSize < 1 || uncompressedSize > kNetReplayMaxSize) return false;
  if (!NetPositionInRange(position)) return false;
  packed.assign(bytes + kNetReplayHeaderSize, bytes + kNetReplayHeaderSize + compressedSize);
  return true;
}

// ---- the database

tl_float32 ZarnNetWanderingGhostDb::SpawnInterval() const {
  // The setting counts in tenths of a second above 20: 25 gives 5 and so 6.5 s, while 10 is held
  // at 6 s and 50 at 8 s.
  tl_int32 extra = spawnSetting - 20;
  extra = extra < 0 ? 0 : (extra > 20 ? 20 : extra);
  return 6.0f + static_cast<tl_float32>(extra) / 10.0f;
}

ZarnNetWanderingGhostDbItem* ZarnNetWanderingGhostDb::GetItem(tl_int32 index) const {
  // Walks the list from the front, so the index is only good until the list changes. A negative
  // index or one past the end gives null.
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i)
    if (i == index) return static_cast<GhostItem*>(n->value);
  return nullptr;
}

ZarnNetWanderingGhostDbItem* ZarnNetWanderingGhostDb::AddItem(ZarnNetWanderingGhostDbItem* item) {
  if (!item) return nullptr;
  // Written as a negated range so that a NaN lifetime is refused too. The upper limit is the local
  // setting, so with the default of 40 s a peer's recording with 41 s left is dropped.
  if (!NetPositionInRange(item->position) || !(item->lifetime >= 0.0f && item->lifetime <= ownInitialLifetime)) {
    TLDelete(item);
    return nullptr;
  }
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    GhostItem* held = static_cast<GhostItem*>(n->value);
    if (held == item || !SameGhost(*held, *item)) continue;
    // A second copy brings its tickets along but adds no entry, and the shorter lifetime wins so
    // that meeting copies never prolong a recording. The held copy keeps its shown mark, so a
    // ghost already replayed is not offered again.
    held->tickets = static_cast<tl_uint8>(held->tickets + item->tickets);
    if (item->lifetime < held->lifetime) held->lifetime = item->lifetime;
    // The passed item is gone after a merge; callers may go on only with the returned pointer.
    TLDelete(item);
    return held;
  }
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  return item;
}

ZarnNetDbPacket* ZarnNetWanderingGhostDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  // The packet itself is returned on every path, used or not; the item holds its own copy of the
  // compressed bytes.
  if (!packet || packet->type != kGhostPacket || !packet->data || receiveForbidden) return packet;
  WanderingGhostRecord record;
  GhostItem* item = MakeGhostItem();
  if (!item) return packet;
  if (!record.Parse(packet->data, packet->size, item->packed)) {
    std::fprintf(stderr, "wandering-ghost database: a peer's recording of %u bytes is malformed; dropped\n",
                 static_cast<unsigned>(packet->size));
    TLDelete(item);
    return packet;
  }
  std::memcpy(item->author, record.author, 16);
  item->serialHigh = record.serialHigh;
  item->serialLow = record.serialLow;
  item->mapBlockId = record.mapBlockId;
  std::memcpy(item->position, record.position, sizeof item->position);
  item->uncompressedSize = record.uncompressedSize;
  item->lifetime = static_cast<tl_float32>(record.lifetime);
  item->tickets = record.tickets;
  // AddItem answers non-null for a merge as well, so the count before and after tells a new
  // recording from another copy of a held one.
  const tl_int32 before = items_.Count();
  if (AddItem(item) && items_.Count() > before) ++receivedCount;
  return packet;
}

ZarnNetWanderingGhostDbItem* ZarnNetWanderingGhostDb::WriteWanderingGhost(const tl_uint8* replay, tl_int32 size) {
  GhostItem* item = MakeGhostItem();
  if (!item) return nullptr;
  std::memcpy(item->author, manager_.ownNetId, 16);
  tl_int32 high, low;
  manager_.NextSerial(&high, &low);
  item->serialHigh = static_cast<tl_uint32>(high);
  item->serialLow = static_cast<tl_uint32>(low);
  item->mapBlockId = static_cast<tl_uint32>(manager_.GetMapUid());
  std::memcpy(item->position, manager_.current.position, sizeof item->position);
  item->lifetime = ownInitialLifetime;
  // The setting can reach 999 on the debug page but the item holds one byte: 300 becomes 255
  // instead of wrapping to 44.
  item->tickets = static_cast<tl_uint8>(ownInitialTickets > 255 ? 255 : ownInitialTickets);
  // Without a usable replay the inflated size stays 0 and the item is still added; PickGhost
  // passes over such an item.
  if (replay && size > 0 && NetDeflateReplay(replay, size, item->packed)) item->uncompressedSize = size;
  // Marked as shown from the start, so PickGhost does not replay the player's own recording to the
  // player.
  item->shown = 1;
  return AddItem(item);
}

tl_int32 ZarnNetWanderingGhostDb::PickGhost(tl_uint8* buffer, tl_int32 capacity) {
  const tl_float32* at = manager_.current.position;
  GhostItem* best = nullptr;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    GhostItem* item = static_cast<GhostItem*>(n->value);
    if (item->shown || item->uncompressedSize < 1 || item->uncompressedSize > kNetReplayMaxSize) continue;
    if (item->mapBlockId != static_cast<tl_uint32>(manager_.GetMapUid())) continue;
    const tl_float32 dx = item->position[0] - at[0], dy = item->position[1] - at[1], dz = item->position[2] - at[2];
    // The negated comparison also skips an item whose distance is NaN.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < kPickDistance)) continue;
    // The least time left wins, so a recording about to expire gets its turn first. Among equals
    // the earlier in the list stays.
    if (!best || item->lifetime < best->lifetime) best = item;
  }
  if (!best) return 0;
  // A recording that does not inflate is not offered again.
  best->shown = 1;
  if (best->packed.empty()) return 0;
  const tl_int32 got = NetInflateReplay(best->packed.data(), static_cast<tl_int32>(best->packed.size()),
                                        best->uncompressedSize, buffer, capacity);
  if (got > 0) ++pickedCount;
  return got;
}

void ZarnNetWanderingGhostDb::Forget(ZarnNetWanderingGhostDbItem* item) {
  // The list gives up the pointer before the item is deleted, so it never holds a dangling entry.
  items_.Remove(item);
  TLDelete(item);
}

void ZarnNetWanderingGhostDb::Update(tl_float32 dt) {
  // 1. Ageing: a recording without tickets (and not kept) leaves; one that runs out of
  // time loses its tickets.
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    GhostItem* item = static_cast<GhostItem*>(n->value);
    // The next node is taken before Forget can remove the current one.
    n = n->next;
    // Taken before this step's ageing: an item that sent its last ticket in the previous Update
    // leaves now. One that expires now leaves at once unless `keep` holds it, and then it stays
    // without tickets and is no longer sent.
    const bool spent = item->tickets == 0 && !item->keep;
    item->lifetime -= dt;
    bool survives = !spent;
    if (!(item->lifetime > 0.0f)) {
      item->tickets = 0;
      survives = survives && item->keep;
    }
    if (!survives) Forget(item);
  }
  // 2. What the peers sent.
  ProcessAllReceived();
  // 3. One recording to every peer with credit, with about half its tickets.
  const tl_float32 minimum = ownInitialLifetime / 10.0f;
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    // Interfaces of another kind yield null from the cast and are passed over, as are those
    // without credit.
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    if (!face || face->credits <= 0) continue;
    std::vector<GhostItem*> candidates;
    for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
      GhostItem* item = static_cast<GhostItem*>(n->value);
      if (item->tickets == 0 || !(item->lifetime > minimum)) continue;
      // A peer is not sent its own recording back.
      if (face->remoteNode && std::memcmp(item->author, face->remoteNode->onlineId, 16) == 0) continue;
      candidates.push_back(item);
    }
    if (candidates.empty()) continue;
    // The empty test above also guards this modulo against zero.
    GhostItem* chosen = candidates[manager_.random.Next() % static_cast<tl_uint32>(candidates.size())];
    if (!face->SpendCredit() || sendForbidden) continue;
    // Half plus one, so a single ticket can still be handed over: 8 tickets send 5 and keep 3,
    // then send 2 and keep 1, then send 1 and keep 0.
    const tl_uint8 half = static_cast<tl_uint8>(chosen->tickets / 2 + 1);
    const tl_uint8 t = half < chosen->tickets ? half : chosen->tickets;
    chosen->tickets = static_cast<tl_uint8>(chosen->tickets - t);
    if (t == 0 || chosen->packed.empty()) continue;
    WanderingGhostRecord record;
    std::memcpy(record.author, chosen->author, 16);
    record.serialHigh = chosen->serialHigh;
    record.serialLow = chosen->serialLow;
    record.mapBlockId = chosen->mapBlockId;
    std::memcpy(record.position, chosen->position, sizeof record.position);
    // The header has one byte for the lifetime. It is capped before the cast, which drops the
    // fraction: 39.7 s travels as 39, 300 s as 255.
    const tl_float32 life = chosen->lifetime > 255.0f ? 255.0f : chosen->lifetime;
    record.lifetime = static_cast<tl_uint8>(life);
    record.tickets = t;
    record.uncompressedSize = chosen->uncompressedSize;
    record.compressedSize = static_cast<tl_int32>(chosen->packed.size());
    std::vector<tl_uint8> bytes(kNetReplayHeaderSize + chosen->packed.size());
    record.Write(bytes.data());
    std::memcpy(bytes.data() + kNetReplayHeaderSize, chosen->packed.data(), chosen->packed.size());
    if (ZarnNetDbPacket* packet = MakeDbPacket(kGhostPacket, bytes.data(), static_cast<tl_uint16>(bytes.size())))
      face->Send(packet);
  }
}

void ZarnNetWanderingGhostDb::Clear() {
  while (void* value = items_.PopFront()) TLDelete(static_cast<GhostItem*>(value));
}

// ---- the debug page

namespace {

// Each row is tied to a list position, not to an item: it looks up the item anew at each draw and
// stays blank past the end of the list.
constexpr tl_int32 kPageLines = 16;

// One held item: shown mark, serial, map block, seconds left, tickets and the keep flag,
// then its two sizes.
void DrawGhostItem(ZarnNetWanderingGhostDb* db, DbgMenuDraw& draw, tl_int32 i) {
  const ZarnNetWanderingGhostDbItem* item = db->GetItem(i);
  if (!item) return;
  const tl_uint32 map = item->mapBlockId;
  draw.PrintLineF(u"%s %08X:%08X m%02u_%02u_%02u_%02u <%0.1f[sec]> チケット:%d 保持:%d", item->shown ? u"○" : u"×",
                  item->serialHigh, item->serialLow, map >> 24, (map >> 16) & 0xFFu, (map >> 8) & 0xFFu, map & 0xFFu,
                  item->lifetime, item->tickets, item->keep);
  draw.PrintLineF(u"《%d[byte]》<未圧縮リプレイデータサイズ", item->uncompressedSize);
  draw.PrintLineF(u"《%d[byte]》<圧縮リプレイデータサイズ", static_cast<tl_int32>(item->packed.size()));
}

}  // namespace

void ZarnNetWanderingGhostDb::BuildDebugPage(DbgMenuNode* root) {
  // The page is built once. If the label node cannot be made, debugPage_ stays null and a later
  // call tries again.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"徘徊幻影 DB");
  if (!debugPage_) return;
  const auto add = [this](DbgMenuItem* item) {
    // A node that refuses the entry has not taken it over, so it is deleted here.
    if (item && !debugPage_->AddChild(item, true)) DbgMenuDeleteEntry(item);
  };
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<徘徊ゴースト送信禁止", &sendForbidden, 1));
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<徘徊ゴースト受信禁止", &receiveForbidden, 1));
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<自分の徘徊ゴースト常時表示するか", &alwaysShowOwn, 1));
  // This setting reaches beyond own recordings: it is also AddItem's upper limit for peers'
  // lifetimes, and a tenth of it is the least time left for sending. At 5 s, peers' recordings
  // with 6 s left are refused and sending stops at 0.5 s.
  add(NewDbgMenuTweaker<tl_float32>(&ownInitialLifetime, u"【%0.3f[sec]】<自分の徘徊幻影初期寿命", 5.0f, 999.0f, 1.0f, 0,
                                    1.0f));
  add(NewDbgMenuTweaker<tl_uint32>(&ownInitialTickets, u"【%d】<自分の徘徊幻影初期チケット枚数", 1u, 999u, 1u, 0, 1.0f));
  for (tl_int32 i = 0; i < kPageLines; ++i)
    AddDbgMenuCallbackItem<ZarnNetWanderingGhostDb>(debugPage_, this, nullptr, &DrawGhostItem, i);
}

}  // namespace NS_ZARN
