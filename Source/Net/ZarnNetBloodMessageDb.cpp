/*
 * Keeps messages written by the local player and by peers, shows them in loaded map blocks and
 * passes them on. A message comes in through HandlePacket, WriteMessage or LoadRecords, passes
 * AddItem into items_, and may get an instance in one of two managers. Item flags tie the lists
 * together: kPlaced means an instance refers to the item, kRead means read_ does, and Update
 * deletes neither kind. Erased and surplus messages are first queued or marked, and Update clears
 * them away. CreateInstanceManagers has to run before anything can be placed.
 */
#include "Source/Net/ZarnNetBloodMessageDb.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

using Item = ZarnNetBloodMessageDbItem;
using Request = MyBloodMessageRequest;

constexpr tl_int32 kDeliveredPrompt = 6;
constexpr tl_int32 kDeliveredPromptText = 50000210;
constexpr tl_int32 kOwnPrompt = 3;
constexpr tl_int32 kOwnPromptText = 50000500;
constexpr tl_int32 kEraseQuestion = 8;
constexpr tl_int32 kOwnEffect = 93;
constexpr tl_int32 kMessageEffect = 113;

// Author and serial pair together identify a message. Ratings stay out of the comparison, so two
// copies with different counts still match and AddItem can merge them.
bool SameMessage(const BloodMessageRecord& a, const BloodMessageRecord& b) {
  return a.serialHigh == b.serialHigh && a.serialLow == b.serialLow && std::memcmp(a.author, b.author, 16) == 0;
}

tl_int16 Larger(tl_int16 a, tl_int16 b) { return a > b ? a : b; }

// Packs the counters together with state bits. An own item with good 5 gives goodAndOwn 0x8005,
// and a rated one with bad 3 gives badAndRated 0x8003. The masks keep a negative or large count
// from spilling into the flag bits.
ShownBloodMessage ShownOf(const Item* item, const BloodMessageIns& ins) {
  ShownBloodMessage shown;
  shown.bodyId = ins.bodyId;
  shown.insertId = ins.insertId;
  if (!item) {
    // A layout message has no item and so no counters. Bit 14, which the 0x3FFF mask below keeps
    // clear for items, tells it apart.
    shown.badAndRated = 0x4000;
    return shown;
  }
  shown.goodAndOwn = static_cast<tl_uint16>((static_cast<tl_uint16>(item->record.good) & 0x7FFFu) |
                                            ((item->flags & Item::kOwn) ? 0x8000u : 0u));
  shown.badAndRated = static_cast<tl_uint16>((static_cast<tl_uint16>(item->record.bad) & 0x3FFFu) |
                                             ((item->flags & Item::kRated) ? 0x8000u : 0u));
  return shown;
}

}  // namespace

// ---- the record

void BloodMessageRecord::Write(tl_uint8 out[kSize]) const {
  // The fields fill 52 bytes without gaps: the third coordinate starts at 28 + 4 * 2 = 36 and bad
  // ends at 52. Peers and saved item records both carry this form, so a change of offset has to be
  // made in Read as well.
  std::memcpy(out, author, 16);
  NetPutU32(out + 16, serialHigh);
  NetPutU32(out + 20, serialLow);
  NetPutU32(out + 24, mapBlockId);
  for (int i = 0; i < 3; ++i) NetPutF32(out + 28 + 4 * i, position[i]);
  NetPutF32(out + 40, angle);
  NetPutI16(out + 44, bodyId);
  NetPutI16(out + 46, insertId);
  NetPutI16(out + 48, good);
  NetPutI16(out + 50, bad);
}

void BloodMessageRecord::Read(const tl_uint8 in[kSize]) {
  std::memcpy(author, in, 16);
  serialHigh = NetGetU32(in + 16);
  serialLow = NetGetU32(in + 20);
  mapBlockId = NetGetU32(in + 24);
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 28 + 4 * i);
  angle = NetGetF32(in + 40);
  bodyId = NetGetI16(in + 44);
  insertId = NetGetI16(in + 46);
  good = NetGetI16(in + 48);
  bad = NetGetI16(in + 50);
}

// ---- instances

tl_float32 BloodMessageIns::UpdateVisibility(const tl_float32 player[3], tl_float32 startSquared,
                                             tl_float32 endSquared) {
  const tl_float32 d2 = NetDistanceSquared(position, player);
  const bool visible = (flags & kVisible) != 0;
  bool wanted = false;
  // A disabled instance is never wanted. A hint has two limits against flicker at the edge: with 5
  // m and 6 m it appears at 5 m, stays at 5.5 m and goes at 6 m, while a hidden one at 5.5 m stays
  // hidden. Other types show at any distance.
  if (flags & kEnabled) {
    if (Type() != kTypeHint)
      wanted = true;
    else
      wanted = visible ? !(d2 >= endSquared) : d2 <= startSquared;
  }
  if (wanted != visible) {
    NetWorldLinks& links = GetNetWorldLinks();
    if (wanted) {
      flags |= kVisible;
      effect = links.PlayEffect(Type() == kTypeOwn ? kOwnEffect : kMessageEffect, position, angle);
    } else {
      flags &= ~kVisible;
      links.StopEffect(effect);
      effect = 0;
    }
  }
  // Minus one marks a hidden instance, which Nearest then leaves out as a candidate.
  return (flags & kVisible) ? d2 : -1.0f;
}

