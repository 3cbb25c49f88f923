// The chain's pass routines: the depth of field (0-3, 7-16), the camera blur (32, 33),
// copies and down-samples (4-6), the luminance chain (17-21,
// 35), bright pass, blurs and streaks (22-27), light shafts (28, 29), the final combine
// (30, 31), the off-screen composite (34), the depth copies (36, 37) and the restore (38).
// Each makes its shader set current, writes its constants into the filter context's
// parameter block, sets its states through the device's cache, binds its textures and
// draws one screen quad (without a shader set nothing is drawn).
#include "Source/ImageProcess/ImageProcessPasses.h"

#include <cmath>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Projection.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/ImageProcess/ImageProcessEntities.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

// ---- arithmetic

namespace {
// A side of 0 counts as 1, so the divisions below stay finite. Pass::Size reports 0 by 0 for a
// handle that names no texture, and that pair reaches these functions unchanged.
tl_float32 Side(tl_uint32 v) { return v == 0 ? 1.0f : static_cast<tl_float32>(v); }
}  // namespace

// Size in xy, texel step in zw. 1280 by 720 gives (1280, 720, 0.00078125, 0.00138889); 0 by 0
// gives (1, 1, 1, 1).
Vec4 ImageProcessSizeVector(tl_uint32 width, tl_uint32 height) {
  const tl_float32 w = Side(width), h = Side(height);
  return Vec4{w, h, 1.0f / w, 1.0f / h};
}

// A 3 by 3 grid one texel apart around the centre. The outer loop steps x, so out[0] is (-1/w,
// -1/h), out[1] is (-1/w, 0) and out[4] is the centre. Entries 9 to 15 stay 0 because SetArrayG is
// handed the whole array without a count.
void ImageProcessLumInitialOffsets(tl_uint32 width, tl_uint32 height, Vec4 out[16]) {
  const tl_float32 w = Side(width), h = Side(height);
  for (int k = 0; k < 16; ++k) out[k] = Vec4{0, 0, 0, 0};
  int n = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[n++] = Vec4{(i - 1) / w, (j - 1) / h, 0, 0};
}

// Sixteen taps at -1.5, -0.5, 0.5 and 1.5 texels on both axes, rows first. For a source 256 wide
// the first x is -1.5 / 256 = -0.00586. When the target is a quarter of the source, a target
// pixel's centre falls on a texel corner, so these half steps land on texel centres and point
// sampling reads 16 whole texels.
void ImageProcessDownScale4x4Offsets(tl_uint32 width, tl_uint32 height, Vec4 out[16]) {
  const tl_float32 w = Side(width), h = Side(height);
  int n = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[n++] = Vec4{(j - 1.5f) / w, (i - 1.5f) / h, 0, 0};
}

// The same idea for halving: four taps half a texel from the centre. The loops fill entries 0 to
// 3, so the other twelve are cleared first.
void ImageProcessDownScale2x2Offsets(tl_uint32 width, tl_uint32 height, Vec4 out[16]) {
  const tl_float32 w = Side(width), h = Side(height);
  for (int k = 0; k < 16; ++k) out[k] = Vec4{0, 0, 0, 0};
  int n = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) out[n++] = Vec4{(j - 0.5f) / w, (i - 0.5f) / h, 0, 0};
}

// Gives 13 taps and their weights from a Gaussian of sigma 1, scaled to add up to 1 so that a flat
// area keeps its brightness. The width and height are those of the texture being read. Entries 13
// to 15 stay 0 in both arrays.
void ImageProcessGaussBlur5x5(tl_uint32 width, tl_uint32 height, Vec4 offsets[16], Vec4 weights[16],
                              tl_float32* rawSum) {
  const tl_float32 w = Side(width), h = Side(height);
  for (int k = 0; k < 16; ++k) offsets[k] = weights[k] = Vec4{0, 0, 0, 0};
  // Dividing by the sum further down cancels this factor from the weights; it shows in rawSum
  // alone, which comes to about 2.17.
  const tl_float32 norm = 1.0f / std::sqrt(2.0f * 3.14159265f);
  tl_float32 sum = 0.0f;
  int n = 0;
  for (int i = -2; i <= 2; ++i) {
    for (int j = -2; j <= 2; ++j) {
      // Keeps the diamond |i| + |j| <= 2: rows of 1, 3, 5, 3 and 1 taps. The full square would be
      // 25 taps and overrun the 16 entries of both arrays.
      if (std::abs(i) + std::abs(j) > 2) continue;
      offsets[n] = Vec4{i / w, j / h, 0, 0};
      const tl_float32 g = std::exp(-0.5f * static_cast<tl_float32>(i * i + j * j)) * norm;
      weights[n] = Vec4{g, g, g, g};
      sum += g;
      ++n;
    }
  }
  // The second loop is needed because the sum is known only after the last tap. The centre, for
  // example, goes from 0.3989 to 0.3989 / 2.17 = 0.184.
  for (int k = 0; k < n; ++k) {
    const tl_float32 g = weights[k].x / sum;
    weights[k] = Vec4{g, g, g, g};
  }
  if (rawSum) *rawSum = sum;
}

