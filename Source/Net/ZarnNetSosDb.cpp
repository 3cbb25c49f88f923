/*
 * Publishes the local player's summon signs, passes signs between peers and carries summon
 * requests to a sign's owner. Signs from others that suit the player become candidates, which the
 * world collects with TakeNewSign and gives up through TakeRemovedSign. Tickets and holds on a
 * record decide how long it stays: each candidate or own request holds one, and Update frees a
 * record once nothing needs it. Update also runs the steps in a fixed order, from republishing to
 * summons. The ZarnNetSosManImp functions at the end forward to the manager's database and give a
 * neutral answer when there is none.
 */
#include "Source/Net/ZarnNetSosDb.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnBlockPlayerList.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/SosSignRules.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

namespace {

void SosTrace(const char* what) { std::fprintf(stderr, "summon signs: %s\n", what); }

// Compares all 16 bytes as raw data; a zero byte does not end the comparison.
bool SameOnlineName(const tl_uint8 a[16], const tl_uint8 b[16]) { return std::memcmp(a, b, 16) == 0; }

bool SosFinite3(const tl_float32 v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Two serials ordered by the first word, then the second.
tl_int32 CompareSosSerial(tl_uint32 h1, tl_uint32 l1, tl_uint32 h2, tl_uint32 l2) {
  // Negative means the first serial is the older one: (1, 9) against (2, 0) gives -1, because the
  // second word counts only when the first words are equal.
  if (h1 != h2) return h1 < h2 ? -1 : 1;
  if (l1 != l2) return l1 < l2 ? -1 : 1;
  return 0;
}

template <typename T>
T* SosAt(const ZarnNetPtrList& list, tl_int32 index) {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = list.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<T*>(n->value);
  }
  return nullptr;
}

}  // namespace

// Turns one ticket into a hold: 5 tickets and no hold become 4 and 1. A record without tickets
// cannot be held, and the caller has to cope with false.
bool ZarnNetSosDbItem::TakeHold() {
  if (tickets == 0) return false;
  --tickets;
  ++held;
  return true;
}

// Gives the ticket back only while the record is alive; on an expired record it is lost, so the
// record cannot circulate again. Without a hold the call does nothing.
void ZarnNetSosDbItem::ReleaseHold() {
  if (held == 0) return;
  --held;
  if (lifetime > 0.0f && tickets < 255) ++tickets;
}

ZarnNetSosDb::ZarnNetSosDb(ZarnNetManImp& manager) : manager_(manager) {}

ZarnNetSosDb::~ZarnNetSosDb() {
  while (void* v = outgoingSummons_.PopFront()) {
    ZarnNetSosSummonRequest* r = static_cast<ZarnNetSosSummonRequest*>(v);
    if (r->data) TLDelete(r->data);
    TLDelete(r);
  }
  // A candidate owns its info but not its item; the items belong to signs_ and are deleted at the
  // end. Holds are not released, as all records go anyway.
  while (void* v = candidates_.PopFront()) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(v);
    if (c->info) TLDelete(c->info);
    TLDelete(c);
  }
  while (void* v = ownRequests_.PopFront()) DeleteRequest(static_cast<MySosRequest*>(v));
  while (void* v = withdrawnRequests_.PopFront()) DeleteRequest(static_cast<MySosRequest*>(v));
  while (void* v = signs_.PopFront()) TLDelete(static_cast<ZarnNetSosDbItem*>(v));
}

// Leaves the hold on the request's record alone, so a caller that keeps the record has to release
// it beforehand.
void ZarnNetSosDb::DeleteRequest(MySosRequest* request) {
  if (request->summonData) TLDelete(request->summonData);
  TLDelete(request);
}

ZarnNetSosDbItem* ZarnNetSosDb::GetSignAt(tl_int32 index) const { return SosAt<ZarnNetSosDbItem>(signs_, index); }
ZarnNetSosCandidate* ZarnNetSosDb::GetCandidateAt(tl_int32 index) const {
  return SosAt<ZarnNetSosCandidate>(candidates_, index);
}
MySosRequest* ZarnNetSosDb::GetOwnRequestAt(tl_int32 index) const { return SosAt<MySosRequest>(ownRequests_, index); }

// ---- records

