// The event scripts' player-type, party, session and summon methods called from Lua
// against fake players, game data and online links: the network players' types, the grey
// rule, the name tags, the matching rule, the remote slots counted and picked, the sign
// and summon requests, the world-state snapshots, the bloodstain bookkeeping of a death and
// the methods that test the event manager before reading it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::GameDataMan;
using NS_ZARN::PlayerGameData;

class TypesWorld : public NS_ZARN::EventConditionLinks,
                   public NS_ZARN::EventSessionLinks,
                   public NS_ZARN::EventActorLinks,
                   public NS_ZARN::EventManLinks {
 public:
  bool localPlayer = true;
  tl_int32 localType = 0;
  tl_int32 sessionState = 0;
  tl_int32 party = 1;
  tl_int32 miniBlock = 5;
  Vec4 at = {1, 2, 3, 1};
  std::vector<std::pair<tl_int32, tl_int32>> typesSet;  // entity, type
  int reapplied = 0;
  std::vector<tl_int32> signsSent;
  TypesWorld() {
    NS_ZARN::EventConditionLinks::Set(this);
    NS_ZARN::EventSessionLinks::Set(this);
    NS_ZARN::EventActorLinks::Set(this);
    NS_ZARN::EventManLinks::Set(this);
  }
  ~TypesWorld() override {
    NS_ZARN::EventConditionLinks::Set(nullptr);
    NS_ZARN::EventSessionLinks::Set(nullptr);
    NS_ZARN::EventActorLinks::Set(nullptr);
    NS_ZARN::EventManLinks::Set(nullptr);
  }
  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = (id == 10000 && localPlayer) || id == 10002;
    c.chrType = localType;
    c.position = id == 10002 ? Vec4{7, 8, 9, 1} : at;
    return c;
  }
  bool GetChrRotationAngles(tl_int32, tl_float32 out[4]) override {
    out[0] = 0.0f, out[1] = 1.25f, out[2] = 0.0f, out[3] = 0.0f;
    return true;
  }
  // Player 10002 stands above a floor whose surface lies at -0.5.
  Vec4 PlaceOnChrGround(tl_int32 id, const Vec4& p) override { return id == 10002 ? Vec4{p.x, -0.5f, p.z, 1} : p; }
  tl_int32 GetCurrentMapId() override { return 0x0A000100; }
  bool GetChrMiniBlock(tl_int32 id, tl_int32* number) override {
    if (!GetChr(id).exists) return false;
    *number = miniBlock;
    return true;
  }
  void SendLocalPlayerSummonSign(tl_int32 kind) override { signsSent.push_back(kind); }
  std::vector<tl_int32> hostile;
  bool IsChrHostileToLocalPlayer(tl_int32 id) override {
    return std::find(hostile.begin(), hostile.end(), id) != hostile.end();
  }
  tl_int32 GetSessionState() override { return sessionState; }
  void SetChrType(tl_int32 entityId, tl_int32 type, bool) override { typesSet.push_back({entityId, type}); }
  void ReapplyChrType(tl_int32) override { ++reapplied; }
  tl_int32 GetPartySize() override { return party; }
  std::vector<tl_int32> tendencyResets;
  std::vector<std::pair<tl_int32, tl_int32>> netMasks;  // entity, mask
  bool ResetTendencySpEffect(tl_int32 entityId) override {
    if (!GetChr(entityId).exists) return false;
    tendencyResets.push_back(entityId);
    return true;
  }
  void SetNetUpdateMask(tl_int32 entityId, tl_int32 mask) override { netMasks.push_back({entityId, mask}); }
};

