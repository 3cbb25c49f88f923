/*
 * Plays animations in a fixed array of slots and turns them, frame by frame, into weighted
 * controls on one animated skeleton. Play claims a slot and may set the previous one fading;
 * Update then advances the fades, releases finished slots, takes the root motion, steps the
 * controls and sets the per-bone weights. Stops and fades merely change a slot's state, and the
 * release itself waits for the next Update. The order within a frame is Update, SamplePose, then
 * one of the ApplyPose methods, which also ends a pending time advance.
 */
#include "Source/Anim/AnimCtrl.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"

namespace NS_ZARN {

namespace {
// A fading-out slot whose weight is at or below this counts as silent and is released, even if
// fade time remains.
constexpr tl_float32 kFadeFloor = 0.0001f;

// A track weight as its byte: held within 0..255 before the conversion (the fraction is
// dropped, as the conversion drops it); not a number gives 0.
hkUint8 TrackWeightByte(tl_float32 weight) {
  // Written as a negated comparison so that a NaN, which fails every comparison, also ends here
  // and never reaches the cast, where it would be undefined.
  if (!(weight > 0.0f)) return 0;
  if (weight >= 255.0f) return 255;
  return static_cast<hkUint8>(weight);
}
}

// ---- creation and teardown

AnimCtrl* AnimCtrl::Create(AnimPackageCapsule* resource, TLKR::TLAllocator* heap, tl_uint32 slotCount,
                           tl_uint32 tableCapacity, bool buildMasks) {
  // The slot limit keeps handles unambiguous: with at most 0xFFFF slots the highest index is
  // 0xFFFE, so no slot's handle can equal the all-ones invalid handle, whatever its generation.
  if (!resource || !resource->GetAnim() || !resource->GetAnim()->GetSkeleton() || slotCount == 0 || slotCount > 0xFFFF)
    return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  void* memory = TLAllocate(sizeof(AnimCtrl), 16, heap);
  if (!memory) return nullptr;
  AnimCtrl* ctrl = new (memory) AnimCtrl();
  ctrl->heap_ = heap;
  // A half-built controller goes through the normal teardown, so Build may stop at any point as
  // long as each member is either still null or fully set up.
  if (!ctrl->Build(resource, slotCount, tableCapacity, buildMasks)) {
    Destroy(ctrl);
    return nullptr;
  }
  return ctrl;
}

void AnimCtrl::Destroy(AnimCtrl* ctrl) {
  if (!ctrl) return;
  // The heap pointer lives inside the object, so it is copied out before the destructor runs.
  TLKR::TLAllocator* heap = ctrl->heap_;
  ctrl->~AnimCtrl();
  TLDeallocateToHeap(ctrl, heap);
}

bool AnimCtrl::Build(AnimPackageCapsule* resource, tl_uint32 slotCount, tl_uint32 tableCapacity, bool buildMasks) {
  skeleton_ = resource->GetAnim()->GetSkeleton();
  ownerName_ = resource->GetName().c_str();
  animated_ = new hkaAnimatedSkeleton(skeleton_);
  animated_->setReferencePoseWeightThreshold(0.05f);
  pose_ = new hkaPose(skeleton_);
  pose_->setToReferencePose();
  void* tableMemory = TLAllocate(sizeof(ChrAnimTable), 16, heap_);
  if (!tableMemory) return false;
  table_ = new (tableMemory) ChrAnimTable(tableCapacity, resource->GetName(), this);
  table_->RefreshActivePackage();
  void* slotMemory = TLAllocate(sizeof(AnimSlot) * slotCount, 16, heap_);
  if (!slotMemory) return false;
  slots_ = static_cast<AnimSlot*>(slotMemory);
  for (tl_uint32 i = 0; i < slotCount; ++i) new (&slots_[i]) AnimSlot();
  // Set only once every slot is constructed. The destructor loops up to this count, so after an
  // earlier failure it touches no raw memory.
  slotCount_ = slotCount;
  const AnimEntry* first = table_->FirstBoundEntry();
  for (tl_uint32 i = 0; i < slotCount; ++i) {
    AnimSlot& slot = slots_[i];
    slot.index = static_cast<tl_uint16>(i);
    slot.owner = this;
    // Each slot keeps this one control for its whole life. The table's first bound entry is only a
    // starting binding, which StartSlot replaces with the binding of the animation played.
    slot.control = new ZarnDefaultAnimationControl(first ? first->binding : nullptr);
    slot.control->setMasterWeight(0.0f);
    slot.control->setPlaybackSpeed(1.0f);
    slot.control->setEaseInCurve(0, 0, 1, 1);
    slot.control->setEaseOutCurve(1, 1, 0, 0);
    // Eased out at once and given zero weight, so an idle control adds nothing to the blend
    // although it is already attached to the skeleton.
    slot.control->easeOut(0.0f);
    slot.control->setWeight(0.0f);
    animated_->addAnimationControl(slot.control);
    slot.frameWeight = 1.0f;
    slot.fadeOutStartWeight = 1.0f;
  }
  if (buildMasks) BuildMasks();
  noLoopListener_ = new NoLoopAnimCtrlListener;
  loopListener_ = new LoopAnimCtrlListener;
  samplingJob_ = hkKitAllocate(64);
  return true;
}

AnimCtrl::~AnimCtrl() {
  // Teardown runs from users to used: listeners come off the controls before they are deleted,
  // controls leave the animated skeleton before their reference is dropped, and the table goes
  // after the slots that point at its entries.
  ReleaseDebugState();
  hkKitFree(samplingJob_);
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    if (slots_[i].control && slots_[i].listener) slots_[i].control->removeDefaultControlListener(slots_[i].listener);
  }
  delete noLoopListener_;
  delete loopListener_;
  // Masks 1 and 2 share one array.
  TLDeallocateToHeap(masks_[1], heap_);
  TLDeallocateToHeap(masks_[3], heap_);
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    if (slots_[i].control) {
      animated_->removeAnimationControl(slots_[i].control);
      // Drops the reference held since the control was created in Build; the animated skeleton's
      // own was given up by the removal above.
      slots_[i].control->removeReference();
    }
    slots_[i].~AnimSlot();
  }
  TLDeallocateToHeap(slots_, heap_);
  if (table_) {
    table_->~ChrAnimTable();
    TLDeallocateToHeap(table_, heap_);
  }
  if (pose_) pose_->removeReference();
  if (animated_) animated_->removeReference();
}

