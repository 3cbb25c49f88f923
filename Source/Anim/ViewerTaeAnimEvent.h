// The model viewer's time-act event handler: it feeds the animation links of type-24
// events into an `AnimQueueCtrl` and plays the sound events (types 128 to 130) through
// the time-act sound routine.
//
// The sound routine, the character side's two sound tables and the game rules' sound
// table are reached through `TaeSoundLink`, installed by the systems that own them
// (none: the viewer plays no sound).
#pragma once

#include "Math/MathTypes.h"
#include "Source/Anim/TaeEvent.h"

namespace NS_ZARN {

class AnimCtrl;
class AnimQueueCtrl;

class TaeSoundLink {
 public:
  virtual ~TaeSoundLink() {}
  // The time-act sound routine that the object and character event handlers share: a
  // sound of a kind and id at a world position.
  virtual void PlayTaeSound(tl_int32 kind, tl_int32 id, const Vec4& position) = 0;
  // The character side's first table: the index plays no sound.
  virtual bool IsSoundTableSilent(tl_int32 index) const = 0;
  // The character side's second table: type-130 ids of the index get 100000 added.
  virtual bool IsSoundTableShifted(tl_int32 index) const = 0;
  // The game rules' table: kinds 1, 8 and 9 of the index become 10.
  virtual bool IsSoundKindRuleMarked(tl_int32 index) const = 0;
};

void SetTaeSoundLink(TaeSoundLink* link);
TaeSoundLink* GetTaeSoundLink();

// The viewed model's dummy polygons.
class ViewerModel {
 public:
  virtual ~ViewerModel() {}
  // The world matrices (row vectors) of up to count dummy polygons with the reference
  // id, and their number (a null output gives the number only).
  virtual tl_int32 GetDmyPolyMatrices44(tl_int32 referenceId, tl_int32 count, Mtx44* out) = 0;
};

class ViewerTaeAnimEvent : public TaeAnimEvent {
 public:
  ViewerTaeAnimEvent(AnimCtrl* ctrl, AnimQueueCtrl* queues);
  ~ViewerTaeAnimEvent() override {}

  void OnEvent(const TaeEventCursor& cursor) override { HandleEvent(cursor); }
  // Whether it acted on the event.
  bool HandleEvent(const TaeEventCursor& cursor);

  AnimCtrl* ctrl;
  AnimQueueCtrl* queues;
  Vec4 soundPosition{0.0f, 0.0f, 0.0f, 1.0f};
  tl_uint8 soundTableFlag = 0;  // sound kinds and ids follow the sound-table index
  tl_uint8 variantFlag = 1;
  tl_int32 soundTableIndex = 0;  // 0..13
  tl_int32 soundCode[2] = {0, 0};
  ViewerModel* model = nullptr;

 private:
  bool PlaySound(const TaeEventCursor& cursor);
};

}  // namespace NS_ZARN
