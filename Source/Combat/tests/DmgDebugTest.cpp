// The debug page, the attack counter and the drawn volumes and texts.
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Combat/tests/DmgTestSupport.h"

namespace dmgtest {

// Checks what the attack manager shows a developer: its counter lines, the menu line of one
// attack, the debug page, and the drawn volumes and texts. Attacks are made through the fixture's
// manager, then either the returned text is compared or the recording draw is read back. The page
// test builds a second manager of its own, because the fixture's has no page.
std::u16string Counter(const DmgManImpl& man, tl_int32 which) {
  tl_wchar text[160];
  man.FormatCounter(which, text, 160);
  return text;
}

TEST_F(DmgTest, TheCounterOf130LiveAttacks) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  for (int i = 0; i < 130; ++i) FixedAttack(owner, 0, 50, 0);
  // 130 attacks fill the 128 pooled slots and leave 2 in the overflow, so the pool reads 128 of
  // 128, EM reads 2 and the total 130.
  EXPECT_EQ(Counter(*man_, 0), u"ダメージ数[ SUM:128 / POOL:128 ] [ EM:2 / SUM:130 ]");
  EXPECT_EQ(Counter(*man_, 1), u"履歴使用数[USE:000(+0)/MAX:096] [USE:000(+0)/MAX:096]");
  // An index without a counter still yields a text, a fixed placeholder.
  EXPECT_EQ(Counter(*man_, 7), u"?謎?");
}

using LineDraw = dbgmenutest::RecordingDraw;

// The line of one attack, on any node; none without a node.
TEST_F(DmgTest, TheDamageInstanceItemShowsItsAttack) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  const tl_uint32 handle = FixedAttack(owner, 0, 50, 0);
  DmgIns* ins = man_->FindAttackByHandle(handle);
  ASSERT_NE(ins, nullptr);
  // Set directly, without an update, so the line has known numbers to print.
  ins->remaining_ = 0.5f;
  ins->contactCount_ = 3;
  DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(u"node");
  DbgMenuItem* item = AddDmgInsDebugItem(node, ins);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(node->GetChildCount(), 1u);
  LineDraw draw;
  item->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  tl_wchar expected[64];
  TLFormatW(expected, 63, u"ID:%x, 寿命:0.5000, ヒット数:3", handle);
  EXPECT_EQ(draw.lines[0], std::u16string(expected));
  EXPECT_EQ(AddDmgInsDebugItem(nullptr, ins), nullptr);
  delete node;
}

TEST_F(DmgTest, ThePageOnlyUnderADebugRoot) {
  EXPECT_EQ(man_->GetDebugPage(), nullptr);  // made without a game manager
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  {
    // The inner scope destroys this manager before the root, so the child count can be read
    // afterwards while the root still exists.
    DmgManImpl paged(root);
    ASSERT_NE(paged.GetDebugPage(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(paged.GetDebugPage()->GetChildCount(), 9u);
    ASSERT_NE(paged.GetDebugList(), nullptr);
    EXPECT_EQ(paged.GetDebugList()->GetChildCount(), 1u);
  }
  EXPECT_EQ(root->GetChildCount(), 0u);  // the page leaves with its manager
  delete root;
}

TEST_F(DmgTest, SweetAttacksAreDrawnGreenWhateverTheirHitKind) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  AttackInfo info = FixedInfo();
  // Both attacks share this shape, so only the sweet setting can account for different colours.
  info.volumeShape = 1;
  const tl_uint32 sweet = man_->CreateAttack(info, 0.5f, owner, kNoAttack);
  const tl_uint32 plain = man_->CreateAttack(info, 0.5f, owner, kNoAttack);
  man_->SetSweetWeak(sweet, 1, 0, 2.0f);
  man_->debugVolumes = true;
  man_->DrawDebug();
  ASSERT_EQ(draw_.spheres.size(), 2u);
  // The active list holds the newer attack first.
  ASSERT_EQ(man_->GetActiveList()->handle_, plain);
  // The sweet attack was made first and so is drawn second: index 0 is the plain one.
  const Vec4 red = draw_.spheres[0].colour, green = draw_.spheres[1].colour;
  EXPECT_FLOAT_EQ(red.x, 0.9f);
  EXPECT_FLOAT_EQ(green.x, 0.1f);
  EXPECT_FLOAT_EQ(green.y, 0.9f);
  EXPECT_FLOAT_EQ(green.z, 0.1f);
  EXPECT_FLOAT_EQ(green.w, 0.7f);
  EXPECT_TRUE(draw_.texts.empty());
}

TEST_F(DmgTest, ATreeDrawsOneTextBlockAndEveryVolume) {
  ChrIns* owner = MakeChr(1);
  chr_.dmyPolys[owner][30] = {At(0, 50, 0), At(1, 50, 0), At(2, 50, 0)};
  const tl_uint32 root = man_->CreateAttack(DmyPolyInfo(30), 0.5f, owner, kNoAttack);
  man_->Update(kDt);
  man_->debugVolumes = true;
  man_->debugTexts = true;
  man_->DrawDebug();
  EXPECT_EQ(draw_.spheres.size(), 3u);
  // Six lines for the whole tree, not six for each of its three instances.
  ASSERT_EQ(draw_.texts.size(), 6u);
  EXPECT_EQ(draw_.texts[0].text, u"■ヒット数 0");
  EXPECT_EQ(draw_.texts[1].text, u"■攻撃ID -1");
  EXPECT_EQ(draw_.texts[3].text, u"■攻撃倍率 P: 1.00, M: 1.00, F: 1.00");
  for (size_t i = 0; i < draw_.texts.size(); ++i) {
    EXPECT_FLOAT_EQ(draw_.texts[i].at.x, man_->FindAttackByHandle(root)->current_.x);
    EXPECT_FLOAT_EQ(draw_.texts[i].x, 14.0f);
    // Lines step down by 32 from -78: -78, -46, -14, 18, 50, 82. All hang at the root's position.
    EXPECT_FLOAT_EQ(draw_.texts[i].y, -78.0f + 32.0f * static_cast<float>(i));
  }
}

}  // namespace dmgtest