ZarnNetSosDbItem* ZarnNetSosDb::AddSign(ZarnNetSosDbItem* item) {
  // Takes ownership, and accepts null so that a failed MakeItem can be passed straight in. The
  // result may be a stored record and not the one passed, so callers must go on with the returned
  // pointer.
  if (!item) return nullptr;
  if (!SosFinite3(item->position) || !std::isfinite(item->angle) || !std::isfinite(item->lifetime) ||
      !NetPositionInRange(item->position) || !NetAngleInRange(item->angle) || item->lifetime < 0.0f ||
      item->lifetime > initialLifetime) {
    TLDelete(item);
    return nullptr;
  }
  for (ZarnNetPtrList::Node* n = signs_.First(); n; n = n->next) {
    ZarnNetSosDbItem* stored = static_cast<ZarnNetSosDbItem*>(n->value);
    // Only signs of the same owner and the same type compete; everything else can stand side by
    // side.
    if (stored == item || stored->signType != item->signType || !SameOnlineName(stored->ownerName, item->ownerName)) continue;
    const tl_int32 order = CompareSosSerial(stored->serialHigh, stored->serialLow, item->serialHigh, item->serialLow);
    if (order == 0) {
      if (stored->generation == item->generation) {
        // Copies of one generation add up; the sum stops at the counter's top.
        const tl_int32 sum = stored->tickets + item->tickets;
        stored->tickets = static_cast<tl_uint8>(sum > 255 ? 255 : sum);
        // The merged record keeps the shorter lifetime, so collecting copies does not prolong a
        // sign. For example 3 tickets with 20 s and 4 with 15 s become 7 with 15 s.
        if (item->lifetime < stored->lifetime) stored->lifetime = item->lifetime;
      } else if (item->lifetime > stored->lifetime) {
        // Among different generations the longer lifetime wins, not the higher number, since the
        // generation is a byte that wraps. The tickets are replaced and not added, because a new
        // generation starts with its own supply. A copy that lives no longer is simply dropped.
        stored->lifetime = item->lifetime;
        stored->tickets = item->tickets;
        stored->generation = item->generation;
      }
      TLDelete(item);
      return stored;
    }
    if (order < 0) {
      // A newer serial replaces the older sign. The old record is only emptied here, not deleted,
      // because a candidate or request may still point to it; the ageing step removes it later.
      stored->lifetime = 0.0f;
      stored->tickets = 0;
    } else {
      // The incoming sign is the outdated one. It is still stored, but without lifetime or
      // tickets, so it is neither forwarded nor held and the ageing step clears it away.
      item->lifetime = 0.0f;
      item->tickets = 0;
    }
  }
  if (!signs_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  return item;
}

ZarnNetSosDbItem* ZarnNetSosDb::MakeItem(const MySosRequest& request, tl_uint8 generation) const {
  ZarnNetSosDbItem* item = NetNew<ZarnNetSosDbItem>();
  if (!item) return nullptr;
  const ZarnNetSosRequestValues& v = request.values;
  item->signType = v.signType;
  std::memcpy(item->ownerName, request.ownerName, 16);
  // d is the high word and c the low word. HandleSummonRequest matches the serial in the same
  // order, so the two places must agree.
  item->serialHigh = request.serial.d;
  item->serialLow = request.serial.c;
  item->mapUid = v.mapUid;
  for (int i = 0; i < 3; ++i) item->position[i] = v.position[i];
  item->angle = v.angle;
  item->regionId = v.regionId;
  item->level = v.level;
  item->vowType = v.vowType;
  item->multiplayCount = v.multiplayCount;
  std::memcpy(item->appearance, v.appearance, 64);
  item->lifetime = initialLifetime;
  item->generation = generation;
  // Clamped to what the byte counter holds: a setting of 300 gives 255, a negative one gives 0.
  item->tickets = static_cast<tl_uint8>(initialTickets < 0 ? 0 : initialTickets > 255 ? 255 : initialTickets);
  return item;
}

bool ZarnNetSosDb::IsSummonable(const ZarnNetSosDbItem& item) const {
  const ZarnNetPlayerState& me = manager_.current;
  // With no current map nothing is summonable, and neither are the player's own signs.
  if (me.mapUid == -1 || SameOnlineName(item.ownerName, manager_.ownNetId)) return false;
  // A player whose chrType is not 0 is shown signs of type 7 and no others.
  if (me.chrType != 0 && item.signType != 7) return false;
  if (item.signType < 0 || item.signType > kMaxSignType || !SosCheckLevel(item.signType, me.level, item.level, false)) {
    return false;
  }
  // Regions count as equal when they agree without their last digit: 1234 and 1239 both give 123.
  // Otherwise the sign has to be nearer than 30 units, 900 being the square.
  if (me.regionId / 10 == item.regionId / 10) return true;
  return NetDistanceSquared(me.position, item.position) < 900.0f;
}

// Searches withdrawn requests too, since they keep their record pointer until they are deleted.
// The ageing step relies on this to avoid freeing a record that a request still uses.
bool ZarnNetSosDb::IsRequestItem(const ZarnNetSosDbItem* item) const {
  for (const ZarnNetPtrList* list : {&ownRequests_, &withdrawnRequests_}) {
    for (ZarnNetPtrList::Node* n = list->First(); n; n = n->next) {
      if (static_cast<MySosRequest*>(n->value)->item == item) return true;
    }
  }
  return false;
}

bool ZarnNetSosDb::IsBlocked(const tl_uint8 name[16]) const {
  // A list set on the database takes precedence over the session's. Without either, nobody counts
  // as blocked.
  const ZarnBlockPlayerList* list = blockList_;
  if (!list) {
    ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    list = session ? session->GetBlockList() : nullptr;
  }
  if (!list) return false;
  // One element more than the 16 bytes of the name, zeroed so that the wide text is terminated.
  tl_wchar wide[17] = {};
  ZarnNetManImp::NetIdToWide(name, wide);
  return list->Contains(wide);
}

// ---- own requests

bool ZarnNetSosDb::AddOwnRequest(const ZarnNetSosRequestValues& values) {
  MySosRequest* request = NetNew<MySosRequest>();
  if (!request) return false;
  std::memcpy(request->ownerName, manager_.ownNetId, 16);
  request->serial = NextEntryId();
  request->values = values;
  // The record can be null when it was refused or memory ran out. The request is kept all the
  // same, and Update tries again at its next run.
  request->item = AddSign(MakeItem(*request, 0));
  if (request->item) request->item->TakeHold();
  request->refreshTimer = refreshInterval;
  // Withdraws the earlier requests of this type. It has to come before the new request enters the
  // list, or that one would be withdrawn too.
  RemoveSign(values.signType);
  if (!ownRequests_.PushBack(request)) {
    if (request->item) {
      // ReleaseHold comes first because it may give a ticket back; setting the tickets to zero
      // afterwards makes sure none is left and the ageing step can drop the record.
      request->item->ReleaseHold();
      request->item->tickets = 0;
    }
    DeleteRequest(request);
    return false;
  }
  return true;
}

// Moves the requests to the withdrawn list, and the next Update deletes them, so pointers handed
// out earlier stay valid until then. Deleting at once is the fallback when the list cannot take
// them.
void ZarnNetSosDb::RemoveSign(tl_int32 signType) {
  for (ZarnNetPtrList::Node* n = ownRequests_.First(); n;) {
    MySosRequest* request = static_cast<MySosRequest*>(n->value);
    n = n->next;
    if (request->values.signType != signType) continue;
    ownRequests_.Remove(request);
    if (!withdrawnRequests_.PushBack(request)) {
      if (request->item) {
        request->item->ReleaseHold();
        request->item->tickets = 0;
      }
      DeleteRequest(request);
    }
  }
}

void ZarnNetSosDb::ReleaseRequest(MySosRequest* request) {
  // The request is looked up by address before it is touched, so one that is no longer in the own
  // list, for instance after a second release, is ignored.
  if (!request || !ownRequests_.Remove(request)) return;
  if (!withdrawnRequests_.PushBack(request)) {
    if (request->item) {
      request->item->ReleaseHold();
      request->item->tickets = 0;
    }
    DeleteRequest(request);
  }
}

// Gives the first request that has summon data. The same one comes back at each call until it is
// released or withdrawn.
MySosRequest* ZarnNetSosDb::FindAnsweredRequest() const {
  for (ZarnNetPtrList::Node* n = ownRequests_.First(); n; n = n->next) {
    MySosRequest* request = static_cast<MySosRequest*>(n->value);
    if (request->summonData) return request;
  }
  return nullptr;
}

void ZarnNetSosDb::RequestSummon(tl_int32 handle, const tl_uint8* data, tl_int32 length) {
  // A request without data is allowed, and the pointer may then be null. Other bad lengths are
  // dropped without a report.
  if (length < 0 || length > kMaxSummonData || (length > 0 && !data)) return;
  ZarnNetSosSummonRequest* request = NetNew<ZarnNetSosSummonRequest>();
  if (!request) return;
  request->handle = handle;
  if (length > 0) {
    // The bytes are copied into the net heap, so the caller's buffer need not outlive the call.
    // The request owns the copy.
    request->data = static_cast<tl_uint8*>(TLAllocate(static_cast<size_t>(length), 4, GetNetHeap()));
    if (!request->data) {
      TLDelete(request);
      return;
    }
    std::memcpy(request->data, data, static_cast<size_t>(length));
  }
  request->length = length;
  // Nothing is sent yet: UpdateSummons looks up the handle and delivers the request later.
  if (!outgoingSummons_.PushBack(request)) {
    if (request->data) TLDelete(request->data);
    TLDelete(request);
  }
}

// ---- candidates

ZarnNetSosCandidate* ZarnNetSosDb::FindCandidate(const ZarnNetSosDbItem* item) const {
  // Comparing addresses is enough because the candidate's hold keeps its record from being freed.
  // Candidates waiting for removal have no item and do not match.
  for (ZarnNetPtrList::Node* n = candidates_.First(); n; n = n->next) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
    if (c->item == item) return c;
  }
  return nullptr;
}

