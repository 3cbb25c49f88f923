/*
 * Keeps a list of short-lived player records and works through it once per Update: it adds the
 * local player's own record, draws one to request a connection to, and hands copies on to peers
 * with send credit. Draws are weighted by putting a record into a vector once per point and
 * picking a random index. Tickets limit how far a record goes: an accepted connection request
 * spends one, a hop splits them, and Age frees a record that has none left. The lobby bomb runs
 * beside this on the same interface list and random generator.
 */
#include "Source/Net/ZarnNetNodeDb.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

tl_float32 Distance(const tl_float32 a[3], const tl_float32 b[3]) {
  const tl_float32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// ---- the lobby bomb

LobbyBomb::Settings& LobbyBomb::GetSettings() {
  static Settings settings;
  return settings;
}

// Reset draws from manager_.random, so the manager's generator has to be constructed before the
// bomb.
LobbyBomb::LobbyBomb(ZarnNetManImp& manager) : manager_(manager) { Reset(); }

void LobbyBomb::ArmNoThrow() {
  // Dropping 9 of the 32 bits leaves 0 to 8388607, so r runs from 0 to 1 with both ends included;
  // the default base time of 2 s gives a wait of 2 to 4 s.
  const tl_uint32 x = manager_.random.Next();
  const tl_float32 r = static_cast<tl_float32>(x >> 9) / 8388607.0f;
  noThrowTimer = GetSettings().noThrowBaseTime * (1.0f + r);
}

void LobbyBomb::Reset() {
  elapsed = 0.0f;
  threshold = GetSettings().baseTime;
  ArmNoThrow();
}

void LobbyBomb::Update(tl_int32 nodes, tl_float32 dt) {
  const Settings& s = GetSettings();
  elapsed += dt;
  // Above ten, each further node counts double, and the two formulas meet there: 9 gives 9, 10
  // gives 10, 12 gives 14. With the default settings 3 nodes make a goal of 10 + 20 * 3 = 70 s.
  const tl_int32 k = nodes < 10 ? nodes : 2 * nodes - 10;
  const tl_float32 goal = s.baseTime + s.nodeTime * static_cast<tl_float32>(k);
  // A higher goal is taken at once. A lower one is approached by a share of the gap per call,
  // whatever dt is: from 70 towards 30 at rate 0.01 the first call gives 69.6.
  threshold = goal >= threshold ? goal : threshold + (goal - threshold) * s.decreaseRate;
  // The timer rests at 0 until the next call arms it again, so MayThrow holds only between two
  // updates.
  if (noThrowTimer <= 0.0f) {
    ArmNoThrow();
  } else {
    noThrowTimer -= dt;
    if (noThrowTimer < 0.0f) noThrowTimer = 0.0f;
  }
}

bool LobbyBomb::WentOff() {
  if (elapsed < threshold) return false;
  Reset();
  return true;
}

void LobbyBomb::HandOver(tl_float32* outElapsed, tl_float32* outThreshold) {
  *outElapsed = elapsed;
  *outThreshold = threshold;
  Reset();
}

// Elapsed times add up while the larger threshold wins: holding 5 of 30 s and receiving 20 of 70 s
// gives 25 of 70 s.
void LobbyBomb::TakeOver(tl_float32 receivedElapsed, tl_float32 receivedThreshold) {
  elapsed += receivedElapsed;
  if (receivedThreshold > threshold) threshold = receivedThreshold;
}

// ---- the database

ZarnNetNodeDb::ZarnNetNodeDb(ZarnNetManImp& manager) : bomb(manager), manager_(manager) {}

ZarnNetNodeDb::~ZarnNetNodeDb() { ClearItems(); }

// The list holds bare pointers and the items belong to this class, so they are deleted as they are
// popped; PopFront's null ends the loop.
void ZarnNetNodeDb::ClearItems() {
  while (void* item = items_.PopFront()) TLDelete(static_cast<ZarnNetNodeDbItem*>(item));
}

ZarnNetNodeDbItem* ZarnNetNodeDb::GetItem(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<ZarnNetNodeDbItem*>(n->value);
  }
  return nullptr;
}

