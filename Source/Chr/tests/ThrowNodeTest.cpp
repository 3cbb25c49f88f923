// The throw node: the self-escape cycle, the resist weight, role names, masks, the
// animation ids of the roles and the bit text of the debug page.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/tests/ChrActionTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Stands in for the game side of the nodes. Every answer comes from a plain public field, so a
// test sets just the values it needs; a handle missing from nodes finds nothing.
class FakeThrowLinks : public ThrowNodeLinks {
 public:
  // The count check comes first because operator[] on a map would insert a null entry for an
  // unknown handle.
  ThrowNode* FindNodeByHandle(tl_int32 handle) override { return nodes.count(handle) ? nodes[handle] : nullptr; }
  void Escape(ThrowNode&) override { ++escapes; }
  // Each call uses up one value from the front, and an empty list reads as 0.
  tl_int32 ReadEscapeInput(ThrowNode&) override {
    const tl_int32 n = inputs.empty() ? 0 : inputs.front();
    if (!inputs.empty()) inputs.erase(inputs.begin());
    return n;
  }
  // Only the presence of the key counts, not the bool stored under it; HasAnim works the same way.
  bool HasThrowCondition(const ChrIns&, tl_int32 c) override { return conditions.count(c) != 0; }
  bool GetThrowParam(tl_int32, ThrowParam& out) override {
    out = param;
    return true;
  }
  bool HasAnim(const ChrIns&, tl_int32 id) override { return anims.count(id) != 0; }
  tl_int32 GetArmStyle(const ChrIns&) override { return armStyle; }
  tl_float32 GetResistStep() override { return 0.1f; }
  tl_float32 GetResistDecay() override { return 0.05f; }

  std::map<tl_int32, ThrowNode*> nodes;
  std::vector<tl_int32> inputs;
  std::map<tl_int32, bool> conditions;
  std::map<tl_int32, bool> anims;
  ThrowParam param;
  tl_int32 escapes = 0;
  tl_int32 armStyle = 1;
};

class ThrowNodeTest : public ::testing::Test {
 protected:
  // The links go in before both Init calls and come out after both Release calls, so lookups made
  // in between reach the fake. The last argument of Init decides whether a node gets a selfEsc.
  // Handle 2 leads from thrown to thrower.
  void SetUp() override {
    SetThrowNodeLinks(&links);
    owner = NewActingChr();
    ThrowNode::Init(&thrown, owner, true);
    ThrowNode::Init(&thrower, owner, false);
    thrown.pairHandle = 2;
    links.nodes[2] = &thrower;
  }
  void TearDown() override {
    // Both nodes were set up with owner, so they are released while it still exists.
    ThrowNode::Release(&thrown);
    ThrowNode::Release(&thrower);
    TLDelete(owner);
    SetThrowNodeLinks(nullptr);
  }
  // One second of frames with the given inputs per frame (30 frames).
  void RunCycle(std::vector<tl_int32> perFrame) {
    // Missing frames are filled with 0 and a list longer than 30 would be cut. Assigning the list
    // also drops values left from an earlier cycle.
    perFrame.resize(30, 0);
    links.inputs = perFrame;
    // 30 steps of 1/30 s plus the small extra give about 1.00003 s, so float rounding cannot leave
    // the 1 s cycle unfinished at the last frame.
    for (int i = 0; i < 30; ++i) thrown.StepSelfEscape(1.0f / 30.0f + 1e-6f);
  }
  FakeThrowLinks links;
  ActingChr* owner = nullptr;
  ThrowNode thrown, thrower;
};

}  // namespace

TEST_F(ThrowNodeTest, InitialValues) {
  ASSERT_NE(thrown.selfEsc, nullptr);
  EXPECT_EQ(thrower.selfEsc, nullptr);
  EXPECT_FLOAT_EQ(thrown.selfEsc->cycleTime, 1.0f);
  EXPECT_EQ(thrown.selfEsc->cycleCount, 2);
  EXPECT_EQ(thrown.escHp, 1);
  EXPECT_EQ(thrown.debugMask, 255);
  EXPECT_FLOAT_EQ(thrown.alignPosition[3], 1.0f);
}

TEST_F(ThrowNodeTest, TwoInputsInACycleEndItOncePerCycle) {
  // The thrower's character loses the escape HP (its node's row has escape HP).
  ActingChr* throwerChr = NewActingChr(0x10000002);
  throwerChr->hp = 10;
  throwerChr->throwNode = &thrower;
  thrower.owner = throwerChr;
  links.param.escapeHp = 3;
  thrown.throwParam = thrower.throwParam = &links.param;
  thrower.escHp = 3;
  // 1 + 1 reaches the cycleCount of 2, which costs one escape HP: 3 becomes 2.
  RunCycle({1, 0, 0, 0, 1});
  EXPECT_EQ(thrower.escHp, 2);  // one call, at the cycle's end
  EXPECT_EQ(thrown.selfEsc->curCycleCount, 0);
  for (int i = 0; i < 5; ++i) RunCycle({1});
  EXPECT_EQ(thrower.escHp, 2);  // one input per cycle never counts
  // Values are summed, not frames: a single frame with 2 is enough, and the 3 below still costs
  // one HP.
  RunCycle({2});
  EXPECT_EQ(thrower.escHp, 1);
  RunCycle({0, 3});
  EXPECT_EQ(thrower.escHp, 0);
  // The cycle succeeds again, but the escape HP stays at 0 and does not go negative.
  RunCycle({0, 3});
  EXPECT_EQ(thrower.escHp, 0);
  // A row without escape HP takes none.
  links.param.escapeHp = 0;
  thrower.escHp = 2;
  RunCycle({2});
  EXPECT_EQ(thrower.escHp, 2);
  // Both links are undone before the delete, because TearDown still releases thrower and its owner
  // must be a living character by then.
  throwerChr->throwNode = nullptr;
  thrower.owner = owner;
  TLDelete(throwerChr);
}

