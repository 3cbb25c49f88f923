// The memory device: surfaces, textures, buffers, declarations, shaders and queries
// over plain byte arrays, and a device that keeps its states and bindings, acts on
// pixels and records every call.
#include "Platform/D3D9/D3D9Device.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include <time.h>

#include "Platform/D3D9/D3D9Gl.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/D3D9Shader.h"
#include "Platform/Win32/Win32Debug.h"
#include "Platform/Window/Win32Window.h"

namespace {

// The screenshot of the next Present (D3D9LocalCaptureNextPresent).
struct PresentCapture {
  std::mutex mutex;
  // The file the armed capture writes its PNG to; guarded, like the fields below, by the mutex,
  // because callers set it outside any device's call lock.
  std::string path;
  // True between the request and the next Present that gets past its loss check; that Present
  // clears it, so one request gives one picture.
  bool armed = false;
  // -1 while no capture has been taken since the last request, 0 when writing the picture failed
  // or there was no back buffer, 1 when it was written.
  int result = -1;
};
// One capture for the whole process, not one per device: the first device to present takes it.
PresentCapture g_capture;

// Whether devices keep their call log and recorded draws (D3D9LocalSetRecording).
std::atomic<bool> g_recording{true};

}  // namespace

// A call-log line: its arguments are formatted only while devices record, and an
// unrecorded call costs one load.
#define GW_D3D9_LOG(...)                                               \
  do {                                                                 \
    if (g_recording.load(std::memory_order_relaxed)) Log(__VA_ARGS__); \
  } while (0)

// The switch is process-wide and takes effect on the next logged call. Lines and draws already
// kept stay until ClearCalls.
void D3D9LocalSetRecording(bool keep) { g_recording.store(keep); }
bool D3D9LocalIsRecording() { return g_recording.load(); }

// Arms the capture. A null path disarms it instead, and either way the result goes back to -1, so
// an older picture's result is not taken for the new one.
void D3D9LocalCaptureNextPresent(const char* path) {
  std::lock_guard<std::mutex> lock(g_capture.mutex);
  g_capture.path = path ? path : "";
  g_capture.armed = path != nullptr;
  g_capture.result = -1;
}

int D3D9LocalPresentCaptureResult() {
  std::lock_guard<std::mutex> lock(g_capture.mutex);
  return g_capture.result;
}

namespace d3d9mem {

// ---- formats -------------------------------------------------------------------------

FormatLayout LayoutOf(D3DFORMAT format) {
  // Each result is {bytes per pixel, bytes per 4x4 block}. A known format has exactly one of the
  // two above zero, and an unknown one has both at zero; the Create methods rely on that to refuse
  // formats they cannot store.
  switch (format) {
    // A 4x4 block of DXT1 takes 8 bytes, so a 16x16 image has 4 * 4 blocks and needs 128 bytes.
    // The other DXT formats take twice that.
    case D3DFMT_DXT1: return {0, 8};
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return {0, 16};
    case D3DFMT_A8: case D3DFMT_L8: return {1, 0};
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8: case D3DFMT_V8U8: case D3DFMT_L6V5U5: case D3DFMT_D16: case D3DFMT_L16: case D3DFMT_R16F:
    case D3DFMT_INDEX16:
      return {2, 0};
    case D3DFMT_R8G8B8: return {3, 0};
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: case D3DFMT_G16R16: case D3DFMT_A2R10G10B10: case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16: case D3DFMT_A2W10V10U10: case D3DFMT_D32: case D3DFMT_D24S8:
    case D3DFMT_D24X8: case D3DFMT_D24FS8: case D3DFMT_INDEX32: case D3DFMT_G16R16F: case D3DFMT_R32F:
      return {4, 0};
    case D3DFMT_A16B16G16R16: case D3DFMT_Q16W16V16U16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F:
      return {8, 0};
    case D3DFMT_A32B32G32R32F: return {16, 0};
    default: return {0, 0};
  }
}

// Both the texture checks and the surface checks use this to keep depth formats and colour formats
// apart. A depth format added to LayoutOf has to be added here too, or it would pass for a colour
// format.
bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D32 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D16 || f == D3DFMT_D24FS8;
}

namespace {

// The colour word (A8R8G8B8) in a pixel of the format; false for a format that a clear
// cannot write.
bool EncodeColour(D3DFORMAT f, DWORD c, unsigned char* out) {
  // Writes at most four bytes to `out`, which is why callers pass a four-byte buffer. Channels are
  // narrowed by dropping their low bits, not by rounding.
  const DWORD a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  std::uint32_t v32;
  std::uint16_t v16;
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: v32 = c; std::memcpy(out, &v32, 4); return true;
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
      // Red and blue change places: the colour 0xFF102030 becomes 0xFF302010.
      v32 = a << 24 | b << 16 | g << 8 | r;
      std::memcpy(out, &v32, 4);
      return true;
    // For 0xFF8040C0 the channels become 16, 16 and 24, which pack to 0x8218. The alpha has no
    // place in this format and is dropped.
    case D3DFMT_R5G6B5: v16 = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); break;
    case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
      // One bit of alpha remains, set from 128 upwards. The X format stores the bit as well, in
      // the place it leaves unused.
      v16 = static_cast<std::uint16_t>((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      break;
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      v16 = static_cast<std::uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
      break;
    case D3DFMT_A8: case D3DFMT_L8: *out = static_cast<unsigned char>(f == D3DFMT_A8 ? a : r); return true;
    case D3DFMT_R32F: {
      // The float format keeps red alone, scaled to 0..1, so a red of 255 is stored as 1.0.
      const float v = static_cast<float>(r) / 255.0f;
      std::memcpy(out, &v, 4);
      return true;
    }
    default: return false;
  }
  // The 16-bit cases leave the switch with `break` and share this copy; memcpy is used because
  // `out` need not be aligned for a wider type.
  std::memcpy(out, &v16, 2);
  return true;
}

}  // namespace

// ---- counting ------------------------------------------------------------------------

ULONG Counted::AddPublic() {
  // Two counts run side by side: `public_` has the callers' references, `total_` has those plus
  // the holds taken inside the layer. The object lives as long as `total_` is above zero, while
  // callers are told the public count.
  total_.fetch_add(1);
  return static_cast<ULONG>(public_.fetch_add(1) + 1);
}

