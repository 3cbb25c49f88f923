// Reading and rating written messages: the detail plate (one expanded message with its
// counts, total, rank medal and tutorial icon), the message display (menu state 31: 0
// closed, 1 opening, 2 shown, 3 closing) and the rating dialog (state 51: 0 closed, 2
// opening, 3 shown, 4 closing). Registered by name as "ZarnMenuDlgBloodMsgCell",
// "ZarnMenuDlgBloodMsgDisplay" and "ZarnMenuDlgBloodMsgAssess".
#pragma once

#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

struct MessageDetail {
  tl_int32 templateId = 0;
  tl_int32 wordTextId = 0;
  tl_int32 reserved = 0;
  tl_int32 plus = 0;
  tl_int32 minus = 0;
  tl_int32 total = 0;
  tl_uint8 showTotal = 0;
  tl_uint8 tutorial = 0;
};

// The detail as properties 8050 to 8057 of the plate; nothing without a plate.
void SetMessageDetail(EzMenu::EzMenuDialog* plate, const MessageDetail& detail);
// The detail of the message being read: the word's text id is the stored word plus the
// template's offset. The special state of kind 133 hides the total.
MessageDetail DetailOfDisplayedMessage(const DisplayedMessageRecord& record);
// The display state and the byte the opener gives.
void OpenBloodMsgDisplay(tl_uint8 flag);
tl_uint8 GetBloodMsgDisplayFlag();

class ZarnMenuDlgBloodMsgCell : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgBloodMsgCell() {}
  ~ZarnMenuDlgBloodMsgCell() override {}
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  MessageDetail detail;
};

class ZarnMenuDlgBloodMsgDisplay : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 31;
  static const tl_wchar* const kPlacementDialog;
  ZarnMenuDlgBloodMsgDisplay() {}
  ~ZarnMenuDlgBloodMsgDisplay() override {}
  // 1004 the plate "Ins_MsgDetail", 1016 open (0) or close (1).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void HandleInput();
  void ReadDisplayedMessage();
  void UpdateOpenCloseAnimation();

  MessageDetail detail;
  DisplayedMessageRecord shown;
  tl_int32 animationShown = 0;
  tl_int32 animationRequested = 0;
};

class ZarnMenuDlgBloodMsgAssess : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 51;
  static constexpr tl_int32 kDialogKey = 99999999;
  static constexpr tl_int32 kFirstKey = 101;
  static const tl_wchar* const kPlacementDialog;
  static const tl_wchar* const kPlateName;

  ZarnMenuDlgBloodMsgAssess();
  ~ZarnMenuDlgBloodMsgAssess() override {}
  // 1004 set-up (cursor, plate, pointer regions), 1005 tear-down, 1016 open (0) or
  // close (1), 1017 waiting for the general dialog.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void HandleInput();
  void ReadMessage();
  void UpdateDetail();
  void Rate();
  void Close();
  void MoveCursor(tl_int32 to);
  void UpdateOpenCloseAnimation();
  void WaitGeneralDialog();

  // 0 good, 1 bad, 2 nothing.
  tl_int32 cursor = 0;
  MessageDetail detail;
  tl_int32 animationShown = 0;
  tl_int32 animationRequested = 0;
  tl_uint8 waitingGeneralDialog = 0;
  tl_int32 currentState = 0;
  tl_int32 previousState = 0;
};

}  // namespace NS_ZARN
