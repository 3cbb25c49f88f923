// The memory device's classes, shared by the layer's sources (not for users: they see
// D3D9.h and D3D9Local.h).
#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/D3D9Shader.h"
#include "Platform/Window/Win32Window.h"

namespace d3d9gl {
class Renderer;
}

namespace d3d9mem {

// Bytes of a pixel, or of a 4x4 block for block-compressed formats (0 when unknown).
struct FormatLayout {
  UINT bytesPerPixel;
  UINT blockBytes;
};
FormatLayout LayoutOf(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);

constexpr int kSamplerSlots = 20;
// The largest surface side and buffer the device makes (larger descriptions are refused).
constexpr UINT kMaxSurfaceSide = 8192;
constexpr UINT kMaxBufferBytes = 256u << 20;

// Two counts: the caller's (public) and everything (the caller's plus the layer's own
// holds: bindings, containers). The object goes when everything reaches 0.
class Counted {
 public:
  virtual ~Counted() {}
  ULONG AddPublic();
  ULONG ReleasePublic();
  void Hold();
  void Drop();
  int PublicCount() const { return public_.load(); }
  // Held by the layer alone from now on.
  void MakeInternal() { public_ = 0; }

 private:
  std::atomic<int> public_{1};
  std::atomic<int> total_{1};
};

class Device;

// The GL texture of a texture (all its levels and faces) or of a standalone surface;
// name 0 until the GL renderer first needs it.
struct GlImage {
  unsigned name = 0;
  bool cube = false;
  UINT levels = 1;
};

class Surface final : public IDirect3DSurface9, public Counted {
 public:
  // A level of a texture has the texture as container and counts through it.
  Surface(Device* device, Counted* container, const D3DSURFACE_DESC& desc, bool lockable);
  ~Surface() override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** out) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* out) override;
  HRESULT LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  // The newest pixels into the bytes (with a GL renderer).
  void SyncDevice();
  void HoldSurface();
  void DropSurface();
  const D3DSURFACE_DESC& Desc() const { return desc_; }
  bool InRect(const RECT& r) const;
  // The pixels' bytes: a whole-surface fill still owed is written first.
  unsigned char* At(LONG x, LONG y);
  // The same pixel for reading only: looking at it to read changes no version.
  const unsigned char* ReadAt(LONG x, LONG y);
  unsigned char* Bytes() {
    WriteOwedFill();
    bytesTouched_.store(true, std::memory_order_relaxed);
    return bytes_.data();
  }
  size_t ByteCount() const { return bytes_.size(); }
  UINT Pitch() const { return pitch_; }
  // Every pixel of the surface takes the value of `pixel` (bytesPerPixel bytes, 1 to 4);
  // the bytes are written when the pixels are next looked at, so a surface cleared
  // whole frame after frame and never read costs nothing per frame. False (nothing
  // owed) while the surface is locked or for a block-compressed one: the caller writes.
  bool OweFill(const unsigned char* pixel, UINT bytesPerPixel);
  // The owed fill's pixel, when one is owed (for copying a fill to another surface).
  bool OwedFill(unsigned char* pixel, UINT* bytesPerPixel);
  bool Owes() const { return fillOwed_.load(std::memory_order_acquire); }
  // Forgets an owed fill unwritten, for a caller about to write every pixel.
  void DropOwedFill();

  // A number that changes whenever the bytes may have changed since the previous call:
  // every look at the bytes for writing (At, Bytes, a lock, an owed fill written) counts.
  std::uint64_t BytesVersion();
  // Unique among the surfaces of the process, never reused.
  std::uint64_t Id() const { return id_; }
  bool IsLocked() const { return locked_.load(); }
  // The last copy over the whole of this surface, while its bytes are unchanged since
  // (`destVersion`): out of `rect` of surface `source` at its `sourceVersion`, with
  // `filter`. A copy of the same unchanged source finds its pixels already here.
  struct WholeCopy {
    std::uint64_t source = 0;
    std::uint64_t sourceVersion = 0;
    std::uint64_t destVersion = 0;
    RECT rect = {0, 0, 0, 0};
    D3DTEXTUREFILTERTYPE filter = D3DTEXF_NONE;
  };
  WholeCopy lastWholeCopy;

  // Where the newest pixels are, with a GL renderer: the bytes here (cpuNewer) or the GL
  // image (gpuNewer); never both.
  GlImage* glImage = nullptr;
  UINT glFace = 0;
  UINT glLevel = 0;
  bool cpuNewer = true;
  bool gpuNewer = false;
  bool glAllocated = false;
  // Writes to the pixels (draws, copies and clears into the GL image, the bytes written
  // here), counted, and the last clear of the whole surface with the count it left: while
  // the count stands there, a whole clear to the same values finds its pixels there.
  std::uint64_t glWrites = 0;
  struct WholeClear {
    std::uint64_t writes = ~std::uint64_t(0);
    DWORD colour = 0;
    DWORD flags = 0;  // D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL for a depth-stencil surface
    float z = 0;
    DWORD stencil = 0;
  };
  WholeClear glWholeClear;

 private:
  friend class d3d9gl::Renderer;
  Device* device_;
  Counted* container_;
  GlImage ownImage_;
  D3DSURFACE_DESC desc_;
  bool lockable_;
  std::atomic<bool> locked_{false};
  bool lockReadOnly_ = false;
  UINT pitch_ = 0;
  UINT rows_ = 0;
  std::vector<unsigned char> bytes_;
  void WriteOwedFill() {
    if (fillOwed_.load(std::memory_order_acquire)) WriteFill();
  }
  void WriteFill();
  std::atomic<bool> fillOwed_{false};
  std::atomic<bool> bytesTouched_{true};
  std::atomic<std::uint64_t> bytesVersion_{0};
  const std::uint64_t id_;
  std::mutex fillMutex_;
  unsigned char fillPixel_[4] = {};
  UINT fillBytes_ = 0;
};