ZarnNetSosCandidate* ZarnNetSosDb::FindCandidateByHandle(tl_int32 handle) const {
  for (ZarnNetPtrList::Node* n = candidates_.First(); n; n = n->next) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
    if (c->info && c->info->handle == handle) return c;
  }
  return nullptr;
}

// Releases the candidate's hold and drops its record; a new candidate goes at once, any
// other waits for the world to take its removal.
void ZarnNetSosDb::DropCandidateRecord(ZarnNetSosCandidate* c) {
  // The hold is released while the pointer is still there, then the pointer is cleared, since the
  // record may be freed at any later ageing step.
  if (c->item) c->item->ReleaseHold();
  c->item = nullptr;
  if (c->state == ZarnNetSosCandidate::kNew) {
    candidates_.Remove(c);
    if (c->info) TLDelete(c->info);
    TLDelete(c);
  } else {
    c->state = ZarnNetSosCandidate::kRemoved;
  }
}

// Hands out one sign per call, so the caller repeats until null. The info stays owned by the
// candidate and lives until TakeRemovedSign reports its handle or the database goes. A changed
// sign is handed out again with the same info and handle.
ZarnNetSosSignInfo* ZarnNetSosDb::TakeNewSign(tl_uint32 typeMask) {
  for (ZarnNetPtrList::Node* n = candidates_.First(); n; n = n->next) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
    if ((c->state != ZarnNetSosCandidate::kNew && c->state != ZarnNetSosCandidate::kChanged) || !c->item || !c->info) {
      continue;
    }
    // Each sign type is one bit of the mask, so type 3 needs bit value 8. The range test keeps the
    // shift within 32 bits.
    if (c->item->signType < 0 || c->item->signType > 31 || !(typeMask & (1u << c->item->signType))) continue;
    c->state = ZarnNetSosCandidate::kTaken;
    return c->info;
  }
  return nullptr;
}

