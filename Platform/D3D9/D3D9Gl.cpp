// The OpenGL 3.3 renderer behind the device. GL images hold the rows of a surface top
// row first (GL row 0 is Direct3D's row 0), so textures sample with Direct3D's
// coordinates as they stand and the vertex shaders mirror y (see D3D9Shader.cpp).
#include "Platform/D3D9/D3D9Gl.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Win32/Win32Debug.h"
#include "Platform/Window/Win32Window.h"

namespace {

// Being atomic, this and the default below can be set from one thread while another asks which
// renderer to use.
std::atomic<int> g_renderer{-1};  // explicit setting; -1: none
std::atomic<int> g_defaultRenderer{static_cast<int>(D3D9LocalRenderer::kMemoryOnly)};

// Settles the renderer by precedence: an explicit setting wins, then GW_D3D9_RENDERER, then the
// default. An environment value other than "gl" or "memory" is passed over, so a misspelt one
// gives the default rather than an error.
D3D9LocalRenderer ResolvedRenderer() {
  const int chosen = g_renderer.load();
  if (chosen >= 0) return static_cast<D3D9LocalRenderer>(chosen);
  if (const char* env = getenv("GW_D3D9_RENDERER")) {
    if (std::strcmp(env, "gl") == 0) return D3D9LocalRenderer::kOpenGl;
    if (std::strcmp(env, "memory") == 0) return D3D9LocalRenderer::kMemoryOnly;
  }
  return static_cast<D3D9LocalRenderer>(g_defaultRenderer.load());
}

// Gives a message the layer's prefix and its line end and sends it to the debugger output; callers
// pass the bare text.
void TraceLine(const std::string& text) {
  const std::string line = "Direct3D 9: " + text + "\n";
  OutputDebugStringA(line.c_str());
}

// The process's EGL display: surfaceless (Mesa), initialised once and kept.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  // Set when the display can create contexts that are not flushed on release; Make then asks for
  // that behaviour.
  bool flushControl = false;
  // Empty when the display is usable, otherwise the reason in words. Make tests this string rather
  // than the handle.
  std::string failure;
};

// Runs the set-up once, on the first call, under the language's guard for local statics. The
// object is allocated and not destroyed, so it outlives other statics at exit. A failure is kept
// too: later calls return the same reason without trying again.
Display& TheDisplay() {
  static Display* d = [] {
    auto* out = new Display;
#if defined(__SANITIZE_THREAD__)
    // Mesa's rasteriser threads synchronise in ways ThreadSanitizer cannot follow (its
    // lock bookkeeping overflows): builds under it draw in memory only.
    out->failure = "this build runs under ThreadSanitizer, which cannot follow Mesa's threads";
    return out;
#endif
    // Asked before the first EGL call, because the calls below need the library to be there.
    if (!epoxy_has_egl()) {
      out->failure = "no EGL library";
      return out;
    }
    // Querying without a display lists the client extensions, the place where platforms are
    // announced. The result is null where EGL does not support such a query, hence the null test.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
      out->failure = "EGL has no surfaceless platform";
      return out;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      out->failure = "the surfaceless EGL display does not initialise";
      return out;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Contexts here are bound with no surface and created with no config, so both extensions are
    // required. The API binding sits last in the condition and selects desktop OpenGL instead of
    // OpenGL ES.
    if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context") ||
        !std::strstr(extensions, "EGL_KHR_no_config_context") || !eglBindAPI(EGL_OPENGL_API)) {
      out->failure = "EGL cannot make a surfaceless OpenGL context";
      return out;
    }
    out->flushControl = std::strstr(extensions, "EGL_KHR_context_flush_control") != nullptr;
    // The handle is stored once the checks have passed, so a non-empty failure goes with
    // EGL_NO_DISPLAY.
    out->display = display;
    return out;
  }();
  return *d;
}

// The context current on this thread through a Current scope (an EGL context or a
// window's context).
thread_local const void* t_current = nullptr;

// These two states are given by number and cast, so that they index the device's state arrays like
// the named ones.
constexpr D3DRENDERSTATETYPE kD3DRSSrgbWriteEnable = static_cast<D3DRENDERSTATETYPE>(194);
constexpr D3DSAMPLERSTATETYPE kD3DSampSrgbTexture = static_cast<D3DSAMPLERSTATETYPE>(11);

// How a Direct3D format is kept in GL: storage, the layout of the bytes in memory, and what a
// shader reads back. The three flags steer the callers: compressed and depth images are refused as
// colour targets, and stencil chooses the attachment point.
struct GlFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
  bool compressed;
  bool depth;
  bool stencil;
  // What a shader receives for red, green, blue and alpha, in that order. Depth formats leave it
  // zero, and EnsureImage does not send it for them.
  GLint swizzle[4];
  int clearSource;  // the colour channel a clear writes into the first GL channel: 0 red, 3 alpha
};

constexpr GLint kRGBA[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};

