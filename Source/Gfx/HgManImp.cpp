#include "Source/Gfx/HgManImp.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Gfx/ZarnFlipper.h"

namespace NS_ZARN {

namespace {

HgManImp* g_hgMan = nullptr;
const HgManImp::RenderSide* g_renderSide = nullptr;
const HgManImp::MenuSide* g_menuSide = nullptr;
const HgManImp::MovieSide* g_movieSide = nullptr;

constexpr tl_uint32 kEzDrawSizes[3] = {130048, 65536, 2048};
constexpr tl_uint32 kSmallEzDrawSize = 6144;
constexpr tl_float32 kFlipGamma = 2.2f;
constexpr tl_int32 kSlotHgInfo = 4;
constexpr tl_int32 kSlotWin32Util = 5;

const char* const kFlipModeLabels[4] = {
    "FlipMode【30FPS(テスト中)】",
    "FlipMode【30FPS(GW1)】",
    "FlipMode【30FPS(NO SKIP)】",
    "FlipMode【60FPS(NO SKIP)】",
};

tl_int64 Now() { return TLSY::TLGetRuntime()->GetTimer()->GetCounter(); }

// The harness's graphics-frame hook, given the graphics thread's frame numbers.
class GraphicsFrameCounter final : public TLHG::HGSystemThreadHook {
 public:
  void OnThreadStart(TLHG::HGSystemConfig*) override { frames_ = 0; }
  void OnFrameBegin() override {
    ++frames_;
    if (hook) hook(frames_, context);
  }
  HgManImp::GraphicsFrameHook hook = nullptr;
  void* context = nullptr;

 private:
  tl_uint32 frames_ = 0;  // touched on the graphics thread only
};
GraphicsFrameCounter g_frameCounter;
tl_int64 Frequency() { return TLSY::TLGetRuntime()->GetTimer()->GetFrequency(); }

// 60 over a frame time in sixtieths of a second; 0 for a frame time of 0.
tl_float32 RateOf(tl_uint64 ticks) {
  if (ticks == 0) return 0.0f;
  const double sixtieths = static_cast<double>(ticks) / (static_cast<double>(Frequency()) / 60.0);
  return static_cast<tl_float32>(60.0 / sixtieths);
}

// Without a display nothing paces the presents: no vertical-blank wait, no paced
// present. The count the strategies compare advances by one per wait instead.
class UnpacedPresentPort final : public TLHG::HGPresentPort {
 public:
  explicit UnpacedPresentPort(TLHG::HGPresentPort* device) : device_(device) {}
  tl_int32 Present(tl_uint32, TLGR::TLTexture2D*, const TLHG::HGPresentParameters*) override {
    device_->PresentNow();
    return 0;
  }
  void WaitVSync() override { ++count_; }
  void PresentNow() override { device_->PresentNow(); }
  tl_uint32 GetCurrentFrame() override { return count_; }
  tl_uint32 GetPresentCount() override { return device_->GetPresentCount(); }
  void SetPresentIntervalCacheOnly(tl_uint32 value) override { device_->SetPresentIntervalCacheOnly(value); }

