/*
 * Stores laid-out glyph quads and sends them to the renderers of their fonts. A vector is created
 * on a heap with one reference and frees itself through that heap; shadows and merged text are
 * made by copying records with the difference of the two origins added. The renderer walks the
 * records in order and keeps one font renderer open while the font stays the same. Begin, Draw and
 * End span several vectors with shared settings, whereas DrawImmediate does the whole cycle for
 * one vector.
 */
#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"

#include <cfloat>

#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLGR {

TLGlyphVector::TLGlyphVector(TLKR::TLAllocator* heap)
    : records_(TLKR::TLStdAllocator<TLGlyphRecord>(heap)), heap_(heap) {}

TLGlyphVector* TLGlyphVector::Create(TLKR::TLAllocator* heap) {
  void* block = TLAllocate(sizeof(TLGlyphVector), alignof(TLGlyphVector), heap);
  if (!block) return nullptr;
  TLGlyphVector* vector = nullptr;
  // A constructor that throws would leak the raw block, so it is returned to the heap before the
  // exception goes on. Only a failed block allocation gives null.
  try {
    vector = new (block) TLGlyphVector(heap);
  } catch (...) {
    TLDeallocateToHeap(block, heap);
    throw;
  }
  vector->AddReference();
  return vector;
}

void TLGlyphVector::DeleteSelf() {
  // The heap pointer is a member, so it must be copied out before the destructor ends the object's
  // life.
  TLKR::TLAllocator* heap = heap_;
  this->~TLGlyphVector();
  TLDeallocateToHeap(this, heap);
}

bool TLGlyphVector::Reserve(tl_size count) {
  if (count > kMaxRecords) return false;
  return TLKR::TLAllocationTransaction::Run([&] { records_.reserve(count); });
}

void TLGlyphVector::PushBack(const TLGlyphRecord& record) {
  // At the limit the record is dropped silently. Below it the storage may still grow here: bold
  // text pushes two records per character, while MakeVector reserves one per text unit.
  if (records_.size() >= kMaxRecords) return;
  records_.push_back(record);
}

TLGlyphRect TLGlyphVector::Bounds() const {
  // An inside-out rectangle, so the first corner replaces all four sides. Each corner is tested
  // because italics shift the top pair sideways.
  TLGlyphRect r = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const TLGlyphRecord& g : records_) {
    for (int i = 0; i < 4; ++i) {
      if (g.x[i] < r.left) r.left = g.x[i];
      if (g.x[i] > r.right) r.right = g.x[i];
      if (g.y[i] < r.top) r.top = g.y[i];
      if (g.y[i] > r.bottom) r.bottom = g.y[i];
    }
  }
  return r;
}

void TLGlyphVector::Append(const TLGlyphVector& other) {
  // Keeps the glyphs in place on the target: with origins 10 and 4 the shift is 6, so a corner at
  // 1 becomes 7, and both 10 + 1 and 4 + 7 give 11.
  const tl_float32 dx = other.originX - originX;
  const tl_float32 dy = other.originY - originY;
  if (dx == 0.0f && dy == 0.0f) {
    records_.insert(records_.end(), other.records_.begin(), other.records_.end());
    return;
  }
  AppendShadow(other, 0.0f, 0.0f, 0);
  // AppendShadow replaced the colours; put them back.
  const tl_size first = records_.size() - other.records_.size();
  for (tl_size i = 0; i < other.records_.size(); ++i) records_[first + i].colour = other.records_[i].colour;
}

void TLGlyphVector::AppendShadow(const TLGlyphVector& other, tl_float32 dx, tl_float32 dy, tl_uint32 colour) {
  const tl_float32 mx = other.originX - originX + dx;
  const tl_float32 my = other.originY - originY + dy;
  // The count is fixed before the loop and each record is copied before the push, so the other
  // vector may be this one even when the storage moves.
  const tl_size count = other.records_.size();
  for (tl_size i = 0; i < count; ++i) {
    TLGlyphRecord g = other.records_[i];
    for (int c = 0; c < 4; ++c) {
      g.x[c] += mx;
      g.y[c] += my;
    }
    g.colour = colour;
    records_.push_back(g);
  }
}

// ---------------------------------------------------------------------------------------

TLGlyphVectorRenderer::TLGlyphVectorRenderer(TLFontRegistry* registry, TLDrawDevice* device, TLKR::TLAllocator* heap)
    : device_(device), heap_(heap), registry_(registry) {}

