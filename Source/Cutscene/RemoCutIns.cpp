/*
 * Plays one cut: it owns the camera, one sampled skeleton per hkx entry and one model of parts per
 * skeleton, and borrows the cut data and the RemoPlayIns. Setup has an order: PrepareForArea gives
 * the parts their place, BindParts needs that place, Ready loads files for bound parts, and
 * CreateModels builds on what was bound and loaded. Start then rewinds the clock and shows the
 * parts. Advance moves the clock, samples the skeletons and fires the time-act events, which write
 * to the parts or to play_, and pushes the result to the draw service. End hides the parts and
 * reports to play_.
 */
#include "Source/Cutscene/RemoCutIns.h"

#include <strings.h>

#include <cstring>

#include "Source/CameraTrack/SibcamDat.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Cutscene/RemoPartsIns.h"
#include "Source/Cutscene/RemohkxIns.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/Cutscene/RemoScnDat.h"

namespace NS_ZARN {

namespace {

// Copies byte by byte, so the parameters need no alignment. T may be an array: for a tl_int32[3]
// at offset 0 the block must hold 12 bytes. A shorter or null block returns false and leaves out
// untouched.
template <typename T>
bool ReadParam(const TaeEventCursor& c, tl_uint32 offset, T* out) {
  if (!c.params || offset + sizeof(T) > c.paramSize) return false;
  std::memcpy(out, c.params + offset, sizeof(T));
  return true;
}

tl_float32 Clamp01(tl_float32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// The -1 equals no PartFamily value, so a part of another kind, such as a placed hit (5), gets
// none of the events sent to a whole family.
tl_int32 RemoPartFamily(tl_int32 kind) {
  switch (kind) {
    case 2:
    case 4:
    case 10:
      return RemoCutIns::kCharacterParts;
    case 1:
    case 9:
      return RemoCutIns::kObjectParts;
    case 0:
      return RemoCutIns::kMapPieceParts;
    default:
      return -1;
  }
}

// The area index sits above the low eight bits: area 10 and id 3 give 0x0A03, or 2563. The mask
// keeps the sign bit clear, so a real id can't be taken for the negative "no entry".
tl_int16 RemoDrawParamId(tl_int32 areaIndex, tl_int32 id) {
  if (areaIndex < 0 || id < 0) return -1;
  return static_cast<tl_int16>(((areaIndex << 8) | id) & 0x7FFF);
}

// The equipment number goes in before the step for event 130: id 1234567 with equipment number 5
// becomes 1234505, and then 1234506 for body type 0. A negative equipment number keeps the id's
// own last digits.
void RemoEventSound(tl_int32 eventType, tl_int32 soundType, tl_int32 soundId, tl_int32 equipSoundNo,
                    tl_uint8 bodyType, tl_int32* outType, tl_int32* outId) {
  *outType = soundType == 9 ? 1 : soundType;
  tl_int32 id = soundId;
  if (equipSoundNo >= 0) id = soundId / 100 * 100 + equipSoundNo;
  if (eventType == 130 && bodyType == 0) ++id;
  *outId = id;
}

// Ramps run at a weight of 1 per second, whatever the event's length. For an event from 2 to 6 the
// midpoint is 4: at 2.25 a ramp in gives 0.25, at 5.5 a ramp out gives 0.5, and between the ramps
// the clamp holds 1. An event shorter than two seconds with both ramps stays below 1.
tl_float32 RemoOverlayWeight(tl_float32 previous, tl_float32 start, tl_float32 end, bool rampIn, bool rampOut) {
  const tl_float32 mid = start + (end - start) * 0.5f;
  if (previous < mid) return rampIn ? Clamp01(previous - start) : 1.0f;
  return rampOut ? Clamp01(end - previous) : 1.0f;
}

// Passes the main pass's events on to HandleEvent. Advance keeps it on the stack for one walk, so
// the plain pointer to the cut can't outlive it.
class RemoCutIns::Handler : public TaeAnimEvent {
 public:
  explicit Handler(RemoCutIns* cut) : cut_(cut) {}
  void OnEvent(const TaeEventCursor& cursor) override { cut_->HandleEvent(cursor); }

 private:
  RemoCutIns* cut_;
};

// The same adapter for the walk that runs before the skeletons are sampled.
class RemoCutIns::PrePass : public TaeAnimEvent {
 public:
  explicit PrePass(RemoCutIns* cut) : cut_(cut) {}
  void OnEvent(const TaeEventCursor& cursor) override { cut_->HandlePrePassEvent(cursor); }

 private:
  RemoCutIns* cut_;
};

// A null cut gives an empty instance with no camera, models or cached targets, and play must be
// set because the other methods read its services without a test.
RemoCutIns::RemoCutIns(const RemoCutDat* cut, RemoPlayIns* play) : cut_(cut), play_(play) {
  if (cut_ && cut_->GetCamera()) camera_ = new SibcamIns(cut_->GetCamera());
  const tl_int32 count = cut_ ? cut_->GetHkxCount() : 0;
  if (count > 0) {
    hkx_ = new RemohkxIns*[count];
    models_ = new RemoMdlIns*[count];
    for (tl_int32 i = 0; i < count; ++i) hkx_[i] = new RemohkxIns(cut_->GetHkx(i));
    // A second loop, because a model splits the skeleton its hkx instance provides into parts.
    for (tl_int32 i = 0; i < count; ++i) models_[i] = new RemoMdlIns(hkx_[i]->GetSkeleton());
    modelCount_ = count;
  }
  const TaeAnimation animation = cut_ ? cut_->GetTimeActAnimation() : TaeAnimation();
  if (animation) {
    // One cache slot per event of the animation; TargetOf indexes both vectors with the same
    // number.
    targets_.assign(animation.GetEventCount(), nullptr);
    targetKnown_.assign(animation.GetEventCount(), 0);
  }
}

// Models go before the hkx instances whose skeletons they were built from. Deleting a model
// destroys its parts, which may still call the world, model and draw services, so those have to
// outlive the cut.
RemoCutIns::~RemoCutIns() {
  for (tl_int32 i = 0; i < modelCount_; ++i) delete models_[i];
  delete[] models_;
  for (tl_int32 i = 0; i < modelCount_; ++i) delete hkx_[i];
  delete[] hkx_;
  delete camera_;
}

// Parts take their area and block here, and binding, loading and target lookup all depend on them.
// If the world has no block for the slot, the area index is left at 255, which the draw parameter
// code reads as no area, and no part is resolved.
void RemoCutIns::PrepareForArea(tl_int32 slot) {
  blockSlot_ = static_cast<tl_uint8>(slot);
  areaIndex_ = 255;
  // FindTarget compares places, so answers found under the previous block can't be kept.
  targetKnown_.assign(targetKnown_.size(), 0);
  RemoWorldService* world = play_->GetServices().world;
  tl_int32 area = -1;
  tl_uint32 mapId = 0;
  Mtx44 matrix;
  if (world && world->GetBlock(slot, &area, &mapId, &matrix)) {
    areaIndex_ = static_cast<tl_uint8>(area);
    // The map id holds the area in its top byte and the block in the next: 0x0A010000 is area 10,
    // block 1.
    areaNo_ = static_cast<tl_uint8>(mapId >> 24);
    blockNo_ = static_cast<tl_uint8>(mapId >> 16);
    if (camera_) camera_->SetBaseMatrix(&matrix);
    for (tl_int32 m = 0; m < modelCount_; ++m) {
      for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p)
        models_[m]->GetPart(p)->ResolveArea(area, areaNo_, blockNo_, matrix, world);
    }
  }
}

// Model m was built from skeleton m, so the shared index pairs them again. Parts that are unbound
// or already have a model don't get a new one.
void RemoCutIns::CreateModels() {
  RemoModelService* models = play_->GetServices().model;
  for (tl_int32 m = 0; m < modelCount_; ++m) models_[m]->BindBones(hkx_[m]->GetSkeleton(), models);
}

bool RemoCutIns::Ready() {
  // The part is asked before ready is tested, so a part still loading doesn't stop the later ones
  // from being polled. The poll also starts the file requests, so they load side by side instead
  // of one after another.
  bool ready = true;
  for (tl_int32 m = 0; m < modelCount_; ++m)
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p)
      ready = models_[m]->GetPart(p)->Ready(areaNo_, blockNo_, play_->GetServices().model) && ready;
  return ready;
}

void RemoCutIns::BindParts(tl_int32 playerChrHandle, const RemoScnOwner* owner) {
  RemoWorldService* world = play_->GetServices().world;
  for (tl_int32 m = 0; m < modelCount_; ++m) {
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
      RemoPartsIns* part = models_[m]->GetPart(p);
      part->BindToWorld(world, playerChrHandle, owner);
      // The first non-null answer in model and part order is kept, and a later call doesn't
      // replace it.
      if (!hitIns_) hitIns_ = part->GetHitInstance();
    }
  }
}

