/*
 * Builds the renderer's cameras, shadow renderer and draw plans once, then steers them every
 * frame. The constructor records the passes into plans; Update records none and changes only what
 * they refer to: camera matrices, mask words, skip flags, textures and constants. CopyCameras and
 * SetDrawParamTargets supply the view and parameter ids, which Update blends, looks up in the
 * parameter tables and sends on. BuildCubeFacePlan records the same scene passes into a caller's
 * plan for one cube face. The file-level hooks for effects, image filter and debug menu are read
 * at construction, so they must be set before it.
 */
#include "Source/DrawRender/GameRend.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"
#include "Math/Primitives.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/LensFlare.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Gfx/ZarnDisplayOption.h"
#include "Source/Gfx/ZarnGPUTimeMarker.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Res/Param/ParamTable.h"

namespace NS_ZARN {

namespace {

// Update stores this from characterGroup and MainGroupWord reads it. Relaxed order is enough here
// because the flag announces no other data.
std::atomic<bool> g_characterVisible{true};
// Holds near * far, far - near, far and near, in that order. GetFxCameraDepth hands out this array
// itself, so its readers see the values change at step 10 of Update.
tl_float32 g_fxCameraDepth[4] = {};
DbgMenuNode* g_debugRoot = nullptr;
EzDraw* g_debugDrawers[2] = {};
tl_uint32 g_fallbackDrawContextFactory = 0;
bool (*g_fullScreenMenuQuery)() = nullptr;
GameRendPostEffectsMaker g_postEffectsMaker = nullptr;
// The constructor copies this into effects_ and takes references on the copy, so a later
// SetEffects does not reach a renderer that already exists.
GameRendEffects g_effects = {0, 0, nullptr};

// The world-space (0) or screen-space (1) debug drawer.
EzDraw* DebugDrawer(tl_int32 i) {
  // A drawer set through SetDebugDrawers wins over the manager's. The result may be null, which
  // the drawing methods test for.
  if (g_debugDrawers[i]) return g_debugDrawers[i];
  HgManImp* hg = HgManImp::GetInstance();
  return hg ? hg->GetEzDraw(i) : nullptr;
}

// Stage bits by switch index (DepthNormal ... ShadowDepthTexEdge).
constexpr tl_uint32 kStageBits[10] = {0x1u,      0x10u,     0x100u,    0x1000u,      0x10000u,
                                      0x80000u,  0x100000u, 0x1000000u, 0x40000000u, 0x80000000u};

// clamp(v, 0, 1) x 255, plus 0.5 with the sign, truncated toward zero.
tl_uint32 Channel(tl_float32 v) {
  const tl_float32 c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  const tl_float32 s = c * 255.0f;
  return static_cast<tl_uint32>(static_cast<tl_int32>(s + (s < 0.0f ? -0.5f : 0.5f)));
}
// Builds 0x00RRGGBB with equal channels and the top byte zero: 0.25 gives 63.75 + 0.5, cut to 64,
// so 0x404040.
tl_uint32 Grey(tl_float32 v) {
  const tl_uint32 c = Channel(v);
  return c << 16 | c << 8 | c;
}

// Whether the shake matrix times m gives m bit for bit, so the product can be left out:
// the shake is the identity and m holds no negative zero (which the product's zero terms
// could turn positive) and nothing but finite values.
bool LeavesUnchanged(const Mtx44& shake, const Mtx44& m) {
  // The comparison is by bytes, so an identity that holds a negative zero fails it and is simply
  // multiplied in.
  static const Mtx44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  if (std::memcmp(&shake, &kIdentity, sizeof shake) != 0) return false;
  for (const auto& row : m.m) {
    for (tl_float32 v : row) {
      if (!std::isfinite(v) || (v == 0.0f && std::signbit(v))) return false;
    }
  }
  return true;
}

const RenderTargetManImp* Targets() { return RenderTargetManImp::GetInstance(); }
// Without a render-target manager every target is handle 0, and the record methods run on with
// that handle.
tl_uint32 Target(RenderTargetManImp::Target t) { return Targets() ? Targets()->Get(t) : 0; }

ShadowCameraView ViewOf(const ZarnPersCam* camera) {
  ShadowCameraView view;
  view.world = camera->GetWorldMatrix();
  view.fov = camera->GetFov();
  view.aspect = camera->GetAspect();
  view.zNear = camera->GetNear();
  return view;
}

// Takes the world matrix as well as the perspective values. It does not call Update on the target;
// the callers do that where the camera's entity has to follow.
void CopyProjection(ZarnPersCam* to, const ZarnPersCam* from) {
  to->SetPerspective(from->GetFov(), from->GetAspect(), from->GetNear(), from->GetFar());
  to->SetMatrix44(from->GetWorldMatrix());
}

// The tables and rows of a blend record's two ids for one kind: an id names its set's
// table (the default set for none or a set above 11) and the row of its low byte (none
// for an id marked none). Found when both rows exist.
struct BlendRows {
  ParamResCap* from = nullptr;
  tl_int32 fromRow = -1;
  ParamResCap* to = nullptr;
  tl_int32 toRow = -1;
  bool found = false;
};

// Splits an id three ways: SetOf picks the table, bit 15 means no row, and the low byte is the
// row, so 0x0305 names row 5. An id marked none still gets a table but row -1, which RowsOf then
// rejects.
void RowOf(tl_uint16 id, ParamResCap* (*table)(tl_uint32), ParamResCap** out, tl_int32* row) {
  const tl_int32 set = GameRendParamBlend::SetOf(id);
  *out = table(set < 0 ? DrawParamManImp::kDefaultSlot : static_cast<tl_uint32>(set));
  *row = (id & 0x8000u) ? -1 : (id & 0xFF);
}

// The getter passed in selects the bank, so one lookup serves the shadow, tone-map,
// depth-of-field, tone-correction and lens-flare rows. When found is false the callers must not
// interpolate and use their defaults instead.
BlendRows RowsOf(const GameRendParamBlend& record, ParamResCap* (*table)(tl_uint32)) {
  BlendRows rows;
  RowOf(record.current, table, &rows.from, &rows.fromRow);
  RowOf(record.next, table, &rows.to, &rows.toRow);
  // The row counts are checked here because the low byte of an id can reach 255 whatever the
  // table's size.
  rows.found = rows.from && rows.to && rows.fromRow >= 0 && rows.toRow >= 0 &&
               rows.fromRow < rows.from->GetRowCount() && rows.toRow < rows.to->GetRowCount();
  return rows;
}

// The slot of the tone map's value that holds the light-shaft intensity.
constexpr int kToneMapLightShaftIntensity = 11;

// A shadow row over the block: direction, colour (bytes / 255) and strength (percent),
// then the nine values in block order.
void ApplyShadowRow(const ShadowBankValue& v, LispShadowParam* p) {
  for (int i = 0; i < 4; ++i) p->lightDir[i] = v.v[i];
  for (int i = 0; i < 3; ++i) p->color[i] = v.v[4 + i] / 255.0f;
  p->color[3] = v.v[7] / 100.0f;
  for (int i = 0; i < 6; ++i) p->fit[i] = v.v[8 + i];
  p->alignFalloff = v.v[14];
  p->startDistance = v.v[15];
  p->farDistance = v.v[16];
}

}  // namespace

// ---- blends

void GameRendParamBlend::SetTarget(tl_uint16 id, tl_float32 time) {
  // A repeated target returns at once, so the same ids can be sent every frame without restarting
  // a blend.
  if (id == next) return;
  // There is nothing to interpolate to or from an id marked none, so the change is immediate; a
  // negative time asks for the same. With current equal to next, Step then leaves the record
  // alone.
  if ((id & 0x8000u) || (next & 0x8000u) || time < 0.0f) {
    current = next = id;
    duration = -1.0f;
    elapsed = rate = 0.0f;
    return;
  }
  // Turning back to the row the blend came from swaps its ends and mirrors the time, which keeps
  // the picture continuous. With duration 0.5 and elapsed 0.2 the rate was 0.4; after the swap
  // elapsed is 0.3 and the rate 0.6, the same mix seen from the other end.
  if (id == current && duration == time) {
    current = next;
    next = id;
    elapsed = duration - elapsed;
    rate = duration > 0.0f ? elapsed / duration : 0.0f;
    return;
  }
  // Any other id starts a new blend from current at rate 0, and progress towards the previous
  // target is dropped.
  next = id;
  duration = time;
  elapsed = rate = 0.0f;
}

void GameRendParamBlend::Step(tl_float32 dt) {
  if (next == current) return;
  elapsed += dt;
  // Reaching the end makes next the current row, so the rate stays below 1 while a blend runs. A
  // duration of 0 ends here on its first step, before the division below could see it.
  if (elapsed >= duration) {
    current = next;
    duration = -1.0f;
    elapsed = rate = 0.0f;
  } else {
    rate = elapsed / duration;
  }
}

// ---- cameras

void GameRendCameraSet::Clear() {
  // Frees the cameras this set owns and clears the pointers, so a second call only deletes nulls.
  delete main;
  delete culling;
  for (ZarnShadowCam*& c : shadow) {
    delete c;
    c = nullptr;
  }
  delete reflection;
  main = nullptr;
  culling = nullptr;
  reflection = nullptr;
}

// One set of switches shared by all renderers, made on first use. The slice count and shadow map
// size are taken when a renderer is built or a pass recorded, while the group switches are read
// again for each mask update.
GameRend::Globals& GameRend::Settings() {
  static Globals globals;
  return globals;
}

// Read only by the constructor, for the point-light manager and the debug menu, so it has to be
// set before a renderer is made. The same timing holds for the fallback factory and the image
// filter's maker; the full-screen menu query is called during Update.
void GameRend::SetDebugRoot(DbgMenuNode* root) { g_debugRoot = root; }

void GameRend::SetFallbackDrawContextFactory(tl_uint32 factory) { g_fallbackDrawContextFactory = factory; }
void GameRend::SetFullScreenMenuQuery(bool (*isOpen)()) { g_fullScreenMenuQuery = isOpen; }
void GameRend::SetPostEffectsMaker(GameRendPostEffectsMaker maker) { g_postEffectsMaker = maker; }
GameRendPostEffectsMaker GameRend::GetPostEffectsMaker() { return g_postEffectsMaker; }
// Null removes the effects: with zero handles the constructor takes no references and
// RecordEffectsScene records nothing.
void GameRend::SetEffects(const GameRendEffects* effects) { g_effects = effects ? *effects : GameRendEffects{0, 0, nullptr}; }

// Looked up on each debug draw, so it may change at run time. The pointers are borrowed and must
// outlive their use here; null returns that slot to the manager's drawer.
void GameRend::SetDebugDrawers(EzDraw* world, EzDraw* screen) {
  g_debugDrawers[0] = world;
  g_debugDrawers[1] = screen;
}

bool GameRend::IsCharacterVisible() { return g_characterVisible.load(std::memory_order_relaxed); }
const tl_float32* GameRend::GetFxCameraDepth() { return g_fxCameraDepth; }

// ---- construction

void CreatePointLightManIfAbsent() {
  // Keeps a manager that exists already. The destructor destroys it either way, whoever created
  // it, and the rumble manager is treated alike.
  if (!PointLightManImp::GetInstance()) PointLightManImp::Create(GetCameraHGSystem(), g_debugRoot);
}

void CreateRumbleManIfAbsent() {
  if (!RumbleManImp::GetInstance()) RumbleManImp::Create(TLGetDefaultHeap());
}

// Returns 0 without a graphics system; Skip ignores such a handle.
tl_uint32 GameRend::NewPlan() { return system_ ? RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system_) : 0; }

