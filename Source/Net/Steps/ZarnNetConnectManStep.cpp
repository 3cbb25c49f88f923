/*
 * Keeps a fixed pool of connection slots, each a ZarnNetConnectStep running as its own task, and
 * divides them between listening for peers and reaching requested ones. CreatePool fills the pool
 * and registers this step with the node and sign databases, Run moves slots between the free and
 * active lists, and Shutdown waits for every slot to finish. Each pooled item stays in all_, which
 * holds the reference; active_ and free_ only borrow it. While more slots are active than the base
 * count, Evaluate periodically marks at most one for reset and publishes what connections are
 * still wanted.
 */
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ZarnNetConnectManStep);

namespace {

bool SameId(const tl_uint8* a, const tl_uint8* b) { return std::memcmp(a, b, 16) == 0; }

bool IsCoopVow(const ZarnNetDbIfMan* link) { return link && link->coopVow; }

}  // namespace

bool ZarnNetConnectManStep::ItemList::Append(TaskItem* item) {
  if (count >= kCapacity) return false;
  items[count++] = item;
  return true;
}

void ZarnNetConnectManStep::ItemList::RemoveAt(tl_int32 index) {
  if (index < 0 || index >= count) return;
  // Closing the gap keeps the order, which lets free_ work as a queue: slots are taken from the
  // front and returned at the back.
  for (tl_int32 i = index; i + 1 < count; ++i) items[i] = items[i + 1];
  items[--count] = nullptr;
}

bool ZarnNetConnectManStep::ItemList::Remove(TaskItem* item) {
  const tl_int32 i = Find(item);
  if (i < 0) return false;
  RemoveAt(i);
  return true;
}

tl_int32 ZarnNetConnectManStep::ItemList::Find(const TaskItem* item) const {
  for (tl_int32 i = 0; i < count; ++i) {
    if (items[i] == item) return i;
  }
  return -1;
}

// The values given to state_ are indices into this table: 0 creates, 1 runs, 2 shuts down.
const ZarnNetConnectManStep::StateFunction ZarnNetConnectManStep::kStates[kTableSize] = {
    &ZarnNetConnectManStep::CreatePool, &ZarnNetConnectManStep::Run, &ZarnNetConnectManStep::Shutdown};

// One set of settings shared by every instance, built on the first call.
ZarnNetConnectManStep::Settings& ZarnNetConnectManStep::GetSettings() {
  static Settings settings;
  return settings;
}

ZarnNetConnectManStep::ZarnNetConnectManStep(ZarnNetManImp& manager) : Step(kStates, kTableSize), manager_(manager) {
  BuildDebugPage();
}

ZarnNetConnectManStep::~ZarnNetConnectManStep() {
  // A step still queued when the manager went (made in its last frame) leaves it alone.
  if (ZarnNetManImp::GetInstance() == &manager_) {
    if (ZarnNetNodeDb* nodes = dynamic_cast<ZarnNetNodeDb*>(manager_.GetDb(1))) {
      // Only its own registration is withdrawn; a connector that has since taken its place stays.
      if (nodes->GetConnector() == this) nodes->SetConnector(nullptr);
    }
    if (ZarnNetSosDb* signs = dynamic_cast<ZarnNetSosDb*>(manager_.GetDb(2))) {
      if (signs->GetConnector() == this) signs->SetConnector(nullptr);
    }
  }
  // Slots still held (a step deleted before its shut-down state ran) are let go here.
  for (tl_int32 i = 0; i < all_.count; ++i) {
    // Abandon comes before the release because the slot is reached through the item, and because
    // it clears the slot's pointer to this owner in case the task outlives it.
    if (ZarnNetConnectStep* slot = SlotOf(all_.items[i])) slot->Abandon();
    TaskItem::Release(all_.items[i]);
  }
  all_.count = active_.count = free_.count = 0;
  RemoveDebugPage();
}

// The unchecked cast holds because the lists contain only items that CreatePool made around a
// ZarnNetConnectStep.
ZarnNetConnectStep* ZarnNetConnectManStep::SlotOf(const TaskItem* item) {
  return item ? static_cast<ZarnNetConnectStep*>(item->GetTask()) : nullptr;
}

