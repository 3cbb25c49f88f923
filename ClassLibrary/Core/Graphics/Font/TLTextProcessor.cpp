/*
 * Turns UTF-16 text into glyph quads or into a bounding rectangle. LoadSettings copies the context
 * into working members, AlignVertically finds the first pen height, and lines are then measured
 * and placed glyph by glyph while the pen moves; StorePen writes the pen back so that the next
 * text can continue. The tagged processor overrides how a line is measured and drawn, so the
 * shared layout code serves plain and tagged text alike. It draws what follows an opening tag in a
 * nested run. The working members belong to the processor, so it can handle one text at a time.
 */
#include "ClassLibrary/Core/Graphics/Font/TLTextProcessor.h"

#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLGR {

namespace {

// A missing runtime or property table reads as false, so text works with the default behaviour
// before either exists.
bool PropertyBool(const tl_wchar* key) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  return properties ? properties->GetBool(key, false) : false;
}

constexpr tl_uint32 kAll = 0xFFFFFFFFu;
// Everything except bits 0x001 and 0x100: ruby text takes fresh settings but starts at the current
// pen and keeps the italic and bold switched on by tags.
constexpr tl_uint32 kRubyMask = 0xFFFFFEFEu;
// Runs nest once per open tag; the tag-state bits bound that, and this bounds it again.
constexpr tl_int32 kMaxRunDepth = 64;

// The destructor lowers the count, so every return from a run, early ones included, leaves the
// depth balanced.
struct RunDepth {
  explicit RunDepth(tl_int32& depth) : depth_(depth) { ++depth_; }
  ~RunDepth() { --depth_; }
  tl_int32& depth_;
};

}  // namespace

const TLTextCompatibility& TLTextCompatibility::Get() {
  // Evaluated once, on the first call; a property changed afterwards has no effect.
  static const TLTextCompatibility values = [] {
    TLTextCompatibility c;
    const bool disabledOffset =
        PropertyBool(u"Core.Graphics.Font.TLTextProcessor.BackwardCompatibility.DisabledOffset");
    const bool oldVersion = PropertyBool(u"Core.Graphics.Font.TLTextProcessor.OldVersion");
    const bool alignNone = PropertyBool(u"Core.Graphics.Font.TLTextProcessor.BackwardCompatibility.DisabledAlignNone");
    const bool strict =
        PropertyBool(u"Core.Graphics.Font.TLTextProcessor.BackwardCompatibility.DisabledStrictMeasure");
    // A factor of 0 leaves the bearing out of the pen's step, so the pen moves by the advance
    // alone.
    c.offsetFactor = (disabledOffset || oldVersion) ? 0.0f : 1.0f;
    c.disabledAlignNone = alignNone;
    // The alignment value that means "start at the pen". It is normally 3; with that mode
    // disabled, 0 takes over the role and LoadSettings turns a 3 into 0.
    c.horizontalAlignNone = c.verticalAlignNone = alignNone ? 0 : 3;
    c.strictMeasureDisabled = strict || alignNone;
    return c;
  }();
  return values;
}

TLTextProcessor::TLTextProcessor(TLFontRegistry* registry, TLTextDrawContext* context, TLKR::TLAllocator* heap)
    : registry_(registry), context_(context), heap_(heap), compat_(TLTextCompatibility::Get()) {}

// Needs at least one unit before end. A surrogate pair is packed into one word with the high unit
// on top, not decoded to a code point: D83D DE00 gives 0xD83DDE00, and so does the reversed order.
// A surrogate that is the last unit is returned by itself.
tl_uint32 TLTextProcessor::ReadChar(const tl_wchar** p, const tl_wchar* end) {
  const tl_wchar* q = *p;
  const tl_uint32 u = *q++;
  if (u < 0xD800 || u > 0xDFFF || q >= end || *q == 0) {
    *p = q;
    return u;
  }
  const tl_uint32 v = *q++;
  *p = q;
  return u <= 0xDBFF ? (u << 16) | v : (v << 16) | u;
}

const tl_wchar* TLTextProcessor::TextEnd(const tl_wchar* text) {
  if (!text) return text;
  while (*text) ++text;
  return text;
}

TLFontData* TLTextProcessor::CurrentFont() const { return registry_ ? registry_->FindFont(fontId_) : nullptr; }
TLFontData* TLTextProcessor::UnknownFont() const { return registry_ ? registry_->FindFont(-1) : nullptr; }

// Converts font units to the wanted size: size 24 with a glyph height of 32 gives 0.75. A height
// of 0 counts as 1 to avoid dividing by zero.
tl_float32 TLTextProcessor::GlyphScale(const TLGlyphInfo& info) const {
  return size_ * (1.0f / static_cast<tl_float32>(info.height ? info.height : 1));
}

tl_float32 TLTextProcessor::Advance(const TLGlyphInfo& info) const {
  // Bearing and advance both hold a kerning adjustment: with the bearing counted in the
  // step, the adjustment is taken out of it once so the pen moves by it once.
  return ((info.bearing - info.kerning) * compat_.offsetFactor + info.advance) * scaleX_ * GlyphScale(info);
}

