// The event scripts' online, party and player-record methods called from Lua against a
// fake player list, session and online links: the session roles, the local player's
// online identity, the bounty and vow points, random picks and the tendency values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/QwcData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::EventConditionLinks;

// A fake player list and session. The local player, entity 10000, is kept apart from the list, so
// a test can remove one without touching the other.
class PlayerListWorld : public EventConditionLinks, public NS_ZARN::EventSessionLinks {
 public:
  struct Entry {
    tl_int32 entityId;
    tl_int32 chrType;
  };
  std::vector<Entry> players;
  bool localPlayer = true;
  tl_int32 localType = 0;
  tl_int32 sessionState = 0;
  // Area 3 in the top byte, the area whose own tendency pair the last test of those values fills.
  tl_int32 mapId = 3 << 24;

  // Both links point to this object until the destructor clears them, so two of these must not
  // live at the same time.
  PlayerListWorld() {
    EventConditionLinks::Set(this);
    NS_ZARN::EventSessionLinks::Set(this);
  }
  ~PlayerListWorld() override {
    EventConditionLinks::Set(nullptr);
    NS_ZARN::EventSessionLinks::Set(nullptr);
  }
  // Sets the type even when the character doesn't exist, so a caller that skipped the exists check
  // would return the type instead of -1.
  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = id == 10000 && localPlayer;
    c.chrType = localType;
    return c;
  }
  tl_int32 GetPlayerCount() override { return static_cast<tl_int32>(players.size()); }
  // An index outside the list gives -1 and never reaches the vector, whose operator[] has no
  // bounds check.
  tl_int32 GetPlayerChrType(tl_int32 i) override {
    return i >= 0 && i < GetPlayerCount() ? players[static_cast<size_t>(i)].chrType : -1;
  }
  tl_int32 GetPlayerEntityId(tl_int32 i) override {
    return i >= 0 && i < GetPlayerCount() ? players[static_cast<size_t>(i)].entityId : -1;
  }
  tl_int32 GetCurrentMapId() override { return mapId; }
  tl_int32 miniBlock = -1;
  // Writes the number even when it answers false, so the result is what tells a caller whether to
  // use it.
  bool GetChrMiniBlock(tl_int32 id, tl_int32* number) override {
    *number = miniBlock;
    return id == 10000 && localPlayer;
  }
  tl_int32 GetSessionState() override { return sessionState; }
  tl_int32 members = 0;
  tl_int32 GetMemberCount() override { return members; }
};

// Lets a test choose the guest role and the sign-in state, and keeps each record sent, so both its
// values and its absence can be checked.
class RecordingOnline : public FakeOnline {
 public:
  tl_int32 guestRole = -1;
  bool signedIn = false;
  std::vector<std::pair<tl_int32, tl_int32>> records;  // kind, points
  tl_int32 GetGuestRole() override { return guestRole; }
  bool IsSignedIn() override { return signedIn; }
  bool SendPlayerRecord(tl_int32 kind, tl_int32 points) override {
    records.push_back({kind, points});
    return true;
  }
};

