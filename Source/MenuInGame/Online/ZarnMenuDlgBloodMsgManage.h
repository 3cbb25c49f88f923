// The player's own written messages: a list of five rows, each a nested row dialog with
// a message plate and the place name, from which one message can be deleted after a
// question. Its state is menu state 65 (0 closed, 1 opening, 2 shown, 3 deletion asked
// for, 4 closing). Registered by name as "ZarnMenuDlgBloodMsgManage".
#pragma once

#include <vector>

#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class DbgMenuNode;

class ZarnMenuDlgBloodMsgManage : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 65;
  static constexpr tl_int32 kRows = 5;
  static constexpr tl_int32 kFirstRowKey = 1000;
  static constexpr tl_int32 kScrollKey = 0;
  static constexpr tl_int32 kDialogKey = 99999999;

  ZarnMenuDlgBloodMsgManage();
  // State 65 := 0.
  ~ZarnMenuDlgBloodMsgManage() override;

  // The list box's properties, then 1004 set-up, 1005 tear-down, 1016 open (0) or close
  // (1), 1017 (0) the deletion question.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;
  void PlaceCursor() override;

  void Setup();
  void FetchRecords();
  void FillRow(tl_int32 row);
  void AskDelete();
  void Close();
  void CloseAtOnce();
  void WaitDeleteAnswer();
  void DeleteSelected();
  void UpdateOpenCloseAnimation();
  void BuildDebugPage(DbgMenuNode* parent);

  tl_uint8 waitingDeleteAnswer = 0;
  tl_int32 animationShown = 0;
  tl_int32 animationRequested = 0;
  tl_int32 currentState = 0;
  tl_int32 previousState = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
  tl_int32 plusOverride = -1;
  tl_int32 minusOverride = -1;
  tl_uint8 useTestData = 0;
  std::vector<OwnMessageRecord> records;
};

}  // namespace NS_ZARN
