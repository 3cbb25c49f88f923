/*
 * Records a model's draw entity into the frame's commands and then runs that entity: commands
 * change its state, OfferTo submits it for collection, and Draw picks one pass from the context's
 * stage mask. ModelDrawCore holds the bone and skin matrices, the box, the LOD level and the
 * parameter blends, with dirty bits that put off work until a reader needs it. Writers fill the
 * write buffer and call MarkMatrices; readers call SwapMatrixBuffers, then UpdateSkinMatrices, and
 * only then use ReadIndex. Mesh passes call BeginPass before they take the LOD level out of the
 * state bits.
 */
#include "Source/ModelDraw/ZarnModelDrawEntity.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Source/Camera/ZarnCameraEntity.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/EzDrawPrim.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/ModelDraw/ModelFogWatch.h"

namespace NS_ZARN {

using TLHG::HGCommandReader;
using namespace rs;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnModelDrawEntity, "ZarnModelDrawEntity");
TL_RUNTIME_BASE_CLASS(ZarnModelDrawEntity, ZarnDrawEntity);
namespace {

// Steps 1 to 3 of a model draw seed: the handle, the create command (16-byte aligned)
// and the seed with the draw flags copied by the draw entities' rule.
template <class Seed, class... Args>
tl_uint32 RecordModelDrawSeed(TLHG::HGSystem* system, const char* what, bool* recorded, const ZarnDrawFlags& flags,
                              Args&&... args) {
  // Cleared before the first exit, so it turns true only once the seed has been fully built.
  if (recorded) *recorded = false;
  if (!system || !system->GetWriter()) {
    TLTrace("%s: no graphics system to record the draw entity into; nothing made", what);
    return 0;
  }
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, sizeof(Seed), 16);
  if (!slot) {
    TLTrace("%s: no room for the draw entity's seed in this frame's commands; entity 0x%08x is not made", what,
            handle);
    // The handle is already allocated and is returned although no seed was recorded. A non-zero
    // result therefore does not prove that the entity will exist; only recorded tells the two
    // cases apart.
    return handle;
  }
  const DrawEnvMan* env = DrawEnvMan::GetInstance();
  Seed* seed = ::new (slot) Seed(0u, 0xFFFFFFFFu, env ? env->GetEntityHandle() : 0u, ZarnDrawFlags{}, args...);
  // The seed is built with default flags and the caller's flags are brought in here, so that they
  // pass through the copying rule instead of being taken over byte for byte.
  CopyModelDrawFlags(&seed->drawFlags, flags);
  if (recorded) *recorded = true;
  return handle;
}

}  // namespace

tl_uint32 CreateModelDraw(TLHG::HGSystem* system, const FlverModel* model, const ZarnDrawFlags& flags,
                          bool* recorded) {
  return RecordModelDrawSeed<ZarnModelDrawEntitySeed>(system, "ZarnModel", recorded, flags, model);
}

