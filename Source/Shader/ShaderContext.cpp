// Not in a unity build: its constant-slot names are the ones the constant tables of the
// other sources use for their blocks.
#include "Source/Shader/ShaderContext.h"

#include <atomic>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

// These two classes are the bases that the macro below names for every concrete context and its
// seed.
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderContextEntity, "ZarnShaderContextEntity");
TL_RUNTIME_BASE_CLASS(ZarnShaderContextEntity, TLHG::HGShaderContextEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShaderContextEntitySeed, "ZarnShaderContextEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnShaderContextEntitySeed, TLHG::HGShaderContextEntitySeed);

// One use registers a context and its seed together. The adjacent string literals join, so
// ShaderContext_MenuEntity also registers "ShaderContext_MenuEntitySeed". The last line has no
// semicolon; the use supplies it.
#define GW_CONTEXT_CLASSES(Name)                            \
  TL_IMPLEMENT_RUNTIME_CLASS(Name, #Name);                  \
  TL_RUNTIME_BASE_CLASS(Name, ZarnShaderContextEntity);     \
  TL_IMPLEMENT_RUNTIME_CLASS(Name##Seed, #Name "Seed");     \
  TL_RUNTIME_BASE_CLASS(Name##Seed, ZarnShaderContextEntitySeed)
GW_CONTEXT_CLASSES(ShaderContext_DbgFontEntity);
GW_CONTEXT_CLASSES(ShaderContext_DbgPrimEntity);
GW_CONTEXT_CLASSES(ShaderContext_MenuEntity);
GW_CONTEXT_CLASSES(ShaderContext_GW_FilterEntity);
GW_CONTEXT_CLASSES(ShaderContext_FlverEntity);
GW_CONTEXT_CLASSES(ShaderContext_FlverVelocityEntity);
#undef GW_CONTEXT_CLASSES

namespace {

// Constant slots of the shader manager.
enum : tl_uint32 {
  // These numbers are passed to ShaderManEntity::GetConstant, so they must agree with the
  // manager's own numbering. They are not the positions that Held takes.
  kDbgFont = 1,
  kDbgPrim = 2,
  kMenu = 3,
  kWorldViewClip = 4,
  kCameraMtx = 5,
  kLocalWorld = 6,
  kLocalWorldWithPrev = 7,
  kDirLight = 8,
  kFog = 10,
  kLightScattering = 11,
  kPointLight = 12,
  kWater = 13,
  kClipPlane = 14,
  kToneMap = 15,
  kGhost = 16,
  kNormal2Alpha = 17,
  kDofParam = 18,
};

// The FLVER context's blocks in binding order, and the position of each in that list.
constexpr tl_uint32 kFlverSlots[] = {kWorldViewClip, kCameraMtx, kLocalWorld, kDirLight,   kFog,   kLightScattering,
                                     kPointLight,    kWater,     kClipPlane,  kToneMap,    kGhost, kNormal2Alpha};
// Must list the same blocks in the same order as kFlverSlots, because HoldConstants stores them by
// list position. The directional light, for example, is manager slot 8 but held position 3. Moving
// an entry in one list only would make the getters ask for the wrong class.
enum FlverHeld : tl_uint32 {
  kFWorldViewClip, kFCamera, kFLocalWorld, kFDirLight, kFFog, kFScattering,
  kFPointLight, kFWater, kFClipPlane, kFToneMap, kFGhost, kFNormal2Alpha,
};
// Position 2 is the palette block with the previous frame, which GetLocalWorld reads by that
// literal number. Its previous palette covers VS c128, a register the fog block also writes, and
// no list here holds both.
constexpr tl_uint32 kVelocitySlots[] = {kWorldViewClip, kCameraMtx, kLocalWorldWithPrev, kClipPlane};
// The filter context reads these by the literal positions 0, 1 and 2.
constexpr tl_uint32 kFilterSlots[] = {kWorldViewClip, kCameraMtx, kDofParam};

// Equal to kWorldMatrixCount, the palette size of the constant blocks, so a clamped walk never
// produces an index that their setters refuse.
constexpr tl_int32 kMaxBoneEntries = 38;

// One pair for the whole process, shared by all menu contexts. Relaxed order is enough because the
// values do not announce any other data.
std::atomic<tl_float32> g_menuBlendA{0.8f};
std::atomic<tl_float32> g_menuBlendB{0.5f};

// An element-by-element sum of all twelve values, not a matrix product. It moves a matrix without
// touching its axes only if the offset matrix is zero outside its translation.
Mtx34 Add(const Mtx34& a, const Mtx34& b) {
  Mtx34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = a.m[r][c] + b.m[r][c];
  }
  return out;
}

// The bone of entry i, or false when the walk ends there.
bool BoneOfEntry(const FlverBoneIndexList& primitive, tl_int32 i, const FlverBoneTranslation* translation,
                 tl_int32 boneCount, tl_int32* bone) {
  // Entry i is first a local index. With a translation table it is looked up there, and an index
  // outside the table becomes -1. For example, entry value 4 with translation->indices[4] = 2
  // gives bone 2. The caller keeps i below primitive.count; it is not checked here.
  tl_int32 index = primitive.indices[i];
  if (translation) index = index < 0 || index >= translation->count ? -1 : translation->indices[index];
  // A negative index is an ordinary end of the walk and is not traced, unlike a bone past the set.
  if (index < 0) return false;
  // Callers pass a count of 0 when there is no matrix array, so every index stops here and the
  // null array is not read.
  if (index >= boneCount) {
    TLTrace("ShaderContext: bone %d past the %d bones of the set; the upload stops there", index, boneCount);
    return false;
  }
  *bone = index;
  return true;
}

// Order matters: extra is combined with the bone first and the world offset is added last, so
// extra does not transform the offset. The product reads the original bone and writes m, so input
// and output do not overlap.
Mtx34 Placed(const Mtx34& bone, const Mtx34* extra, const DrawEnvManEntity* env, bool offset) {
  Mtx34 m = bone;
  if (extra) extra->Mtx34MultiplyTo(&m, &bone);
  if (offset && env) m = Add(m, env->worldOffsetMatrix);
  return m;
}


}  // namespace

// ---- the base

ZarnShaderContextEntity::~ZarnShaderContextEntity() {
  // Gives back the references HoldConstants took, last block first. The entry is cleared before
  // Release, so the list does not point at a block that may be going away. The decrement in the
  // condition lets the unsigned index stop at 0.
  for (tl_uint32 i = count_; i-- > 0;) {
    TLHG::HGEntity* c = constants_[i];
    constants_[i] = nullptr;
    if (c) c->Release();
  }
}

bool ZarnShaderContextEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  (void)reader;
  // False leaves any other code to the caller. The frame command is answered without reading
  // anything from the reader.
  if (code != kCmdShaderContextFrame) return false;
  OnFrame();
  return true;
}

void ZarnShaderContextEntity::Apply(TLHG::HGShaderConstantSet* set) {
  (void)set;
  // Attaches the held blocks in list order. Without a draw context there is nothing to attach to,
  // and positions whose slot was empty are skipped.
  if (!drawContext) return;
  for (tl_uint32 i = 0; i < count_; ++i) {
    if (auto* c = static_cast<TLHG::HGShaderConstantEntity*>(constants_[i])) drawContext->AttachConstants(c);
  }
}

void ZarnShaderContextEntity::HoldConstants(ShaderManEntity* man, const tl_uint32* slots, tl_uint32 count) {
  // Meant to run once, from a constructor: it overwrites the list without releasing earlier
  // entries. Slots beyond kMaxConstants are dropped.
  count_ = count < kMaxConstants ? count : kMaxConstants;
  for (tl_uint32 i = 0; i < count_; ++i) {
    // A null manager or an empty slot leaves a null entry and a trace. The entry still takes its
    // position, so the positions of the later blocks do not shift.
    constants_[i] = man ? man->GetConstant(slots[i]) : nullptr;
    if (!constants_[i]) TLTrace("ShaderContext: constant slot %u holds no block", slots[i]);
  }
  // References are taken for non-null entries only, which matches the null test in the destructor.
  for (tl_uint32 i = 0; i < count_; ++i) {
    if (constants_[i]) constants_[i]->AddReference();
  }
}

ShaderManEntity* ZarnShaderContextEntity::FindShaderManEntity() const {
  // The manager is reached through its entity handle, looked up on each call. The result is null
  // when the ShaderMan instance does not exist, and HoldConstants accepts that.
  ShaderMan* man = ShaderMan::GetInstance();
  if (!man) return nullptr;
  return TLHG::HGRememberedCast<ShaderManEntity>(GetOwner()->GetEntityManager()->FindLiveEntity(man->GetEntityHandle()));
}

DrawEnvManEntity* ZarnShaderContextEntity::FindDrawEnv(tl_uint32 handle) const {
  // Resolves a handle to a live draw environment. Callers test the result, since a handle may name
  // nothing.
  return TLHG::HGRememberedCast<DrawEnvManEntity>(GetOwner()->GetEntityManager()->FindLiveEntity(handle));
}

// ---- the small contexts

ShaderContext_DbgFontEntity::ShaderContext_DbgFontEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderContextEntity(owner, handle) {
  // The single block sits at position 0, which is the position both setters use. When the slot was
  // empty the setters do nothing.
  const tl_uint32 slots[] = {kDbgFont};
  HoldConstants(FindShaderManEntity(), slots, 1);
}
void ShaderContext_DbgFontEntity::SetMatrix44(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_DbgFontEntity>(0)) c->SetMatrix44(m);
}
void ShaderContext_DbgFontEntity::SetWorldMatrix(const Mtx34& m) {
  if (auto* c = Held<ShaderConstant_DbgFontEntity>(0)) c->SetWorldMatrix(m);
}

ShaderContext_DbgPrimEntity::ShaderContext_DbgPrimEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderContextEntity(owner, handle) {
  // As with the font context, one block at position 0 serves all the setters below.
  const tl_uint32 slots[] = {kDbgPrim};
  HoldConstants(FindShaderManEntity(), slots, 1);
}
void ShaderContext_DbgPrimEntity::SetMatrix44(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_DbgPrimEntity>(0)) c->SetMatrix44(m);
}
void ShaderContext_DbgPrimEntity::SetCameraMatrix(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_DbgPrimEntity>(0)) c->SetCameraMatrix(m);
}
void ShaderContext_DbgPrimEntity::SetWorldMatrix(const Mtx34& m) {
  if (auto* c = Held<ShaderConstant_DbgPrimEntity>(0)) c->SetWorldMatrix(m);
}
void ShaderContext_DbgPrimEntity::SetColors(const Vec4& a, const Vec4& b) {
  if (auto* c = Held<ShaderConstant_DbgPrimEntity>(0)) c->SetColors(a, b);
}

