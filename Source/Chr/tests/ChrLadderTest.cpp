// The ladder queries: the ladder state of players and enemies, the body ends, the way
// tests over a faked sphere cast, the pad input kinds, the event count step and the
// action environment's ladder query ids.
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrLadder.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/VaRerezAction.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace chrtest {
namespace laddertest {

using namespace NS_ZARN;
using VaRerez::VaRerezValue;

// Stands in for the physics character with constant answers. The setters and step calls do
// nothing, so the position cannot drift during a test and cast results depend only on what the
// test sets.
class Body : public ChrPhysicsChara {
 public:
  Vec4 GetPosition() const override { return Vec4{0.0f, 2.0f, 0.0f, 1.0f}; }
  Vec4 GetPreviousPosition() const override { return GetPosition(); }
  Vec4 GetAngles() const override { return Vec4{}; }
  tl_uint8 GetGroundContact() const override { return 1; }
  bool StandsOnGround() const override { return true; }
  bool IsFallDisplacementZero() const override { return true; }
  // The 0.4 comes back as the expected cast radius and the 1.8 as the height added to the start of
  // an upward cast.
  void GetCapsule(tl_float32* r, tl_float32* h) const override { *r = 0.4f, *h = 1.8f; }
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4&) override {}
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
};

// The sphere cast answers a set character; the pad a set stick.
class Links : public ChrLadderLinks {
 public:
  // Each cast overwrites the recorded arguments, so a test sees only the latest one. Before the
  // first cast both vectors are empty, which is why a size of 4 proves that a cast took place.
  ChrIns* CastSphere(const tl_float32 s[4], const tl_float32 d[4], tl_float32 r, tl_uint32 filter) override {
    start.assign(s, s + 4);
    along.assign(d, d + 4);
    radius = r;
    lastFilter = filter;
    return hit;
  }
  // The stick value is written even when no pad is present, so a caller has to go by the returned
  // flag and not by the value.
  bool GetStickY(tl_float32* y) override {
    *y = stickY;
    return hasPad;
  }
  // Borrowed, never deleted here; null means the cast meets nobody.
  ChrIns* hit = nullptr;
  std::vector<tl_float32> start, along;
  tl_float32 radius = 0.0f, stickY = 0.0f;
  tl_uint32 lastFilter = 0;
  bool hasPad = true;
};

class RequestLinks : public ChrWorldLinks {
 public:
  // Keeps the requests in order, so a test can check both that none was sent and which value was.
  void SetActionEventRequest(ChrIns&, tl_int32 value) override { requests.push_back(value); }
  std::vector<tl_int32> requests;
};

// Gives the enemy a controller and a body, while the player gets no controller, so the two sources
// of the ladder state can be tested apart. The fixture itself deletes only the two characters.
class ChrLadderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registered pointer refers to a member of this fixture, so TearDown has to clear it
    // before the fixture goes away.
    SetChrLadderLinks(&links);
    enemy = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
    ctrl = new (16, TLGetDefaultHeap()) PlainCtrl();
    ctrl->chrIns = enemy;
    ctrl->havokChara = new (16, TLGetDefaultHeap()) Body();
    enemy->SetCtrl(ctrl);
    player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  }
  void TearDown() override {
    TLDelete(enemy);
    TLDelete(player);
    SetChrLadderLinks(nullptr);
  }
  // Returns a reference to the controller's own byte, so an assignment in a test changes the state
  // the ladder reads.
  tl_int8& LadderByte() { return ctrl->actionCtrl->flags.ladderState; }

  Links links;
  EnemyIns* enemy = nullptr;
  PlainCtrl* ctrl = nullptr;
  PlayerIns* player = nullptr;
};