 private:
  TLHG::HGPresentPort* device_;
  tl_uint32 count_ = 0;
};

}  // namespace

// ---- timing

void HgManTimingBlock::Start(tl_int64 now) {
  start = now;
  ++startCount;
}

void HgManTimingBlock::Restart(tl_int64 now) {
  if (startCount > 0) {
    const tl_uint64 span = now > start ? static_cast<tl_uint64>(now - start) : 0;
    writeIndex = (writeIndex + 1) % kHistory;
    history[writeIndex] = span;
    accumulated += span;
  }
  Start(now);
}

// ---- creation

void HgManImp::FillConfig(TLHG::HGSystemConfig* config, TLHG::HGSystemWindow* window, TLKR::TLAllocator* heap) {
  config->heap = heap;
  config->debugHeap = heap;
  config->entityCapacity = kMaxEntities;
  config->commandBufferSize = kCommandBufferSize;
  config->threadParameter = 0;
  config->threadPriority = kThreadPriority;
  config->threadStackSize = 0x10000;
  config->threadUserValue = 0x10000;
  config->commandDumpPath = u"/dev_hdd0/game/ZARN00000/CoreGraphicsCommandBufferDump.dat";
  TLGR::TLDrawDeviceParam& device = config->drawDeviceParam;
  device.width = 1280;
  device.height = 720;
  device.presentIntervalType = kPresentIntervalKind;
  if (g_frameCounter.hook) config->threadHook = &g_frameCounter;
  device.backBufferCount = 1;
  device.multisampleQuality = 0;
  device.windowed = 1;
  device.refreshRate = 60;
  // The three present flags: the inputs of the presentation-interval rule and of the
  // depth-stencil rule. The shader present puts the picture through the gamma ramp in a
  // window too (the brightness option).
  device.shaderPresent = 1;
  device.softwarePacing = 1;
  device.pacedPresentAllowed = 1;
  device.autoDepthStencil = 1;
  // The back buffer takes the window's client size.
  const ZarnDisplayModeTarget* target = dynamic_cast<ZarnDisplayModeTarget*>(window);
  const ZarnDisplayMode* mode = target ? target->GetCurrentDisplayMode() : nullptr;
  device.outputWidthOverride = mode ? static_cast<tl_uint32>(mode->width) : 0;
  device.outputHeightOverride = mode ? static_cast<tl_uint32>(mode->height) : 0;
  if (mode) {
    device.width = device.outputWidthOverride;
    device.height = device.outputHeightOverride;
  }
}

HgManImp* HgManImp::Create(TLHG::HGSystemWindow* window, TLKR::TLAllocator* heap) {
  if (g_hgMan) return g_hgMan;
  if (!heap) heap = TLGetDefaultHeap();
  TLHG::HGSystemConfig config;
  FillConfig(&config, window, heap);
  // The window belongs to this thread: it is made before the graphics thread starts,
  // and writes its handle into the configuration.
  if (window) window->Create(&config);
  void* block = TLAllocate(sizeof(HgManImp), 16, heap);
  if (!block) return nullptr;
  g_hgMan = ::new (block) HgManImp(&config, heap);
  g_hgMan->window_ = window;
  g_hgMan->CreateEntities(window);
  return g_hgMan;
}

HgManImp* HgManImp::GetInstance() { return g_hgMan; }

namespace {
HgManImp::FrameEndHook g_frameEndHook = nullptr;
}  // namespace

void HgManImp::SetFrameEndHook(FrameEndHook hook) { g_frameEndHook = hook; }
HgManImp::FrameEndHook HgManImp::GetFrameEndHook() { return g_frameEndHook; }

void HgManImp::SetGraphicsFrameHook(GraphicsFrameHook hook, void* context) {
  g_frameCounter.hook = hook;
  g_frameCounter.context = context;
}

HgManImp::HgManImp(TLHG::HGSystemConfig* config, TLKR::TLAllocator* heap) : heap_(heap) {
  for (tl_int32 i = 0; i < 3; ++i) {
    mouseButtons_[i] = new (heap_) ZarnWin32Util();
    infos_[i] = new (heap_) ZarnHgInfo();
  }
  const tl_int64 now = Now();
  timing_[0].Start(now);
  timing_[1].Start(now);
  handle_ = TLHG::HGSystem::New(config);
  if (!handle_) {
    TLTrace("HgManImp: the HG system could not be made; nothing is drawn");
    return;
  }
  TLHG::HGSystem* system = handle_->GetSystem();
  if (WindowLocalIsHeadless() && system->GetDevicePresentPort()) {
    // The graphics thread reads its port in its frames: set it while the thread is idle.
    system->GetDispatcher()->Sync();
    unpacedPort_ = new (heap_) UnpacedPresentPort(system->GetDevicePresentPort());
    if (unpacedPort_) system->SetPresentPort(unpacedPort_);
  }
  factory_ = new (heap_) ZarnEntityFactory(system);
}

HgManImp::~HgManImp() {
  TLDelete(factory_);
  factory_ = nullptr;
  if (handle_) {
    handle_->GetSystem()->GetDispatcher()->Sync();
    handle_->GetSystem()->SetPresentPort(handle_->GetSystem()->GetDevicePresentPort());
    TLHG::HGSystemHandle::Delete(handle_);
    handle_ = nullptr;
  }
  // The graphics thread is gone: nothing fills the movie's status records any more.
  if (movie_ && g_movieSide && g_movieSide->destroy) g_movieSide->destroy(movie_);
  movie_ = nullptr;
  TLDelete(unpacedPort_);
  unpacedPort_ = nullptr;
  for (tl_int32 i = 0; i < 3; ++i) {
    TLDelete(mouseButtons_[i]);
    TLDelete(infos_[i]);
    mouseButtons_[i] = nullptr;
    infos_[i] = nullptr;
  }
}

void HgManImp::SetRenderSide(const RenderSide* side) { g_renderSide = side; }

const HgManImp::RenderSide* HgManImp::GetRenderSide() { return g_renderSide; }

void HgManImp::SetMenuSide(const MenuSide* side) { g_menuSide = side; }
void HgManImp::SetMovieSide(const MovieSide* side) { g_movieSide = side; }

void HgManImp::Delete() {
  HgManImp* manager = g_hgMan;
  if (!manager) return;
  manager->ReleaseEntities();
  TLKR::TLAllocator* heap = manager->heap_;
  TLDeleteToHeap(manager, heap);
  g_hgMan = nullptr;
}

TLHG::HGSystem* HgManImp::GetHGSystem() const { return handle_ ? handle_->GetSystem() : nullptr; }

const ZarnDisplayModeTarget* HgManImp::GetDisplayWindow() const {
  return dynamic_cast<const ZarnDisplayModeTarget*>(window_);
}

TLHG::HGCommandWriter* HgManImp::GetCommandWriter() const { return handle_ ? handle_->GetWriter() : nullptr; }

template <class Seed, class... Args>
tl_uint32 HgManImp::NewEntity(Args&&... args) {
  TLHG::HGSystem* system = GetHGSystem();
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  constexpr tl_size alignment = alignof(Seed) > 8 ? 16 : 8;
  void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, sizeof(Seed), alignment);
  if (!slot) {
    TLTrace("HgManImp: no room for the seed of entity %08x in this frame's commands; not created", handle);
    return 0;
  }
  ::new (slot) Seed(static_cast<Args&&>(args)...);
  return handle;
}