BloodMessageInsMan::Ranges& BloodMessageInsMan::GetRanges() {
  static Ranges ranges;
  return ranges;
}

BloodMessageInsMan::~BloodMessageInsMan() {
  while (BloodMessageIns* ins = head_) {
    head_ = ins->next;
    Destroy(ins);
  }
}

tl_int32 BloodMessageInsMan::GetCount() const {
  tl_int32 n = 0;
  for (const BloodMessageIns* ins = head_; ins; ins = ins->next) ++n;
  return n;
}

// The instance is already off the list.
void BloodMessageInsMan::Destroy(BloodMessageIns* ins) {
  // UpdateOwn reads target_ on later updates, so it must not outlive the instance.
  if (target_ == ins) {
    target_ = nullptr;
    windowState_ = 0;
  }
  // Without kPlaced the item can age again in Update. The write also means that the item must
  // still exist here, so instances have to go before their items.
  if (ins->item) ins->item->flags &= ~Item::kPlaced;
  if (ins->flags & BloodMessageIns::kVisible) GetNetWorldLinks().StopEffect(ins->effect);
  TLDelete(ins);
}

// Appends at the tail, so the list runs from the oldest placement to the newest, the order in
// which TrimToLimit gives instances up. The new instance is enabled but not yet visible; its
// effect starts when UpdateVisibility next wants it shown. Returns null if the allocation fails.
BloodMessageIns* BloodMessageInsMan::AddInstance(ZarnNetBloodMessageDbItem* item, const BloodMessageRecord& record,
                                                 tl_int32 eventEntityId, tl_uint32 type) {
  BloodMessageIns* ins = NetNew<BloodMessageIns>();
  if (!ins) return nullptr;
  ins->item = item;
  ins->mapBlockId = record.mapBlockId;
  std::memcpy(ins->position, record.position, sizeof ins->position);
  ins->angle = record.angle;
  ins->bodyId = record.bodyId;
  ins->insertId = record.insertId;
  std::memcpy(ins->author, record.author, 16);
  ins->serialHigh = record.serialHigh;
  ins->serialLow = record.serialLow;
  ins->eventEntityId = eventEntityId;
  ins->flags = (type & BloodMessageIns::kTypeMask) | BloodMessageIns::kEnabled;
  BloodMessageIns** at = &head_;
  while (*at) at = &(*at)->next;
  *at = ins;
  if (item) item->flags |= Item::kPlaced;
  return ins;
}

// Own items go to the own manager without a crowding check; others are measured against the
// instances of this manager. An item turned away stays in the database without kPlaced and so
// keeps ageing.
void BloodMessageInsMan::PlaceItem(ZarnNetBloodMessageDbItem* item, BloodMessageInsMan* own) {
  if (!item) return;
  if (item->flags & Item::kOwn) {
    if (own) own->AddInstance(item, item->record, -1, BloodMessageIns::kTypeOwn);
    return;
  }
  // Crowding: every message within 15 m adds up to 1, one within 1 m fills the place.
  tl_float32 score = 0.0f;
  // At 8 m the squared distance is 64 and the share is 1 - 63 / 224, about 0.72. One such
  // neighbour leaves a normal message; three add up to about 2.16 and make it a hint. At 4 the
  // result is settled and the walk ends.
  for (const BloodMessageIns* ins = head_; ins && score < 4.0f; ins = ins->next) {
    const tl_float32 d2 = NetDistanceSquared(ins->position, item->record.position);
    if (d2 >= 225.0f) continue;
    if (d2 > 1.0f)
      score += 1.0f - (d2 - 1.0f) / 224.0f;
    else
      score = 4.0f;
  }
  if (score >= 4.0f) return;
  AddInstance(item, item->record, -1, score < 2.0f ? BloodMessageIns::kTypeNormal : BloodMessageIns::kTypeHint);
}

void BloodMessageInsMan::PlaceMapMessages(tl_int32 mapBlockId) {
  NetMapMessage messages[64];
  const tl_int32 n = GetNetWorldLinks().GetMapMessages(mapBlockId, messages, 64);
  // The second bound keeps the walk inside the array should the reported count exceed 64.
  for (tl_int32 i = 0; i < n && i < 64; ++i) {
    const NetMapMessage& m = messages[i];
    BloodMessageRecord record;
    record.mapBlockId = static_cast<tl_uint32>(mapBlockId);
    std::memcpy(record.position, m.position, sizeof record.position);
    record.angle = m.angle;
    record.bodyId = m.bodyId;
    record.insertId = m.insertId;
    // Without an item the instance is left out of the trim and of RemoveItemInstances, and stays
    // until its map block or the manager goes. Its entity id lets SetEnabledByEntityId switch it.
    AddInstance(nullptr, record, m.eventEntityId, m.hint ? BloodMessageIns::kTypeHint : BloodMessageIns::kTypeNormal);
  }
}

