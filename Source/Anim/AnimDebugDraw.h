// Where the animation layer's debug drawing goes: coloured lines and texts at world
// points (EzDraw's line and text commands in the game). Without a display it runs into
// the null sink, so nothing here depends on a renderer.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

class AnimDebugDrawSink {
 public:
  virtual ~AnimDebugDrawSink() {}
  // The colour of the following lines and texts (r, g, b, a).
  virtual void SetColor(const tl_float32 (&rgba)[4]) = 0;
  virtual void AddLine3D(const Vec4& from, const Vec4& to) = 0;
  virtual void AddText3D(const Vec4& at, const tl_wchar* text) = 0;
};

class AnimNullDebugDraw : public AnimDebugDrawSink {
 public:
  void SetColor(const tl_float32 (&)[4]) override {}
  void AddLine3D(const Vec4&, const Vec4&) override {}
  void AddText3D(const Vec4&, const tl_wchar*) override {}
};

}  // namespace NS_ZARN