class SummonOnline : public FakeOnline {
 public:
  tl_int32 guestRole = -1;
  tl_int32 whiteGhosts = 0;
  bool signMan = true, stainMan = true;
  std::vector<std::pair<tl_int32, std::u16string>> tags;
  std::vector<std::u16string> ownersRemoved;
  std::vector<Vec4> heroStains;
  std::vector<tl_int32> reloads;
  int signsCleared = 0, marksDropped = 0, marksRebuilt = 0, leaves = 0, withdrawnAll = 0;
  tl_int32 locked = -1;
  std::vector<tl_uint8> chrState{1, 2, 3}, objState;
  tl_int32 GetGuestRole() override { return guestRole; }
  tl_int32 GetWhiteGhostCount() override { return whiteGhosts; }
  void SetMessageTagText(tl_int32 row, const tl_uint16* text) override {
    tags.push_back({row, std::u16string(reinterpret_cast<const char16_t*>(text))});
  }
  bool HasSignManager() override { return signMan; }
  bool RemoveSignsOfOwner(const tl_uint16* name) override {
    ownersRemoved.push_back(reinterpret_cast<const char16_t*>(name));
    return true;
  }
  void ClearSigns() override { ++signsCleared; }
  void WithdrawAllOwnSigns() override { ++withdrawnAll; }
  bool HasStainManager() override { return stainMan; }
  void PlaceHeroStain(const Vec4& p, const tl_float32*) override { heroStains.push_back(p); }
  void DropOwnMark() override { ++marksDropped; }
  void RebuildOwnMark() override { ++marksRebuilt; }
  void BeginLeaveSession() override { ++leaves; }
  int memberLocks = 0;
  void LockSessionMembers() override {
    ++memberLocks;
    NS_ZARN::EventOnlineLinks::LockSessionMembers();
  }
  int releases = 0;
  void LeaveSessionAndReleaseMembers() override {
    ++releases;
    NS_ZARN::EventOnlineLinks::LeaveSessionAndReleaseMembers();
  }
  std::vector<std::pair<tl_int32, bool>> vowCounts;  // vow, skip the local player
  tl_int32 CountPartyMembersOfVow(tl_int32 vow, bool skipLocal) override {
    vowCounts.push_back({vow, skipLocal});
    return skipLocal ? 1 : 2;
  }
  void SetSessionLock(bool on) override { locked = on ? 1 : 0; }
  void RequestSessionReload(tl_int32 r) override { reloads.push_back(r); }
  static tl_int32 Write(const std::vector<tl_uint8>& state, tl_uint8* out, tl_int32 capacity) {
    const tl_int32 n = static_cast<tl_int32>(state.size());
    if (out && capacity >= n) std::copy(state.begin(), state.end(), out);
    return n;
  }
  tl_int32 WriteChrState(tl_uint8* out, tl_int32 capacity) override { return Write(chrState, out, capacity); }
  tl_int32 WriteObjState(tl_uint8* out, tl_int32 capacity) override { return Write(objState, out, capacity); }
};

class PlayerTypeAndSummonMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NS_ZARN::GameMan::Create();
    GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
    local().param.PlayerNo = 0;
  }
  void TearDown() override {
    // The proxy is the test's own: the manager must not free it.
    if (NS_ZARN::ZarnEventMan::GetInstance()) man().proxy = nullptr;
    NS_ZARN::DestroyEventMan();
    GameDataMan::DeleteGameDataMan();
    NS_ZARN::GameMan::Destroy();
  }
  std::string Eval(const std::string& expression) { return EvalLua(proxy, expression); }
  PlayerGameData& local() { return *GameDataMan::GetInstance()->GetLocalPlayerGameData(); }
  // A remote slot in use with its player number, type, invasion and vow.
  PlayerGameData& Remote(tl_int32 slot, tl_int32 playerNo, tl_int32 chrType, tl_uint8 invade = 0, tl_uint8 vow = 0) {
    GameDataMan* data = GameDataMan::GetInstance();
    data->TakeRemoteSlot(slot);
    PlayerGameData& p = *data->GetRemotePlayerGameData(slot);
    p.param.PlayerNo = playerNo;
    p.param.ChrType = chrType;
    p.param.InvadeType = invade;
    p.param.VowType = vow;
    return p;
  }
  static void Name(PlayerGameData& p, const char16_t* name) {
    for (int i = 0; i < 17; ++i) p.param.Name[i] = 0;
    for (int i = 0; name[i] && i < 16; ++i) p.param.Name[i] = name[i];
  }
  NS_ZARN::GameMan& game() { return *NS_ZARN::GameMan::GetInstance(); }
  NS_ZARN::ZarnEventMan& man() { return *NS_ZARN::ZarnEventMan::GetInstance(); }

  ScriptScope scope;
  TypesWorld world;
  SummonOnline online;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(PlayerTypeAndSummonMethodsTest, NetworkPlayersByNumberAndTheGreyRule) {
  Remote(0, 4, 2);
  Remote(1, 6, 8);
  EXPECT_EQ("2", Eval("proxy:GetNetPlayerChrType(4)"));
  EXPECT_EQ("-1", Eval("proxy:GetNetPlayerChrType(9)"));
  EXPECT_EQ("true", Eval("proxy:IsBlackGhost_NetPlayer(4)"));
  EXPECT_EQ("true", Eval("proxy:IsGreyGhost_NetPlayer(6)"));
  EXPECT_EQ("false", Eval("proxy:IsWhiteGhost_NetPlayer(6)"));
  EXPECT_EQ("true", Eval("proxy:IsLiveNetPlayer(0)"));  // the local record, type 0
  EXPECT_EQ("false", Eval("proxy:IsLiveNetPlayer(9)"));
  // The grey rule: a player not live before this life turns grey; else live or grey
  // players turn grey and any other live.
  struct Case {
    tl_int32 previous, current, result;
  };
  const Case cases[] = {{0, 1, 0}, {0, 0, 8}, {0, 8, 8}, {0, 2, 0}, {1, 1, 8}, {8, 2, 8}};
  for (const Case& c : cases) {
    game().playerTypeMemory[1] = c.previous;
    world.localType = c.current;
    world.typesSet.clear();
    Eval("proxy:SetChrTypeDataGrey()");
    EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10000, c.result}}), world.typesSet)
        << c.previous << " " << c.current;
    GameDataMan::GetInstance()->m_nextChrType = -1;
    Eval("proxy:SetChrTypeDataGreyNext()");
    EXPECT_EQ(c.result, GameDataMan::GetInstance()->m_nextChrType) << c.previous << " " << c.current;
  }
  EXPECT_EQ("true", Eval("proxy:IsPrevGreyGhost()"));
  EXPECT_EQ("true", Eval("proxy:RevivePlayerNext()"));
  EXPECT_EQ(0, GameDataMan::GetInstance()->m_nextChrType);
  // SetChrType takes the types up to 13 only.
  world.typesSet.clear();
  Eval("proxy:SetChrType(10000, 13)");
  Eval("proxy:SetChrType(10000, 14)");
  Eval("proxy:SetChrType(10000, -1)");
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10000, 13}}), world.typesSet);
  local().param.ArcheType = 3;
  EXPECT_EQ("true", Eval("proxy:IsJobType(3)"));
  EXPECT_EQ("false", Eval("proxy:IsJobType(4)"));
}

