/*
 * Keeps two tables of named capsules, one with raw font files and one with fonts built from them.
 * A font file is first copied into the CcmMan table; LoadGameFonts then looks it up by name and
 * passes its bytes to FontMan, whose capsule builds the font, registers it under an id and creates
 * the entity for drawing. Both managers must therefore exist, and the files be loaded, before
 * LoadGameFonts runs. A texture pack with the font's name supplies the page textures, so it has to
 * be loaded before the font.
 */
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/File/FileMan.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGFontEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(CcmResCap, "CcmResCap");
TL_RUNTIME_BASE_CLASS(CcmResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(FontResCap, "FontResCap");
TL_RUNTIME_BASE_CLASS(FontResCap, ResCap);

CcmMan* CcmMan::instance_ = nullptr;
FontMan* FontMan::instance_ = nullptr;

namespace {

template <class Man>
void DeleteMan(Man*& instance) {
  Man* man = instance;
  // The pointer is cleared before the deletion, so code that runs from the destructor finds no
  // manager. A FontResCap dying then skips its unregistering.
  instance = nullptr;
  TLDelete(man);
}

}  // namespace

// ---------------------------------------------------------------------------------------

CcmResCap::~CcmResCap() {
  if (bytes_) TLDeallocateToHeap(bytes_, ResGetHeap());
}

bool CcmMan::Create() {
  if (instance_) return true;
  void* block = TLAllocate(sizeof(CcmMan), alignof(CcmMan), ResGetHeap());
  if (!block) return false;
  instance_ = new (block) CcmMan();
  instance_->table_.Init(13, ResGetHeap(), ResGetHeap());
  return true;
}

void CcmMan::Destroy() { DeleteMan(instance_); }

CcmResCap* CcmMan::LoadCcm(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return ResLoad<CcmResCap>(table_, name, [&](CcmResCap* capsule) {
    if (!bytes || size == 0) return;
    capsule->bytes_ = static_cast<tl_uint8*>(TLAllocate(size, 16, ResGetHeap()));
    if (!capsule->bytes_) return;
    std::memcpy(capsule->bytes_, bytes, size);
    // Set last, so a size is recorded only when the bytes are really there.
    capsule->size_ = size;
  });
}

CcmResCap* CcmMan::FindCcm(const tl_wchar* name) const { return static_cast<CcmResCap*>(table_.Find(name)); }

void CcmMan::ReleaseCcm(CcmResCap* capsule) {
  if (capsule) ResRelease(table_, capsule);
}

bool CreateCcmMan() { return CcmMan::Create(); }

// ---------------------------------------------------------------------------------------

void FontResCap::SetUp(tl_int32 fontId, const void* bytes, tl_uint32 size) {
  FontMan* man = FontMan::GetInstance();
  if (!man) return;
  system_ = man->GetSystem();
  // The font keeps its own copy of the file: the copy lives exactly as long as the font,
  // on whichever thread the last holder lets it go.
  TLGR::TLFontDataFactory factory(ResGetHeap());
  // The first word decides the format: 0x10001 or less is read as CCM, 0x10002 and up as CCM2.
  // Null or fewer than 4 bytes also takes the CCM way, without reading the word.
  const bool ccm2 = bytes && size >= 4 && TLGR::TLFontLoadU32(static_cast<const tl_uint8*>(bytes)) > 0x10001;
  TLGR::TLFontData* font = ccm2 ? factory.CreateCcm2(bytes, size, true) : factory.CreateCcm(bytes, size, true);
  if (!font) return;
  font_ = font;
  TLGR::TLFontSystem* fonts = man->GetFontSystem();
  fontId_ = fonts && fonts->RegisterFont(fontId, font) ? fontId : -1;
  if (fontId_ < 0) {
    TLTrace("FontMan: font id %d is taken; the font is not registered and gets no entity\n", fontId);
  } else if (ResLiveWriter(system_)) {
    // A CCM2 font is left without renderer entity: the text drawer makes its own one.
    const tl_uint32 renderer = ccm2 ? 0 : TLHG::HGCreateCcmFontRendererEntity(system_);
    // The font owns its bytes; the entity's word carries nothing here.
    entity_ = TLHG::HGCreateCcmFontEntity(system_, fontId_, font, renderer, nullptr);
    // The font entity has been created with the renderer by now, so the reference held here is
    // given up. For CCM2 it is 0.
    if (renderer) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), renderer);
    TpfMan* packs = TpfMan::GetInstance();
    if (TpfResCap* pack = packs ? packs->FindTpf(GetName()) : nullptr) {
      TLHG::HGCommandWriter* w = system_->GetWriter();
      for (tl_uint32 i = 0; i < pack->GetTextureCount(); ++i) {
        TexHdlResCap* texture = pack->GetTexture(i);
        w->BeginPacket(TLHG::kHGCmdFontPageTexture, entity_);
        w->PutU32(i);
        // A missing texture is sent as 0 instead of being skipped, so the page numbers of the
        // others stay right.
        w->PutU32(texture ? texture->GetEntity() : 0);
        w->EndPacket();
      }
    }
  }
  font->ReleaseReference();  // the creation reference; the registry and the entity hold theirs
  // Without a registration the release above may have destroyed the font, so the pointer must not
  // be kept.
  if (fontId_ < 0) font_ = nullptr;
}

