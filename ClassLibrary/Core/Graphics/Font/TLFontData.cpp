/*
 * Implements font data for two raster file formats, CCM and CCM2, and a stand-alone font that
 * answers any code with the same 1 x 1 glyph. Check walks the file's bytes before they are
 * adopted, and the lookups afterwards follow the offsets in them without further tests, so a new
 * read in a lookup needs its matching test in Check. Glyph records are handed out as pointers into
 * those bytes and last only as long as the data. Page textures are held as references in slots,
 * and memory comes from the heap given at construction.
 */
#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"

#include <cstring>

#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLGR {

TL_IMPLEMENT_RUNTIME_CLASS(TLFontData, "TLFontData");
TL_IMPLEMENT_RUNTIME_CLASS(TLRasterFontData, "TLRasterFontData");
TL_RUNTIME_BASE_CLASS(TLRasterFontData, TLFontData);
TL_IMPLEMENT_RUNTIME_CLASS(TLFontDataCCM, "TLFontDataCCM");
TL_RUNTIME_BASE_CLASS(TLFontDataCCM, TLRasterFontData);
TL_IMPLEMENT_RUNTIME_CLASS(TLFontDataCCM2, "TLFontDataCCM2");
TL_RUNTIME_BASE_CLASS(TLFontDataCCM2, TLRasterFontData);

