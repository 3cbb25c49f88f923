// The bloodstain, message and assessment conditions against fake stains, menus and
// players, with the real prompt manager: which stains are offered, what taking the own
// stain gives back, the message menu's end in and outside the tutorial and the assessment
// that waits for its menu to close.
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/OwnBloodStain.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventCondition;

// Stands in for the online side. Apart from FindNearestStainRecord, the searches ignore the
// position and radius they are given, so a stain refused in a test was refused by the condition's
// own check.
class StainOnline : public FakeOnline {
 public:
  std::vector<Stain> others;
  bool hasOwn = false;
  Vec4 own = {0, 0, 0, 1};
  std::vector<tl_int32> played, removed;
  bool ready = false;
  tl_int32 assessmentSoul = 0;
  // The fake hands over whatever the stain list holds nearest: the conditions check the reach.
  bool FindNearestStain(const Vec4&, tl_float32, Stain* out) override {
    if (others.empty()) return false;
    *out = others.front();
    return true;
  }
  bool FindOwnStain(const Vec4&, tl_float32, Vec4* out) override {
    if (hasOwn) *out = own;
    return hasOwn;
  }
  // Unlike the two searches above, this one applies the radius: squared distances with a strict
  // comparison, so a stain exactly at the radius is missed. It returns the first match in list
  // order, which need not be the nearest.
  bool FindNearestStainRecord(const Vec4& from, tl_float32 radius, Stain* out) override {
    for (const Stain& s : others) {
      const tl_float32 dx = s.position.x - from.x, dy = s.position.y - from.y, dz = s.position.z - from.z;
      if (dx * dx + dy * dy + dz * dz < radius * radius) {
        *out = s;
        return true;
      }
    }
    return false;
  }
  void PlayStain(tl_int32 id) override { played.push_back(id); }
  void RemoveStain(tl_int32 id) override { removed.push_back(id); }
  bool IsAssessmentReady() override { return ready; }
  // Hands the amount out once: the amount and the ready mark are cleared together, so a second
  // call gives 0.
  tl_int32 TakeAssessmentSoul() override {
    const tl_int32 s = assessmentSoul;
    assessmentSoul = 0;
    ready = false;
    return s;
  }
};

// One object serves all three link interfaces, so the conditions and the prompt manager see the
// same player and the same button. It installs itself on construction and takes itself out on
// destruction, so two of them must not be alive at once.
class PromptWorld : public NS_ZARN::EventConditionLinks, public NS_ZARN::EventWorldLinks, public NS_ZARN::ActManLinks {
 public:
  bool press = false;
  tl_uint8 signUse = 0;
  int posted = 0;
  std::vector<tl_int32> requests;
  std::vector<tl_int32> souls;
  PromptWorld() {
    NS_ZARN::EventConditionLinks::Set(this);
    NS_ZARN::EventWorldLinks::Set(this);
    NS_ZARN::ActManLinks::Set(this);
  }
  ~PromptWorld() override {
    NS_ZARN::EventConditionLinks::Set(nullptr);
    NS_ZARN::EventWorldLinks::Set(nullptr);
    NS_ZARN::ActManLinks::Set(nullptr);
  }
  // Character 10000 is the one that exists and it stands at the origin, so a stain's coordinates
  // in the tests are also its offset from that character.
  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = id == 10000;
    c.position = {0.0f, 0.0f, 0.0f, 1.0f};
    return c;
  }
  PlayerState GetPlayer() override {
    PlayerState p;
    p.exists = true;
    p.chrType = 0;
    return p;
  }
  bool IsActionButtonPressed() override { return press; }
  // Bits add up and are never cleared, so comparing with an exact value also shows that no other
  // bit was set.
  void SetLocalPlayerSignUseBits(tl_uint8 bits) override { signUse = static_cast<tl_uint8>(signUse | bits); }
  void PostLocalPlayerMessage() override { ++posted; }
  bool PushMenuRequest(tl_int32 code) override {
    requests.push_back(code);
    return true;
  }
  tl_float32 GetChrSoulRate(tl_int32) override { return 1.5f; }
  void AddLocalSoul(tl_int32 amount) override { souls.push_back(amount); }
};

class BloodConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NS_ZARN::GameMan::Create();
    NS_ZARN::GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
    prompts = NS_ZARN::ZarnEventActManImp::Create();
    // A manager that is not enabled refuses requests, and then no stain could be taken.
    prompts->SetEnabled(true);
  }
  void TearDown() override {
    // The observer goes first, while the managers made in SetUp still exist; those follow in
    // reverse order of creation.
    delete observer;
    NS_ZARN::ZarnEventActManImp::Destroy();
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameDataMan::DeleteGameDataMan();
    NS_ZARN::GameMan::Destroy();
  }
  // Builds the condition in the observer's heap and adds it to the observer; the fixture never
  // deletes it itself. The returned pointer is for calling Update directly, since the tests do not
  // update the observer.
  template <class C, class... Args>
  C* Make(Args... args) {
    C* c = new (alignof(C), observer->GetHeap()) C(observer, args...);
    observer->AddCondition(c, false);
    return c;
  }
  // Three frames with the action button pressed in the second: whether the condition
  // reported success in any.
  bool PressFrames(ZarnEventCondition* c) {
    bool any = false;
    // Taking an offer needs three steps: frame 0 makes it current, frame 1 reads the press against
    // it, and frame 2's request is told that it was executed. The condition must run before the
    // manager in each frame, because an offer not renewed by then is dropped.
    for (int frame = 0; frame < 3; ++frame) {
      world.press = frame == 1;
      // Update stands left of the || so that it still runs after an earlier success; the other way
      // round, the condition would skip its remaining frames.
      any = c->Update(&proxy, 1.0f / 30) || any;
      prompts->Update(1.0f / 30);
    }
    world.press = false;
    return any;
  }
  // Looked up on each call, because one test deletes and recreates the data manager.
  NS_ZARN::PlayerGameData& player() { return *NS_ZARN::GameDataMan::GetInstance()->GetLocalPlayerGameData(); }

  // Declared before the observer so that the links are installed when the observer is constructed.
  PromptWorld world;
  StainOnline online;
  NS_ZARN::ZarnEventActManImp* prompts = nullptr;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
  NS_ZARN::ZarnEventObserver* observer = new NS_ZARN::ZarnEventObserver(TLGetDefaultHeap());
};

TEST_F(BloodConditionTest, OtherStainsOnlyWithinTheHeightAndReach) {
  // The observer's own bloodstain condition is built in.
  std::u16string title;
  observer->GetCondition(0)->PrintDebug(&title, 0);
  EXPECT_EQ(u"Condition:Blood", title);
  auto* blood = Make<NS_ZARN::ZarnEventConditionBlood>();
  struct Case {
    Vec4 at;
    bool played;
  };
  // Height and reach are judged apart. A height of 1.0 fails and 0.99 passes. The second stain
  // lies 1.06 away on the level (0.64 + 0.49 = 1.13 squared) and fails, while the third, 0.9 away
  // on the level but 1.34 in space, is played. It comes last so that the wait it starts is still
  // there to check.
  const Case cases[] = {{{0.9f, 1.0f, 0.0f, 1.0f}, false}, {{0.8f, 0.0f, 0.7f, 1.0f}, false}, {{0.9f, 0.99f, 0.0f, 1.0f}, true}};
  for (const Case& k : cases) {
    online.played.clear();
    online.others = {{7, k.at, 0}};
    // Clears any wait, so that each case is decided by its position alone.
    blood->waitTime = 0.0f;
    PressFrames(blood);
    EXPECT_EQ(k.played, !online.played.empty()) << k.at.y << " " << k.at.z;
  }
  // After a replay the prompt rests for 11 s.
  EXPECT_EQ(0, blood->isWait);
  EXPECT_GT(blood->waitTime, 10.0f);
  online.played.clear();
  // Well within reach, so only the running wait can keep it from being played.
  online.others = {{8, {0.1f, 0.0f, 0.0f, 1.0f}, 0}};
  PressFrames(blood);
  EXPECT_TRUE(online.played.empty());
}

