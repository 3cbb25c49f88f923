/*
 * Supplies the effects library's draws with the game's light, fog, scattering, tone map, camera
 * and sampler state. The context takes references on six shader constant blocks when it is
 * constructed and attaches them in BindConstants, which also resets the remembered ids; the
 * setters then write into those blocks. Light and fog ids come from the caller or from the drawn
 * entity's record, and each id names both a bank and a row in it. SetFog also leaves the
 * scattering id and bank that CommitBlendConstants reads, so fog has to be set before the commit.
 * A block that was not found is skipped by the setters that would write it.
 */
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderMan.h"

TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ShaderContext_ZarnFxNormalEntity, "ShaderContext_ZarnFxNormalEntity");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ShaderContext_ZarnFxNormalEntity, ZE4VA::FXHGShaderContextEntity);
TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ShaderContext_ZarnFxNormalEntitySeed, "ShaderContext_ZarnFxNormalEntitySeed");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ShaderContext_ZarnFxNormalEntitySeed, TLHG::HGShaderContextEntitySeed);

namespace NS_ZARN {

namespace {

// One maximum anisotropy per sampler, 0 to 3, sent again whenever that sampler's texture is set.
// From index 4 up, a read gives 1 and a write is ignored.
tl_uint32 g_anisotropy[4] = {1, 1, 1, 1};
// Number of blocks, 0 to 6, found by the context constructed last; -1 until one has been
// constructed.
std::atomic<tl_int32> g_lastHeld{-1};

// Indexes into held_. The order must match kHeldSlots, because the constructor fills held_[i] from
// kHeldSlots[i]: kE is 0 and pairs with the tone map slot, kF is 5 and pairs with the effect slot.
// If the two drift apart, the casts in the accessors give null and the setters quietly write
// nothing.
enum Held : tl_uint32 { kE, kA, kB, kC, kD, kF };
const tl_uint32 kHeldSlots[6] = {kFxConstantToneMap,   kFxConstantCommon,        kFxConstantDistortion,
                                 kFxConstantViewClip,  kFxConstantWorldViewClip, kFxConstantSfx};

// Selects the bank in ResolveBank; scattering is handled by that switch's default branch.
enum : tl_uint32 { kBankLight, kBankFog, kBankScattering };
enum : tl_uint32 { kAddressWrap = 0, kAddressMirror = 1, kAddressClamp = 2 };
enum : tl_uint32 { kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };
// Render states of the blend (engine numbers).
enum : tl_uint32 {
  kSeparateAlpha = 26,
  kSourceBlend = 29,
  kDestinationBlend = 30,
  kSourceBlendAlpha = 31,
  kDestinationBlendAlpha = 32,
};
enum : tl_uint32 { kBlendZero = 0, kBlendOne = 1, kBlendSourceAlpha = 4, kBlendInverseSourceAlpha = 5 };
// The off-screen effects' draw stage.
constexpr tl_int32 kOffscreenStage = 25;

void Set4(tl_float32 v[4], tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

// The ids stored with the drawn entity. A null entity, or one that is not an effects draw entity,
// leaves has false and the ids as constructed, so callers test has before using them.
ZE4VA::FXHGDrawParamIds RecordOf(TLHG::HGDrawEntity* drawn, bool* has) {
  ZE4VA::FXHGDrawParamIds ids;
  *has = false;
  if (auto* fx = dynamic_cast<ZE4VA::FXHGDrawEntity*>(drawn)) {
    tl_uint32 size = 0;
    const tl_uint8* record = fx->GetDrawParamRecord(&size);
    *has = ZE4VA::FXHGReadDrawParamIds(record, size, &ids);
  }
  return ids;
}

// Direction D0, colour C0 and the two ambient colours H1 (colour 3) and H2 (colour 4) of
// a light row.
struct LightRow {
  // d1 and d2 are sent only by SetLightExtended; the other four serve SetLight and GetLight.
  Vec4 d0, d1, d2, c0, h1, h2;
};
// Only the low byte of the id is used here, as the row; the higher bits have already picked the
// bank in ResolveBank. Entries 4 and 5 of the row are not carried over.
LightRow ReadLight(const LightBankEntity* bank, tl_int32 id) {
  LightBankValue v;
  bank->GetValue(id & 0xFF, &v);
  return {v.v[0], v.v[1], v.v[2], v.v[3], v.v[6], v.v[7]};
}

}  // namespace

tl_uint32 ZarnFxGetAnisotropy(tl_uint32 index) { return index < 4 ? g_anisotropy[index] : 1; }
void ZarnFxSetAnisotropy(tl_uint32 index, tl_uint32 value) {
  if (index < 4) g_anisotropy[index] = value;
}

// The blocks are looked up once, here, so they must already be in the shader manager's slots.
// Without a manager or its live entity all six stay null, and each is traced.
ShaderContext_ZarnFxNormalEntity::ShaderContext_ZarnFxNormalEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                                                   tl_uint32 drawEnv)
    : FXHGShaderContextEntity(owner, handle), drawEnv_(drawEnv) {
  ShaderMan* man = ShaderMan::GetInstance();
  ShaderManEntity* entity =
      man ? dynamic_cast<ShaderManEntity*>(owner->GetEntityManager()->FindLiveEntity(man->GetEntityHandle())) : nullptr;
  tl_int32 held = 0;
  for (tl_uint32 i = 0; i < 6; ++i) {
    held_[i] = entity ? dynamic_cast<TLHG::HGShaderConstantEntity*>(entity->GetConstant(kHeldSlots[i])) : nullptr;
    if (held_[i]) {
      // Keeps the block alive as long as this context points to it; the destructor gives the
      // reference back.
      held_[i]->AddReference();
      ++held;
    } else {
      TLTrace("ShaderContext_ZarnFxNormal: constant slot %u holds no block", kHeldSlots[i]);
    }
  }
  g_lastHeld.store(held);
}

tl_int32 ShaderContext_ZarnFxNormalEntity::GetLastHeldCount() { return g_lastHeld.load(); }

ShaderContext_ZarnFxNormalEntity::~ShaderContext_ZarnFxNormalEntity() {
  // Taken by reference so that the null lands in held_ itself and not in a copy.
  for (TLHG::HGShaderConstantEntity*& c : held_) {
    if (c) c->Release();
    c = nullptr;
  }
}

// Null when the slot was empty or holds a block of another type, as with the accessors below;
// every caller has to test the result.
ZE4VA::ShaderConstant_FXHGCommonEntity* ShaderContext_ZarnFxNormalEntity::A() const {
  return dynamic_cast<ZE4VA::ShaderConstant_FXHGCommonEntity*>(held_[kA]);
}
ZE4VA::ShaderConstant_FXHGDistortionEntity* ShaderContext_ZarnFxNormalEntity::B() const {
  return dynamic_cast<ZE4VA::ShaderConstant_FXHGDistortionEntity*>(held_[kB]);
}
ShaderConstant_ToneMapEntity* ShaderContext_ZarnFxNormalEntity::E() const {
  return dynamic_cast<ShaderConstant_ToneMapEntity*>(held_[kE]);
}
ShaderConstant_SfxEntity* ShaderContext_ZarnFxNormalEntity::F() const {
  return dynamic_cast<ShaderConstant_SfxEntity*>(held_[kF]);
}
ZarnDrawContext* ShaderContext_ZarnFxNormalEntity::GameContext() const {
  return dynamic_cast<ZarnDrawContext*>(drawContext);
}
// Looked up from the handle on each call, so an environment entity that has gone away gives null
// instead of a stale pointer.
DrawEnvManEntity* ShaderContext_ZarnFxNormalEntity::DrawEnv() const {
  return dynamic_cast<DrawEnvManEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(drawEnv_));
}

