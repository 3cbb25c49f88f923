// The engine's GPU resources: reference-counted wrappers of Direct3D objects made by a
// device's TLSDObjectFactory. Textures (2D, cube, line), surfaces, vertex and index
// buffers, vertex declarations, shaders and occlusion queries. A resource whose
// Direct3D object lives in the default pool registers a device-lost handler with its
// device, so that the device's reset releases and remakes it.
#pragma once

#include "ClassLibrary/Core/Graphics/TLGfxReferenceCountObject.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

class IUnknown9;
class IDirect3DSurface9;
class IDirect3DBaseTexture9;
class IDirect3DTexture9;
class IDirect3DCubeTexture9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class IDirect3DQuery9;
struct RECT;
struct POINT;

namespace TLGR {

class TLDrawDevice;
class TLSurface;
class TLTextureBuilder;

// Resource kinds (GetKind).
enum TLResourceKind : tl_uint32 {
  kTLKindNone = 0,
  kTLKindVertexBuffer = 1,
  kTLKindIndexBuffer = 2,
  kTLKindTexture2D = 3,
  kTLKindTextureCube = 4,
  kTLKindTextureLine = 5,
  kTLKindSurface = 8,
  kTLKindVertexDeclaration = 9,
  kTLKindVertexShader = 10,
  kTLKindPixelShader = 11,
};

class TLGPUResource : public TLGfxReferenceCountObject {
 public:
  TLGPUResource(TLKR::TLAllocator* allocator, TLDrawDevice* device)
      : TLGfxReferenceCountObject(allocator), device_(device) {}
  virtual tl_uint32 GetKind() const = 0;
  virtual bool IsValid() const { return object_ != nullptr; }
  TLDrawDevice* GetDevice() const { return device_; }
  IUnknown9* GetObject() const { return object_; }
  // Among the device's current bindings of the resource's kind.
  bool IsBound(TLDrawDevice* device) const;