// Each mask bit selects one group of settings, so a ruby run can reload some and keep others. Pen,
// colour and style have no ruby variant and come from the same context fields either way.
void TLTextProcessor::LoadSettings(bool ruby, tl_uint32 mask) {
  const TLTextDrawContext& c = *context_;
  if (mask & 0x001) {
    penX_ = c.penX;
    penY_ = c.penY;
  }
  if (mask & 0x002) colour_ = c.colour;
  if (mask & 0x004) fontId_ = ruby ? c.rubyFontId : c.fontId;
  if (mask & 0x008) {
    scaleX_ = ruby ? c.rubyScaleX : c.scaleX;
    scaleY_ = ruby ? c.rubyScaleY : c.scaleY;
  }
  if (mask & 0x010) {
    offsetX_ = ruby ? c.offsetX + c.rubyExtraOffsetX : c.offsetX;
    offsetY_ = ruby ? c.offsetY + c.rubyExtraOffsetY : c.offsetY;
  }
  if (mask & 0x020) size_ = ruby ? c.rubySize : c.size;
  if (mask & 0x040) letterSpacing_ = ruby ? c.rubyLetterSpacing : c.letterSpacing;
  if (mask & 0x080) {
    horizontalAlign_ = ruby ? c.rubyHorizontalAlign : c.horizontalAlign;
    verticalAlign_ = ruby ? c.rubyVerticalAlign : c.verticalAlign;
  }
  // Replaces the low four bits alone: 1 italic, 2 bold, 4 shadow, 8 wrap. Higher bits of style_
  // survive.
  if (mask & 0x100) style_ = (style_ & ~0xFu) | (c.flags & 0xFu);
  // With alignment 3 a new line returns to this x and not to the box's left edge, so it has to
  // follow the pen just loaded.
  lineStartX_ = penX_;
  if (compat_.disabledAlignNone) {
    if (horizontalAlign_ == 3) horizontalAlign_ = 0;
    if (verticalAlign_ == 3) verticalAlign_ = 0;
  }
}

void TLTextProcessor::StorePen() {
  TLKR::TLSyncObject* owner = context_->owner;
  // The owner is optional; a context without one is written unlocked.
  if (owner) owner->Lock(-1);
  context_->penX = penX_;
  context_->penY = penY_;
  if (owner) owner->Unlock();
}

void TLTextProcessor::NewLine(tl_float32 advance) {
  penX_ = horizontalAlign_ == 3 ? lineStartX_ : context_->boxLeft;
  penY_ += advance;
}

void TLTextProcessor::ClampPenToBox(tl_float32 advance) {
  // Applies just when alignment 3 is disabled. With box top 0 and an advance of 20, a pen at y 5
  // moves to 20 so that the first line fits below the top. Pen flag 2 sets the advance to 0, and
  // the same pen then stays at 5.
  if (!compat_.disabledAlignNone) return;
  if (context_->boxLeft > penX_) penX_ = horizontalAlign_ == 3 ? lineStartX_ : context_->boxLeft;
  if (context_->penFlags & 2) advance = 0.0f;
  if (penY_ - advance < context_->boxTop) penY_ = context_->boxTop + advance;
}

// Places one quad and moves the pen. The pen's y is the baseline: at 100, with ascent 24, height
// 32, s 0.75 and scaleY 1, the quad runs from 100 - 18 = 82 to 106.
void TLTextProcessor::AddGlyph(TLGlyphVector* vector, tl_uint32 code, const TLGlyphInfo& info, tl_float32 s,
                               TLFontData*) {
  const tl_float32 xs = s * scaleX_;
  const tl_float32 ys = s * scaleY_;
  const tl_float32 x = offsetX_ + penX_ + info.bearing * xs;
  tl_float32 y = offsetY_ + penY_ - info.ascent * ys;
  const tl_float32 gw = info.width * xs;
  const tl_float32 gh = info.height * ys;
  tl_int32 contextAlign = context_->verticalAlign;
  if (compat_.disabledAlignNone && contextAlign == 3) contextAlign = 0;
  if ((context_->penFlags & 2) && contextAlign == compat_.verticalAlignNone) y += gh;
  TLGlyphRecord r;
  r.x[0] = x;
  r.x[1] = x + gw;
  r.x[2] = x;
  r.x[3] = x + gw;
  r.y[0] = r.y[1] = y;
  r.y[2] = r.y[3] = y + gh;
  if (style_ & 1) {
    // Moving the top corners and leaving the bottom ones slants the quad.
    const tl_float32 shear = context_->italicShear * info.height * scaleY_;
    r.x[0] += shear;
    r.x[1] += shear;
  }
  r.code = code;
  r.fontId = fontId_;
  r.colour = colour_;
  r.glyph = info.glyph;
  if (vector) {
    vector->PushBack(r);
    // Bold is a second copy of the quad at a small offset, so it costs a second record. The pen
    // still moves once.
    if (style_ & 2) {
      for (int i = 0; i < 4; ++i) {
        r.x[i] += context_->boldOffsetX;
        r.y[i] += context_->boldOffsetY;
      }
      vector->PushBack(r);
    }
  }
  penX_ += Advance(info) + letterSpacing_;
}

void TLTextProcessor::AddUnknownGlyph(TLGlyphVector* vector, tl_uint32 code, const TLGlyphInfo& info) {
  // AddGlyph stamps the current font id into the record and the renderer finds the font by that
  // id, so -1 must be set for the call and the text's own id put back afterwards.
  const tl_int32 saved = fontId_;
  fontId_ = -1;
  AddGlyph(vector, code, info, GlyphScale(info), nullptr);
  fontId_ = saved;
}

// Tries the character, the replacement character, then the unknown-letter font, and gives 0 if
// none has a glyph. PlaceChar must keep the same order, or measured widths would no longer match
// what is drawn.
tl_float32 TLTextProcessor::MeasureChar(TLFontData* font, tl_uint32 code, tl_uint32 previous) {
  TLGlyphInfo info;
  if (font) {
    if (font->GetGlyph(code, previous, &info)) return Advance(info);
    if (replacement_ && font->GetGlyph(replacement_, previous, &info)) return Advance(info);
  }
  TLFontData* unknown = UnknownFont();
  if (unknown && unknown->GetGlyph(code, 0, &info)) return Advance(info);
  return 0.0f;
}

