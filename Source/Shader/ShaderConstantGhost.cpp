/*
 * Fills five pixel registers with the look of a ghost: edge and texture colours, a pulse and one
 * flickering light. Command 0x8024 puts look records into slots, and ApplyGhost later picks one or
 * two slots by index, blends them by weight and passes the light part to ComputeLight. The setters
 * write just what changed, and a remembered slot and phase let a repeated full-weight call skip
 * the colours and pulse. ApplyGhostParam bypasses the slots and takes a record directly.
 */
#include "Source/Shader/ShaderConstantGhost.h"

#include <cmath>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Scalar.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantTable.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

using namespace constant_table;

GW_IMPLEMENT_CONSTANT(ShaderConstant_GhostParamEntity)
GW_IMPLEMENT_CONSTANT_OPERATION(GhostParam)

namespace {

using Ghost = ShaderConstant_GhostParamEntity;
// These serve as indices into kGhost, so both must keep the same order; a mismatch would send a
// value to another value's register.
enum GhostValue : tl_uint32 { kEdge, kTex, kPulse, kLightVector, kLightColour };
const ConstantValue kGhost[] = {
    GW_VALUE(Ghost, edge, kVectors, 1, -1, 136),        GW_VALUE(Ghost, tex, kVectors, 1, -1, 137),
    GW_VALUE(Ghost, pulse, kVectors, 1, -1, 138),       GW_VALUE(Ghost, lightVector, kVectors, 1, -1, 180),
    GW_VALUE(Ghost, lightColour, kVectors, 1, -1, 181),
};

// Equals the sum of the kFlicker durations (1.0 + 0.4 + 0.6 + 0.2 + 0.3). A shorter period cuts
// off the last segments, and a longer one ends in a steady stretch at 1.0. The setting is shared
// by all ghost blocks.
tl_float32 g_flickerPeriod = 2.5f;

struct Segment {
  tl_float32 duration;
  tl_float32 amplitude;
};
constexpr Segment kFlicker[5] = {{1.0f, 0.3f}, {0.4f, 0.2f}, {0.6f, 0.3f}, {0.2f, 0.1f}, {0.3f, 0.2f}};

Vec4 Lerp(const Vec4& from, const Vec4& to, tl_float32 w) {
  return {from.x + (to.x - from.x) * w, from.y + (to.y - from.y) * w, from.z + (to.z - from.z) * w,
          from.w + (to.w - from.w) * w};
}

}  // namespace

tl_float32 ShaderConstant_GhostParamEntity::GetFlickerPeriod() { return g_flickerPeriod; }
void ShaderConstant_GhostParamEntity::SetFlickerPeriod(tl_float32 period) { g_flickerPeriod = period; }

// Walks the segments, taking each passed duration off u, and returns a brightness factor. Each
// segment rises from 1.0 to 1.0 plus its amplitude and falls back, so neighbours join without a
// jump. For u 1.2 the first segment leaves 0.2, the middle of the second, which gives about 1.2.
tl_float32 ShaderConstant_GhostParamEntity::Flicker(tl_float32 u) {
  for (const Segment& s : kFlicker) {
    if (s.duration > u) return 1.0f + s.amplitude * (0.5f - 0.5f * FastCos(u * 6.2831855f / s.duration));
    u = u - s.duration;
  }
  return 1.0f;
}

ShaderConstant_GhostParamEntity::ShaderConstant_GhostParamEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kGhost, Count(kGhost), Base(&v_)) {
  ConstantSet4(v_.edge, 1, 1, 1, 1);
  ConstantSet4(v_.tex, 1, 1, 1, 1);
  ConstantSet4(v_.pulse, 0, 0, 0, 0);
  // The same light values that ComputeLight sets when there is no light: black, with a zero
  // position.
  ConstantSet4(v_.lightVector, 0, 0, 0, 1);
  ConstantSet4(v_.lightColour, 0, 0, 0, 1);
}

bool ShaderConstant_GhostParamEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdGhostParamSlot) return ZarnShaderConstantEntity::ExecuteGameCommand(code, reader);
  // Both fields are read before the index is checked, in the order WriteGhostParamSlot puts them.
  // A bad index is traced but still answered as handled.
  const tl_uint32 index = reader->ReadU32();
  const GhostLookSource* record = static_cast<const GhostLookSource*>(reader->ReadAddress());
  if (!IndexInRange("ShaderConstant_GhostParamEntity: command 0x8024 slot", index, kSlots)) return true;
  // The slot refers to the record instead of copying its look, so the record must outlive its use
  // here. A null record empties the slot.
  slots_[index] = record;
  return true;
}