void BloodMessageInsMan::RemoveBySerial(tl_uint32 high, tl_uint32 low) {
  // The pointer addresses the link that leads to the instance, so the head needs no special case.
  // After an unlink that link already holds the next instance and must not advance. The unlink
  // comes before Destroy, which frees the instance. The two removals below work the same way.
  for (BloodMessageIns** at = &head_; *at;) {
    BloodMessageIns* ins = *at;
    if (ins->serialHigh == high && ins->serialLow == low) {
      *at = ins->next;
      Destroy(ins);
    } else {
      at = &ins->next;
    }
  }
}

void BloodMessageInsMan::RemoveByMapBlock(tl_uint32 mapBlockId) {
  for (BloodMessageIns** at = &head_; *at;) {
    BloodMessageIns* ins = *at;
    if (ins->mapBlockId == mapBlockId) {
      *at = ins->next;
      Destroy(ins);
    } else {
      at = &ins->next;
    }
  }
}

// Clear calls this before it deletes the items, because an instance holds a bare pointer to its
// item.
void BloodMessageInsMan::RemoveItemInstances() {
  for (BloodMessageIns** at = &head_; *at;) {
    BloodMessageIns* ins = *at;
    if (ins->item) {
      *at = ins->next;
      Destroy(ins);
    } else {
      at = &ins->next;
    }
  }
}

void BloodMessageInsMan::SetEnabledByEntityId(bool enabled, tl_int32 entityId) {
  for (BloodMessageIns* ins = head_; ins; ins = ins->next) {
    // Instances made from items carry -1, so another id reaches only layout messages. The effect
    // itself starts or stops at the next UpdateVisibility.
    if (ins->eventEntityId != entityId) continue;
    if (enabled)
      ins->flags |= BloodMessageIns::kEnabled;
    else
      ins->flags &= ~BloodMessageIns::kEnabled;
  }
}

// Does two jobs in one walk: it refreshes the visibility of each instance, and with it the
// effects, and picks the closest visible one inside the reading range. The walk must not stop
// early, or later instances would keep stale effects. At equal distance the one placed earlier
// wins. withItem counts item instances whether visible or not, for TrimToLimit.
BloodMessageIns* BloodMessageInsMan::Nearest(const tl_float32 player[3], tl_float32 startSquared,
                                             tl_float32 endSquared, tl_int32* withItem) {
  BloodMessageIns* candidate = nullptr;
  tl_float32 best = GetRanges().readingSquared;
  *withItem = 0;
  for (BloodMessageIns* ins = head_; ins; ins = ins->next) {
    if (ins->item) ++*withItem;
    const tl_float32 d2 = ins->UpdateVisibility(player, startSquared, endSquared);
    if (d2 >= 0.0f && d2 < best) {
      best = d2;
      candidate = ins;
    }
  }
  return candidate;
}

// Brings the state in line with this update's candidate. windowState_ is 1 while a window opened
// by this manager is up; once that window is gone it falls to 0 and the prompt is offered again. A
// changed or missing candidate closes the old window and drops the target before the caller takes
// the new one.
void BloodMessageInsMan::FollowCandidate(BloodMessageIns* candidate) {
  NetWorldLinks& links = GetNetWorldLinks();
  if (!links.IsMessageWindowOpen()) windowState_ = 0;
  if (candidate == target_) return;
  if (target_ && windowState_ == 1) links.CloseMessageWindow();
  target_ = nullptr;
  windowState_ = 0;
}

void BloodMessageInsMan::OpenWindow(BloodMessageIns* target, tl_int32 mode) {
  NetMessageWindowRequest request;
  request.mapBlockId = static_cast<tl_int32>(target->mapBlockId);
  std::memcpy(request.position, target->position, sizeof request.position);
  request.angle = target->angle;
  request.bodyId = target->bodyId;
  request.insertId = target->insertId;
  // One value shared by both managers, filled before the window opens; CollectShownMessage returns
  // it.
  ZarnNetBloodMessageDb::Shown() = ShownOf(target->item, *target);
  GetNetWorldLinks().OpenMessageWindow(request, mode);
}

// Thins out instances between two limits. Reaching upperMax lowers the current limit to lowerMax,
// and falling to lowerMax raises it again. With limits of, say, 20 and 10, the twentieth instance
// brings the count down to 10, and nothing more goes until it reaches 20 again.
void BloodMessageInsMan::TrimToLimit(tl_int32 counted) {
  auto recompute = [&] {
    if (counted >= upperMax) currentMax = lowerMax;
    if (lowerMax >= counted) currentMax = upperMax;
  };
  recompute();
  for (BloodMessageIns** at = &head_; *at && counted > currentMax;) {
    BloodMessageIns* ins = *at;
    // Layout messages are not in the count, read ones stay for as long as read_ holds them, and
    // the target may have its window open. If only these are left, the count stays above the
    // limit.
    if (!ins->item || (ins->item->flags & Item::kRead) || ins == target_) {
      at = &ins->next;
      continue;
    }
    *at = ins->next;
    Destroy(ins);
    --counted;
  }
  recompute();
}

