/*
 * Wraps a Direct3D 9 device: it creates the device and its default targets, sends state and
 * bindings to it, and carries it through resets and display mode changes. The setters send each
 * change to the device and also record it in the object, and the getters answer from that record.
 * Reset uses the recorded targets and textures to bind them again after the handlers have let go
 * of their resources and rebuilt them. Presenting, frame counting and vertical sync are passed on
 * to the TLResolution singleton, which is also told about gamma and refresh rate changes. Create
 * must succeed before the methods that use the device are called, and Release takes everything
 * down in the reverse direction.
 */
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLResolution.h"

#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsThreadLocalSystem.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLGR {

namespace {

const char kDrawDeviceSource[] = "ClassLibrary\\Core\\Graphics\\Source\\Win32DX\\TLDrawDevice_Win32Dx";

// Behaviour bit -> Direct3D creation flag (0: none).
constexpr DWORD kBehaviourFlags[12] = {D3DCREATE_FPU_PRESERVE,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       D3DCREATE_MIXED_VERTEXPROCESSING,
                                       D3DCREATE_DISABLE_DRIVER_MANAGEMENT,
                                       0,
                                       0,
                                       D3DCREATE_DISABLE_DRIVER_MANAGEMENT_EX,
                                       D3DCREATE_ADAPTERGROUP_DEVICE,
                                       D3DCREATE_NOWINDOWCHANGES,
                                       D3DCREATE_PUREDEVICE,
                                       D3DCREATE_MULTITHREADED};

// A wide string equals a narrow one widened byte by byte.
bool WideEqualsNarrow(const char16_t* wide, const char* narrow) {
  // The end of the string is tested after the comparison, so strings of different length already
  // differ at the shorter one's terminator. The cast through unsigned char keeps a byte such as
  // 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9.
  for (;; ++wide, ++narrow) {
    if (*wide != static_cast<char16_t>(static_cast<unsigned char>(*narrow))) return false;
    if (*wide == 0) return true;
  }
}

// One row of the start-up table: an index into RenderStateSetterTable and the raw 32-bit value to
// send.
struct DefaultState {
  tl_uint8 state;
  tl_uint32 value;
};

// Direct3D takes float render states as the bit pattern in a 32-bit value, so 1.0f is passed as
// 0x3F800000 and not converted to the integer 1.
constexpr tl_uint32 FloatBits(float f) { return __builtin_bit_cast(tl_uint32, f); }

// Every render state but 41 (clip planes) and 81 (the present interval).
constexpr DefaultState kRenderDefaults[] = {
    {0, 2},  {1, 2},  {2, 1},  {3, 0},  {4, 0},  {5, 7},  {6, 1},  {7, 3},  {8, 1},  {9, 0},  {10, 0}, {11, 7},
    {12, 0}, {13, 0xFFFFFFFF}, {14, 0xFFFFFFFF}, {15, 0}, {16, 0}, {17, 0}, {18, 7}, {19, 0}, {20, 0xFFFFFFFF},
    {21, 0xFFFFFFFF}, {22, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 0}, {27, 0}, {28, 0xFFFFFFFF}, {29, 1}, {30, 0},
    {31, 1}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 0}, {38, FloatBits(0.0f)}, {39, FloatBits(1.0f)},
    {40, FloatBits(1.0f)}, {42, 0}, {43, FloatBits(64.0f)}, {44, FloatBits(1.0f)}, {45, FloatBits(64.0f)},
    {46, 0}, {47, FloatBits(1.0f)}, {48, FloatBits(0.0f)}, {49, FloatBits(0.0f)}, {50, 1}, {51, 0xFFFFFFFF},
    {52, 0}, {53, 0xFFFF}, {54, 0}, {55, 0}, {56, 0}, {57, 15}, {58, 15}, {59, 15}, {60, 15}, {61, 0}, {62, 0},
    {63, FloatBits(1.0f)}, {64, FloatBits(1.0f)}, {65, 1}, {66, 0}, {67, 0}, {68, 0}, {69, 0}, {70, 0}, {71, 0},
    {72, 0}, {73, FloatBits(2.0f)}, {74, FloatBits(2.0f)}, {75, FloatBits(1.0f)}, {76, FloatBits(1.0f)},
    {77, 0}, {78, 0}, {79, 0}, {80, 0}, {82, 0}};

// Sampler states 0..19 (20..22 are left alone).
constexpr tl_uint32 kSamplerDefaults[20] = {0, 0, 0, 0, 1, 1, 0, 0, 0, 13, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1};

// ChangeDisplayMode uses this to skip a reset that would change nothing. A field left out here
// would let a change to it go unnoticed.
bool SameParameters(const D3DPRESENT_PARAMETERS& a, const D3DPRESENT_PARAMETERS& b) {
  // Member by member: the record has padding on 64-bit builds.
  return a.BackBufferWidth == b.BackBufferWidth && a.BackBufferHeight == b.BackBufferHeight &&
         a.BackBufferFormat == b.BackBufferFormat && a.BackBufferCount == b.BackBufferCount &&
         a.MultiSampleType == b.MultiSampleType && a.MultiSampleQuality == b.MultiSampleQuality &&
         a.SwapEffect == b.SwapEffect && a.hDeviceWindow == b.hDeviceWindow && a.Windowed == b.Windowed &&
         a.EnableAutoDepthStencil == b.EnableAutoDepthStencil &&
         a.AutoDepthStencilFormat == b.AutoDepthStencilFormat && a.Flags == b.Flags &&
         a.FullScreen_RefreshRateInHz == b.FullScreen_RefreshRateInHz &&
         a.PresentationInterval == b.PresentationInterval;
}

