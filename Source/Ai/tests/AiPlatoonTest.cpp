// Platoons: the state that only rises to the highest request, membership with numbers
// that are never reassigned, the block's platoon manager making and deleting platoons as
// thinks join at set-up and leave, the script members and the debug lines.
#include <memory>

#include "Source/Ai/AiPlatoon.h"
#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/tests/AiTestSupport.h"

namespace aitest {

namespace {

AiThink* Think(tl_int32 tag) { return reinterpret_cast<AiThink*>(static_cast<intptr_t>(0x1000 + 0x10 * tag)); }

TEST(AiPlatoon, TheStateRisesToTheHighestRequestOfAFrameAndNeverFalls) {
  AiPlatoonBase platoon(0, 7);
  platoon.AggregateState();  // no members: nothing
  EXPECT_EQ(AiPlatoonBase::kNormal, platoon.GetState());
  ASSERT_TRUE(platoon.AddMember(Think(0)));
  ASSERT_TRUE(platoon.AddMember(Think(1)));
  ASSERT_TRUE(platoon.RequestState(Think(0), 1));
  platoon.AggregateState();
  ASSERT_EQ(AiPlatoonBase::kCaution, platoon.GetState());
  // Requests 2 and 4 in one frame on a platoon in state 1: 4; every request is reset.
  ASSERT_TRUE(platoon.RequestState(Think(0), 2));
  ASSERT_TRUE(platoon.RequestState(Think(1), 4));
  platoon.Update();
  EXPECT_EQ(AiPlatoonBase::kBattle, platoon.GetState());
  for (const AiPlatoonBase::Member& m : platoon.GetMembers()) EXPECT_EQ(0, m.requested);
  ASSERT_TRUE(platoon.RequestState(Think(0), 1));
  ASSERT_TRUE(platoon.RequestState(Think(1), 1));
  platoon.Update();
  EXPECT_EQ(AiPlatoonBase::kBattle, platoon.GetState());
  // A think that is not a member asks in vain.
  EXPECT_FALSE(platoon.RequestState(Think(5), 2));
  EXPECT_FALSE(platoon.RequestState(nullptr, 2));
}

TEST(AiPlatoon, MembersKeepTheirNumbersWhenOthersLeaveAndJoinOnlyOnce) {
  AiPlatoonBase platoon(0, 3);
  for (tl_int32 i = 0; i < 3; ++i) ASSERT_TRUE(platoon.AddMember(Think(i)));
  EXPECT_FALSE(platoon.AddMember(Think(1)));
  EXPECT_FALSE(platoon.AddMember(nullptr));
  EXPECT_EQ(3, platoon.RemoveMember(Think(9)));  // not a member: unchanged
  EXPECT_EQ(2, platoon.RemoveMember(Think(0)));
  ASSERT_EQ(2, platoon.GetMemberCount());
  EXPECT_EQ(Think(1), platoon.GetMembers()[0].think);
  EXPECT_EQ(1, platoon.GetMembers()[0].number);
  EXPECT_EQ(2, platoon.GetMembers()[1].number);
  // A new member's number is the count when it joined.
  ASSERT_TRUE(platoon.AddMember(Think(4)));
  EXPECT_EQ(2, platoon.FindMember(Think(4))->number);
}

TEST(AiPlatoon, StateNamesAndTheDebugLines) {
  const struct {
    tl_int32 state;
    const char16_t* name;
  } kNames[] = {{0, u"通常"}, {1, u"警戒"}, {2, u"発見"}, {3, u"応答"}, {4, u"戦闘"}, {5, u"通常"}, {-1, u"通常"}};
  for (const auto& c : kNames) EXPECT_EQ(std::u16string(c.name), std::u16string(AiPlatoonBase::StateName(c.state)));
  AiPlatoonBase platoon(0, 12);
  ASSERT_TRUE(platoon.AddMember(Think(0)));
  ASSERT_TRUE(platoon.RequestState(Think(0), 3));
  tl_wchar text[512];
  platoon.DebugText(text, 512);
  const std::u16string lines(text);
  EXPECT_EQ(0u, lines.find(u"[ID:0012][NumMember:001][State:通常]\n[handle:")) << std::string(lines.begin(), lines.end());
  EXPECT_NE(std::u16string::npos, lines.find(u"][memberId:0][reqState:応答]\n"));
  platoon.RequestRandomStates();
  EXPECT_GE(platoon.GetMembers()[0].requested, 1);
  EXPECT_LE(platoon.GetMembers()[0].requested, 4);
}

class AiPlatoonManTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    ASSERT_TRUE(man->RequestBlockLoad(0, nullptr));  // set up: teams and platoons exist
    platoons = man->GetPlatoonMan(0);
    ASSERT_NE(nullptr, platoons);
  }
  std::unique_ptr<AiThink> Make(tl_int32 platoonId, tl_int32 block = 0) {
    auto think = std::make_unique<AiThink>(nullptr, block);
    think->Setup(-1, platoonId, -1);
    return think;
  }
  AiPlatoonMan* platoons = nullptr;
};

