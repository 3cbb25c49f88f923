// Bitmap fonts: a glyph table over texture pages that arrive separately as textures.
// Two file formats are read, CCM (version 0x10000/0x10001: code ranges over a glyph
// table with texture coordinates) and CCM2 (version 0x20000: a code-sorted glyph table
// with texel rectangles and kerning pairs); the unknown-letter font draws one texture for
// every character and is the fallback for characters no font has.
//
// The file bytes are kept as loaded; every offset is resolved at use. Before a file is
// taken every count, offset, code range, page index and kerning table is checked against
// the bytes, so lookups on a font with data never leave them; a CCM glyph's texture
// coordinates must lie in [0, 1] in order and a CCM2 glyph's texel rectangle must not be
// negative or inverted (and fit its page once the page's texture is set). A file failing a check (or
// a CCM with more than 65535 codes, whose lookup links are 16-bit) gives a font without
// data: every query fails and nothing is drawn with it.
//
// CCM (little-endian): 0x00 u32 version, 0x04 u32 file size, 0x08 i16 height, 0x10 i16
// range count, 0x14 u32 range table offset, 0x18 u32 glyph table offset, 0x1C u8 kind,
// 0x1D u8 must be 0, 0x1E u8 page count. Range (12 bytes): i32 first code, i32 last
// code, i32 glyph index of the first code. Glyph (24 bytes): f32 u0, v0, u1, v1, i16
// bearing, width, advance, page.
// CCM2: 0x00 u32 version, 0x04 u32 file size, 0x08 i16 height, 0x10 u32 glyph count,
// 0x14 u32 further table offset (not read), 0x18 u32 glyph table offset, 0x1C u8 kind,
// 0x1D u8 must be 0, 0x1E u16 page count. Glyph (24 bytes, ascending codes): u32 code,
// u32 texel rectangle offset, u16 page, i16 bearing, width, advance, u32 kerning pair
// count, u32 kerning pairs offset. Rectangle: i16 left, top, right, bottom. Pair: u32
// following code, i32 adjustment. Offsets of 0 mean none.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

namespace TLKR {
class TLAllocator;
}

namespace TLGR {

class TLDrawDevice;
class TLFontRenderer;
class TLTexture2D;

// What a glyph lookup gives: font units, and the font's own glyph record (null for the
// unknown-letter font).
struct TLGlyphInfo {
  tl_int16 width = 0;
  tl_int16 height = 0;
  tl_int16 ascent = 0;
  tl_int16 bearing = 0;
  tl_int16 advance = 0;
  // The kerning adjustment after the previous code that bearing and advance both hold
  // (CCM2); a pen that steps by bearing and advance together counts it once.
  tl_int16 kerning = 0;
  const tl_uint8* glyph = nullptr;
};

// Little-endian field reads from unaligned bytes.
tl_uint16 TLFontLoadU16(const tl_uint8* p);
tl_uint32 TLFontLoadU32(const tl_uint8* p);
inline tl_int16 TLFontLoadI16(const tl_uint8* p) { return static_cast<tl_int16>(TLFontLoadU16(p)); }
inline tl_int32 TLFontLoadI32(const tl_uint8* p) { return static_cast<tl_int32>(TLFontLoadU32(p)); }
tl_float32 TLFontLoadF32(const tl_uint8* p);

class TLFontData : public TLUT::TLReferenceCountObject {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The heap is required: a null heap is a fatal error ("pAllocator is null.").
  explicit TLFontData(TLKR::TLAllocator* heap);
  ~TLFontData() override {}
  // Destroys the font and frees it to its heap.
  void DeleteSelf() override;

  virtual tl_int32 GetHeight() const = 0;
  virtual tl_int32 GetKind() const = 0;
  virtual bool GetGlyph(tl_uint32 code, tl_uint32 previous, TLGlyphInfo* out) const = 0;
  // A renderer of the font's kind on the heap (its vertex storage from the buffer
  // allocator), or null.
  virtual TLFontRenderer* CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap,
                                         TLKR::TLAllocator* buffers) = 0;
  virtual tl_int32 GetPageCount() const = 0;
  // Holds the texture by reference (the previous one is released); false for an index
  // outside the pages.
  virtual bool SetPageTexture(tl_int32 index, TLTexture2D* texture) = 0;
  // The slot receives the page's texture with a reference of its own (the one it held
  // is released); false for an index outside the pages.
  virtual bool GetPageTexture(tl_int32 index, TLTexture2D** slot) const = 0;

  // The renderer slot: not owned; filled by an HG font entity or by the glyph-vector
  // renderer that made one for the font.
  TLFontRenderer* GetRenderer() const { return renderer_; }
  void SetRenderer(TLFontRenderer* renderer) { renderer_ = renderer; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

 private:
  TLFontRenderer* renderer_ = nullptr;
  TLKR::TLAllocator* heap_;
};

// A font whose glyphs are images on texture pages.
class TLRasterFontData : public TLFontData {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit TLRasterFontData(TLKR::TLAllocator* heap) : TLFontData(heap) {}
  ~TLRasterFontData() override;