void ShaderContext_ZarnFxNormalEntity::Apply(TLHG::HGShaderConstantSet*) { BindConstants(drawContext); }

void ShaderContext_ZarnFxNormalEntity::BindConstants(TLHG::HGDrawContext* context) {
  if (!context) return;
  for (TLHG::HGShaderConstantEntity* c : held_) {
    if (c) context->AttachConstants(c);
  }
  // Sampler 0 starts mirrored and sampler 1 wrapped. SetTextures later puts U and V of sampler 0
  // on wrap, and this brings the mirroring back at the next bind.
  for (tl_uint32 state : {rs::kAddressU, rs::kAddressV, rs::kAddressW}) {
    context->SetSamplerState(0, state, kAddressMirror);
    context->SetSamplerState(1, state, kAddressWrap);
  }
  // The setters never remember an id below -1, so -2 matches nothing and the first light or fog
  // set after a bind is always written. Without the reset, an id repeated from an earlier bind
  // would keep its old values.
  lastLight_ = lastLightExtended_ = lastFog_ = -2;
  scatteringId_ = -1;
  if (DrawEnvManEntity* env = DrawEnv()) {
    if (ShaderConstant_ToneMapEntity* e = E()) e->SetToneMap(env->stageConstants[0], env->stageConstants[1]);
  }
  ZarnDrawContext* game = GameContext();
  // The context's default scattering bank stands until SetFog replaces it. As the id is -1 at this
  // point, a commit before SetFog still clears scattering.
  TLHG::HGEntity* scattering = game ? game->GetDefaultParameter(3) : nullptr;
  scatteringBank_ = scattering ? scattering->GetHandle() : 0;
}

