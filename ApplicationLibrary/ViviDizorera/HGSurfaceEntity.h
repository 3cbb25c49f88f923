// Render targets as entities, and screenshots.
//
// A surface entity wraps one engine surface with its size, format and creation info.
// Its Direct3D surface is made when asked (CreateRenderTarget) or, when the entity is
// bound without one, on binding; a surface made on binding goes again when its use
// ends. It resolves into a texture entity's texture.
//
// A screen-shot entity captures the texture of a texture entity and writes it as a
// 24-bit BMP file "ScreenShot.bmp" (relative to the working folder).
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

struct RECT;
struct POINT;

namespace TLHG {

class HGSurfaceEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Adopts the surface and its reference.
  HGSurfaceEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLSurface* surface, tl_uint32 width, tl_uint32 height,
                  tl_uint32 format, tl_uint32 multisample, const TLGR::TLSurfaceCreateInfo& info);
  ~HGSurfaceEntity() override;

  // Makes the Direct3D render target or depth surface (clears the on-demand flag).
  virtual bool CreateRenderTarget();
  // Drops the Direct3D surface (clears the on-demand flag).
  virtual void ReleaseRenderTarget();
  // Resolve into the surface's own texture: nothing to do on this platform.
  virtual bool FlushOwn(const RECT* rect);
  // Copies the rectangle (all of the surface when null) into the texture of a texture
  // entity at the point (the origin when null).
  virtual bool Resolve(tl_uint32 textureHandle, tl_uint32 flags, const RECT* sourceRect, const POINT* destPoint,
                       tl_uint32 level, tl_uint32 face, const void* parameters, bool asynchronous);
  // The surface to bind; made now (on demand) when it has no Direct3D surface.
  virtual TLGR::TLSurface* AcquireForBinding();
  // A surface made on demand goes again.
  virtual void EndUse();
  virtual void GetViewportRect(RECT* out);
  virtual void GetScissorBox(RECT* out);

  TLGR::TLSurface* GetSurface() const { return surface_; }
  bool IsOnDemand() const { return onDemand_ != 0; }

 private:
  TLGR::TLSurface* surface_;
  tl_uint32 width_;
  tl_uint32 height_;
  tl_uint32 format_;
  tl_uint32 multisample_;
  TLGR::TLSurfaceCreateInfo info_;
  tl_uint8 onDemand_ = 0;
};

// Size, engine surface format, multisample and creation info: the entity gets a new,
// empty surface from the draw device.
class HGSurfaceEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGSurfaceEntitySeed(tl_uint32 width, tl_uint32 height, tl_uint32 format, tl_uint32 multisample,
                      const TLGR::TLSurfaceCreateInfo& info)
      : width_(width), height_(height), format_(format), multisample_(multisample), info_(info) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 protected:
  tl_uint32 width_, height_, format_, multisample_;
  TLGR::TLSurfaceCreateInfo info_;
};

// An existing surface (its reference goes to the entity), with its size and format.
class HGSurfaceEntitySeed_TLSurface : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGSurfaceEntitySeed_TLSurface(TLGR::TLSurface* surface) : surface_(surface) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLSurface* surface_;
};

// As HGSurfaceEntitySeed, naming a source texture entity that is only looked at.
class HGSurfaceEntitySeed_Share : public HGSurfaceEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGSurfaceEntitySeed_Share(tl_uint32 width, tl_uint32 height, tl_uint32 format, tl_uint32 multisample,
                            const TLGR::TLSurfaceCreateInfo& info, tl_uint32 source)
      : HGSurfaceEntitySeed(width, height, format, multisample, info), source_(source) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  tl_uint32 source_;
};

class HGSurfaceEntitySeed_ShareForward : public HGSurfaceEntitySeed_Share {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGSurfaceEntitySeed_Share::HGSurfaceEntitySeed_Share;
};

// Runs on the locked bits of a texture level.
class HGTextureLockFunctor {
 public:
  virtual ~HGTextureLockFunctor() {}
  virtual bool Run(const void* bits, tl_int32 pitch, void* request) = 0;
};

// Locks the rectangle of a 2D texture level and runs the functor on the bits, then
// unlocks; false without running it when the lock fails.
bool LockTextureAndRunFunctor(TLGR::TLTextureBase* texture, tl_uint32 level, const RECT& rect,
                              HGTextureLockFunctor* functor, void* request);

struct HGScreenShotRequest {
  const tl_wchar* baseName;
  TLGR::TLTextureBase* texture;
  HGTextureLockFunctor* writer;
  tl_uint32 zero;
};

// Writes the locked pixels of the request's texture as a 24-bit BMP file named after the
// request's base name with ".bmp". Sources of R8G8B8, A8R8G8B8 or X8R8G8B8 only; rows
// are stepped by the lock's pitch. A file that cannot be written whole is removed.
class HGBmpWriter : public HGTextureLockFunctor {
 public:
  bool Run(const void* bits, tl_int32 pitch, void* request) override;
};

class HGScreenShotEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGScreenShotEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 textureHandle)
      : HGEntity(owner, handle), textureHandle_(textureHandle) {}
  // Code 70: the texture handle to capture.
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;

  virtual bool BeforeShot(HGScreenShotRequest* request) {
    (void)request;
    return true;
  }
  virtual void AfterShot(HGScreenShotRequest* request) { (void)request; }
  virtual void CaptureScreenShot();

  tl_uint32 GetTextureHandle() const { return textureHandle_; }

 private:
  tl_uint32 textureHandle_;
};

}  // namespace TLHG
