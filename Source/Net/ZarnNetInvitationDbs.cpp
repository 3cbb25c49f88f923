/*
 * Keeps two databases filled by peers: invitations, which can stand as signs in the player's
 * world, and event ids that live for about one frame. HandlePacket turns received packets into
 * list items and hands every packet back to its caller, accepted or not. Each Update calls
 * ProcessAllReceived before it ages the items, so new arrivals take part in the same pass.
 * Outgoing data goes through Broadcast, which builds a separate packet for each interface. The
 * invitation code reaches the game through a replaceable links object.
 */
#include "Source/Net/ZarnNetInvitationDbs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/SosSignRules.h"
#include "Source/Net/ZarnBlockPlayerList.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

namespace {

void BroadcastTrace(const char* what) { std::fprintf(stderr, "online broadcasts: %s\n", what); }

ZarnNetInvitationLinks g_baseInvitationLinks;
ZarnNetInvitationLinks* g_invitationLinks = &g_baseInvitationLinks;

}  // namespace

ZarnNetInvitationLinks& GetInvitationLinks() { return *g_invitationLinks; }
// Null puts the base object back, so GetInvitationLinks can return a reference without a test. An
// installed object is not owned here and must outlive its use.
void SetInvitationLinks(ZarnNetInvitationLinks* links) { g_invitationLinks = links ? links : &g_baseInvitationLinks; }

ZarnNetDazuInvitationDb::Settings& ZarnNetDazuInvitationDb::GetSettings() {
  static Settings settings;
  return settings;
}

// ---- invitation items

ZarnNetDazuInvitationDbItem::~ZarnNetDazuInvitationDbItem() { SetMaterialized(false); }

// The layout is name at 0, map at 16, position at 20, angle at 32, owner value at 36 and level at
// 40, 44 bytes in all. WriteWire and the level read in HandlePacket depend on the same offsets.
// The length is not checked here, so callers must have done it. The lifetime is not sent: each
// receiver starts it at its own full setting.
void ZarnNetDazuInvitationDbItem::ReadWire(const tl_uint8* w) {
  std::memcpy(senderName, w, 16);
  mapUid = static_cast<tl_int32>(NetGetU32(w + 16));
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(w + 20 + 4 * i);
  angle = NetGetF32(w + 32);
  ownerValue = static_cast<tl_int32>(NetGetU32(w + 36));
  level = static_cast<tl_int32>(NetGetU32(w + 40));
  lifetime = ZarnNetDazuInvitationDb::GetSettings().lifetime;
}

void ZarnNetDazuInvitationDbItem::WriteWire(tl_uint8* w) const {
  std::memcpy(w, senderName, 16);
  NetPutU32(w + 16, static_cast<tl_uint32>(mapUid));
  for (int i = 0; i < 3; ++i) NetPutF32(w + 20 + 4 * i, position[i]);
  NetPutF32(w + 32, angle);
  NetPutU32(w + 36, static_cast<tl_uint32>(ownerValue));
  NetPutU32(w + 40, static_cast<tl_uint32>(level));
}

bool ZarnNetDazuInvitationDbItem::IsInvalid() const {
  for (tl_float32 v : position) {
    if (!std::isfinite(v)) return true;
  }
  if (!NetPositionInRange(position) || !NetAngleInRange(angle)) return true;
  // Written as a negated range test so that a NaN lifetime, for which both comparisons are false,
  // counts as invalid.
  return !(lifetime >= 0.0f && lifetime <= ZarnNetDazuInvitationDb::GetSettings().lifetime);
}

// Asking for the state the item already has does nothing, so callers need not test first. A handle
// of -1 means there is no sign to remove; the item still counts as placed if placing returned it.
void ZarnNetDazuInvitationDbItem::SetMaterialized(bool on) {
  if (on == placed) return;
  if (on) {
    signHandle = GetInvitationLinks().PlaceInvitationSign(*this);
  } else if (signHandle != -1) {
    GetInvitationLinks().RemoveInvitationSign(signHandle);
    signHandle = -1;
  }
  placed = on;
}