TLGlyphVectorRenderer::~TLGlyphVectorRenderer() {
  // Slots holding some other renderer are left alone. The registry must still exist at this point.
  for (TLFontRenderer* r : made_) {
    // A font still registered must not keep a renderer that is going.
    if (registry_) {
      registry_->ForEach([r](tl_int32, TLFontData* font) {
        if (font->GetRenderer() == r) font->SetRenderer(nullptr);
      });
    }
    r->Destroy();
  }
}

void TLGlyphVectorRenderer::SetTransform(const tl_float32 matrix[16]) {
  for (int i = 0; i < 16; ++i) transform_[i] = matrix[i];
}

// The slot is asked first, so a renderer made elsewhere is used but not added to made_, and this
// object will not destroy it. Null means no font, no device or heap, or a failed creation.
TLFontRenderer* TLGlyphVectorRenderer::GetRenderer(TLFontData* font) {
  if (!font) return nullptr;
  if (TLFontRenderer* r = font->GetRenderer()) return r;
  if (!device_ || !heap_) return nullptr;
  TLFontRenderer* r = font->CreateRenderer(device_, heap_, heap_);
  if (!r) return nullptr;
  made_.push_back(r);
  font->SetRenderer(r);
  return r;
}

void TLGlyphVectorRenderer::Begin(tl_uint32 flags, tl_int32 filterMode, const tl_int32* clip) {
  flags_ = flags;
  filterMode_ = filterMode;
  // The pointer is stored, not the rectangle, so the caller's array must stay valid until the last
  // Draw of the pass.
  clip_ = clip;
  currentFont_ = nullptr;
  currentRenderer_ = nullptr;
  currentId_ = -1;
  hasCurrent_ = false;
  if (!registry_) return;
  registry_->ForEach([this](tl_int32, TLFontData* font) {
    if (TLFontRenderer* r = GetRenderer(font)) r->Reset();
  });
}

void TLGlyphVectorRenderer::End() {
  if (currentRenderer_) currentRenderer_->End();
  currentRenderer_ = nullptr;
  currentFont_ = nullptr;
  hasCurrent_ = false;
}

void TLGlyphVectorRenderer::Walk(const TLGlyphVector& vector, tl_uint32 flags, tl_int32 filterMode,
                                 const tl_int32* clip) {
  const tl_size n = vector.Size();
  for (tl_size i = 0; i < n; ++i) {
    const TLGlyphRecord& g = vector[i];
    // The flag is needed beside the id because -1, the id's starting value, is also the real id of
    // the unknown-letter font.
    if (!hasCurrent_ || g.fontId != currentId_) {
      TLFontData* font = registry_ ? registry_->FindFont(g.fontId) : nullptr;
      // An id with no font ends the walk, so the records after it are not drawn.
      if (!font) return;
      // Two ids of one font share its renderer: the open batch goes on.
      if (hasCurrent_ && font == currentFont_ && currentRenderer_) {
        currentId_ = g.fontId;
        currentRenderer_->DrawGlyph(g, currentFont_, vector.originX, vector.originY);
        continue;
      }
      // The open batch is closed before another renderer begins. Filter and clip are then set
      // ahead of Begin, so the new batch starts with them.
      if (currentRenderer_) currentRenderer_->End();
      currentRenderer_ = nullptr;
      TLFontRenderer* r = GetRenderer(font);
      if (!r) return;
      r->SetFilterMode(filterMode);
      r->SetClipRect(clip);
      r->Begin(flags);
      currentRenderer_ = r;
      currentFont_ = font;
      currentId_ = g.fontId;
      hasCurrent_ = true;
    }
    currentRenderer_->DrawGlyph(g, currentFont_, vector.originX, vector.originY);
  }
}

void TLGlyphVectorRenderer::Draw(const TLGlyphVector& vector) { Walk(vector, flags_, filterMode_, clip_); }

void TLGlyphVectorRenderer::DrawImmediate(const TLGlyphVector& vector, tl_uint32 flags, tl_int32 filterMode,
                                          const tl_int32* clip) {
  // Forgetting the current font makes the first record open its renderer with the settings passed
  // here and not those stored by Begin.
  currentRenderer_ = nullptr;
  currentFont_ = nullptr;
  hasCurrent_ = false;
  Walk(vector, flags, filterMode, clip);
  End();
}

}  // namespace TLGR