ULONG Counted::ReleasePublic() {
  // The public count is taken into a local before the total drops, since the delete below may end
  // the object and no member may be read after it. Releasing to zero does not delete an object
  // that is still bound or otherwise held. The returned count is never below 0.
  const int left = public_.fetch_sub(1) - 1;
  if (total_.fetch_sub(1) == 1) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// Adds to the total alone, so a binding keeps the object alive without changing the number that
// AddRef and Release report to callers.
void Counted::Hold() { total_.fetch_add(1); }

// The counterpart of Hold. The object may be gone when this returns, so a caller must not use its
// pointer again unless it has another hold or reference.
void Counted::Drop() {
  if (total_.fetch_sub(1) == 1) delete this;
}

// ---- surfaces ------------------------------------------------------------------------

namespace {
// Ids start at 1 and are not handed out again, so a remembered id cannot match a later surface
// that happens to get the same address. The record of the last whole copy depends on this.
std::atomic<std::uint64_t> g_surfaceIds{0};
}  // namespace

// `container` is the texture that owns this surface, or null for a surface that stands alone.
// Nearly everything about lifetime depends on it: counting, the registration with the device and
// the GL image.
Surface::Surface(Device* device, Counted* container, const D3DSURFACE_DESC& desc, bool lockable)
    : device_(device), container_(container), desc_(desc), lockable_(lockable), id_(++g_surfaceIds) {
  const FormatLayout layout = LayoutOf(desc.Format);
  if (layout.blockBytes) {
    // Compressed rows are rows of blocks, with partial blocks rounded up. A DXT1 surface 5 pixels
    // wide and 3 high has 2 blocks a row, so a pitch of 16 bytes, and 1 row.
    pitch_ = std::max(1u, (desc.Width + 3) / 4) * layout.blockBytes;
    rows_ = std::max(1u, (desc.Height + 3) / 4);
  } else {
    // Rows are packed without padding: 10 pixels of two bytes give a pitch of 20. Code that walks
    // rows should still go by the pitch, because compressed surfaces differ.
    pitch_ = desc.Width * layout.bytesPerPixel;
    rows_ = desc.Height;
  }
  bytes_.assign(static_cast<size_t>(pitch_) * rows_, 0);
  // A surface inside a texture skips this: the texture registers once for all its levels, and
  // TextureStore points `glImage` at the image the levels share.
  if (!container_) {
    glImage = &ownImage_;
    device_->Adopt(this, desc.Pool == D3DPOOL_DEFAULT);
  }
}

Surface::~Surface() {
  // The GL name is given back before Disown, because Disown drops this surface's hold on the
  // device and that can be the last one.
  if (!container_) {
    if (ownImage_.name) device_->ForgetGlTexture(ownImage_.name);
    device_->Disown(this);
  }
}

// References to a texture's level count on the texture, so a caller who keeps just a level keeps
// the whole texture and its other levels alive.
ULONG Surface::AddRef() { return container_ ? container_->AddPublic() : AddPublic(); }
ULONG Surface::Release() { return container_ ? container_->ReleasePublic() : ReleasePublic(); }
// Holds follow the same route as references: binding one level as a render target holds the whole
// texture.
void Surface::HoldSurface() { container_ ? container_->Hold() : Hold(); }
void Surface::DropSurface() { container_ ? container_->Drop() : Drop(); }

HRESULT Surface::GetDevice(IDirect3DDevice9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own to the device and has to release it.
  device_->AddRef();
  *out = device_;
  return S_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = desc_;
  return S_OK;
}

// Accepts a non-empty rectangle whose right and bottom edges are exclusive. The signed tests come
// first: with left >= 0 and left < right, right is positive, so the cast to UINT cannot turn a
// negative edge into a huge one.
bool Surface::InRect(const RECT& r) const {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         static_cast<UINT>(r.right) <= desc_.Width && static_cast<UINT>(r.bottom) <= desc_.Height;
}

// The address for writing. It marks the bytes as touched whether or not the caller then writes, so
// BytesVersion may move without a real change but will not miss one made this way. Use ReadAt for
// reading, or copies that could be skipped are repeated.
unsigned char* Surface::At(LONG x, LONG y) {
  bytesTouched_.store(true, std::memory_order_relaxed);
  return const_cast<unsigned char*>(ReadAt(x, y));
}

const unsigned char* Surface::ReadAt(LONG x, LONG y) {
  // An owed fill has to reach the bytes before anyone looks at them; otherwise the caller would
  // read the pixels from before the clear.
  WriteOwedFill();
  const FormatLayout layout = LayoutOf(desc_.Format);
  // Coordinates inside a block give the address of that block. With DXT1 and a pitch of 32, the
  // point (9, 5) lies in block column 2 of block row 1, at byte 32 + 16 = 48.
  if (layout.blockBytes) return bytes_.data() + static_cast<size_t>(y / 4) * pitch_ + (x / 4) * layout.blockBytes;
  return bytes_.data() + static_cast<size_t>(y) * pitch_ + static_cast<size_t>(x) * layout.bytesPerPixel;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
  // The order of the tests matters: the exchange that takes the lock runs last, so a call refused
  // for a null `out` or an unlockable surface leaves the lock state alone. A second lock before
  // the unlock is refused.
  if (!out || !lockable_ || locked_.exchange(true)) return D3DERR_INVALIDCALL;
  if (rect && !InRect(*rect)) {
    // The lock was already taken by the exchange above, so a bad rectangle has to give it back or
    // the surface would stay locked.
    locked_ = false;
    return D3DERR_INVALIDCALL;
  }
  // Pixels drawn by GL are brought down before the pointer is handed out; the caller may read them
  // or write only some of them.
  device_->SyncToMemory(this);
  // Remembered for UnlockRect, which gets no flags of its own.
  lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
  out->Pitch = static_cast<int>(pitch_);
  out->pBits = rect ? At(rect->left, rect->top) : Bytes();
  return S_OK;
}

bool Surface::OweFill(const unsigned char* pixel, UINT bytesPerPixel) {
  // A whole-surface fill is noted as one pixel value and written when the bytes are next needed,
  // so a clear that is overwritten in full costs nothing. Refused for compressed formats, for a
  // pixel size that differs from the format's or exceeds four bytes, and while locked, since the
  // lock's holder has a raw pointer and would not see the fill. On false the caller writes the
  // pixels itself.
  const FormatLayout layout = LayoutOf(desc_.Format);
  if (layout.blockBytes || layout.bytesPerPixel != bytesPerPixel || bytesPerPixel == 0 || bytesPerPixel > 4 ||
      locked_.load()) {
    return false;
  }
  std::lock_guard<std::mutex> lock(fillMutex_);
  // A new fill replaces an older one still owed. `bytes_` is not changed here, so its version
  // stays as it was; StretchRect makes use of that.
  std::memcpy(fillPixel_, pixel, bytesPerPixel);
  fillBytes_ = bytesPerPixel;
  fillOwed_.store(true, std::memory_order_release);
  return true;
}

bool Surface::OwedFill(unsigned char* pixel, UINT* bytesPerPixel) {
  // The flag is first read without the mutex, as the cheap way out, and again under it, because
  // another thread may have written or dropped the fill in between.
  if (!fillOwed_.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(fillMutex_);
  if (!fillOwed_.load(std::memory_order_relaxed)) return false;
  std::memcpy(pixel, fillPixel_, fillBytes_);
  *bytesPerPixel = fillBytes_;
  return true;
}

void Surface::DropOwedFill() {
  // For a caller about to replace all pixels. The bytes keep what they held before the fill was
  // owed, so after this the older content shows again unless it is overwritten.
  if (!fillOwed_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(fillMutex_);
  fillOwed_.store(false, std::memory_order_release);
}

std::uint64_t Surface::BytesVersion() {
  // Turns the touched mark into a version step, one step for any number of touches. At version 4,
  // three calls of At followed by this give 5, and asking again without a new touch gives 5 too.
  // Two equal answers therefore mean no marked change between them.
  if (bytesTouched_.exchange(false, std::memory_order_acq_rel)) {
    return bytesVersion_.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  return bytesVersion_.load(std::memory_order_relaxed);
}

// The owed fill, row by row: the first pixel, then doubling copies along the row, then
// the row into the others.
void Surface::WriteFill() {
  // Checked again under the mutex: when two readers arrive together, the second finds the fill
  // already written and must not lay it over pixels written since.
  std::lock_guard<std::mutex> lock(fillMutex_);
  if (!fillOwed_.load(std::memory_order_relaxed)) return;
  const size_t rowBytes = static_cast<size_t>(desc_.Width) * fillBytes_;
  if (rowBytes != 0 && rows_ != 0 && rowBytes <= pitch_) {
    unsigned char* first = bytes_.data();
    std::memcpy(first, fillPixel_, fillBytes_);
    // A row of five 4-byte pixels is filled as 4, 8, 16 and then 20 bytes; the `min` cuts the last
    // copy so that it ends at the row's end.
    for (size_t done = fillBytes_; done < rowBytes;) {
      const size_t n = std::min(done, rowBytes - done);
      std::memcpy(first + done, first, n);
      done += n;
    }
    for (UINT y = 1; y < rows_; ++y) std::memcpy(first + static_cast<size_t>(y) * pitch_, first, rowBytes);
  }
  // The flag is cleared last, with release order, so a thread that sees no fill owed through an
  // acquiring load also sees the written bytes.
  bytesTouched_.store(true, std::memory_order_relaxed);
  fillOwed_.store(false, std::memory_order_release);
}

// Lets code outside the device class bring the pixels down without reaching for the device itself.
void Surface::SyncDevice() { device_->SyncToMemory(this); }

HRESULT Surface::UnlockRect() {
  // An unlock without a lock is an error and changes nothing.
  if (!locked_.exchange(false)) return D3DERR_INVALIDCALL;
  // The holder of the lock wrote through the pointer after it was handed out.
  bytesTouched_.store(true, std::memory_order_relaxed);
  // A read-only lock leaves the GL copy as the valid one, so no new upload is asked for. The line
  // above still marks the bytes, which costs at most one repeated copy.
  if (!lockReadOnly_) device_->WroteMemory(this);
  return S_OK;
}

// ---- textures ------------------------------------------------------------------------

namespace {

// Counts the levels down to 1x1, with the shorter side staying at 1. A 256x64 image has 9 levels,
// as many as its longer side needs; 5x3 has 3 (5x3, 2x1, 1x1).
UINT FullChain(UINT w, UINT h) {
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++levels;
  }
  return levels;
}

bool Lockable(D3DPOOL pool, DWORD usage) {
  // Render targets and depth buffers cannot be locked, whatever their pool. Otherwise a
  // default-pool texture needs the dynamic usage, and the other pools are lockable as they are.
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
  return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
}

}  // namespace

TextureStore::TextureStore(Device* device, Counted* owner, UINT faces, UINT width, UINT height, UINT levels,
                           DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device(device) {
  // Zero asks for the whole chain. Larger counts than the chain allows are cut by the Create
  // methods before they get here.
  if (levels == 0) levels = FullChain(width, height);
  gl.cube = faces == 6;
  gl.levels = levels;
  // The surfaces lie face after face, each with its levels in order. CubeTexture::Level computes
  // its index from this layout, so the two loops must not be swapped.
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      // Each level halves the sides with a floor of 1: level 7 of a 256x64 texture is 2x1.
      D3DSURFACE_DESC d = {format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0,
                           std::max(1u, width >> level), std::max(1u, height >> level)};
      Surface* s = new Surface(device, owner, d, Lockable(pool, usage));
      // All levels share one GL image, and face and level tell which part of it a surface is. A
      // standalone surface has an image of its own instead.
      s->glImage = &gl;
      s->glFace = face;
      s->glLevel = level;
      surfaces.push_back(s);
    }
  }
  levelCount = levels;
}

TextureStore::~TextureStore() {
  if (gl.name) device->ForgetGlTexture(gl.name);
  // The surfaces are deleted directly: their references and holds went to the owning texture, so
  // their own counts say nothing about who uses them.
  for (Surface* s : surfaces) delete s;
}

Texture::Texture(Device* device, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device_(device), pool_(pool), store_(device, this, 1, w, h, levels, usage, format, pool) {
  // The texture holds the device from here on. In the default pool it is also registered, and a
  // reference the caller still has then blocks Reset.
  device_->Adopt(this, pool == D3DPOOL_DEFAULT);
}
Texture::~Texture() { device_->Disown(this); }

// Level 0 is there in any store, since its level count is at least 1, and it knows the same
// device.
HRESULT Texture::GetDevice(IDirect3DDevice9** out) { return store_.surfaces[0]->GetDevice(out); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* out) {
  // For a 2D texture the surface index is the level itself, as there is one face.
  return level < store_.levelCount ? store_.surfaces[level]->GetDesc(out) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
  if (!out || level >= store_.levelCount) return D3DERR_INVALIDCALL;
  // The reference is added to the texture because that is where the level's own Release will take
  // it back.
  AddPublic();
  *out = store_.surfaces[level];
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
  return level < store_.levelCount ? store_.surfaces[level]->LockRect(out, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
  return level < store_.levelCount ? store_.surfaces[level]->UnlockRect() : D3DERR_INVALIDCALL;
}

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device_(device), pool_(pool), store_(device, this, 6, edge, edge, levels, usage, format, pool) {
  // One registration covers all six faces.
  device_->Adopt(this, pool == D3DPOOL_DEFAULT);
}
CubeTexture::~CubeTexture() { device_->Disown(this); }

HRESULT CubeTexture::GetDevice(IDirect3DDevice9** out) { return store_.surfaces[0]->GetDevice(out); }

Surface* CubeTexture::Level(UINT face, UINT level) {
  if (face >= 6 || level >= store_.levelCount) return nullptr;
  // With 4 levels a face, level 1 of face 2 is surface 2 * 4 + 1 = 9.
  return store_.surfaces[face * store_.levelCount + level];
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* out) {
  // All faces have the same sizes, so face 0 answers for the level.
  Surface* s = Level(0, level);
  return s ? s->GetDesc(out) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) {
  Surface* s = Level(face, level);
  if (!s || !out) return D3DERR_INVALIDCALL;
  // As in a 2D texture, the caller's reference to a face counts on the cube itself.
  AddPublic();
  *out = s;
  return S_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* out, const RECT* rect,
                              DWORD flags) {
  Surface* s = Level(face, level);
  return s ? s->LockRect(out, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  Surface* s = Level(face, level);
  return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

// ---- buffers, declarations, shaders, queries -----------------------------------------

Buffer::Buffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : device_(device), usage_(usage), format_(format), pool_(pool), bytes_(length, 0) {
  // A default-pool buffer is registered like a texture, so it too has to be released before a
  // Reset.
  device_->Adopt(this, pool == D3DPOOL_DEFAULT);
}
Buffer::~Buffer() {
  // The GL name goes first, while this buffer's hold still keeps the device alive.
  if (glName) device_->ForgetGlBuffer(glName);
  device_->Disown(this);
}

HRESULT Buffer::Lock(UINT offset, UINT size, void** out, DWORD) {
  // `offset` is tested before it is subtracted, so the subtraction cannot wrap: for 100 bytes and
  // offset 40, a size of 60 passes and 61 does not. A size of 0 skips the size test and gives the
  // pointer alone. The exchange stands last so that a refused call does not leave the buffer
  // locked. The flags are ignored: the same bytes are handed out for any of them.
  if (!out || offset > bytes_.size() || (size && size > bytes_.size() - offset) || locked_.exchange(true)) {
    return D3DERR_INVALIDCALL;
  }
  *out = bytes_.data() + offset;
  return S_OK;
}

HRESULT Buffer::Unlock() {
  if (!locked_.exchange(false)) return D3DERR_INVALIDCALL;
  // Set at the unlock, when the caller has finished writing; from then on the bytes here are newer
  // than what GL was given.
  cpuNewer = true;
  return S_OK;
}

HRESULT Buffer::Device9(IDirect3DDevice9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *out = device_;
  return S_OK;
}

VertexDeclaration::VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements) : device_(device) {
  for (const D3DVERTEXELEMENT9* e = elements;; ++e) {
    // The end marker is copied as well, so the stored list can be handed back or walked in the
    // same way as the caller's. The loop has no limit of its own: CreateVertexDeclaration has
    // found the marker before it makes this object.
    elements_.push_back(*e);
    if (e->Stream == 0xFF) break;
  }
  device_->Adopt(this, false);
}
VertexDeclaration::~VertexDeclaration() { device_->Disown(this); }

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  // A caller asks twice: first with null `elements` for the count, then with an array of that
  // size. The count includes the end marker, so three elements are reported as 4.
  if (!count) return D3DERR_INVALIDCALL;
  if (elements) std::copy(elements_.begin(), elements_.end(), elements);
  *count = static_cast<UINT>(elements_.size());
  return S_OK;
}

namespace {
// Whether devices refuse to make occlusion queries (a test's control).
std::atomic<bool> g_occlusionQueriesRefused{false};
}  // namespace

// Applies to later CreateQuery calls on any device; queries that exist already go on working.
void SetOcclusionQueriesRefused(bool refused) { g_occlusionQueriesRefused.store(refused); }

Query::Query(Device* device, D3DQUERYTYPE type) : device_(device), type_(type) {
  // Queries count as default-pool objects of whatever kind, so one the caller still has makes
  // Reset fail.
  device_->Adopt(this, true);
}
Query::~Query() {
  // Given back while the query still holds the device, as with surfaces and buffers.
  if (glName_) device_->ForgetGlQuery(glName_);
  device_->Disown(this);
}

HRESULT Query::Issue(DWORD flags) {
  if (type_ == D3DQUERYTYPE_OCCLUSION && device_->Gl()) {
    // The samples that pass between the begin and the end, counted by GL.
    if (flags & D3DISSUE_BEGIN) {
      // The name is passed by address so the renderer can set it; the query keeps it for later
      // rounds and gives it back in its destructor.
      device_->GlQueryBegin(&glName_);
      begun_ = true;
      // A new round invalidates the last answer: GetData says S_FALSE until the next end.
      measured_ = false;
      ended_ = false;
    }
    if (flags & D3DISSUE_END) {
      // An end without a begin is not passed to GL. It leaves `measured_` false, and GetData then
      // answers 0 samples at once instead of waiting for a result that will not come.
      if (begun_) device_->GlQueryEnd(glName_);
      measured_ = begun_;
      begun_ = false;
      ended_ = true;
    }
    return S_OK;
  }
  if (flags & D3DISSUE_END) {
    // The time is taken when the end is issued and not when the data is read, so reading late does
    // not change it. The stamp is in nanoseconds of the monotonic clock, which setting the system
    // time does not move.
    if (type_ == D3DQUERYTYPE_TIMESTAMP) {
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      stamp_ = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    }
    ended_ = true;
  }
  if (flags & D3DISSUE_BEGIN) ended_ = false;
  return S_OK;
}

HRESULT Query::GetData(void* data, DWORD size, DWORD) {
  // A lost device answers no query (as the device does, whatever the query's state).
  if (device_->IsLost()) return D3DERR_DEVICELOST;
  // S_FALSE means "not yet": no end has been issued since the last begin.
  if (!ended_) return S_FALSE;
  if (type_ == D3DQUERYTYPE_TIMESTAMP) {
    // As many bytes of the 64-bit stamp as asked for (4: its low 32 bits).
    const std::uint64_t stamp = stamp_;
    // `size` is cut at eight bytes so that a larger buffer does not cause a read past the stamp.
    if (data) std::memcpy(data, &stamp, size < sizeof stamp ? size : sizeof stamp);
    return S_OK;
  }
  DWORD samples = 0;  // in the memory-only mode nothing is rasterised: no pixel passes
  // The GL result may arrive some time after the end, and until then the caller has to ask again.
  // A query that measured nothing skips this and reports 0.
  if (type_ == D3DQUERYTYPE_OCCLUSION && measured_ && !device_->GlQueryResult(glName_, &samples)) return S_FALSE;
  // A buffer smaller than four bytes is left untouched, though the call still succeeds.
  if (data && size >= sizeof(DWORD)) std::memcpy(data, &samples, sizeof samples);
  return S_OK;
}

// ---- the device ----------------------------------------------------------------------

namespace {

// A device's render and sampler states are written under its call lock but may be read
// without it (the unlocked same-value check of SetRenderState and SetSamplerState).
DWORD LoadState(DWORD& slot) { return std::atomic_ref<DWORD>(slot).load(std::memory_order_relaxed); }
// Relaxed order is enough: the unlocked reader compares one value with its own and draws no
// conclusion about other memory.
void StoreState(DWORD& slot, DWORD value) { std::atomic_ref<DWORD>(slot).store(value, std::memory_order_relaxed); }

// The defaults are built in a local array and then stored slot by slot through StoreState, because
// another thread may be in the unlocked check of SetRenderState meanwhile. States not named below
// are 0.
void DefaultRenderStates(DWORD* device, bool depth) {
  DWORD rs[kD3DRenderStateCount];
  std::fill(rs, rs + kD3DRenderStateCount, 0u);
  // Depth testing starts enabled only when the device was asked to make a depth buffer itself.
  rs[D3DRS_ZENABLE] = depth ? 1 : 0;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = 1;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  const float one = 1.0f, sixtyFour = 64.0f;
  // Float states travel in the DWORD as their bit pattern, so 1.0 is stored as 0x3F800000.
  // Assigning the float directly would convert it to the integer 1.
  std::memcpy(&rs[D3DRS_POINTSIZE], &one, 4);
  std::memcpy(&rs[D3DRS_POINTSIZE_MIN], &one, 4);
  std::memcpy(&rs[D3DRS_POINTSIZE_MAX], &sixtyFour, 4);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  // The low four bits enable the four colour channels, here for each of the four render targets.
  rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] =
      rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  for (UINT i = 0; i < kD3DRenderStateCount; ++i) StoreState(device[i], rs[i]);
}

void DefaultSamplerStates(DWORD (*device)[kD3DSamplerStateCount]) {
  // One set of defaults serves all slots, pixel and vertex samplers alike. As above, the shared
  // array is written through StoreState.
  DWORD ss[kD3DSamplerStateCount] = {};
  ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
  ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  ss[D3DSAMP_MAXANISOTROPY] = 1;
  for (int s = 0; s < kSamplerSlots; ++s) {
    for (UINT i = 0; i < kD3DSamplerStateCount; ++i) StoreState(device[s][i], ss[i]);
  }
}

// The slot of a sampler number (0..15, 257..260); -1 for another number.
int SamplerSlot(DWORD sampler) {
  if (sampler < 16) return static_cast<int>(sampler);
  if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler < D3DVERTEXTEXTURESAMPLER0 + 4) {
    // The vertex samplers follow the sixteen pixel samplers: 257 becomes slot 16 and 260 becomes
    // slot 19.
    return static_cast<int>(sampler - D3DVERTEXTEXTURESAMPLER0 + 16);
  }
  return -1;
}

// One binding slot: holds the object for the layer while it is bound. Binding the object
// the slot already holds keeps its one hold (no count is touched).
template <class T>
void Bind(T*& slot, T* object) {
  if (slot == object) return;
  // The new object is held before the old one is dropped, so if dropping the old one lets go of
  // the last other hold on the new one, the new one survives. Null on either side is allowed: it
  // means an empty slot.
  if (object) object->Hold();
  if (slot) slot->Drop();
  slot = object;
}

// Like Bind, but through HoldSurface and DropSurface, since a texture's level must hold its
// texture and not itself. Calling Bind on a surface would count on the wrong object.
void BindSurface(Surface*& slot, Surface* surface) {
  if (slot == surface) return;
  if (surface) surface->HoldSurface();
  if (slot) slot->DropSurface();
  slot = surface;
}

}  // namespace

Device::Device(IDirect3D9* d3d, UINT adapter, DWORD behaviour, const D3DPRESENT_PARAMETERS& p, HWND focus)
    : d3d_(d3d), adapter_(adapter), behaviour_(behaviour), parameters_(p) {
  // The device keeps the object it was made from alive and releases it as the last step of its
  // destructor.
  d3d_->AddRef();
  for (int i = 0; i < 256; ++i) {
    // Multiplying by 257 spreads 0..255 evenly over 0..65535 (255 gives 65535), which is a ramp
    // that changes nothing.
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<WORD>(i * 257);
  }
  // `gl_` decides between the two modes seen all through this class: set, calls go to OpenGL
  // first; empty, the device works on its byte arrays alone. The device window is preferred and
  // the focus window stands in for it.
  if (d3d9gl::RendererWanted()) gl_ = d3d9gl::Renderer::Make(this, p.hDeviceWindow ? p.hDeviceWindow : focus);
}

Device::~Device() {
  // The renderer outlives the first two steps, because an object that goes while they run still
  // asks it to forget its GL names.
  UnbindAllLocked();
  DropSwapChain();
  gl_.reset();
  d3d_->Release();
}

void Device::SyncToMemory(Surface* surface) {
  // Without a renderer, or when memory is up to date, this returns before taking the lock. Other
  // methods call in with their own Guard taken, so the call lock has to allow the same thread to
  // enter again.
  if (!gl_ || !surface->gpuNewer) return;
  Guard g(this);
  gl_->Download(surface);
}

void Device::WroteMemory(Surface* surface) {
  // Call this after SyncToMemory and not before it: it clears `gpuNewer`, and a download skipped
  // for that reason would lose the pixels outside the area about to be written. The write counter
  // goes up in both modes, the two flags matter with a renderer alone.
  ++surface->glWrites;
  if (!gl_) return;
  surface->cpuNewer = true;
  surface->gpuNewer = false;
}

// These four are called from destructors. In memory-only mode there is nothing to forget.
void Device::ForgetGlTexture(unsigned name) {
  if (gl_) gl_->ForgetTexture(name);
}
void Device::ForgetGlBuffer(unsigned name) {
  if (gl_) gl_->ForgetBuffer(name);
}
void Device::ForgetGlShader(unsigned name) {
  if (gl_) gl_->ForgetShader(name);
}
void Device::ForgetGlQuery(unsigned name) {
  if (gl_) gl_->ForgetQuery(name);
}

void Device::GlQueryBegin(unsigned* name) {
  // Queries call in from Issue without a lock, so it is taken here before the renderer is used.
  Guard g(this);
  if (gl_) gl_->BeginQuery(name);
}

void Device::GlQueryEnd(unsigned name) {
  Guard g(this);
  if (gl_) gl_->EndQuery(name);
}

bool Device::GlQueryResult(unsigned name, DWORD* samples) {
  Guard g(this);
  // True means `samples` is final. Without a renderer it is true at once and `samples` keeps the
  // value the caller gave it.
  return !gl_ || gl_->QueryResult(name, samples);
}

void Device::Adopt(Counted* object, bool defaultPool) {
  // Each object holds the device, so a device whose caller has released it lives until its last
  // object goes. Disown is the counterpart, and each Adopt needs exactly one.
  if (object != this) Hold();
  if (defaultPool) {
    std::lock_guard<std::mutex> lock(registryMutex_);
    defaultPool_.insert(object);
  }
}

void Device::Disown(Counted* object) {
  {
    // The inner block ends the registry lock before Drop below. Drop can delete the device, and
    // the mutex with it, while it would still be locked.
    std::lock_guard<std::mutex> lock(registryMutex_);
    defaultPool_.erase(object);
  }
  // The last object of a released device takes the device with it.
  if (object != this) Drop();
}

ULONG Device::Release() {
  // Read before the release, because what follows has to happen while the device is still whole.
  const int before = PublicCount();
  if (before == 1) {
    // The caller's last reference: the device lets go of what it holds, so that objects
    // nobody else holds go too.
    Guard g(this);
    // The swap chain's surfaces hold the device and the device holds them. Unless both ends are
    // let go here, the total would not reach zero. The Guard's block closes before ReleasePublic,
    // which may delete the device the Guard refers to.
    UnbindAllLocked();
    DropSwapChain();
  }
  return ReleasePublic();
}

UINT Device::LiveDefaultPoolObjects() {
  // Counts objects a caller still has a reference to. One that lives on merely because it is bound
  // does not count, since Reset unbinds it and it goes by itself.
  std::lock_guard<std::mutex> lock(registryMutex_);
  UINT n = 0;
  for (Counted* c : defaultPool_) n += c->PublicCount() > 0;
  // A reference taken with GetBackBuffer and not released blocks a Reset too.
  if (backBuffer_ && backBuffer_->PublicCount() > 0) ++n;
  if (autoDepth_ && autoDepth_->PublicCount() > 0) ++n;
  return n;
}

void Device::Log(const char* format, ...) {
  // Tested again for direct calls; the macro has already spared most callers the formatting of
  // arguments.
  if (!g_recording.load(std::memory_order_relaxed)) return;
  // Longer lines are cut at 255 characters. The text is formatted before the lock is taken, so the
  // lock covers just the append.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(logMutex_);
  calls_.emplace_back(text);
}

HRESULT Device::MakeSwapChain(D3DPRESENT_PARAMETERS* p) {
  // Works on a copy and checks everything before touching the present chain, so a refused request
  // leaves the old surfaces in place.
  D3DPRESENT_PARAMETERS q = *p;
  // In a window, a side given as 0 takes the client area's size. With no window, or an empty
  // client area, it remains 0 and the next check refuses it.
  if (q.Windowed && (q.BackBufferWidth == 0 || q.BackBufferHeight == 0)) {
    RECT client = {0, 0, 0, 0};
    if (q.hDeviceWindow) GetClientRect(q.hDeviceWindow, &client);
    if (q.BackBufferWidth == 0) q.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    if (q.BackBufferHeight == 0) q.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
  }
  if (q.Windowed && q.BackBufferFormat == D3DFMT_UNKNOWN) q.BackBufferFormat = D3DFMT_X8R8G8B8;
  // The pixel size test refuses compressed and unknown formats alike, as both have 0 bytes per
  // pixel. An unset format is thus an error outside windowed mode, where no default was filled in.
  if (q.BackBufferWidth == 0 || q.BackBufferHeight == 0 || q.BackBufferWidth > kMaxSurfaceSide ||
      q.BackBufferHeight > kMaxSurfaceSide || LayoutOf(q.BackBufferFormat).bytesPerPixel == 0 ||
      IsDepthFormat(q.BackBufferFormat)) {
    return D3DERR_INVALIDCALL;
  }
  if (q.EnableAutoDepthStencil && !IsDepthFormat(q.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC bb = {q.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                        q.MultiSampleType, q.MultiSampleQuality, q.BackBufferWidth, q.BackBufferHeight};
  // The old surfaces lose the chain's hold here but may still be bound; then the BindSurface calls
  // below release them.
  DropSwapChain();
  backBuffer_ = new Surface(this, nullptr, bb, false);
  backBuffer_->MakeInternal();
  if (q.EnableAutoDepthStencil) {
    // The depth buffer copies the back buffer's size and multisampling and differs in format and
    // usage alone.
    D3DSURFACE_DESC ds = bb;
    ds.Format = q.AutoDepthStencilFormat;
    ds.Usage = D3DUSAGE_DEPTHSTENCIL;
    autoDepth_ = new Surface(this, nullptr, ds, false);
    autoDepth_->MakeInternal();
  }
  // A new chain starts from default states. Shader constants, gamma ramp and clip planes are not
  // touched here.
  DefaultRenderStates(renderStates_, q.EnableAutoDepthStencil != 0);
  DefaultSamplerStates(samplerStates_);
  // All states count as changed, because the renderer may still have the ones from before.
  renderDirty_.set();
  samplerDirty_.set();
  scissorDirty_ = true;
  // The first target and the viewport are set together, so that drawing covers the new back buffer
  // without further calls.
  BindSurface(renderTargets_[0], backBuffer_);
  viewport_ = {0, 0, q.BackBufferWidth, q.BackBufferHeight, 0.0f, 1.0f};
  // Without an automatic depth buffer `autoDepth_` is null, and this leaves no depth buffer bound.
  BindSurface(depthStencil_, autoDepth_);
  swapWindowed_ = q.Windowed != 0;
  return S_OK;
}

void Device::DropSwapChain() {
  // Drop and not Release: the chain has a hold, not a caller's reference. A surface that a caller
  // or a binding still keeps lives on.
  if (backBuffer_) backBuffer_->Drop();
  if (autoDepth_) autoDepth_->Drop();
  backBuffer_ = autoDepth_ = nullptr;
}

void Device::UnbindAllLocked() {
  // The caller must have the call lock or be the destructor. Objects kept alive by a binding alone
  // are deleted during these lines.
  for (Surface*& s : renderTargets_) BindSurface(s, nullptr);
  BindSurface(depthStencil_, nullptr);
  // `textureInterfaces_` is not cleared here, so its entries may point at textures that are gone.
  // Read one only after checking that the same slot of `textures_` is set, as GetTexture,
  // RecordDraw and PresentDraw do.
  for (Counted*& t : textures_) Bind(t, static_cast<Counted*>(nullptr));
  for (Buffer*& b : streams_) Bind(b, static_cast<Buffer*>(nullptr));
  Bind(indices_, static_cast<Buffer*>(nullptr));
  Bind(declaration_, static_cast<VertexDeclaration*>(nullptr));
  Bind(vertexShader_, static_cast<Counted*>(nullptr));
  Bind(pixelShader_, static_cast<Counted*>(nullptr));
  std::fill(std::begin(offsets_), std::end(offsets_), 0u);
  std::fill(std::begin(strides_), std::end(strides_), 0u);
}

HRESULT Device::TestCooperativeLevel() {
  Guard g(this);
  GW_D3D9_LOG("TestCooperativeLevel()");
  // A loss goes through three states: Lose sets kLost, EndLoss turns that into kNotReset, and a
  // successful Reset ends it with kNone.
  if (lost_ == Loss::kLost) return D3DERR_DEVICELOST;
  if (lost_ == Loss::kNotReset) return D3DERR_DEVICENOTRESET;
  return S_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* p) {
  Guard g(this);
  GW_D3D9_LOG("Reset()");
  if (!p) return D3DERR_INVALIDCALL;
  if (lost_ == Loss::kLost) return D3DERR_DEVICELOST;
  // Tested before anything is unbound, so a Reset refused for this reason leaves bindings and swap
  // chain as they were. The device still counts as not reset, and Present fails until a Reset
  // succeeds.
  if (LiveDefaultPoolObjects() > 0) {
    lost_ = Loss::kNotReset;
    return D3DERR_INVALIDCALL;
  }
  // The old surfaces are unbound before the new chain is made. If MakeSwapChain then refuses the
  // parameters, the bindings are already gone.
  UnbindAllLocked();
  const HRESULT hr = MakeSwapChain(p);
  if (hr < 0) {
    lost_ = Loss::kNotReset;
    return hr;
  }
  parameters_ = *p;
  lost_ = Loss::kNone;
  // A scene left open before the Reset does not carry over; the next BeginScene succeeds.
  inScene_ = false;
  return S_OK;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND window, const void*) {
  Guard g(this);
  char rects[2][64];
  const RECT* given[2] = {source, dest};
  for (int i = 0; i < 2; ++i) {
    if (given[i]) {
      // The rectangles are turned into text first, since a null one has no fields to print.
      std::snprintf(rects[i], sizeof rects[i], "[%ld %ld %ld %ld]", static_cast<long>(given[i]->left),
                    static_cast<long>(given[i]->top), static_cast<long>(given[i]->right),
                    static_cast<long>(given[i]->bottom));
    } else {
      std::snprintf(rects[i], sizeof rects[i], "null");
    }
  }
  GW_D3D9_LOG("Present(%s,%s,%p)", rects[0], rects[1], static_cast<void*>(window));
  if (lost_ != Loss::kNone) return D3DERR_DEVICELOST;
  // Counts frames that were accepted; presents on a lost device do not count.
  ++presents_;
  if (gl_) gl_->EndFrame(presents_.load());
  {
    std::lock_guard<std::mutex> lock(g_capture.mutex);
    // Taken before the frame is shown, so the picture has the back buffer's own pixels whatever
    // the window then makes of them. `armed` is cleared first, and a failed write is therefore not
    // tried again at the next Present.
    if (g_capture.armed) {
      g_capture.armed = false;
      g_capture.result = backBuffer_ && D3D9LocalWritePng(backBuffer_, g_capture.path.c_str()) ? 1 : 0;
    }
  }
  // While the draws are held a present of the OpenGL renderer shows no new frame, so it
  // waits for no blank either (D3D9LocalHoldDraws).
  if (!gl_ || !D3D9LocalDrawsHeld()) WaitForPresentInterval(window ? window : parameters_.hDeviceWindow);
  // A window given with the call goes before the one from the parameters. Whether anything could
  // be shown does not change the result.
  ShowBackBuffer(window ? window : parameters_.hDeviceWindow, source, dest);
  return S_OK;
}

namespace {

constexpr std::int64_t kPresentClockHz = 60;

std::int64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The vertical blanks a present waits for after the previous one (0: none).
std::int64_t BlanksOfInterval(UINT interval) {
  // A value that is not listed falls to the default and waits for one blank.
  switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE: return 0;
    case D3DPRESENT_INTERVAL_TWO: return 2;
    case D3DPRESENT_INTERVAL_THREE: return 3;
    case D3DPRESENT_INTERVAL_FOUR: return 4;
    default: return 1;  // DEFAULT and ONE
  }
}

}  // namespace

// A present on a display's window shows at a tick of the 60 Hz clock, the interval's
// count of ticks after the previous one (interval 2: every second tick), or at the next
// tick when the frame comes later than that; an immediate present and a present without
// a display (headless, no window) wait for nothing.
void Device::WaitForPresentInterval(HWND window) {
  // Called under the device's lock, so other calls on the same device may wait for as long as this
  // sleeps.
  const std::int64_t blanks = BlanksOfInterval(parameters_.PresentationInterval);
  if (blanks == 0 || !window || WindowLocalIsHeadless() || !WindowLocalGetSdlWindow(window)) {
    // Forgets the rhythm, so the next timed present starts at the nearest tick and is not measured
    // from a present long past.
    lastPresentTick_ = -1;
    return;
  }
  const std::int64_t now = MonotonicNanoseconds();
  // The first tick at or after now.
  const std::int64_t next = (now * kPresentClockHz + 999999999) / 1000000000;
  // The larger of "the interval after the last one" and "the first tick not yet past". With the
  // last tick at 100 and interval 2, a frame ready at 1.695 s gets tick 102; one that comes after
  // that tick gets the next tick after its own time, and nothing is caught up.
  const std::int64_t tick = lastPresentTick_ < 0 ? next : std::max(lastPresentTick_ + blanks, next);
  // Tick 102 lies at 102 / 60 s, which is 1700000000 ns.
  const std::int64_t due = tick * 1000000000 / kPresentClockHz;
  if (due > now) {
    timespec at{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
    // The wake time is absolute, so after a signal the sleep is simply started again and does not
    // grow longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
  // The planned tick is stored and not the time of waking, so late wake-ups do not add up to a
  // drift.
  lastPresentTick_ = tick;
}

void Device::ShowBackBuffer(HWND window, const RECT* sourceRect, const RECT* destRect) {
  if (!window || !backBuffer_) return;
  // A renderer on the window copies the frame there itself.
  if (gl_ && gl_->Window() == window && gl_->Present(backBuffer_, sourceRect, destRect)) return;
  // Headless, a window's surface is shown to no one.
  if (WindowLocalIsHeadless()) return;
  const D3DSURFACE_DESC& d = backBuffer_->Desc();
  // The memory path hands the bytes to the window as they are, which fits the two 32-bit layouts;
  // a back buffer of another format is not shown this way.
  if (d.Format != D3DFMT_A8R8G8B8 && d.Format != D3DFMT_X8R8G8B8) return;
  // The pixels may still be with GL, for instance when the renderer belongs to another window or
  // its own present declined.
  SyncToMemory(backBuffer_);
  WindowLocalShowPixels(window, backBuffer_->Bytes(), static_cast<int>(d.Width), static_cast<int>(d.Height),
                        static_cast<int>(backBuffer_->Pitch()), d.Format == D3DFMT_A8R8G8B8, sourceRect, destRect);
}

HRESULT Device::BeginScene() {
  Guard g(this);
  GW_D3D9_LOG("BeginScene()");
  // Scenes do not nest. The four draw methods test the same flag and refuse to draw outside a
  // scene.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  Guard g(this);
  GW_D3D9_LOG("EndScene()");
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return S_OK;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, DWORD color, float z, DWORD stencil) {
  Guard g(this);
  GW_D3D9_LOG("Clear(%u,%u,0x%08X,%g,%u)", count, flags, color, static_cast<double>(z), stencil);
  // Flags other than target, depth and stencil are refused, and so is a count without rectangles.
  // Rectangles given with a count of 0 are ignored and the whole surface is cleared.
  if ((count && !rects) || (flags & ~7u) != 0) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
  // When the renderer declines, the clear is done in memory below, and WroteMemory makes sure GL
  // gets the result.
  if (gl_ && gl_->Clear(count, rects, flags, color, z, stencil)) return S_OK;
  // Each cleared rectangle, clipped to the surface, row by row: `row`(first byte, pixels).
  // A clear of the whole surface with one pixel value is owed instead (`whole`).
  auto eachRow = [&](Surface* s, auto&& row, const unsigned char* whole = nullptr, UINT wholeBytes = 0) {
    const D3DSURFACE_DESC& d = s->Desc();
    // It is enough that one rectangle covers the whole surface; the others then add nothing, as
    // all are filled with the same value.
    bool covers = count == 0;
    for (DWORD i = 0; i < count && !covers; ++i) {
      covers = rects[i].left <= 0 && rects[i].top <= 0 && rects[i].right >= static_cast<LONG>(d.Width) &&
               rects[i].bottom >= static_cast<LONG>(d.Height);
    }
    // The fill can be owed only when a single pixel value was passed, and OweFill may still
    // refuse. In both cases the rows are written as usual.
    if (covers && whole && s->OweFill(whole, wholeBytes)) return;
    // The rectangle is taken by value because it is clipped in place. One wholly outside ends up
    // with no width or no rows and writes nothing.
    auto rowsOf = [&](RECT r) {
      r.left = std::max<LONG>(r.left, 0);
      r.top = std::max<LONG>(r.top, 0);
      r.right = std::min<LONG>(r.right, static_cast<LONG>(d.Width));
      r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(d.Height));
      if (r.right <= r.left) return;
      for (LONG y = r.top; y < r.bottom; ++y) row(s->At(r.left, y), static_cast<size_t>(r.right - r.left));
    };
    if (count == 0) {
      rowsOf({0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)});
    } else {
      for (DWORD i = 0; i < count; ++i) rowsOf(rects[i]);
    }
  };
  // A row of pixels all of one value: the first pixel, then doubling copies.
  auto fillRow = [](unsigned char* p, size_t pixels, const unsigned char* value, UINT bpp) {
    // The buffer size is in bytes, so the same code serves pixels of one to four bytes. The test
    // for zero comes before the first copy, which would otherwise write a pixel that is not there.
    const size_t total = pixels * bpp;
    if (total == 0) return;
    std::memcpy(p, value, bpp);
    for (size_t done = bpp; done < total;) {
      const size_t n = std::min(done, total - done);
      std::memcpy(p + done, p, n);
      done += n;
    }
  };
  if (flags & D3DCLEAR_TARGET) {
    for (Surface* rt : renderTargets_) {
      if (!rt) continue;
      unsigned char px[4];
      // A target whose format cannot be encoded is left as it is while the others are cleared, and
      // the call still succeeds.
      if (!EncodeColour(rt->Desc().Format, color, px)) continue;
      const UINT bpp = LayoutOf(rt->Desc().Format).bytesPerPixel;
      // The pixels are fetched first because a clear of some rectangles keeps the rest of the
      // surface.
      SyncToMemory(rt);
      WroteMemory(rt);
      if (bpp == 0 || bpp > 4) continue;
      eachRow(rt, [&](unsigned char* p, size_t pixels) { fillRow(p, pixels, px, bpp); }, px, bpp);
    }
  }
  if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
    const D3DFORMAT f = depthStencil_->Desc().Format;
    const UINT bpp = LayoutOf(f).bytesPerPixel;
    SyncToMemory(depthStencil_);
    WroteMemory(depthStencil_);
    // Out-of-range depths are clamped, so the integer conversions below cannot exceed their bits.
    const double depth = std::clamp(static_cast<double>(z), 0.0, 1.0);
    const bool clearZ = (flags & D3DCLEAR_ZBUFFER) != 0;
    // Formats without stencil bits ignore that part of the clear.
    const bool clearStencil = (flags & D3DCLEAR_STENCIL) != 0 && f != D3DFMT_D16 && f != D3DFMT_D32 && f != D3DFMT_D24X8;
    // The bits a cleared pixel takes (the depth computed once) and those it keeps.
    std::uint32_t set = 0, keep = 0xFFFFFFFFu;
    if (f == D3DFMT_D16) {
      // The whole pixel is depth, so nothing is kept. A depth of 0.5 is 32767.5 and is rounded to
      // 32768.
      if (clearZ) set = static_cast<std::uint32_t>(std::lround(depth * 0xFFFF)), keep = 0;
    } else if (f == D3DFMT_D32) {
      // llround is used because the result goes up to 0xFFFFFFFF, which a 32-bit long could not
      // hold.
      if (clearZ) set = static_cast<std::uint32_t>(std::llround(depth * 0xFFFFFFFFu)), keep = 0;
    } else {
      if (clearZ) {
        // Depth lies in the upper 24 bits and stencil in the lower 8: clearing to depth 1 and
        // stencil 5 gives `set` 0xFFFFFF05 and `keep` 0. With depth alone, `keep` stays 0xFF and
        // the stencil survives.
        set |= static_cast<std::uint32_t>(std::lround(depth * 0xFFFFFF)) << 8;
        keep &= 0xFFu;
      }
      if (clearStencil) {
        set = (set & ~0xFFu) | (stencil & 0xFFu);
        keep &= ~0xFFu;
      }
    }
    // `keep` is still all ones when nothing applies, such as a stencil clear on a D16 buffer; the
    // surface is then not written.
    if (bpp != 0 && bpp <= 4 && keep != 0xFFFFFFFFu) {
      if (keep == 0) {
        unsigned char value[4];
        // Platform byte order puts the low bytes first, so for a two-byte format the first two
        // bytes of `value` are the pixel.
        std::memcpy(value, &set, sizeof value);
        eachRow(depthStencil_, [&](unsigned char* p, size_t pixels) { fillRow(p, pixels, value, bpp); }, value, bpp);
      } else {
        // Part of each pixel is kept, so each one has to be read and merged: clearing depth to 0
        // turns 0x12345607 into 0x00000007. No single value describes the result, and so no fill
        // is offered to be owed.
        eachRow(depthStencil_, [&](unsigned char* p, size_t pixels) {
          for (size_t i = 0; i < pixels; ++i, p += bpp) {
            std::uint32_t v = 0;
            std::memcpy(&v, p, bpp);
            v = (v & keep) | set;
            std::memcpy(p, &v, bpp);
          }
        });
      }
    }
  }
  return S_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, DWORD, IDirect3DSurface9** out) {
  Guard g(this);
  GW_D3D9_LOG("GetBackBuffer(%u,%u)", swapChain, index);
  // The device has one swap chain with one back buffer, so index 0 is the sole valid one for both.
  if (!out || swapChain != 0 || index != 0 || !backBuffer_) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *out = backBuffer_;
  return S_OK;
}

void Device::SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) {
  Guard g(this);
  GW_D3D9_LOG("SetGammaRamp(%u,%u)", swapChain, flags);
  // The ramp is stored and given back by GetGammaRamp. A null ramp or another swap chain is
  // ignored, as the call has no way to report it.
  if (ramp && swapChain == 0) gamma_ = *ramp;
}

void Device::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) {
  Guard g(this);
  if (ramp && swapChain == 0) *ramp = gamma_;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // Unrecorded, setting the value a state holds changes nothing: no lock is taken for it.
  if (state < kD3DRenderStateCount && !g_recording.load(std::memory_order_relaxed) &&
      LoadState(renderStates_[state]) == value) {
    return S_OK;
  }
  Guard g(this);
  GW_D3D9_LOG("SetRenderState(%u,%u)", state, value);
  // Tested after the log line, so a refused call shows up in the log too.
  if (state >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
  // Marks a state as changed just when its value differs, so the renderer need not set again what
  // it already has.
  if (renderStates_[state] != value) renderDirty_.set(state);
  StoreState(renderStates_[state], value);
  return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  Guard g(this);
  if (state >= kD3DRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return S_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) {
  // Computed before the unlocked check, since the check indexes by slot; a bad sampler number
  // gives -1 and falls through to the refusal below.
  const int slot = SamplerSlot(sampler);
  // Unrecorded, setting the value a state holds changes nothing: no lock is taken for it.
  if (slot >= 0 && state < kD3DSamplerStateCount && !g_recording.load(std::memory_order_relaxed) &&
      LoadState(samplerStates_[slot][state]) == value) {
    return S_OK;
  }
  Guard g(this);
  GW_D3D9_LOG("SetSamplerState(%u,%u,%u)", sampler, state, value);
  if (slot < 0 || state >= kD3DSamplerStateCount) return D3DERR_INVALIDCALL;
  // Changes are tracked per sampler here and not per state: one changed filter marks the sampler's
  // whole slot.
  if (samplerStates_[slot][state] != value) samplerDirty_.set(static_cast<size_t>(slot));
  StoreState(samplerStates_[slot][state], value);
  return S_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value) {
  Guard g(this);
  const int slot = SamplerSlot(sampler);
  if (slot < 0 || state >= kD3DSamplerStateCount || !value) return D3DERR_INVALIDCALL;
  *value = samplerStates_[slot][state];
  return S_OK;
}

HRESULT Device::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) {
  Guard g(this);
  GW_D3D9_LOG("SetTexture(%u,%p)", sampler, static_cast<void*>(texture));
  const int slot = SamplerSlot(sampler);
  if (slot < 0) return D3DERR_INVALIDCALL;
  Counted* c = nullptr;
  if (texture) {
    // The interface pointer cannot be cast to Counted directly. It has to pass through its real
    // class, and GetType tells which one that is; a wrong choice would give a wrong address.
    c = texture->GetType() == D3DRTYPE_CUBETEXTURE ? static_cast<Counted*>(static_cast<CubeTexture*>(texture))
                                                    : static_cast<Counted*>(static_cast<Texture*>(texture));
  }
  Bind(textures_[slot], c);
  // Kept beside the counted pointer so GetTexture can return the caller's interface without
  // finding out the type again. It carries no hold of its own and is valid as long as the slot of
  // `textures_` is.
  textureInterfaces_[slot] = texture;
  return S_OK;
}

HRESULT Device::GetTexture(DWORD sampler, IDirect3DBaseTexture9** out) {
  Guard g(this);
  const int slot = SamplerSlot(sampler);
  if (slot < 0 || !out) return D3DERR_INVALIDCALL;
  *out = textures_[slot] ? textureInterfaces_[slot] : nullptr;
  // An empty slot gives null and still succeeds, unlike the render target getters below.
  if (*out) (*out)->AddRef();
  return S_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  Guard g(this);
  GW_D3D9_LOG("SetRenderTarget(%u,%p)", index, static_cast<void*>(surface));
  // The first target can be replaced but not removed; the other three may be set to null.
  if (index >= 4 || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
  Surface* s = static_cast<Surface*>(surface);
  // Checked before binding, so a refused surface leaves both the old target and the viewport in
  // place.
  if (s && !(s->Desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  BindSurface(renderTargets_[index], s);
  // Direct3D sets the viewport to the whole of a new first target.
  if (index == 0) viewport_ = {0, 0, s->Desc().Width, s->Desc().Height, 0.0f, 1.0f};
  return S_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
  Guard g(this);
  if (index >= 4 || !out) return D3DERR_INVALIDCALL;
  *out = renderTargets_[index];
  // No target at this index is reported as an error, with `out` set to null.
  if (!*out) return D3DERR_NOTAVAILABLE;
  (*out)->AddRef();
  return S_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  Guard g(this);
  GW_D3D9_LOG("SetDepthStencilSurface(%p)", static_cast<void*>(surface));
  Surface* s = static_cast<Surface*>(surface);
  // Null is allowed and removes the depth buffer; a depth clear is refused from then on.
  if (s && !(s->Desc().Usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  BindSurface(depthStencil_, s);
  return S_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out) {
  Guard g(this);
  if (!out) return D3DERR_INVALIDCALL;
  *out = depthStencil_;
  if (!*out) return D3DERR_NOTAVAILABLE;
  (*out)->AddRef();
  return S_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  Guard g(this);
  GW_D3D9_LOG("SetStreamSource(%u,%p,%u,%u)", stream, static_cast<void*>(buffer), offset, stride);
  if (stream >= 16) return D3DERR_INVALIDCALL;
  // The slot holds the buffer's core and not its interface, so vertex and index buffers can share
  // the one class.
  Bind(streams_[stream], buffer ? static_cast<VertexBuffer*>(buffer)->Core() : nullptr);
  // Offset and stride are stored without a check, also when the stream is being emptied.
  offsets_[stream] = offset;
  strides_[stream] = stride;
  return S_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
  Guard g(this);
  GW_D3D9_LOG("SetIndices(%p)", static_cast<void*>(buffer));
  Bind(indices_, buffer ? static_cast<IndexBuffer*>(buffer)->Core() : nullptr);
  return S_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  Guard g(this);
  GW_D3D9_LOG("SetVertexDeclaration(%p)", static_cast<void*>(declaration));
  // A null declaration stays null through the cast and empties the slot. Draws are refused until
  // another one is set.
  Bind(declaration_, static_cast<VertexDeclaration*>(declaration));
  return S_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  Guard g(this);
  GW_D3D9_LOG("SetVertexShader(%p)", static_cast<void*>(shader));
  // The slot has the type Counted, so the null test has to come before the casts are chosen.
  // GetVertexShader casts back the same way.
  Bind(vertexShader_, shader ? static_cast<Counted*>(static_cast<VertexShader*>(shader)) : nullptr);
  return S_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  Guard g(this);
  GW_D3D9_LOG("SetPixelShader(%p)", static_cast<void*>(shader));
  Bind(pixelShader_, shader ? static_cast<Counted*>(static_cast<PixelShader*>(shader)) : nullptr);
  return S_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
  Guard g(this);
  if (!out) return D3DERR_INVALIDCALL;
  *out = declaration_;
  // With nothing bound the caller gets null and S_OK, so it has to test the pointer.
  if (*out) (*out)->AddRef();
  return S_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** out) {
  Guard g(this);
  if (!out) return D3DERR_INVALIDCALL;
  *out = vertexShader_ ? static_cast<VertexShader*>(vertexShader_) : nullptr;
  if (*out) (*out)->AddRef();
  return S_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** out) {
  Guard g(this);
  if (!out) return D3DERR_INVALIDCALL;
  *out = pixelShader_ ? static_cast<PixelShader*>(pixelShader_) : nullptr;
  if (*out) (*out)->AddRef();
  return S_OK;
}

namespace {

bool ValidTextureRequest(UINT w, UINT h, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  // A format is accepted if LayoutOf gives it a pixel size or a block size, so compressed textures
  // are allowed here but not as render targets made by CreateRenderTarget.
  if (w == 0 || h == 0 || w > kMaxSurfaceSide || h > kMaxSurfaceSide || (LayoutOf(format).bytesPerPixel == 0 && LayoutOf(format).blockBytes == 0)) return false;
  if (pool > D3DPOOL_SCRATCH) return false;
  // Render targets, depth buffers and dynamic textures must be in the default pool.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) && pool != D3DPOOL_DEFAULT) {
    return false;
  }
  // Depth usage and a depth format have to come together: either one without the other is refused.
  if (((usage & D3DUSAGE_DEPTHSTENCIL) != 0) != IsDepthFormat(format)) return false;
  return true;
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateTexture(%u,%u,%u,%u,%u,%u)", width, height, levels, usage, format, pool);
  if (!out || !ValidTextureRequest(width, height, usage, format, pool)) return D3DERR_INVALIDCALL;
  // A request for 20 levels of a 64x64 texture is cut to 7. Zero passes through and becomes the
  // full chain in TextureStore.
  if (levels > FullChain(width, height)) levels = FullChain(width, height);
  *out = new Texture(this, width, height, levels, usage, format, pool);
  return S_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** out, HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateCubeTexture(%u,%u,%u,%u,%u)", edge, levels, usage, format, pool);
  if (!out || !ValidTextureRequest(edge, edge, usage, format, pool)) return D3DERR_INVALIDCALL;
  if (levels > FullChain(edge, edge)) levels = FullChain(edge, edge);
  *out = new CubeTexture(this, edge, levels, usage, format, pool);
  return S_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateVertexBuffer(%u,%u,%u,%u)", length, usage, fvf, pool);
  // Zero-length buffers are refused, so Lock can count on having bytes to point at. `fvf` goes
  // into the log and nowhere else.
  if (!out || length == 0 || length > kMaxBufferBytes) return D3DERR_INVALIDCALL;
  *out = new VertexBuffer(this, length, usage, pool);
  return S_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** out, HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateIndexBuffer(%u,%u,%u,%u)", length, usage, format, pool);
  // The index format is fixed at creation, and just the 16-bit and 32-bit ones exist.
  if (!out || length == 0 || length > kMaxBufferBytes || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  *out = new IndexBuffer(this, length, usage, format, pool);
  return S_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   DWORD quality, BOOL lockable, IDirect3DSurface9** out, HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateRenderTarget(%u,%u,%u,%u,%u,%d)", width, height, format, multiSample, quality, lockable);
  // Compressed formats fail the pixel size test, which keeps render targets to formats where each
  // pixel has its own address.
  if (!out || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      LayoutOf(format).bytesPerPixel == 0 || IsDepthFormat(format)) {
    return D3DERR_INVALIDCALL;
  }
  // The multisample type is kept in the description but the surface holds one value a pixel.
  // GetRenderTargetData refuses a source that has such a type.
  const D3DSURFACE_DESC d = {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample,
                             quality, width, height};
  *out = new Surface(this, nullptr, d, lockable != 0);
  return S_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                          IDirect3DSurface9** out, HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateDepthStencilSurface(%u,%u,%u,%u,%u,%d)", width, height, format, multiSample, quality, discard);
  if (!out || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      !IsDepthFormat(format)) {
    return D3DERR_INVALIDCALL;
  }
  // `discard` is logged and has no further effect, and these surfaces cannot be locked.
  const D3DSURFACE_DESC d = {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample,
                             quality, width, height};
  *out = new Surface(this, nullptr, d, false);
  return S_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE*) {
  Guard g(this);
  GW_D3D9_LOG("CreateOffscreenPlainSurface(%u,%u,%u,%u)", width, height, format, pool);
  // Unlike render targets, plain surfaces may be compressed. The managed pool is refused, and a
  // surface in the default pool cannot be locked.
  if (!out || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      pool == D3DPOOL_MANAGED || IsDepthFormat(format) ||
      (LayoutOf(format).bytesPerPixel == 0 && LayoutOf(format).blockBytes == 0)) {
    return D3DERR_INVALIDCALL;
  }
  const D3DSURFACE_DESC d = {format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
  *out = new Surface(this, nullptr, d, pool != D3DPOOL_DEFAULT);
  return S_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
  Guard g(this);
  GW_D3D9_LOG("CreateVertexDeclaration()");
  if (!elements || !out) return D3DERR_INVALIDCALL;
  // Each element: a stream below 16, a known type (unused ones are not read), method
  // and usage, a usage index below 16, a four-byte aligned offset, and no usage and
  // index twice.
  UINT n = 0;
  for (; elements[n].Stream != 0xFF; ++n) {
    const D3DVERTEXELEMENT9& e = elements[n];
    // The limit of 64 elements also ends the walk over a list that has no end marker.
    if (n >= 64 || e.Stream >= 16 || e.Type > D3DDECLTYPE_UNUSED || e.Method > 6 || e.Usage > 13 ||
        e.UsageIndex >= 16 || e.Offset % 4 != 0) {
      return D3DERR_INVALIDCALL;
    }
    // Compares with all earlier elements; with at most 64 of them this stays cheap. Two elements
    // of the same usage are fine if their usage index differs.
    for (UINT k = 0; k < n; ++k) {
      if (elements[k].Usage == e.Usage && elements[k].UsageIndex == e.UsageIndex) return D3DERR_INVALIDCALL;
    }
  }
  *out = new VertexDeclaration(this, elements);
  return S_OK;
}

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) {
  // This form has no length from its caller, so the largest permitted size stands in for it and
  // the end token has to come within that.
  return CreateVertexShader(function, D3D9MaxShaderBytes, out);
}

HRESULT Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out) {
  return CreatePixelShader(function, D3D9MaxShaderBytes, out);
}

// The program is read up to its end token within byteCount, translated (a program the
// translator refuses is refused here) and, with a GL renderer, compiled.
template <class S>
HRESULT Device::MakeShader(const DWORD* function, UINT byteCount, DWORD kind, S** out) {
  Guard g(this);
  if (!function || !out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  bool marker = false;
  // The length is found first, and 0 means that no end token was found in the given range.
  // Translate then reads the measured bytes only.
  const size_t bytes = d3d9sh::Measure(function, byteCount, kind, &marker);
  d3d9sh::Translation code;
  std::string error;
  if (bytes == 0 || !d3d9sh::Translate(function, bytes, kind, &code, &error)) {
    // Translate explains its refusals in `error`; an empty one therefore points to the measuring
    // step.
    Trace("shader refused: %s", error.empty() ? "no end token within the program's length" : error.c_str());
    return D3DERR_INVALIDCALL;
  }
  // The translation is moved into the shader object, so `code` must not be used after this; the
  // compile step reads it back through Code().
  auto* shader = new Shader<typename S::Interface>(this, marker, std::move(code));
  if (gl_ && !gl_->CompileShader(shader->Code(), &shader->glName, &error)) {
    Trace("shader refused by the GL compiler: %s", error.c_str());
    // The half-made shader is released like any other, which also gives back its hold on the
    // device. `out` is still null from above.
    shader->Release();
    return D3DERR_INVALIDCALL;
  }
  *out = shader;
  return S_OK;
}

HRESULT Device::CreateVertexShader(const DWORD* function, UINT byteCount, IDirect3DVertexShader9** out) {
  // Logged before the call lock is taken; the log has a mutex of its own.
  GW_D3D9_LOG("CreateVertexShader()");
  if (!out) return D3DERR_INVALIDCALL;
  // MakeShader works on the concrete class, so the result goes through a local and is converted to
  // the interface afterwards. After a failure the local is null, and so is the caller's pointer.
  VertexShader* shader = nullptr;
  const HRESULT hr = MakeShader(function, byteCount, 0xFFFEu, &shader);
  if (out) *out = shader;
  return hr;
}

HRESULT Device::CreatePixelShader(const DWORD* function, UINT byteCount, IDirect3DPixelShader9** out) {
  GW_D3D9_LOG("CreatePixelShader()");
  if (!out) return D3DERR_INVALIDCALL;
  PixelShader* shader = nullptr;
  const HRESULT hr = MakeShader(function, byteCount, 0xFFFFu, &shader);
  if (out) *out = shader;
  return hr;
}

void Device::Trace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Room is left below the full size and longer messages are cut. This goes to the debug output
  // whether or not calls are being recorded.
  std::vsnprintf(text, sizeof text - 2, format, args);
  va_end(args);
  std::string line = std::string("Direct3D 9: ") + text + "\n";
  OutputDebugStringA(line.c_str());
}

HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) {
  Guard g(this);
  GW_D3D9_LOG("CreateQuery(%u)", type);
  // The kind is judged before `out`, so a caller can ask with a null pointer and still learn that
  // a kind is not available.
  if (type != D3DQUERYTYPE_OCCLUSION && type != D3DQUERYTYPE_EVENT && type != D3DQUERYTYPE_TIMESTAMP) {
    return D3DERR_NOTAVAILABLE;
  }
  if (type == D3DQUERYTYPE_OCCLUSION && g_occlusionQueriesRefused.load()) {
    if (out) *out = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  if (!out) return S_OK;  // asks only whether the kind is supported
  *out = new Query(this, type);
  return S_OK;
}

namespace {

RECT WholeOf(const D3DSURFACE_DESC& d) {
  return {0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
}

// Copies a rectangle between surfaces of one format, at the same size.
void CopyRect(Surface* src, const RECT& r, Surface* dst, LONG dx, LONG dy) {
  // Copies row by row with no checks: the caller has tested both rectangles and the matching
  // formats, brought the pixels down and marked the destination as written.
  const FormatLayout layout = LayoutOf(src->Desc().Format);
  if (layout.blockBytes) {
    // Block rows are copied whole, with the count rounded up: 10 pixel rows are 3 block rows.
    // Offsets advance by 4 pixels because At and ReadAt divide by the block size.
    const LONG rows = std::max<LONG>(1, (r.bottom - r.top + 3) / 4);
    const size_t bytes = static_cast<size_t>(std::max<LONG>(1, (r.right - r.left + 3) / 4)) * layout.blockBytes;
    for (LONG y = 0; y < rows; ++y) {
      std::memmove(dst->At(dx, dy + 4 * y), src->ReadAt(r.left, r.top + 4 * y), bytes);
    }
    return;
  }
  const size_t bytes = static_cast<size_t>(r.right - r.left) * layout.bytesPerPixel;
  for (LONG y = 0; y < r.bottom - r.top; ++y) {
    std::memmove(dst->At(dx, dy + y), src->ReadAt(r.left, r.top + y), bytes);
  }
}

}  // namespace

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                            const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
  Guard g(this);
  GW_D3D9_LOG("StretchRect(%p,%p,%u)", static_cast<void*>(source), static_cast<void*>(dest), filter);
  Surface* s = static_cast<Surface*>(source);
  Surface* d = static_cast<Surface*>(dest);
  // A copy within one surface is refused, so the code below need not care about overlapping rows.
  if (!s || !d || s == d || s->Desc().Pool != D3DPOOL_DEFAULT || d->Desc().Pool != D3DPOOL_DEFAULT) {
    return D3DERR_INVALIDCALL;
  }
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  const D3DFORMAT f = s->Desc().Format;
  // Like the hardware, the two 8-bit colour layouts convert into each other.
  auto argb = [](D3DFORMAT x) { return x == D3DFMT_A8R8G8B8 || x == D3DFMT_X8R8G8B8; };
  const bool sameLayout = f == d->Desc().Format || (argb(f) && argb(d->Desc().Format));
  // Compressed and depth surfaces are not copied here, which lets the loops below address single
  // pixels.
  if (!sameLayout || LayoutOf(f).bytesPerPixel == 0 || IsDepthFormat(f)) return D3DERR_INVALIDCALL;
  const RECT sr = sourceRect ? *sourceRect : WholeOf(s->Desc());
  const RECT dr = destRect ? *destRect : WholeOf(d->Desc());
  if (!s->InRect(sr) || !d->InRect(dr)) return D3DERR_INVALIDCALL;
  // A renderer copies a rectangle of the same size in GL, where both surfaces' pixels stay.
  if (gl_ && sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top &&
      gl_->CopyRect(s, sr, d, dr)) {
    return S_OK;
  }
  // The destination is fetched as well, since a copy into part of it must keep the rest.
  // WroteMemory follows both, or the second fetch would be skipped.
  SyncToMemory(s);
  SyncToMemory(d);
  WroteMemory(d);
  const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  // A surface of one value gives that value to every destination pixel, at any size and
  // filter (a blend of equal values is that value): a copy over the whole destination
  // owes it there too.
  {
    unsigned char pixel[4];
    UINT pixelBytes = 0;
    // OwedFill only reads the source's value and leaves the fill owed there. If the destination
    // cannot owe it, because it is locked or of another pixel size, the ordinary copy below takes
    // over.
    if (dr.left == 0 && dr.top == 0 && static_cast<UINT>(dw) == d->Desc().Width &&
        static_cast<UINT>(dh) == d->Desc().Height && s->OwedFill(pixel, &pixelBytes) &&
        d->OweFill(pixel, pixelBytes)) {
      return S_OK;
    }
  }
  // A copy over the whole destination writes every pixel: a fill it still owes is
  // overwritten unwritten. Without a GL renderer, a destination that still holds the
  // last whole copy of the same source, unchanged on both sides, already has its pixels.
  const bool wholeDest = dr.left == 0 && dr.top == 0 && static_cast<UINT>(dw) == d->Desc().Width &&
                         static_cast<UINT>(dh) == d->Desc().Height;
  // A locked surface may change through its holder's pointer without a mark, and a source with a
  // fill still owed has bytes that are not yet its pixels. In both cases the versions prove
  // nothing, so the shortcut is not used.
  const bool keepsCopy = wholeDest && !gl_ && !s->IsLocked() && !d->IsLocked() && !s->Owes();
  if (keepsCopy) {
    const Surface::WholeCopy& last = d->lastWholeCopy;
    // Equal versions mean that neither surface's bytes were touched since that copy. Filter and
    // source rectangle have to match too, since either would change the result.
    if (last.source == s->Id() && last.sourceVersion == s->BytesVersion() &&
        last.destVersion == d->BytesVersion() && last.filter == filter && last.rect.left == sr.left &&
        last.rect.top == sr.top && last.rect.right == sr.right && last.rect.bottom == sr.bottom) {
      // The destination may have been cleared since the last copy, with the clear still owed. The
      // copied pixels lie unchanged beneath it, so dropping the fill brings them back without
      // writing a byte.
      d->DropOwedFill();
      return S_OK;
    }
  }
  // Without this, the first call of At below would write out a fill that the copy then replaces. A
  // copy over part of the destination needs that fill and keeps it.
  if (wholeDest && !d->IsLocked()) d->DropOwedFill();
  // What the destination holds after the copy, and of which source.
  auto keep = [&] {
    // Has to run after the pixels are written: the copy itself marks the destination, and the
    // version recorded must be the one that includes it.
    if (keepsCopy) d->lastWholeCopy = {s->Id(), s->BytesVersion(), d->BytesVersion(), sr, filter};
  };
  // At equal size each pixel falls on one source pixel, so the filter makes no difference.
  if (sw == dw && sh == dh) {
    CopyRect(s, sr, d, dr.left, dr.top);
    keep();
    return S_OK;
  }
  const UINT bpp = LayoutOf(f).bytesPerPixel;
  // Blending works byte by byte, which is right only where a channel is one byte. Other formats
  // take the nearest pixel even when linear filtering is asked for.
  const bool linear = filter == D3DTEXF_LINEAR && bpp == 4 &&
                      (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8B8G8R8 || f == D3DFMT_X8B8G8R8);
  // The source columns of every destination column, computed once for all rows.
  struct Column {
    LONG nearest, x0, x1;
    double t;
  };
  std::vector<Column> columns(static_cast<size_t>(dw));
  for (LONG x = 0; x < dw; ++x) {
    Column& c = columns[static_cast<size_t>(x)];
    // Pixel centres are mapped onto each other: from 4 columns to 2, column 0 takes source column
    // 1 and column 1 takes 3.
    c.nearest = std::clamp<LONG>(static_cast<LONG>((x + 0.5) * sw / dw), 0, sw - 1);
    // The two neighbours and the share of the second. In the same 4 to 2 case column 0 lands at
    // 0.5, which is columns 0 and 1 with a share of 0.5. The clamp repeats the edge pixel beyond
    // the outermost centres.
    const double cx = std::clamp((x + 0.5) * sw / dw - 0.5, 0.0, static_cast<double>(sw - 1));
    c.x0 = static_cast<LONG>(cx);
    c.x1 = std::min(c.x0 + 1, sw - 1);
    c.t = cx - c.x0;
  }
  for (LONG y = 0; y < dh; ++y) {
    unsigned char* out = d->At(dr.left, dr.top + y);
    if (!linear) {
      // The same centre rule as for columns, applied to rows.
      const LONG py = std::clamp<LONG>(static_cast<LONG>((y + 0.5) * sh / dh), 0, sh - 1);
      // The row pointer starts at the rectangle's left edge, so the column numbers count from
      // there and not from the surface's edge.
      const unsigned char* row = s->ReadAt(sr.left, sr.top + py);
      // A copy of a constant four bytes is kept apart from the general loop, as the compiler can
      // turn it into a single load and store.
      if (bpp == 4) {
        for (const Column& c : columns) {
          std::memcpy(out, row + static_cast<size_t>(c.nearest) * 4, 4);
          out += 4;
        }
        continue;
      }
      for (const Column& c : columns) {
        std::memcpy(out, row + static_cast<size_t>(c.nearest) * bpp, bpp);
        out += bpp;
      }
      continue;
    }
    const double cy = std::clamp((y + 0.5) * sh / dh - 0.5, 0.0, static_cast<double>(sh - 1));
    // At the last row both neighbours are the same row, and the blend gives it back unchanged.
    const LONG y0 = static_cast<LONG>(cy), y1 = std::min(y0 + 1, sh - 1);
    const double ty = cy - y0;
    const unsigned char* row0 = s->ReadAt(sr.left, sr.top + y0);
    const unsigned char* row1 = s->ReadAt(sr.left, sr.top + y1);
    for (const Column& col : columns) {
      const unsigned char* p00 = row0 + static_cast<size_t>(col.x0) * 4;
      const unsigned char* p10 = row0 + static_cast<size_t>(col.x1) * 4;
      const unsigned char* p01 = row1 + static_cast<size_t>(col.x0) * 4;
      const unsigned char* p11 = row1 + static_cast<size_t>(col.x1) * 4;
      // All four bytes are blended alike, the alpha or unused one included.
      for (int c = 0; c < 4; ++c) {
        const double top = p00[c] + (p10[c] - p00[c]) * col.t;
        const double bottom = p01[c] + (p11[c] - p01[c]) * col.t;
        // The blend lies in 0..255, where adding a half and truncating rounds exactly as
        // lround does (halves away from zero).
        out[c] = static_cast<unsigned char>(static_cast<long>(top + (bottom - top) * ty + 0.5));
      }
      out += 4;
    }
  }
  // The record is made for scaled copies as well, where repeating the work would cost most.
  keep();
  return S_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
  Guard g(this);
  GW_D3D9_LOG("GetRenderTargetData(%p,%p)", static_cast<void*>(renderTarget), static_cast<void*>(dest));
  Surface* s = static_cast<Surface*>(renderTarget);
  Surface* d = static_cast<Surface*>(dest);
  // The two surfaces must agree in format and size, because the copy neither converts nor scales.
  // The destination has to be in system memory.
  if (!s || !d || s->Desc().Pool != D3DPOOL_DEFAULT || d->Desc().Pool != D3DPOOL_SYSTEMMEM ||
      s->Desc().Format != d->Desc().Format || s->Desc().Width != d->Desc().Width ||
      s->Desc().Height != d->Desc().Height || s->Desc().MultiSampleType != D3DMULTISAMPLE_NONE) {
    return D3DERR_INVALIDCALL;
  }
  SyncToMemory(s);
  // The destination is not fetched first: all of its pixels are about to be replaced.
  WroteMemory(d);
  CopyRect(s, WholeOf(s->Desc()), d, 0, 0);
  return S_OK;
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const POINT* destPoint) {
  Guard g(this);
  GW_D3D9_LOG("UpdateSurface(%p,%p)", static_cast<void*>(source), static_cast<void*>(dest));
  Surface* s = static_cast<Surface*>(source);
  Surface* d = static_cast<Surface*>(dest);
  // Pixels go one way here, from system memory to the default pool; GetRenderTargetData is the way
  // back.
  if (!s || !d || s->Desc().Pool != D3DPOOL_SYSTEMMEM || d->Desc().Pool != D3DPOOL_DEFAULT ||
      s->Desc().Format != d->Desc().Format) {
    return D3DERR_INVALIDCALL;
  }
  const RECT sr = sourceRect ? *sourceRect : WholeOf(s->Desc());
  const LONG dx = destPoint ? destPoint->x : 0, dy = destPoint ? destPoint->y : 0;
  // The destination rectangle takes the source's size, and both are then held to the same bounds
  // test: a copy that would stick out is refused, not clipped.
  const RECT dr = {dx, dy, dx + sr.right - sr.left, dy + sr.bottom - sr.top};
  if (!s->InRect(sr) || !d->InRect(dr)) return D3DERR_INVALIDCALL;
  // Only part of the destination may be replaced, so its present pixels are needed in memory
  // first.
  SyncToMemory(d);
  WroteMemory(d);
  CopyRect(s, sr, d, dx, dy);
  return S_OK;
}

bool Device::LogDrawCall(char* call, std::size_t size, const char* format, ...) {
  // The return value tells the draw methods whether there is text to record. They log before they
  // check their arguments, so a refused draw is among the calls but not among the recorded draws.
  if (!g_recording.load(std::memory_order_relaxed)) return false;
  va_list args;
  va_start(args, format);
  std::vsnprintf(call, size, format, args);
  va_end(args);
  GW_D3D9_LOG("%s", call);
  return true;
}

void Device::RecordDraw(const char* call) {
  if (!g_recording.load(std::memory_order_relaxed)) return;
  // A snapshot of states and bindings as they are at this draw; shader constants, sampler states
  // and viewport are not in it. The caller's Guard keeps the bindings still while it is filled.
  D3D9LocalDraw draw;
  draw.call = call;
  std::copy(renderStates_, renderStates_ + kD3DRenderStateCount, draw.renderStates);
  for (int i = 0; i < 4; ++i) draw.renderTargets[i] = renderTargets_[i];
  draw.depthStencil = depthStencil_;
  // The interface is taken only for a slot that is bound, since an empty slot may have an old
  // pointer left in `textureInterfaces_`.
  for (int i = 0; i < kSamplerSlots; ++i) draw.textures[i] = textures_[i] ? textureInterfaces_[i] : nullptr;
  for (int i = 0; i < 16; ++i) {
    draw.streams[i] = streams_[i] ? streams_[i]->Interface() : nullptr;
    draw.offsets[i] = offsets_[i];
    draw.strides[i] = strides_[i];
  }
  draw.indices = indices_ ? indices_->Interface() : nullptr;
  draw.declaration = declaration_ ? static_cast<IDirect3DVertexDeclaration9*>(declaration_) : nullptr;
  // Two casts are needed, first to the concrete shader and then to its interface, because the
  // stored Counted pointer is not the interface's address.
  draw.vertexShader = vertexShader_ ? static_cast<IDirect3DVertexShader9*>(static_cast<VertexShader*>(vertexShader_))
                                    : nullptr;
  draw.pixelShader = pixelShader_ ? static_cast<IDirect3DPixelShader9*>(static_cast<PixelShader*>(pixelShader_))
                                  : nullptr;
  std::lock_guard<std::mutex> lock(logMutex_);
  draws_.push_back(draw);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  Guard g(this);
  char call[96] = "";
  const bool keep = LogDrawCall(call, sizeof call, "DrawPrimitive(%u,%u,%u)", type, startVertex, primitiveCount);
  // A draw needs an open scene and a declaration. In memory-only mode a valid one succeeds without
  // changing pixels, with one exception in DrawPrimitiveUP.
  if (!inScene_ || !declaration_) return D3DERR_INVALIDCALL;
  if (keep) RecordDraw(call);
  if (gl_) gl_->Draw(type, primitiveCount, startVertex, false, 0, 0, nullptr, nullptr, D3DFMT_UNKNOWN, 0, 0);
  return S_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                     UINT startIndex, UINT primitiveCount) {
  Guard g(this);
  char call[128] = "";
  const bool keep = LogDrawCall(call, sizeof call, "DrawIndexedPrimitive(%u,%d,%u,%u,%u,%u)", type, baseVertex,
                                minIndex, vertexCount, startIndex, primitiveCount);
  // In addition to the scene and the declaration an index buffer must be bound. The vertex range
  // is logged but not checked.
  if (!inScene_ || !declaration_ || !indices_) return D3DERR_INVALIDCALL;
  if (keep) RecordDraw(call);
  if (gl_) gl_->Draw(type, primitiveCount, 0, true, baseVertex, startIndex, nullptr, nullptr, D3DFMT_UNKNOWN, 0, 0);
  return S_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  Guard g(this);
  char call[96] = "";
  const bool keep = LogDrawCall(call, sizeof call, "DrawPrimitiveUP(%u,%u,%u)", type, primitiveCount, stride);
  if (!inScene_ || !declaration_ || !vertices || stride == 0) return D3DERR_INVALIDCALL;
  if (keep) RecordDraw(call);
  if (gl_) {
    // The vertices come straight from the caller's memory, so the stream bindings are not used and
    // the stride goes along with the pointer.
    gl_->Draw(type, primitiveCount, 0, false, 0, 0, vertices, nullptr, D3DFMT_UNKNOWN, stride, 0);
    return S_OK;
  }
  // Without a renderer one kind of draw is carried out: the rectangle that both present shaders
  // draw. It has to be a strip of two triangles, that is four vertices, with at least the 16 bytes
  // each of x, y, u and v that PresentDraw reads.
  const bool present = vertexShader_ && pixelShader_ &&
                       static_cast<VertexShader*>(vertexShader_)->IsPresentShader() &&
                       static_cast<PixelShader*>(pixelShader_)->IsPresentShader();
  if (present && type == D3DPT_TRIANGLESTRIP && primitiveCount == 2 && stride >= 16) {
    PresentDraw(static_cast<const float*>(vertices), stride);
  }
  return S_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                       UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                       const void* vertices, UINT stride) {
  Guard g(this);
  char call[128] = "";
  const bool keep = LogDrawCall(call, sizeof call, "DrawIndexedPrimitiveUP(%u,%u,%u,%u,%u,%u)", type,
                                minVertexIndex, vertexCount, primitiveCount, indexFormat, stride);
  if (!inScene_ || !declaration_ || !indices || !vertices || stride == 0 ||
      (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  if (keep) RecordDraw(call);
  // The last argument is the number of vertices the indices may reach: a minimum of 4 and a count
  // of 10 give 14.
  if (gl_) gl_->Draw(type, primitiveCount, 0, true, 0, 0, vertices, indices, indexFormat, stride, minVertexIndex + vertexCount);
  return S_OK;
}

namespace {

HRESULT CopyConstants(float (*bank)[4], UINT start, const float* data, UINT count, bool in) {
  // `start` is tested first so that the subtraction cannot wrap. From register 250, six registers
  // fit and seven are refused; nothing is copied in part.
  if (!data || start > 256 || count > 256 - start) return D3DERR_INVALIDCALL;
  if (in) {
    std::memcpy(bank[start], data, count * sizeof(float[4]));
  } else {
    // One helper serves both directions. The cast is sound because the getters, which pass `in` as
    // false, were given a writable pointer.
    std::memcpy(const_cast<float*>(data), bank[start], count * sizeof(float[4]));
  }
  return S_OK;
}

}  // namespace

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  Guard g(this);
  GW_D3D9_LOG("SetVertexShaderConstantF(%u,%u)", start, count);
  // The version goes up before the arguments are checked, so a higher version means a possible
  // change. What must hold is the reverse: constants do not change without it.
  ++vertexConstantsVersion_;
  return CopyConstants(vertexConstants_, start, data, count, true);
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
  Guard g(this);
  return CopyConstants(vertexConstants_, start, data, count, false);
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  Guard g(this);
  GW_D3D9_LOG("SetPixelShaderConstantF(%u,%u)", start, count);
  ++pixelConstantsVersion_;
  return CopyConstants(pixelConstants_, start, data, count, true);
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
  Guard g(this);
  return CopyConstants(pixelConstants_, start, data, count, false);
}

namespace {

template <class T, size_t N>
HRESULT CopyIn(T (*bank)[N], UINT start, const T* data, UINT count) {
  // The same range rule as CopyConstants with 16 registers. N is the number of values per register
  // and comes from the bank's type.
  if (!data || start > 16 || count > 16 - start) return D3DERR_INVALIDCALL;
  std::memcpy(bank[start], data, count * sizeof(T[N]));
  return S_OK;
}

}  // namespace

HRESULT Device::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  Guard g(this);
  GW_D3D9_LOG("SetVertexShaderConstantI(%u,%u)", start, count);
  ++vertexConstantsVersion_;
  return CopyIn(vertexIntConstants_, start, data, count);
}

HRESULT Device::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  Guard g(this);
  GW_D3D9_LOG("SetPixelShaderConstantI(%u,%u)", start, count);
  ++pixelConstantsVersion_;
  return CopyIn(pixelIntConstants_, start, data, count);
}

HRESULT Device::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  Guard g(this);
  GW_D3D9_LOG("SetVertexShaderConstantB(%u,%u)", start, count);
  if (!data || start > 16 || count > 16 - start) return D3DERR_INVALIDCALL;
  // Any nonzero value is stored as true, so callers may pass other values than 1. The version
  // moves only after the arguments have passed.
  for (UINT i = 0; i < count; ++i) vertexBoolConstants_[start + i] = data[i] != 0;
  ++vertexConstantsVersion_;
  return S_OK;
}

HRESULT Device::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  Guard g(this);
  GW_D3D9_LOG("SetPixelShaderConstantB(%u,%u)", start, count);
  if (!data || start > 16 || count > 16 - start) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < count; ++i) pixelBoolConstants_[start + i] = data[i] != 0;
  ++pixelConstantsVersion_;
  return S_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, DWORD colour) {
  Guard g(this);
  GW_D3D9_LOG("ColorFill(%p,0x%08X)", static_cast<void*>(surface), colour);
  Surface* s = static_cast<Surface*>(surface);
  // Depth surfaces and surfaces outside the default pool are refused.
  if (!s || s->Desc().Pool != D3DPOOL_DEFAULT || (s->Desc().Usage & D3DUSAGE_DEPTHSTENCIL)) {
    return D3DERR_INVALIDCALL;
  }
  const RECT r = rect ? *rect : WholeOf(s->Desc());
  unsigned char px[4];
  // Stricter than Clear: a rectangle that leaves the surface or a format that cannot be encoded is
  // an error here, where Clear clips the one and passes over the other.
  if (!s->InRect(r) || !EncodeColour(s->Desc().Format, colour, px)) return D3DERR_INVALIDCALL;
  if (gl_ && gl_->Fill(s, r, colour)) return S_OK;
  // As in Clear, the fetch comes before the mark, because the pixels outside the rectangle stay.
  SyncToMemory(s);
  WroteMemory(s);
  const UINT bpp = LayoutOf(s->Desc().Format).bytesPerPixel;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) std::memcpy(s->At(x, y), px, bpp);
  }
  return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  Guard g(this);
  // The null test has to come before the log line, which reads the fields. A null call therefore
  // leaves no trace in the log.
  if (!viewport) return D3DERR_INVALIDCALL;
  GW_D3D9_LOG("SetViewport(%u,%u,%u,%u,%g,%g)", viewport->X, viewport->Y, viewport->Width, viewport->Height,
      static_cast<double>(viewport->MinZ), static_cast<double>(viewport->MaxZ));
  viewport_ = *viewport;
  return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
  Guard g(this);
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return S_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
  Guard g(this);
  if (!rect) return D3DERR_INVALIDCALL;
  GW_D3D9_LOG("SetScissorRect(%d,%d,%d,%d)", static_cast<int>(rect->left), static_cast<int>(rect->top),
      static_cast<int>(rect->right), static_cast<int>(rect->bottom));
  // Set without comparing, so the same rectangle given twice counts as a change each time.
  scissorDirty_ = true;
  scissor_[0] = rect->left;
  scissor_[1] = rect->top;
  scissor_[2] = rect->right;
  scissor_[3] = rect->bottom;
  return S_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) {
  Guard g(this);
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = RECT{scissor_[0], scissor_[1], scissor_[2], scissor_[3]};
  return S_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  Guard g(this);
  // Planes 0 to 5 exist; each is four floats.
  if (index >= 6 || !plane) return D3DERR_INVALIDCALL;
  GW_D3D9_LOG("SetClipPlane(%u,%g,%g,%g,%g)", static_cast<unsigned>(index), static_cast<double>(plane[0]),
      static_cast<double>(plane[1]), static_cast<double>(plane[2]), static_cast<double>(plane[3]));
  for (int i = 0; i < 4; ++i) clipPlanes_[index][i] = plane[i];
  // The version lets a reader notice new planes by comparing one number and not 24 floats.
  ++clipVersion_;
  return S_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  Guard g(this);
  if (index >= 6 || !plane) return D3DERR_INVALIDCALL;
  for (int i = 0; i < 4; ++i) plane[i] = clipPlanes_[index][i];
  return S_OK;
}

