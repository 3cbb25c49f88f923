// The small dialog objects the widgets and the HUD share: the gauge and the smooth gauge
// (they clip what their shape draws through the shape-host hooks), the colour object
// (its shape drawn in a colour of the menu colour table), the icon object (an icon id
// passed on to its nested dialog) and the arrow object (the arrows of its nested dialog
// shown by a mode). Registered by name as "ZarnMenuDlgObjGauge",
// "ZarnMenuDlgObjSmoothGauge" (on the gauge), "ZarnMenuDlgObjSetColor",
// "ZarnMenuDlgObjIcon" and "ZarnMenuDlgObjArrow".
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN {

class ZarnMenuDlgObjGauge : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjGauge() {}
  ~ZarnMenuDlgObjGauge() override {}

  // The rectangle filled from the left by m_fillX and from the bottom by m_fillY.
  void AdjustRect(EzMenu::EzMenuRect& rect) override;
  void AdjustTexCorners(tl_uint32 corners[4]) override;
  void AdjustTexRect(float texRect[4]) override;
  // The base update; visible exactly while the rectangle has width; the length one step
  // toward its target.
  void Update(float dt) override;
  // 2000 and 2001 the fill ratios (measuring the base width the first time), 2005 the
  // length as a ratio of the base width (applied to the rectangle), 2009 the same
  // without animation or rectangle change.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The base width from the object's rectangle; the current length 0.
  virtual void MeasureBase();
  // The right edge at left + the current length, while that is above 0.
  void ApplyLength();

  float m_fillX = 1.0f;
  float m_fillY = 1.0f;
  tl_int32 m_lastRight = 0;
  float m_targetLength = 0.0f;
  float m_currentLength = 0.0f;
  float m_baseWidth = 0.0f;
  bool m_baseMeasured = false;

 protected:
  // The rectangle clipped by the ratios (in double precision, stored as floats), and
  // the integer form with every product truncated.
  static void ClipRect(EzMenu::EzMenuRect& rect, float h, float v);
  static void ClipIntegers(tl_int32& left, tl_int32& top, tl_int32& right, tl_int32& bottom, float h, float v);
  static void ClipCorners(tl_uint32 corners[4], float h, float v);
};

// A gauge whose drawn ratio follows its target: a rise shows at once (within the step-up
// threshold), a fall shows the old value for m_delay seconds and then drops by
// m_stepDownX each time the shape draws.
class ZarnMenuDlgObjSmoothGauge : public ZarnMenuDlgObjGauge {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjSmoothGauge() {}
  ~ZarnMenuDlgObjSmoothGauge() override {}

  void AdjustRect(EzMenu::EzMenuRect& rect) override;
  void AdjustTexCorners(tl_uint32 corners[4]) override;
  void AdjustTexRect(float texRect[4]) override;
  // While visible: the gauge update, then the delay before a fall starts.
  void Update(float dt) override;
  // The gauge's properties, then 2002 step down, 2003 vertical step, 2004 delay, 2006 the
  // horizontal ratio at once, 2007 the drawn vertical ratio, 2008 step up.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // One step of the drawn ratios toward the targets.
  void StepSmoothing();

  float m_shownFillX = 1.0f;
  float m_shownFillY = 1.0f;
  float m_stepDownX = 0.012f;
  float m_stepY = 0.0f;
  float m_stepUpX = 10.0f;
  bool m_lagging = false;
  bool m_stepDue = false;
  float m_lagTime = 0.0f;
  float m_delay = 1.5f;
};

class ZarnMenuDlgObjSetColor : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjSetColor() {}
  ~ZarnMenuDlgObjSetColor() override {}

  // The colour of row m_colorId of the menu colour table; unchanged without that row.
  void AdjustColour(tl_uint32& colour) override;
  // 7120 the colour row; 7121 a string becomes the object's text, anything else empties it.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 m_colorId = 0;
};

class ZarnMenuDlgObjIcon : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjIcon() {}
  ~ZarnMenuDlgObjIcon() override {}

  // 5000 the icon id, passed on to the nested dialog as its property 5000.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 m_iconId = -1;
};

class ZarnMenuDlgObjArrow : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjArrow() {}
  ~ZarnMenuDlgObjArrow() override {}

  // 7110 the mode, the nested dialog's arrows shown by it; 7111 and 7112 the mode, the
  // left or right arrow shown for 1 and hidden for 0.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 m_mode = -1;
};

// The arrows by mode: 0 neither, 2 the right only, 3 the left only, any other both.
// Nothing unless both are given.
void ShowArrowsByMode(EzMenu::EzMenuDlgObj* left, EzMenu::EzMenuDlgObj* right, tl_int32 mode);
// An arrow shown for 1, hidden for 0; other values and a missing arrow change nothing.
void ShowArrowByValue(EzMenu::EzMenuDlgObj* arrow, tl_int32 value);

// A property value as a float: integers converted, floats as they are, anything else 0.
inline float MenuPropertyFloat(const VaRerez::VaRerezValue& value) {
  if (value.IsFloat()) return value.GetFloat();
  if (value.IsInt()) return static_cast<float>(value.GetInt());
  return 0.0f;
}

// The colour of the row of that id in the menu colour table: alpha << 24 | red << 16 |
// green << 8 | blue from the row's first four bytes red, green, blue, alpha; false
// without the row.
bool MenuColourOfRow(tl_int32 row, tl_uint32& colour);

}  // namespace NS_ZARN
