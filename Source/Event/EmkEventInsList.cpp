/*
 * Owns the running event instances and steps them once per frame. New instances wait in a pending
 * list; Update takes in network messages, merges the pending ones into the running list, steps
 * that list in descending key order and then deletes whatever has ended. Because creation touches
 * only the pending list, an instance may start others while the running list is being walked.
 * Started files and restart records are remembered per map so that Reload can set the events up
 * again, and stopping a file drops both for its map.
 */
#include "Source/Event/EmkEventInsList.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventIns.h"

namespace NS_ZARN {

namespace {

// The single list, owned here: Create replaces it and Destroy clears it.
EmkEventInsList* g_list = nullptr;

// Descending (event id, slot), both signed.
bool InsKeyLess(const ZarnEventIns* a, const ZarnEventIns* b) {
  if (a->GetEventId() != b->GetEventId()) return a->GetEventId() < b->GetEventId();
  return a->GetSlot() < b->GetSlot();
}

// Before the first entry whose key is below the instance's: after every equal key.
void InsInsertOrdered(std::vector<ZarnEventIns*>& list, ZarnEventIns* instance) {
  // Looks for the first smaller key, so with ids 50, 50, 0 a further 50 of the same slot goes just
  // before the 0.
  const auto at = std::find_if(list.begin(), list.end(), [&](ZarnEventIns* e) { return InsKeyLess(e, instance); });
  list.insert(at, instance);
}

void SyncPut16(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}
void SyncPut32(tl_uint8* p, tl_uint32 v) {
  SyncPut16(p, v);
  SyncPut16(p + 2, v >> 16);
}
tl_uint32 SyncGet32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}
tl_uint16 SyncGet16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | p[1] << 8); }

}  // namespace

// Lays out one sync message, low byte first: a zero half-word, type at 2, payload length at 4,
// event id at 8, slot at 12, serial at 14, then the body after the header. Returns the number of
// bytes to send, which is less than the whole buffer when the payload does not fill it.
tl_uint32 BuildEventSyncPacket(tl_uint8 (&out)[EmkEventInsList::kSyncPacketBytes], tl_uint16 type, tl_int32 eventId,
                               tl_int16 slot, tl_uint16 serial, tl_int32 entity, tl_int32 index, tl_uint16 mask) {
  // Clears the leading half-word, which ReceiveMessages requires to be 0, and the body's tail:
  // type 2 fills 10 of its 12 payload bytes, the other form 6 of 8.
  std::memset(out, 0, sizeof out);
  const tl_uint32 payload = type == 2 ? 12 : 8;
  SyncPut16(out + 2, type);
  SyncPut32(out + 4, payload);
  SyncPut32(out + 8, static_cast<tl_uint32>(eventId));
  SyncPut16(out + 12, static_cast<tl_uint16>(slot));
  SyncPut16(out + 14, serial);
  tl_uint8* p = out + EmkEventInsList::kSyncHeaderBytes;
  if (type == 2) {
    // The local player id means a different player on each machine, so it is replaced by the
    // network player id of this machine's slot before it is sent.
    if (entity == EntityIdProxy::kLocalPlayer) {
      entity = EmkEventInsList::kFirstNetPlayer + EventSessionLinks::Get().GetLocalSlot();
    }
    SyncPut32(p, static_cast<tl_uint32>(entity));
    SyncPut32(p + 4, static_cast<tl_uint32>(index));
    SyncPut16(p + 8, mask);
  } else {
    SyncPut32(p, static_cast<tl_uint32>(index));
    SyncPut16(p + 4, mask);
  }
  return EmkEventInsList::kSyncHeaderBytes + payload;
}

EmkEventInsList* EmkEventInsList::Create() {
  // Any earlier list is deleted with all its instances, so pointers to either must not be kept
  // across this call.
  Destroy();
  g_list = new EmkEventInsList();
  const GameMan* game = GameMan::GetInstance();
  g_list->SetDebugParent(game ? game->GetDebugParent(0) : nullptr);
  return g_list;
}

void EmkEventInsList::Destroy() {
  EmkEventInsList* list = g_list;
  // Cleared before the delete, so GetInstance answers null while the instances are being
  // destroyed.
  g_list = nullptr;
  delete list;
}

EmkEventInsList* EmkEventInsList::GetInstance() { return g_list; }

EmkEventInsList::~EmkEventInsList() {
  std::vector<ZarnEventIns*> all;
  // Both lists are emptied before the first delete, so code reached from an instance's destructor
  // finds no half-deleted entries in them. The debug node goes last, since instances were attached
  // to it.
  all.swap(running_);
  all.insert(all.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (ZarnEventIns* i : all) delete i;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

void EmkEventInsList::SetDebugParent(DbgMenuItemNode* parent) {
  // The first parent that is not null wins; later calls change nothing.
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"ZarnEventSys"));
}