// The level surfaces of a texture, face after face.
struct TextureStore {
  TextureStore(Device* device, Counted* owner, UINT faces, UINT width, UINT height, UINT levels, DWORD usage,
               D3DFORMAT format, D3DPOOL pool);
  ~TextureStore();
  std::vector<Surface*> surfaces;
  UINT levelCount = 0;
  GlImage gl;
  Device* device;
};

class Texture final : public IDirect3DTexture9, public Counted {
 public:
  Texture(Device* device, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Texture() override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** out) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return store_.levelCount; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

 private:
  Device* device_;
  D3DPOOL pool_;
  TextureStore store_;
};

class CubeTexture final : public IDirect3DCubeTexture9, public Counted {
 public:
  CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~CubeTexture() override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** out) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return store_.levelCount; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* out, const RECT* rect,
                   DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

 private:
  Surface* Level(UINT face, UINT level);
  Device* device_;
  D3DPOOL pool_;
  TextureStore store_;
};

class Buffer : public Counted {
 public:
  Buffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Buffer() override;
  HRESULT Lock(UINT offset, UINT size, void** out, DWORD flags);
  HRESULT Unlock();
  HRESULT Device9(IDirect3DDevice9** out);
  virtual const void* Interface() = 0;
  const unsigned char* Bytes() const { return bytes_.data(); }
  UINT Length() const { return static_cast<UINT>(bytes_.size()); }
  D3DFORMAT Format() const { return format_; }

  // The GL buffer (0 until needed) and whether the bytes here are newer than it.
  unsigned glName = 0;
  bool cpuNewer = true;

 protected:
  Device* device_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<unsigned char> bytes_;
  std::atomic<bool> locked_{false};
};

class VertexBuffer final : public IDirect3DVertexBuffer9, public Buffer {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool)
      : Buffer(device, length, usage, D3DFMT_UNKNOWN, pool) {}
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** out) override { return Device9(out); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** out, DWORD flags) override {
    return Buffer::Lock(offset, size, out, flags);
  }
  HRESULT Unlock() override { return Buffer::Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size()), 0};
    return S_OK;
  }
  Buffer* Core() { return this; }
  const void* Interface() override { return static_cast<IDirect3DVertexBuffer9*>(this); }
};

class IndexBuffer final : public IDirect3DIndexBuffer9, public Buffer {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : Buffer(device, length, usage, format, pool) {}
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice9** out) override { return Device9(out); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** out, DWORD flags) override {
    return Buffer::Lock(offset, size, out, flags);
  }
  HRESULT Unlock() override { return Buffer::Unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size())};
    return S_OK;
  }
  Buffer* Core() { return this; }
  const void* Interface() override { return static_cast<IDirect3DIndexBuffer9*>(this); }
};

class VertexDeclaration final : public IDirect3DVertexDeclaration9, public Counted {
 public:
  VertexDeclaration(Device* device, const D3DVERTEXELEMENT9* elements);
  ~VertexDeclaration() override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
  // The elements before the end element.
  const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }

 private:
  Device* device_;
  std::vector<D3DVERTEXELEMENT9> elements_;
};

// A shader of either kind: its translation to GLSL, its GL shader once the renderer has
// compiled it, and whether it is one of the engine's present shaders (which the
// memory-only mode carries out in software).
template <class I>
class Shader final : public I, public Counted {
 public:
  using Interface = I;
  Shader(Device* device, bool presentMarker, d3d9sh::Translation code);
  ~Shader() override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  bool IsPresentShader() const { return presentMarker_; }
  const d3d9sh::Translation& Code() const { return code_; }
  unsigned glName = 0;
  // Pixel shaders: the GL shader of the program without the alpha test, compiled at the
  // first draw that has the alpha test off.
  unsigned glNameWithoutAlphaTest = 0;

