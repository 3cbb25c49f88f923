/*
 * Keeps two stores, map regions by entity id and a list of event conditions, and runs the
 * conditions once per frame. The constructor fills the list with the built-ins and then announces
 * the observer; the destructor withdraws it before freeing anything. Update does the frame's work
 * in a fixed order: cached values, removal of flagged conditions, sorting, the conditions' own
 * updates, then clearing of the contact pairs. Other calls only append, flag or look up between
 * passes. Regions are reached solely through a hook table, while conditions live on the observer's
 * heap and are freed there.
 */
#include "Source/Event/ZarnEventObserver.h"

#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Event/ZarnEventConditionItem.h"
#include "Source/Event/ZarnEventConditionSos.h"
#include "Source/Event/ZarnEventConditionTimer.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventSupport.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventCondition.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// Both tables are kept as bare pointers, so whoever installs one must keep it alive while it is
// set. Null is a normal state, and users test the table as well as the entry they call.
const EventRegionHooks* g_regionHooks = nullptr;
const EventObserverHooks* g_observerHooks = nullptr;
// The five built-ins: the item pick-up, other players' bloodstains and summon signs, the
// own sign and the move between mini-block groups.
template <class C>
ZarnEventCondition* MakeOn(ZarnEventObserver* owner) {
  // Conditions must come from the owner's heap, because DestroyCondition returns them to that same
  // heap.
  return new (alignof(C), owner->GetHeap()) C(owner);
}
ZarnEventCondition* MakeBuiltInCondition(ZarnEventObserver* owner, const char* className, tl_int32, tl_int32) {
  if (std::strcmp(className, "Item") == 0) return MakeOn<ZarnEventConditionItem>(owner);
  if (std::strcmp(className, "Blood") == 0) return MakeOn<ZarnEventConditionBlood>(owner);
  if (std::strcmp(className, "SOS") == 0) return MakeOn<ZarnEventConditionSOS>(owner);
  if (std::strcmp(className, "SelfSos") == 0) return MakeOn<ZarnEventConditionSelfSos>(owner);
  if (std::strcmp(className, "MoveMiniBlock") == 0) return MakeOn<ZarnEventConditionMoveMiniBlock>(owner);
  return nullptr;
}

EventConditionFactory g_conditionFactory = &MakeBuiltInCondition;

constexpr tl_int32 kFirstShape = 1;
constexpr tl_int32 kLastShape = 5;

// The built-in conditions, in the order the observer makes them.
constexpr const char* kBuiltIns[] = {"Blood", "SOS", "Item", "MoveMiniBlock", "SelfSos"};

}  // namespace

void SetEventRegionHooks(const EventRegionHooks* hooks) { g_regionHooks = hooks; }
const EventRegionHooks* GetEventRegionHooks() { return g_regionHooks; }
void SetEventObserverHooks(const EventObserverHooks* hooks) { g_observerHooks = hooks; }
// The factory is consulted only while an observer is being constructed, so a change affects the
// next observer and not one that already exists.
void SetEventConditionFactory(EventConditionFactory factory) {
  g_conditionFactory = factory ? factory : &MakeBuiltInCondition;
}

ZarnEventObserver::ZarnEventObserver(TLKR::TLAllocator* heap)
    : regions_(std::less<tl_int32>(), TLKR::TLStdAllocator<std::pair<const tl_int32, ZarnRegion*>>(heap)),
      conditions_(TLKR::TLStdAllocator<ZarnEventCondition*>(heap)),
      heap_(heap) {
  for (const char* name : kBuiltIns) {
    // Every name in kBuiltIns needs a row in the condition class table, as the row is read
    // straight away.
    const EventConditionClass* b = FindEventConditionClass(name);
    // A negative first kind in the row stands for no mode and is passed on as 0.
    const tl_int32 mode = b->kinds[0] < 0 ? 0 : b->kinds[0];
    ZarnEventCondition* c = g_conditionFactory ? g_conditionFactory(this, b->name, mode, b->promptKind) : nullptr;
    if (!c) c = new (alignof(ZarnEventConditionNeutral), heap_)
        ZarnEventConditionNeutral(this, b->name, -1, mode, false, b->promptKind);
    if (!c) continue;
    c->eventId = -1;
    // The mark keeps the condition alive in MarkDeletedById, even when a caller passes -1 as the
    // id.
    c->builtIn = 1;
    AddCondition(c);
  }
  if (ZarnEventActManImp* actMan = ZarnEventActManImp::GetInstance()) actMan->SetHasObserver(true);
  // The hook runs last, so it receives an observer whose built-in conditions are already listed.
  if (g_observerHooks && g_observerHooks->attach) g_observerHooks->attach(this);
}

