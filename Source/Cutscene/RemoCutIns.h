// One playing cut of a scene: the cut clock, the cut's camera and the time-act events
// of the cut that overlap each advanced interval. Events that act on the scene (screen
// fade, overlay, rumble, step flag, scene draw parameters) are handled here; sounds,
// effects and lights go to the scene's RemoPlayIns.
#pragma once

#include <vector>

#include "Source/Anim/TaeEvent.h"
#include "Source/Cutscene/RemoServices.h"

namespace NS_ZARN {

class RemoCutDat;
class RemoMdlIns;
class RemoPartsIns;
class RemoPlayIns;
class RemohkxIns;
class SibcamIns;

// The family (RemoCutIns::PartFamily) of a map-layout part kind: characters 2, 4, 10;
// objects 1, 9; map pieces 0; -1 for the others.
tl_int32 RemoPartFamily(tl_int32 kind);
// Draw-parameter id of an area's bank entry: -1 when either is negative.
tl_int16 RemoDrawParamId(tl_int32 areaIndex, tl_int32 id);
// The sound a sound event plays: type 9 becomes 1; a set-up equipment sound number
// replaces the id's last two digits; event 130 adds 1 for body type 0.
void RemoEventSound(tl_int32 eventType, tl_int32 soundType, tl_int32 soundId, tl_int32 equipSoundNo,
                    tl_uint8 bodyType, tl_int32* outType, tl_int32* outId);
// The overlay weight of events 20/21 at the window's previous time (see the event table).
tl_float32 RemoOverlayWeight(tl_float32 previous, tl_float32 start, tl_float32 end, bool rampIn, bool rampOut);

class RemoCutIns {
 public:
  // The families of parts the events on every part of a kind act on.
  enum PartFamily : tl_int32 { kCharacterParts, kObjectParts, kMapPieceParts };
  static constexpr tl_int32 kFadeLayer = 4;
  static constexpr tl_uint32 kCutStartCommand = 0x8059;
  static constexpr tl_uint32 kRumbleRequestWord = 0x20100;

  RemoCutIns(const RemoCutDat* cut, RemoPlayIns* play);
  RemoCutIns(const RemoCutIns&) = delete;
  RemoCutIns& operator=(const RemoCutIns&) = delete;
  virtual ~RemoCutIns();

  // Resolves the cut's area against the block in `slot` and places the camera there.
  void PrepareForArea(tl_int32 slot);
  void Start(const RemoScnOwner* owner);
  // Moves the clock by dt and fires the events of the interval; the time left over
  // past the cut's end.
  tl_float32 Advance(tl_float32 dt);
  void End(bool skipped);
  // Seconds of the camera track; 0 without one.
  tl_float32 GetLength() const;

  tl_float32 GetTime() const { return time_; }
  const SibcamIns* GetCamera() const { return camera_; }
  const RemoCutDat* GetCutDat() const { return cut_; }
  tl_uint8 GetAreaIndex() const { return areaIndex_; }
  tl_uint8 GetAreaNo() const { return areaNo_; }
  tl_uint8 GetBlockNo() const { return blockNo_; }
  // Every bound part creates its own model.
  void CreateModels();
  // Every part requests its block and files; true once all are loaded.
  bool Ready();
  // Binds every part to the placed things of the world (after PrepareForArea) and
  // remembers the first part's hit instance.
  void BindParts(tl_int32 playerChrHandle, const RemoScnOwner* owner = nullptr);
  // The world's hit instance of the first part bound to a placed hit, or null.
  const void* GetHitIns() const { return hitIns_; }

  const RemohkxIns* GetHkx(tl_int32 index) const {
    return index >= 0 && index < modelCount_ ? hkx_[index] : nullptr;
  }
  // One model per animated skeleton of the cut, in order.
  tl_int32 GetModelCount() const { return modelCount_; }
  const RemoMdlIns* GetModel(tl_int32 index) const {
    return index >= 0 && index < modelCount_ ? models_[index] : nullptr;
  }
  // The part an event acts on: its group's target record (group type 128) named and
  // placed, matched over the models and their parts in order; null when there is none.
  RemoPartsIns* FindTarget(const TaeEventCursor& cursor) const;

  // One event delivery of the main pass (exposed for the event tests).
  void HandleEvent(const TaeEventCursor& cursor);
  // One event delivery of the pre-pass (only type 162).
  void HandlePrePassEvent(const TaeEventCursor& cursor);

 private:
  class Handler;
  class PrePass;
  struct RemoBlendWindow {
    tl_float32 progress, length, elapsed;
  };
  static RemoBlendWindow BlendWindow(const TaeEventCursor& cursor);
  // Every part bound to a layout part of the family, over the models and parts in order.
  template <typename F>
  void ForEachPartOf(tl_int32 family, F f);
  // FindTarget once per event of the flat walk (the parts' places change only at
  // PrepareForArea, which forgets the answers).
  RemoPartsIns* TargetOf(const TaeEventCursor& cursor);
  void HandlePartEvent(RemoPartsIns* part, const TaeEventCursor& cursor);
  void SetSceneEntry(tl_int32 entry, const tl_uint8* pair, const TaeEventCursor& cursor);

  const RemoCutDat* cut_;
  tl_uint8 areaIndex_ = 255;
  tl_uint8 blockSlot_ = 255;
  tl_uint8 areaNo_ = 255;
  tl_uint8 blockNo_ = 255;
  SibcamIns* camera_ = nullptr;
  tl_float32 time_ = 0.0f;
  tl_int32 modelCount_ = 0;  // also the count of animation instances
  RemohkxIns** hkx_ = nullptr;
  RemoMdlIns** models_ = nullptr;
  RemoPlayIns* play_;
  const void* hitIns_ = nullptr;
  std::vector<RemoPartsIns*> targets_;
  std::vector<tl_uint8> targetKnown_;
};

}  // namespace NS_ZARN