// The order matters: cameras come first because plans name their entities, then collectors, scenes
// and empty plans, then the image filter and lens flare whose plan handles are recorded, and the
// recording last. Without a graphics system the cameras, shadow renderer and markers are still
// made, but no plan is recorded.
GameRend::GameRend() {
  defaultMatrix_ = Mtx44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  random_.Seed(0);
  system_ = GetCameraHGSystem();
  HgManImp* hg = HgManImp::GetInstance();
  drawContextFactory_ = hg ? hg->GetDrawContextFactory() : g_fallbackDrawContextFactory;
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  Globals& g = Settings();

  // 1. Slices, 2. the rumble manager.
  sliceCount_ = g.cascadeShadowMap ? 4 : 1;
  // The slice count is fixed from here on: the shadow cameras, the viewport rectangles and the
  // environment manager's layout all follow it, so a later change of the setting does not reach
  // this renderer.
  if (env) env->SetShadowSliceLayout(sliceCount_);
  CreatePointLightManIfAbsent();
  CreateRumbleManIfAbsent();

  // 3-4. Cameras.
  const tl_float32 fov = kDefaultFov, aspect = 1.7777778f, zNear = 0.05006707f, zFar = 3000.0f;
  cameras_.main = new ZarnStereoPersCam();
  cameras_.culling = new ZarnPersCam();
  cameras_.culling->SetPerspective(fov, aspect, zNear, zFar);
  cameras_.reflection = new ReflectCamera();
  cameras_.reflection->SetPerspective(fov, aspect, zNear, zFar);
  cameras_.main->RecreateCameraEntity();
  cameras_.culling->RecreateCameraEntity();
  // Both camera entities must have been created by now, since the link is made by handle.
  cameras_.main->SetLinkedEntityHandle(cameras_.culling->GetEntityHandle());
  cameras_.reflection->RecreateCameraEntity();
  for (tl_int32 i = 0; i < sliceCount_; ++i) {
    cameras_.shadow[i] = new ZarnShadowCam();
    // Starting values only: SendShadowSlices replaces them with the fitted bounds of each slice.
    cameras_.shadow[i]->SetProjection(0.0f, 720.0f, 0.0f, 1280.0f, 0.0f, 1024.0f);
    cameras_.shadow[i]->RecreateCameraEntity();
  }
  // Derived from the main camera, so its projection must have been set before.
  cameras_.reflection->SetFromMirror(reflectionHeight, cameras_.main);
  follow_ = new ZarnPersCam();
  follow_->SetPerspective(fov, aspect, zNear, zFar);
  follow_->RecreateCameraEntity();
  // This camera only holds the view that shadows are fitted to. It gets no entity of its own,
  // because it is read through ViewOf and never named in a plan.
  shadowReference_ = new ZarnPersCam();
  shadowReference_->SetPerspective(fov, aspect, zNear, zFar);

  // 5. The shadow renderer.
  shadow_ = new LispShadowRenderer();
  shadow_->SetSplitCount(sliceCount_);
  shadowParam.SetDefault();

  if (system_) {
    // 6. Collector factories and scenes, over the effects manager's when there is one
    // (each held by a reference of the renderer's while it lives: the area scene and the
    // collectors point at them).
    effects_ = g_effects;
    for (tl_uint32 h : {effects_.scene, effects_.collectorFactory}) {
      if (h) HGCommandWriter::AddRefEntity(system_->GetWriter(), h);
    }
    // The three flag rows differ in which one flag is set. Collector 0 serves the ordinary passes,
    // 1 the reflection pass, where Update also sets its clip height, and 2 the light-shaft mask.
    static const tl_uint8 kModes[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
      collectors_[i] = CreateOTCollectorFactory(system_, 256u, -12.0f, 500.0f, 0x3000000u, kModes[i][0], kModes[i][1],
                                                kModes[i][2], effects_.collectorFactory);
    }
    ZarnEntityFactory factory(system_);
    areaScene_ = factory.CreateAreaScene(effects_.scene);
    TLHG::HGCommandWriter* w = system_->GetWriter();
    // Each block scene is attached to the area scene, so a pass that targets the area scene needs
    // no block handles. The destructor detaches them again before it releases them.
    for (tl_uint32& block : blockScenes_) {
      block = factory.CreateBlockScene(100, 100);
      HGCommandWriter::PushCmd56(w, areaScene_, block);
    }
  }
  // 7. GPU time markers.
  markers_[0] = new ZarnGPUTimeMarker(0);
  // Marker 1 encloses the root plan and feeds the MSAA switch. Marker 0 encloses the two effects
  // plans and feeds the off-screen switch.
  markers_[1] = new ZarnGPUTimeMarker(1);
  if (system_) {
    // 8. Plans and masks.
    rootPlan_ = NewPlan();
    zPrePlan_ = NewPlan();
    offPlan_ = NewPlan();
    onPlan_ = NewPlan();
    // Both plans of a pair are put into the passes, and a skip flag chooses between them, so
    // switching MSAA needs no new recording.
    for (auto& pair : msaaPlans_) {
      pair[0] = NewPlan();
      pair[1] = NewPlan();
    }
    velocityPlan_ = NewPlan();
    lightShaftPlan_ = NewPlan();
    for (tl_uint32& m : stageMasks_) m = RecordGameSeed<TLHG::HGDrawPlan_AddDrawStageMaskEntitySeed>(system_);
    for (tl_uint32& m : groupMasks_) m = RecordGameSeed<TLHG::HGDrawPlan_AddDrawGroupMaskEntitySeed>(system_);
    // 9. Switches and mask words.
    SendDepthPrePass();
    SendMasks();
    // 10. The water-height texture and its surface.
    const ZarnTextureCreateRecord creation = {0, 1, 0, 0};
    ZarnSurfaceRecord surface = {};
    surface.flags[0] = 1;
    waterTexture_ = CreateRenderTexture(system_, 512, 360, 6, creation, surface);
    waterSurface_ = CreateTextureSurface(system_, waterTexture_);
    // 11. The scene copy is what distortion effects read.
    if (effects_.setDistortionTexture) effects_.setDistortionTexture(Target(RenderTargetManImp::kSceneCopyTexture));
    // 12. The image filter, with the off-screen effects' depth and colour.
    if (g_postEffectsMaker) {
      // The filter has to exist before RecordPlans and RecordRoot, which ask it for plan handles
      // while they record. It is given the half-size colour that the off-screen effects pass draws
      // into.
      const RenderTargetManImp* t = Targets();
      postEffects_ = g_postEffectsMaker(system_, t ? t->GetHalfDepthSurface() : 0, t ? t->GetHalfColorTexture(1) : 0);
    }
    // The lens flare, its cameras, entities and plans.
    lensFlare_ = new LensFlare(system_, true);
    // 13. The plans; the scene clear follows the colour scale in force now.
    sceneClear_ = Grey(0.25f / DrawEnvMan::GetColorScale());
    // RecordPlans fills the smaller plans and RecordRoot then chains them. The clear colour must
    // be set before this, because its value is written into the clear command: a colour scale of
    // 0.5 gives Grey(0.5), or 0x808080.
    RecordPlans();
    RecordRoot();
  }
  // 14. The debug camera.
  dbgCamera_ = new DbgCamera();
  dbgCamera_->SetPerspective(fov, aspect, zNear, zFar);
  CopyProjection(dbgCamera_, cameras_.main);
  // 15. Registration and the debug menu.
  if (hg) hg->SetGameRend(this);
  BuildDebugMenu(g_debugRoot);
}