tl_int32 ZarnNetSosDb::TakeRemovedSign() {
  for (ZarnNetPtrList::Node* n = candidates_.First(); n; n = n->next) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
    if (c->state != ZarnNetSosCandidate::kRemoved) continue;
    // Read before the info is deleted. The result -1 ends the caller's loop; a candidate without
    // info cannot get here, as it is not handed out and goes directly when dropped.
    const tl_int32 handle = c->info ? c->info->handle : -1;
    candidates_.Remove(c);
    if (c->info) TLDelete(c->info);
    TLDelete(c);
    return handle;
  }
  return -1;
}

// True once the owner's refusal has marked the record. An unknown handle, or a candidate whose
// record is already gone, gives false.
bool ZarnNetSosDb::IsSignAnswered(tl_int32 handle) const {
  const ZarnNetSosCandidate* c = FindCandidateByHandle(handle);
  return c && c->item && (c->item->flags & 1u);
}

void ZarnNetSosDb::UpdateCandidates() {
  // Without a map no candidates are added, but the expiry and the limit below still apply to the
  // existing ones.
  if (manager_.current.mapUid != -1) {
    for (ZarnNetPtrList::Node* n = signs_.First(); n; n = n->next) {
      ZarnNetSosDbItem* item = static_cast<ZarnNetSosDbItem*>(n->value);
      if (SameOnlineName(item->ownerName, manager_.ownNetId) || !IsSummonable(*item)) continue;
      if (ZarnNetSosCandidate* c = FindCandidate(item)) {
        if (c->generation != item->generation) {
          c->generation = item->generation;
          // Only a sign the world has already taken needs a second report; a new one will be
          // handed out anyway.
          if (c->state == ZarnNetSosCandidate::kTaken) c->state = ZarnNetSosCandidate::kChanged;
        }
        continue;
      }
      // The hold is taken before the candidate is made, so the record cannot vanish under it; if
      // the candidate cannot be stored, the hold is given back. A sign without tickets left gets
      // no candidate.
      if (!item->TakeHold()) continue;
      ZarnNetSosCandidate* c = NetNew<ZarnNetSosCandidate>();
      if (!c || !candidates_.PushBack(c)) {
        if (c) TLDelete(c);
        item->ReleaseHold();
        continue;
      }
      c->item = item;
      c->generation = item->generation;
      if (ZarnNetSosSignInfo* info = NetNew<ZarnNetSosSignInfo>()) {
        info->handle = nextHandle_++;
        if (nextHandle_ <= 0) nextHandle_ = 1;
        info->mapUid = item->mapUid;
        for (int i = 0; i < 3; ++i) info->position[i] = item->position[i];
        info->angle = item->angle;
        info->regionId = item->regionId;
        info->level = static_cast<tl_int16>(item->level);
        info->vowType = static_cast<tl_int16>(item->vowType);
        info->multiplayCount = static_cast<tl_int16>(item->multiplayCount);
        info->signType = static_cast<tl_int16>(item->signType);
        // Widens the name byte by byte into larger characters; the 17th element ends the text.
        for (int i = 0; i < 16; ++i) info->ownerName[i] = item->ownerName[i];
        info->ownerName[16] = 0;
        std::memcpy(info->appearance, item->appearance, 64);
        c->info = info;
      }
    }
  }
  // Expiry.
  for (ZarnNetPtrList::Node* n = candidates_.First(); n;) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
    // Taken before the drop, which deletes a new candidate at once along with its node.
    n = n->next;
    if (c->item && c->item->lifetime <= 0.0f) DropCandidateRecord(c);
  }
  // At most one over the limit goes per update: the farthest.
  if (candidates_.Count() > kMaxCandidates) {
    ZarnNetSosCandidate* far = nullptr;
    // Starts below zero so that a sign at distance 0 can still be chosen.
    tl_float32 farthest = -1.0f;
    for (ZarnNetPtrList::Node* n = candidates_.First(); n; n = n->next) {
      ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
      // A candidate waiting for its removal has no record left whose distance could be measured.
      if (!c->item) continue;
      const tl_float32 d = NetDistanceSquared(c->item->position, manager_.current.position);
      if (d > farthest) {
        farthest = d;
        far = c;
      }
    }
    if (far) DropCandidateRecord(far);
  }
}

// ---- forwarding

