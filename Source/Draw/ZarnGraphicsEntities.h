// The small graphics-thread entities of the graphics manager and the frame pacing: the
// gamma-ramp scene, the GPU time marker with its query pairs, the flip-wait debug
// scene, the game's command-dispatcher hook and the window-utility entity (slot 5 of
// the draw environment). This unit holds their classes, seeds, creation and the
// members the draw layer carries; what they do each frame is the graphics manager's.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLGR {
class TLDrawDevice;
class TLQuery;
}  // namespace TLGR

namespace NS_ZARN {

class DrawEnvManEntity;

// Two device queries bracketing a stretch of GPU work, read back a frame later without
// stalling: 0 idle -> IssueFirst -> 1 -> IssueSecond -> 2 -> ReadResults true -> 0.
// Calls out of order are ignored. Graphics thread only.
class GwTimeStampQuery {
 public:
  // Both queries made for the device (none without a device); each holds a reference.
  explicit GwTimeStampQuery(TLGR::TLDrawDevice* device);
  // Takes over one reference of each query (either may be null).
  GwTimeStampQuery(TLGR::TLQuery* first, TLGR::TLQuery* second);
  virtual ~GwTimeStampQuery();
  GwTimeStampQuery(const GwTimeStampQuery&) = delete;
  GwTimeStampQuery& operator=(const GwTimeStampQuery&) = delete;

  // State 0 only: the first query is opened (begin, flush on the next read) unless it
  // is open, then closed (end). State 1.
  void IssueFirst();
  // State 1 only: the same on the second query. State 2.
  void IssueSecond();
  // State 2 only: the first query's value, then the second's; a lost device counts as
  // 0. A value not ready yet returns false and keeps the state (the later queries are
  // not touched). True with both values: state 0.
  bool ReadResults(tl_uint32* first, tl_uint32* second);

  tl_int32 GetState() const { return state_; }
  TLGR::TLQuery* GetFirst() const { return first_; }
  TLGR::TLQuery* GetSecond() const { return second_; }

 private:
  tl_int32 state_ = 0;
  TLGR::TLQuery* first_ = nullptr;
  TLGR::TLQuery* second_ = nullptr;
};

// Reads the adapted scene luminance back from the older of the tone map's two read-back
// textures (the draw environment's luminanceReadBack, picked by its ping-pong byte) and
// publishes it, with the luminance scale setting, as the draw environment's exposure.
// A 0 word, a missing texture, a failed lock, a NaN or infinite texel and a value at or
// below 0.0001 all publish 1.0.
class ExposureReaderEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ExposureReaderEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv);
  // 0x805B (word, scale) and 0x805C (word); any other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // Step 2's texel test: the float, or 1.0 when it is not finite.
  static tl_float32 ReadTexel(const void* bits);

  tl_float32 GetAdaptedLuminance() const { return adaptedLuminance_; }
  tl_int32 GetReadInterval() const { return readInterval_; }
  // The last value any reader published and how many reads that took a texture ran, for
  // the program's report (safe from any thread).
  static tl_float32 GetLastPublished();
  static tl_uint32 GetTextureReads();

 private:
  void ReadExposure(tl_uint32 word, tl_float32 scale);

  DrawEnvManEntity* drawEnv_;
  tl_float32 adaptedLuminance_ = 1.0f;
  tl_int32 readInterval_ = 0;
};

class ExposureReaderEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ExposureReaderEntitySeed(tl_uint32 env = 0) : drawEnv(env) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnv;
};

// Applies the display gamma ramp; starts from the identity ramp.
// Turns the six gammas (source red, green, blue, display red, green, blue; 2.2 each at
// creation) into the device's gamma ramp, only when they changed: stage 0x1000000.
class SetGammaRampSceneEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 0x1000000u;

  SetGammaRampSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                          tl_uint32 sceneHandle);
  // 0x8062 (six floats): other values than the stored ones are stored and mark the ramp
  // dirty; any other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // Offers itself to the plan's collectors of its scene, its frustums opened first.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  // In its stage, while dirty: each channel's entry i is GammaRampEntry(i / 255, source /
  // display), handed to the device; then clean. A channel whose exponent is not finite
  // or not above 0 (a display gamma of 0, say) keeps the identity entries.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;

  // The integer part of (x to the power e, clamped to 0..1) x 65535 + 0.5, its low 8
  // bits cleared.
  static tl_uint16 GammaRampEntry(tl_float32 x, tl_float32 e);

  const GammaRamp& GetRamp() const { return ramp_; }
  const tl_float32* GetGammas() const { return gammas_; }
  // How many ramps all gamma entities handed to a device (safe from any thread).
  static tl_uint32 GetRampsSet();
  bool IsDirty() const { return dirty_ != 0; }

 private:
  GammaRamp ramp_;
  tl_float32 gammas_[6] = {2.2f, 2.2f, 2.2f, 2.2f, 2.2f, 2.2f};
  tl_uint8 dirty_ = 1;
};

class SetGammaRampSceneEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZarnDrawSceneEntitySeed::ZarnDrawSceneEntitySeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// Measures a stretch of the frame's plan with two query pairs used alternately; takes
// part in stages 0x100 and 0x1000000.
class ZarnGPUTimeMarkerEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 0x1000100u;

  ZarnGPUTimeMarkerEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                          tl_uint32 sceneHandle, tl_int32 index);
  ~ZarnGPUTimeMarkerEntity() override;

  // Offered to every collector of the scene that takes it (value 0).
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  // Stage 0x100 (the begin plan): the pair that is not active is read; when it answers
  // and the index is 0 or 1 the difference goes into the frame's report record; then
  // the active pair begins. Any other stage (the end plan): the active pair ends and
  // the other one becomes active. So a value is one frame old.
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;

  GwTimeStampQuery* GetQueryPair(tl_int32 i) { return &pairs_[i & 1]; }
  tl_int32 GetIndex() const { return index_; }
  tl_uint8 GetActivePair() const { return active_; }

 private:
  GwTimeStampQuery pairs_[2];
  tl_int32 index_;
  tl_uint8 active_ = 0;
};

class ZarnGPUTimeMarkerEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnGPUTimeMarkerEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene, tl_int32 slot)
      : ZarnDrawSceneEntitySeed(stage, group, scene), index(slot) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_int32 index;
};

// The debug switch of the present wait; drawn in stage 0x1000000.
class DbgDisableFlipWaitSceneEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 0x1000000u;

  DbgDisableFlipWaitSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                                tl_uint32 sceneHandle);
  // 0x8061 (a byte: the flip-wait-disable flag); any other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // Offers itself to the plan's collectors of its scene, its frustums opened first.
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  // In its stage: the device's present-interval kind := 1 while the flag is set, else 2
  // (the device applies a changed kind when it next begins a scene).
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;
  tl_uint8 GetFlipWaitDisabled() const { return flipWaitDisabled_; }

 private:
  tl_uint8 flipWaitDisabled_ = 0;
};

class DbgDisableFlipWaitSceneEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZarnDrawSceneEntitySeed::ZarnDrawSceneEntitySeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class ZarnFlipper;

// The game's frame-pacing hook: forwards the graphics thread's questions to its
// frame-pacing strategy (ZarnFlipper), answering with the base answers when it has none.
// Made with flip mode 0; the strategy selection runs at once, which registers the entity
// with the system (SetCustomDispatcherEntity: the registration holds a reference) and
// makes the mode's strategy. 0x8001 brings the flip mode each frame; a mode different
// from the stored one runs the selection again. Modes 2 and up drop the registration.
class ZarnCommandDispatcherCustomEntity : public TLHG::HGCommandDispatcherCustomEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnCommandDispatcherCustomEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  ~ZarnCommandDispatcherCustomEntity() override;

  // 0x8001 (a word: the flip mode); any other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  // Stores the mode, registers (modes 0, 1) or unregisters (2 and up) the entity and
  // replaces the strategy: mode 0 and any above 3 the device-paced 30 frames, 1 the
  // game-side 30 frames, 2 and 3 the no-skip ones. May free the entity (mode 2 or up
  // when the registration held its last reference).
  void SelectStrategy(tl_int32 mode);

  void OnCommandsExecuted(const TLHG::HGCommandStats& stats) override;
  tl_uint32 FilterDrawPlan(tl_uint32 plan) override;
  bool ShouldExecuteDrawPlan() override;
  tl_uint32 GetPresentMode() override;
  bool UseWaitVSync() override;
  tl_uint32 GetTargetFrame(tl_uint32 currentFrame) override;
  bool ShouldPresent() override;
  bool GetPresentParameters(TLHG::HGPresentParameters* out) override;
  void OnFrameEnd(const TLHG::HGFrameEndStats& stats) override;

  tl_int32 GetFlipMode() const { return flipMode_; }
  tl_uint8 GetPalFlag() const { return pal_; }
  ZarnFlipper* GetFlipper() const { return flipper_; }

 private:
  ZarnCommandDispatcherCustomEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                    TLHG::HGCommandDispatcherCustomEntity* installed);

  tl_int32 flipMode_ = 0;
  tl_uint8 pal_ = 0;
  ZarnFlipper* flipper_ = nullptr;
};