// Unregisters first so that the manager no longer hands out this object, then removes the menu,
// releases the graphics entities, and deletes the helper objects and cameras last.
GameRend::~GameRend() {
  HgManImp* hg = HgManImp::GetInstance();
  if (hg) {
    hg->SetGameRend(nullptr);
    hg->SetLuminanceTexture(0);
  }
  RemoveDebugMenu();
  delete dbgCamera_;
  dbgCamera_ = nullptr;
  if (system_) {
    TLHG::HGCommandWriter* w = system_->GetWriter();
    // Clears the handle after releasing it, so no handle is released twice through the same
    // member.
    auto release = [w](tl_uint32& h) {
      if (h) HGCommandWriter::ReleaseEntity(w, h);
      h = 0;
    };
    for (tl_uint32& h : blockScenes_) {
      // The block scenes are detached while the area scene is still held, because the command
      // names both.
      if (h && areaScene_) HGCommandWriter::PushCmd57(w, areaScene_, h);
    }
    release(areaScene_);
    for (tl_uint32& h : blockScenes_) release(h);
    for (tl_uint32& h : collectors_) release(h);
    for (tl_uint32* h : {&rootPlan_, &zPrePlan_, &offPlan_, &onPlan_, &velocityPlan_, &lightShaftPlan_}) release(*h);
    for (auto& pair : msaaPlans_) {
      release(pair[0]);
      release(pair[1]);
    }
    for (tl_uint32& h : stageMasks_) release(h);
    for (tl_uint32& h : groupMasks_) release(h);
    release(waterSurface_);
    release(waterTexture_);
    // The effects manager's entities last: the scenes, collectors and plans above name them.
    if (effects_.setDistortionTexture) effects_.setDistortionTexture(0);
    release(effects_.scene);
    release(effects_.collectorFactory);
    if (DrawEnvMan* env = DrawEnvMan::GetInstance()) {
      // The environment manager lives on, so it must drop its handles, among them the water-height
      // texture just released.
      env->SetShadowTexture(0);
      env->SetReflectionTexture(0);
      env->SetSceneCopyTexture(0);
      env->SetWaterHeightTexture(0);
      env->SetHalfResolutionTexture(0);
    }
  }
  delete lensFlare_;
  lensFlare_ = nullptr;
  delete shadow_;
  TLDelete(postEffects_);
  postEffects_ = nullptr;
  delete follow_;
  delete shadowReference_;
  shadow_ = nullptr;
  follow_ = shadowReference_ = nullptr;
  cameras_.Clear();
  // These two go without a test for who created them; anything else that uses them must be done by
  // now.
  RumbleManImp::Destroy();
  PointLightManImp::Destroy();
  // Update is what refreshes the pad's strength, so the last value is set to zero here or it would
  // stay in force.
  PadMan::SetUserRumble(0.0f, 0.0f);
  delete markers_[0];
  delete markers_[1];
}

// ---- the plan

void GameRend::Skip(tl_uint32 plan, bool skipped) {
  // Sets the flag on the plan entity itself, so it takes effect wherever that plan is included. A
  // zero plan is ignored, which lets callers pass optional plans unchecked.
  if (plan && system_) HGCommandWriter::PushCmd21Byte(system_->GetWriter(), plan, skipped ? 1 : 0);
}

// Adds both variants of a step. StepMsaaSwitch gives them opposite skip flags, so only one of the
// two runs.
void GameRend::AddPair(tl_uint32 plan, tl_int32 pair) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  HGCommandWriter::AddDrawPlan(w, plan, msaaPlans_[pair][0]);
  HGCommandWriter::AddDrawPlan(w, plan, msaaPlans_[pair][1]);
}

// Records one camera bracket with the scenes drawn inside it, always culled by the culling camera,
// also when another camera draws. Callers record their stage mask first. The two flags choose the
// scenes: the off-screen pass draws effects only, the mask passes the area only, the depth
// pre-pass both.
void GameRend::RecordCamera(tl_uint32 plan, tl_uint32 camera, tl_uint8 culling, bool effects, bool area) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  HGCommandWriter::BeginTargetCamera(w, plan, camera, culling);
  HGCommandWriter::AddCullingCamera(w, plan, cameras_.culling->GetEntityHandle());
  if (area) {
    HGCommandWriter::BeginTargetScene(w, plan, areaScene_);
    HGCommandWriter::EndTargetScene(w, plan);
  }
  if (effects) RecordEffectsScene(plan);
  HGCommandWriter::EndTargetCamera(w, plan);
}

// Must be called inside an open camera bracket. The effects' own collector factory is added inside
// the scene bracket, after the one the pass has set.
void GameRend::RecordEffectsScene(tl_uint32 plan) {
  if (!effects_.scene) return;
  TLHG::HGCommandWriter* w = system_->GetWriter();
  HGCommandWriter::BeginTargetScene(w, plan, effects_.scene);
  if (effects_.collectorFactory) HGCommandWriter::AddCollectorFactory(w, plan, effects_.collectorFactory);
  HGCommandWriter::EndTargetScene(w, plan);
}

// Indexes msaaPlans_. The second target shares its depth surface with the scene target in both
// variants, which the pre-pass depends on.
enum Pair { kBeginScene, kBeginSecond, kEndTarget, kResolveScene, kResolveSecond, kResolveDown };

// Fills every plan except the root, which refers to these by handle. Later calls change only their
// skip flags and the mask entities they name, so this runs once.
void GameRend::RecordPlans() {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const RenderTargetManImp* t = Targets();
  const tl_uint32 sceneColor = Target(RenderTargetManImp::kSceneColorSurface);
  const tl_uint32 sceneDepth = Target(RenderTargetManImp::kSceneDepthSurface);
  const tl_uint32 sceneCopy = Target(RenderTargetManImp::kSceneCopyTexture);
  const tl_uint32 main = cameras_.main->GetEntityHandle();
  const tl_uint32 halfDepth = t ? t->GetHalfDepthSurface() : 0;

  // The MSAA pairs: the first runs with MSAA, the second without.
  auto* p = msaaPlans_;
  HGCommandWriter::BeginTargetSurface(w, p[kBeginScene][0], Target(RenderTargetManImp::kMsaaColor1),
                                      Target(RenderTargetManImp::kMsaaDepth));
  HGCommandWriter::BeginTargetSurface(w, p[kBeginScene][1], sceneColor, sceneDepth);
  HGCommandWriter::BeginTargetSurface(w, p[kBeginSecond][0], Target(RenderTargetManImp::kMsaaColor2),
                                      Target(RenderTargetManImp::kMsaaDepth));
  HGCommandWriter::BeginTargetSurface(w, p[kBeginSecond][1], Target(RenderTargetManImp::kSecondColorSurface),
                                      sceneDepth);
  HGCommandWriter::EndTargetSurface(w, p[kEndTarget][0]);
  HGCommandWriter::EndTargetSurface(w, p[kEndTarget][1]);
  HGCommandWriter::FlushRenderTarget(w, p[kResolveScene][0], Target(RenderTargetManImp::kMsaaColor1), sceneCopy);
  HGCommandWriter::FlushRenderTarget(w, p[kResolveScene][1], sceneColor, sceneCopy);
  HGCommandWriter::FlushRenderTarget(w, p[kResolveSecond][0], Target(RenderTargetManImp::kMsaaColor2),
                                     Target(RenderTargetManImp::kSecondColorTexture));
  if (postEffects_ && postEffects_->GetDepthCopyPlan()) {
    HGCommandWriter::AddDrawPlan(w, p[kResolveSecond][0], postEffects_->GetDepthCopyPlan());
  }
  // Without MSAA the second target is drawn directly at its final surface, so this half of the
  // pair has no resolve to do and stays empty.
  HGCommandWriter::ClearDrawPlan(w, p[kResolveSecond][1]);
  HGCommandWriter::FlushRenderTarget(w, p[kResolveDown][0], Target(RenderTargetManImp::kMsaaColor1),
                                     Target(RenderTargetManImp::kMsaaResolveTexture));
  // The image filter brings the resolved scene into the scene colour; without one it is
  // copied there as it stands (the distortion pass and the screen copy read it there).
  if (postEffects_ && postEffects_->GetMsaaDownSamplePlan()) {
    HGCommandWriter::AddDrawPlan(w, p[kResolveDown][0], postEffects_->GetMsaaDownSamplePlan());
  } else {
    HGCommandWriter::StretchRect(w, p[kResolveDown][0], Target(RenderTargetManImp::kMsaaResolveTexture), sceneColor);
  }
  HGCommandWriter::ClearDrawPlan(w, p[kResolveDown][1]);
  // Starts with the multisampled variant active. The first StepMsaaSwitch call sets both flags of
  // each pair afresh.
  for (auto& pair : msaaPlans_) Skip(pair[1], true);

  // Depth pre-pass.
  AddPair(zPrePlan_, kBeginSecond);
  // The pre-pass fills the depth surface that the scene target also binds, so the opaque pass
  // starts with finished depth.
  HGCommandWriter::AddDrawPlan(w, zPrePlan_, stageMasks_[1]);
  HGCommandWriter::AddDrawPlan(w, zPrePlan_, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, zPrePlan_, collectors_[0]);
  RecordCamera(zPrePlan_, main, 0, true, true);
  AddPair(zPrePlan_, kEndTarget);

  // Off-screen effects.
  const tl_uint32 half2 = t ? t->GetHalfColorSurface(1) : 0;
  HGCommandWriter::BeginDrawPlan(w, offPlan_);
  HGCommandWriter::BeginTargetSurface(w, offPlan_, half2, halfDepth);
  HGCommandWriter::AddDrawStageMask(w, offPlan_, 0x2000000u);
  HGCommandWriter::AddDrawPlan(w, offPlan_, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, offPlan_, collectors_[0]);
  // Clears colour only, because the half-size depth must keep what the image filter's depth copy
  // put there at the end of the scene passes.
  HGCommandWriter::ClearRenderTarget(w, offPlan_, 1, 0xFF000000u, 1.0f, 0);
  RecordCamera(offPlan_, main, 0, true, false);
  HGCommandWriter::FlushRenderTargetOwn(w, offPlan_, half2);
  HGCommandWriter::EndTargetSurface(w, offPlan_);
  if (postEffects_ && postEffects_->GetOffscreenCompositePlan()) {
    HGCommandWriter::AddDrawPlan(w, offPlan_, postEffects_->GetOffscreenCompositePlan());
  }
  HGCommandWriter::EndDrawPlan(w, offPlan_);

  // On-screen effects (skipped until the switch says otherwise).
  HGCommandWriter::BeginDrawPlan(w, onPlan_);
  HGCommandWriter::BeginTargetSurface(w, onPlan_, sceneColor, sceneDepth);
  HGCommandWriter::AddDrawStageMask(w, onPlan_, 0x2000000u);
  HGCommandWriter::AddDrawPlan(w, onPlan_, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, onPlan_, collectors_[0]);
  RecordCamera(onPlan_, main, 0, true, false);
  HGCommandWriter::EndTargetSurface(w, onPlan_);
  HGCommandWriter::EndDrawPlan(w, onPlan_);
  Skip(onPlan_, true);

  // Velocity and light-shaft mask.
  RecordMaskPass(velocityPlan_, t ? t->GetHalfColorSurface(2) : 0, 0x600000u, groupMasks_[0], collectors_[0],
                 0x007F7FFFu);
  RecordMaskPass(lightShaftPlan_, t ? t->GetHalfColorSurface(3) : 0, 0x1010100u, groupMasks_[1], collectors_[2],
                 0x00000000u);
}

