/*
 * Builds font and font renderer entities from recorded seeds and ties their lifetimes to the
 * objects they use. The create functions reserve a handle and record a seed under it; CreateEntity
 * later turns the seed into the entity. A font entity looks its renderer up by handle while it is
 * being built, so the renderer's create command has to run first. Page textures arrive afterwards
 * by command, and the destructor undoes each link before it drops the reference behind it.
 */
#include "ApplicationLibrary/ViviDizorera/HGFontEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGCcmFontRendererEntity, "HGCcmFontRendererEntity");
TL_RUNTIME_BASE_CLASS(HGCcmFontRendererEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGCcmFontRendererEntitySeed, "HGCcmFontRendererEntitySeed");
TL_RUNTIME_BASE_CLASS(HGCcmFontRendererEntitySeed, HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(HGCcmFontEntity, "HGCcmFontEntity");
TL_RUNTIME_BASE_CLASS(HGCcmFontEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGCcmFontEntitySeed, "HGCcmFontEntitySeed");
TL_RUNTIME_BASE_CLASS(HGCcmFontEntitySeed, HGEntitySeed);

HGCcmFontRendererEntity::~HGCcmFontRendererEntity() {
  if (renderer_) renderer_->Destroy();
}

HGEntity* HGCcmFontRendererEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  TLKR::TLAllocator* fallback = HGGetEntityHeap(system);
  TLKR::TLAllocator* heaps[3];
  for (int i = 0; i < 3; ++i) heaps[i] = heaps_[i] ? heaps_[i] : fallback;
  TLGR::TLFontRenderer* renderer =
      TLGR::TLFontRendererMake<TLGR::TLCCMFontRenderer>(heaps[0], system->GetDrawDevice(), heaps[1], heaps[2]);
  if (!renderer) return nullptr;
  HGEntity* entity = MakeEntity<HGCcmFontRendererEntity>(system, handle, renderer);
  // No entity took the renderer over, so nothing else would destroy it.
  if (!entity) renderer->Destroy();
  return entity;
}

HGCcmFontEntity::HGCcmFontEntity(HGSystem* owner, tl_uint32 handle, tl_int32 fontId, TLGR::TLFontData* font,
                                 tl_uint32 renderer, const void* word)
    : HGEntity(owner, handle), fontId_(fontId), font_(font), word_(word) {
  // A handle without a live entity leaves the font's renderer as it was. An entity of another type
  // is still held, but gives the font nothing.
  if (renderer) renderer_ = owner->GetEntityManager()->FindLiveEntity(renderer);
  if (renderer_) {
    renderer_->AddReference();
    if (auto* r = dynamic_cast<HGCcmFontRendererEntity*>(renderer_)) font_->SetRenderer(r->GetRenderer());
  }
  if (TLGR::TLTextDrawer* drawer = owner->GetTextDrawer()) registered_ = drawer->RegisterFont(fontId_, font_);
  const tl_int32 pages = font_->GetPageCount();
  if (pages > 0) {
    pages_ = static_cast<HGTextureEntity**>(
        TLAllocate(sizeof(HGTextureEntity*) * pages, alignof(HGTextureEntity*), HGGetEntityHeap(owner)));
    // Without the array pageCount_ stays 0, so page commands change nothing and GetPage returns
    // null.
    if (pages_) {
      for (tl_int32 i = 0; i < pages; ++i) pages_[i] = nullptr;
      pageCount_ = pages;
    }
  }
}

HGCcmFontEntity::~HGCcmFontEntity() {
  for (tl_int32 i = 0; i < pageCount_; ++i) {
    if (pages_[i]) pages_[i]->Release();
  }
  if (pages_) TLDeallocateToHeap(pages_, HGGetEntityHeap(GetOwner()));
  // Only the font this entity registered leaves the registry.
  TLGR::TLTextDrawer* drawer = GetOwner()->FindTextDrawer();
  // The id may name another font by now, so the registry entry is compared with this font before
  // it is removed.
  if (registered_ && drawer && drawer->FindFont(fontId_) == font_) drawer->UnregisterFont(fontId_);
  if (renderer_) {
    auto* r = dynamic_cast<HGCcmFontRendererEntity*>(renderer_);
    // The font can outlive this entity through other references. Its pointer to the renderer is
    // cleared before the release below, which may destroy that renderer; a renderer set by someone
    // else stays.
    if (r && font_->GetRenderer() == r->GetRenderer()) font_->SetRenderer(nullptr);
    renderer_->Release();
  }
  // Last, because the steps above still use the font.
  font_->ReleaseReference();
}

// Null means either an index out of range or a page with no texture bound yet.
HGTextureEntity* HGCcmFontEntity::GetPage(tl_int32 index) const {
  return index >= 0 && index < pageCount_ ? pages_[index] : nullptr;
}

bool HGCcmFontEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code != kHGCmdFontPageTexture) return HGEntity::ExecuteCommand(code, reader);
  // Both operands are read before any check, so the reader moves on by the same amount whether or
  // not the command takes effect.
  const tl_uint32 index = reader->ReadU32();
  const tl_uint32 handle = reader->ReadU32();
  if (index >= static_cast<tl_uint32>(pageCount_)) return true;
  auto* texture = dynamic_cast<HGTextureEntity*>(handle ? GetOwner()->GetEntityManager()->FindLiveEntity(handle)
                                                        : nullptr);
  if (!texture) return true;
  // Taken before the old one is released: binding the same texture again could otherwise drop its
  // last reference.
  texture->AddReference();
  if (HGTextureEntity* old = pages_[index]) old->Release();
  pages_[index] = texture;
  font_->SetPageTexture(static_cast<tl_int32>(index), dynamic_cast<TLGR::TLTexture2D*>(texture->GetTexture()));
  return true;
}

HGEntity* HGCcmFontEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  // A null font is recorded like any other, and its creation fails here.
  if (!font_) return nullptr;
  HGEntity* entity = MakeEntity<HGCcmFontEntity>(system, handle, fontId_, font_, renderer_, word_);
  if (!entity) font_->ReleaseReference();
  return entity;
}

tl_uint32 HGCreateCcmFontRendererEntity(HGSystemHandle& hg) { return HGCreateCcmFontRendererEntity(hg.GetSystem()); }

tl_uint32 HGCreateCcmFontRendererEntity(HGSystem* system) {
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  system->GetWriter()->CreateSeed<HGCcmFontRendererEntitySeed>(handle, nullptr, nullptr, nullptr);
  return handle;
}

tl_uint32 HGCreateCcmFontEntity(HGSystem* system, tl_int32 fontId, TLGR::TLFontData* font, tl_uint32 renderer,
                                const void* word) {
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  // The seed is used later, when the caller may have released its own reference, so it needs one
  // from now on.
  if (font) font->AddReference();
  system->GetWriter()->CreateSeed<HGCcmFontEntitySeed>(handle, fontId, font, renderer, word);
  return handle;
}

tl_uint32 HGCreateCcmFontEntity(HGSystemHandle& hg, tl_int32 fontId, TLGR::TLFontDataCCM2* font, tl_uint32 renderer,
                                const void* word) {
  return HGCreateCcmFontEntity(hg.GetSystem(), fontId, font, renderer, word);
}

tl_uint32 HGCreateCcmFontEntity(HGSystemHandle& hg, tl_int32 fontId, TLGR::TLFontDataCCM* font, tl_uint32 renderer,
                                const void* word) {
  return HGCreateCcmFontEntity(hg.GetSystem(), fontId, font, renderer, word);
}

}  // namespace TLHG
