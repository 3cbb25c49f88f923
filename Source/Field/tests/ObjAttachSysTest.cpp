// The object attach system: the treasure glow's steps, the object burn's timing and keys,
// and the rigid-offset effect, over a recording effects layer and a scripted model.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Field/ObjAttachSys.h"
#include "Source/Field/WorldObjects.h"

namespace {

using namespace NS_ZARN;

// A handle is the index into the effects list. Entries are never erased, so handles stay valid and
// a test can inspect an effect after its deletion.
class ObjFakeFx : public AttachFxBackend {
 public:
  struct Effect {
    tl_int32 id;
    bool alive;
    AttachMatrix at;
  };
  std::vector<Effect> effects;
  // A negative id spawns nothing and returns -1, the same value a dead effect resolves to.
  tl_int32 SpawnEffect(tl_int32 id, const AttachMatrix& at) override {
    if (id < 0) return -1;
    effects.push_back(Effect{id, true, at});
    return static_cast<tl_int32>(effects.size()) - 1;
  }
  // A test clears the alive mark to play an effect that ended by itself. The handle must be one
  // that SpawnEffect returned.
  tl_int32 ResolveEffect(tl_int32 h) override { return effects[h].alive ? h : -1; }
  void SetEffectTransform(tl_int32 h, const AttachMatrix& at) override { effects[h].at = at; }
  void SetEffectVisible(tl_int32, bool) override {}
  void SetEffectScale(tl_int32, tl_float32) override {}
  void StopEmission(tl_int32) override {}
  void DeleteInstance(tl_int32 h) override { effects[h].alive = false; }
  void DeleteInstanceTree(tl_int32 h) override { effects[h].alive = false; }
  // No sound ever starts, so the other sound calls have nothing to record.
  tl_int32 PlaySound(tl_int32, tl_int32, const tl_float32*) override { return -1; }
  void StopSound(tl_int32) override {}
  void SetSoundPosition(tl_int32, const tl_float32*, bool) override {}
  void ReleaseSoundWhenDone(tl_int32) override {}
};

class ObjFakeLinks : public ObjAttachLinks {
 public:
  std::vector<AttachMatrix> burnPoints;
  tl_int32 burnState = 0;
  // These start at -1 so that a value written by SetGlow stands out from one never set; only the
  // latest call is kept.
  tl_int32 drawMode = -1, paramKind = -1;
  tl_float32 paramValue = -1.0f;
  tl_int32 drawChanges = 0;
  AttachMatrix body = AttachMatrix::Translation(10, 0, 0);
  bool hasBody = false;

  // Only reference id 200 has points. The copy is limited by max but the count is not: three
  // points with a max of 2 write two and return 3.
  tl_int32 CollectDmyPolys(void*, tl_int32 refId, AttachMatrix* out, tl_int32 max) override {
    if (refId != 200) return 0;
    const tl_int32 n = static_cast<tl_int32>(burnPoints.size());
    for (tl_int32 i = 0; i < n && i < max; ++i) out[i] = burnPoints[i];
    return n;
  }
  void SetGlow(void*, tl_int32 mode, tl_int32 kind, tl_float32 value) override {
    drawMode = mode, paramKind = kind, paramValue = value;
  }
  void MarkDrawChanged(ObjIns&) override { ++drawChanges; }
  tl_int32 GetBurnState(const ObjIns&) override { return burnState; }
  // The matrix is written even when the answer is false; the return value alone says whether there
  // is a body.
  bool GetRigidBodyPosRot(const ObjIns&, tl_int32, tl_float32, AttachMatrix& out) override {
    out = body;
    return hasBody;
  }
};

class ObjAttach : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAttachFxBackend(&fx);
    SetObjAttachLinks(&links);
    arg.obj = &obj;
    arg.model = &model;
  }
  // The slots go first, while the backend and links are still installed, because ending a slot can
  // delete its effect through them.
  void TearDown() override {
    sys.DestroyAllSlots();
    SetObjAttachLinks(nullptr);
    SetAttachFxBackend(nullptr);
  }
  void Step(tl_float32 dt = 1.0f / 30.0f) { sys.UpdateSlots(dt, arg); }
  // The cast is unchecked and relies on slot type 0 being the glow. The result is null once the
  // slot is gone.
  ObjShineTreasureSlot* Shine() { return static_cast<ObjShineTreasureSlot*>(sys.FindSlot(0, 0)); }

  ObjFakeFx fx;
  ObjFakeLinks links;
  ObjAttachSys sys;
  ObjIns obj;
  int model = 0;
  OBJ_ATTACHSYS_SLOT_UPDATE_ARG arg;
};

