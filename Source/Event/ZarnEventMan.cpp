/*
 * Drives the event system's frame and owns what it needs: the script proxy, the observer, the talk
 * sequences and fixed tables of event bodies and watch pairs. EventManUpdate first lets messages,
 * event files and the observer see the frame's reports, then drops those reports and runs the tick
 * that retires finished items. Creation, set-up, script loading and teardown are separate steps
 * around one global manager, and each tolerates a missing manager or a repeated call. The timed
 * message queue is a second global with its own life: it shows its front message and deletes
 * itself after the last.
 */
#include "Source/Event/ZarnEventMan.h"

#include <algorithm>

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventBody.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {
// The queue and its timer are separate globals; the timer belongs to the front entry alone, and
// waiting entries keep their full duration.
TimedMessageQueue* g_timedMessageQueue = nullptr;
float g_timedMessageRemaining = 0.0f;

// Menu state 9: the talk message box word, 4 while a timed message shows.
constexpr tl_int32 kTalkMessageBoxState = 9;

void WriteDisplay(tl_int32 messageId, tl_int32 boxState) {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  if (!menu) return;
  menu->SetTalkMsgId(messageId);
  menu->SetIconEnable(0);
  menu->SetMenuState(kTalkMessageBoxState, boxState);
}
}  // namespace

void ZarnEventMan::UpdateSimpleTalks(SimpleTalkList* list, float frameTime) {
  if (!list) return;
  // A sequence's update never changes the list; index through it all the same.
  for (SimpleTalkList::size_type i = 0; i < list->size(); ++i) {
    if ((*list)[i]) (*list)[i]->Update(frameTime);
  }
}

TimedMessageQueue::TimedMessageQueue(TLKR::TLAllocator* heap)
    : entries_(TLKR::TLStdAllocator<TimedMessageEntry>(heap)), heap_(heap) {}

TimedMessageQueue::~TimedMessageQueue() { entries_.clear(); }

// While a queue exists it is returned as it is and the heap argument is ignored.
TimedMessageQueue* TimedMessageQueue::Create(TLKR::TLAllocator* heap) {
  if (g_timedMessageQueue) return g_timedMessageQueue;
  void* memory = TLAllocate(sizeof(TimedMessageQueue), alignof(TimedMessageQueue), heap);
  if (!memory) return nullptr;
  g_timedMessageQueue = new (memory) TimedMessageQueue(heap);
  return g_timedMessageQueue;
}

// Only an entry that arrives in an empty queue starts the timer. Later ones get their duration
// when Step brings them to the front.
void TimedMessageQueue::Push(tl_int32 messageId, float duration) {
  const bool first = entries_.empty();
  entries_.push_back(TimedMessageEntry{messageId, duration});
  if (first && this == g_timedMessageQueue) g_timedMessageRemaining = duration;
}

void TimedMessageQueue::Step(float frameTime) {
  TimedMessageQueue* queue = g_timedMessageQueue;
  if (!queue) return;
  const float remaining = static_cast<float>(static_cast<double>(g_timedMessageRemaining) - frameTime);
  g_timedMessageRemaining = remaining;
  // Written before the expiry test, so even a message of duration 0 is put on display by one step.
  if (!queue->entries_.empty()) WriteDisplay(queue->entries_.front().messageId, 4);
  if (remaining > 0.0f) return;
  if (queue->entries_.size() > 1) {
    PopFront();
    // Overshoot is not carried over: with 0.05 left and a frame of 0.1 the timer reaches -0.05,
    // yet a next message of 3.0 still starts at 3.0.
    g_timedMessageRemaining = queue->entries_.front().duration;
    return;
  }
  // The heap is read out before the queue is deleted. A pointer from GetQueue is dead after this,
  // and the next message needs Create again.
  TLKR::TLAllocator* heap = queue->heap_;
  g_timedMessageQueue = nullptr;
  TLDeleteToHeap(queue, heap);
  WriteDisplay(-1, 0);
}

// The queue object stays. With no entries and the timer at 0, the next step of positive time
// deletes it and clears the display.
void TimedMessageQueue::Reset() {
  g_timedMessageRemaining = 0.0f;
  if (g_timedMessageQueue) g_timedMessageQueue->entries_.clear();
}