tl_float32 TLTextProcessor::PlaceChar(TLGlyphVector* vector, TLFontData* font, tl_uint32 code, tl_uint32* previous) {
  TLGlyphInfo info;
  // The original character becomes the kerning partner of the next one, even when a fallback glyph
  // is drawn for it or nothing is.
  const tl_uint32 before = *previous;
  *previous = code;
  if (font) {
    if (font->GetGlyph(code, before, &info)) {
      AddGlyph(vector, code, info, GlyphScale(info), font);
      return Advance(info);
    }
    if (replacement_ && font->GetGlyph(replacement_, before, &info)) {
      AddGlyph(vector, replacement_, info, GlyphScale(info), font);
      return Advance(info);
    }
  }
  TLFontData* unknown = UnknownFont();
  if (unknown && unknown->GetGlyph(code, 0, &info)) {
    AddUnknownGlyph(vector, code, info);
    return Advance(info);
  }
  return 0.0f;
}

// Consumes one line and returns true when a line break or a wrap ended it, false at the end of the
// text. A line feed is consumed but adds nothing to the width or count.
bool TLTextProcessor::MeasureLine(const tl_wchar** p, const tl_wchar* end, tl_float32* width, tl_int32* count) {
  const tl_float32 available = context_->boxRight - context_->boxLeft;
  const bool wrap = (style_ & 8) != 0;
  TLFontData* font = CurrentFont();
  tl_uint32 previous = 0;
  *width = 0.0f;
  *count = 0;
  for (;;) {
    if (*p >= end || **p == 0) {
      *p = end;
      return false;
    }
    const tl_wchar c = **p;
    if (c == 13) {
      ++*p;
      continue;
    }
    if (c == 10) {
      ++*p;
      return true;
    }
    const tl_wchar* start = *p;
    const tl_uint32 code = ReadChar(p, end);
    const tl_float32 w = MeasureChar(font, code, previous);
    // In a box 25 wide with characters 10 wide, the third gives 20 + 10 > 25 and is left for the
    // next line. The count test accepts the first character whatever its width, so a narrow box
    // cannot make the caller loop forever.
    if (wrap && *width + w > available && *count > 0) {
      *p = start;
      return true;
    }
    ++*count;
    previous = code;
    *width += w + letterSpacing_;
  }
}

// Draws up to end, which may be one line cut out by Layout or the whole text when there is no
// horizontal alignment. Without a current font it returns with the pen and the text position
// unchanged.
void TLTextProcessor::RenderLine(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end) {
  const tl_float32 advance = context_->lineHeight * scaleY_;
  TLFontData* font = CurrentFont();
  if (!font) return;
  ClampPenToBox(advance);
  tl_uint32 previous = 0;
  tl_float32 last = 0.0f;
  while (*p < end && **p) {
    const tl_wchar c = **p;
    if (c == 13) {
      ++*p;
      continue;
    }
    if (c == 10) {
      ++*p;
      NewLine(advance);
      previous = 10;
      continue;
    }
    const tl_uint32 code = ReadChar(p, end);
    last = PlaceChar(vector, font, code, &previous);
  }
  // The test comes once, after the loop, with the last glyph's width standing for the next: a
  // right edge of 100, a pen at 95 and a last width of 8 give 103, so the pen moves to a new line.
  if ((style_ & 8) && context_->boxRight < penX_ + last) NewLine(advance);
}

// One loop for measuring and drawing. With draw false it just gathers widths and line breaks; with
// draw true each line is measured first, because centring and right alignment need its width
// before the first glyph is placed.
void TLTextProcessor::Layout(TLGlyphVector* vector, const tl_wchar* text, const tl_wchar* end, TLGlyphRect* rect,
                             bool draw, bool moveCursor) {
  const tl_float32 advance = context_->lineHeight * scaleY_;
  const tl_float32 fontHeight = size_ * scaleY_;
  const tl_float32 left = context_->boxLeft, top = context_->boxTop;
  const tl_float32 right = context_->boxRight, bottom = context_->boxBottom;
  tl_int32 lines = 0;
  tl_float32 maxWidth = 0.0f, width = 0.0f;
  penX_ = horizontalAlign_ == 3 ? lineStartX_ : left;
  const tl_wchar* p = text;
  bool more = true;
  while (more && p) {
    const tl_wchar* start = p;
    tl_int32 count = 0;
    more = MeasureLine(&p, end, &width, &count);
    // Counts breaks and not lines, since the final line returns false. Three lines give 2, and
    // with an advance of 30 and a font height of 24 the text is 2 * 30 + 24 = 84 high.
    if (more) ++lines;
    if (width > maxWidth) maxWidth = width;
    if (!draw) continue;
    if (count > 0) {
      switch (context_->horizontalAlign) {
        case 0: penX_ = left; break;
        case 1: penX_ = (left + right - width) * 0.5f; break;
        case 2: penX_ = right - width; break;
        default: break;
      }
      // A line ended by a line feed includes it, so RenderLine moves the pen down itself. A
      // wrapped line has no line feed and depends on the wrap test at the end of RenderLine.
      RenderLine(vector, &start, p);
    } else if (more) {
      // An empty line does not reach RenderLine, so its height has to be added here.
      penY_ += advance;
    }
  }
  const tl_float32 height = lines * advance + fontHeight;
  if (rect) {
    switch (context_->horizontalAlign) {
      case 0: rect->left = left; break;
      case 1: rect->left = (left + right - maxWidth) * 0.5f; break;
      case 2: rect->left = right - maxWidth; break;
      case 3: rect->left = penX_; break;
      default: break;
    }
    switch (context_->verticalAlign) {
      case 0: rect->top = top; break;
      case 1: rect->top = (top + bottom - height) * 0.5f; break;
      case 2: rect->top = bottom - height; break;
      // With pen flag 2 the pen marks the top of the text; otherwise it is the baseline, one font
      // height lower.
      case 3: rect->top = (context_->penFlags & 2) ? penY_ : penY_ - fontHeight; break;
      default: break;
    }
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + height;
  }
  if (moveCursor) {
    bool moved = false;
    // When nothing was drawn the pen has not moved, so the width of the last line is added by
    // hand. The context is updated if at least one direction moved.
    if (!draw && context_->horizontalAlign == compat_.horizontalAlignNone) {
      penX_ += width;
      moved = true;
    }
    if (context_->verticalAlign == compat_.verticalAlignNone) {
      penY_ += lines * advance;
      moved = true;
    }
    if (moved) StorePen();
  }
}