// The argument is a setting and not a sample count: 1 means 2 samples, 2 means 4, and other values
// turn multisampling off.
D3DMULTISAMPLE_TYPE ToD3DMultisample(tl_uint32 m) {
  return m == 1 ? D3DMULTISAMPLE_2_SAMPLES : m == 2 ? D3DMULTISAMPLE_4_SAMPLES : D3DMULTISAMPLE_NONE;
}

}  // namespace

// Fills three runs of 256 entries, the same layout as the red, green and blue arrays of
// D3DGAMMARAMP, which is why callers can cast the array. Entry i holds i * 256, so entry 128 is
// 32768 and entry 255 is 65280.
void BuildIdentityGammaRamp(tl_uint16 ramp[768]) {
  for (int channel = 0; channel < 3; ++channel) {
    for (int i = 0; i < 256; ++i) ramp[channel * 256 + i] = static_cast<tl_uint16>(i * 256);
  }
}

tl_uint32 TLPresentIntervalToD3D(tl_uint32 type) {
  constexpr tl_uint32 kIntervals[6] = {D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                                       D3DPRESENT_INTERVAL_TWO,     D3DPRESENT_INTERVAL_THREE,
                                       D3DPRESENT_INTERVAL_FOUR,    D3DPRESENT_INTERVAL_IMMEDIATE};
  // Values past the table fall back to the default interval.
  return type < 6 ? kIntervals[type] : D3DPRESENT_INTERVAL_DEFAULT;
}

// Types 6 and 7 have no Direct3D counterpart here and give 0x7FFFFFFF, as do values outside the
// table.
tl_uint32 TLPrimitiveTypeToD3D(tl_uint32 type) {
  constexpr tl_uint32 kTypes[8] = {D3DPT_POINTLIST,     D3DPT_LINELIST,    D3DPT_LINESTRIP, D3DPT_TRIANGLELIST,
                                   D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, 0x7FFFFFFF,      0x7FFFFFFF};
  return type < 8 ? kTypes[type] : 0x7FFFFFFF;
}

// Turns a vertex count into the primitive count that Direct3D draw calls expect. Left-over
// vertices of a list are dropped, so 7 vertices of type 3 give 2 triangles. Strips and fans share
// vertices, so 5 vertices of type 4 give 3. The checks for small n keep the unsigned subtraction
// from wrapping to a huge count.
tl_uint32 D3DPrimitiveCount(tl_uint32 type, tl_uint32 n) {
  switch (type) {
    case 0:
      return n;
    case 1:
      return n / 2;
    case 2:
      return n ? n - 1 : 0;
    case 3:
    case 6:
      return n / 3;
    case 4:
    case 5:
      return n >= 2 ? n - 2 : 0;
    case 7:
      return n / 4;
    default:
      return 0;
  }
}

TLDrawDevice::TLDrawDevice(TLKR::TLAllocator* allocator, TLSDObjectFactory* factory)
    : TLGfxReferenceCountObject(allocator) {
  TLSetReferenceSlot(factory_, factory);
}

TLDrawDevice::~TLDrawDevice() {
  // Release leaves factory_ in place, so the reference to it is dropped here, after the device has
  // gone.
  Release();
  TLClearReferenceSlot(factory_);
}

// Handlers are looked up by the address of their owner. The result is the index of the first
// match, or -1 when the owner has none.
int TLDrawDevice::FindHandler(const void* owner) const {
  for (size_t i = 0; i < handlers_.size(); ++i) {
    if (handlers_[i]->Owner() == owner) return static_cast<int>(i);
  }
  return -1;
}

void TLDrawDevice::UnregisterDeviceLostHandler(const void* owner) {
  const int i = FindHandler(owner);
  if (i < 0) return;
  TLGRD::TLDeviceLostEventHandlerBase* handler = handlers_[static_cast<size_t>(i)];
  // The entry leaves the list before the handler is destroyed, so handlers_ holds no pointer to a
  // dead object. The storage goes back to TLGfxDefaultAllocator, hence the explicit destructor
  // call and Free in place of delete. An unknown owner is ignored.
  handlers_.erase(handlers_.begin() + i);
  handler->~TLDeviceLostEventHandlerBase();
  TLGfxDefaultAllocator()->Free(handler);
}

