// The memory device's own controls and views, for tests and tools: the adapter table,
// forced device loss, the call log, the recorded draws and the pixels of a surface.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"

// One adapter of the table: its identifier's Description and DeviceName, and its modes
// (null: the display's own).
struct D3D9LocalAdapter {
  const char* description;
  const char* deviceName;
  const D3DDISPLAYMODE* modes;
  UINT modeCount;
};
// The adapters from now on, in order (null and 0 return to the one display adapter).
void D3D9LocalSetAdapters(const D3D9LocalAdapter* adapters, UINT count);
// The VertexShaderVersion the capabilities report (0 returns to 3.0).
void D3D9LocalSetVertexShaderVersion(DWORD version);
// The Caps2 and TextureCaps the capabilities report from now on (the defaults: dynamic
// textures, no power-of-two rule).
void D3D9LocalSetTextureCaps(DWORD caps2, DWORD textureCaps);
void D3D9LocalResetTextureCaps();

// The device is lost: TestCooperativeLevel, Present, Reset and the queries' GetData answer D3DERR_DEVICELOST
// until D3D9LocalEndDeviceLoss, after which TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET until a Reset succeeds.
void D3D9LocalLoseDevice(IDirect3DDevice9* device);
void D3D9LocalEndDeviceLoss(IDirect3DDevice9* device);
// While refused, every device answers D3DERR_NOTAVAILABLE (and no query) when asked for
// an occlusion query, as a device without occlusion queries does.
void D3D9LocalSetQueriesRefused(bool refused);

// Whether every device keeps its call log and its recorded draws from now on (on until
// turned off). They are the tests' views: a running program turns them off, or they
// would grow by every call and draw of every frame.
void D3D9LocalSetRecording(bool keep);
bool D3D9LocalIsRecording();

// Every device call in order, as "Name(arg,arg,...)" with numbers in decimal; Present
// gives its source and destination rectangles ("[left top right bottom]" or "null") and
// its window override.
std::vector<std::string> D3D9LocalCalls(IDirect3DDevice9* device);
void D3D9LocalClearCalls(IDirect3DDevice9* device);

// A draw with the state it was made in.
struct D3D9LocalDraw {
  std::string call;
  DWORD renderStates[kD3DRenderStateCount];
  const void* renderTargets[4];
  const void* depthStencil;
  const void* textures[20];  // pixel samplers 0..15, then vertex samplers 257..260
  const void* streams[16];
  UINT offsets[16];
  UINT strides[16];
  const void* indices;
  const void* declaration;
  const void* vertexShader;
  const void* pixelShader;
};
std::vector<D3D9LocalDraw> D3D9LocalDraws(IDirect3DDevice9* device);

UINT D3D9LocalPresentCount(IDirect3DDevice9* device);
DWORD D3D9LocalBehaviour(IDirect3DDevice9* device);
// The adapter and the present parameters the device was made or last reset with.
UINT D3D9LocalAdapterOrdinal(IDirect3DDevice9* device);
D3DPRESENT_PARAMETERS D3D9LocalPresentParameters(IDirect3DDevice9* device);
// Default-pool objects the caller still holds (Reset is refused while there are any).
UINT D3D9LocalLiveDefaultPoolObjects(IDirect3DDevice9* device);

// The bytes of a surface of any pool, row after row (pitch = row bytes), whatever its
// lock state; false for a surface without pixels.
bool D3D9LocalPixels(IDirect3DSurface9* surface, std::vector<unsigned char>* bytes, int* pitch);
// Writes a 32-bit surface (A8R8G8B8 or X8R8G8B8) to a PNG file; false on failure.
bool D3D9LocalWritePng(IDirect3DSurface9* surface, const char* path);
// The next Present of any device first writes the back buffer it shows to a PNG file
// (a screenshot of a running program, taken on the presenting thread); the result then
// reads 1 (written) or 0 (the surface or the file refused it), -1 while it waits.
void D3D9LocalCaptureNextPresent(const char* path);
int D3D9LocalPresentCaptureResult();
// PNG file bytes of 32-bit pixels (0xAARRGGBB, row after row), with or without the
// alpha channel; false on failure. For tests and tools that make images in code.
bool D3D9LocalEncodePng(const std::uint32_t* argb, UINT width, UINT height, bool alpha,
                        std::vector<unsigned char>* out);

