// The game's renderer of the world. A world-showing step makes one; at construction it
// creates every entity a game frame needs (cameras, scenes, ordering-table collector
// factories, stage and group masks, nested plans) and records the game draw plan once.
// Each frame Update only moves the cameras, sends parameters and switches nested plan
// variants on or off with the skip command (21); nothing of the plan's structure is
// recorded again while the renderer lives.
//
// The graphics manager appends the root plan to each frame and, while the
// environment-map maker captures, records cube-face plans with BuildCubeFacePlan.
//
// The image filter (installed from above, through its maker) takes the depth-of-field,
// tone-map and tone-correction rows; the lens flare the extra lens-flare rows (its
// occlusion plan runs after the scene's depth, its element plan over the frame's output).
// The game effects manager's scene and collector factory come from above (SetEffects):
// the area scene holds the effects scene as its child scene, the ordering-table collector
// factories nest the effects collector factory, and the camera blocks of the depth
// pre-pass, both effects plans, the opaque pass and the distortion pass draw the effects
// scene through the effects collector factory. The shadow block and the light-shaft switch
// come from the draw-parameter banks' blended rows.
//
// Debug drawing goes to the graphics manager's EzDraw layers: the culling frustum and
// the shadow volumes to the world-space one, the map views to the screen-space one.
//
// Main thread only: everything here records HG commands into the current frame.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Math/Random.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/LispShadowRenderer.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class DbgCamera;
class EzDraw;
class DbgMenuItemNode;
class DbgMenuNode;
class DbgMenuDraw;
struct DbgMenuInput;
class ReflectCamera;
class LensFlare;
class ZarnGPUTimeMarker;
class ZarnPersCam;
class ZarnShadowCam;
class ZarnStereoPersCam;

// The cameras the plan names: main, culling, up to four shadow slices, reflection.
class GameRendCameraSet {
 public:
  GameRendCameraSet() {}
  virtual ~GameRendCameraSet() { Clear(); }
  // Deletes the cameras (releasing their camera entities).
  void Clear();
  GameRendCameraSet(const GameRendCameraSet&) = delete;
  GameRendCameraSet& operator=(const GameRendCameraSet&) = delete;

  ZarnStereoPersCam* main = nullptr;
  ZarnPersCam* culling = nullptr;
  ZarnShadowCam* shadow[4] = {};
  ReflectCamera* reflection = nullptr;
};

// A blend between two draw-parameter ids over time (bit 15 of an id: none).
struct GameRendParamBlend {
  tl_uint16 current = 0xFFFF;
  tl_uint16 next = 0xFFFF;
  tl_float32 rate = 0.0f;
  tl_float32 duration = 0.0f;
  tl_float32 elapsed = 0.0f;

  // The parameter set an id reads: 0..11, or -1 for the default set (an id marked none,
  // or a set above 11).
  static tl_int32 SetOf(tl_uint16 id) {
    const tl_int32 set = (id >> 8) & 0x7F;
    return (id & 0x8000u) || set > 11 ? -1 : set;
  }
  // Asks for a new target id (the rules of the draw-parameter blend setter).
  void SetTarget(tl_uint16 id, tl_float32 duration);
  // One step of dt toward the next id.
  void Step(tl_float32 dt);
};