// Fifteen taps along one axis: entry 0 is the centre, 1 to 7 go one way, 8 to 14 mirror them, and
// 15 stays 0. The colour weights are not normalised: the factor 2 makes them add up to about 1.98,
// so a streak brightens what it spreads. The w of each tap used is 1, not the Gaussian.
void ImageProcessBloomStreak(bool vertical, tl_uint32 width, tl_uint32 height, Vec4 offsets[16], Vec4 weights[16]) {
  const tl_float32 w = Side(width), h = Side(height);
  // The vertical angle is half pi in single precision, so its cosine is about -4e-8 rather than 0.
  // The sideways drift this leaves is a tiny fraction of a texel even at the seventh tap.
  const tl_float32 theta = vertical ? 1.5707964f : 0.0f;
  const tl_float32 sx = std::cos(theta) / w, sy = std::sin(theta) / h;
  const tl_float32 sigma = 3.0f, scale = 2.0f;
  auto g = [sigma](tl_float32 r) {
    return std::exp(-r * r / (2.0f * sigma * sigma)) / std::sqrt(2.0f * 3.14159265f * sigma * sigma);
  };
  for (int k = 0; k < 16; ++k) offsets[k] = weights[k] = Vec4{0, 0, 0, 0};
  const tl_float32 g0 = g(0.0f) * scale;
  weights[0] = Vec4{g0, g0, g0, 1.0f};
  for (int k = 1; k <= 7; ++k) {
    const tl_float32 gk = g(static_cast<tl_float32>(k)) * scale;
    offsets[k] = Vec4{k * sx, k * sy, 0, 0};
    weights[k] = Vec4{gk, gk, gk, 1.0f};
    offsets[k + 7] = Vec4{-k * sx, -k * sy, 0, 0};
    weights[k + 7] = weights[k];
  }
}

// Kind 28 gets (100, ls.y, ls.z to the power 10, 0), any other kind (10, 1, ls.z, 0). With ls.z =
// 0.9 the third factor is 0.349 for kind 28 and 0.9 for kind 29. ls.y enters in kind 28 alone, so
// running both kinds applies it once.
Vec4 ImageProcessLightShaftFactors(tl_uint32 kind, const Vec4& ls) {
  const bool first = kind == 28;
  const tl_float32 g = first ? 100.0f : 10.0f;
  return Vec4{g, first ? ls.y : 1.0f, std::pow(ls.z, g / 10.0f), 0.0f};
}

void ImageProcessDofGaussWeights(tl_float32 sigma, Vec4 out[8]) {
  for (int k = 0; k < 8; ++k) out[k] = Vec4{0, 0, 0, 0};
  // Written as a negated comparison so that a NaN is caught along with 0 and negative widths. The
  // centre then takes the full weight, which means no blur, and the division by sigma squared is
  // not reached.
  if (!(sigma > 0.0f)) {
    out[0].x = 1.0f;
    return;
  }
  static const tl_float32 kTaps[5] = {0.0f, 1.5f, 3.5f, 5.5f, 7.5f};
  const tl_float32 ln01 = std::log(0.1f);
  tl_float32 raw[5];
  for (int i = 0; i < 5; ++i) raw[i] = std::exp(kTaps[i] * kTaps[i] * ln01 / (sigma * sigma));
  // The four outer taps count twice, so the weights add up to 1 when each of them is applied on
  // both sides of the centre.
  const tl_float32 sum = raw[0] + 2.0f * (raw[1] + raw[2] + raw[3] + raw[4]);
  for (int i = 0; i < 5; ++i) out[i].x = raw[i] / sum;
}

// Eight weights falling in steps of 1/36: 8, 7, 6, 5, 4, 3, 2 and 1 thirty-sixths of s, which add
// up to s.
void ImageProcessCameraBlurWeights(tl_float32 s, Vec4 out[2]) {
  out[0] = Vec4{2.0f / 9.0f * s, 7.0f / 36.0f * s, 1.0f / 6.0f * s, 5.0f / 36.0f * s};
  out[1] = Vec4{1.0f / 9.0f * s, 1.0f / 12.0f * s, 1.0f / 18.0f * s, 1.0f / 36.0f * s};
  // Below full strength the first sample takes what the other seven leave, so the total stays 1.
  // With s = 0.5 the seven hold 28/36 * 0.5 = 0.389 and the first gets 0.611; with s = 0 the first
  // gets 1 and the picture is unchanged. From 1 upward the total is s itself.
  if (s < 1.0f) {
    out[0].x = 1.0f - (out[0].y + out[0].z + out[0].w + out[1].x + out[1].y + out[1].z + out[1].w);
  }
}

// Maps a texture position and depth of this frame to the texture position in the previous one. The
// translation sits in the last row, so the product reads left to right: texture to clip, back
// through the current view-projection, forward through the previous one, clip to texture. If both
// matrices are equal the middle cancels and the ends undo each other: x becomes 2x - 1, then
// 0.5(2x - 1) + 0.5 = x.
void ImageProcessCameraBlurReprojection(const Mtx44& current, const Mtx44& previous, Mtx44* out) {
  static const Mtx44 kToClip = {{{2, 0, 0, 0}, {0, -2, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}}};
  static const Mtx44 kToTexture = {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};
  Mtx44 inverse, a, b;
  Vec4 det;
  Mtx44Inverse(&inverse, &det, &current);
  Mtx44Multiply(&a, &kToClip, &inverse);
  Mtx44Multiply(&b, &a, &previous);
  Mtx44Multiply(out, &b, &kToTexture);
}

// True only if the texture is found, is reported as still holding a whole clear, and that clear's
// colour is the empty layer's. A handle of 0 or one that names no texture gives false, so the
// caller draws its quad as usual.
bool ImageProcessLayerHoldsNothing(TLHG::HGSystem* system, tl_uint32 texture) {
  auto* entity = texture ? TLHG::HGRememberedCast<TLHG::HGTextureEntity>(LookupEntity(system, texture)) : nullptr;
  TLGR::TLTextureBase* t = entity ? entity->GetBindTexture() : nullptr;
  DWORD colour = 0;
  return t && D3D9LocalGlHoldsWholeClear(t->GetBaseTexture(), &colour) && colour == kImageProcessEmptyLayer;
}

// ---- the routines

namespace {

constexpr tl_uint32 kPoint = 1, kAnisotropic = 3, kClamp = 2, kWrap = 0;
constexpr tl_uint32 kAlways = 7, kLess = 1, kGreaterEqual = 6;
// One bit per channel: 7 for colour plus 8 for alpha makes 15. A pass that masks with kRgb or
// kAlphaOnly leaves the target's other channels as they were.
constexpr tl_uint32 kRgba = 15, kRgb = 7, kAlphaOnly = 8;
constexpr tl_uint32 kMultisampleAntialias = 50;
constexpr tl_uint32 kTriangleFan = 5;

// The working state of one pass, built on the stack by its routine. If Bind finds no shader set,
// filter and dof stay null and bound stays false; the routine still sets its states and textures,
// and Quad stops before drawing. That is why the routines test dof before writing constants but
// need not test bound.
struct Pass {
  ImageProcessSceneEntity& entity;
  ImageProcessDrawEntity& p;
  TLHG::HGDrawContext* c;
  ShaderContext_GW_FilterEntity* filter = nullptr;
  ShaderConstant_DofParamEntity* dof = nullptr;
  bool bound = false;