// One step is a sixtieth of the maximum: 0.6 / 60 = 0.01, so three updates give 0.03. Stopping
// takes one step back to 0.02, and a new request climbs from there to 0.03 instead of starting
// again at 0.
TEST_F(ObjAttach, GlowStepsBySixtiethsAndContinuesFromItsRate) {
  sys.RequestShineTreasure(-1, 0.6f);
  for (int i = 0; i < 3; ++i) Step(0.5f);  // per update, whatever the frame time
  ASSERT_NE(Shine(), nullptr);
  EXPECT_NEAR(Shine()->glowRate, 0.03f, 1e-6f);
  EXPECT_EQ(links.drawMode, 1);
  EXPECT_EQ(links.paramKind, 11);
  EXPECT_NEAR(links.paramValue, 0.03f, 1e-6f);
  sys.StopShineTreasure();
  Step();
  EXPECT_NEAR(Shine()->glowRate, 0.02f, 1e-6f);
  sys.RequestShineTreasure(-1, 0.6f);
  Step();
  EXPECT_NEAR(Shine()->glowRate, 0.03f, 1e-6f) << "continues from its rate";
  // From 0.03 the maximum is 57 steps away; the remaining updates show that the rate holds at 0.6.
  for (int i = 0; i < 100; ++i) Step();
  EXPECT_FLOAT_EQ(Shine()->glowRate, 0.6f);
  sys.StopShineTreasure();
  int updates = 0;
  while (sys.CountSlots() > 0 && updates < 100) Step(), ++updates;
  // Fading from 0.6 by 0.01 takes 60 updates, and float rounding may leave a remainder that needs
  // one more.
  EXPECT_GE(updates, 60);
  EXPECT_LE(updates, 61);
  // When the slot ends, the draw mode is back at 0 and the value at 1.0, so the object is not left
  // with a half-faded glow.
  EXPECT_EQ(links.drawMode, 0);
  EXPECT_FLOAT_EQ(links.paramValue, 1.0f);
  EXPECT_GT(links.drawChanges, 0);
}

// A sixtieth of 0 is 0, so there is no fade to finish. Unlike the glow above, this slot remains
// after the stop, through ten updates and a sweep.
TEST_F(ObjAttach, GlowWithoutMaximumStaysSwitchedOffThroughSweeps) {
  sys.RequestShineTreasure(-1, 0.0f);
  Step();
  sys.StopShineTreasure();
  for (int i = 0; i < 10; ++i) Step();
  sys.SweepSlots();
  EXPECT_EQ(sys.CountSlots(), 1);
}

TEST_F(ObjAttach, GlowEffectAtTheModel) {
  sys.RequestShineTreasure(99005, 0.55f);
  Step();
  ASSERT_EQ(fx.effects.size(), 1u);
  EXPECT_EQ(fx.effects[0].id, 99005);
  // A second update must keep the effect it has, not spawn another; losing the model then ends it.
  Step();
  EXPECT_EQ(fx.effects.size(), 1u);
  arg.model = nullptr;
  Step();
  EXPECT_FALSE(fx.effects[0].alive);
}

TEST_F(ObjAttach, FirePointsBurnByDistanceAndReignitionAddsASlot) {
  links.burnPoints = {AttachMatrix::Translation(0.05f, 0, 0), AttachMatrix::Translation(0.8f, 0, 0),
                      AttachMatrix::Translation(0.45f, 0, 0)};
  const tl_float32 at[3] = {0, 0, 0};
  // The points lie 0.05, 0.8 and 0.45 from the ignition point and get delays of 1/60, 0 and about
  // 0.317. As 0 means never, the nearest point gets a sixtieth of a second instead.
  sys.Ignite(obj, &model, at, 0);
  ASSERT_EQ(sys.CountSlots(), 1);
  auto* burn = static_cast<ObjBurnSlot*>(sys.head);
  EXPECT_EQ(burn->GetKey(), -1);
  EXPECT_EQ(burn->effectId, 201);
  EXPECT_FLOAT_EQ(burn->points[0].delay, 1.0f / 60.0f);
  EXPECT_EQ(burn->points[1].delay, 0.0f) << "beyond 0.8 never burns";
  EXPECT_NEAR(burn->points[2].delay, 0.3f + 1.0f / 60.0f, 1e-5f);
  // This step uses up the delay of the nearest point only, so exactly one effect exists; the third
  // point still has 0.3 s to wait.
  Step(1.0f / 60.0f);
  ASSERT_EQ(fx.effects.size(), 1u);
  sys.Ignite(obj, &model, at, 1);
  EXPECT_EQ(sys.CountSlots(), 2);
  sys.Ignite(obj, &model, at, 1);
  EXPECT_EQ(sys.CountSlots(), 3) << "the same key again adds a slot";
  // The last argument of Ignite picks the effect: 0 gave 201 above, 1 gives 880.
  EXPECT_EQ(static_cast<ObjBurnSlot*>(sys.head)->effectId, 880);

  // A changed burn state or a changed number of burn points ends the burns.
  links.burnState = 2;
  // All three slots were made with burn state 0, so a single update after the change ends them
  // all.
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  links.burnPoints.clear();
  sys.Ignite(obj, &model, at, 0);
  EXPECT_EQ(sys.CountSlots(), 0) << "no burn points, no slot";
}