// Fills one byte per bone, 255 for bones the mask covers and 0 for the rest. Mask 0 stays null and
// means unmasked. Without a "Spine" bone, or when memory runs out, all masks stay null and Play
// treats every mask index as unmasked.
void AnimCtrl::BuildMasks() {
  const int spine = skeleton_->findBone("Spine");
  if (spine < 0) return;
  const tl_uint32 bones = static_cast<tl_uint32>(skeleton_->m_numBones);
  tl_uint8* upper = static_cast<tl_uint8*>(TLAllocate(bones ? bones : 1, 4, heap_));
  tl_uint8* armless = static_cast<tl_uint8*>(TLAllocate(bones ? bones : 1, 4, heap_));
  if (!upper || !armless) {
    TLDeallocateToHeap(upper, heap_);
    TLDeallocateToHeap(armless, heap_);
    return;
  }
  // A bone lies below another when its parent chain reaches it (parents precede children).
  auto below = [&](tl_uint32 bone, int root) {
    // The walk starts at the bone itself, so the root of a branch belongs to it: "Spine" gets 255,
    // and a clavicle gets 0 in the armless mask. A parent index of -1 ends the walk.
    for (int b = static_cast<int>(bone); b >= 0; b = skeleton_->m_parentIndices[b]) {
      if (b == root) return true;
    }
    return false;
  };
  const int clavicles[2] = {skeleton_->findBone("L_Clavicle"), skeleton_->findBone("R_Clavicle")};
  for (tl_uint32 i = 0; i < bones; ++i) {
    upper[i] = below(i, spine) ? 255 : 0;
    armless[i] = upper[i];
    for (int c : clavicles)
      if (c >= 0 && below(i, c)) armless[i] = 0;
  }
  masks_[1] = masks_[2] = upper;
  masks_[3] = armless;
}

tl_int32 AnimCtrl::FindBoneIndex(const char* name) const {
  return skeleton_ && name ? skeleton_->findBone(name) : -1;
}

// ---- slots

tl_uint32 AnimCtrl::GetSlotEntryFlags(AnimPlayHandle handle) const {
  const AnimSlot* slot = GetSlot(handle);
  return slot && slot->entry ? slot->entry->flags : 0u;
}

tl_uint32 AnimCtrl::GetSlotTableWord(AnimPlayHandle handle) const {
  const AnimSlot* slot = GetSlot(handle);
  tl_uint32 place = 0;
  tl_int32 index = 0;
  if (!slot || !slot->entry || !table_ || !table_->LocateEntry(slot->entry, &place, &index)) return 0u;
  // For example, place 2 and index 5 give 0x02000005.
  return (place & 0xFFu) << 24 | (static_cast<tl_uint32>(index) & 0xFFFFFFu);
}

