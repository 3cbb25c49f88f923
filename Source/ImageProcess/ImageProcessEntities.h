// The post-process chain's two graphics-thread entities.
//
// ImageProcessDrawEntity is the parameter entity every stage of the chain shares: the
// game thread sets its values each frame through game commands 0x804B to 0x805A (the
// ImageProcess* writers of HGCommandWriter) and every pass reads them at draw time.
// A command carrying a value that is not finite changes nothing (traced), widths and
// rates below 0 are taken as 0: no such value ever reaches a shader constant.
//
// ImageProcessSceneEntity is one full-screen pass: a scene entity of stage 256 with a
// pass kind (0 to 38) and up to five texture handles. When the plan reaches it, it hands
// its textures to the parameter entity and runs the pass routine of its kind; a kind
// outside 0..38, a kind whose routine is not installed, or a pass without a parameter
// entity draws nothing. The stages install the routines of their kinds.
//
// Graphics thread only, like every entity; the seeds are recorded on the game thread
// through the entity factory's operations below.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "Math/MathTypes.h"
#include "Source/ImageProcess/ImageProcess.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLHG {
class HGCommandWriter;
class HGDrawContext;
}  // namespace TLHG

namespace NS_ZARN {

class DrawEnvManEntity;

// Game command kinds of the parameter entity.
enum : tl_uint32 {
  kCmdImageProcessDof = 0x804B,
  kCmdImageProcessBrightPass = 0x804C,
  kCmdImageProcessBlurWidth = 0x804D,
  kCmdImageProcessWideGauss = 0x804E,
  kCmdImageProcessAdaptation0 = 0x804F,
  kCmdImageProcessAdaptation12 = 0x8050,
  kCmdImageProcessAdaptation3 = 0x8051,
  kCmdImageProcessCameraBlur = 0x8052,
  kCmdImageProcessColorAdjustOn = 0x8053,
  kCmdImageProcessColorAdjust = 0x8054,
  kCmdImageProcessToneMap = 0x8055,
  kCmdImageProcessLightShaft = 0x8056,
  kCmdImageProcessLightShaftSource = 0x8057,
  kCmdImageProcessSceneInTargetA = 0x8058,
  kCmdImageProcessResetCameraBlur = 0x8059,
  kCmdImageProcessDofSourceAlternate = 0x805A,
};

class ImageProcessDrawEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kPassTextures = 5;

  // The draw environment is looked up from its handle (null for a handle that names
  // none).
  // The draw environment's luminance ping-pong byte starts at 0 with the chain.
  ImageProcessDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv,
                         const ImageProcessTargets& targets = ImageProcessTargets());

  // 0x804B to 0x805A; any other kind is not handled (false).
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }

  tl_uint32 passTextures[kPassTextures] = {};
  Vec4 dof[4] = {{0, 0, 0, 0}, {0.1f, 3000.0f, 0, 0}, {60.0f, 360.0f, 1.0f, 0}, {3.0f, 0.5f, 1.0f, 0}};
  Vec4 brightPass[2] = {{0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 1.0f}};
  tl_float32 adaptation[4] = {};
  Vec4 cameraBlur = {0, 0, 0, 0};
  Mtx44 previousViewProjection;
  Mtx44 currentViewProjection;
  Vec4 colorAdjust[2] = {{1, 1, 1, 1}, {1, 1, 1, 0}};
  Vec4 toneMap = {0, 0, 0, 0};
  Vec4 lightShaftSource = {0, 0, 0, 1.0f};
  Vec4 lightShaft = {0, 0, 0, 0};
  tl_float32 halfBlurWidth = 1.0f;
  tl_float32 blurWidth = 2.0f;
  tl_int32 savedMultisample = 0;
  tl_uint8 colorAdjustOn = 1;
  tl_uint8 wideGauss = 0;
  tl_uint8 cameraBlurHistoryValid = 0;
  tl_uint8 sceneInTargetA = 1;
  tl_uint8 dofSourceAlternate = 0;
  tl_float32 toneMapScale[2] = {};
  // The chain's render targets (the passes that pick a target at draw time read them).
  ImageProcessTargets targets;

 private:
  DrawEnvManEntity* drawEnv_;
};

class ImageProcessDrawEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ImageProcessDrawEntitySeed(tl_uint32 env = 0, const ImageProcessTargets& t = ImageProcessTargets())
      : drawEnv(env), targets(t) {}
  // The entity from the system's heap (16-aligned); null when there is no room.
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnv;
  ImageProcessTargets targets;
};

class ImageProcessSceneEntity;
// A pass routine: draws the pass with the parameter entity (its pass textures already
// set) on the draw context.
typedef void (*ImageProcessPassRoutine)(ImageProcessSceneEntity& pass, ImageProcessDrawEntity& params,
                                        TLHG::HGDrawContext* context);

class ImageProcessSceneEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 256;
  static constexpr tl_uint32 kKinds = 39;  // 0 to 38

  ImageProcessSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                          tl_uint32 sceneHandle, tl_uint32 params, tl_uint32 kind, const tl_uint32 textures[5]);

  // Offered to every collector of the scene that takes it.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  // Outside stage 256 or without a parameter entity nothing; otherwise t0 to t4 go to the
  // parameter entity and the routine of the kind runs.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;

  // A routine set here stands in for the kind's own (null: the kind's own again); kinds
  // outside 0..38 are ignored.
  static void SetPassRoutine(tl_uint32 kind, ImageProcessPassRoutine routine);
  // The routine that runs for a kind: the one set, else the chain's own (null: none).
  static ImageProcessPassRoutine GetPassRoutine(tl_uint32 kind);
  // How many passes of a kind have run their routine since the program started.
  static tl_uint32 GetRuns(tl_uint32 kind);

  ImageProcessDrawEntity* GetParams() const { return params_; }
  tl_uint32 GetKind() const { return kind_; }
  tl_uint32 GetTexture(tl_uint32 i) const { return i < 5 ? textures_[i] : 0; }

 private:
  ImageProcessDrawEntity* params_;
  tl_uint32 kind_;
  tl_uint32 textures_[5];
};

class ImageProcessSceneEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ImageProcessSceneEntitySeed() {}
  ImageProcessSceneEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene, tl_uint32 params, tl_uint32 kind,
                              const tl_uint32 textures[5]);
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 params = 0;
  tl_uint32 kind = 0;
  tl_uint32 textures[5] = {};
};

// The entity factory's operations, as RecordGameSeed records: the parameter entity over
// the draw environment, and a pass (the scene-entity prefix: stage mask 0, group mask
// 0xFFFFFFFF, the draw environment's scene) of a kind over the parameter entity with
// textures t0 to t4 (null: none).
tl_uint32 CreateImageProcessDraw(TLHG::HGSystem* system, const ImageProcessTargets& targets = ImageProcessTargets());

// The chain's own routine of a kind (ImageProcessPasses.cpp); null for a kind it has none of.
ImageProcessPassRoutine ImageProcessOwnRoutine(tl_uint32 kind);
tl_uint32 CreateImageProcessScene(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 kind,
                                  const tl_uint32 textures[5] = nullptr);

}  // namespace NS_ZARN