namespace {

// Level 0 of a 2D texture bound to a sampler, when it holds 32-bit colour pixels.
Surface* ColourLevel0(IDirect3DBaseTexture9* texture) {
  // Cube textures are ruled out before the cast to the 2D interface, which would be wrong for
  // them.
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) return nullptr;
  IDirect3DSurface9* level = nullptr;
  if (static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &level) < 0) return nullptr;
  // GetSurfaceLevel added a reference to the texture, which is given back at once. The returned
  // pointer stays good while the texture is bound.
  level->Release();  // the texture keeps it
  Surface* s = static_cast<Surface*>(level);
  const D3DFORMAT f = s->Desc().Format;
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 ? s : nullptr;
}

}  // namespace

// The present shaders' draw: the rectangle of the four vertices (Direct3D's rule:
// pixel centres at whole screen coordinates, clip -1..1 over 0..width), the image
// sampled linearly with clamping, every channel mapped through the gamma line.
void Device::PresentDraw(const float* vertices, UINT stride) {
  // Runs in memory-only mode, so no pixels have to be fetched from GL. If a surface is missing or
  // has another format, the draw quietly does nothing.
  Surface* target = renderTargets_[0];
  Surface* image = ColourLevel0(textures_[0] ? textureInterfaces_[0] : nullptr);
  Surface* line = ColourLevel0(textures_[1] ? textureInterfaces_[1] : nullptr);
  if (!target || !image || !line) return;
  const D3DFORMAT tf = target->Desc().Format;
  if (tf != D3DFMT_A8R8G8B8 && tf != D3DFMT_X8R8G8B8) return;
  // The stride is in bytes, so the step is made on a char pointer. The first four floats of a
  // vertex are x, y, u and v.
  auto vertex = [&](int i) { return reinterpret_cast<const float*>(reinterpret_cast<const char*>(vertices) + i * stride); };
  float x0 = vertex(0)[0], x1 = x0, y0 = vertex(0)[1], y1 = y0, u0 = vertex(0)[2], v0 = vertex(0)[3];
  float u1 = u0, v1 = v0;
  // Finds the rectangle's edges together with the texture coordinate at each, so the order of the
  // vertices does not matter and a flipped image stays flipped. Clip y points up, so the largest y
  // is the top edge.
  for (int i = 1; i < 4; ++i) {
    const float* v = vertex(i);
    if (v[0] < x0) { x0 = v[0]; u0 = v[2]; }
    if (v[0] > x1) { x1 = v[0]; u1 = v[2]; }
    if (v[1] > y0) { y0 = v[1]; v0 = v[3]; }
    if (v[1] < y1) { y1 = v[1]; v1 = v[3]; }
  }
  const double W = target->Desc().Width, H = target->Desc().Height;
  // Clip -1..1 becomes 0..W, and y is turned over. On a target 640 wide, x = -1 gives 0 and x = 1
  // gives 640.
  const double left = (x0 + 1.0) * 0.5 * W, right = (x1 + 1.0) * 0.5 * W;
  const double top = (1.0 - y0) * 0.5 * H, bottom = (1.0 - y1) * 0.5 * H;
  // Written as negated comparisons so that a coordinate that is not a number also ends the draw.
  if (!(right > left) || !(bottom > top)) return;
  // With pixel centres at whole coordinates, rounding both edges up takes the left edge in and
  // leaves the right one out: from 0.5 to 3.0 the pixels are 1 and 2. Two rectangles that share an
  // edge do not draw a column twice. The result is then clipped to the target.
  const LONG px0 = std::max<LONG>(0, static_cast<LONG>(std::ceil(left)));
  const LONG px1 = std::min<LONG>(static_cast<LONG>(W), static_cast<LONG>(std::ceil(right)));
  const LONG py0 = std::max<LONG>(0, static_cast<LONG>(std::ceil(top)));
  const LONG py1 = std::min<LONG>(static_cast<LONG>(H), static_cast<LONG>(std::ceil(bottom)));
  const LONG iw = static_cast<LONG>(image->Desc().Width), ih = static_cast<LONG>(image->Desc().Height);
  const LONG lw = static_cast<LONG>(line->Desc().Width);
  if (px1 <= px0 || py1 <= py0 || iw <= 0 || ih <= 0 || lw <= 0) return;
  // Every channel value's place on the gamma line, and each column's sample position: a
  // pixel that falls on a texel centre takes the texel through the line at once (the same
  // result as the blend, whose weights are then 0).
  auto lineIndex = [lw](double value) {
    const double at = value * 0.99609375 + 0.001953125;
    return std::clamp<LONG>(static_cast<LONG>(std::floor(at * lw)), 0, lw - 1);
  };
  // A sample within a thousandth of a texel's centre is on it (the vertices' single
  // precision moved it): the neighbour's share, under a quarter of a level, cannot move
  // the value past the half level where the gamma line's index changes.
  auto OnTexel = [](double at) {
    const double nearest = std::round(at);
    return std::fabs(at - nearest) < 1e-3 ? nearest : at;
  };
  unsigned char table[3][256];
  // All 256 levels are looked up once, so unblended pixels need one table access per channel. Each
  // channel reads its own byte of the line's texel.
  for (int level = 0; level < 256; ++level) {
    const unsigned char* texel = line->At(lineIndex(level / 255.0), 0);
    for (int c = 0; c < 3; ++c) table[c][level] = texel[c];
  }
  struct Column {
    LONG tx0, tx1;
    double fx;
  };
  std::vector<Column> columns(static_cast<size_t>(px1 - px0));
  for (LONG px = px0; px < px1; ++px) {
    // The position between the edges gives u, then the half is taken off because texel centres lie
    // at halves. If the edges are at -0.5 and 639.5 and the image is 640 wide, pixel 10 gets 10.5
    // - 0.5 = 10, exactly on a texel.
    const double u = u0 + (u1 - u0) * ((px - left) / (right - left));
    const double sx = OnTexel(std::clamp(u * iw - 0.5, 0.0, static_cast<double>(iw - 1)));
    const LONG tx0 = static_cast<LONG>(sx);
    columns[static_cast<size_t>(px - px0)] = {tx0, std::min(tx0 + 1, iw - 1), sx - tx0};
  }
  // Both surfaces hold four bytes a pixel (checked above): rows are read through their
  // first pixel.
  bool identity = true;
  // True when the gamma line changes nothing, so bytes may be copied without the table.
  for (int level = 0; level < 256 && identity; ++level) {
    identity = table[0][level] == level && table[1][level] == level && table[2][level] == level;
  }
  bool straight = true;  // every column on its own texel, the next column on the next texel
  for (size_t k = 0; k < columns.size() && straight; ++k) {
    // One column off its texel or out of step is enough to rule out the row copy.
    straight = columns[k].fx == 0.0 && columns[k].tx0 == columns[0].tx0 + static_cast<LONG>(k);
  }
  for (LONG py = py0; py < py1; ++py) {
    const double v = v0 + (v1 - v0) * ((py - top) / (bottom - top));
    const double sy = OnTexel(std::clamp(v * ih - 0.5, 0.0, static_cast<double>(ih - 1)));
    // At the last row the lower neighbour is the row itself, so nothing is read past the image.
    const LONG ty0 = static_cast<LONG>(sy), ty1 = std::min(ty0 + 1, ih - 1);
    const double fy = sy - ty0;
    unsigned char* out = target->At(px0, py);
    const unsigned char* row0 = image->ReadAt(0, ty0);
    const unsigned char* row1 = image->ReadAt(0, ty1);
    // The usual case of an unscaled image and a neutral line: the row is copied in one go and its
    // fourth bytes are then set, because the copy brought the image's own along. All three
    // conditions are needed; without any one of them the copy would differ from the loop below.
    if (fy == 0.0 && straight && identity) {
      std::memcpy(out, row0 + 4 * columns[0].tx0, 4 * columns.size());
      for (size_t k = 0; k < columns.size(); ++k) out[4 * k + 3] = 0xFF;
      continue;
    }
    for (LONG px = px0; px < px1; ++px, out += 4) {
      const Column& col = columns[static_cast<size_t>(px - px0)];
      const unsigned char* p00 = row0 + 4 * col.tx0;
      // On a texel in both directions the weights are 0, and the table gives the result without
      // blending.
      if (col.fx == 0.0 && fy == 0.0) {
        for (int c = 0; c < 3; ++c) out[c] = table[c][p00[c]];
        out[3] = 0xFF;
        continue;
      }
      const unsigned char* p10 = row0 + 4 * col.tx1;
      const unsigned char* p01 = row1 + 4 * col.tx0;
      const unsigned char* p11 = row1 + 4 * col.tx1;
      for (int c = 0; c < 3; ++c) {
        // Blends along the upper row, the lower row and then between them. The gamma line is
        // looked up with the unrounded value, which the 256-step table could not take.
        const double a = p00[c] + (p10[c] - p00[c]) * col.fx;
        const double b = p01[c] + (p11[c] - p01[c]) * col.fx;
        const double value = (a + (b - a) * fy) / 255.0;
        out[c] = line->At(lineIndex(value), 0)[c];
      }
      // The target's alpha is always opaque here, whatever the image has.
      out[3] = 0xFF;
    }
  }
}