// Creates the game managers before the event manager and removes them in reverse, so the event
// manager never outlives the data that its methods read.
class OnlineMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NS_ZARN::GameMan::Create();
    NS_ZARN::GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
  }
  void TearDown() override {
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameDataMan::DeleteGameDataMan();
    NS_ZARN::GameMan::Destroy();
  }
  std::string Eval(const std::string& expression) { return EvalLua(proxy, expression); }
  // Follows the pointers unchecked, so it must not be used between DeleteGameDataMan and the next
  // CreateGameDataMan.
  NS_ZARN::PlayerGameData& player() { return *NS_ZARN::GameDataMan::GetInstance()->GetLocalPlayerGameData(); }
  NS_ZARN::QwcData& qwc() { return *NS_ZARN::GameDataMan::GetInstance()->GetQwcData(); }

  ScriptScope scope;
  PlayerListWorld world;
  RecordingOnline online;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(OnlineMethodsTest, SessionRolesAndTheLocalPlayersIdentity) {
  struct Case {
    tl_int32 state, guestRole;
    const char* gameClient;
  };
  // State 6 makes a client by itself. State 3 does so with guest role 2 but not with -1, so the
  // role has to be asked for there.
  const Case cases[] = {{0, -1, "false"}, {6, -1, "true"}, {3, -1, "false"}, {3, 2, "true"}};
  for (const Case& c : cases) {
    world.sessionState = c.state;
    online.guestRole = c.guestRole;
    EXPECT_EQ(c.gameClient, Eval("proxy:IsGameClient()")) << c.state << " " << c.guestRole;
  }
  EXPECT_EQ("false", Eval("proxy:IsOnline()"));
  online.signedIn = true;
  EXPECT_EQ("true", Eval("proxy:IsOnline()"));
  // The four values all differ, so a getter that read the wrong field would show; 513 also doesn't
  // fit in one byte.
  player().playerId = 513;
  player().param.InvadeType = 7;
  player().param.VowType = 4;
  world.localType = 8;
  EXPECT_EQ("513", Eval("proxy:GetLocalPlayerId()"));
  EXPECT_EQ("7", Eval("proxy:GetLocalPlayerInvadeType()"));
  EXPECT_EQ("4", Eval("proxy:GetLocalPlayerVowType()"));
  EXPECT_EQ("8", Eval("proxy:GetLocalPlayerChrType()"));
  world.localPlayer = false;
  // The fake still holds type 8, so -1 comes from the missing character and not from a reset type.
  EXPECT_EQ("-1", Eval("proxy:GetLocalPlayerChrType()"));
  // Without game data the record's values read 0.
  NS_ZARN::GameDataMan::DeleteGameDataMan();
  EXPECT_EQ("0", Eval("proxy:GetLocalPlayerId()"));
  EXPECT_EQ("0", Eval("proxy:GetBountyRankPoint()"));
  Eval("proxy:SetBountyRankPoint(5)");
  // Without a player record there is no total to report, so the call must send nothing.
  EXPECT_TRUE(online.records.empty());
  // Makes the data again so that TearDown finds what it expects to delete.
  NS_ZARN::GameDataMan::CreateGameDataMan();
}

TEST_F(OnlineMethodsTest, BountyAndVowPointsKeepTheirCaps) {
  player().param.BountyRankingPoint = 59950;
  Eval("proxy:SetBountyRankPoint(100)");
  // 59950 + 100 = 60050, which is cut to the cap of 60000.
  EXPECT_EQ("60000", Eval("proxy:GetBountyRankPoint()"));
  // One call sends two records, kinds 4 and 5, and both carry the capped total, not the 100 that
  // was added.
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{4, 60000}, {5, 60000}}), online.records);
  Eval("proxy:SetBountyRankPoint(-70000)");
  EXPECT_EQ(60000, player().param.BountyRankingPoint);  // below 0 reads as beyond the cap
  Eval("proxy:SetBountyRankPoint(-100)");
  // A loss that stays at or above 0 is an ordinary subtraction: 60000 - 100 = 59900.
  EXPECT_EQ(59900, player().param.BountyRankingPoint);
  // Only vows 3 to 9 rank; their points stop at 100.
  struct Case {
    tl_uint8 vow;
    tl_int32 before, after;
  };
  // Vows 2 and 10 lie just outside the ranking range and keep their 5. Vow 6 is tried one below
  // the cap and on it, so a step past 100 would show.
  const Case cases[] = {{2, 5, 5}, {3, 5, 6}, {6, 99, 100}, {6, 100, 100}, {10, 5, 5}};
  for (const Case& c : cases) {
    player().param.VowType = c.vow;
    player().SetVowPoint(c.vow, c.before);
    Eval("proxy:AddCurrentVowRankPoint()");
    // The cast makes a failure print the vow as a number; an 8-bit value could be printed as a
    // character.
    EXPECT_EQ(c.after, player().GetVowPoint(c.vow)) << int(c.vow);
  }
}

