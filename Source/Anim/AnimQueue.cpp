/*
 * Plays sequences of animations for several queues on one shared slot player. A request becomes a
 * pending entry, matching links put their targets in front of it, and a later Update hands the
 * front entry to the control and frees it. The play handle that comes back is the queue's hold on
 * its slot, and a new request can take it over from an earlier queue to fade from it or wait on
 * it. Links from a given id are matched as entries go in, so they have to be listed beforehand.
 */
#include "Source/Anim/AnimQueue.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

// ---- links

bool AnimQueueLink::FromEvent(const TaeEventCursor& cursor, AnimQueueLink* out) {
  if (!out || cursor.type != 24 || !cursor.params || cursor.paramSize < 16) return false;
  out->start = cursor.GetStart();
  out->end = cursor.GetEnd();
  out->mode = static_cast<tl_int32>(cursor.GetParamWord(0));
  out->fromId = static_cast<tl_int32>(cursor.GetParamWord(1));
  out->toId = static_cast<tl_int32>(cursor.GetParamWord(2));
  out->blendFrames = static_cast<tl_int32>(cursor.GetParamWord(3));
  out->source = cursor.image;
  out->event = cursor.event;
  return true;
}

const tl_wchar* AnimQueueLinkModeText(tl_int32 mode) {
  switch (mode) {
    case AnimQueueLink::kWaitForEnd:
      return u"再生しきってから次へ";
    case AnimQueueLink::kMatchTime:
      return u"再生時間をあわせて次へ";
    case AnimQueueLink::kAtOnce:
      return u"すぐに次へ";
    default:
      return u"なし";
  }
}

// ---- one queue

void AnimQueue::Init(tl_uint16 index, AnimCtrl* ctrl) {
  ctrl_ = ctrl;
  handle_ = index;
}

// A queue whose animation has ended with nothing pending is not busy, yet not idle either: it
// still holds the play handle until a reset.
bool AnimQueue::IsBusy() const { return pendingCount_ > 0 || ctrl_->IsSlotPlaying(current_); }

// The slot itself is left running, so a caller that wants it to end must act on it before this
// clears the handle.
void AnimQueue::Reset() {
  current_ = kInvalidAnimPlayHandle;
  endTime_ = -1.0f;
  lastRequestedId_ = -1;
  startTime_ = masterWeight_ = playbackSpeed_ = -1.0f;
  fadeSource_ = kInvalidAnimPlayHandle;
  pendingCount_ = 0;
  links_.clear();
  for (AnimQueueEntry& e : entries_) e = AnimQueueEntry();
  // The index stays in the low half while the generation above it goes up by one and wraps:
  // 0x00010002 becomes 0x00020002, and 0xFFFF0002 becomes 0x00000002.
  const tl_uint32 generation = ((handle_ >> 16) + 1) & 0xFFFF;
  handle_ = (generation << 16) | (handle_ & 0xFFFF);
}

void AnimQueue::SetPlaybackSpeed(tl_float32 s) {
  playbackSpeed_ = s;
  if (s > -1.0f) ctrl_->SetSlotPlaybackSpeed(current_, s);
}

tl_int32 AnimQueue::GetCurrentAnimId() const {
  if (current_ != kInvalidAnimPlayHandle) return ctrl_->GetSlotAnimId(current_);
  return pendingCount_ > 0 ? entries_[pending_[0]].animId : -1;
}

// The pending order holds indices into entries_, and an entry in use has its index there once. A
// free entry therefore means that pending_ has room too, which Push and PushFront rely on without
// a check.
tl_int32 AnimQueue::AllocEntry() {
  for (tl_int32 i = 0; i < kEntryCount; ++i)
    if (entries_[i].IsFree()) return i;
  return -1;
}

void AnimQueue::FreeFront() {
  if (pendingCount_ == 0) return;
  entries_[pending_[0]] = AnimQueueEntry();
  for (tl_int32 i = 1; i < pendingCount_; ++i) pending_[i - 1] = pending_[i];
  --pendingCount_;
}