TEST_F(AiPlatoonManTest, ThinksJoinThePlatoonOfTheirIdAtSetUpAndTheLastToLeaveEndsIt) {
  auto a = Make(7);
  auto b = Make(7);
  auto c = Make(9);
  auto none = Make(0);
  ASSERT_EQ(2u, platoons->GetPlatoons().size());
  AiPlatoonBase* seven = platoons->Find(7);
  ASSERT_NE(nullptr, seven);
  EXPECT_EQ(seven, a->platoon);
  EXPECT_EQ(seven, b->platoon);
  EXPECT_EQ(0, seven->GetWorldBlockIndex());
  EXPECT_EQ(2, seven->GetMemberCount());
  EXPECT_EQ(nullptr, none->platoon);
  EXPECT_EQ(nullptr, Make(-3)->platoon);

  // The script members.
  EXPECT_TRUE(a->GetScript().IsValidPlatoon());
  EXPECT_FALSE(none->GetScript().IsValidPlatoon());
  EXPECT_EQ(-1, none->GetScript().GetPlatoonState());
  none->GetScript().ReqPlatoonState(4);  // nothing without a platoon
  a->GetScript().ReqPlatoonState(2);
  b->GetScript().ReqPlatoonState(3);
  EXPECT_EQ(0, a->GetScript().GetPlatoonState());
  platoons->Update();
  EXPECT_EQ(3, a->GetScript().GetPlatoonState());
  EXPECT_EQ(0, c->GetScript().GetPlatoonState());

  a.reset();
  ASSERT_EQ(seven, platoons->Find(7));
  EXPECT_EQ(1, seven->GetMemberCount());
  EXPECT_EQ(1, seven->GetMembers()[0].number);
  b.reset();
  EXPECT_EQ(nullptr, platoons->Find(7));
  EXPECT_EQ(1u, platoons->GetPlatoons().size());
}

TEST_F(AiPlatoonManTest, ABlockClearedBeforeItsThinksLeavesThemWithoutAPlatoon) {
  auto a = Make(5);
  ASSERT_NE(nullptr, a->platoon);
  // A think of a block out of range, or of a block without a manager, joins nothing.
  EXPECT_EQ(nullptr, Make(5, 40)->platoon);
  EXPECT_EQ(nullptr, Make(5, 1)->platoon);
  man->GetBlockAi(0)->Clear();
  EXPECT_EQ(nullptr, man->GetPlatoonMan(0));
  EXPECT_EQ(nullptr, a->platoon);
  EXPECT_FALSE(a->GetScript().IsValidPlatoon());
  a.reset();  // leaves nothing behind
}

TEST_F(AiPlatoonManTest, TheManagersPageListsTenPlatoonsAPage) {
  std::vector<std::unique_ptr<AiThink>> thinks;
  for (tl_int32 id = 1; id <= 12; ++id) thinks.push_back(Make(id));
  tl_wchar text[4096];
  platoons->DebugText(text, 4096);
  std::u16string page(text);
  EXPECT_EQ(0u, page.find(u"[ID:0001][NumMember:001][State:通常]\n"));
  EXPECT_NE(std::u16string::npos, page.find(u"[ID:0010]"));
  EXPECT_EQ(std::u16string::npos, page.find(u"[ID:0011]"));
  platoons->debugPage = 1;
  platoons->DebugText(text, 4096);
  page = text;
  EXPECT_EQ(0u, page.find(u"[ID:0011]"));
  EXPECT_NE(std::u16string::npos, page.find(u"[ID:0012]"));
}

}  // namespace

}  // namespace aitest