// Teardown mirrors the set-up: outside users are detached while both stores are still whole, then
// regions go, then conditions.
ZarnEventObserver::~ZarnEventObserver() {
  if (g_observerHooks && g_observerHooks->detach) g_observerHooks->detach(this);
  if (ZarnEventActManImp* actMan = ZarnEventActManImp::GetInstance()) actMan->SetHasObserver(false);
  InfomationBuffer::Discard();
  GetItemNotice::Release();
  for (auto& entry : regions_) {
    if (g_regionHooks && g_regionHooks->destroy) g_regionHooks->destroy(entry.second);
  }
  regions_.clear();
  while (!conditions_.empty()) {
    ZarnEventCondition* c = conditions_.front();
    // The entry leaves the list before the condition is freed, so the list never holds a dead
    // pointer during the destructor call.
    conditions_.pop_front();
    DestroyCondition(c);
  }
}

void ZarnEventObserver::DestroyCondition(ZarnEventCondition* condition) { TLDeleteToHeap(condition, heap_); }

bool ZarnEventObserver::AddRegion(MapPointParam* record, tl_int32 value) {
  const EventRegionHooks* hooks = g_regionHooks;
  if (!record || !hooks || !hooks->describe) return false;
  tl_int32 entityId = -1, shape = 0;
  if (!hooks->describe(record, &entityId, &shape)) return false;
  // The duplicate test comes before the shape test: an id already filed answers false even for
  // shape 0. As shape 0 files nothing, it does not reserve its id.
  if (regions_.count(entityId)) return false;
  if (shape == 0) return true;
  if (shape < kFirstShape || shape > kLastShape || !hooks->create) return false;
  ZarnRegion* region = hooks->create(shape);
  if (!region) return false;
  if (hooks->init) hooks->init(region, record, value);
  // The transaction reports an allocation failure as false instead of letting it escape. The
  // region is not in the map then, so it must be destroyed here or it would leak.
  const bool filed = TLKR::TLAllocationTransaction::Run([&] { regions_.emplace(entityId, region); });
  if (!filed) {
    if (hooks->destroy) hooks->destroy(region);
    return false;
  }
  return true;
}

void ZarnEventObserver::RemoveRegion(tl_int32 entityId) {
  auto it = regions_.find(entityId);
  if (it == regions_.end()) return;
  ZarnRegion* region = it->second;
  regions_.erase(it);
  if (g_regionHooks && g_regionHooks->destroy) g_regionHooks->destroy(region);
}

ZarnRegion* ZarnEventObserver::FindRegion(tl_int32 entityId) const {
  auto it = regions_.find(entityId);
  return it == regions_.end() ? nullptr : it->second;
}

// Ownership passes on the call itself, not on success: after a false answer for a non-null
// condition the pointer is already freed and must not be used.
bool ZarnEventObserver::AddCondition(ZarnEventCondition* condition, bool sortRequest) {
  if (!condition) return false;
  condition->owner = this;
  if (!TLKR::TLAllocationTransaction::Run([&] { conditions_.push_back(condition); })) {
    DestroyCondition(condition);
    return false;
  }
  // The request is only ever raised here, so adding with sortRequest false does not cancel one
  // that is pending.
  if (sortRequest) sortRequest_ = 1;
  return true;
}

ZarnEventCondition* ZarnEventObserver::GetCondition(tl_int32 index) const {
  if (index < 0 || index >= GetConditionCount()) return nullptr;
  auto it = conditions_.begin();
  std::advance(it, index);
  return *it;
}

// With priorities 3, 9, 3 the order becomes 9, 3, 3, and the two equal entries keep their relative
// places.
void ZarnEventObserver::SortConditions() {
  // std::list::sort is a stable merge sort; an element of the later run goes first only
  // when its priority is strictly greater.
  conditions_.sort([](const ZarnEventCondition* a, const ZarnEventCondition* b) {
    return GetActionKindPriority(a->actionKind) > GetActionKindPriority(b->actionKind);
  });
}