// Caches FindTarget by the event's place in the animation, as an event is delivered again on each
// step it overlaps. eventIndex counts from 1. An index of 0, one past the table, or one whose
// event differs from the cursor's goes to the uncached search, so it can't fill another event's
// slot.
RemoPartsIns* RemoCutIns::TargetOf(const TaeEventCursor& c) {
  const tl_uint32 index = c.eventIndex - 1;
  const TaeAnimation animation = cut_ ? cut_->GetTimeActAnimation() : TaeAnimation();
  if (c.eventIndex == 0 || index >= targets_.size() || animation.GetEvent(index) != c.event) return FindTarget(c);
  // The separate flag lets a null answer be remembered too; a null pointer alone would start the
  // search again.
  if (!targetKnown_[index]) {
    targets_[index] = FindTarget(c);
    targetKnown_[index] = 1;
  }
  return targets_[index];
}

// Goes from the event to its group, from the group to the target record, and from the record to a
// name and a place, then searches the parts. A failure at any stage gives null, and HandleEvent
// then drops the event.
RemoPartsIns* RemoCutIns::FindTarget(const TaeEventCursor& c) const {
  const TaeAnimation animation = cut_ ? cut_->GetTimeActAnimation() : TaeAnimation();
  // Group and data offsets are positions in this cut's own image, so a cursor over another image
  // is refused.
  if (!animation || !c.image || c.image != animation.GetImage()) return nullptr;
  const TaeImage& image = *c.image;
  const tl_uint32 group = animation.FindEventGroup(c.event);
  if (!group || image.GetGroupInfoType(group) != 128) return nullptr;
  const tl_uint32 data = image.GetGroupInfoData(group);
  RemoTarget target;
  if (!data || !RemoReadTarget(image.GetBytes() + data, image.GetSize() - data, &target)) return nullptr;
  char name[32];
  if (!RemoTargetName(target, name, sizeof(name) - 1)) return nullptr;
  tl_int32 areaNo, blockNo;
  // The same name may occur in several blocks, so the place has to match as well as the name.
  RemoTargetPlace(target, areaNo_, blockNo_, &areaNo, &blockNo);
  for (tl_int32 m = 0; m < modelCount_; ++m) {
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
      RemoPartsIns* part = models_[m]->GetPart(p);
      if (part->GetAreaNo() != areaNo || part->GetBlockNo() != blockNo) continue;
      if (strcasecmp(part->GetName().proper, name) == 0) return part;
    }
  }
  return nullptr;
}