tl_int32 TimedMessageQueue::GetFrontMessageId() {
  if (!g_timedMessageQueue || g_timedMessageQueue->entries_.empty()) return -1;
  return g_timedMessageQueue->entries_.front().messageId;
}

float TimedMessageQueue::GetFrontDuration() {
  if (!g_timedMessageQueue || g_timedMessageQueue->entries_.empty()) return 0.0f;
  return g_timedMessageQueue->entries_.front().duration;
}

void TimedMessageQueue::PopFront() {
  if (!g_timedMessageQueue || g_timedMessageQueue->entries_.empty()) return;
  g_timedMessageQueue->entries_.pop_front();
}

TimedMessageQueue* TimedMessageQueue::GetQueue() { return g_timedMessageQueue; }

float TimedMessageQueue::GetRemaining() { return g_timedMessageRemaining; }

// ---- the manager

namespace {

ZarnEventMan* g_eventMan = nullptr;

// The flags that flag 5001 clears with itself after showing its message.
constexpr tl_int32 kResetFlags[] = {4300, 5000, 5001};
constexpr tl_uint32 kMenuStateValue8 = 8;
constexpr tl_int32 kJoiningPhase = 3;

// A null function means that the chunk is loaded with no function named to run. The table is
// loaded in order and stops at the first failure.
struct ScriptChunk {
  const tl_wchar* path;
  const char* function;
};
constexpr ScriptChunk kScriptChunks[] = {
    {u"dbgscript:/event_define.lua", nullptr},
    {u"dbgscript:/global_event.lua", "g_Initialize"},
};

template <class T>
ZarnEventMan::ReportList<T> MakeReportList() {
  return ZarnEventMan::ReportList<T>(TLKR::TLStdAllocator<T>(TLGetDefaultHeap()));
}

}  // namespace

ZarnEventMan::ZarnEventMan()
    : damageReports(MakeReportList<DamageReport>()),
      hitPairs(MakeReportList<HitPair>()),
      hitTriples(MakeReportList<HitTriple>()),
      hitPairsA(MakeReportList<HitPair>()),
      hitPairsB(MakeReportList<HitPair>()) {}

ZarnEventMan::~ZarnEventMan() {
  // The teardown frees what the manager owns; a manager freed without it lets go here.
  if (proxy || observer || simpleTalks) EventManDestroy(this);
  // Covers a manager whose proxy, observer and talks were never made, for which the teardown above
  // is skipped although bodies may be filed.
  DeleteEventBodies(kAllMaps);
}

ZarnEventMan* ZarnEventMan::GetInstance() { return g_eventMan; }

void ZarnEventMan::ClearReports() {
  damageReports.clear();
  damageReports.shrink_to_fit();
  hitPairs.clear();
  hitPairs.shrink_to_fit();
  hitTriples.clear();
  hitTriples.shrink_to_fit();
  hitPairsA.clear();
  hitPairsA.shrink_to_fit();
  hitPairsB.clear();
  hitPairsB.shrink_to_fit();
}

void ZarnEventMan::NoteHandlerCalls(tl_int32 count) {
  if (count <= 0) return;
  // updates is raised at the end of EventManUpdate, so the running frame is updates + 1: calls
  // during the very first update record frame 1.
  if (debug.handlerCalls == 0) debug.firstHandlerFrame = debug.updates + 1;
  debug.handlerCalls += count;
}

// Effect handle 0 means that no marker is placed. ownSignValid is left alone, so the marker can go
// while the sign stays.
void ZarnEventMan::DropOwnSignMarker() {
  if (ownSignEffect) EventActorLinks::Get().DeletePlacedEffect(ownSignEffect);
  ownSignEffect = 0;
  ownSignActive = 0;
}

void ZarnEventMan::CreateOwnSignMarker() { CreateSignEffect(this); }

void ZarnEventMan::WithdrawOwnSign(bool allKinds) {
  DropOwnSignMarker();
  ownSignValid = 0;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  if (allKinds) {
    online.WithdrawAllOwnSigns();
  } else {
    online.WithdrawOwnSign();
  }
}

void ZarnEventMan::OnSignAccepted() { ownSignValid = 1; }

