/*
 * Wraps Direct3D surfaces as entities and saves a texture as a BMP picture. A surface entity
 * stores its size and format apart from the device target, so the target can be created
 * explicitly, or on demand for one use by AcquireForBinding and dropped again by EndUse. Resolve
 * copies its pixels into a texture entity. For a screenshot, CaptureScreenShot fills a request,
 * LockTextureAndRunFunctor locks the texture, and HGBmpWriter writes the locked pixels while the
 * lock is held.
 */
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityCreate.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGFunctorRegistry.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Window/Win32Window.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGSurfaceEntity, "HGSurfaceEntity");
TL_RUNTIME_BASE_CLASS(HGSurfaceEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGScreenShotEntity, "HGScreenShotEntity");
TL_RUNTIME_BASE_CLASS(HGScreenShotEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGScreenShotEntitySeed, "HGScreenShotEntitySeed");
TL_RUNTIME_BASE_CLASS(HGScreenShotEntitySeed, HGEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGScreenShotEntitySeed, "HGScreenShotEntitySeed");
TL_IMPLEMENT_RUNTIME_CLASS(HGSurfaceEntitySeed, "HGSurfaceEntitySeed");
TL_RUNTIME_BASE_CLASS(HGSurfaceEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGSurfaceEntitySeed_TLSurface, "HGSurfaceEntitySeed_TLSurface");
TL_RUNTIME_BASE_CLASS(HGSurfaceEntitySeed_TLSurface, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGSurfaceEntitySeed_Share, "HGSurfaceEntitySeed_Share");
TL_RUNTIME_BASE_CLASS(HGSurfaceEntitySeed_Share, HGSurfaceEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGSurfaceEntitySeed_ShareForward, "HGSurfaceEntitySeed_ShareForward");
TL_RUNTIME_BASE_CLASS(HGSurfaceEntitySeed_ShareForward, HGSurfaceEntitySeed_Share);

// Takes over the caller's reference on the surface, which the destructor gives up. The seeds
// therefore clear their own slot just when no entity was made.
HGSurfaceEntity::HGSurfaceEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLSurface* surface, tl_uint32 width,
                                 tl_uint32 height, tl_uint32 format, tl_uint32 multisample,
                                 const TLGR::TLSurfaceCreateInfo& info)
    : HGEntity(owner, handle),
      surface_(surface),
      width_(width),
      height_(height),
      format_(format),
      multisample_(multisample),
      info_(info) {}

HGSurfaceEntity::~HGSurfaceEntity() { TLGR::TLClearReferenceSlot(surface_); }

bool HGSurfaceEntity::CreateRenderTarget() {
  // Marks the target as explicitly created, so that EndUse leaves it alone.
  onDemand_ = 0;
  return surface_ && surface_->Create(width_, height_, format_, multisample_, &info_);
}

// Clears the device target but keeps the surface object with the size and format, so
// CreateRenderTarget can be called again.
void HGSurfaceEntity::ReleaseRenderTarget() {
  onDemand_ = 0;
  if (surface_) surface_->Clear();
}

// There is nothing to do for a plain surface, so it reports success for whatever rectangle is
// given.
bool HGSurfaceEntity::FlushOwn(const RECT*) { return true; }

bool HGSurfaceEntity::Resolve(tl_uint32 textureHandle, tl_uint32, const RECT* sourceRect, const POINT* destPoint,
                              tl_uint32 level, tl_uint32 face, const void*, bool) {
  // Handle 0, a handle with no live entity and an entity that is not a texture all end as null,
  // and the copy is refused below.
  HGTextureEntity* entity =
      HGEntityCast<HGTextureEntity>(textureHandle ? GetOwner()->GetEntityManager()->FindLiveEntity(textureHandle)
                                                   : nullptr);
  TLGR::TLTextureBase* texture = entity ? entity->GetBindTexture() : nullptr;
  if (!surface_ || !texture) return false;
  // Stands in for a null source rectangle. Right and bottom are exclusive: a 1280 by 720 surface
  // gives {0, 0, 1280, 720}.
  const RECT whole = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  const POINT origin = {0, 0};
  return surface_->CopyToTexture(sourceRect ? sourceRect : &whole, texture, destPoint ? destPoint : &origin, level,
                                 face);
}

// Creates the target just when the device surface is missing, so one made earlier is used as it is
// and outlives EndUse.
TLGR::TLSurface* HGSurfaceEntity::AcquireForBinding() {
  if (surface_ && !surface_->GetD3DSurface()) {
    CreateRenderTarget();
    // Has to follow CreateRenderTarget, which resets the mark to 0; set earlier, it would be lost
    // and EndUse would keep the target.
    onDemand_ = 1;
  }
  return surface_;
}

void HGSurfaceEntity::EndUse() {
  if (!onDemand_) return;
  ReleaseRenderTarget();
  onDemand_ = 0;
}

void HGSurfaceEntity::GetViewportRect(RECT* out) {
  *out = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
}

