/*
 * Sets fixed render states per draw stage and gives the game's drawing code camera matrices, draw
 * ids, alternate targets and light textures. A factory entity gathers option bytes from recorded
 * commands and builds a context, which resolves the draw environment's handle once and copies the
 * options. BeginStage then works from a table keyed by stage bit, and the same stage bits steer
 * conditional rendering. The target-copy pre-pass has to run before SwitchToAlternateTargets
 * accepts a call without a copy, and RestoreTargets undoes a successful switch. Light textures
 * come from a parameter bank picked by the light id, with a lookup by name as the second source.
 */
#include "Source/DrawRender/ZarnDrawContext.h"

#include "Source/DrawRender/ZarnRenderTexture.h"

#include <atomic>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Projection.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/Camera/ZarnCameraEntity.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/DrawParamBanks.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"
#include "Source/Res/Tex/TexManEntity.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/ZarnShaderSet.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawContext, "ZarnDrawContext");
TL_RUNTIME_BASE_CLASS(ZarnDrawContext, TLHG::HGDrawContext);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawContextFactoryEntity, "ZarnDrawContextFactoryEntity");
TL_RUNTIME_BASE_CLASS(ZarnDrawContextFactoryEntity, TLHG::HGDrawContextFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawContextFactoryEntitySeed, "ZarnDrawContextFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnDrawContextFactoryEntitySeed, TLHG::HGDrawContextFactoryEntitySeed);
TL_RUNTIME_CONSTRUCTOR(ZarnDrawContextFactoryEntitySeed, "ZarnDrawContextFactoryEntitySeed");

namespace {

using namespace rs;

// -1 leaves a state as it is; -2 (Z write only) is "on, off with the option".
struct StageRow {
  // Bit n stands for stage index n, so one row can serve several stages.
  tl_uint32 stages;  // stage bits
  tl_int32 alphaTest, alphaRef, alphaFunc;
  tl_int32 zEnable, zFunc, zWrite;
  tl_int32 blend, separate, op, factor, src, dest;
  tl_int32 colorWrite;
  // While the named option byte is zero the row's own zWrite value applies. Stage 8 names option
  // 0: Z write is 1 with that option clear and 0 once it is set.
  tl_int32 zWriteOption;  // -1, or the option (0 A, 1 B) that turns Z write off
};
constexpr tl_uint32 B(int s) { return 1u << s; }
// No stage bit appears in two rows, so the order of the rows has no effect. Keep it that way when
// adding a stage, because BeginStage stops at the first match.
constexpr StageRow kRows[] = {
    {B(0) | B(30), 0, 0, 7, 1, 1, 1, 0, 0, -1, -1, -1, -1, 7, -1},
    {B(4) | B(22) | B(31), 1, 128, 4, 1, 1, 1, 0, 0, -1, -1, -1, -1, 7, -1},
    {B(8), 0, 0, 7, 1, 3, 1, 0, 0, -1, -1, -1, -1, 7, 0},
    {B(12) | B(21), 0, 0, 7, 1, 3, 1, 0, 0, -1, -1, -1, -1, 7, -1},
    {B(16), 1, 128, 4, 1, 3, 1, 0, 0, 0, 0, 4, 5, 7, 1},
    {B(18), 0, 0, 4, 1, 3, 0, 1, 0, 0, 0, 1, 1, 15, -1},
    {B(19), 0, -1, -1, 1, 3, -1, 0, 0, -1, -1, -1, -1, 8, -1},
    {B(20), 1, 0, 4, 1, 3, 1, 0, -1, -1, -1, -1, -1, 7, -1},
    {B(24), 1, 0, 4, 1, 3, 0, 1, 0, 0, 0, 4, 5, 7, -1},
    {B(25), 1, 0, 4, 1, 3, 0, 1, 1, 0, 0, 4, 5, 15, -1},
    {B(28), 1, 0, 4, 0, 3, 0, 1, 0, 0, 0, 4, 5, 7, -1},
};
// Stages whose shaders take the draw environment's stage constants.
constexpr tl_uint32 kStageConstantStages = B(0) | B(4) | B(8) | B(12) | B(16) | B(19) | B(20) | B(21) | B(22) |
                                           B(24) | B(25) | B(26) | B(28) | B(30) | B(31);

// Position in pixels, a packed colour and one texture coordinate pair: 12 + 4 + 8 bytes. The size
// doubles as the stride given to DrawPrimitiveUP, so a new member has to go with a matching vertex
// layout.
struct FanVertex {
  tl_float32 x, y, z;
  tl_uint32 colour;
  tl_float32 u, v;
};
static_assert(sizeof(FanVertex) == 24, "the pre-pass vertex is 24 bytes");

}  // namespace

// Resolves everything the context reads from the draw environment once and keeps plain pointers.
// The options are copied too, so a command the factory receives later does not reach a context
// that already exists.
ZarnDrawContext::ZarnDrawContext(TLGR::TLDrawDevice* device, HGSystem* system,
                                 const ZarnDrawContextFactoryEntity& factory)
    : HGDrawContext(device, system) {
  HGEntity* env = factory.drawEnvHandle ? system->GetEntityManager()->FindLiveEntity(factory.drawEnvHandle) : nullptr;
  drawEnv_ = TLHG::HGRememberedCast<DrawEnvManEntity>(env);
  if (drawEnv_) {
    texMan_ = TLHG::HGRememberedCast<TexManEntity>(drawEnv_->slots[0]);
    shaderMan_ = TLHG::HGRememberedCast<ShaderManEntity>(drawEnv_->slots[1]);
    drawParam_ = drawEnv_->slots[2];
    pointLight_ = drawEnv_->slots[3];
    if (shaderMan_) flver_ = TLHG::HGRememberedCast<ShaderContext_FlverEntity>(shaderMan_->GetContext(kShaderContextFlver));
    if (const auto* banks = dynamic_cast<const DrawParamBankTable*>(drawParam_)) {
      // The position in this list is the index into defaults_. GetBankParameterA, B and C pass 1,
      // 0 and 3 as their fallback, so reordering the kinds would hand out defaults of the wrong
      // kind.
      const tl_uint32 kinds[4] = {kDrawParamKindFog, kDrawParamKindLight, kDrawParamKindSecondLight,
                                  kDrawParamKindLightScattering};
      for (int i = 0; i < 4; ++i) defaults_[i] = banks->GetBankEntity(kDrawParamDefaultSlot, kinds[i]);
    }
  } else {
    // Construction goes on without an environment: the pointers stay null, tone-map constants are
    // not sent, FindTexture answers null and the camera offset counts as zero.
    TLTrace("ZarnDrawContext: handle 0x%08x names no draw environment", factory.drawEnvHandle);
  }
  for (int i = 0; i < 4; ++i) options_[i] = factory.options[i];
  // The matrix members have no initialisers and UpdateCameraMatrices returns early without a
  // camera, so identity is what readers get until a first camera arrives.
  Mtx44SetIdentity(&view_);
  Mtx44SetIdentity(&cameraWorld_);
  Mtx44SetIdentity(&cullingView_);
  Mtx44SetIdentity(&cullingViewWithOffset_);
  GetViewportRect(&viewport_);
  // Has to follow the lookups above, since it needs both the environment and the FLVER context.
  SendStageConstants();
  SetRenderState(kScissorTest, 1);
}

void ZarnDrawContext::SendStageConstants() {
  if (flver_ && drawEnv_) flver_->SetToneMap(drawEnv_->stageConstants[0], drawEnv_->stageConstants[1]);
}

void ZarnDrawContext::BeginStage() {
  SetRenderState(kScissorTest, 1);
  // Shifting by a negative count or by 32 and more is undefined, so an index outside 0 to 31 ends
  // here with just the scissor test set.
  if (stageIndex < 0 || stageIndex > 31) return;
  const tl_uint32 bit = 1u << stageIndex;
  for (const StageRow& r : kRows) {
    if (!(r.stages & bit)) continue;
    auto set = [this](tl_uint32 state, tl_int32 value) {
      // A negative table value skips the call, which leaves the state as the previous stage or
      // draw had it. Zero is a real value and is written.
      if (value >= 0) SetRenderState(state, static_cast<tl_uint32>(value));
    };
    set(kAlphaTest, r.alphaTest);
    set(kAlphaRef, r.alphaRef);
    set(kAlphaFunc, r.alphaFunc);
    set(kZEnable, r.zEnable);
    set(kZFunc, r.zFunc);
    set(kZWrite, r.zWriteOption >= 0 && options_[r.zWriteOption] ? 0 : r.zWrite);
    set(kBlend, r.blend);
    set(kSeparateAlpha, r.separate);
    set(kBlendOp, r.op);
    set(kBlendFactor, r.factor);
    set(kSrcBlend, r.src);
    set(kDestBlend, r.dest);
    set(kColorWrite, r.colorWrite);
    break;
  }
  // Separate from the row search because the two sets differ: stage 26 takes the constants but has
  // no row.
  if (bit & kStageConstantStages) {
    SendStageConstants();
  } else if (bit == B(18) && flver_) {
    // Stage 18 gets 1 and 1 in place of the environment's pair. The block would otherwise still
    // hold what an earlier stage sent. Stages in neither branch do keep those earlier values.
    flver_->SetToneMap(1.0f, 1.0f);
  }
}

// Stages 0 and 4 lead to mode 2, which stamps ids, and stages 8, 16, 21 and 22 to mode 0, which
// reuses them. Any other stage leaves the mode as it was.
void ZarnDrawContext::UpdateConditionalRenderingMode() {
  if (stageIndex < 0 || stageIndex > 31) return;
  const tl_uint32 bit = 1u << stageIndex;
  if (!(bit & 0x11u) && !(bit & 0x610100u)) return;
  // Option 3 is the master switch, and option 0 or 1 has to be set for the stage's own family.
  // With options 0 and 3 set, stage 0 gives 2 and stage 8 gives 0; stage 4 gives -1 unless option
  // 1 is set as well.
  const bool on = options_[3] && (((bit & 0x403C0101u) && options_[0]) || ((bit & 0x80410010u) && options_[1]));
  conditionalMode_ = on ? ((bit & 0x11u) ? 2 : 0) : -1;
}

// Ids run from 0 to 1024: taking 1023 moves the counter to 1024, and taking 1024 moves it to -1.
// After that the counter stays at -1 for the life of the context.
tl_int32 ZarnDrawContext::TakeQueryIndex() {
  if (nextQuery_ < 0) return -1;
  const tl_int32 id = nextQuery_;
  nextQuery_ = id > 1023 ? -1 : id + 1;
  return id;
}

// Example in mode 0 at a stage of family a alone, with the next index 5, *a = 3 and *b = 9: *a
// stays 3, *b becomes -1, and the answer is 3 & -1 = 3.
tl_int32 ZarnDrawContext::StampDrawIndex(tl_int16* a, tl_int16* b) {
  if (conditionalMode_ < 0) return -1;
  const tl_int32 n = nextQuery_;
  // Ids are handed out in rising order, so a slot at or above the counter cannot come from this
  // context. Writing it back as -1 matters: a leftover 9 would look current once the counter
  // passed 9.
  tl_int32 av = *a < n ? *a : -1;
  tl_int32 bv = *b < n ? *b : -1;
  const bool inA = (stageMask & 0x403C0101u) != 0;
  const bool inB = (stageMask & 0x80410010u) != 0;
  if (conditionalMode_ > 0) {
    if (inA) av = n;
    if (inB) bv = n;
    // Advances only after n has been stored, so both families of one model share the id. With the
    // ids used up n is -1, the slots are stamped -1 and the counter does not move.
    TakeQueryIndex();
  }
  *a = static_cast<tl_int16>(av);
  *b = static_cast<tl_int16>(bv);
  // A family the stage is not in contributes -1, whose bits are all set, so the AND leaves the
  // other slot's value intact.
  return (inA ? av : -1) & (inB ? bv : -1);
}

void ZarnDrawContext::UpdateCameraMatrices() {
  auto* camera = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(GetCamera());
  // The cache compares the camera entity alone. While the same camera stays current its matrices
  // are not read again, even if they have changed in the meantime.
  if (!camera || (cameraCached_ && cachedCamera_ == camera)) return;
  cachedCamera_ = camera;
  cameraCached_ = 1;
  const Vec4 offset = drawEnv_ ? drawEnv_->worldOffset : Vec4{0, 0, 0, 0};
  auto withOffset = [&offset](const Mtx44& m) {
    Mtx44 out = m;
    // Row 3 holds the translation. All four lanes are added, so the matrix keeps its last element
    // only while the offset's fourth lane is 0.
    for (int c = 0; c < 4; ++c) out.m[3][c] = m.m[3][c] + offset.Lane(c);
    return out;
  };
  Vec4 det;
  cameraWorld_ = withOffset(camera->GetWorldMatrix());
  // The view is rebuilt by inverting the shifted world matrix, because the camera's own view
  // matrix does not contain the offset.
  Mtx44Inverse(&view_, &det, &cameraWorld_);
  // Both culling matrices start out from the drawing camera. Each early return below therefore
  // leaves a usable pair when the option is off or no linked camera is found.
  cullingView_ = camera->GetViewMatrix();
  cullingViewWithOffset_ = view_;
  if (!options_[2]) return;
  // Only the game's own camera type can name a linked culling camera; another camera type yields
  // handle 0 and skips the lookup.
  auto* game = TLHG::HGRememberedCast<ZarnCameraEntity>(camera);
  const tl_uint32 linked = game ? game->GetLinkedEntityHandle() : 0;
  auto* culling = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(
      linked ? GetSystem()->GetEntityManager()->FindLiveEntity(linked) : nullptr);
  if (!culling) return;
  cullingView_ = culling->GetViewMatrix();
  const Mtx44 world = withOffset(culling->GetWorldMatrix());
  Mtx44Inverse(&cullingViewWithOffset_, &det, &world);
}

void ZarnDrawContext::BindVertexBankEntry(tl_uint32 handle, tl_uint32 entry) {
  auto* bank = TLHG::HGRememberedCast<ZarnFlverVertexBankEntity>(
      handle ? GetSystem()->GetEntityManager()->FindLiveEntity(handle) : nullptr);
  // A handle that is zero or names no vertex bank changes nothing, so the vertex entity bound
  // before stays bound.
  if (!bank) return;
  if (entry >= bank->GetEntryCount()) {
    TLTrace("ZarnDrawContext: vertex bank 0x%08x has no entry %u (%u entries); nothing selected", handle, entry,
            bank->GetEntryCount());
  }
  bank->SelectEntry(entry);
  // The entry changes the streams behind the same handle: bind afresh.
  SetVertexEntity(0);
  SetVertexEntity(handle);
}

// Swaps the main depth for the alternate depth, and with withCopy also the colour target, and
// remembers the old pair for RestoreTargets. The viewport carries over unchanged.
bool ZarnDrawContext::SwitchToAlternateTargets(bool withCopy) {
  // Without a copy the caller relies on the depth that the pre-pass laid in the alternate target,
  // so the switch is refused until that pass has run.
  if (!withCopy && !prepassDone_) return false;
  RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  if (!targets || !drawEnv_) return false;
  const bool msaa = drawEnv_->msaaOn == 1;
  // Only the main depth may be swapped out. This also refuses a second switch in a row, which
  // would overwrite the saved handles with the alternate ones. The test for 0 keeps an unbound
  // depth from matching a main depth that was not created.
  if (GetDepthTargetHandle() == 0 || GetDepthTargetHandle() != targets->GetMainDepth(drawEnv_->msaaOn)) return false;
  TLHG::HGViewportRect viewport;
  // Direct3D 9 resets the viewport to the full target when a render target is set, so it is read
  // before the change and set again afterwards.
  GetViewportRect(&viewport);
  savedColour_ = GetColourTargetHandle(0);
  savedDepth_ = GetDepthTargetHandle();
  // Without a copy the current colour target stays and only the depth changes. Slots 1 to 3 are
  // left empty both here and on restore.
  tl_uint32 colour[4] = {savedColour_, 0, 0, 0};
  if (withCopy) {
    colour[0] = msaa ? targets->Get(RenderTargetManImp::kMsaaColor3) : targets->Get(RenderTargetManImp::kWorkBSurface);
  }
  const tl_uint32 depth =
      msaa ? targets->Get(RenderTargetManImp::kMsaaDepth2) : targets->Get(RenderTargetManImp::kWorkDepthSurface);
  if (withCopy && msaa) {
    auto* copy = TLHG::HGRememberedCast<TLHG::HGSurfaceEntity>(
        GetSystem()->GetEntityManager()->FindLiveEntity(targets->Get(RenderTargetManImp::kMsaaColor2)));
    auto* source = TLHG::HGRememberedCast<TLHG::HGTextureEntity>(
        GetSystem()->GetEntityManager()->FindLiveEntity(targets->Get(RenderTargetManImp::kSecondColorTexture)));
    // If either entity or the surface is unavailable the copy is skipped, but the switch still
    // goes ahead and the function answers true.
    if (copy && source && copy->AcquireForBinding()) {
      copy->AcquireForBinding()->CopyFromTexture(source->GetBindTexture(), TLGR::TLSurface::CopyParameters{0.0f});
    }
  }
  const tl_uint32 none[4] = {0, 0, 0, 0};
  // Everything is unbound first, so the old colour target is never paired with the new depth,
  // whose sample count or size may differ.
  SetSurfaces(none, 0);
  SetSurfaces(colour, depth);
  SetViewportRect(viewport);
  return true;
}

void ZarnDrawContext::RestoreTargets() {
  // Both handles are zero when no switch is pending, which makes an extra call harmless.
  if (!savedColour_ && !savedDepth_) return;
  TLHG::HGViewportRect viewport;
  GetViewportRect(&viewport);
  const tl_uint32 none[4] = {0, 0, 0, 0};
  SetSurfaces(none, 0);
  const tl_uint32 colour[4] = {savedColour_, 0, 0, 0};
  SetSurfaces(colour, savedDepth_);
  SetViewportRect(viewport);
  // Clearing the handles marks the switch as undone; otherwise a later call would bind these
  // targets again over whatever is current by then.
  savedColour_ = 0;
  savedDepth_ = 0;
}

void ZarnDrawContext::DrawTargetCopyPrepass() {
  // A refused switch leaves prepassDone_ untouched, so later switches without a copy keep being
  // refused as well.
  if (!SwitchToAlternateTargets(true)) return;
  const bool saved = savedColour_ != 0 || savedDepth_ != 0;
  // Has to come after the switch, or the main depth would be wiped. With no rectangles given,
  // Direct3D 9 clears the area of the current viewport, which the switch has carried over.
  GetDrawDevice()->GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
  HGEntity* set = shaderMan_ ? shaderMan_->GetShaderSet(kPrepassShaderSet) : nullptr;
  SetShaderSet(set ? set->GetHandle() : 0);

  // The two arrays run in parallel: entry i of kValues is the value for state i of kSaved. Extend
  // both together, along with the count of 7 in the loops.
  constexpr tl_uint32 kSaved[7] = {kZWrite, kZEnable, kZFunc, kAlphaTest, kBlend, kColorWrite, kCull};
  constexpr tl_uint32 kValues[7] = {1, 1, 7, 0, 0, 15, 0};
  tl_uint32 before[7];
  TLGR::TLDrawDevice* device = GetDrawDevice();
  for (int i = 0; i < 7; ++i) {
    // The old value is read before the state is overwritten. Just these seven states are put back
    // at the end; sampler 0, its texture and the shader set stay as this pass leaves them.
    before[i] = device->GetRenderStateCached(kSaved[i]);
    SetRenderState(kSaved[i], kValues[i]);
  }
  SetSamplerState(0, kMinFilter, 1);
  SetSamplerState(0, kMagFilter, 1);
  SetSamplerState(0, kMipFilter, 1);
  SetSamplerState(0, kAddressU, 2);
  SetSamplerState(0, kAddressV, 2);
  if (RenderTargetManImp* targets = RenderTargetManImp::GetInstance()) {
    SetTexture(targets->Get(RenderTargetManImp::kSecondColorTexture), 0);
  }
  TLHG::HGViewportRect viewport;
  GetViewportRect(&viewport);
  const tl_float32 w = static_cast<tl_float32>(viewport.right - viewport.left);
  const tl_float32 h = static_cast<tl_float32>(viewport.bottom - viewport.top);
  Mtx44 projection, identity;
  // Maps pixel coordinates straight to the viewport with y pointing down, so the vertices below
  // can be given in pixels.
  MakeOrthographicMatrix(&projection, 0.0f, w, h, 0.0f, 0.0f, 1024.0f);
  Mtx44SetIdentity(&identity);
  TLHG::HGShaderContextEntity* context = GetShaderContext();
  // The matrices go to whichever of the two context types is current, so the shader set has to be
  // bound first. A context of another type receives none.
  if (auto* filter = TLHG::HGRememberedCast<ShaderContext_GW_FilterEntity>(context)) {
    filter->SetViewProjection(projection);
    filter->SetCameraWorld(identity);
  } else if (auto* flver = TLHG::HGRememberedCast<ShaderContext_FlverEntity>(context)) {
    flver->SetViewProjection(projection);
    flver->SetCameraWorld(identity);
  }
  // The half-pixel shift lines texels up with pixel centres, as Direct3D 9 needs for a one-to-one
  // copy. At 1024 x 720 the corners run from -0.5 to 1023.5 and from -0.5 to 719.5.
  const FanVertex fan[4] = {{-0.5f, -0.5f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                            {w - 0.5f, -0.5f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                            {w - 0.5f, h - 0.5f, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                            {-0.5f, h - 0.5f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
  DrawPrimitiveUP(5, 4, fan, sizeof(FanVertex));
  for (int i = 0; i < 7; ++i) SetRenderState(kSaved[i], before[i]);
  // Opens the way for SwitchToAlternateTargets(false). The flag is not cleared again, so it holds
  // for the rest of the context's life.
  if (saved) prepassDone_ = 1;
  RestoreTargets();
}

void ZarnDrawContext::BindShaderSetWithEdge(tl_uint32 handle, tl_uint32 edge) {
  if (handle) {
    if (auto* set = TLHG::HGRememberedCast<ZarnShaderSetEntity>(GetSystem()->GetEntityManager()->FindLiveEntity(handle))) {
      // Any non-zero edge becomes 1. A handle that is not one of the game's shader sets skips this
      // step and is still bound below.
      set->SetMultiStreamEdge(edge != 0 ? 1u : 0u);
    }
  }
  SetShaderSet(handle);
}

// A null name goes straight to the fallback, and so does a name that is registered but has no
// entity yet. Without a texture manager the answer is null.
ZarnTextureEntity* ZarnDrawContext::FindTexture(const tl_wchar* name) const {
  if (!texMan_) return nullptr;
  if (TexEntResCap* found = name ? texMan_->Find(name) : nullptr) {
    if (found->GetEntity()) return found->GetEntity();
  }
  TexEntResCap* invalid = texMan_->Find(u"SYSTEX_INVALID");
  return invalid ? invalid->GetEntity() : nullptr;
}

void ZarnDrawContext::SetEnvLightSamplerStates(tl_uint32 sampler) {
  SetSamplerState(sampler, kMinFilter, 3);
  SetSamplerState(sampler, kMagFilter, 3);
  SetSamplerState(sampler, kMipFilter, 2);
  SetSamplerState(sampler, kMaxMipLevel, 0);
  SetSamplerState(sampler, kMaxAnisotropy, 13);
  SetSamplerState(sampler, kAddressU, 1);
  SetSamplerState(sampler, kAddressV, 1);
}

// ---- draw-parameter banks and environment lights

namespace {

// Relaxed order is enough for these two, since each value stands alone and no other data is
// published through it.
std::atomic<tl_int32> g_lightTextureMode{0};
std::atomic<bool> g_lightTextureDebug{false};

constexpr tl_int32 kNameUnits = 64;

// The sampler slots of the two lights' textures.
constexpr tl_uint32 kLightADiffuse = 11, kLightASpecular = 12, kLightBDiffuse = 13, kLightBSpecular = 14;

tl_int32 RowOf(tl_int16 id) { return id < 0 ? -1 : id & 0xFF; }

// A null model or an index past its count gives null, which the callers take as a material without
// special settings.
const MtdParam* ParamOf(const MdlMat* model, tl_uint32 index) {
  return model && index < model->count ? model->entries[index].param : nullptr;
}

// An out-of-range slot falls back to 0 and is not clamped to the nearest: 3 stays 3, but 4 and -1
// both give 0.
tl_int32 SpecularIndexOf(const MtdParam* param) {
  const tl_int32 i = param ? param->EnvSpcSlotNo : 0;
  return i >= 0 && i <= 3 ? i : 0;
}

}  // namespace

void ZarnDrawContext::SetLightTextureMode(tl_int32 mode) { g_lightTextureMode.store(mode, std::memory_order_relaxed); }
void ZarnDrawContext::SetLightTextureDebug(bool on) { g_lightTextureDebug.store(on, std::memory_order_relaxed); }

// The fallback index has to belong to the same kind as the one asked for; nothing here checks it.
// The answer is null when the default slot had no bank of that kind either.
TLHG::HGEntity* ZarnDrawContext::BankOf(tl_uint32 slot, tl_uint32 kind, tl_int32 fallback) const {
  const auto* banks = dynamic_cast<const DrawParamBankTable*>(drawParam_);
  if (banks && slot < kDrawParamDefaultSlot + 1) {
    if (TLHG::HGEntity* own = banks->GetBankEntity(slot, kind)) return own;
  }
  return defaults_[fallback];
}

TLHG::HGEntity* ZarnDrawContext::GetBankParameterA(tl_uint32 slot) const { return BankOf(slot, kDrawParamKindLight, 1); }
TLHG::HGEntity* ZarnDrawContext::GetBankParameterB(tl_uint32 slot) const { return BankOf(slot, kDrawParamKindFog, 0); }
TLHG::HGEntity* ZarnDrawContext::GetBankParameterC(tl_uint32 slot) const {
  return BankOf(slot, kDrawParamKindLightScattering, 3);
}

// Id 0x0305 means slot 3 and, through RowOf, row 5. Id 0x0C05 names slot 12, which is past the
// last one, and so reads row 5 of the default slot. The answer is null if the entity found is not
// a light bank.
const EnvLightBank* ZarnDrawContext::LightBankOf(tl_int16 id) const {
  tl_uint32 slot = id < 0 ? kDrawParamDefaultSlot : (static_cast<tl_uint32>(id) >> 8) & 0x7Fu;
  if (slot > kDrawParamDefaultSlot) slot = kDrawParamDefaultSlot;
  return dynamic_cast<const EnvLightBank*>(GetBankParameterA(slot));
}

void ZarnDrawContext::BindLightSamplers(tl_uint32 diffuseSampler, tl_uint32 specularSampler, TLHG::HGEntity* diffuse,
                                        TLHG::HGEntity* specular) {
  SetEnvLightSamplerStates(diffuseSampler);
  // A missing texture is passed on as handle 0 and not skipped, so the call is made for the
  // sampler in either case.
  SetTexture(diffuse ? diffuse->GetHandle() : 0, diffuseSampler);
  SetEnvLightSamplerStates(specularSampler);
  SetTexture(specular ? specular->GetHandle() : 0, specularSampler);
}

void ZarnDrawContext::BindEnvLightTextures(const MdlMat* model, tl_uint32 index, tl_int16 lightA, tl_int16 lightB) {
  const MtdParam* param = ParamOf(model, index);
  const tl_int32 mode = g_lightTextureMode.load(std::memory_order_relaxed);
  // Any one condition is enough. When none holds, samplers 11 to 14 keep whatever they had.
  if (mode != 3 && mode != 4 && !(param && param->LightingType == 3) &&
      !g_lightTextureDebug.load(std::memory_order_relaxed)) {
    return;
  }
  const tl_int32 spec = SpecularIndexOf(param);
  TLHG::HGEntity* textures[2][2] = {};
  const tl_int16 ids[2] = {lightA, lightB};
  for (int k = 0; k < 2; ++k) {
    // Equal ids give equal textures, so the second pair is copied and the lookups are saved. This
    // relies on light A being resolved first.
    if (k == 1 && lightB == lightA) {
      textures[1][0] = textures[0][0];
      textures[1][1] = textures[0][1];
      break;
    }
    const EnvLightBank* bank = LightBankOf(ids[k]);
    const tl_int32 row = RowOf(ids[k]);
    tl_wchar name[kNameUnits];
    textures[k][0] = bank ? bank->GetDiffuseTexture(row) : nullptr;
    // The bank's own texture has priority, and only a missing one costs a search by name. Without
    // a bank a fixed name is searched instead.
    if (!textures[k][0]) {
      if (bank) {
        bank->GetDiffuseName(row, name, kNameUnits);
      } else {
        TLFormatW(name, kNameUnits - 1, u"envLight");
      }
      textures[k][0] = FindTexture(name);
    }
    textures[k][1] = bank ? bank->GetSpecularTexture(row, spec) : nullptr;
    if (!textures[k][1]) {
      if (bank) {
        bank->GetSpecularName(row, spec, name, kNameUnits);
      } else {
        TLFormatW(name, kNameUnits - 1, u"envLightSpc");
      }
      textures[k][1] = FindTexture(name);
    }
  }
  BindLightSamplers(kLightADiffuse, kLightASpecular, textures[0][0], textures[0][1]);
  BindLightSamplers(kLightBDiffuse, kLightBSpecular, textures[1][0], textures[1][1]);
}

void ZarnDrawContext::BindGIEnvLightTextures(const MdlMat* model, tl_uint32 index, tl_int16 lightA, tl_int32 valueA,
                                             tl_int16 lightB, tl_int32 valueB) {
  if (!g_lightTextureDebug.load(std::memory_order_relaxed)) return;
  const tl_int32 spec = SpecularIndexOf(ParamOf(model, index));
  TLHG::HGEntity* textures[2][2] = {};
  const tl_int16 ids[2] = {lightA, lightB};
  const tl_int32 values[2] = {valueA, valueB};
  for (int k = 0; k < 2; ++k) {
    // The id picks the bank and the value picks the name inside it, so both have to match before
    // the first light's textures can be reused.
    if (k == 1 && lightB == lightA && valueB == valueA) {
      textures[1][0] = textures[0][0];
      textures[1][1] = textures[0][1];
      break;
    }
    const EnvLightBank* bank = LightBankOf(ids[k]);
    tl_wchar name[kNameUnits];
    // Without a bank the names have nothing to name: the lookups give the invalid texture.
    name[0] = 0;
    if (bank) bank->GetGiDiffuseName(values[k], name, kNameUnits);
    textures[k][0] = FindTexture(name);
    name[0] = 0;
    if (bank) bank->GetGiSpecularName(values[k], spec, name, kNameUnits);
    textures[k][1] = FindTexture(name);
  }
  BindLightSamplers(kLightADiffuse, kLightASpecular, textures[0][0], textures[0][1]);
  BindLightSamplers(kLightBDiffuse, kLightBSpecular, textures[1][0], textures[1][1]);
}

// ---- factory

bool ZarnDrawContextFactoryEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  // Each case reads exactly the bytes its command carries, in the order they were written. An
  // unknown code returns false with nothing read from the stream.
  switch (code) {
    case kCmdDrawContextDepthOptions:
      options[0] = reader->ReadU8();
      options[1] = reader->ReadU8();
      return true;
    case kCmdDrawContextCullingCamera:
      options[2] = reader->ReadU8();
      return true;
    case kCmdDrawContextConditionalRendering:
      options[3] = reader->ReadU8();
      return true;
    default:
      return false;
  }
}

TLHG::HGDrawContext* ZarnDrawContextFactoryEntity::CreateDrawContext(TLGR::TLDrawDevice* device) {
  TLKR::TLAllocator* heap = TLHG::HGGetEntityHeap(GetOwner());
  void* block = TLAllocate(sizeof(ZarnDrawContext), 128, heap);
  if (!block) return nullptr;
  // Placement new does not free the block when the constructor throws, so it is returned to the
  // same heap here before the exception goes on.
  try {
    return ::new (block) ZarnDrawContext(device, GetOwner(), *this);
  } catch (...) {
    TLDeallocateToHeap(block, heap);
    throw;
  }
}

// The seed and the factory carry the environment as a handle, which is looked up only when a
// context is made. The environment therefore has to be live by then, not when the seed is
// recorded.
HGEntity* ZarnDrawContextFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnDrawContextFactoryEntity>(system, handle, drawEnv);
}

tl_uint32 CreateDrawContextFactory(TLHG::HGSystem* system, tl_uint32 drawEnv) {
  return RecordGameSeed<ZarnDrawContextFactoryEntitySeed>(system, drawEnv);
}

}  // namespace NS_ZARN
