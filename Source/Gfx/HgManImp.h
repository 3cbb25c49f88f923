// The game side of the graphics system. HgManImp is made once during manager creation:
// it configures and starts the HG system (which owns the draw device and the graphics
// thread), makes the long-lived entities every frame needs (the root draw plan, the main
// and spare plans, the frame-pacing dispatcher, the flip-wait and gamma scenes with
// their plans, the report record and window-utility entities in draw-environment slots
// 4 and 5, the EzDraw debug drawers) and, once per game frame, runs the graphics step:
// it rebuilds the root plan from the sub-plans, records the per-frame commands of its
// entities and submits the frame, skipping the plan when frame skipping asks for it.
//
// Everything here runs on the main thread and only records commands; the graphics
// thread applies them when the submitted frame runs. Commands recorded after the submit
// travel with the next frame. Data the graphics thread writes back (the report records,
// the mouse buttons) lives in rings of three records, so the game never reads a record
// the graphics thread may be writing.
//
// The window is created on the main thread before the graphics thread starts, and the
// graphics step pumps its messages. Without a display (headless) presents never wait.
//
// Members whose creation fails stay null (0 for entities) and every step that uses them
// is skipped. The render-target and render-to-texture managers come from the makers
// installed with SetRenderSide, the menu renderer from the maker the menu layer
// installs with SetMenuSide, the movie from the maker the movie layer installs with
// SetMovieSide. Objects of subsystems that do not exist yet (the exposure reader, the GI
// map maker, the shader table, the effects manager) keep their places and are skipped.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLHG {
class HGCommandWriter;
class HGPresentPort;
class HGSystem;
class HGSystemHandle;
class HGSystemWindow;
struct HGSystemConfig;
}  // namespace TLHG

namespace NS_ZARN {

class EzDraw;
class GameRend;
class MenuRend;
class ZarnEntityFactory;
class ZarnHgInfo;
class ZarnMovie;
class ZarnWin32Util;
class DbgMenuNode;
class DbgMenuItemNode;
class DbgMenuDraw;
struct DbgMenuInput;
class ZarnDisplayModeTarget;

// Frame times of the graphics step: the time since the last restart goes into a
// history of 32 entries (ticks of the runtime's monotonic timer).
struct HgManTimingBlock {
  static constexpr tl_int32 kHistory = 32;

  // Starts timing from now (the history stays).
  void Start(tl_int64 now);
  // Records now - start into the next history entry (when started), then starts again.
  void Restart(tl_int64 now);
  // The newest entry (0 before the first restart).
  tl_uint64 Latest() const { return history[writeIndex % kHistory]; }

  tl_uint64 accumulated = 0;
  tl_int64 start = 0;
  tl_int32 startCount = 0;
  tl_uint64 history[kHistory] = {};
  tl_int32 writeIndex = 31;
};

class HgManImp {
 public:
  // Through Delete only: the entity factory, the HG system and the records go with it.
  ~HgManImp();
  static constexpr tl_uint32 kMaxEntities = 10240;
  static constexpr tl_uint32 kCommandBufferSize = 0x180000;
  static constexpr tl_int32 kThreadPriority = 2;
  static constexpr tl_uint32 kPresentIntervalKind = 2;
  static constexpr tl_uint32 kMainPlanStageMask = 0x1000100u;
  static constexpr tl_uint32 kFlipWaitStageMask = 0x1000000u;
  static constexpr tl_uint32 kMenuStageMask = 0x1000000u;
  static constexpr tl_int32 kSmallDrawers = 4;
  static constexpr tl_int32 kMaxSkipChain = 5;
  static constexpr tl_int32 kNamedCaptureLength = 63;

  // The system configuration as the game sets it: 10240 entities, command buffers of
  // 0x180000 bytes, graphics-thread priority 2, a 1280 x 720 back buffer replaced by the
  // window's client size when the window has a display mode, present-interval kind 2,
  // the three present flags (software pacing, paced present allowed, automatic depth
  // stencil) set. The heap serves both HG heaps.
  static void FillConfig(TLHG::HGSystemConfig* config, TLHG::HGSystemWindow* window, TLKR::TLAllocator* heap);

  // Creates the window (with the configuration, on this thread), the manager, the HG
  // system and the manager's entities; nothing when the manager exists. A null heap is
  // the engine's default heap. The manager exists even when the HG system could not be
  // made; it then records nothing.
  static HgManImp* Create(TLHG::HGSystemWindow* window, TLKR::TLAllocator* heap = nullptr);
  static HgManImp* GetInstance();

