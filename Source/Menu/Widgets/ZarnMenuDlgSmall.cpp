/*
 * Behaviour of the small menu dialogs, and the functions that install arrow dialogs into a layout.
 * The dialogs are driven by properties, which move the slider knob, show or hide arrows, or raise
 * animation requests that the next visible Update hands to RunCursorAnimations. The yes/no box
 * instead polls menu input in its own Update. AttachArrowPairDialogs builds in two levels: it
 * first puts a show dialog into the pair object, then has AttachArrowDialog put an animated dialog
 * into each arrow of that new dialog.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgYesNoMsgbox, EzMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTab, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgSlider, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgArrowShow, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgArrowAnim, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgIcon, EzMenuDialog);

#define ZARN_WIDGET_RUNTIME_CLASS(Class)                                                                   \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgYesNoMsgbox)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgTab)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgSlider)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgArrowShow)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgArrowAnim)
ZARN_WIDGET_RUNTIME_CLASS(ZarnMenuDlgIcon)
#undef ZARN_WIDGET_RUNTIME_CLASS

// ---------------------------------------------------------------------------------------
// Yes/no box

void ZarnMenuDlgYesNoMsgbox::Update(float dt) {
  EzMenuDialog::Update(dt);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Without a menu system both buttons read as not pressed, and the choice stays.
  const bool yes = system && system->QueryInputButton(GetName(), 2).AsInt() != 0;
  const bool no = system && system->QueryInputButton(GetName(), 3).AsInt() != 0;
  bool changed = false;
  if (yes && m_choice == 0) {
    m_choice = 1;
    changed = true;
  }
  // Tested after yes and against the updated choice, so when both buttons are down the box ends on
  // no, whichever choice it had.
  if (no && m_choice == 1) {
    m_choice = 0;
    changed = true;
  }
  if (changed) {
    EzMenuDlgObj* cursor = FindDlgObj(u"cursor");
    EzMenuDlgObj* target = FindDlgObj(m_choice == 1 ? u"yes" : u"no");
    // The cursor is moved only on a change; until then it stays where the layout put it. If either
    // object is missing, m_choice has still changed.
    if (cursor && target) cursor->SetRect(target->GetRect());
  }
  EzMenuDialog::Update(dt);
}

// ---------------------------------------------------------------------------------------
// Tab and slider

void ZarnMenuDlgTab::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 3017) m_tabValueA = MenuPropertyInt(value);
  if (id == 3018) m_tabValueB = MenuPropertyInt(value);
}

void ZarnMenuDlgSlider::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = MenuPropertyInt(value);
  switch (id) {
    case 8070:
      m_limitHigh = n;
      break;
    case 8071:
      m_limitLow = n;
      break;
    case 8072:
      m_value = n;
      // The knob is placed with the range held at this moment, and 8073 does not place it again.
      // Send the range before the value, or the position is worked out with the old range, 99 by
      // default.
      PlaceKnob();
      break;
    case 8073:
      m_range = n;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgSlider::PlaceKnob() {
  EzMenuDlgObj* knob = FindDlgObj(u"slider");
  EzMenuDlgObj* track = FindDlgObj(u"move");
  if (!knob || !track) return;
  m_knobRect = knob->GetRect();
  m_trackRect = track->GetRect();
  const float width = m_knobRect.right - m_knobRect.left;
  // The knob's own width is taken off, so that at value = range its right edge meets the track's
  // right edge instead of its left edge doing so.
  m_travel = (m_trackRect.right - m_trackRect.left) - width;
  // A range of 0 gives no position: the knob stays where it is.
  if (m_range == 0) return;
  // Dividing as doubles keeps the fraction that integer division would drop. With a track from 100
  // to 300, a knob 20 wide, value 33 and range 99, the travel is 180 and the offset 60, so the
  // knob spans 160 to 180. Values from 0 to the range keep it on the track.
  const float offset =
      static_cast<float>(static_cast<double>(m_value) / static_cast<double>(m_range) * static_cast<double>(m_travel));
  EzMenu::EzMenuRect r = m_knobRect;
  r.left = m_trackRect.left + offset;
  r.right = r.left + width;
  knob->SetRect(r);
}

// ---------------------------------------------------------------------------------------
// Arrow dialogs

void ZarnMenuDlgArrowShow::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgArrowShow::OnOpen() {
  // Cached once, so arrow properties that arrive before the dialog opens only store m_mode and are
  // not applied afterwards.
  m_rightArrow = FindDlgObj(u"arrow_right");
  m_leftArrow = FindDlgObj(u"arrow_left");
}

void ZarnMenuDlgArrowShow::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 7110 && id != 7111 && id != 7112) return;
  m_mode = MenuPropertyInt(value);
  if (id == 7110) {
    ShowArrowsByMode(m_leftArrow, m_rightArrow, m_mode);
  } else {
    ShowArrowByValue(id == 7111 ? m_leftArrow : m_rightArrow, m_mode);
  }
}

ZarnMenuDlgArrowAnim::~ZarnMenuDlgArrowAnim() { DbgMenuRemoveOwned(m_debugNode); }

void ZarnMenuDlgArrowAnim::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  // The requests and the wait state go by address because they carry state from one update to the
  // next, while the number is only read. A request raised while the dialog is hidden stays
  // pending, since Update returns before this call.
  RunCursorAnimations(this, {&m_moveRequest, &m_okRequest, &m_ngRequest, &m_waitState, m_number, u"Arrow",
                             u"arrow_left"});
}

void ZarnMenuDlgArrowAnim::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1004:
      // The value is ignored: the number comes from the dialog's own name, so the dialog must
      // already carry its instance name when 1004 arrives.
      m_number = ReadNameNumber(GetName());
      break;
    case 7110:
      m_mode = MenuPropertyInt(value);
      ShowArrowsByMode(FindDlgObj(u"arrow_left"), FindDlgObj(u"arrow_right"), m_mode);
      break;
    case 7111:
    case 7112:
      m_mode = MenuPropertyInt(value);
      ShowArrowByValue(FindDlgObj(id == 7111 ? u"arrow_left" : u"arrow_right"), m_mode);
      break;
    case 8060:
      // The three requests are flags and their values are not read; sending one twice before an
      // update counts once.
      m_moveRequest = 1;
      break;
    case 8061:
      m_okRequest = 1;
      break;
    case 8062:
      m_ngRequest = 1;
      break;
    default:
      break;
  }
}

void SetDialogArrows(EzMenuDialog* dialog, bool left, bool right) {
  if (!dialog) return;
  // Each arrow gets its own property, so a dialog that has just one of them still responds,
  // whereas mode property 7110 does nothing unless both exist.
  dialog->SetProperty(7111, VaRerez::VaRerezValue(left ? 1 : 0));
  dialog->SetProperty(7112, VaRerez::VaRerezValue(right ? 1 : 0));
}

bool AttachArrowDialog(EzMenuDlgObj* owner, const tl_wchar* arrowName, const tl_wchar* holderName,
                       EzMenu::detail::EzMenuSystemImpl* system) {
  // Each step yields null when the one before it did, so a single test of nested covers a missing
  // owner, holder, arrow or arrow name.
  EzMenuDialog* holder = owner ? owner->GetNestedDialog() : nullptr;
  EzMenuDlgObj* arrow = holder && arrowName ? holder->FindDlgObj(arrowName) : nullptr;
  EzMenuDialog* nested = arrow ? arrow->GetNestedDialog() : nullptr;
  if (!nested || !system || !holderName) return false;
  tl_wchar data[kInstanceNameCapacity];
  tl_wchar instance[kInstanceNameCapacity];
  if (!FindFreeInstanceName(system, nested, data, instance, kInstanceNameCapacity)) return false;
  system->CreateNestedDialog(holderName, arrowName, data, instance, u"ZarnMenuDlgArrowAnim");
  // Success is judged by finding the dialog under its new instance name, not by the creation call.
  EzMenuDialog* made = system->FindDialog(instance);
  if (!made) return false;
  made->SetProperty(1004, VaRerez::VaRerezValue(0));
  return true;
}

bool AttachArrowPairDialogs(EzMenuDialog* dialog, const tl_wchar* objectName, EzMenu::detail::EzMenuSystemImpl* system) {
  EzMenuDlgObj* pair = dialog && objectName ? dialog->FindDlgObj(objectName) : nullptr;
  EzMenuDialog* arrows = pair ? pair->GetNestedDialog() : nullptr;
  if (!arrows || !system || !dialog->GetName()) return false;
  tl_wchar data[kInstanceNameCapacity];
  tl_wchar unused[kInstanceNameCapacity];
  tl_wchar holder[kInstanceNameCapacity];
  if (!FindFreeInstanceName(system, arrows, data, unused, kInstanceNameCapacity)) return false;
  // The holder name is built from the object name rather than from the free name found above, so
  // the arrows can be attached to a known name: object "pair" gives "INS_pair". The free-name
  // search is still needed for the layout data name it returns.
  if (TLFormatWUnchecked(holder, kInstanceNameCapacity, u"INS_%s", objectName) < 0) return false;
  system->CreateNestedDialog(dialog->GetName(), objectName, data, holder, u"ZarnMenuDlgArrowShow");
  if (!system->FindDialog(holder)) return false;
  // This must follow the creation above, because AttachArrowDialog asks the pair object for its
  // nested dialog again and has to get the new one. The results are not passed on: true means the
  // show dialog exists, even if an arrow could not be attached.
  AttachArrowDialog(pair, u"arrow_left", holder, system);
  AttachArrowDialog(pair, u"arrow_right", holder, system);
  return true;
}

}  // namespace NS_ZARN
