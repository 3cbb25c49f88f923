// Shapes: what a dialog or a dialog object draws. A layout's shape record names a type
// and points to its parameter block; the shape factory turns the record into a shape.
// Shapes draw through their host (which tints colours by its running animations and
// offers adjustment hooks) into a menu drawing context.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuDrawContext.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"

namespace TLKR {
class TLAllocator;
}

namespace EzMenu {

class EzMenuDialog;

namespace detail {
class EzMenuSystemImpl;
class MenuShapeHost;
}  // namespace detail

namespace DynamicUI {

class CMenuResourceFactory;

// A coordinate truncated to int16, held to its range (NaN gives the minimum).
inline tl_int16 MenuToInt16(float v) {
  if (!(v > -32768.0f)) return -32768;
  if (v > 32767.0f) return 32767;
  return static_cast<tl_int16>(v);
}

// A rectangle kept as four int16 coordinates (left, top, right, bottom), and back.
inline void MenuRectToInt16(const EzMenuRect& rect, tl_int16 out[4]) {
  out[0] = MenuToInt16(rect.left);
  out[1] = MenuToInt16(rect.top);
  out[2] = MenuToInt16(rect.right);
  out[3] = MenuToInt16(rect.bottom);
}
inline EzMenuRect MenuRectFromInt16(const tl_int16 in[4]) {
  EzMenuRect r;
  r.left = in[0];
  r.top = in[1];
  r.right = in[2];
  r.bottom = in[3];
  return r;
}

class CMenuShape {
 public:
  explicit CMenuShape(detail::EzMenuSystemImpl* system) : system_(system) {}
  virtual ~CMenuShape() {}
  CMenuShape(const CMenuShape&) = delete;
  CMenuShape& operator=(const CMenuShape&) = delete;

  virtual void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) = 0;
  virtual void SetRect(const EzMenuRect& /*rect*/) {}
  virtual void SetCornerColour(tl_uint32 /*colour*/, tl_int32 /*corner*/) {}
  virtual void SetColour(tl_uint32 /*colour*/) {}
  virtual void SetColourIndex(tl_int32 /*index*/) {}
  virtual void SetTextureIndex(tl_int32 /*index*/) {}
  virtual void SetTextureRect(tl_uint32 /*leftTop*/, tl_uint32 /*rightBottom*/) {}
  virtual void SetFont(tl_uint16 /*font*/) {}
  virtual void SetTextureSource(CMenuResourceFactory* /*source*/) {}
  virtual EzMenuRect GetRect() const { return EzMenuRect(); }
  virtual tl_uint32 GetCornerColour(tl_int32 /*corner*/) const { return GetColour(); }
  virtual tl_uint32 GetColour() const { return kEzMenuNeutralColour; }
  virtual tl_int32 GetTextureIndex() const { return 0; }
  // Packed (x low, y high) pairs: left-top and right-bottom.
  virtual void GetTextureRect(tl_uint32& leftTop, tl_uint32& rightBottom) const {
    leftTop = 0;
    rightBottom = 0;
  }
  virtual CMenuResourceFactory* GetTextureSource() const { return nullptr; }
  virtual tl_uint16 GetFont() const { return 0; }
  virtual tl_uint16 GetLineSetting() const { return 0; }
  virtual tl_uint16 GetScrollSetting0() const { return 0; }
  virtual tl_uint16 GetScrollSetting1() const { return 0; }
  virtual const tl_wchar* GetText() const { return nullptr; }
  virtual tl_uint16 GetEffectValue() const { return 0; }
  virtual void Update(float /*dt*/) {}
  virtual bool SetText(const tl_wchar* /*text*/) { return false; }
  virtual bool RefreshText(detail::EzMenuSystemImpl* /*provider*/) { return false; }
  virtual EzMenuDialog* GetNestedDialog(tl_int32 /*index*/) const { return nullptr; }
  virtual void ReplaceNestedDialog(EzMenuDialog* /*dialog*/, tl_int32 /*index*/) {}
  virtual tl_int32 GetNestedDialogCount() const { return 0; }
  virtual bool IsMask() const { return false; }
  // Needs its per-frame update (masks, nested dialogs, collections).
  virtual bool IsCompound() const { return false; }

  detail::EzMenuSystemImpl* GetMenuSystem() const { return system_; }

 protected:
  // The system's colour for an index above 0, else the literal colour.
  tl_uint32 ResolveColour(tl_int32 index, tl_uint32 literal) const;

 private:
  detail::EzMenuSystemImpl* system_;
};

class CMenuNullShape : public CMenuShape {
 public:
  CMenuNullShape(detail::EzMenuSystemImpl* system, const EzMenuRect& rect) : CMenuShape(system), rect_(rect) {}
  void Draw(detail::MenuShapeHost*, EzMenuDrawContext*) override {}
  void SetRect(const EzMenuRect& rect) override { rect_ = rect; }
  EzMenuRect GetRect() const override { return rect_; }