void HgManImp::RecordClearPlan(tl_uint32 plan) {
  if (!plan) return;
  HGCommandWriter::Writer* w = GetCommandWriter();
  HGCommandWriter::AddDrawStageMask(w, plan, kMainPlanStageMask);
  HGCommandWriter::BeginTargetSurface(w, plan, GetHGSystem()->GetDefaultSurfaceHandle(0), 0);
  const tl_uint32 black = 0;  // (0, 0, 0, 0) at 8 bits a channel
  HGCommandWriter::ClearRenderTarget(w, plan, 1, black, 1.0f, 0);
  HGCommandWriter::EndTargetSurface(w, plan);
}

void HgManImp::RecordScenePlan(tl_uint32 plan, tl_uint32 camera, tl_uint32 scene) {
  if (!plan) return;
  HGCommandWriter::Writer* w = GetCommandWriter();
  HGCommandWriter::BeginTargetSurface(w, plan, GetHGSystem()->GetDefaultSurfaceHandle(0), 0);
  HGCommandWriter::AddDrawStageMask(w, plan, kFlipWaitStageMask);
  HGCommandWriter::BeginTargetCamera(w, plan, camera, 1);
  HGCommandWriter::BeginTargetScene(w, plan, scene);
  HGCommandWriter::EndTargetScene(w, plan);
  HGCommandWriter::EndTargetCamera(w, plan);
  HGCommandWriter::EndTargetSurface(w, plan);
}