// Records of one player are not merged: a newer one is a further item, and at a cap the new record
// is refused rather than an old one evicted.
bool ZarnNetNodeDb::AddItem(const ZarnNetNodeRecord& record) {
  if (items_.Count() >= kMaxItems) return false;
  tl_int32 same = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    if (std::memcmp(static_cast<ZarnNetNodeDbItem*>(n->value)->record.playerId, record.playerId, 16) == 0) ++same;
  }
  if (same >= kItemsPerPlayer) return false;
  ZarnNetNodeDbItem* item = new (alignof(ZarnNetNodeDbItem), GetNetHeap()) ZarnNetNodeDbItem();
  if (!item) return false;
  item->record = record;
  // The list did not take the pointer, so the item has to be freed here.
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return false;
  }
  return true;
}

tl_uint32 ZarnNetNodeDb::Random(tl_uint32 n) { return n ? manager_.random.Next() % n : 0; }

bool ZarnNetNodeDb::TakePeerRecord(const ZarnNetDbIf* from) {
  if (!from) return true;
  PeerWindow* free = nullptr;
  // The table is searched to its end before a free slot is used, since the peer's own window may
  // lie behind one that has been freed.
  for (PeerWindow& w : windows_) {
    if (w.face == from) {
      if (w.count >= kRecordsPerPeerWindow) {
        if (!w.said) std::fprintf(stderr, "node database: a peer sent node records faster than it may: dropped\n");
        w.said = true;
        return false;
      }
      ++w.count;
      return true;
    }
    if (!w.face && !free) free = &w;
  }
  // More peers than slots in one window: the newcomer is not counted.
  if (!free) return true;
  free->face = from;
  free->left = kPeerWindowSeconds;
  free->count = 1;
  free->said = false;
  return true;
}

void ZarnNetNodeDb::AgePeerWindows(tl_float32 dt) {
  for (PeerWindow& w : windows_) {
    if (!w.face) continue;
    w.left -= dt;
    // A window runs from its first record and does not slide. Clearing the slot also forgets the
    // address, so the peer's next record opens a new window.
    if (w.left <= 0.0f) w = PeerWindow();
  }
}

ZarnNetDbPacket* ZarnNetNodeDb::ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  if (!packet) return packet;
  if (packet->type == kNodeRecord) {
    // Exactly one record; a record that breaks the bounds is dropped.
    if (packet->size != ZarnNetNodeRecord::kPackedSize || !packet->data) return packet;
    ZarnNetNodeRecord record;
    if (!UnpackNodeRecord(packet->data, record)) {
      std::fprintf(stderr, "node database: a node record naming no map is dropped\n");
      return packet;
    }
    // The order matters: a record refused for its values does not use up the peer's allowance.
    if (IsAcceptableNodeRecord(record, ownLifetime) && TakePeerRecord(from)) AddItem(record);
  } else if (packet->type == kLobbyBomb) {
    if (packet->size != 8 || !packet->data) return packet;
    const tl_float32 e = NetGetF32(packet->data);
    const tl_float32 t = NetGetF32(packet->data + 4);
    // The negated range test also refuses NaN, which fails each of the comparisons.
    if (!(e >= 0.0f && e <= kMaxBombSeconds && t >= 0.0f && t <= kMaxBombSeconds)) {
      std::fprintf(stderr, "node database: a lobby bomb with times outside 0 to 999 s is dropped\n");
      return packet;
    }
    bomb.TakeOver(e, t);
  }
  return packet;
}

bool ZarnNetNodeDb::IsAttachedPeer(const tl_uint8 id[16]) const {
  for (ZarnNetPtrList::Node* n = Interfaces().First(); n; n = n->next) {
    const ZarnNetDbIf* face = static_cast<const ZarnNetDbIf*>(n->value);
    if (face->remoteNode && std::memcmp(face->remoteNode->onlineId, id, 16) == 0) return true;
  }
  return false;
}

void ZarnNetNodeDb::Age(tl_float32 dt) {
  ZarnNetPtrList::Node* n = items_.First();
  while (n) {
    // The successor is read first because Remove may take the current node away.
    ZarnNetPtrList::Node* next = n->next;
    ZarnNetNodeDbItem* item = static_cast<ZarnNetNodeDbItem*>(n->value);
    item->record.lifetime -= dt;
    if (item->record.tickets == 0 || item->record.lifetime <= 0.0f) {
      items_.Remove(item);
      TLDelete(item);
    }
    n = next;
  }
}

