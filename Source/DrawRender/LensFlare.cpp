/*
 * Fades a chain of additive sprites by the result of a hardware occlusion query. On the game side,
 * the LensFlare constructor records cameras, entities and plans once, and Update then projects the
 * source and sends the same two packets to both entities. ExecuteGameCommand unpacks them in
 * exactly the order the writer functions put them. On the graphics side, Draw splits on
 * ownsQuery_: one entity issues the query around a small quad, the other looks that entity up by
 * handle, asks it for the visible fraction and builds the sprites from the bank rows. The last
 * accepted pixel count stays in the query entity, so a fraction is available even while the GPU
 * has not answered.
 */
#include "Source/DrawRender/LensFlare.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Matrix.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManEntity.h"
#include "Source/Res/Tex/TexManEntity.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(LensFlareDrawEntity, "LensFlareDrawEntity");
TL_RUNTIME_BASE_CLASS(LensFlareDrawEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(LensFlareDrawEntitySeed, "LensFlareDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(LensFlareDrawEntitySeed, ZarnDrawSceneEntitySeed);

namespace lens_flare {

// Builds the seed in storage the caller supplies, which must meet the size and alignment given in
// kSeedMaker. The stage mask can be 0 because the entity's constructor sets its own.
void ConstructSeed(void* slot, tl_uint32 drawEnv, tl_uint32 partner, tl_uint8 ownsQuery) {
  ::new (slot) LensFlareDrawEntitySeed(0, 0xFFFFFFFFu, drawEnv, partner, ownsQuery);
}
const LensFlareEntitySeedMaker kSeedMaker = {sizeof(LensFlareDrawEntitySeed),
                                             alignof(LensFlareDrawEntitySeed) > 8 ? 16u : 8u, &ConstructSeed};
// Registration happens as a side effect of static initialisation; the comma expression only
// supplies a value for the bool. The maker's address is handed over, so kSeedMaker has to keep
// static storage.
[[maybe_unused]] const bool g_seedMakerInstalled = (SetLensFlareEntitySeedMaker(&kSeedMaker), true);

// The shader manager's sets the flare draws with: the debug primitives' plain colour
// (the occlusion quad), the menu's plain colour and the textured sprite over the 12-byte
// vertex (the elements).
constexpr tl_uint32 kSetDbgPrim = 2, kSetMenu = 6, kSetSprite = 7;
// The constant blocks of the shader manager: debug primitives 2, menu 3.
constexpr tl_uint32 kConstDbgPrim = 2, kConstMenu = 3;
constexpr tl_uint32 kTriangleFan = 5;
// The draw context's values: compare less-or-equal 3; blend add 0, one 1, source
// alpha 4; sampler anisotropic 3, linear 2, wrap 0.
constexpr tl_uint32 kLessEqual = 3, kAdd = 0, kOne = 1, kSrcAlpha = 4;
constexpr tl_uint32 kAnisotropic = 3, kLinear = 2, kWrap = 0;
// The corners are stored in order around the quad, so the fan yields the triangles 0-1-2 and
// 0-2-3.
const tl_uint16 kFan[4] = {0, 1, 2, 3};

// These three are statistics that guard no other data, so relaxed ordering is enough for readers
// on other threads.
std::atomic<tl_uint32> g_elementsDrawn{0};
std::atomic<tl_uint32> g_queriesIssued{0};
// A float kept as its bit pattern, which lets a plain integer atomic hold it;
// GetLastMeasuredVisibility copies the bits back.
std::atomic<tl_uint32> g_lastVisibilityBits{0};

// Joining single bytes works at any alignment. The cast restores the sign: FF FF gives 65535, then
// -1.
tl_int16 S16(const tl_uint8* p) { return static_cast<tl_int16>(p[0] | (p[1] << 8)); }
tl_float32 F32(const tl_uint8* p) {
  const tl_uint32 bits = static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) |
                         (static_cast<tl_uint32>(p[2]) << 16) | (static_cast<tl_uint32>(p[3]) << 24);
  tl_float32 f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// A NaN fails the first comparison and comes out as 0.
tl_float32 Clamp01(tl_float32 v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Times 8, truncated toward zero into 16 bits.
tl_int16 Fixed(tl_float32 v) {
  // Pixel 640 becomes 5120, so the 16-bit range covers about -4096 to 4095.9 pixels, and anything
  // beyond is pinned to the ends.
  const tl_float32 scaled = v * 8.0f;
  // The negated test also catches NaN, which would otherwise reach the integer cast below, where
  // its result is undefined.
  if (!(scaled > -32768.0f)) return -32768;
  if (!(scaled < 32767.0f)) return 32767;
  return static_cast<tl_int16>(static_cast<tl_int32>(scaled));
}

// Row vector times matrix.
Vec4 Mul(const Vec4& v, const Mtx44& m) {
  Vec4 out;
  TransformVector4(&out, &v, &m);
  return out;
}

}  // namespace lens_flare


// ---- rows and elements

LensFlareRow LensFlareRow::Read(const tl_uint8* b) {
  // The caller must supply kSize readable bytes, since the last read covers bytes 18 and 19.
  LensFlareRow r;
  // Read as signed, so a byte of FF becomes -1 and switches the row off.
  r.texture = static_cast<tl_int8>(b[0]);
  r.centreOriented = b[1];
  r.aligned = b[2];
  r.visibilitySized = b[3];
  r.axisPosition = lens_flare::F32(b + 4);
  r.scale = lens_flare::F32(b + 8);
  r.red = lens_flare::S16(b + 12);
  r.green = lens_flare::S16(b + 14);
  r.blue = lens_flare::S16(b + 16);
  r.alpha = lens_flare::S16(b + 18);
  return r;
}

// At least two digits are written: 5 gives "lensflare_05", and a three-digit number is not cut.
void LensFlareTextureName(tl_int32 number, tl_wchar out[32]) { TLFormatW(out, 31, u"lensflare_%02d", number); }

tl_uint32 LensFlarePackColour(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a) {
  // Clamping comes before scaling so that no component can spill into its neighbour's bits. For
  // example r 1, g 0.5, b 0, a 1 packs to 0xFFFF8000, as 127.5 rounds to 128.
  auto byte = [](tl_float32 v) { return static_cast<tl_uint32>(std::round(lens_flare::Clamp01(v) * 255.0f)); };
  return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void LensFlareElementPosition(tl_float32 axisPosition, tl_float32 sx, tl_float32 sy, tl_float32* x, tl_float32* y) {
  // Scales the source's offset from the centre: 1 at the source, 0 at the centre, negative on the
  // far side. With the source at (0.5, 0.5), axis positions 0, 1 and 2 give (960, 180), (640, 360)
  // and (320, 540). The y term is subtracted because screen y runs downward.
  const tl_float32 a = 1.0f - axisPosition;
  *x = a * sx * 640.0f + 640.0f;
  *y = 360.0f - a * sy * 360.0f;
}

void LensFlareElementVertices(const LensFlareRow& row, tl_float32 sx, tl_float32 sy, tl_float32 visibility,
                              const Vec4& colour, tl_uint32 width, tl_uint32 height, LensFlareVertex out[4]) {
  tl_float32 x, y;
  LensFlareElementPosition(row.axisPosition, sx, sy, &x, &y);
  // Half extents in pixels: scale 1 with a 256-wide texture gives 128 to either side of the
  // centre.
  tl_float32 hx = row.scale * 0.5f * static_cast<tl_float32>(width);
  tl_float32 hy = row.scale * 0.5f * static_cast<tl_float32>(height);
  // Only a row with both flags set shrinks as the source is covered; the others keep their size
  // and fade through alpha alone.
  if (row.centreOriented && row.visibilitySized) {
    hx *= visibility;
    hy *= visibility;
  }
  // Visibility multiplies alpha only. The blend weights the source colour by alpha, so this dims
  // the whole sprite, and 0 adds nothing to the frame. A negative row value is clamped to 0 when
  // packed.
  const tl_uint32 packed =
      LensFlarePackColour(colour.x * static_cast<tl_float32>(row.red) / 255.0f,
                          colour.y * static_cast<tl_float32>(row.green) / 255.0f,
                          colour.z * static_cast<tl_float32>(row.blue) / 255.0f,
                          colour.w * static_cast<tl_float32>(row.alpha) / 255.0f * visibility);
  // Two half-axes span the quad: u runs along the texture's width and v down its height. These
  // starting values leave the sprite upright.
  tl_float32 ux = hx, uy = 0.0f, vx = 0.0f, vy = hy;
  if (row.aligned) {
    tl_float32 dx, dy;
    // Picks the point the sprite turns toward: the screen centre, or the projected source
    // converted to pixels.
    if (row.centreOriented) {
      dx = 640.0f - x;
      dy = 360.0f - y;
    } else {
      dx = (sx * 640.0f + 640.0f) - x;
      dy = (360.0f - sy * 360.0f) - y;
    }
    // The default direction (0, 1) reproduces the upright axes. It is kept when the element sits
    // almost on its target, within about 0.02 pixel, where normalising would divide by a length
    // near zero.
    tl_float32 nx = 0.0f, ny = 1.0f;
    if (!(2.0f * (dx * dx + dy * dy) < 0.001f)) {
      const tl_float32 length = std::sqrt(dx * dx + dy * dy);
      nx = dx / length;
      ny = dy / length;
    }
    // Turns the axes so that v follows the direction and u stays perpendicular to it. For a target
    // straight to the right, direction (1, 0), u is (0, -hx) and v is (hy, 0), so the texture's
    // bottom edge faces the target.
    ux = hx * ny;
    uy = hx * -nx;
    vx = hy * nx;
    vy = hy * ny;
  }
  // Order is top left, top right, bottom right, bottom left as seen in the texture. The uv table
  // must keep the same order.
  const tl_float32 corners[4][2] = {{x - ux - vx, y - uy - vy},
                                    {x + ux - vx, y + uy - vy},
                                    {x + ux + vx, y + uy + vy},
                                    {x - ux + vx, y - uy + vy}};
  const tl_uint16 uv[4][2] = {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}};
  for (int i = 0; i < 4; ++i) {
    out[i].x = lens_flare::Fixed(corners[i][0]);
    out[i].y = lens_flare::Fixed(corners[i][1]);
    out[i].colour = packed;
    out[i].u = uv[i][0];
    out[i].v = uv[i][1];
  }
}

// ---- the graphics-thread entity

LensFlareDrawEntity::LensFlareDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                         tl_uint32 groupMask, tl_uint32 sceneHandle, tl_uint32 partner,
                                         tl_uint8 ownsQuery)
    : ZarnDrawSceneEntity(owner, handle, stageMask, groupMask, sceneHandle), partner_(partner), ownsQuery_(ownsQuery) {
  // Replaces the mask passed in. The plans add this same bit, and Draw returns at once for a
  // context without it.
  SetStageMask(kStageMask);
  // The drawing entity stops here and keeps a null query_; it gets its fraction from its partner.
  if (ownsQuery_ != 1) return;
  if (TLGR::TLDrawDevice* device = owner ? owner->GetDrawDevice() : nullptr) {
    query_ = TLGR::TLQuery::Create(device);
    // A refused device query leaves the object without one: nothing is measured.
    if (query_) query_->Create(TLGR::kTLQueryOcclusion);
  }
}

LensFlareDrawEntity::~LensFlareDrawEntity() {
  if (query_) {
    // The query is cleared while the entity still holds its reference, and only then is the
    // reference given back.
    query_->Clear();
    query_->ReleaseReference();
    query_ = nullptr;
  }
}

bool LensFlareDrawEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdLensFlareSetParams: {
      // Matches the 16-byte alignment SetParams reserves the colour with. Without it the reads
      // would start in the padding and every later field would be shifted.
      reader->Align(16);
      Vec4 colour;
      std::memcpy(&colour, reader->ReadBytes(sizeof colour), sizeof colour);
      // Each declarator is fully evaluated before the next, so the three reads follow the packet's
      // order.
      const tl_float32 width = reader->ReadF32(), height = reader->ReadF32(), distance = reader->ReadF32();
      const tl_int32 slot = static_cast<tl_int32>(reader->ReadU32());
      colour_ = colour;
      occlusionWidth_ = width;
      occlusionHeight_ = height;
      occlusionDistance_ = distance;
      slot_ = slot;
      return true;
    }
    case kCmdLensFlareSetScreenPosition:
      sourceX_ = reader->ReadF32();
      sourceY_ = reader->ReadF32();
      // Arrives as 0 or 1 from Update. In the drawing entity, Draw later replaces it with the
      // measured fraction.
      visibility_ = reader->ReadF32();
      fov_ = reader->ReadF32();
      aspect_ = reader->ReadF32();
      near_ = reader->ReadF32();
      far_ = reader->ReadF32();
      return true;
    default:
      return false;
  }
}

void LensFlareDrawEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  // The entity is its plan's scene: the selector's frustums are opened first, as a scene
  // does for each of its entities (the plans cull with their cameras).
  selector->Reset();
  selector->MatchCollectors(this, 0);
}

void LensFlareDrawEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  if ((context->stageMask & GetStageMask()) == 0) return;
  // Update sends 0 while the source is off screen or the flare is disabled, so both entities stop
  // here. The negated form turns NaN away too.
  if (!(visibility_ > 0.0f)) return;
  auto* game = TLHG::HGRememberedCast<ZarnDrawContext>(context);
  if (!game) return;
  if (ownsQuery_) {
    DrawOcclusion(game);
    return;
  }
  // The partner is looked up by handle on each draw instead of being held as a pointer, so a
  // partner that cannot be found simply gives 0. The result overwrites the value received by
  // command; after a measured 0, this entity draws nothing until visibility_ is set above 0 again.
  auto* partner = TLHG::HGRememberedCast<LensFlareDrawEntity>(LookupEntity(GetOwner(), partner_));
  visibility_ = partner ? partner->ReadVisibility() : 0.0f;
  tl_uint32 bits;
  std::memcpy(&bits, &visibility_, 4);
  lens_flare::g_lastVisibilityBits.store(bits, std::memory_order_relaxed);
  DrawElements(game);
}