ZarnNetConnectStep* ZarnNetConnectManStep::GetActiveSlot(tl_int32 index) const {
  return index >= 0 && index < active_.count ? SlotOf(active_.items[index]) : nullptr;
}

ZarnNetConnectStep* ZarnNetConnectManStep::GetSlot(tl_int32 index) const {
  return index >= 0 && index < all_.count ? SlotOf(all_.items[index]) : nullptr;
}

// Zero choices answer 0, which avoids a modulo by zero.
tl_uint32 ZarnNetConnectManStep::Random(tl_uint32 n) { return n ? manager_.GetRandom().Next() % n : 0; }

// The balance may go into debt, but no deeper than the maximum: with maxTickets 4, spending at -4
// leaves -4.
void ZarnNetConnectManStep::ConsumeTicket() {
  const tl_int32 floor = -GetSettings().maxTickets;
  tickets = tickets - 1 < floor ? floor : tickets - 1;
}

void ZarnNetConnectManStep::CreatePool(float, TaskItem*) {
  TaskManImp* tasks = TaskManImp::GetInstance();
  // The count is held to the list capacity, so the appends below can't fail.
  const tl_int32 slots = maxSlots < 0 ? 0 : (maxSlots > ItemList::kCapacity ? ItemList::kCapacity : maxSlots);
  for (tl_int32 i = 0; tasks && i < slots; ++i) {
    ZarnNetConnectStep* slot = new (alignof(ZarnNetConnectStep), GetNetHeap()) ZarnNetConnectStep(this);
    // A failed allocation leaves a smaller pool instead of stopping the start-up.
    if (!slot) break;
    TaskItem* item = tasks->AddTask(kLine, slot, kSlotKey);
    if (!item) {
      // Without a task item no list refers to the slot, so it has to be let go here.
      Task::Release(slot);
      break;
    }
    // This reference belongs to all_ and is given back in Shutdown or in the destructor.
    item->AddReference();
    all_.Append(item);
    free_.Append(item);
  }
  // Registered after the pool is filled, so the databases' first requests can find a free slot.
  if (ZarnNetNodeDb* nodes = dynamic_cast<ZarnNetNodeDb*>(manager_.GetDb(1))) nodes->SetConnector(this);
  if (ZarnNetSosDb* signs = dynamic_cast<ZarnNetSosDb*>(manager_.GetDb(2))) signs->SetConnector(this);
  accepting_ = true;
  state_ = 1;
}