// Slot 0 stands for no ghost look, so it counts as solid, as do an empty slot and an index out of
// range. Otherwise the texture colour's w is clamped to 0..1: 0.35 stays 0.35 and 1.7 becomes 1.
tl_float32 ShaderConstant_GhostParamEntity::GetOpacity(tl_int32 index) const {
  if (index <= 0 || index >= static_cast<tl_int32>(kSlots) || !slots_[index]) return 1.0f;
  const tl_float32 a = slots_[index]->GetGhostLook().texColor.w;
  if (!(a > 0.0f)) return 0.0f;  // (a NaN counts as fully see-through, never as solid)
  return a < 1.0f ? a : 1.0f;
}

// Finds the live ghost block through the shader manager. Whenever a link of that chain is absent
// the answer is 1.0, so the object is treated as solid.
tl_float32 ShaderConstant_GhostParamEntity::LookOpacity(TLHG::HGSystem* system, tl_int32 index) {
  if (index == 0 || !system) return 1.0f;
  const ShaderMan* man = ShaderMan::GetInstance();
  if (!man || !man->GetGhostParamConstant()) return 1.0f;
  auto* ghost = TLHG::HGRememberedCast<ShaderConstant_GhostParamEntity>(
      system->GetEntityManager()->FindLiveEntity(man->GetGhostParamConstant()));
  return ghost ? ghost->GetOpacity(index) : 1.0f;
}

void ShaderConstant_GhostParamEntity::SetEdgeColor(const Vec4& v) { Change(kEdge, 0, F(v), 4); }
void ShaderConstant_GhostParamEntity::SetTexColor(const Vec4& v) { Change(kTex, 0, F(v), 4); }
void ShaderConstant_GhostParamEntity::SetPulse(const Vec4& v) { Change(kPulse, 0, F(v), 4); }

void ShaderConstant_GhostParamEntity::SetLight(const Vec4& vector, const Vec4& colour) {
  // The two registers are written as a pair: if either differs, both are stored again.
  if (!Differs(kLightVector, 0, F(vector), 4) && !Differs(kLightColour, 0, F(colour), 4)) return;
  Store(kLightVector, 0, F(vector), 4);
  Store(kLightColour, 0, F(colour), 4);
}

void ShaderConstant_GhostParamEntity::ComputeLight(const GhostLightSource* light, const LightValues* values,
                                                   tl_float32 phase) {
  if (!light || !values) {
    SetLight({0, 0, 0, 1}, {0, 0, 0, 1});
    return;
  }
  // The light starts at b and moves level towards a by the horizontal length of the offset, then
  // up by the offset's y. With b at the origin, a at (3, 0, 4) and offset (0, 1, 2), d is 5 and l
  // is 2, which gives (1.2, 1, 1.6).
  const Vec4& a = light->a;
  const Vec4& b = light->b;
  const tl_float32 dx = a.x - b.x, dz = a.z - b.z;
  const tl_float32 d = SqrtF(dx * dx + dz * dz);
  Vec4 position = b;
  // Closer than 0.1 there is no dependable direction to divide out, so the light stays at b. From
  // 0.1 to 0.5 the horizontal shift grows from nothing to full, half of it at 0.3, to avoid a
  // sudden jump sideways.
  if (!(d < 0.1f)) {
    const Vec4& o = values->offset;
    const tl_float32 l = SqrtF(o.x * o.x + o.z * o.z);
    tl_float32 hx = dx * l / d, hz = dz * l / d;
    if (d < 0.5f) {
      const tl_float32 k = (d - 0.1f) / 0.4f;
      hx = hx * k;
      hz = hz * k;
    }
    position = {b.x + hx, b.y + o.y, b.z + hz, b.w};
  }
  const tl_float32 r = values->fadeRange;
  // The limit matches the cut-off, as 1 / 0.00001 is 100000, and keeps an empty fade range from
  // dividing by zero.
  const tl_float32 q = std::fabs(r) > 0.00001f ? 1.0f / r : 100000.0f;
  const tl_float32 m = Flicker(Float32Fmod(phase, g_flickerPeriod));
  const tl_float32 k = values->power * m;
  const Vec4& c = values->colour;
  // The spare w components carry the fade: the reciprocal range beside the position and the fade
  // end beside the colour. The flicker scales the colour alone.
  SetLight({position.x, position.y, position.z, q}, {c.x * k, c.y * k, c.z * k, values->fadeEnd});
}