// The links object is given the item when a sign is placed, so changed data is shown by removing
// the sign and placing it anew.
void ZarnNetDazuInvitationDbItem::RefreshSign() {
  if (!placed) return;
  SetMaterialized(false);
  SetMaterialized(true);
}

// ---- the invitation database

ZarnNetDazuInvitationDb::ZarnNetDazuInvitationDb(ZarnNetManImp& manager)
    : deliveryTimer(GetSettings().deliveryInterval), manager_(manager) {}

// The list stores untyped pointers and the database owns what they point to. Deleting an item also
// removes its sign, through the item's destructor.
ZarnNetDazuInvitationDb::~ZarnNetDazuInvitationDb() {
  while (void* v = invitations_.PopFront()) TLDelete(static_cast<ZarnNetDazuInvitationDbItem*>(v));
}

ZarnNetDazuInvitationDbItem* ZarnNetDazuInvitationDb::GetInvitationAt(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = invitations_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<ZarnNetDazuInvitationDbItem*>(n->value);
  }
  return nullptr;
}

tl_int32 ZarnNetDazuInvitationDb::GetPlacedCount() const {
  tl_int32 count = 0;
  for (ZarnNetPtrList::Node* n = invitations_.First(); n; n = n->next) {
    if (static_cast<ZarnNetDazuInvitationDbItem*>(n->value)->placed) ++count;
  }
  return count;
}

// A list set in blockList_ takes precedence over the session's. With neither, nobody is blocked.
bool ZarnNetDazuInvitationDb::IsBlocked(const tl_uint8 name[16]) const {
  const ZarnBlockPlayerList* list = blockList_;
  if (!list) {
    ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    list = session ? session->GetBlockList() : nullptr;
  }
  if (!list) return false;
  tl_wchar wide[17] = {};
  ZarnNetManImp::NetIdToWide(name, wide);
  return list->Contains(wide);
}

// Accepts one stop per name until its timer runs out in Update, so a peer that repeats its stop
// does not raise the limit each time. A stop is also refused while all slots are taken.
bool ZarnNetDazuInvitationDb::TakeStop(const tl_uint8 name[16]) {
  for (tl_int32 i = 0; i < stopCount_; ++i) {
    if (std::memcmp(stops_[i].name, name, 16) == 0) return false;
  }
  if (stopCount_ >= static_cast<tl_int32>(sizeof stops_ / sizeof stops_[0])) return false;
  std::memcpy(stops_[stopCount_].name, name, 16);
  stops_[stopCount_].timer = GetSettings().deliveryInterval;
  ++stopCount_;
  return true;
}

ZarnNetDbPacket* ZarnNetDazuInvitationDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  if (!packet) return nullptr;
  if (packet->type == kInvitationPacket) {
    if (!packet->data || packet->size != ZarnNetDazuInvitationDbItem::kWireSize) {
      BroadcastTrace("invitation of the wrong size dropped");
      return packet;
    }
    // The size test above makes both reads valid: the name in the first 16 bytes and the level at
    // offset 40.
    if (IsBlocked(packet->data)) return packet;
    const tl_int32 level = static_cast<tl_int32>(NetGetU32(packet->data + 40));
    if (SosCheckLevel(7, manager_.current.level, level, false)) AddInvitation(packet->data);
  } else if (packet->type == kStopPacket) {
    if (packet->size != kStopSize) {
      BroadcastTrace("stop of the wrong size dropped");
      return packet;
    }
    static const tl_uint8 kNobody[16] = {};
    // Stops that come without a remote node share one name, and so one slot.
    const tl_uint8* name = from && from->remoteNode ? from->remoteNode->onlineId : kNobody;
    if (TakeStop(name)) RaiseInvitationLimit();
  } else {
    BroadcastTrace("unknown invitation packet dropped");
  }
  return packet;
}