void CreateEventMan() {
  if (g_eventMan) return;
  g_eventMan = new (alignof(ZarnEventMan), TLGetDefaultHeap()) ZarnEventMan();
}

// Each part is made only when absent, so a repeated call keeps the existing objects and just
// refreshes the play state's map.
bool EventManSetUp(ZarnEventMan* man, tl_int32 mapId) {
  if (!man) return false;
  EventManLinks& links = EventManLinks::Get();
  if (!man->simpleTalks) {
    man->simpleTalks = new (alignof(SimpleTalkList), TLGetDefaultHeap())
        SimpleTalkList(TLKR::TLStdAllocator<SimpleTalkSequence*>(TLGetDefaultHeap()));
  }
  if (!man->observer) man->observer = links.CreateObserver();
  if (!man->proxy) {
    man->proxy = new (alignof(ZarnEventProxy), TLGetDefaultHeap()) ZarnEventProxy(TLGetDefaultHeap());
    if (man->proxy) man->proxy->Initialize(EventPlayState::GetInstance());
  }
  EventPlayState* record = EventPlayState::GetInstance();
  // During the joining phase the pending state is left for a later call. Otherwise it is cleared
  // before it is acted on, so a state of 2 restores the record once.
  if (record && links.GetSessionJoinPhase() != kJoiningPhase) {
    const tl_int32 state = record->flagInitState;
    record->flagInitState = 0;
    if (state == 2) links.RestoreSavedPlayRecord();
  }
  if (record) record->mapId = mapId;
  return false;
}

bool EventManLoadScripts(ZarnEventMan* man) {
  if (!man) return false;
  for (const ScriptChunk& chunk : kScriptChunks) {
    // A missing proxy or play state ends the loading without counting as a failure; only a script
    // that fails to load gives false.
    if (!man->proxy || !EventPlayState::GetInstance()) break;
    if (!man->proxy->LoadScript(chunk.function, chunk.path)) return false;
    if (chunk.function) ++man->debug.initializeCalls;
  }
  return true;
}

void EventManStartMap(ZarnEventMan* man) {
  if (!man) return;
  EventManLinks& links = EventManLinks::Get();
  tl_int32 kind = 0;
  // joinKind keeps its former value when no join is pending.
  if (links.TakePendingJoinKind(&kind)) man->joinKind = kind;
  links.SaveMapStartPlayRecord();
}

// Ids are not checked for duplicates: an event recorded twice needs ForgetMapEvent twice, since
// that removes one match per call.
void ZarnEventMan::RecordMapEvent(tl_int32 mapId, tl_int32 eventId) { mapEvents[mapId].push_back(eventId); }

void ZarnEventMan::ForgetMapEvent(tl_int32 mapId, tl_int32 eventId) {
  const auto it = mapEvents.find(mapId);
  if (it == mapEvents.end()) return;
  const auto at = std::find(it->second.begin(), it->second.end(), eventId);
  if (at != it->second.end()) it->second.erase(at);
}

// The observer is told of the map's recorded events before the list that names them is erased.
void ZarnEventMan::ForgetMap(tl_int32 mapId) {
  const auto it = mapEvents.find(mapId);
  if (it == mapEvents.end()) return;
  if (observer) {
    for (tl_int32 eventId : it->second) observer->MarkDeletedById(eventId);
  }
  mapEvents.erase(it);
}

// The search runs to the end, so among entries with the same ids the last one wins. A body id of
// -1 marks a free entry and never matches.
const ZarnEventMan::EventBody* ZarnEventMan::FindEventBody(tl_int32 bodyId, tl_int32 chrEntityId) const {
  const EventBody* found = nullptr;
  for (const EventBody& b : eventBodies) {
    if (b.bodyId != -1 && b.bodyId == bodyId && b.chrEntityId == chrEntityId) found = &b;
  }
  return found;
}

ZarnEventMan::EventBody* ZarnEventMan::FindEventBody(tl_int32 bodyId, tl_int32 chrEntityId) {
  return const_cast<EventBody*>(static_cast<const ZarnEventMan*>(this)->FindEventBody(bodyId, chrEntityId));
}