// The one table of supported formats. It returns false and leaves the output untouched for a
// format it does not know, which the callers take as "GL cannot do this surface". Format and type
// describe the bytes of a surface exactly, as Upload and Download move them without conversion in
// between.
bool FormatOf(D3DFORMAT f, GlFormat* out) {
  // Fills in the common case: an uncompressed colour format whose clears write red into the first
  // channel. Cases that differ amend the result afterwards.
  auto set = [&](GLenum internal, GLenum format, GLenum type, GLint r, GLint g, GLint b, GLint a) {
    *out = {internal, format, type, false, false, false, {r, g, b, a}, 0};
    return true;
  };
  switch (f) {
    // The 8-bit colour formats are stored as sRGB so that the sampler states and the
    // render state that ask for sRGB reading and writing have it; neither converts
    // unless asked (decode is skipped, framebuffer sRGB is off).
    case D3DFMT_A8R8G8B8: return set(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    // The X byte is stored like an alpha, but the swizzle reads it as one, so whatever lies in
    // that byte does not show when the texture is sampled.
    case D3DFMT_X8R8G8B8: return set(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A8B8G8R8: return set(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X8B8G8R8: return set(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_R8G8B8: return set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_R5G6B5: return set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    // The _REV type puts the first component of BGRA in the lowest bits, which leaves alpha in the
    // top one. The value 0xFC00 thus reads as alpha 1, red 31, green 0 and blue 0.
    case D3DFMT_A1R5G5B5:
      return set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X1R5G5B5:
      return set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case D3DFMT_A4R4G4B4:
      return set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X4R4G4B4:
      return set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    // Packed as above, with two bits of alpha on top and blue in the lowest ten. The A2B10G10R10
    // case differs just in having red lowest, hence GL_RGBA.
    case D3DFMT_A2R10G10B10:
      return set(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_A2B10G10R10:
      return set(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_A8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
      // The single alpha channel lives in GL's red, so a clear has to take the colour's alpha byte
      // and write it there; ClearColour does this on seeing 3.
      out->clearSource = 3;
      return true;
    // Luminance is one stored channel repeated into red, green and blue by the swizzle, with alpha
    // read as one.
    case D3DFMT_L8: return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
    // Two bytes per pixel: the first, luminance, is stored as red and spread over the colour, and
    // the second, alpha, is stored as green.
    case D3DFMT_A8L8: return set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_GREEN);
    case D3DFMT_L16: return set(GL_R16, GL_RED, GL_UNSIGNED_SHORT, GL_RED, GL_RED, GL_RED, GL_ONE);
    // Channels that the format lacks read as one, as Direct3D 9 gives them. The one- and
    // two-channel float formats below follow the same rule.
    case D3DFMT_G16R16: return set(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case D3DFMT_A16B16G16R16:
      return set(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_R16F: return set(GL_R16F, GL_RED, GL_HALF_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
    case D3DFMT_G16R16F: return set(GL_RG16F, GL_RG, GL_HALF_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case D3DFMT_A16B16G16R16F:
      return set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_R32F: return set(GL_R32F, GL_RED, GL_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
    case D3DFMT_G32R32F: return set(GL_RG32F, GL_RG, GL_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case D3DFMT_A32B32G32R32F: return set(GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    // DXT2 shares its blocks with DXT3 and DXT4 with DXT5: the pairs differ in whether the colour
    // counts as premultiplied, not in layout. The format and type given here go unused, since
    // compressed data is uploaded by byte count.
    case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
      set(f == D3DFMT_DXT1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
          : (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                   : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
          GL_RGBA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
      out->compressed = true;
      return true;
    // The three formats share one GL image with stencil, so D24X8 reports a stencil as well. A
    // clear of depth alone on such a surface therefore counts as partial in Clear.
    case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24FS8:
      *out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, true, true, {0, 0, 0, 0}, 0};
      return true;
    case D3DFMT_D16:
      *out = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false, true, false, {0, 0, 0, 0}, 0};
      return true;
    case D3DFMT_D32:
      *out = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false, true, false, {0, 0, 0, 0}, 0};
      return true;
    default: return false;
  }
}

// Clears the whole attachment (count 0) or the rectangles.
void ClearRects(GLbitfield mask, DWORD count, const RECT* rects) {
  if (count == 0) {
    // glClear obeys the scissor test, so a rectangle left from an earlier draw would cut the clear
    // short. Either branch changes the test, and the callers run AfterClear to have the device's
    // own state sent again.
    glDisable(GL_SCISSOR_TEST);
    glClear(mask);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  for (DWORD r = 0; r < count; ++r) {
    const RECT& rc = rects[r];
    // An empty or inverted rectangle is passed over: a negative width or height is an error to
    // glScissor.
    if (rc.right <= rc.left || rc.bottom <= rc.top) continue;
    // The top goes in as GL's y without mirroring, as row 0 of the image is Direct3D's top row.
    glScissor(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    glClear(mask);
  }
}

// GL numbers the cube faces consecutively from positive X in Direct3D's order, so the face index
// can be added. Face 3, for instance, gives negative Y in both.
GLenum FaceTarget(const d3d9mem::Surface* s) {
  return s->glImage->cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->glFace : GL_TEXTURE_2D;
}

GLenum CompareOf(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    // Takes D3DCMP_ALWAYS as well as values outside the enumeration.
    default: return GL_ALWAYS;
  }
}

// The names cross over: Direct3D's INCRSAT stops at the limit, which is GL_INCR, while its INCR
// wraps, which is GL_INCR_WRAP. From 255 in an 8-bit stencil the first stays at 255 and the second
// gives 0. KEEP and unknown values share the default.
GLenum StencilOpOf(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum BlendOpOf(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Maps one blend factor. The two "both" factors yield their source half here; DestBlendOf supplies
// the other half. D3DBLEND_ONE and unknown values share the default.
GLenum BlendOf(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: case D3DBLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: case D3DBLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// The destination factor that the "both" source factors imply.
GLenum DestBlendOf(DWORD src, DWORD dst) {
  // With a "both" factor as source, the destination state is ignored altogether: BOTHSRCALPHA
  // blends by source alpha and its complement whatever the destination state says.
  if (src == D3DBLEND_BOTHSRCALPHA) return GL_ONE_MINUS_SRC_ALPHA;
  if (src == D3DBLEND_BOTHINVSRCALPHA) return GL_SRC_ALPHA;
  return BlendOf(dst);
}

GLenum AddressOf(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// Unpacks a D3DCOLOR, alpha in the top byte, into red, green, blue and alpha from 0 to 1. For
// 0x80FF4000 the result is 1.0, 0.251, 0.0 and 0.502.
void Colour(DWORD c, float* out) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// Vertices a draw of the primitive type uses; 0 for an unknown type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives, GLenum* mode) {
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; return primitives;
    case D3DPT_LINELIST: *mode = GL_LINES; return primitives * 2;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; return primitives + 1;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; return primitives * 3;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; return primitives + 2;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; return primitives + 2;
    default: return 0;
  }
}

// The GL layout of a declaration type: components, GL type, normalised, bytes.
struct AttributeLayout {
  // Either a component count or GL_BGRA, which glVertexAttribPointer accepts in the same place to
  // swap red and blue of a D3DCOLOR.
  GLint size;
  GLenum type;
  GLboolean normalised;
  UINT bytes;
};
// Looks a declaration type up by its value and returns false for one that has no layout here. Draw
// then feeds that input a constant.
bool AttributeOf(BYTE type, AttributeLayout* out) {
  // The position in the table is the D3DDECLTYPE value, so entries cannot be reordered or left
  // out. Even a type that is not drawn keeps its row.
  static const AttributeLayout table[] = {
      {1, GL_FLOAT, GL_FALSE, 4},
      {2, GL_FLOAT, GL_FALSE, 8},
      {3, GL_FLOAT, GL_FALSE, 12},
      {4, GL_FLOAT, GL_FALSE, 16},
      {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4},  // D3DCOLOR
      {4, GL_UNSIGNED_BYTE, GL_FALSE, 4},
      {2, GL_SHORT, GL_FALSE, 4},
      {4, GL_SHORT, GL_FALSE, 8},
      {4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
      {2, GL_SHORT, GL_TRUE, 4},
      {4, GL_SHORT, GL_TRUE, 8},
      {2, GL_UNSIGNED_SHORT, GL_TRUE, 4},
      {4, GL_UNSIGNED_SHORT, GL_TRUE, 8},
      {3, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_FALSE, 4},  // UDEC3: not drawn (see below)
      {4, GL_INT_2_10_10_10_REV, GL_TRUE, 4},             // DEC3N
      {2, GL_HALF_FLOAT, GL_FALSE, 4},
      {4, GL_HALF_FLOAT, GL_FALSE, 8},
  };
  // Refuses values beyond the 17 rows, the type that marks an unused element among them, and row
  // 13, which is there to hold its place.
  if (type >= sizeof table / sizeof table[0] || type == 13) return false;
  *out = table[type];
  return true;
}

}  // namespace

// ---- the process's mutex destruction
//
// Mesa's software rasterizer (llvmpipe) ends a scene by counting each rasterizer thread's
// signal on the scene's fence under the fence's mutex. The drawing thread, recycling a
// scene for its next commands, reads that count without the mutex, and once it is complete
// destroys and frees the fence, while the last rasterizer thread may still be inside its
// unlock of the fence's mutex: that unlock's last store (the lock word cleared, four bytes
// at the fence's eighth byte) then lands in freed memory. In a freed block there lies the
// C library's link to the next free block: the heap is damaged, and an allocation much
// later, on any thread, faults in the allocator. A rasterizer thread preempted between the
// unlock's stores (a loaded machine) opens the window.
//
// A mutex is not destroyed while it is held (the C library leaves that undefined), so the
// process's pthread_mutex_destroy, which the driver loaded later binds to (the program
// exports it), first waits until no thread holds the mutex, for at most about a second:
// an unlock in flight has then stored its last word. A mutex held by the thread that
// destroys it, or one held for longer, goes as the C library has it.
#if defined(__GLIBC__)
bool D3D9LocalAwaitMutexFree(pthread_mutex_t* mutex, int milliseconds) {
  // With no mutex there is nothing to wait for; the null is left for the C library to judge.
  if (!mutex) return true;
  // The common case, a mutex nobody holds, returns before the clock is read. The acquire load also
  // orders what follows after the store of the thread that released the lock.
  if (__atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE) == 0) return true;
  // A thread that holds the mutex itself would wait for its own unlock until the time ran out.
  if (__atomic_load_n(&mutex->__data.__owner, __ATOMIC_RELAXED) == static_cast<int>(gettid())) return false;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int looks = 0;; ++looks) {
    if (__atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE) == 0) return true;
    // The first 64 looks just yield the processor, since an unlock in flight normally needs a
    // moment to finish. After that the loop reads the clock and sleeps between looks, so a long
    // wait does not keep a core busy.
    if (looks < 64) {
      sched_yield();
      continue;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and corrects the seconds: from 5 s 900,000,000 ns to 7 s
    // 100,000,000 ns it is 2000 - 800 = 1200 milliseconds.
    const long long waited = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= milliseconds) return false;
    // A tenth of a millisecond between looks.
    const timespec pause = {0, 100000};
    nanosleep(&pause, nullptr);
  }
}

#if !defined(__SANITIZE_THREAD__)  // (ThreadSanitizer's own stands there; its builds draw in memory)
namespace {

using MutexDestroy = int (*)(pthread_mutex_t*);

// Finds the definition that this one stands in front of, by asking the loader for the next one in
// search order. The result is looked up once and kept.
MutexDestroy NextMutexDestroy() {
  static const MutexDestroy next = reinterpret_cast<MutexDestroy>(dlsym(RTLD_NEXT, "pthread_mutex_destroy"));
  return next;
}

}  // namespace

extern "C" int pthread_mutex_destroy(pthread_mutex_t* mutex) noexcept {
  // The result is dropped on purpose of the call's contract: whether the wait succeeded or ran
  // out, the destruction goes ahead and the C library's own answer is returned.
  D3D9LocalAwaitMutexFree(mutex, 1000);
  const MutexDestroy next = NextMutexDestroy();
  // Without a next definition there is nothing that could destroy the mutex, so the caller gets an
  // error code instead of a false success.
  return next ? next(mutex) : EINVAL;
}
#endif
#endif

// The explicit setting outranks the environment and the default until it is cleared; the default
// set below counts only when neither of the others decides.
void D3D9LocalSetRenderer(D3D9LocalRenderer renderer) { g_renderer = static_cast<int>(renderer); }
void D3D9LocalClearRendererSetting() { g_renderer = -1; }
void D3D9LocalSetDefaultRenderer(D3D9LocalRenderer renderer) { g_defaultRenderer = static_cast<int>(renderer); }

namespace d3d9gl {

// Resolved anew at each call, so a changed setting shows at the next question. Wanting GL does not
// promise it: Make may still return null.
bool RendererWanted() { return ResolvedRenderer() == D3D9LocalRenderer::kOpenGl; }

// One GL context of either kind. With window set, the window layer makes it current and deletes
// it, and the EGL members stay empty; otherwise display and context hold a surfaceless EGL
// context.
struct Renderer::Context {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  WindowLocalGlContext* window = nullptr;  // set for a context on a window
  HWND hwnd = nullptr;
  // The identity that Current compares with the thread's t_current. It is the handle of whichever
  // kind of context this is.
  const void* Token() const { return window ? static_cast<const void*>(window) : context; }
  void MakeCurrent(bool current) const {
    if (window) {
      WindowLocalMakeGlCurrent(window, current);
    } else {
      // Bound without a surface for drawing or reading, so rendering goes to framebuffer objects
      // alone. Passing false leaves the thread without a context, which frees it for another
      // thread.
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, current ? context : EGL_NO_CONTEXT);
    }
  }
};

// A linked pair of shaders with its uniform locations and the values last sent. Uniforms belong to
// the GL program and survive a switch to another, so the remembered values are kept per program
// rather than per renderer.
struct Renderer::Program {
  // GL names of the two shaders; the pair is the key ProgramFor searches by.
  unsigned vs, ps;
  // Stays 0 when linking failed, and Draw skips a draw that meets such a program.
  GLuint name = 0;
  const d3d9sh::Translation* vsCode;
  const d3d9sh::Translation* psCode;
  // A location of -1 means that the linked program has no such uniform.
  GLint vsFloats = -1, psFloats = -1, pixelFix = -1, alphaFunc = -1, alphaRef = -1;
  GLint vsInts = -1, psInts = -1, vsBools = -1, psBools = -1;
  GLint clipPlanes = -1;
  GLint pointSize = -1, pointSprite = -1;
  // Sizes sent are at least 1, so -1 differs from them and the first draw sends the uniform. The
  // other fields that start at -1 work the same way.
  float lastPointSize = -1;
  int lastPointSprite = -1;
  std::uint64_t vsVersion = 0, psVersion = 0, clipVersion = 0;
  // Zero is also the value of a freshly linked uniform, so nothing needs sending until the
  // viewport asks for another shift.
  float lastFix[2] = {0, 0};
  int lastAlphaFunc = -1;
  float lastAlphaRef = -1;
};

// Holds the context current for the length of a block. Scopes nest: when Draw calls CompileShader,
// the inner scope finds the context current already, does nothing and leaves the release to the
// outer one. GL calls in this class rely on such a scope being open, their own or their caller's.
class Renderer::Current {
 public:
  explicit Current(Renderer* r) : r_(r) {
    if (t_current != r->context_->Token()) {
      r->context_->MakeCurrent(true);
      t_current = r->context_->Token();
      made_ = true;
    }
  }
  ~Current() {
    // An inner scope must not release the context, as the code around it still draws.
    if (!made_) return;
    // Every GL error is the layer's own fault: traced and counted, never left pending.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
      char text[64];
      std::snprintf(text, sizeof text, "GL error 0x%04X", e);
      TraceLine(text);
      // Read by D3D9LocalGlErrors. Errors are collected when the outermost scope ends, so the
      // trace tells of a call into the renderer, not of the single GL call at fault.
      ++r_->glErrors_;
    }
    // Released at once, so that the next call may come from another thread.
    r_->context_->MakeCurrent(false);
    // Cleared together with the release, so the next scope on this thread binds the context again
    // instead of trusting a stale token.
    t_current = nullptr;
  }

 private:
  Renderer* r_;
  bool made_ = false;
};

// Tries a context on the window first, then a surfaceless one, and returns null when neither can
// be had, which leaves drawing to memory. The caller gets a renderer whose GL objects exist
// already.
std::unique_ptr<Renderer> Renderer::Make(d3d9mem::Device* device, HWND window) {
  // Renderers may be made many times over; the flags let each of the three messages be traced once
  // per process.
  static std::once_flag said, saidWindow, saidNoWindow;
  Context* c = nullptr;
#if defined(__SANITIZE_THREAD__)
  constexpr bool kOnWindows = false;  // builds under ThreadSanitizer draw in memory only (see TheDisplay)
#else
  constexpr bool kOnWindows = true;
#endif
  // A window context needs a window that the window layer knows and a session that is not
  // headless. In the other cases the code goes on to EGL without a message.
  if (kOnWindows && window && WindowLocalGetSdlWindow(window) && !WindowLocalIsHeadless()) {
    std::string why;
    if (WindowLocalGlContext* on = WindowLocalCreateGlContext(window, &why)) {
      c = new Context;
      c->window = on;
      c->hwnd = window;
      std::call_once(saidWindow, [] { TraceLine("drawing with OpenGL 3.3 on the window"); });
    } else {
      std::call_once(saidNoWindow, [&] { TraceLine("no OpenGL context on the window (" + why + ")"); });
    }
  }
  // The EGL display is not even initialised when the window gave a context.
  if (c) return MakeOn(device, c);
  Display& d = TheDisplay();
  // A copy, because the failure of this one context must not be written into the shared display.
  std::string failure = d.failure;
  EGLContext context = EGL_NO_CONTEXT;
  if (failure.empty()) {
    EGLint attributes[16] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    int n = 6;
    if (d.flushControl) {
      // Each Current scope releases the context at its end, and a release flushes by default. This
      // attribute drops that flush, so many short scopes do not break up the driver's batches.
      attributes[n++] = EGL_CONTEXT_RELEASE_BEHAVIOR_KHR;
      attributes[n++] = EGL_CONTEXT_RELEASE_BEHAVIOR_NONE_KHR;
    }
    // The list must end with this marker. At most eight entries precede it, so it fits the array.
    attributes[n] = EGL_NONE;
    // EGL_NO_CONFIG_KHR relies on the extension that TheDisplay required.
    context = eglCreateContext(d.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) failure = "EGL makes no OpenGL 3.3 core context";
  }
  if (!failure.empty()) {
    std::call_once(said, [&] { TraceLine("no OpenGL context (" + failure + "): drawing in memory only"); });
    return nullptr;
  }
  c = new Context;
  c->display = d.display;
  c->context = context;
  return MakeOn(device, c);
}

// Builds the GL objects that live as long as the renderer and sets the state that is not touched
// again. The renderer takes ownership of the context and deletes it in its destructor.
std::unique_ptr<Renderer> Renderer::MakeOn(d3d9mem::Device* device, Context* c) {
  std::unique_ptr<Renderer> r(new Renderer(device, c));
  {
    // The inner block ends before the return, so the context has been released when the caller
    // receives the renderer.
    Current current(r.get());
    glGenFramebuffers(1, &r->fbo_);
    glGenFramebuffers(1, &r->readFbo_);
    glGenVertexArrays(1, &r->vao_);
    glGenBuffers(1, &r->scratchVertices_);
    glGenBuffers(1, &r->scratchIndices_);
    // One sampler object per slot, so sampler states follow the slot as in Direct3D and not the
    // texture bound there.
    glGenSamplers(d3d9mem::kSamplerSlots, r->samplers_);
    // A core context draws nothing without a vertex array object. This one stays bound, and the
    // attribute set-up in Draw is stored in it.
    glBindVertexArray(r->vao_);
    // Rows of a surface are taken as tightly packed. With GL's default alignment of 4, a row of
    // three R8G8B8 pixels would be read as 12 bytes instead of 9, and the image would shear.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Points take their size from what the vertex program writes; Draw supplies the value through
    // the gw_pointSize uniform.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Direct3D's rows are kept top row first: the sprite's (0, 0) is then GL's lower left.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  }
  return r;
}

// Makes no GL call, as the context is not current yet; MakeOn does the rest.
Renderer::Renderer(d3d9mem::Device* device, Context* context) : device_(device), context_(context) {}

// ---- the pass measurement

namespace {
// Starts on when the variable is set to something other than an empty string or "0". EndFrame
// reads it once per frame, so a change takes effect at a frame's edge.
std::atomic<bool> g_measurePasses{[] {
  const char* v = getenv("GW_GL_PASS_PROFILE");
  return v && *v && std::strcmp(v, "0") != 0;
}()};
// Guards g_lastFrame, which EndFrame writes on the drawing thread and D3D9LocalGlLastFramePasses
// may read from another.
std::mutex g_lastFrameMutex;
D3D9LocalGlFramePasses g_lastFrame;
// D3D9LocalHoldDraws.
std::atomic<bool> g_drawsHeld{false};
}  // namespace

// Opens the measurement of a pass, that is, a run of draws with the same attachments.
// AttachTargets calls it when it is about to change them. It costs a test or two when measuring is
// off.
void Renderer::BeginPass() {
  // GL allows one active query of a kind, so the running pass is closed before the next begins.
  EndPass();
  if (!measuring_) return;
  const d3d9mem::Surface* target = device_->renderTargets_[0];
  D3D9LocalGlPass pass;
  if (target) {
    pass.width = target->Desc().Width;
    pass.height = target->Desc().Height;
    pass.format = static_cast<unsigned>(target->Desc().Format);
  }
  // Targets are numbered by first appearance in the frame: drawing to A, then B, then A again
  // gives passes with targets 0, 1 and 0.
  size_t number = 0;
  while (number < passTargets_.size() && passTargets_[number] != target) ++number;
  if (number == passTargets_.size()) passTargets_.push_back(target);
  pass.target = static_cast<unsigned>(number);
  passes_.push_back(pass);
  PendingPass pending;
  glGenQueries(1, &pending.time);
  glBeginQuery(GL_TIME_ELAPSED, pending.time);
  // Where the extension is missing, the fragments name stays 0, and EndFrame skips reading and
  // deleting it.
  if (fragmentQueries_) {
    glGenQueries(1, &pending.fragments);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, pending.fragments);
  }
  // Pushed in step with passes_, so that one index names a pass and its queries; EndFrame relies
  // on that.
  pending_.push_back(pending);
  passOpen_ = true;
}

void Renderer::EndPass() {
  // May be called with no pass open, as BeginPass and EndFrame do.
  if (!passOpen_) return;
  glEndQuery(GL_TIME_ELAPSED);
  if (fragmentQueries_) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  passOpen_ = false;
}

// Closes the frame's measurement, publishes it and decides whether the next frame is measured. A
// change of the switch waits for this point, so a frame is measured from its start or not at all.
void Renderer::EndFrame(std::uint64_t frame) {
  const bool wanted = g_measurePasses.load(std::memory_order_relaxed);
  if (!measuring_ && !wanted) return;
  if (Lost()) return;
  Current current(this);
  // A query must be ended before its result can be read.
  EndPass();
  if (measuring_) {
    // The frame's queries, waited for: measuring costs the overlap of frames.
    for (size_t i = 0; i < pending_.size() && i < passes_.size(); ++i) {
      GLuint64 ns = 0, fragments = 0;
      // Asking for the result blocks until the GPU has finished the pass.
      glGetQueryObjectui64v(pending_[i].time, GL_QUERY_RESULT, &ns);
      if (pending_[i].fragments) glGetQueryObjectui64v(pending_[i].fragments, GL_QUERY_RESULT, &fragments);
      passes_[i].nanoseconds = ns;
      passes_[i].fragments = fragments;
    }
    for (const PendingPass& p : pending_) {
      glDeleteQueries(1, &p.time);
      if (p.fragments) glDeleteQueries(1, &p.fragments);
    }
    // Taken after the waiting is over, so a reader of the last frame is not held up by the GPU.
    std::lock_guard<std::mutex> hold(g_lastFrameMutex);
    g_lastFrame.frame = frame;
    g_lastFrame.fragmentsCounted = fragmentQueries_;
    g_lastFrame.passes = passes_;
  }
  pending_.clear();
  passes_.clear();
  passTargets_.clear();
  // The lists were emptied just before, so passes_ and pending_ start the next frame level with
  // each other.
  measuring_ = wanted;
  if (measuring_) fragmentQueries_ = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
  // The next frame's first draw begins its first pass.
  attachedValid_ = false;
}

// A display can be lost under a window's context; a surfaceless one does not count as lost.
// Callers test this before making the context current, and then report success or an empty result.
bool Renderer::Lost() const { return context_->window && WindowLocalIsDisplayLost(); }

Renderer::~Renderer() {
  // On a lost display no GL call is made: the objects go with their context.
  if (Lost()) {
    WindowLocalDeleteGlContext(context_->window);
    delete context_;
    return;
  }
  {
    Current current(this);
    // Names handed over by the Forget calls are deleted while the context still exists, before the
    // programs are walked.
    DeleteForgotten();
    for (Program* p : programs_) {
      if (p->name) glDeleteProgram(p->name);
      delete p;
    }
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &scratchVertices_);
    glDeleteBuffers(1, &scratchIndices_);
    glDeleteSamplers(d3d9mem::kSamplerSlots, samplers_);
    // Waits for the driver to finish its outstanding work before the context is destroyed below.
    glFinish();
  }
  // The block above has released the context by now, so it is not destroyed while current on this
  // thread.
  if (context_->window) {
    WindowLocalDeleteGlContext(context_->window);
  } else {
    eglDestroyContext(context_->display, context_->context);
  }
  delete context_;
}

// Null for a surfaceless context; D3D9LocalDrawsOnWindow rests on that.
HWND Renderer::Window() const { return context_->hwnd; }

// Copies the back buffer to the window and swaps. False means that nothing was shown here: there
// is no window context, no buffer, or a format that cannot be copied as colour. A lost display and
// held draws return true, since there is nothing for the caller to make up for.
bool Renderer::Present(d3d9mem::Surface* backBuffer, const RECT* source, const RECT* dest) {
  if (!context_->window || !backBuffer) return false;
  // A lost display shows nothing; while the draws are held the window keeps the last
  // frame it was shown (the frames between were not drawn).
  if (Lost()) return true;
  if (g_drawsHeld.load(std::memory_order_relaxed)) {
    ++presentsLeftOut_;
    return true;
  }
  GlFormat f;
  if (!FormatOf(backBuffer->Desc().Format, &f) || f.compressed || f.depth) return false;
  Current current(this);
  DeleteForgotten();
  // Pixels last written through memory reach the GL image here; without this the window would show
  // the older image.
  Upload(backBuffer);
  int width = 0, height = 0;
  WindowLocalGlDrawableSize(context_->window, &width, &height);
  const LONG bw = static_cast<LONG>(backBuffer->Desc().Width), bh = static_cast<LONG>(backBuffer->Desc().Height);
  const RECT from = source ? *source : RECT{0, 0, bw, bh};
  // Rows count from the top here and are turned for the copy below. In a window 720 high, rows 0
  // to 600 become GL's y from 720 down to 120.
  const RECT to = dest ? *dest : RECT{0, 0, width, height};
  // A copy without conversion, as Direct3D shows the back buffer's bytes; the scissor
  // test and the masks go back to the device's states at the next draw.
  SrgbWrites(false);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Called before the copy, which is fine: it marks the states to be sent again and makes no GL
  // call itself.
  AfterClear();
  // Framebuffer 0 is the window's own; the renderer draws to fbo_ everywhere else.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  // What the copy leaves uncovered shows black rather than an earlier frame.
  if (to.left > 0 || to.top > 0 || to.right < width || to.bottom < height) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->glImage->name, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // The image's rows run top first and the window's bottom first: the copy turns them.
  glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, height - to.top, to.right,
                    height - to.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Detached again, as deleting a texture does not remove it from a framebuffer that is not bound,
  // and its storage would live on.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Puts the renderer's own framebuffer back, so that later work does not land in the window.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  WindowLocalSwapGlWindow(context_->window);
  return true;
}

// Queues a name for deletion instead of deleting it. An object may be released on a thread where
// the context is not current, so the GL call waits for DeleteForgotten, which runs at the start of
// later work. The three functions below do the same for their kinds.
void Renderer::ForgetTexture(unsigned name) {
  std::lock_guard<std::mutex> lock(forgetMutex_);
  forgottenTextures_.push_back(name);
}
void Renderer::ForgetBuffer(unsigned name) {
  std::lock_guard<std::mutex> lock(forgetMutex_);
  forgottenBuffers_.push_back(name);
}
// Programs linked from the shader go with it; see DeleteForgotten.
void Renderer::ForgetShader(unsigned name) {
  std::lock_guard<std::mutex> lock(forgetMutex_);
  forgottenShaders_.push_back(name);
}

void Renderer::ForgetQuery(unsigned name) {
  std::lock_guard<std::mutex> lock(forgetMutex_);
  forgottenQueries_.push_back(name);
}

// Starts counting samples. The query object is created on first use, and its name is written back
// for the caller to keep and to hand to ForgetQuery in the end.
void Renderer::BeginQuery(unsigned* name) {
  if (Lost()) return;
  Current current(this);
  DeleteForgotten();
  if (!*name) glGenQueries(1, name);
  // GL runs one sample query at a time. Beginning a second ends the first, whose count then covers
  // the draws up to this point.
  if (activeQuery_) glEndQuery(GL_SAMPLES_PASSED);
  glBeginQuery(GL_SAMPLES_PASSED, *name);
  activeQuery_ = *name;
}

void Renderer::EndQuery(unsigned name) {
  if (activeQuery_ != name) return;  // another query's begin ended it
  if (Lost()) {
    activeQuery_ = 0;
    return;
  }
  Current current(this);
  glEndQuery(GL_SAMPLES_PASSED);
  activeQuery_ = 0;
}

// Does not block: false means "not ready yet", and the caller is expected to ask again. On a lost
// display it reports 0 samples as final, so that a loop waiting for the answer comes to an end.
bool Renderer::QueryResult(unsigned name, DWORD* samples) {
  if (Lost()) {
    *samples = 0;
    return true;
  }
  Current current(this);
  GLuint available = 0;
  glGetQueryObjectuiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
  if (!available) {
    // Commands still queued in the driver are not bound to finish on their own, and releasing the
    // context may not flush them. Without this flush, repeated polling could wait for work that
    // was not submitted.
    glFlush();
    return false;
  }
  GLuint count = 0;
  glGetQueryObjectuiv(name, GL_QUERY_RESULT, &count);
  *samples = count;
  return true;
}

// Deletes what the Forget calls have queued. It needs the context current and is called before GL
// names are looked up or created, so that a reused name does not meet records of its earlier
// owner.
void Renderer::DeleteForgotten() {
  std::vector<unsigned> textures, buffers, shaders, queries;
  {
    // The lists are swapped out under the lock and deleted after it is dropped, so a thread
    // releasing an object does not wait for GL.
    std::lock_guard<std::mutex> lock(forgetMutex_);
    textures.swap(forgottenTextures_);
    buffers.swap(forgottenBuffers_);
    shaders.swap(forgottenShaders_);
    queries.swap(forgottenQueries_);
  }
  for (unsigned query : queries) {
    // A query still counting is ended first, and the record of the active one is cleared, so that
    // EndQuery does not later end a query that is gone.
    if (query == activeQuery_) {
      glEndQuery(GL_SAMPLES_PASSED);
      activeQuery_ = 0;
    }
  }
  if (!queries.empty()) glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
  if (!textures.empty()) {
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    attachedValid_ = false;  // a new surface may take a gone one's place
  }
  if (!buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
  for (unsigned shader : shaders) {
    programs_.erase(std::remove_if(programs_.begin(), programs_.end(),
                                   [&](Program* p) {
                                     // A program is dropped if either of its shaders is the one
                                     // going. GL may give the same name to a new shader, and
                                     // ProgramFor would otherwise find the old program under it.
                                     if (p->vs != shader && p->ps != shader) return false;
                                     if (p->name) glDeleteProgram(p->name);
                                     delete p;
                                     return true;
                                   }),
                    programs_.end());
    // Comes after its programs: a shader still attached to a program would merely be marked for
    // deletion.
    glDeleteShader(shader);
  }
}

// Creates the texture on first need and leaves it bound on the active unit, which Upload's image
// calls depend on. The image is shared by the levels and faces of a texture; storage is allocated
// surface by surface in Upload. Returns false for a format GL does not take.
bool Renderer::EnsureImage(d3d9mem::Surface* s) {
  GlFormat f;
  if (!FormatOf(s->Desc().Format, &f)) return false;
  d3d9mem::GlImage* image = s->glImage;
  const GLenum target = image->cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  if (!image->name) {
    glGenTextures(1, &image->name);
    glBindTexture(target, image->name);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits the chain to the levels that exist: with 3 levels the last is 2. GL's default expects
    // a full chain and would treat a shorter one as incomplete when it is sampled with mipmaps.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(image->levels) - 1);
    // The filters here serve use without a sampler object. In draws, the slot's sampler object
    // overrides them.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The swizzle is a property of the texture, not of the sampler, so setting it once at creation
    // is enough.
    if (!f.depth) glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
  } else {
    glBindTexture(target, image->name);
  }
  return true;
}

// Brings the GL image up to date with the surface's bytes. Two flags say which side is ahead:
// cpuNewer when memory holds newer pixels, gpuNewer when GL does. This clears the first; Download
// clears the second. The context must be current.
void Renderer::Upload(d3d9mem::Surface* s) {
  if (s->glAllocated && !s->cpuNewer) return;
  GlFormat f;
  if (!FormatOf(s->Desc().Format, &f) || !EnsureImage(s)) return;
  const GLenum face = FaceTarget(s);
  const GLsizei w = static_cast<GLsizei>(s->Desc().Width), h = static_cast<GLsizei>(s->Desc().Height);
  const GLint level = static_cast<GLint>(s->glLevel);
  // Null when memory has nothing newer: the call then allocates storage with undefined contents,
  // which suits a surface about to be cleared or overwritten.
  const void* data = s->cpuNewer ? s->Bytes() : nullptr;
  if (f.compressed) {
    const GLsizei bytes = static_cast<GLsizei>(s->ByteCount());
    // The first upload defines the storage of this level and face, and later ones replace the
    // pixels in place, so attachments to the image stay valid.
    if (!s->glAllocated) {
      glCompressedTexImage2D(face, level, f.internal, w, h, 0, bytes, data);
    } else {
      glCompressedTexSubImage2D(face, level, 0, 0, w, h, f.internal, bytes, data);
    }
  } else if (!s->glAllocated) {
    glTexImage2D(face, level, static_cast<GLint>(f.internal), w, h, 0, f.format, f.type, data);
  } else {
    glTexSubImage2D(face, level, 0, 0, w, h, f.format, f.type, data);
  }
  s->glAllocated = true;
  s->cpuNewer = false;
}

// Reads the GL image back into the surface's bytes when GL holds the newer pixels, waiting for the
// draws that produce them. Rows arrive top first, as both sides keep them, so none are turned.
void Renderer::Download(d3d9mem::Surface* s) {
  if (!s->gpuNewer) return;
  // With the display gone there is nothing to read. The flag is cleared so that the bytes in
  // memory, older as they are, stand from now on.
  if (Lost()) {
    s->gpuNewer = false;
    return;
  }
  Current current(this);
  GlFormat f;
  // Block formats cannot be read through a framebuffer, and a surface without storage has nothing
  // to give.
  if (!FormatOf(s->Desc().Format, &f) || f.compressed || !s->glAllocated) {
    s->gpuNewer = false;
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  // Packed depth and stencil have to be attached and read as one, to match the GL_DEPTH_STENCIL
  // layout from FormatOf.
  const GLenum attachment = !f.depth ? GL_COLOR_ATTACHMENT0 : f.stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                         : GL_DEPTH_ATTACHMENT;
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, FaceTarget(s), s->glImage->name,
                         static_cast<GLint>(s->glLevel));
  if (!f.depth) glReadBuffer(GL_COLOR_ATTACHMENT0);
  SrgbWrites(false);
  glReadPixels(0, 0, static_cast<GLsizei>(s->Desc().Width), static_cast<GLsizei>(s->Desc().Height), f.format,
               f.type, s->Bytes());
  // Both attachment points of the read framebuffer are used in turn, by colour and by depth, so
  // this one is emptied for the next caller.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  s->gpuNewer = false;
}

// Clears the bound targets and the depth buffer, leaving out what would change nothing. False
// means that a format cannot be cleared by GL, and it is returned before a pixel has been touched.
// A lost display counts as done.
bool Renderer::Clear(DWORD count, const RECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil) {
  if (Lost()) return true;
  d3d9mem::Surface* targets[4] = {};
  GlFormat formats[4];
  if (flags & D3DCLEAR_TARGET) {
    for (int i = 0; i < 4; ++i) {
      d3d9mem::Surface* s = device_->renderTargets_[i];
      if (!s) continue;
      // One unsuitable target refuses the whole call, so that some targets are not cleared while
      // others are left.
      if (!FormatOf(s->Desc().Format, &formats[i]) || formats[i].compressed || formats[i].depth) return false;
      targets[i] = s;
    }
  }
  d3d9mem::Surface* depth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ? device_->depthStencil_ : nullptr;
  GlFormat depthFormat;
  if (depth && !FormatOf(depth->Desc().Format, &depthFormat)) return false;
  // A whole clear to the values the surface was last wholly cleared to, with nothing
  // written to it since, changes no pixel: it is left out (a shadow map or a target that
  // no draw of the frame reached, cleared again every frame).
  for (d3d9mem::Surface*& s : targets) {
    // glWrites rises with each clear, copy and draw to the surface. A whole clear that brings it
    // to 7 records 7; a draw makes it 8, the numbers differ, and the next clear runs.
    if (s && count == 0 && s->glAllocated && s->glWholeClear.writes == s->glWrites && s->glWholeClear.colour == colour) {
      s = nullptr;
      ++clearsLeftOut_;
    }
  }
  // The bits in 6 are D3DCLEAR_ZBUFFER (2) and D3DCLEAR_STENCIL (4). On a format with stencil,
  // clearing one without the other keeps half of each pixel, so the clear is partial: the earlier
  // contents are needed and no whole clear is recorded. On D16 a clear of depth alone is whole.
  const bool partialDepth = depth && (count > 0 || (depthFormat.stencil && (flags & 6) != 6));
  // Clamped as GL clamps it, so that a depth of 1.5 and one of 1.0 compare as the same clear.
  const float clampedZ = std::clamp(z, 0.0f, 1.0f);
  if (depth && !partialDepth && depth->glAllocated && depth->glWholeClear.writes == depth->glWrites &&
      depth->glWholeClear.flags == (flags & 6) && depth->glWholeClear.z == clampedZ &&
      depth->glWholeClear.stencil == (stencil & 0xFF)) {
    depth = nullptr;
    ++clearsLeftOut_;
  }
  // Rectangles without a pixel clear nothing (the bars around a picture of the buffer's
  // own shape).
  bool anyPixel = count == 0;
  for (DWORD r = 0; r < count && !anyPixel; ++r) {
    anyPixel = rects[r].right > rects[r].left && rects[r].bottom > rects[r].top;
  }
  if (!anyPixel) return true;
  // Reached without making the context current, so a clear that is left out costs no GL call.
  if (!depth && !targets[0] && !targets[1] && !targets[2] && !targets[3]) return true;
  Current current(this);
  DeleteForgotten();
  SrgbWrites(false);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // GL renders to the area that the attachments have in common. An earlier, smaller attachment
  // left here would cut the clear down to its size.
  for (int i = 0; i < 4; ++i) glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  attachedValid_ = false;
  for (int i = 0; i < 4; ++i) {
    // Targets are cleared one at a time through attachment 0, because the source of the first
    // channel depends on the format: an A8 target takes alpha where the others take red.
    if (targets[i]) ClearColour(targets[i], formats[i].clearSource, count, rects, colour);
  }
  if (depth) {
    const bool partial = count > 0 || (depthFormat.stencil && (flags & 6) != 6);
    // The bytes in memory are about to be overwritten in full, so Upload is spared sending them
    // and only makes sure that storage exists.
    if (!partial) depth->cpuNewer = false;
    Upload(depth);
    const GLenum attachment = depthFormat.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth->glImage->name, 0);
    // No colour image is attached at this point, so none is named as a draw buffer.
    glDrawBuffer(GL_NONE);
    // glClear obeys the depth and stencil write masks. They are opened here whatever the device's
    // states are, and AfterClear has the real ones sent again.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepth(std::clamp(static_cast<double>(z), 0.0, 1.0));
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
        GLbitfield mask = 0;
    if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
    // Asking for stencil on a format that has none adds nothing to the mask.
    if ((flags & D3DCLEAR_STENCIL) && depthFormat.stencil) mask |= GL_STENCIL_BUFFER_BIT;
    if (mask) ClearRects(mask, count, rects);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    depth->gpuNewer = true;
    // Counted before the record is made, so that the record carries the number that this clear
    // itself produced.
    ++depth->glWrites;
    if (!partialDepth) depth->glWholeClear = {depth->glWrites, 0, flags & 6, clampedZ, stencil & 0xFF};
  }
  AfterClear();
  return true;
}

// Clears one colour surface through attachment 0 and leaves that attachment empty. The callers
// turn sRGB writes off beforehand, so the colour is stored as given, and run AfterClear
// afterwards.
void Renderer::ClearColour(d3d9mem::Surface* s, int clearSource, DWORD count, const RECT* rects, DWORD colour) {
  if (count == 0) s->cpuNewer = false;  // every pixel is overwritten
  // For a clear by rectangles, the pixels outside them must be in the GL image first; for a whole
  // clear this does no more than allocate.
  Upload(s);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, FaceTarget(s), s->glImage->name,
                         static_cast<GLint>(s->glLevel));
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  float c[4];
  Colour(colour, c);
  // For A8 the alpha byte moves into the stored channel: the colour 0x80000000 writes 0.502 there
  // instead of 0.
  if (clearSource == 3) c[0] = c[3];
  glClearColor(c[0], c[1], c[2], c[3]);
  ClearRects(GL_COLOR_BUFFER_BIT, count, rects);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  s->gpuNewer = true;
  ++s->glWrites;
  // The record holds the write count just reached and the colour. Clear compares both, and
  // D3D9LocalGlHoldsWholeClear reads them.
  if (count == 0) s->glWholeClear = {s->glWrites, colour, 0, 0, 0};
  attachedValid_ = false;
}

// Fills a rectangle with a colour. Compressed and depth surfaces are refused with false, and
// nothing is changed then.
bool Renderer::Fill(d3d9mem::Surface* s, const RECT& rect, DWORD colour) {
  if (Lost()) return true;
  GlFormat f;
  if (!FormatOf(s->Desc().Format, &f) || f.compressed || f.depth) return false;
  Current current(this);
  DeleteForgotten();
  SrgbWrites(false);
  // A rectangle that covers the surface is passed on as a whole clear (count 0). That spares
  // uploading the old pixels and leaves a record for later clears to be compared with.
  const bool whole = rect.left == 0 && rect.top == 0 && static_cast<UINT>(rect.right) == s->Desc().Width &&
                     static_cast<UINT>(rect.bottom) == s->Desc().Height;
  ClearColour(s, f.clearSource, whole ? 0 : 1, &rect, colour);
  AfterClear();
  return true;
}

// Copies pixels between two surfaces without scaling or conversion. False tells the caller that GL
// does not do this copy, and neither surface has been changed by then. The source is uploaded
// first, since its newest pixels may be in memory.
bool Renderer::CopyRect(d3d9mem::Surface* s, const RECT& from, d3d9mem::Surface* d, const RECT& to) {
  if (Lost()) return true;
  GlFormat sf, df;
  if (!FormatOf(s->Desc().Format, &sf) || sf.compressed || sf.depth) return false;
  // The GL storage is compared, not the Direct3D format, so X8R8G8B8 to A8R8G8B8 passes: both are
  // GL_SRGB8_ALPHA8.
  if (!FormatOf(d->Desc().Format, &df) || df.compressed || df.depth || df.internal != sf.internal) return false;
  if (from.right - from.left != to.right - to.left || from.bottom - from.top != to.bottom - to.top) return false;
  Current current(this);
  DeleteForgotten();
  Upload(s);
  // A copy over the whole destination needs none of its earlier pixels.
  if (to.left == 0 && to.top == 0 && static_cast<UINT>(to.right) == d->Desc().Width &&
      static_cast<UINT>(to.bottom) == d->Desc().Height) {
    d->cpuNewer = false;
  }
  Upload(d);
  // Starts out negative for "not asked yet", and the answer is kept as 0 or 1. The question needs
  // a current context, so it comes after the scope is opened.
  if (copiesImages_ < 0) copiesImages_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  // glCopyImageSubData raises an error for a region that reaches outside the image, whereas the
  // blit below clips it. Such rectangles therefore take the blit.
  const auto inside = [](const RECT& r, const d3d9mem::Surface* x) {
    return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top &&
           static_cast<UINT>(r.right) <= x->Desc().Width && static_cast<UINT>(r.bottom) <= x->Desc().Height;
  };
  // (GL copies bytes only between complete textures: an image of one level is complete
  // once allocated, while the levels and faces of the others are allocated one by one.)
  const auto whole = [](const d3d9mem::Surface* x) { return !x->glImage->cube && x->glImage->levels == 1; };
  if (copiesImages_ == 1 && whole(s) && whole(d) && inside(from, s) && inside(to, d)) {
    // A copy of one size between images of one format is a copy of their bytes: no
    // fragment is shaded for it (a blit is drawn, and a software rasteriser shades it).
    glCopyImageSubData(s->glImage->name, GL_TEXTURE_2D, 0, from.left, from.top, 0, d->glImage->name, GL_TEXTURE_2D,
                       0, to.left, to.top, 0, from.right - from.left, from.bottom - from.top, 1);
    d->cpuNewer = false;
    d->gpuNewer = true;
    ++d->glWrites;
    return true;
  }
  // Neither the scissor test nor sRGB writes touch the copy; the masks and the scissor go
  // back to the device's states at the next draw.
  SrgbWrites(false);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, FaceTarget(s), s->glImage->name,
                         static_cast<GLint>(s->glLevel));
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // As in Clear, leftover attachments would limit the area written, so they go before the
  // destination is attached.
  for (int i = 0; i < 4; ++i) glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, FaceTarget(d), d->glImage->name,
                         static_cast<GLint>(d->glLevel));
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  attachedValid_ = false;
  // Both images hold their rows top first: the rectangles go as they stand.
  glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Neither image stays attached, so one of them may be deleted later without its storage being
  // held by a framebuffer.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  AfterClear();
  d->cpuNewer = false;
  d->gpuNewer = true;
  ++d->glWrites;
  return true;
}

// The one place that switches this state. srgbWrites_ mirrors what GL has, so a direct glEnable
// elsewhere would make later calls here skip a change that is needed.
void Renderer::SrgbWrites(bool on) {
  if (srgbWrites_ == on) return;
  on ? glEnable(GL_FRAMEBUFFER_SRGB) : glDisable(GL_FRAMEBUFFER_SRGB);
  srgbWrites_ = on;
}

// Run after work that changed the masks or the scissor behind the device's back.
void Renderer::AfterClear() {
  // The masks and the scissor test go back to the device's states at the next draw.
  for (D3DRENDERSTATETYPE st : {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                D3DRS_COLORWRITEENABLE3, D3DRS_ZWRITEENABLE, D3DRS_STENCILWRITEMASK,
                                D3DRS_SCISSORTESTENABLE}) {
    // ApplyStates sends a state when it is marked dirty and differs from what was applied. The
    // complement is bound to differ: a state of 1 is noted as 0xFFFFFFFE. Marking it dirty alone
    // would not be enough.
    applied_[st] = ~device_->renderStates_[st];
    device_->renderDirty_.set(st);
  }
  // The scissor rectangle was overwritten as well, not just the test.
  device_->scissorDirty_ = true;
}

// Compiles a translated shader and hands its GL name back. On failure the name stays as it was and
// the error carries the compiler's log, cut to what the buffer holds.
bool Renderer::CompileShader(const d3d9sh::Translation& code, unsigned* name, std::string* error,
                             bool withoutAlphaTest) {
  // On a lost display the shader gets the name 0 and counts as compiled. Draws return early then,
  // so the name is not used.
  if (Lost()) {
    *name = 0;
    return true;
  }
  Current current(this);
  const GLuint shader = glCreateShader(code.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  // The variant without the alpha test exists for pixel programs; the flag has no effect on a
  // vertex one.
  const char* text = (withoutAlphaTest && !code.vertex ? code.glslWithoutAlphaTest : code.glsl).c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    *error = log;
    glDeleteShader(shader);
    return false;
  }
  *name = shader;
  return true;
}

// Finds the program of a shader pair or links it on first use. A failed link is kept in the list
// with the name 0, so the log is traced once and the pair is not linked again at each draw.
Renderer::Program* Renderer::ProgramFor(unsigned vs, unsigned ps, const d3d9sh::Translation& vsCode,
                                        const d3d9sh::Translation& psCode) {
  for (Program* p : programs_) {
    if (p->vs == vs && p->ps == ps) return p;
  }
  auto* p = new Program{vs, ps, 0, &vsCode, &psCode};
  programs_.push_back(p);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, ps);
  // An input's position in the list becomes its attribute location, and Draw feeds the attributes
  // by the same position. Locations take effect at linking, so they are bound before it.
  for (size_t i = 0; i < vsCode.inputs.size(); ++i) {
    glBindAttribLocation(program, static_cast<GLuint>(i), vsCode.inputs[i].name.c_str());
  }
  glBindFragDataLocation(program, 0, "gw_FragData");
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    TraceLine(std::string("shaders do not link: ") + log);
    glDeleteProgram(program);
    return p;
  }
  p->name = program;
  // The program must be in use for the sampler uniforms set below. usedProgram_ follows, so that
  // Draw knows what GL has.
  glUseProgram(program);
  usedProgram_ = program;
  // An empty array name means that the translated shader reads no registers of that kind, and the
  // location stays -1.
  if (!vsCode.floatArray.empty()) p->vsFloats = glGetUniformLocation(program, vsCode.floatArray.c_str());
  if (!psCode.floatArray.empty()) p->psFloats = glGetUniformLocation(program, psCode.floatArray.c_str());
  if (!vsCode.intArray.empty()) p->vsInts = glGetUniformLocation(program, vsCode.intArray.c_str());
  if (!psCode.intArray.empty()) p->psInts = glGetUniformLocation(program, psCode.intArray.c_str());
  if (!vsCode.boolArray.empty()) p->vsBools = glGetUniformLocation(program, vsCode.boolArray.c_str());
  if (!psCode.boolArray.empty()) p->psBools = glGetUniformLocation(program, psCode.boolArray.c_str());
  p->pixelFix = glGetUniformLocation(program, "gw_pixelFix");
  p->alphaFunc = glGetUniformLocation(program, "gw_alphaFunc");
  p->alphaRef = glGetUniformLocation(program, "gw_alphaRef");
  p->clipPlanes = glGetUniformLocation(program, "gw_clipPlane");
  p->pointSize = glGetUniformLocation(program, "gw_pointSize");
  p->pointSprite = glGetUniformLocation(program, "gw_pointSprite");
  for (const d3d9sh::Translation* code : {&vsCode, &psCode}) {
    for (const d3d9sh::Sampler& s : code->samplers) {
      const GLint at = glGetUniformLocation(program, s.name.c_str());
      // Texture units are fixed once per program: a pixel sampler takes the unit of its register
      // and a vertex sampler 16 more, so vertex register 2 is unit 18. Draw binds textures by the
      // same rule. A sampler the linker dropped has no location and is passed over.
      if (at >= 0) glUniform1i(at, code->vertex ? 16 + s.reg : s.reg);
    }
  }
  return p;
}

// Translates the sampler states of one slot into its sampler object. Draw calls it for slots in
// use that are dirty or were not set up before.
void Renderer::ApplySampler(int slot) {
  const DWORD* ss = device_->samplerStates_[slot];
  const GLuint sampler = samplers_[slot];
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressOf(ss[D3DSAMP_ADDRESSU])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressOf(ss[D3DSAMP_ADDRESSV])));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressOf(ss[D3DSAMP_ADDRESSW])));
  float border[4];
  Colour(ss[D3DSAMP_BORDERCOLOR], border);
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  const DWORD mag = ss[D3DSAMP_MAGFILTER], min = ss[D3DSAMP_MINFILTER], mip = ss[D3DSAMP_MIPFILTER];
  const bool anisotropic = mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC;
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST
                                                                                                   : GL_LINEAR);
  const bool linearMin = !(min == D3DTEXF_POINT || min == D3DTEXF_NONE);
  GLint minFilter;
  // With mip filtering off, GL must be given a filter that does not mention mipmaps, which
  // confines sampling to the base level.
  if (mip == D3DTEXF_NONE) {
    minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
  } else if (mip == D3DTEXF_POINT) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
  // Anisotropy applies if either filter asks for it, within 1 to 16: a setting of 0 becomes 1,
  // which is the same as none.
  const float aniso = anisotropic ? static_cast<float>(std::clamp<DWORD>(ss[D3DSAMP_MAXANISOTROPY], 1, 16)) : 1.0f;
  glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
  float bias;
  // The state is a DWORD that carries the bits of a float, so they are copied and not converted.
  std::memcpy(&bias, &ss[D3DSAMP_MIPMAPLODBIAS], 4);
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bias);
  // Direct3D's "maximum" level is the most detailed one allowed, which is GL's minimum level of
  // detail. A value of 2 keeps levels 0 and 1 from being sampled.
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
  // The 8-bit colour images are stored as sRGB, so reading them raw has to be asked for
  // explicitly.
  glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, ss[kD3DSampSrgbTexture] ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
  stateCalls_ += 10;
}