  // For the program's harness (screenshots): called on the graphics thread first in every
  // graphics frame it runs, with the frame's number (from 1: the submitted frames in
  // order). Takes effect for a manager created afterwards; null removes it.
  typedef void (*GraphicsFrameHook)(tl_uint32 frame, void* context);
  static void SetGraphicsFrameHook(GraphicsFrameHook hook, void* context);

  // Called last in every graphics step, with the next frame's commands open: the shader
  // manager's per-frame refresh, which this module cannot link (the program installs it
  // before the manager is created). Null removes it.
  typedef void (*FrameEndHook)();
  static void SetFrameEndHook(FrameEndHook hook);
  static FrameEndHook GetFrameEndHook();

  // The game draw plan's managers live above this one (the render-target manager, the
  // render-to-texture manager and the game's draw-context factory): the module that
  // holds them installs their makers before the manager is created. Without them those
  // places stay empty and the draw-context factory is the system's own.
  struct RenderSide {
    // Creation step 2: the render-target manager, when none exists.
    void (*createTargets)(TLHG::HGSystem* system);
    // Creation step 3: records the game's draw-context factory seed (over the draw
    // environment entity) and answers its handle; 0 when it could not be recorded.
    tl_uint32 (*createDrawContextFactory)(TLHG::HGSystem* system, tl_uint32 drawEnv);
    // Creation step 6: the render-to-texture manager with that factory, when none exists.
    void (*createTexRend)(TLHG::HGSystem* system, tl_uint32 drawContextFactory);
    // Graphics step 2: hands the plan of every active render to texture, in list order,
    // to append.
    void (*collectTexRendPlans)(void (*append)(void* context, tl_uint32 plan), void* context);
    // ReleaseEntities: the render-to-texture manager (after the menu renderer), then the
    // render-target manager (before the draw environment).
    void (*deleteTexRend)();
    void (*deleteTargets)();
    // Graphics step 3: the registered renderer's root plan, appended after the main plan
    // (0: none).
    tl_uint32 (*gameRendPlan)(GameRend* renderer) = nullptr;
    // Graphics step 4: asks the environment-map maker whether it captures this frame
    // and, with a renderer, records, runs and filters the six cube faces.
    void (*captureGIMap)(HgManImp* manager, GameRend* renderer) = nullptr;
    // Creation step 6: records an EzDraw draw entity's seed over the draw environment and
    // answers its handle (0: none, and the drawer's layer draws nothing).
    tl_uint32 (*createEzDrawEntity)(TLHG::HGSystem* system) = nullptr;
    // Creation step 7: records the game's screenshot entity and answers its handle (the
    // plain screenshot entity without it).
    tl_uint32 (*createScreenShot)(TLHG::HGSystem* system) = nullptr;
  };
  static void SetRenderSide(const RenderSide* side);
  static const RenderSide* GetRenderSide();

  // The menu renderer, made by the menu layer over the entities this manager records for
  // it: the menu draw entity, its orthographic 1280 x 720 camera (depth -128 to 128) and
  // the plan that draws the entity in stage 0x1000000.
  struct MenuSide {
    MenuRend* (*create)(tl_uint32 drawEntity, tl_uint32 camera, tl_uint32 plan);
    // Releases the renderer's entities through the writer and deletes it.
    void (*destroy)(MenuRend* renderer, TLHG::HGCommandWriter* writer);
    // The menu plan when something was drawn this frame (0: leave it out); clears the
    // drawn flag.
    tl_uint32 (*takeDrawnPlan)(MenuRend* renderer);
    // Hands this frame's command block over and moves to the next.
    void (*flush)(MenuRend* renderer, TLHG::HGCommandWriter* writer);
  };
  static void SetMenuSide(const MenuSide* side);

  // The movie (ZarnMovie), made by the movie layer: created with the menu renderer,
  // updated every graphics step with the frame time of 1/30 s; its entity goes with the
  // manager's entities, and the movie itself once the graphics thread has run its last
  // commands (they fill the movie's status records). Without it the movie stays null.
  struct MovieSide {
    ZarnMovie* (*create)(HgManImp* manager);
    void (*update)(ZarnMovie* movie, tl_float32 elapsed);
    // Releases the movie's entities; the movie records nothing afterwards.
    void (*release)(ZarnMovie* movie);
    void (*destroy)(ZarnMovie* movie);
  };
  static void SetMovieSide(const MovieSide* side);
  static constexpr tl_float32 kMovieFrameTime = 0.033333335f;