  tl_uint32 T(int i) const { return p.passTextures[i]; }
  TLHG::HGSystem* System() const { return c->GetSystem(); }

  // Step 1: the set current; its context's parameter block for the constants.
  void Bind(tl_uint32 set) {
    DrawEnvManEntity* env = p.GetDrawEnv();
    auto* shaders = env ? TLHG::HGRememberedCast<ShaderManEntity>(env->slots[1]) : nullptr;
    TLHG::HGEntity* entity = shaders ? shaders->GetShaderSet(set) : nullptr;
    if (!entity) return;
    c->SetShaderSet(entity->GetHandle());
    // Read after SetShaderSet, since the context asked for is that of the set now current. A
    // context of another type leaves filter and dof null while bound still becomes true: the quad
    // is drawn, but without the constants and matrices set here.
    filter = TLHG::HGRememberedCast<ShaderContext_GW_FilterEntity>(c->GetShaderContext());
    dof = filter ? filter->GetDofParam() : nullptr;
    bound = true;
  }
  // Leaves 0 by 0 when the handle names no texture or the entity has none to bind. Callers pass
  // that straight on, where a side of 0 becomes 1.
  void Size(tl_uint32 texture, tl_uint32* w, tl_uint32* h) const {
    *w = *h = 0;
    auto* entity = TLHG::HGRememberedCast<TLHG::HGTextureEntity>(LookupEntity(System(), texture));
    if (TLGR::TLTextureBase* t = entity ? entity->GetBindTexture() : nullptr) {
      *w = t->GetWidth();
      *h = t->GetHeight();
    }
  }
  Vec4 SizeVector(tl_uint32 texture) const {
    tl_uint32 w, h;
    Size(texture, &w, &h);
    return ImageProcessSizeVector(w, h);
  }
  // DepthCopy and Restore write depth and set these three states themselves instead of calling
  // this.
  void DepthOff() {
    c->SetRenderState(rs::kZEnable, 0);
    c->SetRenderState(rs::kZFunc, kAlways);
    c->SetRenderState(rs::kZWrite, 0);
  }
  // The mip filter is left alone, so passes that depend on it set it themselves. With anisotropy
  // false the slot's maximum anisotropy also stays as it is, which lets DownScale4x4 manage that
  // value around its draw.
  void Sampler(tl_uint32 slot, tl_uint32 filter, tl_uint32 address = kClamp, bool anisotropy = true) {
    c->SetSamplerState(slot, rs::kMinFilter, filter);
    c->SetSamplerState(slot, rs::kMagFilter, filter);
    c->SetSamplerState(slot, rs::kAddressU, address);
    c->SetSamplerState(slot, rs::kAddressV, address);
    if (anisotropy) c->SetSamplerState(slot, rs::kMaxAnisotropy, 1);
  }
  // "Only when present": a handle of 0 leaves the sampler as it was.
  void BindIfPresent(tl_uint32 slot, tl_uint32 texture, tl_uint32 filter) {
    if (!texture) return;
    Sampler(slot, filter);
    c->SetTexture(texture, slot);
  }
  // The scene colour: A's texture, or C's while the scene is in C.
  tl_uint32 SceneColour() const { return p.sceneInTargetA == 1 ? p.targets.aTexture : p.targets.cTexture; }

  // Step 5: one quad over the viewport (or the pixel rectangle), through the pass camera.
  void Quad(const tl_float32* rect = nullptr) {
    c->SetRenderState(rs::kCull, 0);
    TLHG::HGViewportRect vp;
    c->GetViewportRect(&vp);
    const tl_float32 w = static_cast<tl_float32>(vp.right - vp.left);
    const tl_float32 h = static_cast<tl_float32>(vp.bottom - vp.top);
    if (filter) {
      Mtx44 projection, view, world;
      // Makes vertex positions pixels, with (0, 0) at the upper left and y growing downward.
      // Without a camera on the context, view and world stay identity.
      MakeOrthographicMatrix(&projection, 0.0f, w, h, 0.0f, 0.0f, 1024.0f);
      Mtx44SetIdentity(&view);
      Mtx44SetIdentity(&world);
      if (auto* camera = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(c->GetCamera())) {
        view = camera->GetViewMatrix();
        world = camera->GetWorldMatrix();
      }
      Mtx44 vpMatrix;
      Mtx44Multiply(&vpMatrix, &view, &projection);
      filter->SetViewProjection(vpMatrix);
      filter->SetCameraWorld(world);
    }
    // CompositeOffscreen relies on this test as well: it clears bound to leave its quad out.
    if (!bound) return;
    // The rectangle is in pixels, while the texture coordinates run from 0 to 1 whatever its size.
    // A rectangle of 0, 0, 1, 1 therefore squeezes the whole source into one pixel.
    const tl_float32 x0 = rect ? rect[0] : 0.0f, y0 = rect ? rect[1] : 0.0f;
    const tl_float32 x1 = rect ? rect[2] : w, y1 = rect ? rect[3] : h;
    struct Vertex {
      tl_float32 x, y, z;
      tl_uint32 colour;
      tl_float32 u, v;
    };
    // Direct3D 9 puts pixel centres on whole coordinates, hence the shift by half a pixel. On a
    // viewport 1280 wide the quad spans -0.5 to 1279.5, so pixel 0 gets u = 0.5 / 1280, the centre
    // of the first texel of a source as wide. Without the shift the picture would be sampled on
    // texel edges. The corners go round the quad in the order a triangle fan needs.
    const Vertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 0xFFFFFFFFu, 0, 0},
                         {x1 - 0.5f, y0 - 0.5f, 0, 0xFFFFFFFFu, 1, 0},
                         {x1 - 0.5f, y1 - 0.5f, 0, 0xFFFFFFFFu, 1, 1},
                         {x0 - 0.5f, y1 - 0.5f, 0, 0xFFFFFFFFu, 0, 1}};
    // Has to stay after the last constant is written, the matrices above included, and directly
    // before the draw that uses them.
    c->CommitShaderConstants();
    c->DrawPrimitiveUP(kTriangleFan, 4, v, sizeof(Vertex));
  }
  // Returns the state it replaces, and the caller must see that it is put back. AdaptedLum does so
  // at its own end; LumInitial leaves it to LumFinal.
  tl_uint32 MultisampleOff() {
    const tl_uint32 saved = c->GetDrawDevice()->GetRenderStateCached(kMultisampleAntialias);
    c->SetRenderState(kMultisampleAntialias, 0);
    return saved;
  }
  // The luminance scale vector: (x, y, the exposure's scale, 1 / (its luminance + 0.0001)).
  Vec4 LuminanceScale(tl_float32 x, tl_float32 y) const {
    // Without a draw environment the scale is 1.3 and the luminance 1, which makes the last
    // component 1 / 1.0001. The added 0.0001 keeps it finite for a black scene: a luminance of 0
    // gives 10000.
    const DrawEnvManEntity* env = p.GetDrawEnv();
    const tl_float32 scale = env ? env->luminanceScale : 1.3f;
    const tl_float32 adapted = env ? env->adaptedLuminance : 1.0f;
    return Vec4{x, y, scale, 1.0f / (adapted + 0.0001f)};
  }
};

