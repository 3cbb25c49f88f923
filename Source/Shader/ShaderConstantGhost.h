// The ghost constant block: a model's ghost look (edge colour, texture colour, a pulse and
// a moving point light with a flicker) from one of 21 material looks registered at
// start-up through the stream (0x8024), chosen per model by its effect-parameter id and
// faded in by its weight.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Shader/ShaderConstantEntity.h"

namespace NS_ZARN {

// The seven ghost values of a material's parameters.
struct GhostLook {
  Vec4 edgeColor;       // "g_GhostEdgeColor"
  Vec4 texColor;        // "g_GhostTexColor"
  Vec4 lightPosOffset;  // "g_GhostLightPosOffset" (x, y, z)
  Vec4 lightColor;      // "g_GhostLightColor" (x, y, z)
  tl_float32 lightColorPower;  // "g_GhostLightColorPower"
  tl_float32 lightFadeStart;   // "g_GhostLightFadeStart"
  tl_float32 lightFadeEnd;     // "g_GhostLightFadeEnd"
};

// What the block needs of a material parameter record.
class GhostLookSource {
 public:
  virtual ~GhostLookSource() {}
  virtual const GhostLook& GetGhostLook() const = 0;
};

// The two points a ghost light is placed between.
struct GhostLightSource {
  Vec4 a;
  Vec4 b;
};

class ShaderConstant_GhostParamEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kSlots = 22;
  static constexpr tl_int32 kPulsingSlot = 11;

  ShaderConstant_GhostParamEntity(TLHG::HGSystem* owner, tl_uint32 handle);

  // 0x8024 (slot index, then the record's address) stores the record in the slot; 0x8023
  // resets; other kinds are not handled. A slot past 21 is ignored with a trace.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  void OnFrameReset() override { currentIndex_ = 0; }

  void SetEdgeColor(const Vec4& v);
  void SetTexColor(const Vec4& v);
  void SetPulse(const Vec4& v);
  // Both registers when either differs.
  void SetLight(const Vec4& vector, const Vec4& colour);

  // Index 0 changes nothing; an index past 21 is ignored with a trace. light may be null.
  void ApplyGhost(tl_float32 phase, tl_int32 index, tl_float32 weight, tl_int32 secondIndex,
                  const GhostLightSource* light);
  void ApplyGhostParam(const GhostLookSource& record);

  const GhostLookSource* GetSlot(tl_uint32 index) const { return index < kSlots ? slots_[index] : nullptr; }
  // How opaque a model drawn in the look of slot index is: the alpha of the look's texture
  // colour, clamped to 0..1. 1.0 (solid) for index 0 (no look), an index past the table or an
  // empty slot.
  tl_float32 GetOpacity(tl_int32 index) const;
  // The same, read from the ghost block the shader manager of this process holds in its
  // slot 16, looked up in system's entities; 1.0 without one.
  static tl_float32 LookOpacity(TLHG::HGSystem* system, tl_int32 index);
  tl_int32 GetCurrentIndex() const { return currentIndex_; }

  // The flicker period, a global setting (2.5 at start).
  static tl_float32 GetFlickerPeriod();
  static void SetFlickerPeriod(tl_float32 period);
  // The flicker factor at time u into the period.
  static tl_float32 Flicker(tl_float32 u);

  struct Values {
    tl_float32 edge[4];
    tl_float32 tex[4];
    tl_float32 pulse[4];
    tl_float32 lightVector[4];
    tl_float32 lightColour[4];
  };

 private:
  struct LightValues {
    Vec4 offset;
    tl_float32 fadeRange;
    Vec4 colour;
    tl_float32 power;
    tl_float32 fadeEnd;
  };
  void ComputeLight(const GhostLightSource* light, const LightValues* values, tl_float32 phase);

  tl_int32 currentIndex_ = 0;
  tl_float32 cachedPhase_ = 0.0f;
  const GhostLookSource* slots_[kSlots] = {};
  Values v_;
};

GW_DECLARE_CONSTANT_SEED(ShaderConstant_GhostParamEntity);
GW_DECLARE_CONSTANT_OPERATION(GhostParam);

// The writer of 0x8024.
void WriteGhostParamSlot(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_uint32 index,
                         const GhostLookSource* record);

}  // namespace NS_ZARN