TEST_F(PlayerTypeAndSummonMethodsTest, NameTagsMatchingAndTheRemoteSlots) {
  PlayerGameData& b = Remote(0, 7, 2, 7, 0);
  Name(b, u"Oswin");
  const std::pair<int, tl_int32> rows[] = {{0, 317}, {1, 318}, {2, 320}, {3, 319}, {9, 0}};
  for (const auto& [kind, row] : rows) {
    online.tags.clear();
    EXPECT_EQ("true", Eval("proxy:EventTagInsertString_forPlayerNo(" + std::to_string(kind) + ", 7)"));
    EXPECT_EQ((std::vector<std::pair<tl_int32, std::u16string>>{{row, u"Oswin"}}), online.tags) << kind;
  }
  EXPECT_EQ("false", Eval("proxy:EventTagInsertString_forPlayerNo(2, 8)"));
  // The matching rule by B's invasion type.
  struct Case {
    tl_uint8 invadeB, vowA, vowB;
    tl_int32 typeB;
    const char* matches;
  };
  const Case cases[] = {{7, 6, 0, 2, "true"}, {7, 5, 0, 2, "false"}, {8, 1, 7, 0, "true"},  {8, 7, 7, 0, "false"},
                        {9, 1, 8, 0, "true"}, {9, 8, 8, 0, "false"}, {10, 0, 5, 0, "true"}, {10, 0, 4, 0, "false"},
                        {3, 0, 0, 0, "true"}};
  for (const Case& c : cases) {
    b.param.InvadeType = c.invadeB;
    b.param.VowType = c.vowB;
    b.param.ChrType = c.typeB;
    local().param.VowType = c.vowA;
    EXPECT_EQ(c.matches, Eval("proxy:IsMatchingMultiPlay(0, 7)")) << int(c.invadeB) << " " << int(c.vowA);
  }
  // A black B against an A deep in the negative mini-blocks never matches.
  b.param.InvadeType = 7, b.param.ChrType = 2, local().param.VowType = 6;
  world.miniBlock = -10;
  EXPECT_EQ("false", Eval("proxy:IsMatchingMultiPlay(0, 7)"));
  EXPECT_EQ("false", Eval("proxy:IsMatchingMultiPlay(0, 9)"));
  // Invasion type 7 counted in the remote slots (and the local player only as a guest).
  Remote(1, 11, 1, 7);
  Remote(2, 12, 1, 3);
  local().param.InvadeType = 7;
  EXPECT_EQ("2", Eval("proxy:GetPartyMemberNum_InvadeType(7)"));
  world.sessionState = 6;
  EXPECT_EQ("3", Eval("proxy:GetPartyMemberNum_InvadeType(7)"));
  const std::string picked = Eval("proxy:GetPlayerNo_LotDazuMultiItem()");
  EXPECT_TRUE(picked == "7" || picked == "11") << picked;
  GameDataMan::GetInstance()->ReleaseRemoteSlot(0);
  GameDataMan::GetInstance()->ReleaseRemoteSlot(1);
  EXPECT_EQ("-1", Eval("proxy:GetPlayerNo_LotDazuMultiItem()"));
  // The leave request of a remote slot; the local record has none.
  Eval("proxy:ReqularLeavePlayer(12)");
  Eval("proxy:ReqularLeavePlayer(0)");
  EXPECT_EQ(1, GameDataMan::GetInstance()->GetRemoteFlag(12));
  EXPECT_EQ(0, GameDataMan::GetInstance()->GetRemoteFlag(0));
  // The friend members need a living, white or grey local player.
  online.whiteGhosts = 1;
  local().param.ChrType = 8;
  EXPECT_EQ("true", Eval("proxy:IsInParty_FriendMember()"));
  local().param.ChrType = 2;
  EXPECT_EQ("false", Eval("proxy:IsInParty_FriendMember()"));
  EXPECT_EQ("1", Eval("proxy:GetWhiteGhostCount()"));
  // An enemy among the remote slots in use (slot 2 of three: the character 10003).
  EXPECT_EQ("false", Eval("proxy:IsInParty_EnemyMember()"));
  world.hostile = {10001};  // slot 0 is not in use any more
  EXPECT_EQ("false", Eval("proxy:IsInParty_EnemyMember()"));
  world.hostile = {10003};
  EXPECT_EQ("true", Eval("proxy:IsInParty_EnemyMember()"));
  Eval("proxy:LockSession()");
  EXPECT_EQ(1, online.locked);
  EXPECT_EQ(1, online.memberLocks);
  Eval("proxy:UnLockSession()");
  EXPECT_EQ(0, online.locked);
  Eval("proxy:LeaveSession()");
  EXPECT_EQ(1, online.leaves);
  EXPECT_EQ(1, online.releases);
}