// Handle 0x00030002 means slot 2 in its generation 3. StartSlot raises the generation, so older
// handles to that slot stop matching. Releasing does not, so a handle still finds its slot after
// the release, and callers that need a running animation must also test IsBusy.
AnimSlot* AnimCtrl::GetSlot(AnimPlayHandle handle) const {
  if (handle == kInvalidAnimPlayHandle) return nullptr;
  const tl_uint32 index = handle & 0xFFFF;
  if (index >= slotCount_) return nullptr;
  AnimSlot& slot = slots_[index];
  if (slot.index != index || slot.generation != (handle >> 16)) return nullptr;
  return &slot;
}

// Looks for a slot in three passes: a free one, then a busy one with no weight, then one that is
// audible and has to be cut off. The caller must release a busy result before starting it. A
// controller with a single slot hands that one out regardless of its state.
AnimSlot* AnimCtrl::FindFreeSlot() {
  if (slotCount_ == 1) return &slots_[0];
  for (tl_uint32 i = 0; i < slotCount_; ++i)
    if (!slots_[i].IsBusy()) return &slots_[i];
  for (tl_uint32 i = 0; i < slotCount_; ++i)
    if (slots_[i].control && slots_[i].control->getWeight() <= 0.0f) return &slots_[i];
  AnimSlot* best = nullptr;
  tl_int32 bestRank = 3;
  tl_float32 bestTime = 0.0f;
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    // Both comparisons are strict, starting from rank 3 and time 0, so a slot that has not
    // advanced since its start is not taken here and the result can be null.
    if (slots_[i].rank < bestRank && slots_[i].elapsed > bestTime) {
      best = &slots_[i];
      bestRank = slots_[i].rank;
      bestTime = slots_[i].elapsed;
    }
  }
  return best;
}

AnimEntry* AnimCtrl::FindBound(tl_int32 id) const {
  AnimEntry* entry = nullptr;
  return table_ && table_->FindAnim(id, &entry) ? entry : nullptr;
}

// Binds the animation to a free slot and resets what the last user left there. When the id has no
// bound entry it returns before the generation changes, so the slot and its old handles stay as
// they were.
bool AnimCtrl::StartSlot(AnimSlot& slot, tl_int32 id, tl_int8 loop) {
  if (slot.IsBusy()) return false;
  AnimEntry* entry = FindBound(id);
  if (!entry) return false;
  slot.generation = static_cast<tl_uint16>(slot.generation + 1);
  ZarnDefaultAnimationControl* c = slot.control;
  c->setAnimationBinding(entry->binding);
  slot.entry = entry;
  // ApplyTrackWeights may have left the reused control with masked tracks, so all tracks go back
  // to full.
  for (int t = 0; t < c->getNumTransformTrackWeights(); ++t) c->setTransformTrackWeight(t, 255);
  c->setPlaybackSpeed(1.0f);
  c->setLocalTime(0.0f);
  c->setMasterWeight(1.0f);
  slot.rank = 1;
  // The time-act data carries no loop flag of its own here: a negative loop plays once.
  slot.loop = loop > 0 ? 1 : 0;
  c->setCycleLimit(slot.loop ? 0 : 1);
  c->setOverflowCount(0);
  slot.elapsed = 0.0f;
  slot.stepStartTime = -1.0f;
  // Starts as fading in with no time left; unless Play sets a cross-fade, the next Update gives it
  // the full master weight and moves it to playing.
  slot.state = AnimSlot::kFadingIn;
  slot.fadeTotal = 0.0f;
  slot.fadeRemaining = 0.0f;
  slot.fadeFrom = kInvalidAnimPlayHandle;
  slot.mask = nullptr;
  slot.maskIndex = 0;
  slot.partial = 0;
  slot.maskKeepsWeight = 1;
  c->easeIn(0.0f);
  return true;
}

// Silences the control and frees the slot. The control stays attached and bound for reuse, and the
// listener is left registered until Play swaps it.
void AnimCtrl::ReleaseSlot(AnimSlot& slot) {
  if (slot.entry && slot.entry->binding && slot.control) {
    ZarnDefaultAnimationControl* c = slot.control;
    c->easeOut(0.0f);
    c->setMasterWeight(0.0f);
    c->setWeight(0.0f);
    c->setPlaybackSpeed(0.0f);
    c->setLocalTime(0.0f);
    if (table_) table_->ReleaseUses();
  }
  slot.entry = nullptr;
  slot.state = AnimSlot::kFree;
}