// What the renderer asks of its post-process chain (the image filter, which lives above
// this library and installs its maker; without one the renderer copies the scene colour
// to the screen as it stands). Every call only records commands into the current frame.
class GameRendPostEffects {
 public:
  virtual ~GameRendPostEffects() {}
  // The plans the renderer nests (0: none).
  virtual tl_uint32 GetPostProcessPlan() const = 0;
  virtual tl_uint32 GetDepthOfFieldPlan() const = 0;
  virtual tl_uint32 GetCameraBlurPlan() const = 0;
  virtual tl_uint32 GetRestorePlan() const = 0;
  virtual tl_uint32 GetDepthCopyPlan() const = 0;
  virtual tl_uint32 GetMsaaDownSamplePlan() const = 0;
  virtual tl_uint32 GetOffscreenCompositePlan() const = 0;
  virtual tl_uint32 GetOffscreenDepthCopyPlan() const = 0;
  // The tone map's current luminance texture (0: none).
  virtual tl_uint32 GetLuminanceTexture() const = 0;
  // The depth of field's Gaussian weights for a blur radius (five, then three zeros);
  // false (and all zeros) where the chain has no depth of field.
  virtual bool GetDofGaussWeights(tl_float32 radius, Vec4 out[8]) const {
    for (int i = 0; i < 8; ++i) out[i] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    return (void)radius, false;
  }
  virtual void SetFrameTime(tl_float32 dt) = 0;
  virtual void SetFrameToneParams(const Vec4 dof[4], tl_float32 blurWidth) = 0;
  virtual void SetToneMapParams(tl_float32 key, tl_float32 lower, tl_float32 upper, tl_float32 rate) = 0;
  virtual void SetBrightPassParams(const Vec4 values[2]) = 0;
  virtual void SetLightShaftParams(const Vec4& values) = 0;
  virtual void SetLightShaftSource(const Vec4& direction, const ZarnPersCam* camera) = 0;
  virtual void SetCameraBlurEnabled(tl_uint8 on) = 0;
  virtual void SetCameraBlurParams(const Vec4& values, const Mtx44& viewProjection) = 0;
  virtual void SetColorAdjust(const Vec4 values[2]) = 0;
  virtual void EnableColorAdjust() = 0;
  virtual void SetToneMapVector(const Vec4& values, tl_float32 a, tl_float32 b) = 0;
  virtual void ResetCameraBlurHistory() = 0;
  // The mode word: 4 asks the tone map to start over from white (its initialisation plan
  // runs again for four tone updates).
  virtual void SetMode(tl_int32 mode) = 0;
};
// What the passes need of the game effects manager (handles of its HG entities; 0: none).
struct GameRendEffects {
  tl_uint32 scene;
  tl_uint32 collectorFactory;
  // Gives the manager the texture distortion effects read (the scene copy from the
  // renderer's construction, 0 at its destruction); null: nothing to give it to.
  void (*setDistortionTexture)(tl_uint32 texture);
};

// Makes the chain (offscreen depth surface, offscreen effects texture; either may be 0).
typedef GameRendPostEffects* (*GameRendPostEffectsMaker)(TLHG::HGSystem* system, tl_uint32 offscreenDepth,
                                                         tl_uint32 offscreenEffects);

// The point-light and rumble managers, each made (16-byte aligned on the default heap)
// only when there is none: the first renderer makes both, later ones reuse them.
void CreatePointLightManIfAbsent();
void CreateRumbleManIfAbsent();

class GameRend {
 public:
  enum ParamKind { kLensFlare, kShadow, kDepthOfField, kToneMap, kToneCorrection, kParamKinds };
  enum { kMsaaPairs = 6 };
  static constexpr tl_float32 kDefaultFov = 0.75049156f;
  static constexpr tl_uint32 kOffscreenThreshold = 2533333u;

  // Reads the graphics manager, the render targets and the draw environment; records
  // into the camera system (GetCameraHGSystem). Registers with the graphics manager.
  // Without a graphics manager the plans name the fallback draw-context factory.
  GameRend();
  virtual ~GameRend();
  GameRend(const GameRend&) = delete;
  GameRend& operator=(const GameRend&) = delete;

