// The session conditions against fake online links and party: the summon result's
// messages by result, the membership conditions' edges and levels, and the player kill,
// whose killer is looked up only within the player list.
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/ZarnEventConditionSession.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventConditionPK;
using NS_ZARN::ZarnEventConditionSession;
using NS_ZARN::ZarnEventConditionSessionInfo;

// One message seen by the listener, reduced to its kind and first three parameters. The equality
// lets a test compare the whole of g_fired with an expected list, so an extra, missing or
// reordered message fails too.
struct Fired {
  tl_int32 kind, param1, param2, param3;
  bool operator==(const Fired& o) const {
    return kind == o.kind && param1 == o.param1 && param2 == o.param2 && param3 == o.param3;
  }
};
// Kept at namespace scope because Note is a plain function with no fixture to reach. It outlives
// each test, so SetUp empties it, and tests clear it again before an update whose messages they
// count.
std::vector<Fired> g_fired;
// The listener's fifth argument is dropped, so no expectation here covers it.
void Note(tl_int32 kind, tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32) { g_fired.push_back({kind, p1, p2, p3}); }

class SessionOnline : public FakeOnline {
 public:
  tl_int32 summonResult = -1;
  bool established = false;
  int withdrawn = 0;
  // Indexed by remote slot; a negative entry means the slot has no id. Only slot 0 answers, so
  // 0x1234 in a message shows that slot 0 was asked.
  tl_int32 remoteIds[4] = {0x1234, -1, -1, -1};
  tl_int32 GetSummonResult() override { return summonResult; }
  bool IsSessionEstablished() override { return established; }
  void WithdrawOwnSign() override { ++withdrawn; }
  bool GetRemotePlayerId(tl_int32 i, tl_int32* id) override {
    // On failure *id is left as the caller had it, so only the return value tells whether it holds
    // an id.
    if (i < 0 || i >= 4 || remoteIds[i] < 0) return false;
    *id = remoteIds[i];
    return true;
  }
};

class SessionWorld : public NS_ZARN::EventConditionLinks, public NS_ZARN::EventManLinks {
 public:
  // Set apart from playerIds: changing the party size does not change the player list, and the
  // reverse.
  tl_int32 party = 1;
  tl_int32 localHp = 100;
  std::vector<tl_int32> playerIds{10000};
  SessionWorld() {
    NS_ZARN::EventConditionLinks::Set(this);
    NS_ZARN::EventManLinks::Set(this);
  }
  ~SessionWorld() override {
    NS_ZARN::EventConditionLinks::Set(nullptr);
    NS_ZARN::EventManLinks::Set(nullptr);
  }
  tl_int32 GetPartySize() override { return party; }
  Chr GetChr(tl_int32 id) override {
    Chr c;
    // Only the local player exists; localHp is handed out for whatever id is asked.
    c.exists = id == 10000;
    c.hp = localHp;
    return c;
  }
  tl_int32 GetPlayerCount() override { return static_cast<tl_int32>(playerIds.size()); }
  tl_int32 GetPlayerEntityId(tl_int32 i) override {
    // The range is tested before the cast, since a negative index turned into size_t would become
    // a huge one.
    return i >= 0 && i < GetPlayerCount() ? playerIds[static_cast<size_t>(i)] : -1;
  }
};

class SessionConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fired.clear();
    NS_ZARN::ZarnEventProxy::SetFiredMessageListener(&Note);
    NS_ZARN::GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
  }
  void TearDown() override {
    // The observer goes while both managers still exist, and the listener is removed last, so Note
    // stays valid throughout the teardown.
    delete observer;
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameDataMan::DeleteGameDataMan();
    NS_ZARN::ZarnEventProxy::SetFiredMessageListener(nullptr);
  }
  template <class C, class... Args>
  C* Make(Args... args) {
    // The condition is built in the observer's own heap with the alignment of its type, then
    // handed to that observer. Tests keep the returned pointer only to drive and inspect it and do
    // not delete it.
    C* c = new (alignof(C), observer->GetHeap()) C(observer, args...);
    observer->AddCondition(c, false);
    return c;
  }
  NS_ZARN::ZarnEventMan& man() { return *NS_ZARN::ZarnEventMan::GetInstance(); }

  SessionWorld world;
  SessionOnline online;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
  // Member initializers run before SetUp, so the observer is built before the game data and event
  // managers are created.
  NS_ZARN::ZarnEventObserver* observer = new NS_ZARN::ZarnEventObserver(TLGetDefaultHeap());
};