AnimPlayHandle AnimCtrl::Play(tl_int32 id, tl_float32 blendTime, tl_int8 loop, AnimPlayHandle previous,
                              tl_uint32 maskIndex, bool partial) {
  const tl_int32 resolved = ResolveAnimId(id);
  // A negative blend time asks for the entry's own value. If there is no entry it remains -1,
  // which the tests below treat like 0: a hard cut.
  if (blendTime < 0.0f) {
    const AnimEntry* e = table_ ? table_->FindEntry(resolved) : nullptr;
    blendTime = e ? e->interpolateTime : -1.0f;
  }
  AnimSlot* prev = GetSlot(previous);
  if (prev && prev->IsBusy()) {
    if (blendTime > 0.0f) {
      FadeOutSlot(previous, blendTime);
    } else {
      // A hard cut also ends the slots still fading out from earlier plays, otherwise they would
      // go on mixing into the new animation.
      for (tl_uint32 i = 0; i < slotCount_; ++i)
        if (slots_[i].state == AnimSlot::kFadingOut && slots_[i].control) slots_[i].state = AnimSlot::kToRelease;
      prev->state = AnimSlot::kToRelease;
    }
  }
  AnimSlot* slot = FindFreeSlot();
  if (!slot) return kInvalidAnimPlayHandle;
  if (slot->IsBusy()) ReleaseSlot(*slot);
  if (!StartSlot(*slot, resolved, loop)) return kInvalidAnimPlayHandle;
  slot->partial = partial ? 1 : 0;
  if (maskIndex < 4) {
    // Index 0 has a null mask and indices from 4 up are ignored, so both play unmasked. A real
    // mask forces the slot to be partial, which keeps it out of the root motion.
    slot->mask = masks_[maskIndex];
    if (slot->mask) {
      slot->maskIndex = static_cast<tl_uint8>(maskIndex);
      slot->partial = 1;
      slot->maskKeepsWeight = maskIndex != 2 ? 1 : 0;
    }
  }
  // Looked up again because the new animation may have taken over the previous one's slot, as it
  // must with a single slot. The generation has then moved on, the lookup gives null, and no
  // cross-fade is set up.
  prev = GetSlot(previous);
  if (prev && prev->IsBusy() && blendTime > 0.0f) {
    slot->fadeTotal = blendTime;
    slot->fadeRemaining = blendTime;
    slot->fadeFrom = previous;
  }
  hkaDefaultAnimationControlListener* listener =
      slot->loop ? static_cast<hkaDefaultAnimationControlListener*>(loopListener_) : noLoopListener_;
  // The control is reused, so the last play's listener has to come off first, or it would keep
  // receiving callbacks beside the new one.
  if (slot->listener) slot->control->removeDefaultControlListener(slot->listener);
  slot->listener = listener;
  if (listener) slot->control->addDefaultControlListener(listener);
  return slot->Handle();
}

void AnimCtrl::FadeOutSlot(AnimPlayHandle handle, tl_float32 time) {
  AnimSlot* slot = GetSlot(handle);
  if (!slot) return;
  if (time > 0.0f) {
    // A slot already fading out keeps its running fade; restarting it would make the weight jump
    // back up.
    if (slot->state != AnimSlot::kPlaying && slot->state != AnimSlot::kFadingIn) return;
    slot->fadeTotal = time;
    slot->fadeRemaining = time;
    slot->state = AnimSlot::kFadingOut;
    // The fade starts from the weight the last update worked out, so a slot caught at 0.4 during
    // its fade-in falls from 0.4 instead of jumping to full. A slot that keeps its time starts
    // from the master weight.
    slot->fadeOutStartWeight = slot->keepTimeOnFadeOut ? slot->control->getMasterWeight() : slot->frameWeight;
  } else {
    slot->state = AnimSlot::kToRelease;
  }
}

void AnimCtrl::StopSlot(AnimPlayHandle handle) {
  AnimSlot* slot = GetSlot(handle);
  if (slot && slot->IsBusy() && slot->control) slot->state = AnimSlot::kToRelease;
}

// Restarts the fade from weight 0, also for a slot that is already at full weight.
void AnimCtrl::SetSlotFadeIn(AnimPlayHandle handle, tl_float32 time) {
  AnimSlot* slot = GetSlot(handle);
  if (!slot || (slot->state != AnimSlot::kPlaying && slot->state != AnimSlot::kFadingIn)) return;
  slot->fadeTotal = time;
  slot->fadeRemaining = time;
  slot->state = AnimSlot::kFadingIn;
}

void AnimCtrl::ReleaseAllSlots() {
  for (tl_uint32 i = 0; i < slotCount_; ++i)
    if (slots_[i].IsBusy()) ReleaseSlot(slots_[i]);
}