TEST_F(OnlineMethodsTest, RandomPicksTestTheListFirst) {
  // An empty list: -1 (no value taken modulo 0).
  EXPECT_EQ("-1", Eval("proxy:GetPlayerId_Random()"));
  EXPECT_EQ("-1", Eval("proxy:GetEnemyPlayerId_Random(0)"));
  // With one player each random value leads to index 0, so the result is known without fixing the
  // random source.
  world.players = {{10001, 0}};
  EXPECT_EQ("10001", Eval("proxy:GetPlayerId_Random()"));
  EXPECT_EQ("10001", Eval("proxy:GetPlayerId_Random()"));
  // Enemies of a type-2 asker are 0, 1 and 8; of the others 2; other askers have none.
  world.players = {{10001, 2}, {10002, 2}};
  EXPECT_EQ("-1", Eval("proxy:GetEnemyPlayerId_Random(2)"));
  EXPECT_EQ("-1", Eval("proxy:GetEnemyPlayerId_Random(5)"));
  // Kept in a variable because a second call could pick the other player, and the two comparisons
  // would then judge different picks.
  const std::string enemy = Eval("proxy:GetEnemyPlayerId_Random(8)");
  EXPECT_TRUE(enemy == "10001" || enemy == "10002") << enemy;
  world.players = {{10001, 0}, {10002, 2}, {10003, 1}};
  // Several rounds make it likelier that a wrong pick shows up. Asker type 2 may get 10001 or
  // 10003; for type 1 just 10002 qualifies, so that answer is exact.
  for (int i = 0; i < 6; ++i) {
    const std::string picked = Eval("proxy:GetEnemyPlayerId_Random(2)");
    EXPECT_TRUE(picked == "10001" || picked == "10003") << picked;
    EXPECT_EQ("10002", Eval("proxy:GetEnemyPlayerId_Random(1)"));
  }
  NS_ZARN::DestroyEventMan();
  // The player list is still full, so -1 comes from the missing event manager.
  EXPECT_EQ("-1", Eval("proxy:GetPlayerId_Random()"));
  NS_ZARN::CreateEventMan();
}

TEST_F(OnlineMethodsTest, TendencyValuesByAreaAndIndex) {
  // The fractions check that values are cut towards zero: -12.7 reads as -12, where rounding down
  // would give -13, and 150.9 reads as 150.
  qwc().character = {-12.7f, 150.9f};
  // Index 2 belongs to area 3: the table starts with area 1.
  qwc().areaTendency[2] = {33.0f, -44.0f};
  const tl_float32 shared[2] = {5.5f, -6.5f};
  // Copies the float's four bytes as they are, so the reserved field holds its bit pattern and not
  // a converted number.
  std::memcpy(&qwc().reservedB[0], &shared[0], 4);
  std::memcpy(&qwc().reservedB[1], &shared[1], 4);
  EXPECT_EQ("-12", Eval("proxy:GetQWC(0)"));
  EXPECT_EQ("150", Eval("proxy:GetLocalQWC(1)"));
  // The pair has indexes 0 and 1; any value from index 2 would come from outside it.
  EXPECT_EQ("0", Eval("proxy:GetQWC(2)"));
  // Area 3 reads its own pair; area 10 (and 0) the shared one.
  EXPECT_EQ("33", Eval("proxy:GetGlobalQWC(0)"));
  EXPECT_EQ("-44", Eval("proxy:GetGlobalQWC(1)"));
  for (tl_int32 area : {10, 0}) {
    world.mapId = area << 24;
    EXPECT_EQ("5", Eval("proxy:GetGlobalQWC(0)")) << area;
    EXPECT_EQ("-6", Eval("proxy:GetGlobalQWC(1)")) << area;
  }
  // Without a change row nothing moves and the answer is false.
  EXPECT_EQ("false", Eval("proxy:AddQWC(4242, false)"));
  EXPECT_EQ("false", Eval("proxy:IsSuccessQWC(4242)"));
  // Compared as the stored float, since a small change could hide behind the whole number that
  // GetQWC returns.
  EXPECT_EQ(-12.7f, qwc().character.x);
  NS_ZARN::DestroyEventMan();
  EXPECT_EQ("0", Eval("proxy:GetQWC(0)"));
  NS_ZARN::CreateEventMan();
  Eval("proxy:SetSosSignWarp()");
  EXPECT_EQ(1, NS_ZARN::GameMan::GetInstance()->sosSignWarp);
}