tl_float32 LensFlareDrawEntity::TakeCount(tl_uint32 count) {
  // With the default 24 x 24 patch, 460.8 pixels count as fully visible and the bound is 691. A
  // count of 230 gives about 0.5, one of 600 is accepted and clamped to 1, and one of 691 or more
  // leaves the previous count in place.
  const tl_float32 expected = occlusionWidth_ * occlusionHeight_ * 0.8f;
  const tl_float32 limit = expected * 1.5f;
  // trunc of a value outside the unsigned range is taken as no limit below it.
  const tl_uint32 bound = limit > 0.0f ? (limit < 4294967040.0f ? static_cast<tl_uint32>(limit) : 0xFFFFFFFFu) : 0u;
  if (count < bound) lastPixels_ = count;
  // A patch without area has no meaningful fraction, and this also keeps the division below from
  // dividing by zero.
  if (!(expected > 0.0f)) return 0.0f;
  return lens_flare::Clamp01(static_cast<tl_float32>(lastPixels_) / expected);
}

// Called from two places: by the partner when it draws, and by DrawOcclusion just before the query
// is started again. Both may change lastPixels_ through TakeCount.
tl_float32 LensFlareDrawEntity::ReadVisibility() {
  if (!ownsQuery_ || !query_) return 0.0f;
  IDirect3DQuery9* d = query_->GetD3DQuery();
  if (!d) {
    // No device query (refused, or gone with the device): nothing is measured.
    query_->SetFlushPending(false);
    return TakeCount(0);
  }
  DWORD value = 0;
  // While an issued query is unanswered, polling asks the driver to flush, so the commands that
  // end the query do reach the GPU. GetData returns at once either way.
  const HRESULT hr = d->GetData(&value, sizeof value, query_->IsFlushPending() ? D3DGETDATA_FLUSH : 0);
  // Compared with S_OK exactly, because the not-ready answer S_FALSE is a success code as well.
  if (hr == S_OK) {
    query_->SetFlushPending(false);
    return TakeCount(value);
  }
  if (hr == D3DERR_DEVICELOST) {
    query_->SetFlushPending(false);
    return TakeCount(0);
  }
  // Not ready yet: the last count stands.
  const tl_float32 expected = occlusionWidth_ * occlusionHeight_ * 0.8f;
  // The same fraction as TakeCount gives, but without touching lastPixels_.
  return expected > 0.0f ? lens_flare::Clamp01(static_cast<tl_float32>(lastPixels_) / expected) : 0.0f;
}

