// Textures the game renders into, and the surfaces that draw into them.
//
// ZarnRenderTextureEntity is a game texture entity that owns a render-target texture
// and holds its level-0 surface with a reference. ZarnTextureSurfaceEntity is a surface
// entity over that level surface: it never makes or drops a Direct3D surface of its own,
// and it keeps the render-texture entity alive (one reference) while it lives, so the
// texture outlives a release of its own handle. The render targets of the game draw plan
// and the menus' render-to-texture models are built from the two.
#pragma once

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnTextureEntity.h"

namespace NS_ZARN {

// A texture's creation record: a word, a flag byte, a word n and the usage added to the
// texture's usage flags.
struct ZarnTextureCreateRecord {
  tl_uint32 word;
  tl_uint8 flag;
  tl_uint32 n;
  tl_uint32 extraUsage;
};

// The 28-byte surface record handed to every level surface of a render texture: four
// words, three flag bytes, a word n and a last word.
struct ZarnSurfaceRecord {
  tl_uint32 words[4];
  tl_uint8 flags[3];
  tl_uint32 n;
  tl_uint32 last;
};
static_assert(sizeof(ZarnSurfaceRecord) == 28, "the surface record is 28 bytes");

TLGR::TLTextureCreateParam ToCreateParam(const ZarnTextureCreateRecord& record);
TLGR::TLSurfaceCreateInfo ToSurfaceInfo(const ZarnSurfaceRecord& record);

class ZarnRenderTextureEntity : public ZarnTextureEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes over the texture's reference; the level-0 surface is held with one more.
  ZarnRenderTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTexture2D* texture,
                          const ZarnSurfaceRecord& record);
  // Drops the surface reference (the surface goes with its last one).
  ~ZarnRenderTextureEntity() override;

  TLGR::TLSurface* GetLevelSurface() const { return surface_; }
  const ZarnSurfaceRecord& GetSurfaceRecord() const { return record_; }

 private:
  TLGR::TLSurface* surface_;
  ZarnSurfaceRecord record_;
};

class ZarnRenderTextureEntitySeed : public TLHG::HGTextureEntitySeed_TLTexture2D {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnRenderTextureEntitySeed(tl_uint32 w, tl_uint32 h, tl_uint32 f, tl_uint32 l, const ZarnTextureCreateRecord& c,
                              const ZarnSurfaceRecord& s)
      : HGTextureEntitySeed_TLTexture2D(nullptr), width(w), height(h), format(f), levels(l), creation(c), surface(s) {}
  // Makes the texture on the system's device as a render target (usage 1) and the
  // entity over it; null when the heap has no room (the texture goes then).
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTexture2D* createdTexture = nullptr;
  tl_uint32 width;
  tl_uint32 height;
  tl_uint32 format;
  tl_uint32 levels;
  ZarnTextureCreateRecord creation;
  ZarnSurfaceRecord surface;
};

class ZarnTextureSurfaceEntity : public TLHG::HGSurfaceEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Adopts the surface's reference and takes one of the render texture (null allowed).
  ZarnTextureSurfaceEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLSurface* surface, tl_uint32 width,
                           tl_uint32 height, tl_uint32 format, const TLGR::TLSurfaceCreateInfo& info,
                           ZarnRenderTextureEntity* texture);
  // Gives the render texture's reference back.
  ~ZarnTextureSurfaceEntity() override;

  // The surface is the texture's: nothing is made or dropped.
  bool CreateRenderTarget() override { return GetSurface() != nullptr; }
  void ReleaseRenderTarget() override {}
  void EndUse() override {}
  TLGR::TLSurface* AcquireForBinding() override { return GetSurface(); }

  ZarnRenderTextureEntity* GetRenderTexture() const { return texture_; }

 private:
  ZarnRenderTextureEntity* texture_;
};

class ZarnTextureSurfaceEntitySeed : public TLHG::HGSurfaceEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnTextureSurfaceEntitySeed(tl_uint32 texture);
  // Over the render texture's level-0 surface; a handle that names no render texture
  // gives a surface entity without surface (traced).
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 renderTexture;
};

// The game thread's records: a handle, the create command (traced and 0-less: the
// handle is returned even when the stream had no room).
tl_uint32 CreateRenderTexture(TLHG::HGSystem* system, tl_uint32 width, tl_uint32 height, tl_uint32 format,
                              const ZarnTextureCreateRecord& creation, const ZarnSurfaceRecord& surface);
tl_uint32 CreateTextureSurface(TLHG::HGSystem* system, tl_uint32 renderTexture);

}  // namespace NS_ZARN
