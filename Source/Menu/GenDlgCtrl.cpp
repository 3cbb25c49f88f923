#include "Source/Menu/GenDlgCtrl.h"

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

GenDlgCtrl& GenDlgCtrl::Get() {
  static GenDlgCtrl record;
  return record;
}

void GenDlgCtrl::Init(DbgMenuNode* parent) {
  ReleaseDebugNode();
  *this = GenDlgCtrl();
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"GenDlgCtrl");
  AddDbgMenuTweaker<tl_int32>(debugNode, &answer, u"Answer : %d", -1, 10, 1, 0, 1.0f);
}

void GenDlgCtrl::ReleaseDebugNode() { DbgMenuRemoveOwned(debugNode); }

void GenDlgCtrl::SetMessage(tl_int32 id, tl_int32 p1, tl_int32 p2) {
  messageId = id;
  param1 = p1;
  param2 = p2;
  result1 = 0;
  result2 = 0;
}

void GenDlgCtrl::RequestDialog(tl_int32 type) {
  answer = -1;
  if (MenuMan* menuMan = MenuMan::GetInstance()) menuMan->SetState(17, type);
}

void GenDlgCtrl::ClearRequest() {
  DbgMenuStaticLabelNode* node = debugNode;
  *this = GenDlgCtrl();
  messageId = 0;
  answer = 0;
  debugNode = node;
  if (MenuMan* menuMan = MenuMan::GetInstance()) menuMan->SetState(137, 0);
}

tl_int32 GenDlgCtrl::GetAnswer(tl_int32* answerOut, tl_int32* extraOut) {
  if (MenuMan* menuMan = MenuMan::GetInstance()) {
    menuMan->SetState(78, -1);
    menuMan->SetState(79, -1);
  }
  if (answerOut) *answerOut = answer;
  if (extraOut) *extraOut = extra;
  return 1;
}

}  // namespace NS_ZARN
