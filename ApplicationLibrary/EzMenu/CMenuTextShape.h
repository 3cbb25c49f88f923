// Text shapes: one text in a rectangle, printed by the drawing target's font printer. The
// text comes from the layout's string pool (static), the menu system's text provider
// (system), or a buffer the program fills (dynamic, of a fixed or a growing capacity).
#pragma once

#include "ApplicationLibrary/EzMenu/CMenuShape.h"

namespace EzMenu {

namespace Common {

// A wide string over a buffer of a fixed capacity (terminator included).
class CBaseString {
 public:
  CBaseString(tl_wchar* buffer, tl_int32 capacity) : buffer_(buffer), capacity_(capacity) {
    if (buffer_ && capacity_ > 0) buffer_[0] = 0;
  }
  virtual ~CBaseString() {}
  CBaseString(const CBaseString&) = delete;
  CBaseString& operator=(const CBaseString&) = delete;

  // Copies at most capacity - 1 characters, fills the rest with 0 (the last place always
  // holds the terminator); null empties the string.
  void Assign(const tl_wchar* text) {
    if (!buffer_ || capacity_ <= 0) return;
    if (!text) {
      buffer_[0] = 0;
      return;
    }
    tl_int32 i = 0;
    for (; i < capacity_ - 1 && text[i] != 0; ++i) buffer_[i] = text[i];
    for (; i < capacity_; ++i) buffer_[i] = 0;
  }
  const tl_wchar* GetText() const { return buffer_; }
  tl_int32 GetCapacity() const { return capacity_; }

 private:
  tl_wchar* buffer_;
  tl_int32 capacity_;
};

template <tl_int32 N>
class TFixString : public CBaseString {
 public:
  TFixString() : CBaseString(storage_, N) {}
  explicit TFixString(const tl_wchar* text) : CBaseString(storage_, N) { Assign(text); }

 private:
  tl_wchar storage_[N];
};

}  // namespace Common

namespace DynamicUI {

class CMenuTextShape : public CMenuShape {
 public:
  CMenuTextShape(detail::EzMenuSystemImpl* system, const MenuLayoutView& block);
  ~CMenuTextShape() override;

  void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) override;
  void SetRect(const EzMenuRect& rect) override;
  EzMenuRect GetRect() const override;
  // Stores 0xAARRGGBB and drops the colour index.
  void SetColour(tl_uint32 colour) override {
    colour_ = colour;
    colourIndex_ = 0;
  }
  void SetColourIndex(tl_int32 index) override { colourIndex_ = index; }
  void SetFont(tl_uint16 font) override { font_ = font; }
  tl_uint32 GetColour() const override { return ResolveColour(colourIndex_, colour_); }
  tl_uint16 GetFont() const override { return font_; }
  tl_uint16 GetLineSetting() const override { return lineSetting_; }
  tl_uint16 GetScrollSetting0() const override { return hasScroll_ ? scroll_.setting0 : 0; }
  tl_uint16 GetScrollSetting1() const override { return hasScroll_ ? scroll_.setting1 : 0; }
  const tl_wchar* GetText() const override { return GetTextBuffer(); }
  tl_uint16 GetEffectValue() const override { return EffectOn() ? effect_.value0 : 0; }
  tl_int32 GetColourIndex() const { return colourIndex_; }
  tl_uint8 GetTextKind() const { return kind_; }

  virtual const tl_wchar* GetTextBuffer() const = 0;

  // Copies the scroll record (12 bytes) and, with the effect flag, the effect record (16
  // bytes) from the block at the offset on; answers the offset after them.
  void ReadRecords(const MenuLayoutView& block, tl_uint32 at, bool scroll);

 private:
  struct Scroll {
    tl_int16 insets[4];
    tl_uint16 setting0;
    tl_uint16 setting1;
  };
  struct Effect {
    tl_uint16 value0;
    tl_uint16 value1;
    tl_uint8 flags;
    tl_uint16 value6;
    tl_uint32 colour;
    tl_uint16 value12;
    tl_uint16 value14;
  };
  bool EffectOn() const { return hasEffect_ && effectFlag_ != 0; }

  tl_int16 rect_[4];
  tl_uint8 sizeIndex_;
  tl_uint8 effectFlag_;
  tl_uint16 lineSetting_;
  tl_int32 colourIndex_;
  tl_uint32 colour_;
  tl_uint16 font_;
  tl_uint8 alignment_;
  tl_uint8 kind_;
  tl_int32 blockOffset_;
  bool hasScroll_ = false;
  bool hasEffect_ = false;
  Scroll scroll_{};
  Effect effect_{};
};

// A text of the layout's string pool (copied at creation: the pool is not aligned for
// wide characters).
class CMenuStaticText : public CMenuTextShape {
 public:
  CMenuStaticText(detail::EzMenuSystemImpl* system, const MenuLayoutView& block, const MenuLayoutString& text,
                  TLKR::TLAllocator* allocator);
  ~CMenuStaticText() override;
  const tl_wchar* GetTextBuffer() const override { return text_; }

 protected:
  tl_wchar* text_ = nullptr;
  TLKR::TLAllocator* allocator_;
};

// A text of the menu system's text provider, asked again on RefreshText.
class CMenuSystemText : public CMenuTextShape {
 public:
  CMenuSystemText(detail::EzMenuSystemImpl* system, const MenuLayoutView& block, tl_uint32 id0, tl_uint32 id1);
  const tl_wchar* GetTextBuffer() const override { return text_; }
  bool RefreshText(detail::EzMenuSystemImpl* provider) override;

 private:
  tl_uint32 id0_;
  tl_uint32 id1_;
  const tl_wchar* text_ = nullptr;
};

class CMenuDynamicText : public CMenuTextShape {
 public:
  using CMenuTextShape::CMenuTextShape;
};

// A dynamic text of at most N - 1 characters; longer texts are cut.
template <tl_int32 N>
class TMenuDynamicText : public CMenuDynamicText {
 public:
  TMenuDynamicText(detail::EzMenuSystemImpl* system, const MenuLayoutView& block) : CMenuDynamicText(system, block) {}
  const tl_wchar* GetTextBuffer() const override { return text_.GetText(); }
  bool SetText(const tl_wchar* text) override {
    text_.Assign(text);
    return true;
  }

 private:
  Common::TFixString<N> text_;
};

// A dynamic text that keeps the whole text, on the layout's allocator.
class MenuDynamicTextDynamicAllocation : public CMenuDynamicText {
 public:
  MenuDynamicTextDynamicAllocation(detail::EzMenuSystemImpl* system, const MenuLayoutView& block,
                                   TLKR::TLAllocator* allocator)
      : CMenuDynamicText(system, block), allocator_(allocator) {}
  ~MenuDynamicTextDynamicAllocation() override;
  const tl_wchar* GetTextBuffer() const override { return text_ ? text_ : u""; }
  // Keeps the whole text; false (the old text kept) when no room can be had.
  bool SetText(const tl_wchar* text) override;

 private:
  tl_wchar* text_ = nullptr;
  tl_uint32 capacity_ = 0;
  TLKR::TLAllocator* allocator_;
};

// The text shape of a "Text" (scroll false) or "ScrollText" block; null for an unknown
// text kind or a failed allocation.
CMenuShape* CreateTextShape(CMenuResourceFactory* factory, detail::EzMenuSystemImpl* system,
                            const MenuLayoutView& block, bool scroll);

}  // namespace DynamicUI
}  // namespace EzMenu