  // ReleaseEntities, then the manager (its entity factory, the HG system, the records)
  // and the singleton.
  static void Delete();

  // The per-frame graphics step.
  void Update();
  // Waits until the graphics thread has finished the frames submitted so far (the
  // shutdown's last frame: nothing runs on that thread while the process ends).
  void WaitForGraphicsThread();
  // The end of the graphics system's presents: its watchdog (which presents again while
  // no frame comes) stops, and the graphics thread finishes what it was given, the
  // watchdog's presents among it. After it nothing presents while the program shuts down
  // and the process ends.
  void EndPresents();
  // Makes the menu renderer (when the menu layer is linked) and the movie (when the
  // movie layer is linked), sets the six flip gammas to 2.2 and turns the EzDraw layers
  // on. Returns the movie.
  ZarnMovie* CreateMenuRenderer();
  // Releases the movie's entity (its player, and with it the player's streaming thread,
  // goes in the next graphics frame) and its debug page; the movie itself stays until
  // the manager goes.
  void ReleaseMovie();
  // The "HG MAN" debug pages under the root; nothing without a root.
  void BuildDbgMenu(DbgMenuNode* root);
  void RemoveDbgMenu();
  // Releases every entity and deletes every object the manager made.
  void ReleaseEntities();

  void SetMainPlanOverride(tl_uint32 plan) { mainPlanOverride_ = plan; }
  tl_uint32 GetMainPlanOverride() const { return mainPlanOverride_; }
  // The tone map's current luminance texture, which the exposure reader is asked to read
  // every frame (0: none).
  void SetLuminanceTexture(tl_uint32 texture) { luminanceTexture_ = texture; }
  tl_uint32 GetLuminanceTexture() const { return luminanceTexture_; }
  tl_uint32 GetExposureReader() const { return exposureReader_; }
  // The graphics setting "ToneMapLuminaceScale[%f]" the exposure reader publishes.
  tl_float32 GetToneMapLuminanceScale() const { return toneMapLuminanceScale_; }
  void SetToneMapLuminanceScale(tl_float32 scale) { toneMapLuminanceScale_ = scale; }
  void SetGameRend(GameRend* rend) { gameRend_ = rend; }
  GameRend* GetGameRend() const { return gameRend_; }
  // The next submit carries no draw plan.
  void RequestFrameSkip() { skipRequest_ = 1; }
  // 2 in high-quality capture mode, else 1.
  void RequestScreenShot() { screenShotRequest_ = hqCaptureMode_ ? 2 : 1; }
  // Keeps up to 63 characters of the name and sets the named-capture flag.
  void RequestNamedCapture(const tl_wchar* name);
  // The measured frame rate: 60 over the last frame time in sixtieths of a second; 0
  // before a frame time was measured.
  tl_float32 GetFrameRate() const;
  // Destination flip gamma per channel v: t = 2v - 1, (t > 0 ? 0.8 t : t) + 2.2.
  void SetBrightness(tl_float32 red, tl_float32 green, tl_float32 blue);
  // Records the draw-context factory into the plan.
  void AttachDrawContextFactory(tl_uint32 plan);

  // Debug switches, as the debug pages change them.
  // Steps the flip mode through 0..3 (wrapping) and sets the flip-wait-disable flag (1
  // for modes 1 and 3).
  void StepFlipMode(tl_int32 direction);
  void ResetFlipMode();
  tl_int32 GetFlipMode() const { return flipMode_; }
  tl_uint8 GetFlipWaitDisabled() const { return flipWaitDisabled_; }
  // The label of the current flip mode.
  const char* GetFlipModeLabel() const;
  // Frame skipping: the chain count 0..5 (clamped).
  void SetFrameSkipChain(tl_int32 count);
  tl_int32 GetFrameSkipChain() const { return skipChain_; }
  tl_uint32 GetSkipHistory() const { return skipHistory_; }
  // "SkipFrame>" and the 32 history bits from bit 31 to bit 0, "■" for a skipped frame
  // and "□" otherwise (the system's narrow text); `capacity` counts bytes.
  void FormatSkipHistory(char* buffer, tl_int32 capacity) const;
  // "FPS:%0.1f (%0.1f)": the last frame's rate and the rate over the 32-frame history.
  void FormatFrameRateLabel(char* buffer, tl_int32 capacity) const;