// Joins single bytes, low byte first, so the address needs no alignment and the host's byte order
// does not matter: 34 12 gives 0x1234.
tl_uint16 TLFontLoadU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | (p[1] << 8)); }
tl_uint32 TLFontLoadU32(const tl_uint8* p) {
  // The bytes are widened to unsigned before shifting, as a top byte of 0x80 or more would
  // otherwise be shifted into the sign bit of an int.
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}
tl_float32 TLFontLoadF32(const tl_uint8* p) {
  const tl_uint32 bits = TLFontLoadU32(p);
  tl_float32 value;
  // Copying the bits avoids reading an integer through a float pointer, which the aliasing rules
  // forbid.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

namespace {

// The fixed fields read below end at 0x1F, so this size covers them all.
constexpr tl_uint32 kHeaderSize = 0x20;

// The bytes the file says it has, when the header fits and that is no more than given.
bool StatedSize(const tl_uint8* p, tl_uint32 size, tl_uint32* stated) {
  if (!p || size < kHeaderSize) return false;
  const tl_uint32 s = TLFontLoadU32(p + 4);
  // The stated size may be smaller than what was given; offsets are then checked against the
  // stated size, and the bytes after it are ignored.
  if (s < kHeaderSize || s > size) return false;
  *stated = s;
  return true;
}

// [offset, offset + count * unit) inside size.
bool Inside(tl_uint64 offset, tl_uint64 count, tl_uint64 unit, tl_uint32 size) {
  // The product is compared with the room left rather than added to the offset, so no sum can
  // wrap. With size 100, offset 90 and one unit of 12, 12 <= 10 fails. Counts come from 32-bit
  // fields, so the product fits 64 bits.
  return offset <= size && count * unit <= size - offset;
}

}  // namespace

TLFontData::TLFontData(TLKR::TLAllocator* heap) : heap_(heap) {
  // Later allocations and DeleteSelf go through this heap, so a null one stops here.
  if (!heap) TL_PANIC("pAllocator is null.");
}

// For objects whose block came from heap_. The heap pointer is copied first because the member is
// gone once the destructor has run. The cast to void* yields the start of the most derived object,
// which is the address to free even where this base lies further inside it.
void TLFontData::DeleteSelf() {
  TLKR::TLAllocator* heap = heap_;
  void* block = dynamic_cast<void*>(this);
  this->~TLFontData();
  TLDeallocateToHeap(block, heap);
}

// ---------------------------------------------------------------------------------------
// Raster fonts: the page list and the file bytes.

TLRasterFontData::~TLRasterFontData() {
  // A derived class may already have done both steps; they leave null pointers and zero counts, so
  // a second pass finds nothing.
  ResetPages(0);
  DropData();
}

// Drops the old list, then makes one of count empty pages. Zero or less leaves no list and counts
// as success; a failed allocation returns false, also with no list.
bool TLRasterFontData::ResetPages(tl_int32 count) {
  // The references have to go before the array that holds them is freed.
  for (tl_int32 i = 0; i < pageCount_; ++i) TLClearReferenceSlot(pages_[i]);
  if (pages_) TLDeallocateToHeap(pages_, GetHeap());
  pages_ = nullptr;
  pageCount_ = 0;
  if (count <= 0) return true;
  pages_ = static_cast<TLTexture2D**>(TLAllocate(sizeof(TLTexture2D*) * count, alignof(TLTexture2D*), GetHeap()));
  if (!pages_) return false;
  // SetPageTexture treats a page as a reference slot, so it must hold null and not leftover heap
  // bytes.
  for (tl_int32 i = 0; i < count; ++i) pages_[i] = nullptr;
  pageCount_ = count;
  return true;
}

bool TLRasterFontData::SetPageTexture(tl_int32 index, TLTexture2D* texture) {
  if (index < 0 || index >= pageCount_) return false;
  TLSetReferenceSlot(pages_[index], texture);
  return true;
}

// True means that the page exists: a page without a texture puts null in the slot and still
// returns true.
bool TLRasterFontData::GetPageTexture(tl_int32 index, TLTexture2D** slot) const {
  if (index < 0 || index >= pageCount_ || !slot) return false;
  TLSetReferenceSlot(*slot, pages_[index]);
  return true;
}

// Overwrites the old pointer without freeing it, so any earlier data must have been dropped first.
// Without copy the caller keeps ownership, and the bytes must stay in place and unchanged as long
// as this object uses them.
bool TLRasterFontData::AdoptBytes(const void* bytes, tl_uint32 size, bool copy) {
  if (!copy) {
    data_ = static_cast<const tl_uint8*>(bytes);
    size_ = size;
    ownsCopy_ = false;
    return true;
  }
  void* block = TLAllocate(size, 8, GetHeap());
  if (!block) return false;
  std::memcpy(block, bytes, size);
  data_ = static_cast<const tl_uint8*>(block);
  size_ = size;
  ownsCopy_ = true;
  return true;
}

void TLRasterFontData::DropData() {
  // Only a copy made by AdoptBytes is freed; borrowed bytes are just forgotten.
  if (ownsCopy_ && data_) TLDeallocateToHeap(const_cast<tl_uint8*>(data_), GetHeap());
  data_ = nullptr;
  size_ = 0;
  ownsCopy_ = false;
}

// ---------------------------------------------------------------------------------------
// CCM

const char* TLFontDataCCM::Check(const void* bytes, tl_uint32 size) {
  // Returns null for a good file, otherwise the reason as text for the trace. The order matters: a
  // count or offset is tested before anything is read through it.
  const tl_uint8* p = static_cast<const tl_uint8*>(bytes);
  tl_uint32 stated = 0;
  if (!StatedSize(p, size, &stated)) return "header or stated size outside the bytes";
  const tl_uint32 version = TLFontLoadU32(p);
  if (version != 0x10000 && version != 0x10001) return "not a CCM version";
  if (p[0x1D] != 0) return "byte 0x1D is set";
  if (TLFontLoadI16(p + 8) <= 0) return "height not positive";
  const tl_int32 ranges = TLFontLoadI16(p + 0x10);
  if (ranges < 0) return "negative range count";
  const tl_uint32 rangeOffset = TLFontLoadU32(p + 0x14);
  const tl_uint32 glyphOffset = TLFontLoadU32(p + 0x18);
  // A range takes 12 bytes: first code, last code and the index of the first code's glyph.
  if (!Inside(rangeOffset, static_cast<tl_uint32>(ranges), 12, stated)) return "range table outside the file";
  if (glyphOffset > stated) return "glyph table outside the file";
  // The header gives no glyph count, so it is the number of whole records between the glyph offset
  // and the stated end.
  const tl_uint64 glyphCount = (stated - glyphOffset) / kGlyphSize;
  const tl_int32 pages = p[0x1E];
  tl_uint64 codes = 0;
  for (tl_int32 r = 0; r < ranges; ++r) {
    const tl_uint8* range = p + rangeOffset + r * 12;
    // Held in 64 bits because a range over all 32-bit codes has a span of 2^32, which 32 bits
    // cannot hold.
    const tl_int64 first = TLFontLoadI32(range);
    const tl_int64 last = TLFontLoadI32(range + 4);
    const tl_int64 glyph = TLFontLoadI32(range + 8);
    if (last < first) return "range ends before it starts";
    const tl_int64 span = last - first + 1;
    if (glyph < 0 || static_cast<tl_uint64>(glyph + span) > glyphCount) return "range names glyphs outside the table";
    codes += static_cast<tl_uint64>(span);
    // Tested per range and before the glyph loop, so a huge span ends here; it also bounds the
    // entries Load allocates.
    if (codes > kMaxCodes) return "more codes than the 16-bit lookup links reach";
    for (tl_int64 g = glyph; g < glyph + span; ++g) {
      const tl_uint8* record = p + glyphOffset + g * kGlyphSize;
      const tl_int32 page = TLFontLoadI16(record + 22);
      if (page < 0 || page >= pages) return "glyph page outside the page table";
      // The texture coordinates lie on the page, left before right and top before bottom
      // (a NaN fails every comparison).
      const tl_float32 u0 = TLFontLoadF32(record), v0 = TLFontLoadF32(record + 4);
      const tl_float32 u1 = TLFontLoadF32(record + 8), v1 = TLFontLoadF32(record + 12);
      if (!(u0 >= 0.0f && u0 <= u1 && u1 <= 1.0f && v0 >= 0.0f && v0 <= v1 && v1 <= 1.0f)) {
        return "glyph texture coordinates outside the page";
      }
    }
  }
  return nullptr;
}

// The result of Load is not passed on. After a failure the object is empty: height and kind are 0
// and no glyph is found.
TLFontDataCCM::TLFontDataCCM(const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap, bool copy)
    : TLRasterFontData(heap) {
  Load(bytes, size, copy);
}

TLFontDataCCM::~TLFontDataCCM() { Unload(); }

// Returns the object to its empty state. Load uses it both to start afresh and to undo a
// half-finished load.
void TLFontDataCCM::Unload() {
  if (buckets_) TLDeallocateToHeap(buckets_, GetHeap());
  if (entries_) TLDeallocateToHeap(entries_, GetHeap());
  buckets_ = nullptr;
  entries_ = nullptr;
  codeCount_ = 0;
  ResetPages(0);
  DropData();
}

// The old font is dropped before the new bytes are checked, so a refused file leaves no font at
// all. For the same reason bytes must not point into a copy this object holds.
bool TLFontDataCCM::Load(const void* bytes, tl_uint32 size, bool copy) {
  Unload();
  if (const char* fault = Check(bytes, size)) {
    TLTrace("TLFontDataCCM: no data (%s)\n", fault);
    return false;
  }
  const tl_uint32 stated = TLFontLoadU32(static_cast<const tl_uint8*>(bytes) + 4);
  if (!AdoptBytes(bytes, stated, copy)) return false;
  const tl_uint8* p = data_;
  const tl_int32 ranges = TLFontLoadI16(p + 0x10);
  const tl_uint8* table = p + TLFontLoadU32(p + 0x14);
  tl_uint32 codes = 0;
  for (tl_int32 r = 0; r < ranges; ++r) {
    // Check has limited the total to kMaxCodes, so neither the difference nor the sum can overflow
    // here.
    codes += static_cast<tl_uint32>(TLFontLoadI32(table + r * 12 + 4) - TLFontLoadI32(table + r * 12) + 1);
  }
  buckets_ = static_cast<tl_int32*>(TLAllocate(sizeof(tl_int32) * kBuckets, alignof(tl_int32), GetHeap()));
  // A file without codes is valid and leaves entries_ null, which is why the failure test below
  // also looks at codes.
  entries_ = codes ? static_cast<Entry*>(TLAllocate(sizeof(Entry) * codes, alignof(Entry), GetHeap())) : nullptr;
  if (!buckets_ || (codes && !entries_) || !ResetPages(p[0x1E])) {
    Unload();
    return false;
  }
  // -1 ends a chain, so an empty bucket ends a lookup at once.
  for (tl_uint32 b = 0; b < kBuckets; ++b) buckets_[b] = -1;
  // Last range first, and within a range last code first: each new entry heads its
  // bucket, so a code of two ranges resolves to the earlier range.
  tl_int32 n = 0;
  for (tl_int32 r = ranges - 1; r >= 0; --r) {
    const tl_int32 first = TLFontLoadI32(table + r * 12);
    const tl_int32 last = TLFontLoadI32(table + r * 12 + 4);
    const tl_int32 glyph = TLFontLoadI32(table + r * 12 + 8);
    // The counter has 64 bits because a range may start at the lowest 32-bit value, and stepping
    // below that would overflow.
    for (tl_int64 c = last; c >= first; --c) {
      // The mask reaches all buckets only if kBuckets is a power of two, and GetGlyph must use the
      // same one.
      const tl_uint32 bucket = static_cast<tl_uint32>(c) & (kBuckets - 1);
      // For a range 65 to 67 whose first glyph is 10, code 66 gets glyph 10 + (66 - 65) = 11. The
      // old head of the bucket becomes the link of the new entry.
      entries_[n] = {static_cast<tl_int32>(c), static_cast<tl_int32>(glyph + (c - first)), buckets_[bucket]};
      buckets_[bucket] = n++;
    }
  }
  codeCount_ = codes;
  return true;
}

tl_int32 TLFontDataCCM::GetHeight() const { return data_ ? TLFontLoadI16(data_ + 8) : 0; }
tl_int32 TLFontDataCCM::GetKind() const { return data_ ? (data_[0x1C] != 0 ? 1 : 0) : 0; }

bool TLFontDataCCM::GetGlyph(tl_uint32 code, tl_uint32, TLGlyphInfo* out) const {
  // Testing data_ is enough: Load leaves it set only when the buckets were built as well.
  if (!data_ || !out) return false;
  for (tl_int32 e = buckets_[code & (kBuckets - 1)]; e >= 0; e = entries_[e].link) {
    // Different codes share a bucket, so the code itself decides. Both sides are compared as
    // unsigned, so a negative code in the file matches the upper half of the range.
    if (static_cast<tl_uint32>(entries_[e].code) != code) continue;
    const tl_uint8* glyph = data_ + TLFontLoadU32(data_ + 0x18) + entries_[e].glyph * kGlyphSize;
    const tl_int16 height = TLFontLoadI16(data_ + 8);
    out->width = TLFontLoadI16(glyph + 18);
    out->height = height;
    out->ascent = height;
    out->bearing = TLFontLoadI16(glyph + 16);
    out->advance = TLFontLoadI16(glyph + 20);
    out->glyph = glyph;
    return true;
  }
  return false;
}

TLFontRenderer* TLFontDataCCM::CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap,
                                              TLKR::TLAllocator* buffers) {
  return TLFontRendererMake<TLCCMFontRenderer>(heap, device, heap, buffers);
}