// Takes the first free entry of a fixed table and gives null when the table is full or the id is
// -1. The entry is reset first so that nothing of its former use remains.
ZarnEventMan::EventBody* ZarnEventMan::AddEventBody(tl_int32 bodyId, tl_int32 chrEntityId, tl_int32 hp,
                                                    tl_int32 mapId) {
  if (bodyId == -1) return nullptr;
  for (EventBody& b : eventBodies) {
    if (b.bodyId != -1) continue;
    b = EventBody();
    b.bodyId = bodyId;
    b.chrEntityId = chrEntityId;
    b.hp = hp;
    b.maxHp = hp;
    b.mapId = mapId;
    return &b;
  }
  return nullptr;
}

// An entry owns its script body, so the body is deleted before the entry is reset; resetting alone
// would lose the pointer.
void ZarnEventMan::DeleteEventBodies(tl_int32 mapId) {
  for (EventBody& b : eventBodies) {
    if (mapId != kAllMaps && b.mapId != mapId) continue;
    if (b.body) TLDelete(b.body);
    b = EventBody();
  }
}

void ZarnEventMan::DeleteFinishedEventBodies() {
  for (EventBody& b : eventBodies) {
    if (b.bodyId == -1 || !b.finished) continue;
    if (b.body) TLDelete(b.body);
    b = EventBody();
  }
}

// A place is free only when both fields are -1. A handle of -1 is therefore refused, as
// FireWatchPairs could never match it.
bool ZarnEventMan::AddWatchPair(tl_int32 eventId, tl_int32 handle) {
  if (handle == -1) return false;
  for (WatchPair& pair : watchPairs) {
    if (pair.eventId != -1 || pair.handle != -1) continue;
    pair = {eventId, handle};
    return true;
  }
  return false;
}

tl_int32 ZarnEventMan::FireWatchPairs(tl_int32 handle) {
  if (handle == -1) return 0;
  tl_int32 sent = 0;
  for (WatchPair& pair : watchPairs) {
    if (pair.handle != handle) continue;
    // Freed before its handler runs: a pair the handler files may take this place and
    // stays for the next time.
    const tl_int32 eventId = pair.eventId;
    pair = WatchPair();
    if (proxy) proxy->LuaCallStart(eventId, 0);
    ++sent;
  }
  return sent;
}

// Takes over the body in every case: when no entry is free it is deleted here, so the caller must
// not use it after a false result.
bool ZarnEventMan::AddScriptEventBody(::NS_ZARN::EventBody* body, tl_int32 mapId) {
  if (!body) return false;
  EventBody* slot = AddEventBody(body->eventId, body->ownerEntityId, body->hp, mapId);
  if (!slot) {
    TLDelete(body);
    return false;
  }
  slot->body = body;
  return true;
}

::NS_ZARN::EventBody* ZarnEventMan::FindScriptEventBodyOf(tl_int32 chrEntityId) const {
  ::NS_ZARN::EventBody* found = nullptr;
  for (const EventBody& b : eventBodies) {
    if (b.bodyId != -1 && b.body && b.chrEntityId == chrEntityId) found = b.body;
  }
  return found;
}

void ZarnEventMan::UpdateScriptEventBodies() {
  for (EventBody& b : eventBodies) {
    if (!b.body) continue;
    b.body->Update();
    // The entry's hp is a copy, brought level with the body after each update; maxHp keeps the
    // value given at filing.
    b.hp = b.body->hp;
  }
}