TL_IMPLEMENT_RUNTIME_CLASS(ZarnModelDrawEntitySeed, "ZarnModelDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnModelDrawEntitySeed, ZarnDrawEntitySeed);

namespace {

constexpr tl_float32 kFar = 3.4028235e38f;
// The shader manager's debug-primitive set ("DbgPrim_Col") and constant block.
constexpr tl_uint32 kShaderSetDbgPrim = 2;
constexpr tl_uint32 kShaderConstantDbgPrim = 2;

}  // namespace

// ---- the shared core

void ModelDrawCore::Init(const FlverModel* m, bool doubleBuffered) {
  // Starts both the world and the skin matrices from the bind pose, which also fixes the matrix
  // count that later bone commands must match. Double buffered, reading starts at buffer 0 and
  // writing at buffer 1; otherwise neither index bit is set and both use buffer 0. Without a model
  // only the flags and the empty box are set.
  model = m;
  state = kStateVisible | (doubleBuffered ? kStateDoubleBuffered : 0u);
  dirty = kDirtySkinRead | kDirtyBounds | kDirtyLod;
  EmptyBox();
  if (!model) return;
  world[0].CopyFrom(model->bindMatrices);
  world[0].mode = MdlMtx::kModeWorld;
  skin[0].CopyFrom(world[0]);
  if (doubleBuffered) {
    world[1].CopyFrom(world[0]);
    skin[1].CopyFrom(skin[0]);
    state |= kStateWriteIndex;
  } else {
    world[1].Clear();
    skin[1].Clear();
  }
}

// Call after filling the write buffer. The flags describe the buffers as they will stand after the
// swap: the new matrices become the read side and need skinning, while the present read buffer
// becomes the other side and takes along its own skin dirt. If buffer 0 was clean and buffer 1 has
// just been written, only buffer 1 is skinned again.
void ModelDrawCore::MarkMatrices() {
  dirty = (dirty & ~kDirtySkinOther) | ((dirty & kDirtySkinRead) ? kDirtySkinOther : 0u);
  dirty |= kDirtySkinRead | kDirtyBounds;
  if (state & kStateDoubleBuffered) dirty |= kDirtySwap;
}

// Swaps at most once per batch of writes, because kDirtySwap is cleared on entry; several writes
// before a swap land in the same buffer and the last one wins. With read index 0 the result is
// read 1, write 0 and kStateHistory0 set; the next swap sets kStateHistory1. Both history bits
// thus mean that two swaps have happened since the last clear.
void ModelDrawCore::SwapMatrixBuffers() {
  if (!(dirty & kDirtySwap)) return;
  dirty &= ~kDirtySwap;
  const tl_int32 oldRead = ReadIndex();
  const tl_int32 newRead = oldRead ^ 1;
  state &= ~(kStateReadIndex | kStateWriteIndex);
  if (newRead) state |= kStateReadIndex;
  if (oldRead) state |= kStateWriteIndex;
  state |= oldRead ? kStateHistory1 : kStateHistory0;
}

// Run SwapMatrixBuffers first. With a swap still pending this would skin the old read buffer and
// clear the flag, and the new matrices would be drawn with stale skin.
void ModelDrawCore::UpdateSkinMatrices() {
  if (!(dirty & kDirtySkinRead)) return;
  if (model) model->ComputeSkinMatrices(world[ReadIndex()], &skin[ReadIndex()]);
  dirty &= ~kDirtySkinRead;
}

void ModelDrawCore::UpdatePreviousSkinMatrices() {
  if (!(dirty & kDirtySkinOther)) return;
  if (model) model->ComputeSkinMatrices(world[WriteIndex()], &skin[WriteIndex()]);
  dirty &= ~kDirtySkinOther;
}

// Compares so that a flat or single-point box still counts as valid; only a maximum below its
// minimum on some axis fails, which is what EmptyBox produces.
bool ModelDrawCore::BoxValid() const {
  const Vec4& lo = BoxMin();
  const Vec4& hi = BoxMax();
  return !(hi.x < lo.x || hi.y < lo.y || hi.z < lo.z);
}

// The minimum starts at the largest finite float and the maximum at its negative, so the first
// point merged by minimum and maximum replaces both.
void ModelDrawCore::EmptyBox() { region.SetBox({kFar, kFar, kFar, 1.0f}, {-kFar, -kFar, -kFar, 1.0f}); }

// Returns whether the code is known, not whether it took effect: a dropped bone command also gives
// true. False lets the entity pass the command on to its base class. Values must be read in the
// order in which they were written, since the reader moves forward with each call.
bool ModelDrawCore::ExecuteCommon(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case kCmdModelSetBoneMatrices: {
      MdlMtx& target = world[WriteIndex()];
      const tl_uint32 n = reader->ReadU32();
      // The count must equal the entity's own, which keeps the copy inside target.matrices, and
      // the payload must fit after alignment. Each matrix takes 48 bytes, so 10 bones need 480. A
      // refused command leaves the old pose in place and marks nothing dirty.
      if (n != static_cast<tl_uint32>(target.matrixCount) || !reader->Fits(static_cast<tl_size>(n) * 48, 16)) {
        TLTrace("ModelDrawCmd: %u bone matrices for an entity of %d; command dropped", n, target.matrixCount);
        return true;
      }
      reader->Align(16);
      if (n) std::memcpy(target.matrices, reader->ReadBytes(n * 48), static_cast<tl_size>(n) * 48);
      target.mode = MdlMtx::kModeWorld;
      MarkMatrices();
      return true;
    }
    case kCmdModelSetVisible:
      // The low bit of the byte is put into state unshifted, so this relies on kStateVisible being
      // bit 0.
      state = (state & ~kStateVisible) | (reader->ReadU8() & 1u);
      return true;
    case kCmdModelSetMeshMasks:
      meshMasks[0] = reader->ReadU32();
      meshMasks[1] = reader->ReadU32();
      return true;
    case kCmdModelSetShaderVariant:
      // The low half of the word is taken as a signed number, so 0xFFFF arrives as -1.
      shaderVariant = static_cast<tl_int16>(reader->ReadU32() & 0xFFFFu);
      return true;
    case kCmdModelSetDrawParamTargets: {
      // Each value goes into a local first because C++ does not fix the order in which arguments
      // are evaluated, and reads made inside the call could come out of sequence.
      const tl_float32 duration = reader->ReadF32();
      const tl_int16 light = static_cast<tl_int16>(reader->ReadU32() & 0xFFFFu);
      const tl_int16 fog = static_cast<tl_int16>(reader->ReadU32() & 0xFFFFu);
      const tl_int16 scattering = static_cast<tl_int16>(reader->ReadU32() & 0xFFFFu);
      drawParam.SetBankTargets(duration, light, fog, scattering);
      return true;
    }
    case kCmdModelSetDrawParam: {
      // The three blends arrive as light, fog and scattering, the order that Assign takes. Unlike
      // the targets command, this replaces the whole state of each blend, including its elapsed
      // time.
      ParamBlend b[3];
      for (ParamBlend& blend : b) {
        blend.fromId = static_cast<tl_int16>(reader->ReadU16());
        blend.toId = static_cast<tl_int16>(reader->ReadU16());
        blend.factor = reader->ReadF32();
        blend.duration = reader->ReadF32();
        blend.elapsed = reader->ReadF32();
      }
      drawParam.Assign(b[0], b[1], b[2]);
      return true;
    }
    case kCmdModelSetLightScale:
      lightScale = reader->ReadF32();
      return true;
    case kCmdModelSetOwnBlendTarget: {
      const tl_float32 duration = reader->ReadF32();
      ownBlend.RequestTarget(static_cast<tl_int16>(reader->ReadU16()), duration);
      return true;
    }
    case kCmdModelAdvanceBlends: {
      const tl_float32 dt = reader->ReadF32();
      drawParam.Advance(dt);
      ownBlend.Advance(dt);
      return true;
    }
    case kCmdModelClearHistory:
      // With both bits gone the velocity pass is skipped until two more swaps have refilled both
      // buffers, so a jump in pose need not show up as motion.
      state &= ~(kStateHistory0 | kStateHistory1);
      return true;
    case kCmdModelSetShadowSkip:
      state = (state & ~kStateShadowSkip) | ((reader->ReadU8() & 1u) ? kStateShadowSkip : 0u);
      return true;
    default:
      return false;
  }
}