void HgManImp::SetUpEzDrawLayer(EzDraw* drawer, tl_uint32* camera) {
  TLHG::HGSystem* system = GetHGSystem();
  if (!drawer || !g_renderSide || !g_renderSide->createEzDrawEntity) return;
  const tl_uint32 plan = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  const tl_uint32 entity = g_renderSide->createEzDrawEntity(system);
  *camera = NewEntity<TLHG::HGCameraEntitySeed>();
  if (!plan || !entity || !*camera) {
    Release(camera);
    tl_uint32 p = plan, e = entity;
    Release(&p);
    Release(&e);
    return;
  }
  HGCommandWriter::Writer* w = GetCommandWriter();
  // At (0, 0, -128) looking along +z with +y up; the 1280 x 720 screen with its top at
  // y 0, depth -128 to 128.
  const Mtx44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -128, 1}}};
  HGCommandWriter::SetCameraWorldMatrix(w, *camera, world);
  const tl_float32 projection[6] = {0.0f, 720.0f, 0.0f, 1280.0f, -128.0f, 128.0f};
  HGCommandWriter::SetCameraProjection(w, *camera, projection);
  HGCommandWriter::AddDrawContextFactory(w, plan, drawContextFactory_);
  HGCommandWriter::BeginTargetSurface(w, plan, system->GetDefaultSurfaceHandle(0), 0);
  HGCommandWriter::AddDrawStageMask(w, plan, 0x11000100u);
  // The layer is the whole screen and its entity, the plan's scene itself, has no bounds
  // to test: the camera culls nothing (a culling camera would leave the entity unaccepted,
  // since no scene resets the selector's frustums for it).
  HGCommandWriter::BeginTargetCamera(w, plan, *camera, 0);
  HGCommandWriter::BeginTargetScene(w, plan, entity);
  HGCommandWriter::EndTargetScene(w, plan);
  HGCommandWriter::EndTargetCamera(w, plan);
  HGCommandWriter::EndTargetSurface(w, plan);
  drawer->SetEntity(entity);
  drawer->SetPlan(plan);
}

void HgManImp::ReleaseEzDrawLayer(EzDraw* drawer, tl_uint32* camera) {
  if (drawer) {
    tl_uint32 entity = drawer->GetEntity(), plan = drawer->GetPlan();
    Release(&entity);
    Release(&plan);
    drawer->SetEntity(0);
    drawer->SetPlan(0);
  }
  Release(camera);
}

void HgManImp::CreateEntities(TLHG::HGSystemWindow* window) {
  TLHG::HGSystem* system = GetHGSystem();
  if (!system || !factory_) return;
  // The flip-mode strategies are this manager's; the dispatcher entity asks for them.
  InstallZarnFlippers();
  // 2: the draw environment and the render-target manager.
  if (!DrawEnvMan::GetInstance()) DrawEnvMan::Create(system, heap_);
  if (g_renderSide && g_renderSide->createTargets) g_renderSide->createTargets(system);
  // 3: dispatcher, draw-context factory (the game's when it is installed), root plan.
  dispatcher_ = factory_->CreateCommandDispatcherCustom();
  if (g_renderSide && g_renderSide->createDrawContextFactory) {
    const DrawEnvMan* env = DrawEnvMan::GetInstance();
    drawContextFactory_ = g_renderSide->createDrawContextFactory(system, env ? env->GetEntityHandle() : 0);
  } else {
    drawContextFactory_ = NewEntity<TLHG::HGDrawContextFactoryEntitySeed>();
  }
  rootPlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  // 4: main and spare plans.
  mainPlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  RecordClearPlan(mainPlan_);
  sparePlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  RecordClearPlan(sparePlan_);
  // 5: the empty plan, the exposure reader; the report record (slot 4) and the window
  // utilities (slot 5).
  emptyPlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  exposureReader_ = factory_->CreateExposureReaderEntity();
  if (DrawEnvMan* env = DrawEnvMan::GetInstance()) {
    const tl_uint32 info = factory_->CreateHgInfo();
    if (info) env->SetSlot(kSlotHgInfo, info);
    const tl_uint32 util = factory_->CreateWin32Util(dynamic_cast<ZarnDisplayModeTarget*>(window));
    if (util) env->SetSlot(kSlotWin32Util, util);
  }
  // 6: the EzDraw drawers, then the render-to-texture manager.
  for (tl_int32 i = 0; i < 3; ++i) {
    drawers_[i] = new (alignof(EzDraw), heap_) EzDraw(system, 0, kEzDrawSizes[i]);
    SetUpEzDrawLayer(drawers_[i], &ezDrawCameras_[i]);
  }
  for (tl_int32 i = 0; i < kSmallDrawers; ++i) {
    smallDrawers_[i] = new (alignof(EzDraw), heap_) EzDraw(system, 0, kSmallEzDrawSize);
    SetUpEzDrawLayer(smallDrawers_[i], &ezDrawCameras_[3 + i]);
  }
  if (g_renderSide && g_renderSide->createTexRend) g_renderSide->createTexRend(system, drawContextFactory_);
  // 7: the screen-shot entity (its 2D texture joins once render textures exist), the
  // GI plan.
  screenShot_ = g_renderSide && g_renderSide->createScreenShot ? g_renderSide->createScreenShot(system)
                                                               : NewEntity<TLHG::HGScreenShotEntitySeed>(0u);
  giPlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  // 8: the flip-wait plan, its camera and scene.
  flipWaitPlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  flipWaitCamera_ = NewEntity<TLHG::HGCameraEntitySeed>();
  flipWaitScene_ = factory_->CreateDbgDisableFlipWaitScene();
  RecordScenePlan(flipWaitPlan_, flipWaitCamera_, flipWaitScene_);
  // 9: the gamma plan, its camera and scene.
  gammaPlan_ = NewEntity<TLHG::HGDrawPlanEntitySeed>();
  gammaCamera_ = NewEntity<TLHG::HGCameraEntitySeed>();
  gammaScene_ = factory_->CreateSetGammaRampScene();
  RecordScenePlan(gammaPlan_, gammaCamera_, gammaScene_);
  // 10: the GI map maker joins here once it exists.
}