// The track counts frames at 30 per second, so 90 frames last 3 seconds. A cut without a camera
// has length 0, and Advance hands its whole dt back.
tl_float32 RemoCutIns::GetLength() const {
  const SibcamDat* track = cut_ ? cut_->GetCamera() : nullptr;
  if (!track || !track->HasCamera()) return 0.0f;
  return static_cast<tl_float32>(track->GetFrameCount()) / 30.0f;
}

// Fires no events itself; those at time 0 belong to the first Advance, whose window begins there.
// The parts are shown before they are pushed, so the first push already works on visible models.
void RemoCutIns::Start(const RemoScnOwner* owner) {
  time_ = 0.0f;
  if (camera_) camera_->Update(0.0f);
  const RemoServices& s = play_->GetServices();
  if (owner && s.draw) {
    const tl_int32 value = owner->GetCutStartValue();
    s.draw->PostCommand(kCutStartCommand, &value, sizeof(value));
  }
  for (tl_int32 i = 0; i < modelCount_; ++i) hkx_[i]->Rewind();
  for (tl_int32 m = 0; m < modelCount_; ++m) {
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
      models_[m]->GetPart(p)->Show(s.draw);
      models_[m]->GetPart(p)->Push(s.draw);
    }
  }
  if (s.fade) {
    // A fully transparent layer with no length clears what an earlier fade left on it.
    const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    s.fade->SetLayer(kFadeLayer, zero, zero, 0.0f);
  }
}

