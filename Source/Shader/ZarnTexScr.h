// Texture scroll: each model draw entity embeds a ZarnTexScrFe, the holder of one scroll
// strategy that writes the three texture-scroll vectors of a draw's constant blocks just
// before the draw. The elapsed-time strategy (ordinary models) multiplies each material's
// scroll speeds by the scene time, without wrapping; the ST-offset strategy (model
// particles of the effects) writes one fixed offset to all three slots. The first
// strategy chosen stays.
//
// Written and applied on the thread that drives the draw entity; no locks.
#pragma once

#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class MtdParamSet;
class ShaderContext_FlverEntity;
class ShaderContext_FlverVelocityEntity;

class ZarnTexScr : public TLUT::TLNonCopyable {
 public:
  // The velocity pass writes through its context's previous-frame block, every other
  // pass through the lit context's light block.
  virtual void ApplyVelocity(ShaderContext_FlverVelocityEntity* context, const MtdParamSet& materials,
                             tl_int32 materialIndex) = 0;
  virtual void ApplyLit(ShaderContext_FlverEntity* context, const MtdParamSet& materials, tl_int32 materialIndex) = 0;
  virtual void SetElapsedTime(tl_float32 seconds) = 0;
  virtual void SetStOffset(const Vec4& offset) = 0;
};

class ZarnTexScr_ElapsedTime : public ZarnTexScr {
 public:
  // Slot i = (TexScroll[i].u x t, TexScroll[i].v x t, 0, 0) of the material.
  void ApplyVelocity(ShaderContext_FlverVelocityEntity* context, const MtdParamSet& materials,
                     tl_int32 materialIndex) override;
  void ApplyLit(ShaderContext_FlverEntity* context, const MtdParamSet& materials, tl_int32 materialIndex) override;
  void SetElapsedTime(tl_float32 seconds) override { time_ = seconds; }
  void SetStOffset(const Vec4&) override {}
  tl_float32 GetElapsedTime() const { return time_; }

 private:
  tl_float32 time_ = 0.0f;
};

class alignas(16) ZarnTexScr_StOffsetForQfx : public ZarnTexScr {
 public:
  // All three slots = the offset.
  void ApplyVelocity(ShaderContext_FlverVelocityEntity* context, const MtdParamSet& materials,
                     tl_int32 materialIndex) override;
  void ApplyLit(ShaderContext_FlverEntity* context, const MtdParamSet& materials, tl_int32 materialIndex) override;
  void SetElapsedTime(tl_float32) override {}
  void SetStOffset(const Vec4& offset) override { offset_ = offset; }
  const Vec4& GetStOffset() const { return offset_; }

 private:
  Vec4 offset_ = {0, 0, 0, 0};
};

class ZarnTexScrFe : public TLUT::TLNonCopyable {
 public:
  // Destroys the strategy and frees it to the heap that owns it.
  ~ZarnTexScrFe() override;

  // Each makes its strategy on the "HGSYS" heap when none is held yet; a failed
  // allocation leaves none.
  void UseElapsedTime();
  void UseStOffsetForQfx();

  ZarnTexScr* Get() const { return strategy_; }

 private:
  ZarnTexScr* strategy_ = nullptr;
};

}  // namespace NS_ZARN