// Sets the pen to the first baseline, one font height below the top of the text. Centred text 84
// high in a box from 0 to 100 starts at 8, so with a font height of 24 the baseline is 32.
void TLTextProcessor::AlignVertically(const tl_wchar* text, const tl_wchar* end) {
  const tl_float32 h = size_ * scaleY_;
  if (compat_.disabledAlignNone || verticalAlign_ != 0) {
    if (verticalAlign_ == compat_.verticalAlignNone) return;
    TLGlyphRect rect = {};
    // A measuring pass with no vector and no cursor move: it supplies the top edge, which depends
    // on the number of lines.
    Layout(nullptr, text, end, &rect, false, false);
    penY_ = rect.top + h;
    verticalAlign_ = 0;
  } else {
    penY_ = context_->boxTop + h;
  }
}

void TLTextProcessor::LayoutToVector(TLGlyphVector* vector, const tl_wchar* text, const tl_wchar* end) {
  AlignVertically(text, end);
  // Text that starts at the pen needs no line widths in advance, so it is drawn in one go; other
  // alignments go line by line through Layout.
  if (horizontalAlign_ == compat_.horizontalAlignNone) {
    const tl_wchar* p = text;
    RenderLine(vector, &p, end);
  } else {
    Layout(vector, text, end, nullptr, true, false);
  }
}

// Returns a vector with one reference for the caller, or null without memory. Null text is laid
// out as empty text.
TLGlyphVector* TLTextProcessor::MakeVector(const tl_wchar* text) {
  static const tl_wchar kEmpty[1] = {0};
  if (!text) text = kEmpty;
  const tl_wchar* end = TextEnd(text);
  TLGlyphVector* vector = TLGlyphVector::Create(heap_);
  if (!vector) return nullptr;
  LoadSettings(false, kAll);
  // One record per UTF-16 unit is enough for plain glyphs, since a surrogate pair makes one glyph
  // out of two units.
  if (!vector->Reserve(static_cast<tl_size>(end - text))) {
    vector->ReleaseReference();
    return nullptr;
  }
  LayoutToVector(vector, text, end);
  // Comes before the shadow is built, so shadow copies do not affect where the next text starts.
  StorePen();
  if (!(style_ & 4)) return vector;
  TLGlyphVector* shadow = TLGlyphVector::Create(heap_);
  if (!shadow || !shadow->Reserve(vector->Size() * 2)) {
    if (shadow) shadow->ReleaseReference();
    vector->ReleaseReference();
    return nullptr;
  }
  // The shadow records go first so that the text is drawn over them. Masking the colour keeps the
  // text's alpha and makes the rest black: 0x80FFCC00 gives 0x80000000.
  shadow->AppendShadow(*vector, context_->shadowOffsetX, context_->shadowOffsetY, colour_ & 0xFF000000u);
  shadow->Append(*vector);
  vector->ReleaseReference();
  return shadow;
}

TLGlyphVector* TLTextProcessor::MakeGlyphVector(const tl_wchar* text) { return MakeVector(text); }

void TLTextProcessor::MeasureWith(TLGlyphRect* out, const tl_wchar* text, bool glyphBounds) {
  static const tl_wchar kEmpty[1] = {0};
  if (!text) text = kEmpty;
  const tl_wchar* end = TextEnd(text);
  // Strict measuring works from line widths and heights without making glyphs. The glyphBounds
  // flag is then passed on as Layout's cursor move.
  if (!compat_.strictMeasureDisabled) {
    LoadSettings(false, kAll);
    Layout(nullptr, text, end, out, false, glyphBounds);
    return;
  }
  // Measures the real quads, shadow included, and moves the context's pen through MakeVector. If
  // memory runs out, the caller's rectangle is left as it was.
  if (glyphBounds) {
    TLGlyphVector* vector = MakeVector(text);
    if (!vector) return;
    *out = vector->Bounds();
    vector->ReleaseReference();
    return;
  }
  // Lays out into a temporary vector without calling StorePen, so the context's pen stays put.
  TLGlyphVector* vector = TLGlyphVector::Create(TLFontGraphicsSettings::Get().heap);
  if (!vector) return;
  if (vector->Reserve(static_cast<tl_size>(end - text))) {
    LoadSettings(false, kAll);
    LayoutToVector(vector, text, end);
    TLGlyphRect r = vector->Bounds();
    if (style_ & 4) {
      const tl_float32 dx = context_->shadowOffsetX, dy = context_->shadowOffsetY;
      // The rectangle grows towards the shadow: an x offset of 3 moves the right side by 3, and -2
      // moves the left side by -2.
      if (dx > 0) r.right += dx; else r.left += dx;
      if (dy > 0) r.bottom += dy; else r.top += dy;
    }
    *out = r;
  }
  vector->ReleaseReference();
}