// Builds the device in a fixed order: interface, flags, adapter, present parameters, device,
// default targets, state, gamma, empty declaration, and then TLResolution, which is handed the
// finished device.
bool TLDrawDevice::Create(const TLDrawDeviceParam& param) {
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d_) return false;
  D3DCAPS9 caps = {};
  d3d_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);

  // The multithreaded flag is on by default. Bit 6 adds no flag of its own but takes this default
  // away, and bit 11 puts it back.
  DWORD flags = (param.behaviourBits & (1u << 6)) ? 0 : D3DCREATE_MULTITHREADED;
  for (tl_uint32 bit = 0; bit < 12; ++bit) {
    if (param.behaviourBits & (1u << bit)) flags |= kBehaviourFlags[bit];
  }
  // Without vertex shader 1.1 in hardware, the hardware and mixed modes are swapped for software
  // vertex processing, because Direct3D needs one of these modes to be chosen.
  if ((flags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) &&
      caps.VertexShaderVersion < D3DVS_VERSION(1, 1)) {
    flags &= ~(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    flags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  }

  adapter_ = 0;
  // Each name that is given must match, so with both given a single adapter has to carry both. The
  // search ends when GetAdapterIdentifier fails past the last adapter, and without a match adapter
  // 0 stays.
  if (param.adapterDescription || param.adapterDeviceName) {
    for (UINT a = 0;; ++a) {
      D3DADAPTER_IDENTIFIER9 id;
      if (d3d_->GetAdapterIdentifier(a, 0, &id) < 0) break;
      if ((!param.adapterDescription || WideEqualsNarrow(param.adapterDescription, id.Description)) &&
          (!param.adapterDeviceName || WideEqualsNarrow(param.adapterDeviceName, id.DeviceName))) {
        adapter_ = a;
        break;
      }
    }
  }

  D3DDISPLAYMODE display;
  if (d3d_->GetAdapterDisplayMode(adapter_, &display) < 0) {
    d3d_->Release();
    d3d_ = nullptr;
    return false;
  }

  // In this mode drawing goes to a texture of the requested size and the back buffer takes the
  // output size. With width 1280, height 720 and overrides of 1920 and 1080, the texture is 1280 x
  // 720 and the back buffer 1920 x 1080.
  offscreenMode_ = param.shaderPresent || param.pacedPresentAllowed || param.outputWidthOverride != 0 ||
                   param.outputHeightOverride != 0;
  D3DPRESENT_PARAMETERS& pp = presentParameters_;
  pp = {};
  pp.BackBufferWidth = param.outputWidthOverride ? param.outputWidthOverride : param.width;
  pp.BackBufferHeight = param.outputHeightOverride ? param.outputHeightOverride : param.height;
  pp.BackBufferFormat = static_cast<D3DFORMAT>(TLSurfaceFormatToD3D(param.backBufferFormat));
  pp.MultiSampleType = ToD3DMultisample(param.multisample);
  pp.AutoDepthStencilFormat = static_cast<D3DFORMAT>(TLSurfaceFormatToD3D(param.depthStencilFormat));
  pp.BackBufferCount = param.backBufferCount;
  pp.MultiSampleQuality = param.multisampleQuality;
  pp.SwapEffect = static_cast<D3DSWAPEFFECT>(param.swapEffect);
  pp.hDeviceWindow = param.deviceWindow;
  // Direct3D requires a refresh rate of 0 for a windowed device.
  pp.FullScreen_RefreshRateInHz = param.windowed ? 0 : param.refreshRate;
  pp.Windowed = param.windowed ? TRUE : FALSE;
  // An automatic depth buffer would have the size of the back buffer. In offscreen mode
  // CreateDefaultTargets makes one that matches the texture instead.
  if (param.autoDepthStencil && !offscreenMode_) {
    pp.EnableAutoDepthStencil = TRUE;
    pp.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  }
  // The rate is 0 for a window or when none was asked for, and then the rate of the current
  // display mode is used to work out the interval.
  pp.PresentationInterval = TLResolveD3DPresentInterval(
      param.softwarePacing != 0, param.pacedPresentAllowed != 0, param.windowed != 0,
      pp.FullScreen_RefreshRateInHz ? pp.FullScreen_RefreshRateInHz : display.RefreshRate, param.presentIntervalType, 0);

  const D3DDEVTYPE type = param.referenceRasteriser ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
  // Only asks whether two samples work on a 32-bit target and notes the answer; the present
  // parameters are not altered by it.
  multisampling_ = d3d_->CheckDeviceMultiSampleType(adapter_, type, D3DFMT_A8R8G8B8, pp.Windowed,
                                                    D3DMULTISAMPLE_2_SAMPLES, nullptr) >= 0;
  // CreateDevice writes the values it settled on into the structure it is given. Passing a copy
  // keeps the requested values in presentParameters_, which later resets start from.
  D3DPRESENT_PARAMETERS create = pp;
  if (d3d_->CreateDevice(adapter_, type, param.focusWindow,
                         flags, &create, &device_) < 0) {
    d3d_->Release();
    d3d_ = nullptr;
    return false;
  }

  if (!TLGraphicsThreadLocalSystem::Initialize(0, false)) return false;
  if (!CreateDefaultTargets(param)) return false;
  InitStateCache();

  BuildIdentityGammaRamp(gamma_);
  // The device gets the ramp only in full screen. For a window it is just kept in gamma_, and
  // ChangeDisplayMode sends it on a switch to full screen.
  if (!param.windowed) device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, reinterpret_cast<D3DGAMMARAMP*>(gamma_));
  gammaChanged_ = true;
  TLResolution::GetInstance()->MarkGammaChanged();

  // A declaration with nothing but the end marker. SetVertexDeclarationCached binds it in place of
  // null, so it must exist before the first such call below.
  const D3DVERTEXELEMENT9 end = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
  if (device_->CreateVertexDeclaration(&end, &emptyDeclaration_) < 0) {
    Release();
    return false;
  }
  SetVertexDeclarationCached(nullptr);
  // The defaults table leaves this state out because its value comes from the caller. BeginScene
  // reads it back from renderStates_ to choose the interval.
  SetRenderStateCached(kTLRenderStatePresentInterval, param.presentIntervalType);
  // The device takes part in its own lost and reset notifications, because its default targets
  // must be let go before a reset.
  RegisterDeviceLostHandler(this);

  TLResolution* resolution = TLResolution::GetInstance();
  if (!resolution->Initialize(this, param)) {
    Release();
    return false;
  }
  resolution->SetDisplayInfo(CurrentRefreshRate(presentParameters_), param.windowed != 0);

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  return true;
}

