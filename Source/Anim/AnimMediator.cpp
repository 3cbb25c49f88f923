/*
 * Collects animation requests in slots and turns them into queue requests once per update. Request
 * and the setters just write into the slots; nothing reaches a queue until Update, which lets
 * Choose set the active flags, then issues, adjusts or drops each slot's request, stops the queues
 * left unused and steps the queue controller last. The main and sub queue handles outlive the
 * slots' own, so a new winner can follow on from the queue of the one before. FireTimeActEvents
 * reads the flags and handles that Update leaves behind, so it belongs after it.
 */
#include "Source/Anim/AnimMediator.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

namespace {

// Update tests for kLower alone, so the kNeither slot counts towards the upper half's blend time.
enum Half : tl_int8 { kUpper = 0, kLower = 1, kNeither = 2 };

// The fixed traits of a slot. Create copies keep, fire, pair and sibling into the MediatorSlot,
// while half and queue are read from the table.
struct SlotInfo {
  const tl_wchar* name;
  Half half;
  // Index into mainQueues_, 0 to 3; the two extra slots have a queue of their own, so they play
  // beside the lower half.
  tl_int8 queue;
  // The lower slot that covers this upper one while active, or -1.
  tl_int8 pair;
  tl_int8 sibling;
  // The request survives updates in which the slot loses, so a waiting animation can win again
  // without being requested anew.
  bool keep;
  bool fire;
};

// The row number is the slot number, so rows can't be moved without changing pair, sibling and the
// header's constants. The fire flags keep one action from firing its events twice: upper Guard,
// Attack and Damage S fire and their lower counterparts don't, while the paired slots leave it to
// the lower one. ThrowAnim fires in both, but its upper slot is inactive while the lower one is
// active.
constexpr SlotInfo kSlots[AnimMediator::kSlotCount] = {
    {u"Upper Wait", kUpper, 0, 14, -1, true, false},
    {u"Upper SpWait", kUpper, 0, 15, -1, true, false},
    {u"Upper WalkLR", kUpper, 0, 19, 3, false, false},
    {u"Upper WalkFB", kUpper, 0, 20, 2, false, false},
    {u"Upper Turn", kUpper, 0, 21, -1, false, false},
    {u"Upper Guard", kUpper, 0, -1, -1, false, true},
    {u"Upper Attack", kUpper, 0, -1, -1, false, true},
    {u"Upper SpecialAttack", kUpper, 0, 22, -1, false, false},
    {u"Upper Action", kUpper, 0, 23, -1, false, false},
    {u"Upper Damage S", kUpper, 0, -1, -1, false, true},
    {u"Upper Event", kUpper, 0, 24, -1, false, false},
    {u"Upper Damage L", kUpper, 0, 25, -1, false, false},
    {u"Upper ThrowAnim", kUpper, 0, 28, -1, false, true},
    {u"None", kNeither, 0, -1, -1, false, true},
    {u"Lower Wait", kLower, 1, -1, -1, true, true},
    {u"Lower SpWait", kLower, 1, -1, -1, true, true},
    {u"Lower Guard", kLower, 1, -1, -1, true, false},
    {u"Lower Attack", kLower, 1, -1, -1, false, false},
    {u"Lower Damage S", kLower, 1, -1, -1, false, false},
    {u"Lower WalkLR", kLower, 1, -1, 20, false, true},
    {u"Lower WalkFB", kLower, 1, -1, 19, false, true},
    {u"Lower Turn", kLower, 1, -1, -1, false, true},
    {u"Lower SpecialAttack", kLower, 1, -1, -1, false, true},
    {u"Lower Action", kLower, 1, -1, -1, false, true},
    {u"Lower Event", kLower, 1, -1, -1, false, true},
    {u"Lower Damage L", kLower, 1, -1, -1, false, true},
    {u"Lower ExtraAnim", kLower, 2, -1, -1, false, true},
    {u"Lower TaeExtraAnim", kLower, 3, -1, -1, false, true},
    {u"Lower ThrowAnim", kLower, 1, -1, -1, false, true},
};

bool IsExtra(tl_int32 slot) { return slot == AnimMediator::kExtraAnim || slot == AnimMediator::kTaeExtraAnim; }

// -1 stands for "not set" and makes Update fall back on the slot's own weight, start time and
// speed. The queue handle is left alone on purpose: Update passes it as the predecessor when the
// next sub-animation is issued.
void ClearSubAnims(MediatorSlot& s, tl_int32 mask) {
  for (MediatorSubAnim& sub : s.sub) {
    sub.animId = -1;
    sub.loop = 0;
    sub.blendTime = -1.0f;
    sub.maskIndex = mask;
    sub.masterWeight = sub.startTime = sub.playbackSpeed = -1.0f;
    sub.partial = 0;
  }
}

}  // namespace

