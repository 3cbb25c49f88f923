// The font system: a registry of fonts by integer id, the text context with every text
// setting, a tagged text processor over both, and the fallbacks for missing characters
// (a replacement character in the current font, or the unknown-letter font under id
// -1; installing one removes the other). The text drawer extends it with a glyph-vector
// renderer and the graphics thread's draw device. The font factory makes fonts from
// file bytes.
//
// Every lock here is a do-nothing sync object: a system is used by one thread (the game
// thread for the game's font manager, the graphics thread for the text drawer); the
// lock calls show where a threaded policy would serialise.
#pragma once

#include <map>

#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"
#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Graphics/Font/TLTextProcessor.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

namespace TLGR {

class TLDrawDevice;
class TLTexture2D;

class TLFontDataFactory {
 public:
  explicit TLFontDataFactory(TLKR::TLAllocator* heap) : heap_(heap) {}
  static bool IsCcm(const void* bytes, tl_uint32 size);
  static bool IsCcm2(const void* bytes, tl_uint32 size);
  // Fonts with one reference for the caller, or null without memory.
  TLFontData* CreateCcm(const void* bytes, tl_uint32 size, bool copy);
  TLFontData* CreateCcm2(const void* bytes, tl_uint32 size, bool copy);
  TLFontData* CreateUnknownLetterFont();
  // CCM for versions 0x10000..0x10001, CCM2 for 0x20000, else (and for no bytes) an
  // unknown-letter font.
  TLFontData* CreateFont(const void* bytes, tl_uint32 size, bool copy);

 private:
  TLKR::TLAllocator* heap_;
};

// Fonts by id, in id order, each held by one reference.
class TLFontRegistry {
 public:
  TLFontRegistry(TLKR::TLAllocator* heap, TLKR::TLSyncObject* lock);
  ~TLFontRegistry() { Clear(); }
  TLFontRegistry(const TLFontRegistry&) = delete;
  TLFontRegistry& operator=(const TLFontRegistry&) = delete;

  // No reference is added.
  TLFontData* FindFont(tl_int32 id) const;
  // False for a null font or a taken id (the registry keeps nothing of the font then).
  // The first font ever registered becomes the default font.
  bool RegisterFont(tl_int32 id, TLFontData* font);
  bool UnregisterFont(tl_int32 id);
  bool SetDefaultFont(tl_int32 id);
  // Not a reference: null once the font is gone from the registry.
  TLFontData* GetDefaultFont() const { return default_; }
  tl_size Count() const { return fonts_.size(); }
  void Clear();

  template <class Visit>
  void ForEach(Visit&& visit) const {
    lock_->Lock(-1);
    for (const auto& entry : fonts_) visit(entry.first, entry.second);
    lock_->Unlock();
  }

 private:
  typedef std::pair<const tl_int32, TLFontData*> Entry;
  std::map<tl_int32, TLFontData*, std::less<tl_int32>, TLKR::TLStdAllocator<Entry>> fonts_;
  TLFontData* default_ = nullptr;
  TLKR::TLSyncObject* lock_;
};

class TLFontSystem : public TLKR::TLDummySyncObject {
 public:
  // The heap must accept containers.
  explicit TLFontSystem(TLKR::TLAllocator* heap);
  // Removes the fallbacks, then releases every font.
  ~TLFontSystem() override;

  TLFontData* FindFont(tl_int32 id) const { return registry_.FindFont(id); }
  bool RegisterFont(tl_int32 id, TLFontData* font) { return registry_.RegisterFont(id, font); }
  bool UnregisterFont(tl_int32 id) { return registry_.UnregisterFont(id); }
  bool SetDefaultFont(tl_int32 id) { return registry_.SetDefaultFont(id); }
  TLFontData* GetDefaultFont() const { return registry_.GetDefaultFont(); }

  // The replacement character goes; an unknown-letter font is registered under -1 (its
  // pages showing the texture when one is given). False when it cannot be made.
  bool InstallUnknownLetterFont(TLTexture2D* texture);
  // Font -1 goes; missing characters are drawn with the code's glyph of the current font.
  bool UseReplacementCharacter(tl_uint16 code);
  void RemoveFallbacks();

  TLFontRegistry& GetRegistry() { return registry_; }
  TLTextDrawContext& GetContext() { return context_; }
  TLTaggedTextProcessor& GetProcessor() { return processor_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

 private:
  TLFontRegistry registry_;
  TLTextDrawContext context_;
  TLTaggedTextProcessor processor_;
  TLKR::TLAllocator* heap_;
  TLFontData* unknownLetter_ = nullptr;
};

class TLTextDrawer : public TLFontSystem {
 public:
  TLTextDrawer(TLDrawDevice* device, TLKR::TLAllocator* heap);
  explicit TLTextDrawer(TLKR::TLAllocator* heap) : TLTextDrawer(nullptr, heap) {}
  ~TLTextDrawer() override;

  // The device and the heap go to the glyph-vector renderer first.
  bool SetDrawDevice(TLDrawDevice* device, tl_uint16 replacement);
  // Without a texture the drawer builds one from its built-in unknown-letter pack; false
  // when that build fails or the font cannot be made.
  bool SetDrawDevice(TLDrawDevice* device, TLTexture2D* texture);

  // Lays the text out (tagged or plain) and draws it at once with the drawer's flags,
  // the context's filter and, with context flag 0x10, its clip rectangle.
  void DrawText(const tl_wchar* text, bool tagged);

  TLGlyphVectorRenderer& GetGlyphVectorRenderer() { return renderer_; }
  TLDrawDevice* GetDrawDevice() const { return device_; }
  void SetDrawingFlags(tl_uint32 flags) { drawingFlags_ = flags; }
  tl_uint32 GetDrawingFlags() const { return drawingFlags_; }

  // The built-in pack: one texture named "unknown_letter".
  static const tl_uint8* GetUnknownLetterPack(tl_uint32* size);

 private:
  TLGlyphVectorRenderer renderer_;
  TLDrawDevice* device_;
  TLKR::TLAllocator* drawerHeap_;
  TLKR::TLDummySyncObject layoutLock_;
  TLKR::TLDummySyncObject drawLock_;
  tl_uint32 drawingFlags_ = 0;
};

}  // namespace TLGR