void BloodMessageInsMan::UpdateDelivered() {
  tl_float32 player[3];
  NetWorldLinks& links = GetNetWorldLinks();
  if (!head_ || !links.GetLocalPlayerPosition(player)) return;
  const Ranges& r = GetRanges();
  // The end lies at least 0.1 past the start, or 1 in the hint state, so the two limits used by
  // UpdateVisibility cannot coincide.
  tl_float32 start = r.plainStart, end = r.plainEnd > r.plainStart + 0.1f ? r.plainEnd : r.plainStart + 0.1f;
  if (links.HasHintState()) {
    start = r.hintStart;
    end = r.hintEnd > r.hintStart + 1.0f ? r.hintEnd : r.hintStart + 1.0f;
  }
  tl_int32 withItem = 0;
  BloodMessageIns* candidate = Nearest(player, start * start, end * end, &withItem);
  FollowCandidate(candidate);
  if (candidate && windowState_ == 0) {
    // Set even when OfferPrompt returns false, so the next update finds the same candidate and
    // offers again.
    target_ = candidate;
    if (links.OfferPrompt(kDeliveredPrompt, kDeliveredPromptText)) {
      // Online this sets kRead, which spares the instance in TrimToLimit and the item in Update. A
      // layout message has no item to remember.
      if (candidate->item) db_.RememberRead(candidate->item);
      OpenWindow(candidate, 0);
      windowState_ = 1;
    }
  }
  TrimToLimit(withItem);
}

void BloodMessageInsMan::UpdateOwn() {
  tl_float32 player[3];
  NetWorldLinks& links = GetNetWorldLinks();
  if (!head_ || !links.GetLocalPlayerPosition(player)) return;
  tl_int32 withItem = 0;
  // Own instances are not hints, so the zero ranges have no effect and they show at any distance
  // while enabled.
  BloodMessageIns* candidate = Nearest(player, 0.0f, 0.0f, &withItem);
  FollowCandidate(candidate);
  if (candidate && windowState_ == 0) {
    target_ = candidate;
    if (links.OfferPrompt(kOwnPrompt, kOwnPromptText)) {
      OpenWindow(candidate, 1);
      links.RequestQuestion(kEraseQuestion);
      windowState_ = 1;
    }
    // An answer is looked at only on an update that did not offer the prompt.
    return;
  }
  if (windowState_ != 1 || !target_) return;
  const tl_int32 answer = links.GetQuestionAnswer();
  // Answers 0 and 2 close the window and keep the message, 1 erases it, and another value leaves
  // the question open.
  if (answer == 0 || answer == 2) {
    links.CloseMessageWindow();
    windowState_ = 0;
  } else if (answer == 1) {
    links.CloseMessageWindow();
    // Copied because the target is freed along the way: by RemoveBySerial, or already inside
    // EraseMyMessage if the retired list refuses the request and it is dismantled at once.
    const tl_uint32 high = target_->serialHigh, low = target_->serialLow;
    db_.EraseMyMessage(high, low);
    RemoveBySerial(high, low);
    target_ = nullptr;
    windowState_ = 0;
  }
}

// ---- the database

ShownBloodMessage& ZarnNetBloodMessageDb::Shown() {
  static ShownBloodMessage shown;
  return shown;
}

ZarnNetBloodMessageDb::ZarnNetBloodMessageDb(ZarnNetManImp& manager) : manager_(manager) {}

ZarnNetBloodMessageDb::~ZarnNetBloodMessageDb() {
  // The managers go first: destroying an instance writes to its item's flags, so the items must
  // still be alive.
  DestroyInstanceManagers();
  Clear();
}

bool ZarnNetBloodMessageDb::IsOnline() const { return manager_.IsOnline(); }

ZarnNetBloodMessageDbItem* ZarnNetBloodMessageDb::GetItem(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<Item*>(n->value);
  }
  return nullptr;
}

const MyBloodMessageRequest* ZarnNetBloodMessageDb::GetOwn(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<Request*>(n->value);
  }
  return nullptr;
}

// Takes ownership of the item: it either enters items_ or is deleted here, so a caller may go on
// only with the returned pointer. Null stands for a value out of range, a duplicate, a rejected
// author or a failed insert.
ZarnNetBloodMessageDbItem* ZarnNetBloodMessageDb::AddItem(ZarnNetBloodMessageDbItem* item, bool rejectOwnAuthor) {
  if (!item) return nullptr;
  // The lifetime test is a negated range, so a value that is not a number fails too.
  if (!NetPositionInRange(item->record.position) || !NetAngleInRange(item->record.angle) ||
      !(item->lifetime >= 0.0f && item->lifetime <= kLifetime)) {
    TLDelete(item);
    return nullptr;
  }
  // This has to come before the author test. A peer may send the player's own message back with
  // newer ratings, and the held item takes the larger counts: 3 good and 1 bad merged with 2 and 4
  // give 3 and 4. With the tests swapped, those ratings would be lost.
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    Item* held = static_cast<Item*>(n->value);
    if (!SameMessage(held->record, item->record)) continue;
    if (held == item) return held;
    held->record.good = Larger(held->record.good, item->record.good);
    held->record.bad = Larger(held->record.bad, item->record.bad);
    TLDelete(item);
    return nullptr;
  }
  // An own message that is no longer held, such as an erased one, must not come back from a peer
  // or a saved item record.
  if (rejectOwnAuthor && std::memcmp(item->record.author, manager_.ownNetId, 16) == 0) {
    TLDelete(item);
    return nullptr;
  }
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  return item;
}