ShaderContext_MenuEntity::ShaderContext_MenuEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderContextEntity(owner, handle) {
  const tl_uint32 slots[] = {kMenu};
  HoldConstants(FindShaderManEntity(), slots, 1);
}
void ShaderContext_MenuEntity::SetMatrix44(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_MenuEntity>(0)) c->SetMatrix44(m);
}
void ShaderContext_MenuEntity::SetWorldMatrix(const Mtx34& m) {
  if (auto* c = Held<ShaderConstant_MenuEntity>(0)) c->SetWorldMatrix(m);
}
// Copies the shared pair into the held block. SetMenuBlend changes only the shared values, so a
// new blend reaches the block with the next call of this method. The initial 0.8 and 0.5 go out as
// (0.8, 0.2, 0.5, 0).
void ShaderContext_MenuEntity::ApplyMenuBlend() {
  tl_float32 a, b;
  GetMenuBlend(&a, &b);
  if (auto* c = Held<ShaderConstant_MenuEntity>(0)) c->SetBlend(a, b);
}
void ShaderContext_MenuEntity::GetMenuBlend(tl_float32* a, tl_float32* b) {
  *a = g_menuBlendA.load(std::memory_order_relaxed);
  *b = g_menuBlendB.load(std::memory_order_relaxed);
}
void ShaderContext_MenuEntity::SetMenuBlend(tl_float32 a, tl_float32 b) {
  g_menuBlendA.store(a, std::memory_order_relaxed);
  g_menuBlendB.store(b, std::memory_order_relaxed);
}