TEST_F(SessionConditionTest, TheSummonResultFiresWhileItStaysInAFiringState) {
  auto* c = Make<ZarnEventConditionSessionInfo>(500);
  struct Case {
    tl_int32 result;
    tl_int32 param;  // -1: nothing fired
    bool returns;
    tl_uint8 reported;
  };
  // One condition takes the rows in order, so its state carries over. Result 0 comes twice to show
  // that 20 fires on each update, not just on a change. Results 1 and 6 bring the reported flag to
  // 0; the final 9 and -1 fire nothing, yet the flag still reads 1 after the 5 before them.
  const Case cases[] = {{0, 20, false, 1}, {0, 20, false, 1}, {1, -1, false, 0}, {2, 21, true, 1}, {6, -1, false, 0},
                        {3, 24, true, 1},  {8, 24, true, 1},  {4, 22, true, 1},  {5, 23, true, 1}, {9, -1, false, 1},
                        {-1, -1, false, 1}};
  for (const Case& k : cases) {
    online.summonResult = k.result;
    g_fired.clear();
    EXPECT_EQ(k.returns, c->Update(&proxy, 0.0f)) << k.result;
    if (k.param < 0) {
      EXPECT_TRUE(g_fired.empty()) << k.result;
    } else {
      EXPECT_EQ((std::vector<Fired>{{43, 500, k.param, 0}}), g_fired) << k.result;
    }
    EXPECT_EQ(k.reported, c->resultReported) << k.result;
    // Even a row that returns true leaves the condition unfinished, which is what lets the later
    // rows run on it.
    EXPECT_EQ(0, c->finished);
  }
  std::u16string line;
  c->PrintDebug(&line, 3);
  EXPECT_EQ(u"ForceSummonResult:", line);  // 9 has no word
  online.summonResult = 5;
  c->Update(&proxy, 0.0f);
  // The string still holds the previous text; the exact match below shows that PrintDebug replaces
  // it instead of appending.
  c->PrintDebug(&line, 3);
  EXPECT_EQ(u"ForceSummonResult:timeOut", line);
  c->PrintDebug(&line, 1);
  EXPECT_EQ(u"SummonResult:true", line);
}

TEST_F(SessionConditionTest, MembershipEdgesAndLevels) {
  // The first three are not one-shot, so they can succeed repeatedly over the steps; only the last
  // is made with true.
  auto* justIn = Make<ZarnEventConditionSession>(601, false, ZarnEventConditionSession::kJustIn);
  auto* in = Make<ZarnEventConditionSession>(602, false, ZarnEventConditionSession::kIn);
  auto* justOut = Make<ZarnEventConditionSession>(603, false, ZarnEventConditionSession::kJustOut);
  auto* out = Make<ZarnEventConditionSession>(604, true, ZarnEventConditionSession::kOut);
  EXPECT_EQ(34, justIn->eventMode);
  EXPECT_EQ(37, out->eventMode);
  struct Step {
    tl_int32 party;
    bool justIn, in, justOut;
  };
  // Conditions start as if in a session: the first frame alone leaves nothing for JustIn.
  const Step steps[] = {{1, false, false, true}, {2, true, true, false}, {3, false, true, false},
                        {1, false, false, true}, {1, false, false, false}, {2, true, true, false}};
  for (const Step& s : steps) {
    world.party = s.party;
    EXPECT_EQ(s.justIn, justIn->Update(&proxy, 0.0f)) << s.party;
    EXPECT_EQ(s.in, in->Update(&proxy, 0.0f)) << s.party;
    EXPECT_EQ(s.justOut, justOut->Update(&proxy, 0.0f)) << s.party;
  }
  // A one-shot Out ends with its first success.
  world.party = 1;
  // This is the first update this condition gets, as the steps above leave it out. It succeeds on
  // the level alone, with no change of party needed.
  EXPECT_TRUE(out->Update(&proxy, 0.0f));
  EXPECT_EQ(1, out->finished);
  // A session the sign manager reports while the party is alone: JustIn withdraws the own sign.
  world.party = 1;
  // The steps ended with a party of 2, so JustIn must first see the party alone; otherwise the
  // established session below would be no new entry.
  justIn->Update(&proxy, 0.0f);
  online.established = true;
  EXPECT_TRUE(justIn->Update(&proxy, 0.0f));
  // The count runs from the start of the test, so it also shows that the two entries by party size
  // in the steps withdrew nothing.
  EXPECT_EQ(1, online.withdrawn);
  std::u16string line;
  in->PrintDebug(&line, 1);
  EXPECT_EQ(u"SessionType:In", line);
  EXPECT_TRUE(in->ForceSuccess());
}