// Holds one invitation per sender name. A repeat overwrites the existing item, restarts its
// lifetime and keeps its place in the list; a new sender goes to the back.
void ZarnNetDazuInvitationDb::AddInvitation(const tl_uint8* payload) {
  ZarnNetDazuInvitationDbItem probe;
  probe.ReadWire(payload);
  // A malformed invitation changes nothing, neither an existing one nor the list.
  if (probe.IsInvalid()) {
    BroadcastTrace("invitation out of range dropped");
    return;
  }
  for (ZarnNetPtrList::Node* n = invitations_.First(); n; n = n->next) {
    ZarnNetDazuInvitationDbItem* item = static_cast<ZarnNetDazuInvitationDbItem*>(n->value);
    if (std::memcmp(item->senderName, payload, 16) != 0) continue;
    item->mapUid = probe.mapUid;
    for (int i = 0; i < 3; ++i) item->position[i] = probe.position[i];
    item->angle = probe.angle;
    item->ownerValue = probe.ownerValue;
    item->level = probe.level;
    item->lifetime = GetSettings().lifetime;
    item->RefreshSign();
    return;
  }
  if (invitations_.Count() >= kMaxInvitations) {
    // The front item is the one added longest ago. Its destructor takes its sign away, so the
    // placed count stays right.
    TLDelete(static_cast<ZarnNetDazuInvitationDbItem*>(invitations_.PopFront()));
  }
  ZarnNetDazuInvitationDbItem* item = NetNew<ZarnNetDazuInvitationDbItem>();
  if (!item) return;
  item->ReadWire(payload);
  // An item the list did not take has no other owner and must be freed here.
  if (!invitations_.PushBack(item)) TLDelete(item);
}

void ZarnNetDazuInvitationDb::Broadcast(tl_uint8 type, const tl_uint8* payload, tl_uint16 size) {
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    // Nothing here touches a packet after Send, so each interface needs its own. If one cannot be
    // made, only that interface misses out.
    if (ZarnNetDbPacket* packet = MakeDbPacket(type, payload, size)) {
      static_cast<ZarnNetDbIf*>(f->value)->Send(packet);
    }
  }
}

// While sending is not possible the timer is held at 1, so the first invitation leaves about a
// second after the conditions are met and later ones follow at the delivery interval.
void ZarnNetDazuInvitationDb::UpdateDelivery(tl_float32 dt) {
  ZarnNetInvitationLinks& links = GetInvitationLinks();
  ZarnNetInvitationLinks::Sender sender;
  if (!links.GetQualifyingSender(sender)) {
    deliveryStopped = false;
    deliveryTimer = 1.0f;
    return;
  }
  bool deliverable = sender.ownerValue < 1000000 && sender.stateFlag20 && sender.regionAccepted;
  if (sender.hp > 0) {
    deliveryStopped = false;
  } else {
    // A host whose hp is gone sends the stop once. The flag blocks repeats until hp is above 0
    // again or no sender qualifies.
    if (links.IsHosting() && !deliveryStopped) {
      const tl_uint8 zero[kStopSize] = {};
      Broadcast(kStopPacket, zero, kStopSize);
      deliveryStopped = true;
    }
    deliverable = false;
  }
  if (deliveryStopped || !deliverable) {
    deliveryTimer = 1.0f;
    return;
  }
  deliveryTimer -= dt;
  if (deliveryTimer >= 0.0f) return;
  deliveryTimer = GetSettings().deliveryInterval;
  ZarnNetDazuInvitationDbItem own;
  std::memcpy(own.senderName, manager_.ownNetId, 16);
  own.mapUid = sender.mapUid;
  for (int i = 0; i < 3; ++i) own.position[i] = sender.position[i];
  own.angle = sender.angle;
  own.ownerValue = sender.ownerValue;
  own.level = sender.level;
  tl_uint8 wire[ZarnNetDazuInvitationDbItem::kWireSize];
  own.WriteWire(wire);
  Broadcast(kInvitationPacket, wire, sizeof wire);
  links.ClearSignLimits();
}