ShaderContext_GW_FilterEntity::ShaderContext_GW_FilterEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderContextEntity(owner, handle) {
  // The count is written out and must follow the length of kFilterSlots.
  HoldConstants(FindShaderManEntity(), kFilterSlots, 3);
}
void ShaderContext_GW_FilterEntity::SetViewProjection(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_WorldViewClipMtxEntity>(0)) c->SetViewProjection(m);
}
void ShaderContext_GW_FilterEntity::SetCameraWorld(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_CameraMtxEntity>(1)) c->SetCameraWorld(m);
}
// Hands out the block itself and can return null, so the caller has to test it.
ShaderConstant_DofParamEntity* ShaderContext_GW_FilterEntity::GetDofParam() const {
  return Held<ShaderConstant_DofParamEntity>(2);
}

// ---- the FLVER context

ShaderContext_FlverEntity::ShaderContext_FlverEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv)
    : ZarnShaderContextEntity(owner, handle) {
  // The manager and the draw parameters come from the environment's slots 1 and 2, not from the
  // ShaderMan instance. The cast leaves shaderMan_ null if slot 1 holds another type.
  drawEnv_ = FindDrawEnv(drawEnv);
  if (drawEnv_) {
    shaderMan_ = dynamic_cast<ShaderManEntity*>(drawEnv_->slots[1]);
    drawParam_ = drawEnv_->slots[2];
  } else {
    TLTrace("ShaderContext_FlverEntity: handle 0x%08x names no draw environment", drawEnv);
  }
  // Runs with or without an environment, so the list always has its twelve positions; with a null
  // manager they are all empty and the setters become no-ops.
  HoldConstants(shaderMan_, kFlverSlots, sizeof kFlverSlots / sizeof kFlverSlots[0]);
}

// This and the following getters translate a FlverHeld position into a typed block. Each can
// return null, and the methods below test for that before writing.
ShaderConstant_LocalWorldMtxEntity* ShaderContext_FlverEntity::GetLocalWorld() const {
  return Held<ShaderConstant_LocalWorldMtxEntity>(kFLocalWorld);
}
ShaderConstant_DirLightEntity* ShaderContext_FlverEntity::GetDirLight() const {
  return Held<ShaderConstant_DirLightEntity>(kFDirLight);
}
ShaderConstant_PointLightEntity* ShaderContext_FlverEntity::GetPointLight() const {
  return Held<ShaderConstant_PointLightEntity>(kFPointLight);
}
ShaderConstant_WaterEntity* ShaderContext_FlverEntity::GetWater() const {
  return Held<ShaderConstant_WaterEntity>(kFWater);
}
ShaderConstant_GhostParamEntity* ShaderContext_FlverEntity::GetGhost() const {
  return Held<ShaderConstant_GhostParamEntity>(kFGhost);
}
ShaderConstant_Normal2AlphaParamEntity* ShaderContext_FlverEntity::GetNormal2Alpha() const {
  return Held<ShaderConstant_Normal2AlphaParamEntity>(kFNormal2Alpha);
}
ShaderConstant_ToneMapEntity* ShaderContext_FlverEntity::GetToneMapConstant() const {
  return Held<ShaderConstant_ToneMapEntity>(kFToneMap);
}