// Makes room for the next play: does nothing while a free slot exists, otherwise releases the one
// a play would take.
void AnimCtrl::EvictSlot() {
  if (AnimSlot* slot = FindFreeSlot())
    if (slot->IsBusy()) ReleaseSlot(*slot);
}

void AnimCtrl::ReleaseSlotsOfPackage() {
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    AnimSlot& slot = slots_[i];
    if (!slot.IsBusy() || !slot.entry || !slot.entry->binding) continue;
    if (slot.loop || slot.control->getOverflowCount() == 0) ReleaseSlot(slot);
  }
}

// ---- slot queries

tl_int32 AnimCtrl::GetSlotAnimId(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  return s && s->entry ? s->entry->id : -1;
}

tl_float32 AnimCtrl::GetSlotLocalTime(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  return s ? s->control->getLocalTime() : -1.0f;
}

void AnimCtrl::SetSlotLocalTime(AnimPlayHandle h, tl_float32 time) {
  if (AnimSlot* s = GetSlot(h)) s->control->setLocalTime(time);
}

tl_float32 AnimCtrl::GetSlotAnimDuration(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  const hkaAnimationBinding* b = s ? s->control->getAnimationBinding() : nullptr;
  return b && b->m_animation ? b->m_animation->m_duration : -1.0f;
}

tl_float32 AnimCtrl::GetSlotRemainingTime(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  if (!s) return 0.0f;
  // A looping slot has no end, so it answers the largest float, and comparisons such as "less than
  // half a second left" fail without a special case.
  if (s->loop) return FLT_MAX;
  return GetSlotAnimDuration(h) - s->control->getLocalTime();
}

tl_uint32 AnimCtrl::GetSlotLoopCount(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  return s ? s->control->getOverflowCount() : 0;
}

bool AnimCtrl::GetSlotLoop(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  return s && s->loop;
}

bool AnimCtrl::IsSlotActive(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  return s && s->IsBusy();
}

bool AnimCtrl::IsSlotPlaying(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  // A play-once slot remains busy after its end, holding its last state until it is stopped or
  // faded, so the overflow count tells whether it has finished.
  return s && (s->loop || (s->IsBusy() && s->control->getOverflowCount() == 0));
}

bool AnimCtrl::IsSlotFadingOut(AnimPlayHandle h) const {
  const AnimSlot* s = GetSlot(h);
  return s && s->state == AnimSlot::kFadingOut;
}

void AnimCtrl::SetSlotMasterWeight(AnimPlayHandle h, tl_float32 w) {
  if (AnimSlot* s = GetSlot(h)) s->control->setMasterWeight(w);
}

void AnimCtrl::SetSlotPlaybackSpeed(AnimPlayHandle h, tl_float32 speed) {
  if (AnimSlot* s = GetSlot(h)) s->control->setPlaybackSpeed(speed);
}

void AnimCtrl::SetSlotKeepTimeOnFadeOut(AnimPlayHandle h, bool keep) {
  if (AnimSlot* s = GetSlot(h)) s->keepTimeOnFadeOut = keep ? 1 : 0;
}

// ---- ids

tl_int32 AnimCtrl::ResolveAnimId(tl_int32 id) const {
  // Tries the highest offset index first. With offsets 0, 1000, 0 and 2000, id 30 is looked up as
  // 2030, then 1030, and if neither is bound it is returned as 30, without a check that 30 itself
  // exists.
  for (int i = 3; i >= 0; --i) {
    if (idOffsets_[i] <= 0) continue;
    if (FindBound(id + idOffsets_[i])) return id + idOffsets_[i];
  }
  return id;
}

bool AnimCtrl::HasAnim(tl_int32 id) const { return FindBound(ResolveAnimId(id)) != nullptr; }
bool AnimCtrl::HasAnimExact(tl_int32 id) const { return FindBound(id) != nullptr; }

tl_float32 AnimCtrl::GetAnimDuration(tl_int32 id) const {
  // Negative ids are refused before resolving, since an offset could turn one into a valid id: -1
  // with offset 1000 would be 999.
  return id < 0 ? -1.0f : GetAnimDurationExact(ResolveAnimId(id));
}

tl_float32 AnimCtrl::GetAnimDurationExact(tl_int32 id) const {
  const AnimEntry* e = id < 0 ? nullptr : FindBound(id);
  return e ? e->GetDuration() : -1.0f;
}

