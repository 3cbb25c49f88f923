// The debug pages of the controller, the action control with its action flags and the
// pad manipulator: what they show, what their entries change and their removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/SpStayCtrl.h"
#include "Source/Chr/PadManipulator.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

class LineDraw : public DbgMenuDraw {
 public:
  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override {}
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.push_back(text); }
  void PrintLine(const tl_wchar* text) override { lines.push_back(text); }
  tl_int32 GetVisibleRows() override { return 40; }
  std::vector<std::u16string> lines;
};

std::u16string Shown(DbgMenuItem* item) {
  LineDraw draw;
  item->Draw(draw, 0);
  return draw.lines.empty() ? std::u16string() : draw.lines.back();
}

DbgMenuInput Decide() {
  DbgMenuInput input;
  input.flags = DbgMenuInput::kDecide;
  return input;
}

}  // namespace

TEST(ActionFlagsDebugPage, LiveValuesAndTheCancelToggles) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  PlainCtrl ctrl;
  ActionCtrl& action = *ctrl.actionCtrl;
  action.BuildDebugMenu(root);
  ASSERT_NE(action.debugNode, nullptr);
  ASSERT_EQ(root->GetChildCount(), 1u);
  // The page "Action": eight live labels, two switches, three angles, a switch, four
  // frame values, then the block's page.
  ASSERT_EQ(action.debugNode->GetChildCount(), 19u);
  EXPECT_EQ(Shown(action.debugNode->GetChild(0)), u"[UpperBody]  AnimationId = none");
  action.actionType = 3110;
  EXPECT_EQ(Shown(action.debugNode->GetChild(4)), u"VaRerez行動タイプ [3110]");
  EXPECT_EQ(Shown(action.debugNode->GetChild(2)), u"受動状態|PassiveStateId:-1 count:0");
  action.flags.controlFlags |= ActionFlags::kControlVaRerezInput;
  EXPECT_EQ(Shown(action.debugNode->GetChild(7)),
            u"右手情報　isAnimCancel:[0(0)] isLACBegin:[0] isLACCancel:[0] isPushCombo:[0] isCancelAtk:[1] "
            u"isVaRerezInput:[1]");
  action.flags.controlFlags = 0;
  EXPECT_EQ(Shown(action.debugNode->GetChild(10)), u"[マップアクション 0] 壁のぼり有効角度 10.000000");
  auto* flagsPage = dynamic_cast<DbgMenuItemNode*>(action.debugNode->GetChild(18));
  ASSERT_NE(flagsPage, nullptr);
  // Three values, the ladder, four command ids, the message and six labels.
  ASSERT_EQ(flagsPage->GetChildCount(), 15u);
  ActionFlags& f = action.flags;
  f.mapActionState = 4;
  EXPECT_EQ(Shown(flagsPage->GetChild(2)), u"マップアクション状態(-1:無効) : 4");
  f.messageId = 77;
  EXPECT_EQ(Shown(flagsPage->GetChild(8)), u"イベントへ渡すメッセージID(VaRerez→イベント) : 77");

  // The labels in the order 0, 5, 1, 2, 3, 4; the first four flip their bit when chosen.
  EXPECT_EQ(Shown(flagsPage->GetChild(9)), u"連続攻撃キャンセル|Ai Combo Atk Cancel:0");
  flagsPage->GetChild(9)->Update(Decide(), 0);
  EXPECT_TRUE(f.cancelFlags & 1u);
  EXPECT_EQ(Shown(flagsPage->GetChild(9)), u"連続攻撃キャンセル|Ai Combo Atk Cancel:1");
  flagsPage->GetChild(11)->Update(Decide(), 0);  // label 1: move cancel
  EXPECT_TRUE(f.actionFlags & (1u << 5));
  f.miscBits = 1u << 5;
  flagsPage->GetChild(10)->Update(Decide(), 0);  // label 5 only shows
  EXPECT_EQ(f.miscBits, 1u << 5);
  EXPECT_EQ(Shown(flagsPage->GetChild(10)), u"ゴールレベルで連続攻撃キャンセル|Ai Combo Atk Cancel for Goal:1");
  flagsPage->GetChild(14)->Update(Decide(), 0);  // label 4 only shows
  EXPECT_FALSE(f.actionFlags2 & (1u << 27));

  // The command-id tweakers edit the block in place.
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  flagsPage->GetChild(4)->Update(up, 0);
  EXPECT_EQ(f.commandIds[0], 0);

  action.RemoveDebugMenu();
  EXPECT_EQ(action.debugNode, nullptr);
  EXPECT_EQ(root->GetChildCount(), 0u);
  DbgMenuDeleteEntry(root);
}