ModelDepthKeys ModelDrawCore::DepthKeys(const Mtx44& view) const {
  return ComputeModelDepthKeys(BoxMin(), BoxMax(), view);
}

// Picks the level at most once for each time kDirtyLod is set, so later passes reuse it. The depth
// comes from the environment's LOD camera and not from the pass's camera, which keeps the shadow
// and scene passes on the same level. The level sits in bits 1 and 2 of state: level 2 is stored
// as 0x4. A negative row, a missing environment or a result outside 0 to 2 gives level 0.
void ModelDrawCore::UpdateLod(DrawEnvManEntity* env, tl_int8 row) {
  if (!(dirty & kDirtyLod)) return;
  tl_int32 level = 0;
  if (row >= 0 && env) {
    Mtx44 view;
    std::memcpy(&view, env->lodCamera.viewMatrix, sizeof view);
    const tl_int8 current = static_cast<tl_int8>((state >> 1) & 3u);
    level = env->SelectLodLevel(current, row, DepthKeys(view).nearDepth);
    if (level < 0 || level > 2) level = 0;
  }
  state = (state & ~0x6u) | (static_cast<tl_uint32>(level) << 1);
  dirty &= ~kDirtyLod;
}

// ---- shared pass steps

namespace modeldraw {

// Fills the view-projection, the second view-projection and the camera's world matrix. The
// context's own matrices replace the camera's only if the model asks for it and the world offset
// is enabled. For a shadow pass with a shadow map camera, its shadow matrix serves as both
// view-projections; with another camera type the ordinary product is used. Without a shader
// context or camera, no constants are set.
void SetCameraConstants(ZarnDrawContext* c, bool relative, bool shadow) {
  c->UpdateCameraMatrices();
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(c->GetCamera());
  if (!flver || !camera) return;
  const bool offset = relative && DrawEnvMan::IsWorldOffsetEnabled();
  const Mtx44& view = offset ? *c->GetViewMatrix() : camera->GetViewMatrix();
  const Mtx44& second = offset ? c->GetCullingViewWithOffset() : c->GetCullingViewMatrix();
  const Mtx44& world = offset ? *c->GetCameraWorldMatrix() : camera->GetWorldMatrix();
  Mtx44 vp;
  Mtx44 secondVp;
  auto* shadowCamera = shadow ? dynamic_cast<ZarnShadowMapCameraEntity*>(camera) : nullptr;
  if (shadowCamera) {
    shadowCamera->GetShadowMatrix(&vp);
    secondVp = vp;
  } else {
    Mtx44Multiply(&vp, &view, &camera->GetProjectionMatrix());
    Mtx44Multiply(&secondVp, &second, &camera->GetProjectionMatrix());
  }
  flver->SetViewProjection(vp);
  flver->SetSecondViewProjection(secondVp);
  flver->SetCameraWorld(world);
}

// Returns 0 when a single cascade serves the whole model and 1 when the shader has to choose among
// the cascades; DrawScene passes this on as option1. The choice uses the box's depth range in view
// space. With an invalid box the cascade stays at -1 and all four are uploaded.
tl_uint8 SetShadowCascade(ZarnDrawContext* c, const ModelDrawCore& core, bool cascadeMatrixForOne) {
  DrawEnvManEntity* env = c->GetDrawEnv();
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  if (!env) return 1;
  const DrawEnvMan* man = DrawEnvMan::GetInstance();
  const tl_int32 slices = man ? man->GetShadowSliceCount() : 4;
  tl_int32 cascade = -1;
  if (core.BoxValid()) {
    auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(c->GetCamera());
    const Mtx44 view = camera ? camera->GetViewMatrix() : *c->GetViewMatrix();
    Aabb box = {core.BoxMin(), core.BoxMax()};
    Aabb out;
    Aabb::Transformed(&box, &view, &out);
    cascade = SelectShadowCascade(out.minimum.z, out.maximum.z, env->shadowParams[2], slices);
  }
  // With one slice there is nothing to choose, so cascade 0 is used even if the box is invalid or
  // the selection found none.
  if (slices == 1) cascade = 0;
  auto rect = [man](tl_int32 k) {
    const tl_float32* r = man ? man->GetShadowSliceRect(k) : nullptr;
    return r ? Vec4{r[0], r[1], r[2], r[3]} : Vec4{0, 0, 0, 0};
  };
  if (!flver) return cascade < 0 ? 1 : 0;
  if (cascade < 0) {
    flver->SetShadowMatrix(env->shadowSliceMatrices[0]);
    for (tl_uint32 k = 0; k < 4; ++k) {
      flver->SetCascadeShadowMatrix(k, env->shadowSliceMatrices[k]);
      flver->SetCascadeParam(k, rect(static_cast<tl_int32>(k)));
    }
    flver->SetShadowSplits(env->shadowParams[2]);
    return 1;
  }
  // The chosen cascade goes into the first slot, whatever its number: for cascade 2, the matrix
  // and rectangle of slice 2 are set as entry 0. The splits are not set here, as no choice is left
  // to the shader.
  flver->SetShadowMatrix(env->shadowSliceMatrices[cascade]);
  if (cascadeMatrixForOne) flver->SetCascadeShadowMatrix(0, env->shadowSliceMatrices[cascade]);
  flver->SetCascadeParam(0, rect(cascade));
  return 0;
}

// The sampler states and the texture have to use the same slot, 7. Without an environment the slot
// is given handle 0, so it does not keep an earlier draw's texture.
void BindShadowTexture(ZarnDrawContext* c) {
  c->SetSamplerState(7, kMinFilter, 1);
  c->SetSamplerState(7, kMagFilter, 1);
  c->SetSamplerState(7, kMipFilter, 1);
  c->SetSamplerState(7, kMaxMipLevel, 0);
  c->SetSamplerState(7, kAddressU, 3);
  c->SetSamplerState(7, kAddressV, 3);
  c->SetSamplerState(7, kAddressW, 3);
  c->SetSamplerState(7, kBorderColor, 0xFFFFFFFFu);
  DrawEnvManEntity* env = c->GetDrawEnv();
  c->SetTexture(env ? env->shadowTexture : 0, 7);
}

void DrawBoundsBox(ZarnDrawContext* c, const ModelDrawCore& core) {
  DrawEnvManEntity* env = c->GetDrawEnv();
  const EzDrawPrimShape* box = env && env->primitives ? env->primitives->GetShape(kEzDrawPrimBox) : nullptr;
  if (!box || !box->triangleIndexCount || !core.BoxValid()) return;
  // Without the debug-primitive set the box would go out through whatever set the last
  // draw left bound: nothing is drawn then.
  ShaderManEntity* shaders = c->GetShaderManEntity();
  TLHG::HGEntity* set = shaders ? shaders->GetShaderSet(kShaderSetDbgPrim) : nullptr;
  if (!set) return;
  c->SetShaderSet(set->GetHandle());
  c->UpdateCameraMatrices();
  auto* constants = shaders ? dynamic_cast<ShaderConstant_DbgPrimEntity*>(shaders->GetConstant(kShaderConstantDbgPrim))
                            : nullptr;
  auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(c->GetCamera());
  if (constants) {
    constants->SetColors({1.0f, 1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 1.0f, 0.5f});
    if (camera) {
      Mtx44 vp;
      Mtx44Multiply(&vp, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
      constants->SetMatrix44(vp);
      constants->SetCameraMatrix(camera->GetWorldMatrix());
    }
    const Vec4& lo = core.BoxMin();
    const Vec4& hi = core.BoxMax();
    // Scales by the box's size and moves to its centre, which fits a shape of side 1 around the
    // origin. For x from 2 to 6 the scale is 4 and the offset 4, so -0.5 lands on 2 and 0.5 on 6.
    // Translation is in the fourth column.
    Mtx34 world = {};
    world.m[0][0] = hi.x - lo.x;
    world.m[1][1] = hi.y - lo.y;
    world.m[2][2] = hi.z - lo.z;
    world.m[0][3] = (lo.x + hi.x) * 0.5f;
    world.m[1][3] = (lo.y + hi.y) * 0.5f;
    world.m[2][3] = (lo.z + hi.z) * 0.5f;
    constants->SetWorldMatrix(world);
  }
  c->SetRenderState(kCull, 0);
  box->DrawTriangles(c);
}

// Clears all four ids before any exit, so the caller can pass the array on even when the count is
// 0. The box must be up to date, and only the low four bits of groups are used: 0x35 selects with
// 0x05.
tl_int32 PickPointLights(ZarnDrawContext* c, const ModelDrawCore& core, tl_uint8 groups, tl_uint32 out[4]) {
  for (tl_int32 i = 0; i < 4; ++i) out[i] = 0;
  auto* lights = dynamic_cast<PointLightManEntity*>(c->GetPointLightEntity());
  if (!lights) return 0;
  return lights->FindOverlapping(out, core.BoxMin(), core.BoxMax(), groups & 0x0Fu);
}

}  // namespace modeldraw

// ---- seed and construction

TLHG::HGEntity* ZarnModelDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnModelDrawEntity>(system, handle, *this);
}