TEST_F(ThrowNodeTest, StickSwingsCountOnceAcrossBothThresholds) {
  // A swing needs a high deflection and then a low one. 0.7 is not high enough to start and 0.5 is
  // not low enough to finish, while 0.29 finishes a swing that paused at 0.5.
  const struct {
    std::vector<tl_float32> path;
    tl_int32 swings;
  } cases[] = {{{0.9f, 0.2f}, 1}, {{0.7f, 0.1f}, 0}, {{0.9f, 0.5f}, 0}, {{0.9f, 0.5f, 0.29f}, 1}};
  for (const auto& c : cases) {
    // The peak is kept between calls, so each path starts from 0 and cannot inherit the one
    // before.
    thrown.stickPeak = 0.0f;
    tl_int32 n = 0;
    for (tl_float32 d : c.path) n += thrown.CountStickSwing(d) ? 1 : 0;
    EXPECT_EQ(n, c.swings);
  }
}

TEST_F(ThrowNodeTest, ResistWeightRisesAndDecaysAfterTheDelay) {
  ThrowSelfEsc* r = thrown.selfEsc;
  // The caller passes the current weight and gets the new one back: 0.5 + 20 x 0.1 = 2.5, limited
  // to 1. An input also sets the timer back to 0.
  EXPECT_FLOAT_EQ(ThrowSelfEsc::UpdateResist(20, r, 0.5f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(r->resistTimer, 0.0f);
  EXPECT_FLOAT_EQ(ThrowSelfEsc::UpdateResist(0, r, 0.5f, 0.1f), 0.5f);  // within the delay
  // The timer would reach 1.1 but is held at 0.5. The decay is 0.05 per call and not scaled by
  // time: the last call, with 0.1 s, still takes 0.01 down to the floor of 0.
  EXPECT_FLOAT_EQ(ThrowSelfEsc::UpdateResist(0, r, 0.5f, 1.0f), 0.45f);
  EXPECT_FLOAT_EQ(r->resistTimer, 0.5f);
  EXPECT_FLOAT_EQ(ThrowSelfEsc::UpdateResist(0, r, 0.01f, 0.1f), 0.0f);
}

TEST_F(ThrowNodeTest, NamesMasksAndBits) {
  EXPECT_STREQ(ThrowNode::GetStateName(7), "Err:out side param");
  EXPECT_STREQ(ThrowNode::GetStateName(-1), "Err:out side param");
  EXPECT_STREQ(ThrowNode::GetStateName(0), "投げ無効");

  links.conditions = {{5, true}, {4, true}};
  // Conditions 5 and 4 add 0x1000000 and 0x400 to the given 0x1. The text argument may be null.
  EXPECT_EQ(ThrowNode::AddConditionMask(&thrower, 0x1, true, nullptr), 0x1000401u);
  links.conditions[1] = true;
  TLTX::TLString text;
  // Condition 1 wins over the others and empties the mask, yet the text still lists all three.
  EXPECT_EQ(ThrowNode::AddConditionMask(&thrower, 0x1, true, &text), 0u);
  EXPECT_EQ(std::u16string(text.data(), text.size()), u"|強化||落下||不可|");
  EXPECT_EQ(ThrowNode::AddConditionMask(&thrown, 0x1, false, nullptr), 0u);

  tl_uint32 mask = 0x100;
  // Kind 0 replaces 0x100 with 0x1, while kind 12 adds 0x1000100 to the bits already there.
  ThrowTypeMaskFromKind(mask, 0);
  EXPECT_EQ(mask, 0x1u);
  ThrowTypeMaskFromKind(mask, 12);
  EXPECT_EQ(mask, 0x1000101u);

  TLTX::TLString bits;
  FormatBits32(bits, 0x80000001u);
  std::u16string expect;
  for (int g = 0; g < 4; ++g) {
    expect += u" ";
    // The highest bit is written first: group 0, place 0 is bit 31 and group 3, place 7 is bit 0.
    for (int i = 0; i < 8; ++i) expect += (g == 0 && i == 0) || (g == 3 && i == 7) ? u"■" : u"□";
  }
  EXPECT_EQ(std::u16string(bits.data(), bits.size()), expect);
}

TEST_F(ThrowNodeTest, RoleAnimationsAndTheArmStyleVariant) {
  links.param.attackerAnimId = 3000;
  links.param.defenderAnimId = 5000;
  thrower.throwParam = &links.param;
  thrower.throwId = 1;
  thrower.state = 3;
  // Role 0 counts from the attacker's base, 3000 + 2, and role 6 from the defender's, 5000 + 1. An
  // unknown role gives 0, unlike the -1 for a node without a row.
  EXPECT_EQ(ThrowNode::ResolveThrowAnimId(0, &thrower), 3002);
  EXPECT_EQ(ThrowNode::ResolveThrowAnimId(6, &thrower), 5001);
  EXPECT_EQ(ThrowNode::ResolveThrowAnimId(9, &thrower), 0);
  // Arm style 3 asks for the id 1000 higher and falls back to the plain id when the character
  // lacks that animation.
  links.armStyle = 3;
  EXPECT_EQ(ThrowNode::ResolveThrowAnimId(1, &thrower), 3000);  // the variant is missing
  links.anims[4000] = true;
  EXPECT_EQ(ThrowNode::ResolveThrowAnimId(1, &thrower), 4000);
  thrower.throwParam = nullptr;
  EXPECT_EQ(ThrowNode::ResolveThrowAnimId(1, &thrower), -1);
}

}  // namespace chrtest
