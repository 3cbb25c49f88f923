// The two text strips of the menu screens: the key guide (the text of the key-guide id in
// menu state 79, kept up while state 98 holds above 0, hidden while a general dialog is
// requested or shown) and the one-line help (the text of the line-help id in state 78; it counts
// state 98 down). Each turns its text object into a scrolling message, which pans a line
// wider than its box from right to left with a pause at both ends. Registered by name as
// "ZarnMenuDlgKeyGuide", "ZarnMenuDlgOneLineHelp" and "ZarnMenuDlgObjScrollMsg"; the
// scrolling text control beside them as "DmeCtrlScrollText".
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

// The width of a text drawn with a font size index and a text style; the scrolling
// message and the scrolling text ask it while their text shapes draw. By default (and
// after SetMenuTextMeasurer(nullptr)) the menu font printer's measurement, which finds
// every text fitting while no font is loaded.
typedef float (*MenuTextMeasurer)(tl_int32 sizeIndex, const tl_wchar* text, tl_int32 style);
void SetMenuTextMeasurer(MenuTextMeasurer measurer);
MenuTextMeasurer GetMenuTextMeasurer();

class ZarnMenuDlgObjScrollMsg : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjScrollMsg() {}
  ~ZarnMenuDlgObjScrollMsg() override {}

  // A line wider than the box is shifted left by the scroll offset + 90, held between
  // the overflow and 0; the offset starts over once it has passed the overflow by 180.
  void AdjustRect(EzMenu::EzMenuRect& rect) override;
  // The base update; the offset falls by 1.5 while the id stays, else restarts at 0; the
  // text is given to the shape every update.
  void Update(float dt) override;
  // 6000 the line-help text of the id, 6001 the key-guide text, 6002 only the id, 6003
  // the contents-help text (missing texts show their banks' placeholders).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  const TLString& GetMessageText() const { return m_text; }
  // What the last placement did: how far the line ran past its box (0 when it fitted)
  // and how far it was moved left (0 or negative).
  float GetLastOverflow() const { return m_lastOverflow; }
  float GetLastShift() const { return m_lastShift; }

  float m_scrollOffset = 0.0f;
  tl_int32 m_messageId = -1;
  tl_int32 m_previousId = -1;

 private:
  TLString m_text;
  bool m_hasText = false;
  float m_lastOverflow = 0.0f;
  float m_lastShift = 0.0f;
};

// A text line too long for its box scrolls sideways like a ticker, its speed the text
// shape's first scroll setting / 10 pixels an update, pausing 60 updates at the start and
// at the end. Registered by name as "DmeCtrlScrollText".
class DmeCtrlScrollText : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  DmeCtrlScrollText() {}
  ~DmeCtrlScrollText() override {}

  // The text rectangle shifted left by the offset + 60 updates' distance, held between
  // the overflow and 0; the offset starts over once it has passed the overflow by 120
  // updates' distance.
  void AdjustRect(EzMenu::EzMenuRect& rect) override;
  // The offset falls by the speed, once an update.
  void Update(float dt) override;
  // What the last placement did: how far the text ran past its box (0 when it fitted)
  // and how far it was moved left (0 or negative).
  float GetLastOverflow() const { return m_lastOverflow; }
  float GetLastShift() const { return m_lastShift; }

  float m_offset = 0.0f;
  float m_speed = 0.0f;

 private:
  float m_lastOverflow = 0.0f;
  float m_lastShift = 0.0f;
};

class ZarnMenuDlgKeyGuide : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgKeyGuide() {}
  ~ZarnMenuDlgKeyGuide() override {}

  // Hidden while a general dialog is requested (menu state 17) or its owner exists; else
  // visible while state 79 or 98 is above 0, then the base update and the text of the id
  // in state 79.
  void Update(float dt) override;
  // Every event is ignored.
  void SetProperty(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) override {}
  // "text_key-guide" becomes a scrolling message.
  void OnOpen() override;

  ZarnMenuDlgObjScrollMsg* GetTextObject() const { return m_text; }

 private:
  ZarnMenuDlgObjScrollMsg* m_text = nullptr;
};

class ZarnMenuDlgOneLineHelp : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgOneLineHelp() {}
  ~ZarnMenuDlgOneLineHelp() override {}

  // While visible: the base update, state 98 counted down, the text of the id in state 78.
  void Update(float dt) override;
  // The base properties; 1001 sets state 58 to 2 while it is not 0.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // "text_help" becomes a scrolling message.
  void OnOpen() override;

  ZarnMenuDlgObjScrollMsg* GetTextObject() const { return m_text; }

 private:
  ZarnMenuDlgObjScrollMsg* m_text = nullptr;
};

}  // namespace NS_ZARN
