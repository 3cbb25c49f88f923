/*
 * Brings an off-screen image into the back buffer, presents it and spaces the presents over time.
 * Time is kept as a base pair, a counter value and the frame number it stands for, from which
 * GetCurrentFrame and WaitUntilFrame convert either way; a base count of 0 means that no timeline
 * runs yet. Present picks the route: it waits for a slot and presents, or hands over to
 * PacedPresent, which plans from a short history of earlier calls. Initialize has to come first,
 * for the settings and the shader objects.
 */
#include "ClassLibrary/Core/Graphics/TLResolution.h"

#include <cstring>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Platform/Window/Win32Window.h"

namespace TLGR {

extern const unsigned int kTLPresentVertexShader[];
extern const unsigned int kTLPresentPixelShader[];

namespace {

constexpr const char kSource[] = "ClassLibrary\\Core\\Graphics\\Source\\Win32DX\\TLResolution_Win32Dx";

// The present shaders (Shaders/Present.vsa and .psa, assembled at build time, with the
// present marker that lets the memory-only device carry their one draw out in software).
const DWORD* PresentVertexShader() { return reinterpret_cast<const DWORD*>(kTLPresentVertexShader); }
const DWORD* PresentPixelShader() { return reinterpret_cast<const DWORD*>(kTLPresentPixelShader); }

// The presents are paced by the wall clock, whatever the runtime's timer answers under the
// test harness: the wait for a frame's present is a real wait.
class RuntimeClock final : public TLResolutionClock {
 public:
  tl_int64 GetFrequency() override { return TLSY::TLGetWallTimer()->GetFrequency(); }
  tl_int64 GetCounter() override { return TLSY::TLGetWallTimer()->GetCounter(); }
  void SleepMicroseconds(tl_int32 microseconds) override { TLKR::TLThreadTraits::Sleep(microseconds); }
  void Yield() override { TLKR::TLThreadTraits::Yield(); }
};

TLResolution* g_instance = nullptr;

// The order matters: CopyToBackBuffer writes 0 to the first five entries by index and gives the
// last two values of their own. Its save arrays hold seven values, so the length here has to
// match.
constexpr D3DRENDERSTATETYPE kSavedRenderStates[] = {D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE,
                                                     D3DRS_STENCILENABLE,    D3DRS_ALPHABLENDENABLE,
                                                     D3DRS_ALPHATESTENABLE,  D3DRS_CULLMODE,
                                                     D3DRS_COLORWRITEENABLE};
constexpr D3DSAMPLERSTATETYPE kSavedSamplerStates[] = {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER,
                                                       D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,  D3DSAMP_ADDRESSW,
                                                       D3DSAMP_MAXANISOTROPY};

// Whether the gamma line made from the ramp (each entry's top byte) maps every level of
// the three channels to itself.
bool IsIdentityGammaLine(const tl_uint16* ramp) {
  if (!ramp) return true;
  for (tl_uint32 c = 0; c < 3; ++c) {
    for (tl_uint32 i = 0; i < 256; ++i) {
      // The ramp is three runs of 256 entries. Only the top byte counts, so 0x80FF at index 128
      // still passes as 128.
      if ((ramp[c * 256 + i] >> 8) != i) return false;
    }
  }
  return true;
}

tl_int64 MulDiv(tl_int64 a, tl_int64 b, tl_int64 c) {
  if (c == 0) return 0;
  // The product is formed in 128 bits because a tick count times a large factor can exceed 64
  // bits. The division truncates towards zero.
  return static_cast<tl_int64>(static_cast<__int128>(a) * b / c);
}

// The 2D Direct3D texture of a resource, or null.
IDirect3DTexture9* D3DTextureOf(TLTextureBase* texture) {
  IDirect3DBaseTexture9* base = texture ? texture->GetBaseTexture() : nullptr;
  return base && base->GetType() == D3DRTYPE_TEXTURE ? static_cast<IDirect3DTexture9*>(base) : nullptr;
}

}  // namespace

tl_uint32 TLResolveD3DPresentInterval(bool softwarePacing, bool pacedAllowed, bool windowed, tl_uint32 refreshRate,
                                      tl_uint32 type, tl_uint32 mode) {
  // Off 60 Hz the software timeline does the spacing, so Direct3D is told not to wait as well.
  // This return also comes before the type is checked.
  if (softwarePacing && refreshRate != 60) return D3DPRESENT_INTERVAL_IMMEDIATE;
  // Direct3D 9 accepts the TWO to FOUR intervals only in full-screen mode, so a windowed device
  // gets ONE for types 2 to 4.
  if ((pacedAllowed && mode == 1) || (!softwarePacing && windowed)) {
    if (type == 0) return D3DPRESENT_INTERVAL_DEFAULT;
    if (type >= 1 && type <= 4) return D3DPRESENT_INTERVAL_ONE;
    if (type == 5) return D3DPRESENT_INTERVAL_IMMEDIATE;
    TLPanic(kSource, 485, "invalid presentIntervalType.");
  }
  // Reached only with software pacing at 60 Hz. Type 2 answers IMMEDIATE, which makes
  // IsSoftwarePaced true, so WaitVSync holds each present for two frames; type 1 leaves the wait
  // to Direct3D.
  if (windowed) {
    if (type == 0) return D3DPRESENT_INTERVAL_DEFAULT;
    if (type == 1) return D3DPRESENT_INTERVAL_ONE;
    if (type >= 2 && type <= 5) return D3DPRESENT_INTERVAL_IMMEDIATE;
    TLPanic(kSource, 502, "invalid presentIntervalType.");
  }
  return TLPresentIntervalToD3D(type);
}

TLResolution* TLResolution::GetInstance() {
  if (!g_instance) {
    TLScopedLock guard(TLGetSingletonLock());
    if (!g_instance) g_instance = new TLResolution;
  }
  return g_instance;
}

void TLResolution::DestroyInstance() {
  TLScopedLock guard(TLGetSingletonLock());
  delete g_instance;
  g_instance = nullptr;
}

TLResolution::~TLResolution() { ReleaseResources(); }

TLResolutionClock* TLResolution::Clock() {
  // Never destroyed: a presenting thread may still read the clock while the program's
  // statics are torn down at exit.
  static RuntimeClock* const runtimeClock = new RuntimeClock;
  return clock_ ? clock_ : runtimeClock;
}

bool TLResolution::Initialize(TLDrawDevice* device, const TLDrawDeviceParam& param) {
  if (initialized_) return false;
  // Set before the resources are made, because ReleaseResources does nothing while it is false and
  // the failure path below depends on it.
  initialized_ = true;
  softwarePacing_ = param.softwarePacing != 0;
  shaderPresent_ = param.shaderPresent != 0;
  pacedAllowed_ = param.pacedPresentAllowed != 0;
  letterbox_ = param.outputWidthOverride != 0 || param.outputHeightOverride != 0;
  imageWidth_ = param.width;
  imageHeight_ = param.height;
  if (shaderPresent_) {
    TLSDObjectFactory* factory = device->GetFactory();
    vertexShader_ = factory->CreateVertexShader(device);
    pixelShader_ = factory->CreatePixelShader(device);
    declaration_ = factory->CreateVertexDeclaration(device);
    gammaLine_ = factory->CreateTextureLine(device);
    const TLVertexElement elements[2] = {{0, 0, 1, 0, 0}, {0, 8, 1, 5, 0}};  // FLOAT2 position, FLOAT2 texcoord 0
    const bool ok = vertexShader_ && pixelShader_ && declaration_ && gammaLine_ &&
                    vertexShader_->CreateFromByteCode(PresentVertexShader()) &&
                    pixelShader_->CreateFromByteCode(PresentPixelShader()) && declaration_->Create(elements, 2) &&
                    gammaLine_->CreateTexture(256, 47, 1, nullptr, nullptr);
    if (!ok) {
      ReleaseResources();
      return false;
    }
  }
  refreshRate_ = param.refreshRate;
  intervalType_ = param.presentIntervalType;
  windowed_ = param.windowed != 0;
  lastMode_ = 0;
  gammaChanged_ = true;
  gammaIdentity_ = false;
  lineStale_ = true;
  ClearTimeline();
  return true;
}

void TLResolution::ReleaseResources() {
  if (!initialized_) return;
  TLClearReferenceSlot(gammaLine_);
  TLClearReferenceSlot(declaration_);
  TLClearReferenceSlot(pixelShader_);
  TLClearReferenceSlot(vertexShader_);
  // A released draw device can be created again, and initialises the controller anew.
  initialized_ = false;
}

void TLResolution::ClearTimeline() {
  // Zero marks the timeline as stopped: the next Present skips its wait and StartTimeline sets a
  // new base.
  baseCount_ = 0;
  baseFrame_ = 0;
  std::memset(history_, 0, sizeof history_);
}

void TLResolution::SetDisplayInfo(tl_uint32 refreshRate, bool windowed) {
  refreshRate_ = refreshRate;
  windowed_ = windowed;
  // The old base was measured at the old rate, so frame numbers cannot carry over.
  ClearTimeline();
}

tl_uint32 TLResolution::SetIntervalType(tl_uint32 type) {
  intervalType_ = type;
  return TLResolveD3DPresentInterval(softwarePacing_, pacedAllowed_, windowed_, refreshRate_, type, lastMode_);
}

bool TLResolution::IsSoftwarePaced() {
  // Type 5 also resolves to IMMEDIATE but asks for no spacing, so it is ruled out first.
  return softwarePacing_ && intervalType_ != 5 &&
         TLResolveD3DPresentInterval(softwarePacing_, pacedAllowed_, windowed_, refreshRate_, intervalType_,
                                     lastMode_) == D3DPRESENT_INTERVAL_IMMEDIATE;
}

tl_uint32 TLResolution::PacingRate() { return IsSoftwarePaced() ? 60 : refreshRate_; }

tl_uint32 TLResolution::GetFramesPerPresent() const {
  switch (intervalType_) {
    case 0:
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 4;
    case 5:
      return 0;
    default:
      TLPanic(kSource, 559, "invalid TLPresentIntervalType: %d.", static_cast<tl_int32>(intervalType_));
  }
}

tl_uint64 TLResolution::GetCurrentFrame() {
  TLResolutionClock* clock = Clock();
  const tl_int64 elapsed = clock->GetCounter() - static_cast<tl_int64>(baseCount_);
  // With a 10 MHz counter, 500,000 ticks after base frame 100 at 60 Hz give 500,000 * 60 /
  // 10,000,000 = 3, so frame 103. A part frame is dropped.
  return baseFrame_ + static_cast<tl_uint64>(MulDiv(elapsed, PacingRate(), clock->GetFrequency()));
}

void TLResolution::WaitUntilFrame(TLDrawDevice*, tl_uint64 frame) {
  if (refreshRate_ == 0) return;
  TLResolutionClock* clock = Clock();
  const tl_int64 frequency = clock->GetFrequency();
  const tl_int64 frames = static_cast<tl_int64>(frame) - static_cast<tl_int64>(baseFrame_);
  const tl_int64 target = static_cast<tl_int64>(baseCount_) + MulDiv(frames, frequency, PacingRate());
  tl_int64 counter = clock->GetCounter();
  if (counter < target) {
    const tl_int64 remaining = MulDiv(target - counter, 1000000, frequency);
    // Sleep is coarse, so it covers all but the last 17 ms and the loop below yields through the
    // rest. With 50 ms left it sleeps 33 ms. A very long wait is cut to the largest tl_int32 and
    // the loop covers what remains.
    if (remaining > 17000) {
      const tl_int64 sleep = remaining - 17000;
      clock->SleepMicroseconds(sleep > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<tl_int32>(sleep));
      counter = clock->GetCounter();
    }
    while (counter < target) {
      clock->Yield();
      counter = clock->GetCounter();
    }
  }
  // The base moves to the time actually reached, not to the target, so a late frame shifts the
  // following slots instead of causing a burst of catching up.
  baseCount_ = static_cast<tl_uint64>(clock->GetCounter());
  baseFrame_ = static_cast<tl_uint32>(frame);
}

void TLResolution::WaitVSync(TLDrawDevice* device) {
  if (softwarePacing_ && IsSoftwarePaced()) WaitUntilFrame(device, baseFrame_ + GetFramesPerPresent());
}

void TLResolution::CopyToBackBuffer(TLDrawDevice* device, TLTextureBase* source) {
  // Cleared before the early returns, so a call that draws nothing reports no gamma pass.
  gammaPassRan_ = false;
  if (!source) return;
  IDirect3DDevice9* d3d = device->GetD3DDevice();
  IDirect3DSurface9* backBuffer = nullptr;
  if (d3d->GetBackBuffer(0, 0, 0, &backBuffer) < 0 || !backBuffer) return;
  D3DSURFACE_DESC bb = {};
  backBuffer->GetDesc(&bb);
  const LONG W = static_cast<LONG>(bb.Width), H = static_cast<LONG>(bb.Height);

  // 1. Letterbox: the image's shape fitted inside the buffer, black bars around it.
  RECT dest = {0, 0, W, H};
  bool haveDest = false;
  if (letterbox_ && imageWidth_ && imageHeight_) {
    LONG dw = W;
    // Fits the width first and falls back to the height. A 1280x720 image in a 2560x1080 buffer
    // gives dh 1440, too tall, so dh becomes 1080, dw 1280 * 1080 / 720 = 1920 and left 320. The
    // 64-bit products avoid overflow before the division.
    LONG dh = static_cast<LONG>(static_cast<tl_int64>(imageHeight_) * W / imageWidth_);
    if (dh > H) {
      dh = H;
      dw = static_cast<LONG>(static_cast<tl_int64>(imageWidth_) * H / imageHeight_);
    }
    const LONG left = (W - dw) / 2, top = (H - dh) / 2;
    IDirect3DSurface9* oldTarget = nullptr;
    IDirect3DSurface9* oldDepth = nullptr;
    d3d->GetRenderTarget(0, &oldTarget);
    d3d->GetDepthStencilSurface(&oldDepth);
    // In Direct3D 9 this also resets the viewport to the whole target, so the clear reaches the
    // edges. The depth surface comes off because one smaller than the target is not valid with it.
    d3d->SetRenderTarget(0, backBuffer);
    d3d->SetDepthStencilSurface(nullptr);
    if (left != 0) {
      const RECT bars[2] = {{0, 0, left, H}, {left + dw, 0, W, H}};
      d3d->Clear(2, bars, D3DCLEAR_TARGET, 0, 1.0f, 0);
    } else {
      const RECT bars[2] = {{0, 0, W, top}, {0, top + dh, W, H}};
      d3d->Clear(2, bars, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
    if (oldTarget) d3d->SetRenderTarget(0, oldTarget);
    d3d->SetDepthStencilSurface(oldDepth);
    if (oldTarget) oldTarget->Release();
    if (oldDepth) oldDepth->Release();
    dest = {left, top, left + dw, top + dh};
    haveDest = true;
  }

  IDirect3DTexture9* image = D3DTextureOf(source);
  IDirect3DTexture9* line = shaderPresent_ && gammaLine_ ? D3DTextureOf(gammaLine_) : nullptr;
  // The change stays pending while there is no gamma line or the lock fails, and the next copy
  // tries again.
  if (gammaChanged_ && line) {
    // The ramp as the gamma line holds it: the top byte of each entry. A ramp whose line
    // maps every level to itself leaves the picture as it is, and the present copies it.
    const tl_uint16* ramp = device->GetCurrentGammaRamp();
    gammaIdentity_ = IsIdentityGammaLine(ramp);
    if (gammaIdentity_) {
      gammaChanged_ = false;
      lineStale_ = true;
    } else {
      D3DLOCKED_RECT locked;
      if (line->LockRect(0, &locked, nullptr, 0) >= 0) {
        const tl_uint32 width = gammaLine_->GetWidth() ? gammaLine_->GetWidth() : 1;
        tl_uint32* texels = static_cast<tl_uint32*>(locked.pBits);
        for (tl_uint32 i = 0; i < width && i < 256; ++i) {
          // The ramp is not null here, because a null one counts as the identity. Entries 0x8000,
          // 0x4000 and 0x2000 for red, green and blue pack to 0xFF804020.
          texels[i] = 0xFF000000u | static_cast<tl_uint32>(ramp[i] >> 8) << 16 |
                      static_cast<tl_uint32>(ramp[256 + i] >> 8) << 8 | (ramp[512 + i] >> 8);
        }
        line->UnlockRect(0);
        gammaChanged_ = false;
        lineStale_ = false;
      }
    }
  }
  if (shaderPresent_ && windowed_ && line && image && !gammaIdentity_ && !lineStale_) {
    // 2. The present shaders: image linear, every channel through the gamma line.
    gammaPassRan_ = true;
    DWORD renderStates[7];
    for (int i = 0; i < 7; ++i) d3d->GetRenderState(kSavedRenderStates[i], &renderStates[i]);
    DWORD samplerStates[2][7];
    IDirect3DBaseTexture9* textures[2] = {};
    for (DWORD s = 0; s < 2; ++s) {
      for (int i = 0; i < 7; ++i) d3d->GetSamplerState(s, kSavedSamplerStates[i], &samplerStates[s][i]);
      d3d->GetTexture(s, &textures[s]);
    }
    IDirect3DSurface9* oldTarget = nullptr;
    d3d->GetRenderTarget(0, &oldTarget);
    IDirect3DVertexDeclaration9* oldDeclaration = nullptr;
    IDirect3DVertexShader9* oldVertexShader = nullptr;
    IDirect3DPixelShader9* oldPixelShader = nullptr;
    d3d->GetVertexDeclaration(&oldDeclaration);
    d3d->GetVertexShader(&oldVertexShader);
    d3d->GetPixelShader(&oldPixelShader);

    for (int i = 0; i < 5; ++i) d3d->SetRenderState(kSavedRenderStates[i], 0);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    // Stage 0 scales the picture smoothly; stage 1 is a lookup, where point filtering returns one
    // entry unblended.
    for (DWORD s = 0; s < 2; ++s) {
      const DWORD filter = s == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      d3d->SetSamplerState(s, D3DSAMP_MAGFILTER, filter);
      d3d->SetSamplerState(s, D3DSAMP_MINFILTER, filter);
      d3d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
      d3d->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      d3d->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
      d3d->SetSamplerState(s, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
      d3d->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, 1);
    }
    d3d->SetTexture(0, image);
    d3d->SetTexture(1, line);
    d3d->SetRenderTarget(0, backBuffer);
    // Unbound so that the draw writes to the back buffer alone; they are not bound again
    // afterwards.
    for (DWORD i = 1; i < 4; ++i) d3d->SetRenderTarget(i, nullptr);
    d3d->SetVertexDeclaration(declaration_->GetD3DDeclaration());
    d3d->SetVertexShader(static_cast<IDirect3DVertexShader9*>(vertexShader_->GetObject()));
    d3d->SetPixelShader(static_cast<IDirect3DPixelShader9*>(pixelShader_->GetObject()));

    float x0 = -1.0f, x1 = 1.0f, y0 = 1.0f, y1 = -1.0f;
    if (haveDest) {
      const float hw = W / 2.0f, hh = H / 2.0f;
      // Maps pixels to clip space, where y points up. Left 320 of width 2560 gives (320 - 1280) /
      // 1280 = -0.75.
      x0 = (dest.left - hw) / hw;
      x1 = (dest.right - hw) / hw;
      y0 = -(dest.top - hh) / hh;
      y1 = -(dest.bottom - hh) / hh;
    }
    const float sw = source->GetWidth() ? static_cast<float>(source->GetWidth()) : 1.0f;
    const float sh = source->GetHeight() ? static_cast<float>(source->GetHeight()) : 1.0f;
    // Direct3D 9 puts pixel centres on whole coordinates and texel centres on halves, so the
    // texture is shifted by half a texel; at equal size each pixel then samples the middle of its
    // texel.
    const float u0 = 0.5f / sw, v0 = 0.5f / sh, u1 = u0 + 1.0f, v1 = v0 + 1.0f;
    // A strip in the order top left, top right, bottom left, bottom right. Each vertex is four
    // floats, which matches the 16-byte stride passed below and the layout Initialize declares.
    const float vertices[16] = {x0, y0, u0, v0, x1, y0, u1, v0, x0, y1, u0, v1, x1, y1, u1, v1};
    d3d->BeginScene();
    d3d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 16);
    // (The online platform's per-frame drawing hook is not part of this platform.)
    d3d->EndScene();

    for (int i = 0; i < 7; ++i) d3d->SetRenderState(kSavedRenderStates[i], renderStates[i]);
    for (DWORD s = 0; s < 2; ++s) {
      for (int i = 0; i < 7; ++i) d3d->SetSamplerState(s, kSavedSamplerStates[i], samplerStates[s][i]);
      d3d->SetTexture(s, textures[s]);
      if (textures[s]) textures[s]->Release();
    }
    if (oldTarget) {
      d3d->SetRenderTarget(0, oldTarget);
      oldTarget->Release();
    }
    d3d->SetVertexDeclaration(oldDeclaration);
    d3d->SetVertexShader(oldVertexShader);
    d3d->SetPixelShader(oldPixelShader);
    if (oldDeclaration) oldDeclaration->Release();
    if (oldVertexShader) oldVertexShader->Release();
    if (oldPixelShader) oldPixelShader->Release();
  } else if (image && image->GetLevelCount() >= 1) {
    // 3. A plain scaled copy.
    IDirect3DSurface9* level0 = nullptr;
    if (image->GetSurfaceLevel(0, &level0) >= 0 && level0) {
      d3d->StretchRect(level0, nullptr, backBuffer, haveDest ? &dest : nullptr, D3DTEXF_LINEAR);
      level0->Release();
      IDirect3DSurface9* oldTarget = nullptr;
      d3d->GetRenderTarget(0, &oldTarget);
      d3d->BeginScene();
      d3d->SetRenderTarget(0, backBuffer);
      // (The online platform's per-frame drawing hook is not part of this platform.)
      if (oldTarget) {
        d3d->SetRenderTarget(0, oldTarget);
        oldTarget->Release();
      }
      d3d->EndScene();
    }
  }
  // Balances GetBackBuffer; a reference still held would make a later device Reset fail.
  backBuffer->Release();
}

void TLResolution::StartTimeline() {
  if (baseCount_ == 0) {
    baseCount_ = static_cast<tl_uint64>(Clock()->GetCounter());
    baseFrame_ = 0;
  }
}

HRESULT TLResolution::PresentNow(TLDrawDevice* device, TLTextureBase* source) {
  CopyToBackBuffer(device, source);
  const HRESULT hr = device->GetD3DDevice()->Present(nullptr, nullptr, nullptr, nullptr);
  StartTimeline();
  ++presentCount_;
  lastMode_ = 0;
  return hr;
}

void TLResolution::PresentRect(TLDrawDevice* device, const TLPresentParam* param) {
  RECT source = {};
  const bool useRect = param && param->right - param->left > 0 && param->bottom - param->top > 0;
  if (useRect) source = {param->left, param->top, param->right, param->bottom};
  device->GetD3DDevice()->Present(useRect ? &source : nullptr, nullptr, param ? param->window : nullptr, nullptr);
  StartTimeline();
  ++presentCount_;
}

int TLResolution::Present(TLDrawDevice* device, tl_uint32 mode, TLTextureBase* source, const TLPresentParam* param) {
  // The first present on a cleared timeline goes straight out in any mode, and it starts the
  // timeline that the waits and PacedPresent measure from.
  if (baseCount_ != 0) {
    if (mode == 1 && pacedAllowed_) return PacedPresent(device, source, param);
    if (mode > 1) {
      lastMode_ = mode;
      TLPanic(kSource, 406, "invalid TLPresentMode: %d.", static_cast<tl_int32>(mode));
    }
    WaitVSync(device);
  }
  PresentNow(device, source);
  lastMode_ = mode;
  return 0;
}

int TLResolution::PacedPresent(TLDrawDevice* device, TLTextureBase* source, const TLPresentParam* param) {
  const tl_uint32 n = GetFramesPerPresent();
  if (n == 0) {
    CopyToBackBuffer(device, source);
    PresentRect(device, param);
    return 0;
  }
  TLResolutionClock* clock = Clock();
  const double period = 60.0 / n;
  const double frequency = static_cast<double>(clock->GetFrequency());
  // The longest gap between calls that does not count as slow, based on 60 Hz whatever the refresh
  // rate. With n 1, a 10 MHz counter and tolerance 1 it is 166,666 ticks; tolerance 0.5 doubles it
  // to 333,333.
  const tl_int64 slowThreshold =
      static_cast<tl_int64>(frequency / (period * (param ? param->slowFrameTolerance : 1.0f)));
  const tl_int64 twoFrameThreshold =
      static_cast<tl_int64>(frequency / (period * (param ? param->twoFrameTolerance : 1.0f)));

  CopyToBackBuffer(device, source);
  // Read after the copy, so the copy's time counts against the target that the previous call
  // stored in history_[0].
  const tl_int64 cur = static_cast<tl_int64>(GetCurrentFrame());
  const tl_int64 tgt = history_[0].target;
  const tl_int64 ahead = tgt - cur;
  const tl_int64 window = 3 * static_cast<tl_int64>(n);
  bool late = false;
  // A target 1 to 3n - 1 frames ahead is worth waiting for. Otherwise an entry marked skipped
  // presents at once, and one not marked counts as late: its image is copied but not presented,
  // and the next entry is marked so that its call does present.
  if (ahead > 0 && ahead < window) {
    WaitUntilFrame(device, static_cast<tl_uint64>(tgt));
    PresentRect(device, param);
  } else if (history_[0].skipped) {
    PresentRect(device, param);
  } else {
    late = true;
  }

  const tl_int64 now = clock->GetCounter();
  const tl_int64 cur2 = static_cast<tl_int64>(GetCurrentFrame());
  bool slow = history_[0].slow != 0;
  tl_int64 next = tgt;
  if (!slow) {
    // history_[0] is this call's plan and has no time yet, so history_[1] holds the time of the
    // previous call. A slow call keeps to the old schedule, tgt + n, and a quick one plans from
    // the current frame.
    if (now - static_cast<tl_int64>(history_[1].count) > slowThreshold) {
      slow = true;
      next = tgt + n;
    } else {
      next = cur2 + n;
    }
  } else if (!history_[0].skipped) {
    next = tgt + n;
  } else if ((now - static_cast<tl_int64>(history_[2].count)) / 2 > twoFrameThreshold) {
    // The mean time of the last two calls is still too long, so the slow state stays; otherwise it
    // ends below and the old schedule goes on.
    next = cur2 + n;
  } else {
    slow = false;
    next = tgt + n;
  }
  // Keeps the plan within 3n - 1 frames of now. With n 2, tgt 90 and current frame 100, tgt + n is
  // 92, 8 behind, so next becomes 102.
  if (next - cur2 <= -window || next - cur2 >= window) next = cur2 + n;

  // The time goes into this call's entry before the shift. The oldest of the four entries then
  // drops out, and the new head holds the plan for the next call, with its count still 0.
  history_[0].count = static_cast<tl_uint64>(now);
  std::memmove(&history_[1], &history_[0], 3 * sizeof(History));
  history_[0] = {0, static_cast<tl_uint32>(next), static_cast<tl_uint8>(slow || late), 0};
  // history_[1] is now this call's entry, so a call that was itself marked skipped does not ask
  // for another drop: in a lasting slow spell the results alternate between 2 and 0.
  if ((slow || late) && !history_[1].skipped) {
    history_[0].skipped = 1;
    return 2;
  }
  return 0;
}

}  // namespace TLGR