tl_int32 ZarnNetSosDb::ForwardWeight(const ZarnNetSosDbItem& item, const ZarnNetConnectNodeInfo& peer) {
  // The result runs from 1 to 15: 1 as a base, up to 7 for nearness and up to 7 for a similar
  // level. If either side has no map, the base alone remains, so the sign still has a chance.
  tl_int32 weight = 1;
  if (item.mapUid == -1 || peer.mapId == -1) return weight;
  const tl_float32 d = NetDistanceSquared(item.position, peer.position);
  // The bounds are 30, 15 and 5 units squared, and the additions pile up: at 10 units the sign
  // gains 1 + 2 = 3, below 5 units all 7.
  if (d < 900.0f) weight += 1;
  if (d < 225.0f) weight += 2;
  if (d < 25.0f) weight += 4;
  const tl_int32 v = peer.level;
  const tl_int32 g = item.level > v ? item.level - v : v - item.level;
  // The level band widens with the peer's level. For a peer of level 25, h is 12; a sign of level
  // 40 differs by 15, which is under 36 and 24 but not under 12, and so gains 3.
  const tl_int32 h = v / 10 + 10;
  if (g < 3 * h) weight += 1;
  if (g < 2 * h) weight += 2;
  if (g < h) weight += 4;
  return weight;
}

void ZarnNetSosDb::Forward() {
  std::vector<ZarnNetSosDbItem*> pick;
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
    ZarnNetDbIf* face = static_cast<ZarnNetDbIf*>(f->value);
    ZarnNetCreditDbIf* credit = dynamic_cast<ZarnNetCreditDbIf*>(face);
    if (!credit || credit->credits <= 0 || !face->remoteNode) continue;
    pick.clear();
    for (ZarnNetPtrList::Node* n = signs_.First(); n; n = n->next) {
      ZarnNetSosDbItem* item = static_cast<ZarnNetSosDbItem*>(n->value);
      // Skips signs that have nothing to give and signs that belong to the peer itself.
      if (item->tickets == 0 || SameOnlineName(item->ownerName, face->remoteNode->onlineId)) continue;
      const tl_int32 weight = ForwardWeight(*item, *face->remoteNode);
      // Each sign enters the draw as often as its weight. With weights 7 and 1, the first is
      // chosen in about 7 of 8 draws.
      for (tl_int32 w = 0; w < weight; ++w) pick.push_back(item);
    }
    if (pick.empty()) continue;
    ZarnNetSosDbItem* item = pick[manager_.random.Next() % pick.size()];
    credit->SpendCredit();
    // Gives away a little more than half: of 5 tickets 3 go and 2 stay. A last single ticket goes
    // too, since 1 / 2 + 1 = 1.
    SendSign(face, item, item->tickets / 2 + 1);
  }
}

// Tickets are moved, not copied: those handed over are taken off here and travel in the packet, so
// forwarding does not multiply them. A request for more than the record has is cut to what is
// there.
bool ZarnNetSosDb::SendSign(ZarnNetDbIf* face, ZarnNetSosDbItem* item, tl_int32 n) {
  if (!face || !item || item->tickets == 0 || n <= 0) return false;
  const tl_uint8 handed = static_cast<tl_uint8>(n < item->tickets ? n : item->tickets);
  item->tickets = static_cast<tl_uint8>(item->tickets - handed);
  // Fixed layout, with the appearance first, then name, serial and place, and the small counters
  // from 118 on. AddSignFromPacket reads the same offsets, so a change has to be made in both.
  tl_uint8 b[kSignSize] = {};
  std::memcpy(b, item->appearance, 64);
  std::memcpy(b + 64, item->ownerName, 16);
  NetPutU32(b + 80, item->serialHigh);
  NetPutU32(b + 84, item->serialLow);
  NetPutU32(b + 88, static_cast<tl_uint32>(item->mapUid));
  for (int i = 0; i < 3; ++i) NetPutF32(b + 92 + 4 * i, item->position[i]);
  NetPutF32(b + 104, item->angle);
  NetPutU32(b + 108, static_cast<tl_uint32>(item->regionId));
  NetPutI16(b + 112, static_cast<tl_int16>(item->level));
  NetPutI16(b + 114, static_cast<tl_int16>(item->vowType));
  // Values above 32767 do not fit a signed 16-bit field, so the bits are kept through the unsigned
  // type: 40000 is stored as -25536, and the reader's unsigned cast restores 40000.
  const tl_int32 count = item->multiplayCount < 0 ? 0 : item->multiplayCount > 50000 ? 50000 : item->multiplayCount;
  NetPutI16(b + 116, static_cast<tl_int16>(static_cast<tl_uint16>(count)));
  b[118] = static_cast<tl_uint8>(item->signType);
  b[119] = item->generation;
  const tl_float32 life = item->lifetime < 0.0f ? 0.0f : item->lifetime > 255.0f ? 255.0f : item->lifetime;
  // The lifetime is cut to whole seconds in one byte, so 59.9 s goes out as 59 and a copy does not
  // outlast the record it came from.
  b[120] = static_cast<tl_uint8>(life);
  b[121] = handed;
  ZarnNetDbPacket* packet = MakeDbPacket(kSignPacket, b, kSignSize);
  if (!packet) return false;
  face->Send(packet);
  return true;
}

// ---- summon requests