// Works out one stage mask for opaque and one for translucent drawing, which SetColor later
// switches between. Without a model the mask is 0, so Draw turns down every stage.
ZarnModelDrawEntity::ZarnModelDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, const ZarnModelDrawEntitySeed& seed)
    : ZarnDrawEntity(owner, handle, 0, seed.groupMask, seed.sceneHandle, seed.drawFlags) {
  const bool doubleBuffered = (Flag(1) & 0x10) != 0;
  core_.Init(seed.model, doubleBuffered);
  if (!core_.model) {
    SetStageMask(0);
    return;
  }
  tl_uint32 opaque = core_.model->materials.CollectStageMask(false);
  tl_uint32 translucent = core_.model->materials.CollectStageMask(true);
  // Without this flag the two highest stage bits are removed from both masks, whatever the
  // materials ask for.
  if (!(Flag(0) & 0x02)) {
    opaque &= 0x3FFFFFFFu;
    translucent &= 0x3FFFFFFFu;
  }
  if (Flag(0) & 0x08) {
    opaque &= kStageShadow;
    translucent &= kStageShadow;
  }
  // Added after the filters above, so the bounds stage remains available even to a model
  // restricted to shadows.
  core_.opaqueMask = opaque | kStageBounds;
  core_.translucentMask = translucent | kStageBounds;
  SetStageMask(core_.IsTranslucent() ? core_.translucentMask : core_.opaqueMask);
  if (core_.model->hasScrollingMaterial) texScroll_.UseElapsedTime();
  if (core_.model->materials.HasSpecialMaterial(core_.IsTranslucent())) core_.state |= ModelDrawCore::kStatePrepass;
}