  // The main camera takes the view camera's projection and matrix; the culling camera
  // the culling camera's (with UseCullCam) or the view camera's; the follow camera the
  // culling camera's.
  static void CopyCameras(const ZarnPersCam* view, GameRend* renderer, const ZarnPersCam* culling);
  // Asks each kind's blend for the id, with duration 0.5 s; ids in kind order (lens
  // flare, shadow, depth of field, tone map, tone correction). Null: nothing.
  static void SetDrawParamTargets(const tl_int16* ids, GameRend* renderer);
  static void Update(GameRend* renderer, tl_float32 dt);
  // Records the cube-face plan of face 0..5 seen from position into plan.
  static void BuildCubeFacePlan(GameRend* renderer, tl_int32 face, tl_uint32 plan, const Vec4& position);
  // The next update places the main and culling cameras at the matrix with the fov.
  void ResetCamera(const Mtx44& matrix, tl_float32 fov);
  // The main camera's world matrix; false without a main camera.
  bool GetMainCameraMatrix(Mtx44* out) const;
  // The draw-group mask sent to block scene 1 in every update (the field's current
  // collision part's display groups); all groups until the field gives one.
  void SetBlockDrawGroupMask(const DrawGroupMask& mask) { blockMask_ = mask; }
  const DrawGroupMask& GetBlockDrawGroupMask() const { return blockMask_; }
  // Builds the "GAME REND" node under the root (nothing without a root); the
  // destructor removes it.
  void BuildDebugMenu(DbgMenuNode* root);
  // The debug menu's root that new renderers hang their node under (null: none).
  static void SetDebugRoot(DbgMenuNode* root);
  // Drawers used in place of the graphics manager's world- and screen-space EzDraw
  // layers (null: the graphics manager's).
  static void SetDebugDrawers(EzDraw* world, EzDraw* screen);
  static void SetFallbackDrawContextFactory(tl_uint32 factory);
  // What fills the debug node's "ANISO" page: the materials' anisotropy items, which
  // live above this library (none: the page stays empty).
  static void SetAnisotropyItems(void (*add)(DbgMenuNode* node));
  // Whether a menu covering the whole screen is open (the menu manager's answer, above
  // this library; none: never).
  static void SetFullScreenMenuQuery(bool (*isOpen)());
  // The post-process chain's maker (null: none); installed by the image filter's module.
  static void SetPostEffectsMaker(GameRendPostEffectsMaker maker);
  static GameRendPostEffectsMaker GetPostEffectsMaker();
  // The game effects manager's entities that renderers made from now on draw (null or
  // zero handles: no effects in the plan); installed by the program while the manager lives.
  static void SetEffects(const GameRendEffects* effects);
  GameRendPostEffects* GetPostEffects() const { return postEffects_; }
  LensFlare* GetLensFlare() const { return lensFlare_; }
  void RemoveDebugMenu();

  // The GPU-time switches, stepped with this frame's marker readings (0: none).
  void StepOffscreenSwitch(tl_uint32 reading);
  void StepMsaaSwitch(tl_uint32 reading, bool fullScreenMenu = false);
  tl_uint8 GetEffectiveMsaa() const { return effectiveMsaa_; }

  // The global character visibility the main group mask reads.
  static bool IsCharacterVisible();
  // The main camera's depth values for the effects drawing: near x far, far - near,
  // far, near.
  static const tl_float32* GetFxCameraDepth();

  tl_uint32 GetRootPlan() const { return rootPlan_; }
  tl_uint32 GetAreaScene() const { return areaScene_; }
  tl_uint32 GetBlockScene(tl_int32 i) const { return blockScenes_[i & 1]; }
  tl_uint32 GetCollectorFactory(tl_int32 i) const { return collectors_[i % 3]; }
  tl_uint32 GetMsaaPlan(tl_int32 pair, tl_int32 second) const { return msaaPlans_[pair % kMsaaPairs][second & 1]; }
  tl_uint32 GetPlan(tl_int32 i) const;  // 0 depth pre-pass, 1 off-screen, 2 on-screen, 3 velocity, 4 light shaft
  tl_uint32 GetStageMaskEntity(tl_int32 i) const { return stageMasks_[(i - 1) % 6]; }  // 1..6
  tl_uint32 GetGroupMaskEntity(tl_int32 i) const { return groupMasks_[i & 1]; }      // 0 main, 1 light shaft
  tl_uint32 GetWaterHeightTexture() const { return waterTexture_; }
  tl_uint32 GetWaterHeightSurface() const { return waterSurface_; }
  GameRendCameraSet& GetCameras() { return cameras_; }
  ZarnPersCam* GetFollowCamera() const { return follow_; }
  ZarnPersCam* GetShadowReferenceCamera() const { return shadowReference_; }
  LispShadowRenderer* GetShadowRenderer() const { return shadow_; }
  DbgMenuItemNode* GetDebugNode() const { return dbgNode_; }
  tl_int32 GetSliceCount() const { return sliceCount_; }
  tl_uint32 StageWord(tl_int32 entity) const;  // 1..6
  tl_uint32 MainGroupWord() const;
  tl_uint32 LightShaftGroupWord() const;

