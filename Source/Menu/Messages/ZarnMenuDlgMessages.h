// The messages on screen: the talk window and the talk choice menu (ZarnMenuDlgTalk,
// ZarnMenuDlgTalkMsgbox), the briefing, the captions, the text effects with the map-name
// announcement (ZarnMenuDlgBriefing, ZarnMenuDlgCaption, ZarnMenuDlgTextEffect,
// ZarnMenuDlgTE_MapName), the recall panel (ZarnMenuDlgRecall) and the info dialogs with
// their body lines (ZarnMenuDlgInfo, ZarnMenuDlgSimpleInfo, ZarnMenuDlgInfoMultiLine,
// ZarnMenuDlgInfoLineSet and the three text lines). Each reads its request from the menu
// manager every frame and answers through the menu states. Registered by name for the
// menu layouts. Main thread only.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Menu/MenuInfoData.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

// The text of a message kind (MsgKind) and id into the buffer: the bank's text, else the
// kind's fallback text; never a null text.
void MessageKindText(tl_int32 kind, tl_int32 id, tl_wchar* out, tl_size capacity);
// The text of (bank, id): empty for a bank outside 0..511, a missing bank or id.
void MessageBankText(tl_int32 bank, tl_int32 id, tl_wchar* out, tl_size capacity);
// The captions-visible byte of the game options (on while there are no options).
bool AreCaptionsVisible();

// ---------------------------------------------------------------------------------------
// Talk

// The talk window: one talk message a frame with its next-page icon, in a background
// that opens when a line starts and closes 0.1 s after the last line ended.
class ZarnMenuDlgTalk : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr float kCloseDelay = 0.1f;
  ZarnMenuDlgTalk() {}
  ~ZarnMenuDlgTalk() override {}
  void Update(float dt) override;

  tl_int32 lastMsgId = -1;
  tl_int32 bgState = 0;  // 0 none, 1 opening, 2 closing
  tl_int32 requestedBgState = 0;
  float closeDelay = 0.0f;
};

// The talk choice menu ("Talk List Menu"): the menu manager's talk choices in a list the
// pad or the pointer answers.
class ZarnMenuDlgTalkMsgbox : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRowKeyBase = 100;
  static constexpr tl_int32 kScrollBarKey = 99;
  static constexpr tl_int32 kDialogKey = 99999999;

  ZarnMenuDlgTalkMsgbox();
  ~ZarnMenuDlgTalkMsgbox() override;
  void Update(float dt) override;
  // 1004 set-up, 1005 tear-down (the chosen value becomes the list's result), 1016 open (0)
  // or close (1).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  // The list row under the cursor chosen (nothing outside the list); the menu left.
  void Decide();
  void Cancel();

  tl_int32 chosenValue = -1;
  tl_int32 m_helpCnt = 12;
  tl_int32 animState = 0;  // 0 none, 1 opening, 2 closing
  tl_int32 requestedAnimState = 0;
  tl_int32 talkStateNow = 0;
  tl_int32 talkStateBefore = 0;
  DbgMenuStaticLabelNode* debugPage = nullptr;

 private:
  void Setup();
};

// ---------------------------------------------------------------------------------------
// Briefing, captions, text effects

class ZarnMenuDlgBriefing : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgBriefing();
  // State 219 is cleared.
  ~ZarnMenuDlgBriefing() override;
  void Update(float dt) override;
  // 1016: 0 (or a value neither integer nor float) opens the text, 1 closes it.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 shownState = 0;  // 0 none, 1 open, 2 closed
  tl_int32 requestedState = 0;
};

// The subtitles of movies and talk: the menu manager's caption slots, frame by frame.
class ZarnMenuDlgCaption : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgCaption() {}
  ~ZarnMenuDlgCaption() override {}
  void Update(float dt) override;

  tl_int32 holdFrames = 2;
  bool shown = false;
  tl_int32 animState = 0;  // 0..4
};

// The large announcements: the queued text-effect kinds one at a time.
class ZarnMenuDlgTextEffect : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kKinds = 17;
  ZarnMenuDlgTextEffect();
  ~ZarnMenuDlgTextEffect() override;
  void Update(float dt) override;
  // 1004 set-up, 1005 close (0) or hold (1), 1006 open.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  // The layout keys of a kind 1..17 (null outside).
  static const tl_wchar* ObjectOf(tl_int32 kind);
  static const tl_wchar* OpenAnimationOf(tl_int32 kind);
  static const tl_wchar* CloseAnimationOf(tl_int32 kind);
  static tl_int32 SoundOf(tl_int32 kind);

  DbgMenuStaticLabelNode* debugNode = nullptr;
  tl_int32 state = 0;  // 0 idle, 1 opening, 2 shown
  float shownTime = 0.0f;
  bool skipRequested = false;
  float closeSpeed = 1.0f;
  float openTime = 0.0f;

 private:
  // The dialog in the kind's object (null when either is missing).
  EzMenu::EzMenuDialog* NestedOf(tl_int32 kind) const;
};

