/*
 * Replays recorded shape and text drawing calls into the engine's draw context, filtered by draw
 * stage. A command hands the entity a memory block and its end address, and Draw later replays
 * that block through a short-lived EzDrawDc. A primitive there first lets BeginPrimitive settle
 * the blend state and decide whether the current stage wants it, then binds a shader set, then
 * fills the shared constant entity with colours and a world matrix. CommitShaderConstants has to
 * come after those settings and before the draw. Text takes its own path through a text drawer,
 * and Finish, which the destructor also runs, flushes what it queued.
 */
#include "Source/DrawRender/EzDrawEntity.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDrawPrim.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(EzDrawEntity, "EzDrawEntity");
TL_RUNTIME_BASE_CLASS(EzDrawEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(EzDrawEntitySeed, "EzDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(EzDrawEntitySeed, ZarnDrawSceneEntitySeed);

namespace {
// The game's entity factory builds the EzDraw entity's seed through this.
void ConstructEzDrawSeed(void* slot, tl_uint32 sceneHandle) { ::new (slot) EzDrawEntitySeed(0u, 0xFFFFFFFFu, sceneHandle); }
// Size and alignment travel with the constructor function so that the factory can reserve a slot
// without knowing the seed's type. The alignment is rounded to one of two values: 16 when the type
// needs more than 8, otherwise 8.
const EzDrawEntitySeedMaker kEzDrawSeedMaker = {sizeof(EzDrawEntitySeed),
                                               alignof(EzDrawEntitySeed) > 8 ? 16u : 8u, &ConstructEzDrawSeed};
// Installs the maker while static objects are initialised; the variable exists only to run that
// call. The factory gets a pointer, which stays valid because the maker has static storage.
[[maybe_unused]] const bool g_seedMakerInstalled = (SetEzDrawEntitySeedMaker(&kEzDrawSeedMaker), true);
}  // namespace

namespace {

// Shader-table entries and engine primitive kinds.
constexpr tl_uint32 kSetFont = 1, kSetPlain = 2, kSetCube = 4;
// The counts passed along with these kinds are vertices, not primitives: one segment as a line
// list passes 2, and a quad as a triangle fan passes 4.
constexpr tl_uint32 kLineList = 1, kLineStrip = 2, kTriangleList = 3, kTriangleFan = 5;
constexpr tl_uint32 kTextStage = 0x10000000u;

// World matrix for primitives whose vertices are already in world space, such as lines, quads and
// billboards.
const Mtx34 kIdentity34 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

Vec4 ToVec(const tl_float32 (&c)[4]) { return Vec4{c[0], c[1], c[2], c[3]}; }

// 32 bytes with no padding, and sizeof(Vertex) is the stride given to the draws. DrawTriangleBatch
// also reads its caller's memory in this layout, so a changed field here changes what those
// callers must supply.
struct Vertex {
  tl_float32 position[3];
  tl_float32 normal[3];
  tl_float32 uv[2];
};

// A point through a row-vector 4x4 (all four components, no division), summed as the
// billboard corners are.
Vec4 Through(const Vec4& p, const Mtx44& m) {
  Vec4 out;
  tl_float32* o = &out.x;
  // Float sums depend on their grouping, so the brackets matter: adding in another order can
  // change the last bits and part these points from the billboard corners.
  for (int c = 0; c < 4; ++c) o[c] = p.x * m.m[0][c] + (p.y * m.m[1][c] + (p.z * m.m[2][c] + p.w * m.m[3][c]));
  return out;
}

// The result can be null and callers handle that differently: BindEntry leaves the view-projection
// matrix as it was, DrawRect and CubeTexture draw nothing, and Text falls back to identity
// matrices.
TLHG::HGCameraEntity* CameraOf(ZarnDrawContext* context) {
  return TLHG::HGRememberedCast<TLHG::HGCameraEntity>(context->GetCamera());
}

}  // namespace

// One callback shared by all EzDrawDc objects. While it is null, Physics draws nothing.
EzDrawPhysicsDisplay g_physicsDisplay = nullptr;

// ---- the replay's draw context

EzDrawDc::EzDrawDc(ZarnDrawContext* context, TLHG::HGSystem* system, EzDrawTextRenderer* text)
    : context_(context), system_(system), text_(text) {
  ShaderManEntity* shaders = context_->GetShaderManEntity();
  // Takes the first constant slot that holds the primitive constants and stops there. If no slot
  // does, constants_ stays null, and SetColors and SetWorld turn into no-ops while the draws
  // themselves still go out.
  for (tl_uint32 slot = 0; shaders && slot < kShaderManConstants && !constants_; ++slot) {
    constants_ = dynamic_cast<ShaderConstant_DbgPrimEntity*>(shaders->GetConstant(slot));
  }
}

EzDrawDc::~EzDrawDc() { Finish(); }

// Runs once: an explicit call makes the later one from the destructor do nothing. The order
// counts, since the queued text must be flushed before the texture record is dropped and the
// stage's states are put back.
void EzDrawDc::Finish() {
  if (finished_) return;
  finished_ = true;
  if (text_) text_->Flush();
  // The font renderer binds its pages at the device, behind the context, whose record of
  // stage 0 would then name a texture no longer bound: the context forgets it, so that the
  // next bind of that texture (a menu sprite drawn after the text) reaches the device.
  if (textQueued_) context_->SetTexture(0, 0);
  // The stage's own states back for whatever the plan draws next, with the blend mode
  // the replay left.
  context_->BeginStage();
  // Skipped when no valid mode is in force, which covers both the ~0u marker set by BeginPrimitive
  // and a recorded mode of 10 or more.
  if (appliedBlendMode_ < 10) ApplyBlendMode(appliedBlendMode_);
}

// Tells which stage bits a blend mode draws in. Modes 0 and 1 share 0x101, their counterparts
// without depth testing, 5 and 6, keep only 0x100, and the blended modes use 0x1000000. An unknown
// mode keeps the previous mask.
tl_uint32 EzDrawDc::PassMaskOf(tl_uint32 blendMode, tl_uint32 previous) {
  static const tl_uint32 kMasks[10] = {0x101u,     0x101u,     0x1000000u, 0x1000000u, 0x1000000u,
                                       0x100u,     0x100u,     0x1000000u, 0x1000000u, 0x1000000u};
  return blendMode < 10 ? kMasks[blendMode] : previous;
}

void EzDrawDc::ApplyBlendMode(tl_uint32 mode) {
  // Recorded even for a mode out of range, so the same odd value in the next primitive does not
  // come back here.
  appliedBlendMode_ = mode;
  if (mode >= 10) return;  // pass mask and render states stay
  passMask_ = PassMaskOf(mode, passMask_);
  const bool depth = mode < 5;
  // Modes 5 to 9 repeat 0 to 4 with the depth test off. Mode 7, for example, gives depth false and
  // base 2, so it blends with source alpha and inverse source alpha over whatever is there.
  const tl_uint32 base = depth ? mode : mode - 5;  // 0 opaque, 1 alpha-tested, 2-4 blended
  context_->SetRenderState(rs::kZEnable, depth ? 1u : 0u);
  if (base == 1) {
    context_->SetRenderState(rs::kAlphaTest, 1);
    context_->SetRenderState(rs::kAlphaRef, 128);
    context_->SetRenderState(rs::kAlphaFunc, 5);  // greater
  } else if (base >= 2) {
    // add / source alpha / inverse source alpha; add / source alpha / one; reverse
    // subtract / source alpha / one, in the draw context's values (its tables turn them
    // into the device's: operations add 0, reverse subtract 2; factors one 1, source
    // alpha 4, inverse source alpha 5).
    static const tl_uint32 kOp[3] = {0, 0, 2}, kDest[3] = {5, 1, 1};
    context_->SetRenderState(rs::kBlend, 1);
    context_->SetRenderState(rs::kBlendOp, kOp[base - 2]);
    context_->SetRenderState(rs::kBlendFactor, 0);
    context_->SetRenderState(rs::kSrcBlend, 4);
    context_->SetRenderState(rs::kDestBlend, kDest[base - 2]);
    // Render states persist between primitives, so the alpha test is turned off explicitly; a mode
    // 1 primitive before this one would have left it on.
    context_->SetRenderState(rs::kAlphaTest, 0);
  } else {
    context_->SetRenderState(rs::kAlphaTest, 0);
  }
}

// Opens every primitive and returns whether the current stage should draw it. With a stage mask of
// 0x1000000, blend mode 2 passes and mode 0, whose mask is 0x101, does not. The blend states are
// applied even when the answer is false.
bool EzDrawDc::BeginPrimitive(const EzDrawState& state) {
  if (!begun_) {
    begun_ = true;
    context_->BeginStage();
    // BeginStage resets what the earlier mode had set up, so the marker ~0u makes the comparison
    // below fail and the mode is applied afresh.
    appliedBlendMode_ = ~0u;
  }
  if (state.blendMode != appliedBlendMode_) ApplyBlendMode(state.blendMode);
  return (context_->stageMask & passMask_) != 0;
}

// Binds the shader set for a table entry and, when there is a texture, its sampler states. A zero
// texture or an empty table entry falls back to the plain set, so the primitive still appears in
// its colours. It returns false only when the shader manager or the plain set is missing too, and
// callers then skip the draw.
bool EzDrawDc::BindEntry(tl_uint32 entry, tl_uint32 texture) {
  ShaderManEntity* shaders = context_->GetShaderManEntity();
  if (!shaders) return false;
  TLHG::HGEntity* set = nullptr;
  if (entry != kSetPlain && texture) set = shaders->GetShaderSet(entry);
  if (set) {
    context_->SetSamplerState(0, rs::kMinFilter, 3);  // anisotropic
    context_->SetSamplerState(0, rs::kMagFilter, 3);
    context_->SetSamplerState(0, rs::kMipFilter, 2);  // linear
    context_->SetSamplerState(0, rs::kMaxMipLevel, 0);
    context_->SetSamplerState(0, rs::kAddressU, 2);  // mirror
    context_->SetSamplerState(0, rs::kAddressV, 2);
    if (entry == kSetCube) context_->SetSamplerState(0, rs::kAddressW, 2);
    context_->SetTexture(texture, 0);
  } else {
    set = shaders->GetShaderSet(kSetPlain);
  }
  if (!set) return false;
  context_->SetShaderSet(set->GetHandle());
  if (constants_) {
    if (TLHG::HGCameraEntity* camera = CameraOf(context_)) {
      Mtx44 vp;
      // View comes first because points are row vectors multiplied from the left. The product is
      // rebuilt at each bind, so it follows the context's current camera.
      Mtx44Multiply(&vp, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
      constants_->SetMatrix44(vp);
    }
  }
  return true;
}

void EzDrawDc::SetColors(const tl_float32 (&a)[4], const tl_float32 (&b)[4]) {
  if (constants_) constants_->SetColors(ToVec(a), ToVec(b));
}

void EzDrawDc::SetWorld(const Mtx34& world) {
  if (constants_) constants_->SetWorldMatrix(world);
}

// Draws one of the ready-made shapes kept by the draw environment, with the colours and world
// matrix set beforehand. Without an environment or its shapes it returns before committing
// anything.
void EzDrawDc::DrawUnitShape(tl_int32 kind, bool lines) {
  DrawEnvManEntity* env = context_->GetDrawEnv();
  const EzDrawPrim* shapes = env ? env->primitives : nullptr;
  if (!shapes) return;
  context_->CommitShaderConstants();
  if (lines) {
    shapes->DrawLines(kind, context_);
  } else {
    shapes->DrawTriangles(kind, context_);
  }
}

void EzDrawDc::Line(const Vec4& a, const Vec4& b, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(false, 0)) return;
  SetColors(state.primaryColor, state.secondaryColor);
  SetWorld(kIdentity34);
  const Vertex v[2] = {{{a.x, a.y, a.z}, {1, 0, 0}, {0, 0}}, {{b.x, b.y, b.z}, {1, 0, 0}, {1, 1}}};
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kLineList, 2, v, sizeof(Vertex));
}

void EzDrawDc::Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(false, 0)) return;
  // One flag selects edges or faces for the whole shape, except for the axes, which are lines in
  // either case.
  const bool lines = state.DrawsEdges();
  SetColors(state.primaryColor, state.secondaryColor);
  SetWorld(world);
  switch (kind) {
    case kEzDrawSphere: DrawUnitShape(kEzDrawPrimSphere, lines); break;
    case kEzDrawCylinder: DrawUnitShape(kEzDrawPrimCylinder, lines); break;
    case kEzDrawBox: DrawUnitShape(kEzDrawPrimBox, lines); break;
    case kEzDrawAxes: {
      static const tl_float32 kAxisColours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
      for (tl_int32 i = 0; i < 3; ++i) {
        SetColors(kAxisColours[i], kAxisColours[i]);
        // Adding i to the X needle relies on the Y and Z needles following it directly in the
        // enum.
        DrawUnitShape(kEzDrawPrimNeedleX + i, true);
      }
      SetColors(state.primaryColor, state.secondaryColor);
      break;
    }
    case kEzDrawCapsule: {
      // Caps of the mean radius of the first and third axes at both ends of the second.
      Mtx34 cap = world;
      const tl_float32 rx = std::sqrt(world.m[0][0] * world.m[0][0] + world.m[1][0] * world.m[1][0] +
                                      world.m[2][0] * world.m[2][0]);
      const tl_float32 rz = std::sqrt(world.m[0][2] * world.m[0][2] + world.m[1][2] * world.m[1][2] +
                                      world.m[2][2] * world.m[2][2]);
      const tl_float32 ly = std::sqrt(world.m[0][1] * world.m[0][1] + world.m[1][1] * world.m[1][1] +
                                      world.m[2][1] * world.m[2][1]);
      // Scales the second axis to the mean radius so the caps come out round instead of stretched
      // along the capsule. With rx 2, rz 4 and ly 10, k is 0.3 and the cap's axis becomes 3 long.
      // A zero-length axis gives k 0 and avoids the division.
      const tl_float32 k = ly > 0.0f ? (rx + rz) * 0.5f / ly : 0.0f;
      for (int r = 0; r < 3; ++r) cap.m[r][1] = world.m[r][1] * k;
      SetColors(state.secondaryColor, state.secondaryColor);
      SetWorld(cap);
      DrawUnitShape(kEzDrawPrimLowerHemisphere, lines);
      // Moves the second cap to the far end, which is the world position plus the full, unscaled
      // second axis. The first cap stays at the world position itself, so the body runs from there
      // along that axis.
      for (int r = 0; r < 3; ++r) cap.m[r][3] = world.m[r][3] + world.m[r][1];
      SetColors(state.primaryColor, state.primaryColor);
      SetWorld(cap);
      DrawUnitShape(kEzDrawPrimUpperHemisphere, lines);
      SetColors(state.primaryColor, state.secondaryColor);
      SetWorld(world);
      DrawUnitShape(kEzDrawPrimCylinder, lines);
      break;
    }
  }
}