 private:
  EzMenuRect rect_;
};

class CMenuMonoRect : public CMenuShape {
 public:
  CMenuMonoRect(detail::EzMenuSystemImpl* system, bool filled, const MenuLayoutView& block);
  void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) override;
  void SetRect(const EzMenuRect& rect) override { rect_ = rect; }
  void SetColour(tl_uint32 colour) override {
    colour_ = colour;
    colourIndex_ = 0;
  }
  void SetColourIndex(tl_int32 index) override { colourIndex_ = index; }
  EzMenuRect GetRect() const override { return rect_; }
  tl_uint32 GetColour() const override { return ResolveColour(colourIndex_, colour_); }
  bool IsFilled() const { return filled_; }

 private:
  bool filled_;
  tl_uint8 mode_;
  tl_uint8 lineWidth_;
  tl_int32 colourIndex_;
  tl_uint32 colour_;
  EzMenuRect rect_;
};

class CMenuGouraudRect : public CMenuShape {
 public:
  CMenuGouraudRect(detail::EzMenuSystemImpl* system, bool filled, const MenuLayoutView& block);
  void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) override;
  void SetRect(const EzMenuRect& rect) override { rect_ = rect; }
  void SetCornerColour(tl_uint32 colour, tl_int32 corner) override {
    if (corner >= 0 && corner < 4) colours_[corner] = colour;
  }
  EzMenuRect GetRect() const override { return rect_; }
  tl_uint32 GetCornerColour(tl_int32 corner) const override {
    return corner >= 0 && corner < 4 ? colours_[corner] : GetColour();
  }

 private:
  bool filled_;
  tl_uint8 mode_;
  tl_uint8 lineWidth_;
  tl_uint32 colours_[4];
  EzMenuRect rect_;
};

// Writes the corners top-left, top-right, bottom-right, bottom-left of a texture rectangle
// into the words q, q + 1, q + 2, q + 3 (mod 4); each word packs x low and y high.
void MakeRotatedTexCorners(tl_int16 x0, tl_int16 y0, tl_int16 x1, tl_int16 y1, tl_int32 q, tl_uint32 out[4]);

// Textured rectangles, one colour ("Sprite") or four ("GouraudSprite").
class CMenuSprite : public CMenuShape {
 public:
  CMenuSprite(detail::EzMenuSystemImpl* system, CMenuResourceFactory* source, bool gouraud,
              const MenuLayoutView& block);
  void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) override;
  void SetRect(const EzMenuRect& rect) override;
  void SetColour(tl_uint32 colour) override {
    colour_ = colour;
    colourIndex_ = 0;
  }
  void SetColourIndex(tl_int32 index) override { colourIndex_ = index; }
  void SetCornerColour(tl_uint32 colour, tl_int32 corner) override {
    if (gouraud_ && corner >= 0 && corner < 4) colours_[corner] = colour;
  }
  void SetTextureIndex(tl_int32 index) override { textureIndex_ = static_cast<tl_uint16>(index); }
  void SetTextureRect(tl_uint32 leftTop, tl_uint32 rightBottom) override {
    texLeftTop_ = leftTop;
    texRightBottom_ = rightBottom;
  }
  void SetTextureSource(CMenuResourceFactory* source) override {
    if (source) source_ = source;
  }
  EzMenuRect GetRect() const override { return EzMenuSortedRect(rect_); }
  tl_uint32 GetColour() const override { return ResolveColour(colourIndex_, colour_); }
  tl_uint32 GetCornerColour(tl_int32 corner) const override {
    if (!gouraud_) return GetColour();
    return corner >= 0 && corner < 4 ? colours_[corner] : GetColour();
  }
  tl_int32 GetTextureIndex() const override { return textureIndex_; }
  void GetTextureRect(tl_uint32& leftTop, tl_uint32& rightBottom) const override {
    leftTop = texLeftTop_;
    rightBottom = texRightBottom_;
  }
  CMenuResourceFactory* GetTextureSource() const override { return source_; }
  // The stored rectangle, mirrored as drawn.
  const EzMenuRect& GetDrawRect() const { return rect_; }

 private:
  bool gouraud_;
  CMenuResourceFactory* source_;
  tl_int32 colourIndex_ = 0;
  tl_uint32 colour_ = kEzMenuNeutralColour;
  tl_uint32 colours_[4] = {kEzMenuNeutralColour, kEzMenuNeutralColour, kEzMenuNeutralColour, kEzMenuNeutralColour};
  tl_uint32 texLeftTop_;
  tl_uint32 texRightBottom_;
  EzMenuRect rect_;
  tl_uint16 textureIndex_;
  tl_uint8 mode_;
  tl_uint8 quarterTurns_;
  bool mirrorX_;
  bool mirrorY_;
};

// A clip region: drawn first, it records its screen rectangle; the dialog pushes it as the
// clip around the object it names.
class CMenuMasking : public CMenuShape {
 public:
  static constexpr float kNotDrawn = 2139095040.0f;