void EmkEventInsList::DeleteInstance(ZarnEventIns* instance) {
  ++debug.deleted;
  delete instance;
}

void EmkEventInsList::InsertPending(ZarnEventIns* instance) { InsInsertOrdered(pending_, instance); }

// Makes an instance and queues it, or returns the cursor of the one that already has this id and
// slot; in that case the new parameters and runNow are ignored. Null means the instance limit was
// reached.
ZarnEmkEventIns* EmkEventInsList::CreateInstance(EmevdData* data, const EmevdEvent& event, bool runNow,
                                                 tl_int32 slot, const tl_uint8* params, tl_uint32 paramSize,
                                                 tl_int32 mapId) {
  const tl_int32 id = static_cast<tl_int32>(event.id);
  const tl_int16 slot16 = static_cast<tl_int16>(slot);
  // A negative slot skips the lookup, so one event id can have an instance for each map, as
  // StartFileEvents needs.
  if (slot >= 0 && id >= 0) {
    if (ZarnEventIns* found = FindInstance(id, slot16)) return found->GetCursor();
  }
  if (running_.size() + pending_.size() >= kMaxInstances) {
    // Every refusal is counted, but only the first is traced, so a full list does not flood the
    // log.
    if (debug.creationsRefused++ == 0) TLTrace("EmkEventInsList: %d instances already; event %d is not started", static_cast<tl_int32>(kMaxInstances), id);
    return nullptr;
  }
  ZarnEmkEventIns* instance = new ZarnEmkEventIns(this, data, event, slot16, mapId, TakeSerial(), params, paramSize);
  ++debug.created;
  instance->AttachDebugNode(debugNode_);
  InsertPending(instance);
  // The first step, of one thirtieth, is taken while the instance is still pending. Should it end
  // there, the sweep of the pending list in Update removes it.
  if (runNow) instance->Update(0.033333335f);
  return instance;
}

ZarnEmkEventIns* EmkEventInsList::CreateInstanceById(EmevdData* data, tl_uint32 eventId, bool runNow, tl_int32 slot,
                                                     const tl_uint8* params, tl_uint32 paramSize, tl_int32 mapId) {
  EmevdEvent event;
  if (!data || !data->FindEvent(eventId, &event)) return nullptr;
  return CreateInstance(data, event, runNow, slot, params, paramSize, mapId);
}

ZarnEventIns* EmkEventInsList::FindInstance(tl_int32 eventId, tl_int32 slot) const {
  for (const std::vector<ZarnEventIns*>* list : {&running_, &pending_}) {
    for (ZarnEventIns* i : *list) {
      // Ended instances still waiting for the sweep are found too, unlike in FindForMap. Until
      // they are deleted, CreateInstance returns them for the same key.
      if (i->GetEventId() == eventId && i->GetSlot() == slot) return i;
    }
  }
  return nullptr;
}

ZarnEventIns* EmkEventInsList::FindForMap(tl_int32 eventId, tl_int32 mapId) const {
  for (const std::vector<ZarnEventIns*>* list : {&running_, &pending_}) {
    for (ZarnEventIns* i : *list) {
      if (i->GetEventId() == eventId && i->GetMapId() == mapId && !i->IsEnded()) return i;
    }
  }
  return nullptr;
}

bool EmkEventInsList::EndOrRestart(tl_int32 slot, tl_int32 eventId, bool restart) {
  if (slot < 0 || eventId < 0) return false;
  ZarnEventIns* instance = FindInstance(eventId, slot);
  if (!instance) return false;
  instance->End(restart);
  // The cursor is advanced here and does not wait for the next Update. An instance without a
  // cursor is only marked.
  if (ZarnEmkEventIns* cursor = instance->GetCursor()) cursor->AdvanceNow();
  return true;
}

void EmkEventInsList::StartFileEvents(EmevdData* data, tl_int32 mapId) {
  if (!data) return;
  started_[mapId] = data;
  // Event 50 takes its first step inside this call, before event 0 is even created; event 0 first
  // runs after the next Merge.
  CreateInstanceById(data, 50, true, -1, nullptr, 0, mapId);
  // The follower is made only when event 0 was found and created. While postConstructors_ is above
  // zero, Update leaves incoming messages unread.
  if (CreateInstanceById(data, 0, false, -1, nullptr, 0, mapId)) {
    pending_.push_back(new ZarnEmkPostConstructorEventIns(this, mapId, TakeSerial()));
    ++debug.created;
    ++postConstructors_;
  }
}

