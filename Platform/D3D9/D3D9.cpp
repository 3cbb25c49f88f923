/*
 * Provides the Direct3D 9 entry object, which describes adapters and display modes and creates
 * devices. Its answers come from tables set through the D3D9Local functions where there are any,
 * and otherwise from SDL's first display or fixed defaults. Those tables are globals shared by
 * every Direct3D9 object and read afresh on each query, so a change also shows in objects that
 * already exist. Rendering and resources belong to d3d9mem::Device, which CreateDevice builds and
 * hands over once its swap chain exists.
 */
#include "Platform/D3D9/D3D9.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9Gl.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"

namespace {

// The vector is allocated once and never destroyed, so it stays usable while other static objects
// are torn down at exit.
std::vector<D3DDISPLAYMODE>& SetModes() {
  static std::vector<D3DDISPLAYMODE>* modes = new std::vector<D3DDISPLAYMODE>;
  return *modes;
}
// Tells a list that was set but is empty, meaning no modes at all, from no list set, meaning ask
// the display.
bool g_modesSet = false;

struct AdapterEntry {
  std::string description;
  std::string deviceName;
  // The same distinction for one adapter: true with an empty list means it has no modes, false
  // means it uses the shared ones.
  bool ownModes;
  std::vector<D3DDISPLAYMODE> modes;
};
std::vector<AdapterEntry>& Adapters() {
  static std::vector<AdapterEntry>* adapters = new std::vector<AdapterEntry>;
  return *adapters;
}
// Zero stands for not set, and GetDeviceCaps then reports version 3.0.
DWORD g_vertexShaderVersion = 0;
DWORD g_caps2 = D3DCAPS2_DYNAMICTEXTURES;
DWORD g_textureCaps = 0;

// An empty table still counts as one adapter, so index 0 is valid by default and code that reads
// the table must check its size first.
UINT AdapterCount() { return Adapters().empty() ? 1 : static_cast<UINT>(Adapters().size()); }

// SDL's RGB888 is a 32-bit format with an unused top byte, hence the X8 match. An unlisted format
// becomes D3DFMT_UNKNOWN, so its mode is still in the list but isn't found under any of the named
// formats.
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

// A mode's refresh rate; where the display does not say (Xvfb, the dummy driver), the
// 60 Hz of the clock the devices keep their presentation intervals against.
UINT RefreshOf(const SDL_DisplayMode& mode) {
  return mode.refresh_rate > 0 ? static_cast<UINT>(mode.refresh_rate) : 60u;
}

// Every mode of the adapter, in its order.
std::vector<D3DDISPLAYMODE> AdapterModes(UINT adapter = 0) {
  // The adapter's own list wins, then the shared list, then the display. An adapter without its
  // own list therefore sees the same modes as its neighbours.
  if (adapter < Adapters().size() && Adapters()[adapter].ownModes) return Adapters()[adapter].modes;
  if (g_modesSet) return SetModes();
  std::vector<D3DDISPLAYMODE> out;
  if (!WindowLocalStartVideo()) return out;
  // SDL returns a negative count on failure, which skips the loop and leaves the list empty.
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    out.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), RefreshOf(mode),
                   FromPixelFormat(mode.format)});
  }
  return out;
}