// Bits 8 to 14 of the id pick the bank slot, and the low byte is the row the caller reads
// afterwards. Id 773 (0x305) gives slot 3, row 5. A negative id or a context of another type gives
// null, which callers treat as "no parameters".
TLHG::HGEntity* ShaderContext_ZarnFxNormalEntity::ResolveBank(tl_int32 id, tl_uint32 kind) const {
  if (id < 0) return nullptr;
  ZarnDrawContext* game = GameContext();
  if (!game) return nullptr;
  // Slots above 11 answer the context's default of the kind.
  const tl_uint32 slot = static_cast<tl_uint32>(id >> 8) & 0x7F;
  switch (kind) {
    case kBankLight:
      return game->GetBankParameterA(slot);
    case kBankFog:
      return game->GetBankParameterB(slot);
    default:
      return game->GetBankParameterC(slot);
  }
}

// An id below -1 from the caller becomes -1. Otherwise the record's id wins when it is -1 or more:
// with a = 5, a record id of 515 selects slot 2, row 3, while a record id of -2 keeps 5.
void ShaderContext_ZarnFxNormalEntity::SetLight(tl_int32 a, TLHG::HGDrawEntity* drawn) {
  if (a < -1) {
    a = -1;
  } else {
    bool has = false;
    const ZE4VA::FXHGDrawParamIds ids = RecordOf(drawn, &has);
    if (has && ids.light >= -1) a = ids.light;
  }
  const LightBankEntity* bank = dynamic_cast<const LightBankEntity*>(ResolveBank(a, kBankLight));
  ZE4VA::ShaderConstant_FXHGCommonEntity* common = A();
  if (bank) {
    // Consecutive draws with the same id skip both the bank read and the write, so a row changed
    // between them shows only after another id or the next bind.
    if (a == lastLight_) return;
    lastLight_ = a;
    const LightRow row = ReadLight(bank, a);
    tl_float32 d[4], c[4], h[4], b[4];
    // The bank's direction is sent with its sign reversed, w included.
    Set4(d, -row.d0.x, -row.d0.y, -row.d0.z, -row.d0.w);
    Set4(c, row.c0.x, row.c0.y, row.c0.z, 1.0f);
    // The two ambient colours go out as half their difference plus the second colour as base: 0.8
    // and 0.2 give 0.3 here and 0.2 in b.
    Set4(h, (row.h1.x - row.h2.x) / 2, (row.h1.y - row.h2.y) / 2, (row.h1.z - row.h2.z) / 2, 0.0f);
    Set4(b, row.h2.x, row.h2.y, row.h2.z, 1.0f);
    if (common) common->SetLightConstants(d, c, h, b);
    return;
  }
  // No bank: direction +Z and black colours. Storing -1 makes the next valid id write its row
  // again.
  lastLight_ = -1;
  const tl_float32 up[4] = {0, 0, 1, 0}, zero[4] = {};
  if (common) common->SetLightConstants(up, zero, zero, zero);
}