const tl_wchar* AnimMediator::GetSlotName(tl_int32 slot) {
  return slot >= 0 && slot < kSlotCount ? kSlots[slot].name : u"";
}

tl_int32 AnimMediator::GetSlotQueueIndex(tl_int32 slot) {
  return slot >= 0 && slot < kSlotCount ? kSlots[slot].queue : -1;
}

// ---- creation

AnimMediator* AnimMediator::Create(AnimCtrl* ctrl, TLKR::TLAllocator* heap) {
  if (!ctrl) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  void* memory = TLAllocate(sizeof(AnimMediator), 4, heap);
  if (!memory) return nullptr;
  AnimMediator* m = new (memory) AnimMediator();
  // Set before anything can fail, because Destroy reads the heap from the object, also on the path
  // below.
  m->heap_ = heap;
  m->ctrl_ = ctrl;
  m->queues_ = AnimQueueCtrl::Create(ctrl, heap);
  if (!m->queues_) {
    Destroy(m);
    return nullptr;
  }
  for (tl_int32 i = 0; i < kSlotCount; ++i) {
    MediatorSlot& s = m->slots_[i];
    ClearSubAnims(s, 0);
    s.keepRequest = kSlots[i].keep ? 1 : 0;
    s.fireEvents = kSlots[i].fire ? 1 : 0;
    s.pair = kSlots[i].pair;
    s.sibling = kSlots[i].sibling;
    // Choose works the flags out anew on each update but skips the None slot, which therefore
    // keeps this 1 for good.
    s.active = 1;
  }
  return m;
}

void AnimMediator::Destroy(AnimMediator* mediator) {
  if (!mediator) return;
  // Read before the destructor runs, since the member can't be used afterwards.
  TLKR::TLAllocator* heap = mediator->heap_;
  mediator->~AnimMediator();
  TLDeallocateToHeap(mediator, heap);
}

// The menu items call back into the mediator, so they go first. The AnimCtrl is borrowed and isn't
// destroyed here.
AnimMediator::~AnimMediator() {
  DbgMenuRemoveOwned(debugNode_);
  DbgMenuRemoveOwned(debugPage_);
  AnimQueueCtrl::Destroy(queues_);
}

// ---- requests

