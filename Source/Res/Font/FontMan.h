// The font resources. CcmMan keeps the raw bytes of each ".ccm" font file read by a file
// capsule; FontMan turns such bytes into a font: the font data, its registration under a
// font id in the game's font system (which the menus measure texts with), and the
// graphics side's font entities through the HG command writer, with the page textures of
// the texture pack of the same name. Both follow the capsule and manager pattern (name
// tables of 13 buckets).
//
// A font id already registered leaves the capsule's id at -1, and no HG font entity is
// made for it. A CCM2 font draws with its own renderer, which the text drawer makes on
// first use; a CCM font with the CCM renderer of an HG renderer entity.
//
// Main thread only.
#pragma once

#include "Source/Res/ResCap.h"

namespace TLGR {
class TLFontData;
class TLFontSystem;
}  // namespace TLGR
namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class FileCap;

class CcmResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~CcmResCap() override;
  tl_uint32 GetSize() const { return size_; }
  const tl_uint8* GetBytes() const { return bytes_; }

 private:
  friend class CcmMan;
  tl_uint32 size_ = 0;
  tl_uint8* bytes_ = nullptr;
};

class CcmMan {
 public:
  static CcmMan* GetInstance() { return instance_; }
  static bool Create();
  static void Destroy();
  virtual ~CcmMan() {}

  // Get-or-create; a new capsule keeps its own copy of the bytes.
  CcmResCap* LoadCcm(const tl_wchar* name, const void* bytes, tl_uint32 size);
  CcmResCap* FindCcm(const tl_wchar* name) const;
  void ReleaseCcm(CcmResCap* capsule);

 private:
  CcmMan() {}
  ResNameHashTable table_;
  static CcmMan* instance_;
};

class FontResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Unregisters the font id and releases the HG font entity.
  ~FontResCap() override;
  tl_uint32 GetEntity() const { return entity_; }
  // -1 when the font is not registered.
  tl_int32 GetFontId() const { return fontId_; }
  TLGR::TLFontData* GetFont() const { return font_; }

 private:
  friend class FontMan;
  void SetUp(tl_int32 fontId, const void* bytes, tl_uint32 size);

  tl_uint32 entity_ = 0;
  tl_int32 fontId_ = -1;
  TLGR::TLFontData* font_ = nullptr;  // not a reference: the registry holds the font
  TLHG::HGSystem* system_ = nullptr;
};

class FontMan {
 public:
  static FontMan* GetInstance() { return instance_; }
  // Made once over the system (null: fonts are registered for measuring only).
  static bool Create(TLHG::HGSystem* system);
  static void Destroy();
  virtual ~FontMan();

  // Get-or-create by name; only a new capsule is set up.
  FontResCap* LoadFont(const tl_wchar* name, tl_int32 fontId, const void* bytes, tl_uint32 size);
  FontResCap* FindFont(const tl_wchar* name) const;
  void ReleaseFont(FontResCap* capsule);
  TLGR::TLFontSystem* GetFontSystem() const { return fontSystem_; }
  TLHG::HGSystem* GetSystem() const { return system_; }
  // Two file capsules the manager keeps for its owner (null at first); the manager takes
  // over the reference it is given and drops it (FileMan::ReleaseFileCap) when it is
  // replaced or the manager is destroyed.
  enum : tl_int32 { kFileCapCount = 2 };
  void SetFileCap(tl_int32 index, FileCap* capsule);
  FileCap* GetFileCap(tl_int32 index) const {
    return index >= 0 && index < kFileCapCount ? fileCaps_[index] : nullptr;
  }

 private:
  explicit FontMan(TLHG::HGSystem* system);
  TLHG::HGSystem* system_;
  ResNameHashTable table_;
  TLGR::TLFontSystem* fontSystem_ = nullptr;
  FileCap* fileCaps_[kFileCapCount] = {nullptr, nullptr};
  static FontMan* instance_;
};

// The start-up steps; FontMan over the draw environment's system.
bool CreateCcmMan();
bool CreateFontMan();

// The game's font step: "DbgFont14h" as font 0, "GWFont24" as font 1 and "TalkFont24" as
// font 2, each from the CCM capsule of that name (a missing capsule is skipped). Answers
// the number of fonts loaded.
tl_int32 LoadGameFonts();

}  // namespace NS_ZARN
