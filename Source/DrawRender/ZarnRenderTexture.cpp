/*
 * Creates render textures and surface entities that expose a render texture's top level, both
 * through seeds recorded now and turned into entities later. A surface seed carries the texture's
 * handle and looks it up on execution, so the texture's seed has to be executed first. The surface
 * entity then holds references to both the surface and the texture entity. When a device object
 * can't be made, an entity is still built without it, so users must expect a null or empty one.
 */
#include "Source/DrawRender/ZarnRenderTexture.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnRenderTextureEntity, "ZarnRenderTextureEntity");
TL_RUNTIME_BASE_CLASS(ZarnRenderTextureEntity, ZarnTextureEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnRenderTextureEntitySeed, "ZarnRenderTextureEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnRenderTextureEntitySeed, TLHG::HGTextureEntitySeed_TLTexture2D);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureSurfaceEntity, "ZarnTextureSurfaceEntity");
TL_RUNTIME_BASE_CLASS(ZarnTextureSurfaceEntity, TLHG::HGSurfaceEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureSurfaceEntitySeed, "ZarnTextureSurfaceEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnTextureSurfaceEntitySeed, TLHG::HGSurfaceEntitySeed);

TLGR::TLTextureCreateParam ToCreateParam(const ZarnTextureCreateRecord& record) {
  TLGR::TLTextureCreateParam p = {};
  p.reserved[0] = record.word;
  p.reserved[1] = record.flag;
  p.reserved[2] = record.n;
  p.usage = record.extraUsage;
  return p;
}

// The assertion checks the size alone. The bytes are copied as they lie, so a field moved in one
// record must move in the other too.
TLGR::TLSurfaceCreateInfo ToSurfaceInfo(const ZarnSurfaceRecord& record) {
  TLGR::TLSurfaceCreateInfo info = {};
  static_assert(sizeof info == sizeof record, "both records are 28 bytes");
  std::memcpy(&info, &record, sizeof info);
  return info;
}

ZarnRenderTextureEntity::ZarnRenderTextureEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLTexture2D* texture,
                                                 const ZarnSurfaceRecord& record)
    : ZarnTextureEntity(owner, handle, texture), surface_(texture ? texture->GetLevelSurface(0) : nullptr),
      record_(record) {}

// Gives up the level 0 surface taken in the constructor; this body runs before the base class is
// destroyed.
ZarnRenderTextureEntity::~ZarnRenderTextureEntity() { TLGR::TLClearReferenceSlot(surface_); }

HGEntity* ZarnRenderTextureEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLGR::TLDrawDevice* device = system->GetDrawDevice();
  TLGR::TLTexture2D* texture = device ? TLGR::TLTexture2D::Create(device, nullptr) : nullptr;
  if (texture) {
    TLGR::TLTextureCreateParam param = ToCreateParam(creation);
    param.usage |= 1;
    const TLGR::TLSurfaceCreateInfo info = ToSurfaceInfo(surface);
    // A failure is just traced: the entity is still made around the texture object, so the handle
    // resolves although no target was created.
    if (!texture->CreateRenderTarget(width, height, format, levels, &param, &info)) {
      TLTrace("ZarnRenderTextureEntity: no %ux%u render texture of format %u", width, height, format);
    }
  }
  createdTexture = texture;
  HGEntity* e = MakeEntity<ZarnRenderTextureEntity>(system, handle, texture, surface);
  // On success the entity takes over the creation reference; without an entity it has to be
  // dropped here.
  if (!e) TLGR::TLClearReferenceSlot(texture);
  return e;
}

ZarnTextureSurfaceEntity::ZarnTextureSurfaceEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLSurface* surface,
                                                   tl_uint32 width, tl_uint32 height, tl_uint32 format,
                                                   const TLGR::TLSurfaceCreateInfo& info,
                                                   ZarnRenderTextureEntity* texture)
    : HGSurfaceEntity(owner, handle, surface, width, height, format, 0, info), texture_(texture) {
  // Keeps the render texture's entity alive for as long as this surface entity exists; the
  // destructor releases it.
  if (texture_) texture_->AddReference();
}

ZarnTextureSurfaceEntity::~ZarnTextureSurfaceEntity() {
  if (texture_) texture_->Release();
  texture_ = nullptr;
}

namespace {
// A free function because the seed's constructor needs the value for its base class, before any
// member of the seed exists.
TLGR::TLSurfaceCreateInfo DefaultInfo() {
  ZarnSurfaceRecord r = {};
  r.flags[0] = 1;
  return ToSurfaceInfo(r);
}
}  // namespace

ZarnTextureSurfaceEntitySeed::ZarnTextureSurfaceEntitySeed(tl_uint32 texture)
    : HGSurfaceEntitySeed(0, 0, 6, 0, DefaultInfo()), renderTexture(texture) {}

// With a surface, its real size, format and info replace the seed's initial values. With a texture
// but no surface, only the info is replaced, so the size stays 0 by 0 and the format 6. Without a
// texture all of them stay.
HGEntity* ZarnTextureSurfaceEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  auto* texture = dynamic_cast<ZarnRenderTextureEntity*>(
      renderTexture ? system->GetEntityManager()->FindLiveEntity(renderTexture) : nullptr);
  TLGR::TLSurface* surface = texture ? texture->GetLevelSurface() : nullptr;
  if (!texture) TLTrace("ZarnTextureSurfaceEntity: handle 0x%08x names no render texture", renderTexture);
  if (surface) {
    // The texture entity keeps its own reference, so the new entity needs one more; the clearing
    // below returns it if no entity is made.
    surface->AddReference();
    width_ = surface->GetWidth();
    height_ = surface->GetHeight();
    format_ = surface->GetSurfaceFormat();
    info_ = surface->GetCreateInfo();
  } else if (texture) {
    info_ = ToSurfaceInfo(texture->GetSurfaceRecord());
  }
  HGEntity* e = MakeEntity<ZarnTextureSurfaceEntity>(system, handle, surface, width_, height_, format_, info_, texture);
  if (!e) TLGR::TLClearReferenceSlot(surface);
  return e;
}

// The level count is fixed at 1, and level 0 is the one whose surface the entity holds.
tl_uint32 CreateRenderTexture(HGSystem* system, tl_uint32 width, tl_uint32 height, tl_uint32 format,
                              const ZarnTextureCreateRecord& creation, const ZarnSurfaceRecord& surface) {
  return RecordGameSeed<ZarnRenderTextureEntitySeed>(system, width, height, format, 1u, creation, surface);
}

tl_uint32 CreateTextureSurface(HGSystem* system, tl_uint32 renderTexture) {
  return RecordGameSeed<ZarnTextureSurfaceEntitySeed>(system, renderTexture);
}

}  // namespace NS_ZARN