TEST_F(BloodConditionTest, TheOwnStainGivesBackSoulAndHeroPointsWithinTheirCap) {
  auto* own = Make<NS_ZARN::ZarnEventConditionSelfBlood>(900, true, static_cast<tl_uint8>(255), false);
  NS_ZARN::BloodStainRecord* record = NS_ZARN::GameDataMan::GetInstance()->GetOwnBloodStain();
  ASSERT_NE(nullptr, record);
  record->heroPoint = 10;
  record->soul = 300;
  // 95 + 10 would be 105; the cap leaves 99.
  player().param.humanity = 95;
  player().SetSoul(1000);
  // Beyond 1.2 nothing is offered.
  online.hasOwn = true;
  // Here height counts towards the distance: 1.0 and 0.7 give 1.22, just outside, while 1.0 and
  // 0.5 below give 1.12, inside.
  online.own = {1.0f, 0.7f, 0.0f, 1.0f};
  EXPECT_FALSE(PressFrames(own));
  online.own = {1.0f, 0.5f, 0.0f, 1.0f};
  EXPECT_TRUE(PressFrames(own));
  EXPECT_EQ(99, player().param.humanity);
  EXPECT_EQ(1300, player().GetSoul());
  // Both amounts become -1 once given back, which marks the record as emptied.
  EXPECT_EQ(-1, record->heroPoint);
  EXPECT_EQ(-1, record->soul);
  EXPECT_EQ(0x10, world.signUse);
  EXPECT_EQ(1, own->finished);
}

// A death moves the player's hero points and souls into the own stain where it fell;
// touching that stain gives both back. Without a place (no map played) the stain lies at
// the stored start place; without the player's data nothing is written.
TEST_F(BloodConditionTest, TheDeathsOwnStainHoldsWhatTheTouchGivesBack) {
  NS_ZARN::GameDataMan* data = NS_ZARN::GameDataMan::GetInstance();
  NS_ZARN::BloodStainRecord* record = data->GetOwnBloodStain();
  player().param.humanity = 7;
  player().SetSoul(300);
  NS_ZARN::OwnBloodStainPlace place;
  place.position[0] = 1.0f, place.position[1] = 0.5f, place.position[2] = 0.0f;
  place.angles[1] = 0.25f;
  place.row0[0] = 1.0f, place.row1[1] = 1.0f;
  place.mapId = 10 << 24;
  place.flag = 1;
  place.groundHitId = (2 << 20) | 4;
  place.deathSoul = 20;
  ASSERT_TRUE(NS_ZARN::MakeOwnBloodStain(&place));
  EXPECT_EQ(1, data->m_ownBloodStainPresent);
  EXPECT_EQ((2 << 20) | 4, data->m_ownBloodStainExtraId);
  EXPECT_EQ(7, record->heroPoint);
  EXPECT_EQ(320, record->soul) << "the souls and the death's amount";
  EXPECT_EQ(-1, record->id);
  EXPECT_EQ(10 << 24, record->mapId);
  EXPECT_EQ(0.25f, record->position2[1]);
  EXPECT_EQ(1.0f, record->placementRow0[0]);
  EXPECT_EQ(1.0f, record->placementRow1[1]);
  EXPECT_EQ(0, player().param.humanity);
  EXPECT_EQ(0, player().GetSoul());
  auto* own = Make<NS_ZARN::ZarnEventConditionSelfBlood>(900, true, static_cast<tl_uint8>(255), false);
  online.hasOwn = true;
  // The place used above is 1.12 from the origin, within the own stain's reach of 1.2.
  online.own = {record->position[0], record->position[1], record->position[2], 1.0f};
  EXPECT_TRUE(PressFrames(own));
  EXPECT_EQ(7, player().param.humanity);
  EXPECT_EQ(320, player().GetSoul());

  NS_ZARN::GameMan::GetInstance()->lastStartPos = {3.0f, 1.0f, -2.0f, 1.0f};
  // The second death moves the 7 points and 320 souls that the touch has just given back.
  ASSERT_TRUE(NS_ZARN::MakeOwnBloodStain(nullptr));
  EXPECT_EQ(3.0f, record->position[0]);
  EXPECT_EQ(-2.0f, record->position[2]);
  EXPECT_EQ(-1, data->m_ownBloodStainExtraId);
  EXPECT_EQ(7, record->heroPoint);
  EXPECT_EQ(0, player().param.humanity);

  // The data and record pointers are dead from here on. The manager is created again below so that
  // TearDown finds one, as after the other tests.
  NS_ZARN::GameDataMan::DeleteGameDataMan();
  EXPECT_FALSE(NS_ZARN::MakeOwnBloodStain(&place));
  NS_ZARN::GameDataMan::CreateGameDataMan();
}