TEST(ChrCtrlDebugPage, DamagePagePushesAndInformationItems) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  {
    PlainCtrl ctrl;
    ctrl.BuildDebugMenu(root);
    ctrl.BuildDamageDebugMenu(root);
    ctrl.AddDebugInfoItems(root);
    EXPECT_EQ(ctrl.debugNode, root);
    // The action control's page, the movement state, the special stay's page, the damage
    // page, three live items.
    ASSERT_EQ(root->GetChildCount(), 7u);
    EXPECT_EQ(Shown(root->GetChild(1)), u"[移動状態] 移動できない/[旋回状態] 旋回できる");
    EXPECT_EQ(Shown(root->GetChild(6)), u"Not Network Manipulator");
    EXPECT_EQ(ctrl.spStayCtrl.debugNode, root->GetChild(2));

    auto* damage = dynamic_cast<DbgMenuItemNode*>(root->GetChild(3));
    ASSERT_NE(damage, nullptr);
    // Set the levels and direction, then push "SetDamage".
    DbgMenuInput up;
    up.flags = DbgMenuInput::kIncrease;
    DbgMenuItem* push = nullptr;
    for (tl_size i = 0; i < damage->GetChildCount(); ++i) {
      const std::u16string text = Shown(damage->GetChild(i));
      if (text.rfind(u"ダメージレベル設定", 0) == 0) damage->GetChild(i)->Update(up, 0);
      if (text.rfind(u"SetDamage", 0) == 0) push = damage->GetChild(i);
    }
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(ctrl.damageTest.damageLevel, 1);
    push->Update(Decide(), 0);
    EXPECT_EQ(ctrl.actionCtrl->flags.damageLevel, 1);

    ctrl.RemoveDebugMenu();
    EXPECT_EQ(root->GetChildCount(), 0u);
    // A second build after the removal works again; the destructor removes it.
    ctrl.BuildDamageDebugMenu(root);
    EXPECT_EQ(root->GetChildCount(), 1u);
  }
  EXPECT_EQ(root->GetChildCount(), 0u);
  DbgMenuDeleteEntry(root);
}

TEST(SpStayDebugPage, LabelsWithoutARecordAndTheTestValuesApplied) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  {
    SpStayCtrl stay;
    stay.BuildDebugMenu(root);
    auto* page = dynamic_cast<DbgMenuItemNode*>(stay.debugNode);
    ASSERT_NE(page, nullptr);
    // Six labels, the separator that applies, five tweakers.
    ASSERT_EQ(page->GetChildCount(), 12u);
    const std::u16string noRecord[6] = {u"特殊待機アニメID:0",       u"特殊待機ダメージアニメID:-1",
                                        u"特殊待機キャンセルアニメID:-1", u"特殊待機死亡アニメID:-1",
                                        u"特殊待機復帰アニメID:0",     u"特殊待機アニメに変更する必要があるか:false"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(page->GetChild(i)), noRecord[i]);
    EXPECT_EQ(Shown(page->GetChild(6)), u"============テスト=============");
    EXPECT_EQ(stay.record, nullptr);
    const SpStayCtrl::TestValues saved = SpStayCtrl::s_test;
    SpStayCtrl::s_test = {7000, 7001, 7002, 7003, 7004};
    page->GetChild(6)->Update(Decide(), 0);
    SpStayCtrl::s_test = saved;
    ASSERT_NE(stay.record, nullptr);
    EXPECT_EQ(stay.record->deathAnimId, 7003);
    EXPECT_EQ(Shown(page->GetChild(5)), u"特殊待機アニメに変更する必要があるか:true");
    EXPECT_EQ(Shown(page->GetChild(4)), u"特殊待機復帰アニメID:7004");
  }
  EXPECT_EQ(root->GetChildCount(), 0u);  // the control's destruction took its page
  DbgMenuDeleteEntry(root);
}

TEST(PadManipulatorDebugPage, TuningAndTheBackStepLabels) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  PadManipulatorTuning& tuning = GetPadManipulatorTuning();
  const PadManipulatorTuning saved = tuning;
  {
    PadManipulator pad(nullptr);
    pad.BuildDebugMenu(root);
    ASSERT_NE(pad.debugNode, nullptr);
    EXPECT_EQ(root->GetChild(0), pad.debugNode);
    // Eleven tunables, then the four labels.
    ASSERT_EQ(pad.debugNode->GetChildCount(), 15u);
    DbgMenuInput up;
    up.flags = DbgMenuInput::kIncrease;
    pad.debugNode->GetChild(0)->Update(up, 0);
    EXPECT_EQ(tuning.historyPeriod, 7);
    pad.dashInputTimer = 0.25f;
    EXPECT_EQ(Shown(pad.debugNode->GetChild(11)), u"DashInputTimer 《0.250》");
    EXPECT_EQ(Shown(pad.debugNode->GetChild(13)), u"SpPres SpTrig");
    pad.enableBackStepForward = true;
    EXPECT_EQ(Shown(pad.debugNode->GetChild(14)), u"EnableBackStep_forward《1》");
  }
  // The destructor took the page down.
  EXPECT_EQ(root->GetChildCount(), 0u);
  tuning = saved;
  DbgMenuDeleteEntry(root);
}

}  // namespace chrtest