TEST_F(PlayerTypeAndSummonMethodsTest, PartyVowCountsTendencyResetsAndNetworkUpdateMasks) {
  // The local player's own entry is left out when asked, unless it is a guest's (a
  // client's session or a guest role in the party).
  struct Case {
    tl_int32 sessionState, guestRole;
    bool excludeSelf, skipped;
  };
  const Case cases[] = {{3, -1, true, true}, {3, -1, false, false}, {6, -1, true, false}, {0, 1001, true, false}};
  for (const Case& c : cases) {
    world.sessionState = c.sessionState;
    online.guestRole = c.guestRole;
    online.vowCounts.clear();
    const std::string call = std::string("proxy:GetPartyMemberNum_VowType(3, ") + (c.excludeSelf ? "true" : "false") + ")";
    EXPECT_EQ(c.skipped ? "1" : "2", Eval(call)) << call << " " << c.sessionState << " " << c.guestRole;
    ASSERT_EQ(1u, online.vowCounts.size());
    EXPECT_EQ(3, online.vowCounts[0].first);
    EXPECT_EQ(c.skipped, online.vowCounts[0].second);
  }
  // The tendency effects start over for a character found, and answer false without one.
  EXPECT_EQ("true", Eval("proxy:ResetEventQwcSpEffect(10002)"));
  EXPECT_EQ("false", Eval("proxy:ResetEventQwcSpEffect(10009)"));
  EXPECT_EQ((std::vector<tl_int32>{10002}), world.tendencyResets);
  // The network-update mask: every part, then the normal updates.
  Eval("proxy:RequestForceUpdateNetwork(10002)");
  Eval("proxy:RequestNormalUpdateNetwork(10002)");
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10002, 0xFFF}, {10002, 0}}), world.netMasks);
  // The next stage leaves the session and releases the leaving members outside online
  // play only.
  NS_ZARN::GameMan::GetInstance()->onlineMode = 1;
  EXPECT_EQ("true", Eval("proxy:WarpNextStageKick()"));
  EXPECT_EQ(0, online.releases);
  NS_ZARN::GameMan::GetInstance()->onlineMode = 0;
  EXPECT_EQ("true", Eval("proxy:WarpNextStageKick()"));
  EXPECT_EQ(1, online.releases);
  EXPECT_EQ(1, online.leaves);
}

TEST_F(PlayerTypeAndSummonMethodsTest, SignRequestsSummonsAndSnapshots) {
  EXPECT_EQ("true", Eval("proxy:SetSosSignPos()"));
  EXPECT_EQ(3.0f, game().sosSignPos.z);
  EXPECT_EQ(1.25f, game().sosSignDir.y);
  EXPECT_EQ(0x0A000100, game().sosSignMapUid);
  man().proxy = &proxy;
  world.miniBlock = 1500;
  EXPECT_EQ("true", Eval("proxy:SetForceJoinBlackRequest()"));
  EXPECT_EQ((std::vector<tl_int32>{1}), world.signsSent);
  EXPECT_EQ(14500, game().miniBlockIndex);
  // The summon request: the index kept, every sign withdrawn; refused without a sign manager.
  man().ownSignActive = 1;
  EXPECT_EQ("true", Eval("proxy:SummonBlackRequest(0)"));
  EXPECT_EQ(14500, man().summonMiniBlockIndex);
  EXPECT_EQ(1, online.withdrawnAll);
  EXPECT_EQ(0, man().ownSignActive);
  online.signMan = false;
  EXPECT_EQ("false", Eval("proxy:SummonBlackRequest(0)"));
  // A summoned player's signs go by its name; the event manager is tested first.
  Name(Remote(0, 3, 1), u"Brannoc");
  Eval("proxy:SummonSuccess(3)");
  Eval("proxy:SummonSuccess(5)");
  EXPECT_EQ((std::vector<std::u16string>{u"Brannoc"}), online.ownersRemoved);
  Eval("proxy:ClearSosSign()");
  EXPECT_EQ(1, online.signsCleared);
  man().joinKind = 2;
  game().forceSummonedCount = 1;
  EXPECT_EQ("true", Eval("proxy:IsForceSummoned()"));
  Eval("proxy:ResetSummonParam()");
  EXPECT_EQ(0, man().joinKind);
  EXPECT_EQ("false", Eval("proxy:IsForceSummoned()"));
  // The snapshots: outside the client state and as no guest, no reload request; an empty
  // object state keeps the one stored.
  const tl_uint8 keep[2] = {9, 9};
  game().StoreObjState(true, 2, keep);
  Eval("proxy:SummonedMapReload()");
  tl_int32 size = 0;
  const tl_uint8* chr = static_cast<const tl_uint8*>(game().GetChrState(true, &size));
  ASSERT_EQ(3, size);
  EXPECT_EQ(3, chr[2]);
  game().GetObjState(true, &size);
  EXPECT_EQ(2, size);
  EXPECT_TRUE(online.reloads.empty());
  online.guestRole = 1;
  Eval("proxy:SummonedMapReload()");
  EXPECT_EQ((std::vector<tl_int32>{3}), online.reloads);
  Eval("proxy:ClearMyWorldState()");
  EXPECT_FALSE(game().HasChrState(true));
  EXPECT_FALSE(game().HasObjState(true));
  man().proxy = nullptr;
}

