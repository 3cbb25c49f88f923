// The engine's Direct3D 9 device: creation from the draw-device parameters, a shadow
// copy of every render state, sampler state and binding that goes through it, the
// device-lost and reset protocol for itself and every registered GPU resource, and the
// factory that makes the resources. Created, driven and released on the graphics
// thread; resources may also be made on the main thread (the device is multithreaded).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Graphics/TLStateSetters.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Platform/D3D9/D3D9.h"

namespace TLGR {

class TLDrawDevice;
struct TLPresentParam;

// Makes every GPU resource of a device; each creator gives an object with one
// reference, or null when there is no memory.
class TLSDObjectFactory : public TLGfxReferenceCountObject {
 public:
  explicit TLSDObjectFactory(TLKR::TLAllocator* allocator) : TLGfxReferenceCountObject(allocator) {}
  static TLSDObjectFactory* Make(TLKR::TLAllocator* allocator) { return TLGfxMake<TLSDObjectFactory>(allocator); }
  TLTexture2D* CreateTexture2D(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLTextureCube* CreateTextureCube(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLTextureLine* CreateTextureLine(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLTextureArray* CreateTextureArray(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLSurface* CreateSurface(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLVertexBuffer* CreateVertexBuffer(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLIndexBuffer* CreateIndexBuffer(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  // A declaration and texture attributes can be made without a device.
  TLVertexDeclaration* CreateVertexDeclaration(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLVertexShader* CreateVertexShader(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLPixelShader* CreatePixelShader(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLQuery* CreateQuery(TLDrawDevice* device, TLKR::TLAllocator* allocator = nullptr);
  TLTextureAttributes* CreateTextureAttributes(TLKR::TLAllocator* allocator = nullptr);
};

namespace TLGRD {

class TLDeviceLostEventHandlerBase {
 public:
  virtual void OnLost() = 0;
  virtual void OnReset() = 0;
  virtual ~TLDeviceLostEventHandlerBase() {}
  virtual const void* Owner() const = 0;
};

template <class T>
class TLGenericDeviceLostEventHandler final : public TLDeviceLostEventHandlerBase {
 public:
  explicit TLGenericDeviceLostEventHandler(T* owner) : owner_(owner) {}
  void OnLost() override { owner_->OnDeviceLost(); }
  void OnReset() override { owner_->OnDeviceReset(); }
  const void* Owner() const override { return owner_; }

 private:
  T* owner_;
};

}  // namespace TLGRD

// The draw-device part of the system configuration.
struct TLDrawDeviceParam {
  tl_uint32 width;
  tl_uint32 height;
  tl_uint32 backBufferFormat;  // engine surface format
  tl_uint32 multisample;       // 0 none, 1 two samples, 2 four samples
  tl_uint32 depthStencilFormat;
  tl_uint32 presentIntervalType;  // 0..5
  tl_uint32 backBufferCount;
  tl_uint32 multisampleQuality;
  tl_uint32 swapEffect;  // 1 discard, 2 flip, 3 copy
  HWND deviceWindow;
  tl_uint8 windowed;
  tl_uint32 refreshRate;
  HWND focusWindow;
  tl_uint8 referenceRasteriser;
  const char16_t* adapterDescription;
  const char16_t* adapterDeviceName;
  tl_uint8 shaderPresent;
  tl_uint8 softwarePacing;
  tl_uint8 pacedPresentAllowed;
  tl_uint32 outputWidthOverride;
  tl_uint32 outputHeightOverride;
  tl_uint32 behaviourBits;
  tl_uint8 autoDepthStencil;
};

// A display mode: width, height, refresh rate, engine surface format.
struct TLDisplayMode {
  tl_uint32 width;
  tl_uint32 height;
  tl_uint32 refreshRate;
  tl_uint32 format;
};

// The render state that holds the present interval type.
constexpr tl_uint32 kTLRenderStatePresentInterval = 81;

class TLDrawDevice : public TLGfxReferenceCountObject {
 public:
  TLDrawDevice(TLKR::TLAllocator* allocator, TLSDObjectFactory* factory);
  ~TLDrawDevice() override;

  bool Create(const TLDrawDeviceParam& param);
  void Release();

  template <class T>
  void RegisterDeviceLostHandler(T* owner) {
    if (FindHandler(owner) >= 0) return;
    void* block = TLGfxDefaultAllocator() ? TLGfxDefaultAllocator()->Allocate(sizeof(TLGRD::TLGenericDeviceLostEventHandler<T>)) : nullptr;
    if (!block) return;
    handlers_.push_back(new (block) TLGRD::TLGenericDeviceLostEventHandler<T>(owner));
  }
  void UnregisterDeviceLostHandler(const void* owner);
  tl_uint32 CountDeviceLostHandlers() const { return static_cast<tl_uint32>(handlers_.size()); }

  HRESULT BeginScene();
  int EndScene();
  // 0 usable or waiting, 2 failed.
  int CheckDevice();
  HRESULT Reset(const D3DPRESENT_PARAMETERS* parameters);
  bool ChangeDisplayMode(const TLDisplayMode* mode, bool windowed);
  bool GetDisplayMode(TLDisplayMode* out);
  void SetGammaRamp(const void* ramp);
  // Under the device's lock: the texture is copied over render target 0 by the
  // surface's copy, the value handed on in the copy's parameter block. False when no
  // target is bound or the copy fails.
  bool CopyToRenderTarget(TLTextureBase* texture, tl_float32 value);
  bool StretchTextureToSurface(TLTextureBase* source, tl_uint32 level, tl_uint32 face, const RECT* sourceRect,
                               TLSurface* dest, const RECT* destRect, tl_uint32 filter);
  void InitStateCache();
  void UnbindAll();

  // Cached states.
  void SetRenderStateCached(tl_uint32 state, tl_uint32 value);
  void SetSamplerStateCached(tl_uint32 sampler, tl_uint32 state, tl_uint32 value);
  tl_uint32 GetRenderStateCached(tl_uint32 state) const { return renderStates_[state]; }
  // Only the cache takes the value; the device is not called.
  void SetRenderStateCacheOnly(tl_uint32 state, tl_uint32 value) { renderStates_[state] = value; }
  tl_uint32 GetSamplerStateCached(tl_uint32 sampler, tl_uint32 state) const {
    return samplerStates_[state + sampler * kTLSamplerStateCount];
  }
  void SetTextureAttributes(tl_uint32 sampler, const TLTextureAttributes* attributes);

  // Cached bindings: the Direct3D call is made, then the cache takes the object (a
  // failed call still updates the cache). True when the call succeeded.
  bool SetRenderTargetCached(tl_uint32 index, TLSurface* surface);
  bool SetDepthStencilSurfaceCached(TLSurface* surface);
  bool SetVertexShaderCached(TLVertexShader* shader);
  bool SetPixelShaderCached(TLPixelShader* shader);
  bool SetVertexDeclarationCached(TLVertexDeclaration* declaration);
  bool SetIndicesCached(TLIndexBuffer* buffer);
  bool SetStreamSourceCached(tl_uint32 stream, TLVertexBuffer* buffer, tl_uint32 offset, tl_uint32 stride);
  bool SetTextureCached(tl_uint32 sampler, TLTextureBase* texture);
  // The same operations under their plain names.
  bool SetRenderTarget(tl_uint32 index, TLSurface* s) { return SetRenderTargetCached(index, s); }
  bool SetDepthStencilSurface(TLSurface* s) { return SetDepthStencilSurfaceCached(s); }
  void SetVertexShader(TLVertexShader* s) { SetVertexShaderCached(s); }
  void SetPixelShader(TLPixelShader* s) { SetPixelShaderCached(s); }
  bool SetVertexDeclaration(TLVertexDeclaration* d) { return SetVertexDeclarationCached(d); }
  bool SetIndices(TLIndexBuffer* b) { return SetIndicesCached(b); }
  bool SetStreamSource(tl_uint32 stream, TLVertexBuffer* b, tl_uint32 offset, tl_uint32 stride) {
    return SetStreamSourceCached(stream, b, offset, stride);
  }

  // Getters: the slot receives the bound object with a reference of its own.
  bool GetRenderTarget(tl_uint32 index, TLSurface** slot);
  bool GetDepthStencilSurface(TLSurface** slot);
  bool GetTexture(tl_uint32 sampler, TLTextureBase** slot);
  bool GetStreamSource(tl_uint32 stream, TLVertexBuffer** slot, tl_uint32* offset, tl_uint32* stride);
  bool GetIndices(TLIndexBuffer** slot);
  bool GetVertexDeclaration(TLVertexDeclaration** slot);
  bool GetVertexShader(TLVertexShader** slot);
  bool GetPixelShader(TLPixelShader** slot);

  // Clears the bound targets chosen by flag bits 0..2 (target, depth, stencil).
  HRESULT Clear(tl_uint32 flags, tl_uint32 colour, float depth, tl_uint32 stencil);
  // Clamps each component to 0..1 and clears target, depth and stencil.
  HRESULT ClearColorDepthStencil(const float colour[4], float depth, tl_uint32 stencil);
  HRESULT ClearFloatColor(const float colour[4], float depth, tl_uint32 stencil) {
    return ClearColorDepthStencil(colour, depth, stencil);
  }
  // No visible effect on this platform.
  void ResolveColorTarget(tl_uint32 value);
  // A draw from vertices in the caller's memory (engine primitive type); true when the
  // device took it.
  bool DrawPrimitiveUP(tl_uint32 type, tl_uint32 vertexCount, const void* vertices, tl_uint32 stride);

  IDirect3D9* GetD3D() const { return d3d_; }
  IDirect3DDevice9* GetD3DDevice() const { return device_; }
  tl_uint32 GetAdapterOrdinal() const { return adapter_; }
  TLSDObjectFactory* GetFactory() const { return factory_; }
  const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return presentParameters_; }
  TLSurface* GetDefaultColorSurface() const { return defaultColor_; }
  TLSurface* GetDefaultDepthStencilSurface() const { return defaultDepth_; }
  TLTexture2D* GetOffscreenTexture() const { return offscreen_; }
  // Whether the device draws 2-sample surfaces (the render targets' multisampled set);
  // read from the adapter when the device is created.
  bool HasMultisampling() const { return multisampling_; }
  bool IsOffscreen() const { return offscreen_ != nullptr || offscreenMode_; }
  const tl_uint16* GetCurrentGammaRamp() const { return gamma_; }
  bool IsGammaChanged() const { return gammaChanged_; }
  bool IsInScene() const { return inScene_ != 0; }
  TLKR::TLPlainLightMutex& GetMutex() { return mutex_; }

  // Presents (the present controller, TLResolution): PresentNow copies the off-screen
  // image (when there is one) and presents at once; Present takes the present mode, a
  // source (null: the off-screen image) and an optional parameter and answers 0, or 2
  // when the caller should drop the next frame.
  HRESULT PresentNow();
  void WaitVSync();
  int Present(tl_uint32 mode, TLTextureBase* source, const TLPresentParam* param);
  tl_uint64 GetCurrentFrame();
  tl_uint32 GetPresentCount() const;

  // The device's own lost handler.
  void OnDeviceLost();
  void OnDeviceReset();

 private:
  friend class TLGPUResource;
  int FindHandler(const void* owner) const;
  // The parameters' full-screen refresh rate, or the display mode's when that is 0.
  tl_uint32 CurrentRefreshRate(const D3DPRESENT_PARAMETERS& pp) const;
  bool CreateDefaultTargets(const TLDrawDeviceParam& param);
  void BindDefaultTargets();

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  tl_uint32 adapter_ = 0;
  TLSDObjectFactory* factory_ = nullptr;
  TLSurface* renderTargets_[4] = {};
  TLSurface* depthStencil_ = nullptr;
  TLTexture2D* offscreen_ = nullptr;
  TLSurface* defaultColor_ = nullptr;
  TLSurface* defaultDepth_ = nullptr;
  TLVertexDeclaration* declaration_ = nullptr;
  TLIndexBuffer* indices_ = nullptr;
  TLVertexBuffer* streams_[16] = {};
  tl_uint32 offsets_[16] = {};
  tl_uint32 strides_[16] = {};
  tl_uint32 renderStates_[kTLRenderStateCount] = {};
  tl_uint32 samplerStates_[kTLSamplerCount * kTLSamplerStateCount] = {};
  TLTextureBase* textures_[kTLSamplerCount] = {};
  TLVertexShader* vertexShader_ = nullptr;
  TLPixelShader* pixelShader_ = nullptr;
  tl_uint8 inScene_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  D3DPRESENT_PARAMETERS presentParameters_ = {};
  std::vector<TLGRD::TLDeviceLostEventHandlerBase*> handlers_;
  IDirect3DVertexDeclaration9* emptyDeclaration_ = nullptr;
  tl_uint16 gamma_[768] = {};
  bool gammaChanged_ = false;
  bool offscreenMode_ = false;
  bool multisampling_ = false;
};

// The identity ramp: value i * 256 at index i of each of the three channels.
void BuildIdentityGammaRamp(tl_uint16 ramp[768]);
// Engine primitive types 0..7 (point list, line list, line strip, triangle list,
// triangle strip, triangle fan; 6 and 7 have no Direct3D type: 0x7FFFFFFF) and the
// primitive count of n vertices or indices.
tl_uint32 TLPrimitiveTypeToD3D(tl_uint32 type);
tl_uint32 D3DPrimitiveCount(tl_uint32 type, tl_uint32 n);
// Engine present interval type 0..5 -> Direct3D interval.
tl_uint32 TLPresentIntervalToD3D(tl_uint32 type);

}  // namespace TLGR
