// The game's texture entities and the seeds the factory records for them.
//
// ZarnTextureEntity holds a texture or none: an existing 2D or cube texture (the seed
// carries one reference, which the entity keeps and gives back when it dies) or no
// texture yet (a named placeholder the texture manager fills). Without a texture its
// getters answer those of the invalid texture, the entity whose handle is the global
// fallback. Game commands:
//   0x8077 texture address: the entity's texture is released and the new one stored,
//          taking over the reference the sender held;
//   0x8078: the texture is released; the entity shows the invalid texture again.
//
// ZarnInvalidTextureEntity alternates between two texture entities (resolved from
// handles at creation and held; either may be missing):
//   0x8079 f32 elapsed time: the countdown (0.5 s at creation) runs down; below 0 the
//          other alternative is shown and the countdown starts again at 0.5.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"

namespace TLGR {
class TLTexture2D;
class TLTextureCube;
class TLTextureBase;
}  // namespace TLGR

namespace NS_ZARN {

enum : tl_uint32 {
  kZarnCmdTextureSet = 0x8077,
  kZarnCmdTextureClear = 0x8078,
  kZarnCmdInvalidTextureTime = 0x8079,
};

class ZarnTextureEntity : public TLHG::HGTextureEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes over one reference of the texture (null allowed).
  ZarnTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture)
      : HGTextureEntity(owner, handle, texture) {}
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  TLGR::TLTextureBase* GetTexture() override;
  TLGR::TLTextureBase* GetBindTexture() override;
  TLGR::TLTextureBase* GetDrawTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetCaptureTexture() override { return GetBindTexture(); }
  TLGR::TLTextureBase* GetResolveTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetSourceTexture() override { return GetBindTexture(); }
  // The entity's own texture, without the fallback.
  TLGR::TLTextureBase* GetOwnTexture() { return HGTextureEntity::GetTexture(); }

  // The handle of the invalid texture every entity without a texture shows (0: none).
  // Set on the game thread while the graphics thread is idle.
  static void SetFallbackHandle(tl_uint32 handle);
  static tl_uint32 GetFallbackHandle();

 private:
  TLHG::HGTextureEntity* Fallback();
};

class ZarnInvalidTextureEntity : public TLHG::HGTextureEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnInvalidTextureEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 first, tl_uint32 second);
  ~ZarnInvalidTextureEntity() override;
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  TLGR::TLTextureBase* GetTexture() override;
  TLGR::TLTextureBase* GetBindTexture() override { return GetTexture(); }
  TLGR::TLTextureBase* GetDrawTexture() override;
  TLGR::TLTextureBase* GetCaptureTexture() override { return GetDrawTexture(); }

  tl_int32 GetCurrent() const { return current_; }
  tl_float32 GetCountdown() const { return countdown_; }

 private:
  TLHG::HGTextureEntity* alternatives_[2] = {};
  tl_int32 current_ = 0;
  tl_float32 countdown_ = 0.5f;
};

class ZarnTextureEntitySeed_TLTexture2D : public TLHG::HGTextureEntitySeed_TLTexture2D {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnTextureEntitySeed_TLTexture2D(TLGR::TLTexture2D* texture)
      : HGTextureEntitySeed_TLTexture2D(texture), texture(texture) {}
  // The entity keeps the seed's reference; when it cannot be made the reference goes.
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTexture2D* texture;
};

class ZarnTextureEntitySeed_TLTextureCube : public TLHG::HGTextureEntitySeed_TLTextureCube {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnTextureEntitySeed_TLTextureCube(TLGR::TLTextureCube* texture)
      : HGTextureEntitySeed_TLTextureCube(texture), texture(texture) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTextureCube* texture;
};

// Any texture object, 2D or cube; the entity keeps the seed's reference.
class ZarnTextureEntitySeed_TLTexture : public TLHG::HGTextureEntitySeed_TLTexture {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit ZarnTextureEntitySeed_TLTexture(TLGR::TLTextureBase* texture)
      : HGTextureEntitySeed_TLTexture(texture), texture(texture) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTextureBase* texture;
};

// The engine's texture seeds of the same kind (a new texture of a size, or one shared
// with another entity), each making a game texture entity. The game records none of
// them; they exist for the runtime-class registry.
template <class EngineSeed>
class ZarnTextureSeedOf : public EngineSeed {
 public:
  using EngineSeed::EngineSeed;

 protected:
  TLHG::HGTextureEntity* NewTextureEntity(TLHG::HGSystem* system, tl_uint32 handle,
                                          TLGR::TLTextureBase* texture) override {
    return TLHG::HGEntitySeed::MakeEntity<ZarnTextureEntity>(system, handle, texture);
  }
};

#define GW_ZARN_TEXTURE_SEED(Kind)                                                       \
  class ZarnTextureEntitySeed_##Kind : public ZarnTextureSeedOf<TLHG::HGTextureEntitySeed_##Kind> { \
    TL_DECLARE_RUNTIME_CLASS();                                                          \
                                                                                         \
   public:                                                                               \
    using ZarnTextureSeedOf<TLHG::HGTextureEntitySeed_##Kind>::ZarnTextureSeedOf;        \
  }
GW_ZARN_TEXTURE_SEED(2D);
GW_ZARN_TEXTURE_SEED(Cube);
GW_ZARN_TEXTURE_SEED(2DParam);
GW_ZARN_TEXTURE_SEED(CubeParam);
GW_ZARN_TEXTURE_SEED(2D_Share);
GW_ZARN_TEXTURE_SEED(Cube_Share);
GW_ZARN_TEXTURE_SEED(2D_ShareForward);
GW_ZARN_TEXTURE_SEED(Cube_ShareForward);
#undef GW_ZARN_TEXTURE_SEED

class ZarnTextureEntitySeed_None : public TLHG::HGTextureEntitySeed_TLTexture {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnTextureEntitySeed_None() : HGTextureEntitySeed_TLTexture(nullptr) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  TLGR::TLTextureBase* texture = nullptr;
};

// Registered beside the plain 2D seed; it makes no texture of its own (the base's size
// stays 0).
class ZarnInvalidTextureEntitySeed : public TLHG::HGTextureEntitySeed_2D {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnInvalidTextureEntitySeed(tl_uint32 first, tl_uint32 second)
      : HGTextureEntitySeed_2D(0, 0, 0, 0), first(first), second(second) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 first;
  tl_uint32 second;
};

}  // namespace NS_ZARN