// The area name of the map-name announcement.
class ZarnMenuDlgTE_MapName : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgTE_MapName();
  ~ZarnMenuDlgTE_MapName() override;
  void Update(float dt) override;
  void OnOpen() override {}
  // Whether an object name "mapname?AA?BB?C" names the code's area AA, sub-area BB and
  // variant C (m / 100 mod 100, m / 10 mod 10, m mod 10).
  static bool NameMatchesCode(const tl_wchar* name, tl_uint32 length, tl_int32 code);

  DbgMenuStaticLabelNode* debugNode = nullptr;
};

// ---------------------------------------------------------------------------------------
// Recall

// The recall panel: the two recall channels' current texts, one layout animation "F22" a
// display, each text retired after its displays; menu state 54 cleared when both are
// empty.
class ZarnMenuDlgRecall : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgRecall();
  ~ZarnMenuDlgRecall() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }

  DbgMenuStaticLabelNode* debugPage = nullptr;
  tl_int32 animState = 0;  // 0 start, 2 showing, 4 closing
  tl_int32 maxDisplayCount = 3;
  tl_uint8 shown[2] = {};
};

// ---------------------------------------------------------------------------------------
// Info dialogs

// The current info request as the info dialogs read it: the slot of the stack's current
// index; an index outside 0..4 reads slot 0's title and system message and nothing else.
struct InfoRequestView {
  const MenuInfoData::tag_LINE_DATA* title = nullptr;
  tl_int32 systemMsgId = -1;
  const MenuInfoData::LineVector* lineRecords = nullptr;
  const MenuInfoData::TextVector* textLines = nullptr;
  bool useAnyPad = false;
};
InfoRequestView GetCurrentInfoRequest();
// State 160 = answer, state 35 = 6.
void InfoAnswerSimple(tl_int32 answer);
// While state 35 is not 0.
bool IsInfoModeSet();

class ZarnMenuDlgInfo : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgInfo() {}
  ~ZarnMenuDlgInfo() override;
  void Update(float dt) override;
  // 1004 set-up, 1005 close (the request released, a profile save asked), 1006 rewind.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput() override;
  void Refresh();

  DbgMenuStaticLabelNode* debugNode = nullptr;
};

class ZarnMenuDlgSimpleInfo : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSimpleInfo() {}
  // Asks for a profile save.
  ~ZarnMenuDlgSimpleInfo() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  DbgMenuStaticLabelNode* debugNode = nullptr;
};

// The body of an info dialog: one line set per visible line.
class ZarnMenuDlgInfoMultiLine : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgInfoMultiLine();
  ~ZarnMenuDlgInfoMultiLine() override;
  void Update(float dt) override;
  // 3000 line count, 1004 the lines made, 3007 the top request line (every line filled).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 lineCount = 0;
  TLUT::TLVector<MenuInfoData::tag_LINE_DATA> shownLines;
  tl_int32 topIndex = -1;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void CreateLines();
  void FillLines();
};

class ZarnMenuDlgInfoLineSet : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgInfoLineSet() {}
  ~ZarnMenuDlgInfoLineSet() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Refresh();

  DbgMenuStaticLabelNode* debugNode = nullptr;
  tl_int32 itemIndex = -1;
  tl_int32 kind = 0;
  tl_int32 iconId = -1;
  tl_int32 msgCategory = -1;
  tl_int32 msgId = -1;
  TLString text;
  tl_int32 count = -1;
  float weight = -1.0f;

 private:
  void CreateTextLines();
};

class ZarnMenuDlgInfoTextLine : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgInfoTextLine() {}
  ~ZarnMenuDlgInfoTextLine() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void ShowText();

  tl_int32 msgCategory = -1;
  tl_int32 msgId = -1;
  TLString text;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

class ZarnMenuDlgInfoTextLineWithIcon : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgInfoTextLineWithIcon() {}
  ~ZarnMenuDlgInfoTextLineWithIcon() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Refresh();

  tl_int32 iconId = -1;
  tl_int32 msgCategory = -1;
  tl_int32 msgId = -1;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

class ZarnMenuDlgInfoTextLineItem : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgInfoTextLineItem() {}
  ~ZarnMenuDlgInfoTextLineItem() override;
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Refresh();

  tl_int32 iconId = -1;
  tl_int32 msgCategory = -1;
  tl_int32 msgId = -1;
  tl_int32 count = -1;
  float weight = -1.0f;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