// Sends the device's render states to GL before a draw, group by group, as one GL call often takes
// several states. A group is left alone when nothing in it changed, which makes a draw with
// unchanged states cheap.
void Renderer::ApplyStates() {
  const DWORD* rs = device_->renderStates_;
  auto& dirty = device_->renderDirty_;
  // A group is sent when one of its states differs from what GL was last given.
  auto changed = [&](std::initializer_list<D3DRENDERSTATETYPE> states) {
    bool any = false;
    for (D3DRENDERSTATETYPE s : states) {
      // A state set to a new value and back between two draws is dirty but equal to the applied
      // one, and costs no call. Before the first pass there is nothing to compare with, so every
      // group is sent.
      if (!appliedAll_ || (dirty.test(s) && applied_[s] != rs[s])) any = true;
    }
    if (any) {
      // The whole group is noted, not just the state that changed, because the calls that follow
      // send all of it.
      for (D3DRENDERSTATETYPE s : states) applied_[s] = rs[s];
    }
    return any;
  };
  auto enable = [&](GLenum cap, bool on) {
    on ? glEnable(cap) : glDisable(cap);
    ++stateCalls_;
  };
  if (changed({D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE})) {
    enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != 0);
    glDepthFunc(CompareOf(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    stateCalls_ += 2;
  }
  if (changed({D3DRS_STENCILENABLE, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK,
               D3DRS_STENCILWRITEMASK, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS,
               D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS,
               D3DRS_CCW_STENCILFUNC})) {
    enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    const GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
    // With two-sided stencil off, both faces are given the same function and operations, so the
    // facing of a triangle does not matter.
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // Direct3D's clockwise faces are GL's front faces here (rows are mirrored).
    glStencilFuncSeparate(GL_FRONT, CompareOf(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, StencilOpOf(rs[D3DRS_STENCILFAIL]), StencilOpOf(rs[D3DRS_STENCILZFAIL]),
                        StencilOpOf(rs[D3DRS_STENCILPASS]));
    const D3DRENDERSTATETYPE func = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
    const D3DRENDERSTATETYPE fail = twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL;
    const D3DRENDERSTATETYPE zfail = twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL;
    const D3DRENDERSTATETYPE pass = twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS;
    glStencilFuncSeparate(GL_BACK, CompareOf(rs[func]), ref, mask);
    glStencilOpSeparate(GL_BACK, StencilOpOf(rs[fail]), StencilOpOf(rs[zfail]), StencilOpOf(rs[pass]));
    // Not a separate call, so the write mask applies to both faces.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
    stateCalls_ += 5;
  }
  if (changed({D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
               D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
               D3DRS_BLENDFACTOR})) {
    enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    // With separate alpha blending off, the alpha channel follows the colour's factors and
    // operation.
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    const DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    const DWORD srcA = separate ? rs[D3DRS_SRCBLENDALPHA] : src, dstA = separate ? rs[D3DRS_DESTBLENDALPHA] : dst;
    glBlendFuncSeparate(BlendOf(src), DestBlendOf(src, dst), BlendOf(srcA), DestBlendOf(srcA, dstA));
    glBlendEquationSeparate(BlendOpOf(rs[D3DRS_BLENDOP]),
                            BlendOpOf(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
    float factor[4];
    Colour(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    stateCalls_ += 3;
  }
  if (changed({D3DRS_CULLMODE})) {
    const DWORD cull = rs[D3DRS_CULLMODE];
    // Culling is on for the two winding modes alone. With another mode the face set below has no
    // effect.
    enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // Direct3D's counter-clockwise faces are GL's clockwise (back) faces here.
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    ++stateCalls_;
  }
  if (changed({D3DRS_FILLMODE})) {
    const DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    ++stateCalls_;
  }
  if (changed({D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
               D3DRS_COLORWRITEENABLE3})) {
    const D3DRENDERSTATETYPE masks[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                         D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < 4; ++i) {
      const DWORD m = rs[masks[i]];
      // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. A mask of 7 writes the colour and
      // keeps the target's alpha.
      glColorMaski(i, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
    stateCalls_ += 4;
  }
  // Clears and copies switch sRGB writes off without marking the state dirty, so what GL has is
  // compared too.
  if (changed({kD3DRSSrgbWriteEnable}) || srgbWrites_ != (rs[kD3DRSSrgbWriteEnable] != 0)) {
    SrgbWrites(rs[kD3DRSSrgbWriteEnable] != 0);
    ++stateCalls_;
  }
  // Both values are floats stored in DWORDs, like the mip bias.
  if (changed({D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS})) {
    float bias, slope;
    std::memcpy(&bias, &rs[D3DRS_DEPTHBIAS], 4);
    std::memcpy(&slope, &rs[D3DRS_SLOPESCALEDEPTHBIAS], 4);
    // Turned on when either part is non-zero. A bias of 0.0001 becomes about 1677.7 steps in the
    // call below.
    enable(GL_POLYGON_OFFSET_FILL, bias != 0.0f || slope != 0.0f);
    // Direct3D's bias is in depth units; GL's is in steps of the 24-bit buffer.
    glPolygonOffset(slope, bias * 16777215.0f);
    ++stateCalls_;
  }
  if (changed({D3DRS_POINTSIZE})) {
    float size;
    std::memcpy(&size, &rs[D3DRS_POINTSIZE], 4);
    glPointSize(std::max(1.0f, size));
    ++stateCalls_;
  }
  if (changed({D3DRS_CLIPPLANEENABLE})) {
    // Bit i of the state switches clip distance i. The planes themselves reach the vertex program
    // as a uniform in Draw.
    for (GLenum i = 0; i < 6; ++i) enable(GL_CLIP_DISTANCE0 + i, (rs[D3DRS_CLIPPLANEENABLE] >> i & 1u) != 0);
  }
  // A rectangle changed while the test is off stays marked. It is sent when the test comes on,
  // since that change passes the first condition.
  if (changed({D3DRS_SCISSORTESTENABLE}) || (device_->scissorDirty_ && rs[D3DRS_SCISSORTESTENABLE])) {
    enable(GL_SCISSOR_TEST, rs[D3DRS_SCISSORTESTENABLE] != 0);
    const LONG* r = device_->scissor_;
    // An inverted rectangle becomes an empty one: a left of 30 and a right of 10 give the width 0
    // instead of -20, which GL would reject.
    glScissor(r[0], r[1], std::max<LONG>(0, r[2] - r[0]), std::max<LONG>(0, r[3] - r[1]));
    ++stateCalls_;
    device_->scissorDirty_ = false;
  }
  appliedAll_ = true;
  // Cleared after the groups have been checked, so the bits gather what changes from here to the
  // next draw.
  dirty.reset();
}

// Brings all levels, and for a cube all six faces, up to date before sampling. Surfaces that are
// current return from Upload at once, so calling this on each draw is cheap.
void Renderer::UploadTexture(d3d9mem::Counted*, IDirect3DBaseTexture9* texture) {
  const DWORD levels = texture->GetLevelCount();
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
    auto* cube = static_cast<IDirect3DCubeTexture9*>(texture);
    for (UINT face = 0; face < 6; ++face) {
      for (UINT level = 0; level < levels; ++level) {
        IDirect3DSurface9* s = nullptr;
        if (cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &s) < 0) continue;
        // The reference that the getter added is given back at once, while the pointer is still
        // used below. This depends on the texture itself keeping its surfaces alive.
        s->Release();
        Upload(static_cast<d3d9mem::Surface*>(s));
      }
    }
    return;
  }
  auto* flat = static_cast<IDirect3DTexture9*>(texture);
  for (UINT level = 0; level < levels; ++level) {
    IDirect3DSurface9* s = nullptr;
    if (flat->GetSurfaceLevel(level, &s) < 0) continue;
    s->Release();
    Upload(static_cast<d3d9mem::Surface*>(s));
  }
}

// Attaches the device's targets to fbo_ and tells whether they can be drawn to. When they are the
// same as last time, the attachments and the completeness found then are reused. Uploads still
// happen in that case, because memory may have been written since.
bool Renderer::AttachTargets(bool) {
  d3d9mem::Surface* const* rts = device_->renderTargets_;
  d3d9mem::Surface* depth = device_->depthStencil_;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  bool same = attachedValid_;
  // A surface without storage cannot stand as it was attached, so it forces a new round even if
  // the pointer is the same.
  for (int i = 0; i < 4 && same; ++i) same = attached_[i] == rts[i] && (!rts[i] || rts[i]->glAllocated);
  same = same && attachedDepth_ == depth && (!depth || depth->glAllocated);
  GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
  for (int i = 0; i < 4; ++i) {
    d3d9mem::Surface* s = rts[i];
    GlFormat f;
    if (s && (!FormatOf(s->Desc().Format, &f) || f.compressed || f.depth)) return false;
    if (s) {
      Upload(s);
      buffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
  }
  GlFormat df;
  // A depth format that GL does not know is left out, and the draw goes on without a depth buffer.
  if (depth && !FormatOf(depth->Desc().Format, &df)) depth = nullptr;
  if (depth) Upload(depth);
  if (same) return attachedComplete_;
  // Other attachments mean another pass for the measurement. Draws to unchanged ones stay in the
  // current pass.
  BeginPass();
  for (int i = 0; i < 4; ++i) {
    d3d9mem::Surface* s = rts[i];
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                           s ? FaceTarget(s) : GL_TEXTURE_2D, s ? s->glImage->name : 0,
                           s ? static_cast<GLint>(s->glLevel) : 0);
    attached_[i] = s;
  }
  // Both halves are detached first. Attaching a D16 surface alone would otherwise leave the
  // stencil of the earlier buffer in place.
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  if (depth) {
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, df.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                           GL_TEXTURE_2D, depth->glImage->name, 0);
  }
  attachedDepth_ = device_->depthStencil_;
  // Shader output i goes to attachment i, and an empty slot is named GL_NONE, which discards its
  // output.
  glDrawBuffers(4, buffers);
  attachedValid_ = true;
  attachedComplete_ = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  return attachedComplete_;
}

// Performs one draw from the device's current state. The order matters: checks that need no
// context come first, then program and targets, states, uniforms, textures, and last the vertex
// data with its bounds checks. A draw that cannot be done is traced and skipped, not reported to
// the caller. Non-null vertices mark a draw from the caller's memory instead of the device's
// buffers.
void Renderer::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT firstVertex, bool indexed, int baseVertex,
                    UINT startIndex, const void* vertices, const void* indices, D3DFORMAT indexFormat, UINT stride,
                    UINT upVertexCount) {
  if (Lost()) return;
  // Held draws are counted and dropped before GL is touched. Present leaves its frames out under
  // the same flag.
  if (g_drawsHeld.load(std::memory_order_relaxed)) {
    ++drawsLeftOut_;
    return;
  }
  auto* vs = static_cast<d3d9mem::VertexShader*>(device_->vertexShader_);
  auto* ps = static_cast<d3d9mem::PixelShader*>(device_->pixelShader_);
  auto skip = [&](const char* why) {
    char text[160];
    std::snprintf(text, sizeof text, "draw skipped: %s", why);
    TraceLine(text);
  };
  // A shader that did not compile has the name 0 and is turned away here along with a missing one.
  if (!vs || !ps || !vs->glName || !ps->glName) return skip("a vertex and a pixel shader are needed");
  // A program that discards every pixel first writes nothing: no colour, depth, stencil
  // or sample is left by the draw.
  if (ps->Code().discardsEveryPixel) return;
  GLenum mode;
  const UINT count = VertexCountOf(type, primitiveCount, &mode);
  if (count == 0) return skip("no primitives");
  Current current(this);
  // Runs before ProgramFor, as GL may hand a deleted shader's name to a new one.
  DeleteForgotten();
  // Draws with the alpha test off take the pixel program without it.
  const DWORD* rs = device_->renderStates_;
  // Stays within 1 to 8, where 8 is D3DCMP_ALWAYS. With the test off it is 8 as well, so "off" and
  // "passes everything" take the same path.
  const int alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? static_cast<int>(std::clamp<DWORD>(rs[D3DRS_ALPHAFUNC], 1, 8)) : 8;
  unsigned psName = ps->glName;
  if (alphaFunc == D3DCMP_ALWAYS) {
    // The variant is compiled when a draw first needs it and kept with the shader. If the compiler
    // refuses it, the program with the test is used with the function 8.
    if (!ps->glNameWithoutAlphaTest) {
      std::string error;
      if (!CompileShader(ps->Code(), &ps->glNameWithoutAlphaTest, &error, true)) {
        TraceLine("pixel shader without the alpha test refused by the GL compiler: " + error);
      }
    }
    if (ps->glNameWithoutAlphaTest) psName = ps->glNameWithoutAlphaTest;
  }
  Program* program = ProgramFor(vs->glName, psName, vs->Code(), ps->Code());
  if (!program->name) return skip("the shaders do not link");
  // Ahead of ApplyStates, so that no states are sent for a draw that is then skipped.
  if (!AttachTargets(true)) return skip("the render targets cannot be drawn to");
  if (usedProgram_ != program->name) {
    glUseProgram(program->name);
    usedProgram_ = program->name;
  }
  ApplyStates();

  const D3DVIEWPORT9& vp = device_->viewport_;
  // Y is passed on as it stands, since the rows of the target run top first.
  if (std::memcmp(&vp, &appliedViewport_, sizeof vp) != 0 || !viewportValid_) {
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
    appliedViewport_ = vp;
    viewportValid_ = true;
    stateCalls_ += 2;
  }
  // Half a pixel in clip space. The viewport spans 2 units, so for 800 by 600 half a pixel is
  // 1/800 = 0.00125 across and 1/600, about 0.00167, down, negative as y points up. Direct3D 9
  // puts pixel centres on whole coordinates and GL between them. An empty viewport gives 0 rather
  // than a division by zero.
  const float fix[2] = {vp.Width ? 1.0f / static_cast<float>(vp.Width) : 0.0f,
                        vp.Height ? -1.0f / static_cast<float>(vp.Height) : 0.0f};
  if (fix[0] != program->lastFix[0] || fix[1] != program->lastFix[1]) {
    glUniform4f(program->pixelFix, fix[0], fix[1], 0.0f, 0.0f);
    program->lastFix[0] = fix[0];
    program->lastFix[1] = fix[1];
  }
  // The reference is sent on the 0 to 255 scale, not as a fraction.
  const float alphaRef = static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF);
  if (alphaFunc != program->lastAlphaFunc || alphaRef != program->lastAlphaRef) {
    glUniform1i(program->alphaFunc, alphaFunc);
    glUniform1f(program->alphaRef, alphaRef);
    program->lastAlphaFunc = alphaFunc;
    program->lastAlphaRef = alphaRef;
  }
  // The point size (render state, within its minimum and maximum, at least 1) and, for
  // point lists with point sprites on, the sprite's own texture coordinates.
  float pointSize, pointMin, pointMax;
  std::memcpy(&pointSize, &rs[D3DRS_POINTSIZE], 4);
  std::memcpy(&pointMin, &rs[D3DRS_POINTSIZE_MIN], 4);
  std::memcpy(&pointMax, &rs[D3DRS_POINTSIZE_MAX], 4);
  // The minimum is applied first, then the maximum, then the floor of 1: a size of 64 with a
  // maximum of 32 gives 32, and a size of 0 with a minimum of 0 gives 1.
  pointSize = std::max(1.0f, std::min(std::max(pointSize, pointMin), pointMax));
  if (program->pointSize >= 0 && pointSize != program->lastPointSize) {
    glUniform1f(program->pointSize, pointSize);
    program->lastPointSize = pointSize;
  }
  const int sprite = type == D3DPT_POINTLIST && rs[D3DRS_POINTSPRITEENABLE] != 0 ? 1 : 0;
  if (program->pointSprite >= 0 && sprite != program->lastPointSprite) {
    glUniform1i(program->pointSprite, sprite);
    program->lastPointSprite = sprite;
  }
  // The user clip planes, in Direct3D's clip space (the vertex program's own output). A
  // plane whose bit is off goes as (0, 0, 0, 1), which keeps everything in front of the
  // eye, as some GL drivers clip by every distance a program writes.
  const DWORD clipBits = rs[D3DRS_CLIPPLANEENABLE] & 0x3Fu;
  // One number stands for both the planes and the enabled bits, so a change in either sends them
  // again. Version 3 with planes 0 and 2 on is 3 * 64 + 5 = 197.
  const std::uint64_t clipKey = device_->clipVersion_ << 6 | clipBits;
  if (program->clipPlanes >= 0 && program->clipVersion != clipKey) {
    float planes[6][4];
    for (int i = 0; i < 6; ++i) {
      for (int k = 0; k < 4; ++k) planes[i][k] = (clipBits >> i & 1u) ? device_->clipPlanes_[i][k] : (k == 3 ? 1.0f : 0.0f);
    }
    glUniform4fv(program->clipPlanes, 6, &planes[0][0]);
    program->clipVersion = clipKey;
  }
  // The constant registers the programs read, packed in their uniform arrays.
  auto constants = [&](const d3d9sh::Translation& code, GLint at, const float (*bank)[4], std::uint64_t version,
                       std::uint64_t* seen, GLint ints, const int (*intBank)[4], GLint bools, const int* boolBank) {
    // One version covers the float, integer and boolean registers of a stage. If the program has
    // seen it, none of the three is sent. The version is kept per program, so a program that sat
    // out some changes catches up when it is used next.
    if (*seen == version) return;
    *seen = version;
    if (ints >= 0) {
      // The uniform array holds just the registers that the program reads, at their slots; the
      // remaining slots stay zero.
      std::vector<int> packed(static_cast<size_t>(code.intSlots) * 4, 0);
      for (const d3d9sh::Constants& c : code.ints) std::memcpy(&packed[static_cast<size_t>(c.slot) * 4], intBank[c.reg], 16);
      glUniform4iv(ints, code.intSlots, packed.data());
    }
    if (bools >= 0) {
      std::vector<int> packed(static_cast<size_t>(code.boolSlots), 0);
      for (const d3d9sh::Constants& c : code.bools) packed[static_cast<size_t>(c.slot)] = boolBank[c.reg];
      glUniform1iv(bools, code.boolSlots, packed.data());
    }
    // A program may read integers or booleans and no floats, hence the test comes after those two.
    if (at < 0) return;
    std::vector<float> packed(static_cast<size_t>(code.floatSlots) * 4, 0.0f);
    for (const d3d9sh::Constants& c : code.floats) {
      // A range is cut at the end of the bank: with 10 registers from 250 on, 250 to 255 are
      // copied and the last four slots stay zero.
      for (int i = 0; i < c.count && c.reg + i < 256; ++i) {
        std::memcpy(&packed[static_cast<size_t>(c.slot + i) * 4], bank[c.reg + i], sizeof(float[4]));
      }
    }
    glUniform4fv(at, code.floatSlots, packed.data());
  };
  constants(vs->Code(), program->vsFloats, device_->vertexConstants_, device_->vertexConstantsVersion_,
            &program->vsVersion, program->vsInts, device_->vertexIntConstants_, program->vsBools,
            device_->vertexBoolConstants_);
  constants(ps->Code(), program->psFloats, device_->pixelConstants_, device_->pixelConstantsVersion_,
            &program->psVersion, program->psInts, device_->pixelIntConstants_, program->psBools,
            device_->pixelBoolConstants_);

  // Textures and samplers.
  for (const d3d9sh::Translation* code : {&vs->Code(), &ps->Code()}) {
    for (const d3d9sh::Sampler& s : code->samplers) {
      const int slot = code->vertex ? 16 + s.reg : s.reg;
      if (slot < 0 || slot >= d3d9mem::kSamplerSlots) continue;
      // Chosen before the upload, which binds the texture on the active unit. The binding it
      // disturbs is then the one set again a few lines below.
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
      IDirect3DBaseTexture9* texture = device_->textures_[slot] ? device_->textureInterfaces_[slot] : nullptr;
      const GLenum target = s.type == 1 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
      GLuint name = 0;
      // A texture whose kind does not match what the shader declares is not used, and the unit
      // gets the name 0, that is, no texture.
      if (texture && (texture->GetType() == D3DRTYPE_CUBETEXTURE) == (s.type == 1)) {
        UploadTexture(device_->textures_[slot], texture);
        IDirect3DSurface9* first = nullptr;
        if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
          static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &first);
        } else {
          static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &first);
        }
        if (first) {
          first->Release();
          // The levels and faces share one GL image, so the first surface is enough to find its
          // name.
          name = static_cast<d3d9mem::Surface*>(first)->glImage->name;
        }
      }
      // Comes after UploadTexture, as the name may have been created there.
      glBindTexture(target, name);
      glBindSampler(static_cast<GLuint>(slot), samplers_[slot]);
      if (device_->samplerDirty_.test(static_cast<size_t>(slot)) || !samplerValid_[slot]) {
        ApplySampler(slot);
        device_->samplerDirty_.reset(static_cast<size_t>(slot));
        samplerValid_[slot] = true;
      }
    }
  }

  // Vertex inputs from the declaration's elements of the same usage and index.
  const d3d9mem::VertexDeclaration* declaration = device_->declaration_;
  const std::vector<d3d9sh::Input>& inputs = vs->Code().inputs;
  // One past the highest vertex the draw reads. For a plain draw it is known at once; for an
  // indexed one the loop below finds it. The bounds checks of the vertex data are built on it.
  UINT maxVertex = indexed ? 0 : firstVertex + count;
  std::vector<unsigned char> indexCopy;
  // Caller's indices come with their format; otherwise the index buffer knows its own.
  const UINT indexBytes = indexed ? ((vertices ? indexFormat : device_->indices_->Format()) == D3DFMT_INDEX32 ? 4 : 2)
                                  : 0;
  if (indexed) {
    const unsigned char* source;
    size_t available;
    if (vertices) {
      source = static_cast<const unsigned char*>(indices);
      available = static_cast<size_t>(count) * indexBytes;
    } else {
      source = device_->indices_->Bytes();
      available = device_->indices_->Length();
    }
    const size_t begin = static_cast<size_t>(startIndex) * indexBytes, length = static_cast<size_t>(count) * indexBytes;
    // Compared by subtraction, so that the sum cannot overflow. With 600 bytes of 16-bit indices,
    // a start of 290 and 30 indices, the draw begins at 580 and wants 60 bytes where 20 remain: it
    // is skipped.
    if (begin > available || length > available - begin) return skip("indices past the index buffer");
    for (UINT i = 0; i < count; ++i) {
      // Zeroed first, because a 16-bit index fills the lower two bytes alone.
      std::uint32_t v = 0;
      std::memcpy(&v, source + begin + static_cast<size_t>(i) * indexBytes, indexBytes);
      // Computed in 64 bits, as the base may be negative: index 5 with base -8 gives -3, and the
      // draw is refused.
      const long long at = static_cast<long long>(v) + baseVertex;
      if (at < 0) return skip("an index before the vertex buffer");
      // Held to the largest signed 32-bit value, so that a huge index cannot wrap round to a small
      // one and slip past the bounds checks.
      maxVertex = std::max<UINT>(maxVertex, static_cast<UINT>(std::min<long long>(at + 1, 0x7FFFFFFF)));
    }
    if (vertices) {
      // Memory of the caller goes through a scratch buffer filled anew on each such draw, because
      // a core context does not draw from client pointers.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratchIndices_);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), source, GL_STREAM_DRAW);
    } else {
      d3d9mem::Buffer* ib = device_->indices_;
      if (!ib->glName) glGenBuffers(1, &ib->glName);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->glName);
      // The GL copy is replaced when the bytes in memory have changed since it was made.
      if (ib->cpuNewer) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, ib->Length(), ib->Bytes(), GL_DYNAMIC_DRAW);
        ib->cpuNewer = false;
      }
    }
  }
  if (vertices) {
    // For an indexed draw the caller states how many vertices the memory holds; without indices it
    // is the number the primitives need.
    const UINT used = indexed ? upVertexCount : count;
    if (maxVertex > used) return skip("indices past the vertices");
    glBindBuffer(GL_ARRAY_BUFFER, scratchVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(used) * stride, vertices, GL_STREAM_DRAW);
  }
  for (size_t i = 0; i < inputs.size() && i < 16; ++i) {
    const GLuint location = static_cast<GLuint>(i);
    const D3DVERTEXELEMENT9* element = nullptr;
    // The search runs to the end, so of several matching elements the last is taken. Stream 0xFF
    // marks the end of a declaration and is passed over.
    for (const D3DVERTEXELEMENT9& e : declaration->Elements()) {
      if (e.Stream != 0xFF && e.Usage == inputs[i].usage && e.UsageIndex == inputs[i].index) element = &e;
    }
    AttributeLayout layout;
    if (!element || !AttributeOf(element->Type, &layout)) {
      // An input that the declaration does not supply reads the constant (0, 0, 0, 1). The array
      // has to be off for GL to use the constant.
      glDisableVertexAttribArray(location);
      glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
      continue;
    }
    size_t offset = element->Offset;
    UINT streamStride = stride;
    size_t length;
    if (vertices) {
      if (element->Stream != 0) return skip("a user-pointer draw reads stream 0 only");
      length = static_cast<size_t>(indexed ? upVertexCount : count) * stride;
    } else {
      d3d9mem::Buffer* vb = device_->streams_[element->Stream];
      if (!vb) return skip("a stream the declaration reads is not set");
      streamStride = device_->strides_[element->Stream];
      // The stream's offset is added to the element's own. Both count in bytes.
      offset += device_->offsets_[element->Stream];
      length = vb->Length();
      if (!vb->glName) glGenBuffers(1, &vb->glName);
      glBindBuffer(GL_ARRAY_BUFFER, vb->glName);
      if (vb->cpuNewer) {
        glBufferData(GL_ARRAY_BUFFER, vb->Length(), vb->Bytes(), GL_DYNAMIC_DRAW);
        vb->cpuNewer = false;
      }
    }
    // Every vertex the draw reads lies within the buffer.
    if (maxVertex > 0 &&
        offset + static_cast<size_t>(maxVertex - 1) * streamStride + layout.bytes > length) {
      // Offset 12, stride 32, an element of 8 bytes and 4 vertices end at 12 + 3 * 32 + 8 = 116. A
      // buffer of 116 bytes passes, though the last stride is cut short, and one of 115 is
      // refused.
      return skip("vertices past the vertex buffer");
    }
    glEnableVertexAttribArray(location);
    // With a buffer bound, the pointer argument is a byte offset into it, hence the cast. The call
    // also ties the attribute to the buffer bound at this moment, so inputs may come from
    // different streams.
    glVertexAttribPointer(location, layout.size, layout.type, layout.normalised, static_cast<GLsizei>(streamStride),
                          reinterpret_cast<const void*>(offset));
  }
  // Attributes left on by a program with more inputs would still be fetched from their old
  // buffers. After 5 inputs, a program with 3 turns off locations 3 and 4.
  for (size_t i = inputs.size(); i < enabledAttributes_; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
  enabledAttributes_ = std::min<size_t>(inputs.size(), 16);

  if (passOpen_ && !passes_.empty()) {
    D3D9LocalGlPass& pass = passes_.back();
    ++pass.draws;
    // The pass keeps the highest count among its draws, not their sum.
    pass.taps = std::max(pass.taps, static_cast<unsigned>(ps->Code().taps));
  }
  if (indexed) {
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(vertices ? 0 : static_cast<size_t>(startIndex) * indexBytes),
                             vertices ? 0 : baseVertex);
  } else {
    // The scratch buffer starts at the first vertex of the draw, so a draw from the caller's
    // memory begins at 0.
    glDrawArrays(mode, static_cast<GLint>(vertices ? 0 : firstVertex), static_cast<GLsizei>(count));
  }
  // GL now holds the newer pixels of the bound targets, so reading one through memory must go
  // through Download first. The raised write count also voids the record of a whole clear.
  for (d3d9mem::Surface* s : device_->renderTargets_) {
    if (s) {
      s->gpuNewer = true;
      ++s->glWrites;
    }
  }
  if (device_->depthStencil_) ++device_->depthStencil_->glWrites;
  if (device_->depthStencil_ && device_->depthStencil_->glAllocated) device_->depthStencil_->gpuNewer = true;
  ++drawsDone_;
}

}  // namespace d3d9gl