// Reference counted from 1, the creator's reference. The destructor is private, so code outside
// the class can end the object only through Release.
class Direct3D9 final : public IDirect3D9 {
 public:
  ULONG AddRef() override { return references_.fetch_add(1) + 1; }
  ULONG Release() override {
    // fetch_sub returns the count before the subtraction, so one is taken off again. The result is
    // kept in a local because the members are gone after the delete.
    const ULONG left = references_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }
  UINT GetAdapterCount() override { return AdapterCount(); }
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    if (adapter >= AdapterCount()) return 0;
    UINT n = 0;
    for (const D3DDISPLAYMODE& m : AdapterModes(adapter)) n += m.Format == format;
    return n;
  }
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
    if (adapter >= AdapterCount() || !out) return D3DERR_INVALIDCALL;
    for (const D3DDISPLAYMODE& m : AdapterModes(adapter)) {
      if (m.Format != format) continue;
      // The index counts only modes of the requested format. With formats X8, R5, X8 and index 1
      // for X8, the first match lowers it to 0, R5 is skipped and the third mode is returned. The
      // number of valid indices is thus what GetAdapterModeCount gives for that format.
      if (index-- == 0) {
        *out = m;
        return S_OK;
      }
    }
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter >= AdapterCount() || !out) return D3DERR_INVALIDCALL;
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    SDL_DisplayMode mode = {};
    // Video must be started before SDL is asked. If either step fails, mode is normally still
    // zeroed, which gives 60 Hz, and the format falls back to X8R8G8B8; the size comes from the
    // desktop window either way.
    const bool known = WindowLocalStartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    *out = {static_cast<UINT>(desktop.right), static_cast<UINT>(desktop.bottom),
            RefreshOf(mode), known ? FromPixelFormat(mode.format) : D3DFMT_X8R8G8B8};
    return S_OK;
  }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* out) override {
    if (adapter >= AdapterCount() || !out) return D3DERR_INVALIDCALL;
    // The copies below stop one byte short of each buffer, so this clearing supplies the
    // terminator when a long name is cut.
    std::memset(out, 0, sizeof *out);
    std::strcpy(out->Driver, "gloamward-memory");
    // False when the table is empty and the implied adapter 0 is being described; indexing the
    // table would then run past its end.
    const bool own = adapter < Adapters().size();
    const std::string description = own ? Adapters()[adapter].description : "Gloamward memory device";
    const std::string deviceName = own ? Adapters()[adapter].deviceName : "\\\\.\\DISPLAY1";
    std::strncpy(out->Description, description.c_str(), sizeof out->Description - 1);
    std::strncpy(out->DeviceName, deviceName.c_str(), sizeof out->DeviceName - 1);
    return S_OK;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* out) override {
    if (adapter >= AdapterCount() || !out) return D3DERR_INVALIDCALL;
    out->DeviceType = type;
    out->AdapterOrdinal = adapter;
    out->VertexShaderVersion = g_vertexShaderVersion ? g_vertexShaderVersion : D3DVS_VERSION(3, 0);
    out->PixelShaderVersion = 0xFFFF0300u;
    out->Caps2 = g_caps2;
    out->TextureCaps = g_textureCaps;
    return S_OK;
  }
  // A device that draws with OpenGL keeps one sample a pixel in every surface (it takes a
  // multisampled surface's creation but draws it as a plain one), so it offers no
  // multisampling; a memory-only device rasterises nothing and takes the sample counts as
  // given.
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE multiSample,
                                     DWORD* qualityLevels) override {
    if (adapter >= AdapterCount() || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
    const bool available = multiSample == D3DMULTISAMPLE_NONE ||
                           ((multiSample == D3DMULTISAMPLE_2_SAMPLES || multiSample == D3DMULTISAMPLE_4_SAMPLES) &&
                            !d3d9gl::RendererWanted());
    // The quality count is written on refusal too, as 0, so the caller never reads a stale value.
    if (qualityLevels) *qualityLevels = available ? 1 : 0;
    return available ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour, D3DPRESENT_PARAMETERS* parameters,
                       IDirect3DDevice9** out) override {
    if (adapter >= AdapterCount() || !parameters || !out || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) {
      return D3DERR_INVALIDCALL;
    }
    const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                          D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one processing flag must be set. A single bit ANDed with itself minus one is 0, but
    // software with hardware, 0x20 | 0x40 = 0x60, gives 0x60 & 0x5F = 0x40 and is rejected.
    if (processing == 0 || (processing & (processing - 1)) != 0) return D3DERR_INVALIDCALL;
    d3d9mem::Device* device = new d3d9mem::Device(this, adapter, behaviour, *parameters, focus);
    // The device is published through out only after this succeeds. On failure its one reference
    // is released and the caller's pointer stays as it was.
    const HRESULT hr = device->MakeSwapChain(parameters);
    if (hr < 0) {
      device->Release();
      return hr;
    }
    *out = device;
    return S_OK;
  }

 private:
  ~Direct3D9() = default;
  std::atomic<ULONG> references_{1};
};

}  // namespace

// Gives null for a different SDK version or when video can't start. Otherwise the caller owns the
// single reference and must Release it.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || !WindowLocalStartVideo()) return nullptr;
  return new Direct3D9;
}

void D3D9LocalSetAdapterModes(const D3DDISPLAYMODE* modes, UINT count) {
  // A null pointer gives an empty range whatever the count, and clearing the flag below sends
  // queries back to the display. A non-null pointer with a count of 0 sets an empty list instead.
  SetModes().assign(modes, modes ? modes + count : modes);
  g_modesSet = modes != nullptr;
}

void D3D9LocalSetAdapters(const D3D9LocalAdapter* adapters, UINT count) {
  // The table is replaced, not extended. A null pointer or a count of 0 leaves it empty, which
  // restores the single default adapter.
  Adapters().clear();
  for (UINT i = 0; adapters && i < count; ++i) {
    const D3D9LocalAdapter& a = adapters[i];
    // Names and modes are copied, so the caller's arrays needn't outlive the call. Null names
    // become empty strings, and a null mode list is recorded as having no modes of its own.
    Adapters().push_back({a.description ? a.description : "", a.deviceName ? a.deviceName : "", a.modes != nullptr,
                          std::vector<D3DDISPLAYMODE>(a.modes, a.modes ? a.modes + a.modeCount : a.modes)});
  }
}

void D3D9LocalSetVertexShaderVersion(DWORD version) { g_vertexShaderVersion = version; }
void D3D9LocalSetTextureCaps(DWORD caps2, DWORD textureCaps) {
  g_caps2 = caps2;
  g_textureCaps = textureCaps;
}
// Repeats the initial values of the two globals, so the two places must be changed together.
void D3D9LocalResetTextureCaps() { D3D9LocalSetTextureCaps(D3DCAPS2_DYNAMICTEXTURES, 0); }