// Makes the colour and depth surfaces that are bound by default. Offscreen mode creates a texture
// and, if asked, a depth surface of the same size; otherwise the surfaces are attached to those
// the device already owns. Each failure clears what was made so far and returns false, and nothing
// is bound until all parts exist.
bool TLDrawDevice::CreateDefaultTargets(const TLDrawDeviceParam& param) {
  if (!factory_) return false;
  if (offscreenMode_) {
    offscreen_ = factory_->CreateTexture2D(this);
    if (!offscreen_ || !offscreen_->CreateRenderTarget(param.width, param.height, param.backBufferFormat, 1, nullptr,
                                                       nullptr)) {
      TLClearReferenceSlot(offscreen_);
      return false;
    }
    defaultColor_ = offscreen_->GetLevelSurface(0);
    if (param.autoDepthStencil) {
      defaultDepth_ = factory_->CreateSurface(this);
      if (!defaultDepth_ || !defaultDepth_->Create(param.width, param.height, param.depthStencilFormat, 0, nullptr)) {
        TLClearReferenceSlot(defaultDepth_);
        TLClearReferenceSlot(defaultColor_);
        TLClearReferenceSlot(offscreen_);
        return false;
      }
    }
  } else {
    defaultColor_ = factory_->CreateSurface(this);
    IDirect3DSurface9* backBuffer = nullptr;
    const bool ok = defaultColor_ && device_->GetRenderTarget(0, &backBuffer) >= 0 && defaultColor_->Attach(backBuffer);
    // GetRenderTarget adds a reference, which has to be given back whether or not Attach worked.
    // The depth surface below follows the same pattern.
    if (backBuffer) backBuffer->Release();
    if (!ok) {
      TLClearReferenceSlot(defaultColor_);
      return false;
    }
    if (param.autoDepthStencil) {
      defaultDepth_ = factory_->CreateSurface(this);
      IDirect3DSurface9* depth = nullptr;
      const bool depthOk = defaultDepth_ && device_->GetDepthStencilSurface(&depth) >= 0 && defaultDepth_->Attach(depth);
      if (depth) depth->Release();
      if (!depthOk) {
        TLClearReferenceSlot(defaultDepth_);
        TLClearReferenceSlot(defaultColor_);
        return false;
      }
      // Kind 4 marks a depth-stencil surface; kinds 0 to 3 are the render target indexes, as
      // SetRenderTargetCached shows.
      defaultDepth_->SetUsageKind(4);
    }
  }
  BindDefaultTargets();
  return true;
}

// defaultDepth_ is null when no depth buffer was asked for, and this then unbinds the depth
// surface.
void TLDrawDevice::BindDefaultTargets() {
  SetRenderTargetCached(0, defaultColor_);
  SetDepthStencilSurfaceCached(defaultDepth_);
}

// Takes down whatever exists; the device and interface steps test their pointers, so this also
// serves a Create that failed halfway. TLResolution and the handlers go first, while the device is
// still there.
void TLDrawDevice::Release() {
  // (The online platform's device hooks are not part of this platform.)
  TLResolution::GetInstance()->ReleaseResources();
  for (TLGRD::TLDeviceLostEventHandlerBase* h : handlers_) {
    h->~TLDeviceLostEventHandlerBase();
    TLGfxDefaultAllocator()->Free(h);
  }
  handlers_.clear();
  if (device_) {
    // Must come before the empty declaration is released, since UnbindAll binds that declaration.
    UnbindAll();
    std::memset(renderStates_, 0, sizeof renderStates_);
    std::memset(samplerStates_, 0, sizeof samplerStates_);
  }
  if (emptyDeclaration_) {
    emptyDeclaration_->Release();
    emptyDeclaration_ = nullptr;
  }
  // UnbindAll put the default colour surface back into slot 0, so the target slots are cleared
  // here once more before the default surfaces go.
  for (TLSurface*& s : renderTargets_) TLClearReferenceSlot(s);
  TLClearReferenceSlot(depthStencil_);
  TLClearReferenceSlot(defaultDepth_);
  TLClearReferenceSlot(defaultColor_);
  TLClearReferenceSlot(offscreen_);
  // The factory stays until the device goes, so that a released device can be created
  // again.
  if (device_ || d3d_) TLGraphicsThreadLocalSystem::Finalize();
  // The device goes before the interface that created it.
  if (device_) {
    device_->Release();
    device_ = nullptr;
  }
  if (d3d_) {
    d3d_->Release();
    d3d_ = nullptr;
  }
}

// Sends the defaults through the caching setters, so the device and the stored copies start out
// equal. It needs a live device.
void TLDrawDevice::InitStateCache() {
  for (const DefaultState& d : kRenderDefaults) SetRenderStateCached(d.state, d.value);
  for (tl_uint32 sampler = 0; sampler < kTLSamplerCount; ++sampler) {
    for (tl_uint32 state = 0; state < 20; ++state) SetSamplerStateCached(sampler, state, kSamplerDefaults[state]);
  }
}