// The device must be one of this layer's own, as the interface is cast without a check. A null
// device answers false here and 0 in the counters below.
bool D3D9LocalUsesGl(IDirect3DDevice9* device) {
  return device && static_cast<d3d9mem::Device*>(device)->Gl() != nullptr;
}

bool D3D9LocalDrawsOnWindow(IDirect3DDevice9* device) {
  d3d9gl::Renderer* gl = device ? static_cast<d3d9mem::Device*>(device)->Gl() : nullptr;
  return gl && gl->Window() != nullptr;
}

std::uint64_t D3D9LocalGlErrors(IDirect3DDevice9* device) {
  d3d9gl::Renderer* gl = device ? static_cast<d3d9mem::Device*>(device)->Gl() : nullptr;
  return gl ? gl->GlErrors() : 0;
}

std::uint64_t D3D9LocalGlStateCalls(IDirect3DDevice9* device) {
  d3d9gl::Renderer* gl = device ? static_cast<d3d9mem::Device*>(device)->Gl() : nullptr;
  return gl ? gl->StateCalls() : 0;
}

std::uint64_t D3D9LocalGlClearsLeftOut(IDirect3DDevice9* device) {
  d3d9gl::Renderer* gl = device ? static_cast<d3d9mem::Device*>(device)->Gl() : nullptr;
  return gl ? gl->ClearsLeftOut() : 0;
}