void ShaderConstant_GhostParamEntity::ApplyGhost(tl_float32 phase, tl_int32 index, tl_float32 weight,
                                                 tl_int32 secondIndex, const GhostLightSource* light) {
  // Slot 0 leaves the registers as they were; it does not reset them.
  if (index == 0) return;
  if (!IndexInRange("ShaderConstant_GhostParamEntity::ApplyGhost", static_cast<tl_uint32>(index), kSlots) ||
      !IndexInRange("ShaderConstant_GhostParamEntity::ApplyGhost (second)", static_cast<tl_uint32>(secondIndex),
                    kSlots)) {
    return;
  }
  tl_float32 pulse = 1.0f;
  // Swings between 0.5 and 1.0 as the phase advances: phase 0 gives 0.5, phase 1 gives 1.0 and
  // phase 2 is back at 0.5.
  if (index == kPulsingSlot) pulse = 1.0f - (FastCos(phase * 3.1415920f) * 0.25f + 0.25f);
  const GhostLookSource* p = slots_[index];
  // Picks the light part out of one record. An empty slot yields null, which makes ComputeLight
  // turn the light off.
  auto single = [](const GhostLookSource* s, LightValues* out) -> const LightValues* {
    if (!s) return nullptr;
    const GhostLook& g = s->GetGhostLook();
    *out = {g.lightPosOffset, g.lightFadeEnd - g.lightFadeStart, g.lightColor, g.lightColorPower, g.lightFadeEnd};
    return out;
  };
  LightValues lv;
  if (weight >= 1.0f) {
    // Same slot and phase mean the same colours and pulse, so they are skipped. The light is
    // computed outside this test because its source may have moved in the meantime.
    if (index != currentIndex_ || !(static_cast<double>(phase) == static_cast<double>(cachedPhase_))) {
      if (p) {
        SetEdgeColor(p->GetGhostLook().edgeColor);
        SetTexColor(p->GetGhostLook().texColor);
        SetPulse({pulse, 0, 0, 0});
      }
      currentIndex_ = index;
      cachedPhase_ = phase;
    }
    ComputeLight(light, single(p, &lv), phase);
    return;
  }
  if (secondIndex != 0) {
    const GhostLookSource* e = slots_[secondIndex];
    // A blend needs both records; with either slot empty, the registers keep their previous
    // contents.
    if (p && e) {
      const GhostLook& gp = p->GetGhostLook();
      const GhostLook& ge = e->GetGhostLook();
      SetEdgeColor(Lerp(ge.edgeColor, gp.edgeColor, weight));
      SetTexColor(Lerp(ge.texColor, gp.texColor, weight));
      SetPulse({pulse, 0, 0, 0});
      // The light blends from P towards E.
      const tl_float32 rp = gp.lightFadeEnd - gp.lightFadeStart, re = ge.lightFadeEnd - ge.lightFadeStart;
      lv = {Lerp(gp.lightPosOffset, ge.lightPosOffset, weight), rp + (re - rp) * weight,
            Lerp(gp.lightColor, ge.lightColor, weight),
            gp.lightColorPower + (ge.lightColorPower - gp.lightColorPower) * weight,
            gp.lightFadeEnd + (ge.lightFadeEnd - gp.lightFadeEnd) * weight};
      ComputeLight(light, &lv, phase);
    }
  } else if (p) {
    SetEdgeColor(p->GetGhostLook().edgeColor);
    SetTexColor(p->GetGhostLook().texColor);
    // With no second slot the look fades out by the square of the weight: weight 0.5 leaves a
    // quarter of the pulse.
    SetPulse({pulse * weight * weight, 0, 0, 0});
    ComputeLight(light, single(p, &lv), phase);
  }
  // Slot 0 never gets as far as the comparison above, so this forces the next full-weight call to
  // set colours and pulse afresh.
  currentIndex_ = 0;
}

void ShaderConstant_GhostParamEntity::ApplyGhostParam(const GhostLookSource& record) {
  SetEdgeColor(record.GetGhostLook().edgeColor);
  SetTexColor(record.GetGhostLook().texColor);
  SetLight({0, 0, 0, 1}, {0, 0, 0, 1});
  // The registers no longer match any slot, so the remembered one is dropped, or ApplyGhost could
  // skip its update.
  currentIndex_ = 0;
  SetPulse({1, 0, 0, 0});
}

void WriteGhostParamSlot(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_uint32 index,
                         const GhostLookSource* record) {
  writer->BeginPacket(kCmdGhostParamSlot, entity);
  // The order must match the reads in ExecuteGameCommand. Only the address is sent, so the record
  // must still exist when the command runs.
  writer->PutU32(index);
  writer->PutAddress(record);
  writer->EndPacket();
}

}  // namespace NS_ZARN