// The value goes to the device each time, even if it equals the stored one. There is no range
// check, so state must be a valid index of both the setter table and renderStates_.
void TLDrawDevice::SetRenderStateCached(tl_uint32 state, tl_uint32 value) {
  RenderStateSetterTable[state](device_, value);
  renderStates_[state] = value;
}

void TLDrawDevice::SetSamplerStateCached(tl_uint32 sampler, tl_uint32 state, tl_uint32 value) {
  SamplerStateSetterTable[state](device_, ToD3DSamplerIndex(sampler), value);
  // The copies lie in one flat array, one block of kTLSamplerStateCount values per sampler: state
  // 5 of sampler 2 is at 2 * kTLSamplerStateCount + 5. The Direct3D sampler index is used for the
  // device call alone.
  samplerStates_[state + sampler * kTLSamplerStateCount] = value;
}

// Only the states marked as set are sent; the others keep what the sampler had before. A null
// pointer changes nothing.
void TLDrawDevice::SetTextureAttributes(tl_uint32 sampler, const TLTextureAttributes* attributes) {
  if (!attributes) return;
  for (tl_uint32 state = 0; state < kTLSamplerStateCount; ++state) {
    if (attributes->IsSet(state)) SetSamplerStateCached(sampler, state, attributes->Get(state));
  }
}

// Direct3D sets the viewport to the full size of a new render target, so a custom viewport has to
// be set after this call. The slot takes the surface whatever the device answers; the return value
// alone tells whether it accepted.
bool TLDrawDevice::SetRenderTargetCached(tl_uint32 index, TLSurface* surface) {
  if (surface) surface->SetUsageKind(index);
  const HRESULT hr = device_->SetRenderTarget(index, surface ? surface->GetD3DSurface() : nullptr);
  TLSetReferenceSlot(renderTargets_[index], surface);
  return hr >= 0;
}

// A null surface turns depth and stencil off. As with the other cached setters, the slot is
// updated apart from the device's answer.
bool TLDrawDevice::SetDepthStencilSurfaceCached(TLSurface* surface) {
  if (surface) surface->SetUsageKind(4);
  const HRESULT hr = device_->SetDepthStencilSurface(surface ? surface->GetD3DSurface() : nullptr);
  TLSetReferenceSlot(depthStencil_, surface);
  return hr >= 0;
}

bool TLDrawDevice::SetVertexShaderCached(TLVertexShader* shader) {
  const HRESULT hr = device_->SetVertexShader(
      shader ? static_cast<IDirect3DVertexShader9*>(static_cast<void*>(shader->GetObject())) : nullptr);
  TLSetReferenceSlot(vertexShader_, shader);
  return hr >= 0;
}

bool TLDrawDevice::SetPixelShaderCached(TLPixelShader* shader) {
  const HRESULT hr = device_->SetPixelShader(
      shader ? static_cast<IDirect3DPixelShader9*>(static_cast<void*>(shader->GetObject())) : nullptr);
  TLSetReferenceSlot(pixelShader_, shader);
  return hr >= 0;
}

// Null selects the empty declaration on the device, while the stored slot stays null, so
// GetVertexDeclaration reports null as well.
bool TLDrawDevice::SetVertexDeclarationCached(TLVertexDeclaration* declaration) {
  const HRESULT hr =
      device_->SetVertexDeclaration(declaration ? declaration->GetD3DDeclaration() : emptyDeclaration_);
  TLSetReferenceSlot(declaration_, declaration);
  return hr >= 0;
}

bool TLDrawDevice::SetIndicesCached(TLIndexBuffer* buffer) {
  const HRESULT hr = device_->SetIndices(buffer ? buffer->GetD3DBuffer() : nullptr);
  TLSetReferenceSlot(indices_, buffer);
  return hr >= 0;
}

// Offset and stride are kept beside the buffer so that GetStreamSource can return all three
// without asking the device. stream must be below 16, the number of streams that UnbindAll walks.
bool TLDrawDevice::SetStreamSourceCached(tl_uint32 stream, TLVertexBuffer* buffer, tl_uint32 offset,
                                         tl_uint32 stride) {
  const HRESULT hr = device_->SetStreamSource(stream, buffer ? buffer->GetD3DBuffer() : nullptr, offset, stride);
  TLSetReferenceSlot(streams_[stream], buffer);
  offsets_[stream] = offset;
  strides_[stream] = stride;
  return hr >= 0;
}

bool TLDrawDevice::SetTextureCached(tl_uint32 sampler, TLTextureBase* texture) {
  const HRESULT hr = device_->SetTexture(ToD3DSamplerIndex(sampler), texture ? texture->GetBaseTexture() : nullptr);
  TLSetReferenceSlot(textures_[sampler], texture);
  return hr >= 0;
}

