// EzDraw's text on the graphics thread. A text command lays its text out with the text
// drawer's current context into a glyph vector (kept in the frame's glyph cache, so one
// text at one place with one look is laid out once) and queues it; the draw context's
// end flushes the queue as one batch through the drawer's glyph renderer. The object,
// cache and output locks serialise callers from any thread; each is held only around its
// step and released on every path.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLTextProcessor.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGR {
class TLGlyphVector;
class TLTextDrawer;
}  // namespace TLGR

namespace NS_ZARN {

class EzDrawTextRenderer {
 public:
  enum : tl_uint32 { kFlagShadow = 0x10 };

  EzDrawTextRenderer() : EzDrawTextRenderer(false) {}
  // Drops the cache and the queue.
  ~EzDrawTextRenderer();
  EzDrawTextRenderer(const EzDrawTextRenderer&) = delete;
  EzDrawTextRenderer& operator=(const EzDrawTextRenderer&) = delete;

  // The drawer whose context lays the texts out and whose renderer draws them (null:
  // nothing is laid out); a change drops what was cached for the old one.
  void SetDrawer(TLGR::TLTextDrawer* drawer);
  TLGR::TLTextDrawer* GetDrawer() const { return drawer_; }

  // The glyph vector of the text under the drawer's current context, from the cache or
  // laid out now (the cache keeps it); either way the context ends as the layout leaves
  // it. Null without a drawer, text or memory.
  TLGR::TLGlyphVector* GetGlyphs(const tl_wchar* text);
  // Queues the text's glyphs (with the shadow copy first while kFlagShadow is set).
  void DrawText(const tl_wchar* text);
  // Draws the queue as one batch (begin, draw, end of the drawer's glyph renderer) and
  // empties the queue and the cache.
  void Flush();

  // The renderer's flags word (kFlagShadow) and the shadow's offset and colour; the
  // batch takes the drawer's drawing flags, filter mode and clip.
  void SetFlags(tl_uint32 flags);
  void SetShadow(tl_float32 dx, tl_float32 dy, tl_uint32 colour);

  // Read while no other thread uses the renderer.
  tl_size GetCachedCount() const { return cache_.size(); }
  tl_size GetPendingCount() const { return pending_.size(); }

 protected:
  // `tagged`: texts are laid out with their inline tags (colours, alpha, "##") read as
  // tags; otherwise every character is drawn as it stands.
  explicit EzDrawTextRenderer(bool tagged);

 private:
  struct Look {
    tl_float32 penX, penY, offsetX, offsetY, scaleX, scaleY, size, lineHeight;
    tl_uint32 colour, flags;
    tl_int32 fontId, horizontalAlign, verticalAlign;
    bool operator==(const Look& o) const;
  };
  struct Cached {
    std::u16string text;
    Look look;
    TLGR::TLGlyphVector* glyphs;  // one reference
    TLGR::TLTextDrawContext after;  // the drawer's context as the layout left it (pen moved on)
  };
  struct Pending {
    TLGR::TLGlyphVector* glyphs;  // one reference
    bool shadow;
    tl_float32 dx, dy;
    tl_uint32 shadowColour;
  };
  Look CurrentLook() const;
  void DropCache();

  TLGR::TLTextDrawer* drawer_ = nullptr;
  const bool tagged_;
  TLKR::TLPlainLightMutex objectLock_;
  TLKR::TLPlainLightMutex cacheLock_;
  TLKR::TLPlainLightMutex outputLock_;
  std::vector<Cached> cache_;
  std::vector<Pending> pending_;
  tl_uint32 flags_ = 0;
  tl_float32 shadowDx_ = 1.0f;
  tl_float32 shadowDy_ = 1.0f;
  tl_uint32 shadowColour_ = 0xFF000000u;
};

// The menu drawer's text renderer: the same operations with its own flags and shadow.
// The menus' texts carry inline tags (a colour, the name field's blinking caret
// "#a[00]_#a", "##"), so the menu renderer lays them out tagged: no markup is drawn.
class MenuDrawTextRenderer : public EzDrawTextRenderer {
 public:
  MenuDrawTextRenderer() : EzDrawTextRenderer(true) {}
};

// The text settings of a text executor: one word, the scale and two pairs of words, each
// stored under the object's lock (their meaning other than the scale is the font
// renderer's).
class EzDrawTextSettings {
 public:
  EzDrawTextSettings() { lock_.Create(); }
  void SetWord(tl_uint32 word);
  void SetScale(tl_float32 scale);
  void SetPairA(tl_uint32 a, tl_uint32 b);
  void SetPairB(tl_uint32 a, tl_uint32 b);

  tl_uint32 word = 0;
  tl_float32 scale = 1.0f;
  tl_uint32 pairA[2] = {0, 0};
  tl_uint32 pairB[2] = {0, 0};

 private:
  TLKR::TLPlainLightMutex lock_;
};

}  // namespace NS_ZARN