// The main light goes through SetLight into the common block; the two remaining vectors go into
// the distortion block.
void ShaderContext_ZarnFxNormalEntity::SetLightExtended(tl_int32 a, TLHG::HGDrawEntity* drawn) {
  if (a < -1) {
    a = -1;
  } else {
    bool has = false;
    const ZE4VA::FXHGDrawParamIds ids = RecordOf(drawn, &has);
    if (has && ids.light >= -1) a = ids.light;
  }
  const LightBankEntity* bank = dynamic_cast<const LightBankEntity*>(ResolveBank(a, kBankLight));
  SetLight(a, drawn);
  ZE4VA::ShaderConstant_FXHGDistortionEntity* dist = B();
  if (bank) {
    // A separate memory from lastLight_, because SetLight may have been called alone with this id,
    // leaving the extra vectors unwritten.
    if (a == lastLightExtended_) return;
    lastLightExtended_ = a;
    const LightRow row = ReadLight(bank, a);
    tl_float32 e[4], f[4];
    // Both vectors are sent as the bank holds them, without the sign change the main direction
    // gets.
    Set4(e, row.d1.x, row.d1.y, row.d1.z, row.d1.w);
    Set4(f, row.d2.x, row.d2.y, row.d2.z, row.d2.w);
    if (dist) dist->SetExtraLightConstants(e, f);
    return;
  }
  lastLightExtended_ = -1;
  const tl_float32 up[4] = {0, 0, 1, 0}, zero[4] = {};
  if (dist) dist->SetExtraLightConstants(up, zero);
}

// Hands the light values to the caller, writing no constants and leaving the remembered ids alone.
// Its id rule differs from SetLight's: any record id except -2 replaces the caller's, and a
// resulting -1 becomes 0. With a = 7 and a record id of -1, row 0 of slot 0 is read, where
// SetLight would write black.
void ShaderContext_ZarnFxNormalEntity::GetLight(tl_int32 a, TLHG::HGDrawEntity* drawn, tl_float32 colour[4],
                                                tl_float32 direction[4], tl_float32 hemisphere[2][4]) {
  bool has = false;
  const ZE4VA::FXHGDrawParamIds ids = RecordOf(drawn, &has);
  if (has && ids.light != -2) a = ids.light;
  if (a == -1) a = 0;
  const LightBankEntity* bank = dynamic_cast<const LightBankEntity*>(ResolveBank(a, kBankLight));
  if (!bank) {
    Set4(hemisphere[0], 0, 0, 0, 0);
    Set4(hemisphere[1], 0, 0, 0, 0);
    Set4(colour, 0, 0, 0, 0);
    Set4(direction, 0, 0, 1, 0);
    return;
  }
  const LightRow row = ReadLight(bank, a);
  Set4(hemisphere[0], (row.h1.x - row.h2.x) / 2, (row.h1.y - row.h2.y) / 2, (row.h1.z - row.h2.z) / 2, 0.0f);
  Set4(hemisphere[1], row.h2.x, row.h2.y, row.h2.z, 1.0f);
  Set4(colour, row.c0.x, row.c0.y, row.c0.z, 1.0f);
  Set4(direction, -row.d0.x, -row.d0.y, -row.d0.z, -row.d0.w);
}