ZarnModelDrawEntity::~ZarnModelDrawEntity() = default;

tl_uint8 ZarnModelDrawEntity::Flag(int byte) const {
  return const_cast<ZarnModelDrawEntity*>(this)->GetDrawFlagsPointer()->bytes[byte];
}

// Null when the owning scene is not a draw environment, so users of the result check it first.
DrawEnvManEntity* ZarnModelDrawEntity::Env() const { return dynamic_cast<DrawEnvManEntity*>(GetOwningScene()); }

// ---- commands

bool ZarnModelDrawEntity::ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) {
  // Own codes come first, then the shared core, then the base class. Alpha and effect changes go
  // through their setters because they also alter the stage mask.
  switch (code) {
    case kCmdModelSetEffectParam: {
      const tl_int16 id = static_cast<tl_int16>(reader->ReadU32() & 0xFFFFu);
      SetEffectParam(id, reader->ReadF32());
      return true;
    }
    case kCmdModelSetAlpha: {
      const tl_float32 a = reader->ReadF32();
      SetColor(core_.colour.x, core_.colour.y, core_.colour.z, a);
      return true;
    }
    case kCmdAsmModelSetPosition:
    case kCmdAsmModelSetScale:
    case 0x8044:
      return ZarnDrawEntity::ExecuteGameCommand(code, reader);
    default:
      break;
  }
  if (core_.ExecuteCommon(code, reader)) {
    // Runs after ExecuteCommon, so the fog blend it records has already been advanced by this
    // step.
    if (code == kCmdModelAdvanceBlends) ModelFogWatch::RecordStep(GetHandle(), Env(), core_.drawParam.fog);
    return true;
  }
  return ZarnDrawEntity::ExecuteGameCommand(code, reader);
}

// Brings any of the three pose forms into world space in the write buffer. A local pose needs the
// model's bone hierarchy, a model-space pose only worldMatrix, and a world pose is copied with
// worldMatrix ignored. An unknown mode, or a local pose without a model, returns before
// MarkMatrices, so the present pose stays in use.
void ZarnModelDrawEntity::UpdateBoneMatrices(const MdlMtx& source, const Mtx34& worldMatrix) {
  MdlMtx& target = core_.world[core_.WriteIndex()];
  switch (source.mode) {
    case MdlMtx::kModeLocal:
      if (!core_.model) return;
      MdlMtx::ComposeToWorld(&target, worldMatrix, source, core_.model->bones);
      break;
    case MdlMtx::kModeModel:
      MdlMtx::TransformAllToWorld(&target, worldMatrix, source);
      break;
    case MdlMtx::kModeWorld:
      target.CopyFrom(source);
      break;
    default:
      return;
  }
  core_.MarkMatrices();
}