// True also guarantees that drawEnv_ is not null; SetPointLights dereferences it on the strength
// of this result alone.
bool ShaderContext_FlverEntity::OffsetApplies(bool relative) const {
  return relative && drawEnv_ && DrawEnvMan::IsWorldOffsetEnabled();
}

const ShaderParamBankTable* ShaderContext_FlverEntity::Banks() const {
  // Asks whether the draw-parameter object also implements the bank table. No object, or one
  // without that interface, gives null, and the bank updates then leave their blocks as they are.
  return dynamic_cast<const ShaderParamBankTable*>(drawParam_);
}

void ShaderContext_FlverEntity::UploadBoneMatrices(const FlverBoneIndexList& primitive,
                                                   const FlverBoneMatrices& bones,
                                                   const FlverBoneTranslation* translation, bool relative,
                                                   const Mtx34* extra) {
  // Palette position i receives the bone that entry i names, so the vertex data indexes the
  // primitive's own list and not the skeleton.
  ShaderConstant_LocalWorldMtxEntity* world = GetLocalWorld();
  if (!world || !primitive.indices) return;
  const bool offset = OffsetApplies(relative);
  // Longer lists are cut at 38 entries. A zero or negative count uploads nothing.
  const tl_int32 n = primitive.count < kMaxBoneEntries ? primitive.count : kMaxBoneEntries;
  for (tl_int32 i = 0; i < n; ++i) {
    tl_int32 bone;
    // The first unusable entry ends the upload instead of being skipped. With entries {5, 2, -1,
    // 9} and no translation, positions 0 and 1 receive bones 5 and 2 and the 9 is not reached.
    // Later positions keep whatever matrices they held.
    if (!BoneOfEntry(primitive, i, translation, bones.matrices ? bones.count : 0, &bone)) break;
    world->SetWorldMatrix(static_cast<tl_uint32>(i), Placed(bones.matrices[bone], extra, drawEnv_, offset));
  }
}

void ShaderContext_FlverEntity::SetPointLights(const tl_uint32 lights[4], bool relative) {
  ShaderConstant_PointLightEntity* constant = GetPointLight();
  if (!constant) return;
  const bool offset = OffsetApplies(relative);
  for (tl_uint32 i = 0; i < 4; ++i) {
    // Written when the handle is 0 or names no point light. All four lights are set on every call,
    // so a light from an earlier draw does not linger in an unused position.
    Vec4 light[2] = {{0, 0, 0, 0}, {0, 0, 0, 1.0f}};
    if (lights[i] != 0) {
      // The handle gives a general entity; the cast asks whether it can act as a point light
      // source. Only a non-zero handle that fails is traced.
      auto* source = dynamic_cast<ShaderPointLightSource*>(GetOwner()->GetEntityManager()->FindLiveEntity(lights[i]));
      if (source) {
        source->GetPointLight(light);
        // The default light is not shifted, because this runs only for a resolved source. All four
        // components are added, so a non-zero w in the offset would change w of the first vector
        // as well.
        if (offset) {
          const Vec4& o = drawEnv_->worldOffset;
          light[0] = {light[0].x + o.x, light[0].y + o.y, light[0].z + o.z, light[0].w + o.w};
        }
      } else {
        TLTrace("ShaderContext_FlverEntity: handle 0x%08x names no point light", lights[i]);
      }
    }
    constant->SetLight(i, light[0], light[1]);
  }
}

// The diffuse colour always comes from the indexed material, while an override replaces only the
// specular colour and power. If the index finds no material nothing is written, even when an
// override is given.
void ShaderContext_FlverEntity::SetMaterialColours(tl_int32 materialIndex, const MtdParam* override,
                                                   const MtdParamSet& materials) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_DirLightEntity* light = GetDirLight();
  if (!m || !light) return;
  const tl_float32 d = m->DiffuseMapColorPower;
  // The power is multiplied into the colour here: a component of 0.5 with power 2 goes out as 1.0.
  // The fourth component stays 1.
  light->SetMaterialVector0({m->DiffuseMapColor[0] * d, m->DiffuseMapColor[1] * d, m->DiffuseMapColor[2] * d, 1.0f});
  const MtdParam* s = override ? override : m;
  const tl_float32 p = s->SpecularMapColorPower;
  light->SetMaterialVector1(
      {m->SpecularMapColor[0] * p, m->SpecularMapColor[1] * p, m->SpecularMapColor[2] * p, 1.0f});
  // The exponent must come from the same source as the specular colour, hence s and not m.
  light->SetMaterialVector2(s->SpecularPower);
}

