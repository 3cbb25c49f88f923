// The editable face instance of the character-creation screens: slider bytes (0 to 255)
// become the face kit's control values and back, four variant slots keep the current
// face and three variants, and the edited face is written into the player's face data.
//
// Slider codes: bits 8-15 the operation kind, the low byte the control within the kind
// (see the table in the source); an unmapped slider or one above 104 does nothing and
// reads 255. The genetic randomiser draws from the instance's own generator, which a
// caller may seed. The current slot is the face block's word as it stands (a save may
// hold any value there); the caricature slider (the current slot's variant weight) does
// nothing and reads 255 while that word is not a slot 0 to 3.
#pragma once

#include "Math/Random.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/GameData/FaceData.h"

namespace NS_ZARN {

class ZarnFgFgEditIns : public ZarnFgFgIns, public FaceEditTarget {
 public:
  static constexpr tl_int32 kSliderCount = 105;
  static constexpr tl_int32 kSlots = 4;

  ZarnFgFgEditIns(ZarnFgCtlIns* ctl, PlayerGameData* owner);
  ~ZarnFgFgEditIns() override {}

  // The base reload, then edited.
  void LoadFaceData() override;
  void SetParamAndCommit(tl_int32 index, tl_int32 value) override;
  void SetParam(tl_int32 index, tl_int32 value) override;
  tl_uint8 GetParam(tl_int32 index) override;
  // The current shape and texture coordinates back into the owner's two 50-byte arrays,
  // each byte clamp((c + 10) x 255 / 20, 0, 255); nothing beyond them.
  void CommitFace() override { StoreFaceData(); }

  void SelectSlot(tl_int32 slot);
  void LoadSlot(tl_int32 slot);
  void StoreSlot(tl_int32 slot);
  void AlignGenderToSex();

  // The slider's code, -1 for none.
  static tl_int32 SliderCode(tl_int32 index);
  tl_int32 GetCurrentSlot() const { return stateWord; }
  void SeedRandom(tl_uint32 seed) { random_.Seed(seed); }

  tl_uint8 edited = 0;
  FaceData slots[kSlots];

 private:
  void SetVariantOneHot(tl_int32 variant);
  // Reads age and gender, makes the face variant slot + 1, restores both, raises the flags.
  void MakeVariantFace(tl_int32 slot);
  MersenneTwister random_;
};

}  // namespace NS_ZARN