TEST_F(SessionConditionTest, APlayerKillFiresOnceWithTheKillerWithinTheList) {
  auto* pk = Make<ZarnEventConditionPK>(700, false);
  // This id forms the upper half of the message's second parameter: 0x21 << 16 | 0x1234 gives
  // 0x211234, local player above, killer below.
  NS_ZARN::GameDataMan::GetInstance()->GetLocalPlayerGameData()->playerId = 0x21;
  man().joinKind = 3;
  world.playerIds = {10000, 10001, 10002};
  // Killer ids outside the list, or a hit from no player: nothing, and it keeps watching.
  world.localHp = 0;
  for (tl_int32 attacker : {14095, 10005, 1000200, -1}) {
    // Each round holds a single report, so an earlier attacker cannot influence the result.
    man().damageReports.clear();
    man().damageReports.push_back({1, 10000, 2, attacker, 50, 0});
    EXPECT_FALSE(pk->Update(&proxy, 0.0f)) << attacker;
    EXPECT_EQ(0, pk->detected) << attacker;
  }
  // Alive: nothing.
  world.localHp = 5;
  man().damageReports.clear();
  man().damageReports.push_back({1, 10000, 2, 10001, 50, 0});
  EXPECT_FALSE(pk->Update(&proxy, 0.0f));
  // The report with attacker 10001 is still in place from the living case; the drop to zero hp is
  // the only change that makes the kill count.
  world.localHp = 0;
  g_fired.clear();
  EXPECT_TRUE(pk->Update(&proxy, 0.0f));
  // The last parameter equals the joinKind set at the start of the test.
  EXPECT_EQ((std::vector<Fired>{{32, 700, 0x21 << 16 | 0x1234, 3}}), g_fired);
  EXPECT_EQ(10001, pk->killerEntityId);
  // Once detected it never fires again, once or not.
  EXPECT_FALSE(pk->Update(&proxy, 0.0f));
  EXPECT_EQ(0, pk->finished);
  // A killer listed but beyond the list's slots (the local player's own entry): detected,
  // no message.
  auto* second = Make<ZarnEventConditionPK>(701, true);
  world.playerIds = {10000, 10003};
  man().damageReports.clear();
  man().damageReports.push_back({1, 10000, 2, 10003, 50, 0});
  g_fired.clear();
  EXPECT_FALSE(second->Update(&proxy, 0.0f));
  EXPECT_EQ(1, second->detected);
  EXPECT_TRUE(g_fired.empty());
  // A peer's message ends a one-shot one whatever its parameters.
  EXPECT_FALSE(pk->MatchNetMessage(32, 700, 1, 2));
  EXPECT_TRUE(second->MatchNetMessage(32, 701, 9, 9));
  EXPECT_EQ(1, second->finished);
}

}  // namespace
}  // namespace eventtest