FontResCap::~FontResCap() {
  FontMan* man = FontMan::GetInstance();
  // The id is freed only if it still leads to this very font; another font under the same id
  // stays.
  if (fontId_ >= 0 && man && man->GetFontSystem() && man->GetFontSystem()->FindFont(fontId_) == font_) {
    man->GetFontSystem()->UnregisterFont(fontId_);
  }
  // Uses the system stored in SetUp, so the entity can be released even when the manager is
  // already gone.
  if (TLHG::HGCommandWriter* w = ResLiveWriter(system_); w && entity_) TLHG::HGCommandWriter::ReleaseEntity(w, entity_);
}

FontMan::FontMan(TLHG::HGSystem* system) : system_(system) {
  table_.Init(13, ResGetHeap(), ResGetHeap());
  void* block = TLAllocate(sizeof(TLGR::TLFontSystem), alignof(TLGR::TLFontSystem), ResGetHeap());
  if (block) fontSystem_ = new (block) TLGR::TLFontSystem(ResGetHeap());
}

FontMan::~FontMan() {
  for (tl_int32 i = 0; i < kFileCapCount; ++i) SetFileCap(i, nullptr);
  TLDelete(fontSystem_);
}

void FontMan::SetFileCap(tl_int32 index, FileCap* capsule) {
  // Setting the same capsule again must do nothing, or the release below would drop the one just
  // stored.
  if (index < 0 || index >= kFileCapCount || fileCaps_[index] == capsule) return;
  FileCap* old = fileCaps_[index];
  fileCaps_[index] = capsule;
  if (old && FileMan::GetInstance()) FileMan::GetInstance()->ReleaseFileCap(old);
}

bool FontMan::Create(TLHG::HGSystem* system) {
  if (instance_) return true;
  void* block = TLAllocate(sizeof(FontMan), alignof(FontMan), ResGetHeap());
  if (!block) return false;
  instance_ = new (block) FontMan(system);
  // The constructor cannot report a failed allocation, so it is checked here and the half-built
  // manager is removed.
  if (!instance_->fontSystem_) {
    DeleteMan(instance_);
    return false;
  }
  return true;
}

void FontMan::Destroy() { DeleteMan(instance_); }

FontResCap* FontMan::LoadFont(const tl_wchar* name, tl_int32 fontId, const void* bytes, tl_uint32 size) {
  return ResLoad<FontResCap>(table_, name, [&](FontResCap* capsule) { capsule->SetUp(fontId, bytes, size); });
}

FontResCap* FontMan::FindFont(const tl_wchar* name) const { return static_cast<FontResCap*>(table_.Find(name)); }

void FontMan::ReleaseFont(FontResCap* capsule) {
  if (capsule) ResRelease(table_, capsule);
}

bool CreateFontMan() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  // The system is fixed at the first creation; a later call returns early and does not change it.
  return FontMan::Create(env ? env->GetSystem() : nullptr);
}

tl_int32 LoadGameFonts() {
  static const tl_wchar* const kNames[3] = {u"DbgFont14h", u"GWFont24", u"TalkFont24"};
  CcmMan* ccm = CcmMan::GetInstance();
  FontMan* fonts = FontMan::GetInstance();
  if (!ccm || !fonts) return 0;
  tl_int32 loaded = 0;
  for (tl_int32 id = 0; id < 3; ++id) {
    CcmResCap* file = ccm->FindCcm(kNames[id]);
    // The id is the position in the list, so a missing file leaves a gap: without GWFont24,
    // TalkFont24 still gets id 2.
    if (!file) continue;
    if (fonts->LoadFont(kNames[id], id, file->GetBytes(), file->GetSize())) ++loaded;
  }
  return loaded;
}

}  // namespace NS_ZARN
