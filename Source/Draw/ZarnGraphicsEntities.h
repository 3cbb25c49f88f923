// The small graphics-thread entities of the graphics manager and the frame pacing: the
// gamma-ramp scene, the GPU time marker with its query pairs, the flip-wait debug
// scene, the game's command-dispatcher hook and the window-utility entity (slot 5 of
// the draw environment). This unit holds their classes, seeds, creation and the
// members the draw layer carries; what they do each frame is the graphics manager's.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Draw/DrawHelpers.h"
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

// Applies the display gamma ramp; starts from the identity ramp.
class SetGammaRampSceneEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  SetGammaRampSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                          tl_uint32 sceneHandle);
  const GammaRamp& GetRamp() const { return ramp_; }

 private:
  GammaRamp ramp_;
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

// The game's frame-pacing hook. It is installed with SetCustomDispatcherEntity, whose
// field holds a reference, not by being made.
class ZarnCommandDispatcherCustomEntity : public TLHG::HGCommandDispatcherCustomEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnCommandDispatcherCustomEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  ~ZarnCommandDispatcherCustomEntity() override;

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

// The frame-pacing strategy base (the strategies are the graphics manager's).
class ZarnFlipper {
 public:
  virtual ~ZarnFlipper() {}
};

// The mouse-button record the window-utility entity fills: left, right, middle.
class ZarnWin32Util {
 public:
  virtual ~ZarnWin32Util() {}
  tl_uint8 buttons[3] = {0, 0, 0};
};

// Window utilities on the graphics thread (slot 5 of the draw environment).
class ZarnWin32UtilEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnWin32UtilEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnvHandle, void* window);

  DrawEnvManEntity* GetDrawEnv() const { return drawEnv_; }
  void* GetWindow() const { return window_; }
  ZarnWin32Util* GetCurrent() const { return current_; }

 private:
  DrawEnvManEntity* drawEnv_;
  void* window_;
  ZarnWin32Util* current_ = nullptr;
};

class ZarnWin32UtilEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnWin32UtilEntitySeed(tl_uint32 env, void* context) : drawEnvHandle(env), window(context) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 drawEnvHandle;
  void* window;
};

}  // namespace NS_ZARN
