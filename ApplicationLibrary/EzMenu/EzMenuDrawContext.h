// What menu shapes draw into. The menu drawing context of the game records these calls
// into command blocks for the graphics thread; tests record them in a list. Nothing in
// the framework draws pixels itself.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu {

// A rectangle of menu screen space (left, top, right, bottom).
struct EzMenuRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// The same rectangle with the minimum first on both axes.
inline EzMenuRect EzMenuSortedRect(const EzMenuRect& r) {
  EzMenuRect s = r;
  if (s.left > s.right) {
    s.left = r.right;
    s.right = r.left;
  }
  if (s.top > s.bottom) {
    s.top = r.bottom;
    s.bottom = r.top;
  }
  return s;
}

// A 4 x 4 matrix in the row-vector convention: a point is multiplied from the left, so
// A * B applies A first.
struct EzMenuMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static EzMenuMatrix Translation(float x, float y) {
    EzMenuMatrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    return r;
  }
  static EzMenuMatrix Scaling(float x, float y) {
    EzMenuMatrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    return r;
  }
  // Rotation about z by the angle in radians.
  static EzMenuMatrix RotationZ(float angle);
  EzMenuMatrix operator*(const EzMenuMatrix& b) const {
    EzMenuMatrix r;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += m[i][k] * b.m[k][j];
        r.m[i][j] = s;
      }
    }
    return r;
  }
  // The point (x, y) through the two-dimensional part (rotation, scale, translation).
  void Apply(float& x, float& y) const {
    const float nx = x * m[0][0] + y * m[1][0] + m[3][0];
    const float ny = x * m[0][1] + y * m[1][1] + m[3][1];
    x = nx;
    y = ny;
  }
};

// Colours are 0xAARRGGBB. Each channel is multiplied and divided by the neutral channel
// value 0x80, clamped to 255.
inline tl_uint32 EzMenuColourMultiply(tl_uint32 a, tl_uint32 b) {
  tl_uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    tl_uint32 c = (((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu)) / 0x80u;
    if (c > 0xFFu) c = 0xFFu;
    out |= c << shift;
  }
  return out;
}

constexpr tl_uint32 kEzMenuNeutralColour = 0x80808080u;

// The printer of one font, asked from the drawing target for the length of one text.
class EzMenuFontPrinter {
 public:
  virtual ~EzMenuFontPrinter() {}
  virtual void SetClip(const EzMenuRect& rect) = 0;
  virtual void ResetClip() = 0;
  virtual void SetColour(tl_uint32 colour) = 0;
  virtual void SetAlignment(tl_uint8 alignment) = 0;
  virtual void SetLineSetting(tl_uint16 setting) = 0;
  virtual void SetEffectValue(tl_uint16 value) = 0;
  virtual void SetEffectValue2(tl_uint16 value) = 0;
  // Whether the font's glyphs follow a scale (then SetScale is handed one).
  virtual bool IsScalable() = 0;
  virtual void SetScale(float x, float y) = 0;
  virtual void SetSizeIndex(tl_uint8 index) = 0;
  virtual void SetEffectEnabled(bool on) = 0;
  virtual void SetEffectColour(tl_uint32 colour) = 0;
  virtual void SetEffectParams(tl_uint16 a, tl_uint16 b, tl_uint16 c) = 0;
  virtual void Print(const EzMenuRect& rect, const tl_wchar* text, float scale) = 0;
};

class EzMenuDrawContext {
 public:
  virtual ~EzMenuDrawContext() {}
  virtual void SetDrawMode(tl_uint8 mode) = 0;
  virtual void FillRect(const EzMenuRect& rect, tl_uint32 colour) = 0;
  virtual void FrameRect(const EzMenuRect& rect, tl_uint32 colour, float lineWidth) = 0;
  virtual void FillRect4(const EzMenuRect& rect, const tl_uint32 colours[4]) = 0;
  virtual void FrameRect4(const EzMenuRect& rect, const tl_uint32 colours[4], float lineWidth) = 0;
  virtual void SetTexture(tl_uint32 handle) = 0;
  virtual void SetTextureEx(tl_uint32 handle, tl_uint32 extra) = 0;
  // texRect: left, top, right, bottom in texture units.
  virtual void DrawSprite(const EzMenuRect& rect, const float texRect[4], tl_uint32 colour) = 0;
  virtual void DrawSprite4(const EzMenuRect& rect, const float texRect[4], const tl_uint32 colours[4]) = 0;
  // corners: packed (x low 16 bits, y high 16 bits) for top-left, top-right,
  // bottom-right and bottom-left.
  virtual void DrawSpriteCorners(const EzMenuRect& rect, const tl_uint32 corners[4], tl_uint32 colour) = 0;
  virtual void DrawSpriteCorners4(const EzMenuRect& rect, const tl_uint32 corners[4],
                                  const tl_uint32 colours[4]) = 0;
  virtual tl_uint32 GetColour() = 0;
  virtual void SetColour(tl_uint32 colour) = 0;
  virtual EzMenuMatrix GetTransform() = 0;
  virtual void SetTransform(const EzMenuMatrix& transform, bool rotated) = 0;
  virtual bool IsRotated() = 0;
  virtual void PushClip(const EzMenuRect& rect) = 0;
  virtual void PopClip() = 0;
  // The printer of a font number, or null; every printer given is given back.
  virtual EzMenuFontPrinter* GetFontPrinter(tl_uint16 font) = 0;
  virtual void ReleaseFontPrinter(EzMenuFontPrinter* printer) = 0;
};

}  // namespace EzMenu