void HgManImp::ReleaseMovie() {
  if (movie_ && g_movieSide && g_movieSide->release) g_movieSide->release(movie_);
}

ZarnMovie* HgManImp::CreateMenuRenderer() {
  if (!menuRend_ && g_menuSide && g_menuSide->create && factory_ && GetHGSystem()) {
    const tl_uint32 entity = factory_->CreateMenuDrawEntity();
    const tl_uint32 camera = entity ? NewEntity<TLHG::HGCameraEntitySeed>() : 0;
    const tl_uint32 plan = camera ? NewEntity<TLHG::HGDrawPlanEntitySeed>() : 0;
    if (plan) {
      HGCommandWriter::Writer* w = GetCommandWriter();
      // At (0, 0, -128) looking along +z with +y up; the 1280 x 720 menu screen with its
      // top at y 0, depth -128 to 128.
      const Mtx44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -128, 1}}};
      HGCommandWriter::SetCameraWorldMatrix(w, camera, world);
      const tl_float32 projection[6] = {0.0f, 720.0f, 0.0f, 1280.0f, -128.0f, 128.0f};
      HGCommandWriter::SetCameraProjection(w, camera, projection);
      HGCommandWriter::AddDrawContextFactory(w, plan, drawContextFactory_);
      HGCommandWriter::BeginTargetSurface(w, plan, GetHGSystem()->GetDefaultSurfaceHandle(0), 0);
      HGCommandWriter::AddDrawStageMask(w, plan, kMenuStageMask);
      // As the EzDraw layers: the menu entity is the plan's scene itself and has no bounds
      // to test, so the camera culls nothing (a culling camera would leave it unaccepted).
      HGCommandWriter::BeginTargetCamera(w, plan, camera, 0);
      HGCommandWriter::BeginTargetScene(w, plan, entity);
      HGCommandWriter::EndTargetScene(w, plan);
      HGCommandWriter::EndTargetCamera(w, plan);
      HGCommandWriter::EndTargetSurface(w, plan);
      menuRend_ = g_menuSide->create(entity, camera, plan);
    }
    if (!menuRend_) {
      tl_uint32 e = entity, c = camera, p = plan;
      Release(&e);
      Release(&c);
      Release(&p);
    }
  }
  if (!movie_ && g_movieSide && g_movieSide->create && factory_ && GetHGSystem()) movie_ = g_movieSide->create(this);
  for (tl_float32& gamma : flipGamma_) gamma = kFlipGamma;
  ezDrawLayers_ = 1;
  return movie_;
}

// ---- the graphics step

void HgManImp::AppendPlan(tl_uint32 plan) {
  HGCommandWriter::Writer* w = GetCommandWriter();
  HGCommandWriter::BeginDrawPlan(w, rootPlan_);
  HGCommandWriter::AddDrawPlan(w, rootPlan_, plan);
  HGCommandWriter::EndDrawPlan(w, rootPlan_);
}