// Like the getters below, this replaces the reference held in *slot. The slot must therefore hold
// null or a valid reference on entry, and the caller has to clear it when done, as
// CopyToRenderTarget does.
bool TLDrawDevice::GetRenderTarget(tl_uint32 index, TLSurface** slot) {
  TLSetReferenceSlot(*slot, renderTargets_[index]);
  return true;
}
bool TLDrawDevice::GetDepthStencilSurface(TLSurface** slot) {
  TLSetReferenceSlot(*slot, depthStencil_);
  return true;
}
bool TLDrawDevice::GetTexture(tl_uint32 sampler, TLTextureBase** slot) {
  TLSetReferenceSlot(*slot, textures_[sampler]);
  return true;
}
bool TLDrawDevice::GetStreamSource(tl_uint32 stream, TLVertexBuffer** slot, tl_uint32* offset, tl_uint32* stride) {
  TLSetReferenceSlot(*slot, streams_[stream]);
  // Callers that want just the buffer can pass null for the offset and the stride.
  if (offset) *offset = offsets_[stream];
  if (stride) *stride = strides_[stream];
  return true;
}
bool TLDrawDevice::GetIndices(TLIndexBuffer** slot) {
  TLSetReferenceSlot(*slot, indices_);
  return true;
}
bool TLDrawDevice::GetVertexDeclaration(TLVertexDeclaration** slot) {
  TLSetReferenceSlot(*slot, declaration_);
  return true;
}
bool TLDrawDevice::GetVertexShader(TLVertexShader** slot) {
  TLSetReferenceSlot(*slot, vertexShader_);
  return true;
}
bool TLDrawDevice::GetPixelShader(TLPixelShader** slot) {
  TLSetReferenceSlot(*slot, pixelShader_);
  return true;
}

HRESULT TLDrawDevice::Clear(tl_uint32 flags, tl_uint32 colour, float depth, tl_uint32 stencil) {
  // The three low bits are Direct3D's target, depth and stencil flags. With none of them left
  // there is nothing to clear, and the device is not called.
  flags &= 7;
  if (flags == 0) return S_OK;
  return device_->Clear(0, nullptr, flags, colour, depth, stencil);
}

// Takes red, green, blue, alpha as floats and packs them as ARGB. Each is clamped to 0..1 and
// rounded, so 0.5 becomes 128, and {1, 0.5, 0, 1} gives 0xFFFF8000. Colour, depth and stencil are
// cleared together.
HRESULT TLDrawDevice::ClearColorDepthStencil(const float colour[4], float depth, tl_uint32 stencil) {
  tl_uint32 c[4];
  for (int i = 0; i < 4; ++i) {
    const float v = colour[i] < 0.0f ? 0.0f : colour[i] > 1.0f ? 1.0f : colour[i];
    c[i] = static_cast<tl_uint32>(std::lround(v * 255.0f)) & 0xFF;
  }
  return Clear(7, c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2], depth, stencil);
}

void TLDrawDevice::ResolveColorTarget(tl_uint32) {
  mutex_.Lock(-1);
  TLSurface* target = nullptr;
  GetRenderTarget(0, &target);
  TLClearReferenceSlot(target);
  mutex_.Unlock();
}

// Takes a vertex count and converts it, so 6 vertices of type 3 draw 2 triangles. Direct3D unsets
// stream 0 in this call, so a later draw from buffers must set that stream again.
bool TLDrawDevice::DrawPrimitiveUP(tl_uint32 type, tl_uint32 vertexCount, const void* vertices, tl_uint32 stride) {
  return device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(TLPrimitiveTypeToD3D(type)),
                                  D3DPrimitiveCount(type, vertexCount), vertices, stride) >= 0;
}

// Takes bindings off the device before the stored references are dropped. It calls device_ without
// a check, so the device must exist.
void TLDrawDevice::UnbindAll() {
  for (tl_uint32 s = 0; s < kTLSamplerCount; ++s) {
    device_->SetTexture(ToD3DSamplerIndex(s), nullptr);
    TLClearReferenceSlot(textures_[s]);
  }
  for (tl_uint32 s = 0; s < 16; ++s) {
    device_->SetStreamSource(s, nullptr, 0, 0);
    TLClearReferenceSlot(streams_[s]);
    offsets_[s] = strides_[s] = 0;
  }
  device_->SetIndices(nullptr);
  TLClearReferenceSlot(indices_);
  device_->SetVertexDeclaration(emptyDeclaration_);
  TLClearReferenceSlot(declaration_);
  // Direct3D 9 does not accept a null render target at index 0, so the default surface goes there
  // and only 1 to 3 are emptied.
  SetRenderTargetCached(0, defaultColor_);
  for (tl_uint32 i = 1; i < 4; ++i) SetRenderTargetCached(i, nullptr);
  SetDepthStencilSurfaceCached(defaultDepth_);
  device_->SetVertexShader(nullptr);
  TLClearReferenceSlot(vertexShader_);
  device_->SetPixelShader(nullptr);
  TLClearReferenceSlot(pixelShader_);
}