  // Where captures go: 0 default, 1 internal disk, 2 mounted USB (the "SCREEN SHOT"
  // page changes it; the report pages read it).
  static tl_int32 GetCaptureDestination();
  static void SetCaptureDestination(tl_int32 destination);
  // The debug pages' entries: the update and draw of entry `item` (HgManDbgMenu.cpp).
  static void DbgUpdate(HgManImp* manager, const DbgMenuInput& input, tl_int32 item);
  static void DbgDraw(HgManImp* manager, DbgMenuDraw& draw, tl_int32 item);

  // Getters.
  TLHG::HGCommandWriter* GetCommandWriter() const;
  ZarnEntityFactory* GetEntityFactory() const { return factory_; }
  TLHG::HGSystem* GetHGSystem() const;
  TLHG::HGSystemHandle* GetHGSystemHandle() const { return handle_; }
  DbgMenuItemNode* GetDbgMenuNode() const { return dbgNode_; }
  tl_uint32 GetDrawContextFactory() const { return drawContextFactory_; }
  tl_uint32 GetDispatcher() const { return dispatcher_; }
  tl_uint32 GetRootPlan() const { return rootPlan_; }
  tl_uint32 GetMainPlan() const { return mainPlan_; }
  tl_uint32 GetSparePlan() const { return sparePlan_; }
  tl_uint32 GetFlipWaitPlan() const { return flipWaitPlan_; }
  tl_uint32 GetFlipWaitScene() const { return flipWaitScene_; }
  tl_uint32 GetGammaPlan() const { return gammaPlan_; }
  tl_uint32 GetGammaScene() const { return gammaScene_; }
  EzDraw* GetEzDraw(tl_int32 i) const { return i >= 0 && i < 3 ? drawers_[i] : nullptr; }
  EzDraw* GetSmallEzDraw(tl_int32 i) const { return i >= 0 && i < kSmallDrawers ? smallDrawers_[i] : nullptr; }
  MenuRend* GetMenuRend() const { return menuRend_; }
  ZarnMovie* GetMovie() const { return movie_; }
  ZarnMovie* GetZarnMovie() const { return movie_; }
  tl_uint8 GetModelMatrixShift() const { return modelMatrixShift_; }
  tl_uint8 AreEzDrawLayersOn() const { return ezDrawLayers_; }
  ZarnWin32Util* GetMouseButtons() const { return mouseButtons_[mouseRing_]; }
  ZarnHgInfo* GetHgInfo() const { return infos_[infoRing_]; }
  tl_int32 GetMouseRingIndex() const { return mouseRing_; }
  tl_int32 GetInfoRingIndex() const { return infoRing_; }
  const tl_float32* GetFlipGammas() const { return flipGamma_; }
  // Source gamma red, green, blue, then display gamma red, green, blue (the debug page's
  // six values); they reach the gamma entity with the next graphics step.
  void SetFlipGammas(const tl_float32 gammas[6]) {
    for (int i = 0; i < 6; ++i) flipGamma_[i] = gammas[i];
  }
  tl_int32 GetScreenShotRequest() const { return screenShotRequest_; }
  tl_uint32 GetScreenShotEntity() const { return screenShot_; }
  const tl_wchar* GetNamedCapture() const { return namedCapture_; }
  tl_uint8 IsNamedCaptureRequested() const { return namedCaptureFlag_; }
  const HgManTimingBlock& GetTimingBlock(tl_int32 i) const { return timing_[i & 1]; }
  // The game window as the display-mode switch (null for a window without modes).
  const ZarnDisplayModeTarget* GetDisplayWindow() const;
  // Frames submitted by the graphics step.
  tl_uint32 GetSubmitCount() const { return submits_; }

  // For tests and the benchmark: called just before each submit with the frame's writer
  // and the plan submitted (0 for none).
  typedef void (*SubmitObserver)(void* context, TLHG::HGCommandWriter* writer, tl_uint32 plan);
  void SetSubmitObserver(SubmitObserver observer, void* context) {
    submitObserver_ = observer;
    submitContext_ = context;
  }

 private:
  HgManImp(TLHG::HGSystemConfig* config, TLKR::TLAllocator* heap);
  HgManImp(const HgManImp&) = delete;
  HgManImp& operator=(const HgManImp&) = delete;