// The qualified call skips overrides, so the scissor box stays the whole surface even if a derived
// class narrows its viewport.
void HGSurfaceEntity::GetScissorBox(RECT* out) { HGSurfaceEntity::GetViewportRect(out); }

// Makes the surface object without a size; the stored values are used when the target is created.
// Without a device the entity is still made, with a null surface.
HGEntity* HGSurfaceEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLSurface* surface = device ? device->GetFactory()->CreateSurface(device) : nullptr;
  HGEntity* e = MakeEntity<HGSurfaceEntity>(system, handle, surface, width_, height_, format_, multisample_, info_);
  // No entity took over the reference, so it is given up here.
  if (!e) TLGR::TLClearReferenceSlot(surface);
  return e;
}

HGEntity* HGSurfaceEntitySeed_TLSurface::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLSurface* s = surface_;
  // The entity copies its description from the existing surface. For a null surface it gets size 0
  // by 0, format 22 and no multisampling.
  const TLGR::TLSurfaceCreateInfo info = s ? s->GetCreateInfo() : TLGR::TLSurfaceCreateInfo{};
  HGEntity* e = MakeEntity<HGSurfaceEntity>(system, handle, s, s ? s->GetWidth() : 0u, s ? s->GetHeight() : 0u,
                                            s ? s->GetSurfaceFormat() : 22u, s ? s->GetMultisample() : 0u, info);
  if (!e) TLGR::TLClearReferenceSlot(s);
  return e;
}

// The new entity gets a surface of its own through the base seed, whatever the source handle
// refers to.
HGEntity* HGSurfaceEntitySeed_Share::CreateEntity(HGSystem* system, tl_uint32 handle) {
  HGIsTextureEntity(system, source_);  // the source is only looked at
  return HGSurfaceEntitySeed::CreateEntity(system, handle);
}

void HGSystem::CreateDefaultSurfaceEntities() {
  if (!device_) return;
  // The position is the slot in surfaceHandles_: 0 for colour, 4 for depth-stencil. Slots with a
  // null surface keep the handle they had.
  TLGR::TLSurface* surfaces[5] = {device_->GetDefaultColorSurface(), nullptr, nullptr, nullptr,
                                  device_->GetDefaultDepthStencilSurface()};
  for (tl_uint32 i = 0; i < 5; ++i) {
    if (!surfaces[i]) continue;
    surfaceHandles_[i] = HGCreateSurfaceEntityFromSurface(this, surfaces[i]);
  }
}

bool LockTextureAndRunFunctor(TLGR::TLTextureBase* texture, tl_uint32 level, const RECT& rect,
                              HGTextureLockFunctor* functor, void* request) {
  // The kind check is what makes the static cast below valid.
  if (!texture || texture->GetKind() != TLGR::kTLKindTexture2D) return false;
  IDirect3DTexture9* t = static_cast<TLGR::TLTexture2D*>(texture)->GetD3DTexture();
  D3DLOCKED_RECT locked = {};
  // Negative results are failures in Direct3D; nothing is locked then, so nothing is unlocked.
  if (!t || t->LockRect(level, &locked, &rect, 0) < 0) return false;
  // The bits point at the top left corner of the rectangle and are valid just until the unlock, so
  // the functor must not keep them. The unlock follows whether or not it succeeded.
  const bool ok = functor->Run(locked.pBits, locked.Pitch, request);
  t->UnlockRect(level);
  return ok;
}