// Null parameters mean the stored ones. The structure passed in is not stored; the caller updates
// presentParameters_ itself. On failure the handlers stay in the lost state and the error is
// returned, so a later call can try again.
HRESULT TLDrawDevice::Reset(const D3DPRESENT_PARAMETERS* parameters) {
  // Direct3D refuses a reset while resources in the default pool are alive, so the handlers must
  // free theirs first.
  for (TLGRD::TLDeviceLostEventHandlerBase* h : handlers_) h->OnLost();
  // A local copy, because the device writes into the structure during the reset.
  D3DPRESENT_PARAMETERS pp = parameters ? *parameters : presentParameters_;
  const HRESULT hr = device_->Reset(&pp);
  if (hr < 0) return hr;
  // The resources have to be rebuilt before the loops below can bind their new Direct3D objects.
  for (TLGRD::TLDeviceLostEventHandlerBase* h : handlers_) h->OnReset();
  for (tl_uint32 i = 0; i < 4; ++i) {
    if (renderTargets_[i] && renderTargets_[i]->GetD3DSurface()) {
      device_->SetRenderTarget(i, renderTargets_[i]->GetD3DSurface());
    }
  }
  if (depthStencil_ && depthStencil_->GetD3DSurface()) device_->SetDepthStencilSurface(depthStencil_->GetD3DSurface());
  for (tl_uint32 s = 0; s < kTLSamplerCount; ++s) {
    IDirect3DBaseTexture9* t = textures_[s] ? textures_[s]->GetBaseTexture() : nullptr;
    if (!t) continue;
    D3DSURFACE_DESC d = {};
    // Stays a failure for texture types other than 2D and cube, which are then not bound again.
    HRESULT got = E_FAIL;
    if (t->GetType() == D3DRTYPE_TEXTURE) got = static_cast<IDirect3DTexture9*>(t)->GetLevelDesc(0, &d);
    if (t->GetType() == D3DRTYPE_CUBETEXTURE) got = static_cast<IDirect3DCubeTexture9*>(t)->GetLevelDesc(0, &d);
    // Only textures in the default pool are bound again here.
    if (got >= 0 && d.Pool == D3DPOOL_DEFAULT) device_->SetTexture(ToD3DSamplerIndex(s), t);
  }
  TLResolution::GetInstance()->SetDisplayInfo(CurrentRefreshRate(pp), pp.Windowed != 0);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  return S_OK;
}

// A windowed device has no rate of its own, so the rate of the current display mode is used. The
// result is 0 when that can't be read.
tl_uint32 TLDrawDevice::CurrentRefreshRate(const D3DPRESENT_PARAMETERS& pp) const {
  if (pp.FullScreen_RefreshRateInHz) return pp.FullScreen_RefreshRateInHz;
  D3DDISPLAYMODE display = {};
  return d3d_ && d3d_->GetAdapterDisplayMode(adapter_, &display) >= 0 ? display.RefreshRate : 0;
}

HRESULT TLDrawDevice::PresentNow() { return TLResolution::GetInstance()->PresentNow(this, offscreen_); }

void TLDrawDevice::WaitVSync() { TLResolution::GetInstance()->WaitVSync(this); }

int TLDrawDevice::Present(tl_uint32 mode, TLTextureBase* source, const TLPresentParam* param) {
  // Without a source the offscreen texture is shown; it is null when the device draws straight to
  // the back buffer.
  return TLResolution::GetInstance()->Present(this, mode, source ? source : offscreen_, param);
}

tl_uint64 TLDrawDevice::GetCurrentFrame() { return TLResolution::GetInstance()->GetCurrentFrame(); }

tl_uint32 TLDrawDevice::GetPresentCount() const { return TLResolution::GetInstance()->GetPresentCount(); }

// Returns 0 when the caller can go on and 2 on a failure. A lost device counts as 0 because it
// can't be reset yet and has to be tried again later. Other states, such as a device ready for
// reset, lead to a reset with the stored parameters.
int TLDrawDevice::CheckDevice() {
  const HRESULT hr = device_->TestCooperativeLevel();
  if (hr == S_OK || hr == D3DERR_DEVICELOST) return 0;
  if (hr == D3DERR_DRIVERINTERNALERROR) return 2;
  const HRESULT reset = Reset(nullptr);
  return reset == S_OK || reset == D3DERR_DEVICELOST ? 0 : 2;
}

HRESULT TLDrawDevice::BeginScene() {
  const tl_uint32 interval = TLResolution::GetInstance()->SetIntervalType(renderStates_[kTLRenderStatePresentInterval]);
  if (interval != presentParameters_.PresentationInterval) {
    // Direct3D 9 changes the present interval only through a reset. The new value is stored first,
    // because Reset(nullptr) reads presentParameters_.
    presentParameters_.PresentationInterval = interval;
    Reset(nullptr);
  }
  const HRESULT hr = device_->TestCooperativeLevel();
  // A lost device can't be reset yet and a driver error would not be cured by it, so both are left
  // for CheckDevice in EndScene.
  if (hr != S_OK && hr != D3DERR_DEVICELOST && hr != D3DERR_DRIVERINTERNALERROR) Reset(nullptr);
  inScene_ = 1;
  return device_->BeginScene();
}

int TLDrawDevice::EndScene() {
  // The device call is made only for an open scene, but the state of the device is checked on each
  // call.
  if (inScene_) {
    device_->EndScene();
    inScene_ = 0;
  }
  return CheckDevice();
}