// Reads the current read buffer without swapping, so matrices written since the last swap are not
// seen yet. An index out of range returns false and leaves out untouched.
bool ZarnModelDrawEntity::GetMatrix44(tl_int32 i, Mtx44* out) const {
  const MdlMtx& set = core_.world[core_.ReadIndex()];
  if (i < 0 || i >= set.matrixCount) return false;
  Matrix44FromMatrix34(out, &set.matrices[i]);
  return true;
}

void ZarnModelDrawEntity::GetBaseMatrix44(Mtx44* out) const {
  if (!GetMatrix44(0, out)) Mtx44SetIdentity(out);
}

void ZarnModelDrawEntity::SetEffectParam(tl_int16 id, tl_float32 weight) {
  effectId_ = id;
  effectWeight_ = weight;
  const tl_float32 w = weight > 0.0f ? (weight < 1.0f ? weight : 1.0f) : 0.0f;
  // The clamped weight fades from full opacity to the effect's own: with a look opacity of 0.4 and
  // weight 0.5 this gives 1 - 0.5 * 0.6 = 0.7. The unclamped weight is kept for ApplyGhost.
  ghostOpacity_ = 1.0f - w * (1.0f - ShaderConstant_GhostParamEntity::LookOpacity(GetOwner(), id));
  // Passes alpha_, not core_.colour.w, because the latter already contains the ghost opacity and
  // would be multiplied by it again on each call.
  SetColor(core_.colour.x, core_.colour.y, core_.colour.z, alpha_);
}

// Keeps the requested alpha apart from the effective one, which is value times ghostOpacity_.
// Alpha 1 with ghost opacity 0.7 gives 0.7, so the model moves to the translucent stage mask. The
// prepass bit is worked out again only when the model crosses between opaque and translucent.
void ZarnModelDrawEntity::SetColor(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 value) {
  alpha_ = value;
  const tl_float32 a = value * ghostOpacity_;
  const bool was = core_.IsTranslucent();
  const bool translucent = a < 1.0f;
  SetStageMask(translucent ? core_.translucentMask : core_.opaqueMask);
  if (translucent != was) {
    core_.state &= ~ModelDrawCore::kStatePrepass;
    if (translucent && core_.model && core_.model->materials.HasSpecialMaterial(true)) {
      core_.state |= ModelDrawCore::kStatePrepass;
    }
  }
  core_.colour = {r, g, b, a};
}

void ZarnModelDrawEntity::SetDrawParamIds(tl_int16 light, tl_int16 fog, tl_int16 scattering) {
  auto settled = [](tl_int16 id) {
    ParamBlend b;
    b.fromId = id;
    b.toId = id;
    // Both ends carry the same id and the factor is -1, the value DrawScene also passes as
    // giSelector when the own blend is off.
    b.factor = -1.0f;
    return b;
  };
  core_.drawParam.Assign(settled(light), settled(fog), settled(scattering));
}

void ZarnModelDrawEntity::ComputeBounds() {
  if (!(core_.dirty & ModelDrawCore::kDirtyBounds)) return;
  core_.EmptyBox();
  if (core_.model) {
    // Must come before the matrices are read: otherwise the box would be built from the previous
    // pose and the cleared flag would keep it that way.
    core_.SwapMatrixBuffers();
    Vec4 lo = core_.BoxMin();
    Vec4 hi = core_.BoxMax();
    core_.model->AccumulateBounds(&lo, &hi, core_.world[core_.ReadIndex()]);
    lo.w = 1.0f;
    hi.w = 1.0f;
    core_.region.SetBox(lo, hi);
  }
  core_.dirty &= ~ModelDrawCore::kDirtyBounds;
}

// These four work from the stored box and do not refresh it, so ComputeBounds should have run
// first, as it does in OfferTo.
tl_float32 ZarnModelDrawEntity::GetFarDepth(const Mtx44& view) { return core_.DepthKeys(view).farDepth; }
tl_float32 ZarnModelDrawEntity::GetNearDepth(const Mtx44& view) { return core_.DepthKeys(view).nearDepth; }
tl_float32 ZarnModelDrawEntity::GetCenterDepth(const Mtx44& view) { return core_.DepthKeys(view).centerDepth; }
tl_float32 ZarnModelDrawEntity::GetSortDepth(const Mtx44& view) { return core_.DepthKeys(view).sortDepth; }

// The flag byte is read as signed, so 0xFF becomes row -1 and fixes the level at 0.
void ZarnModelDrawEntity::UpdateLod() { core_.UpdateLod(Env(), static_cast<tl_int8>(Flag(3))); }

// ---- collection and passes

void ZarnModelDrawEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  ComputeBounds();
  // A box never computed (or a model without boxes) is not culled.
  if (core_.BoxValid()) selector->TestFrustums(&core_.region);
  // The box is brought up to date even for a hidden or fully transparent model; such a model is
  // just not matched to collectors.
  if (!(core_.state & ModelDrawCore::kStateVisible) || !(core_.colour.w > 0.0f)) return;
  selector->MatchCollectors(this, 0);
  // Has the first pass after this offer choose the level again; the passes that follow share its
  // result.
  core_.dirty |= ModelDrawCore::kDirtyLod;
}

void ZarnModelDrawEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  auto* c = dynamic_cast<ZarnDrawContext*>(context);
  if (!c || !core_.model) return;
  const tl_uint32 s = c->stageMask;
  if (!(s & GetStageMask())) return;
  // One pass runs per call and the first matching bit decides, so the order matters if several
  // bits are set. A stage that matches none of the tests is drawn as a scene pass.
  if (s & kStageBounds) {
    DrawBounds(c);
  } else if (s & kStageShadow) {
    DrawShadow(c);
  } else if (s & kStageDepth) {
    DrawDepth(c);
  } else if (s & kStageWaterHeight) {
    DrawSimple(c);
  } else if (s & kStageVelocity) {
    const tl_uint32 both = ModelDrawCore::kStateHistory0 | ModelDrawCore::kStateHistory1;
    // Motion needs a valid earlier pose, so both buffers must have been swapped in. A
    // single-buffered model never gets the history bits and is left out of this pass.
    if ((core_.state & both) == both) DrawVelocity(c);
  } else {
    DrawScene(c);
  }
}

FlverDrawParams ZarnModelDrawEntity::BaseDrawParams(ZarnDrawContext* c, tl_uint32 textureArgument,
                                                    tl_int32 recordIndex) {
  FlverDrawParams p;
  p.context = c;
  p.meshMask16 = core_.meshMasks[0];
  p.meshMask32 = core_.meshMasks[1];
  p.shaderVariant = core_.shaderVariant;
  DrawEnvManEntity* env = Env();
  p.time = env ? env->time : 0.0f;
  p.option0 = (Flag(0) & 0x04) ? 1 : 0;
  p.depthBias = (Flag(1) & 0x40) ? 1 : 0;
  p.colour = core_.colour;
  p.option1 = 0;
  p.bonePalette = (Flag(0) & 0x20) ? 1 : 0;
  p.textureArgument = textureArgument;
  p.recordIndex = recordIndex;
  // Points at a member of this entity, so the parameters must not be used after the entity is
  // gone.
  p.materialCallback = &texScroll_;
  return p;
}

// Has to run before a pass reads the level from core_.state, since UpdateLod may change it. Flag
// bit 0x20 asks for matrices relative to the world offset and also sets bonePalette.
void ZarnModelDrawEntity::BeginPass(ZarnDrawContext* c, bool shadow) {
  DrawEnvManEntity* env = Env();
  if (ZarnTexScr* scroll = texScroll_.Get()) scroll->SetElapsedTime(env ? env->time : 0.0f);
  UpdateLod();
  modeldraw::SetCameraConstants(c, (Flag(0) & 0x20) != 0, shadow);
}

void ZarnModelDrawEntity::DrawBounds(ZarnDrawContext* c) {
  ComputeBounds();
  modeldraw::DrawBoundsBox(c, core_);
}

void ZarnModelDrawEntity::DrawSimple(ZarnDrawContext* c) {
  BeginPass(c, false);
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  FlverDrawParams p = BaseDrawParams(c, 6, level);
  if (ShaderContext_FlverEntity* flver = c->GetFlverContext()) {
    flver->SetColorMultiplier(core_.colour);
    if (DrawEnvManEntity* env = Env()) flver->SetSceneColors(env->fadeParams, env->sizeParams);
  }
  core_.SwapMatrixBuffers();
  core_.UpdateSkinMatrices();
  core_.model->DrawSimple(p, core_.world[core_.ReadIndex()], core_.skin[core_.ReadIndex()]);
}

void ZarnModelDrawEntity::DrawVelocity(ZarnDrawContext* c) {
  BeginPass(c, false);
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  // The record index is the level plus a base per kind of pass: 0 for scene and simple, 3 for
  // depth and shadow, 6 for velocity. Level 2 therefore gives 2, 5 or 8.
  FlverDrawParams p = BaseDrawParams(c, 8, level + 6);
  c->StampDrawIndex(&core_.drawIds[0], &core_.drawIds[1]);
  p.drawIds = core_.drawIds;
  core_.SwapMatrixBuffers();
  core_.UpdateSkinMatrices();
  core_.UpdatePreviousSkinMatrices();
  const tl_int32 r = core_.ReadIndex();
  // After the swap the write buffer still holds the previous pose until the next bone update, so
  // it supplies the old world and skin matrices.
  const tl_int32 w = core_.WriteIndex();
  core_.model->DrawVelocity(p, core_.world[r], core_.skin[r], core_.world[w], core_.skin[w]);
}