void ZarnNetConnectManStep::Run(float dt, TaskItem*) {
  const Settings& settings = GetSettings();
  // Spare slots may not push the total past maxSlots: with 20 slots, a base of 16 and a spareCount
  // of 6, spare becomes 4.
  const tl_int32 spare = spareCount < maxSlots - baseCount ? spareCount : maxSlots - baseCount;
  ratioTimer = ratioTimer - dt > 0.0f ? ratioTimer - dt : 0.0f;
  // The ratio climbs from 0 to 1 as ratioTimer runs down and slides the refill interval from
  // refillStart to refillEnd. With intervals of 10 and 30, a half-spent timer gives 20.
  intervalRatio = 1.0f - ratioTimer / kRatioSeconds;
  if (intervalRatio < 0.0f) intervalRatio = 0.0f;
  if (intervalRatio > 1.0f) intervalRatio = 1.0f;
  refillTimer -= dt;
  if (refillTimer <= 0.0f) {
    refillTimer = settings.refillStart + (settings.refillEnd - settings.refillStart) * intervalRatio;
    if (tickets < settings.maxTickets) ++tickets;
  }
  for (tl_int32 i = 0; i < active_.count; ++i) {
    if (ZarnNetConnectStep* slot = SlotOf(active_.items[i])) slot->UpdateKeepAlive(dt);
  }
  // The index moves on only when a slot stays, since RemoveAt shifts the next one into its place.
  for (tl_int32 i = 0; i < active_.count;) {
    ZarnNetConnectStep* slot = SlotOf(active_.items[i]);
    // Both tests are needed: a slot that has just accepted a request has a kind before its own
    // task has run and left the idle state.
    if (slot && slot->IsIdle() && slot->GetKind() == ZarnNetConnectStep::kNone) {
      free_.Append(active_.items[i]);
      active_.RemoveAt(i);
    } else {
      ++i;
    }
  }
  const tl_int32 target = maxSlots < baseCount + spare ? maxSlots : baseCount + spare;
  // Fills the active list with passive slots up to the target. Requested slots count towards it
  // too, so they reduce the number listening.
  while (active_.count < target && free_.count > 0) {
    TaskItem* item = free_.items[0];
    free_.RemoveAt(0);
    ZarnNetConnectStep* slot = SlotOf(item);
    if (slot && slot->GetKind() == ZarnNetConnectStep::kNone) slot->RequestPassive();
    active_.Append(item);
  }
  evaluationTimer = evaluationTimer - dt > 0.0f ? evaluationTimer - dt : 0.0f;
  // The timer rests at zero while the count is within the base, so the first slot above it is
  // evaluated at once.
  if (active_.count > baseCount && evaluationTimer <= 0.0f) {
    evaluationTimer = kEvaluationSeconds;
    Evaluate();
  }
  // Requests are cut off before the state changes, so no slot is handed out while the pool is
  // being taken down.
  if (endRequest) {
    accepting_ = false;
    if (ZarnNetNodeDb* nodes = dynamic_cast<ZarnNetNodeDb*>(manager_.GetDb(1))) nodes->SetConnector(nullptr);
    if (ZarnNetSosDb* signs = dynamic_cast<ZarnNetSosDb*>(manager_.GetDb(2))) signs->SetConnector(nullptr);
    state_ = 2;
  }
}