 private:
  d3d9sh::Translation code_;
  Device* device_;
  bool presentMarker_;
};
using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;

class Query final : public IDirect3DQuery9, public Counted {
 public:
  Query(Device* device, D3DQUERYTYPE type);
  ~Query() override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  D3DQUERYTYPE GetType() override { return type_; }
  HRESULT Issue(DWORD flags) override;
  HRESULT GetData(void* data, DWORD size, DWORD flags) override;

 private:
  Device* device_;
  D3DQUERYTYPE type_;
  std::atomic<bool> ended_{false};
  std::atomic<std::uint64_t> stamp_{0};
  // An occlusion query on GL: its query object, whether it is begun, and whether its
  // last end closed a begun measure (else it counts no pixel).
  unsigned glName_ = 0;
  bool begun_ = false;
  bool measured_ = false;
};

// Whether devices refuse occlusion queries from now on (the local control's).
void SetOcclusionQueriesRefused(bool refused);

// The device's call lock, recursive (a call may make another). The thread that holds
// it enters again without an atomic operation; a free lock is taken by one
// compare-and-swap and given back by one exchange; a contended one sleeps on a futex
// (std::atomic wait) until its holder gives it back.
class CallLock {
 public:
  void lock() {
    const void* self = ThisThread();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    int expected = 0;
    if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
      // 2: held with (possibly) a sleeper; whoever gives it back wakes one.
      while (state_.exchange(2, std::memory_order_acquire) != 0) state_.wait(2, std::memory_order_relaxed);
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(nullptr, std::memory_order_relaxed);
    if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
  }

 private:
  // An address of the calling thread's own, told apart from every other live thread's.
  static const void* ThisThread() {
    static thread_local const char marker = 0;
    return &marker;
  }
  std::atomic<int> state_{0};  // 0 free, 1 held, 2 held and contended
  std::atomic<const void*> owner_{nullptr};
  unsigned depth_ = 0;  // touched only by the holder
};