bool ZarnNetSosDb::SendSummonRequest(ZarnNetDbIf* face, const ZarnNetSosDbItem& item,
                                     const ZarnNetSosSummonRequest& request) {
  if (!face || request.length < 0 || request.length > kMaxSummonData) return false;
  tl_uint8 b[kSummonHeaderSize + kMaxSummonData] = {};
  // The serial pair tells the owner which of its requests is meant. Bytes 8 to 11 stay zero, the
  // data length stands at 12, and the data follows at 16.
  NetPutU32(b, item.serialHigh);
  NetPutU32(b + 4, item.serialLow);
  NetPutU32(b + 12, static_cast<tl_uint32>(request.length));
  if (request.length > 0) std::memcpy(b + 16, request.data, static_cast<size_t>(request.length));
  ZarnNetDbPacket* packet =
      MakeDbPacket(kSummonPacket, b, static_cast<tl_uint16>(kSummonHeaderSize + request.length));
  if (!packet) return false;
  face->Send(packet);
  return true;
}

void ZarnNetSosDb::UpdateSummons(tl_float32 dt) {
  for (ZarnNetPtrList::Node* n = outgoingSummons_.First(); n;) {
    ZarnNetSosSummonRequest* r = static_cast<ZarnNetSosSummonRequest*>(n->value);
    // Taken early, because a finished request is removed at the end of the loop body.
    n = n->next;
    r->timer -= dt;
    if (r->timer <= 0.0f) {
      // Each round uses up a try, even when the sign is gone or no link to its owner exists, so a
      // request cannot wait forever. Rounds are 3 s apart.
      --r->triesLeft;
      r->timer = 3.0f;
      ZarnNetSosCandidate* c = FindCandidateByHandle(r->handle);
      if (c && c->item) {
        // Connection attempts have a budget of their own, separate from the tries.
        if (connector_ && r->connectAttempts > 0) {
          --r->connectAttempts;
          connector_->RequestSosConnection(c->item->ownerName);
        }
        for (ZarnNetPtrList::Node* f = Interfaces().First(); f; f = f->next) {
          ZarnNetDbIf* face = static_cast<ZarnNetDbIf*>(f->value);
          if (!face->remoteNode || !SameOnlineName(face->remoteNode->onlineId, c->item->ownerName)) continue;
          // A request that was sent is finished: zero tries makes the code below delete it in this
          // same update.
          if (SendSummonRequest(face, *c->item, *r)) r->triesLeft = 0;
          // Only the first interface that leads to the owner is used; if sending there fails, the
          // next round tries again.
          break;
        }
      }
    }
    if (r->triesLeft <= 0) {
      outgoingSummons_.Remove(r);
      if (r->data) TLDelete(r->data);
      TLDelete(r);
    }
  }
}

// ---- packets

ZarnNetDbPacket* ZarnNetSosDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  if (!packet) return nullptr;
  switch (packet->type) {
    case kSignPacket: AddSignFromPacket(from, *packet); break;
    case kSummonPacket: HandleSummonRequest(from, *packet); break;
    case kRefusalPacket: HandleRefusal(from, *packet); break;
    default: SosTrace("unknown packet type dropped"); break;
  }
  // The packet is handed back after every type, including unknown ones that were dropped.
  return packet;
}

void ZarnNetSosDb::AddSignFromPacket(ZarnNetDbIf*, const ZarnNetDbPacket& packet) {
  // The size must match exactly, since all fields below are read at fixed offsets without further
  // checks.
  if (packet.size != kSignSize || !packet.data) {
    SosTrace("sign of the wrong size dropped");
    return;
  }
  const tl_uint8* b = packet.data;
  // A peer cannot bring in more tickets than a new sign starts with. This also keeps the type
  // within the range the rest of the code expects.
  if (b[118] > kMaxSignType || b[121] > initialTickets) {
    SosTrace("sign with an unknown type or too many tickets dropped");
    return;
  }
  // Our own signs are ours to publish; a copy from a peer would only stand in their way.
  if (SameOnlineName(b + 64, manager_.ownNetId)) {
    SosTrace("copy of an own sign dropped");
    return;
  }
  ZarnNetSosDbItem* item = NetNew<ZarnNetSosDbItem>();
  if (!item) return;
  std::memcpy(item->appearance, b, 64);
  std::memcpy(item->ownerName, b + 64, 16);
  item->serialHigh = NetGetU32(b + 80);
  item->serialLow = NetGetU32(b + 84);
  item->mapUid = static_cast<tl_int32>(NetGetU32(b + 88));
  for (int i = 0; i < 3; ++i) item->position[i] = NetGetF32(b + 92 + 4 * i);
  item->angle = NetGetF32(b + 104);
  item->regionId = static_cast<tl_int32>(NetGetU32(b + 108));
  item->level = NetGetI16(b + 112);
  item->vowType = NetGetI16(b + 114);
  // Goes through the unsigned type so that counts above 32767 come back as they were sent.
  item->multiplayCount = static_cast<tl_uint16>(NetGetI16(b + 116));
  item->signType = b[118];
  item->generation = b[119];
  item->lifetime = static_cast<tl_float32>(b[120]);
  item->tickets = b[121];
  // Position, angle and lifetime are checked in AddSign, which also merges the copy and deletes it
  // when refused; the item must not be used afterwards.
  if (!AddSign(item)) SosTrace("sign out of range dropped");
}