// Draws the area scene without effects into a half-size surface, against the half-size depth that
// it shares with other passes and does not clear. The stage word, group mask and collector are all
// that set the velocity and light-shaft passes apart.
void GameRend::RecordMaskPass(tl_uint32 plan, tl_uint32 surface, tl_uint32 stageWord, tl_uint32 groupMask,
                              tl_uint32 collector, tl_uint32 clear) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const RenderTargetManImp* t = Targets();
  HGCommandWriter::BeginTargetSurface(w, plan, surface, t ? t->GetHalfDepthSurface() : 0);
  HGCommandWriter::AddDrawStageMask(w, plan, stageWord);
  HGCommandWriter::AddDrawPlan(w, plan, groupMask);
  HGCommandWriter::AddCollectorFactory(w, plan, collector);
  HGCommandWriter::ClearRenderTarget(w, plan, 1, clear, 1.0f, 0);
  RecordCamera(plan, cameras_.main->GetEntityHandle(), 1, false, true);
  HGCommandWriter::FlushRenderTargetOwn(w, plan, surface);
  HGCommandWriter::EndTargetSurface(w, plan);
}

// Draws the slices into one shadow map, each through its own camera and into its own rectangle.
// Each camera serves for culling too, since the main culling camera would drop casters outside the
// view.
void GameRend::RecordShadowPass(tl_uint32 plan) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const tl_uint32 colour = Target(RenderTargetManImp::kShadowColorSurface);
  HGCommandWriter::BeginTargetSurface(w, plan, colour, Target(RenderTargetManImp::kShadowDepthSurface));
  HGCommandWriter::AddDrawPlan(w, plan, stageMasks_[0]);
  HGCommandWriter::AddDrawPlan(w, plan, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, plan, collectors_[0]);
  // Flag 1 is colour, so 6 leaves it out when there is no colour surface. The clear stands before
  // the first viewport and so covers the whole map.
  HGCommandWriter::ClearRenderTarget(w, plan, colour ? 7 : 6, 0xFFFFFFFFu, 1.0f, 255);
  const tl_int32 s = Settings().shadowMapSize;
  const tl_int32 h = s / 2;
  for (tl_int32 i = 0; i < sliceCount_; ++i) {
    const tl_uint32 camera = cameras_.shadow[i] ? cameras_.shadow[i]->GetEntityHandle() : 0;
    HGCommandWriter::BeginTargetCamera(w, plan, camera, 0);
    HGCommandWriter::AddCullingCamera(w, plan, camera);
    TLHG::HGDrawPlanRect rect = {0, 0, s, s};
    // A single slice uses the whole map, four take a quarter each. With a size of 2048, slice 1
    // starts at (1024, 0), slice 2 at (0, 1024), and slice 3 spans (1024, 1024) to (2048, 2048).
    if (sliceCount_ != 1) {
      rect.left = (i % 2) * s / 2;
      rect.top = (i / 2) * s / 2;
      rect.right = h + rect.left;
      rect.bottom = h + rect.top;
    }
    // The scissor box repeats the viewport so that a slice cannot write into its neighbour's
    // quarter.
    HGCommandWriter::AddViewportRect(w, plan, rect);
    HGCommandWriter::AddScissorBox(w, plan, rect);
    HGCommandWriter::BeginTargetScene(w, plan, areaScene_);
    HGCommandWriter::EndTargetScene(w, plan);
    HGCommandWriter::EndTargetCamera(w, plan);
  }
  HGCommandWriter::EndTargetSurface(w, plan);
}

// Sets its camera by hand instead of through RecordCamera, because the mirrored view must also do
// the culling. It draws with collector 1, whose clip height Update keeps at the mirror plane, and
// clears colour, depth and stencil.
void GameRend::RecordReflectionPass(tl_uint32 plan) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const RenderTargetManImp* t = Targets();
  const tl_uint32 surface = t ? t->GetQuarterColorSurface(0) : 0;
  const tl_uint32 camera = cameras_.reflection->GetEntityHandle();
  HGCommandWriter::BeginTargetSurface(w, plan, surface, t ? t->GetQuarterDepthSurface() : 0);
  HGCommandWriter::AddDrawPlan(w, plan, stageMasks_[5]);
  HGCommandWriter::AddDrawPlan(w, plan, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, plan, collectors_[1]);
  HGCommandWriter::ClearRenderTarget(w, plan, 7, Grey(0.25f), 1.0f, 0);
  HGCommandWriter::BeginTargetCamera(w, plan, camera, 1);
  HGCommandWriter::AddCullingCamera(w, plan, camera);
  HGCommandWriter::BeginTargetScene(w, plan, areaScene_);
  HGCommandWriter::EndTargetScene(w, plan);
  HGCommandWriter::EndTargetCamera(w, plan);
  HGCommandWriter::FlushRenderTargetOwn(w, plan, surface);
  HGCommandWriter::EndTargetSurface(w, plan);
}

// Clears the half-size depth surface that the effects and mask passes use later. It therefore has
// to stay ahead of RecordScenePasses, whose last step copies the scene's depth for them.
void GameRend::RecordWaterHeightPass(tl_uint32 plan) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const RenderTargetManImp* t = Targets();
  HGCommandWriter::BeginTargetSurface(w, plan, waterSurface_, t ? t->GetHalfDepthSurface() : 0);
  HGCommandWriter::AddDrawPlan(w, plan, stageMasks_[4]);
  HGCommandWriter::AddDrawPlan(w, plan, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, plan, collectors_[0]);
  HGCommandWriter::ClearRenderTarget(w, plan, 7, 0u, 1.0f, 0);
  RecordCamera(plan, cameras_.main->GetEntityHandle(), 0, false, true);
  HGCommandWriter::FlushRenderTargetOwn(w, plan, waterSurface_);
  HGCommandWriter::EndTargetSurface(w, plan);
}

// Records the eight steps from clear to resolve into the given plan, for the root and for a cube
// face alike. The steps pass depth and colour on through shared surfaces, so their order is part
// of the result.
void GameRend::RecordScenePasses(tl_uint32 plan) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const tl_uint32 main = cameras_.main->GetEntityHandle();
  // 1. The second target's clear.
  AddPair(plan, kBeginSecond);
  // This clear also resets the depth shared with the scene target. It is the only depth clear of
  // these steps, so it must come before the pre-pass.
  HGCommandWriter::ClearRenderTarget(w, plan, 7, 0xFFFFFFFFu, 1.0f, 255);
  AddPair(plan, kEndTarget);
  // 2. The depth pre-pass.
  HGCommandWriter::AddDrawPlan(w, plan, zPrePlan_);
  // 3. The scene clear (colour only: depth and stencil keep the pre-pass's).
  AddPair(plan, kBeginScene);
  HGCommandWriter::ClearRenderTarget(w, plan, 1, sceneClear_, 1.0f, 0);
  // 4. Opaque.
  HGCommandWriter::AddCollectorFactory(w, plan, collectors_[0]);
  HGCommandWriter::BeginTargetCamera(w, plan, main, 0);
  HGCommandWriter::AddDrawPlan(w, plan, stageMasks_[2]);
  HGCommandWriter::AddDrawPlan(w, plan, groupMasks_[0]);
  HGCommandWriter::AddCullingCamera(w, plan, cameras_.culling->GetEntityHandle());
  HGCommandWriter::BeginTargetScene(w, plan, areaScene_);
  HGCommandWriter::EndTargetScene(w, plan);
  RecordEffectsScene(plan);
  HGCommandWriter::EndTargetCamera(w, plan);
  // 5. The scene copy.
  AddPair(plan, kResolveScene);
  // The scene copy is taken while the target is still bound. It holds the opaque scene alone, as
  // water and translucent surfaces are not drawn until step 7.
  AddPair(plan, kEndTarget);
  AddPair(plan, kResolveSecond);
  // 6. The lens flare's occlusion test against the scene's depth, in the scene's target
  // (multisampled or not: the depth the opaque pass wrote).
  if (lensFlare_ && lensFlare_->GetOcclusionPlan()) {
    AddPair(plan, kBeginScene);
    HGCommandWriter::AddDrawPlan(w, plan, lensFlare_->GetOcclusionPlan());
    AddPair(plan, kEndTarget);
  }
  // 7. Water and translucent.
  AddPair(plan, kBeginScene);
  HGCommandWriter::AddDrawPlan(w, plan, stageMasks_[3]);
  HGCommandWriter::AddDrawPlan(w, plan, groupMasks_[0]);
  HGCommandWriter::AddCollectorFactory(w, plan, collectors_[0]);
  RecordCamera(plan, main, 0, false, true);
  AddPair(plan, kEndTarget);
  // 8. The down-sampling resolve, then the off-screen effects' depth copy.
  AddPair(plan, kResolveDown);
  if (postEffects_ && postEffects_->GetOffscreenDepthCopyPlan()) {
    HGCommandWriter::AddDrawPlan(w, plan, postEffects_->GetOffscreenDepthCopyPlan());
  }
}