void ZarnEventObserver::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  // Cached before the conditions run, so all of them see one party size for the whole pass.
  partySize_ = EventManLinks::Get().GetPartySize();
  GetItemNotice::Update(dt);
  InfomationBuffer::Update();
  if (proxy) proxy->GetMsgMap().PurgeDeleted();
  // Flagged conditions are removed in a sweep of their own, before the updates. A flag set by a
  // condition's Update therefore takes effect at the next call, and nothing is erased under the
  // running loop.
  for (auto it = conditions_.begin(); it != conditions_.end();) {
    if ((*it)->deleteRequested) {
      ZarnEventCondition* c = *it;
      it = conditions_.erase(it);
      DestroyCondition(c);
    } else {
      ++it;
    }
  }
  if (sortRequest_) {
    SortConditions();
    sortRequest_ = 0;
  }
  // A condition appended by an Update of this pass is reached in this pass too.
  for (auto it = conditions_.begin(); it != conditions_.end();) {
    ZarnEventCondition* c = *it;
    // A std::list keeps its iterators valid when entries are appended, which lets an Update add
    // conditions. Their sort request waits for the next frame.
    c->Update(proxy, dt);
    if (c->finished) {
      it = conditions_.erase(it);
      DestroyCondition(c);
    } else {
      ++it;
    }
  }
  // Cleared after the updates, so contacts registered since the last pass stay readable until the
  // conditions have run.
  contactPairs_.clear();
}

bool ZarnEventObserver::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  if (kind < 0 || kind > kLastNetMessageKind) return false;
  for (ZarnEventCondition* c : conditions_) {
    if (c->MatchNetMessage(kind, param1, param2, param3)) return true;
  }
  return false;
}

// Only flags, so it can be called while the list is being walked; the next Update frees the
// entries.
void ZarnEventObserver::MarkDeletedById(tl_int32 eventId) {
  for (ZarnEventCondition* c : conditions_) {
    if (c->eventId == eventId && !c->builtIn) c->deleteRequested = 1;
  }
}

bool ZarnEventObserver::AddTimedHandler(ZarnEventProxy* proxy, tl_int32 eventId, tl_float32 seconds, tl_int32 param,
                                        const char* functionName, bool once) {
  if (!proxy) return false;
  ZarnEventConditionSecond* timer = new (alignof(ZarnEventConditionSecond), heap_)
      ZarnEventConditionSecond(this, eventId, once, seconds, ZarnEventConditionSecond::kSecOnce, param);
  // When AddCondition fails it has already freed the timer, so there is nothing to clean up here.
  if (!timer || !AddCondition(timer)) return false;
  // The timer runs on the full value while the handler key holds whole seconds: 2.5 gives a 2.5
  // second timer and the key (eventId, 2, param).
  return proxy->GetMsgMap().AddHandler(15, functionName, once, eventId, static_cast<tl_int32>(seconds), param,
                                       proxy->GetNetRegistrationMode(), proxy->GetRepeatMode());
}

void ZarnEventObserver::DrawDebug() {
  const EventRegionHooks* hooks = g_regionHooks;
  if (hooks && hooks->draw) {
    for (auto& entry : regions_) hooks->draw(entry.second);
  }
  for (ZarnEventCondition* c : conditions_) c->DrawDebug();
  // The flags are cleared in a second walk, after the conditions have drawn, so that both draw
  // steps still find them set.
  if (hooks && hooks->clearTested) {
    for (auto& entry : regions_) hooks->clearTested(entry.second);
  }
}

void ZarnEventObserver::RegisterContactPair(const void* first, const void* second) {
  // Without memory the pair is dropped silently; the caller gets no sign of it.
  TLKR::TLAllocationTransaction::Run([&] { contactPairs_.push_back(ContactPair{first, second}); });
}

ZarnEventObserver* CreateZarnEventObserver() {
  return new (alignof(ZarnEventObserver), TLGetDefaultHeap()) ZarnEventObserver(TLGetDefaultHeap());
}

// The destructor is virtual in the base, so deleting through EventObserver runs the whole
// teardown.
void DestroyZarnEventObserver(EventObserver* observer) { TLDelete(observer); }

}  // namespace NS_ZARN