// Fills vectors 1 to 11 of the water block. Snow uses vectors 14 to 21 of the same block, so the
// two sets do not overwrite each other.
void ShaderContext_FlverEntity::SetWaterParams(tl_int32 materialIndex, const MtdParamSet& materials) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_WaterEntity* w = GetWater();
  if (!m || !w) return;
  w->SetVectorByFirst(1, {m->ReflectBand, 0, 0, 0});
  w->SetVectorByFirst(2, {m->RefractBand, 0, 0, 0});
  w->SetVectorByFirst(3, {m->WaterWaveHeight, 0, 0, 0});
  w->SetVector(4, {m->WaterColor[0], m->WaterColor[1], m->WaterColor[2], m->WaterColor[3]});
  // The second component is the reciprocal of the first: a fade begin of 4 gives (4, 0.25, 0, 0).
  // The first component therefore identifies the whole vector.
  w->SetVectorByFirst(5, {m->WaterFadeBegin, 1.0f / m->WaterFadeBegin, 0, 0});
  w->SetVectors6To8({m->FresnelPow, 0, 0, 0}, {m->FresnelBias, 0, 0, 0}, {m->FresnelScale, 0, 0, 0});
  w->SetVector(9, {m->FresnelColor[0], m->FresnelColor[1], m->FresnelColor[2], 0});
  w->SetVector(10, {m->TileScale[0], m->TileScale[1], m->TileScale[2], 0});
  w->SetVector(11, {m->TileBlend[0], m->TileBlend[1], m->TileBlend[2], 0});
}

void ShaderContext_FlverEntity::SetSnowParams(tl_int32 materialIndex, const MtdParamSet& materials) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_WaterEntity* w = GetWater();
  if (!m || !w) return;
  // The floor bounds the reciprocal below at about 100000 when SSSDiffuse is zero or negative.
  const double sss = m->SSSDiffuse > 0.00001f ? m->SSSDiffuse : 0.00001f;
  w->SetVector(14, {m->SnowHeight, static_cast<tl_float32>(1.0 / sss), m->SSSPower, m->ParallaxScale});
  w->SetVector(15, {m->SnowColor[0], m->SnowColor[1], m->SnowColor[2], m->SnowColor[3]});
  w->SetVector(16, {m->SnowTileScale[0], m->SnowTileScale[1], m->SnowTileScale[2], 0});
  w->SetVector(17, {m->SnowTileBlend[0], m->SnowTileBlend[1], m->SnowTileBlend[2], 0});
  // Height difference over which the diffuse blend runs, sent as a reciprocal. Top 3 and bottom 1
  // give 0.5.
  tl_float32 d = m->SnowDiffuseBlendTopHeight - m->SnowDiffuseBlendBottomHeight;
  // Written as a negated comparison so that equal or inverted heights and also NaN take the floor,
  // which gives a factor of about 10000.
  if (!(d > 0.0001f)) d = 0.0001f;
  w->SetVector(20, {m->SnowDetailBumpPower, static_cast<tl_float32>(1.0 / d), m->SnowDiffuseBlendBottomHeight, 0});
  w->SetVectors18And19({m->SnowDetailBumpTileScale, 0, 0, 0}, {m->SnowDiffuseTileScale, 0, 0, 0});
  // Same treatment for the specular blend. Here the reciprocal is the first component of its
  // vector, while in vector 20 it is the second.
  tl_float32 e = m->SnowSpecularBlendTopHeight - m->SnowSpecularBlendBottomHeight;
  if (!(e > 0.0001f)) e = 0.0001f;
  w->SetVector(21, {static_cast<tl_float32>(1.0 / e), m->SnowSpecularBlendBottomHeight, m->SnowDeltaHeightLimit, 0});
}

void ShaderContext_FlverEntity::SetNormalToAlpha(tl_int32 materialIndex, const MtdParamSet& materials) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_Normal2AlphaParamEntity* n = GetNormal2Alpha();
  if (!m || !n) return;
  // Polynomial approximation of the cosine in even powers of the angle, after converting degrees
  // to radians. It gives about 0.502 at 60 degrees, 0 at 90 and -1 at 180, so results differ
  // slightly from the library function.
  auto cosine = [](tl_float32 degrees) {
    const tl_float32 x = degrees * 0.017453292f;
    const tl_float32 x2 = x * x;
    const tl_float32 x4 = x2 * x2;
    const tl_float32 x6 = x4 * x2;
    const tl_float32 a = 0.495348f * x2;
    const tl_float32 b = 0.0387826f * x4;
    const tl_float32 c = 0.00092458795f * x6;
    return 1.0f - a + b - c;
  };
  const tl_float32 cosMin = cosine(m->Normal2AlphaMinAngle);
  tl_float32 cosMax = cosine(m->Normal2AlphaMaxAngle);
  // Keeps the difference used as divisor below positive. Two equal angles give a difference of
  // about 0.00001.
  if (cosMin >= cosMax) cosMax = cosMin + 0.00001f;
  n->SetParams(cosMax, 1.0f / (cosMax - cosMin));
}