// Sorts the active slots into lists, picks at most one victim from them, then works out the wanted
// maps and the skip count from the same totals. A slot enters at most one list, so kCapacity
// entries are enough for each.
void ZarnNetConnectManStep::Evaluate() {
  const tl_int32 spare = spareCount < maxSlots - baseCount ? spareCount : maxSlots - baseCount;
  // inUse is what is weighed against baseCount, while active leaves out slots that are only
  // listening or connecting. left is the number of passive waiters that may still go uncounted.
  tl_int32 inUse = 0, active = 0, ambassadors = 0, sameArea = 0, nearCount = 0, left = spare;
  const ZarnNetPlayerState& me = manager_.current;
  const tl_int32 nearMaps = me.nearMapUidCount < 0 ? 0 : (me.nearMapUidCount > 16 ? 16 : me.nearMapUidCount);
  ZarnNetConnectStep* holders[16] = {};
  ZarnNetConnectStep* notConnected[ItemList::kCapacity];
  ZarnNetConnectStep* waiting[ItemList::kCapacity];
  ZarnNetConnectStep* nearList[ItemList::kCapacity];
  ZarnNetConnectStep* sameList[ItemList::kCapacity];
  ZarnNetConnectStep* otherList[ItemList::kCapacity];
  tl_int32 nNot = 0, nWait = 0, nNear = 0, nSame = 0, nOther = 0;

  // The last rule: counted, and filed by how near the peer is.
  auto countAndFile = [&](ZarnNetConnectStep* slot) {
    ZarnNetDbIfMan* link = slot->GetLink();
    ++inUse;
    ++active;
    if (IsCoopVow(link)) ++ambassadors;
    if (link->withinReach) {
      nearList[nNear++] = slot;
    } else if (link->sameMap) {
      sameList[nSame++] = slot;
    } else {
      otherList[nOther++] = slot;
    }
  };

  for (tl_int32 i = 0; i < active_.count; ++i) {
    ZarnNetConnectStep* slot = SlotOf(active_.items[i]);
    if (!slot) continue;
    const tl_int32 state = slot->GetConnectionState();
    const tl_int32 kind = slot->GetKind();
    ZarnNetDbIfMan* link = slot->GetLink();
    // Kept-alive slots are counted but filed in no list, so they can't be chosen as victim
    // whatever their connection state.
    if (slot->IsKeepAlive()) {
      ++inUse;
      ++active;
    } else if (state == ZarnNetPeerConnection::kIdle || state == ZarnNetPeerConnection::kDisconnecting ||
               kind == ZarnNetConnectStep::kNone) {
      notConnected[nNot++] = slot;
    } else if (kind == ZarnNetConnectStep::kPassive &&
               (state == ZarnNetPeerConnection::kConnecting || state == ZarnNetPeerConnection::kListening)) {
      waiting[nWait++] = slot;
      // With spare at 2, the first two waiting slots are free of charge and a third adds one to
      // inUse.
      if (left > 0) {
        --left;
      } else {
        ++inUse;
      }
    } else if (state == ZarnNetPeerConnection::kConnected && link) {
      if (link->sameMap) ++sameArea;
      if (link->withinReach) ++nearCount;
      if (link->nearMap) {
        tl_int32 entry = -1;
        for (tl_int32 m = 0; m < nearMaps; ++m) {
          if (me.nearMapUids[m] == link->remoteNode.mapId) {
            entry = m;
            break;
          }
        }
        if (entry >= 0) {
          ZarnNetConnectStep* holder = holders[entry];
          if (!holder) {
            // The first slot found for a near map holds that map and skips the lists, which
            // protects it from being dropped.
            holders[entry] = slot;
            ++inUse;
            ++active;
            if (IsCoopVow(link)) ++ambassadors;
            continue;
          }
          // The lower recent round trip wins the map. The new holder inherits the old one's place
          // in inUse and active, and countAndFile adds one for the loser, so two slots still count
          // as two.
          if (link->ownNode.rttRecent < holder->GetLink()->ownNode.rttRecent) {
            holders[entry] = slot;
            if (IsCoopVow(link)) ++ambassadors;
            // The displaced holder is counted again below, as an ambassador only once.
            if (IsCoopVow(holder->GetLink())) --ambassadors;
            countAndFile(holder);
            continue;
          }
        }
      }
      countAndFile(slot);
    }
  }

  // Victims are sought from least to most useful: unconnected, surplus waiting, far, same map when
  // over half the base, then near. One reset per evaluation trims the pool gradually.
  if (inUse > baseCount) {
    ZarnNetConnectStep* victim = nullptr;
    if (nNot > 0) {
      victim = notConnected[Random(static_cast<tl_uint32>(nNot))];
    } else if (nWait > spare) {
      for (tl_int32 i = 0; i < nWait; ++i) {
        // The waiting slot with the highest connection number goes first.
        if (!victim || static_cast<tl_uint32>(waiting[i]->GetConnectionNumber()) >=
                           static_cast<tl_uint32>(victim->GetConnectionNumber())) {
          victim = waiting[i];
        }
      }
    } else if (nOther > 0) {
      victim = otherList[Random(static_cast<tl_uint32>(nOther))];
    } else if (nSame > baseCount / 2) {
      victim = sameList[Random(static_cast<tl_uint32>(nSame))];
    } else if (nNear > 0) {
      victim = nearList[Random(static_cast<tl_uint32>(nNear))];
    }
    // This is only a request; the slot's own states act on it when its task runs.
    if (victim) victim->resetRequest = true;
  }

  tl_int32 wanted = 0;
  tl_int32 maps[16];
  // Asks for the player's own map while fewer than half the base are filed under it, then for each
  // near map without a holder, up to 16 entries in total.
  if (nSame < baseCount / 2) maps[wanted++] = me.mapUid;
  for (tl_int32 m = 0; m < nearMaps && wanted < 16; ++m) {
    if (!holders[m]) maps[wanted++] = me.nearMapUids[m];
  }

  // The fewer connections there are, the less is skipped. With a base of 16, q is 4 and h is 8: 9
  // active, 5 on the same map and 3 near give 4 + 4 + 2 = 10, so the skip count is 20.
  const tl_int32 q = baseCount / 4, h = baseCount / 2;
  tl_int32 c;
  if (active < q) {
    c = 0;
  } else if (active < h) {
    c = 2;
  } else {
    c = (active < 3 * baseCount / 4 ? 4 : 6) + (sameArea < q ? 2 : (sameArea < h ? 4 : 8)) +
        (nearCount < q ? 2 : (nearCount < h ? 6 : 12));
  }
  resultInUse = inUse;
  resultActive = active;
  resultAmbassadors = ambassadors;
  resultWantedMaps = wanted;
  resultSkipCount = 2 * c;
  manager_.activeConnectionCount = active;
  manager_.ambassadorConnectionCount = ambassadors;
  manager_.connectMapUidCount = wanted;
  for (tl_int32 i = 0; i < 16; ++i) manager_.connectMapUids[i] = i < wanted ? maps[i] : 0;
  manager_.nodeConnectSkipCount = resultSkipCount;
}