// How devices made from now on draw: kOpenGl executes clears and draws on an OpenGL 3.3
// context, on the device's window when it is on a display (Present copies the frame into
// the window's pixels), else on EGL, surfaceless (Mesa's software renderer without a
// GPU), and falls back to the memory-only mode, said once in the trace, where no context
// can be made;
// kMemoryOnly keeps states, calls, draws and the pixels of clears and copies in memory
// and rasterises nothing. The choice: D3D9LocalSetRenderer when called, else the
// environment's GW_D3D9_RENDERER ("gl" or "memory"), else the default (kMemoryOnly
// unless D3D9LocalSetDefaultRenderer says otherwise).
enum class D3D9LocalRenderer { kMemoryOnly = 0, kOpenGl = 1 };
void D3D9LocalSetRenderer(D3D9LocalRenderer renderer);
void D3D9LocalClearRendererSetting();
void D3D9LocalSetDefaultRenderer(D3D9LocalRenderer renderer);
// Whether the device draws with OpenGL; why no context can be made ("" when one can).
bool D3D9LocalUsesGl(IDirect3DDevice9* device);
std::string D3D9LocalGlUnavailableReason();
// Whether the device draws with OpenGL on its window's own context (its frames are
// presented there by GL).
bool D3D9LocalDrawsOnWindow(IDirect3DDevice9* device);
// The GL calls the device has made to set render, sampler, scissor and viewport states.
std::uint64_t D3D9LocalGlStateCalls(IDirect3DDevice9* device);
// The whole clears of a colour target or a depth-stencil surface the device has left out:
// the surface still held the values of its last whole clear, with nothing written since.
std::uint64_t D3D9LocalGlClearsLeftOut(IDirect3DDevice9* device);
// Whether the texture's first level, drawn by OpenGL, still holds the colour of its last
// whole clear (given in `colour`) with nothing drawn, copied, cleared or written through a
// lock into it since. False for a device that keeps its draws in memory only (its pixels
// are not those of the draws), for other resource types and for a texture never cleared.
bool D3D9LocalGlHoldsWholeClear(IDirect3DBaseTexture9* texture, DWORD* colour);
// The GL errors the device's calls have met (each is also traced).
std::uint64_t D3D9LocalGlErrors(IDirect3DDevice9* device);

// Waits until no thread holds the mutex, for at most `milliseconds`: true once it is free,
// false at once when the calling thread holds it or when the time runs out. The process's
// pthread_mutex_destroy waits so, up to a second, before it destroys the mutex, so that a
// driver's unlock still in flight on another thread (Mesa's software rasterizer signalling
// a fence that the drawing thread frees, D3D9Gl.cpp) has stored its last word first.
bool D3D9LocalAwaitMutexFree(pthread_mutex_t* mutex, int milliseconds);

// The frame's passes as GL ran them, for a frame report: a pass is the run of clears,
// copies and draws into one set of render targets, in the frame's order, timed by GL's
// elapsed-time query and, where the driver counts them, with its fragment-shader
// invocations (the driver's count: at least one a shaded pixel, more where it shades
// whole blocks). Measuring waits for each frame's queries at its present, so it is off
// until asked for (D3D9LocalGlMeasurePasses, or GW_GL_PASS_PROFILE=1 in the environment).
struct D3D9LocalGlPass {
  unsigned width = 0, height = 0;  // the first colour target's (0 without one)
  unsigned format = 0;             // its D3DFORMAT
  unsigned target = 0;             // the target's number in the order the frame first drew to it
  unsigned draws = 0;
  unsigned taps = 0;               // the most texture fetches of a pixel program drawn in it
  std::uint64_t nanoseconds = 0;
  std::uint64_t fragments = 0;
};
struct D3D9LocalGlFramePasses {
  std::uint64_t frame = 0;  // the device's present count when the frame ended (0: none yet)
  bool fragmentsCounted = false;
  std::vector<D3D9LocalGlPass> passes;
};
void D3D9LocalGlMeasurePasses(bool on);

// While held, the devices drawing with OpenGL leave their draws out: a draw changes no
// pixel of its targets (their clears, copies, fills, uploads and read-backs go on as ever,
// and every state the draw would use stays set for the next one), and a present on a
// window leaves the window showing the last frame presented before (a capture of the
// present still reads the back buffer). For a program's harness that only reads some
// frames' pictures: the frames between cost what the game's logic costs. Off until asked
// for; any thread may hold or let go.
void D3D9LocalHoldDraws(bool held);
bool D3D9LocalDrawsHeld();
// The draws and the window presents the device has left out while they were held.
std::uint64_t D3D9LocalGlDrawsLeftOut(IDirect3DDevice9* device);
std::uint64_t D3D9LocalGlPresentsLeftOut(IDirect3DDevice9* device);
// The last frame presented while measuring (any device drawing with GL).
D3D9LocalGlFramePasses D3D9LocalGlLastFramePasses();
