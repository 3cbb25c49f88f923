/*
 * Keeps fonts by id with reference counts, supplies the fallback for characters a font lacks, and
 * drives text from string to screen. The factory picks a font class from the version word at the
 * start of the bytes, and the registry then holds its own reference. TLFontSystem joins registry,
 * context and tagged processor, while TLTextDrawer adds a renderer: DrawText lays text out into a
 * glyph vector, draws it and releases it. Pointers handed out by the registry are borrowed, so
 * they last as long as the entry does. The end of the code builds a small texture pack in memory
 * for the unknown-letter font.
 */
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLTextureBuilder.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLGR {

namespace {

// Builds any font class whose constructor takes the heap as its last argument. The reference added
// here belongs to the caller, who must release it even after registering the font.
template <class Font, class... Args>
TLFontData* MakeFont(TLKR::TLAllocator* heap, Args&&... args) {
  if (!heap) return nullptr;
  void* block = TLAllocate(sizeof(Font), alignof(Font), heap);
  if (!block) return nullptr;
  Font* font = new (block) Font(static_cast<Args&&>(args)..., heap);
  font->AddReference();
  return font;
}

// Bytes that are null or shorter than four give 0, which matches no known version, so CreateFont
// turns a three-byte file into an unknown-letter font without reading past its end.
tl_uint32 Version(const void* bytes, tl_uint32 size) {
  return bytes && size >= 4 ? TLFontLoadU32(static_cast<const tl_uint8*>(bytes)) : 0;
}

}  // namespace

bool TLFontDataFactory::IsCcm(const void* bytes, tl_uint32 size) {
  const tl_uint32 v = Version(bytes, size);
  return v == 0x10000 || v == 0x10001;
}

bool TLFontDataFactory::IsCcm2(const void* bytes, tl_uint32 size) { return Version(bytes, size) == 0x20000; }

TLFontData* TLFontDataFactory::CreateCcm(const void* bytes, tl_uint32 size, bool copy) {
  if (!heap_) return nullptr;
  void* block = TLAllocate(sizeof(TLFontDataCCM), alignof(TLFontDataCCM), heap_);
  if (!block) return nullptr;
  TLFontData* font = new (block) TLFontDataCCM(bytes, size, heap_, copy);
  font->AddReference();
  return font;
}

TLFontData* TLFontDataFactory::CreateCcm2(const void* bytes, tl_uint32 size, bool copy) {
  if (!heap_) return nullptr;
  void* block = TLAllocate(sizeof(TLFontDataCCM2), alignof(TLFontDataCCM2), heap_);
  if (!block) return nullptr;
  TLFontData* font = new (block) TLFontDataCCM2(bytes, size, heap_, copy);
  font->AddReference();
  return font;
}

TLFontData* TLFontDataFactory::CreateUnknownLetterFont() { return MakeFont<TLUnknownLetterFontData>(heap_); }

TLFontData* TLFontDataFactory::CreateFont(const void* bytes, tl_uint32 size, bool copy) {
  if (IsCcm(bytes, size)) return CreateCcm(bytes, size, copy);
  if (IsCcm2(bytes, size)) return CreateCcm2(bytes, size, copy);
  return CreateUnknownLetterFont();
}

// ---------------------------------------------------------------------------------------

TLFontRegistry::TLFontRegistry(TLKR::TLAllocator* heap, TLKR::TLSyncObject* lock)
    : fonts_(std::less<tl_int32>(), TLKR::TLStdAllocator<Entry>(heap)), lock_(lock) {}

// The lock covers the lookup and not the use of the result: a caller that keeps the font beyond an
// UnregisterFont or Clear needs a reference of its own.
TLFontData* TLFontRegistry::FindFont(tl_int32 id) const {
  lock_->Lock(-1);
  auto it = fonts_.find(id);
  TLFontData* font = it == fonts_.end() ? nullptr : it->second;
  lock_->Unlock();
  return font;
}

bool TLFontRegistry::RegisterFont(tl_int32 id, TLFontData* font) {
  if (!font) return false;
  lock_->Lock(-1);
  // Must be read before the emplace fills the map. It is true again after the registry has been
  // emptied, so the next font registered then becomes the default.
  const bool first = fonts_.empty();
  // emplace leaves an existing entry alone and reports false, so a taken id changes neither the
  // map nor any reference count.
  const bool added = fonts_.emplace(id, font).second;
  if (added) {
    font->AddReference();
    if (first) default_ = font;
  }
  lock_->Unlock();
  return added;
}

bool TLFontRegistry::UnregisterFont(tl_int32 id) {
  lock_->Lock(-1);
  auto it = fonts_.find(id);
  if (it == fonts_.end()) {
    lock_->Unlock();
    return false;
  }
  // The pointer is saved before the erase destroys the entry. The default is cleared before the
  // release, which may delete the font, so default_ cannot be left pointing at freed memory.
  TLFontData* font = it->second;
  fonts_.erase(it);
  if (default_ == font) default_ = nullptr;
  lock_->Unlock();
  font->ReleaseReference();
  return true;
}

bool TLFontRegistry::SetDefaultFont(tl_int32 id) {
  TLFontData* font = FindFont(id);
  if (!font) return false;
  // The default takes no reference; the font's map entry keeps it alive, which is why
  // UnregisterFont and Clear reset default_.
  default_ = font;
  return true;
}

void TLFontRegistry::Clear() {
  lock_->Lock(-1);
  while (!fonts_.empty()) {
    TLFontData* font = fonts_.begin()->second;
    // The entry goes before its reference, so the map holds no font that has already been
    // released.
    fonts_.erase(fonts_.begin());
    font->ReleaseReference();
  }
  default_ = nullptr;
  lock_->Unlock();
}

// ---------------------------------------------------------------------------------------

TLFontSystem::TLFontSystem(TLKR::TLAllocator* heap)
    : registry_(heap, this), processor_(&registry_, &context_, heap), heap_(heap) {
  // The processor's StorePen locks through this owner when it writes the pen back.
  context_.owner = this;
}

TLFontSystem::~TLFontSystem() { RemoveFallbacks(); }

// Can be called repeatedly, since unregistering a missing id just returns false. The drawer's
// destructor relies on that: it calls this, and the base destructor calls it again.
void TLFontSystem::RemoveFallbacks() {
  processor_.SetReplacementCharacter(0);
  registry_.UnregisterFont(-1);
  unknownLetter_ = nullptr;
}

// The old fallback goes first, because RegisterFont refuses a taken id and -1 must be free. If the
// new font cannot be made, the system is left with no fallback at all.
bool TLFontSystem::InstallUnknownLetterFont(TLTexture2D* texture) {
  processor_.SetReplacementCharacter(0);
  registry_.UnregisterFont(-1);
  unknownLetter_ = nullptr;
  TLFontDataFactory factory(TLFontGraphicsSettings::Get().heap);
  TLFontData* font = factory.CreateUnknownLetterFont();
  if (!font) return false;
  const bool registered = registry_.RegisterFont(-1, font);
  if (registered) {
    unknownLetter_ = font;
    if (texture) {
      for (tl_int32 i = 0; i < font->GetPageCount(); ++i) font->SetPageTexture(i, texture);
    }
  }
  // Drops the creation reference. After a registration the count goes from 2 to 1 and the registry
  // is the owner; after a refusal this gives up the font.
  font->ReleaseReference();
  return registered;
}

bool TLFontSystem::UseReplacementCharacter(tl_uint16 code) {
  registry_.UnregisterFont(-1);
  unknownLetter_ = nullptr;
  processor_.SetReplacementCharacter(code);
  return true;
}

// ---------------------------------------------------------------------------------------

namespace {

// Writes the low byte first: 0x100F at offset 8 becomes 0F 10 00 00. The vector must already be at
// least at + 4 bytes long.
void Put32(std::vector<tl_uint8>& out, tl_size at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<tl_uint8>(v >> (8 * i));
}

// Our own pack: one 16 x 16 A8R8G8B8 DDS image named "unknown_letter", a white frame
// on a transparent ground.
std::vector<tl_uint8> MakeUnknownLetterPack() {
  constexpr tl_uint32 kSide = 16;
  // 128 bytes of magic and header, then 16 * 16 * 4 = 1024 bytes of pixels, 1152 in all.
  std::vector<tl_uint8> dds(128 + kSide * kSide * 4, 0);
  std::memcpy(dds.data(), "DDS ", 4);
  Put32(dds, 4, 124);
  Put32(dds, 8, 0x100F);  // caps, height, width, pitch, pixel format
  Put32(dds, 12, kSide);
  Put32(dds, 16, kSide);
  Put32(dds, 20, kSide * 4);
  Put32(dds, 76, 32);    // pixel format size
  Put32(dds, 80, 0x41);  // RGB with alpha
  Put32(dds, 88, 32);
  Put32(dds, 92, 0x00FF0000);
  Put32(dds, 96, 0x0000FF00);
  Put32(dds, 100, 0x000000FF);
  Put32(dds, 104, 0xFF000000);
  Put32(dds, 108, 0x1000);
  for (tl_uint32 y = 0; y < kSide; ++y) {
    for (tl_uint32 x = 0; x < kSide; ++x) {
      const bool frame = x == 1 || y == 1 || x == kSide - 2 || y == kSide - 2;
      // Keeps the outermost ring clear: pixel (1, 0) passes the frame test through x == 1 but
      // fails here through y == 0. The result is a 14 x 14 outline with a one-pixel margin.
      const bool inside = x >= 1 && y >= 1 && x <= kSide - 2 && y <= kSide - 2;
      Put32(dds, 128 + (y * kSide + x) * 4, frame && inside ? 0xFFFFFFFFu : 0x00000000u);
    }
  }
  static const char kName[] = "unknown_letter";
  std::vector<tl_uint8> pack(16 + 20, 0);
  std::memcpy(pack.data(), "TPF", 4);
  Put32(pack, 8, 1);
  pack[16 + 8] = 1;  // the image's own format
  pack[16 + 9] = 0;  // 2D
  pack[16 + 10] = 1;
  // The name's offset, 36, is the size before the name is added, so this must come before the
  // resize.
  Put32(pack, 16 + 12, static_cast<tl_uint32>(pack.size()));
  const tl_size nameAt = pack.size();
  pack.resize(nameAt + sizeof kName);
  std::memcpy(pack.data() + nameAt, kName, sizeof kName);
  // The 15 bytes of name and terminator end at 51, which rounds up to 64. The image offset written
  // next is therefore 64, and the padding has to be in place first.
  pack.resize((pack.size() + 15) & ~tl_size{15}, 0);
  Put32(pack, 16, static_cast<tl_uint32>(pack.size()));
  Put32(pack, 16 + 4, static_cast<tl_uint32>(dds.size()));
  pack.insert(pack.end(), dds.begin(), dds.end());
  // Written last because it needs the finished size, 64 + 1152 = 1216.
  Put32(pack, 4, static_cast<tl_uint32>(pack.size()));
  return pack;
}

}  // namespace

const tl_uint8* TLTextDrawer::GetUnknownLetterPack(tl_uint32* size) {
  // Built on the first call and kept for the rest of the program, so the returned pointer stays
  // valid and the caller must not free it.
  static const std::vector<tl_uint8> pack = MakeUnknownLetterPack();
  if (size) *size = static_cast<tl_uint32>(pack.size());
  return pack.data();
}

TLTextDrawer::TLTextDrawer(TLDrawDevice* device, TLKR::TLAllocator* heap)
    : TLFontSystem(heap), renderer_(&GetRegistry(), device, heap), device_(device), drawerHeap_(heap) {}

// After this body the member renderer_ is destroyed, and its destructor walks the registry. That
// works because the registry sits in the base class, which is destroyed later.
TLTextDrawer::~TLTextDrawer() {
  RemoveFallbacks();
  // The renderers go before the fonts that point at them.
  GetRegistry().ForEach([](tl_int32, TLFontData* font) { font->SetRenderer(nullptr); });
}

bool TLTextDrawer::SetDrawDevice(TLDrawDevice* device, tl_uint16 replacement) {
  device_ = device;
  renderer_.SetDrawDevice(device, drawerHeap_);
  return UseReplacementCharacter(replacement);
}

bool TLTextDrawer::SetDrawDevice(TLDrawDevice* device, TLTexture2D* texture) {
  device_ = device;
  renderer_.SetDrawDevice(device, drawerHeap_);
  if (texture) return InstallUnknownLetterFont(texture);
  if (!device || !device->GetFactory()) return false;
  TLTexture2D* made = device->GetFactory()->CreateTexture2D(device);
  if (!made) return false;
  tl_uint32 size = 0;
  const tl_uint8* pack = GetUnknownLetterPack(&size);
  TLTextureBuilder_TPF builder(pack, size);
  // The pack is parsed first and the texture is built from the result; a failure at either step
  // skips the install.
  const bool built = builder.Build(device) && made->Build(&builder);
  const bool installed = built && InstallUnknownLetterFont(made);
  made->ReleaseReference();
  return installed;
}

void TLTextDrawer::DrawText(const tl_wchar* text, bool tagged) {
  layoutLock_.Lock(-1);
  // The qualified call bypasses the tagged override, so the tagged flag stays off and a '#' in
  // plain text is drawn as a character.
  TLGlyphVector* vector = tagged ? GetProcessor().MakeGlyphVector(text)
                                 : GetProcessor().TLTextProcessor::MakeGlyphVector(text);
  layoutLock_.Unlock();
  if (!vector) return;
  drawLock_.Lock(-1);
  const TLTextDrawContext& c = GetContext();
  renderer_.DrawImmediate(*vector, drawingFlags_, c.filterMode, (c.flags & 0x10) ? c.clip : nullptr);
  drawLock_.Unlock();
  vector->ReleaseReference();
}

}  // namespace TLGR