class ZarnCommandDispatcherCustomEntitySeed : public TLHG::HGCommandDispatcherCustomEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// Stores the entity in the system's custom-dispatcher field: a reference is added to
// the new entity (when not null), then the previous one's is released (it dies when
// that was its last), then the field takes the new pointer. Graphics thread.
void SetCustomDispatcherEntity(TLHG::HGSystem* context, TLHG::HGCommandDispatcherCustomEntity* entity);

// A frame-pacing strategy, asked by the dispatcher entity on the graphics thread. The
// base answers: nothing, the plan as it is, draw, present mode 0, wait for the vertical
// blank once, the count as it is, present, no pacing rates, nothing.
class ZarnFlipper {
 public:
  virtual ~ZarnFlipper() {}
  virtual void OnCommandsApplied(const TLHG::HGCommandStats&) {}
  virtual tl_uint32 FilterDrawPlan(tl_uint32 plan) { return plan; }
  virtual bool ShouldDraw() { return true; }
  virtual tl_uint32 GetPresentMode() { return 0; }
  virtual bool PresentImmediately() { return true; }
  virtual tl_uint32 FilterTargetCount(tl_uint32 count) { return count; }
  virtual bool AfterPresent() { return true; }
  // The two fractions of the frame period for the paced present's lateness tests.
  virtual bool GetPacingRates(TLHG::HGPresentParameters*) { return false; }
  virtual void OnFrameEnd(const TLHG::HGFrameEndStats&) {}
};

// The strategies themselves belong to the graphics manager, which installs their maker:
// a strategy for the flip mode, or null (no memory). Without a maker the dispatcher
// entity holds no strategy.
typedef ZarnFlipper* (*ZarnFlipperMaker)(tl_int32 mode);
void SetZarnFlipperMaker(ZarnFlipperMaker maker);
ZarnFlipperMaker GetZarnFlipperMaker();

// The mouse-button record the window-utility entity fills: left, right, middle.
class ZarnWin32Util {
 public:
  virtual ~ZarnWin32Util() {}
  tl_uint8 buttons[3] = {0, 0, 0};
};

// Window utilities on the graphics thread (slot 5 of the draw environment): the mouse
// buttons as the window's thread sees them and the display-mode switch.
class ZarnWin32UtilEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kKeyboardStateBytes = 256;

  ZarnWin32UtilEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnvHandle,
                      ZarnDisplayModeTarget* window);

  // 0x807B (a record pointer: it becomes current, its bytes cleared), 0x807C (the
  // buttons of the keyboard state into the current record; nothing without one),
  // 0x807D (windowed byte, then width, height, refresh rate, format and extra word: the
  // window switches with the system's draw device); any other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  ZarnDisplayModeTarget* GetWindow() const { return window_; }
  ZarnWin32Util* GetCurrent() const { return current_; }

 private:
  DrawEnvManEntity* drawEnv_;
  ZarnDisplayModeTarget* window_;
  ZarnWin32Util* current_ = nullptr;
};

class ZarnWin32UtilEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnWin32UtilEntitySeed(tl_uint32 env, ZarnDisplayModeTarget* context) : drawEnvHandle(env), window(context) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnvHandle;
  ZarnDisplayModeTarget* window;
};

// Small routines beside these entities, used by the GI map maker.
// A colour channel as a float: the red (bits 0-7), green (8-15) or blue (16-23) byte
// of a packed colour over 255.
tl_float32 ColorRedToFloat(tl_uint32 colour);
tl_float32 ColorGreenToFloat(tl_uint32 colour);
tl_float32 ColorBlueToFloat(tl_uint32 colour);
// -1 unless width equals height and is 1 or a power of two; otherwise the bits of x and
// y interleaved, lowest first, x bit before y bit, over log2(size) bits each.
tl_int32 TexelInterleaveIndex(tl_int32 width, tl_int32 height, tl_int32 x, tl_int32 y);
// Alpha in the high byte, then red, green, blue; each channel times 255, truncated; a
// result not below 255 as an unsigned number (255 and up, any negative) becomes 255.
tl_uint32 PackColor(tl_float32 red, tl_float32 green, tl_float32 blue, tl_float32 alpha);

}  // namespace NS_ZARN