// ---------------------------------------------------------------------------------------
// CCM2

namespace {
// 40000 becomes 32767 and -40000 becomes -32768, where a plain cast would wrap.
tl_int16 ClampToI16(tl_int64 v) { return static_cast<tl_int16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
}  // namespace

// Unlike CCM, the file states its glyph count, keeps the code in the glyph record and has a 16-bit
// page count.
const char* TLFontDataCCM2::Check(const void* bytes, tl_uint32 size) {
  const tl_uint8* p = static_cast<const tl_uint8*>(bytes);
  tl_uint32 stated = 0;
  if (!StatedSize(p, size, &stated)) return "header or stated size outside the bytes";
  if (TLFontLoadU32(p) != 0x20000) return "not a CCM2 version";
  if (p[0x1D] != 0) return "byte 0x1D is set";
  if (TLFontLoadI16(p + 8) <= 0) return "height not positive";
  const tl_uint32 count = TLFontLoadU32(p + 0x10);
  const tl_uint32 further = TLFontLoadU32(p + 0x14);
  const tl_uint32 glyphOffset = TLFontLoadU32(p + 0x18);
  const tl_uint32 pages = TLFontLoadU16(p + 0x1E);
  if (further > stated) return "further table outside the file";
  if (!Inside(glyphOffset, count, kGlyphSize, stated)) return "glyph table outside the file";
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint8* g = p + glyphOffset + static_cast<tl_uint64>(i) * kGlyphSize;
    // Find searches by halves and needs ascending codes; a repeated code is refused too.
    if (i > 0 && TLFontLoadU32(g) <= TLFontLoadU32(g - kGlyphSize)) return "glyph codes not ascending";
    const tl_uint32 rect = TLFontLoadU32(g + 4);
    // Offset 0 means no rectangle, which GetTexelRect reports as four zeros. Otherwise it is four
    // 16-bit values: left, top, right, bottom.
    if (rect && !Inside(rect, 1, 8, stated)) return "texel rectangle outside the file";
    if (rect) {
      const tl_int32 left = TLFontLoadI16(p + rect), top = TLFontLoadI16(p + rect + 2);
      const tl_int32 right = TLFontLoadI16(p + rect + 4), bottom = TLFontLoadI16(p + rect + 6);
      // The page's size is not known yet, so right and bottom are compared with it only in
      // SetPageTexture.
      if (left < 0 || top < 0 || right < left || bottom < top) return "texel rectangle outside its page";
    }
    if (TLFontLoadU16(g + 8) >= pages) return "glyph page outside the page table";
    const tl_uint32 pairs = TLFontLoadU32(g + 16);
    const tl_uint32 pairOffset = TLFontLoadU32(g + 20);
    // A pair is a 32-bit code and a 32-bit adjustment. With offset 0 the pair count is ignored, as
    // it is in GetGlyph.
    if (pairOffset && !Inside(pairOffset, pairs, 8, stated)) return "kerning pairs outside the file";
  }
  return nullptr;
}