#define GW_PASS(name) void name(ImageProcessSceneEntity& e, ImageProcessDrawEntity& p, TLHG::HGDrawContext* c)
#define GW_BEGIN Pass s{e, p, c};

// Kinds 4 and 6 drop sampler 0's cache first, so that the next bind reaches the device.
void CopyPass(Pass& s, tl_uint32 source, bool present) {
  s.Bind(2812);
  s.c->SetRenderState(rs::kColorWrite, kRgba);
  s.DepthOff();
  s.c->SetRenderState(rs::kAlphaTest, 0);
  if (s.c->GetTextureHandle(0)) s.c->SetTexture(0, 0);
  // Without a source the quad is still drawn, with sampler 0 left empty by the line above.
  if (present) {
    s.Sampler(0, kAnisotropic);
    s.c->SetTexture(source, 0);
  }
  s.Quad();
}

GW_PASS(PlainCopy) {
  GW_BEGIN;
  CopyPass(s, s.T(0), s.T(0) != 0);
}

GW_PASS(PointCopy) {
  GW_BEGIN;
  s.Bind(2812);
  c->SetRenderState(rs::kColorWrite, kRgba);
  s.DepthOff();
  c->SetRenderState(rs::kAlphaTest, 0);
  s.BindIfPresent(0, s.T(0), kPoint);
  s.Quad();
  // Point filtering is meant for this one quad, so both filters go to anisotropic afterwards. This
  // is a fixed value, not the one found on entry.
  c->SetSamplerState(0, rs::kMinFilter, kAnisotropic);
  c->SetSamplerState(0, rs::kMagFilter, kAnisotropic);
}

GW_PASS(SceneDownSample) {
  GW_BEGIN;
  // Here t0 only says whether to bind. The texture read is chosen at draw time, because the scene
  // may be in A or in C by then.
  CopyPass(s, s.SceneColour(), s.T(0) != 0);
}

// Shared by kinds 17, 18 and 35. With saveAnisotropy the slot's maximum anisotropy is 1 for this
// draw and then returns to the cached value, which must be read before it is overwritten; without
// it the value in force is used. The offsets come from the size of the source, not of the target.
void DownScale4x4(Pass& s, bool saveAnisotropy, const tl_float32* rect) {
  s.Bind(2828);
  const tl_uint32 saved = s.c->GetDrawDevice()->GetSamplerStateCached(0, rs::kMaxAnisotropy);
  if (saveAnisotropy) s.c->SetSamplerState(0, rs::kMaxAnisotropy, 1);
  tl_uint32 w, h;
  s.Size(s.T(0), &w, &h);
  Vec4 offsets[16];
  ImageProcessDownScale4x4Offsets(w, h, offsets);
  if (s.dof) s.dof->SetArrayG(offsets);
  s.DepthOff();
  s.Sampler(0, kPoint, kClamp, false);
  s.c->SetTexture(s.T(0), 0);
  s.Quad(rect);
  if (saveAnisotropy) s.c->SetSamplerState(0, rs::kMaxAnisotropy, saved);
}

GW_PASS(DownScale4x4Pass) {
  GW_BEGIN;
  DownScale4x4(s, false, nullptr);
}
GW_PASS(DownScale4x4OnePass) {
  GW_BEGIN;
  DownScale4x4(s, true, nullptr);
}
GW_PASS(LumDownScale4x4Block) {
  GW_BEGIN;
  // Fills the upper left 4 by 4 pixels of the target from the whole source. From a 16 by 16
  // source, for example, each of those pixels covers its own 4 by 4 texels.
  static const tl_float32 kBlock[4] = {0, 0, 4, 4};
  DownScale4x4(s, true, kBlock);
}

GW_PASS(LumInitial) {
  GW_BEGIN;
  // Kept on the parameter entity because it has to outlive this pass: any passes up to LumFinal
  // draw with multisampling off, and LumFinal restores it. Kind 20 therefore needs kind 19 before
  // it in the plan.
  p.savedMultisample = static_cast<tl_int32>(s.MultisampleOff());
  s.Bind(2824);
  tl_uint32 w, h;
  s.Size(s.T(0), &w, &h);
  Vec4 offsets[16];
  ImageProcessLumInitialOffsets(w, h, offsets);
  if (s.dof) {
    s.dof->SetArrayG(offsets);
    s.dof->SetVectorI(2, s.LuminanceScale(0, 0));
  }
  s.DepthOff();
  s.Sampler(0, kAnisotropic);
  c->SetTexture(s.T(0), 0);
  s.Quad();
}