 protected:
  void ReleaseObject();
  TLDrawDevice* device_;
  tl_uint32 word_ = 0;
  IUnknown9* object_ = nullptr;
};

// A texture's creation parameter: the fourth word is the Direct3D usage.
struct TLTextureCreateParam {
  tl_uint32 reserved[3];
  tl_uint32 usage;
};

// 28 bytes of surface creation information; the first word is the multisample quality.
struct TLSurfaceCreateInfo {
  tl_uint32 words[7];
};

class TLTextureBase : public TLGPUResource {
 public:
  TLTextureBase(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGPUResource(allocator, device) {}
  ~TLTextureBase() override;
  tl_uint32 GetFormat() const { return code_; }
  tl_uint32 GetLevelCount() const { return levels_; }
  tl_uint32 GetWidth() const { return width_; }
  tl_uint32 GetHeight() const { return height_; }
  tl_uint32 GetUsage() const { return usage_; }
  IDirect3DBaseTexture9* GetBaseTexture() const;
  // A companion object set by users; released with the texture.
  void SetCompanion(TLGfxReferenceCountObject* companion) { TLSetReferenceSlot(companion_, companion); }
  tl_uint32 GetMemorySize() const;

  // Device loss (the device's reset calls these through the registered handler).
  void OnDeviceLost();
  void OnDeviceReset();

 protected:
  // The shared body of the 2D (1 face, given height), line (height 1) and cube (6 faces)
  // textures.
  bool CreateTextureImpl(tl_uint32 faces, tl_uint32 width, tl_uint32 height, tl_uint32 code, tl_uint32 levels,
                         const TLTextureCreateParam* param);
  bool CreateRenderTargetImpl(tl_uint32 faces, tl_uint32 width, tl_uint32 height, tl_uint32 surfaceFormat,
                              tl_uint32 levels, const TLTextureCreateParam* param, const TLSurfaceCreateInfo* info);
  bool CreateCopyImpl(const TLTextureBase* source, TLKR::TLAllocator* allocator);
  bool WrapImpl(IDirect3DBaseTexture9* texture);
  // Wraps the builder's texture when it is of the Direct3D resource type given.
  bool AdoptBuilt(TLTextureBuilder* builder, tl_uint32 type);
  void ClearImpl();
  TLSurface* LevelSurface(tl_uint32 face, tl_uint32 level) const;
  tl_uint32 Faces() const { return GetKind() == kTLKindTextureCube ? 6 : 1; }
  bool MakeD3DTexture(tl_uint32 width, tl_uint32 height, tl_uint32 levels, tl_uint32 usage, tl_uint32 format,
                      bool defaultPool);
  bool AttachLevelSurfaces(const TLSurfaceCreateInfo* info, bool useOwnInfo);

  TLGfxReferenceCountObject* companion_ = nullptr;
  tl_uint32 code_ = 134;
  tl_uint32 levels_ = 0;
  tl_uint32 width_ = 0;
  tl_uint32 height_ = 0;
  tl_uint32 usage_ = 0;
  // Render-target textures only: one surface per level, face after face.
  TLSurface** levelSurfaces_ = nullptr;
  bool registered_ = false;
};

class TLTexture2D : public TLTextureBase {
 public:
  TLTexture2D(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLTextureBase(allocator, device) {}
  ~TLTexture2D() override { Clear(); }
  static TLTexture2D* Create(TLDrawDevice* device, TLKR::TLAllocator* allocator);
  tl_uint32 GetKind() const override { return kTLKindTexture2D; }
  bool CreateTexture(tl_uint32 width, tl_uint32 height, tl_uint32 code, tl_uint32 levels,
                     TLKR::TLAllocator* allocator, const TLTextureCreateParam* param);
  bool CreateRenderTarget(tl_uint32 width, tl_uint32 height, tl_uint32 surfaceFormat, tl_uint32 levels,
                          const TLTextureCreateParam* param, const TLSurfaceCreateInfo* info);
  bool CreateCopy(const TLTexture2D* source, TLKR::TLAllocator* allocator) { return CreateCopyImpl(source, allocator); }
  bool Wrap(IDirect3DTexture9* texture);
  // Adopts the 2D texture a builder made (false when it made none or another kind).
  bool Build(TLTextureBuilder* builder);
  void Clear() { ClearImpl(); }
  // The render-target level's surface with a new reference (null for other textures).
  TLSurface* GetLevelSurface(tl_uint32 level);
  IDirect3DTexture9* GetD3DTexture() const;
};

class TLTextureCube : public TLTextureBase {
 public:
  TLTextureCube(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLTextureBase(allocator, device) {}
  ~TLTextureCube() override { Clear(); }
  static TLTextureCube* Create(TLDrawDevice* device, TLKR::TLAllocator* allocator);
  tl_uint32 GetKind() const override { return kTLKindTextureCube; }
  bool CreateTexture(tl_uint32 edge, tl_uint32 code, tl_uint32 levels, TLKR::TLAllocator* allocator,
                     const TLTextureCreateParam* param);
  bool CreateRenderTarget(tl_uint32 edge, tl_uint32 surfaceFormat, tl_uint32 levels,
                          const TLTextureCreateParam* param, const TLSurfaceCreateInfo* info);
  bool CreateCopy(const TLTextureCube* source, TLKR::TLAllocator* allocator) {
    return CreateCopyImpl(source, allocator);
  }
  bool Wrap(IDirect3DCubeTexture9* texture);
  // Adopts the cube texture a builder made (false when it made none or another kind).
  bool Build(TLTextureBuilder* builder);
  void Clear() { ClearImpl(); }
  TLSurface* GetFaceLevelSurface(tl_uint32 face, tl_uint32 level);
  IDirect3DCubeTexture9* GetD3DTexture() const;
};

class TLTextureLine : public TLTextureBase {
 public:
  TLTextureLine(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLTextureBase(allocator, device) {}
  ~TLTextureLine() override { Clear(); }
  tl_uint32 GetKind() const override { return kTLKindTextureLine; }
  bool CreateTexture(tl_uint32 width, tl_uint32 code, tl_uint32 levels, TLKR::TLAllocator* allocator,
                     const TLTextureCreateParam* param);
  bool CreateCopy(const TLTextureLine* source, TLKR::TLAllocator* allocator) {
    return CreateCopyImpl(source, allocator);
  }
  void Clear() { ClearImpl(); }
};

// Texture arrays are not supported on this platform: nothing can be created.
class TLTextureArray : public TLTextureBase {
 public:
  TLTextureArray(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLTextureBase(allocator, device) {}
  tl_uint32 GetKind() const override { return kTLKindNone; }
  bool IsValid() const override { return false; }
  bool CreateTexture(tl_uint32, tl_uint32, tl_uint32, tl_uint32, tl_uint32, TLKR::TLAllocator*,
                     const TLTextureCreateParam*) {
    return false;
  }
  bool CreateRenderTarget(tl_uint32, tl_uint32, tl_uint32, tl_uint32, tl_uint32, const TLTextureCreateParam*,
                          const TLSurfaceCreateInfo*) {
    return false;
  }
  bool CreateCopy(const TLTextureArray*, TLKR::TLAllocator*) { return false; }
};

// Where a surface came from.
enum TLSurfaceOrigin : tl_uint32 {
  kTLSurfaceCreated = 0,
  kTLSurfaceTextureLevel = 1,
  kTLSurfaceCubeFaceLevel = 2,
  kTLSurfaceWrapped = 3,
  kTLSurfaceEmpty = 4,
};

class TLSurface : public TLGPUResource {
 public:
  TLSurface(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGPUResource(allocator, device) {}
  ~TLSurface() override { Clear(); }
  static TLSurface* Create(TLDrawDevice* device, TLKR::TLAllocator* allocator);
  tl_uint32 GetKind() const override { return kTLKindSurface; }

  bool Create(tl_uint32 width, tl_uint32 height, tl_uint32 surfaceFormat, tl_uint32 multisample,
              const TLSurfaceCreateInfo* info);
  bool Attach(IDirect3DSurface9* surface);
  bool AttachTextureLevel(IDirect3DTexture9* texture, tl_uint32 level, const TLSurfaceCreateInfo* info);
  bool AttachCubeFace(IDirect3DCubeTexture9* texture, tl_uint32 face, tl_uint32 level,
                      const TLSurfaceCreateInfo* info);
  // Copies level 0 of a 2D texture (face 0 of a cube) over the whole surface, scaled
  // with a linear filter. The parameter block's value travels with the copy; this
  // device's copy has no use for it. False without a texture or a Direct3D surface.
  struct CopyParameters {
    tl_float32 value;
  };
  bool CopyFromTexture(TLTextureBase* texture, const CopyParameters& parameters);
  // Copies a rectangle of this surface (all of it when null) into a level (face) of a
  // texture, at the point (the origin when null).
  bool CopyToTexture(const RECT* sourceRect, TLTextureBase* texture, const POINT* destPoint, tl_uint32 level,
                     tl_uint32 face);
  void Clear();

  IDirect3DSurface9* GetD3DSurface() const;
  tl_uint32 GetWidth() const { return width_; }
  tl_uint32 GetHeight() const { return height_; }
  tl_uint32 GetSurfaceFormat() const { return format_; }
  tl_uint32 GetMultisample() const { return multisample_; }
  tl_uint32 GetUsageKind() const { return usageKind_; }
  tl_uint32 GetOrigin() const { return origin_; }
  tl_uint32 GetLevel() const { return level_; }
  tl_uint32 GetFace() const { return face_; }
  const TLSurfaceCreateInfo& GetCreateInfo() const { return info_; }
  bool HasCreateInfo() const { return hasInfo_; }
  // The binding slot last given (0..3 colour targets, 4 depth-stencil).
  void SetUsageKind(tl_uint32 kind) { usageKind_ = kind; }

  void OnDeviceLost();
  void OnDeviceReset();
  // Drops the Direct3D objects only (the device's own handler, for the default targets).
  void ReleaseD3D();

 private:
  bool AttachCommon(IDirect3DSurface9* surface, IUnknown9* owner, const TLSurfaceCreateInfo* info,
                    tl_uint32 origin);
  IUnknown9* owner_ = nullptr;  // the texture the surface is a level of
  tl_uint32 face_ = 0;
  tl_uint32 level_ = 0;
  tl_uint32 width_ = 0;
  tl_uint32 height_ = 0;
  tl_uint32 usageKind_ = 0xFFFFFFFF;
  tl_uint32 format_ = 22;
  tl_uint32 multisample_ = 0;
  TLSurfaceCreateInfo info_ = {};
  bool hasInfo_ = false;
  tl_uint32 origin_ = kTLSurfaceEmpty;
  bool registered_ = false;
};

class TLVertexBuffer : public TLGPUResource {
 public:
  TLVertexBuffer(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGPUResource(allocator, device) {}
  ~TLVertexBuffer() override { ReleaseObject(); }
  tl_uint32 GetKind() const override { return kTLKindVertexBuffer; }
  bool Create(tl_uint32 length);
  bool CreateWithData(const void* data, tl_uint32 length);
  bool Wrap(IDirect3DVertexBuffer9* buffer);
  tl_uint32 GetSize() const;
  IDirect3DVertexBuffer9* GetD3DBuffer() const;
};

class TLIndexBuffer : public TLGPUResource {
 public:
  TLIndexBuffer(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGPUResource(allocator, device) {}
  ~TLIndexBuffer() override { ReleaseObject(); }
  tl_uint32 GetKind() const override { return kTLKindIndexBuffer; }
  // Index format 0: 16-bit, 1: 32-bit.
  bool Create(tl_uint32 length, tl_uint32 indexFormat);
  bool CreateWithData(const void* data, tl_uint32 length, tl_uint32 indexFormat);
  bool Wrap(IDirect3DIndexBuffer9* buffer);
  tl_uint32 GetIndexFormat() const;
  tl_uint32 GetSize() const;
  IDirect3DIndexBuffer9* GetD3DBuffer() const;
};

// An engine vertex element: stream, offset, engine type, engine usage, usage index.
struct TLVertexElement {
  tl_uint32 stream;
  tl_uint32 offset;
  tl_uint32 type;
  tl_uint32 usage;
  tl_uint32 usageIndex;
};

class TLVertexDeclaration : public TLGPUResource {
 public:
  TLVertexDeclaration(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGPUResource(allocator, device) {}
  ~TLVertexDeclaration() override { ReleaseObject(); }
  tl_uint32 GetKind() const override { return kTLKindVertexDeclaration; }
  bool Create(const TLVertexElement* elements, tl_uint32 count);
  IDirect3DVertexDeclaration9* GetD3DDeclaration() const;
};
// The Direct3D declaration type of an engine vertex element type (17, unused, for others).
tl_uint32 TLVertexElementTypeToD3D(tl_uint32 type);

// A vertex or pixel shader, made from compiled byte code or compiled from source text.
class TLShader : public TLGPUResource {
 public:
  TLShader(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGPUResource(allocator, device) {}
  ~TLShader() override { ReleaseObject(); }
  bool Wrap(IUnknown9* shader);
  // Compiles the zero-terminated source's entry point with the kind's profile of the
  // index (0 "_1_1", 1..3 "_1_2".."_1_4" (none for vertex shaders), 4 "_2_0",
  // 5 "_2_a", 6 "_2_sw") and makes the shader from the result.
  virtual bool Compile(const char* source, const char* entryPoint, tl_uint32 profileIndex, const void* reserved0,
                       const void* reserved1, tl_uint32 flags);
  bool Compile(const char* source, const char* entryPoint, tl_uint32 profileIndex) {
    return Compile(source, entryPoint, profileIndex, nullptr, nullptr, 0);
  }
  // Makes the shader from a Direct3D shader token array; the new shader replaces the
  // held one (a failure leaves none).
  virtual bool CreateFromByteCode(const void* byteCode, const void* reserved0, const void* reserved1,
                                  tl_uint32 flags);
  bool CreateFromByteCode(const void* byteCode) { return CreateFromByteCode(byteCode, nullptr, nullptr, 0); }
};
class TLVertexShader : public TLShader {
 public:
  using TLShader::TLShader;
  tl_uint32 GetKind() const override { return kTLKindVertexShader; }
};
class TLPixelShader : public TLShader {
 public:
  using TLShader::TLShader;
  tl_uint32 GetKind() const override { return kTLKindPixelShader; }
};

// Query kinds: 0 occlusion, 1 time stamp (nanoseconds; read as its low 32 bits).
constexpr tl_int32 kTLQueryOcclusion = 0;
constexpr tl_int32 kTLQueryTimeStamp = 1;

class TLQuery : public TLGfxReferenceCountObject {
 public:
  TLQuery(TLKR::TLAllocator* allocator, TLDrawDevice* device) : TLGfxReferenceCountObject(allocator), device_(device) {}
  ~TLQuery() override { Clear(); }
  // A query object for the device from the graphics allocator, with one reference for
  // the caller (its device query is made by Create); null when there is no memory.
  static TLQuery* Create(TLDrawDevice* device);
  // The device query of the kind (an occlusion query for any kind but 1); made again
  // of the same kind when the device is reset. False when the device refuses.
  bool Create(tl_int32 kind = kTLQueryOcclusion);
  void Clear();
  IDirect3DQuery9* GetD3DQuery() const { return query_; }
  // Takes over the caller's reference to a device query of its own making; the one held
  // is released.
  void SetD3DQuery(IDirect3DQuery9* query);
  void OnDeviceLost();
  void OnDeviceReset();

