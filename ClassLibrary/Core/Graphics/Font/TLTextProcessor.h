// Text processors: a UTF-16 text laid out into a glyph vector (one positioned, coloured
// quad per drawn character) or measured. Every setting comes from a text context that
// the owner (the font system) keeps; fonts come from the owner's registry by id.
//
// TLTextProcessor handles plain text: LF starts a line, CR is skipped, NUL ends. The
// tagged processor adds inline tags introduced by "#": "#i" italic, "#b" bold, "#c[..]"
// colour, "#a[..]" alpha, "#f[..]" font, "#m[..]" a character by code, "#r[..]" ruby
// (an annotation centred over a base text that runs to the next "#r") and "##" for "#".
// Each tag has a two-bit mode in the context (1 interpret, 2 show literally, 0 or 3
// drop). Bracket values are hex digits; six digits or fewer get 0xFF000000 ORed in.
//
// The tagged processor keeps the plain entry points of its base (call them through the
// base) and adds tagged forms of the same names.
//
// A processor is used by one thread at a time (the owner serialises calls); the pen
// written back to the context is written under the owner's lock.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLSyncObject;
}

namespace TLGR {

class TLFontData;
class TLFontRegistry;
struct TLGlyphInfo;

struct TLTextDrawContext {
  tl_float32 boxLeft = 0.0f, boxTop = 0.0f, boxRight = 1280.0f, boxBottom = 720.0f;
  tl_int32 clip[4] = {0, 0, 1280, 720};
  tl_float32 penX = 0.0f, penY = 0.0f;
  tl_float32 offsetX = 0.0f, offsetY = 0.0f;
  tl_float32 rubyExtraOffsetX = 0.0f, rubyExtraOffsetY = -2.0f;
  tl_float32 scaleX = 1.0f, scaleY = 1.0f;
  tl_float32 rubyScaleX = 1.0f, rubyScaleY = 1.0f;
  tl_float32 size = 20.0f;
  tl_float32 rubySize = 20.0f;
  tl_float32 letterSpacing = 0.0f;
  tl_float32 rubyLetterSpacing = 0.0f;
  tl_float32 boldOffsetX = 1.0f, boldOffsetY = 0.0f;
  tl_float32 shadowOffsetX = 1.0f, shadowOffsetY = 1.0f;
  tl_uint32 colour = 0xFFFFFFFFu;
  tl_uint32 secondaryColour = 0xFF404040u;
  tl_float32 italicShear = 0.2f;
  tl_int32 horizontalAlign = 0;  // 0 left, 1 centre, 2 right, 3 none (start at the pen)
  tl_int32 verticalAlign = 0;    // 0 top, 1 middle, 2 bottom, 3 none
  tl_int32 rubyHorizontalAlign = 0, rubyVerticalAlign = 0;
  tl_uint32 tagModes = 0x1555;  // two bits per tag: i, b, r, c, a, f, m
  tl_uint32 flags = 0;          // 0x01 italic, 0x02 bold, 0x04 shadow, 0x08 word wrap, 0x10 clip
  tl_int32 fontId = 0;
  tl_int32 rubyFontId = 0;
  tl_float32 lineHeight = 0.0f;
  tl_int32 filterMode = 2;
  tl_uint32 penFlags = 0;  // bit 1: the pen y is the top of the line, not its baseline
  TLKR::TLSyncObject* owner = nullptr;
};

// The process-wide compatibility values, read from the system properties when the first
// processor is made.
struct TLTextCompatibility {
  tl_float32 offsetFactor = 1.0f;
  tl_int32 horizontalAlignNone = 3;
  tl_int32 verticalAlignNone = 3;
  bool disabledAlignNone = false;
  bool strictMeasureDisabled = false;
  static const TLTextCompatibility& Get();
};

// A growable stack whose current value is the top.
template <class T>
class TLFontContextHolder {
 public:
  virtual ~TLFontContextHolder() {}
  virtual T& Current() = 0;
  virtual const T& Current() const = 0;
};

template <class T>
class TLFontContextStack : public TLFontContextHolder<T> {
 public:
  TLFontContextStack() : values_(TLKR::TLStdAllocator<T>(TLKR::TLDefaultMemoryAllocTraits::GetAllocator())) {}
  T& Current() override { return values_.back(); }
  const T& Current() const override { return values_.back(); }
  void Push(const T& value) { values_.push_back(value); }
  void Pop() {
    if (!values_.empty()) values_.pop_back();
  }
  void Clear() { values_.clear(); }
  bool Empty() const { return values_.empty(); }
  tl_size Size() const { return values_.size(); }

 private:
  std::vector<T, TLKR::TLStdAllocator<T>> values_;
};

struct TLTaggedContext {
  tl_uint32 colour;
  tl_float32 penX, penY, scaleX, scaleY, letterSpacing;
  tl_int32 horizontalAlign, verticalAlign, fontId;
  tl_uint32 style, tagState;
};

class TLTextProcessor {
 public:
  TLTextProcessor(TLFontRegistry* registry, TLTextDrawContext* context, TLKR::TLAllocator* heap);
  virtual ~TLTextProcessor() {}
  TLTextProcessor(const TLTextProcessor&) = delete;
  TLTextProcessor& operator=(const TLTextProcessor&) = delete;

  // A new vector (one reference for the caller) laid out from the context's settings;
  // the pen is written back. With the shadow style the black shadow copies come first.
  // Null when no vector can be made.
  TLGlyphVector* MakeGlyphVector(const tl_wchar* text);
  // The rectangle the text would take (left, top, right, bottom); with glyph bounds the
  // cursor moves as after drawing. Left unwritten when no vector could be made.
  void MeasureText(TLGlyphRect* out, const tl_wchar** text, bool glyphBounds);
  // 0 switches the replacement off.
  void SetReplacementCharacter(tl_uint16 code) { replacement_ = code; }
  tl_uint16 GetReplacementCharacter() const { return replacement_; }
  TLTextDrawContext* GetContext() const { return context_; }

