// The general-dialog request record: its start values, the text and flag setters, the
// request with its refresh of a shown dialog, the answer kept past ClearRequest, the type
// names and flags, and the debug page's lines and its one editable line.
#include <gtest/gtest.h>

#include <string>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/tests/MenuFakes.h"

namespace NS_ZARN {
namespace {

using GenDlgCtrlTest = MenuManFixture;

// Kept at namespace scope because the refresh hook is a plain function pointer and carries no
// context; a test that installs it must zero the count first.
tl_int32 g_genDlgRefreshes = 0;
void CountGenDlgRefresh() { ++g_genDlgRefreshes; }

// The buffer starts uninitialised and is read up to its terminator, so FormatDebugLabel has to
// terminate it even for an index without a line: index 9 must come back as an empty string.
std::u16string GenDlgLine(const GenDlgCtrl& record, tl_int32 index) {
  tl_wchar line[128];
  record.FormatDebugLabel(index, line, 128);
  return std::u16string(line);
}

TEST_F(GenDlgCtrlTest, ANewRecordIsPendingWithEverythingElseZero) {
  const GenDlgCtrl record;
  // The one field that does not start at 0; RequestDialog puts the same -1 back for each new
  // request.
  EXPECT_EQ(record.Result_ButtonID, -1);
  for (tl_int32 v : {record.UI_MainID, record.UI_Button0ID, record.UI_Button1ID, record.UI_DlgType, record.trophyError,
                     record.Result_SpinVal, record.liveSpinValue}) {
    EXPECT_EQ(v, 0);
  }
  EXPECT_EQ(record.UI_IsUseEventMsgCate, 0);
  EXPECT_EQ(record.IsDisableInput, 0);
  EXPECT_EQ(record.debugNode, nullptr);
}

TEST_F(GenDlgCtrlTest, SetTextsKeepsTheFlagsAndSetMessageClearsThem) {
  GenDlgCtrl record;
  record.SetUseEventMsgCate(1);
  record.SetTrophyError(0x1F);
  // Both flags are non-zero before this call, so finding them unchanged shows that SetTexts writes
  // the three ids only.
  record.SetTexts(41000, 1, 2);
  EXPECT_EQ(record.UI_MainID, 41000);
  EXPECT_EQ(record.UI_Button1ID, 2);
  EXPECT_EQ(record.UI_IsUseEventMsgCate, 1);
  EXPECT_EQ(record.trophyError, 0x1F);
  // A caller that wants either flag with SetMessage must set it afterwards, since the call zeroes
  // both.
  record.SetMessage(41001, 3, 4);
  EXPECT_EQ(record.UI_Button0ID, 3);
  EXPECT_EQ(record.UI_IsUseEventMsgCate, 0);
  EXPECT_EQ(record.trophyError, 0);
}

TEST_F(GenDlgCtrlTest, ARequestWhileADialogIsShownRefreshesIt) {
  GenDlgCtrl& record = GenDlgCtrl::Get();
  SetGeneralDialogOwnerRefresh(&CountGenDlgRefresh);
  g_genDlgRefreshes = 0;
  // State 136 and the spin result get non-zero values first, so the zeros checked below can only
  // come from RequestDialog.
  menu->SetState(136, 1);
  record.Result_SpinVal = 9;
  record.RequestDialog(1);
  EXPECT_EQ(menu->GetState(17), 1);
  EXPECT_EQ(menu->GetState(136), 0);
  EXPECT_EQ(record.Result_ButtonID, -1);
  EXPECT_EQ(record.Result_SpinVal, 0);
  // No owner yet: nothing to refresh.
  EXPECT_EQ(g_genDlgRefreshes, 0);
  // The hook depends on this owner flag, not on the requested type: the request before it left the
  // count at 0, the next one brings it to 1.
  SetGeneralDialogOwnerPresent(true);
  EXPECT_TRUE(MenuManLinks().IsGeneralOwnerOpen());
  record.RequestDialog(2);
  EXPECT_EQ(menu->GetState(17), 2);
  EXPECT_EQ(record.UI_DlgType, 2);
  EXPECT_EQ(g_genDlgRefreshes, 1);
  // The answer stays through ClearRequest; state 137 does not.
  record.SetResultButton(2);
  EXPECT_EQ(menu->GetState(102), 2);
  EXPECT_TRUE(record.IsAnswerZeroOrTwo());
  GenDlgCtrl::SetOwnedByMenu(1);
  EXPECT_TRUE(GenDlgCtrl::IsOwnedByMenu());
  record.ClearRequest();
  EXPECT_FALSE(GenDlgCtrl::IsOwnedByMenu());
  EXPECT_EQ(record.Result_ButtonID, 2);
  EXPECT_EQ(record.UI_DlgType, 0);
  // Closing: 21 while a dialog is up (the owner exists).
  GenDlgCtrl::ClearType();
  // State 17 was last seen as 2, so the 21 is written by the close request itself.
  GenDlgCtrl::RequestClose();
  EXPECT_EQ(menu->GetState(17), 21);
  SetGeneralDialogOwnerPresent(false);
  // State 17 still holds 21 here; without an owner the same two calls end at 0.
  GenDlgCtrl::ClearType();
  GenDlgCtrl::RequestClose();
  EXPECT_EQ(menu->GetState(17), 0);
  // The hook and the owner flag are set through free functions, not in the record, so the test
  // puts both back itself.
  SetGeneralDialogOwnerRefresh(nullptr);
  // The range, the default button.
  GenDlgCtrl::SetNumberRange(5, 1, 120);
  GenDlgCtrl::SetDefaultButton(1);
  EXPECT_EQ(menu->GetState(124), 5);
  EXPECT_EQ(menu->GetState(123), 1);
  EXPECT_EQ(menu->GetState(122), 120);
  EXPECT_EQ(menu->GetState(84), 1);
}

TEST_F(GenDlgCtrlTest, TheNotice31002FillsTheRequestButNotItsType) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetUseEventMsgCate(1);
  request.SetTrophyError(7);
  // Whoever fills the request with this notice has to choose the dialog type separately; the 5
  // must survive.
  request.UI_DlgType = 5;
  GenDlgCtrl::SetNumberRange(4, 5, 6);
  FillGeneralMessageRequest31002();
  EXPECT_EQ(request.UI_MainID, 31002);
  EXPECT_EQ(request.UI_Button0ID, 1);
  // The unused second button is -1 here, while a new record holds 0.
  EXPECT_EQ(request.UI_Button1ID, -1);
  EXPECT_EQ(request.UI_IsUseEventMsgCate, 0);
  EXPECT_EQ(request.trophyError, 0);
  EXPECT_EQ(request.UI_DlgType, 5);
  for (tl_int32 state : {122, 123, 124}) EXPECT_EQ(menu->GetState(state), 0);
}

TEST_F(GenDlgCtrlTest, TypeNamesAndFlags) {
  EXPECT_EQ(std::u16string(GenDlgCtrl::GetDialogTypeName(3)), u"2ボタン個数選択");
  EXPECT_EQ(std::u16string(GenDlgCtrl::GetDialogTypeName(10)), u"ボタンなし大");
  // 11 is the first value past the last name, and 21 is the value RequestClose writes, which has
  // neither a name nor flags.
  for (tl_int32 type : {11, 21, -1}) EXPECT_EQ(std::u16string(GenDlgCtrl::GetDialogTypeName(type)), u"unknow");
  EXPECT_EQ(GenDlgCtrl::GetTypeFlags(3), 0x3Fu);
  // 0x61 is 0x40 + 0x20 + 0x01, so type 9 has bits 0, 5 and 6, where type 3 has bits 0 to 5.
  EXPECT_EQ(GenDlgCtrl::GetTypeFlags(9), 0x61u);
  EXPECT_EQ(GenDlgCtrl::GetTypeFlags(21), 0u);
  EXPECT_EQ(GenDlgCtrl::GetTypeFlags(-1), 0u);
  // TypeHasFlag takes no type: it tests the flags of whichever type state 17 holds, here 6.
  menu->SetState(17, 6);
  EXPECT_TRUE(GenDlgCtrl::TypeHasFlag(GenDlgCtrl::kFlagLoading));
  EXPECT_FALSE(GenDlgCtrl::TypeHasFlag(GenDlgCtrl::kFlagActive));
  menu->SetState(17, 9);
  EXPECT_TRUE(GenDlgCtrl::IsIdleOrMapMessage());
}

TEST_F(GenDlgCtrlTest, TheDebugPageShowsTheFieldsAndStepsState17) {
  GenDlgCtrl& record = GenDlgCtrl::Get();
  record.SetMessage(45000, 1, 2);
  record.UI_DlgType = 2;
  menu->SetState(17, 9999);
  EXPECT_EQ(GenDlgLine(record, 0), u"本文ID|UI_MainID:45000");
  EXPECT_EQ(GenDlgLine(record, 3), u"ダイアログタイプ|UI_DlgType:2ボタン");
  EXPECT_EQ(GenDlgLine(record, 5), u"選んだボタンID|Result_ButtonID:-1");
  EXPECT_EQ(GenDlgLine(record, 100), u"Scene_General Flag:9999");
  EXPECT_EQ(GenDlgLine(record, 101), u"Is Exist general dlg instance:0");
  EXPECT_EQ(GenDlgLine(record, 9), u"");
  // Up from the top wraps round to the bottom; other lines take no input.
  DbgMenuInput up;
  // Both flags are needed for the wrap: one step up from 9999 gives -9999, the other end of the
  // range, not 10000.
  up.flags = DbgMenuInput::kIncrease | DbgMenuInput::kWrapUp;
  record.OnDebugInput(up, 100);
  EXPECT_EQ(menu->GetState(17), -9999);
  record.OnDebugInput(up, 5);
  EXPECT_EQ(record.Result_ButtonID, -1);
}

}  // namespace
}  // namespace NS_ZARN
