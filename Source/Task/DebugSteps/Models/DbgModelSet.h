// The model viewer's models: up to four slots, each a model instance of a loaded file with
// its animation control and the list of its animations. Installed into the viewer's hooks
// before the program entry (the library is an object library).
#pragma once

#include "Math/MathTypes.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"

namespace NS_ZARN {

class AnibndResCap;
class AnimCtrl;
class AniSklToMdlMtx;
class FlverResCap;
class ZarnModel;

class DbgModelSet {
 public:
  static constexpr tl_int32 kSlots = 4;

  // The slots of a loaded file (see DbgModelHooks::build); null when no slot has a model.
  static DbgModelSet* Build(FileCap* file, DbgModelFileKind kind);
  // An empty set on the default heap (null when memory runs out); TLDelete frees a set.
  static DbgModelSet* New();
  ~DbgModelSet();
  DbgModelSet(const DbgModelSet&) = delete;
  DbgModelSet& operator=(const DbgModelSet&) = delete;

  // A slot's model and animations (a slot without a model gets nothing); false when the
  // model could not be made.
  bool SetSlot(tl_int32 slot, FlverResCap* model, AnibndResCap* animations);

  tl_int32 GetAnimationCount(tl_int32 slot) const;
  void Start(tl_int32 slot, tl_int32 index);
  void Advance(tl_int32 selected, tl_float32 step, bool movement);
  bool GetInfo(tl_int32 slot, DbgAnimationInfo* out) const;
  bool GetPosition(tl_int32 slot, Vec4* out) const;
  ZarnModel* GetModel(tl_int32 slot) const { return InRange(slot) ? slots_[slot].model : nullptr; }
  AnimCtrl* GetAnimCtrl(tl_int32 slot) const { return InRange(slot) ? slots_[slot].anim : nullptr; }

 private:
  struct Slot {
    ZarnModel* model = nullptr;
    AnimCtrl* anim = nullptr;
    AniSklToMdlMtx* boneMap = nullptr;
    AnibndResCap* package = nullptr;  // one use held while the slot lives
    tl_int32 index = -1;              // the current animation of the list
    tl_uint32 handle = 0xFFFFFFFFu;
    tl_uint32 loops = 0;              // the loop count the placement last saw
    Vec4 placement = {0.0f, 0.0f, 0.0f, 1.0f};
  };
  DbgModelSet() {}
  static bool InRange(tl_int32 slot) { return slot >= 0 && slot < kSlots; }
  void Release(Slot& slot);
  void Place(Slot& slot);
  void Pose(Slot& slot, tl_float32 step, bool movement);

  Slot slots_[kSlots];
};

}  // namespace NS_ZARN