void TLTextProcessor::MeasureText(TLGlyphRect* out, const tl_wchar** text, bool glyphBounds) {
  if (!out) return;
  MeasureWith(out, text ? *text : nullptr, glyphBounds);
}

// ---------------------------------------------------------------------------------------
// Tagged text

namespace {

// The tag letters and their mode fields.
tl_int32 TagShift(tl_wchar letter) {
  switch (letter) {
    case u'i': return 0;
    case u'b': return 2;
    case u'r': return 4;
    case u'c': return 6;
    case u'a': return 8;
    case u'f': return 10;
    case u'm': return 12;
    default: return -1;
  }
}

// Any other character counts as 0 but still takes up a digit in ParseBracketValue.
tl_uint32 HexDigit(tl_wchar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

// Clears the tagged flag when the call ends, however it ends.
struct TaggedScope {
  explicit TaggedScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TaggedScope() { flag_ = false; }
  bool& flag_;
};

}  // namespace

tl_uint32 TLTaggedTextProcessor::Mode(int shift) const { return (context_->tagModes >> shift) & 3u; }

void TLTaggedTextProcessor::Begin() {
  // Unclosed tags of an earlier text leave nothing behind.
  snapshots_.Clear();
  colours_.Clear();
  fontIds_.Clear();
  tagState_ = 0;
  previous_ = 0;
  runFont_ = nullptr;
  depth_ = 0;
}

TLGlyphVector* TLTaggedTextProcessor::MakeGlyphVector(const tl_wchar* text) {
  // With the flag set, the virtual calls made by the shared layout code reach the tagged versions
  // of MeasureLine and RenderLine.
  TaggedScope scope(tagged_);
  Begin();
  return MakeVector(text);
}

void TLTaggedTextProcessor::MeasureText(TLGlyphRect* out, const tl_wchar** text, bool glyphBounds) {
  if (!out) return;
  TaggedScope scope(tagged_);
  Begin();
  const tl_wchar* t = text ? *text : nullptr;
  if (!compat_.strictMeasureDisabled || glyphBounds) {
    MeasureWith(out, t, glyphBounds);
    return;
  }
  static const tl_wchar kEmpty[1] = {0};
  if (!t) t = kEmpty;
  const tl_wchar* end = TextEnd(t);
  TLGlyphVector* vector = TLGlyphVector::Create(TLFontGraphicsSettings::Get().heap);
  if (!vector) return;
  if (vector->Reserve(static_cast<tl_size>(end - t))) {
    LoadSettings(false, kAll);
    // Draws from the loaded pen as a single run, without the vertical or horizontal alignment that
    // LayoutToVector would apply.
    RenderRun(vector, &t, end);
    *out = vector->Bounds();
  }
  vector->ReleaseReference();
}

void TLTaggedTextProcessor::PushState() {
  // The values are matched by position, so their order has to follow the snapshot type. The
  // previous character and the run's font are not part of a snapshot.
  snapshots_.Push({colour_, penX_, penY_, scaleX_, scaleY_, letterSpacing_, horizontalAlign_, verticalAlign_, fontId_,
                   style_, tagState_});
}

// The mask chooses what is restored, but the snapshot is removed in any case, so each PushState
// needs exactly one PopState.
void TLTaggedTextProcessor::PopState(tl_uint32 mask) {
  if (snapshots_.Empty()) return;
  const TLTaggedContext& s = snapshots_.Current();
  if (mask & 0x01) style_ = s.style;
  if (mask & 0x02) tagState_ = s.tagState;
  if (mask & 0x04) {
    penX_ = s.penX;
    penY_ = s.penY;
  }
  if (mask & 0x08) {
    scaleX_ = s.scaleX;
    scaleY_ = s.scaleY;
  }
  if (mask & 0x10) colour_ = s.colour;
  if (mask & 0x20) letterSpacing_ = s.letterSpacing;
  if (mask & 0x40) {
    horizontalAlign_ = s.horizontalAlign;
    verticalAlign_ = s.verticalAlign;
  }
  if (mask & 0x80) fontId_ = s.fontId;
  // s refers to the entry being removed, so this must come after the last read from it.
  snapshots_.Pop();
}

bool TLTaggedTextProcessor::ParseBracketValue(const tl_wchar** p, const tl_wchar* end, tl_uint32* value) {
  const tl_wchar* q = *p;
  if (q >= end || *q != u'[') return false;
  ++q;
  tl_uint32 v = 0;
  tl_uint32 digits = 0;
  while (q < end && *q && *q != u']') {
    v = (v << 4) | HexDigit(*q);
    ++digits;
    ++q;
  }
  // Six digits or fewer are completed with full alpha: "[FF0000]" gives 0xFFFF0000, while
  // "[80FF0000]" keeps its 80. Past eight digits the earliest ones are shifted out.
  if (digits <= 6) v |= 0xFF000000u;
  // A value that runs to the end of the text without its bracket is accepted too. With no opening
  // bracket the function has already returned false and *p has not moved.
  if (q < end && *q == u']') ++q;
  *p = q;
  *value = v;
  return true;
}

bool TLTaggedTextProcessor::MeasureLine(const tl_wchar** p, const tl_wchar* end, tl_float32* width, tl_int32* count) {
  // Plain text passed through this object must treat '#' as a character, so it goes to the base
  // version.
  if (!tagged_) return TLTextProcessor::MeasureLine(p, end, width, count);
  const tl_float32 available = context_->boxRight - context_->boxLeft;
  TLFontData* font = CurrentFont();
  previous_ = 0;
  *width = 0.0f;
  *count = 0;
  for (;;) {
    if (*p >= end || **p == 0) {
      *p = end;
      return false;
    }
    const tl_wchar c = **p;
    if (c == 13) {
      ++*p;
      continue;
    }
    if (c == 10 && !InRuby()) {
      ++*p;
      return true;
    }
    const tl_wchar* start = *p;
    tl_uint32 code = u'#';
    if (c == u'#') {
      ++*p;
      // Measuring a tag may change pen, style and tag state, so the state is saved around it. The
      // pen is advanced by the width so far because MeasureTag compares it with the right edge.
      PushState();
      penX_ += *width;
      tl_float32 added = 0.0f;
      const tl_int32 result = MeasureTag(p, end, penX_, &added);
      PopState(kAll);
      // A result of 2 means the tag has been dealt with. Any other result leaves a '#' to measure
      // as a character, which is how "##" counts as one.
      if (result == 2) {
        *width += added;
        continue;
      }
    } else {
      code = ReadChar(p, end);
    }
    const tl_float32 w = MeasureChar(font, code, previous_);
    // Text inside a ruby pair is not split across lines.
    if ((style_ & 8) && !InRuby() && *width + w > available && *count > 0) {
      *p = start;
      return true;
    }
    ++*count;
    previous_ = code;
    *width += w + letterSpacing_;
  }
}

// Measures a ruby annotation or base with the current settings and restores the whole state at the
// end. Outside ruby it stops after a line feed; inside ruby line feeds are skipped.
tl_float32 TLTaggedTextProcessor::MeasureRun(const tl_wchar** p, const tl_wchar* end) {
  RunDepth depth(depth_);
  // Beyond the limit the run counts as having no width and its text is not read.
  if (depth_ > kMaxRunDepth) return 0.0f;
  PushState();
  TLFontData* font = CurrentFont();
  tl_float32 width = 0.0f;
  while (*p < end && **p) {
    const tl_wchar c = **p;
    if (c == 13) {
      ++*p;
      continue;
    }
    if (c == 10) {
      ++*p;
      if (!InRuby()) break;
      continue;
    }
    const tl_wchar* start = *p;
    tl_uint32 code = u'#';
    if (c == u'#') {
      ++*p;
      PushState();
      penX_ += width;
      tl_float32 added = 0.0f;
      const tl_int32 result = MeasureTag(p, end, penX_, &added);
      PopState(kAll);
      if (result == 2) {
        width += added;
        continue;
      }
    } else {
      code = ReadChar(p, end);
    }
    const tl_float32 w = MeasureChar(font, code, previous_);
    // The pen is fixed while a run is measured, so the edge test adds the width so far to it.
    if ((style_ & 8) && !InRuby() && context_->boxRight < penX_ + width + w) {
      *p = start;
      break;
    }
    width += w + letterSpacing_;
    previous_ = code;
  }
  PopState(kAll);
  return width;
}

// What measuring and drawing share at a tag's letter: "##", letters that name no tag and
// tags whose mode is off are stepped over (or left) here. True when the tag is to be
// handled: letter holds it, letterAt points at it and *p is past it; otherwise *result is
// the answer the caller gives.
bool TLTaggedTextProcessor::EnterTag(const tl_wchar** p, const tl_wchar* end, tl_wchar* letter,
                                     const tl_wchar** letterAt, tl_int32* result) {
  *result = 0;
  // A '#' that ends the text gives 0 and is shown as a character.
  if (*p >= end || **p == 0) return false;
  *letter = **p;
  // Steps over the second '#' and returns 0, so the caller shows a single one.
  if (*letter == u'#') {
    ++*p;
    return false;
  }
  const tl_int32 shift = TagShift(*letter);
  if (shift < 0) {
    TLTrace("invalid char code\n");
    ++*p;
    return false;
  }
  const tl_uint32 mode = Mode(shift);
  if (*letter == u'm' && mode != 1) {
    // "#m" also depends on the mode of "#f": when that is 2 the tag stays visible as text,
    // otherwise its letter is swallowed.
    if (Mode(10) == 2) return false;
    ++*p;
    *result = 2;
    return false;
  }
  // In mode 2 the position stays at the letter, so "#c" appears as those two characters.
  if (mode == 2) return false;
  // Ruby goes on in modes 0, 1 and 3, because its mode also decides how wide the pair is.
  if (*letter != u'r' && mode != 1) {
    ++*p;
    *result = 2;
    return false;
  }
  *letterAt = *p;
  ++*p;
  return true;
}

tl_int32 TLTaggedTextProcessor::MeasureTag(const tl_wchar** p, const tl_wchar* end, tl_float32 penX,
                                           tl_float32* width) {
  *width = 0.0f;
  tl_wchar letter = 0;
  const tl_wchar* letterAt = nullptr;
  tl_int32 skipped = 0;
  if (!EnterTag(p, end, &letter, &letterAt, &skipped)) return skipped;
  tl_uint32 value = 0;
  switch (letter) {
    case u'c':
    case u'a':
    case u'f':
      // These tags add no width; the bracket is read just to step over it.
      ParseBracketValue(p, end, &value);
      return 2;
    case u'm': {
      if (!ParseBracketValue(p, end, &value)) {
        *p = letterAt;
        return 0;
      }
      const tl_float32 advance = MeasureChar(CurrentFont(), value, previous_);
      previous_ = value;
      // A character that does not fit will be drawn on the next line, so it adds nothing to this
      // one.
      if ((style_ & 8) && !InRuby() && context_->boxRight < penX + advance) return 2;
      *width = advance + letterSpacing_;
      return 2;
    }
    case u'r': {
      const tl_uint32 mode = Mode(TagShift(letter));
      // Inside ruby, "#r" is the end mark. It clears both ruby bits, 0x20 for the annotation and
      // 0x40 for the base.
      if (InRuby()) {
        tagState_ &= ~0x60u;
        return 2;
      }
      const tl_wchar* q = *p;
      if (q >= end || *q != u'[') return 2;
      const tl_wchar* annotation = q + 1;
      const tl_wchar* close = annotation;
      while (close < end && *close && *close != u']') ++close;
      // Ruby needs a closing bracket and some text after it. Otherwise "#r" alone is dropped and
      // the bracket is shown as text.
      if (close >= end || *close != u']' || close + 1 >= end || close[1] == 0) return 2;
      const tl_wchar* base = close + 1;
      const tl_wchar* baseEnd = base;
      while (baseEnd < end && *baseEnd) {
        // The base reaches past the next "#r", or to the end of the text. In "#r[ab]CD#rE" the
        // annotation is "ab", the base is "CD#r" and reading goes on at 'E'.
        if (baseEnd[0] == u'#' && baseEnd + 1 < end && baseEnd[1] == u'r') {
          baseEnd += 2;
          break;
        }
        ++baseEnd;
      }
      const tl_wchar* a = annotation;
      tagState_ = 0x20;
      const tl_float32 annotationWidth = MeasureRun(&a, close);
      const tl_wchar* b = base;
      tagState_ = 0x40;
      const tl_float32 baseWidth = MeasureRun(&b, baseEnd);
      // Ruby is over, so the bits are cleared. For an annotation of 30 and a base of 20, mode 1
      // then gives the wider, 30, mode 3 gives 0 and mode 0 gives the base, 20.
      tagState_ = 0;
      *width = mode == 1 ? (annotationWidth > baseWidth ? annotationWidth : baseWidth)
                         : (mode == 3 ? 0.0f : baseWidth);
      *p = baseEnd;
      return 2;
    }
    default:  // "#i", "#b": undone with the state
      return 2;
  }
}

void TLTaggedTextProcessor::RenderLine(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end) {
  if (!tagged_) {
    TLTextProcessor::RenderLine(vector, p, end);
    return;
  }
  previous_ = 0;
  RenderRun(vector, p, end);
}

// Draws text until end. An opening tag calls this again for the text that follows, and the closing
// tag is met inside that nested run, which carries on with the old setting back in place. Nested
// runs therefore return at the end of the text, not at the closing tag.
void TLTaggedTextProcessor::RenderRun(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end) {
  RunDepth depth(depth_);
  // The rest of the text is marked as read, so the outer runs stop too.
  if (depth_ > kMaxRunDepth) {
    *p = end;
    return;
  }
  // The run's font is shared by nested runs, so the outer one is kept here and put back on return.
  TLFontData* outerFont = runFont_;
  runFont_ = CurrentFont();
  if (!runFont_) {
    runFont_ = outerFont;
    return;
  }
  const tl_float32 advance = context_->lineHeight * scaleY_;
  ClampPenToBox(advance);
  tl_float32 last = 0.0f;
  while (*p < end && **p) {
    const tl_wchar c = **p;
    if (c == 13) {
      ++*p;
      continue;
    }
    if (c == 10) {
      ++*p;
      if (!InRuby()) {
        NewLine(advance);
        previous_ = 10;
      }
      continue;
    }
    tl_uint32 code = u'#';
    if (c == u'#') {
      ++*p;
      // A result other than 2 means that no tag was handled, and a '#' is drawn in its place.
      if (DrawTag(vector, p, end) == 2) continue;
    } else {
      code = ReadChar(p, end);
    }
    last = PlaceChar(vector, runFont_, code, &previous_);
  }
  if (!InRuby() && (style_ & 8) && context_->boxRight < penX_ + last) NewLine(advance);
  runFont_ = outerFont;
}

// Applies one tag after its '#'. The bits of tagState_ tell an opening tag from a closing one,
// since both are written alike. Returns 2 when the tag is dealt with, otherwise 0 so that the
// caller draws a '#'.
tl_int32 TLTaggedTextProcessor::DrawTag(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end) {
  tl_wchar letter = 0;
  const tl_wchar* letterAt = nullptr;
  tl_int32 skipped = 0;
  if (!EnterTag(p, end, &letter, &letterAt, &skipped)) return skipped;
  tl_uint32 value = 0;
  switch (letter) {
    case u'i':
    case u'b': {
      const tl_uint32 bit = letter == u'i' ? 0x01u : 0x02u;
      if (tagState_ & bit) {
        tagState_ &= ~bit;
        style_ &= ~bit;
        return 2;
      }
      tagState_ |= bit;
      style_ |= bit;
      RenderRun(vector, p, end);
      return 2;
    }
    case u'c':
    case u'a': {
      const tl_uint32 bit = letter == u'c' ? 0x04u : 0x08u;
      if (tagState_ & bit) {
        tagState_ &= ~bit;
        if (!colours_.Empty()) {
          colour_ = colours_.Current();
          colours_.Pop();
        }
        return 2;
      }
      // Saved before the bracket is read, so a tag without a value still leaves a colour for its
      // closing tag to take back.
      colours_.Push(colour_);
      if (ParseBracketValue(p, end, &value)) {
        // "#c" replaces the whole colour, while "#a" uses the low byte as alpha: "#a[80]" turns
        // 0xFFFFFFFF into 0x80FFFFFF.
        colour_ = letter == u'c' ? value : (colour_ & 0x00FFFFFFu) | ((value & 0xFFu) << 24);
      }
      tagState_ |= bit;
      RenderRun(vector, p, end);
      return 2;
    }
    case u'f': {
      if (tagState_ & 0x10) {
        tagState_ &= ~0x10u;
        if (!fontIds_.Empty()) {
          fontId_ = static_cast<tl_int32>(fontIds_.Current());
          fontIds_.Pop();
        }
        // The run already in progress looked up its font when it began, so it has to be given the
        // restored one here.
        runFont_ = CurrentFont();
        return 2;
      }
      fontIds_.Push(static_cast<tl_uint32>(fontId_));
      if (ParseBracketValue(p, end, &value)) fontId_ = static_cast<tl_int32>(value);
      tagState_ |= 0x10;
      RenderRun(vector, p, end);
      return 2;
    }
    case u'm': {
      // Without a value the position goes back to the letter, so "#m" is shown as text.
      if (!ParseBracketValue(p, end, &value)) {
        *p = letterAt;
        return 0;
      }
      TLFontData* font = CurrentFont();
      TLGlyphInfo info;
      tl_uint32 code = value;
      // Uses the same fallback order as PlaceChar, written out here because the wrap test needs
      // the glyph's advance before the glyph is placed.
      bool found = font && font->GetGlyph(code, previous_, &info);
      if (!found && font && replacement_ && font->GetGlyph(replacement_, previous_, &info)) {
        found = true;
        code = replacement_;
      }
      if (found) {
        if ((style_ & 8) && !InRuby() && context_->boxRight < penX_ + Advance(info)) NewLine(context_->lineHeight);
        AddGlyph(vector, code, info, GlyphScale(info), font);
        previous_ = code;
      } else {
        TLFontData* unknown = UnknownFont();
        if (unknown && unknown->GetGlyph(value, 0, &info)) AddUnknownGlyph(vector, value, info);
      }
      return 2;
    }
    default:
      break;
  }
  // "#r": ruby, or the end of a ruby base.
  if (InRuby()) {
    tagState_ &= ~0x60u;
    return 2;
  }
  const tl_wchar* q = *p;
  if (q >= end || *q != u'[') return 2;
  const tl_wchar* annotation = q + 1;
  const tl_wchar* close = annotation;
  while (close < end && *close && *close != u']') ++close;
  if (close >= end || *close != u']' || close + 1 >= end || close[1] == 0) return 2;
  const tl_wchar* base = close + 1;
  const tl_wchar* baseEnd = base;
  while (baseEnd < end && *baseEnd) {
    if (baseEnd[0] == u'#' && baseEnd + 1 < end && baseEnd[1] == u'r') {
      baseEnd += 2;
      break;
    }
    ++baseEnd;
  }
  // Kept now because LoadSettings replaces scaleY_ with the ruby scale before the annotation is
  // raised.
  const tl_float32 scaleBefore = scaleY_;
  // Both parts are measured before either is drawn, since aligning one needs the width of the
  // other. Each measurement runs under its own settings and is undone afterwards.
  PushState();
  LoadSettings(true, kRubyMask);
  tagState_ = 0x20;
  const tl_wchar* a = annotation;
  const tl_float32 annotationWidth = MeasureRun(&a, close);
  PopState(kAll);
  PushState();
  LoadSettings(false, kRubyMask);
  tagState_ = 0x40;
  const tl_wchar* b = base;
  const tl_float32 baseWidth = MeasureRun(&b, baseEnd);
  PopState(kAll);
  const tl_uint32 mode2 = Mode(4);
  const tl_float32 boxWidth = mode2 == 1 ? (annotationWidth > baseWidth ? annotationWidth : baseWidth)
                                         : (mode2 == 3 ? 0.0f : baseWidth);
  // Moves the whole pair to the next line when it does not fit. At the left edge of the box it
  // stays, as a new line would give it no more room.
  if ((style_ & 8) && context_->boxRight < penX_ + boxWidth && penX_ != context_->boxLeft) {
    NewLine(context_->lineHeight);
  }
  PushState();
  LoadSettings(true, kRubyMask);
  // In a box 40 wide, an annotation of 30 moves right by 5 when centred and by 10 when
  // right-aligned.
  if (horizontalAlign_ == 1) penX_ += (boxWidth - annotationWidth) * 0.5f;
  if (horizontalAlign_ == 2) penX_ += boxWidth - annotationWidth;
  // Raises the annotation by one height of the base text: a size of 24 at scale 1 puts it 24
  // higher.
  penY_ -= context_->size * scaleBefore;
  tagState_ = 0x20;
  a = annotation;
  RenderRun(vector, &a, close);
  // Brings the pen back as well, so the base starts from the same point as the annotation.
  PopState(kAll);
  PushState();
  LoadSettings(false, kRubyMask);
  if (horizontalAlign_ == 1) penX_ += (boxWidth - baseWidth) * 0.5f;
  if (horizontalAlign_ == 2) penX_ += boxWidth - baseWidth;
  tagState_ = 0x40;
  b = base;
  RenderRun(vector, &b, baseEnd);
  // The mask leaves out bit 0x04, so all settings return to those before the ruby but the pen
  // stays at the end of the base, where the following text continues.
  PopState(0xFFFFFFFBu);
  *p = baseEnd;
  return 2;
}

}  // namespace TLGR