void ShaderContext_FlverEntity::SetDetailBump(tl_int32 materialIndex, const MtdParamSet& materials) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_DirLightEntity* light = GetDirLight();
  if (!m || !light) return;
  // The detail-bump values live in the directional-light block: scale in x, power in w, the middle
  // components zero.
  light->SetVectorC182({m->DetailBumpUVScale, 0, 0, m->DetailBumpBumpPower});
}

void ShaderContext_FlverEntity::SetGhostParams(tl_int32 materialIndex, const MtdParamSet& materials) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_GhostParamEntity* ghost = GetGhost();
  // A material without the ghost edge colour leaves the ghost block unchanged, so values applied
  // earlier stay in it.
  if (m && ghost && m->IsParamFound(kMtdGhostEdgeColor)) ghost->ApplyGhostParam(*m);
}

void ShaderContext_FlverEntity::ResetTexScroll() {
  // The scroll vectors are part of the directional-light block and keep their values between
  // draws, so a material without scrolling needs this to clear the previous one's.
  if (ShaderConstant_DirLightEntity* light = GetDirLight()) {
    for (tl_uint32 i = 0; i < 3; ++i) light->SetTexScroll(i, {0, 0, 0, 0});
  }
}

void ShaderContext_FlverEntity::SetTexScrollFromMaterial(tl_int32 materialIndex, const MtdParamSet& materials,
                                                         tl_float32 t) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_DirLightEntity* light = GetDirLight();
  if (!m || !light) return;
  for (tl_uint32 i = 0; i < 3; ++i) {
    // Scroll is speed times t, without wrapping: a speed of 0.1 at t = 5 gives 0.5. Only x and y
    // carry scroll.
    light->SetTexScroll(i, {m->TexScroll[i][0] * t, m->TexScroll[i][1] * t, 0.0f * t, 0.0f * t});
  }
}

void ShaderContext_FlverEntity::SetToneMap(tl_float32 a, tl_float32 b) {
  if (ShaderConstant_ToneMapEntity* c = GetToneMapConstant()) c->SetToneMap(a, b);
}

const MtdParam* ShaderContext_FlverEntity::FindGhostOverrideMaterial(tl_int32 materialIndex,
                                                                     const MtdParamSet& materials) const {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  // Tests only that the material has the parameter, not its value. The result fits the override
  // argument of SetMaterialColours, where null means that the material's own specular values are
  // used.
  return m && m->IsParamFound(kMtdGhostOverrideSpecParamEnable) ? m : nullptr;
}

