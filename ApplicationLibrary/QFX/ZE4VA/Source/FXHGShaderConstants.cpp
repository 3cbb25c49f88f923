/*
 * Turns lighting, fog, screen, model and matrix values into writes to fixed shader registers, and
 * sets the blend render states. Each constant set claims its registers in its constructor, and its
 * setters then write to those registers through the attached store. The four sets claim separate
 * registers, so they can be attached together without overwriting one another. The depth vector
 * takes another route: it is published into shared atomics and read back when the screen constants
 * are written. Seeds create the sets from a system and a handle.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"

// The sets derive from FXHGShaderConstantEntity, but that class declares no runtime class of its
// own, so the base registered for them is TLHG::HGShaderConstantEntity.
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGCommonEntity, "ShaderConstant_FXHGCommonEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGCommonEntity, TLHG::HGShaderConstantEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGDistortionEntity, "ShaderConstant_FXHGDistortionEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGDistortionEntity, TLHG::HGShaderConstantEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGViewClipMtxEntity, "ShaderConstant_FXHGViewClipMtxEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGViewClipMtxEntity, TLHG::HGShaderConstantEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGWorldViewClipMtxEntity, "ShaderConstant_FXHGWorldViewClipMtxEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGWorldViewClipMtxEntity, TLHG::HGShaderConstantEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGCommonEntitySeed, "ShaderConstant_FXHGCommonEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGCommonEntitySeed, TLHG::HGShaderConstantEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGDistortionEntitySeed, "ShaderConstant_FXHGDistortionEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGDistortionEntitySeed, TLHG::HGShaderConstantEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGViewClipMtxEntitySeed, "ShaderConstant_FXHGViewClipMtxEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGViewClipMtxEntitySeed, TLHG::HGShaderConstantEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::ShaderConstant_FXHGWorldViewClipMtxEntitySeed,
                           "ShaderConstant_FXHGWorldViewClipMtxEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::ShaderConstant_FXHGWorldViewClipMtxEntitySeed, TLHG::HGShaderConstantEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGShaderContextEntity, "FXHGShaderContextEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGShaderContextEntity, TLHG::HGShaderContextEntity);

namespace ZE4VA {

namespace {

// Published on the game thread once a frame, read on the graphics thread while it draws.
std::atomic<tl_float32> g_depthVector[4] = {};

void Set4(tl_float32 out[4], tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0, where a cast
// would give 1065353216.0. Copying the bytes avoids reading an integer through a float pointer,
// which the language does not allow.
tl_float32 BitsToFloat(tl_uint32 bits) {
  tl_float32 f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

// Relaxed order makes each component whole by itself, but promises nothing about the four as a
// unit or about other memory written around them.
void FXHGPublishDepthVector(const tl_float32 v[4]) {
  for (int i = 0; i < 4; ++i) g_depthVector[i].store(v[i], std::memory_order_relaxed);
}
void FXHGGetDepthVector(tl_float32 out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = g_depthVector[i].load(std::memory_order_relaxed);
}

// Negative zero compares equal to 0 and so gives the large value, while NaN fails both tests and
// comes out as NaN. A size of 4 gives 0.25.
tl_float32 FXHGSizeReciprocal(tl_float32 b) {
  if (b < 0.0f) return 0.0f;
  if (b == 0.0f) return 2139095040.0f;
  return static_cast<tl_float32>(1.0 / static_cast<double>(b));
}

void FXHGShaderConstantEntity::OwnVertex(tl_uint32 first, tl_uint32 count) { TLHG::HGSetBitRange(vertexMask, first, count); }
void FXHGShaderConstantEntity::OwnPixel(tl_uint32 first, tl_uint32 count) { TLHG::HGSetBitRange(pixelMask, first, count); }

// The store takes rows of four floats and a count, so a single register is wrapped as a one-row
// array. The member owner used here is the attached store, not the system that the constructors
// receive under the same name.
void FXHGShaderConstantEntity::WriteVertex(tl_uint32 r, const tl_float32 v[4]) {
  const tl_float32 values[1][4] = {{v[0], v[1], v[2], v[3]}};
  owner->WriteVertex(r, values, 1);
}

void FXHGShaderConstantEntity::WritePixel(tl_uint32 r, const tl_float32 v[4]) {
  const tl_float32 values[1][4] = {{v[0], v[1], v[2], v[3]}};
  owner->WritePixel(r, values, 1);
}

// Row i goes to register first + i with no transpose, so SetViewMatrix, starting at 12, puts the
// last row in c15. The source must hold 16 floats.
void FXHGShaderConstantEntity::WriteVertexMatrix(tl_uint32 first, const tl_float32 m[16]) {
  tl_float32 rows[4][4];
  std::memcpy(rows, m, sizeof rows);
  owner->WriteVertex(first, rows, 4);
}

// Common set: VS c1; PS c10, c1, c2, c3; VS c2; PS c4; VS c0; PS c0; VS c19; VS c12-c15;
// VS c21.
ShaderConstant_FXHGCommonEntity::ShaderConstant_FXHGCommonEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : FXHGShaderConstantEntity(owner, handle) {
  // These claims have to cover the registers the setters below write, so a new register needs a
  // claim here as well as its write.
  OwnVertex(1, 1);
  OwnPixel(10, 1);
  OwnPixel(1, 1);
  OwnPixel(2, 1);
  OwnPixel(3, 1);
  OwnVertex(2, 1);
  OwnPixel(4, 1);
  OwnVertex(0, 1);
  OwnPixel(0, 1);
  OwnVertex(19, 1);
  OwnVertex(12, 4);
  OwnVertex(21, 1);
}

void ShaderConstant_FXHGCommonEntity::SetLightConstants(const tl_float32 d[4], const tl_float32 c[4],
                                                        const tl_float32 h[4], const tl_float32 b[4]) {
  // The direction goes to both stages, so vertex and pixel lighting work from the same vector.
  WriteVertex(1, d);
  WritePixel(10, d);
  WritePixel(1, c);
  WritePixel(2, h);
  WritePixel(3, b);
}

void ShaderConstant_FXHGCommonEntity::SetFogConstants(const tl_float32 f[4], const tl_float32 g[4]) {
  WriteVertex(2, f);
  WritePixel(4, g);
}

// Builds a scale in xy and an offset in zw that take clip coordinates from -1..1 to 0..1, with y
// flipped. A 1280 by 720 viewport at the origin gives (0.5, -0.5, 0.5, 0.5); moving its left edge
// to 640 raises the x offset to 640 / 1280 + 0.5 = 1.0. Width and height must not be 0, since both
// are divisors.
void ShaderConstant_FXHGCommonEntity::SetScreenConstants(TLHG::HGDrawContext* context) {
  TLHG::HGViewportRect rect = {};
  context->GetViewportRect(&rect);
  const tl_int32 x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
  tl_float32 depth[4];
  FXHGGetDepthVector(depth);
  WriteVertex(0, depth);
  WritePixel(0, depth);
  const tl_float32 fw = static_cast<tl_float32>(w), fh = static_cast<tl_float32>(h);
  const tl_float32 sx = (static_cast<tl_float32>(x + w) - static_cast<tl_float32>(x)) / fw * 0.5f;
  const tl_float32 sy = (static_cast<tl_float32>(y + h) - static_cast<tl_float32>(y)) / fh * 0.5f;
  tl_float32 screen[4];
  Set4(screen, sx, -sy, static_cast<tl_float32>(x) / fw + sx, static_cast<tl_float32>(y) / fh + sy);
  WriteVertex(19, screen);
}

void ShaderConstant_FXHGCommonEntity::SetViewportSizeConstant(tl_float32 width, tl_float32 height) {
  tl_float32 v[4];
  Set4(v, width, height, 0.0f, 0.0f);
  WriteVertex(21, v);
}

// Distortion set: PS c5, c6, c7, c8, c9, c20, c11, c12; VS c22, c26.
ShaderConstant_FXHGDistortionEntity::ShaderConstant_FXHGDistortionEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : FXHGShaderConstantEntity(owner, handle) {
  for (tl_uint32 r : {5u, 6u, 7u, 8u, 9u, 20u, 11u, 12u}) OwnPixel(r, 1);
  OwnVertex(22, 1);
  OwnVertex(26, 1);
}

void ShaderConstant_FXHGDistortionEntity::SetEffectFlag(tl_uint8 flag) {
  tl_float32 v[4];
  Set4(v, flag != 0 ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
  WriteVertex(26, v);
}

// Pixel registers 5 to 7 are shared with SetModelConstants, so whichever of the two is called last
// decides what the shader reads there.
void ShaderConstant_FXHGDistortionEntity::SetEffectVectors(const tl_float32 u[4], const tl_float32 v[4],
                                                           const tl_float32 w[4]) {
  WritePixel(5, u);
  WritePixel(6, v);
  WritePixel(7, w);
}

// With a holding 0x3F800000 and b equal to 4, pixel register 5 becomes (1, 0.25, 0, 0). Each s
// value takes a register of its own, s[0] in 6 up to s[3] in 9, with the other components zero.
// The block's transform is not read here, and the fourth component of q is replaced by 0.
void ShaderConstant_FXHGDistortionEntity::SetModelConstants(const ModelParams& p, const tl_float32 q[4]) {
  tl_float32 v[4];
  Set4(v, BitsToFloat(p.a), FXHGSizeReciprocal(p.b), 0.0f, 0.0f);
  WritePixel(5, v);
  for (tl_uint32 i = 0; i < 4; ++i) {
    Set4(v, BitsToFloat(p.s[i]), 0.0f, 0.0f, 0.0f);
    WritePixel(6 + i, v);
  }
  WritePixel(20, p.colour);
  Set4(v, q[0], q[1], q[2], 0.0f);
  WriteVertex(22, v);
}

void ShaderConstant_FXHGDistortionEntity::SetExtraLightConstants(const tl_float32 e[4], const tl_float32 f[4]) {
  WritePixel(11, e);
  WritePixel(12, f);
}

ShaderConstant_FXHGViewClipMtxEntity::ShaderConstant_FXHGViewClipMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : FXHGShaderConstantEntity(owner, handle) {
  // Registers 8 to 11, the four rows that SetMatrix writes.
  OwnVertex(8, 4);
}

ShaderConstant_FXHGWorldViewClipMtxEntity::ShaderConstant_FXHGWorldViewClipMtxEntity(TLHG::HGSystem* owner,
                                                                                     tl_uint32 handle)
    : FXHGShaderConstantEntity(owner, handle) {
  // Registers 4 to 7, just below the view-clip set, so both matrices can be loaded at the same
  // time.
  OwnVertex(4, 4);
}

// Defines the factory method of a seed class that the header's matching macro declares. It expands
// to a complete function, so its uses take no semicolon.
#define ZE4VA_IMPLEMENT_CONSTANT_SEED(Name)                                                  \
  TLHG::HGEntity* Name##Seed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {       \
    return MakeEntity<Name>(system, handle);                                                 \
  }

ZE4VA_IMPLEMENT_CONSTANT_SEED(ShaderConstant_FXHGCommonEntity)
ZE4VA_IMPLEMENT_CONSTANT_SEED(ShaderConstant_FXHGDistortionEntity)
ZE4VA_IMPLEMENT_CONSTANT_SEED(ShaderConstant_FXHGViewClipMtxEntity)
ZE4VA_IMPLEMENT_CONSTANT_SEED(ShaderConstant_FXHGWorldViewClipMtxEntity)

void FXHGShaderContextEntity::SetBlendMode(tl_uint32 kind) {
  TLHG::HGDrawContext* context = Context();
  if (!context) return;
  enum : tl_uint32 { kEnable = 25, kOperation = 27, kSource = 29, kDestination = 30 };
  enum : tl_uint32 { kAdd = 0, kReverseSubtract = 2, kOne = 1, kSourceAlpha = 4, kInverseSourceAlpha = 5 };
  tl_uint32 operation, destination;
  // The source is scaled by its alpha in all three blending kinds. With source 0.8, alpha 0.25 and
  // destination 0.5, alpha blending gives 0.2 + 0.375 = 0.575, additive gives 0.7 and subtractive
  // gives 0.5 - 0.2 = 0.3.
  switch (kind) {
    case kFXHGBlendAlpha:
      operation = kAdd;
      destination = kInverseSourceAlpha;
      break;
    case kFXHGBlendAdd:
      operation = kAdd;
      destination = kOne;
      break;
    case kFXHGBlendSubtract:
      operation = kReverseSubtract;
      destination = kOne;
      break;
    default:
      // Returning here leaves operation and destination unset, which is fine because only the code
      // after the switch reads them.
      context->SetRenderState(kEnable, 0);
      return;
  }
  context->SetRenderState(kEnable, 1);
  context->SetRenderState(kOperation, operation);
  context->SetRenderState(kSource, kSourceAlpha);
  context->SetRenderState(kDestination, destination);
}

// Forwards to the pure virtual CommitBlendConstants, so the derived context decides what a commit
// does.
void FXHGShaderContextEntity::CommitBlend(tl_uint32) { CommitBlendConstants(); }

}  // namespace ZE4VA