// ---- the local controls --------------------------------------------------------------

bool Device::IsLost() {
  // Taken under the lock because queries ask from their own methods, outside any device call.
  Guard g(this);
  return lost_ != Loss::kNone;
}

void Device::Lose() {
  Guard g(this);
  // From here Present, Reset and GetData report the loss. Draws and state calls go on as before.
  lost_ = Loss::kLost;
}

void Device::EndLoss() {
  Guard g(this);
  // Has an effect on a lost device alone, so calling it on a working one does not force a Reset.
  if (lost_ == Loss::kLost) lost_ = Loss::kNotReset;
}

std::vector<std::string> Device::Calls() {
  // Returns a copy made under the log's own mutex, so the caller can read it while other threads
  // go on logging.
  std::lock_guard<std::mutex> lock(logMutex_);
  return calls_;
}

void Device::ClearCalls() {
  std::lock_guard<std::mutex> lock(logMutex_);
  // Calls and recorded draws are emptied together under one lock, which keeps the two lists from
  // covering different spans.
  calls_.clear();
  draws_.clear();
}

std::vector<D3D9LocalDraw> Device::Draws() {
  std::lock_guard<std::mutex> lock(logMutex_);
  return draws_;
}

}  // namespace d3d9mem

namespace {
// An unchecked cast: the device passed to the functions below must be one made by this layer and
// must not be null.
d3d9mem::Device* AsDevice(IDirect3DDevice9* device) { return static_cast<d3d9mem::Device*>(device); }
}  // namespace

