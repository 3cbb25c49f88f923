/*
 * Turns the scene records of a layout into tracks of keys and applies those keys to a dialog one
 * frame at a time. Build copies each track's object name and asks the factory for the target of
 * each key. Step then finds the objects by name and hands each key to a helper that starts,
 * restarts or stops playback. Playback state stays in the objects and nested dialogs, so starts
 * and ends are recognised by frame equality, and a frame the caller leaves out loses them. The
 * last two methods reach the same objects through DistinctObject, once each.
 */
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"

#include <new>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace EzMenu::DynamicUI {

namespace {

tl_int32 Abs(tl_int32 v) { return v < 0 ? -v : v; }

// Whether a is a whole multiple of b (b not 0), for either sign.
bool Multiple(tl_int64 a, tl_int64 b) { return a % b == 0; }

// Whether a looping key restarts its target at a frame: within the key's frames, in
// either direction; a key without end (mode 2) also past its last frame.
bool Within(tl_int32 frame, tl_int32 first, tl_int32 last, tl_int32 mode) {
  // Here last gives only the direction: with first 10 and last 14, frame 500 still counts, since
  // nothing bounds the far side.
  if (mode == MenuLayoutSceneKey::kEndless) return first <= last ? frame >= first : frame <= first;
  return first <= last ? frame >= first && frame <= last : frame >= last && frame <= first;
}

// first and last come in the order the frames are met, so Step swaps them for backward play. The
// start and end blocks are separate tests: a key of one frame has first equal to last and is both
// started and stopped in the same call.
void ApplyAnimationKey(EzMenuDlgObj* object, const MenuLayoutAnimation* animation, tl_int32 frame, tl_int32 first,
                       tl_int32 last, tl_int32 mode, float speed, bool reversed, tl_int32 slot) {
  const tl_int32 length = animation->GetLength();
  if (frame == first && object) {
    tl_int32 from = first, to = last;
    if (reversed && from < to) {
      from = last;
      to = first;
    }
    // A stretched key fits the whole animation into its frames. With length 30 over frames 10 to
    // 69 the speed is 30 / 60 = 0.5. The added 1 counts both end frames and keeps the divisor from
    // being 0.
    const float e = mode == MenuLayoutSceneKey::kStretch
                        ? static_cast<float>(length) / static_cast<float>(Abs(to - from) + 1)
                        : 1.0f;
    if (from <= to) {
      object->PlayAnimation(animation, 0.0, e * speed, slot);
    } else {
      // Backward play begins as far into the animation as the key has frames: 20 frames of a 60
      // frame animation start at frame 20, while a stretched key starts at the full length. The
      // cap covers keys longer than the animation, and the division by 60.0 turns frames into
      // seconds.
      float start = static_cast<float>(from - to + 1) * e;
      if (start > static_cast<float>(length)) start = static_cast<float>(length);
      object->PlayAnimation(animation, start / 60.0, -e * speed, slot);
    }
  }
  // The loop restarts inside the key's frames only (a key without end: from its first
  // frame on): past its last frame the animation stays where the end rule left it.
  if (frame != first && mode != MenuLayoutSceneKey::kStretch && length != 0 && Within(frame, first, last, mode) &&
      Multiple(static_cast<tl_int64>(frame) - first, length) && object &&
      object->GetSlotAnimation(slot) == animation) {
    // With first 10 and length 30 this is reached at frames 40, 70 and so on. The slot must still
    // hold this animation, so a key does not rewind one that another key has put there.
    object->SetAnimationTime(reversed ? length : 0, slot);
    object->ResumeAnimation(slot);
  }
  if (frame == last && mode != MenuLayoutSceneKey::kEndless && object && object->GetSlotAnimation(slot) == animation) {
    object->StopAnimation(slot);
    tl_int32 p = 0;
    if (mode == MenuLayoutSceneKey::kStretch) {
      p = length;
    } else if (length > 0) {
      p = Abs(last - first);
      // Subtracting 1 before the remainder keeps a whole number of loops at the end instead of at
      // 0: for length 30, a distance of 75 gives 15 and a distance of 60 gives 30.
      if (p > length) p = (p - 1) % length + 1;  // reduced by the length while it exceeds it
    }
    if (reversed) p = length - p;
    object->SetAnimationTime(p, slot);
  }
}

// nested must not be null, which Step checks. Direction comes from the order of first and last
// alone: ascending plays from 0, descending from the scene's end at negative speed.
void ApplySubSceneKey(EzMenuDialog* nested, const MenuLayoutScene* scene, tl_int32 frame, tl_int32 first,
                      tl_int32 last, tl_int32 mode, float speed, tl_int32 slot) {
  const tl_int32 length = scene->GetLength();
  if (frame == first) {
    const float s = mode == MenuLayoutSceneKey::kStretch
                        ? static_cast<float>(length) / static_cast<float>(Abs(last - first) + 1) * speed
                        : speed;
    if (first <= last) {
      nested->PlayAnimation(scene, 0.0, s, slot);
    } else {
      nested->PlayAnimation(scene, length / 60.0, -s, slot);
    }
  } else if (mode != MenuLayoutSceneKey::kStretch && length != 0 && Within(frame, first, last, mode) &&
             Multiple(static_cast<tl_int64>(frame) - first, length)) {
    nested->SeekScene(first > last ? length : 0, slot, false);
  }
  if (frame == last && mode != MenuLayoutSceneKey::kEndless) nested->StopScene(slot);
}

}  // namespace