void HgManImp::SubmitFrame(tl_uint32 plan) {
  if (submitObserver_) submitObserver_(submitContext_, GetCommandWriter(), plan);
  GetHGSystem()->Submit(plan);
  ++submits_;
}

void HgManImp::Update() {
  // The window's messages, on the thread that made it.
  if (window_) window_->PumpMessages();
  TLHG::HGSystem* system = GetHGSystem();
  if (!system) return;
  HGCommandWriter::Writer* w = system->GetWriter();
  DrawEnvMan* env = DrawEnvMan::GetInstance();

  // 1-3: the root plan afresh, the active renders to texture, then the main plan (or its
  // override).
  if (rootPlan_) {
    HGCommandWriter::ClearDrawPlan(w, rootPlan_);
    if (g_renderSide && g_renderSide->collectTexRendPlans) {
      g_renderSide->collectTexRendPlans(
          [](void* context, tl_uint32 plan) { static_cast<HgManImp*>(context)->AppendPlan(plan); }, this);
    }
    const tl_uint32 main = mainPlanOverride_ ? mainPlanOverride_ : mainPlan_;
    if (main) AppendPlan(main);
    const tl_uint32 game = g_renderSide && g_renderSide->gameRendPlan && gameRend_
                               ? g_renderSide->gameRendPlan(gameRend_)
                               : 0;
    if (game) AppendPlan(game);
  }
  // 4: the environment-map maker's capture.
  if (g_renderSide && g_renderSide->captureGIMap) {
    g_renderSide->captureGIMap(this, gameRend_);
    w = system->GetWriter();
  }
  // 5: the menu plan when the menus drew this frame; the block is flushed every frame.
  if (menuRend_ && g_menuSide) {
    const tl_uint32 menu = g_menuSide->takeDrawnPlan ? g_menuSide->takeDrawnPlan(menuRend_) : 0;
    if (menu && rootPlan_) AppendPlan(menu);
    w = system->GetWriter();
    if (g_menuSide->flush) g_menuSide->flush(menuRend_, w);
  }
  // 6: the EzDraw debug layers.
  if (ezDrawLayers_ && rootPlan_) {
    if (drawers_[1] && drawers_[1]->GetPlan()) AppendPlan(drawers_[1]->GetPlan());
    if (drawers_[2]) {
      HGCommandWriter::BeginDrawPlan(w, rootPlan_);
      if (drawers_[2]->GetPlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, drawers_[2]->GetPlan());
      for (EzDraw* drawer : smallDrawers_) {
        if (drawer && drawer->GetPlan()) HGCommandWriter::AddDrawPlan(w, rootPlan_, drawer->GetPlan());
      }
      HGCommandWriter::EndDrawPlan(w, rootPlan_);
    }
  }
  // 7: the flip-wait plan and its flag.
  if (flipWaitPlan_ && rootPlan_) {
    AppendPlan(flipWaitPlan_);
    if (flipWaitScene_) HGCommandWriter::SetFlipWaitDisabled(w, flipWaitScene_, flipWaitDisabled_);
  }
  // 8: the flip mode.
  if (dispatcher_) HGCommandWriter::SetFlipMode(w, dispatcher_, flipMode_);
  // 9: the gamma plan and the six flip gammas.
  if (gammaPlan_ && rootPlan_) {
    AppendPlan(gammaPlan_);
    if (gammaScene_) HGCommandWriter::SetGammaRamp(w, gammaScene_, flipGamma_);
  }
  // 10: the drawers hand over their buffers.
  for (EzDraw* drawer : drawers_) {
    if (drawer) drawer->FlipBuffers();
  }
  if (drawers_[2]) {
    for (EzDraw* drawer : smallDrawers_) {
      if (drawer) drawer->FlipBuffers();
    }
  }
  // 11: the report record starts collecting.
  const tl_uint32 info = env ? env->GetSlot(kSlotHgInfo) : 0;
  if (info) HGCommandWriter::HgInfoBeginFrame(w, info);
  // 12-13: timing; the effects manager finishes its frame here once it exists.
  timing_[0].Restart(Now());
  // 14: frame skip and submit.
  skipHistory_ <<= 1;
  if (skipRequest_) {
    skipRequest_ = 0;
    SubmitFrame(0);
    skipHistory_ |= 1;
  } else if (skipChain_ > 0) {
    if (skipCountdown_ > 0) {
      SubmitFrame(0);
      --skipCountdown_;
      skipHistory_ |= 1;
    } else {
      SubmitFrame(rootPlan_);
      skipCountdown_ = skipChain_;
    }
  } else {
    SubmitFrame(rootPlan_);
  }
  // 15: timing.
  const tl_int64 now = Now();
  timing_[0].Restart(now);
  timing_[1].Restart(now);
  // 16: the report record of this frame, read back two frames later.
  w = system->GetWriter();
  if (info) {
    HGCommandWriter::HgInfoSetCurrent(w, info, infos_[infoRing_]);
    HGCommandWriter::HgInfoEndFrame(w, info);
    infoRing_ = (infoRing_ + 1) % 3;
  }
  // 17: the mouse buttons, read back two frames later.
  const tl_uint32 util = env ? env->GetSlot(kSlotWin32Util) : 0;
  if (util) {
    HGCommandWriter::SetMouseButtonTarget(w, util, mouseButtons_[mouseRing_]);
    HGCommandWriter::SampleMouseButtons(w, util);
    mouseRing_ = (mouseRing_ + 1) % 3;
  }
  // 18: the exposure reader.
  if (exposureReader_) {
    HGCommandWriter::ExposureSetReadInterval(w, exposureReader_, exposureLogFrequency_);
    HGCommandWriter::ExposureReadExposure(w, exposureReader_, toneMapDisabled_ ? 0u : luminanceTexture_,
                                          toneMapLuminanceScale_);
  }
  // 19: the movie's step (its commands travel with the next frame); 20: the shader
  // table's per-frame refresh.
  if (movie_ && g_movieSide && g_movieSide->update) g_movieSide->update(movie_, kMovieFrameTime);
  if (g_frameEndHook) g_frameEndHook();
}