namespace {

// Writes the low byte first, as BMP requires, whatever the processor's byte order. Going byte by
// byte also allows unaligned positions such as header + 2.
void PutU16(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}
void PutU32(tl_uint8* p, tl_uint32 v) {
  // PutU16 drops the upper half: 0x00012345 is stored as 45 23 01 00.
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

// Remembers the first failed or short write and skips the later ones, so the caller can make many
// calls and check ok() afterwards.
class BmpOut {
 public:
  explicit BmpOut(TLIO::TLFileOutputStream* out) : out_(out) {}
  void Put(const void* bytes, tl_uint32 n) {
    if (ok_ && out_->Write(bytes, static_cast<tl_int32>(n)) != static_cast<tl_int32>(n)) ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  TLIO::TLFileOutputStream* out_;
  bool ok_ = true;
};

}  // namespace

// The texture in the request must not be null; CaptureScreenShot checks it before the lock.
bool HGBmpWriter::Run(const void* bits, tl_int32 pitch, void* requestWord) {
  const HGScreenShotRequest* request = static_cast<const HGScreenShotRequest*>(requestWord);
  TLGR::TLTextureBase* texture = request->texture;
  const tl_uint32 format = texture->GetFormat();
  // Gives the step between source pixels. Other formats are refused before a file is opened.
  const tl_uint32 bytesPerPixel = format == 44 ? 3 : (format == 45 || format == 47) ? 4 : 0;
  if (bytesPerPixel == 0) return false;
  // A size of 0 counts as 1, matching the rectangle that CaptureScreenShot locks.
  const tl_uint32 width = texture->GetWidth() ? texture->GetWidth() : 1;
  const tl_uint32 height = texture->GetHeight() ? texture->GetHeight() : 1;

  tl_wchar path[256];
  tl_uint32 n = 0;
  // At most 250 characters of the name are kept; with the four of the extension and the closing
  // zero that makes 255, within the 256 available.
  for (const tl_wchar* c = request->baseName; *c && n < 250; ++c) path[n++] = *c;
  for (const tl_wchar* c = u".bmp"; *c; ++c) path[n++] = *c;
  path[n] = 0;

  bool ok = false;
  TLIO::TLFileHandle file(path, nullptr, 0, false);
  {
    // The inner scope ends the stream before the file may be deleted below.
    TLIO::TLFileOutputStream stream(&file, false, false);
    if (stream.IsOpen()) {
      BmpOut out(&stream);
      // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to
      // 16, so two rows take 32.
      const tl_uint32 imageSize = ((width * 3 + 3) & ~3u) * height;
      // The remaining bytes are zero, which covers the fields not set below, among them the
      // compression field, where 0 means uncompressed.
      tl_uint8 header[54] = {'B', 'M'};
      PutU32(header + 2, 54 + imageSize);
      PutU32(header + 10, 54);
      PutU32(header + 14, 40);
      PutU32(header + 18, width);
      // A positive height means the rows are stored from the bottom up, which is why the loop
      // below starts at the last row.
      PutU32(header + 22, height);
      PutU16(header + 26, 1);
      PutU16(header + 28, 24);
      PutU32(header + 34, imageSize);
      // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
      PutU32(header + 38, 2834);
      PutU32(header + 42, 2834);
      out.Put(header, sizeof header);

      tl_uint8 buffer[1024 * 3];
      const tl_uint8 pad[3] = {0, 0, 0};
      // The test comes before the decrement, so a height of 3 visits rows 2, 1 and 0 and the
      // unsigned counter does not wrap inside the loop.
      for (tl_uint32 row = height; row-- > 0 && out.ok();) {
        // Rows are stepped by the lock's pitch, which may be wider than the pixels.
        const tl_uint8* src = static_cast<const tl_uint8*>(bits) + static_cast<tl_size>(row) * pitch;
        tl_uint32 buffered = 0;
        // Pixels are gathered in groups of 1024 to keep the number of writes low: a width of 2500
        // is written as 1024, 1024 and 452.
        for (tl_uint32 x = 0; x < width; ++x, src += bytesPerPixel) {
          // Three bytes are taken for either pixel size, so the fourth byte of a 4-byte pixel is
          // dropped.
          std::memcpy(buffer + buffered * 3, src, 3);  // blue, green, red
          if (++buffered == 1024) {
            out.Put(buffer, buffered * 3);
            buffered = 0;
          }
        }
        if (buffered) out.Put(buffer, buffered * 3);
        // The width modulo 4 is exactly the padding needed, since three times the width plus that
        // rest is a multiple of 4: width 6 gives 18 + 2 = 20.
        if (width & 3) out.Put(pad, width & 3);
      }
      ok = out.ok();
      stream.Close();
      // Checked after Close, so an error raised while closing also counts as a failed picture.
      ok = ok && stream.GetLastError() >= 0;
    }
  }
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

// Code 70 replaces the texture to capture; handle 0 turns capturing off.
bool HGScreenShotEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code == 70) {
    textureHandle_ = reader->ReadU32();
    return true;
  }
  return HGEntity::ExecuteCommand(code, reader);
}

void HGScreenShotEntity::CaptureScreenShot() {
  if (!textureHandle_) return;
  // The handle is resolved at each capture, so the texture may have been replaced since the last
  // one. Without a texture entity the request carries a null texture.
  HGTextureEntity* entity = dynamic_cast<HGTextureEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(textureHandle_));
  // The pixel writer lives in memory of the functor registry for the capture.
  void* memory = LookupFunctorHandler(HGFunctorKindOf<HGBmpWriter>());
  HGBmpWriter* writer = memory ? ::new (memory) HGBmpWriter : nullptr;
  if (!writer) TLTrace("HG: screenshot: no memory for the pixel writer; nothing is written");
  HGScreenShotRequest request = {u"ScreenShot", entity ? entity->GetCaptureTexture() : nullptr, writer, 0};
  // A false result skips both the capture and AfterShot.
  if (BeforeShot(&request)) {
    // Tested after BeforeShot, which gets the address of the request and so can change these
    // fields.
    if (request.texture && request.writer) {
      const tl_uint32 w = request.texture->GetWidth(), h = request.texture->GetHeight();
      const RECT rect = {0, 0, static_cast<LONG>(w ? w : 1), static_cast<LONG>(h ? h : 1)};
      // The result is not passed on; AfterShot is called whether or not a picture was written.
      LockTextureAndRunFunctor(request.texture, 0, rect, request.writer, &request);
    }
    AfterShot(&request);
  }
  // Comes last because the request still points at the writer while AfterShot runs.
  DeletePointee(&writer);
}

HGEntity* HGScreenShotEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGScreenShotEntity>(system, handle, textureHandle_);
}

}  // namespace TLHG