void GameRend::RecordDistortionPass(tl_uint32 plan) {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  const tl_uint32 sceneColor = Target(RenderTargetManImp::kSceneColorSurface);
  HGCommandWriter::BeginTargetSurface(w, plan, sceneColor, Target(RenderTargetManImp::kSceneDepthSurface));
  // Refreshes the scene copy with everything drawn since step 5, including translucent surfaces
  // and effects. The distortion effects need this copy because they draw into the surface it is
  // taken from.
  HGCommandWriter::FlushRenderTarget(w, plan, sceneColor, Target(RenderTargetManImp::kSceneCopyTexture));
  HGCommandWriter::AddDrawStageMask(w, plan, 0x4000000u);
  RecordCamera(plan, cameras_.main->GetEntityHandle(), 0, true, false);
  HGCommandWriter::EndTargetSurface(w, plan);
}

// Chains the whole frame in drawing order. Shadow, reflection and water height come first because
// the scene reads their results. Marker and filter plans are optional and are added only when they
// have a handle.
void GameRend::RecordRoot() {
  TLHG::HGCommandWriter* w = system_->GetWriter();
  HGCommandWriter::AddDrawContextFactory(w, rootPlan_, drawContextFactory_);
  if (markers_[1]->GetBeginPlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, markers_[1]->GetBeginPlan());
  RecordShadowPass(rootPlan_);
  RecordReflectionPass(rootPlan_);
  RecordWaterHeightPass(rootPlan_);
  RecordScenePasses(rootPlan_);
  if (markers_[0]->GetBeginPlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, markers_[0]->GetBeginPlan());
  HGCommandWriter::AddDrawPlan(w, rootPlan_, offPlan_);
  // Both effects plans are always in the list; StepOffscreenSwitch lets exactly one of them run.
  HGCommandWriter::AddDrawPlan(w, rootPlan_, onPlan_);
  if (markers_[0]->GetEndPlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, markers_[0]->GetEndPlan());
  RecordDistortionPass(rootPlan_);
  // 9. The image filter's depth of field, the velocity and light-shaft masks, then the
  // post process, whose combine draws the frame's output.
  if (postEffects_ && postEffects_->GetDepthOfFieldPlan()) {
    HGCommandWriter::AddDrawPlan(w, rootPlan_, postEffects_->GetDepthOfFieldPlan());
  }
  HGCommandWriter::AddDrawPlan(w, rootPlan_, velocityPlan_);
  HGCommandWriter::AddDrawPlan(w, rootPlan_, lightShaftPlan_);
  if (postEffects_ && postEffects_->GetPostProcessPlan()) {
    HGCommandWriter::AddDrawPlan(w, rootPlan_, postEffects_->GetPostProcessPlan());
  } else if (const tl_uint32 scene = Target(RenderTargetManImp::kSceneColorTexture)) {
    // Without an image filter nothing combines the scene onto the screen: the scene
    // colour is copied to the default colour surface as it stands.
    HGCommandWriter::StretchRect(w, rootPlan_, scene, system_->GetDefaultSurfaceHandle(0));
  }
  // 10. The lens flare's elements over the frame's output.
  if (lensFlare_ && lensFlare_->GetFlarePlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, lensFlare_->GetFlarePlan());
  if (markers_[1]->GetEndPlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, markers_[1]->GetEndPlan());
}

// The index runs over pre-pass, off-screen, on-screen, velocity and light shaft; any other index
// gives 0.
tl_uint32 GameRend::GetPlan(tl_int32 i) const {
  const tl_uint32 plans[5] = {zPrePlan_, offPlan_, onPlan_, velocityPlan_, lightShaftPlan_};
  return i >= 0 && i < 5 ? plans[i] : 0;
}

// ---- masks and switches

tl_uint32 GameRend::StageWord(tl_int32 entity) const {
  // Gathers the bits of those listed switches that are on, so one switch can act in several masks:
  // stages 2 and 4 count for both the opaque word and the reflection word.
  auto bits = [this](std::initializer_list<int> list) {
    tl_uint32 word = 0;
    for (int i : list) word |= stages[i] ? kStageBits[i] : 0u;
    return word;
  };
  // The numbers are one above the index in stageMasks_: 1 shadow, 2 pre-pass, 3 opaque, 4
  // translucent, 5 water height, 6 reflection. With all switches on, case 3 gives 0x100 | 0x1000 |
  // 0x10000 | 0x80000 = 0x91100.
  switch (entity) {
    case 1: return bits({8, 9});
    case 2: return bits({0, 1});
    case 3: return bits({2, 3, 4, 5});
    case 4: return bits({6, 7}) | 0x10000000u;
    case 5: return 0x40000u;
    case 6: return bits({2, 4});
    default: return 0;
  }
}

// The top bit is set whatever the switches say. With every group on and characters visible the
// word is 0x8000007F; hiding the characters clears 0x4 and gives 0x8000007B.
tl_uint32 GameRend::MainGroupWord() const {
  const Globals& g = Settings();
  tl_uint32 word = 0x80000000u;
  if (g.groupMap) word |= 0x1;
  if (g.groupObj) word |= 0x2;
  if (g.groupChr && IsCharacterVisible()) word |= 0x4;
  if (g.groupSfx) word |= 0x8;
  if (g.groupRemo) word |= 0x70;
  return word;
}

tl_uint32 GameRend::LightShaftGroupWord() const {
  return 0x80000000u | (Settings().groupLightShaft ? 0x80u : 0u);
}

// The recorded plans refer to the mask entities, not to their values, so one update here reaches
// every pass that uses the mask.
void GameRend::SendMasks() {
  if (!system_) return;
  TLHG::HGCommandWriter* w = system_->GetWriter();
  for (int i = 0; i < 6; ++i) {
    if (stageMasks_[i]) HGCommandWriter::SetDrawStageMaskValue(w, stageMasks_[i], StageWord(i + 1));
  }
  if (groupMasks_[0]) HGCommandWriter::SetDrawGroupMaskValue(w, groupMasks_[0], MainGroupWord());
  if (groupMasks_[1]) HGCommandWriter::SetDrawGroupMaskValue(w, groupMasks_[1], LightShaftGroupWord());
}

// Keeps the plan and the draw context in step: the pre-pass plan is skipped or shown, and the
// context is told the matching depth options.
void GameRend::SendDepthPrePass() {
  if (!system_) return;
  Skip(zPrePlan_, !zPrePass);
  if (!drawContextFactory_) return;
  TLHG::HGCommandWriter* w = system_->GetWriter();
  if (zPrePass) {
    HGCommandWriter::SetDrawContextDepthOptions(w, drawContextFactory_, stages[0], stages[1]);
    HGCommandWriter::SetDrawContextConditionalRendering(w, drawContextFactory_, conditionalRendering);
  } else {
    // With the pre-pass off, its depth options and conditional rendering are sent as 0, whatever
    // their own switches hold.
    HGCommandWriter::SetDrawContextDepthOptions(w, drawContextFactory_, 0, 0);
    HGCommandWriter::SetDrawContextConditionalRendering(w, drawContextFactory_, 0);
  }
}

// Fits each slice and sends it to its camera and to the environment manager. UpdateSplits must
// have run for this view first, since the slice matrices build on its splits.
void GameRend::SendShadowSlices() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  // With the update switched off the reference keeps its last view, so the shadow fit freezes
  // while the main camera moves on.
  if (shadowCameraUpdate) CopyProjection(shadowReference_, cameras_.main);
  const ShadowCameraView view = ViewOf(shadowReference_);
  for (tl_int32 i = 0; i < sliceCount_; ++i) {
    // Leaves its result in the shadow renderer's own fields, which the next slice overwrites; all
    // uses must stay within the same turn of the loop.
    shadow_->ComputeShadowMatrix(view, i);
    ZarnShadowCam* camera = cameras_.shadow[i];
    if (camera) {
      camera->SendSliceMatrix(shadow_->lightViewProjection);
      camera->SetMatrix44(shadow_->lightWorld);
      const tl_float32* b = shadow_->bounds;
      // The bounds are stored with the pair that SetProjection takes second in front, hence the
      // order 2, 3, 0, 1. The depth pair keeps its place.
      camera->SetProjection(b[2], b[3], b[0], b[1], b[4], b[5]);
      camera->Update(0.0f);
    }
    if (env && i < 4) {
      Mtx44 m;
      shadow_->GetShadowTextureMatrix(&m);
      env->SetShadowSliceMatrix(i, m);
    }
  }
}

// Moves the effects between full and half-size drawing by their measured GPU time. A reading of 0
// means no new value, so the last one is used, and nothing is counted until a first reading has
// arrived.
void GameRend::StepOffscreenSwitch(tl_uint32 reading) {
  offReading = reading;
  if (reading != 0) offLastTime = reading;
  if (offLastTime != 0) {
    const bool expensive = offLastTime > kOffscreenThreshold;
    // Counts only frames whose time speaks against the present state, and one frame that agrees
    // starts the count over. Ten in a row are needed to switch, so a time that wavers around the
    // threshold does not make the picture flicker.
    if (offOn ? !expensive : expensive) {
      ++offCounter;
    } else {
      offCounter = 0;
    }
    if (offCounter >= 10) {
      offOn = offOn ? 0 : 1;
      offCounter = 0;
    }
  }
  // A fixed mode overrides the measured choice: 1 keeps off-screen drawing off and 2 keeps it on.
  if (offMode == 1) offOn = 0;
  if (offMode == 2) offOn = 1;
  if (DrawEnvMan* env = DrawEnvMan::GetInstance()) env->SetOffscreenEffects(offOn, offBilateral);
  // The flags are opposites, so the effects are drawn exactly once, by one plan or the other.
  Skip(offPlan_, !offOn);
  Skip(onPlan_, offOn != 0);
}