// Undoes the projection, so that the quad lands centred on the source and covers the occlusion
// size in 1280 x 720 pixels, whatever the distance. The distance only decides at which depth the
// scene can hide it.
void LensFlareDrawEntity::OcclusionQuad(Vec4 out[4]) const {
  const tl_float32 d = occlusionDistance_;
  const tl_float32 t = std::tan(fov_ * 0.5f);
  // Half the width in normalised device coordinates, where 640 pixels make one unit: 24 gives
  // 0.01875, which is 12 pixels on each side of the source.
  const tl_float32 hw = occlusionWidth_ / 640.0f * 0.5f;
  const tl_float32 hh = occlusionHeight_ / 360.0f * 0.5f;
  // Half the width and height of the view at depth d. Multiplying by the later perspective
  // divide's inverse this way needs fov_ and aspect_ to match the plan's camera, which Update
  // sends together.
  const tl_float32 X = t * aspect_ * d, Y = t * d;
  const tl_float32 sx = sourceX_, sy = sourceY_;
  out[0] = Vec4{(sx - hw) * X, (sy - hh) * Y, d, 1.0f};
  out[1] = Vec4{(sx + hw) * X, (sy - hh) * Y, d, 1.0f};
  out[2] = Vec4{(sx + hw) * X, (sy + hh) * Y, d, 1.0f};
  out[3] = Vec4{(sx - hw) * X, (sy + hh) * Y, d, 1.0f};
}