void EzDrawDc::DrawRect(const Vec4& centre, tl_float32 hw, tl_float32 hh, const tl_float32 (&uv)[4], bool outline) {
  TLHG::HGCameraEntity* camera = CameraOf(context_);
  if (!camera) return;
  Vec4 corners[4];
  EzDrawBillboardCorners(centre, hw, hh, camera->GetViewMatrix(), camera->GetWorldMatrix(), corners);
  const tl_float32 us[5] = {uv[0], uv[0] + uv[2], uv[0] + uv[2], uv[0], uv[0]};
  const tl_float32 vs[5] = {uv[1], uv[1], uv[1] + uv[3], uv[1] + uv[3], uv[1]};
  Vertex v[5];
  for (int i = 0; i < 5; ++i) {
    // The fifth vertex repeats the first to close the line strip; the fan uses only the first
    // four.
    const Vec4& p = corners[i % 4];
    v[i] = Vertex{{p.x, p.y, p.z}, {0, 1, 0}, {us[i], vs[i]}};
  }
  SetWorld(kIdentity34);
  context_->CommitShaderConstants();
  if (outline) {
    context_->DrawPrimitiveUP(kLineStrip, 5, v, sizeof(Vertex));
  } else {
    context_->DrawPrimitiveUP(kTriangleFan, 4, v, sizeof(Vertex));
  }
}

