// Glyph vectors: the output of text layout, one screen-space quad per drawn character
// with the font id, colour and font glyph it shows, shared by reference count. The
// glyph-vector renderer hands every record to the font renderer of its font, making
// that renderer on first use (kept in the font's renderer slot) and switching renderers
// where consecutive records change font (two ids of one font keep its batch open).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

namespace TLGR {

class TLDrawDevice;
class TLFontData;
class TLFontRegistry;
class TLFontRenderer;

// Corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, in target pixels.
struct TLGlyphRecord {
  tl_float32 x[4];
  tl_float32 y[4];
  tl_uint32 code;
  tl_int32 fontId;   // -1 for the unknown-letter font
  tl_uint32 colour;  // ARGB
  const tl_uint8* glyph;  // the font's own glyph record; null for the unknown-letter font
};

struct TLGlyphRect {
  tl_float32 left, top, right, bottom;
};

class TLGlyphVector : public TLUT::TLReferenceCountObject {
 public:
  static constexpr tl_size kMaxRecords = 89478485;

  // The heap must accept containers (a fatal error otherwise).
  explicit TLGlyphVector(TLKR::TLAllocator* heap);
  // A vector on the heap with one reference for the caller; null without memory.
  static TLGlyphVector* Create(TLKR::TLAllocator* heap);
  void DeleteSelf() override;

  // Room for count records; false (the vector unchanged) when the heap has no memory.
  bool Reserve(tl_size count);
  void PushBack(const TLGlyphRecord& record);
  // The rectangle around every corner; (FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX) when empty.
  TLGlyphRect Bounds() const;
  // The other vector's records moved by (other origin - this origin).
  void Append(const TLGlyphVector& other);
  // The same, moved further by (dx, dy), each with the colour given.
  void AppendShadow(const TLGlyphVector& other, tl_float32 dx, tl_float32 dy, tl_uint32 colour);

  tl_size Size() const { return records_.size(); }
  const TLGlyphRecord& operator[](tl_size i) const { return records_[i]; }
  const TLGlyphRecord* Data() const { return records_.data(); }
  tl_float32 originX = 0.0f;
  tl_float32 originY = 0.0f;

 private:
  std::vector<TLGlyphRecord, TLKR::TLStdAllocator<TLGlyphRecord>> records_;
  TLKR::TLAllocator* heap_;
};

class TLGlyphVectorRenderer {
 public:
  TLGlyphVectorRenderer(TLFontRegistry* registry, TLDrawDevice* device, TLKR::TLAllocator* heap);
  // Destroys every font renderer it made.
  virtual ~TLGlyphVectorRenderer();
  TLGlyphVectorRenderer(const TLGlyphVectorRenderer&) = delete;
  TLGlyphVectorRenderer& operator=(const TLGlyphVectorRenderer&) = delete;

  void SetDrawDevice(TLDrawDevice* device, TLKR::TLAllocator* heap) {
    device_ = device;
    heap_ = heap;
  }
  // Stores the settings, forgets the current font, and makes sure every registered font
  // has its renderer, which is Reset (its vertices of the last pass dropped).
  virtual void Begin(tl_uint32 flags, tl_int32 filterMode, const tl_int32* clip);
  // Ends the open font renderer.
  virtual void End();
  // Draws with the Begin settings, leaving the last font renderer open.
  virtual void Draw(const TLGlyphVector& vector);
  // One vector with its own settings; ends the last font renderer.
  virtual void DrawImmediate(const TLGlyphVector& vector, tl_uint32 flags, tl_int32 filterMode, const tl_int32* clip);

  void SetTransform(const tl_float32 matrix[16]);
  // The font's renderer: the one in its slot, else a new one (when a device and a heap
  // are set), kept in the slot and in the list of renderers made here.
  TLFontRenderer* GetRenderer(TLFontData* font);
  tl_size GetMadeCount() const { return made_.size(); }

 private:
  void Walk(const TLGlyphVector& vector, tl_uint32 flags, tl_int32 filterMode, const tl_int32* clip);

  TLDrawDevice* device_;
  TLKR::TLAllocator* heap_;
  std::vector<TLFontRenderer*> made_;
  TLFontRegistry* registry_;
  tl_int32 currentId_ = -1;
  TLFontData* currentFont_ = nullptr;
  TLFontRenderer* currentRenderer_ = nullptr;
  bool hasCurrent_ = false;
  tl_float32 transform_[16] = {};
  tl_uint32 flags_ = 0;
  tl_int32 filterMode_ = 2;
  const tl_int32* clip_ = nullptr;
};

}  // namespace TLGR