void ZarnNetSosDb::SendRefusal(ZarnNetDbIf* face, tl_uint32 high, tl_uint32 low, tl_int32 reason) {
  if (!face) return;
  tl_uint8 b[kRefusalSize];
  NetPutU32(b, high);
  NetPutU32(b + 4, low);
  NetPutU32(b + 8, static_cast<tl_uint32>(reason));
  if (ZarnNetDbPacket* packet = MakeDbPacket(kRefusalPacket, b, kRefusalSize)) face->Send(packet);
  static const char* const kRefused[] = {"summon request refused: not stored", "summon request refused: already requested",
                                         "summon request refused: blocked", "summon request refused: no such sign"};
  // The texts are indexed by the reason, so their order has to follow the codes from kNotStored to
  // kNoSuchSign. The test keeps other values out of the table.
  if (reason >= kNotStored && reason <= kNoSuchSign) SosTrace(kRefused[reason]);
}

void ZarnNetSosDb::HandleSummonRequest(ZarnNetDbIf* from, const ZarnNetDbPacket& packet) {
  if (!packet.data || packet.size < kSummonHeaderSize) {
    SosTrace("summon request of the wrong size dropped");
    return;
  }
  // The length comes from the peer. It is compared with the maximum first, so adding the header
  // size cannot overflow, and then with the bytes that really arrived.
  const tl_uint32 n = NetGetU32(packet.data + 12);
  if (n > static_cast<tl_uint32>(kMaxSummonData) || kSummonHeaderSize + n > packet.size) {
    SosTrace("summon request with oversize data dropped");
    return;
  }
  const tl_uint32 high = NetGetU32(packet.data);
  const tl_uint32 low = NetGetU32(packet.data + 4);
  MySosRequest* request = nullptr;
  // Only current requests are searched; a summon for a withdrawn sign is answered with
  // kNoSuchSign.
  for (ZarnNetPtrList::Node* node = ownRequests_.First(); node; node = node->next) {
    MySosRequest* r = static_cast<MySosRequest*>(node->value);
    if (r->serial.d == high && r->serial.c == low) {
      request = r;
      break;
    }
  }
  if (!request) return SendRefusal(from, high, low, kNoSuchSign);
  // The first summon wins. Later ones are refused and leave the stored data untouched.
  if (request->summonData) return SendRefusal(from, high, low, kAlreadyRequested);
  const tl_uint8* peer = from && from->remoteNode ? from->remoteNode->onlineId : nullptr;
  if (peer && IsBlocked(peer)) return SendRefusal(from, high, low, kBlocked);
  // At least one byte is allocated even for empty data, because a non-null summonData is the mark
  // that the request has been answered.
  tl_uint8* copy = static_cast<tl_uint8*>(TLAllocate(n ? n : 1, 4, GetNetHeap()));
  if (!copy) return SendRefusal(from, high, low, kNotStored);
  if (n) std::memcpy(copy, packet.data + kSummonHeaderSize, n);
  request->summonData = copy;
  request->summonLength = static_cast<tl_int32>(n);
  // The owner side asks for the connection too, provided the sender's id is known.
  if (connector_ && peer) connector_->RequestSosConnection(peer);
}

void ZarnNetSosDb::HandleRefusal(ZarnNetDbIf* from, const ZarnNetDbPacket& packet) {
  if (!packet.data || packet.size != kRefusalSize || !from || !from->remoteNode) {
    SosTrace("refusal of the wrong size dropped");
    return;
  }
  const tl_uint32 high = NetGetU32(packet.data);
  const tl_uint32 low = NetGetU32(packet.data + 4);
  for (ZarnNetPtrList::Node* n = signs_.First(); n; n = n->next) {
    ZarnNetSosDbItem* item = static_cast<ZarnNetSosDbItem*>(n->value);
    // The sender has to be the sign's owner, so a peer cannot mark somebody else's sign as
    // refused.
    if (SameOnlineName(item->ownerName, from->remoteNode->onlineId) && item->serialHigh == high && item->serialLow == low) {
      // IsSignAnswered reads this bit. The reason in the packet is not evaluated.
      item->flags |= 1u;
      SosTrace("a summon refused by the sign's owner");
    }
  }
}

// ---- the update

void ZarnNetSosDb::GoOffline(tl_float32 dt) {
  for (ZarnNetPtrList::Node* n = candidates_.First(); n;) {
    ZarnNetSosCandidate* c = static_cast<ZarnNetSosCandidate*>(n->value);
    n = n->next;
    // Candidates already waiting for removal are left in place, so the world can still collect
    // their handles.
    if (c->item || c->state == ZarnNetSosCandidate::kNew) DropCandidateRecord(c);
  }
  while (void* v = ownRequests_.PopFront()) {
    MySosRequest* request = static_cast<MySosRequest*>(v);
    // The requests are deleted in the next Update, which releases their holds before it ages the
    // records.
    if (!withdrawnRequests_.PushBack(request)) {
      if (request->item) {
        request->item->ReleaseHold();
        request->item->tickets = 0;
      }
      DeleteRequest(request);
    }
  }
  for (ZarnNetPtrList::Node* n = signs_.First(); n; n = n->next) {
    ZarnNetSosDbItem* item = static_cast<ZarnNetSosDbItem*>(n->value);
    item->tickets = 0;
    // The records are only marked as expired, as withdrawn requests still point to some of them.
    // With the holds released, the next ageing step frees them.
    item->lifetime = -dt;
  }
}