bool MenuLayoutScene::Build(const MenuLayoutView& record, CMenuResourceFactory* factory,
                            TLKR::TLAllocator* allocator) {
  // Must come before allocator_ is replaced, because Release gives old memory back to the
  // allocator it came from.
  Release();
  allocator_ = allocator;
  const MenuLayoutData& data = factory->GetLayoutData();
  name_ = data.GetString(record.U32(0));
  length_ = record.I32(12);
  const tl_uint32 count = record.U32(4);
  if (count == 0) return true;
  tracks_ = static_cast<MenuLayoutSceneTrack*>(
      TLAllocate(static_cast<tl_size>(count) * sizeof(MenuLayoutSceneTrack), 8, allocator));
  if (!tracks_) return false;
  // Every track gets its null pointers before trackCount_ is set, so when a later allocation fails
  // Release can walk the whole array and free just what was reached.
  for (tl_uint32 t = 0; t < count; ++t) new (&tracks_[t]) MenuLayoutSceneTrack();
  trackCount_ = count;
  for (tl_uint32 t = 0; t < count; ++t) {
    MenuLayoutSceneTrack& track = tracks_[t];
    const MenuLayoutView r = data.Resolve(MenuLayoutChunk::kScdo, record.U32(8) + t * MenuLayoutStride::kScdo);
    const MenuLayoutString name = data.GetString(r.U32(0));
    const tl_uint32 capacity = name.GetLength() + 1;
    track.name = static_cast<tl_wchar*>(TLAllocate(static_cast<tl_size>(capacity) * sizeof(tl_wchar), 8, allocator));
    if (!track.name) {
      Release();
      return false;
    }
    name.CopyTo(track.name, capacity);
    const tl_uint32 keys = r.U32(4);
    if (keys == 0) continue;
    track.keys = static_cast<MenuLayoutSceneKey*>(
        TLAllocate(static_cast<tl_size>(keys) * sizeof(MenuLayoutSceneKey), 8, allocator));
    if (!track.keys) {
      Release();
      return false;
    }
    for (tl_uint32 k = 0; k < keys; ++k) {
      const MenuLayoutView kr = data.Resolve(MenuLayoutChunk::kScdk, r.U32(8) + k * MenuLayoutStride::kScdk);
      const MenuLayoutView parameters = data.Resolve(MenuLayoutChunk::kScdp, kr.U32(16));
      // A kind other than the two below keeps a null target, and Step passes over it.
      MenuLayoutSceneKey& key = *new (&track.keys[k]) MenuLayoutSceneKey();
      key.start = kr.I32(4);
      key.span = kr.I32(20);
      key.kind = kr.I32(8);
      key.mode = kr.I32(12);
      const tl_int32 index = parameters.I32(0);
      if (key.kind == MenuLayoutSceneKey::kSubScene) {
        key.target = factory->GetSceneObject(index);
        key.reverse = parameters.U32(4) != 0;
      } else if (key.kind == MenuLayoutSceneKey::kAnimation) {
        key.target = factory->GetAnimationObject(index);
        key.reverse = parameters.U32(4) != 0;
      }
      if (key.mode == MenuLayoutSceneKey::kEndless) track.endless = true;
    }
    track.keyCount = keys;
    if (track.endless) endless_ = true;
  }
  return true;
}