void D3D9LocalLoseDevice(IDirect3DDevice9* device) { AsDevice(device)->Lose(); }
void D3D9LocalSetQueriesRefused(bool refused) { d3d9mem::SetOcclusionQueriesRefused(refused); }
void D3D9LocalEndDeviceLoss(IDirect3DDevice9* device) { AsDevice(device)->EndLoss(); }
std::vector<std::string> D3D9LocalCalls(IDirect3DDevice9* device) { return AsDevice(device)->Calls(); }
void D3D9LocalClearCalls(IDirect3DDevice9* device) { AsDevice(device)->ClearCalls(); }
std::vector<D3D9LocalDraw> D3D9LocalDraws(IDirect3DDevice9* device) { return AsDevice(device)->Draws(); }
UINT D3D9LocalPresentCount(IDirect3DDevice9* device) { return AsDevice(device)->PresentCount(); }
DWORD D3D9LocalBehaviour(IDirect3DDevice9* device) { return AsDevice(device)->Behaviour(); }
UINT D3D9LocalAdapterOrdinal(IDirect3DDevice9* device) { return AsDevice(device)->Adapter(); }
D3DPRESENT_PARAMETERS D3D9LocalPresentParameters(IDirect3DDevice9* device) {
  return AsDevice(device)->Parameters();
}
UINT D3D9LocalLiveDefaultPoolObjects(IDirect3DDevice9* device) { return AsDevice(device)->LiveDefaultPoolObjects(); }

bool D3D9LocalPixels(IDirect3DSurface9* surface, std::vector<unsigned char>* bytes, int* pitch) {
  if (!surface || !bytes) return false;
  d3d9mem::Surface* s = static_cast<d3d9mem::Surface*>(surface);
  // Drawn pixels may still be with GL, so they are fetched before the bytes are copied. The copy
  // has the surface's own layout, which for compressed formats means rows of blocks; `pitch` may
  // be null.
  s->SyncDevice();
  bytes->assign(s->Bytes(), s->Bytes() + s->ByteCount());
  if (pitch) *pitch = static_cast<int>(s->Pitch());
  return true;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** out) {
  if (!device) return D3DERR_INVALIDCALL;
  // D3DX takes its default 32-bit format when none is given.
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  // Size, usage and pool are judged by CreateTexture, which also cuts a level count above the full
  // chain.
  return device->CreateTexture(width, height, levels, usage, format, pool, out, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** out) {
  if (!device) return D3DERR_INVALIDCALL;
  // The same default format as for 2D textures; without it CreateCubeTexture would refuse the
  // unknown format.
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  return device->CreateCubeTexture(edge, levels, usage, format, pool, out, nullptr);
}