void ZarnNetDazuInvitationDb::Update(tl_float32 dt) {
  for (tl_int32 i = 0; i < stopCount_;) {
    stops_[i].timer -= dt;
    if (stops_[i].timer <= 0.0f) {
      // The last stop moves into the freed slot, so the index stays where it is and that stop is
      // aged in this pass too.
      stops_[i] = stops_[--stopCount_];
    } else {
      ++i;
    }
  }
  ProcessAllReceived();
  ZarnNetInvitationLinks& links = GetInvitationLinks();
  tendencyOwn = 0;
  const bool ownWorld = links.IsInOwnWorld();
  const bool suppressed = !ownWorld;
  const tl_int32 playerMap = links.GetPlayerMapUid();
  ZarnNetDazuInvitationDbItem* remembered = nullptr;
  for (ZarnNetPtrList::Node* n = invitations_.First(); n;) {
    ZarnNetDazuInvitationDbItem* item = static_cast<ZarnNetDazuInvitationDbItem*>(n->value);
    // The next node is fetched first, because the current one may be removed below.
    n = n->next;
    item->lifetime -= dt;
    bool expired = false;
    // The negated test also expires a lifetime that is NaN.
    if (!(item->lifetime >= 0.0f)) {
      item->lifetime = 0.0f;
      item->SetMaterialized(false);
      expired = true;
    }
    // A sign for another map comes down, but its invitation stays in the list and can be placed
    // again when the player returns before it expires.
    if (item->placed && item->mapUid != playerMap) item->SetMaterialized(false);
    if (expired) {
      invitations_.Remove(item);
      TLDelete(item);
    } else if (suppressed && item->placed) {
      item->SetMaterialized(false);
    } else if (item->placed) {
      tendencyOwn += 10;
    } else if (!remembered && !suppressed && item->mapUid == playerMap) {
      remembered = item;
    }
  }
  // At most one sign is added per Update, for the first waiting invitation on the player's map.
  // This waits until the loop is done, so that the count no longer includes signs just removed.
  // Each placed sign adds 10: two standing and one new give 30.
  if (remembered && GetPlacedCount() < GetSettings().maxPlaced) {
    remembered->SetMaterialized(true);
    tendencyOwn += 10;
  }
  UpdateDelivery(dt);
  tl_int32 value;
  if (ownWorld) {
    if (links.GetGameClearCount() < 1) tendencyOwn = 0;
    // tendencyNow still holds the previous Update's value here, so the figure is sent only when it
    // changed; assigning it earlier would suppress every send.
    if (tendencyOwn != tendencyNow) links.SendTendency(tendencyOwn);
    value = tendencyOwn;
    tendencyHost = 0;
  } else {
    tl_int32 host = 0;
    // If the host's figure cannot be had, the last known one stays in use.
    if (links.GetHostTendency(host)) tendencyHost = host;
    value = tendencyHost;
  }
  tendencyNow = value;
  links.ClearEventFlag8000();
}

// ---- the event-interference database

ZarnNetEventMeddleDb::~ZarnNetEventMeddleDb() {
  while (void* v = ids_.PopFront()) TLDelete(static_cast<ZarnNetEventMeddleDbItem*>(v));
}

ZarnNetDbPacket* ZarnNetEventMeddleDb::HandlePacket(ZarnNetDbIf*, ZarnNetDbPacket* packet) {
  if (!packet) return nullptr;
  if (packet->type != kEventPacket || packet->size != kEventSize || !packet->data) {
    BroadcastTrace("event id of the wrong type or size dropped");
    return packet;
  }
  Inject(static_cast<tl_int32>(NetGetU32(packet->data)));
  return packet;
}