// Works out the wanted parameters in a copy and resets the device only if they differ from the
// stored ones. A null mode keeps the current size, and for full screen also the rate and format.
// Returns true when the new mode was taken over, which includes a device that is lost for the
// moment.
bool TLDrawDevice::ChangeDisplayMode(const TLDisplayMode* mode, bool windowed) {
  D3DPRESENT_PARAMETERS copy = presentParameters_;
  if (windowed) {
    if (mode) {
      copy.BackBufferWidth = mode->width;
      copy.BackBufferHeight = mode->height;
    }
    copy.FullScreen_RefreshRateInHz = 0;
    // For a window, an unknown format makes Direct3D use that of the current display mode.
    copy.BackBufferFormat = D3DFMT_UNKNOWN;
  } else if (mode) {
    copy.BackBufferWidth = mode->width;
    copy.BackBufferHeight = mode->height;
    copy.FullScreen_RefreshRateInHz = mode->refreshRate;
    copy.BackBufferFormat = static_cast<D3DFORMAT>(TLSurfaceFormatToD3D(mode->format));
  }
  copy.Windowed = windowed ? TRUE : FALSE;
  if (SameParameters(copy, presentParameters_)) return true;
  // Leaving full screen puts a neutral ramp on the device so that the desktop does not keep the
  // program's colours. gamma_ is left as it is, so a return to full screen can send it again.
  if (windowed) {
    tl_uint16 identity[768];
    BuildIdentityGammaRamp(identity);
    device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, reinterpret_cast<D3DGAMMARAMP*>(identity));
    gammaChanged_ = true;
    TLResolution::GetInstance()->MarkGammaChanged();
  } else {
    device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, reinterpret_cast<D3DGAMMARAMP*>(gamma_));
  }
  const HRESULT hr = Reset(&copy);
  if (hr >= 0) {
    presentParameters_ = copy;
    return true;
  }
  // The old parameters are still stored here, so a reset made by CheckDevice goes back to the
  // previous mode.
  CheckDevice();
  if (hr == D3DERR_DEVICELOST) {
    // The new mode is stored despite the failure, so the reset that follows once the device can be
    // recovered uses it.
    presentParameters_ = copy;
    return true;
  }
  return false;
}

bool TLDrawDevice::GetDisplayMode(TLDisplayMode* out) {
  // Works without a created device by making a temporary interface.
  IDirect3D9* d3d = d3d_ ? d3d_ : Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d || !out) return false;
  D3DDISPLAYMODE mode;
  const bool ok = d3d->GetAdapterDisplayMode(adapter_, &mode) >= 0;
  if (ok) *out = {mode.Width, mode.Height, mode.RefreshRate, TLSurfaceFormatFromD3D(mode.Format)};
  // Only the temporary interface is released; d3d_ still belongs to the device.
  if (d3d != d3d_) d3d->Release();
  return ok;
}

void TLDrawDevice::SetGammaRamp(const void* ramp) {
  if (!ramp) return;
  if (!presentParameters_.Windowed) {
    device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, static_cast<const D3DGAMMARAMP*>(ramp));
  }
  // Reads sizeof gamma_ bytes, so the caller must supply a complete ramp. In windowed mode storing
  // it is all that happens until a switch to full screen.
  std::memcpy(gamma_, ramp, sizeof gamma_);
  gammaChanged_ = true;
  TLResolution::GetInstance()->MarkGammaChanged();
}

// Copies the texture into render target 0 while holding mutex_. A missing target or texture gives
// false, and the reference taken to the target is dropped before the mutex is released.
bool TLDrawDevice::CopyToRenderTarget(TLTextureBase* texture, tl_float32 value) {
  mutex_.Lock(-1);
  TLSurface* target = nullptr;
  GetRenderTarget(0, &target);
  const bool copied = target && texture && target->CopyFromTexture(texture, TLSurface::CopyParameters{value});
  TLSetReferenceSlot(target, static_cast<TLSurface*>(nullptr));
  mutex_.Unlock();
  return copied;
}

// Copies one level of a 2D texture or of a cube face to a surface, scaling as needed. face matters
// only for cubes, and Direct3D takes a null rectangle as the whole surface. Other texture kinds
// end in TLPanic.
bool TLDrawDevice::StretchTextureToSurface(TLTextureBase* source, tl_uint32 level, tl_uint32 face,
                                           const RECT* sourceRect, TLSurface* dest, const RECT* destRect,
                                           tl_uint32 filter) {
  IDirect3DSurface9* surface = nullptr;
  if (source->GetKind() == kTLKindTexture2D) {
    static_cast<IDirect3DTexture9*>(source->GetBaseTexture())->GetSurfaceLevel(level, &surface);
  } else if (source->GetKind() == kTLKindTextureCube) {
    static_cast<IDirect3DCubeTexture9*>(source->GetBaseTexture())
        ->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface);
  } else {
    TLPanic(kDrawDeviceSource, 1206, "");
  }
  const HRESULT hr = device_->StretchRect(surface, sourceRect, dest->GetD3DSurface(), destRect,
                                          static_cast<D3DTEXTUREFILTERTYPE>(TLTranslateFilter(filter)));
  // Getting the level surface added a reference, which is given back here.
  if (surface) surface->Release();
  return hr >= 0;
}

// Drops the Direct3D surfaces but keeps the TLSurface objects, so the pointers in renderTargets_
// and depthStencil_ stay valid and Reset can bind them again.
void TLDrawDevice::OnDeviceLost() {
  if (defaultColor_) defaultColor_->ReleaseD3D();
  if (defaultDepth_) defaultDepth_->ReleaseD3D();
}

void TLDrawDevice::OnDeviceReset() {
  if (offscreenMode_) return;
  IDirect3DSurface9* s = nullptr;
  // After a reset Direct3D has its new back buffer and automatic depth buffer bound, so they can
  // be fetched from the device. This relies on Reset calling the handlers before it binds the
  // recorded targets.
  if (defaultColor_ && device_->GetRenderTarget(0, &s) >= 0) {
    defaultColor_->Attach(s);
    defaultColor_->SetUsageKind(0);
    s->Release();
  }
  s = nullptr;
  if (defaultDepth_ && device_->GetDepthStencilSurface(&s) >= 0) {
    defaultDepth_->Attach(s);
    defaultDepth_->SetUsageKind(4);
    s->Release();
  }
}

}  // namespace TLGR