void EmkEventInsList::StopFileEvents(EmevdData* data, tl_int32 mapId) {
  // Event 1 is made as the file stops; the removal below takes it with the rest.
  if (data) CreateInstanceById(data, 1, false, -1, nullptr, 0, mapId);
  for (std::vector<ZarnEventIns*>* list : {&running_, &pending_}) {
    // Update is walking the running list by index, so removing entries now would shift those
    // behind the current one and could delete the instance being stepped. Marking them ended
    // leaves the deletion to the sweep.
    if (updating_) {
      // Inside the frame update the instances go at its end.
      for (ZarnEventIns* i : *list) {
        if (i->GetMapId() == mapId) i->SetEnded();
      }
      continue;
    }
    std::vector<ZarnEventIns*> keep;
    std::vector<ZarnEventIns*> gone;
    for (ZarnEventIns* i : *list) (i->GetMapId() == mapId ? gone : keep).push_back(i);
    // The list is replaced before anything is deleted, so it never holds a dangling pointer while
    // destructors run.
    list->swap(keep);
    for (ZarnEventIns* i : gone) DeleteInstance(i);
  }
  // These records carry the file's data pointer, and Reload would start events from it after the
  // file had stopped.
  restarts_.erase(std::remove_if(restarts_.begin(), restarts_.end(),
                                 [&](const RestartRecord& r) { return r.mapId == mapId; }),
                  restarts_.end());
  EventFileLinks::Get().StopMapEventState(mapId);
  ForgetStartedFile(mapId);
}

void EmkEventInsList::AddRestartRecord(tl_int32 eventId, tl_int32 slot, tl_int32 mapId,
                                       const std::vector<tl_uint8>* params, EmevdData* data) {
  // The parameters are copied, so the caller's block may go away. A null block and an empty one
  // stay distinct through hasParams.
  RestartRecord r{eventId, slot, mapId, params != nullptr, params ? *params : std::vector<tl_uint8>(), data};
  restarts_.push_back(std::move(r));
}

void EmkEventInsList::Merge() {
  if (pending_.empty()) return;
  // The pending list is in order but for the followers appended at its end; each goes
  // after the running instances of its key, pending ones keep their order among equals.
  std::vector<ZarnEventIns*> pending;
  pending.swap(pending_);
  // The arguments are swapped to sort in descending order.
  std::stable_sort(pending.begin(), pending.end(), [](ZarnEventIns* a, ZarnEventIns* b) { return InsKeyLess(b, a); });
  std::vector<ZarnEventIns*> merged;
  merged.reserve(running_.size() + pending.size());
  size_t r = 0, p = 0;
  while (r < running_.size() || p < pending.size()) {
    // On equal keys the running instance goes first. Running ids 50, 11 and pending ids 50, 20
    // give running 50, pending 50, then 20 and 11.
    if (p == pending.size() || (r < running_.size() && !InsKeyLess(running_[r], pending[p]))) {
      merged.push_back(running_[r++]);
    } else {
      merged.push_back(pending[p++]);
    }
  }
  running_.swap(merged);
}

void EmkEventInsList::ReceiveMessages() {
  EventSessionLinks& session = EventSessionLinks::Get();
  const tl_int32 members = session.GetMemberCount();
  const tl_int32 host = session.GetHostMember();
  for (tl_int32 m = 0; m < members; ++m) {
    // What one member sent in one frame; the rest waits for the next.
    for (tl_int32 k = 0; k < kSyncPacketBytes; ++k) {
      tl_uint8 packet[kSyncPacketBytes];
      const tl_int32 n = session.ReceivePacket(m, EventSessionLinks::kEventSyncPacket, packet, sizeof packet);
      // A negative result ends this member's turn. A refused packet does not, though it still uses
      // up one of the member's reads for the frame.
      if (n < 0) break;
      const tl_uint32 received = std::min<tl_uint32>(static_cast<tl_uint32>(n), kSyncPacketBytes);
      // Must precede the header reads below, which would otherwise take bytes that were never
      // received.
      if (received < kSyncHeaderBytes) {
        ++debug.messagesRefused;
        continue;
      }
      const tl_uint16 type = SyncGet16(packet + 2);
      const tl_uint32 payload = SyncGet32(packet + 4);
      // The limit on the payload is tested before it is added to the header size; otherwise a huge
      // length could wrap the 32-bit sum and pass. Type 2 is accepted from the host only.
      if (SyncGet16(packet) != 0 || payload > kSyncPayloadLimit || kSyncHeaderBytes + payload > received ||
          (type == 2 && m != host)) {
        ++debug.messagesRefused;
        continue;
      }
      const tl_int32 eventId = static_cast<tl_int32>(SyncGet32(packet + 8));
      const tl_int16 slot = static_cast<tl_int16>(SyncGet16(packet + 12));
      const tl_int32 senderSlot = session.GetMemberSlot(m);
      ++debug.messagesTaken;
      // Every running instance with this key gets the message. Pending ones do not, and a message
      // that matches nobody still counts as taken.
      for (ZarnEventIns* i : running_) {
        if (i->GetEventId() == eventId && i->GetSlot() == slot) {
          i->OnNetMessage(senderSlot, type, packet + kSyncHeaderBytes, payload);
        }
      }
    }
  }
}

