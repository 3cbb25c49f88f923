#include "Source/Cutscene/RemoCutIns.h"

#include <cstring>

#include "Source/Camera/Track/SibcamDat.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/Cutscene/RemoScnDat.h"

namespace NS_ZARN {

namespace {

template <typename T>
bool ReadParam(const TaeEventCursor& c, tl_uint32 offset, T* out) {
  if (!c.params || offset + sizeof(T) > c.paramSize) return false;
  std::memcpy(out, c.params + offset, sizeof(T));
  return true;
}

tl_float32 Clamp01(tl_float32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

tl_int16 RemoDrawParamId(tl_int32 areaIndex, tl_int32 id) {
  if (areaIndex < 0 || id < 0) return -1;
  return static_cast<tl_int16>(((areaIndex << 8) | id) & 0x7FFF);
}

void RemoEventSound(tl_int32 eventType, tl_int32 soundType, tl_int32 soundId, tl_int32 equipSoundNo,
                    tl_uint8 bodyType, tl_int32* outType, tl_int32* outId) {
  *outType = soundType == 9 ? 1 : soundType;
  tl_int32 id = soundId;
  if (equipSoundNo >= 0) id = soundId / 100 * 100 + equipSoundNo;
  if (eventType == 130 && bodyType == 0) ++id;
  *outId = id;
}

tl_float32 RemoOverlayWeight(tl_float32 previous, tl_float32 start, tl_float32 end, bool rampIn, bool rampOut) {
  const tl_float32 mid = start + (end - start) * 0.5f;
  if (previous < mid) return rampIn ? Clamp01(previous - start) : 1.0f;
  return rampOut ? Clamp01(end - previous) : 1.0f;
}

class RemoCutIns::Handler : public TaeAnimEvent {
 public:
  explicit Handler(RemoCutIns* cut) : cut_(cut) {}
  void OnEvent(const TaeEventCursor& cursor) override { cut_->HandleEvent(cursor); }

 private:
  RemoCutIns* cut_;
};

RemoCutIns::RemoCutIns(const RemoCutDat* cut, RemoPlayIns* play) : cut_(cut), play_(play) {
  if (cut_ && cut_->GetCamera()) camera_ = new SibcamIns(cut_->GetCamera());
}

RemoCutIns::~RemoCutIns() { delete camera_; }

void RemoCutIns::PrepareForArea(tl_int32 slot) {
  blockSlot_ = static_cast<tl_uint8>(slot);
  areaIndex_ = 255;
  RemoWorldService* world = play_->GetServices().world;
  tl_int32 area = -1;
  tl_uint32 mapId = 0;
  Mtx44 matrix;
  if (world && world->GetBlock(slot, &area, &mapId, &matrix)) {
    areaIndex_ = static_cast<tl_uint8>(area);
    areaNo_ = static_cast<tl_uint8>(mapId >> 24);
    blockNo_ = static_cast<tl_uint8>(mapId >> 16);
    if (camera_) camera_->SetBaseMatrix(&matrix);
  }
}

tl_float32 RemoCutIns::GetLength() const {
  const SibcamDat* track = cut_ ? cut_->GetCamera() : nullptr;
  if (!track || !track->HasCamera()) return 0.0f;
  return static_cast<tl_float32>(track->GetFrameCount()) / 30.0f;
}

void RemoCutIns::Start(const RemoScnOwner* owner) {
  time_ = 0.0f;
  if (camera_) camera_->Update(0.0f);
  const RemoServices& s = play_->GetServices();
  if (owner && s.draw) {
    const tl_int32 value = owner->GetCutStartValue();
    s.draw->PostCommand(kCutStartCommand, &value, sizeof(value));
  }
  if (s.fade) {
    const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    s.fade->SetLayer(kFadeLayer, zero, zero, 0.0f);
  }
}

tl_float32 RemoCutIns::Advance(tl_float32 dt) {
  const tl_float32 length = GetLength();
  const tl_float32 previous = time_;
  tl_float32 leftover = dt;
  const tl_float32 left = length - previous;
  if (left > 0.0f) {
    if (dt > left) {
      time_ = length;
      leftover = dt - left;
    } else {
      time_ += dt;
      leftover = 0.0f;
    }
  }
  if (camera_) camera_->Update(time_);
  play_->ResetStepRequests();
  if (cut_) {
    const TaeAnimation animation = cut_->GetTimeActAnimation();
    if (animation) {
      Handler handler(this);
      FireEventsInWindow(animation, previous, time_, handler);
    }
  }
  return leftover;
}

void RemoCutIns::End(bool skipped) { play_->OnCutEnd(skipped); }

void RemoCutIns::SetSceneEntry(tl_int32 entry, const tl_uint8* pair, const TaeEventCursor& cursor) {
  tl_int16 ids[2];
  std::memcpy(ids, pair, sizeof(ids));
  RemoDrawParamBlend& b = play_->SceneDrawParam(entry);
  const tl_int32 area = areaIndex_ == 255 ? -1 : areaIndex_;
  b.idA = ids[0] < 0 ? -1 : RemoDrawParamId(area, ids[0]);
  b.idB = ids[1] < 0 ? -1 : RemoDrawParamId(area, ids[1]);
  const tl_float32 start = cursor.GetStart(), end = cursor.GetEnd();
  b.length = end - start;
  b.elapsed = cursor.to - start;
  b.progress = b.length > 0.0f ? Clamp01(b.elapsed / b.length) : 1.0f;
}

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
      if (c.type == 21) {
        tl_uint8 flags;
        if (!ReadParam(c, 4, &flags)) return;
        in = (flags & 1) != 0;
        out = (flags & 2) != 0;
      }
      const tl_float32 w = RemoOverlayWeight(c.from, start, end, in, out);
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
      SetSceneEntry(c.type - 196, pair, c);
      return;
    }
    default:
      return;  // part events wait for the cut's parts
  }
}

}  // namespace NS_ZARN