void AnimQueue::PushFront(tl_int32 entry) {
  for (tl_int32 i = pendingCount_; i > 0; --i) pending_[i] = pending_[i - 1];
  pending_[0] = entry;
  ++pendingCount_;
}

bool AnimQueue::Push(const AnimQueueEntry& e) {
  // A negative id would leave the entry marked as free while it was pending, so it is refused.
  const tl_int32 at = e.animId >= 0 ? AllocEntry() : -1;
  if (at < 0) return false;
  entries_[at] = e;
  pending_[pendingCount_++] = at;
  InsertLink(at);
  return true;
}

void AnimQueue::AddLink(const AnimQueueLink& link) {
  for (const AnimQueueLink& l : links_)
    if (l.SameEvent(link)) return;
  links_.push_back(link);
}

// Takes the first link that leads from the entry's id, or from any id when entry is -1, and puts
// its target at the front, then repeats this for the target. With links 10 to 20 and 20 to 30,
// pushing 10 leaves 30, 20, 10 pending. A cycle of links ends when no entry is free.
bool AnimQueue::InsertLink(tl_int32 entry) {
  const AnimQueueLink* found = nullptr;
  for (const AnimQueueLink& l : links_) {
    if (entry >= 0 ? l.fromId == entries_[entry].animId : l.fromId < 0) {
      found = &l;
      break;
    }
  }
  if (!found || found->toId < 0) return false;
  const tl_int32 at = AllocEntry();
  if (at < 0) return false;
  AnimQueueEntry& n = entries_[at];
  // The id has to be set before the recursive call below, or AllocEntry would hand out the same
  // entry again.
  n.animId = found->toId;
  n.linkMode = found->mode;
  n.linkStart = found->start;
  n.linkEnd = found->end;
  n.maskIndex = entry >= 0 ? entries_[entry].maskIndex : 0;
  n.partial = entry >= 0 ? entries_[entry].partial : 0;
  n.loop = 0;
  n.blendTime = -1.0f;
  n.keepTime = 0;
  // Whole seconds: the frame count is divided by 30 as an integer.
  if (entry >= 0 && found->blendFrames >= 0) entries_[entry].blendTime = static_cast<tl_float32>(found->blendFrames / 30);
  PushFront(at);
  InsertLink(at);
  return true;
}

void AnimQueue::Advance() {
  if (pendingCount_ == 0) return;
  const AnimQueueEntry e = entries_[pending_[0]];
  if (!ctrl_->HasAnim(e.animId)) {
    FreeFront();
    Advance();
    ctrl_->StopSlot(current_ != kInvalidAnimPlayHandle ? current_ : fadeSource_);
    current_ = fadeSource_ = kInvalidAnimPlayHandle;
    return;
  }
  tl_float32 offset = 0.0f;
  // A time-matched entry starts as far in as the fade source has played past the link's start,
  // held between 0 and its own duration. A source at 1.5 with a link start of 0.5 gives 1.0, cut
  // to 0.8 if the new animation lasts 0.8. This must come before fadeSource_ is cleared below.
  if (e.linkMode == AnimQueueLink::kMatchTime) {
    tl_float32 t = ctrl_->GetSlotLocalTime(fadeSource_);
    if (e.linkStart > 0.0f) t -= e.linkStart;
    const tl_float32 duration = ctrl_->GetAnimDuration(e.animId);
    offset = t < 0.0f ? 0.0f : (t > duration ? (duration > 0.0f ? duration : 0.0f) : t);
  }
  const AnimPlayHandle from = current_ != kInvalidAnimPlayHandle ? current_ : fadeSource_;
  fadeSource_ = kInvalidAnimPlayHandle;
  const bool hadNoCurrent = current_ == kInvalidAnimPlayHandle;
  const tl_float32 blend = e.blendTime >= 0.0f ? e.blendTime : ctrl_->GetAnimInterpolateTime(e.animId);
  current_ = ctrl_->Play(e.animId, blend, e.loop, from, static_cast<tl_uint32>(e.maskIndex), e.partial != 0);
  ctrl_->SetSlotFadeIn(current_, blend);
  endTime_ = -1.0f;
  if (masterWeight_ > -1.0f) ctrl_->SetSlotMasterWeight(current_, masterWeight_);
  if (playbackSpeed_ > -1.0f) ctrl_->SetSlotPlaybackSpeed(current_, playbackSpeed_);
  // The start time and keepTime belong to the requested animation and apply when it is the first
  // one this queue starts. After an inserted transition current_ is already set, so they are
  // passed over.
  if (hadNoCurrent && lastRequestedId_ == e.animId) {
    if (startTime_ > -1.0f) ctrl_->SetSlotLocalTime(current_, startTime_);
    if (e.keepTime) ctrl_->SetSlotKeepTimeOnFadeOut(current_, true);
  }
  if (offset > 0.0f) ctrl_->SetSlotLocalTime(current_, offset);
  FreeFront();
}