void ZarnModelDrawEntity::DrawShadow(ZarnDrawContext* c) {
  BeginPass(c, true);
  // Tested after BeginPass, so the LOD level and camera constants are updated even when the model
  // casts no shadow.
  if (core_.state & ModelDrawCore::kStateShadowSkip) return;
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  FlverDrawParams p = BaseDrawParams(c, 8, level + 3);
  core_.SwapMatrixBuffers();
  core_.UpdateSkinMatrices();
  core_.model->DrawDepth(p, core_.world[core_.ReadIndex()], core_.skin[core_.ReadIndex()]);
}

void ZarnModelDrawEntity::DrawDepth(ZarnDrawContext* c) {
  BeginPass(c, false);
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  // Only the low four bits of this flag byte are the texture argument; the upper ones control
  // other things, such as 0x10 for double buffering. A byte of 0x54 gives 4.
  FlverDrawParams p = BaseDrawParams(c, Flag(1) & 0x0Fu, level + 3);
  c->StampDrawIndex(&core_.drawIds[0], &core_.drawIds[1]);
  p.drawIds = core_.drawIds;
  core_.SwapMatrixBuffers();
  core_.UpdateSkinMatrices();
  core_.model->DrawDepth(p, core_.world[core_.ReadIndex()], core_.skin[core_.ReadIndex()]);
}

void ZarnModelDrawEntity::DrawScene(ZarnDrawContext* c) {
  const tl_uint32 s = c->stageMask;
  DrawEnvManEntity* env = Env();
  tl_uint32 lights[4];
  // PickPointLights tests against the box, so the box is refreshed first if there are lights to
  // test.
  if (c->GetPointLightEntity()) ComputeBounds();
  const tl_int32 lightCount = modeldraw::PickPointLights(c, core_, Flag(2), lights);
  const bool ownBlend = (Flag(1) & 0x20) != 0 && MtdMan::EnableChrGIEnvLight.load(std::memory_order_relaxed);
  BeginPass(c, false);
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  FlverDrawParams p = BaseDrawParams(c, Flag(1) & 0x0Fu, level);
  p.pointLightCount = static_cast<tl_int8>(lightCount);
  if (env) {
    p.lightValues[0] = env->sceneCopyTexture;
    p.lightValues[1] = env->reflectionTexture;
    p.shadowColour = env->shadowParams[1];
  }
  p.lightIds[0] = core_.drawParam.light.fromId;
  p.lightIds[1] = core_.drawParam.light.toId;
  p.giIds[0] = core_.ownBlend.fromId;
  p.giIds[1] = core_.ownBlend.toId;
  p.giSelector = ownBlend ? core_.ownBlend.factor : -1.0f;
  c->StampDrawIndex(&core_.drawIds[0], &core_.drawIds[1]);
  p.drawIds = core_.drawIds;
  // Costs nothing if the box was refreshed above, but is needed for the cascade choice when there
  // is no point light entity.
  ComputeBounds();
  p.option1 = modeldraw::SetShadowCascade(c, core_, true);
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  if (flver && env) {
    Vec4 v0 = env->shadowParams[0];
    // This is the flag bit that also decides whether the constructor keeps the two highest stage
    // bits.
    if (!(Flag(0) & 0x02)) v0.w = 0.0f;
    flver->SetShadowVectors(v0, env->shadowParams[3]);
  }
  modeldraw::BindShadowTexture(c);
  if (flver) {
    const ShaderParamBlend light = {core_.drawParam.light.fromId, core_.drawParam.light.toId,
                                    core_.drawParam.light.factor};
    if ((Flag(1) & 0x0F) == 4) {
      flver->UpdateFromSecondLightBank(light, core_.lightScale);
    } else {
      flver->UpdateFromLightBank(light, core_.lightScale);
    }
    flver->UpdateFogFromBank({core_.drawParam.fog.fromId, core_.drawParam.fog.toId, core_.drawParam.fog.factor});
    flver->UpdateLightScatteringFromBank(
        {core_.drawParam.scattering.fromId, core_.drawParam.scattering.toId, core_.drawParam.scattering.factor});
    flver->SetPointLights(lights, (Flag(0) & 0x20) != 0);
    flver->ApplyGhost(env ? env->time : 0.0f, effectId_, effectWeight_, 0, nullptr);
    flver->SetColorMultiplier(core_.colour);
    if (env) flver->SetSceneColors(env->fadeParams, env->sizeParams);
  }
  core_.SwapMatrixBuffers();
  core_.UpdateSkinMatrices();
  const MdlMtx& bones = core_.world[core_.ReadIndex()];
  const MdlMtx& skin = core_.skin[core_.ReadIndex()];
  // The special materials' prepass goes before the main draw, and only in a translucent stage;
  // both use the same matrices and parameters.
  if (s & kStageTranslucent) core_.model->DrawSpecialPrePass(p, bones, skin);
  core_.model->Draw(p, bones, skin);
}

}  // namespace NS_ZARN