void EzDrawDc::Billboard(const Vec4& centre, tl_float32 width, tl_float32 height, const tl_float32 (&uv)[4],
                         const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(true, state.texture)) return;
  SetColors(state.primaryColor, state.secondaryColor);
  DrawRect(centre, width * 0.5f, height * 0.5f, uv, state.DrawsEdges());
}

void EzDrawDc::BillboardNrmDcd(const Vec4& centre, tl_float32 width, tl_float32 height, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindEntry(5, state.texture)) return;
  SetColors(state.primaryColor, state.secondaryColor);
  // The whole texture, since this call carries no uv rectangle of its own.
  static const tl_float32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  DrawRect(centre, width * 0.5f, height * 0.5f, kWhole, state.DrawsEdges());
}

void EzDrawDc::Hull(const Vec4 (&planes)[6], const Mtx34& world, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(false, 0)) return;
  SetColors(state.primaryColor, state.secondaryColor);
  SetWorld(world);
  Frustum hull;
  for (int i = 0; i < 6; ++i) std::memcpy(&hull.planes[i], &planes[i], sizeof(Vec4));
  // A corner whose three planes do not meet stays at the origin.
  Vec4 corners[8] = {};
  hull.FrustumGetCorners(corners);
  Vertex v[8];
  for (int i = 0; i < 8; ++i) {
    const tl_float32 t = i < 4 ? 0.0f : 1.0f;
    v[i] = Vertex{{corners[i].x, corners[i].y, corners[i].z}, {0, 1, 0}, {t, t}};
  }
  // Corner numbers work as three bits, and each edge joins two corners that differ in one of them:
  // 1 to 3 flips the second bit, 3 to 7 the third. Each row of two triangles in the face table
  // likewise holds corners that share one bit. Both tables depend on the order in which
  // FrustumGetCorners writes its results.
  static const tl_uint16 kEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 3, 7, 2, 6};
  static const tl_uint16 kFaces[36] = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7,
                                       0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7, 4, 5, 6, 6, 5, 7};
  context_->CommitShaderConstants();
  if (state.DrawsEdges()) {
    context_->DrawIndexedPrimitiveUP(kLineList, 7, 24, kEdges, v, sizeof(Vertex));
  } else {
    context_->DrawIndexedPrimitiveUP(kTriangleList, 7, 36, kFaces, v, sizeof(Vertex));
  }
}