GW_PASS(LumFinal) {
  GW_BEGIN;
  s.Bind(2825);
  s.DepthOff();
  s.Sampler(0, kPoint);
  c->SetTexture(s.T(0), 0);
  static const tl_float32 kPixel[4] = {0, 0, 1, 1};
  s.Quad(kPixel);
  c->SetRenderState(kMultisampleAntialias, static_cast<tl_uint32>(p.savedMultisample));
}

GW_PASS(AdaptedLum) {
  GW_BEGIN;
  // The byte picks both ends of the exchange. At 0 the pass draws into the plan's target and reads
  // L1; at 1 it draws into L1 and reads L0. Either way it reads what the run before wrote, not the
  // surface it is writing. Without a draw environment it counts as 0 on every run.
  DrawEnvManEntity* env = p.GetDrawEnv();
  const tl_uint8 pingPong = env ? env->luminancePingPong : 0;
  // 1. The second run of a pair writes L1 instead of the plan's L0.
  if (pingPong == 1) {
    const tl_uint32 colour[4] = {p.targets.luminanceSurface[1], 0, 0, 0};
    c->SetSurfaces(colour, 0);
  }
  // 2-5.
  const tl_uint32 saved = s.MultisampleOff();
  s.Bind(2826);
  if (s.dof) s.dof->SetVectorI(0, Vec4{p.adaptation[0], p.adaptation[1], p.adaptation[2], p.adaptation[3]});
  s.DepthOff();
  s.Sampler(0, kPoint);
  c->SetTexture(pingPong == 1 ? p.targets.luminanceTexture[0] : p.targets.luminanceTexture[1], 0);
  s.Sampler(1, kPoint);
  c->SetTexture(s.T(1), 1);
  static const tl_float32 kPixel[4] = {0, 0, 1, 1};
  s.Quad(kPixel);
  // 6. The read-back of this run; the byte flips.
  const tl_uint32 readBack = p.targets.luminanceReadBack[pingPong == 1 ? 1 : 0];
  if (env) env->luminancePingPong = pingPong == 1 ? 0 : 1;
  // Asks the context for the target in use, so it gets L1 after the redirect at the top and the
  // plan's surface otherwise. The resolve must follow the quad, or it would copy the old
  // luminance; a read-back handle of 0 skips it.
  auto* surface = TLHG::HGRememberedCast<TLHG::HGSurfaceEntity>(LookupEntity(s.System(), c->GetColourTargetHandle(0)));
  if (surface && readBack) surface->Resolve(readBack, 0, nullptr, nullptr, 0, 0, nullptr, false);
  // 7.
  c->SetRenderState(kMultisampleAntialias, saved);
}

// Kind 22, and 27 with the light-shaft threshold in place of both x components.
void BrightPass(Pass& s, const Vec4 bright[2]) {
  s.Bind(2830);
  if (s.dof) {
    s.dof->SetVectorI(1, Vec4{s.p.adaptation[3], 0, 0, 0});
    s.dof->SetPairC(bright[0], bright[1]);
  }
  s.c->SetRenderState(rs::kColorWrite, kRgba);
  s.DepthOff();
  s.Sampler(0, kPoint);
  s.c->SetTexture(s.T(0), 0);
  // The stage's luminance: the routine binds it too, rather than leave sampler 1 with
  // whatever the pass before it bound.
  s.Sampler(1, kPoint);
  s.c->SetTexture(s.T(1), 1);
  s.Sampler(2, kPoint);
  s.c->SetTexture(s.T(2), 2);
  s.Quad();
}

GW_PASS(BrightPassPass) {
  GW_BEGIN;
  BrightPass(s, p.brightPass);
}

GW_PASS(LightShaftBrightPass) {
  GW_BEGIN;
  // Works on a copy: Combine reads the parameter entity's own bright-pass values later and must
  // not see the light-shaft threshold.
  Vec4 bright[2] = {p.brightPass[0], p.brightPass[1]};
  bright[0].x = bright[1].x = p.lightShaft.x;
  BrightPass(s, bright);
}

GW_PASS(DownScale2x2) {
  GW_BEGIN;
  s.Bind(2829);
  tl_uint32 w, h;
  s.Size(s.T(0), &w, &h);
  Vec4 offsets[16];
  ImageProcessDownScale2x2Offsets(w, h, offsets);
  if (s.dof) s.dof->SetArrayG(offsets);
  s.DepthOff();
  c->SetSamplerState(0, rs::kMinFilter, kPoint);
  c->SetSamplerState(0, rs::kAddressU, kClamp);
  c->SetSamplerState(0, rs::kAddressV, kClamp);
  c->SetSamplerState(0, rs::kMaxAnisotropy, 1);
  c->SetTexture(s.T(0), 0);
  s.Quad();
}

GW_PASS(GaussBlur5x5) {
  GW_BEGIN;
  s.Bind(2827);
  tl_uint32 w, h;
  s.Size(s.T(0), &w, &h);
  Vec4 offsets[16], weights[16];
  ImageProcessGaussBlur5x5(w, h, offsets, weights);
  if (s.dof) {
    s.dof->SetArrayG(offsets);
    s.dof->SetArrayH(weights, 16);
  }
  c->SetRenderState(rs::kColorWrite, kRgba);
  s.DepthOff();
  c->SetSamplerState(0, rs::kMinFilter, kPoint);
  c->SetSamplerState(0, rs::kAddressU, kClamp);
  c->SetSamplerState(0, rs::kAddressV, kClamp);
  c->SetSamplerState(0, rs::kMaxAnisotropy, 1);
  c->SetTexture(s.T(0), 0);
  s.Quad();
}

