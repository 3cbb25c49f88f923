/*
 * Property handling and draw-time adjustment for five small layout objects, with the helpers they
 * share. Properties store targets in the object, and the Adjust hooks apply them to the rectangle,
 * texture coordinates or colour of the shape being drawn. The plain gauge clips by its target
 * ratios, while the smooth gauge clips by shown ratios that StepSmoothing advances from the hooks
 * and whose delay Update times. Gauge length is a separate mechanism that depends on the base
 * width, measured when property 2000 or 2001 first arrives. The icon and arrow objects act on
 * their nested dialog.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"

#include <cmath>

#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
using EzMenu::EzMenuRect;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjGauge, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjSmoothGauge, ZarnMenuDlgObjGauge);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjSetColor, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjIcon, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjArrow, EzMenuDlgObj);

// Both functions come from one macro so that the static and the instance form return the same
// class object. A new widget class here needs a line in this list as well as a registration above.
#define ZARN_WIDGET_RUNTIME_CLASS(Class)                                                                   \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgObjGauge)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgObjSmoothGauge)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgObjSetColor)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgObjIcon)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgObjArrow)
#undef ZARN_WIDGET_RUNTIME_CLASS

namespace {

// A double as an int32 toward zero; a value outside the range, or not a number, is held
// at the nearest end (0 for not a number) instead of being undefined.
tl_int32 ToInt32(double v) {
  // Only a NaN compares unequal to itself. It has to be caught first, because it would fail both
  // range tests below and reach the cast, which is undefined for it.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 0x7FFFFFFF;
  if (v <= -2147483648.0) return -0x7FFFFFFF - 1;
  return static_cast<tl_int32>(v);
}

// Each half is read as a signed 16-bit number, so 0xFFFF gives -1 and a corner may lie left of or
// above the origin.
tl_int32 CornerX(tl_uint32 c) { return static_cast<tl_int16>(c & 0xFFFFu); }
tl_int32 CornerY(tl_uint32 c) { return static_cast<tl_int16>(c >> 16); }
// The casts through tl_uint16 keep the low 16 bits of each coordinate; without them the sign bits
// of a negative x would overwrite y. For example x = -1, y = 2 packs to 0x0002FFFF.
tl_uint32 Corner(tl_int32 x, tl_int32 y) {
  return (static_cast<tl_uint32>(static_cast<tl_uint16>(x))) | (static_cast<tl_uint32>(static_cast<tl_uint16>(y)) << 16);
}

}  // namespace

bool MenuColourOfRow(tl_int32 row, tl_uint32& colour) {
  // A negative id becomes an empty row without a table lookup. On failure the caller's colour is
  // untouched, which AdjustColour relies on to keep the shape's own colour.
  const SoloRow found = row >= 0 ? SoloFindRow(kSoloMenuColorTableParam, row) : SoloRow();
  if (!found) return false;
  const tl_uint32 r = found.U8(0, 0), g = found.U8(1, 0), b = found.U8(2, 0), a = found.U8(3, 0);
  // Red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000.
  colour = a << 24 | r << 16 | g << 8 | b;
  return true;
}

// ---------------------------------------------------------------------------------------
// Gauge

void ZarnMenuDlgObjGauge::ClipRect(EzMenuRect& r, float h, float v) {
  const double height = static_cast<double>(r.bottom) - static_cast<double>(r.top);
  const double width = static_cast<double>(r.right) - static_cast<double>(r.left);
  // The bottom and left edges stay fixed. With left 10, right 210 and h = 0.25 the right edge
  // becomes 60; a ratio of 1 leaves the rectangle as it was and 0 collapses it.
  r.top = static_cast<float>(static_cast<double>(r.bottom) - height * static_cast<double>(v));
  r.right = static_cast<float>(static_cast<double>(r.left) + width * static_cast<double>(h));
}

void ZarnMenuDlgObjGauge::ClipIntegers(tl_int32& left, tl_int32& top, tl_int32& right, tl_int32& bottom, float h,
                                       float v) {
  const double height = static_cast<double>(bottom) - static_cast<double>(top);
  const double width = static_cast<double>(right) - static_cast<double>(left);
  // The product is truncated before the subtraction, which is not the same as truncating the
  // result: bottom 101, top 0 and v = 0.5 give 101 - 50 = 51, not 50.
  top = ToInt32(static_cast<double>(bottom) - std::trunc(height * static_cast<double>(v)));
  right = ToInt32(static_cast<double>(left) + std::trunc(width * static_cast<double>(h)));
}

void ZarnMenuDlgObjGauge::ClipCorners(tl_uint32 corners[4], float h, float v) {
  // Corners run left top, right top, right bottom, left bottom, so entries 0 and 2 describe the
  // whole rectangle. The other two are rebuilt from them, which assumes an axis-aligned shape.
  tl_int32 left = CornerX(corners[0]), top = CornerY(corners[0]);
  tl_int32 right = CornerX(corners[2]), bottom = CornerY(corners[2]);
  ClipIntegers(left, top, right, bottom, h, v);
  corners[0] = Corner(left, top);
  corners[1] = Corner(right, top);
  corners[2] = Corner(right, bottom);
  corners[3] = Corner(left, bottom);
}

void ZarnMenuDlgObjGauge::AdjustRect(EzMenuRect& rect) {
  // Taken before ClipRect moves the edge, so m_lastRight holds the unclipped value. The two
  // texture hooks compare against the same field and also store their input edge before clipping.
  m_lastRight = ToInt32(rect.right);
  ClipRect(rect, m_fillX, m_fillY);
}

void ZarnMenuDlgObjGauge::AdjustTexRect(float tex[4]) {
  const tl_int32 right = ToInt32(tex[2]);
  if (right == m_lastRight) return;
  m_lastRight = right;
  tl_int32 l = ToInt32(tex[0]), t = ToInt32(tex[1]), r = right, b = ToInt32(tex[3]);
  ClipIntegers(l, t, r, b, m_fillX, m_fillY);
  tex[0] = static_cast<float>(l);
  tex[1] = static_cast<float>(t);
  tex[2] = static_cast<float>(r);
  tex[3] = static_cast<float>(b);
}

void ZarnMenuDlgObjGauge::AdjustTexCorners(tl_uint32 corners[4]) {
  const tl_int32 x = CornerX(corners[1]);
  if (x == m_lastRight) return;
  m_lastRight = x;
  ClipCorners(corners, m_fillX, m_fillY);
}

void ZarnMenuDlgObjGauge::Update(float dt) {
  EzMenuDlgObj::Update(dt);
  const EzMenuRect r = GetRect();
  SetVisible(r.left < r.right);
  const float d = std::fabs(m_targetLength - m_currentLength);
  // Each update covers half of the remaining distance but at least 1, whatever dt is. From 0 to
  // 100 the length runs 50, 75, 87.5 and so on; the last piece of 1 or less is set exactly, so it
  // cannot overshoot. Only m_currentLength changes here: the rectangle takes it in ApplyLength.
  const float step = d > 2.0f ? d * 0.5f : 1.0f;
  if (d > step) {
    m_currentLength += m_targetLength > m_currentLength ? step : -step;
  } else {
    m_currentLength = m_targetLength;
  }
}

void ZarnMenuDlgObjGauge::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  const float f = MenuPropertyFloat(value);
  switch (id) {
    case 2000:
      m_fillX = f;
      if (!m_baseMeasured) MeasureBase();
      break;
    case 2001:
      m_fillY = f;
      if (!m_baseMeasured) MeasureBase();
      break;
    case 2005:
      // m_baseWidth is 0 until 2000 or 2001 has been received, so one of them must come before
      // 2005 and 2009 for the ratio to have an effect.
      m_targetLength = m_baseWidth * f;
      ApplyLength();
      break;
    case 2009:
      m_targetLength = m_currentLength = m_baseWidth * f;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgObjGauge::MeasureBase() {
  // Measured once, because ApplyLength later overwrites the right edge and a second measurement
  // would take the shortened gauge for the full width.
  const EzMenuRect r = GetRect();
  m_baseWidth = r.right - r.left;
  m_baseMeasured = true;
  m_currentLength = 0.0f;
}

void ZarnMenuDlgObjGauge::ApplyLength() {
  EzMenuRect r = GetRect();
  if (r.left + m_currentLength <= 0.0f) return;
  r.right = r.left + m_currentLength;
  SetRect(r);
}

// ---------------------------------------------------------------------------------------
// Smooth gauge

void ZarnMenuDlgObjSmoothGauge::StepSmoothing() {
  // Ends the lag and withdraws the permission to step, so the next fall has to wait for the delay
  // again.
  auto settle = [this] {
    m_lagging = false;
    m_stepDue = false;
  };
  if (m_stepDownX > 0.0f) {
    const float d = std::fabs(m_shownFillX - m_fillX);
    const bool rising = m_fillX > m_shownFillX;
    // The threshold depends on direction. With the default step up of 10 a rise between ratios of
    // 0 and 1 is always within it and shows at once, while a fall of more than 0.012 starts to
    // lag.
    if (d <= (rising ? m_stepUpX : m_stepDownX)) {
      settle();
      m_shownFillX = m_fillX;
    } else {
      m_lagging = true;
      // Set by Update once the delay has passed, and it stays set until settle runs, so the delay
      // is paid once per fall. From 1.0 to 0.5 with a step of 0.012, 41 calls subtract a step and
      // the 42nd finds 0.008 left and lands on the target.
      if (m_stepDue) {
        if (rising) {
          m_shownFillX += m_stepUpX;
          if (m_shownFillX >= m_fillX) m_shownFillX = m_fillX;
        } else {
          m_shownFillX -= m_stepDownX;
          if (m_shownFillX <= m_fillX) m_shownFillX = m_fillX;
        }
      }
    }
    if (std::fabs(m_shownFillX - m_fillX) <= 1e-8f) {
      settle();
      m_lagTime = 0.0f;
    }
  }
  // With the default m_stepY of 0 this block is skipped and the shown vertical ratio is left to
  // property 2007.
  if (m_stepY > 0.0f) {
    const float d = std::fabs(m_shownFillY - m_fillY);
    if (d <= m_stepY) {
      settle();
      m_shownFillY = m_fillY;
    } else {
      m_lagging = true;
      if (m_stepDue) {
        if (m_shownFillY > m_fillY) {
          m_shownFillY -= m_stepY;
        } else {
          m_shownFillY = m_fillY;
        }
      }
    }
    if (std::fabs(m_shownFillY - m_fillY) <= 1e-8f) {
      settle();
      m_lagTime = 0.0f;
    }
  }
}

void ZarnMenuDlgObjSmoothGauge::AdjustRect(EzMenuRect& rect) {
  StepSmoothing();
  ClipRect(rect, m_shownFillX, m_shownFillY);
}

void ZarnMenuDlgObjSmoothGauge::AdjustTexRect(float tex[4]) {
  StepSmoothing();
  tl_int32 l = ToInt32(tex[0]), t = ToInt32(tex[1]), r = ToInt32(tex[2]), b = ToInt32(tex[3]);
  ClipIntegers(l, t, r, b, m_shownFillX, m_shownFillY);
  tex[0] = static_cast<float>(l);
  tex[1] = static_cast<float>(t);
  tex[2] = static_cast<float>(r);
  tex[3] = static_cast<float>(b);
}

void ZarnMenuDlgObjSmoothGauge::AdjustTexCorners(tl_uint32 corners[4]) {
  StepSmoothing();
  ClipCorners(corners, m_shownFillX, m_shownFillY);
}

void ZarnMenuDlgObjSmoothGauge::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgObjGauge::Update(dt);
  // m_lagging is set by StepSmoothing when the shape is drawn, so the delay starts counting only
  // after a draw has seen the difference.
  if (!m_lagging) return;
  m_lagTime += dt;
  if (m_lagTime >= m_delay) {
    m_stepDue = true;
    m_lagTime = 0.0f;
  }
}

void ZarnMenuDlgObjSmoothGauge::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgObjGauge::SetProperty(id, value);
  const float f = MenuPropertyFloat(value);
  switch (id) {
    case 2002:
      m_stepDownX = f;
      break;
    case 2003:
      m_stepY = f;
      break;
    case 2004:
      m_delay = f;
      break;
    case 2006:
      // Writing target and shown ratio together leaves no difference to smooth, so the gauge jumps
      // without a delay. Property 2000 writes the target alone.
      m_fillX = m_shownFillX = f;
      break;
    case 2007:
      m_shownFillY = f;
      break;
    case 2008:
      m_stepUpX = f;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Colour, icon and arrow objects

void ZarnMenuDlgObjSetColor::AdjustColour(tl_uint32& colour) { MenuColourOfRow(m_colorId, colour); }

void ZarnMenuDlgObjSetColor::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  if (id == 7120) {
    m_colorId = MenuPropertyInt(value);
  } else if (id == 7121) {
    const VaRerez::VaRerezValue::VaRerezSharedString* text = value.GetString();
    SetText(text ? text->GetText() : u"");
  }
}

void ZarnMenuDlgObjIcon::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  if (id != 5000) return;
  m_iconId = MenuPropertyInt(value);
  // The id is kept even without a nested dialog, but it is forwarded only at this moment.
  if (EzMenu::EzMenuDialog* nested = GetNestedDialog()) nested->SetProperty(5000, VaRerez::VaRerezValue(m_iconId));
}

void ShowArrowsByMode(EzMenuDlgObj* left, EzMenuDlgObj* right, tl_int32 mode) {
  if (!left || !right) return;
  left->SetVisible(mode != 0 && mode != 2);
  right->SetVisible(mode != 0 && mode != 3);
}

void ShowArrowByValue(EzMenuDlgObj* arrow, tl_int32 value) {
  // Values other than 0 and 1 leave the arrow as it is, so a mode number sent here by mistake
  // changes nothing.
  if (!arrow || (value != 0 && value != 1)) return;
  arrow->SetVisible(value == 1);
}

void ZarnMenuDlgObjArrow::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  if (id != 7110 && id != 7111 && id != 7112) return;
  m_mode = MenuPropertyInt(value);
  EzMenu::EzMenuDialog* nested = GetNestedDialog();
  if (!nested) return;
  if (id == 7110) {
    ShowArrowsByMode(nested->FindDlgObj(u"arrow_left"), nested->FindDlgObj(u"arrow_right"), m_mode);
  } else {
    // The arrow is looked up by name on each call, so no pointer into the nested dialog is kept
    // that a replaced dialog would leave dangling.
    ShowArrowByValue(nested->FindDlgObj(id == 7111 ? u"arrow_left" : u"arrow_right"), m_mode);
  }
}

}  // namespace NS_ZARN