void ShaderContext_FlverEntity::SetViewProjection(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_WorldViewClipMtxEntity>(kFWorldViewClip)) c->SetViewProjection(m);
}
void ShaderContext_FlverEntity::SetSecondViewProjection(const Mtx44& m) {
  // This matrix is stored in the same block as the first but reaches no register.
  if (auto* c = Held<ShaderConstant_WorldViewClipMtxEntity>(kFWorldViewClip)) c->SetSecondViewProjection(m);
}
void ShaderContext_FlverEntity::SetCameraWorld(const Mtx44& m) {
  if (auto* c = Held<ShaderConstant_CameraMtxEntity>(kFCamera)) c->SetCameraWorld(m);
}
void ShaderContext_FlverEntity::SetWorldMatrix(tl_uint32 index, const Mtx34& m) {
  if (auto* c = GetLocalWorld()) c->SetWorldMatrix(index, m);
}
void ShaderContext_FlverEntity::SetWorldMatrixWithOffset(tl_uint32 index, const Mtx34& m) {
  // Does not ask whether the world offset is enabled, unlike the bone upload: the offset is added
  // whenever there is a draw environment, so the choice is made by calling this method or
  // SetWorldMatrix.
  if (auto* c = GetLocalWorld()) c->SetWorldMatrix(index, drawEnv_ ? Add(m, drawEnv_->worldOffsetMatrix) : m);
}
void ShaderContext_FlverEntity::SetTexScroll(const Vec4& v) {
  if (auto* c = GetDirLight()) {
    // Gives the three scroll layers the same vector; the overload below sets one of them.
    for (tl_uint32 i = 0; i < 3; ++i) c->SetTexScroll(i, v);
  }
}
void ShaderContext_FlverEntity::SetTexScroll(tl_uint32 index, const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetTexScroll(index, v);
}
// Like the scroll, the colour multiplier, the shadow values and the single vectors below belong to
// the directional-light block. Without that block these calls have no effect.
void ShaderContext_FlverEntity::SetColorMultiplier(const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetColorMultiplier(v);
}
void ShaderContext_FlverEntity::SetShadowMatrix(const Mtx44& m) {
  if (auto* c = GetDirLight()) c->SetShadowMatrix(m);
}
void ShaderContext_FlverEntity::SetCascadeShadowMatrix(tl_uint32 index, const Mtx44& m) {
  if (auto* c = GetDirLight()) c->SetCascadeShadowMatrix(index, m);
}
void ShaderContext_FlverEntity::SetShadowVectors(const Vec4& c121, const Vec4& c175) {
  if (auto* c = GetDirLight()) c->SetShadowVectors(c121, c175);
}
void ShaderContext_FlverEntity::SetShadowSplits(const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetShadowSplits(v);
}
void ShaderContext_FlverEntity::SetCascadeParam(tl_uint32 index, const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetCascadeParam(index, v);
}
void ShaderContext_FlverEntity::SetVectorC122(const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetVectorC122(v);
}
void ShaderContext_FlverEntity::SetVectorC156(const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetVectorC156(v);
}
void ShaderContext_FlverEntity::SetVectorC174(const Vec4& v) {
  if (auto* c = GetDirLight()) c->SetVectorC174(v);
}
// Both light updates fill the same block, which records the kind of bank it was filled from. The
// update needs the block as well as the bank table; if either is missing, the previous light
// values remain.
void ShaderContext_FlverEntity::UpdateFromLightBank(const ShaderParamBlend& blend, tl_float32 scale) {
  const ShaderParamBankTable* banks = Banks();
  if (auto* c = GetDirLight(); c && banks) c->UpdateFromLightBank(*banks, blend, scale);
}
void ShaderContext_FlverEntity::UpdateFromSecondLightBank(const ShaderParamBlend& blend, tl_float32 scale) {
  const ShaderParamBankTable* banks = Banks();
  if (auto* c = GetDirLight(); c && banks) c->UpdateFromSecondLightBank(*banks, blend, scale);
}
void ShaderContext_FlverEntity::UpdateFogFromBank(const ShaderParamBlend& blend) {
  const ShaderParamBankTable* banks = Banks();
  // The fog and scattering blocks follow the same rule as the lights: no bank table, no update.
  if (auto* c = Held<ShaderConstant_FogEntity>(kFFog); c && banks) c->UpdateFromBank(blend, *banks);
}
void ShaderContext_FlverEntity::UpdateLightScatteringFromBank(const ShaderParamBlend& blend) {
  const ShaderParamBankTable* banks = Banks();
  if (auto* c = Held<ShaderConstant_LightScatteringEntity>(kFScattering); c && banks) c->UpdateFromBank(blend, *banks);
}
void ShaderContext_FlverEntity::SetSceneColors(const Vec4& w12, const Vec4& w13) {
  // The scene colours share the water block with the material's water and snow vectors.
  if (auto* c = GetWater()) c->SetSceneColors(w12, w13);
}
void ShaderContext_FlverEntity::SetPlane0(const Vec4& plane) {
  if (auto* c = Held<ShaderConstant_ClipPlaneEntity>(kFClipPlane)) c->SetPlane0(plane);
}
void ShaderContext_FlverEntity::ApplyGhost(tl_float32 phase, tl_int32 index, tl_float32 weight,
                                           tl_int32 secondIndex, const GhostLightSource* light) {
  if (auto* c = GetGhost()) c->ApplyGhost(phase, index, weight, secondIndex, light);
}

// ---- the FLVER velocity context

ShaderContext_FlverVelocityEntity::ShaderContext_FlverVelocityEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                                                     tl_uint32 drawEnv)
    : ZarnShaderContextEntity(owner, handle) {
  // Uses the ShaderMan instance, not a slot of the draw environment. The blocks can thus be held
  // even when drawEnv names nothing; only the world offset is then unavailable.
  shaderMan_ = FindShaderManEntity();
  drawEnv_ = FindDrawEnv(drawEnv);
  HoldConstants(shaderMan_, kVelocitySlots, sizeof kVelocitySlots / sizeof kVelocitySlots[0]);
}

ShaderConstant_LocalWorldMtx_WithPrevEntity* ShaderContext_FlverVelocityEntity::GetLocalWorld() const {
  // 2 is the position of kLocalWorldWithPrev in kVelocitySlots.
  return Held<ShaderConstant_LocalWorldMtx_WithPrevEntity>(2);
}

void ShaderContext_FlverVelocityEntity::UploadVelocityBoneMatrices(const FlverBoneIndexList& primitive,
                                                                   const FlverBoneMatrices& bones,
                                                                   const FlverBoneMatrices& previous,
                                                                   const FlverBoneTranslation* translation,
                                                                   bool relative, const Mtx34* extra) {
  ShaderConstant_LocalWorldMtx_WithPrevEntity* world = GetLocalWorld();
  if (!world || !primitive.indices) return;
  // Decided once for the whole upload, so the current and previous matrices get the same
  // treatment.
  const bool offset = relative && drawEnv_ && DrawEnvMan::IsWorldOffsetEnabled();
  const tl_int32 boneCount = bones.matrices ? bones.count : 0;
  const tl_int32 previousCount = previous.matrices ? previous.count : 0;
  const tl_int32 n = primitive.count < kMaxBoneEntries ? primitive.count : kMaxBoneEntries;
  for (tl_int32 i = 0; i < n; ++i) {
    tl_int32 bone;
    // The smaller of the two counts is the limit, because the bone is read from both sets. With 40
    // current and 30 previous bones, index 30 stops the walk; a missing previous set uploads
    // nothing.
    if (!BoneOfEntry(primitive, i, translation, boneCount < previousCount ? boneCount : previousCount, &bone)) break;
    // Both matrices go to the same position with the same extra matrix and offset. Their
    // difference therefore shows the bone's movement, and the added world offset does not appear
    // as motion.
    world->SetWorldMatrix(static_cast<tl_uint32>(i), Placed(bones.matrices[bone], extra, drawEnv_, offset));
    world->SetPrevWorldMatrix(static_cast<tl_uint32>(i), Placed(previous.matrices[bone], extra, drawEnv_, offset));
  }
}

