/*
 * Debug menu pages and debug drawing are checked against a live controller, and the results are
 * compared as text, colours and coordinates. The fixture builds a one-character package with an
 * idle animation (100) and a walk (200), and each test hangs pages under a shared root node. Menu
 * items are exercised by sending them simulated input and reading back the lines they draw, while
 * a recording sink captures 3D lines and labels. Destruction order matters in several tests,
 * because pages must leave the root when their owner goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Math/Matrix.h"
#include "Source/Anim/AnimDebugDraw.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Anim/SpinJoint.h"
#include "Source/Anim/tests/AnimPackageFixture.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

using namespace NS_ZARN;
using namespace animtest;
using dbgmenutest::Input;
using dbgmenutest::RecordingDraw;
using dbgmenutest::Title;

namespace animdebugtest {

constexpr float kStep = 1.0f / 30.0f;

// Stores draw calls so that a test can inspect them after DebugDraw. The colour is state set by
// SetColor and copied into each line as it is added, so a line keeps the colour in force at that
// moment even if a later call changes it.
class RecordingSink : public AnimDebugDrawSink {
 public:
  void SetColor(const tl_float32 (&rgba)[4]) override { color = {rgba[0], rgba[1], rgba[2], rgba[3]}; }
  void AddLine3D(const Vec4& a, const Vec4& b) override { lines.push_back({a, b, color}); }
  // The text is copied into a u16string, so the caller's buffer need not outlive the call.
  void AddText3D(const Vec4& at, const tl_wchar* text) override { texts.push_back({at, text}); }

  struct Line {
    Vec4 a, b;
    std::vector<float> color;
  };
  struct Text {
    Vec4 at;
    std::u16string text;
  };
  std::vector<float> color;
  std::vector<Line> lines;
  std::vector<Text> texts;
};

// Returns the text lines the item draws for itself. Many callers read index 0 directly, so the
// item must draw at least one line.
std::vector<std::u16string> Lines(DbgMenuItem* item) {
  RecordingDraw draw;
  item->Draw(draw, 0);
  return draw.lines;
}

// Gives null when the item is a leaf or is itself null, so the callers assert the result before
// using it.
DbgMenuItemNode* AsNode(DbgMenuItem* item) { return dynamic_cast<DbgMenuItemNode*>(item); }

class AnimDebugTest : public AnimPackageTest {
 protected:
  // Builds the package from a skeleton, two clips and a time-act table. The type-16 events end at
  // 0.3 s for animation 100 and 0.25 s for 200; the package page test expects those ends back as
  // interpolation times.
  void SetUp() override {
    skeleton_ = gwtools::HumanoidSkeleton();
    AnimSet set;
    set.files = {{100, Clip(skeleton_, gwtools::IdleClip(skeleton_))},
                 {200, Clip(skeleton_, gwtools::WalkClip(skeleton_, 1.5f, 1.0f))}};
    gwtools::TaeFileDesc tae;
    tae.anims = {Anim(100, {Event(0.0f, 0.3f, 16)}), Anim(200, {Event(0.0f, 0.25f, 16)})};
    capsule_ = Capsule(u"c4000",
                       Binder({BinderEntry(1000000, SkeletonBytes(skeleton_)),
                               BinderEntry(3000000, gwtools::WriteTae(tae))}),
                       set);
    ctrl_ = AnimCtrl::Create(capsule_, nullptr, 4, 1, true);
    ASSERT_NE(ctrl_, nullptr);
  }
  // Also runs when the assertion in SetUp fails, so ctrl_ may still be null here. The controller
  // goes before root_, which is a fixture member and lives until the fixture itself is destroyed.
  void TearDown() override { AnimCtrl::Destroy(ctrl_); }

  gwtools::HkxSkeleton skeleton_;
  FakeCapsule* capsule_ = nullptr;
  AnimCtrl* ctrl_ = nullptr;
  DbgMenuStaticLabelNode root_{u"root"};
};

TEST_F(AnimDebugTest, TheAnimationPageShowsTheControllersValues) {
  // A null parent must leave the controller without a page, and the later call with a real parent
  // must still be able to build one.
  ctrl_->BuildDebugMenu(nullptr);
  EXPECT_EQ(ctrl_->GetDebugNode(), nullptr);
  ctrl_->BuildDebugMenu(&root_);
  ctrl_->BuildDebugMenu(&root_);  // once
  ASSERT_EQ(root_.GetChildCount(), 1u);
  DbgMenuItemNode* page = ctrl_->GetDebugNode();
  EXPECT_EQ(Title(*page), u"Animation");
  ASSERT_EQ(page->GetChildCount(), 12u);
  // The four offsets occupy different decimal digits, so the sum in the expected text shows that
  // none is lost: 1 + 20 + 300 + 4000 = 4321.
  ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetNormal, 1);
  ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetNpcParam2, 20);
  ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetTimeAct, 300);
  ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetSpecialEffect, 4000);
  ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  // One step is 1/30 s, which the slot line prints as "Time 0.033".
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  const std::u16string expect[] = {
      u"Debug Play Speed 1.000",
      u"アニメIDオフセット[Nml:1 NpcParam2:20 TAE:300 SpEffect:4000 = Sum:4321]",
      u"スケルトン描画 Draw Skeleton【いいえ】",
      u"ボーン名描画 Draw BoneName【いいえ】",
      u"移動量描画 Draw Extract Motion【いいえ】",
      u"スキップ移動量計上カウント 5",
      u"AnimSlotLog【いいえ】",
      u"前アニメ強制フェードアウト使用【はい】",
      u"TrackTable作成|Delay init debug menu(Push Enter)",
      u"移動量 distance [0.000, 0.000, 0.000], 0.000",
      u"移動アニメ中か？ isMoveAnim:[0]",
      u"[00] Id 100, Wei 1.00, Spd 1.00, Time 0.033 ○ Over 0",
  };
  // The expected strings are matched by child index, so adding or moving a menu item means
  // updating this table and the fixed indices 2, 5 and 8 used elsewhere.
  for (tl_size i = 0; i < page->GetChildCount(); ++i) {
    const std::vector<std::u16string> lines = Lines(page->GetChild(i));
    ASSERT_EQ(lines.size(), 1u) << i;
    EXPECT_EQ(lines[0], expect[i]) << i;
  }
  // The switches and tweakers edit the controller.
  page->GetChild(2)->Update(Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(ctrl_->drawSkeleton);
  page->GetChild(5)->Update(Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(Lines(page->GetChild(5))[0], u"スキップ移動量計上カウント 6");
}

TEST_F(AnimDebugTest, TheTrackTablePageIsBuiltOnEnterAndEditsTheArmlessMask) {
  ctrl_->BuildDebugMenu(&root_);
  DbgMenuItem* entry = ctrl_->GetDebugNode()->GetChild(8);
  EXPECT_EQ(entry->GetReplacement(Input(0), 0), nullptr);  // nothing before Enter
  DbgMenuItemNode* table = AsNode(entry->GetReplacement(Input(DbgMenuInput::kDecide), 0));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, ctrl_->GetTrackTablePage());
  EXPECT_EQ(entry->GetReplacement(Input(DbgMenuInput::kDecide), 0), table);  // built once
  EXPECT_EQ(Title(*table), u"TrackTable");
  // One switch comes first, followed by one item for each of the skeleton's 14 bones. A bone's
  // item is therefore at 1 + its bone index.
  ASSERT_EQ(table->GetChildCount(), 15u);
  EXPECT_EQ(Lines(table->GetChild(0))[0], u"特殊合成タイプ使うか？【はい】");
  const int head = ctrl_->FindBoneIndex("Head");
  DbgMenuItem* headItem = table->GetChild(1 + head);
  EXPECT_EQ(Lines(headItem)[0], u"Head :[255]");
  // The item edits the controller's mask 3 directly: decrease takes the head from 255 to 254, and
  // Decide then puts it back to 255.
  headItem->Update(Input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(ctrl_->GetBoneMask(3)[head], 254);
  headItem->Update(Input(DbgMenuInput::kDecide), 0);  // the set action
  EXPECT_EQ(ctrl_->GetBoneMask(3)[head], 255);
  EXPECT_EQ(Lines(table->GetChild(1 + ctrl_->FindBoneIndex("L_UpperArm")))[0], u"L_UpperArm :[0]");
}

TEST_F(AnimDebugTest, TheMotionTraceKeepsThe300NewestEntries) {
  // Pushes 301 entries with x running from 0 to 300, one more than the ring holds. Entry 0 is
  // dropped, so index 0 reads x = 1 and index 299 reads x = 300.
  for (int i = 0; i <= 300; ++i) ctrl_->PushMotionTracePosition(Vec4{static_cast<float>(i), 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(ctrl_->GetMotionTraceCount(), 300);
  EXPECT_FLOAT_EQ(ctrl_->GetMotionTrace(0)->position.x, 1.0f);  // the oldest was overwritten
  EXPECT_FLOAT_EQ(ctrl_->GetMotionTrace(299)->position.x, 300.0f);
  EXPECT_EQ(ctrl_->GetMotionTrace(300), nullptr);
  // Recording while switched off frees the ring.
  ctrl_->RecordMotionTrace(Vec4{0, 0, 0, 1});
  EXPECT_EQ(ctrl_->GetMotionTraceCount(), 0);
  // Switched on, every update with a root-motion sample adds the position and the
  // position moved by the step's root motion.
  ctrl_->drawExtractMotion = true;
  ctrl_->Play(200, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  hkQsTransform motion;
  // A null motion pointer means no root motion is sampled, so the record call that follows adds
  // nothing although the switch is on.
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  ctrl_->RecordMotionTrace(Vec4{1, 0, 0, 1});  // no sample in this update
  EXPECT_EQ(ctrl_->GetMotionTraceCount(), 0);
  for (int i = 0; i < 3; ++i) {
    ctrl_->Update(kStep, &motion, nullptr, nullptr);
    ctrl_->RecordMotionTrace(Vec4{static_cast<float>(i), 0, 0, 1});
  }
  ASSERT_EQ(ctrl_->GetMotionTraceCount(), 3);
  // The walk moves 1.5 units per second along negative z, so one step gives -1.5 / 30 = -0.05. The
  // x value stays at the recorded 2, since the walk has no sideways motion.
  EXPECT_NEAR(ctrl_->GetMotionTrace(2)->moved.z, -1.5f * kStep, 1e-4f);
  EXPECT_FLOAT_EQ(ctrl_->GetMotionTrace(2)->moved.x, 2.0f);
  RecordingSink sink;
  Mtx44 world;
  Mtx44SetIdentity(&world);
  ctrl_->DebugDraw(world, &sink);
  // Three entries give two segments per polyline, one polyline through the positions and one
  // through the moved positions. The first and last segments are checked for different colours to
  // tell the two apart.
  ASSERT_EQ(sink.lines.size(), 4u);  // two polylines of two segments
  EXPECT_FLOAT_EQ(sink.lines[0].color[2], 0.7f);
  EXPECT_FLOAT_EQ(sink.lines[3].color[0], 0.7f);
}

TEST_F(AnimDebugTest, SkeletonAndBoneNamesAreDrawnInWorldSpace) {
  RecordingSink sink;
  Mtx44 world;
  Mtx44SetIdentity(&world);
  // Row 3 holds the translation. Moving the world by 10 in x must show up in the drawn points,
  // which is why the pelvis is expected at x = 10.
  world.m[3][0] = 10.0f;
  ctrl_->DebugDraw(world, &sink);
  EXPECT_TRUE(sink.lines.empty() && sink.texts.empty());  // every switch off
  ctrl_->drawSkeleton = true;
  ctrl_->drawBoneNames = true;
  ctrl_->DebugDraw(world, &sink);
  ASSERT_EQ(sink.lines.size(), 13u);  // every bone but the root to its parent
  EXPECT_EQ(sink.lines[0].color, (std::vector<float>{0.05f, 0.7f, 0.05f, 1.0f}));
  EXPECT_FLOAT_EQ(sink.lines[0].a.x, 10.0f);  // the pelvis
  EXPECT_FLOAT_EQ(sink.lines[0].a.y, 1.0f);
  // The root has a name but no parent line, hence 14 labels against 13 lines.
  ASSERT_EQ(sink.texts.size(), 14u);
  EXPECT_EQ(sink.texts[2].text, u"Spine[ID:2]");
  // The null sink must accept the same calls while both switches are still on.
  AnimNullDebugDraw null;
  ctrl_->DebugDraw(world, &null);
}

TEST_F(AnimDebugTest, TheMediatorAndQueuePagesListSlotsAndQueues) {
  AnimMediator* mediator = AnimMediator::Create(ctrl_);
  ASSERT_NE(mediator, nullptr);
  mediator->BuildDebugMenu(&root_);
  DbgMenuItem* entry = mediator->GetDebugNode();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Lines(entry)[0], u"[Animation Mediator](*)");
  DbgMenuItemNode* page = AsNode(entry->GetReplacement(Input(DbgMenuInput::kDecide), 0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Title(*page), u"Animation Mediator");
  ASSERT_EQ(page->GetChildCount(), 29u);
  mediator->Request(6, 200, 0.0f, 0.0f, 1, 0);
  mediator->Request(14, 100, 0.0f, 0.0f, 1, 0);
  // The page reads the slots directly, so the request shows before any mediator update has run.
  // Slot 13 has no request and shows id -1.
  EXPECT_EQ(Lines(page->GetChild(6))[0], u"[Upper Attack] AnimId 200");
  EXPECT_EQ(Lines(page->GetChild(13))[0], u"[None] AnimId -1");

  AnimQueueCtrl* queues = mediator->GetQueueCtrl();
  queues->BuildDebugMenu(&root_);
  DbgMenuItemNode* queuePage = queues->GetDebugNode();
  ASSERT_NE(queuePage, nullptr);
  EXPECT_EQ(Title(*queuePage), u"Animation Queue");
  // The requests must reach their queues before links are added, because the expected text lists
  // the links beneath playing entries.
  mediator->Update(kStep);
  AnimQueueLink link;
  link.fromId = 3000;
  link.toId = 3100;
  queues->AddLink(link);
  // Only fromId and mode change, so the second link still leads to 3100. Mode 7 is printed with
  // the fallback label.
  link.fromId = -1;
  link.mode = 7;
  queues->AddLink(link);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  AnimQueueEntry wait;
  wait.animId = 200;
  // Pushed to main queue 1 only, so the "Wait" line appears beneath animation 100 and not beneath
  // 200.
  queues->GetQueue(mediator->GetMainQueue(1))->Push(wait);
  RecordingDraw draw;
  // Drawn directly rather than through a child-by-child loop, because this single item produces
  // all seven expected lines.
  queuePage->GetChild(0)->Draw(draw, 0);
  const std::vector<std::u16string> expect = {
      u"■Play[ID 200] [time = 0.03]",  u"   [3000 → 3100 再生しきってから次へ]", u"   [-1 → 3100 なし]",
      u"■Play[ID 100] [time = 0.03]",  u"  Wait[ID 200]",
      u"   [3000 → 3100 再生しきってから次へ]", u"   [-1 → 3100 なし]"};
  EXPECT_EQ(draw.lines, expect);
  // Destroyed inside the test, ahead of the controller it was created on, so that the root can be
  // checked for leftover pages.
  AnimMediator::Destroy(mediator);
  EXPECT_EQ(root_.GetChildCount(), 0u);  // the entry and the queue page left with them
}

TEST_F(AnimDebugTest, ThePackagePageClearsAndRereadsTheInterpolateTimes) {
  HvkAnim* anim = capsule_->GetAnim();
  anim->BuildDebugMenu(&root_);
  DbgMenuItemNode* page = AsNode(anim->GetDebugNode());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Title(*page), u"c4000");
  ASSERT_EQ(page->GetChildCount(), 4u);
  const char16_t* labels[] = {u"ZeroClear All InterorateTime (Push Enter)", u"Reset All InterorateTime (Push Enter)",
                              u"Clear All Cacshe (Push Enter)", u"Print reuse anim (Push Enter)"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Lines(page->GetChild(i))[0], labels[i]);
  ASSERT_FLOAT_EQ(anim->FindEntry(100)->interpolateTime, 0.3f);
  page->GetChild(0)->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_FLOAT_EQ(anim->FindEntry(100)->interpolateTime, 0.0f);
  EXPECT_FLOAT_EQ(anim->FindEntry(200)->interpolateTime, 0.0f);
  // The reset restores the values found in the time-act events, 0.3 and 0.25, after the clear has
  // set both to zero.
  page->GetChild(1)->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_FLOAT_EQ(anim->FindEntry(100)->interpolateTime, 0.3f);
  EXPECT_FLOAT_EQ(anim->FindEntry(200)->interpolateTime, 0.25f);
  page->GetChild(2)->Update(Input(DbgMenuInput::kDecide), 0);  // no cache: nothing to drop
  page->GetChild(3)->Update(Input(DbgMenuInput::kDecide), 0);  // no action
}

TEST_F(AnimDebugTest, TheComboPageHoldsEachJointsPageAndItsMaximum) {
  // The test keeps ownership of both joints: the chain only refers to them, so each is deleted
  // explicitly here.
  auto* a = new SpinJoint(ctrl_, "Spine");
  auto* b = new SpinJoint(ctrl_, "Neck");
  {
    // The inner scope ends the chain's life before joint a is deleted, which covers the opposite
    // order from joint b.
    ComboSpinJoint combo(2);
    combo.Add(a, 45.0f);
    combo.Add(b, 25.0f);
    combo.BuildDebugMenu(&root_);
    DbgMenuItemNode* page = combo.GetDebugNode();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Title(*page), u"Combo Spin Joint");
    // Each joint adds two children, its own page and then its maximum angle. Deleting b removes
    // just its page, which leaves three.
    ASSERT_EQ(page->GetChildCount(), 4u);
    DbgMenuItemNode* joint = AsNode(page->GetChild(0));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(Title(*joint), u"Spin Joint Spine");
    ASSERT_EQ(joint->GetChildCount(), 4u);
    EXPECT_EQ(Lines(joint->GetChild(0))[0], u"Disable Update 【いいえ】");
    EXPECT_EQ(Lines(joint->GetChild(1))[0], u"Gain 1.000000");
    EXPECT_EQ(Lines(joint->GetChild(2))[0], u"Spin Bone Index 2");
    EXPECT_EQ(Lines(joint->GetChild(3))[0], u"Axis Bone Index -1");
    EXPECT_EQ(Lines(page->GetChild(1))[0], u"Max Angle 45.000000");
    // A joint that goes first takes its page out of the chain's page.
    delete b;
    EXPECT_EQ(page->GetChildCount(), 3u);
  }
  // The chain took its page and the joint's page with it; the joint keeps no pointer.
  EXPECT_EQ(root_.GetChildCount(), 0u);
  EXPECT_EQ(a->GetDebugNode(), nullptr);
  delete a;
}

}  // namespace animdebugtest