TEST_F(OnlineMethodsTest, PlayerTypesPartyCountsAndSummons) {
  struct Type {
    tl_int32 chrType;
    const char* live;
    const char* white;
    const char* black;
    const char* grey;
    const char* intruder;
    const char* coliseum;
  };
  // Each row has a single true, so every check is also tested against the five types it must
  // reject.
  const Type types[] = {{0, "true", "false", "false", "false", "false", "false"},
                        {1, "false", "true", "false", "false", "false", "false"},
                        {2, "false", "false", "true", "false", "false", "false"},
                        {8, "false", "false", "false", "true", "false", "false"},
                        {12, "false", "false", "false", "false", "true", "false"},
                        {13, "false", "false", "false", "false", "false", "true"}};
  for (const Type& t : types) {
    world.localType = t.chrType;
    EXPECT_EQ(t.live, Eval("proxy:IsLivePlayer()")) << t.chrType;
    EXPECT_EQ(t.white, Eval("proxy:IsWhiteGhost()")) << t.chrType;
    EXPECT_EQ(t.black, Eval("proxy:IsBlackGhost()")) << t.chrType;
    EXPECT_EQ(t.grey, Eval("proxy:IsGreyGhost()")) << t.chrType;
    EXPECT_EQ(t.intruder, Eval("proxy:IsIntruder()")) << t.chrType;
    EXPECT_EQ(t.coliseum, Eval("proxy:IsColiseumGhost()")) << t.chrType;
  }
  // The summon animation: 6952 only for a white ghost of vow 3.
  struct Anim {
    tl_int32 chrType;
    tl_uint8 vow;
    const char* id;
  };
  // The first row has the right type with another vow, the last the right vow with another type;
  // neither alone is enough for 6952.
  for (const Anim& a : {Anim{1, 2, "6951"}, Anim{1, 3, "6952"}, Anim{0, 3, "6951"}}) {
    world.localType = a.chrType;
    player().param.VowType = a.vow;
    EXPECT_EQ(a.id, Eval("proxy:GetSummonAnimId()")) << a.chrType << " " << int(a.vow);
  }
  // The clear-session count: the members above 1, else 4.
  for (const auto& [members, stored] : {std::pair<tl_int32, tl_int32>{1, 4}, {0, 4}, {3, 3}}) {
    world.members = members;
    Eval("proxy:SetClearSesiionCount()");
    EXPECT_EQ(stored, NS_ZARN::ZarnEventMan::GetInstance()->clearSessionCount) << members;
  }
  player().param.humanity = 0;
  EXPECT_EQ("true", Eval("proxy:IsDead_NextGreyGhost()"));
  player().param.humanity = 3;
  EXPECT_EQ("false", Eval("proxy:IsDead_NextGreyGhost()"));
  // The hero points are read from the same humanity field that decides the grey ghost answer.
  EXPECT_EQ("3", Eval("proxy:GetHeroPoint()"));
  Eval("proxy:IncrementCoopPlaySuccessCount()");
  EXPECT_EQ(1, player().param.CoopPlaySuccessCount);
  // The mini-block index of the player's mini-block number.
  NS_ZARN::ZarnEventMan::GetInstance()->proxy = &proxy;
  // The thousands are multiplied by 10000 and the rest is added to 4000: 1500 gives 10000 + 4000 +
  // 500 = 14500, and 999 gives 4999. A negative number gives -1, and so does 2147483647, whose
  // result would not fit in 32 bits.
  for (const auto& [number, index] : {std::pair<tl_int32, tl_int32>{0, 4000}, {1500, 14500}, {-1, -1}, {999, 4999}, {2147483647, -1}}) {
    world.miniBlock = number;
    // True means that the player's number could be read; the stored index may still be -1.
    EXPECT_EQ("true", Eval("proxy:SetMiniBlockIndex()"));
    EXPECT_EQ(index, NS_ZARN::GameMan::GetInstance()->miniBlockIndex) << number;
  }
  // The proxy belongs to the fixture, so the manager's pointer to it is cleared as soon as the
  // rows are done.
  NS_ZARN::ZarnEventMan::GetInstance()->proxy = nullptr;
  EXPECT_EQ(-1, NS_ZARN::ZarnEventProxy::MiniBlockIndexOf(1500));  // no proxy: -1
  world.localPlayer = false;
  // Without the local player GetChrMiniBlock answers false, and the method passes that on.
  EXPECT_EQ("false", Eval("proxy:SetMiniBlockIndex()"));
  world.localPlayer = true;
  // The summon values without a sign manager or event manager: -1 and 0.
  EXPECT_EQ("-1", Eval("proxy:GetSummonBlackResult()"));
  NS_ZARN::ZarnEventMan::GetInstance()->joinKind = 2;
  // The value is read from the manager's joinKind, so it falls back to 0 once the manager is gone.
  EXPECT_EQ("2", Eval("proxy:GetTempSummonParam()"));
  NS_ZARN::DestroyEventMan();
  EXPECT_EQ("0", Eval("proxy:GetTempSummonParam()"));
  NS_ZARN::CreateEventMan();
}

}  // namespace
}  // namespace eventtest