void Streak(Pass& s, bool vertical) {
  s.Bind(2831);
  tl_uint32 w, h;
  s.Size(s.T(0), &w, &h);
  Vec4 offsets[16], weights[16];
  ImageProcessBloomStreak(vertical, w, h, offsets, weights);
  if (s.dof) {
    s.dof->SetArrayG(offsets);
    s.dof->SetArrayH(weights, 16);
  }
  s.DepthOff();
  s.Sampler(0, kPoint);
  s.c->SetTexture(s.T(0), 0);
  s.Quad();
}

GW_PASS(StreakVertical) {
  GW_BEGIN;
  Streak(s, true);
}
GW_PASS(StreakHorizontal) {
  GW_BEGIN;
  Streak(s, false);
}

GW_PASS(LightShaft) {
  GW_BEGIN;
  s.Bind(2833);
  if (s.dof) {
    s.dof->SetVectorD(s.SizeVector(s.T(0)));
    s.dof->SetPairL(p.lightShaftSource, ImageProcessLightShaftFactors(e.GetKind(), p.lightShaft));
  }
  s.DepthOff();
  s.Sampler(0, kPoint);
  c->SetTexture(s.T(0), 0);
  s.Quad();
}

GW_PASS(Combine) {
  GW_BEGIN;
  s.Bind(p.colorAdjustOn == 1 ? 2835 : 2834);
  if (s.dof) {
    // Light shafts count as on only if both factors are above 0; the result goes to the shader as
    // 1 or 0 in the second component of the luminance vector.
    const bool shafts = p.lightShaft.y > 0.0f && p.lightShaft.z > 0.0f;
    s.dof->SetVectorI(2, s.LuminanceScale(p.brightPass[0].y, shafts ? 1.0f : 0.0f));
    if (p.colorAdjustOn == 1) s.dof->SetColorCorrection(p.colorAdjust[0], p.colorAdjust[1]);
    s.dof->SetPairC(p.brightPass[0], p.brightPass[1]);
    // Sets how often t2 repeats over a 1280 by 720 picture: a 256 by 256 texture gives 5 across
    // and 2.8125 down. Coordinates past 1 are why sampler 2 wraps below while the others clamp.
    const Vec4 noise = s.SizeVector(s.T(2));
    s.dof->SetPairK(Vec4{1280.0f / noise.x, 720.0f / noise.y, p.toneMapScale[0], p.toneMapScale[1]}, p.toneMap);
  }
  s.DepthOff();
  s.Sampler(0, kAnisotropic);
  c->SetTexture(s.SceneColour(), 0);
  s.Sampler(1, kAnisotropic);
  c->SetTexture(s.T(1), 1);
  s.Sampler(2, kPoint, kWrap);
  c->SetTexture(s.T(2), 2);
  s.Sampler(3, kAnisotropic);
  c->SetTexture(s.T(3), 3);
  s.Quad();
}

GW_PASS(CompositeOffscreen) {
  GW_BEGIN;
  const DrawEnvManEntity* env = p.GetDrawEnv();
  const bool bilateral = env && env->bilateralOn;
  s.Bind(bilateral ? 2838 : 2812);
  c->SetRenderState(rs::kColorWrite, kRgb);
  c->SetRenderState(rs::kAlphaTest, 0);
  c->SetRenderState(rs::kAlphaRef, 0);
  c->SetRenderState(rs::kAlphaFunc, kGreaterEqual);
  c->SetRenderState(rs::kBlend, 1);
  c->SetRenderState(rs::kSrcBlend, 1);
  c->SetRenderState(rs::kDestBlend, 4);
  c->SetRenderState(rs::kBlendOp, 0);
  c->SetRenderState(rs::kBlendFactor, 0);
  c->SetRenderState(rs::kSeparateAlpha, 0);
  s.DepthOff();
  if (bilateral) {
    if (s.dof) s.dof->SetVectorD(s.SizeVector(s.T(0)));
    for (tl_uint32 i = 0; i < 3; ++i) {
      if (!s.T(static_cast<int>(i))) continue;
      s.Sampler(i, kPoint);
      c->SetSamplerState(i, rs::kMipFilter, kPoint);
      c->SetTexture(s.T(static_cast<int>(i)), i);
    }
  } else if (s.T(0)) {
    s.Sampler(0, kAnisotropic, kClamp, false);
    c->SetTexture(s.T(0), 0);
  }
  // Effects that left their layer as it was cleared (no colour, the whole scene let
  // through) change no pixel of the scene: the quad is left out.
  if (ImageProcessLayerHoldsNothing(s.System(), s.T(0))) {
    // Clearing both makes Quad skip the matrices and the draw. The test comes this late so that
    // the states and textures above are set either way, and the passes that follow find the same
    // device state.
    s.filter = nullptr;
    s.bound = false;
  }
  s.Quad();
}

GW_PASS(DepthCopy) {
  GW_BEGIN;
  s.Bind(e.GetKind() == 37 ? 2840 : 2839);
  if (s.dof) s.dof->SetVectorD(s.SizeVector(s.T(0)));
  c->GetDrawDevice()->Clear(6, 0, 1.0f, 0);
  static const tl_uint32 kStates[][2] = {
      {rs::kZWrite, 1},    {rs::kZEnable, 1},    {rs::kZFunc, kLess},     {rs::kAlphaTest, 0},
      {rs::kAlphaRef, 0},  {rs::kAlphaFunc, kGreaterEqual},               {rs::kBlend, 0},
      {rs::kSeparateAlpha, 0}, {rs::kBlendOp, 0}, {rs::kBlendFactor, 0},   {rs::kColorWrite, 0},
      {rs::kZFunc, kAlways}, {rs::kColorWrite, kRgba}};
  // Applied in order, so a state listed twice ends with its later value: the depth test finishes
  // as kAlways and the colour mask as kRgba. The order of the table therefore matters. The quad
  // then passes the depth test everywhere with depth writes on.
  for (const auto& st : kStates) c->SetRenderState(st[0], st[1]);
  if (s.T(0)) {
    s.Sampler(0, kPoint);
    c->SetSamplerState(0, rs::kMipFilter, kPoint);
    c->SetTexture(s.T(0), 0);
  }
  s.Quad();
}