TLFontDataCCM2::TLFontDataCCM2(const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap, bool copy)
    : TLRasterFontData(heap) {
  if (const char* fault = Check(bytes, size)) {
    TLTrace("TLFontDataCCM2: no data (%s)\n", fault);
    return;
  }
  const tl_uint32 stated = TLFontLoadU32(static_cast<const tl_uint8*>(bytes) + 4);
  if (!AdoptBytes(bytes, stated, copy)) return;
  // Without a page list the bytes are dropped again, so data_ being set implies that the pages
  // exist.
  if (!ResetPages(TLFontLoadU16(data_ + 0x1E))) DropData();
}

TLFontDataCCM2::~TLFontDataCCM2() {}

bool TLFontDataCCM2::SetPageTexture(tl_int32 index, TLTexture2D* texture) {
  if (!data_) return false;
  // A null texture, which empties the page, and one without a size pass with no comparison.
  if (texture && texture->GetWidth() && texture->GetHeight()) {
    // Every glyph of the page has its rectangle on it: a smaller page is refused.
    const tl_uint8* table = data_ + TLFontLoadU32(data_ + 0x18);
    const tl_uint32 count = TLFontLoadU32(data_ + 0x10);
    for (tl_uint32 i = 0; i < count; ++i) {
      const tl_uint8* glyph = table + static_cast<tl_uint64>(i) * kGlyphSize;
      if (static_cast<tl_int32>(GetGlyphPage(glyph)) != index) continue;
      tl_int16 rect[4];
      GetTexelRect(glyph, rect);
      // Right and bottom are exclusive: a right edge of 256 fits a page 256 wide. The casts keep
      // the values because Check has refused negative edges.
      if (static_cast<tl_uint32>(rect[2]) > texture->GetWidth() ||
          static_cast<tl_uint32>(rect[3]) > texture->GetHeight()) {
        TLTrace("TLFontDataCCM2: page %d (%u x %u) is smaller than the rectangle of glyph %u\n",
                static_cast<int>(index), static_cast<unsigned>(texture->GetWidth()),
                static_cast<unsigned>(texture->GetHeight()), static_cast<unsigned>(TLFontLoadU32(glyph)));
        return false;
      }
    }
  }
  return TLRasterFontData::SetPageTexture(index, texture);
}