TEST_F(ChrLadderTest, StateComesFromTheEventCommandForPlayersAndTheLadderByteForOthers) {
  EXPECT_EQ(enemy->ladder.lowerWarpOffset, 5);
  LadderByte() = -1;
  EXPECT_FALSE(enemy->ladder.IsOnLadder());
  // Zero already counts as being on the ladder; of the values tried, only the negative one means
  // off it.
  LadderByte() = 0;
  EXPECT_TRUE(enemy->ladder.IsOnLadder());
  LadderByte() = 8;
  EXPECT_TRUE(enemy->ladder.IsRightWait());

  // A player without an action controller: only its event command's mode counts.
  ASSERT_NE(player->GetEventCommand(), nullptr);
  EXPECT_FALSE(player->ladder.IsOnLadder());
  player->GetEventCommand()->mode = 1;
  EXPECT_TRUE(player->ladder.IsOnLadder());
  EXPECT_FALSE(player->ladder.IsRightWait());
}

// The ends are compared exactly, without tolerance: with no row to supply an offset, both must
// equal the physics position in every component.
TEST_F(ChrLadderTest, EndsWithoutAnNpcRowAreThePhysicsPosition) {
  tl_float32 lower[4], upper[4], at[4];
  enemy->GetPhysicsPosition(at);
  enemy->ladder.GetLowerEnd(lower);
  enemy->ladder.GetUpperEnd(upper);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lower[i], at[i]);
    EXPECT_EQ(upper[i], at[i]);
  }
}

TEST_F(ChrLadderTest, WayTestsCastFromTheBodyAndSkipSpecialTypes) {
  EnemyIns* other = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000002, u"c2300", -1, nullptr, -1, -1);
  tl_float32 at[4];
  enemy->GetPhysicsPosition(at);

  // No hit: never blocked.
  EXPECT_FALSE(enemy->ladder.IsBlockedAbove(2.0f));
  // Upward the cast starts at the top of the body and runs the distance up.
  ASSERT_EQ(links.start.size(), 4u);
  EXPECT_FLOAT_EQ(links.start[1], at[1] + 1.8f);
  EXPECT_FLOAT_EQ(links.along[1], 2.0f);
  EXPECT_FLOAT_EQ(links.radius, 0.4f);
  EXPECT_EQ(links.lastFilter, 16777265u);
  EXPECT_FALSE(enemy->ladder.IsBlockedBelow(1.5f));
  // The downward cast starts at the body's position itself, without the capsule height, and the
  // distance is negated: 1.5 gives -1.5.
  EXPECT_FLOAT_EQ(links.start[1], at[1]);
  EXPECT_FLOAT_EQ(links.along[1], -1.5f);

  // A hit on the owner itself relates as 0.
  links.hit = enemy;
  // The last argument is the relation asked for. The owner relates to itself as 0, so the same hit
  // answers true for 0 and false for 1.
  EXPECT_TRUE(enemy->ladder.IsCharacterInWay(1.0f, true, 0));
  EXPECT_FALSE(enemy->ladder.IsCharacterInWay(1.0f, true, 1));
  EXPECT_TRUE(enemy->ladder.IsBlockedBelow(1.0f));

  // CHR_TYPE 4 never blocks, whatever relation is asked.
  links.hit = other;
  other->chrType = 4;
  EXPECT_FALSE(enemy->ladder.IsBlockedAbove(1.0f));
  EXPECT_FALSE(enemy->ladder.IsCharacterInWay(1.0f, false, 0));
  // Only the type changes while the hit stays the same, which shows that the earlier false came
  // from the type and not from an empty cast.
  other->chrType = 5;
  EXPECT_TRUE(enemy->ladder.IsBlockedAbove(1.0f));
  TLDelete(other);
}