void EzDrawDc::Quad(const Vec4 (&a)[2], const Vec4 (&b)[2], bool colourOnly, const EzDrawState& state) {
  // A colour-only quad passes texture 0, so a texture left in the state has no effect on it.
  if (!BeginPrimitive(state) || !BindSet(!colourOnly, colourOnly ? 0 : state.texture)) return;
  SetColors(state.primaryColor, state.secondaryColor);
  SetWorld(kIdentity34);
  Vec4 c[4], n;
  EzDrawQuadCorners(a, b, c, &n);
  static const tl_float32 kU[5] = {0, 1, 1, 0, 0}, kV[5] = {0, 0, 1, 1, 0};
  Vertex v[5];
  for (int i = 0; i < 5; ++i) v[i] = Vertex{{c[i % 4].x, c[i % 4].y, c[i % 4].z}, {n.x, n.y, n.z}, {kU[i], kV[i]}};
  context_->CommitShaderConstants();
  if (state.DrawsEdges()) {
    context_->DrawPrimitiveUP(kLineStrip, 5, v, sizeof(Vertex));
  } else {
    context_->DrawPrimitiveUP(kTriangleFan, 4, v, sizeof(Vertex));
  }
}

void EzDrawDc::Triangle(const Vec4 (&t)[3], bool plain, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(false, 0)) return;
  SetWorld(kIdentity34);
  // The input is a point followed by two edge vectors, not three points, so the other corners are
  // the point plus each edge.
  const Vec4 p[3] = {t[0], {t[0].x + t[1].x, t[0].y + t[1].y, t[0].z + t[1].z, 1.0f},
                     {t[0].x + t[2].x, t[0].y + t[2].y, t[0].z + t[2].z, 1.0f}};
  Vec4 n = {t[1].y * t[2].z - t[1].z * t[2].y, t[1].z * t[2].x - t[1].x * t[2].z, t[1].x * t[2].y - t[1].y * t[2].x, 0};
  const tl_float32 length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Parallel or zero edges give a zero cross product. It is then left at zero instead of being
  // divided, and the marker below shrinks to a point. Edges (1, 0, 0) and (0, 1, 0) give the
  // normal (0, 0, 1).
  if (length > 0.0f) n = Vec4{n.x / length, n.y / length, n.z / length, 0.0f};
  static const tl_float32 kU[4] = {0, 0, 1, 0}, kV[4] = {0, 1, 1, 0};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = Vertex{{p[i % 3].x, p[i % 3].y, p[i % 3].z}, {n.x, n.y, n.z}, {kU[i], kV[i]}};
  if (plain) {
    SetColors(state.primaryColor, state.secondaryColor);
    context_->CommitShaderConstants();
    if (state.DrawsEdges()) {
      context_->DrawPrimitiveUP(kLineStrip, 4, v, sizeof(Vertex));
    } else {
      context_->DrawPrimitiveUP(kTriangleList, 3, v, sizeof(Vertex));
    }
    return;
  }
  // The black outline and the normal marker from the centroid, then the face.
  static const tl_float32 kBlack[4] = {0, 0, 0, 1};
  SetColors(kBlack, kBlack);
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kLineStrip, 4, v, sizeof(Vertex));
  const tl_float32 third = 0.33333334f;
  // The centroid is the first point plus a third of both edges, which equals the mean of the three
  // corners. The marker starts there and is one world unit long, because the normal has unit
  // length.
  const Vec4 g = {t[0].x + (t[1].x + t[2].x) * third, t[0].y + (t[1].y + t[2].y) * third,
                  t[0].z + (t[1].z + t[2].z) * third, 1.0f};
  const Vertex marker[2] = {{{g.x, g.y, g.z}, {n.x, n.y, n.z}, {0, 0}},
                            {{g.x + n.x, g.y + n.y, g.z + n.z}, {n.x, n.y, n.z}, {1, 1}}};
  // No second commit is needed, as the marker uses the same black and world matrix as the outline.
  context_->DrawPrimitiveUP(kLineStrip, 2, marker, sizeof(Vertex));
  SetColors(state.primaryColor, state.secondaryColor);
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kTriangleList, 3, v, sizeof(Vertex));
}

