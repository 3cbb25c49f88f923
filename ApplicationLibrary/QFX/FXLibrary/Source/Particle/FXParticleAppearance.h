// The base of every particle appearance, the 48-byte vertex the billboard-like
// appearances build, and the packing of colours and directions into it.
//
// An appearance object belongs to one particle; it reads the parameter block of its
// effect definition (shared, not owned) and the particle record, and keeps only its own
// per-particle state. The draw side derives from the appearance classes and implements
// Draw, which reserves vertex space and calls the appearance's builder.
#pragma once

#include <cstddef>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

struct FXParticle;

// A particle's draw bounds.
struct FXBounds {
  Vec4 min;
  Vec4 max;
};

struct FXBillboardVertex {
  tl_float32 x, y, z;
  tl_uint32 normal;    // packed direction, or 0
  tl_uint32 tangent;   // the quad's second axis, or 0
  tl_uint32 binormal;  // the quad's first axis, or 0
  tl_uint32 colour;    // 0xAARRGGBB
  tl_float32 u, v;
  tl_float32 translucent;
  tl_float32 meanSize;
  tl_uint32 unused;  // not written
};
static_assert(sizeof(FXBillboardVertex) == 48, "the billboard vertex is 48 bytes");
static_assert(offsetof(FXBillboardVertex, normal) == 12 && offsetof(FXBillboardVertex, colour) == 24,
              "packed words at 12 and 24");
static_assert(offsetof(FXBillboardVertex, u) == 28 && offsetof(FXBillboardVertex, translucent) == 36 &&
                  offsetof(FXBillboardVertex, meanSize) == 40,
              "texture at 28, translucent at 36, mean size at 40");

// A colour component: trunc(clamp(c, 0, 1) x 255).
tl_uint32 QfxPackColourComponent(tl_float32 c);
// 0xAARRGGBB from (r, g, b, a).
tl_uint32 QfxPackColour(const Vec4& c);
// Bytes trunc(x x 127 + 127), the same of y and z, then 0 (x in the lowest byte).
tl_uint32 QfxPackDirection(const Vec4& d);

// What a parameter-block command (0x8031) hands a draw body's objects as its data: the
// block's bytes and their number (null and 0 for none); the request is the block's code
// word.
struct FXParameterBytes {
  const void* bytes;
  tl_uint32 size;
};

class FXParticleAppearance {
 public:
  explicit FXParticleAppearance(const void* block) : block_(block) {}
  virtual ~FXParticleAppearance();
  // Advances the appearance's own state by the particle's step; the particle's draw
  // bounds go to the box.
  virtual void Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) = 0;
  // The draw side's: reserve vertices, build them, submit.
  virtual void Draw(void* drawArguments, const FXParticle& particle, const FXExternalValues* context) = 0;
  // False here.
  virtual bool Query(tl_int32 request, void* data);

  const void* GetBlock() const { return block_; }

 protected:
  const void* block_;
};

// The step bounds widened by r on x, y and z.
void QfxWidenBounds(FXBounds* box, const FXParticle& particle, tl_float32 r);

}  // namespace QFX
