// Small dialogs menu layouts build with: the yes/no box (its cursor between "yes" and
// "no" on menu input bits 2 and 3), the tab base (two values for its subclasses; events
// are swallowed), the slider (the knob "slider" placed along the track "move" by a
// value), the arrow dialogs (the arrows "arrow_left" and "arrow_right" shown by a mode;
// the animated one also plays the cursor protocol with arrow animations) and the static
// icon dialog. Registered by name as "ZarnMenuDlgYesNoMsgbox", "ZarnMenuDlgTab",
// "ZarnMenuDlgSlider", "ZarnMenuDlgArrowShow", "ZarnMenuDlgArrowAnim" and
// "ZarnMenuDlgIcon".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgYesNoMsgbox : public EzMenu::EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgYesNoMsgbox() {}
  ~ZarnMenuDlgYesNoMsgbox() override {}

  // The base update; bit 2 chooses yes, then bit 3 no (read only while the box is its
  // system's focused dialog); a change moves "cursor" onto "yes" or "no"; the base
  // update once more.
  void Update(float dt) override;
  // Every property is ignored.
  void SetProperty(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) override {}

  // 1 yes, 0 no.
  tl_int32 m_choice = 1;
};

class ZarnMenuDlgTab : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgTab() {}
  ~ZarnMenuDlgTab() override {}

  // The base properties, then 3017 and 3018 the two values.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Every event is swallowed.
  void SendEvent(tl_int32 /*id*/, VaRerez::VaRerezValue /*value1*/, VaRerez::VaRerezValue /*value2*/) override {}

  tl_int32 m_tabValueA = 0;
  tl_int32 m_tabValueB = 0;
};

class ZarnMenuDlgSlider : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSlider() {}
  ~ZarnMenuDlgSlider() override {}

  // The base properties, then 8070 and 8071 the limits (kept), 8072 the value (the knob
  // placed), 8073 the range.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override {}
  // The knob's left edge at track left + value / range x (track width - knob width);
  // nothing without both objects or with a range of 0.
  void PlaceKnob();

  EzMenu::EzMenuRect m_knobRect;
  EzMenu::EzMenuRect m_trackRect;
  tl_int32 m_limitHigh = 99;
  tl_int32 m_limitLow = 0;
  tl_int32 m_range = 99;
  tl_int32 m_value = 0;
  float m_travel = 0.0f;
};

class ZarnMenuDlgArrowShow : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgArrowShow() {}
  ~ZarnMenuDlgArrowShow() override {}

  // The base update while visible.
  void Update(float dt) override;
  // The base properties; 7110 the arrows by mode, 7111 and 7112 one arrow by value (only
  // the arrows cached when the dialog opened).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Caches "arrow_right" and "arrow_left".
  void OnOpen() override;

  tl_int32 m_mode = -1;
  EzMenu::EzMenuDlgObj* m_rightArrow = nullptr;
  EzMenu::EzMenuDlgObj* m_leftArrow = nullptr;
};

class ZarnMenuDlgArrowAnim : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgArrowAnim() {}
  ~ZarnMenuDlgArrowAnim() override;

  // The cursor's update with "Arrow%02d_move" ... and "arrow_left%02d_wait".
  void Update(float dt) override;
  // The base properties; 1004 the number from the instance name, 7110 to 7112 the
  // dialog's own arrows by mode or value, 8060 to 8062 the animation requests.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 m_mode = -1;
  tl_int32 m_number = -1;
  tl_int32 m_moveRequest = 0;
  tl_int32 m_okRequest = 0;
  tl_int32 m_ngRequest = 0;
  tl_int32 m_waitState = 0;

 private:
  DbgMenuStaticLabelNode* m_debugNode = nullptr;
};

class ZarnMenuDlgIcon : public EzMenu::EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgIcon() {}
  ~ZarnMenuDlgIcon() override {}

  // No per-frame work: neither its objects nor its animations advance.
  void Update(float /*dt*/) override {}
  void SetProperty(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) override {}
};

// Sends the dialog 7111 (1 or 0 for the left arrow), then 7112 (the right arrow).
void SetDialogArrows(EzMenu::EzMenuDialog* dialog, bool left, bool right);

// In the named arrow object of the owner object's nested dialog (that nested dialog is
// registered as holder), creates an animated arrow dialog from the arrow object's layout
// data under the first free "Ins_<data name>_<n>" and sends it 1004. False when an
// object or nested dialog is missing or the new dialog is not found.
bool AttachArrowDialog(EzMenu::EzMenuDlgObj* owner, const tl_wchar* arrowName, const tl_wchar* holderName,
                       EzMenu::detail::EzMenuSystemImpl* system);

// The arrow pair object of a dialog: its nested dialog becomes a "ZarnMenuDlgArrowShow"
// named "INS_<object name>", and its "arrow_left" and "arrow_right" animated arrows
// (AttachArrowDialog). False when the object, its nested dialog or the new dialog is
// missing.
bool AttachArrowPairDialogs(EzMenu::EzMenuDialog* dialog, const tl_wchar* objectName,
                            EzMenu::detail::EzMenuSystemImpl* system);

}  // namespace NS_ZARN