void LensFlareDrawEntity::DrawOcclusion(ZarnDrawContext* c) {
  ShaderManEntity* shaders = c->GetShaderManEntity();
  TLHG::HGEntity* set = shaders ? shaders->GetShaderSet(lens_flare::kSetDbgPrim) : nullptr;
  if (set) c->SetShaderSet(set->GetHandle());
  c->SetRenderState(rs::kCull, 0);
  // The depth test is what makes the pixel count reflect the scene in front of the quad. Writing
  // stays off so that the quad leaves the depth buffer as it was.
  c->SetRenderState(rs::kZEnable, 1);
  c->SetRenderState(rs::kZFunc, lens_flare::kLessEqual);
  c->SetRenderState(rs::kZWrite, 0);
  c->SetRenderState(rs::kAlphaTest, 0);
  c->SetRenderState(rs::kBlend, 1);
  c->SetRenderState(rs::kSeparateAlpha, 0);
  c->SetRenderState(rs::kBlendOp, lens_flare::kAdd);
  c->SetRenderState(rs::kBlendFactor, 0);
  c->SetRenderState(rs::kSrcBlend, lens_flare::kSrcAlpha);
  c->SetRenderState(rs::kDestBlend, lens_flare::kOne);
  if (auto* prim = shaders ? TLHG::HGRememberedCast<ShaderConstant_DbgPrimEntity>(shaders->GetConstant(lens_flare::kConstDbgPrim)) : nullptr) {
    Mtx44 projection;
    Mtx44SetIdentity(&projection);
    // Only the projection is taken from the camera, as the corners are already in view space; the
    // world matrix stays identity for the same reason.
    if (auto* camera = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(c->GetCamera())) projection = camera->GetProjectionMatrix();
    prim->SetMatrix44(projection);
    Mtx34 world;
    Mtx34SetIdentity(&world);
    prim->SetWorldMatrix(world);
    // Black under additive blending leaves the colours of the target unchanged, while the pixels
    // still pass through the test and are counted.
    const Vec4 black = {0.0f, 0.0f, 0.0f, 1.0f};
    prim->SetColors(black, black);
  }
  Vec4 corners[4];
  OcclusionQuad(corners);
  tl_float32 vertices[4][8];
  for (int i = 0; i < 4; ++i) {
    const tl_float32 v[8] = {corners[i].x, corners[i].y, corners[i].z, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(vertices[i], v, sizeof v);
  }
  // Called for its effect on lastPixels_, not its return value. It collects the previous result if
  // it is ready, before starting the query again discards it.
  ReadVisibility();
  IDirect3DQuery9* d = query_ ? query_->GetD3DQuery() : nullptr;
  bool begun = false;
  // A query that is already open is not begun twice, and begun makes sure that only the call that
  // opened it also ends it.
  if (query_ && !query_->IsOpen()) {
    if (d) d->Issue(D3DISSUE_BEGIN);
    query_->SetOpen(true);
    query_->SetFlushPending(true);
    begun = true;
  }
  // Without the shader set nothing is drawn between begin and end, so the query counts no pixels.
  if (set) c->DrawIndexedPrimitiveUP(lens_flare::kTriangleFan, 3, 4, lens_flare::kFan, vertices, sizeof vertices[0]);
  if (begun) {
    if (d) d->Issue(D3DISSUE_END);
    query_->SetOpen(false);
  }
  lens_flare::g_queriesIssued.fetch_add(1, std::memory_order_relaxed);
  c->BeginStage();
}

LensFlareBankEntity* LensFlareDrawEntity::FindTable(TLHG::HGEntity* drawParam, tl_int32 slot) {
  auto* man = TLHG::HGRememberedCast<DrawParamManEntity>(drawParam);
  if (!man) return nullptr;
  constexpr tl_uint32 kLensFlareKind = 3;
  LensFlareBankEntity* table = nullptr;
  // The cast makes a negative slot huge, so one comparison rejects both ends: -1 becomes
  // 4294967295 and falls through to bank 11. A valid slot whose bank is missing takes the same
  // fallback.
  if (static_cast<tl_uint32>(slot) <= 11u) {
    table = TLHG::HGRememberedCast<LensFlareBankEntity>(man->GetBankEntity(static_cast<tl_uint32>(slot), kLensFlareKind));
  }
  if (!table) table = TLHG::HGRememberedCast<LensFlareBankEntity>(man->GetBankEntity(11, kLensFlareKind));
  return table;
}

void LensFlareDrawEntity::DrawElements(ZarnDrawContext* c) {
  // Checked before any state is set, so without a bank the draw context is left as it was.
  LensFlareBankEntity* table = FindTable(c->GetDrawParamEntity(), slot_);
  if (!table) return;
  ShaderManEntity* shaders = c->GetShaderManEntity();
  if (!shaders) return;
  if (TLHG::HGEntity* menu = shaders->GetShaderSet(lens_flare::kSetMenu)) c->SetShaderSet(menu->GetHandle());
  if (auto* constants = TLHG::HGRememberedCast<ShaderConstant_MenuEntity>(shaders->GetConstant(lens_flare::kConstMenu))) {
    Mtx44 vp;
    Mtx44SetIdentity(&vp);
    if (auto* camera = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(c->GetCamera())) {
      // View comes first because vectors are rows here, multiplied from the left.
      Mtx44Multiply(&vp, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
    }
    constants->SetViewProjection(vp);
  }
  c->SetRenderState(rs::kCull, 0);
  // The sprites lie over the finished frame and must not be hidden by depth; the occlusion result
  // has already accounted for the scene.
  c->SetRenderState(rs::kZEnable, 0);
  c->SetRenderState(rs::kZWrite, 0);
  c->SetSamplerState(0, rs::kMinFilter, lens_flare::kAnisotropic);
  c->SetSamplerState(0, rs::kMagFilter, lens_flare::kAnisotropic);
  c->SetSamplerState(0, rs::kMipFilter, lens_flare::kLinear);
  c->SetRenderState(rs::kAlphaTest, 0);
  c->SetRenderState(rs::kBlend, 1);
  c->SetRenderState(rs::kSeparateAlpha, 0);
  c->SetRenderState(rs::kBlendOp, lens_flare::kAdd);
  c->SetRenderState(rs::kBlendFactor, 0);
  // Each sprite is scaled by its alpha and added, so the order of the rows does not affect the
  // blend apart from saturation.
  c->SetRenderState(rs::kSrcBlend, lens_flare::kSrcAlpha);
  c->SetRenderState(rs::kDestBlend, lens_flare::kOne);
  TLHG::HGEntity* sprite = shaders->GetShaderSet(lens_flare::kSetSprite);
  if (sprite) c->SetShaderSet(sprite->GetHandle());
  TexManEntity* textures = c->GetTexManEntity();
  const tl_int32 rows = table->GetRowCount();
  for (tl_int32 i = 0; i < rows; ++i) {
    // A row cut short by the table's end reads as missing.
    const tl_uint8* bytes = DrawParamBankRow(table->GetImage(), i, LensFlareRow::kSize);
    if (!bytes) continue;
    const LensFlareRow row = LensFlareRow::Read(bytes);
    if (row.texture < 0) continue;
    // A NaN or infinity from the bank would spread to all four corners, so such a row is dropped.
    if (!std::isfinite(row.axisPosition) || !std::isfinite(row.scale)) continue;
    // Stands in for the size when the texture or its bind texture is not available, so the
    // element's extents can still be computed.
    tl_uint32 width = 256, height = 256;
    tl_wchar name[32];
    LensFlareTextureName(row.texture, name);
    TexEntResCap* capsule = textures ? textures->Find(name) : nullptr;
    if (ZarnTextureEntity* texture = capsule ? capsule->GetEntity() : nullptr) {
      c->SetSamplerState(0, rs::kMinFilter, lens_flare::kAnisotropic);
      c->SetSamplerState(0, rs::kMagFilter, lens_flare::kAnisotropic);
      c->SetSamplerState(0, rs::kMipFilter, lens_flare::kLinear);
      c->SetSamplerState(0, rs::kMaxMipLevel, 0);
      c->SetSamplerState(0, rs::kAddressU, lens_flare::kWrap);
      c->SetSamplerState(0, rs::kAddressV, lens_flare::kWrap);
      c->SetSamplerState(0, rs::kMaxAnisotropy, 1);
      c->SetTexture(texture->GetHandle(), 0);
      if (TLGR::TLTextureBase* t = texture->GetBindTexture()) {
        // A reported size of 0 is taken as 1, which keeps the extents from collapsing.
        width = t->GetWidth() ? t->GetWidth() : 1;
        height = t->GetHeight() ? t->GetHeight() : 1;
      }
    }
    LensFlareVertex vertices[4];
    LensFlareElementVertices(row, sourceX_, sourceY_, visibility_, colour_, width, height, vertices);
    if (sprite) c->DrawIndexedPrimitiveUP(lens_flare::kTriangleFan, 3, 4, lens_flare::kFan, vertices, sizeof(LensFlareVertex));
    lens_flare::g_elementsDrawn.fetch_add(1, std::memory_order_relaxed);
  }
  c->BeginStage();
}

tl_uint32 LensFlareDrawEntity::GetElementsDrawn() { return lens_flare::g_elementsDrawn.load(std::memory_order_relaxed); }
tl_float32 LensFlareDrawEntity::GetLastMeasuredVisibility() {
  const tl_uint32 bits = lens_flare::g_lastVisibilityBits.load(std::memory_order_relaxed);
  tl_float32 v;
  std::memcpy(&v, &bits, 4);
  return v;
}
tl_uint32 LensFlareDrawEntity::GetQueriesIssued() { return lens_flare::g_queriesIssued.load(std::memory_order_relaxed); }

TLHG::HGEntity* LensFlareDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<LensFlareDrawEntity>(system, handle, *this, partner, query);
}

// ---- the commands

namespace HGCommandWriterLensFlare {

void SetParams(TLHG::HGCommandWriter* w, tl_uint32 entity, const Vec4& colour, tl_float32 width, tl_float32 height,
               tl_float32 distance, tl_int32 slot) {
  w->BeginPacket(kCmdLensFlareSetParams, entity);
  // Reserved on a 16-byte boundary, which the reader has to repeat before it copies the colour.
  std::memcpy(w->Reserve(sizeof colour, 16), &colour, sizeof colour);
  w->PutF32(width);
  w->PutF32(height);
  w->PutF32(distance);
  // The unsigned round trip keeps negative slots intact: -1 travels as 0xFFFFFFFF and is cast back
  // on reading.
  w->PutU32(static_cast<tl_uint32>(slot));
  w->EndPacket();
}

void SetScreenPosition(TLHG::HGCommandWriter* w, tl_uint32 entity, tl_float32 x, tl_float32 y, tl_float32 visible,
                       tl_float32 fov, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar) {
  w->BeginPacket(kCmdLensFlareSetScreenPosition, entity);
  // The seven floats carry no tags, so this order must stay in step with the reads in
  // ExecuteGameCommand.
  for (tl_float32 v : {x, y, visible, fov, aspect, zNear, zFar}) w->PutF32(v);
  w->EndPacket();
}

}  // namespace HGCommandWriterLensFlare

// ---- the game-thread object

LensFlare::LensFlare(TLHG::HGSystem* system, bool sceneTarget) : system_(system) {
  TLHG::HGCommandWriter* w = system_ ? system_->GetWriter() : nullptr;
  // All handles then stay 0, which the rest of the class treats as nothing to update or release.
  if (!w) return;
  occlusionCamera_ = RecordGameSeed<TLHG::HGCameraEntitySeed>(system_);
  flareCamera_ = RecordGameSeed<TLHG::HGCameraEntitySeed>(system_);
  // The bounds span 1280 by 720, the pixel space in which LensFlareElementPosition places the
  // elements. Both cameras start with it, but Update gives the occlusion camera a perspective
  // projection instead.
  const tl_float32 projection[6] = {0.0f, 720.0f, 0.0f, 1280.0f, -128.0f, 128.0f};
  Mtx44 world;
  Mtx44SetIdentity(&world);
  world.m[3][2] = -128.0f;
  for (tl_uint32 camera : {occlusionCamera_, flareCamera_}) {
    if (!camera) continue;
    HGCommandWriter::SetCameraProjection(w, camera, projection);
    HGCommandWriter::SetCameraWorldMatrix(w, camera, world);
  }
  ZarnEntityFactory factory(system_);
  queryEntity_ = factory.CreateLensFlareDrawWithoutFlare();
  // The query entity has to exist first, as its handle is what the drawing entity keeps as
  // partner.
  drawEntity_ = factory.CreateLensFlareDraw(queryEntity_);
  occlusionPlan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system_);
  flarePlan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system_);
  const RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  const tl_uint32 sceneColour = targets ? targets->Get(RenderTargetManImp::kSceneColorSurface) : 0;
  const tl_uint32 sceneDepth = targets ? targets->Get(RenderTargetManImp::kSceneDepthSurface) : 0;
  // Begin and end commands must nest as plan, surface, camera, scene and close in reverse. When
  // surface is false, both its begin and its end are left out, so the pairs stay balanced.
  auto record = [w](tl_uint32 plan, bool surface, tl_uint32 colour, tl_uint32 depth, tl_uint32 camera,
                    tl_uint32 entity) {
    if (!plan) return;
    HGCommandWriter::BeginDrawPlan(w, plan);
    HGCommandWriter::AddDrawStageMask(w, plan, LensFlareDrawEntity::kStageMask);
    if (surface) HGCommandWriter::BeginTargetSurface(w, plan, colour, depth);
    HGCommandWriter::BeginTargetCamera(w, plan, camera, 1);
    HGCommandWriter::AddCullingCamera(w, plan, camera);
    HGCommandWriter::BeginTargetScene(w, plan, entity);
    HGCommandWriter::EndTargetScene(w, plan);
    HGCommandWriter::EndTargetCamera(w, plan);
    if (surface) HGCommandWriter::EndTargetSurface(w, plan);
    HGCommandWriter::EndDrawPlan(w, plan);
  };
  record(occlusionPlan_, !sceneTarget, sceneColour, sceneDepth, occlusionCamera_, queryEntity_);
  // The depth handle is 0 because DrawElements neither tests nor writes depth.
  record(flarePlan_, true, system_->GetDefaultSurfaceHandle(0), 0, flareCamera_, drawEntity_);
}