// Chooses MSAA from the frame's GPU time, then applies the things that forbid it, and sets the
// skip flags of all pairs. As above, a zero reading keeps the last time.
void GameRend::StepMsaaSwitch(tl_uint32 reading, bool fullScreenMenu) {
  if (reading != 0) msaaLastTime = reading;
  if (msaaMode == 0) {
    // Counts towards a switch while MSAA is on and the time is over the limit, or while it is off
    // and the time is under it. A time equal to the limit, or one that suits the state, resets the
    // count.
    const bool counts = msaaOn ? msaaLastTime > msaaLimit : msaaLastTime < msaaLimit;
    msaaCounter = counts ? static_cast<tl_uint8>(msaaCounter + 1) : 0;
    if (msaaCounter >= msaaFrameLimit) {
      msaaOn = msaaOn ? 0 : 1;
      msaaCounter = 0;
    }
  } else if (msaaMode == 2) {
    msaaOn = 1;
    msaaCounter = 0;
  } else if (msaaMode == 1) {
    msaaOn = 0;
    msaaCounter = 0;
  }
  if (msaaAuto) {
    // cameraReported has to be set again before each call, as it is cleared here. When it was not,
    // the automatic mode becomes 2; the branch above has already run, so that takes effect with
    // the next call.
    if (!cameraReported && msaaMode == 0) msaaMode = 2;
    cameraReported = 0;
  }
  const RenderTargetManImp* t = Targets();
  // This clears the state itself, so after the menu closes the automatic mode has to count its way
  // back. The user's option below affects only effectiveMsaa_.
  if ((fullScreenMenuCheck && fullScreenMenu) || !t || t->IsNoMsaaState()) msaaOn = 0;
  // The user's antialiasing option, when there is option data, without changing the state.
  const PcOptionData* options = GetPcOptionData();
  effectiveMsaa_ = msaaOn && (!options || options->antialiasing) ? 1 : 0;
  // Opposite flags on the two plans of a pair keep every begin matched by the end and resolve of
  // the same kind.
  for (auto& pair : msaaPlans_) {
    Skip(pair[0], !effectiveMsaa_);
    Skip(pair[1], effectiveMsaa_ != 0);
  }
  if (postEffects_) Skip(postEffects_->GetRestorePlan(), !effectiveMsaa_);
  if (DrawEnvMan* env = DrawEnvMan::GetInstance()) env->SetMsaa(effectiveMsaa_);
}

// ---- per frame

void GameRend::CopyCameras(const ZarnPersCam* view, GameRend* r, const ZarnPersCam* culling) {
  // Call this before Update, which then applies reset, debug camera and shake on top. The follow
  // camera copies the culling camera here and so keeps a view without shake for the frustum
  // drawing.
  if (!r || !view) return;
  CopyProjection(r->cameras_.main, view);
  CopyProjection(r->cameras_.culling, r->useCullCam && culling ? culling : view);
  CopyProjection(r->follow_, r->cameras_.culling);
}

void GameRend::SetDrawParamTargets(const tl_int16* ids, GameRend* r) {
  if (!r || !ids) return;
  // The cast carries the mark for none over from negative ids: -1 becomes 0xFFFF with bit 15 set,
  // and SetTarget then changes at once instead of blending over half a second.
  for (int k = 0; k < kParamKinds; ++k) r->blends[k].SetTarget(static_cast<tl_uint16>(ids[k]), 0.5f);
}

bool GameRend::GetMainCameraMatrix(Mtx44* out) const {
  if (!cameras_.main || !out) return false;
  *out = cameras_.main->GetWorldMatrix();
  return true;
}

// Only stores the request. The next Update puts the matrix and field of view into both cameras,
// replacing what CopyCameras gave them, and clears the flag.
void GameRend::ResetCamera(const Mtx44& matrix, tl_float32 fov) {
  resetFlag_ = 1;
  defaultMatrix_ = matrix;
  defaultFov_ = fov;
}