void EzDrawDc::CubeTexture(const Vec4& position, tl_float32 s, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindEntry(kSetCube, state.texture)) return;
  TLHG::HGCameraEntity* camera = CameraOf(context_);
  if (!camera) return;
  SetColors(state.primaryColor, state.secondaryColor);
  SetWorld(kIdentity34);
  // Each face in view space from the position's view point, back to the world.
  Vec4 q;
  q = Through(position, camera->GetViewMatrix());
  struct CubeVertex {
    tl_float32 position[3];
    tl_float32 normal[3];
    tl_float32 direction[3];
  };
  context_->CommitShaderConstants();
  for (const EzDrawCubeFace& face : EzDrawCubeFaces()) {
    // All faces keep the depth of q, so the cube is laid out flat and parallel to the screen.
    // Offsets count in face sizes: with s 10, an ox of 1 starts the face 10 units to the right of
    // q in view space.
    const tl_float32 left = q.x + face.ox * s, top = q.y + face.oy * s;
    const tl_float32 xs[4] = {left, left + s, left + s, left}, ys[4] = {top, top, top + s, top + s};
    CubeVertex v[5];
    for (int i = 0; i < 5; ++i) {
      const int k = i % 4;
      Vec4 world;
      world = Through(Vec4{xs[k], ys[k], q.z, q.w}, camera->GetWorldMatrix());
      const tl_float32* d = face.directions[k];
      const tl_float32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // The lookup direction is brought to unit length, and a zero direction stays zero instead of
      // dividing by zero.
      const tl_float32 r = length > 0.0f ? 1.0f / length : 0.0f;
      v[i] = CubeVertex{{world.x, world.y, world.z}, {0, 1, 0}, {d[0] * r, d[1] * r, d[2] * r}};
    }
    if (state.DrawsEdges()) {
      context_->DrawPrimitiveUP(kLineStrip, 5, v, sizeof(CubeVertex));
    } else {
      context_->DrawPrimitiveUP(kTriangleFan, 4, v, sizeof(CubeVertex));
    }
  }
}