GW_PASS(Restore) {
  GW_BEGIN;
  s.Bind(2841);
  c->SetRenderState(rs::kColorWrite, kRgba);
  // Direct3D 9 writes no depth while the depth test is disabled, so it is enabled with a
  // comparison that passes everywhere. Every pixel of the quad can then replace both colour and
  // depth.
  c->SetRenderState(rs::kZEnable, 1);
  c->SetRenderState(rs::kZFunc, kAlways);
  c->SetRenderState(rs::kZWrite, 1);
  c->SetRenderState(rs::kAlphaTest, 0);
  if (s.T(0)) {
    s.Sampler(0, kPoint);
    c->SetTexture(s.T(0), 0);
    s.Sampler(1, kPoint);
    c->SetTexture(s.T(1), 1);
  }
  s.Quad();
}

// ---- depth of field and camera blur

// The depth mode (the draw environment's render-target mode byte): 1 with the
// multisampled set.
bool DepthModeOne(const Pass& s) {
  const DrawEnvManEntity* env = s.p.GetDrawEnv();
  return env && env->msaaOn == 1;
}

// The depth a depth-of-field pass samples: the pass's own (D) unless the frame's depth
// came from a resolve; then K in depth mode 1, else D2. Without multisampling K and D2
// do not exist (0): the pass keeps its own.
tl_uint32 DofDepth(const Pass& s, tl_uint32 own) {
  if (!s.c->IsDepthResolve()) return own;
  const tl_uint32 resolved = DepthModeOne(s) ? s.p.targets.kTexture : s.p.targets.d2Texture;
  return resolved ? resolved : own;
}

// The scene as the depth of field reads it: B with the alternate source, else A.
tl_uint32 DofSource(const Pass& s) { return s.p.dofSourceAlternate == 1 ? s.p.targets.bTexture : s.p.targets.aTexture; }

// The opening every depth-of-field filter shares: its set, c12 from t0, the colour mask,
// depth off.
void DofFilter(Pass& s, tl_uint32 set, tl_uint32 mask) {
  s.Bind(set);
  if (s.dof) s.dof->SetVectorD(s.SizeVector(s.T(0)));
  s.c->SetRenderState(rs::kColorWrite, mask);
  s.DepthOff();
}

GW_PASS(DofRate) {
  GW_BEGIN;
  s.Bind(2811);
  if (s.dof) {
    for (tl_uint32 i = 0; i < 4; ++i) s.dof->SetVectorA(i, p.dof[i]);
    s.dof->SetVectorD(Vec4{1280.0f, 720.0f, 1.0f / 1280.0f, 1.0f / 720.0f});
  }
  c->SetRenderState(rs::kAlphaTest, 0);
  c->SetRenderState(rs::kBlend, 0);
  c->SetRenderState(rs::kSeparateAlpha, 0);
  c->SetRenderState(rs::kColorWrite, kAlphaOnly);
  s.DepthOff();
  if (s.T(0)) {
    const tl_uint32 depth = DofDepth(s, s.T(0));
    // K holds this frame's depth only after this resolve, so it must come before the quad that
    // samples it. It is skipped when the pass keeps its own depth or reads D2. DofNearRate picks
    // its depth the same way but does not resolve, so it counts on this pass having run earlier in
    // the frame.
    if (depth != s.T(0) && DepthModeOne(s) && p.targets.depthModeSurface) {
      auto* surface = TLHG::HGRememberedCast<TLHG::HGSurfaceEntity>(LookupEntity(s.System(), p.targets.depthModeSurface));
      if (surface) surface->Resolve(depth, 0, nullptr, nullptr, 0, 0, nullptr, false);
    }
    s.Sampler(1, kPoint);
    c->SetTexture(depth, 1);
  }
  s.Quad();
}

GW_PASS(DofDownSample) {
  GW_BEGIN;
  DofFilter(s, 2812, kRgba);
  s.BindIfPresent(0, s.T(0), kAnisotropic);
  s.Quad();
}

GW_PASS(DofSceneDownSample) {
  GW_BEGIN;
  DofFilter(s, 2812, kRgba);
  // As in SceneDownSample, t0 is only a switch; the texture bound is the scene that DofSource
  // picks.
  s.BindIfPresent(0, s.T(0) ? DofSource(s) : 0, kAnisotropic);
  s.Quad();
}

GW_PASS(DofNearRate) {
  GW_BEGIN;
  s.Bind(2813);
  // The size comes from t1, the depth input, not from t0 as in the other depth-of-field filters.
  if (s.dof) s.dof->SetVectorD(s.SizeVector(s.T(1)));
  c->SetRenderState(rs::kColorWrite, kAlphaOnly);
  s.DepthOff();
  s.BindIfPresent(0, s.T(0), kAnisotropic);
  if (s.T(1)) {
    s.Sampler(1, kPoint);
    c->SetTexture(DofDepth(s, s.T(1)), 1);
  }
  s.Quad();
}

GW_PASS(DofUnfocus) {
  GW_BEGIN;
  const tl_uint32 kind = e.GetKind();
  // Kinds 13, 14 and 15 differ in their shader set, and kind 14 also writes alpha alone, keeping
  // the colour already in its target.
  DofFilter(s, kind == 13 ? 2818 : kind == 14 ? 2819 : 2820, kind == 14 ? kAlphaOnly : kRgba);
  s.BindIfPresent(0, s.T(0), kAnisotropic);
  s.Quad();
}