void ZarnNetBloodMessageDb::ReceiveRecord(const ZarnNetDbPacket& packet) {
  Item* item = NetNew<Item>();
  if (!item) return;
  item->record.Read(packet.data);
  Item* kept = AddItem(item, true);
  if (!kept) return;
  ++receivedCount;
  // Placed at once only with a map up and the block loaded; otherwise the item waits for
  // PlaceBlockMessages. Crowding can still refuse it, hence the look at kPlaced before counting.
  if (manager_.GetMapUid() != -1 && deliveredMan_ &&
      GetNetWorldLinks().IsBlockLoaded(static_cast<tl_int32>(kept->record.mapBlockId))) {
    deliveredMan_->PlaceItem(kept, ownMan_);
    if (kept->flags & Item::kPlaced) ++placedCount;
  }
}

ZarnNetDbPacket* ZarnNetBloodMessageDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  // Only whole records: a payload of another size is dropped.
  if (packet && packet->type == kMessagePacket && packet->size == BloodMessageRecord::kSize && packet->data)
    ReceiveRecord(*packet);
  // The record has been copied out by now, so no item points into the packet.
  return packet;
}

// kOwn is set before PlaceItem, which reads it to route the item to the own manager although the
// call goes through deliveredMan_. If AddItem returns null, the request lives on without an item
// and Update tries again.
void ZarnNetBloodMessageDb::RegisterMyRequest(MyBloodMessageRequest* request) {
  Item* item = NetNew<Item>();
  if (!item) return;
  item->record = request->record;
  item->nameId = request->nameId;
  request->item = AddItem(item, false);
  if (!request->item) return;
  request->item->flags |= Item::kOwn;
  if (deliveredMan_) deliveredMan_->PlaceItem(request->item, ownMan_);
}

// Queues the request for Update to dismantle. If the queue refuses it, it is deleted at once, so a
// caller must not touch the request afterwards.
void ZarnNetBloodMessageDb::Retire(MyBloodMessageRequest* request) {
  own_.Remove(request);
  if (!retired_.PushBack(request)) Dismantle(request);
}

// Removes the own instance, which clears kPlaced, and only marks the item, because read_ may still
// refer to it. The ageing step in Update deletes the item once nothing holds it.
void ZarnNetBloodMessageDb::Dismantle(MyBloodMessageRequest* request) {
  if (request->item) {
    if (ownMan_) ownMan_->RemoveBySerial(request->record.serialHigh, request->record.serialLow);
    request->item->flags |= Item::kMarked;
  }
  TLDelete(request);
}

bool ZarnNetBloodMessageDb::WriteBloodMessage(const tl_float32 position[3], tl_int32 nameId, tl_uint32 mapBlockId,
                                              tl_float32 angle, tl_int16 bodyId, tl_int16 insertId) {
  if (!IsOnline()) return false;
  WriteMessage(nameId, mapBlockId, position, angle, bodyId, insertId);
  return true;
}

void ZarnNetBloodMessageDb::WriteMessage(tl_int32 nameId, tl_uint32 mapBlockId, const tl_float32 position[3],
                                         tl_float32 angle, tl_int16 bodyId, tl_int16 insertId) {
  Request* request = NetNew<Request>();
  if (!request) return;
  std::memcpy(request->record.author, manager_.ownNetId, 16);
  tl_int32 high, low;
  // With the author id the serial forms the identity that rating and duplicate checks go by;
  // erasing goes by the serial alone.
  manager_.NextSerial(&high, &low);
  request->record.serialHigh = static_cast<tl_uint32>(high);
  request->record.serialLow = static_cast<tl_uint32>(low);
  request->record.mapBlockId = mapBlockId;
  std::memcpy(request->record.position, position, sizeof request->record.position);
  request->record.angle = angle;
  request->record.bodyId = bodyId;
  request->record.insertId = insertId;
  request->nameId = nameId;
  // The request joins own_ only after the loop has made room, so it cannot be retired itself. With
  // kMaxOwn requests held, the oldest goes and the count ends at kMaxOwn again.
  RegisterMyRequest(request);
  while (own_.Count() >= kMaxOwn) Retire(static_cast<Request*>(own_.First()->value));
  if (!own_.PushBack(request)) Dismantle(request);
}