void EzDrawDc::ColorBar(const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(false, 0)) return;
  EzDrawColorRect rects[kEzDrawColorBarRects];
  EzDrawColorBarRects(rects);
  static const tl_float32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (const EzDrawColorRect& r : rects) {
    // The rectangles bring their own colours, so the state contributes only its blend mode here.
    // DrawRect commits the constants for each of them.
    SetColors(r.colour, r.colour);
    DrawRect(Vec4{r.cx, r.cy, 0.0f, 1.0f}, r.hw, r.hh, kWhole, false);
  }
}

void EzDrawDc::GammaTest(const Vec4& centre, tl_int32 size, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !BindSet(false, 0)) return;
  TLHG::HGCameraEntity* camera = CameraOf(context_);
  if (!camera) return;
  static const tl_float32 kBlack[4] = {0, 0, 0, 1};
  static const tl_float32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const tl_float32 n = static_cast<tl_float32>(size);
  SetColors(kBlack, kBlack);
  DrawRect(centre, n * 0.5f, n * 0.5f, kWhole, false);
  // Every second row across the square, one line list.
  SetColors(state.secondaryColor, state.secondaryColor);
  if (size > 0) {
    Vec4 q;
    q = Through(centre, camera->GetViewMatrix());
    // Room for 128 lines of two vertices, sent whenever it is full. A size of 300 needs 150 lines:
    // 128 go out inside the loop and the remaining 22 with the last flush.
    Vertex lines[2 * 128];
    tl_int32 count = 0;
    auto flush = [&] {
      if (count) context_->DrawPrimitiveUP(kLineList, static_cast<tl_uint32>(count), lines, sizeof(Vertex));
      count = 0;
    };
    context_->CommitShaderConstants();
    for (tl_int32 i = 0; i < size; i += 2) {
      // Rows start at half the size below the centre in view space and advance by 2. For size 8
      // the offsets are -4, -2, 0 and 2.
      const tl_float32 y = q.y + static_cast<tl_float32>(i) - n * 0.5f;
      for (int end = 0; end < 2; ++end) {
        Vec4 world;
        world = Through(Vec4{q.x + (end ? n : -n) * 0.5f, y, q.z, q.w}, camera->GetWorldMatrix());
        const tl_float32 t = static_cast<tl_float32>(end);
        lines[count++] = Vertex{{world.x, world.y, world.z}, {0, 1, 0}, {t, t}};
      }
      if (count == 2 * 128) flush();
    }
    flush();
  }
  // The plain square in the middle is drawn last, over the lines, with half the side length of the
  // outer one.
  SetColors(state.primaryColor, state.primaryColor);
  DrawRect(centre, n * 0.25f, n * 0.25f, kWhole, false);
  SetColors(state.primaryColor, state.secondaryColor);
}

void SetEzDrawPhysicsDisplay(EzDrawPhysicsDisplay display) { g_physicsDisplay = display; }
EzDrawPhysicsDisplay GetEzDrawPhysicsDisplay() { return g_physicsDisplay; }

// Hands the object to the installed callback, which draws by calling back into DrawShapeAt,
// DrawTriangleBatch or DrawHkTriangle on this context. Those take their colours and blend mode
// from physicsState_, which points at the caller's state and is set only while the callback runs.
// Outside it they draw nothing.
void EzDrawDc::Physics(tl_int32 kind, const void* object, const EzDrawState& state) {
  if (!BeginPrimitive(state) || !object || !g_physicsDisplay) return;
  physicsState_ = &state;
  g_physicsDisplay(kind, object, this);
  physicsState_ = nullptr;
}

void EzDrawDc::DrawShapeAt(EzDrawShapeKind kind, const Mtx34& world) {
  if (physicsState_) Shape(kind, world, *physicsState_);
}

