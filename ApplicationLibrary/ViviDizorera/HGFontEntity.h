// The bitmap-font entities: they make a font and its page textures available on the
// graphics thread. A font renderer entity owns a CCM font renderer; a font entity holds
// a font, registers it under its id in the system's text drawer, gives it the renderer
// of its renderer entity and binds page textures from texture entities:
//   67 u32 page index, u32 texture-entity handle: the entity's texture becomes the
//      font's page; the entity is held (the one held for that page before is released).
//      A page outside the font's pages or a handle without a texture entity changes
//      nothing.
// The game thread creates both through HGCreateCcmFontRendererEntity and
// HGCreateCcmFontEntity; the font entity's seed carries one font reference for it.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

namespace TLGR {
class TLFontData;
class TLFontDataCCM;
class TLFontDataCCM2;
class TLFontRenderer;
}  // namespace TLGR

namespace TLHG {

class HGSystemHandle;
class HGTextureEntity;

constexpr tl_uint32 kHGCmdFontPageTexture = 67;

class HGCcmFontRendererEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGCcmFontRendererEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLFontRenderer* renderer)
      : HGEntity(owner, handle), renderer_(renderer) {}
  // Destroys the renderer through the heap it was made on.
  ~HGCcmFontRendererEntity() override;
  TLGR::TLFontRenderer* GetRenderer() const { return renderer_; }

 private:
  TLGR::TLFontRenderer* renderer_;
};

// Three heaps: the renderer object's and the two its constructor takes; null means the
// system's entity heap. The renderer draws on the system's draw device.
class HGCcmFontRendererEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGCcmFontRendererEntitySeed(TLKR::TLAllocator* objectHeap, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers)
      : heaps_{objectHeap, heap, buffers} {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLKR::TLAllocator* heaps_[3];
};

class HGCcmFontEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes over the seed's font reference; holds the renderer entity.
  HGCcmFontEntity(HGSystem* owner, tl_uint32 handle, tl_int32 fontId, TLGR::TLFontData* font, tl_uint32 renderer,
                  const void* word);
  ~HGCcmFontEntity() override;
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;

  tl_int32 GetFontId() const { return fontId_; }
  TLGR::TLFontData* GetFont() const { return font_; }
  HGTextureEntity* GetPage(tl_int32 index) const;
  tl_int32 GetPageCount() const { return pageCount_; }
  const void* GetWord() const { return word_; }
  bool IsRegistered() const { return registered_; }

 private:
  tl_int32 fontId_;
  TLGR::TLFontData* font_;
  HGEntity* renderer_ = nullptr;
  HGTextureEntity** pages_ = nullptr;
  tl_int32 pageCount_ = 0;
  const void* word_;
  bool registered_ = false;
};

class HGCcmFontEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGCcmFontEntitySeed(tl_int32 fontId, TLGR::TLFontData* font, tl_uint32 renderer, const void* word)
      : fontId_(fontId), font_(font), renderer_(renderer), word_(word) {}
  // The entity keeps the seed's font reference; when it cannot be made the reference goes.
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  tl_int32 fontId_;
  TLGR::TLFontData* font_;
  tl_uint32 renderer_;
  const void* word_;
};

// A CCM font renderer entity on the system's heaps.
tl_uint32 HGCreateCcmFontRendererEntity(HGSystemHandle& hg);
tl_uint32 HGCreateCcmFontRendererEntity(HGSystem* system);
// A font entity for the font (a reference is added for the seed) under the id, with the
// renderer entity's renderer and the caller's word.
tl_uint32 HGCreateCcmFontEntity(HGSystemHandle& hg, tl_int32 fontId, TLGR::TLFontDataCCM2* font, tl_uint32 renderer,
                                const void* word);
tl_uint32 HGCreateCcmFontEntity(HGSystemHandle& hg, tl_int32 fontId, TLGR::TLFontDataCCM* font, tl_uint32 renderer,
                                const void* word);
tl_uint32 HGCreateCcmFontEntity(HGSystem* system, tl_int32 fontId, TLGR::TLFontData* font, tl_uint32 renderer,
                                const void* word);

}  // namespace TLHG