tl_float32 AnimCtrl::GetAnimInterpolateTime(tl_int32 id) const { return GetAnimInterpolateTimeExact(ResolveAnimId(id)); }
tl_float32 AnimCtrl::GetAnimInterpolateTimeExact(tl_int32 id) const {
  const AnimEntry* e = table_ ? table_->FindEntry(id) : nullptr;
  return e ? e->interpolateTime : -1.0f;
}

tl_float32 AnimCtrl::GetAnimSkipTime(tl_int32 id) const { return GetAnimSkipTimeExact(ResolveAnimId(id)); }
tl_float32 AnimCtrl::GetAnimSkipTimeExact(tl_int32 id) const {
  const AnimEntry* e = table_ ? table_->FindEntry(id) : nullptr;
  return e ? e->skipTime : -1.0f;
}

tl_uint8 AnimCtrl::GetAnimSkipByte(tl_int32 id) const { return GetAnimSkipByteExact(ResolveAnimId(id)); }
tl_uint8 AnimCtrl::GetAnimSkipByteExact(tl_int32 id) const {
  const AnimEntry* e = table_ ? table_->FindEntry(id) : nullptr;
  return e ? e->skipByte : 0;
}

tl_float32 AnimCtrl::LocalTimeOf(tl_int32 id) const {
  tl_float32 time = -1.0f;
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    const AnimSlot& s = slots_[i];
    // When several slots play the same id, the one with the highest index decides.
    if (s.IsBusy() && s.entry && s.entry->id == id) time = s.control->getLocalTime();
  }
  return time;
}

tl_float32 AnimCtrl::GetLocalTimeOfAnim(tl_int32 id) const { return LocalTimeOf(ResolveAnimId(id)); }
tl_float32 AnimCtrl::GetLocalTimeOfAnimExact(tl_int32 id) const { return LocalTimeOf(id); }

// ---- per frame

void AnimCtrl::FadeOutStep(AnimSlot& slot, tl_float32 step) {
  // A slot that is itself fading out no longer needs the one it had been fading from. That one is
  // let go, except that under forced fade-out it may finish a fade of its own. The link is then
  // cleared, so this happens once per fade.
  if (AnimSlot* from = GetSlot(slot.fadeFrom)) {
    if (from->IsBusy() && !(forcedFadeOut_ && from->state == AnimSlot::kFadingOut)) from->state = AnimSlot::kToRelease;
  }
  slot.fadeFrom = kInvalidAnimPlayHandle;
  ZarnDefaultAnimationControl* c = slot.control;
  if (slot.fadeRemaining > 0.0f && c->getWeight() > kFadeFloor) {
    slot.fadeRemaining -= step;
    if (slot.fadeTotal > 0.0f) {
      // For example, with 0.4 s in total and 0.3 s left, the position is 0.25 and the curve
      // 0.15625, so the weight is 0.84375 of the starting weight.
      const tl_float32 t = AnimFadePosition(slot.fadeTotal, slot.fadeRemaining);
      c->setWeight((1.0f - AnimFadeCurve(t)) * slot.fadeOutStartWeight);
    }
    // Takes back the step that stepDeltaTime adds later in the same Update, so at playback speed 1
    // the animation stands still while it fades.
    if (!slot.keepTimeOnFadeOut) c->setLocalTime(c->getLocalTime() - step);
    if (c->getWeight() > kFadeFloor && slot.fadeTotal > 0.0f) return;
  }
  slot.keepTimeOnFadeOut = 0;
  slot.state = AnimSlot::kToRelease;
}

// Partial slots must not move the character, nor fading-out slots unless the moving flag is set.
// Their weights are zeroed for the query and put back afterwards; a saved weight of -1 marks a
// slot that was left alone.
void AnimCtrl::ExtractRootMotion(tl_float32 step, hkQsTransform& out) {
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    AnimSlot& s = slots_[i];
    if (!s.IsBusy() || !s.control) continue;
    if (s.partial || (s.state == AnimSlot::kFadingOut && !moving_)) {
      s.savedWeight = s.control->getWeight();
      s.control->setWeight(0.0f);
      s.weightApplied = 0;
    } else {
      s.savedWeight = -1.0f;
    }
  }
  out.setIdentity();
  animated_->getDeltaReferenceFrame(step, out);
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    AnimSlot& s = slots_[i];
    if (s.IsBusy() && s.control && s.savedWeight >= 0.0f) s.control->setWeight(s.savedWeight);
  }
  // A zero step, as when the game is paused, leaves the last sample as it was and raises no
  // new-sample flag.
  if (step != 0.0f) {
    lastRootMotion_.set(out.m_translation.x, out.m_translation.y, out.m_translation.z, 1.0f);
    newSample_ = 1;
  }
}