TEST_F(ChrLadderTest, LadderInputKindsNeedTheStickAndTheCount) {
  ChrEventCommand record;
  record.limit = 5;
  struct Case {
    tl_int32 kind, count;
    tl_float32 stick;
    bool pad, answer;
  };
  // With the limit at 5, kind 0 wants the stick above 0.5 and a count of at least 4, so 3 fails.
  // Kind 1 wants the stick below -0.5 and a count of at most 1. Both stick bounds are exclusive.
  // Kind 2 applies the same count bound with the stick at rest, and kind 3 answers false.
  const Case cases[] = {
      {0, 4, 0.6f, true, true},    {0, 5, 0.6f, true, true},    {0, 3, 0.6f, true, false},
      {0, 5, 0.5f, true, false},   {1, 1, -0.6f, true, true},   {1, 2, -0.6f, true, false},
      {1, 0, -0.5f, true, false},  {2, 1, 0.0f, true, true},    {2, 2, 0.0f, true, false},
      {3, 0, 0.9f, true, false},   {0, 5, 0.9f, false, false},
  };
  for (const Case& c : cases) {
    record.count = c.count;
    links.stickY = c.stick;
    links.hasPad = c.pad;
    EXPECT_EQ(QueryLadderInput(record, c.kind), c.answer) << c.kind << " " << c.count << " " << c.stick;
  }
}

TEST_F(ChrLadderTest, EventCountStepsDownAndResetsOutsideItsRange) {
  RequestLinks world;
  SetChrWorldLinks(&world);
  ChrEventCommand record;
  record.mode = 1;
  record.limit = 3;
  record.count = 2;
  record.eventIndex = 0;
  record.spare = 7;
  record.totalTime = 2.5f;
  record.motionActive = 1;
  // A step inside the range moves the two values in opposite directions: the count falls from 2 to
  // 1 and the index rises from 0 to 1.
  StepEventCommandCount(record, *enemy, 4);
  EXPECT_EQ(record.count, 1);
  EXPECT_EQ(record.eventIndex, 1);
  EXPECT_TRUE(world.requests.empty());
  // The index outside 0..word-1: nothing.
  StepEventCommandCount(record, *enemy, 1);
  // The index is now 1 and the word is 1, so only index 0 would be in range and the count stays.
  EXPECT_EQ(record.count, 1);

  // The index is still 1, inside 0..3, so this step does run; with no count left to take, it sends
  // the request and resets the record.
  record.count = 0;
  StepEventCommandCount(record, *enemy, 4);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0], 5);
  EXPECT_EQ(record.mode, 0);
  EXPECT_EQ(record.count, 0);
  EXPECT_EQ(record.limit, 0);
  EXPECT_EQ(record.eventIndex, -1);
  EXPECT_FLOAT_EQ(record.remainingTime, -0.1f);
  // The spare word, the total time and the timed motion stay.
  EXPECT_EQ(record.spare, 7);
  EXPECT_EQ(record.totalTime, 2.5f);
  EXPECT_EQ(record.motionActive, 1);
  // The links object is local to this test, so the global pointer must be cleared before it goes
  // out of scope.
  SetChrWorldLinks(nullptr);

  // The timed motion ends when its time is spent.
  const tl_float32 v[4] = {1, 2, 3, 0}, w[4] = {0, 0.5f, 0, 0};
  StartEventTimedMotion(record, v, w, 0.1f);
  EXPECT_EQ(record.motionVelocity[1], 2.0f);
  // The first step leaves 0.05 of the 0.1, so the motion is still active; the second brings it to
  // exactly zero, which already counts as spent.
  StepEventTimedMotion(record, 0.05f);
  EXPECT_EQ(record.motionActive, 1);
  StepEventTimedMotion(record, 0.05f);
  EXPECT_EQ(record.motionActive, 0);
}