MediatorHandle AnimMediator::Request(tl_int32 slot, tl_int32 animId, tl_float32 blendTime, tl_float32 skipFactor,
                                     tl_int8 loop, tl_int32 maskIndex) {
  if (slot < 0 || slot >= kSlotCount) return kInvalidMediatorHandle;
  // A negative blend time asks for the animation's own interpolate time.
  if (blendTime < 0.0f) blendTime = ctrl_->GetAnimInterpolateTime(animId);
  const tl_float32 skipAdvance = ctrl_->GetAnimSkipTime(animId) * skipFactor;
  // The blend grows by the time that will be skipped: a blend of 0.2 with a skip time of 0.1 and a
  // factor of 0.5 gives an advance of 0.05 and a blend of 0.25. A blend of 0 stays 0, so a hard
  // cut remains one.
  if (skipAdvance > 0.0f && blendTime > 0.0f) blendTime += skipAdvance;
  MediatorSlot& s = slots_[slot];
  s.animId = animId;
  s.loop = loop;
  s.blendTime = blendTime;
  s.maskIndex = maskIndex;
  s.skipAdvance = skipAdvance;
  // Everything set on the slot before is wiped, sub-animations included, so the setters and
  // SetSubAnim have to be called after Request.
  s.masterWeight = s.startTime = s.playbackSpeed = -1.0f;
  s.partial = 0;
  s.sync = 0;
  s.syncSource = -1;
  // Makes Update issue the request even if the same id is already playing.
  s.requestChanged = 1;
  ClearSubAnims(s, maskIndex);
  return MediatorHandle{animId, slot};
}

// Starts without a blend at the time the slot's queue had reached, as measured by the next Update.
// A refused request carries slot 30, which the range test below filters out.
MediatorHandle AnimMediator::RequestSynced(tl_int32 slot, tl_int32 animId, tl_int8 loop) {
  const MediatorHandle h = Request(slot, animId, 0.0f, 0.0f, loop, 0);
  if (h.slot < kSlotCount) {
    slots_[h.slot].sync = 1;
    slots_[h.slot].syncSource = -1;
  }
  return h;
}

// Doesn't mark the request as changed: the sub-animation is issued together with the slot's own
// request, so it is set between Request and the next Update. The handle carries the
// sub-animation's id, and the SetSubAnim setters compare it with index 0.
MediatorHandle AnimMediator::SetSubAnim(tl_int32 index, tl_int32 slot, tl_int32 animId, tl_int8 loop,
                                        tl_float32 masterWeight, bool partial) {
  if (index < 0 || index > 2 || slot < 0 || slot >= kSlotCount) return kInvalidMediatorHandle;
  MediatorSubAnim& sub = slots_[slot].sub[index];
  sub.animId = animId;
  sub.loop = loop;
  sub.masterWeight = masterWeight;
  sub.partial = partial ? 1 : 0;
  sub.blendTime = ctrl_->GetAnimInterpolateTime(animId);
  return MediatorHandle{animId, slot};
}

// ---- handles

bool AnimMediator::IsHandleValid(const MediatorHandle& h) const {
  return h.slot >= 0 && h.slot < kSlotCount && slots_[h.slot].animId == h.animId;
}

MediatorSlot* AnimMediator::SlotOf(const MediatorHandle& h) { return IsHandleValid(h) ? &slots_[h.slot] : nullptr; }
const MediatorSlot* AnimMediator::SlotOf(const MediatorHandle& h) const {
  return IsHandleValid(h) ? &slots_[h.slot] : nullptr;
}

void AnimMediator::SetBlendTime(const MediatorHandle& h, tl_float32 t) {
  if (MediatorSlot* s = SlotOf(h)) s->blendTime = t;
}
// Works once: Update sets it back to -1 after passing it on. Speed and master weight are passed on
// again in each update in which the slot wins.
void AnimMediator::SetStartTime(const MediatorHandle& h, tl_float32 t) {
  if (MediatorSlot* s = SlotOf(h)) s->startTime = t;
}
void AnimMediator::SetPlaybackSpeed(const MediatorHandle& h, tl_float32 v) {
  if (MediatorSlot* s = SlotOf(h)) s->playbackSpeed = v;
}
void AnimMediator::SetMasterWeight(const MediatorHandle& h, tl_float32 w) {
  if (MediatorSlot* s = SlotOf(h)) s->masterWeight = w;
}
void AnimMediator::SetSyncSource(const MediatorHandle& h, tl_int32 sourceSlot) {
  if (MediatorSlot* s = SlotOf(h)) {
    s->sync = 1;
    s->syncSource = sourceSlot;
  }
}

