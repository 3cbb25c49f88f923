// Direct3D 9 as the game expects it, so far its entry object and the adapter's display
// modes. The one adapter is the first display of SDL2's video subsystem (started
// through the window layer); each display mode of it is listed under the Direct3D
// format of its pixel format. Tests may give the adapter a mode list of their own.
#pragma once

#include <cstdint>

#include "Platform/Win32/Win32Base.h"

typedef unsigned int UINT;
typedef std::uint32_t ULONG;

enum D3DFORMAT : std::uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_G16R16 = 34,
  D3DFMT_A2R10G10B10 = 35,
  D3DFMT_A16B16G16R16 = 36,
  D3DFMT_D32 = 71,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D16 = 80,
  D3DFMT_D24FS8 = 83,
  D3DFMT_R16F = 111,
  D3DFMT_G16R16F = 112,
  D3DFMT_A16B16G16R16F = 113,
  D3DFMT_R32F = 114,
  D3DFMT_A32B32G32R32F = 116,
};

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

class IDirect3D9 {
 public:
  virtual ULONG AddRef() = 0;
  // The object is gone when the count reaches 0.
  virtual ULONG Release() = 0;
  virtual UINT GetAdapterCount() = 0;
  // The modes of the adapter in that format (0 for another adapter).
  virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
  virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
  // The desktop's mode.
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) = 0;

 protected:
  ~IDirect3D9() {}
};

// Null for another SDK version or when no video subsystem can be started.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// The layer's own control: the adapter's modes from now on, in the adapter's order
// (null and 0 return to the display's own).
void D3D9LocalSetAdapterModes(const D3DDISPLAYMODE* modes, UINT count);
