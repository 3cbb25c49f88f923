// The think's ladder and object-action members and their script members: the nearer
// ladder end, the way along the ladder, characters acting at an end, placing at an end
// (and forgetting a vanished ladder), and the reservation slots asked of the block's
// registry.
#include <memory>
#include <vector>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/Navi/RouteManager.h"

namespace aitest {

namespace {

// A character and a world of one ladder object (handle 0x300005) whose two end action
// points stand at heights 0 (192) and 4 (191).
class LadderOwner : public AiThinkOwner {
 public:
  static constexpr tl_int32 kLadder = 0x300005;
  bool HasCharacter() const override { return character; }
  AiVec4 GetPosition() const override { return pos; }
  tl_int32 GetHandle() const override { return 77; }
  tl_int32 GetWorldIdx() const override { return 2; }
  bool HasObject(tl_int32 h) const override { return ladderExists && h == kLadder; }
  // Id 191 yields height 4 and yaw 1.5, id 192 height 0 and yaw 0.25. Another id lands at height
  // 9, so asking for a wrong end shows up in the expected numbers. Without the ladder both outputs
  // stay untouched.
  bool GetObjectActionPoint(tl_int32 h, tl_int32 dummy, AiVec4* p, tl_float32* yaw) const override {
    if (!HasObject(h)) return false;
    *p = AiVec4{1.0f, dummy == 191 ? 4.0f : dummy == 192 ? 0.0f : 9.0f, 0.0f, 1.0f};
    *yaw = dummy == 191 ? 1.5f : 0.25f;
    return true;
  }
  // Compares squared lengths with a strict less-than, so a character exactly at the distance does
  // not count as near.
  bool IsActingChrNear(const AiVec4& p, tl_float32 distance) const override {
    const tl_float32 dx = p.x - acting.x, dy = p.y - acting.y, dz = p.z - acting.z;
    return hasActing && dx * dx + dy * dy + dz * dz < distance * distance;
  }
  // The call is recorded even when there is no character, so the size of placed tells whether the
  // think tried at all, apart from whether it succeeded.
  bool PlaceByScript(const AiVec4& p, tl_float32 yaw) override {
    placed.push_back(p);
    placedYaw = yaw;
    return character;
  }
  // Only id 12 is granted, which lets the return value prove that the slot's id arrived here.
  // Refused requests are recorded too.
  bool ReserveObjAct(tl_int32 block, tl_int32 id) override {
    asked.push_back({block, id});
    return id == 12;
  }
  bool KickObjAct(tl_int32 block, tl_int32 id) override {
    kicked.push_back({block, id});
    return true;
  }
  void AllowTriggerNearObjAct(tl_int32 block) override { allowed.push_back(block); }

  AiVec4 pos{0.0f, 2.0f, 0.0f, 1.0f};
  bool character = true;
  bool ladderExists = true;
  bool hasActing = false;
  AiVec4 acting{};
  std::vector<AiVec4> placed;
  tl_float32 placedYaw = 0.0f;
  std::vector<std::pair<tl_int32, tl_int32>> asked, kicked;
  std::vector<tl_int32> allowed;
};

// The owner is declared before the think, so the think is destroyed first and its owner pointer
// stays valid for its whole life.
class ThinkLadderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    think = std::make_unique<AiThink>(nullptr, 0);
    think->AttachOwner(&owner);
    think->ladderObjHandle = LadderOwner::kLadder;
  }
  LadderOwner owner;
  std::unique_ptr<AiThink> think;
};

TEST_F(ThinkLadderTest, TheNearerEndByHeightWith191OnATieAndWithoutALadder) {
  // The middle between the ends is 2. At 1.5 the distances are 2.5 up and 1.5 down, giving 192; at
  // 2.0 both are 2 and the tie goes to 191. Heights beyond either end still pick the closer one.
  const struct {
    tl_float32 height;
    tl_int32 end;
  } kCases[] = {{2.0f, 191}, {2.5f, 191}, {1.5f, 192}, {-3.0f, 192}, {7.0f, 191}};
  for (const auto& c : kCases) {
    owner.pos.y = c.height;
    EXPECT_EQ(c.end, think->CalcNearestLadderEdge()) << c.height;
    EXPECT_EQ(c.end, think->GetScript().CalcGetNearestLadderActDmyIdByLadderObj()) << c.height;
  }
  // The offset is the end minus the character: 1 - 0 in x and 4 - 1 = 3 in y.
  owner.pos.y = 1.0f;
  const AiVec4 offset = think->GetLadderEdgeOffset(191);
  EXPECT_FLOAT_EQ(1.0f, offset.x);
  EXPECT_FLOAT_EQ(3.0f, offset.y);
  // A missing character and a missing ladder are tried one at a time, since each alone must bring
  // the offset to zero.
  owner.character = false;
  EXPECT_FLOAT_EQ(0.0f, think->GetLadderEdgeOffset(191).y);
  owner.character = true;
  owner.ladderExists = false;
  EXPECT_FLOAT_EQ(0.0f, think->GetLadderEdgeOffset(191).y);
  EXPECT_EQ(191, think->CalcNearestLadderEdge());
  EXPECT_EQ(0, think->GetLadderDirMove());
}