LensFlare::~LensFlare() {
  TLHG::HGCommandWriter* w = system_ ? system_->GetWriter() : nullptr;
  if (!w) return;
  // Each plan is released before the camera and entity it names, and the drawing entity before its
  // partner. Clearing the handles leaves none that could be released twice.
  for (tl_uint32* h : {&flarePlan_, &flareCamera_, &drawEntity_, &occlusionPlan_, &occlusionCamera_, &queryEntity_}) {
    if (*h) HGCommandWriter::ReleaseEntity(w, *h);
    *h = 0;
  }
}

bool LensFlare::ProjectSource(const Mtx44& view, const Mtx44& world, const Mtx44& projection, const Vec4& direction,
                              tl_float32* x, tl_float32* y) {
  *x = *y = 0.0f;
  // Places the source one direction vector back from the camera's position. The view transform
  // cancels that position again, so only the camera's orientation matters, as for an infinitely
  // distant light. For an unrotated camera at (10, 5, 0) and direction (0, 0, -1, 0), the point is
  // (10, 5, 1) and lands on the view axis.
  const Vec4 position = {world.m[3][0] - direction.x, world.m[3][1] - direction.y, world.m[3][2] - direction.z,
                         1.0f - direction.w};
  const Vec4 q = lens_flare::Mul(position, view);
  // A point behind the camera would still divide to plausible, mirrored coordinates, so it is
  // refused before projecting.
  if (!(q.z > 0.0f)) return false;
  const Vec4 clip = lens_flare::Mul(q, projection);
  const tl_float32 px = clip.x / clip.w, py = clip.y / clip.w;
  // The margin lets the source go 64 pixels past the left or right edge and 36 past the top or
  // bottom, in 1280 x 720 terms. The comparisons are written so that NaN fails them.
  if (!(px >= -1.1f && px <= 1.1f && py >= -1.1f && py <= 1.1f)) return false;
  *x = px;
  *y = py;
  return true;
}