// Settles the cameras first (reset, debug camera, shake), because the shadow fit, reflection,
// depth values and level of detail are all derived from the main camera. Parameters come next,
// then the constants, and the GPU-time switches near the end.
void GameRend::Update(GameRend* r, tl_float32 dt) {
  if (!r) return;
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  ZarnStereoPersCam* main = r->cameras_.main;
  ZarnPersCam* culling = r->cameras_.culling;

  // 1. Reset.
  const tl_uint8 reset = r->resetFlag_;
  r->resetFlag_ = 0;
  // Published before SendMasks, which turns it into the character bit of the group word.
  g_characterVisible.store(r->characterGroup != 0, std::memory_order_relaxed);
  // Back to visible after each frame, so hiding the characters has to be requested again every
  // frame.
  r->characterGroup = 1;
  if (reset) {
    for (ZarnPersCam* c : {static_cast<ZarnPersCam*>(main), culling}) {
      c->SetMatrix44(r->defaultMatrix_);
      c->SetFov(r->defaultFov_);
      c->Update(0.0f);
    }
    // The follow camera takes the reset view here, still ahead of the shake.
    CopyProjection(r->follow_, culling);
  }
  // 2. The debug camera.
  if (r->dbgCameraActive && r->dbgCamera_) CopyProjection(main, r->dbgCamera_);
  // 3. Camera shake.
  if (RumbleManImp* rumble = RumbleManImp::GetInstance()) {
    const tl_uint32 mask = reset ? 2u : 1u;
    rumble->Update(dt, mask);
    RumbleOutput out;
    const Mtx44& m = main->GetWorldMatrix();
    const float listener[4] = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    rumble->GetOutput(out, mask, listener);
    PadMan::SetUserRumble(out.largeStrength, out.smallStrength);
    if (r->cameraShake) {
      Mtx44 shake;
      std::memcpy(shake.m, out.transform, sizeof shake.m);
      for (ZarnPersCam* c : {static_cast<ZarnPersCam*>(main), culling}) {
        if (LeavesUnchanged(shake, c->GetWorldMatrix())) continue;
        Mtx44 moved;
        // The shake stands on the left and positions are in row 3, so it moves the camera in its
        // own space, not about the world origin. Both cameras get it, which keeps culling in line
        // with what is drawn.
        Mtx44Multiply(&moved, &shake, &c->GetWorldMatrix());
        c->SetMatrix44(moved);
      }
    }
  }
  // Both cameras are brought up to date only after their last change; everything below reads their
  // matrices.
  main->Update(0.0f);
  culling->Update(0.0f);
  // 4. The world offset.
  const Mtx44& placed = main->GetWorldMatrix();
  if (env && DrawEnvMan::IsWorldOffsetEnabled()) {
    env->SetWorldOffset(Vec4{placed.m[3][0], placed.m[3][1], placed.m[3][2], 0.0f});
  }
  // 5. Blends.
  for (GameRendParamBlend& b : r->blends) b.Step(dt);
  // 6. Parameters: the shadow block from the shadow banks, the light-shaft pass only
  // while the tone map's light-shaft intensity is above 0, the lens flare from the
  // extra lens-flare rows (the image filter takes the rest in SendPostEffects).
  const GameRendParamBlend* records = r->overrideFlag ? r->overrides : r->blends;
  // An override replaces the blends of all kinds for this frame only. The blends were stepped
  // above all the same, so they carry on without a gap. The lens flare comes before
  // SendPostEffects, which takes the light-shaft direction from it.
  r->UpdateLensFlare(records[kLensFlare]);
  // Start from the defaults every frame; otherwise a missing row would leave the previous frame's
  // values in force.
  r->shadowParam.SetDefault();
  const BlendRows shadowRows = RowsOf(records[kShadow], &ShadowBankMan::GetParam);
  if (shadowRows.found) {
    ShadowBankValue v;
    ShadowBankMan::Lerp(shadowRows.from, shadowRows.fromRow, shadowRows.to, shadowRows.toRow, records[kShadow].rate, &v);
    ApplyShadowRow(v, &r->shadowParam);
  }
  // Uses the final view of this frame, and must come before the shadow constants in step 11 and
  // the slices in step 12 are taken.
  r->shadow_->UpdateSplits(r->shadowParam, ViewOf(main), r->sliceEnds);
  tl_float32 lightShaft = 0.0f;
  const BlendRows toneRows = RowsOf(records[kToneMap], &ToneMapBankMan::GetParam);
  if (toneRows.found) {
    ToneMapBankValue v;
    // Only this one value is read afterwards, so only this one is given a starting value.
    v.v[kToneMapLightShaftIntensity] = 0.0f;
    ToneMapBankMan::Lerp(toneRows.from, toneRows.fromRow, toneRows.to, toneRows.toRow, records[kToneMap].rate, &v);
    lightShaft = v.v[kToneMapLightShaftIntensity];
  }
  r->Skip(r->lightShaftPlan_, !(lightShaft > 0.0f));
  r->noiseTime += dt;
  const tl_float32 step = r->noiseFrames * (1.0f / 30.0f);
  // New noise is drawn once per period of noiseFrames thirtieths of a second: 3 frames make 0.1 s.
  // A long frame removes several periods but draws one pair. The test for a positive step keeps
  // the subtraction loop from running for ever at 0.
  if (step > 0.0f && r->noiseTime >= step) {
    while (r->noiseTime >= step) r->noiseTime -= step;
    r->noiseValues[0] = r->random_.NextUnitFloat();
    r->noiseValues[1] = r->random_.NextUnitFloat();
    ++r->noiseDraws;
  }
  if (r->postEffects_) r->SendPostEffects(records, dt);
  r->lastFade[0] = Vec4{std::tan(main->GetFov() * 0.5f), r->waterFade, r->snowFade, 360.0f};
  // The second vector is a 512 x 360 size with its reciprocals, the size the water-height texture
  // is created with.
  r->lastFade[1] = Vec4{512.0f, 360.0f, 1.0f / 512.0f, 1.0f / 360.0f};
  if (env) env->SetFadeParams(r->lastFade[0], r->lastFade[1]);
  // 7. The override is for one frame.
  r->overrideFlag = 0;
  // 8. A full-screen menu hides the scene: no velocity pass (the camera blur and the
  // image filter's scene join here once the filter exists).
  const bool fullScreenMenu = r->fullScreenMenuCheck && g_fullScreenMenuQuery && g_fullScreenMenuQuery();
  r->Skip(r->velocityPlan_, fullScreenMenu);
  // 9. The clock.
  if (env) env->AddTime(dt);
  // 10. The depth values for the effects.
  const tl_float32 n = main->GetNear(), f = main->GetFar();
  // With a Direct3D perspective depth d, value 0 / (value 2 - d * value 1) gives back the view
  // distance: d = 0 yields near and d = 1 yields far.
  g_fxCameraDepth[0] = n * f;
  g_fxCameraDepth[1] = f - n;
  g_fxCameraDepth[2] = f;
  g_fxCameraDepth[3] = n;
  // 11. Shadow constants.
  if (env) {
    Vec4 params[4];
    r->shadow_->GetRangeParameters(&params[0].x);
    r->shadow_->GetColourParameters(&params[1].x);
    r->shadow_->GetSplitBoundaries(&params[2].x);
    params[3] = Vec4{r->shadowParam.lightDir[0], r->shadowParam.lightDir[1], r->shadowParam.lightDir[2],
                     r->shadowParam.lightDir[3]};
    env->SetShadowParams(params);
    env->SetShadowTexture(Target(RenderTargetManImp::kShadowColorTexture));
  }
  // 12. Shadow slices.
  r->SendShadowSlices();
  // 13. Reflection.
  r->cameras_.reflection->SetFromMirror(r->reflectionHeight, main);
  TLHG::HGCommandWriter* w = r->system_ ? r->system_->GetWriter() : nullptr;
  // The clip height must be the same as the mirror plane set on the reflection camera just above,
  // or geometry on the wrong side would show in the reflection.
  if (w && r->collectors_[1]) HGCommandWriter::SetOTCollectorClipHeight(w, r->collectors_[1], r->reflectionHeight);
  // 14. Textures.
  if (env) {
    const RenderTargetManImp* t = Targets();
    env->SetHalfResolutionTexture(t ? t->GetHalfColorTexture(4) : 0);
    env->SetReflectionTexture(t ? t->GetQuarterColorTexture(0) : 0);
    env->SetSceneCopyTexture(Target(RenderTargetManImp::kSceneCopyTexture));
    env->SetWaterHeightTexture(r->waterTexture_);
  }
  // 15. Block scene 1's group mask.
  if (w && r->blockScenes_[0]) HGCommandWriter::BlockSceneSetDrawGroupMask(w, r->blockMask_, r->blockScenes_[0]);
  // 16-17. Depth pre-pass and the mask words.
  r->SendDepthPrePass();
  // Sent every frame because the switches, the debug menu and the character flag may have changed
  // since the last one.
  r->SendMasks();
  // 18. The culling camera's frustum.
  r->DrawCullFrustum();
  // 19. The shadow renderer's debug volume.
  r->shadow_->SetDebugDraw(r->dbgViews[0]);
  r->shadow_->SetDebugEzDraw(DebugDrawer(0));
  // 20. Exposure: the image filter's current luminance texture (none without a filter or
  // with the read switched off).
  if (HgManImp* hg = HgManImp::GetInstance()) {
    hg->SetLuminanceTexture(r->exposureRead && r->postEffects_ ? r->postEffects_->GetLuminanceTexture() : 0);
  }
  // 21-22. GPU times and the two switches.
  for (ZarnGPUTimeMarker* m : r->markers_) m->Refresh();
  // The markers must be refreshed before this, since both switches work on the values just read.
  r->StepOffscreenSwitch(r->markers_[0]->GetValue());
  r->StepMsaaSwitch(r->markers_[1]->GetValue(), fullScreenMenu);
  // 23. The map views.
  r->DrawDebugViews();
  // 24. Edge culling by the culling camera.
  if (w && r->drawContextFactory_) {
    HGCommandWriter::SetDrawContextCullingCamera(w, r->drawContextFactory_,
                                                 r->useCullCam && r->useCullCamForEdgeCulling ? 1 : 0);
  }
  // 25. The level-of-detail camera.
  if (env) {
    DrawEnvLodCamera lod = {};
    // The view matrix of the last world matrix is kept: a still camera needs no inverse.
    if (std::memcmp(&r->lodWorld_, &main->GetWorldMatrix(), sizeof r->lodWorld_) != 0 || !r->lodValid_) {
      // The matrix is compared by bytes with the one last inverted, and lodValid_ forces the first
      // inverse whatever the stored matrix holds.
      r->lodWorld_ = main->GetWorldMatrix();
      main->GetInverseMatrix(&r->lodView_);
      r->lodValid_ = true;
    }
    std::memcpy(lod.viewMatrix, r->lodView_.m, sizeof lod.viewMatrix);
    // Scales distance by the field of view relative to the divisor: an equal angle gives 1, and a
    // zoomed view of 0.375 gives about 0.5.
    lod.distanceScale = main->GetFov() / 0.7504915595054626f;
    lod.lodBias = r->lodBias;
    env->SetLodCamera(lod);
  }
}

// Interpolates the flare's direction and colour from the rows and then updates it with the main
// camera. The direction also serves as the light-shaft source, even while the flare is off.
void GameRend::UpdateLensFlare(const GameRendParamBlend& record) {
  if (!lensFlare_) return;
  LensFlare* flare = lensFlare_;
  // Without rows the flare keeps its last direction and colour and is switched off.
  flare->enabled = 0;
  const BlendRows rows = RowsOf(record, &LensFlareExBankMan::GetParam);
  if (rows.found) {
    LensFlareExBankValue v = {{0.0f, 1.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f, 0.0f, 300.0f}};
    LensFlareExBankMan::Lerp(rows.from, rows.fromRow, rows.to, rows.toRow, record.rate, &v);
    flare->enabled = 1;
    flare->direction = Vec4{v.v[0], v.v[1], v.v[2], v.v[3]};
    flare->colour = Vec4{v.v[4] / 255.0f, v.v[5] / 255.0f, v.v[6] / 255.0f, v.v[7] / 255.0f};
  }
  // The elements come from the lens-flare bank of the slot the shown row belongs to.
  const tl_int32 set = GameRendParamBlend::SetOf(record.current);
  // Follows the current id, not the next, so the elements change when a blend ends while direction
  // and colour move gradually.
  flare->slot = set < 0 ? static_cast<tl_int32>(DrawParamManImp::kDefaultSlot) : set;
  flare->occlusionWidth = 24.0f;
  flare->occlusionHeight = 24.0f;
  flare->occlusionDistance = 300.0f;
  flare->Update(cameras_.main);
}