void EmkEventInsList::SendWaitSatisfied(const ZarnEmkEventIns& instance) {
  tl_uint8 packet[kSyncPacketBytes];
  const tl_uint32 size =
      BuildEventSyncPacket(packet, 1, instance.GetEventId(), instance.GetSlot(), instance.GetSerial(), 0,
                           instance.GetConditions().progressIndex, instance.GetLatchedMask());
  EventSessionLinks::Get().SendPacketToAll(EventSessionLinks::kEventSyncPacket, packet, size);
}

void EmkEventInsList::Update(tl_float32 dt) {
  EventFileLinks& links = EventFileLinks::Get();
  const tl_int32 reload = links.GetReloadState();
  if (reload == 3) {
    // The state moves on before the reload starts, and the next Update turns 4 into 5, so 4 marks
    // the frame in which the reload happened.
    links.SetReloadState(4);
    Reload();
  } else if (reload == 4) {
    links.SetReloadState(5);
  }
  ++debug.updates;
  updating_ = true;
  // Messages are read before the merge, so they reach only instances that were already in the
  // running list.
  if (postConstructors_ <= 0) ReceiveMessages();
  Merge();
  // Instances created during this loop go to the pending list and first run here in the next
  // frame. One ended by an earlier instance in the same frame is skipped.
  for (size_t i = 0; i < running_.size(); ++i) {
    if (!running_[i]->IsEnded()) running_[i]->Update(dt);
  }
  updating_ = false;
  // Pending instances are swept as well, since one can end before it was ever merged.
  for (std::vector<ZarnEventIns*>* list : {&running_, &pending_}) {
    std::vector<ZarnEventIns*> keep;
    std::vector<ZarnEventIns*> gone;
    for (ZarnEventIns* i : *list) (i->IsEnded() ? gone : keep).push_back(i);
    list->swap(keep);
    for (ZarnEventIns* i : gone) DeleteInstance(i);
  }
}

// Runs from Update before updating_ is set, so instances can be deleted directly. Those with
// restart digit 2 go, recorded ones are created again, and running ones with digit 1 are reset.
void EmkEventInsList::Reload() {
  EventFileLinks& links = EventFileLinks::Get();
  ++debug.reloads;
  links.DeleteAllEventBodies();
  // When events are suppressed, the instances and the restart records are left as they are.
  if (links.AreEventsSuppressed()) return;
  links.ResetFlagsForReload();
  for (std::vector<ZarnEventIns*>* list : {&running_, &pending_}) {
    std::vector<ZarnEventIns*> keep;
    std::vector<ZarnEventIns*> gone;
    for (ZarnEventIns* i : *list) (i->GetRestartDigit(0) == 2 ? gone : keep).push_back(i);
    list->swap(keep);
    for (ZarnEventIns* i : gone) DeleteInstance(i);
  }
  std::vector<RestartRecord> records;
  // Taking the records out first uses them up and lets any record added during the creations below
  // go into a fresh list without disturbing this loop.
  records.swap(restarts_);
  for (const RestartRecord& r : records) {
    static const tl_uint8 kEmptyBlock[1] = {0};
    // An empty vector may give a null pointer, which would read as no parameters at all, so a
    // dummy byte with size 0 stands for a block that is present but empty.
    const tl_uint8* params = !r.hasParams ? nullptr : r.params.empty() ? kEmptyBlock : r.params.data();
    CreateInstanceById(r.data, static_cast<tl_uint32>(r.eventId), false, r.slot, params,
                       static_cast<tl_uint32>(r.params.size()), r.mapId);
  }
  // Only the running list is walked, so the instances just created, still pending, are not reset.
  for (ZarnEventIns* i : running_) {
    if (i->GetRestartDigit(0) == 1) i->Reset();
  }
  for (const auto& file : started_) {
    // Each started file gets its reload event if it has one; otherwise the call returns null and
    // nothing is queued. The Merge later in the same Update brings these in.
    CreateInstanceById(file.second, static_cast<tl_uint32>(ZarnEventIns::kReloadEventId), false, -1, nullptr, 0,
                       file.first);
  }
}

}  // namespace NS_ZARN