void LensFlare::Update(const ZarnPersCam* camera) {
  TLHG::HGCommandWriter* w = system_ ? system_->GetWriter() : nullptr;
  // These zeros are still sent when the flare is disabled or the source is out of view; that is
  // what makes the entities stop drawing.
  tl_float32 x = 0.0f, y = 0.0f, visible = 0.0f;
  if (enabled && camera) {
    Mtx44 view, projection;
    camera->GetInverseMatrix(&view);
    ZarnCam::GetProjectionMatrix(camera, &projection);
    if (ProjectSource(view, camera->GetWorldMatrix(), projection, direction, &x, &y)) visible = 1.0f;
  }
  lastX_ = x;
  lastY_ = y;
  lastVisible_ = visible;
  // Without a camera nothing is sent, and the entities keep the values they last received.
  if (!w || !camera) return;
  if (occlusionCamera_) {
    // The same near and far planes as the game camera make the quad's depth comparable with the
    // scene's. The world matrix is identity because the quad is built relative to the camera.
    HGCommandWriter::SetCameraPerspective(w, occlusionCamera_, camera->GetFov(), camera->GetAspect(),
                                          camera->GetNear(), camera->GetFar());
    Mtx44 identity;
    Mtx44SetIdentity(&identity);
    HGCommandWriter::SetCameraWorldMatrix(w, occlusionCamera_, identity);
  }
  // Both get identical packets: the query entity needs the field of view, aspect and patch size
  // for its quad, the drawing entity the colour, slot and position.
  for (tl_uint32 entity : {queryEntity_, drawEntity_}) {
    if (!entity) continue;
    HGCommandWriterLensFlare::SetParams(w, entity, colour, occlusionWidth, occlusionHeight, occlusionDistance, slot);
    HGCommandWriterLensFlare::SetScreenPosition(w, entity, x, y, visible, camera->GetFov(), camera->GetAspect(),
                                                camera->GetNear(), camera->GetFar());
  }
}

}  // namespace NS_ZARN