TEST_F(ObjAttach, RigidOffsetFollowsTheBodyWhileItsEffectLives) {
  // Three rows of four, with the translation in the last column: here (0, 2, 0). Added to the body
  // at (10, 0, 0), it puts the effect at (10, 2, 0).
  const tl_float32 offset[12] = {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0};
  sys.RequestRigidOffsetSfx(-1, 0, offset);
  // An effect id of -1 is refused at the request, so no slot is made.
  EXPECT_EQ(sys.CountSlots(), 0);
  sys.RequestRigidOffsetSfx(77, 0, offset);
  links.hasBody = true;
  Step();
  ASSERT_EQ(fx.effects.size(), 1u);
  EXPECT_FLOAT_EQ(fx.effects[0].at.X(), 10.0f);
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 2.0f);
  // The slot ends with its effect and does not spawn a new one, although the body is still there.
  fx.effects[0].alive = false;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
}

}  // namespace

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace {

TEST_F(ObjAttach, SlotPagesShowTheirKindsLinesAndGoWithTheSlot) {
  DbgMenuStaticLabelNode* parent = NewDbgMenuStaticLabelNode(u"object slots");
  // The parent must be set before the requests, since a slot's page is attached under it when the
  // slot is made.
  sys.debugParent = parent;
  sys.RequestShineTreasure(99003, 0.37f);
  // The axes are columns: the first one reads (0, 0, -1), shown as the X axis, and the last one
  // (1, 2, 3), shown as the offset.
  const tl_float32 offset[12] = {0, 0, 1, 1, 0, 1, 0, 2, -1, 0, 0, 3};
  sys.RequestRigidOffsetSfx(500, 2, offset);
  ASSERT_EQ(parent->GetChildCount(), 2u);
  struct Case {
    AttachSysSlotBaseImpl* slot;
    const char16_t* title;
    size_t lines;
    // Pairs of child index and expected text. Only chosen lines are compared, while the line count
    // covers the whole page.
    std::vector<std::pair<size_t, std::u16string>> shown;
  } cases[] = {
      {Shine(), u"発光宝箱用スロット", 7,
       {{0, u"≪0x00000000≫ < スロット番号"}, {1, u"≪0≫ < スロットタイプ"}, {3, u"≪はい≫ < 発光しているか"},
        {5, u"≪0.3700≫ < 発光率最大値"}, {6, u"≪99003≫ < SFXID"}}},
      {sys.FindSlot(2, -1), u"リジッドオフセットSFX用スロット", 13,
       {{1, u"≪2≫ < スロットタイプ"}, {4, u"≪2≫ < 追従リジッドシステムインデックス"},
        {6, u"≪0.0000, 0.0000, -1.0000≫ < X軸方向"}, {9, u"≪1.0000, 2.0000, 3.0000≫ < オフセット座標"},
        {12, u"≪いいえ≫ < 作成済みか"}}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.slot, nullptr);
    ASSERT_NE(c.slot->debugNode, nullptr);
    SCOPED_TRACE(c.slot->GetKind());
    EXPECT_TRUE(dbgmenutest::Title(*c.slot->debugNode) == c.title);
    // This is fatal on a mismatch because the loop below indexes the children by line number.
    ASSERT_EQ(c.slot->debugNode->GetChildCount(), c.lines);
    for (const auto& [line, text] : c.shown) {
      EXPECT_TRUE(dbgmenutest::DrawnLine(*c.slot->debugNode->GetChild(line)) == text) << line;
    }
  }
  // The slots must go before the parent is deleted, since their pages hang under it. The destroy
  // call in TearDown then finds none left.
  sys.DestroyAllSlots();
  EXPECT_EQ(parent->GetChildCount(), 0u);
  delete parent;
}

}  // namespace