  void CreateEntities(TLHG::HGSystemWindow* window);
  // A new handle with a create command for the seed; 0 when the stream has no room.
  template <class Seed, class... Args>
  tl_uint32 NewEntity(Args&&... args);
  // The plan set-up of the main and spare plans.
  void RecordClearPlan(tl_uint32 plan);
  // A plan drawing one scene through a camera on the default surface, stage 0x1000000.
  void RecordScenePlan(tl_uint32 plan, tl_uint32 camera, tl_uint32 scene);
  void AppendPlan(tl_uint32 plan);
  void Release(tl_uint32* entity);
  // A drawer's layer: its draw entity, its 1280 x 720 camera and the plan that draws the
  // entity in stages 0x100, 0x1000000 and 0x10000000; and their release.
  void SetUpEzDrawLayer(EzDraw* drawer, tl_uint32* camera);
  void ReleaseEzDrawLayer(EzDraw* drawer, tl_uint32* camera);
  void SubmitFrame(tl_uint32 plan);

  TLKR::TLAllocator* heap_;
  TLHG::HGSystemHandle* handle_ = nullptr;
  TLHG::HGPresentPort* unpacedPort_ = nullptr;
  ZarnEntityFactory* factory_ = nullptr;
  TLHG::HGSystemWindow* window_ = nullptr;

  tl_uint32 dispatcher_ = 0;
  tl_uint32 drawContextFactory_ = 0;
  tl_uint32 rootPlan_ = 0;
  tl_uint32 mainPlan_ = 0;
  tl_uint32 sparePlan_ = 0;
  tl_uint32 mainPlanOverride_ = 0;
  tl_uint32 emptyPlan_ = 0;
  tl_uint32 flipWaitPlan_ = 0;
  tl_uint32 flipWaitCamera_ = 0;
  tl_uint32 flipWaitScene_ = 0;
  tl_uint32 gammaPlan_ = 0;
  tl_uint32 gammaCamera_ = 0;
  tl_uint32 gammaScene_ = 0;
  tl_uint32 exposureReader_ = 0;
  tl_uint32 luminanceTexture_ = 0;

  tl_uint8 ezDrawLayers_ = 0;
  EzDraw* drawers_[3] = {};
  EzDraw* smallDrawers_[kSmallDrawers] = {};
  // The camera of each drawer's layer: the three large drawers, then the small ones.
  tl_uint32 ezDrawCameras_[3 + kSmallDrawers] = {};

  HgManTimingBlock timing_[2];

  MenuRend* menuRend_ = nullptr;
  ZarnMovie* movie_ = nullptr;

  tl_int32 mouseRing_ = 0;
  ZarnWin32Util* mouseButtons_[3] = {};

  tl_int32 screenShotRequest_ = 0;
  tl_uint8 gammaCorrect_ = 0;
  tl_uint8 continuousCapture_ = 0;
  tl_float32 ntscGamma_ = 2.2f;
  tl_float32 pcGamma_ = 1.8f;
  tl_uint8 hqCaptureMode_ = 0;
  tl_float32 hqCaptureOffset_ = 0.25f;

  tl_uint32 screenShot_ = 0;
  GameRend* gameRend_ = nullptr;

  tl_uint8 skipRequest_ = 0;
  tl_int8 skipChain_ = 0;
  tl_int8 skipCountdown_ = 0;
  tl_uint32 skipHistory_ = 0;

  // Source red, green, blue, then destination red, green, blue.
  tl_float32 flipGamma_[6] = {2.2f, 2.2f, 2.2f, 2.2f, 2.2f, 2.2f};

  tl_uint8 gammaTestMode_ = 0;
  tl_uint8 colorBar_ = 0;
  DbgMenuItemNode* dbgNode_ = nullptr;
  tl_uint8 flipMode_ = 0;
  tl_uint8 flipWaitDisabled_ = 0;
  tl_uint8 toneMapDisabled_ = 0;
  tl_int8 exposureLogFrequency_ = 0;
  tl_float32 toneMapLuminanceScale_ = 1.3f;
  tl_uint8 modelMatrixShift_ = 1;

  tl_int32 infoRing_ = 0;
  ZarnHgInfo* infos_[3] = {};
  tl_uint32 giPlan_ = 0;

  tl_uint8 namedCaptureFlag_ = 0;
  tl_wchar namedCapture_[kNamedCaptureLength + 1] = {};

  tl_uint32 submits_ = 0;
  SubmitObserver submitObserver_ = nullptr;
  void* submitContext_ = nullptr;
};

}  // namespace NS_ZARN