TEST_F(ChrLadderTest, ActionEnvironmentAnswersTheLadderQueriesThroughTheLadder) {
  VaRerezActionEnv env(ctrl->actionCtrl);
  // The first value is the function id and the rest are arguments counted from 1. The size passed
  // to the call includes the id, so a query with three arguments takes four values.
  auto ask = [&env](std::vector<VaRerezValue> values) {
    VaRerez::VaRerezEnvironmentQueryImpl call(static_cast<tl_int32>(values.size()));
    call.SetFunctionId(values[0]);
    for (size_t i = 1; i < values.size(); ++i) call.SetArgument(static_cast<tl_int32>(i), values[i]);
    return env.Query(call, nullptr).GetInt();
  };
  auto I = [](tl_int32 v) { return VaRerezValue(v); };
  auto F = [](tl_float32 v) { return VaRerezValue(v); };
  ChrEventCommand* record = enemy->GetEventCommand();
  ASSERT_NE(record, nullptr);

  LadderByte() = -1;
  EXPECT_EQ(ask({I(283)}), 0);
  LadderByte() = 8;
  EXPECT_EQ(ask({I(283)}), 1);
  EXPECT_EQ(ask({I(295)}), 1);
  links.hit = enemy;
  EXPECT_EQ(ask({I(291), F(1.0f)}), 1);
  // The distance is passed as an integer here and still reaches the cast as a float, negated to
  // -2.0.
  EXPECT_EQ(ask({I(292), I(2)}), 1);
  EXPECT_FLOAT_EQ(links.along[1], -2.0f);
  EXPECT_EQ(ask({I(294), F(1.0f), I(1), I(0)}), 1);
  EXPECT_EQ(ask({I(294), F(1.0f), I(1)}), 0);  // exactly three arguments
  links.hit = nullptr;
  EXPECT_EQ(ask({I(291), F(1.0f)}), 0);

  // A count of 1 with the stick at -0.9 satisfies kind 1; kind 0 fails on both the stick and the
  // count, which would have to be at least 4.
  record->count = 1;
  record->limit = 5;
  links.stickY = -0.9f;
  EXPECT_EQ(ask({I(302), I(1)}), 1);
  EXPECT_EQ(ask({I(302), I(0)}), 0);
  // No action-target object: both dummy tests are false.
  EXPECT_EQ(ask({I(303)}), 0);
  EXPECT_EQ(ask({I(304)}), 0);
  record->count = 0;
  EXPECT_EQ(ask({I(306)}), 1);
  // The count stays 0, so the ladder byte alone turns this answer from 1 to 0.
  LadderByte() = 2;
  EXPECT_EQ(ask({I(306)}), 0);
}

TEST_F(ChrLadderTest, DebugNodeShowsAndEditsTheLadderValues) {
  DbgMenuStaticLabelNode page(u"p");
  enemy->ladder.BuildDebugMenu(&page);
  ASSERT_EQ(page.GetChildCount(), 1u);
  DbgMenuItemNode* node = static_cast<DbgMenuItemNode*>(page.GetChild(0));
  ASSERT_EQ(node->GetChildCount(), 5u);
  LadderByte() = 3;
  // The order matches the child indices used below. A byte of 3 is on the ladder because it is not
  // negative, but it is not the right wait, which the other tests see at 8.
  const std::u16string lines[] = {u"終端位置を描画するか:0", u"下側ワープ位置オフセット:5", u"はしご状態か:1",
                                  u"はしご右待機状態か:0", u"はしご状態(敵専用):3"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(i)), lines[i]) << i;
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  node->GetChild(0)->Update(up, 0);
  EXPECT_EQ(enemy->ladder.flags & 1, 1);
  // 100 is the upper end for editing: an increase leaves it unchanged.
  enemy->ladder.lowerWarpOffset = 100;
  node->GetChild(1)->Update(up, 0);
  EXPECT_EQ(enemy->ladder.lowerWarpOffset, 100);
  DbgMenuInput reset;
  reset.flags = DbgMenuInput::kReset;
  node->GetChild(1)->Update(reset, 0);
  // Reset goes to 0, not back to the 5 that a new character starts with.
  EXPECT_EQ(enemy->ladder.lowerWarpOffset, 0);
  // A player that is not AI-driven keeps its state in the event command.
  DbgMenuStaticLabelNode playerPage(u"q");
  player->ladder.BuildDebugMenu(&playerPage);
  node = static_cast<DbgMenuItemNode*>(playerPage.GetChild(0));
  EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(4)), u"はしご状態(敵専用):----");
}

}  // namespace laddertest
}  // namespace chrtest