void AnimCtrl::ApplyTrackWeights() {
  const AnimSlot* dominant = nullptr;
  tl_float32 w = -1.0f;
  bool keeps = true;
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    const AnimSlot& s = slots_[i];
    // Mask 3 never leads: such a slot takes its share from the strongest slot using mask 1 or 2.
    if (!s.IsBusy() || !s.mask || s.maskIndex == 3) continue;
    if (s.control->getWeight() > w) {
      w = s.control->getWeight();
      dominant = &s;
      keeps = s.maskKeepsWeight != 0;
    }
  }
  // Mask 2 does not keep its weight: past one half, the masked bones switch fully to the masked
  // animation instead of mixing.
  if (w > 0.5f && dominant && !keeps) w = 1.0f;
  const int bones = skeleton_->m_numBones;
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    AnimSlot& s = slots_[i];
    if (!s.IsBusy() || !s.control) continue;
    ZarnDefaultAnimationControl* c = s.control;
    const int tracks = c->getNumTransformTrackWeights();
    // Track b is taken to drive bone b, and the bound keeps the loop inside both the masks and the
    // control's tracks.
    for (int b = 0; b < bones && b < tracks; ++b) {
      // Computed and held within 0..255 as a float before it becomes a byte: a weight from
      // a file's blend may be far outside 0..1.
      tl_float32 weight = 255.0f;
      if (dominant && w >= 0.0f) {
        if (!s.mask) {
          // Unmasked slots get the complement of the masked share. Truncating first makes the two
          // bytes add up to 255: mask 255 at weight 0.5 is 127.5, so the masked slot gets 127 and
          // this one 128.
          weight = 255.0f - std::trunc(static_cast<tl_float32>(dominant->mask[b]) * w);
        } else if (s.maskIndex == 3) {
          weight = s.state == AnimSlot::kFadingOut ? 0.0f : static_cast<tl_float32>(s.mask[b]) * w;
        } else {
          weight = static_cast<tl_float32>(dominant->mask[b]) * w;
        }
      }
      c->setTransformTrackWeight(b, TrackWeightByte(weight));
    }
  }
}

hkaPose* AnimCtrl::Update(tl_float32 dt, hkQsTransform* rootMotion, hkQsTransform* skipRootMotion,
                          tl_int32* skipCount) {
  // A debug speed other than 1 replaces the game speed; the two are not multiplied.
  const tl_float32 speed = debugSpeed_ != 1.0f ? debugSpeed_ : gameSpeed_;
  tl_float32 step = speed * dt;
  bool skip = false;
  // -1 stands for no pending advance. The value is only read here and is cleared in
  // ApplyPoseToMdlMtxWorld, so a second Update before that call would add it again.
  if (pendingAdvance_ != -1.0f) {
    step += pendingAdvance_;
    skip = true;
  }
  newSample_ = 0;
  // Recorded before anything below moves the local times: DispatchPlayingAnimation uses it as the
  // start of the window in which events fire.
  for (tl_uint32 i = 0; i < slotCount_; ++i)
    if (slots_[i].IsBusy()) slots_[i].stepStartTime = slots_[i].control->getLocalTime();
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    AnimSlot& s = slots_[i];
    if (!s.IsBusy()) continue;
    ZarnDefaultAnimationControl* c = s.control;
    s.frameWeight = -1.0f;
    s.elapsed += step;
    switch (s.state) {
      case AnimSlot::kPlaying:
        s.frameWeight = c->getMasterWeight();
        break;
      case AnimSlot::kFadingIn:
        if (s.fadeRemaining > 0.0f) {
          s.fadeRemaining -= step;
          if (s.fadeTotal > 0.0f) {
            // Halfway through a fade the curve gives 0.5. In the update where the time runs out
            // the position is held at 1, giving the full master weight, and the following update
            // changes the state to playing.
            const tl_float32 t = AnimFadePosition(s.fadeTotal, s.fadeRemaining);
            c->setWeight(AnimFadeCurve(t) * c->getMasterWeight());
          }
        } else {
          c->setWeight(c->getMasterWeight());
          s.state = AnimSlot::kPlaying;
        }
        s.frameWeight = c->getWeight();
        break;
      case AnimSlot::kFadingOut:
        FadeOutStep(s, step);
        s.frameWeight = c->getWeight();
        break;
      default:
        break;
    }
    // Released before root motion and stepping, so a slot stopped since the last frame, or whose
    // fade just ended, has no part in this one.
    if (s.state == AnimSlot::kToRelease && s.entry && s.entry->binding) ReleaseSlot(s);
  }
  if (rootMotion) {
    hkQsTransform motion;
    // Asked for before the controls are stepped, because it covers the step that starts at their
    // current local times.
    ExtractRootMotion(step, motion);
    *rootMotion = motion;
    // A skipped stretch of time could move the character a long way at once, so its motion goes
    // out separately with the count to spread it over, and the normal root motion is cleared.
    if (skip && skipRootMotion && skipCount) {
      *skipRootMotion = motion;
      *skipCount = skipSpread_;
      std::memset(static_cast<void*>(rootMotion), 0, sizeof(hkQsTransform));
    }
  }
  animated_->stepDeltaTime(step);
  for (tl_uint32 i = 0; i < slotCount_; ++i) {
    AnimSlot& s = slots_[i];
    if (!s.IsBusy()) continue;
    // Written after stepping so that the cross-fade weight decides the blend, whatever the
    // control's own easing did during the step. ApplyTrackWeights reads these weights and
    // therefore comes last.
    if (s.control && s.frameWeight >= 0.0f) s.control->setWeight(s.frameWeight);
    s.weightApplied = 1;
  }
  ApplyTrackWeights();
  // The pose still holds the previous sample at this point; SamplePose fills it.
  return pose_;
}