void HgManImp::WaitForGraphicsThread() {
  if (TLHG::HGSystem* system = GetHGSystem()) system->GetDispatcher()->Sync();
}

void HgManImp::EndPresents() {
  // The watchdog's thread ends first (a present it asked for is still queued or running);
  // the wait then sees that present through.
  TLHG::HGCommandDispatcherWatchdogFinishEvent::GetInstance()->Notify();
  WaitForGraphicsThread();
}

// ---- release

void HgManImp::Release(tl_uint32* entity) {
  if (*entity && GetCommandWriter()) HGCommandWriter::ReleaseEntity(GetCommandWriter(), *entity);
  *entity = 0;
}

void HgManImp::ReleaseEntities() {
  // No frame runs while anything goes: what the graphics thread draws is released first.
  if (TLHG::HGSystem* system = GetHGSystem()) system->GetDispatcher()->Sync();
  // The movie first: its debug page hangs under the manager's.
  ReleaseMovie();
  RemoveDbgMenu();
  Release(&gammaPlan_);
  Release(&gammaCamera_);
  Release(&gammaScene_);
  Release(&flipWaitPlan_);
  Release(&flipWaitCamera_);
  Release(&flipWaitScene_);
  Release(&screenShot_);
  if (menuRend_) {
    if (g_menuSide && g_menuSide->destroy) g_menuSide->destroy(menuRend_, GetCommandWriter());
    menuRend_ = nullptr;
  }
  if (g_renderSide && g_renderSide->deleteTexRend) g_renderSide->deleteTexRend();
  // The drawers' entities borrow the drawers' blocks and replay them in every frame that
  // draws them, until their release is carried out on the graphics thread: the releases
  // go in an empty frame, waited for, before the blocks are freed.
  for (tl_int32 i = kSmallDrawers; i-- > 0;) ReleaseEzDrawLayer(smallDrawers_[i], &ezDrawCameras_[3 + i]);
  for (tl_int32 i = 3; i-- > 0;) ReleaseEzDrawLayer(drawers_[i], &ezDrawCameras_[i]);
  if (TLHG::HGSystem* system = GetHGSystem()) {
    system->Submit(0);
    system->GetDispatcher()->Sync();
  }
  for (tl_int32 i = kSmallDrawers; i-- > 0;) {
    TLDelete(smallDrawers_[i]);
    smallDrawers_[i] = nullptr;
  }
  for (tl_int32 i = 3; i-- > 0;) {
    TLDelete(drawers_[i]);
    drawers_[i] = nullptr;
  }
  if (DrawEnvMan* env = DrawEnvMan::GetInstance()) {
    env->ReleaseSlot(kSlotWin32Util);
    env->ReleaseSlot(kSlotHgInfo);
  }
  Release(&exposureReader_);
  luminanceTexture_ = 0;
  Release(&rootPlan_);
  Release(&mainPlan_);
  Release(&sparePlan_);
  Release(&emptyPlan_);
  Release(&giPlan_);
  Release(&dispatcher_);
  Release(&drawContextFactory_);
  if (g_renderSide && g_renderSide->deleteTargets) g_renderSide->deleteTargets();
  DrawEnvMan::Delete();
}