  // Engine-wide settings (their values at start).
  struct Globals {
    bool groupMap = true, groupObj = true, groupChr = true, groupSfx = true, groupRemo = true, groupLightShaft = true;
    tl_float32 shadowNormalBias = 0.2f;
    tl_float32 shadowNormalMul = 5.0f;
    tl_int32 shadowMapSize = 2048;
    tl_int32 cascadeShadowMap = 1;
    tl_float32 lightShaftWeight = 0.5f;
    tl_float32 lightShaftAttenuate = 0.9f;
  };
  static Globals& Settings();

  // Per-frame settings and state, as the debug menu edits them.
  GameRendParamBlend blends[kParamKinds];
  tl_uint8 overrideFlag = 0;
  GameRendParamBlend overrides[kParamKinds];
  tl_uint8 focusEnable = 1;
  tl_float32 focusStart = 0.0f, focusEnd = 1.0f, focusStrength = 0.0f;
  bool cameraBlur = true;
  tl_float32 blurOffsetScale = 0.4f, blurWeightScale = 0.7f, blurMoveScale = 15.0f;
  bool exposureRead = true;
  tl_float32 noiseTime = 0.0f, noiseFrames = 1.0f, noiseValues[2] = {}, noiseBlend = 0.0f;
  tl_float32 waterFade = 100.0f, snowFade = 300.0f;
  tl_uint32 offLastTime = 0, offReading = 0;
  tl_uint8 offOn = 1;
  bool offBilateral = true;
  tl_int32 offMode = 0;
  tl_uint8 offCounter = 0;
  tl_uint32 msaaLastTime = 0, msaaLimit = 33000000u;
  tl_uint8 msaaOn = 1;
  tl_int32 msaaMode = 2;
  tl_uint8 msaaCounter = 0;
  tl_int32 msaaFrameLimit = 10;
  tl_uint8 cameraReported = 0;
  bool msaaAuto = true;
  tl_float32 travelDistance = 0.5f;
  bool zPrePass = true, conditionalRendering = false;
  // DepthNormal, DepthTexEdge, Normal, BoundingRegion, TexEdge, WaterMask, Water, Trans,
  // ShadowDepthNormal, ShadowDepthTexEdge.
  bool stages[10] = {true, true, true, false, true, true, true, true, true, true};
  bool useCullCam = false;
  tl_int32 dispCullCamFrustum = 0;
  bool useCullCamForEdgeCulling = false;
  tl_uint32 dbgCameraActive = 0;
  bool dbgColour = false;
  Vec4 dbgBrightness = {1.0f, 1.0f, 1.0f, 1.0f};  // RGB, saturation
  Vec4 dbgContrast = {1.0f, 1.0f, 1.0f, 0.0f};    // RGB, hue
  tl_int8 lodBias = 0;
  bool cameraShake = true;
  tl_float32 finalCoc = 2.0f, bokeh[3] = {};
  tl_float32 sliceEnds[4] = {0.1f, 0.25f, 0.5f, 1.0f};
  tl_int32 shadowCameraUpdate = 1;
  bool dbgViews[4] = {};
  bool fullScreenMenuCheck = true;
  tl_float32 reflectionHeight = 0.0f;
  tl_uint8 characterGroup = 1;

  // What the last update computed, for the debug lines and checks.
  LispShadowParam shadowParam;
  Vec4 lastFade[2] = {};
  tl_uint32 noiseDraws = 0;

