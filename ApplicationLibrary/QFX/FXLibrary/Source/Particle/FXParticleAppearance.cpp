/*
 * Packs colour and direction components into bytes of a vertex word by truncation and, for derived
 * appearances, supplies a default query answer and a particle's step bounds grown by a radius.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

namespace QFX {

tl_uint32 QfxPackColourComponent(tl_float32 c) {
  // Clamping comes before the cast because converting an out-of-range float to unsigned is
  // undefined; 0.5 gives 127.5 and so 127.
  const tl_float32 clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;  // NaN gives 0
  return static_cast<tl_uint32>(static_cast<tl_float32>(static_cast<tl_float64>(clamped) * 255.0));
}

tl_uint32 QfxPackColour(const Vec4& c) {
  return QfxPackColourComponent(c.w) << 24 | QfxPackColourComponent(c.x) << 16 | QfxPackColourComponent(c.y) << 8 |
         QfxPackColourComponent(c.z);
}

namespace {
tl_uint32 DirectionByte(tl_float32 x) {
  // Adding 127 maps -1 to 0, 0 to 127 and 1 to 254, so 255 needs an x slightly above 1.
  const tl_float64 v = static_cast<tl_float64>(static_cast<tl_float32>(static_cast<tl_float64>(x) * 127.0)) + 127.0;
  const tl_float32 f = static_cast<tl_float32>(v);
  return f <= 0.0f ? 0u : f >= 255.0f ? 255u : static_cast<tl_uint32>(f) & 0xFFu;  // NaN gives 0
}
}  // namespace

tl_uint32 QfxPackDirection(const Vec4& d) {
  return DirectionByte(d.x) | DirectionByte(d.y) << 8 | DirectionByte(d.z) << 16;
}

FXParticleAppearance::~FXParticleAppearance() {}

bool FXParticleAppearance::Query(tl_int32, void*) { return false; }

void QfxWidenBounds(FXBounds* box, const FXParticle& particle, tl_float32 r) {
  auto sub = [](tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) - b); };
  auto add = [](tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) + b); };
  const Vec4& lo = particle.boundsMin;
  const Vec4& hi = particle.boundsMax;
  // Bounds still infinite from Init stay infinite for a finite r; w passes through unchanged.
  box->min = Vec4{sub(lo.x, r), sub(lo.y, r), sub(lo.z, r), lo.w};
  box->max = Vec4{add(hi.x, r), add(hi.y, r), add(hi.z, r), hi.w};
}

}  // namespace QFX
