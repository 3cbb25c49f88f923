// The game's texture entity and the seeds the factory records for it: an existing 2D or
// cube texture (the seed carries one reference, which the entity keeps and gives back
// when it dies) or no texture yet (a named placeholder the texture manager fills).
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"

namespace TLGR {
class TLTexture2D;
class TLTextureCube;
class TLTextureBase;
}  // namespace TLGR

namespace NS_ZARN {

class ZarnTextureEntity : public TLHG::HGTextureEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes over one reference of the texture (null allowed).
  ZarnTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture)
      : HGTextureEntity(owner, handle, texture) {}
};

class ZarnTextureEntitySeed_TLTexture2D : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnTextureEntitySeed_TLTexture2D(TLGR::TLTexture2D* texture) : texture(texture) {}
  // The entity keeps the seed's reference; when it cannot be made the reference goes.
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTexture2D* texture;
};

class ZarnTextureEntitySeed_TLTextureCube : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnTextureEntitySeed_TLTextureCube(TLGR::TLTextureCube* texture) : texture(texture) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTextureCube* texture;
};

class ZarnTextureEntitySeed_None : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTextureBase* texture = nullptr;
};

}  // namespace NS_ZARN