  // The debug menu's computed lines: the text of a line and its input.
  enum DbgLine {
    kLineClearToneMap, kLineBrightness, kLineContrast, kLineBokeh, kLineBokehRate, kLineGauss2nd, kLineGaussFin,
    kLineSlice1, kLineSlice2, kLineSlice3, kLineSlice4, kLineCameraDir, kLineLightDir, kLineCameraDotLight,
    kLineOffStatus, kLineOffTime, kLineOffCounter, kLineMsaaStatus, kLineMsaaTime, kLineMsaaCounter
  };
  static void DbgLineDraw(GameRend* renderer, DbgMenuDraw& draw, tl_int32 line);
  static void DbgLineUpdate(GameRend* renderer, const DbgMenuInput& input, tl_int32 line);

 private:
  TLHG::HGSystem* system_ = nullptr;
  tl_uint32 drawContextFactory_ = 0;

  void RecordPlans();
  void RecordRoot();
  void RecordShadowPass(tl_uint32 plan);
  void RecordReflectionPass(tl_uint32 plan);
  void RecordWaterHeightPass(tl_uint32 plan);
  void RecordScenePasses(tl_uint32 plan);
  void RecordDistortionPass(tl_uint32 plan);
  // A half-resolution mask pass of the area scene through the main camera (velocity,
  // light shaft): cleared to the colour, flushed into the surface's own texture.
  void RecordMaskPass(tl_uint32 plan, tl_uint32 surface, tl_uint32 stageWord, tl_uint32 groupMask,
                      tl_uint32 collector, tl_uint32 clear);
  void DrawCullFrustum() const;
  void DrawDebugViews() const;
  void RecordCamera(tl_uint32 plan, tl_uint32 camera, tl_uint8 culling, bool effects, bool area);
  // The effects scene through the effects collector factory (nothing without the scene).
  void RecordEffectsScene(tl_uint32 plan);
  void AddPair(tl_uint32 plan, tl_int32 pair);
  void SendMasks();
  void SendShadowSlices();
  void SendDepthPrePass();
  void ApplySkips();
  // The image filter's per-frame parameters from the blended rows (step 6).
  void SendPostEffects(const GameRendParamBlend* records, tl_float32 dt);
  // The lens flare's fields from the extra lens-flare rows, then its update.
  void UpdateLensFlare(const GameRendParamBlend& record);
  void Skip(tl_uint32 plan, bool skipped);
  tl_uint32 NewPlan();

  GameRendCameraSet cameras_;
  ZarnPersCam* follow_ = nullptr;
  ZarnPersCam* shadowReference_ = nullptr;
  LispShadowRenderer* shadow_ = nullptr;
  GameRendPostEffects* postEffects_ = nullptr;
  LensFlare* lensFlare_ = nullptr;
  DrawGroupMask blockMask_ = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  tl_uint32 collectors_[3] = {};
  // The effects manager's scene and collector factory this renderer's plan names.
  GameRendEffects effects_ = {0, 0, nullptr};
  tl_uint32 areaScene_ = 0;
  tl_uint32 blockScenes_[2] = {};
  tl_uint32 rootPlan_ = 0, zPrePlan_ = 0, offPlan_ = 0, onPlan_ = 0;
  tl_uint32 msaaPlans_[kMsaaPairs][2] = {};
  tl_uint32 velocityPlan_ = 0, lightShaftPlan_ = 0;
  tl_uint32 stageMasks_[6] = {};
  tl_uint32 groupMasks_[2] = {};
  tl_uint32 waterSurface_ = 0, waterTexture_ = 0;
  tl_uint8 resetFlag_ = 0;
  Mtx44 defaultMatrix_;
  tl_float32 defaultFov_ = kDefaultFov;
  ZarnGPUTimeMarker* markers_[2] = {};
  DbgCamera* dbgCamera_ = nullptr;
  DbgMenuItemNode* dbgNode_ = nullptr;
  tl_int32 sliceCount_ = 4;
  tl_uint8 effectiveMsaa_ = 1;
  tl_uint32 sceneClear_ = 0;
  Mtx44 lodWorld_ = {}, lodView_ = {};
  bool lodValid_ = false;
  MersenneTwister random_;
};

}  // namespace NS_ZARN