void ZarnNetNodeDb::PublishOwn(tl_float32 dt) {
  publishTimer -= dt;
  if (publishTimer > 0.0f) return;
  // Armed before the checks below, so a player without a map or id waits a whole interval for the
  // next try. The timer starts at 0, which lets the first Update publish.
  publishTimer = publishInterval;
  const ZarnNetPlayerState& me = manager_.current;
  if (me.mapUid == -1 || manager_.ownNetId[0] == 0) return;
  ZarnNetNodeRecord own;
  std::memcpy(own.playerId, manager_.ownNetId, 16);
  own.mapId = me.mapUid;
  for (int i = 0; i < 3; ++i) own.position[i] = me.position[i];
  own.angle = me.angle;
  own.chrType = static_cast<tl_uint8>(me.chrType);
  own.vow = static_cast<tl_uint8>(me.vowType);
  own.level = static_cast<tl_int16>(me.level);
  own.playArea = me.regionId;
  own.lifetime = ownLifetime;
  own.tickets = static_cast<tl_uint8>(ownTickets < 0 ? 0 : (ownTickets > 63 ? 63 : ownTickets));
  AddItem(own);
}

void ZarnNetNodeDb::ConnectionPass(tl_float32 dt) {
  sendTimer -= dt;
  if (sendTimer > 0.0f) return;
  sendTimer = 2.0f;
  if (!connector_) return;
  const ZarnNetPlayerState& me = manager_.current;
  const bool ownMap = me.mapUid != -1;
  const bool covenant = me.vowType >= 1 && me.vowType <= 3 &&
                        manager_.activeConnectionCount / 2 >= manager_.ambassadorConnectionCount;
  std::vector<ZarnNetNodeDbItem*> first;
  std::vector<ZarnNetNodeDbItem*> second;
  bool eligible = false;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    ZarnNetNodeDbItem* item = static_cast<ZarnNetNodeDbItem*>(n->value);
    const ZarnNetNodeRecord& r = item->record;
    if (r.tickets == 0 || IsAttachedPeer(r.playerId)) continue;
    // 255 stands for no character type in a record, while CompareLevel is given -1 for it.
    const tl_int32 level = manager_.CompareLevel(r.level, r.chrType == 255 ? -1 : r.chrType);
    if (level == -1) continue;
    const bool itemCovenant = r.vow >= 1 && r.vow <= 3;
    tl_int32 points = 0;
    if (manager_.activeConnectionCount < 10) ++points;
    if (manager_.activeConnectionCount < 6) eligible = true;
    ++points;
    eligible = true;
    if (level >= 1) {
      ++points;
      if (covenant && itemCovenant) points += 2;
    }
    if (level == 2) {
      ++points;
      if (r.mapId == me.mapUid) points += 2;
    }
    if (r.mapId == me.mapUid) ++points;
    if (manager_.IsConnectMap(r.mapId)) ++points;
    if (ownMap) {
      const tl_float32 d = Distance(r.position, me.position);
      if (d < 30.0f) ++points;
      if (d < 15.0f) points += 2;
      if (d < 5.0f) {
        ++points;
        if (level >= 1) second.push_back(item);
      }
    }
    if (covenant && itemCovenant) ++points;
    // One entry per point makes the uniform draw below a weighted one. With fewer than 10 active
    // connections, a level result of 2 on the same map at 4 units scores 11 before covenant and
    // connect-map points.
    for (tl_int32 i = 0; i < points; ++i) first.push_back(item);
  }
  if (first.empty()) return;
  const tl_int32 skip = manager_.nodeConnectSkipCount;
  ZarnNetNodeDbItem* chosen = nullptr;
  // Nearby records may be drawn up to five passes early: with skip 8 they qualify once the counter
  // is 3, while the ordinary draw waits for 8 and for a connection ticket.
  if (second.empty() || skipCounter < skip - 5) {
    if (!eligible || connector_->GetConnectionTickets() < 1 || skipCounter < skip) {
      ++skipCounter;
      sendTimer += 4.0f;
      return;
    }
    skipCounter = 0;
    chosen = first[Random(static_cast<tl_uint32>(first.size()))];
  } else {
    // An early draw is paid back: counter 3 with skip 8 becomes -5, so 13 waiting passes instead
    // of 8 precede the next ordinary draw.
    skipCounter = skipCounter < skip ? skipCounter - skip : 0;
    chosen = second[Random(static_cast<tl_uint32>(second.size()))];
  }
  // An accepted request costs a ticket and stretches the pause from 2 to 6 s; a refused one leaves
  // both as they were.
  if (connector_->RequestNodeConnection(chosen->record)) {
    sendTimer += 4.0f;
    if (chosen->record.tickets > 0) --chosen->record.tickets;
  }
}

