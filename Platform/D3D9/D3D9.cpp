#include "Platform/D3D9/D3D9.h"

#include <SDL2/SDL.h>

#include <vector>

#include "Platform/Window/Win32Window.h"

namespace {

std::vector<D3DDISPLAYMODE>& SetModes() {
  static std::vector<D3DDISPLAYMODE>* modes = new std::vector<D3DDISPLAYMODE>;
  return *modes;
}
bool g_modesSet = false;

D3DFORMAT FromPixelFormat(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_ARGB8888: return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB888: return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return D3DFMT_A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB2101010: return D3DFMT_A2R10G10B10;
    default: return D3DFMT_UNKNOWN;
  }
}

// Every mode of the adapter, in its order.
std::vector<D3DDISPLAYMODE> AdapterModes() {
  if (g_modesSet) return SetModes();
  std::vector<D3DDISPLAYMODE> out;
  if (!WindowLocalStartVideo()) return out;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    out.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), static_cast<UINT>(mode.refresh_rate),
                   FromPixelFormat(mode.format)});
  }
  return out;
}

class Direct3D9 final : public IDirect3D9 {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  UINT GetAdapterCount() override { return 1; }
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    if (adapter != D3DADAPTER_DEFAULT) return 0;
    UINT n = 0;
    for (const D3DDISPLAYMODE& m : AdapterModes()) n += m.Format == format;
    return n;
  }
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
    if (adapter != D3DADAPTER_DEFAULT || !out) return D3DERR_INVALIDCALL;
    for (const D3DDISPLAYMODE& m : AdapterModes()) {
      if (m.Format != format) continue;
      if (index-- == 0) {
        *out = m;
        return S_OK;
      }
    }
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter != D3DADAPTER_DEFAULT || !out) return D3DERR_INVALIDCALL;
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    SDL_DisplayMode mode = {};
    const bool known = WindowLocalStartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    *out = {static_cast<UINT>(desktop.right), static_cast<UINT>(desktop.bottom),
            known ? static_cast<UINT>(mode.refresh_rate) : 0, known ? FromPixelFormat(mode.format) : D3DFMT_X8R8G8B8};
    return S_OK;
  }

 private:
  ~Direct3D9() = default;
  ULONG references_ = 1;
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || !WindowLocalStartVideo()) return nullptr;
  return new Direct3D9;
}

void D3D9LocalSetAdapterModes(const D3DDISPLAYMODE* modes, UINT count) {
  SetModes().assign(modes, modes ? modes + count : modes);
  g_modesSet = modes != nullptr;
}