void AnimQueue::Update(tl_float32 dt) {
  if (!ctrl_->IsSlotPlaying(current_)) {
    Advance();
    return;
  }
  // The weight is handed over and then forgotten, unlike the speed, which is kept for animations
  // started later.
  if (masterWeight_ > -1.0f) {
    ctrl_->SetSlotMasterWeight(current_, masterWeight_);
    masterWeight_ = -1.0f;
  }
  // An end time is set while the queue waits on a link window. A loop of 2.0 would never reach a
  // window end of 2.5, so a time within dt of either end of the loop also ends the wait: with dt
  // 0.1, both 1.95 and 0.05 do.
  if (endTime_ >= 0.0f) {
    const tl_float32 t = ctrl_->GetSlotLocalTime(current_);
    bool next = t >= endTime_;
    if (!next && ctrl_->GetSlotLoop(current_)) {
      const tl_float32 duration = ctrl_->GetSlotAnimDuration(current_);
      next = t > duration - dt || t < dt;  // it has just wrapped
    }
    if (next) Advance();
  } else if (InsertLink(-1)) {
    Advance();
  }
}

void AnimQueue::Stop(tl_float32 fadeTime) {
  ctrl_->FadeOutSlot(current_, fadeTime);
  Reset();
}

void AnimQueue::StopNow() {
  ctrl_->StopSlot(current_);
  Reset();
}

// ---- the six queues

AnimQueueCtrl* AnimQueueCtrl::Create(AnimCtrl* ctrl, TLKR::TLAllocator* heap) {
  if (!ctrl) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  void* memory = TLAllocate(sizeof(AnimQueueCtrl), 4, heap);
  if (!memory) return nullptr;
  AnimQueueCtrl* q = new (memory) AnimQueueCtrl();
  q->heap_ = heap;
  q->ctrl_ = ctrl;
  for (tl_int32 i = 0; i < kQueueCount; ++i) q->queues_[i].Init(static_cast<tl_uint16>(i), ctrl);
  return q;
}

AnimQueueCtrl::~AnimQueueCtrl() { DbgMenuRemoveOwned(debugNode_); }

void AnimQueueCtrl::Destroy(AnimQueueCtrl* queues) {
  if (!queues) return;
  // Read before the destructor runs, because the member is gone after it.
  TLKR::TLAllocator* heap = queues->heap_;
  queues->~AnimQueueCtrl();
  TLDeallocateToHeap(queues, heap);
}

AnimQueue* AnimQueueCtrl::GetQueue(AnimQueueHandle handle) {
  const tl_uint32 index = handle & 0xFFFF;
  if (handle == kInvalidAnimQueueHandle || index >= static_cast<tl_uint32>(kQueueCount)) return nullptr;
  return queues_[index].GetHandle() == handle ? &queues_[index] : nullptr;
}

const AnimQueue* AnimQueueCtrl::GetQueue(AnimQueueHandle handle) const {
  return const_cast<AnimQueueCtrl*>(this)->GetQueue(handle);
}