void ShaderContext_ZarnFxNormalEntity::SetFog(tl_int32 a, TLHG::HGDrawEntity* drawn) {
  // Cleared first so that a draw without a record does not inherit the scattering of the draw
  // before it.
  scatteringId_ = -1;
  if (a < -1) {
    a = -1;
  } else {
    bool has = false;
    const ZE4VA::FXHGDrawParamIds ids = RecordOf(drawn, &has);
    if (has) {
      if (ids.fog >= -1) a = ids.fog;
      scatteringId_ = ids.scattering < -1 ? -1 : ids.scattering;
    }
  }
  const FogBankEntity* bank = dynamic_cast<const FogBankEntity*>(ResolveBank(a, kBankFog));
  ZE4VA::ShaderConstant_FXHGCommonEntity* common = A();
  if (bank) {
    // No early return when the id repeats, unlike SetLight: the scattering bank below must still
    // be resolved, since two draws can share a fog id and differ in scattering.
    if (a != lastFog_) {
      lastFog_ = a;
      FogBankValue v;
      bank->GetValue(a & 0xFF, &v);
      const tl_float32 start = v.v[0], range = v.v[1], d = v.v[3];
      tl_float32 f[4], g[4];
      // The shader constant carries the reciprocal of the range: start 10 and range 40 give 10 and
      // 0.025. A range of 0 sends 0 instead of dividing by it.
      Set4(f, start, range != 0.0f ? 1.0f / range : 0.0f, 0.0f, d);
      Set4(g, v.v[4], v.v[5], v.v[6], d);
      if (common) common->SetFogConstants(f, g);
    }
  } else {
    lastFog_ = -1;
    const tl_float32 zero[4] = {};
    if (common) common->SetFogConstants(zero, zero);
  }
  // Kept as a handle, 0 when the draw has no scattering id.
  TLHG::HGEntity* scattering = ResolveBank(scatteringId_, kBankScattering);
  scatteringBank_ = scattering ? scattering->GetHandle() : 0;
}

// Call it once the draw's blend states and fog are set: it reads the destination blend from the
// device's cached state and the scattering that SetFog left.
void ShaderContext_ZarnFxNormalEntity::CommitBlendConstants() {
  TLHG::HGDrawContext* context = drawContext;
  if (!context) return;
  TLGR::TLDrawDevice* device = context->GetDrawDevice();
  const tl_uint32 destination = device->GetRenderStateCached(kDestinationBlend);
  tl_float32 p[2] = {0.0f, 0.0f};
  DrawEnvManEntity* env = DrawEnv();
  if (env) {
    p[0] = env->stageConstants[0];
    p[1] = env->stageConstants[1];
  }
  // Tells the shader the blend kind: a destination factor of one (adding) gives 1, 0 in x and y,
  // anything else 0, 1. The tone map values follow in z and w, zero without an environment.
  const bool one = destination == kBlendOne;
  const Vec4 blend = {one ? 1.0f : 0.0f, one ? 0.0f : 1.0f, p[0], p[1]};
  // In the off-screen stage the target's alpha is blended separately, with source factor zero, so
  // it tracks how much background still shows through. With an adding blend operation, an effect
  // of alpha 0.25 takes a target alpha of 1 to 0.75 and a second one to 0.5625, while additive
  // effects leave it unchanged.
  if (env && env->offscreenEffectsOn && context->stageIndex == kOffscreenStage) {
    context->SetRenderState(kSourceBlend, kBlendSourceAlpha);
    const tl_uint32 dest = one ? kBlendOne : kBlendInverseSourceAlpha;
    context->SetRenderState(kDestinationBlend, dest);
    context->SetRenderState(kSeparateAlpha, 1);
    context->SetRenderState(kSourceBlendAlpha, kBlendZero);
    context->SetRenderState(kDestinationBlendAlpha, dest);
  }
  ShaderConstant_SfxEntity* f = F();
  if (!f) return;
  f->SetEffectVector1(blend);
  // Both tests are needed: after a bind the default bank can be set while the id is still -1.
  if (scatteringBank_ != 0 && scatteringId_ != -1) {
    f->SetScatteringFromBank(scatteringBank_, scatteringId_ & 0xFF);
  } else {
    f->ClearScattering();
  }
}