// A zero pair erases every own message; another pair erases the first match and stops. The walk
// steps on before Retire, which takes the current node off the list.
void ZarnNetBloodMessageDb::EraseMyMessage(tl_uint32 high, tl_uint32 low) {
  for (ZarnNetPtrList::Node* n = own_.First(); n;) {
    Request* request = static_cast<Request*>(n->value);
    n = n->next;
    if ((high == 0 && low == 0) || (request->record.serialHigh == high && request->record.serialLow == low)) {
      Retire(request);
      if (high != 0 || low != 0) return;
    }
  }
}

void ZarnNetBloodMessageDb::RememberRead(ZarnNetBloodMessageDbItem* item) {
  if (!IsOnline() || !item) return;
  // A message read again moves to the newest place: one entry per message, so the entry
  // that leaves the list is the only one that refers to its item.
  if (item->flags & Item::kRead) read_.Remove(item);
  // A repeated read has already left the list above, so a failed insert has to clear the flag:
  // kRead must hold only while read_ has the item.
  if (!read_.PushBack(item)) {
    item->flags &= ~Item::kRead;
    return;
  }
  item->flags |= Item::kRead;
  while (read_.Count() > kMaxRead) static_cast<Item*>(read_.PopFront())->flags &= ~Item::kRead;
}

void ZarnNetBloodMessageDb::RateBloodMessage(const tl_uint8 author[16], tl_uint32 high, tl_uint32 low, bool good,
                                             bool bad) {
  if (!IsOnline()) return;
  // Only a message still in read_ can be rated, and only once, as kRated stops a second call. The
  // raised counts travel to peers with the record when SendItem picks it up.
  for (ZarnNetPtrList::Node* n = read_.First(); n; n = n->next) {
    Item* item = static_cast<Item*>(n->value);
    if (std::memcmp(item->record.author, author, 16) != 0 || item->record.serialHigh != high ||
        item->record.serialLow != low)
      continue;
    if (item->flags & Item::kRated) return;
    item->flags |= Item::kRated;
    if (good) ++item->record.good;
    if (bad) ++item->record.bad;
    return;
  }
}

void ZarnNetBloodMessageDb::CollectRatingEntries(std::vector<BloodMessageRatingEntry>& out) const {
  out.clear();
  if (!IsOnline()) return;
  for (ZarnNetPtrList::Node* n = read_.First(); n; n = n->next) {
    const Item* item = static_cast<const Item*>(n->value);
    BloodMessageRatingEntry e;
    std::memcpy(e.author, item->record.author, 16);
    e.serialHigh = item->record.serialHigh;
    e.serialLow = item->record.serialLow;
    e.mapBlockId = item->record.mapBlockId;
    e.bodyId = item->record.bodyId;
    e.insertId = item->record.insertId;
    e.good = item->record.good;
    // Packed as in ShownOf: bad 2 on a rated item gives 0x8002.
    e.badAndRated = static_cast<tl_uint16>((static_cast<tl_uint16>(item->record.bad) & 0x3FFFu) |
                                           ((item->flags & Item::kRated) ? 0x8000u : 0u));
    out.push_back(e);
  }
}

void ZarnNetBloodMessageDb::CollectShownMessage(std::vector<ShownBloodMessage>& out) const {
  out.clear();
  out.push_back(Shown());
}

void ZarnNetBloodMessageDb::CollectMyMessageEntries(std::vector<MyBloodMessageEntry>& out) const {
  out.clear();
  out.reserve(static_cast<size_t>(own_.Count()));
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    // Read from the request, whose ratings Update refreshes, so a message is listed even while its
    // item is missing.
    const Request* request = static_cast<const Request*>(n->value);
    MyBloodMessageEntry e;
    e.serialHigh = request->record.serialHigh;
    e.serialLow = request->record.serialLow;
    e.mapBlockId = request->record.mapBlockId;
    e.nameId = request->nameId;
    e.bodyId = request->record.bodyId;
    e.insertId = request->record.insertId;
    e.good = request->record.good;
    e.bad = request->record.bad;
    out.push_back(e);
  }
}

void ZarnNetBloodMessageDb::CreateInstanceManagers() {
  // An existing manager is kept with its instances, so a repeated call changes nothing.
  if (!ownMan_) ownMan_ = new (alignof(BloodMessageInsMan), GetNetHeap()) BloodMessageInsMan(*this, 0);
  if (!deliveredMan_) deliveredMan_ = new (alignof(BloodMessageInsMan), GetNetHeap()) BloodMessageInsMan(*this, 1);
}

void ZarnNetBloodMessageDb::DestroyInstanceManagers() {
  if (ownMan_) TLDelete(ownMan_);
  if (deliveredMan_) TLDelete(deliveredMan_);
  // With null pointers, placing and removing do nothing until managers are created again; the
  // items themselves stay in the database.
  ownMan_ = deliveredMan_ = nullptr;
}