void AnimCtrl::SamplePose() {
  // Writes local-space transforms only. The model-space ones are brought up to date when
  // ApplyPoseToMdlMtxWorld asks for the synced pose.
  animated_->sampleAndCombineAnimations(pose_->accessUnsyncedPoseLocalSpace(), pose_->accessFloatSlotValues(),
                                        GetAnimChunkCache());
}

void AnimCtrl::ApplyPoseToMdlMtx(MdlMtx* matrices, const tl_int32* boneMap) {
  ApplyPoseToMdlMtxWorld(nullptr, matrices, boneMap);
}

void AnimCtrl::ApplyPoseToMdlMtxWorld(const Mtx44* world, MdlMtx* matrices, const tl_int32* boneMap) {
  // Cleared ahead of the early return, so the advance ends even when there are no matrices to
  // write.
  pendingAdvance_ = -1.0f;
  if (!matrices || !matrices->matrices) return;
  // A row-vector 4x4 (translation in row 3) as the set's 3x4 (translation in column 3).
  auto toColumns = [](const Mtx44& in) {
    Mtx34 out;
    // A transpose that drops the last column: the x translation moves from m[3][0] to m[0][3].
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) out.m[r][c] = in.m[c][r];
    return out;
  };
  Mtx34 w;
  if (world) w = toColumns(*world);
  const hkQsTransform* model = pose_->getSyncedPoseModelSpace();
  for (int bone = 0; bone < skeleton_->m_numBones; ++bone) {
    const tl_int32 target = boneMap ? boneMap[bone] : bone;
    // Bones mapped to -1 or beyond the model's matrix count are skipped, and matrices no bone maps
    // to keep their old contents.
    if (target < 0 || target >= matrices->matrixCount) continue;
    Mtx44 m;
    model[bone].get4x4ColumnMajor(&m.m[0][0]);
    const Mtx34 local = toColumns(m);
    if (world) {
      local.Mtx34MultiplyTo(&matrices->matrices[target], &w);
    } else {
      matrices->matrices[target] = local;
    }
  }
  matrices->mode = world ? MdlMtx::kModeWorld : MdlMtx::kModeModel;
}

tl_int32 AnimCtrl::DispatchPlayingAnimation(AnimPlayHandle handle, TaeAnimEvent& handler) const {
  const AnimSlot* s = GetSlot(handle);
  if (!s || !s->IsBusy() || !s->entry || !s->entry->tae || s->entry->tae.GetInfoKind() != 0) return 0;
  const hkaAnimationBinding* b = s->control->getAnimationBinding();
  const tl_float32 duration = b && b->m_animation ? b->m_animation->m_duration : -1.0f;
  // Covers the time from the start of the last Update to the present local time, so it belongs
  // after Update; calling it twice in one frame would hand over the same stretch again.
  return FireEventsOfStep(s->entry->tae, s->stepStartTime, s->control->getLocalTime(), duration, handler);
}

AnimPlayHandle RestartAnimation(AnimCtrl* ctrl, tl_int32 id, tl_int8 loop) {
  if (!ctrl) return kInvalidAnimPlayHandle;
  // With every slot free and no previous handle there is nothing to fade from, so the -1 blend
  // time leads to no cross-fade and the animation reaches full weight at the next Update.
  ctrl->ReleaseAllSlots();
  return ctrl->Play(id, -1.0f, loop, kInvalidAnimPlayHandle, 0, false);
}

}  // namespace NS_ZARN