// The order matters: messages and event files run before the observer, and reports are cleared
// only after it, so conditions see what this frame reported. The tick and the menu work run even
// without a proxy.
void EventManUpdate(ZarnEventMan* man, tl_float32 dt) {
  if (!man) return;
  EventManLinks& links = EventManLinks::Get();
  if (man->proxy) {
    man->proxy->ReceiveNetMessages(dt);
    links.UpdateEventFiles(dt);
    if (man->observer) man->observer->Update(man->proxy, dt);
    man->UpdateScriptEventBodies();
    UpdateObjSfxSets();
    // What was reported this frame has been offered to the conditions.
    man->ClearReports();
  }
  EventManTick(man, dt);
  man->objectActionStatus = -1;
  man->objectActionKickEventId = -1;
  links.ApplyNetObjectStates();
  // The request flag is read each frame, and the flags in kResetFlags are cleared right after the
  // message is requested.
  if (ZarnEventFlagManImp::GetInstance() && ZarnEventFlagManImp::GetEventFlagOfStore(ZarnEventMan::kResetRequestFlag)) {
    links.ShowMenuEventMessage(ZarnEventMan::kResetMessageId, 1);
    for (tl_int32 flag : kResetFlags) ZarnEventProxy::EventSetFlag(flag, false);
  }
  // The pad's gesture input opens the gesture menu, unless a tutorial runs or the
  // shortcut is blocked.
  if (links.IsGestureInputPressed() && !links.IsTutorialRunning() &&
      links.GetMenuState(ZarnEventMan::kGestureShortcutBlockState) == 0) {
    links.SetMenuState(ZarnEventMan::kGestureMenuState, 1);
  }
  ++man->debug.updates;
}

void EventManTick(ZarnEventMan* man, tl_float32 dt) {
  if (!man) return;
  ZarnEventMan::UpdateSimpleTalks(man->simpleTalks, dt);
  ZarnEventMan::ItemReport& item = man->itemReport;
  if (item.set) item = ZarnEventMan::ItemReport();  // the flag goes with the rest
  // Runs after the observer and the body updates of the same frame, so a finished body can still
  // be found until here.
  man->DeleteFinishedEventBodies();
  item.set = 0;
  man->movieFlag = 0;
  // The pause flag cannot drop in the tick that uses up the hold: with 0.1 left and dt 0.1 this
  // tick only reaches 0, and the next may clear the flag if the menu bit is off.
  if (man->tutorialPauseHold > 0.0f) {
    man->tutorialPauseHold -= dt;
  } else if ((EventManLinks::Get().GetMenuStateFlags() & kMenuStateValue8) == 0) {
    man->tutorialPauseFlag = 0;
  }
}

// Pointers are set to null before their objects go, so code reached during a deletion finds none
// and a second call has nothing left to delete. The observer, which is handed the proxy in its
// updates, goes before it.
void EventManDestroy(ZarnEventMan* man) {
  if (!man) return;
  EventManLinks& links = EventManLinks::Get();
  if (man->observer) {
    EventObserver* observer = man->observer;
    man->observer = nullptr;
    links.DestroyObserver(observer);
  }
  if (man->proxy) {
    ZarnEventProxy* proxy = man->proxy;
    man->proxy = nullptr;
    TLDelete(proxy);
  }
  if (man->simpleTalks) {
    SimpleTalkList* talks = man->simpleTalks;
    man->simpleTalks = nullptr;
    // The list holds plain pointers, so its sequences must be deleted before the list itself.
    for (SimpleTalkSequence* talk : *talks) TLDelete(talk);
    TLDelete(talks);
  }
  man->ClearReports();
  DeleteAllObjSfxSets();
  man->DeleteEventBodies(ZarnEventMan::kAllMaps);
  for (tl_uint32& cue : man->eventCues) {
    // A cue may have ended by itself, so it is stopped only while it still plays; the handle is
    // zeroed either way.
    if (cue && links.IsCuePlaying(cue)) links.StopCue(cue);
    cue = 0;
  }
  for (ZarnEventMan::WatchPair& pair : man->watchPairs) pair = ZarnEventMan::WatchPair();
  for (tl_uint32& effect : man->camSfx) {
    if (effect) EventActorLinks::Get().DeleteCameraEffect(effect);
    effect = 0;
  }
  links.ClearSessionBytes();
  links.ClearNetObjectStates();
}

void DestroyEventMan() {
  ZarnEventMan* man = g_eventMan;
  if (!man) return;
  // The global still points to the manager during the teardown, so GetInstance keeps working for
  // code called from it. It is cleared before the object is freed.
  EventManDestroy(man);
  g_eventMan = nullptr;
  TLDelete(man);
}

// Separate from EventManUpdate, so script garbage advances only when the caller runs this too.
void EventManTickGarbage(tl_float32 dt) {
  if (g_eventMan && g_eventMan->proxy) g_eventMan->proxy->TickGarbage(dt);
}

}  // namespace NS_ZARN