void ZarnNetBloodMessageDb::PlaceBlockMessages(tl_uint32 mapBlockId) {
  if (!deliveredMan_) return;
  // Layout messages go in first, so that PlaceItem counts them when it measures the crowding
  // around the items.
  deliveredMan_->PlaceMapMessages(static_cast<tl_int32>(mapBlockId));
  const bool online = IsOnline();
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    Item* item = static_cast<Item*>(n->value);
    // Offline only the player's own messages are placed.
    if (item->record.mapBlockId != mapBlockId || (!online && !(item->flags & Item::kOwn))) continue;
    deliveredMan_->PlaceItem(item, ownMan_);
  }
}

// Only instances go. Their items lose kPlaced, so those of others can age from then on and may be
// placed again when the block returns.
void ZarnNetBloodMessageDb::RemoveBlockMessages(tl_uint32 mapBlockId) {
  if (ownMan_) ownMan_->RemoveByMapBlock(mapBlockId);
  if (deliveredMan_) deliveredMan_->RemoveByMapBlock(mapBlockId);
}

void ZarnNetBloodMessageDb::SetEnabledByEntityId(bool enabled, tl_int32 entityId) {
  if (ownMan_) ownMan_->SetEnabledByEntityId(enabled, entityId);
  if (deliveredMan_) deliveredMan_->SetEnabledByEntityId(enabled, entityId);
}

void ZarnNetBloodMessageDb::Forget(ZarnNetBloodMessageDbItem* item) {
  // A request holds a bare pointer to its item, so it is cleared before the delete; Update then
  // makes a new item. The read list and items_ let go for the same reason.
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    Request* request = static_cast<Request*>(n->value);
    if (request->item == item) request->item = nullptr;
  }
  if (item->flags & Item::kRead) read_.Remove(item);
  items_.Remove(item);
  TLDelete(item);
}

void ZarnNetBloodMessageDb::SendItem(const ZarnNetBloodMessageDbItem& item, ZarnNetDbIf* face) {
  tl_uint8 payload[BloodMessageRecord::kSize];
  item.record.Write(payload);
  if (ZarnNetDbPacket* packet = MakeDbPacket(kMessagePacket, payload, sizeof payload)) face->Send(packet);
}

void ZarnNetBloodMessageDb::Update(tl_float32 dt) {
  // 1. Own requests follow their items' ratings; a lost item is made again.
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    Request* request = static_cast<Request*>(n->value);
    if (request->item) {
      // Ratings arrive on the item through AddItem, while saving and CollectMyMessageEntries use
      // the request's copy.
      request->record.good = request->item->record.good;
      request->record.bad = request->item->record.bad;
      continue;
    }
    Item* item = NetNew<Item>();
    if (!item) continue;
    item->record = request->record;
    item->nameId = request->nameId;
    request->item = AddItem(item, false);
    if (request->item) request->item->flags |= Item::kOwn;
  }
  // 2. Retired requests are dismantled.
  while (void* value = retired_.PopFront()) Dismantle(static_cast<Request*>(value));
  // 3. Ageing: exempt, placed and recently read items stay; own items never age.
  for (ZarnNetPtrList::Node* n = items_.First(); n;) {
    Item* item = static_cast<Item*>(n->value);
    n = n->next;
    // This also holds back marked items, so a mark alone never frees something that an instance or
    // read_ still points to.
    if (item->flags & (Item::kExempt | Item::kPlaced | Item::kRead)) continue;
    if (!(item->flags & Item::kOwn)) item->lifetime -= dt;
    if ((item->flags & Item::kMarked) || !(item->lifetime > 0.0f)) Forget(item);
  }
  // 4. Past the capacity the oldest others' items are marked until 96 stay unmarked.
  if (items_.Count() > kMaxItems) {
    tl_int32 unmarked = 0;
    for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next)
      if (!(static_cast<Item*>(n->value)->flags & Item::kMarked)) ++unmarked;
    for (ZarnNetPtrList::Node* n = items_.First(); n && unmarked > kTrimmedItems; n = n->next) {
      Item* item = static_cast<Item*>(n->value);
      if (item->flags & (Item::kOwn | Item::kMarked)) continue;
      item->flags |= Item::kMarked;
      --unmarked;
    }
  }
  // 5. What the peers sent.
  ProcessAllReceived();
  // 6. One message to every peer with credit.
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f && !items_.Empty(); f = f->next) {
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    if (!face || face->credits <= 0) continue;
    // The loop condition rules out an empty list, so the remainder is defined. Own items can be
    // picked too, which is how they reach the peers.
    const tl_uint32 pick = manager_.random.Next() % static_cast<tl_uint32>(items_.Count());
    const Item* chosen = GetItem(static_cast<tl_int32>(pick));
    if (chosen && face->SpendCredit()) SendItem(*chosen, face);
  }
  // 7. The placed messages.
  if (ownMan_ && deliveredMan_) {
    ownMan_->UpdateOwn();
    deliveredMan_->UpdateDelivered();
  }
}