GW_PASS(DofComposite) {
  GW_BEGIN;
  s.Bind(2823);
  if (s.dof) {
    // The blend ramps: the reciprocals of -1/6, -1/3 and -1/2 as single precision gives
    // them, then those times -1/6, -1/2 and -1.
    s.dof->SetVectorB(0, Vec4{-6.0f, -3.0000002f, -2.0f, 0.0f});
    s.dof->SetVectorB(1, Vec4{1.0f, 1.5000001f, 2.0f, 1.0f});
  }
  // The pass before leaves the mask at alpha only; the composite is the colour C holds
  // for the camera blur and the combine, so it writes every channel.
  c->SetRenderState(rs::kColorWrite, kRgba);
  s.DepthOff();
  s.Sampler(0, kAnisotropic);
  c->SetTexture(DofSource(s), 0);
  for (tl_uint32 i = 1; i < 5; ++i) {
    s.Sampler(i, kAnisotropic);
    c->SetTexture(s.T(static_cast<int>(i)), i);
  }
  s.Quad();
}

GW_PASS(DofGauss) {
  GW_BEGIN;
  const tl_uint32 kind = e.GetKind();
  c->SetSamplerState(0, rs::kMaxAnisotropy, 1);
  const bool x = kind == 7 || kind == 9;
  // Kinds 7 and 9 use the x set of the pair, 8 and 10 the other; wideGauss swaps both for the
  // second pair.
  DofFilter(s, p.wideGauss ? (x ? 2816 : 2817) : (x ? 2814 : 2815), kRgba);
  tl_uint32 w, h;
  s.Size(s.T(0), &w, &h);
  const Vec4 size = ImageProcessSizeVector(w, h);
  Vec4 weights[8];
  // Kinds 7 and 8 blur with blurWidth, 9 and 10 with halfBlurWidth. A width of 0 puts all the
  // weight on the centre tap, so the pass becomes a plain copy.
  ImageProcessDofGaussWeights(kind <= 8 ? p.blurWidth : p.halfBlurWidth, weights);
  if (s.dof) {
    // Carries a step for each axis, the x one in the first component and the y one in the last.
    // For a 320 by 180 source they are 0.05 and 0.0889.
    s.dof->SetVectorF(Vec4{16.0f / size.x, 0.0f, 0.0f, 16.0f / size.y});
    s.dof->SetArrayE(weights);
  }
  s.BindIfPresent(0, s.T(0), kAnisotropic);
  s.Quad();
}

GW_PASS(DofStretchAlpha) {
  GW_BEGIN;
  DofFilter(s, e.GetKind() == 11 ? 2821 : 2822, kRgba);
  s.BindIfPresent(0, s.T(0), kAnisotropic);
  s.Quad();
}

GW_PASS(CameraBlurPower) {
  GW_BEGIN;
  s.Bind(2837);
  c->SetRenderState(rs::kColorWrite, kAlphaOnly);
  s.DepthOff();
  s.Sampler(0, kPoint);
  c->SetTexture(s.T(0), 0);
  s.Quad();
}

GW_PASS(CameraBlur) {
  GW_BEGIN;
  s.Bind(2836);
  // 2. The motion since the last frame (none the first time), then the history moves on.
  Mtx44 reprojection;
  // The first run has no earlier matrix, so identity stands for no motion. The previous matrix may
  // be overwritten only after the reprojection is computed; done earlier, both would be equal and
  // the blur would vanish. As each run moves the history on, a second run in the same frame would
  // also see no motion.
  if (p.cameraBlurHistoryValid) {
    ImageProcessCameraBlurReprojection(p.currentViewProjection, p.previousViewProjection, &reprojection);
  } else {
    Mtx44SetIdentity(&reprojection);
  }
  p.cameraBlurHistoryValid = 1;
  p.previousViewProjection = p.currentViewProjection;
  // 3.
  Vec4 weights[2];
  ImageProcessCameraBlurWeights(p.cameraBlur.y, weights);
  if (s.dof) {
    s.dof->SetVectorI(3, p.cameraBlur);
    s.dof->SetMatrixJ(reprojection);
    s.dof->SetArrayH(weights, 2);
  }
  // 4-5.
  c->SetRenderState(rs::kColorWrite, kRgb);
  s.DepthOff();
  // All three slots are bound even for a handle of 0, so no texture of an earlier pass stays in
  // them.
  for (tl_uint32 i = 0; i < 3; ++i) {
    s.Sampler(i, kPoint);
    c->SetTexture(s.T(static_cast<int>(i)), i);
  }
  s.Quad();
}

#undef GW_BEGIN
#undef GW_PASS

}  // namespace

// Covers every kind from 0 to 38; anything above gives null. Where kinds share a routine, it tells
// them apart through GetKind, except for 30 and 31, which Combine treats alike. A new kind needs a
// case here and a larger kKinds.
ImageProcessPassRoutine ImageProcessOwnRoutine(tl_uint32 kind) {
  switch (kind) {
    case 0: return &DofRate;
    case 1: return &DofDownSample;
    case 2: return &DofSceneDownSample;
    case 3: return &DofNearRate;
    case 7:
    case 8:
    case 9:
    case 10: return &DofGauss;
    case 11:
    case 12: return &DofStretchAlpha;
    case 13:
    case 14:
    case 15: return &DofUnfocus;
    case 16: return &DofComposite;
    case 32: return &CameraBlurPower;
    case 33: return &CameraBlur;
    case 4: return &PlainCopy;
    case 5: return &PointCopy;
    case 6: return &SceneDownSample;
    case 17: return &DownScale4x4Pass;
    case 18: return &DownScale4x4OnePass;
    case 19: return &LumInitial;
    case 20: return &LumFinal;
    case 21: return &AdaptedLum;
    case 22: return &BrightPassPass;
    case 23: return &DownScale2x2;
    case 24: return &GaussBlur5x5;
    case 25: return &StreakVertical;
    case 26: return &StreakHorizontal;
    case 27: return &LightShaftBrightPass;
    case 28:
    case 29: return &LightShaft;
    case 30:
    case 31: return &Combine;
    case 34: return &CompositeOffscreen;
    case 35: return &LumDownScale4x4Block;
    case 36:
    case 37: return &DepthCopy;
    case 38: return &Restore;
    default: return nullptr;
  }
}

}  // namespace NS_ZARN