namespace {
MediatorSubAnim* FirstSub(MediatorSlot* slots, const MediatorHandle& h) {
  if (h.slot < 0 || h.slot >= AnimMediator::kSlotCount || slots[h.slot].sub[0].animId != h.animId) return nullptr;
  return &slots[h.slot].sub[0];
}
}  // namespace

void AnimMediator::SetSubAnimStartTime(const MediatorHandle& h, tl_float32 t) {
  if (MediatorSubAnim* s = FirstSub(slots_, h)) s->startTime = t;
}
void AnimMediator::SetSubAnimPlaybackSpeed(const MediatorHandle& h, tl_float32 v) {
  if (MediatorSubAnim* s = FirstSub(slots_, h)) s->playbackSpeed = v;
}
void AnimMediator::SetSubAnimMasterWeight(const MediatorHandle& h, tl_float32 w) {
  if (MediatorSubAnim* s = FirstSub(slots_, h)) s->masterWeight = w;
}

bool AnimMediator::IsHandleActive(const MediatorHandle& h) const {
  const MediatorSlot* s = SlotOf(h);
  return s && queues_->IsBusy(s->queue);
}

bool AnimMediator::IsQueueAlive(const MediatorHandle& h) const {
  const MediatorSlot* s = SlotOf(h);
  return s && queues_->IsAlive(s->queue);
}

// Reports what the queue has as current, which needn't be the id in the handle.
tl_int32 AnimMediator::GetCurrentAnimId(const MediatorHandle& h) const {
  const MediatorSlot* s = SlotOf(h);
  return s ? queues_->GetCurrentAnimId(s->queue) : -1;
}

AnimPlayHandle AnimMediator::GetPlayHandle(const MediatorHandle& h) const {
  const MediatorSlot* s = SlotOf(h);
  return s ? queues_->GetEntryHandle(s->queue) : kInvalidAnimPlayHandle;
}

tl_float32 AnimMediator::GetLocalTime(const MediatorHandle& h) const {
  const MediatorSlot* s = SlotOf(h);
  return s && queues_->GetQueue(s->queue) ? ctrl_->GetSlotLocalTime(queues_->GetEntryHandle(s->queue)) : -1.0f;
}

// ---- per frame

void AnimMediator::Choose() {
  tl_int32 upper = -1, lower = -1;
  for (tl_int32 i = 0; i < kSlotCount; ++i) {
    MediatorSlot& s = slots_[i];
    if (i == kNoneSlot) continue;
    s.active = 0;
    if (IsExtra(i)) {
      if (s.HasRequest()) {
        s.active = 1;
        s.partial = 1;
      }
      continue;
    }
    // The last requesting slot in index order wins its half, so a higher number means higher
    // priority. With requests in 0, 6 and 14, slot 6 wins above and slot 14 below.
    if (s.HasRequest()) (i < kNoneSlot ? upper : lower) = i;
  }
  if (upper >= 0) slots_[upper].active = 1;
  if (lower >= 0) slots_[lower].active = 1;
  // A full-body lower animation covers both halves.
  for (tl_int32 i = 0; i < kNoneSlot; ++i)
    if (slots_[i].pair >= 0 && slots_[slots_[i].pair].active) slots_[i].active = 0;
  // If slot 20 wins, slot 19 becomes active as well, although it lost the choice. A sibling
  // without a request issues nothing.
  for (tl_int32 i = 0; i < kSlotCount; ++i)
    if (slots_[i].active && slots_[i].sibling >= 0) slots_[slots_[i].sibling].active = 1;
  bool anyLower = false;
  // The range includes the two extra slots, so one of them being active is enough to keep Lower
  // Wait from being activated here.
  for (tl_int32 i = kLowerWait; i < kSlotCount; ++i) anyLower = anyLower || slots_[i].active;
  if (!anyLower) slots_[kLowerWait].active = 1;
}

