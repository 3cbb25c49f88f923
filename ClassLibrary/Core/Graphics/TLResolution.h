// The present controller: turns the configured present interval into a Direct3D
// presentation interval, keeps a frame timeline from the runtime's high-resolution
// timer, copies the off-screen image to the back buffer (scaled, letterboxed, and in
// windowed mode gamma-corrected by the present shaders) and presents at once, after a
// wait for the next frame slot, or on a paced schedule that can ask its caller to drop
// a frame. One process-wide instance, used on the graphics thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/D3D9/D3D9.h"

namespace TLGR {

class TLDrawDevice;
class TLTextureBase;
class TLVertexShader;
class TLPixelShader;
class TLVertexDeclaration;
class TLTextureLine;
struct TLDrawDeviceParam;

enum TLPresentIntervalType : tl_uint32 {
  kTLPresentIntervalDefault = 0,
  kTLPresentIntervalOne = 1,
  kTLPresentIntervalTwo = 2,
  kTLPresentIntervalThree = 3,
  kTLPresentIntervalFour = 4,
  kTLPresentIntervalImmediate = 5,
};

enum TLPresentMode : tl_uint32 { kTLPresentModeNormal = 0, kTLPresentModePaced = 1 };

struct TLPresentParam {
  tl_int32 left, top, right, bottom;  // used when both sides are positive
  HWND window;                        // destination window override, or null
  tl_float32 slowFrameTolerance;
  tl_float32 twoFrameTolerance;
  tl_uint32 reserved;
};

// Where the controller's time comes from: the runtime's timer and the engine's thread
// sleep unless a test gives its own.
class TLResolutionClock {
 public:
  virtual tl_int64 GetFrequency() = 0;
  virtual tl_int64 GetCounter() = 0;
  // The engine's thread sleep (rounded up to whole milliseconds).
  virtual void SleepMicroseconds(tl_int32 microseconds) = 0;
  // Gives up the rest of the time slice (Sleep(0)).
  virtual void Yield() = 0;
  virtual ~TLResolutionClock() {}
};

// The Direct3D interval for software pacing, paced present allowed, windowed, the
// refresh rate, the interval type and the present mode.
tl_uint32 TLResolveD3DPresentInterval(bool softwarePacing, bool pacedAllowed, bool windowed, tl_uint32 refreshRate,
                                      tl_uint32 intervalType, tl_uint32 presentMode);

class TLResolution {
 public:
  static TLResolution* GetInstance();
  // Drops the instance (its resources first); the next GetInstance makes a new one.
  static void DestroyInstance();
  // Null returns to the runtime's timer.
  void SetClock(TLResolutionClock* clock) { clock_ = clock; }

  bool Initialize(TLDrawDevice* device, const TLDrawDeviceParam& param);
  void ReleaseResources();
  void SetDisplayInfo(tl_uint32 refreshRate, bool windowed);
  void MarkGammaChanged() { gammaChanged_ = true; }
  tl_uint32 SetIntervalType(tl_uint32 type);
  bool IsSoftwarePaced();
  tl_uint32 GetFramesPerPresent() const;
  tl_uint64 GetCurrentFrame();
  void WaitUntilFrame(TLDrawDevice* device, tl_uint64 frame);
  void WaitVSync(TLDrawDevice* device);
  void CopyToBackBuffer(TLDrawDevice* device, TLTextureBase* source);
  HRESULT PresentNow(TLDrawDevice* device, TLTextureBase* source);
  void PresentRect(TLDrawDevice* device, const TLPresentParam* param);
  // 0, or 2 when the caller should drop the next frame.
  int Present(TLDrawDevice* device, tl_uint32 mode, TLTextureBase* source, const TLPresentParam* param);
  int PacedPresent(TLDrawDevice* device, TLTextureBase* source, const TLPresentParam* param);

  tl_uint32 GetPresentCount() const { return presentCount_; }
  // Whether the last present drew the image through the gamma line (a windowed shader
  // present whose ramp is not the identity) rather than copying it.
  bool IsGammaPassRunning() const { return gammaPassRan_; }
  bool IsInitialized() const { return initialized_; }
  tl_uint32 GetIntervalType() const { return intervalType_; }
  tl_uint32 GetRefreshRate() const { return refreshRate_; }
  bool IsWindowed() const { return windowed_; }
  tl_uint64 GetTimelineBaseCount() const { return baseCount_; }
  tl_uint32 GetTimelineBaseFrame() const { return baseFrame_; }

 private:
  struct History {
    tl_uint64 count;
    tl_uint32 target;
    tl_uint8 slow;
    tl_uint8 skipped;
  };

  TLResolution() = default;
  ~TLResolution();
  TLResolutionClock* Clock();
  tl_uint32 PacingRate();
  void StartTimeline();
  void ClearTimeline();

  bool initialized_ = false;
  bool softwarePacing_ = false;
  bool shaderPresent_ = false;
  bool pacedAllowed_ = false;
  bool letterbox_ = false;
  tl_uint32 imageWidth_ = 0;
  tl_uint32 imageHeight_ = 0;
  TLVertexShader* vertexShader_ = nullptr;
  TLPixelShader* pixelShader_ = nullptr;
  TLVertexDeclaration* declaration_ = nullptr;
  TLTextureLine* gammaLine_ = nullptr;
  tl_uint32 refreshRate_ = 0;
  tl_uint32 intervalType_ = 0;
  tl_uint32 lastMode_ = 0;
  bool windowed_ = false;
  bool gammaChanged_ = false;
  // The ramp last read maps every level to itself (the present then copies the image);
  // the gamma line does not yet hold the ramp (it is written when a ramp needs it).
  bool gammaIdentity_ = false;
  bool lineStale_ = true;
  bool gammaPassRan_ = false;
  tl_uint64 baseCount_ = 0;
  tl_uint32 baseFrame_ = 0;
  tl_uint32 presentCount_ = 0;
  History history_[4] = {};
  TLResolutionClock* clock_ = nullptr;
};

}  // namespace TLGR