TEST_F(ThinkLadderTest, ACharacterActingNearAnEndAndTheWayAlongTheLadder) {
  EXPECT_FALSE(think->IsChrAroundLadderEdge(2.0f, 191));
  owner.hasActing = true;
  owner.acting = AiVec4{1.0f, 3.0f, 0.0f, 1.0f};  // 1 m below the upper end
  EXPECT_TRUE(think->IsChrAroundLadderEdge(2.0f, 191));
  EXPECT_TRUE(think->GetScript().IsChrAroundLadderEdge(2.0f, 191));
  EXPECT_FALSE(think->IsChrAroundLadderEdge(2.0f, 192));  // 3 m from the lower end
  EXPECT_FALSE(think->IsChrAroundLadderEdge(0.5f, 191));
  // The character still acts 1 m from the upper end, so the false answer comes from the missing
  // handle alone.
  think->ladderObjHandle = -1;
  EXPECT_FALSE(think->IsChrAroundLadderEdge(2.0f, 191));
  // The way along the ladder: the route's steering point above, level with or below the
  // character.
  think->ladderObjHandle = LadderOwner::kLadder;
  ASSERT_NE(nullptr, think->GetRouteManager());
  // The steering height is read from the route manager instead of being assumed, so the three
  // cases hold wherever the route currently steers.
  const tl_float32 steer = think->GetRouteManager()->GetSteeringPoint().y;
  owner.pos.y = steer;
  EXPECT_EQ(0, think->GetLadderDirMove());
  owner.pos.y = steer + 10.0f;
  EXPECT_EQ(-1, think->GetLadderDirMove());
  owner.pos.y = steer - 10.0f;
  const tl_int32 above = think->GetLadderDirMove();
  EXPECT_EQ(1, above);
  // The script member takes an argument the think's own method lacks; with 123 the answer is still
  // the same.
  EXPECT_EQ(above, think->GetScript().GetLadderDirMove(123));
}

TEST_F(ThinkLadderTest, PlacingAtAnEndAndForgettingAVanishedLadder) {
  EXPECT_TRUE(think->GetScript().SetPosAngBy1stNearObjDmyId(191));
  ASSERT_EQ(1u, owner.placed.size());
  EXPECT_FLOAT_EQ(4.0f, owner.placed[0].y);
  EXPECT_FLOAT_EQ(1.5f, owner.placedYaw);
  // A successful placing keeps the handle; only the failures below reset it to -1.
  EXPECT_EQ(LadderOwner::kLadder, think->ladderObjHandle);
  // The ladder object went: the handle is forgotten, nothing is placed.
  owner.ladderExists = false;
  EXPECT_FALSE(think->GetScript().SetPosAngBy1stNearObjDmyId(191));
  EXPECT_EQ(-1, think->ladderObjHandle);
  EXPECT_EQ(1u, owner.placed.size());
  // No character: the same.
  owner.ladderExists = true;
  owner.character = false;
  // The failure above cleared the handle, so it has to be set again or this case would fail for
  // want of a ladder instead of a character.
  think->ladderObjHandle = LadderOwner::kLadder;
  EXPECT_FALSE(think->SetPosAngByLadderDummy(192));
  EXPECT_EQ(-1, think->ladderObjHandle);
}

TEST_F(ThinkLadderTest, ReservationSlotsGoToTheBlocksRegistryAndAnEmptySlotKicksNothing) {
  // The first index is the slot. Slot 1 holds the one id the owner grants, slot 3 an id it
  // refuses.
  think->objActReserve.id[1][0] = 12;
  think->objActReserve.id[3][0] = 30;
  EXPECT_TRUE(think->GetScript().ReserveObjAct(1));
  EXPECT_FALSE(think->GetScript().ReserveObjAct(3));
  EXPECT_FALSE(think->GetScript().ReserveObjAct(5));  // asks with id -1
  EXPECT_FALSE(think->ReserveObjAct(0));
  // Each pair starts with 2, the owner's world index, not the 0 given to the think's constructor.
  // Reserving from an empty slot still reaches the owner, with id -1, unlike kicking.
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{2, 12}, {2, 30}, {2, -1}, {2, -1}}), owner.asked);
  EXPECT_FALSE(think->KickObjAct(5));
  EXPECT_FALSE(think->KickObjAct(-1));
  EXPECT_FALSE(think->KickObjAct(0));  // empty
  EXPECT_TRUE(think->KickObjAct(3));
  think->GetScript().KickEvent(1);
  // Slot 4 was never filled, so this adds no entry; the expected list holds just slot 3 and then
  // slot 1, in the order of the calls.
  think->GetScript().KickEvent(4);
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{2, 30}, {2, 12}}), owner.kicked);
  think->GetScript().SetAllowTriggerNearObjAct();
  EXPECT_EQ(std::vector<tl_int32>{2}, owner.allowed);
  // The record's two bytes.
  EXPECT_FALSE(think->GetScript().IsExistReqObjAct());
  think->objActReserve.requested = 1;
  think->objActReserve.finished = 1;
  EXPECT_TRUE(think->GetScript().IsExistReqObjAct());
  EXPECT_TRUE(think->GetScript().IsFinishObjAct());
  think->GetScript().ClearFinishObjAct();
  EXPECT_FALSE(think->GetScript().IsFinishObjAct());
}

}  // namespace

}  // namespace aitest