// Runs repeatedly: every unfinished slot is told to end, finished ones are released, and the step
// itself ends only when all_ is empty.
void ZarnNetConnectManStep::Shutdown(float, TaskItem*) {
  active_.count = 0;
  free_.count = 0;
  for (tl_int32 i = 0; i < all_.count;) {
    TaskItem* item = all_.items[i];
    if (!item || item->IsFinished()) {
      TaskItem::Release(item);
      all_.RemoveAt(i);
      continue;
    }
    if (ZarnNetConnectStep* slot = SlotOf(item)) slot->endRequest = true;
    ++i;
  }
  if (all_.count == 0) state_ = -1;
}

// True means a free slot was newly committed to the peer. The request is refused before the pool
// is ready, during shutdown and for the player's own id.
bool ZarnNetConnectManStep::Request(ZarnNetConnectStep::Kind kind, const tl_uint8 id[16]) {
  if (!accepting_ || !id || SameId(id, manager_.ownNetId)) return false;
  for (tl_int32 i = 0; i < active_.count; ++i) {
    ZarnNetConnectStep* slot = SlotOf(active_.items[i]);
    // A peer that already has an active slot gets no second one. A sign request still arms that
    // slot's keep-alive, although the answer is false.
    if (slot && SameId(slot->GetPeerId(), id)) {
      if (kind == ZarnNetConnectStep::kSos) slot->ArmKeepAlive();
      return false;
    }
  }
  if (free_.count == 0) return false;
  TaskItem* item = free_.items[0];
  free_.RemoveAt(0);
  ZarnNetConnectStep* slot = SlotOf(item);
  bool taken = false;
  if (slot) {
    if (kind == ZarnNetConnectStep::kSos) taken = slot->RequestSos(id);
    if (kind == ZarnNetConnectStep::kNode) taken = slot->RequestNode(id);
    if (kind == ZarnNetConnectStep::kLobby) taken = slot->RequestLobby(id);
  }
  if (!taken) {
    // A slot that refuses goes back in the queue; otherwise it would be in neither list and lost
    // to the pool.
    free_.Append(item);
    return false;
  }
  // Nothing here checks the target, so requests may take active_ above it; Evaluate trims the
  // excess later.
  active_.Append(item);
  ConsumeTicket();
  if (kind == ZarnNetConnectStep::kSos) slot->ArmKeepAlive();
  return true;
}

bool ZarnNetConnectManStep::RequestSosConnection(const tl_uint8 id[16]) { return Request(ZarnNetConnectStep::kSos, id); }
bool ZarnNetConnectManStep::RequestNodeConnectionById(const tl_uint8 id[16]) {
  return Request(ZarnNetConnectStep::kNode, id);
}
bool ZarnNetConnectManStep::RequestLobbyConnection(const tl_uint8 id[16]) {
  return Request(ZarnNetConnectStep::kLobby, id);
}
bool ZarnNetConnectManStep::RequestNodeConnection(const ZarnNetNodeRecord& node) {
  return Request(ZarnNetConnectStep::kNode, node.playerId);
}

}  // namespace NS_ZARN