AnimQueueHandle AnimQueueCtrl::Request(const AnimQueueEntry& entry, AnimQueueHandle previous) {
  AnimQueue* q = nullptr;
  for (AnimQueue& candidate : queues_) {
    if (candidate.IsIdle()) {
      q = &candidate;
      break;
    }
  }
  if (!q) return kInvalidAnimQueueHandle;
  // When the previous handle names the very queue that was picked, the reset gives it a new
  // generation, so the lookup below finds nothing and the queue does not copy from itself.
  if (GetQueue(previous) == q) q->Reset();
  AnimQueue* p = GetQueue(previous);
  // The links have to arrive before Push, which matches them against the new entry.
  if (p) q->CopyLinks(*p);
  q->Push(entry);
  q->SetLastRequestedId(entry.animId);
  if (p && !p->IsIdle()) {
    q->SetFadeSource(p->GetCurrent());
    const AnimQueueEntry* first = q->GetPending(0);
    if (first && first->linkMode == AnimQueueLink::kWaitForEnd) {
      // Wait for the end of the link window of the animation the previous queue plays.
      q->SetCurrent(p->GetCurrent());
      q->SetEndTime(first->linkEnd);
    }
    p->Reset();
  }
  return q->GetHandle();
}

void AnimQueueCtrl::Stop(AnimQueueHandle handle, tl_float32 fadeTime) {
  if (AnimQueue* q = GetQueue(handle)) q->Stop(fadeTime);
}

void AnimQueueCtrl::StopAll() {
  for (AnimQueue& q : queues_)
    if (q.IsBusy()) q.StopNow();
}

void AnimQueueCtrl::AddLink(const AnimQueueLink& link) {
  for (AnimQueue& q : queues_)
    if (q.IsBusy()) q.AddLink(link);
}

void AnimQueueCtrl::ClearLinks() {
  for (AnimQueue& q : queues_)
    if (q.IsBusy()) q.ClearLinks();
}

void AnimQueueCtrl::Update(tl_float32 dt) {
  for (AnimQueue& q : queues_)
    if (q.IsBusy()) q.Update(dt);
}

bool AnimQueueCtrl::IsAlive(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q && !q->IsIdle();
}

bool AnimQueueCtrl::IsBusy(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q && q->IsBusy();
}

AnimPlayHandle AnimQueueCtrl::GetEntryHandle(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q ? q->GetCurrent() : kInvalidAnimPlayHandle;
}

tl_int32 AnimQueueCtrl::GetLastRequestedId(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q && !q->IsIdle() ? q->GetLastRequestedId() : -1;
}

tl_int32 AnimQueueCtrl::GetCurrentAnimId(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q ? q->GetCurrentAnimId() : -1;
}

// A stale handle gives 0, the same as an animation at its start; IsAlive tells the two apart.
tl_float32 AnimQueueCtrl::GetLocalTime(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q ? ctrl_->GetSlotLocalTime(q->GetCurrent()) : 0.0f;
}

tl_float32 AnimQueueCtrl::GetDuration(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q ? ctrl_->GetSlotAnimDuration(q->GetCurrent()) : 0.0f;
}

tl_float32 AnimQueueCtrl::GetRemainingTime(AnimQueueHandle handle) const {
  const AnimQueue* q = GetQueue(handle);
  return q ? ctrl_->GetSlotRemainingTime(q->GetCurrent()) : 0.0f;
}

// The time is read when the requested animation starts, so it has to be set before the Update that
// starts it.
void AnimQueueCtrl::SetStartTime(AnimQueueHandle handle, tl_float32 t) {
  if (AnimQueue* q = GetQueue(handle)) q->SetStartTime(t);
}

void AnimQueueCtrl::SetMasterWeight(AnimQueueHandle handle, tl_float32 w) {
  if (AnimQueue* q = GetQueue(handle)) q->SetMasterWeight(w);
}

void AnimQueueCtrl::SetPlaybackSpeed(AnimQueueHandle handle, tl_float32 s) {
  if (AnimQueue* q = GetQueue(handle)) q->SetPlaybackSpeed(s);
}

}  // namespace NS_ZARN