// Filters and addressing stay as they were; only the anisotropy goes with the texture. The texture
// setters use drawContext directly, so one must be set before they are called.
void ShaderContext_ZarnFxNormalEntity::SetTexture0(tl_uint32 texture) {
  drawContext->SetSamplerState(0, rs::kMaxAnisotropy, ZarnFxGetAnisotropy(0));
  drawContext->SetTexture(texture, 0);
}

// Sets its own filters and U and V wrap, so the result does not depend on what an earlier draw
// left on sampler 1.
void ShaderContext_ZarnFxNormalEntity::SetTexture1(tl_uint32 texture) {
  drawContext->SetSamplerState(1, rs::kMaxAnisotropy, ZarnFxGetAnisotropy(1));
  drawContext->SetSamplerState(1, rs::kMinFilter, kFilterAnisotropic);
  drawContext->SetSamplerState(1, rs::kMagFilter, kFilterAnisotropic);
  drawContext->SetSamplerState(1, rs::kMipFilter, kFilterLinear);
  drawContext->SetSamplerState(1, rs::kAddressU, kAddressWrap);
  drawContext->SetSamplerState(1, rs::kAddressV, kAddressWrap);
  drawContext->SetTexture(texture, 1);
}

void ShaderContext_ZarnFxNormalEntity::SetTexture3(tl_uint32 texture) {
  drawContext->SetSamplerState(3, rs::kMaxAnisotropy, ZarnFxGetAnisotropy(3));
  drawContext->SetTexture(texture, 3);
}

// Point filtering and clamping make the shader read single stored depths, not averages across an
// edge or values from the opposite border.
void ShaderContext_ZarnFxNormalEntity::SetDepthTexture(tl_uint32 texture) {
  for (tl_uint32 state : {rs::kMinFilter, rs::kMipFilter, rs::kMagFilter}) drawContext->SetSamplerState(2, state, kFilterPoint);
  for (tl_uint32 state : {rs::kAddressU, rs::kAddressV, rs::kAddressW}) drawContext->SetSamplerState(2, state, kAddressClamp);
  drawContext->SetSamplerState(2, rs::kMaxAnisotropy, ZarnFxGetAnisotropy(2));
  DrawEnvManEntity* env = DrawEnv();
  // The off-screen stage replaces the caller's texture with the environment's half-resolution one.
  // If the final handle is 0, sampler 2 keeps its current texture.
  if (env && env->offscreenEffectsOn && drawContext->stageIndex == kOffscreenStage) texture = env->halfResolutionTexture;
  if (texture) drawContext->SetTexture(texture, 2);
}

// Sampler 2 is left out because it belongs to SetDepthTexture.
void ShaderContext_ZarnFxNormalEntity::SetTextures(tl_uint32 t0, tl_uint32 t1, tl_uint32 t3) {
  for (tl_uint32 sampler : {0u, 1u, 3u}) {
    drawContext->SetSamplerState(sampler, rs::kAddressU, kAddressWrap);
    drawContext->SetSamplerState(sampler, rs::kAddressV, kAddressWrap);
  }
  drawContext->SetTexture(t0, 0);
  drawContext->SetTexture(t1, 1);
  drawContext->SetTexture(t3, 3);
}