// The order matters. Dismantle writes to a request's item, and removing an instance does the same,
// so both have to finish before the last loop deletes the items.
void ZarnNetBloodMessageDb::Clear() {
  while (void* value = read_.PopFront()) static_cast<Item*>(value)->flags &= ~Item::kRead;
  while (void* value = own_.PopFront()) Dismantle(static_cast<Request*>(value));
  while (void* value = retired_.PopFront()) Dismantle(static_cast<Request*>(value));
  // Placed instances of the items go with them (the layouts' messages stay).
  for (BloodMessageInsMan* man : {ownMan_, deliveredMan_}) {
    if (man) man->RemoveItemInstances();
  }
  while (void* value = items_.PopFront()) TLDelete(static_cast<Item*>(value));
}

// Own messages are saved from their requests, because the 52-byte record form has no nameId; the
// rest use that form. The second loop skips own items, which are rebuilt from the requests on
// loading, and marked ones, which are due to go. The end record stops LoadRecords.
bool ZarnNetBloodMessageDb::SaveRecords(ZarnNetDataChunk& chunk) {
  for (ZarnNetPtrList::Node* n = own_.First(); n; n = n->next) {
    const Request* request = static_cast<const Request*>(n->value);
    const BloodMessageRecord& r = request->record;
    if (!chunk.OpenRecord(static_cast<tl_uint16>(kOwnRecord), 0)) continue;
    chunk.WriteBytes(r.author, 16);
    chunk.WriteU32(r.serialHigh);
    chunk.WriteU32(r.serialLow);
    chunk.WriteU32(r.mapBlockId);
    // Sits between block and position, unlike in BloodMessageRecord::Write; LoadRecords reads the
    // fields back in this order.
    chunk.WriteU32(static_cast<tl_uint32>(request->nameId));
    for (tl_float32 v : r.position) chunk.WriteF32(v);
    chunk.WriteF32(r.angle);
    chunk.WriteU16(static_cast<tl_uint16>(r.bodyId));
    chunk.WriteU16(static_cast<tl_uint16>(r.insertId));
    chunk.WriteU16(static_cast<tl_uint16>(r.good));
    chunk.WriteU16(static_cast<tl_uint16>(r.bad));
    chunk.CloseRecord();
  }
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    const Item* item = static_cast<const Item*>(n->value);
    if (item->flags & (Item::kOwn | Item::kMarked)) continue;
    tl_uint8 bytes[BloodMessageRecord::kSize];
    item->record.Write(bytes);
    if (!chunk.OpenRecord(static_cast<tl_uint16>(kItemRecord), 0)) continue;
    chunk.WriteBytes(bytes, sizeof bytes);
    chunk.CloseRecord();
  }
  chunk.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  chunk.CloseRecord();
  return true;
}

bool ZarnNetBloodMessageDb::LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) {
  (void)version, (void)saveVersion;
  tl_int32 taken = 0;
  while (const ZarnNetRecordHeader* header = chunk.NextRecord()) {
    const tl_int16 kind = static_cast<tl_int16>(header->tag);
    if (kind == -1) break;
    ZarnNetDataChunk payload;
    chunk.OpenPayload(payload);
    if (kind == kItemRecord) {
      tl_uint8 bytes[BloodMessageRecord::kSize];
      // taken counts records read, not items kept, so a duplicate uses up the allowance too. Past
      // the limit the loop runs on, as own records may still follow.
      if (taken >= kMaxItems || !payload.ReadBytes(bytes, sizeof bytes)) continue;
      ++taken;
      if (Item* item = NetNew<Item>()) {
        // The lifetime is not in the record, so a loaded item starts again with the initial one.
        item->record.Read(bytes);
        AddItem(item, true);
      }
    } else if (kind == kOwnRecord) {
      // Read into a local first, so a short payload leaves no request behind. Once a read fails
      // the later ones are skipped, and the 16-bit values are used only if all succeeded.
      Request loaded;
      BloodMessageRecord& r = loaded.record;
      tl_uint32 name;
      tl_uint16 body, insert, good, bad;
      bool ok = payload.ReadBytes(r.author, 16) && payload.ReadU32(&r.serialHigh) && payload.ReadU32(&r.serialLow) &&
                payload.ReadU32(&r.mapBlockId) && payload.ReadU32(&name);
      for (tl_float32& v : r.position) ok = ok && payload.ReadF32(&v);
      ok = ok && payload.ReadF32(&r.angle) && payload.ReadU16(&body) && payload.ReadU16(&insert) &&
           payload.ReadU16(&good) && payload.ReadU16(&bad);
      if (!ok) continue;
      loaded.nameId = static_cast<tl_int32>(name);
      r.bodyId = static_cast<tl_int16>(body);
      r.insertId = static_cast<tl_int16>(insert);
      r.good = static_cast<tl_int16>(good);
      r.bad = static_cast<tl_int16>(bad);
      Request* request = NetNew<Request>();
      if (!request) continue;
      *request = loaded;
      // The same steps as in WriteMessage, but with the saved author, serial and ratings instead
      // of new ones.
      RegisterMyRequest(request);
      // At most six, as the writer keeps them: a seventh retires the oldest.
      while (own_.Count() >= kMaxOwn) Retire(static_cast<Request*>(own_.First()->value));
      if (!own_.PushBack(request)) Dismantle(request);
    }
  }
  return true;
}

}  // namespace NS_ZARN
