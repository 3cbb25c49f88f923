/*
 * Lays texts out into reference-counted glyph vectors, queues them and draws the queue in one go.
 * DrawText finds or makes the glyphs through GetGlyphs, takes a reference for the queue and
 * appends an entry. Flush swaps the queue out, empties the cache, joins the glyphs into one vector
 * and hands that to the drawer's renderer. Where locks nest, the cache lock comes first, then the
 * object or output lock; new code must keep that order.
 */
#include "Source/DrawRender/EzDrawText.h"

#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace NS_ZARN {

// Floats are compared exactly and the pen counts, so one text at penX 10 and at penX 11 makes two
// cache entries.
bool EzDrawTextRenderer::Look::operator==(const Look& o) const {
  return penX == o.penX && penY == o.penY && offsetX == o.offsetX && offsetY == o.offsetY && scaleX == o.scaleX &&
         scaleY == o.scaleY && size == o.size && lineHeight == o.lineHeight && colour == o.colour && flags == o.flags &&
         fontId == o.fontId && horizontalAlign == o.horizontalAlign && verticalAlign == o.verticalAlign;
}

EzDrawTextRenderer::EzDrawTextRenderer(bool tagged) : tagged_(tagged) {
  objectLock_.Create();
  cacheLock_.Create();
  outputLock_.Create();
}

EzDrawTextRenderer::~EzDrawTextRenderer() {
  for (Pending& p : pending_) p.glyphs->ReleaseReference();
  pending_.clear();
  DropCache();
}

void EzDrawTextRenderer::DropCache() {
  for (Cached& c : cache_) c.glyphs->ReleaseReference();
  cache_.clear();
}

void EzDrawTextRenderer::SetDrawer(TLGR::TLTextDrawer* drawer) {
  TLScopedLock lock(objectLock_);
  if (drawer == drawer_) return;
  DropCache();
  drawer_ = drawer;
}

EzDrawTextRenderer::Look EzDrawTextRenderer::CurrentLook() const {
  const TLGR::TLTextDrawContext& c = drawer_->GetContext();
  return Look{c.penX,   c.penY,    c.offsetX, c.offsetY, c.scaleX,          c.scaleY,       c.size,
              c.lineHeight, c.colour, c.flags,   c.fontId,  c.horizontalAlign, c.verticalAlign};
}

// The caller gets no reference of its own: the cache holds the one from creation, so a pointer
// kept past the next DropCache needs AddReference first.
TLGR::TLGlyphVector* EzDrawTextRenderer::GetGlyphs(const tl_wchar* text) {
  TLScopedLock lock(objectLock_);
  if (!drawer_ || !text) return nullptr;
  const Look look = CurrentLook();
  for (const Cached& c : cache_) {
    if (c.look == look && c.text == text) {
      // A hit must move the pen as a real layout would: if laying the text out took penX from 10
      // to 50, it becomes 50 here too.
      drawer_->GetContext() = c.after;
      return c.glyphs;
    }
  }
  // The qualified call skips virtual dispatch, so an untagged renderer gets the base layout even
  // from a processor that overrides MakeGlyphVector.
  TLGR::TLGlyphVector* glyphs = tagged_ ? drawer_->GetProcessor().MakeGlyphVector(text)
                                         : drawer_->GetProcessor().TLTextProcessor::MakeGlyphVector(text);
  if (!glyphs) return nullptr;
  cache_.push_back(Cached{text, look, glyphs, drawer_->GetContext()});
  return glyphs;
}

void EzDrawTextRenderer::DrawText(const tl_wchar* text) {
  TLGR::TLGlyphVector* glyphs = nullptr;
  Pending queued = {};
  {
    TLScopedLock lock(cacheLock_);
    glyphs = GetGlyphs(text);
    if (!glyphs) return;
    // The queue's own reference, taken while cacheLock_ is still held so that a concurrent Flush
    // cannot drop the cached one first.
    glyphs->AddReference();
    TLScopedLock object(objectLock_);
    queued = Pending{glyphs, (flags_ & kFlagShadow) != 0, shadowDx_, shadowDy_, shadowColour_};
  }
  TLScopedLock lock(outputLock_);
  pending_.push_back(queued);
}

void EzDrawTextRenderer::Flush() {
  std::vector<Pending> batch;
  TLGR::TLTextDrawer* drawer = nullptr;
  // The drawer's context, which layouts change under the object lock, read under it.
  tl_int32 filterMode = 2;
  bool clipped = false;
  tl_int32 clip[4] = {};
  {
    TLScopedLock lock(cacheLock_);
    {
      TLScopedLock output(outputLock_);
      batch.swap(pending_);
    }
    TLScopedLock object(objectLock_);
    // Runs even with an empty queue, so cached glyphs last no longer than the next Flush; queued
    // ones live on through the queue's references.
    DropCache();
    drawer = drawer_;
    if (drawer) {
      const TLGR::TLTextDrawContext& c = drawer->GetContext();
      filterMode = c.filterMode;
      clipped = (c.flags & 0x10) != 0;
      for (int i = 0; i < 4; ++i) clip[i] = c.clip[i];
    }
  }
  if (batch.empty()) return;
  TLGR::TLGlyphVector* all = drawer ? TLGR::TLGlyphVector::Create(drawer->GetHeap()) : nullptr;
  // Without a drawer or a joined vector the loop still runs, because each entry's reference has to
  // be given back.
  for (const Pending& p : batch) {
    if (all) {
      if (p.shadow) all->AppendShadow(*p.glyphs, p.dx, p.dy, p.shadowColour);
      all->Append(*p.glyphs);
    }
    p.glyphs->ReleaseReference();
  }
  if (!all) return;
  {
    TLScopedLock lock(outputLock_);
    TLGR::TLGlyphVectorRenderer& renderer = drawer->GetGlyphVectorRenderer();
    renderer.Begin(drawer->GetDrawingFlags(), filterMode, clipped ? clip : nullptr);
    renderer.Draw(*all);
    renderer.End();
  }
  all->ReleaseReference();
}

void EzDrawTextRenderer::SetFlags(tl_uint32 flags) {
  TLScopedLock lock(objectLock_);
  flags_ = flags;
}

void EzDrawTextRenderer::SetShadow(tl_float32 dx, tl_float32 dy, tl_uint32 colour) {
  TLScopedLock lock(objectLock_);
  shadowDx_ = dx;
  shadowDy_ = dy;
  shadowColour_ = colour;
}

void EzDrawTextSettings::SetWord(tl_uint32 value) {
  TLScopedLock lock(lock_);
  word = value;
}

void EzDrawTextSettings::SetScale(tl_float32 value) {
  TLScopedLock lock(lock_);
  scale = value;
}

// Both words change under one hold of the lock, so two concurrent calls cannot leave a mixed pair.
void EzDrawTextSettings::SetPairA(tl_uint32 a, tl_uint32 b) {
  TLScopedLock lock(lock_);
  pairA[0] = a;
  pairA[1] = b;
}

void EzDrawTextSettings::SetPairB(tl_uint32 a, tl_uint32 b) {
  TLScopedLock lock(lock_);
  pairB[0] = a;
  pairB[1] = b;
}

}  // namespace NS_ZARN
