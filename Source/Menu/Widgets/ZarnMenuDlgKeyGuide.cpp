/*
 * Shows two menu text strips whose ids come from shared menu states, and scrolls lines too wide
 * for their box. Each strip's OnOpen swaps its text object for a scrolling message, and its Update
 * sends that object the current id, which loads the text. The message's Update lowers an offset,
 * and AdjustRect turns the offset into a shift of the text's left edge and restarts it after a
 * full pass. The strips also meet in menu state 98, which the help strip counts down and the key
 * guide reads to stay visible.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjScrollMsg, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgKeyGuide, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgOneLineHelp, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(DmeCtrlScrollText, EzMenuDlgObj);

#define ZARN_WIDGET_RUNTIME_CLASS(Class)                                                                   \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgObjScrollMsg)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgKeyGuide)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgOneLineHelp)
ZARN_WIDGET_RUNTIME_CLASS(DmeCtrlScrollText)
#undef ZARN_WIDGET_RUNTIME_CLASS

namespace {

// The height is measured but dropped, and the style is narrowed to 16 bits for the font call.
float MeasureWithMenuFont(tl_int32 sizeIndex, const tl_wchar* text, tl_int32 style) {
  float width = 0.0f;
  float height = 0.0f;
  MeasureMenuText(sizeIndex, text, static_cast<tl_int16>(style), &width, &height);
  return width;
}

// Never null, because the setter puts the default back for a null argument; both AdjustRect
// methods call it unchecked.
MenuTextMeasurer g_measurer = &MeasureWithMenuFont;

// Without a menu manager each state reads as 0, which the strips take as no id and no request.
tl_int32 State(tl_int32 index) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(index) : 0;
}

}  // namespace

void SetMenuTextMeasurer(MenuTextMeasurer measurer) { g_measurer = measurer ? measurer : &MeasureWithMenuFont; }
MenuTextMeasurer GetMenuTextMeasurer() { return g_measurer; }

// ---------------------------------------------------------------------------------------
// Scrolling message

void ZarnMenuDlgObjScrollMsg::AdjustRect(EzMenu::EzMenuRect& rect) {
  tl_wchar text[257] = {};
  GetText(text, 257);
  const EzMenu::DynamicUI::CMenuShape* shape = GetShape();
  const tl_int32 size = shape ? shape->GetFont() : 7;
  const tl_int32 style = shape ? shape->GetLineSetting() : 0;
  const float w = g_measurer(size, text, style);
  const float b = rect.right - rect.left;
  m_lastOverflow = 0.0f;
  m_lastShift = 0.0f;
  // Written as a negation so that a width that is not a number also counts as fitting.
  if (!(w > b)) {
    m_scrollOffset = 0.0f;
    return;
  }
  const float e = -(w - b);
  // With a width of 300 in a box of 200, e is -100. The shift stays 0 until the offset passes -90
  // (60 updates at 1.5), reaches -100 at offset -190, and holds there until the offset is at or
  // below -280, where it restarts.
  if (e - 180.0f >= m_scrollOffset) m_scrollOffset = 0.0f;
  float shift = m_scrollOffset + 90.0f;
  if (shift > 0.0f) shift = 0.0f;
  if (shift < e) shift = e;
  rect.left += shift;
  m_lastOverflow = -e;
  m_lastShift = shift;
}

void ZarnMenuDlgObjScrollMsg::Update(float dt) {
  EzMenuDlgObj::Update(dt);
  // An id sent again with the same value does not restart the scroll, so the strips can send
  // theirs on every update. A changed id costs one update at offset 0 before it moves.
  if (m_messageId != -1 && m_messageId == m_previousId) {
    m_scrollOffset -= 1.5f;
  } else {
    m_scrollOffset = 0.0f;
  }
  m_previousId = m_messageId;
  // Until a text has been loaded, the object keeps the text it came with.
  if (m_hasText) SetText(m_text.c_str());
}

void ZarnMenuDlgObjScrollMsg::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  // Other ids are ignored and do not reach the base class.
  if (id < 6000 || id > 6003) return;
  m_messageId = MenuPropertyInt(value);
  // 6002 changes the id, and so restarts the scroll, but leaves the loaded text in place.
  if (id == 6002) return;
  const MsgMan* messages = MsgMan::GetInstance();
  if (!messages) return;
  const MsgText found = id == 6000   ? messages->GetLineHelp(m_messageId)
                        : id == 6001 ? messages->GetKeyGuide(m_messageId)
                                     : messages->GetContentsHelp(m_messageId);
  // Bank texts may lie at odd addresses: the object keeps a copy.
  m_text.clear();
  for (tl_size i = 0, n = found.Length(); i < n; ++i) m_text.push_back(found.At(i));
  m_hasText = true;
}

// ---------------------------------------------------------------------------------------
// Scrolling text control

void DmeCtrlScrollText::Update(float dt) {
  EzMenuDlgObj::Update(dt);
  // The speed is 0 until AdjustRect has read it from the shape, so the offset stands still before
  // the first placement.
  m_offset -= m_speed;
}

void DmeCtrlScrollText::AdjustRect(EzMenu::EzMenuRect& rect) {
  const EzMenu::DynamicUI::CMenuShape* shape = GetShape();
  tl_int32 font = 0;
  tl_int32 line = 0;
  if (shape) {
    font = shape->GetFont();
    line = shape->GetLineSetting();
    // A setting of 25 becomes 2.5 an update. Without a shape the last speed stays.
    m_speed = static_cast<float>(static_cast<tl_int16>(shape->GetScrollSetting0())) / 10.0f;
  }
  tl_wchar text[256] = {};
  GetText(text, 256);
  const float w = g_measurer(font, text, line);
  const float b = rect.right - rect.left;
  m_lastOverflow = 0.0f;
  m_lastShift = 0.0f;
  if (!(w > b)) {
    m_offset = 0.0f;
    return;
  }
  const float e = -(w - b);
  const float p = m_speed * 60.0f;
  // At speed 2 with an overflow of 100, p is 120: the text rests until offset -120, reaches its
  // end at -220 and restarts at -340, so each rest lasts 60 updates.
  if (e - p - p >= m_offset) m_offset = 0.0f;
  const float start = m_offset + p;
  const float shift = start < e ? e : (start > 0.0f ? 0.0f : start);
  rect.left += shift;
  m_lastOverflow = -e;
  m_lastShift = shift;
}

// ---------------------------------------------------------------------------------------
// Strips

namespace {

ZarnMenuDlgObjScrollMsg* MakeScrollMsg(EzMenu::EzMenuDialog* dialog, const tl_wchar* name) {
  dialog->ReplaceDlgObj(name, dialog->GetFactory(), ZarnMenuDlgObjScrollMsg::GetRuntimeClassStatic());
  // Looked up again because the replacement is a new object. The result is null when the object is
  // missing or of another type, so the strips test m_text before using it.
  return dynamic_cast<ZarnMenuDlgObjScrollMsg*>(dialog->FindDlgObj(name));
}

}  // namespace

void ZarnMenuDlgKeyGuide::OnOpen() { m_text = MakeScrollMsg(this, u"text_key-guide"); }

void ZarnMenuDlgKeyGuide::Update(float dt) {
  // A general dialog is requested (its type in menu state 17) or its owner is up.
  if (State(17) != 0 || IsGeneralDialogOwnerPresent()) {
    SetVisible(false);
    return;
  }
  const tl_int32 id = State(79);
  // Visibility is decided before it is tested, so the strip can bring itself back. With id 0 and
  // state 98 above 0 it stays up with its last text.
  SetVisible(id > 0 || State(98) > 0);
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  if (id > 0 && m_text) m_text->SetProperty(6001, VaRerez::VaRerezValue(id));
}

void ZarnMenuDlgOneLineHelp::OnOpen() { m_text = MakeScrollMsg(this, u"text_help"); }

void ZarnMenuDlgOneLineHelp::Update(float dt) {
  // Unlike the key guide, this strip never shows itself again, and state 98 stands still while it
  // is hidden.
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  MenuMan* menu = MenuMan::GetInstance();
  if (menu && menu->GetState(98) > 0) menu->SetState(98, menu->GetState(98) - 1);
  const tl_int32 id = State(78);
  if (id > 0 && m_text) m_text->SetProperty(6000, VaRerez::VaRerezValue(id));
}

void ZarnMenuDlgOneLineHelp::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  MenuMan* menu = MenuMan::GetInstance();
  if (id == 1001 && menu && menu->GetState(58) != 0) menu->SetState(58, 2);
}

}  // namespace NS_ZARN