  // Whether a begin was issued and not yet ended, and whether the next read flushes.
  bool IsOpen() const { return open_ != 0; }
  void SetOpen(bool open) { open_ = open ? 1 : 0; }
  bool IsFlushPending() const { return flush_ != 0; }
  void SetFlushPending(bool flush) { flush_ = flush ? 1 : 0; }

 private:
  TLDrawDevice* device_;
  IDirect3DQuery9* query_ = nullptr;
  tl_uint8 open_ = 0;
  tl_uint8 flush_ = 0;
  bool registered_ = false;
  tl_int32 kind_ = kTLQueryOcclusion;
};

// Sampler-state values to apply together, with a mask of the values that are set.
class TLTextureAttributes : public TLGfxReferenceCountObject {
 public:
  explicit TLTextureAttributes(TLKR::TLAllocator* allocator, TLDrawDevice* = nullptr)
      : TLGfxReferenceCountObject(allocator) {}
  void Set(tl_uint32 state, tl_uint32 value);
  tl_uint32 Get(tl_uint32 state) const { return state < 23 ? values_[state] : 0; }
  bool IsSet(tl_uint32 state) const { return state < 23 && (mask_ >> state & 1u); }
  void Reset();

 private:
  tl_uint32 values_[23] = {};
  tl_uint32 mask_ = 0;
};

// A temporary object of the entity code; nothing of its own.
class TLSharedMemoryObject : public TLGfxReferenceCountObject {
 public:
  explicit TLSharedMemoryObject(TLKR::TLAllocator* allocator, TLDrawDevice* = nullptr)
      : TLGfxReferenceCountObject(allocator) {}
};

}  // namespace TLGR