tl_int32 TLFontDataCCM2::GetHeight() const { return data_ ? TLFontLoadI16(data_ + 8) : 0; }

tl_int32 TLFontDataCCM2::GetKind() const {
  if (!data_) return 0;
  const tl_uint8 kind = data_[0x1C];
  if (kind <= 2) return kind;
  TLTrace("invalid char code\n");
  return -1;
}

// Finds the first record whose code is not below the one sought. With codes 65, 70, 80 and 70
// sought, lo and hi go from 0, 3 to 0, 1 and then 1, 1. The caller must have made sure that data_
// is set.
const tl_uint8* TLFontDataCCM2::Find(tl_uint32 code) const {
  const tl_uint8* table = data_ + TLFontLoadU32(data_ + 0x18);
  tl_uint32 lo = 0;
  tl_uint32 hi = TLFontLoadU32(data_ + 0x10);
  while (lo < hi) {
    const tl_uint32 mid = lo + (hi - lo) / 2;
    if (TLFontLoadU32(table + static_cast<tl_uint64>(mid) * kGlyphSize) < code) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // A code above all others ends at the count, where reading a record would leave the table.
  if (lo >= TLFontLoadU32(data_ + 0x10)) return nullptr;
  const tl_uint8* glyph = table + static_cast<tl_uint64>(lo) * kGlyphSize;
  return TLFontLoadU32(glyph) == code ? glyph : nullptr;
}

bool TLFontDataCCM2::GetGlyph(tl_uint32 code, tl_uint32 previous, TLGlyphInfo* out) const {
  if (!data_ || !out) return false;
  const tl_uint8* glyph = Find(code);
  if (!glyph) return false;
  const tl_int16 height = TLFontLoadI16(data_ + 8);
  out->width = TLFontLoadI16(glyph + 12);
  out->height = height;
  out->ascent = height;
  out->bearing = TLFontLoadI16(glyph + 10);
  out->advance = TLFontLoadI16(glyph + 14);
  out->kerning = 0;
  out->glyph = glyph;
  // The pairs belong to the previous glyph and are searched for the current code; the first match
  // counts. If the font lacks the previous code, kerning stays 0.
  if (const tl_uint8* before = Find(previous)) {
    const tl_uint32 pairs = TLFontLoadU32(before + 16);
    const tl_uint32 offset = TLFontLoadU32(before + 20);
    tl_int32 adjustment = 0;
    for (tl_uint32 i = 0; offset && i < pairs; ++i) {
      const tl_uint8* pair = data_ + offset + static_cast<tl_uint64>(i) * 8;
      if (TLFontLoadU32(pair) == code) {
        adjustment = TLFontLoadI32(pair + 4);
        break;
      }
    }
    // The adjustment is the file's 32-bit word: added in 64 bits and kept within the 16-bit
    // fields, so that no value a file holds wraps a metric round or overflows.
    out->bearing = ClampToI16(static_cast<tl_int64>(out->bearing) + adjustment);
    out->advance = ClampToI16(static_cast<tl_int64>(out->advance) + adjustment);
    out->kerning = ClampToI16(adjustment);
  }
  return true;
}

void TLFontDataCCM2::GetTexelRect(const tl_uint8* glyph, tl_int16 rect[4]) const {
  // The glyph must be a record of this font, as GetGlyph hands out, because its offset is applied
  // to data_.
  const tl_uint32 offset = glyph ? TLFontLoadU32(glyph + 4) : 0;
  for (int i = 0; i < 4; ++i) rect[i] = offset && data_ ? TLFontLoadI16(data_ + offset + i * 2) : 0;
}

TLFontRenderer* TLFontDataCCM2::CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap,
                                               TLKR::TLAllocator* buffers) {
  return TLFontRendererMake<TLCCM2FontRenderer>(heap, device, heap, buffers);
}