// Returns the unused time so the caller can carry it on. With length 3.0, clock 2.9 and dt 0.25,
// the clock stops at 3.0 and about 0.15 comes back; once at the end, the full dt does.
tl_float32 RemoCutIns::Advance(tl_float32 dt) {
  const tl_float32 length = GetLength();
  const tl_float32 previous = time_;
  tl_float32 leftover = dt;
  const tl_float32 left = length - previous;
  if (left > 0.0f) {
    if (dt > left) {
      // Assigned rather than added, so rounding can't carry the clock past the end.
      time_ = length;
      leftover = dt - left;
    } else {
      time_ += dt;
      leftover = 0.0f;
    }
  }
  if (camera_) camera_->Update(time_);
  const TaeAnimation animation = cut_ ? cut_->GetTimeActAnimation() : TaeAnimation();
  if (animation) {
    // This pass has to come before the pose: it sets equipDisplayMode, which UpdatePose reads and
    // ResetStep then clears.
    PrePass prePass(this);
    FireEventsInWindow(animation, previous, time_, prePass);
  }
  for (tl_int32 m = 0; m < modelCount_; ++m) hkx_[m]->Sample(time_);
  // The parts follow their skeletons; the step's event state starts over.
  for (tl_int32 m = 0; m < modelCount_; ++m) {
    hkaPose* pose = hkx_[m]->GetPose();
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
      RemoPartsIns* part = models_[m]->GetPart(p);
      if (pose) part->UpdatePose(pose);
      // After the pose, which still needs the pre-pass's mode, and before the main events, whose
      // blends it would otherwise wipe.
      part->ResetStep();
    }
  }
  // Clears the requests of the previous step so that what the main events ask for now is what
  // counts.
  play_->ResetStepRequests();
  if (animation) {
    Handler handler(this);
    FireEventsInWindow(animation, previous, time_, handler);
  }
  const RemoServices& s = play_->GetServices();
  // Pushed after the events, so opacity, effect and blends reach the models in the same step.
  for (tl_int32 m = 0; m < modelCount_; ++m)
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) models_[m]->GetPart(p)->Push(s.draw);
  if (play_->dispParts && s.draw) {
    for (tl_int32 m = 0; m < modelCount_; ++m) {
      for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
        const RemoPartsIns* part = models_[m]->GetPart(p);
        s.draw->DebugMarker(part->GetWorldMatrix(), 0.4f, part->GetRootBoneName());
      }
    }
  }
  return leftover;
}

// Hiding a part also brings back the placed map piece or object it stood for, so the world is
// restored before play_ hears of the end.
void RemoCutIns::End(bool skipped) {
  for (tl_int32 m = 0; m < modelCount_; ++m) {
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
      models_[m]->GetPart(p)->Hide(play_->GetServices().draw);
      models_[m]->GetPart(p)->Push(play_->GetServices().draw);
    }
  }
  play_->OnCutEnd(skipped);
}

// pair holds two 16-bit ids. A negative id means no entry here, while RemoPartsIns::SetBlend falls
// back to the part's default. For an event from 2.0 to 4.0 with the window ending at 3.0, elapsed
// is 1.0 and progress 0.5.
void RemoCutIns::SetSceneEntry(tl_int32 entry, const tl_uint8* pair, const TaeEventCursor& cursor) {
  tl_int16 ids[2];
  std::memcpy(ids, pair, sizeof(ids));
  RemoDrawParamBlend& b = play_->SceneDrawParam(entry);
  // 255 has to become -1, or RemoDrawParamId would treat it as a real area index.
  const tl_int32 area = areaIndex_ == 255 ? -1 : areaIndex_;
  b.idA = ids[0] < 0 ? -1 : RemoDrawParamId(area, ids[0]);
  b.idB = ids[1] < 0 ? -1 : RemoDrawParamId(area, ids[1]);
  const tl_float32 start = cursor.GetStart(), end = cursor.GetEnd();
  b.length = end - start;
  b.elapsed = cursor.to - start;
  b.progress = b.length > 0.0f ? Clamp01(b.elapsed / b.length) : 1.0f;
}