// Update calls this only when there is a filter. Each group starts from default values that a
// found row replaces, so the filter gets a full set even when rows are missing; the bright-pass
// values are the exception.
void GameRend::SendPostEffects(const GameRendParamBlend* records, tl_float32 dt) {
  GameRendPostEffects* filter = postEffects_;
  ZarnStereoPersCam* main = cameras_.main;
  // Depth of field: the camera's range, the row's two focus vectors and its final CoC
  // radius (the defaults without a row), the focus override.
  Vec4 dof[4] = {{main->GetNear(), main->GetFar(), main->GetNear() - main->GetFar(), main->GetNear() * main->GetFar()},
                 {10.0f, 11.0f, 0.0f, 0.0f},
                 {1.0f, 0.0f, 0.0f, 0.0f},
                 {0.0f, 0.0f, 0.0f, 0.0f}};
  tl_float32 coc = 2.5f;
  const BlendRows dofRows = RowsOf(records[kDepthOfField], &DofBankMan::GetParam);
  if (dofRows.found) {
    DofBankValue v = {{60.0f, 360.0f, 0.0f, 1.0f, 0.0f, 0.0f, 5.0f}};
    DofBankMan::Lerp(dofRows.from, dofRows.fromRow, dofRows.to, dofRows.toRow, records[kDepthOfField].rate, &v);
    // The third value of each vector is stored as a percentage: 50 becomes 0.5.
    dof[1] = Vec4{v.v[0], v.v[1], v.v[2] * 0.01f, 0.0f};
    dof[2] = Vec4{v.v[3], v.v[4], v.v[5] * 0.01f, 0.0f};
    coc = v.v[6];
    bokeh[0] = 2.0f;
    bokeh[1] = 6.0f;
    bokeh[2] = 12.0f;
  }
  // Requiring the end to lie beyond the start keeps the division below finite. Start 10 and end 30
  // give a slope of 0.05.
  if (focusEnable && focusStrength > 0.0f && focusEnd > focusStart) {
    dof[3] = Vec4{focusStart, 1.0f / (focusEnd - focusStart), focusStrength, 0.0f};
  }
  filter->SetFrameTime(dt);
  filter->SetFrameToneParams(dof, coc);
  // Tone map: the tone curve, the bloom and light-shaft vectors of the row.
  Vec4 curve = {0.18f, 0.05f, 0.2f, 1.0f};
  Vec4 shaft = {0.0f, 0.0f, 0.0f, 0.0f};
  const BlendRows toneRows = RowsOf(records[kToneMap], &ToneMapBankMan::GetParam);
  if (toneRows.found) {
    ToneMapBankValue v = {};
    ToneMapBankMan::Lerp(toneRows.from, toneRows.fromRow, toneRows.to, toneRows.toRow, records[kToneMap].rate, &v);
    curve = Vec4{v.v[6], v.v[7], v.v[8], v.v[9]};
    // The row stores the two vectors interleaved, percentages first: values 0 and 2 belong to the
    // first, 1 and 3 to the second, and value 4 is used in both.
    const Vec4 bright[2] = {{v.v[0] * 0.01f, v.v[2] * 0.01f, v.v[4], v.v[5]},
                            {v.v[1] * 0.01f, v.v[3] * 0.01f, v.v[4], 1.0f}};
    // Sent only with a row; without one the filter is left with the values it already has.
    filter->SetBrightPassParams(bright);
    shaft = Vec4{v.v[10] * 0.01f, v.v[kToneMapLightShaftIntensity], v.v[12], 0.0f};
  }
  filter->SetToneMapParams(curve.x, curve.y, curve.z, curve.w);
  filter->SetLightShaftParams(shaft);
  filter->SetLightShaftSource(lensFlare_ ? lensFlare_->direction : Vec4{0.0f, 1.0f, 0.0f, 0.0f}, main);
  // Tone correction (the debug colours in its place while they are on).
  Vec4 adjust[2] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
  const BlendRows correctRows = RowsOf(records[kToneCorrection], &ToneCorrectBankMan::GetParam);
  if (correctRows.found) {
    ToneCorrectBankValue v = {{1, 1, 1, 1, 1, 1, 1, 0}};
    ToneCorrectBankMan::Lerp(correctRows.from, correctRows.fromRow, correctRows.to, correctRows.toRow,
                             records[kToneCorrection].rate, &v);
    adjust[0] = Vec4{v.v[0], v.v[1], v.v[2], v.v[3]};
    adjust[1] = Vec4{v.v[4], v.v[5], v.v[6], v.v[7]};
  }
  // The debug colours come last so that they replace both the defaults and the row.
  if (dbgColour) {
    adjust[0] = dbgBrightness;
    adjust[1] = dbgContrast;
  }
  filter->EnableColorAdjust();
  filter->SetColorAdjust(adjust);
  // Camera blur, with the main camera's view x projection.
  const PcOptionData* options = GetPcOptionData();
  const bool blur = cameraBlur && (!options || options->GetOption(10) != 0);
  Mtx44 view, projection, viewProjection;
  main->GetInverseMatrix(&view);
  ZarnCam::GetProjectionMatrix(main, &projection);
  // The view matrix is the inverse of the camera's world matrix and stands to the left of the
  // projection.
  Mtx44Multiply(&viewProjection, &view, &projection);
  // With the blur off, by the switch or by the user's option, the scales are sent as zeros; the
  // matrix goes out regardless.
  filter->SetCameraBlurParams(blur ? Vec4{blurOffsetScale, blurWeightScale, blurMoveScale, 0.0f} : Vec4{0, 0, 0, 0},
                              viewProjection);
  filter->SetCameraBlurEnabled(cameraBlur ? 1 : 0);
  // Noise.
  filter->SetToneMapVector(Vec4{noiseBlend, 0.0f, 0.0f, 0.0f}, noiseValues[0], noiseValues[1]);
}

// ---- debug drawing

void GameRend::DrawCullFrustum() const {
  // Setting 1 draws the edges alone and 2 the filled hull as well; other values draw nothing.
  EzDraw* ez = DebugDrawer(0);
  if ((dispCullCamFrustum != 1 && dispCullCamFrustum != 2) || !ez || !follow_) return;
  // The follow camera's six view-space planes under its world matrix: a filled hull with
  // frame setting 0, its twelve edges with 1.
  ::Plane view[6];
  ZarnPersCam::GetViewFrustumPlanes(view, follow_);
  Vec4 planes[6];
  // Copies the planes by bytes, which relies on Plane starting with the same four floats as Vec4.
  for (int i = 0; i < 6; ++i) std::memcpy(&planes[i], &view[i], sizeof(Vec4));
  const Mtx44& world = follow_->GetWorldMatrix();
  EzDrawState* state = ez->GetState();
  auto hull = [&](const tl_float32 (&primary)[4], const tl_float32 (&secondary)[4], tl_uint32 blend,
                  tl_uint32 frame) {
    state->SetColors(primary, secondary);
    state->SetBlendMode(blend);
    state->SetFrameSetting(frame);
    ez->DrawFrustumMatrix(planes, world);
  };
  // The translucent hull goes first so that the edges are drawn over it.
  if (dispCullCamFrustum == 2) hull({0.5f, 0.5f, 0.0f, 0.2f}, {0.5f, 0.0f, 0.5f, 0.2f}, 2, 0);
  hull({0.0f, 0.5f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.5f, 0.3f}, 0, 1);
}

void GameRend::DrawDebugViews() const {
  EzDraw* ez = DebugDrawer(1);
  if (!ez) return;
  const RenderTargetManImp* t = Targets();
  struct View {
    bool on;
    tl_uint32 texture;
    tl_float32 x, y, width, height;
  };
  // In every entry x - width / 2 is 100 and y - height / 2 is 50. Drawn centred on their
  // positions, the three views share a corner, so several at once overlap.
  const View views[3] = {
      {dbgViews[1], waterTexture_, 228.0f, 178.0f, 256.0f, 256.0f},
      {dbgViews[2], t ? t->GetQuarterColorTexture(0) : 0u, 260.0f, 130.0f, 320.0f, 160.0f},
      {dbgViews[3], t ? t->GetHalfColorTexture(2) : 0u, 356.0f, 230.0f, 512.0f, 360.0f}};
  static const tl_float32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  EzDrawState* state = ez->GetState();
  for (const View& v : views) {
    if (!v.on) continue;
    state->SetBlendMode(5);
    state->SetFrameSetting(0);
    state->SetColors(kWhite, kWhite);
    state->SetTexture(v.texture);
    ez->DrawBillboard(Vec4{v.x, v.y, 0.0f, 1.0f}, v.width, v.height);
    // The drawer's state is shared, so the texture is removed again or later shapes would be drawn
    // with it.
    state->SetTexture(0);
  }
}

// ---- cube faces

void GameRend::BuildCubeFacePlan(GameRend* r, tl_int32 face, tl_uint32 plan, const Vec4& position) {
  // Turns the renderer's own main and culling cameras to the face and does not put them back;
  // CopyCameras gives them their view again. A bad face or a missing system records nothing.
  if (!r || !r->system_ || face < 0 || face > 5) return;
  // Each entry is the view direction and the up vector. The up vectors agree with
  // CubeTexelDirection: on face 2 the top row has t = 1 and so z = -1, which is the up vector
  // given here.
  static const tl_float32 kAxes[6][2][3] = {
      {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
      {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
  const Vec4 eye = {position.x, position.y, position.z, 1.0f};
  const Vec4 dir = {kAxes[face][0][0], kAxes[face][0][1], kAxes[face][0][2], 0.0f};
  const Vec4 up = {kAxes[face][1][0], kAxes[face][1][1], kAxes[face][1][2], 0.0f};
  Mtx44 view, world;
  Vec4 det;
  Mtx44LookTo(&view, &eye, &dir, &up);
  Mtx44Inverse(&world, &det, &view);
  // Read before the loop below changes the perspective, so the faces keep the range of the normal
  // view.
  const tl_float32 zNear = r->cameras_.main->GetNear(), zFar = r->cameras_.main->GetFar();
  for (ZarnPersCam* c : {static_cast<ZarnPersCam*>(r->cameras_.main), r->cameras_.culling}) {
    // A quarter turn of 1.5707964 radians with aspect 1 makes the six views meet edge to edge and
    // fill the whole sphere.
    c->SetPerspective(1.5707964f, 1.0f, zNear, zFar);
    c->SetMatrix44(world);
    c->Update(0.0f);
  }
  // 1. Shadows and reflection for this view; 2. the group masks.
  r->shadow_->UpdateSplits(r->shadowParam, ViewOf(r->cameras_.main), r->sliceEnds);
  // Needs the splits computed just above for this face, or the slices would still fit the previous
  // view.
  r->SendShadowSlices();
  r->cameras_.reflection->SetFromMirror(r->reflectionHeight, r->cameras_.main);
  TLHG::HGCommandWriter* w = r->system_->GetWriter();
  if (r->groupMasks_[0]) HGCommandWriter::SetDrawGroupMaskValue(w, r->groupMasks_[0], r->MainGroupWord());
  if (r->groupMasks_[1]) HGCommandWriter::SetDrawGroupMaskValue(w, r->groupMasks_[1], r->LightShaftGroupWord());
  // 3. The passes, without markers, post processing or flare. The scene clear follows
  // the colour scale in force now.
  r->sceneClear_ = Grey(0.25f / DrawEnvMan::GetColorScale());
  // Recorded first, as in the root plan, so that the passes after it draw with this context.
  HGCommandWriter::AddDrawContextFactory(w, plan, r->drawContextFactory_);
  r->RecordShadowPass(plan);
  r->RecordReflectionPass(plan);
  r->RecordWaterHeightPass(plan);
  r->RecordScenePasses(plan);
  // These are the same plan entities the root plan uses, so their skip flags apply here too, and
  // one of the two draws the effects.
  HGCommandWriter::AddDrawPlan(w, plan, r->offPlan_);
  HGCommandWriter::AddDrawPlan(w, plan, r->onPlan_);
  r->RecordDistortionPass(plan);
}

}  // namespace NS_ZARN