TEST_F(PlayerTypeAndSummonMethodsTest, BloodstainsOfADeathAndTheEventManagerTestedFirst) {
  GameDataMan* data = GameDataMan::GetInstance();
  // A live player's death: the stain valid, the own mark rebuilt.
  local().param.ChrType = 0;
  EXPECT_EQ("true", Eval("proxy:ParamInitialize()"));
  EXPECT_EQ(1, data->m_ownBloodStainPresent);
  EXPECT_EQ(1, online.marksRebuilt);
  // A grey ghost alone turns grey again; with a party, or any other type, the mark goes.
  local().param.ChrType = 8;
  EXPECT_EQ("true", Eval("proxy:ParamInitialize()"));
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10000, 8}}), world.typesSet);
  world.party = 2;
  EXPECT_EQ("true", Eval("proxy:ParamInitialize()"));
  EXPECT_EQ(0, data->m_ownBloodStainPresent);
  local().param.ChrType = 1;
  world.party = 1;
  data->m_ownBloodStainPresent = 1;
  EXPECT_EQ("true", Eval("proxy:ParamInitialize()"));
  EXPECT_EQ(0, data->m_ownBloodStainPresent);
  EXPECT_EQ(2, online.marksDropped);
  // The hero stain stands at the player of the slot.
  Remote(1, 4, 1);
  Eval("proxy:CreateHeroBloodStain(4)");
  Eval("proxy:CreateHeroBloodStain(0)");
  Eval("proxy:CreateHeroBloodStain(9)");
  ASSERT_EQ(2u, online.heroStains.size());
  EXPECT_EQ(7.0f, online.heroStains[0].x);
  EXPECT_EQ(-0.5f, online.heroStains[0].y) << "the stain lies on the ground";
  EXPECT_EQ(9.0f, online.heroStains[0].z);
  EXPECT_EQ(1.0f, online.heroStains[1].x);
  EXPECT_EQ(2.0f, online.heroStains[1].y);
  EXPECT_EQ("false", Eval("proxy:InvalidMyHeroBloodMarkInfo()"));
  EXPECT_EQ("0", Eval("proxy:GetMyBloodBlockId()"));
  EXPECT_EQ("false", Eval("proxy:IsRankingData(1)"));
  // Without an event manager these read and change nothing.
  NS_ZARN::DestroyEventMan();
  Eval("proxy:CreateHeroBloodStain(4)");
  Eval("proxy:SummonSuccess(4)");
  Eval("proxy:ResetSummonParam()");
  EXPECT_EQ("0", Eval("proxy:GetTempSummonParam()"));
  EXPECT_EQ("false", Eval("proxy:InvalidMyBloodMarkInfo()"));
  EXPECT_EQ(2u, online.heroStains.size());
  EXPECT_TRUE(online.ownersRemoved.empty());
  NS_ZARN::CreateEventMan();
}

}  // namespace
}  // namespace eventtest