  tl_int32 GetPageCount() const override { return pageCount_; }
  bool SetPageTexture(tl_int32 index, TLTexture2D* texture) override;
  bool GetPageTexture(tl_int32 index, TLTexture2D** slot) const override;

 protected:
  // Empties the page list and makes count empty pages; false when there is no memory.
  bool ResetPages(tl_int32 count);
  // The file copy (with the copy flag) or the caller's bytes; null without data.
  bool AdoptBytes(const void* bytes, tl_uint32 size, bool copy);
  void DropData();

  const tl_uint8* data_ = nullptr;
  tl_uint32 size_ = 0;
  bool ownsCopy_ = false;

 private:
  TLTexture2D** pages_ = nullptr;
  tl_int32 pageCount_ = 0;
};

class TLFontDataCCM : public TLRasterFontData {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // With copy the font keeps a copy of the file's stated size; without, the caller's
  // bytes, which must outlive the font. Invalid bytes give a font without data.
  TLFontDataCCM(const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap, bool copy);
  ~TLFontDataCCM() override;

  bool HasData() const { return data_ != nullptr; }
  tl_int32 GetHeight() const override;
  tl_int32 GetKind() const override;
  bool GetGlyph(tl_uint32 code, tl_uint32 previous, TLGlyphInfo* out) const override;
  TLFontRenderer* CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers) override;
  tl_int32 GetPageCount() const override { return data_ ? TLRasterFontData::GetPageCount() : 0; }
  bool SetPageTexture(tl_int32 index, TLTexture2D* texture) override {
    return data_ && TLRasterFontData::SetPageTexture(index, texture);
  }
  bool GetPageTexture(tl_int32 index, TLTexture2D** slot) const override {
    return data_ && TLRasterFontData::GetPageTexture(index, slot);
  }
  tl_uint32 GetCodeCount() const { return codeCount_; }

  // Null when the bytes hold a CCM font whose tables lie inside them; else what is wrong.
  static const char* Check(const void* bytes, tl_uint32 size);

  static constexpr tl_uint32 kBuckets = 4096;
  static constexpr tl_uint32 kMaxCodes = 65535;
  static constexpr tl_uint32 kGlyphSize = 24;

 private:
  struct Entry {
    tl_int32 code;
    tl_int32 glyph;
    tl_int32 link;  // entry number of the next entry of the bucket, -1 at the end
  };
  bool Load(const void* bytes, tl_uint32 size, bool copy);
  void Unload();

  tl_uint32 codeCount_ = 0;
  tl_int32* buckets_ = nullptr;
  Entry* entries_ = nullptr;
};

class TLFontDataCCM2 : public TLRasterFontData {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLFontDataCCM2(const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap, bool copy);
  ~TLFontDataCCM2() override;

  bool HasData() const { return data_ != nullptr; }
  tl_int32 GetHeight() const override;
  // The kind byte 0, 1 or 2; any other value is reported ("invalid char code") as -1.
  tl_int32 GetKind() const override;
  bool GetGlyph(tl_uint32 code, tl_uint32 previous, TLGlyphInfo* out) const override;
  TLFontRenderer* CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers) override;
  tl_int32 GetPageCount() const override { return data_ ? TLRasterFontData::GetPageCount() : 0; }
  // False, the page left as it was, also for a texture smaller than the rectangle of a
  // glyph on that page.
  bool SetPageTexture(tl_int32 index, TLTexture2D* texture) override;
  bool GetPageTexture(tl_int32 index, TLTexture2D** slot) const override {
    return data_ && TLRasterFontData::GetPageTexture(index, slot);
  }

  // The texel rectangle (left, top, right, bottom) of a glyph record of this font; all
  // zero when it has none.
  void GetTexelRect(const tl_uint8* glyph, tl_int16 rect[4]) const;
  static tl_uint16 GetGlyphPage(const tl_uint8* glyph) { return TLFontLoadU16(glyph + 8); }

  static const char* Check(const void* bytes, tl_uint32 size);
  static constexpr tl_uint32 kGlyphSize = 24;

 private:
  // The glyph record of the code, or null.
  const tl_uint8* Find(tl_uint32 code) const;
};

// One texture for every character: a square of the text size.
class TLUnknownLetterFontData : public TLRasterFontData {
 public:
  explicit TLUnknownLetterFontData(TLKR::TLAllocator* heap);
  ~TLUnknownLetterFontData() override;
  // Reports the raster font's record as its own.
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return TLRasterFontData::GetRuntimeClassStatic(); }

  tl_int32 GetHeight() const override;
  tl_int32 GetKind() const override { return 1; }
  bool GetGlyph(tl_uint32 code, tl_uint32 previous, TLGlyphInfo* out) const override;
  TLFontRenderer* CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers) override;
  tl_int32 GetPageCount() const override { return 1; }
  // Any index sets the one texture.
  bool SetPageTexture(tl_int32 index, TLTexture2D* texture) override;
  // Index 0 only; true when a texture is set.
  bool GetPageTexture(tl_int32 index, TLTexture2D** slot) const override;

  // The texture rectangle the renderer samples: (0, 0)-(1, 1).
  const tl_float32* GetTextureRect() const { return rect_; }

 private:
  TLTexture2D* texture_ = nullptr;
  tl_float32 rect_[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace TLGR