TEST_F(BloodConditionTest, HeroStainsAddTheirPointsAndGo) {
  auto* hero = Make<NS_ZARN::ZarnEventConditionSelfBlood>(901, false, static_cast<tl_uint8>(255), true);
  // 97 + 5 would be 102, capped at 99.
  player().param.humanity = 97;
  online.others = {{3, {0.5f, 0.0f, 0.5f, 1.0f}, 5}};
  EXPECT_TRUE(PressFrames(hero));
  EXPECT_EQ(99, player().param.humanity);
  // The fake only notes the removal and keeps offering the stain, so a single entry shows that it
  // was taken once in the three frames.
  EXPECT_EQ(std::vector<tl_int32>{3}, online.removed);
  EXPECT_EQ(std::vector<tl_int32>{14}, world.requests);
  EXPECT_EQ(0, hero->finished);
}

TEST_F(BloodConditionTest, TheMessageMenuEndsAndPostsOnlyOutsideTheTutorial) {
  struct Case {
    bool tutorial;
    int posted;
    tl_int32 stateAfter;
  };
  const Case cases[] = {{true, 0, 1}, {false, 1, 0}};
  for (const Case& k : cases) {
    NS_ZARN::GameMan::GetInstance()->tutorial = k.tutorial ? 1 : 0;
    world.posted = 0;
    auto* menu = Make<NS_ZARN::ZarnEventConditionBloodMenu>(902, false, 5.0f);
    // Needed for the second case: the tutorial leaves the value at 1, which would end the next
    // menu on its first update.
    world.SetMenuStateValue(169, 0);
    EXPECT_FALSE(menu->Update(&proxy, 0.0f));
    world.SetMenuStateValue(169, 1);
    EXPECT_TRUE(menu->Update(&proxy, 0.0f));
    EXPECT_EQ(1, menu->finished);
    EXPECT_EQ(k.posted, world.posted);
    EXPECT_EQ(k.stateAfter, world.GetMenuStateValue(169));
  }
}

TEST_F(BloodConditionTest, TheAssessmentWaitsForItsMenuToClose) {
  auto* assess = Make<NS_ZARN::ZarnEventConditionAssessMenu>(903, false, 5200);
  online.ready = true;
  online.assessmentSoul = 200;
  world.SetMenuStateValue(33, 1);
  // While value 33 is 1 the condition notes that the data is ready but adds no souls; they come
  // with the update that finds it 0.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(assess->Update(&proxy, 0.0f));
  EXPECT_EQ(1, assess->dataReady);
  EXPECT_TRUE(world.souls.empty());
  world.SetMenuStateValue(33, 0);
  EXPECT_TRUE(assess->Update(&proxy, 0.0f));
  // 200 at the fake's rate of 1.5 gives 300.
  EXPECT_EQ(std::vector<tl_int32>{300}, world.souls);  // scaled by the soul rate
  EXPECT_EQ(1, assess->finished);
  std::u16string line;
  assess->PrintDebug(&line, 1);
  // The id is passed as the integer 5200 but printed as a float with six decimals.
  EXPECT_EQ(u"BossId:<5200.000000>", line);
}

}  // namespace
}  // namespace eventtest