// ---- settings

void HgManImp::RequestNamedCapture(const tl_wchar* name) {
  tl_int32 n = 0;
  if (name) {
    for (; n < kNamedCaptureLength && name[n]; ++n) namedCapture_[n] = name[n];
  }
  namedCapture_[n] = 0;
  namedCaptureFlag_ = 1;
}

tl_float32 HgManImp::GetFrameRate() const { return RateOf(timing_[1].Latest()); }

void HgManImp::SetBrightness(tl_float32 red, tl_float32 green, tl_float32 blue) {
  const tl_float32 values[3] = {red, green, blue};
  for (tl_int32 i = 0; i < 3; ++i) {
    const tl_float32 t = 2.0f * values[i] - 1.0f;
    flipGamma_[3 + i] = (t > 0.0f ? 0.8f * t : t) + 2.2f;
  }
}

void HgManImp::AttachDrawContextFactory(tl_uint32 plan) {
  if (GetCommandWriter()) HGCommandWriter::AddDrawContextFactory(GetCommandWriter(), plan, drawContextFactory_);
}

void HgManImp::StepFlipMode(tl_int32 direction) {
  tl_int32 mode = flipMode_ + (direction < 0 ? -1 : direction > 0 ? 1 : 0);
  mode = (mode % 4 + 4) % 4;
  flipMode_ = static_cast<tl_uint8>(mode);
  flipWaitDisabled_ = (mode == 1 || mode == 3) ? 1 : 0;
}

void HgManImp::ResetFlipMode() {
  flipMode_ = 0;
  flipWaitDisabled_ = 0;
}

const char* HgManImp::GetFlipModeLabel() const { return kFlipModeLabels[flipMode_ & 3]; }

void HgManImp::SetFrameSkipChain(tl_int32 count) {
  skipChain_ = static_cast<tl_int8>(count < 0 ? 0 : count > kMaxSkipChain ? kMaxSkipChain : count);
}

void HgManImp::FormatSkipHistory(char* buffer, tl_int32 capacity) const {
  if (!buffer || capacity <= 0) return;
  static const char kSkipped[] = "■";
  static const char kDrawn[] = "□";
  tl_int32 used = std::snprintf(buffer, static_cast<size_t>(capacity), "SkipFrame>");
  for (tl_int32 bit = 31; bit >= 0 && used >= 0 && used < capacity; --bit) {
    const char* mark = (skipHistory_ >> bit & 1u) ? kSkipped : kDrawn;
    used += std::snprintf(buffer + used, static_cast<size_t>(capacity - used), "%s", mark);
  }
}

void HgManImp::FormatFrameRateLabel(char* buffer, tl_int32 capacity) const {
  if (!buffer || capacity <= 0) return;
  tl_uint64 total = 0;
  tl_int32 counted = 0;
  for (tl_uint64 ticks : timing_[1].history) {
    if (ticks) {
      total += ticks;
      ++counted;
    }
  }
  const tl_float32 average = counted ? RateOf(total / static_cast<tl_uint64>(counted)) : 0.0f;
  std::snprintf(buffer, static_cast<size_t>(capacity), "FPS:%0.1f (%0.1f)", static_cast<double>(GetFrameRate()),
                static_cast<double>(average));
}

}  // namespace NS_ZARN