// The velocity blocks keep scroll vectors between draws too, so they are cleared the same way.
void ShaderContext_FlverVelocityEntity::ResetTexScroll() { SetTexScroll({0, 0, 0, 0}); }

void ShaderContext_FlverVelocityEntity::SetTexScrollFromMaterial(tl_int32 materialIndex,
                                                                 const MtdParamSet& materials, tl_float32 t) {
  const MtdParam* m = materials.GetMtdParam(materialIndex);
  ShaderConstant_LocalWorldMtx_WithPrevEntity* world = GetLocalWorld();
  if (!m || !world) return;
  for (tl_uint32 i = 0; i < 3; ++i) {
    // Uses the same formula as the FLVER context but writes to the palette block, because the
    // directional-light block is not among the velocity blocks.
    world->SetTexScroll(i, {m->TexScroll[i][0] * t, m->TexScroll[i][1] * t, 0.0f * t, 0.0f * t});
  }
}

void ShaderContext_FlverVelocityEntity::SetTexScroll(const Vec4& v) {
  if (auto* c = GetLocalWorld()) {
    for (tl_uint32 i = 0; i < 3; ++i) c->SetTexScroll(i, v);
  }
}

void ShaderContext_FlverVelocityEntity::SetWorldMatrix(tl_uint32 index, const Mtx34& m, bool withOffset) {
  // The caller chooses the offset; whether the world offset is enabled is not consulted. Without a
  // draw environment the matrix goes out unchanged.
  if (auto* c = GetLocalWorld()) c->SetWorldMatrix(index, withOffset && drawEnv_ ? Add(m, drawEnv_->worldOffsetMatrix) : m);
}

void ShaderContext_FlverVelocityEntity::SetPrevWorldMatrix(tl_uint32 index, const Mtx34& m, bool withOffset) {
  if (auto* c = GetLocalWorld()) {
    // Pass the same withOffset as for the current matrix, otherwise the offset itself would look
    // like movement between the frames.
    c->SetPrevWorldMatrix(index, withOffset && drawEnv_ ? Add(m, drawEnv_->worldOffsetMatrix) : m);
  }
}

// ---- seeds and creation

TLHG::HGEntity* ShaderContext_DbgFontEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  // The context's constructor looks up its constant blocks, so the manager must already hold them
  // when a seed creates its entity.
  return MakeEntity<ShaderContext_DbgFontEntity>(system, handle);
}
TLHG::HGEntity* ShaderContext_DbgPrimEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ShaderContext_DbgPrimEntity>(system, handle);
}
TLHG::HGEntity* ShaderContext_MenuEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ShaderContext_MenuEntity>(system, handle);
}
TLHG::HGEntity* ShaderContext_GW_FilterEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ShaderContext_GW_FilterEntity>(system, handle);
}
TLHG::HGEntity* ShaderContext_FlverEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  // The seed carries the draw environment as a handle, which the constructor resolves. The
  // environment must be live at creation, not merely when the seed was recorded.
  return MakeEntity<ShaderContext_FlverEntity>(system, handle, drawEnv_);
}
TLHG::HGEntity* ShaderContext_FlverVelocityEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ShaderContext_FlverVelocityEntity>(system, handle, drawEnv_);
}

// The functions from here on only record a seed; the context itself is constructed in that seed's
// CreateEntity.
tl_uint32 CreateShaderContext_DbgFont(TLHG::HGSystem* system) {
  return RecordGameSeed<ShaderContext_DbgFontEntitySeed>(system);
}
tl_uint32 CreateShaderContext_DbgPrim(TLHG::HGSystem* system) {
  return RecordGameSeed<ShaderContext_DbgPrimEntitySeed>(system);
}
tl_uint32 CreateShaderContext_Menu(TLHG::HGSystem* system) { return RecordGameSeed<ShaderContext_MenuEntitySeed>(system); }
tl_uint32 CreateShaderContext_GW_Filter(TLHG::HGSystem* system) {
  return RecordGameSeed<ShaderContext_GW_FilterEntitySeed>(system);
}
tl_uint32 CreateShaderContext_Flver(TLHG::HGSystem* system, tl_uint32 drawEnv) {
  // The extra argument is the draw environment's handle, passed along with the seed; the four
  // simpler contexts take none.
  return RecordGameSeed<ShaderContext_FlverEntitySeed>(system, drawEnv);
}
tl_uint32 CreateShaderContext_FlverVelocity(TLHG::HGSystem* system, tl_uint32 drawEnv) {
  return RecordGameSeed<ShaderContext_FlverVelocityEntitySeed>(system, drawEnv);
}

}  // namespace NS_ZARN