class Device final : public IDirect3DDevice9, public Counted {
 public:
  // focus: the focus window, where the parameters name no device window.
  Device(IDirect3D9* d3d, UINT adapter, DWORD behaviour, const D3DPRESENT_PARAMETERS& parameters, HWND focus);
  ~Device() override;
  // The swap chain of the parameters; a failure code for parameters it cannot take.
  HRESULT MakeSwapChain(D3DPRESENT_PARAMETERS* parameters);

  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS9* out) override { return d3d_->GetDeviceCaps(adapter_, D3DDEVTYPE_HAL, out); }
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, DWORD color, float z, DWORD stencil) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** out) override;
  void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** out) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** out) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** out) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** out) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** out, HANDLE* shared) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9** out, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                             HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                            HANDLE* shared) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                             DWORD quality, BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** out, HANDLE* shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** out, HANDLE* shared) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override;
  HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) override;
  HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out) override;
  HRESULT CreateVertexShader(const DWORD* function, UINT byteCount, IDirect3DVertexShader9** out) override;
  HRESULT CreatePixelShader(const DWORD* function, UINT byteCount, IDirect3DPixelShader9** out) override;
  HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                      const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const POINT* destPoint) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                 UINT stride) override;
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, DWORD colour) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;

  // Objects of the device register here (held against the device's end); default-pool
  // ones are counted for Reset.
  void Adopt(Counted* object, bool defaultPool);
  void Disown(Counted* object);

  void Lose();
  void EndLoss();
  std::vector<std::string> Calls();
  void ClearCalls();
  std::vector<D3D9LocalDraw> Draws();
  UINT PresentCount() const { return presents_.load(); }
  DWORD Behaviour() const { return behaviour_; }
  UINT Adapter() const { return adapter_; }
  D3DPRESENT_PARAMETERS Parameters() {
    Guard g(this);
    return parameters_;
  }
  UINT LiveDefaultPoolObjects();

  // With a GL renderer: the surface's newest pixels into its bytes (before the CPU reads
  // them), and the bytes marked newest (after the CPU wrote them).
  void SyncToMemory(Surface* surface);
  void WroteMemory(Surface* surface);
  // GL names of objects that go, deleted the next time the context is current.
  void ForgetGlTexture(unsigned name);
  void ForgetGlBuffer(unsigned name);
  void ForgetGlShader(unsigned name);
  // Whether the device is lost (a query's data answers D3DERR_DEVICELOST then).
  bool IsLost();
  void ForgetGlQuery(unsigned name);
  // Occlusion queries on GL: begins the query (making its object first), ends it, and
  // gives its count of samples once GL has it (false until then).
  void GlQueryBegin(unsigned* name);
  void GlQueryEnd(unsigned name);
  bool GlQueryResult(unsigned name, DWORD* samples);
  d3d9gl::Renderer* Gl() { return gl_.get(); }

 private:
  friend class d3d9gl::Renderer;
  // With D3DCREATE_MULTITHREADED every call holds the device's lock.
  class Guard {
   public:
    explicit Guard(Device* d) : d_(d->behaviour_ & D3DCREATE_MULTITHREADED ? d : nullptr) {
      if (d_) d_->callMutex_.lock();
    }
    ~Guard() {
      if (d_) d_->callMutex_.unlock();
    }

   private:
    Device* d_;
  };
  enum class Loss { kNone, kLost, kNotReset };

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A line of the layer's trace (the debug output).
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  template <class S>
  HRESULT MakeShader(const DWORD* function, UINT byteCount, DWORD kind, S** out);
  // A draw call's text, formatted into `call` and logged only while the device records
  // (formatting it is most of an unrecorded draw's cost); answers whether it records.
  bool LogDrawCall(char* call, std::size_t size, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void RecordDraw(const char* call);
  void PresentDraw(const float* vertices, UINT stride);
  void DropSwapChain();
  void UnbindAllLocked();
  void ShowBackBuffer(HWND window, const RECT* source, const RECT* dest);
  // Waits for the present's vertical blank on the layer's own clock (below).
  void WaitForPresentInterval(HWND window);

  IDirect3D9* d3d_;
  UINT adapter_;
  DWORD behaviour_;
  D3DPRESENT_PARAMETERS parameters_;
  CallLock callMutex_;
  std::mutex registryMutex_;
  std::mutex logMutex_;
  std::set<Counted*> defaultPool_;
  Loss lost_ = Loss::kNone;
  bool inScene_ = false;
  bool swapWindowed_ = true;
  std::atomic<UINT> presents_{0};
  // The vertical blanks of a window present: the GL swaps wait for none (the swap
  // interval is 0, and Xvfb, Mesa and compositors give none to wait for), so the layer
  // keeps a 60 Hz clock of its own and the tick of the last present on a display.
  std::int64_t lastPresentTick_ = -1;
  Surface* backBuffer_ = nullptr;
  Surface* autoDepth_ = nullptr;
  D3DGAMMARAMP gamma_;
  DWORD renderStates_[kD3DRenderStateCount] = {};
  DWORD samplerStates_[kSamplerSlots][kD3DSamplerStateCount] = {};
  Surface* renderTargets_[4] = {};
  Surface* depthStencil_ = nullptr;
  Counted* textures_[kSamplerSlots] = {};
  IDirect3DBaseTexture9* textureInterfaces_[kSamplerSlots] = {};
  Buffer* streams_[16] = {};
  UINT offsets_[16] = {};
  UINT strides_[16] = {};
  Buffer* indices_ = nullptr;
  VertexDeclaration* declaration_ = nullptr;
  Counted* vertexShader_ = nullptr;
  Counted* pixelShader_ = nullptr;
  float vertexConstants_[256][4] = {};
  float pixelConstants_[256][4] = {};
  int vertexIntConstants_[16][4] = {};
  int pixelIntConstants_[16][4] = {};
  int vertexBoolConstants_[16] = {};
  int pixelBoolConstants_[16] = {};
  D3DVIEWPORT9 viewport_ = {};
  LONG scissor_[4] = {};
  std::vector<std::string> calls_;
  std::vector<D3D9LocalDraw> draws_;
  // The states changed since the renderer last looked (a set that repeats a value
  // marks nothing), and the constant banks' change counts.
  std::bitset<kD3DRenderStateCount> renderDirty_;
  std::bitset<kSamplerSlots> samplerDirty_;
  bool scissorDirty_ = true;
  float clipPlanes_[6][4] = {};
  std::uint64_t clipVersion_ = 1;  // raised by every SetClipPlane
  std::uint64_t vertexConstantsVersion_ = 1;
  std::uint64_t pixelConstantsVersion_ = 1;
  std::unique_ptr<d3d9gl::Renderer> gl_;
};

template <class I>
Shader<I>::Shader(Device* device, bool presentMarker, d3d9sh::Translation code)
    : code_(std::move(code)), device_(device), presentMarker_(presentMarker) {
  device_->Adopt(this, false);
}
template <class I>
Shader<I>::~Shader() {
  if (glName) device_->ForgetGlShader(glName);
  if (glNameWithoutAlphaTest) device_->ForgetGlShader(glNameWithoutAlphaTest);
  device_->Disown(this);
}

}  // namespace d3d9mem