void EzDrawDc::DrawTriangleBatch(const void* triangles, tl_int32 count, const Mtx34& world) {
  const EzDrawState* state = physicsState_;
  // The count is in triangles and the data must hold three Vertex records for each, so 2 triangles
  // mean 6 vertices and 192 bytes.
  if (!state || !triangles || count <= 0 || !BeginPrimitive(*state) || !BindSet(false, 0)) return;
  SetWorld(world);
  // The wireframe in the first colour, then the faces in the second.
  SetColors(state->primaryColor, state->primaryColor);
  context_->SetRenderState(rs::kFillMode, 1);
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kTriangleList, 3 * static_cast<tl_uint32>(count), triangles, sizeof(Vertex));
  SetColors(state->secondaryColor, state->secondaryColor);
  // Fill mode 2 is solid and is also the state left behind, so later primitives are not drawn as
  // wireframe.
  context_->SetRenderState(rs::kFillMode, 2);
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kTriangleList, 3 * static_cast<tl_uint32>(count), triangles, sizeof(Vertex));
  SetColors(state->primaryColor, state->secondaryColor);
}

void EzDrawDc::DrawHkTriangle(const Vec4& a, const Vec4& b, const Vec4& c) {
  const EzDrawState* state = physicsState_;
  if (!state || !BeginPrimitive(*state) || !BindSet(false, 0)) return;
  SetWorld(kIdentity34);
  const Vertex v[4] = {{{a.x, a.y, a.z}, {0, 1, 0}, {0, 0}}, {{b.x, b.y, b.z}, {0, 1, 0}, {0, 1}},
                       {{c.x, c.y, c.z}, {0, 1, 0}, {1, 1}}, {{a.x, a.y, a.z}, {0, 1, 0}, {0, 0}}};
  SetColors(state->primaryColor, state->primaryColor);
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kLineStrip, 4, v, sizeof(Vertex));
  SetColors(state->secondaryColor, state->secondaryColor);
  context_->CommitShaderConstants();
  context_->DrawPrimitiveUP(kTriangleList, 3, v, sizeof(Vertex));
  SetColors(state->primaryColor, state->secondaryColor);
}

// Places a string on screen and passes it to the text drawer. The shared set-up of shader, states
// and projection runs only when a primitive came before, and it runs even if this stage does not
// show text. With a text renderer the string is queued until Finish; without one it is drawn at
// once.
void EzDrawDc::Text(const Vec4& position, const tl_float32 (&offset)[2], const tl_wchar* text,
                    const EzDrawState& state) {
  TLGR::TLTextDrawer* drawer = system_ ? system_->GetTextDrawer() : nullptr;
  TLHG::HGViewportRect viewport = {};
  // These bounds apply unless GetViewportRect overwrites them.
  viewport.right = 1280;
  viewport.bottom = 720;
  context_->GetViewportRect(&viewport);
  // Clearing the flag inside makes the next primitive call BeginStage again and apply its blend
  // mode anew, which undoes the text states set here.
  if (begun_) {
    // The text set-up, once until the next primitive.
    begun_ = false;
    ShaderManEntity* shaders = context_->GetShaderManEntity();
    if (TLHG::HGEntity* set = shaders ? shaders->GetShaderSet(kSetFont) : nullptr) {
      context_->SetShaderSet(set->GetHandle());
      context_->SetRenderState(rs::kScissorTest, 1);
      context_->SetRenderState(rs::kZEnable, 0);
      context_->SetRenderState(rs::kCull, 0);  // none
      context_->SetRenderState(rs::kBlend, 1);
      context_->SetRenderState(rs::kSeparateAlpha, 0);
      context_->SetRenderState(rs::kBlendOp, 0);  // add, source alpha, inverse source alpha
      context_->SetRenderState(rs::kBlendFactor, 0);
      context_->SetRenderState(rs::kSrcBlend, 4);
      context_->SetRenderState(rs::kDestBlend, 5);
      // Look-at from (0, 0, -5) to the origin, then an orthographic projection over the
      // viewport with its top at the top of the screen, depth 0 to 1024.
      Mtx44 view = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}};
      const tl_float32 l = static_cast<tl_float32>(viewport.left), r = static_cast<tl_float32>(viewport.right);
      const tl_float32 t = static_cast<tl_float32>(viewport.top), b = static_cast<tl_float32>(viewport.bottom);
      // For a viewport of 1280 by 720 at the origin, x 0 maps to -1 and x 1280 to 1, while y 0
      // maps to 1 and y 720 to -1. The view's offset of 5 puts text at z 0 at a depth of 5/1024.
      Mtx44 ortho = {{{2.0f / (r - l), 0, 0, 0},
                      {0, 2.0f / (t - b), 0, 0},
                      {0, 0, 1.0f / 1024.0f, 0},
                      {(l + r) / (l - r), (t + b) / (b - t), 0, 1}}};
      Mtx44 vp;
      Mtx44Multiply(&vp, &view, &ortho);
      for (tl_uint32 slot = 0; slot < kShaderManConstants; ++slot) {
        if (auto* font = dynamic_cast<ShaderConstant_DbgFontEntity*>(shaders->GetConstant(slot))) {
          font->SetMatrix44(vp);
          font->SetWorldMatrix(kIdentity34);
          break;
        }
      }
      context_->CommitShaderConstants();
    }
    if (drawer) {
      TLGR::TLTextDrawContext& c = drawer->GetContext();
      c.boxLeft = 0.0f;
      c.boxTop = 0.0f;
      c.boxRight = 1280.0f;
      c.boxBottom = 720.0f;
      c.penX = c.penY = 0.0f;
      c.offsetX = c.offsetY = 0.0f;
      c.horizontalAlign = 3;
      c.verticalAlign = 3;
      // Replaces the low 14 bits with seven pairs of value 1 and keeps the bits above them.
      c.tagModes = (c.tagModes & ~0x3FFFu) | 0x1555u;
      c.flags &= ~0x18u;
      c.letterSpacing = 0.0f;
      c.filterMode = 2;
    }
  }
  if ((context_->stageMask & kTextStage) == 0 || !drawer || !text) return;
  const Mtx44 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  TLHG::HGCameraEntity* camera = CameraOf(context_);
  const tl_float32 rect[4] = {static_cast<tl_float32>(viewport.left), static_cast<tl_float32>(viewport.top),
                              static_cast<tl_float32>(viewport.right), static_cast<tl_float32>(viewport.bottom)};
  tl_float32 screen[2];
  // A false result means there is no screen position for this text, so nothing is queued.
  if (!EzDrawTextScreenPosition(state.textMode, position, offset, camera ? camera->GetViewMatrix() : identity,
                                camera ? camera->GetProjectionMatrix() : identity, rect, screen)) {
    return;
  }
  TLGR::TLTextDrawContext& c = drawer->GetContext();
  c.penX = screen[0];
  c.penY = screen[1];
  c.scaleX = state.textScale[0];
  c.scaleY = state.textScale[1];
  c.size = state.textSize;
  c.colour = state.textColor;
  c.lineHeight = state.textScale[1] * state.textSize;
  if (text_) {
    text_->SetDrawer(drawer);
    text_->DrawText(text);
    textQueued_ = true;
  } else {
    drawer->DrawText(text, false);
    context_->SetTexture(0, 0);  // the font page is bound behind the context (see Finish)
  }
}