 protected:
  void LoadSettings(bool ruby, tl_uint32 mask);
  void StorePen();
  void LayoutToVector(TLGlyphVector* vector, const tl_wchar* text, const tl_wchar* end);
  void Layout(TLGlyphVector* vector, const tl_wchar* text, const tl_wchar* end, TLGlyphRect* rect, bool draw,
              bool moveCursor);
  void AlignVertically(const tl_wchar* text, const tl_wchar* end);
  // The line steps; the tagged processor puts its own in place while a tagged call runs.
  virtual bool MeasureLine(const tl_wchar** p, const tl_wchar* end, tl_float32* width, tl_int32* count);
  virtual void RenderLine(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end);
  void AddGlyph(TLGlyphVector* vector, tl_uint32 code, const TLGlyphInfo& info, tl_float32 s, TLFontData* font);
  void AddUnknownGlyph(TLGlyphVector* vector, tl_uint32 code, const TLGlyphInfo& info);
  tl_float32 Advance(const TLGlyphInfo& info) const;
  tl_float32 GlyphScale(const TLGlyphInfo& info) const;
  void ClampPenToBox(tl_float32 advance);
  void NewLine(tl_float32 advance);
  TLFontData* CurrentFont() const;
  TLFontData* UnknownFont() const;
  // The advance of a character while measuring (fallbacks included; 0 when nothing
  // draws it); *placed gets the code placed.
  tl_float32 MeasureChar(TLFontData* font, tl_uint32 code, tl_uint32 previous);
  // Places a character with its fallbacks; answers the advance (0 when nothing).
  tl_float32 PlaceChar(TLGlyphVector* vector, TLFontData* font, tl_uint32 code, tl_uint32* previous);
  TLGlyphVector* MakeVector(const tl_wchar* text);
  void MeasureWith(TLGlyphRect* out, const tl_wchar* text, bool glyphBounds);
  // One character (surrogate pairs joined); the pointer moves past it.
  static tl_uint32 ReadChar(const tl_wchar** p, const tl_wchar* end);
  static const tl_wchar* TextEnd(const tl_wchar* text);

  tl_float32 penX_ = 0.0f, penY_ = 0.0f;
  tl_uint32 colour_ = 0xFFFFFFFFu;
  tl_int32 fontId_ = 0;
  tl_float32 scaleX_ = 1.0f, scaleY_ = 1.0f;
  tl_float32 offsetX_ = 0.0f, offsetY_ = 0.0f;
  tl_float32 size_ = 20.0f;
  tl_float32 letterSpacing_ = 0.0f;
  tl_int32 horizontalAlign_ = 0, verticalAlign_ = 0;
  tl_uint32 style_ = 0;
  tl_float32 lineStartX_ = 0.0f;
  TLFontRegistry* registry_;
  TLTextDrawContext* context_;
  TLKR::TLAllocator* heap_;
  tl_uint16 replacement_ = 0;
  const TLTextCompatibility& compat_;
};

class TLTaggedTextProcessor : public TLTextProcessor {
 public:
  TLTaggedTextProcessor(TLFontRegistry* registry, TLTextDrawContext* context, TLKR::TLAllocator* heap)
      : TLTextProcessor(registry, context, heap) {}

  // The tagged forms.
  TLGlyphVector* MakeGlyphVector(const tl_wchar* text);
  void MeasureText(TLGlyphRect* out, const tl_wchar** text, bool glyphBounds);
  tl_uint32 GetTagState() const { return tagState_; }
  tl_size GetColourStackSize() const { return colours_.Size(); }
  tl_size GetFontStackSize() const { return fontIds_.Size(); }

 protected:
  bool MeasureLine(const tl_wchar** p, const tl_wchar* end, tl_float32* width, tl_int32* count) override;
  void RenderLine(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end) override;

 private:
  void PushState();
  void PopState(tl_uint32 mask);
  void RenderRun(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end);
  tl_float32 MeasureRun(const tl_wchar** p, const tl_wchar* end);
  // The dispatchers; p is just after the "#". 2: the tag was handled (p after it);
  // 0: the "#" is an ordinary character (p where the text continues).
  bool EnterTag(const tl_wchar** p, const tl_wchar* end, tl_wchar* letter, const tl_wchar** letterAt,
                tl_int32* result);
  tl_int32 MeasureTag(const tl_wchar** p, const tl_wchar* end, tl_float32 penX, tl_float32* width);
  tl_int32 DrawTag(TLGlyphVector* vector, const tl_wchar** p, const tl_wchar* end);
  // A "[hex]" value; false (p unchanged) without the "[".
  static bool ParseBracketValue(const tl_wchar** p, const tl_wchar* end, tl_uint32* value);
  tl_uint32 Mode(int shift) const;
  void Begin();
  bool InRuby() const { return (tagState_ & 0x60) != 0; }

  TLFontContextStack<TLTaggedContext> snapshots_;
  tl_uint32 tagState_ = 0;
  TLFontContextStack<tl_uint32> colours_;
  TLFontContextStack<tl_uint32> fontIds_;
  bool tagged_ = false;
  tl_uint32 previous_ = 0;  // the character last placed or measured on the line
  TLFontData* runFont_ = nullptr;
  tl_int32 depth_ = 0;
};

}  // namespace TLGR