// Can be called repeatedly, and on a half-built scene. Tracks and keys hold only plain values, so
// their memory is returned without running destructors. The name and length are left as they were.
void MenuLayoutScene::Release() {
  for (tl_uint32 t = 0; t < trackCount_; ++t) {
    if (tracks_[t].name) TLDeallocateToHeap(tracks_[t].name, allocator_);
    if (tracks_[t].keys) TLDeallocateToHeap(tracks_[t].keys, allocator_);
  }
  if (tracks_) TLDeallocateToHeap(tracks_, allocator_);
  tracks_ = nullptr;
  trackCount_ = 0;
  endless_ = false;
}

void MenuLayoutScene::Step(EzMenuDialog* dialog, tl_int32 frame, bool backwards, float speed, tl_int32 slot) const {
  if (!dialog) return;
  for (tl_uint32 t = 0; t < trackCount_; ++t) {
    const MenuLayoutSceneTrack& track = tracks_[t];
    // The name is looked up at the first usable key and the answer, null included, serves the rest
    // of the track.
    bool looked = false;
    EzMenuDlgObj* object = nullptr;
    for (tl_uint32 k = 0; k < track.keyCount; ++k) {
      const MenuLayoutSceneKey& key = track.keys[k];
      if (key.kind != MenuLayoutSceneKey::kAnimation && key.kind != MenuLayoutSceneKey::kSubScene) continue;
      if (!looked) {
        object = dialog->FindDlgObj(track.name);
        looked = true;
      }
      // The end frame is inclusive: start 10 with span 5 ends at 14. The sum is made in 64 bits so
      // that large record values do not overflow on the way.
      const tl_int32 end = static_cast<tl_int32>(static_cast<tl_int64>(key.start) + key.span - 1);
      if (key.kind == MenuLayoutSceneKey::kAnimation) {
        if (!key.target) continue;
        const auto* animation = static_cast<const MenuLayoutAnimation*>(key.target);
        if (!backwards) {
          ApplyAnimationKey(object, animation, frame, key.start, end, key.mode, speed, key.reverse, slot);
        } else {
          ApplyAnimationKey(object, animation, frame, end, key.start, key.mode, speed, !key.reverse, slot);
        }
        continue;
      }
      // A sub-scene needs the object and the dialog it nests; without them the rest of
      // the track is left for this frame.
      if (!object) break;
      EzMenuDialog* nested = object->GetNestedDialog();
      if (!nested) break;
      if (!key.target) continue;
      const auto* scene = static_cast<const MenuLayoutScene*>(key.target);
      if (!backwards != key.reverse) {
        ApplySubSceneKey(nested, scene, frame, key.start, end, key.mode, speed, slot);
      } else {
        ApplySubSceneKey(nested, scene, frame, end, key.start, key.mode, speed, slot);
      }
    }
  }
}

// Compares the objects found, not the names, and looks up every earlier track again, so the cost
// grows with the square of the track count.
EzMenuDlgObj* MenuLayoutScene::DistinctObject(EzMenuDialog* dialog, tl_uint32 i) const {
  EzMenuDlgObj* object = dialog->FindDlgObj(tracks_[i].name);
  if (!object) return nullptr;
  for (tl_uint32 j = 0; j < i; ++j) {
    if (dialog->FindDlgObj(tracks_[j].name) == object) return nullptr;
  }
  return object;
}

void MenuLayoutScene::RescaleDrivenSpeeds(EzMenuDialog* dialog, float factor, tl_int32 slot) const {
  // A factor of 0 is refused because speeds of 0 are skipped below, so no later factor could bring
  // them back.
  if (!dialog || factor == 0.0f) return;
  for (tl_uint32 t = 0; t < trackCount_; ++t) {
    EzMenuDlgObj* object = DistinctObject(dialog, t);
    if (!object) continue;
    const float speed = object->GetAnimationSpeed(slot);
    if (speed != 0.0f) object->SetAnimationSpeed(speed * factor, slot);
    if (EzMenuDialog* nested = object->GetNestedDialog()) {
      const float sceneSpeed = nested->GetAnimationSpeed(slot);
      if (sceneSpeed != 0.0f) nested->SetAnimationSpeed(sceneSpeed * factor, slot);
    }
  }
}

void MenuLayoutScene::UpdateDrivenObjects(EzMenuDialog* dialog, float dt) const {
  if (!dialog) return;
  for (tl_uint32 t = 0; t < trackCount_; ++t) {
    // An object with two tracks would otherwise receive dt twice in one update.
    if (EzMenuDlgObj* object = DistinctObject(dialog, t)) object->Update(dt);
  }
}

}  // namespace EzMenu::DynamicUI