  CMenuMasking(detail::EzMenuSystemImpl* system, const MenuLayoutData& data, const MenuLayoutView& block,
               TLKR::TLAllocator* allocator);
  ~CMenuMasking() override;
  void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) override;
  void SetRect(const EzMenuRect& rect) override;
  EzMenuRect GetRect() const override;
  void Update(float dt) override;
  bool IsMask() const override { return true; }
  bool IsCompound() const override { return true; }

  // The name of the object the mask clips (the empty text when it names none).
  const tl_wchar* GetMaskName() const { return name_ ? name_ : u""; }
  const EzMenuRect& GetScreenRect() const { return screen_; }
  void BeginMask(EzMenuDrawContext* target) { target->PushClip(screen_); }
  void EndMask(EzMenuDrawContext* target) { target->PopClip(); }

 private:
  tl_wchar* name_ = nullptr;
  TLKR::TLAllocator* allocator_;
  bool flag_ = true;
  tl_int16 value_;
  tl_int16 rect_[4];
  tl_uint8 extra_[10];
  EzMenuRect screen_;
};

// A dialog inside a shape ("FormSprite", "Dialog"), optionally turned about a pivot.
class CMenuNestedDialog : public CMenuShape {
 public:
  CMenuNestedDialog(detail::EzMenuSystemImpl* system, EzMenuDialog* dialog, const MenuLayoutView& block);
  ~CMenuNestedDialog() override;
  void Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) override;
  void SetRect(const EzMenuRect& rect) override;
  EzMenuRect GetRect() const override;
  void SetColour(tl_uint32 colour) override {
    colour_ = colour;
    colourIndex_ = 0;
  }
  void SetColourIndex(tl_int32 index) override { colourIndex_ = index; }
  tl_uint32 GetColour() const override { return ResolveColour(colourIndex_, colour_); }
  void Update(float dt) override;
  EzMenuDialog* GetNestedDialog(tl_int32 index) const override { return index == 0 ? dialog_ : nullptr; }
  void ReplaceNestedDialog(EzMenuDialog* dialog, tl_int32 index) override;
  tl_int32 GetNestedDialogCount() const override { return dialog_ ? 1 : 0; }
  bool IsCompound() const override { return true; }

 private:
  tl_int32 colourIndex_;
  tl_uint32 colour_;
  EzMenuDialog* dialog_;
  tl_int16 pivotX_ = 0;
  tl_int16 pivotY_ = 0;
  float angle_ = 0.0f;
};

// Several dialogs side by side; draws nothing itself.
class CMenuDialogCollectionShape : public CMenuShape {
 public:
  // Takes the list (count entries, from the allocator) and its dialogs.
  CMenuDialogCollectionShape(detail::EzMenuSystemImpl* system, EzMenuDialog** dialogs, tl_int32 count)
      : CMenuShape(system), dialogs_(dialogs), count_(count) {}
  ~CMenuDialogCollectionShape() override;
  void Draw(detail::MenuShapeHost*, EzMenuDrawContext*) override {}
  void Update(float dt) override;
  EzMenuDialog* GetNestedDialog(tl_int32 index) const override {
    return index >= 0 && index < count_ ? dialogs_[index] : nullptr;
  }
  void ReplaceNestedDialog(EzMenuDialog* dialog, tl_int32 index) override;
  tl_int32 GetNestedDialogCount() const override { return count_; }
  bool IsCompound() const override { return true; }

 private:
  EzMenuDialog** dialogs_;
  tl_int32 count_;
};

// Made by the resource factory for one request.
class CMenuShapeFactory {
 public:
  explicit CMenuShapeFactory(CMenuResourceFactory* factory);
  // The shape of a shape record, or null (unknown type, missing dialog record, failed
  // allocation).
  CMenuShape* Create(const MenuLayoutView& shapeRecord, detail::MenuShapeHost* host,
                     detail::EzMenuSystemImpl* system);

 private:
  CMenuShape* CreateNestedDialog(const MenuLayoutView& block, detail::MenuShapeHost* host,
                                 detail::EzMenuSystemImpl* system);
  CMenuShape* CreateCollection(const MenuLayoutView& block, detail::MenuShapeHost* host,
                               detail::EzMenuSystemImpl* system);
  // A dialog set up from the dialog record of an index, or null.
  EzMenuDialog* MakeDialog(tl_uint32 index, bool defaultClass, detail::EzMenuSystemImpl* system);

  CMenuResourceFactory* factory_;
  TLKR::TLAllocator* allocator_;
};

// Nine-slice placement of a child's layout rectangle C from the dialog's layout rectangle
// L into its current rectangle R, with the border sizes B.
EzMenuRect NineSlicePlace(const EzMenuRect& C, const EzMenuRect& L, const EzMenuRect& R, const EzMenuRect& B);

}  // namespace DynamicUI
}  // namespace EzMenu