// Received ids enter here too. The same id may be held several times, each with its own age, and
// takenCount counts only those the list accepted.
void ZarnNetEventMeddleDb::Inject(tl_int32 eventId) {
  ZarnNetEventMeddleDbItem* item = NetNew<ZarnNetEventMeddleDbItem>();
  if (!item) return;
  item->eventId = eventId;
  if (!ids_.PushBack(item)) {
    TLDelete(item);
    return;
  }
  ++takenCount;
}

const ZarnNetEventMeddleDbItem* ZarnNetEventMeddleDb::GetItemAt(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = ids_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<const ZarnNetEventMeddleDbItem*>(n->value);
  }
  return nullptr;
}

// An id is marked in the first Update that sees it and deleted in the next. HasEvent reports only
// marked ids, so each is visible from the end of one Update until the following one, whenever in
// the frame it arrived.
void ZarnNetEventMeddleDb::Update(tl_float32) {
  ProcessAllReceived();
  for (ZarnNetPtrList::Node* n = ids_.First(); n;) {
    ZarnNetEventMeddleDbItem* item = static_cast<ZarnNetEventMeddleDbItem*>(n->value);
    n = n->next;
    if (!item->aged) {
      item->aged = true;
    } else {
      ids_.Remove(item);
      TLDelete(item);
    }
  }
}

void ZarnNetEventMeddleDb::Broadcast(tl_int32 eventId) {
  tl_uint8 b[kEventSize];
  NetPutU32(b, static_cast<tl_uint32>(eventId));
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    if (ZarnNetDbPacket* packet = MakeDbPacket(kEventPacket, b, kEventSize)) {
      static_cast<ZarnNetDbIf*>(f->value)->Send(packet);
      // Counts packets, not events: one event sent to three interfaces adds 3.
      ++sentCount;
    }
  }
}

// Null or an empty list sets the count to -1, which turns the filter off. The ids are copied, and
// those beyond kMaxAllowed are left out.
void ZarnNetEventMeddleDb::SetAllowedEvents(const tl_int32* ids, tl_int32 count) {
  if (!ids || count <= 0) {
    allowedCount_ = -1;
    return;
  }
  allowedCount_ = count < kMaxAllowed ? count : kMaxAllowed;
  for (tl_int32 i = 0; i < allowedCount_; ++i) allowed_[i] = ids[i];
}

bool ZarnNetEventMeddleDb::HasEvent(tl_int32 eventId) const {
  // The filter applies when an event is asked for, not when it arrives, so a new list also affects
  // ids already held.
  if (allowedCount_ >= 0) {
    bool allowed = false;
    for (tl_int32 i = 0; i < allowedCount_ && !allowed; ++i) allowed = allowed_[i] == eventId;
    if (!allowed) return false;
  }
  for (ZarnNetPtrList::Node* n = ids_.First(); n; n = n->next) {
    const ZarnNetEventMeddleDbItem* item = static_cast<ZarnNetEventMeddleDbItem*>(n->value);
    if (item->eventId == eventId && item->aged) return true;
  }
  return false;
}

bool BroadcastEventMeddle(tl_int32 eventId) {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  // The cast gives null when number 10 is another kind of database or none, and both functions
  // then answer false.
  ZarnNetEventMeddleDb* db = manager ? dynamic_cast<ZarnNetEventMeddleDb*>(manager->GetDb(10)) : nullptr;
  if (!db) return false;
  db->Broadcast(eventId);
  // True means the database was found, not that a peer was there to receive the event.
  return true;
}

bool HasEventMeddle(tl_int32 eventId) {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  ZarnNetEventMeddleDb* db = manager ? dynamic_cast<ZarnNetEventMeddleDb*>(manager->GetDb(10)) : nullptr;
  return db && db->HasEvent(eventId);
}

}  // namespace NS_ZARN