// Events that start something once act on entry alone; those that hold a state are applied again
// at each delivery, because Advance resets that state first. Parameters too short for the type
// drop the event.
void RemoCutIns::HandleEvent(const TaeEventCursor& c) {
  const RemoServices& s = play_->GetServices();
  const tl_float32 start = c.GetStart(), end = c.GetEnd();
  switch (c.type) {
    case 0:
    case 1: {
      tl_uint8 rgb[3];
      if (!c.entered || !ReadParam(c, 0, &rgb) || !s.fade) return;
      const Vec4 opaque{static_cast<tl_float32>(rgb[0]), static_cast<tl_float32>(rgb[1]),
                        static_cast<tl_float32>(rgb[2]), 1.0f};
      // Same colour with alpha 0, so only the alpha moves during a fade. Type 0 goes from opaque
      // to clear, type 1 the other way.
      Vec4 clear = opaque;
      clear.w = 0.0f;
      const tl_float32 length = end - start > 0.0f ? end - start : 0.0f;
      if (c.type == 0)
        s.fade->SetLayer(kFadeLayer, opaque, clear, length);
      else
        s.fade->SetLayer(kFadeLayer, clear, opaque, length);
      return;
    }
    case 16:
      play_->SetStepFlag16();
      return;
    case 20:
    case 21: {
      tl_int32 id;
      if (!ReadParam(c, 0, &id)) return;
      bool in = true, out = true;
      // Type 20 ramps at both ends. Type 21 chooses by bits: flags 2 begins at full weight and
      // ramps out.
      if (c.type == 21) {
        tl_uint8 flags;
        if (!ReadParam(c, 4, &flags)) return;
        in = (flags & 1) != 0;
        out = (flags & 2) != 0;
      }
      const tl_float32 w = RemoOverlayWeight(c.from, start, end, in, out);
      // A weight of 0 makes no request, so it doesn't replace an overlay set earlier in the step.
      if (w > 0.0f) play_->SetOverlay(id, w);
      return;
    }
    case 24: {
      tl_int16 id;
      if (!c.entered || !ReadParam(c, 0, &id) || !s.rumble) return;
      s.rumble->Request(id, kRumbleRequestWord, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
      return;
    }
    case 192: {
      tl_uint8 pairs[RemoPlayIns::kSceneDrawParams * 4];
      if (!ReadParam(c, 0, &pairs)) return;
      for (tl_int32 i = 0; i < RemoPlayIns::kSceneDrawParams; ++i) SetSceneEntry(i, pairs + i * 4, c);
      return;
    }
    case 196:
    case 197:
    case 198:
    case 199:
    case 200: {
      tl_uint8 pair[4];
      if (!ReadParam(c, 0, &pair)) return;
      // Types 196 to 200 address entries 0 to 4.
      SetSceneEntry(c.type - 196, pair, c);
      return;
    }
    case 96:
    case 102:
    case 128:
    case 130:
    case 160:
    case 161:
    case 168:
    case 176:
    case 180:
    case 181:
    case 182:
    case 183:
      if (RemoPartsIns* part = TargetOf(c)) HandlePartEvent(part, c);
      return;
    case 208:
    case 209:
    case 210: {
      tl_int16 ids[6];
      if (!ReadParam(c, 0, &ids)) return;
      const RemoBlendWindow w = BlendWindow(c);
      // Types 208, 209 and 210 follow the order of PartFamily: characters, objects, map pieces.
      ForEachPartOf(c.type - 208, [&](RemoPartsIns* part) {
        for (tl_int32 k = 0; k < RemoPartsIns::kBlendSlots; ++k)
          part->SetBlend(k, ids[k * 2], ids[k * 2 + 1], w.progress, w.length, w.elapsed);
      });
      return;
    }
    case 216:
    case 217:
    case 218:
    case 224:
    case 225:
    case 226:
    case 232:
    case 233:
    case 234: {
      tl_int16 ids[2];
      if (!ReadParam(c, 0, &ids)) return;
      const RemoBlendWindow w = BlendWindow(c);
      // Types come in blocks of eight, one per family: 225 is 9 past 216, so it means slot 1 of
      // the object parts.
      const tl_int32 slot = (c.type - 216) % 8;
      ForEachPartOf((c.type - 216) / 8, [&](RemoPartsIns* part) {
        part->SetBlend(slot, ids[0], ids[1], w.progress, w.length, w.elapsed);
      });
      return;
    }
    case 219: {
      tl_int32 value;
      if (!ReadParam(c, 0, &value) || value < 0) return;
      ForEachPartOf(kCharacterParts, [&](RemoPartsIns* part) { part->drawParamGroup = value; });
      return;
    }
    default:
      return;
  }
}

// Unbound parts are skipped because their layout kind hasn't been filled in.
template <typename F>
void RemoCutIns::ForEachPartOf(tl_int32 family, F f) {
  for (tl_int32 m = 0; m < modelCount_; ++m) {
    for (tl_int32 p = 0; p < models_[m]->GetPartCount(); ++p) {
      RemoPartsIns* part = models_[m]->GetPart(p);
      if (part->IsBound() && RemoPartFamily(part->GetLayoutPart().kind) == family) f(part);
    }
  }
}

void RemoCutIns::HandlePrePassEvent(const TaeEventCursor& c) {
  if (c.type != 162) return;
  tl_uint8 mode;
  if (!ReadParam(c, 0, &mode)) return;
  if (RemoPartsIns* part = TargetOf(c)) part->equipDisplayMode = mode;
}

// An event without length counts as complete, which also avoids a division by zero. Progress is
// clamped, elapsed is not.
RemoCutIns::RemoBlendWindow RemoCutIns::BlendWindow(const TaeEventCursor& c) {
  RemoBlendWindow w;
  w.length = c.GetEnd() - c.GetStart();
  w.elapsed = c.to - c.GetStart();
  w.progress = w.length > 0.0f ? Clamp01(w.elapsed / w.length) : 1.0f;
  return w;
}

// For effects, lights and sounds a negative slot fires on entry alone, while a slot of 0 or more
// is requested again at each delivery.
void RemoCutIns::HandlePartEvent(RemoPartsIns* part, const TaeEventCursor& c) {
  const RemoBlendWindow w = BlendWindow(c);
  const tl_float32 length = w.length, elapsed = w.elapsed, progress = w.progress;
  switch (c.type) {
    case 96: {
      tl_int32 p[3];  // effect id, dummy polygon, slot
      if (!ReadParam(c, 0, &p)) return;
      if (p[2] < 0 && !c.entered) return;
      play_->SpawnEffect(part->GetPlacement(p[1]), p[0], p[2]);
      return;
    }
    case 102: {
      tl_int32 p[4];  // light id, dummy polygon, slot, kind index
      if (!ReadParam(c, 0, &p)) return;
      // Kind indices 0 to 2 are passed on as 1 to 3; others are dropped.
      if (p[3] < 0 || p[3] > 2) return;
      if (p[2] < 0 && !c.entered) return;
      const tl_int32 area = areaIndex_ == 255 ? -1 : areaIndex_;
      play_->PointLight(part->GetPlacement(p[1]), RemoDrawParamId(area, p[0]), p[3] + 1, p[2]);
      return;
    }
    case 128:
    case 130: {
      tl_int32 p[4];  // sound type, sound id, dummy polygon, slot
      if (!ReadParam(c, 0, &p)) return;
      if (p[3] < 0 && !c.entered) return;
      tl_int32 type, id;
      RemoEventSound(c.type, p[0], p[1], play_->GetEquipSoundNo(), play_->GetBodyType(), &type, &id);
      play_->PlaySound(part->GetPlacement(p[2]), type, id, p[3]);
      return;
    }
    case 160: {
      tl_uint8 p[2];
      if (!ReadParam(c, 0, &p)) return;
      // Bytes 51 and 255 at half progress give 0.6. ResetStep leaves opacity alone, so the last
      // value stays after the event ends.
      const tl_float32 from = p[0] / 255.0f, to = p[1] / 255.0f;
      part->opacity = from + (to - from) * progress;
      return;
    }
    case 161:
      part->ReapplyEquipment();
      return;
    case 168: {
      tl_uint8 p[3];  // mode index, from, to
      if (!ReadParam(c, 0, &p) || p[0] > 21) return;
      const tl_float32 from = p[1] / 255.0f, to = p[2] / 255.0f;
      part->effectMode = p[0];
      // Mode 0 forces the intensity to 0 whatever the bytes say. Like opacity, mode and intensity
      // persist past the event.
      part->effectIntensity = p[0] == 0 ? 0.0f : from + (to - from) * progress;
      return;
    }
    case 176: {
      tl_int16 ids[6];
      if (!ReadParam(c, 0, &ids)) return;
      for (tl_int32 k = 0; k < RemoPartsIns::kBlendSlots; ++k)
        part->SetBlend(k, ids[k * 2], ids[k * 2 + 1], progress, length, elapsed);
      return;
    }
    case 180:
    case 181:
    case 182: {
      tl_int16 ids[2];
      if (!ReadParam(c, 0, &ids)) return;
      part->SetBlend(c.type - 180, ids[0], ids[1], progress, length, elapsed);
      return;
    }
    case 183: {
      tl_int32 value;
      if (!ReadParam(c, 0, &value)) return;
      // A negative value keeps the default group that ResetStep put back.
      if (value >= 0) part->drawParamGroup = value;
      return;
    }
    default:
      return;
  }
}

}  // namespace NS_ZARN