void ZarnNetNodeDb::Spread() {
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    if (!face || face->credits <= 0 || !face->remoteNode) continue;
    const ZarnNetConnectNodeInfo& peer = *face->remoteNode;
    // Built anew for each peer, because handing over to the previous one may have used up a
    // record's last ticket.
    std::vector<ZarnNetNodeDbItem*> list;
    // The level bands widen with the peer's level. At level 50 x is 15, so differences under 15,
    // 30 and 45 add 4, 3 and 1 points.
    const tl_int32 x = peer.level / 10 + 10;
    for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
      ZarnNetNodeDbItem* item = static_cast<ZarnNetNodeDbItem*>(n->value);
      const ZarnNetNodeRecord& r = item->record;
      if (r.tickets == 0 || std::memcmp(r.playerId, peer.onlineId, 16) == 0) continue;
      tl_int32 points = 1;
      if (r.mapId != -1 && peer.mapId != -1) {
        const tl_float32 d = Distance(r.position, peer.position);
        if (d < 30.0f) points += 1;
        if (d < 15.0f) points += 2;
        if (d < 5.0f) points += 4;
      }
      const tl_int32 diff = std::abs(static_cast<tl_int32>(r.level) - static_cast<tl_int32>(peer.level));
      if (diff < 3 * x) points += 1;
      if (diff < 2 * x) points += 2;
      if (diff < x) points += 1;
      for (tl_int32 i = 0; i < points; ++i) list.push_back(item);
    }
    if (list.empty()) continue;
    ZarnNetNodeDbItem* item = list[Random(static_cast<tl_uint32>(list.size()))];
    face->SpendCredit();
    // The rounded-up half leaves and the rest stays: 5 tickets send 3 and keep 2, while a single
    // ticket is sent whole and Age then frees the item.
    const tl_uint32 handed = NodeTicketsHandedOver(item->record.tickets);
    item->record.tickets = static_cast<tl_uint8>(item->record.tickets - handed);
    tl_uint8 payload[ZarnNetNodeRecord::kPackedSize];
    PackNodeRecord(item->record, handed, payload);
    face->Send(MakeDbPacket(kNodeRecord, payload, ZarnNetNodeRecord::kPackedSize));
  }
}

void ZarnNetNodeDb::UpdateBomb(tl_float32 dt) {
  const tl_int32 attached = Interfaces().Count();
  bomb.Update(attached, dt);
  // The bomb has been advanced by now, so its time runs on even while it can neither go off nor be
  // thrown.
  if (!connector_ || connector_->GetConnectionTickets() < 0) return;
  if (bomb.WentOff()) {
    if (lobby_) lobby_->RequestExit();
    return;
  }
  if (bomb.MayThrow() && attached > 0) {
    // pick is below attached, so the walk stops on a node and n is not null when it is used.
    tl_uint32 pick = Random(static_cast<tl_uint32>(attached));
    ZarnNetPtrList::Node* n = Interfaces().First();
    while (pick-- > 0 && n) n = n->next;
    tl_float32 e, t;
    bomb.HandOver(&e, &t);
    tl_uint8 payload[8];
    NetPutF32(payload, e);
    NetPutF32(payload + 4, t);
    static_cast<ZarnNetDbIf*>(n->value)->Send(MakeDbPacket(kLobbyBomb, payload, 8));
  }
}

void ZarnNetNodeDb::Update(tl_float32 dt) {
  // Ageing comes first, so records published or received in this call are offered below with their
  // full lifetime.
  Age(dt);
  AgePeerWindows(dt);
  PublishOwn(dt);
  ProcessAllReceived();
  ConnectionPass(dt);
  Spread();
  UpdateBomb(dt);
  if (!connector_ && !lobby_) ClearItems();
}

}  // namespace NS_ZARN
