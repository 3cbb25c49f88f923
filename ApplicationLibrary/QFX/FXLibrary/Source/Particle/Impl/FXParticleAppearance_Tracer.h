// A particle drawn as the ribbon of the path it travelled: every step logs its position
// with a time stamp and the path length so far, smooths the stretch between the last
// two commits with a Catmull-Rom segment and fills the way to the particle linearly;
// committed points expire after their lifetime. Each draw turns the log into two
// vertices per point, facing the camera or spanning an axis. Block type code 40, a fixed
// part of 184 bytes.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"

namespace QFX {

class FXClusterPart;
class FXParamSet;

// Byte offsets of the block's fixed part, its fields in the order of the list's entries
// as the stored blocks lay them out.
struct FXTracerBlock {
  static constexpr tl_uint32 kHeaderFloat1 = 24;
  static constexpr tl_uint32 kFadeTime = 28;
  static constexpr tl_uint32 kTexture = 32;
  static constexpr tl_uint32 kSecondTexture = 36;
  static constexpr tl_uint32 kFacingMode = 40;
  static constexpr tl_uint32 kBlendMode = 44;
  static constexpr tl_uint32 kTextureRows = 48;
  static constexpr tl_uint32 kTextureRow = 52;
  static constexpr tl_uint32 kLengthScale = 60;
  static constexpr tl_uint32 kEntry34 = 68;
  static constexpr tl_uint32 kWidth = 76;
  static constexpr tl_uint32 kCommitInterval = 84;
  static constexpr tl_uint32 kPointLifetime = 88;
  static constexpr tl_uint32 kMaximumCommits = 92;
  static constexpr tl_uint32 kInterpolationNum = 96;
  static constexpr tl_uint32 kSmoothing = 100;
  static constexpr tl_uint32 kColour = 104;  // red, green, blue, alpha
  static constexpr tl_uint32 kDrawSetting = 136;
  static constexpr tl_uint32 kLightingSet = 140;
  static constexpr tl_uint32 kExtraFloat = 144;
  static constexpr tl_uint32 kTranslucent = 148;
  static constexpr tl_uint32 kOptionalInt = 156;
  static constexpr tl_uint32 kOptionalFloat = 160;
  static constexpr tl_uint32 kBackwardFade = 164;
  static constexpr tl_uint32 kForwardFade = 172;
  static constexpr tl_uint32 kAgeFade = 180;
  static constexpr tl_uint32 kBytes = 184;
};

// The per-draw values of a ribbon, as the builders take them.
struct FXTracerRibbon {
  tl_float32 currentTick;
  tl_float32 logLifeSpan;
  tl_float32 translucent;
  tl_float32 radius;
  tl_float32 currV0;
  tl_float32 vStep;
  tl_float32 colour[4];  // red, green, blue, alpha
  tl_float32 backwardFadeNum;
  tl_float32 forwardFadeNum;
};

class FXParticleAppearance_Tracer : public FXParticleAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 40;
  // Entries 27 and on are optional.
  static constexpr tl_int32 kMinimumEntries = 27;
  // The most entries a history holds, the look-ahead entry included.
  static constexpr tl_uint32 kMostEntries = 4096;

  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);

  explicit FXParticleAppearance_Tracer(const void* block) : FXParticleAppearance(block) {}
  ~FXParticleAppearance_Tracer() override;
  // Allocates the history and logs the particle's position as its first point; false
  // when the allocation fails.
  bool Init(const FXParticle& particle, TLKR::TLAllocator* allocator);
  void Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) override;
  // Writes 2 x GetPointCount() vertices and answers their number; 0 for another mode
  // than 0-3 or no history. Facing mode: 0 the camera (row 3 of its matrix the position),
  // 1 the logged axes, 2 world Y, 3 world X.
  tl_uint32 BuildVertices(FXBillboardVertex* out, const FXParticle& particle, const FXExternalValues* context,
                          const Mtx44& camera, tl_float32 alpha, tl_int32 facingMode) const;
  // The slots evaluated for a draw with the alpha given (BuildVertices' values).
  FXTracerRibbon EvaluateRibbon(const FXParticle& particle, const FXExternalValues* context, tl_float32 alpha) const;
  // The draw side's alpha: the alpha slot at the particle's age, faded out over the fade
  // time after the particle's end.
  tl_float32 DrawAlpha(const FXParticle& particle, const FXExternalValues* context) const;
  tl_int32 GetFacingMode() const;

  tl_uint32 GetPointCount() const { return committedCount_ + temporaryCount_; }
  tl_uint32 GetCommittedCount() const { return committedCount_; }
  tl_uint32 GetCapacity() const { return capacity_; }
  // Entries of each history array (the capacity and the look-ahead, rounded up to four).
  tl_uint32 GetArrayEntries() const { return arrayEntries_; }
  tl_uint32 GetInterpolationNum() const { return interpolationNum_; }
  tl_float32 GetCommitInterval() const;
  const tl_float32* GetTimes() const { return birthTick_; }
  const tl_float32* GetPositions(int axis) const { return curr_[axis]; }
  const tl_float32* GetLengths() const { return currU_; }
  // The logged axes (facing mode 1 only; null otherwise).
  const tl_float32* GetAxes(int axis) const { return axis_[axis]; }

 private:
  // Appends a point unless it lies on the previous one or the history is full; true
  // when appended.
  bool Append(const tl_float32 p[3], tl_float32 time, const tl_float32 axis[3], tl_float32 lengthScale,
              tl_float32* cursor, bool advance, tl_float32 previous[3]);

  TLKR::TLAllocator* allocator_ = nullptr;
  tl_float32 emitTickA_ = 0.0f;
  tl_float32 emitTickB_ = 3.4028235e38f;
  tl_float32 logA_[3] = {}, logB_[3] = {}, logC_[3] = {};
  tl_float32 committedLength_ = 0.0f;
  tl_float32 tanA_[3] = {}, tanB_[3] = {};
  tl_uint32 emitSeed_ = 0;
  tl_uint32 capacity_ = 0;
  tl_uint32 committedCount_ = 0;
  tl_uint32 temporaryCount_ = 0;
  tl_uint32 seed_ = 0;
  tl_uint32 interpolationNum_ = 0;
  tl_uint32 arrayEntries_ = 0;
  void* arrays_ = nullptr;
  tl_float32* birthTick_ = nullptr;
  tl_float32* curr_[3] = {nullptr, nullptr, nullptr};
  tl_float32* currU_ = nullptr;
  tl_float32* axis_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace QFX