// Tells whether the top level of a flat texture still holds nothing but the colour of its last
// whole clear, and which colour that was. The colour is written when the answer is true and left
// alone otherwise. It reads the surface's records and makes no GL call.
bool D3D9LocalGlHoldsWholeClear(IDirect3DBaseTexture9* texture, DWORD* colour) {
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) return false;
  IDirect3DSurface9* level = nullptr;
  if (static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &level) < 0 || !level) return false;
  const auto* s = static_cast<const d3d9mem::Surface*>(level);
  // A write through memory also ends the uniform colour, hence the test of cpuNewer beside the
  // write counts.
  const bool held = s->glAllocated && !s->cpuNewer && s->glWholeClear.writes == s->glWrites;
  if (held && colour) *colour = s->glWholeClear.colour;
  // Given back after the last use of the surface.
  level->Release();
  return held;
}

// Empty when a display is available. Asking sets the EGL display up if that has not happened yet.
// It speaks for the surfaceless display alone, not for a context on a window.
std::string D3D9LocalGlUnavailableReason() { return TheDisplay().failure; }

// Takes effect when the current frame ends; see EndFrame.
void D3D9LocalGlMeasurePasses(bool on) { d3d9gl::g_measurePasses.store(on, std::memory_order_relaxed); }

// Applies to the renderers of the whole process. Draws and presents are left out while it is set,
// but clears, fills and copies still run.
void D3D9LocalHoldDraws(bool held) { d3d9gl::g_drawsHeld.store(held, std::memory_order_relaxed); }
bool D3D9LocalDrawsHeld() { return d3d9gl::g_drawsHeld.load(std::memory_order_relaxed); }

std::uint64_t D3D9LocalGlDrawsLeftOut(IDirect3DDevice9* device) {
  d3d9gl::Renderer* gl = device ? static_cast<d3d9mem::Device*>(device)->Gl() : nullptr;
  return gl ? gl->DrawsLeftOut() : 0;
}

std::uint64_t D3D9LocalGlPresentsLeftOut(IDirect3DDevice9* device) {
  d3d9gl::Renderer* gl = device ? static_cast<d3d9mem::Device*>(device)->Gl() : nullptr;
  return gl ? gl->PresentsLeftOut() : 0;
}

// Returns a copy made under the lock, so the caller can go through it while the next frame is
// being published.
D3D9LocalGlFramePasses D3D9LocalGlLastFramePasses() {
  std::lock_guard<std::mutex> hold(d3d9gl::g_lastFrameMutex);
  return d3d9gl::g_lastFrame;
}