AnimQueueHandle AnimMediator::Issue(tl_int32 animId, tl_int8 loop, tl_float32 blend, tl_int32 mask, tl_uint8 partial,
                                    AnimQueueHandle previous) {
  AnimQueueEntry e;
  e.animId = animId;
  e.loop = loop;
  e.blendTime = noBlend_ ? 0.0f : blend;
  e.maskIndex = mask;
  e.partial = partial;
  e.keepTime = keepTime_;
  return queues_->Request(e, previous);
}

void AnimMediator::Update(tl_float32 dt) {
  Choose();

  // Blend times of the halves; the last qualifying slot in index order counts.
  tl_float32 blend[2] = {0.0f, 0.0f};
  // This pass has to finish before anything is issued: a synced slot reads the queue time of
  // another slot, whose queue the next pass may replace.
  for (tl_int32 i = 0; i < kSlotCount; ++i) {
    MediatorSlot& s = slots_[i];
    const bool pairActive = s.pair >= 0 && slots_[s.pair].active;
    if (s.HasRequest() && (s.active || pairActive) && s.blendTime >= 0.0f)
      blend[kSlots[i].half == kLower ? 1 : 0] = noBlend_ ? 0.0f : s.blendTime;
    // A slot with no live queue takes the time of its pair, so an upper slot can later join where
    // the full-body animation stands. If neither is alive the last time is kept.
    if (queues_->IsAlive(s.queue)) {
      s.queueTime = queues_->GetLocalTime(s.queue);
    } else if (s.pair >= 0 && queues_->IsAlive(slots_[s.pair].queue)) {
      s.queueTime = queues_->GetLocalTime(slots_[s.pair].queue);
    }
  }

  bool used[4] = {false, false, false, false};
  bool subValuesPassed = false;
  bool subReplaced = false;
  AnimQueueHandle replaced[3] = {kInvalidAnimQueueHandle, kInvalidAnimQueueHandle, kInvalidAnimQueueHandle};
  for (tl_int32 i = 0; i < kSlotCount; ++i) {
    MediatorSlot& s = slots_[i];
    const tl_int32 qi = kSlots[i].queue;
    if (s.active && s.HasRequest()) {
      // A request already running is left alone; it is issued again when its queue has died, when
      // Request was called since the last update, or when the queue was last asked for another id.
      if (!(queues_->IsAlive(s.queue) && !s.requestChanged && queues_->GetLastRequestedId(s.queue) == s.animId)) {
        if (s.sync) {
          const tl_int32 source = s.syncSource < 0 ? i : s.syncSource;
          if (source < kSlotCount) s.startTime = slots_[source].queueTime;
        }
        s.queue = Issue(s.animId, s.loop, s.blendTime, s.maskIndex, s.partial, mainQueues_[qi]);
        mainQueues_[qi] = s.queue;
        for (tl_int32 k = 0; k < 3; ++k) {
          MediatorSubAnim& sub = s.sub[k];
          if (sub.animId < 0) continue;
          // Taken once, before the first handle is overwritten. A later copy could hold handles
          // issued in this pass, and the loop at the end would stop them.
          if (!subReplaced) {
            for (tl_int32 r = 0; r < 3; ++r) replaced[r] = subQueues_[r];
            subReplaced = true;
          }
          sub.queue = Issue(sub.animId, sub.loop, sub.blendTime, sub.maskIndex, sub.partial, sub.queue);
          subQueues_[k] = sub.queue;
        }
      }
      if (queues_->IsAlive(s.queue)) {
        if (s.masterWeight >= 0.0f) queues_->SetMasterWeight(s.queue, s.masterWeight);
        if (s.playbackSpeed >= 0.0f) queues_->SetPlaybackSpeed(s.queue, s.playbackSpeed);
        if (s.startTime >= 0.0f) queues_->SetStartTime(s.queue, s.startTime);
        if (s.skipAdvance > 0.0f) ctrl_->SetPendingTimeAdvance(s.skipAdvance);
        for (MediatorSubAnim& sub : s.sub) {
          if (sub.animId < 0 || !queues_->IsAlive(sub.queue)) continue;
          // A value not set on the sub-animation comes from the slot: a weight of -1 with a slot
          // weight of 0.5 gives 0.5.
          queues_->SetMasterWeight(sub.queue, sub.masterWeight >= 0.0f ? sub.masterWeight : s.masterWeight);
          queues_->SetStartTime(sub.queue, sub.startTime >= 0.0f ? sub.startTime : s.startTime);
          queues_->SetPlaybackSpeed(sub.queue, sub.playbackSpeed >= 0.0f ? sub.playbackSpeed : s.playbackSpeed);
          sub.startTime = -1.0f;
          subValuesPassed = true;
        }
        // Cleared after the loop above, which still falls back on the slot's start time. Left set,
        // it would put the animation back to that time on each update.
        s.startTime = -1.0f;
        s.skipAdvance = -1.0f;
      }
      // Extra slots drop their request by themselves once the queue is no longer busy; the queue
      // then counts as unused and is stopped below if still alive.
      if (IsExtra(i)) {
        if (queues_->IsBusy(s.queue)) {
          used[qi] = true;
        } else {
          s.animId = -1;
          s.blendTime = -1.0f;
        }
      } else {
        used[qi] = true;
      }
    } else {
      // Only the slot forgets its queue. The handle lives on in mainQueues_ or subQueues_, where
      // the next winner follows on from it or the loops below stop it.
      s.queue = kInvalidAnimQueueHandle;
      for (MediatorSubAnim& sub : s.sub) sub.queue = kInvalidAnimQueueHandle;
      const bool pairActive = s.pair >= 0 && slots_[s.pair].active;
      // A request that lost is dropped unless its lower pair plays in its place or the slot keeps
      // requests. When Upper Attack wins, a request in Upper WalkFB is gone but one in Upper Wait
      // stays.
      if (!pairActive && !s.keepRequest) {
        s.animId = -1;
        s.blendTime = -1.0f;
        for (MediatorSubAnim& sub : s.sub) {
          sub.animId = -1;
          sub.blendTime = -1.0f;
        }
      }
    }
    s.requestChanged = 0;
  }

  // Queue 0 fades out with the upper blend time, queues 1 to 3 with the lower one.
  for (tl_int32 q = 0; q < 4; ++q)
    if (!used[q] && queues_->IsAlive(mainQueues_[q])) queues_->Stop(mainQueues_[q], q == 0 ? blend[0] : blend[1]);
  // No sub-animation was driven in this update, so whatever still plays in the sub queues is faded
  // out.
  if (!subValuesPassed) {
    for (AnimQueueHandle h : subQueues_)
      if (queues_->IsAlive(h)) queues_->Stop(h, blend[1]);
  }
  for (AnimQueueHandle h : replaced)
    if (queues_->IsAlive(h)) queues_->Stop(h, blend[1]);

  // Comes last, so that the requests, values and stops made above are already in place when the
  // queues step.
  queues_->Update(dt);
  // Both switches hold for one update; the owner has to set them again for the next.
  noBlend_ = 0;
  keepTime_ = 0;
}

void AnimMediator::FireTimeActEvents(TaeAnimEvent* handler) {
  queues_->ClearLinks();
  if (!handler) return;
  for (const MediatorSlot& s : slots_) {
    // A slot can be active without a request, as Lower Wait is when chosen as the fallback. Its
    // queue handle is then the invalid one, which the liveness test catches.
    if (!s.active || !s.fireEvents || !queues_->IsAlive(s.queue)) continue;
    ctrl_->DispatchPlayingAnimation(queues_->GetEntryHandle(s.queue), *handler);
  }
}

}  // namespace NS_ZARN