// ---- the entity

EzDrawEntity::EzDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                           tl_uint32 sceneHandle)
    : ZarnDrawSceneEntity(owner, handle, stageMask, groupMask, sceneHandle) {
  // The class's own masks replace whatever the seed passed in, so those two constructor arguments
  // have no lasting effect.
  SetStageMask(kStageMask);
  SetGroupMask(kGroupMask);
}

// Takes the hand-over of a recorded block. The operands must be read in the order they were
// written: capacity, start, end. An unknown code returns false before anything is read, while a
// rejected block still returns true because its operands have been consumed.
bool EzDrawEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdEzDrawHandOver) return false;
  const tl_uint32 capacity = reader->ReadU32();
  void* block = reader->ReadAddress();
  void* end = reader->ReadAddress();
  // An end outside the block would let the replay read past it: nothing is attached then.
  const tl_uint8* b = static_cast<const tl_uint8*>(block);
  const tl_uint8* e = static_cast<const tl_uint8*>(end);
  // The end may equal the start, for an empty recording, or lie exactly at start plus capacity.
  // With a block at 0x2000 and capacity 0x1000, an end of 0x3000 is accepted and 0x3001 is not.
  if (!block || !end || e < b || e > b + capacity) {
    playback_.SetBuffer(0, nullptr, nullptr);
    return true;
  }
  playback_.SetBuffer(capacity, block, end);
  return true;
}

void EzDrawEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) { selector->MatchCollectors(this, 0); }

void EzDrawEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  if ((context->stageMask & GetStageMask()) == 0) return;
  auto* game = TLHG::HGRememberedCast<ZarnDrawContext>(context);
  if (!game || !playback_.GetMemory()) return;
  // With culling off, flat shapes such as quads and triangles show from both sides.
  game->SetRenderState(rs::kCull, 0);  // none
  game->SetSamplerState(0, rs::kMagFilter, 3);
  game->SetSamplerState(0, rs::kMinFilter, 3);
  game->SetSamplerState(0, rs::kMipFilter, 2);
  // The context lives only for this call. Its destructor runs Finish, so queued text is flushed
  // and the stage's states are restored before Draw returns.
  EzDrawDc dc(game, GetOwner(), &text_);
  playback_.Replay(&dc);
}

TLHG::HGEntity* EzDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<EzDrawEntity>(system, handle, *this);
}

}  // namespace NS_ZARN