// ---------------------------------------------------------------------------------------
// Unknown-letter font

TLUnknownLetterFontData::TLUnknownLetterFontData(TLKR::TLAllocator* heap) : TLRasterFontData(heap) {}

TLUnknownLetterFontData::~TLUnknownLetterFontData() { TLClearReferenceSlot(texture_); }

tl_int32 TLUnknownLetterFontData::GetHeight() const {
  // Falls back to 1, so the height is not 0 even without a texture.
  return texture_ && texture_->GetHeight() ? static_cast<tl_int32>(texture_->GetHeight()) : 1;
}

// The code is ignored, so a glyph is found whenever out is given. Its record pointer is null, as
// there is no file behind it.
bool TLUnknownLetterFontData::GetGlyph(tl_uint32, tl_uint32, TLGlyphInfo* out) const {
  if (!out) return false;
  out->width = 1;
  out->height = 1;
  out->ascent = 1;
  out->bearing = 0;
  out->advance = 1;
  out->glyph = nullptr;
  return true;
}

// Any index is accepted and replaces the one texture, while GetPageTexture answers for page 0
// only.
bool TLUnknownLetterFontData::SetPageTexture(tl_int32, TLTexture2D* texture) {
  TLSetReferenceSlot(texture_, texture);
  return true;
}

bool TLUnknownLetterFontData::GetPageTexture(tl_int32 index, TLTexture2D** slot) const {
  if (index != 0 || !slot) return false;
  TLSetReferenceSlot(*slot, texture_);
  // Unlike the raster base, this returns false if no texture is set, although the slot has then
  // been set to null.
  return texture_ != nullptr;
}

TLFontRenderer* TLUnknownLetterFontData::CreateRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap,
                                                        TLKR::TLAllocator* buffers) {
  return TLFontRendererMake<TLUnknownLetterFontRenderer>(heap, device, heap, buffers);
}

}  // namespace TLGR