// The order matters. Withdrawn requests release their records before the ageing, so these can go
// in the same update. Received signs come after it, so they start with their full lifetime.
// Candidates take their holds before the forwarding, so a last ticket serves the local player
// before it is given away.
void ZarnNetSosDb::Update(tl_float32 dt) {
  // 1. Own requests are republished.
  for (ZarnNetPtrList::Node* n = ownRequests_.First(); n; n = n->next) {
    MySosRequest* request = static_cast<MySosRequest*>(n->value);
    request->refreshTimer -= dt;
    // A request without a record is tried again at each update, whatever its timer says.
    if (request->item && request->refreshTimer > 0.0f) continue;
    ZarnNetSosDbItem* previous = request->item;
    const tl_uint8 generation = previous ? static_cast<tl_uint8>(previous->generation + 1) : 0;
    // The old hold goes first. AddSign normally renews the same record in place and replaces its
    // tickets, so the returned ticket is not added to the new supply, and TakeHold then takes one
    // from it.
    if (previous) previous->ReleaseHold();
    request->item = nullptr;
    ZarnNetSosDbItem* item = AddSign(MakeItem(*request, generation));
    if (item) item->TakeHold();
    request->item = item;
    request->refreshTimer = refreshInterval;
  }
  // 2. Withdrawn requests let their records go.
  while (void* v = withdrawnRequests_.PopFront()) {
    MySosRequest* request = static_cast<MySosRequest*>(v);
    if (request->item) {
      request->item->ReleaseHold();
      request->item->tickets = 0;
    }
    DeleteRequest(request);
  }
  // 3. Ageing.
  for (ZarnNetPtrList::Node* n = signs_.First(); n;) {
    ZarnNetSosDbItem* item = static_cast<ZarnNetSosDbItem*>(n->value);
    n = n->next;
    item->lifetime -= dt;
    bool keep;
    if (item->lifetime > 0.0f) {
      // A living record with neither tickets nor holds has nothing left to pass on or to show, so
      // it goes before its time is up.
      keep = item->tickets != 0 || item->held != 0;
    } else {
      // An expired record stays only while it is held. UpdateCandidates releases such holds later
      // in this update, so the record itself goes at the next one.
      item->tickets = 0;
      keep = item->held != 0;
    }
    // The record an own request publishes stays while the request lives.
    if (!keep && !IsRequestItem(item)) {
      signs_.Remove(item);
      TLDelete(item);
    }
  }
  // 4.
  ProcessAllReceived();
  // 5-7.
  UpdateCandidates();
  // 8.
  Forward();
  // 9.
  UpdateSummons(dt);
  // 10.
  if (!connector_) GoOffline(dt);
}

// ---- the front

ZarnNetSosDb* ZarnNetSosManImp::GetDb() {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  // Gives null without a manager, and also when the database at index 2 is of another type.
  return manager ? dynamic_cast<ZarnNetSosDb*>(manager->GetDb(2)) : nullptr;
}

bool ZarnNetSosManImp::PutRequest(const ZarnNetSosRequestValues& values) {
  ZarnNetSosDb* db = GetDb();
  // False covers both a missing database and a request that could not be stored.
  return db && db->AddOwnRequest(values);
}
void ZarnNetSosManImp::RemoveSign(tl_int32 signType) {
  if (ZarnNetSosDb* db = GetDb()) db->RemoveSign(signType);
}
void ZarnNetSosManImp::ReleaseRequest(MySosRequest* request) {
  if (ZarnNetSosDb* db = GetDb()) db->ReleaseRequest(request);
}
void ZarnNetSosManImp::RequestSummon(tl_int32 handle, const tl_uint8* data, tl_int32 length) {
  if (ZarnNetSosDb* db = GetDb()) db->RequestSummon(handle, data, length);
}
ZarnNetSosSignInfo* ZarnNetSosManImp::TakeNewSign(tl_uint32 typeMask) {
  ZarnNetSosDb* db = GetDb();
  return db ? db->TakeNewSign(typeMask) : nullptr;
}
tl_int32 ZarnNetSosManImp::TakeRemovedSign() {
  ZarnNetSosDb* db = GetDb();
  // The -1 of a missing database looks the same as having no removal to report, so the caller
  // needs no special case.
  return db ? db->TakeRemovedSign() : -1;
}
bool ZarnNetSosManImp::IsSignAnswered(tl_int32 handle) {
  ZarnNetSosDb* db = GetDb();
  return db && db->IsSignAnswered(handle);
}
namespace {
// Kept outside the database, so it can be set and read without one and outlasts it; -1 until
// something is set.
tl_int32 g_ownSignKind = -1;
}
void ZarnNetSosManImp::SetOwnSignKind(tl_int32 kind) { g_ownSignKind = kind; }
tl_int32 ZarnNetSosManImp::GetOwnSignKind() { return g_ownSignKind; }

bool ZarnNetSosManImp::IsBusy() {
  ZarnNetSosDb* db = GetDb();
  return db && db->IsBusy();
}

}  // namespace NS_ZARN