// Row 3 of the camera's world matrix is its translation, so the effect block receives the camera
// position. Both projection setters call this, so the position is refreshed whichever matrix a
// draw uses.
void ShaderContext_ZarnFxNormalEntity::CameraToF() {
  ShaderConstant_SfxEntity* f = F();
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(drawContext ? drawContext->GetCamera() : nullptr);
  if (!f || !camera) return;
  f->SetEffectVector0(camera->GetWorldMatrix().Row(3));
}

void ShaderContext_ZarnFxNormalEntity::SetViewProjection(const tl_float32 m[16]) {
  if (auto* c = dynamic_cast<ZE4VA::ShaderConstant_FXHGViewClipMtxEntity*>(held_[kC])) c->SetMatrix(m);
  CameraToF();
}

void ShaderContext_ZarnFxNormalEntity::SetWorldViewProjection(const tl_float32 m[16]) {
  if (auto* d = dynamic_cast<ZE4VA::ShaderConstant_FXHGWorldViewClipMtxEntity*>(held_[kD])) d->SetMatrix(m);
  CameraToF();
}

void ShaderContext_ZarnFxNormalEntity::SetView(const tl_float32 m[16]) {
  if (ZE4VA::ShaderConstant_FXHGCommonEntity* a = A()) a->SetViewMatrix(m);
}

void ShaderContext_ZarnFxNormalEntity::SetScreenTransform(TLHG::HGDrawContext* context) {
  if (ZE4VA::ShaderConstant_FXHGCommonEntity* a = A()) a->SetScreenConstants(context);
}

void ShaderContext_ZarnFxNormalEntity::SetModelParams(const ZE4VA::ShaderConstant_FXHGDistortionEntity::ModelParams& p,
                                                      const tl_float32 q[4], const tl_float32*) {
  if (ZE4VA::ShaderConstant_FXHGDistortionEntity* b = B()) b->SetModelConstants(p, q);
}

void ShaderContext_ZarnFxNormalEntity::SetEffectVectors(const tl_float32 u[4], const tl_float32 v[4],
                                                        const tl_float32 w[4]) {
  if (ZE4VA::ShaderConstant_FXHGDistortionEntity* b = B()) b->SetEffectVectors(u, v, w);
}

void ShaderContext_ZarnFxNormalEntity::SetEffectFlag(tl_uint8 flag) {
  if (ZE4VA::ShaderConstant_FXHGDistortionEntity* b = B()) b->SetEffectFlag(flag);
}

void ShaderContext_ZarnFxNormalEntity::SetViewportSize(tl_float32 width, tl_float32 height) {
  if (ZE4VA::ShaderConstant_FXHGCommonEntity* a = A()) a->SetViewportSizeConstant(width, height);
}

// The seed's drawEnv is the handle that DrawEnv() resolves; if it names no live entity, the tone
// map is not written at bind and the off-screen handling stays off.
TLHG::HGEntity* ShaderContext_ZarnFxNormalEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ShaderContext_ZarnFxNormalEntity>(system, handle, drawEnv);
}

tl_uint32 CreateShaderContext_ZarnFxNormal(TLHG::HGSystem* system, tl_uint32 drawEnv) {
  return RecordGameSeed<ShaderContext_ZarnFxNormalEntitySeed>(system, drawEnv);
}

// The order is common, distortion, view clip, world view clip, matching kA to kD; the caller has
// to put each handle in the corresponding constant slot before a context is constructed.
void CreateFxShaderConstants(TLHG::HGSystem* system, tl_uint32 out[4]) {
  out[0] = RecordGameSeed<ZE4VA::ShaderConstant_FXHGCommonEntitySeed>(system);
  out[1] = RecordGameSeed<ZE4VA::ShaderConstant_FXHGDistortionEntitySeed>(system);
  out[2] = RecordGameSeed<ZE4VA::ShaderConstant_FXHGViewClipMtxEntitySeed>(system);
  out[3] = RecordGameSeed<ZE4VA::ShaderConstant_FXHGWorldViewClipMtxEntitySeed>(system);
}

}  // namespace NS_ZARN
