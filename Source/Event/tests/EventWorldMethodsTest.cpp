// The event scripts' world methods called from Lua: warps and map changes into the game
// manager, the restarts, the blood mark, the map destinations and their normalisation,
// the return state, and the progress counters, bonuses and penalties in the game data;
// against a fake world of the local player, one enemy (1000200), one map point (3000) and
// a layout start point (3001), with the real game manager and game-data manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::EventActorLinks;
using NS_ZARN::EventConditionLinks;
using NS_ZARN::EventWorldLinks;
using NS_ZARN::GameDataMan;
using NS_ZARN::GameMan;

struct MapPlacement {
  tl_int32 entity;
  Vec4 position, rotation;
  bool restart;
};

class MapWorld : public EventConditionLinks, public EventActorLinks, public EventWorldLinks {
 public:
  std::map<tl_int32, tl_int32> chrTypes{{10000, 0}, {1000200, -1}};
  tl_int32 currentMap = 12 << 24 | 1 << 16;
  tl_uint32 menuFlags = 0;
  std::vector<MapPlacement> placed;
  std::vector<tl_int32> closed;
  tl_int32 leaves = 0, plainRestores = 0, revives = 0;
  std::map<tl_int32, tl_int32> areaSoul{{500, 1000}};
  tl_float32 multiBonus = 0.0f;
  std::vector<tl_int32> soulAdded;
  NS_ZARN::EventActionRecord playerRecord;

  MapWorld() {
    EventConditionLinks::Set(this);
    EventActorLinks::Set(this);
    EventWorldLinks::Set(this);
  }
  ~MapWorld() override {
    EventConditionLinks::Set(nullptr);
    EventActorLinks::Set(nullptr);
    EventWorldLinks::Set(nullptr);
  }

  Chr GetChr(tl_int32 id) override {
    Chr c;
    auto it = chrTypes.find(id);
    if (it == chrTypes.end()) return c;
    c.exists = true;
    c.chrType = it->second;
    c.position = {1.0f, 2.0f, 3.0f, 1.0f};
    return c;
  }
  tl_int32 GetCurrentMapId() override { return currentMap; }
  tl_uint32 GetMenuStateFlags() override { return menuFlags; }

  bool GetMapPoint(tl_int32 id, Vec4* position, Vec4* rotation) override {
    if (id != 3000) return false;
    *position = {5.0f, 0.0f, 6.0f, 1.0f};
    *rotation = {0.0f, 0.5f, 0.0f, 0.0f};
    return true;
  }
  bool GetEventAction(tl_int32 id, NS_ZARN::EventActionRecord* out) override {
    if (id != 10000) return false;
    *out = playerRecord;
    return true;
  }
  bool PutEventAction(tl_int32 id, const NS_ZARN::EventActionRecord& record) override {
    if (id != 10000) return false;
    playerRecord = record;
    return true;
  }

  bool FindStartPoint(tl_int32 id, Vec4* position, Vec4* rotation) override {
    // The layout's start point 3001; any other id gets the first (at the origin).
    *position = id == 3001 ? Vec4{7.0f, 0.0f, 8.0f, 1.0f} : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    *rotation = {0.0f, 1.0f, 0.0f, 0.0f};
    return true;
  }
  bool PlaceChr(tl_int32 id, const Vec4& position, const Vec4& rotation) override {
    if (!chrTypes.count(id)) return false;
    placed.push_back({id, position, rotation, false});
    return true;
  }
  bool RestartChr(tl_int32 id, const Vec4& position, const Vec4& rotation) override {
    if (!chrTypes.count(id)) return false;
    placed.push_back({id, position, rotation, true});
    return true;
  }
  void ReviveLocalPlayer() override { ++revives; }
  bool RestorePlainPlayer(bool) override {
    if (!chrTypes.count(10000)) return false;
    ++plainRestores;
    return true;
  }
  void LeaveSessionForMapChange() override { ++leaves; }
  void CloseMenus(tl_int32 mode) override { closed.push_back(mode); }
  bool GetAreaClearSoul(tl_int32 row, tl_int32* soul) override {
    auto it = areaSoul.find(row);
    if (it == areaSoul.end()) return false;
    *soul = it->second;
    return true;
  }
  tl_float32 MultiBonusAt(tl_int32) override { return multiBonus; }
  void AddLocalSoul(tl_int32 amount) override {
    soulAdded.push_back(amount);
    EventWorldLinks::AddLocalSoul(amount);
  }
};

class WorldMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameMan::Create();
    GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
  }
  void TearDown() override {
    NS_ZARN::DestroyEventMan();
    GameDataMan::DeleteGameDataMan();
    GameMan::Destroy();
  }
  std::string Eval(const std::string& expression) { return EvalLua(proxy, expression); }
  GameMan& game() { return *GameMan::GetInstance(); }
  GameDataMan& data() { return *GameDataMan::GetInstance(); }
  NS_ZARN::PlayerGameData& player() { return *data().GetLocalPlayerGameData(); }
  void ClearRequest() {
    game().warpRequested = 0;
    game().mapUid = -1;
    game().startEntityId = -1;
  }

  ScriptScope scope;
  MapWorld world;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

constexpr tl_int32 kM10_01 = 10 << 24 | 1 << 16;

TEST_F(WorldMethodsTest, MapChangeRequestsIntoTheGameManager) {
  struct Row {
    const char* call;
    tl_int32 map, point;
  };
  const Row rows[] = {
      {"proxy:WarpNextStage_Bonfire(1010998)", kM10_01, 1010998},
      {"proxy:WarpNextStage(10, 1, 0, 0, 1010100)", kM10_01, 1010100},
      // Each number is taken as a byte.
      {"proxy:WarpNextStage(266, 257, 0, 0, 5)", kM10_01 | 0, 5},
      {"proxy:WarpNextStage_Bonfire(1810961)", 18 << 24 | 1 << 16, 1810961},
  };
  for (const Row& row : rows) {
    ClearRequest();
    Eval(row.call);
    EXPECT_EQ(1, game().warpRequested) << row.call;
    EXPECT_EQ(row.map, game().mapUid) << row.call;
    EXPECT_EQ(row.point, game().startEntityId) << row.call;
  }
  // WarpNextStage answers true; the local player's type is kept over the change and the
  // session is left, unless the stay-in-session byte holds it.
  world.chrTypes[10000] = 8;
  const tl_int32 leaves = world.leaves;
  EXPECT_EQ("true", Eval("proxy:WarpNextStage(10, 1, 0, 0, 1010980)"));
  EXPECT_EQ(8, data().m_savedChrType);
  EXPECT_EQ(leaves + 1, world.leaves);
  game().stayInSession = 1;
  Eval("proxy:WarpNextStage(10, 1, 0, 0, 1010980)");
  EXPECT_EQ(leaves + 1, world.leaves);
  // Without a local player the kept type is -1.
  world.chrTypes.erase(10000);
  Eval("proxy:WarpNextStage_Bonfire(1010998)");
  EXPECT_EQ(-1, data().m_savedChrType);
}

TEST_F(WorldMethodsTest, WarpsAndRestarts) {
  // Warp to a map point takes its placement; to an id without one, the layout's start
  // point with that id; either way it answers true.
  EXPECT_EQ("true", Eval("proxy:Warp(1000200, 3000)"));
  ASSERT_EQ(1u, world.placed.size());
  EXPECT_EQ(5.0f, world.placed[0].position.x);
  EXPECT_EQ(0.5f, world.placed[0].rotation.y);
  EXPECT_FALSE(world.placed[0].restart);
  EXPECT_EQ("true", Eval("proxy:Warp(1000200, 3001)"));
  ASSERT_EQ(2u, world.placed.size());
  EXPECT_EQ(7.0f, world.placed[1].position.x);
  EXPECT_EQ(8.0f, world.placed[1].position.z);
  // Warp answers true even for a character that is not there.
  EXPECT_EQ("true", Eval("proxy:Warp(4444, 3000)"));
  EXPECT_EQ(2u, world.placed.size());

  // WarpRestart: ids 1 to 9999 restart at the point; 20000 does nothing.
  world.chrTypes[1234] = -1;
  world.placed.clear();
  Eval("proxy:WarpRestart(1234, 3000)");
  ASSERT_EQ(1u, world.placed.size());
  EXPECT_TRUE(world.placed[0].restart);
  EXPECT_EQ(1234, world.placed[0].entity);
  world.chrTypes[20000] = -1;
  Eval("proxy:WarpRestart(20000, 3000)");
  Eval("proxy:WarpRestart(1000200, 3000)");
  EXPECT_EQ(1u, world.placed.size());

  // The local player restarts at the start point, is revived and its camera reset; the
  // form without the grey screen also sets the return state 1.
  world.placed.clear();
  EXPECT_EQ("0", Eval("proxy:GetReturnState()"));
  Eval("proxy:WarpRestart(10000, 3000)");
  ASSERT_EQ(1u, world.placed.size());
  EXPECT_TRUE(world.placed[0].restart);
  EXPECT_EQ(0.0f, world.placed[0].position.x);  // the point argument is not used for the player
  EXPECT_EQ(1, world.revives);
  EXPECT_EQ(1, world.playerRecord.cameraReset);
  EXPECT_EQ("0", Eval("proxy:GetReturnState()"));
  Eval("proxy:WarpRestartNoGrey(10000, 3000)");
  EXPECT_EQ("1", Eval("proxy:GetReturnState()"));
  Eval("proxy:ReturnMapSelect()");
  EXPECT_EQ("2", Eval("proxy:GetReturnState()"));

  // CamReset: true with the event manager; the player's camera-reset byte takes the flag.
  EXPECT_EQ("true", Eval("proxy:CamReset(10000, false)"));
  EXPECT_EQ(0, world.playerRecord.cameraReset);
  EXPECT_EQ("true", Eval("proxy:CamReset(1000200, true)"));
  EXPECT_EQ(0, world.playerRecord.cameraReset);
}

TEST_F(WorldMethodsTest, BloodMark) {
  // The bloodstain-valid byte set without a record held: false, nothing requested.
  data().m_ownBloodStainPresent = 1;
  data().GetOwnBloodStain()->flag = 0;
  EXPECT_EQ("false", Eval("proxy:WarpSelfBloodMark(true)"));
  EXPECT_EQ(0, game().warpRequested);
  EXPECT_EQ(0, world.plainRestores);
  // With the record: the plain form, m01_00_00_00 without a point, true.
  data().GetOwnBloodStain()->flag = 1;
  EXPECT_EQ("true", Eval("proxy:WarpSelfBloodMark(false)"));
  EXPECT_EQ(1, game().warpRequested);
  EXPECT_EQ(1 << 24, game().mapUid);
  EXPECT_EQ(-1, game().startEntityId);
  EXPECT_EQ(1, world.plainRestores);
  // Without the byte the change is asked for and the answer is false.
  ClearRequest();
  data().m_ownBloodStainPresent = 0;
  EXPECT_EQ("false", Eval("proxy:WarpSelfBloodMark(false)"));
  EXPECT_EQ(1, game().warpRequested);

  // SetSelfBloodMapUid from the record: its map with the point made from it; a record
  // without a map id: m18_01_00_00; no record: the return point's map.
  data().GetOwnBloodStain()->mapId = 15 << 24 | 1 << 16;
  EXPECT_EQ("true", Eval("proxy:SetSelfBloodMapUid()"));
  EXPECT_EQ(15 << 24 | 1 << 16, game().mapUid);
  EXPECT_EQ(15 * 100000 + 1 * 9999 + 999, game().startEntityId);
  data().GetOwnBloodStain()->mapId = -1;
  Eval("proxy:SetSelfBloodMapUid()");
  EXPECT_EQ(18 << 24 | 1 << 16, game().mapUid);
  data().GetOwnBloodStain()->flag = 0;
  game().returnPointEntityId = 1210950;
  Eval("proxy:SetSelfBloodMapUid()");
  EXPECT_EQ(12 << 24 | 1 << 16, game().mapUid);
  EXPECT_EQ(1, game().startAtReturnPoint);
  game().returnPointEntityId = -1;
  Eval("proxy:SetSelfBloodMapUid()");
  EXPECT_EQ(world.currentMap, game().mapUid);

  // UpDateBloodMark writes the player's place and the current map and answers false.
  EXPECT_EQ("false", Eval("proxy:UpDateBloodMark()"));
  EXPECT_EQ(1.0f, data().GetOwnBloodStain()->position[0]);
  EXPECT_EQ(world.currentMap, data().GetOwnBloodStain()->mapId);
}

// The own mark's refreshes as the stain manager receives them, and the party's size.
class OwnMarkLinks : public NS_ZARN::EventOnlineLinks, public NS_ZARN::EventManLinks {
 public:
  std::vector<bool> refreshes;
  tl_int32 partySize = 1;
  OwnMarkLinks() {
    NS_ZARN::EventOnlineLinks::Set(this);
    NS_ZARN::EventManLinks::Set(this);
  }
  ~OwnMarkLinks() override {
    NS_ZARN::EventOnlineLinks::Set(nullptr);
    NS_ZARN::EventManLinks::Set(nullptr);
  }
  void RefreshOwnStain(bool show) override { refreshes.push_back(show); }
  void DropOwnMark() override { refreshes.push_back(false); }
  void RebuildOwnMark() override { refreshes.push_back(true); }
  bool HasStainManager() override { return true; }
  tl_int32 GetPartySize() override { return partySize; }
};

class TypeRecordingWorld : public MapWorld {
 public:
  std::vector<std::pair<tl_int32, tl_int32>> typesSet;
  void SetChrType(tl_int32 entityId, tl_int32 chrType, bool) override { typesSet.emplace_back(entityId, chrType); }
};

class OwnMarkTest : public WorldMethodsTest {
 protected:
  OwnMarkLinks links;
  TypeRecordingWorld typedWorld;
};

TEST_F(OwnMarkTest, DroppingTheMarkAndTheDeathBookkeepingRefreshTheOwnStain) {
  // Dropping: the valid byte cleared, the mark taken away, true.
  for (const char* call : {"proxy:InvalidMyBloodMarkInfo()", "proxy:InvalidMyBloodMarkInfo_Tutorial()"}) {
    links.refreshes.clear();
    data().m_ownBloodStainPresent = 1;
    EXPECT_EQ("true", Eval(call)) << call;
    EXPECT_EQ(0, data().m_ownBloodStainPresent) << call;
    EXPECT_EQ(std::vector<bool>{false}, links.refreshes) << call;
  }
  // The bookkeeping by the game data's character type: a live player's record becomes
  // valid and is shown again; a grey ghost alone stays grey (the type re-applied) with its
  // mark, among others it keeps none; any other type keeps none.
  struct Row {
    tl_int32 chrType, party;
    tl_uint8 valid;
    bool shown;
    bool madeGrey;
  };
  const Row rows[] = {{0, 1, 1, true, false}, {0, 3, 1, true, false}, {8, 1, 1, true, true},
                      {8, 2, 0, false, false}, {1, 1, 0, false, false}, {2, 1, 0, false, false}};
  for (const Row& row : rows) {
    links.refreshes.clear();
    typedWorld.typesSet.clear();
    player().param.ChrType = row.chrType;
    links.partySize = row.party;
    data().m_ownBloodStainPresent = row.valid ? 0 : 1;
    EXPECT_EQ("true", Eval("proxy:ParamInitialize()")) << row.chrType << " " << row.party;
    EXPECT_EQ(row.valid, data().m_ownBloodStainPresent) << row.chrType << " " << row.party;
    EXPECT_EQ(std::vector<bool>{row.shown}, links.refreshes) << row.chrType << " " << row.party;
    EXPECT_EQ(row.madeGrey ? 1u : 0u, typedWorld.typesSet.size()) << row.chrType << " " << row.party;
  }
  // ChangeGreyGhost: the local player becomes type 8, then its mark is shown again.
  links.refreshes.clear();
  typedWorld.typesSet.clear();
  data().m_ownBloodStainPresent = 0;
  Eval("proxy:ChangeGreyGhost()");
  ASSERT_EQ(1u, typedWorld.typesSet.size());
  EXPECT_EQ(std::make_pair(10000, 8), typedWorld.typesSet[0]);
  EXPECT_EQ(1, data().m_ownBloodStainPresent);
  EXPECT_EQ(std::vector<bool>{true}, links.refreshes);
  // Without the event manager the mark is dropped all the same; the drop answers false.
  NS_ZARN::DestroyEventMan();
  links.refreshes.clear();
  data().m_ownBloodStainPresent = 1;
  EXPECT_EQ("false", Eval("proxy:InvalidMyBloodMarkInfo()"));
  EXPECT_EQ(0, data().m_ownBloodStainPresent);
  EXPECT_EQ(std::vector<bool>{false}, links.refreshes);
  NS_ZARN::CreateEventMan();
}

TEST_F(WorldMethodsTest, MapDestinationsAndRevival) {
  // SetMapUid with "Game.Event.TrueDead" true: an area-3 map becomes m03_01_00_00.
  EXPECT_EQ("true", Eval("proxy:SetMapUid(3, 5, 2, 0, 1030)"));
  EXPECT_EQ(3 << 24 | 1 << 16, game().mapUid);
  EXPECT_EQ(1030, game().startEntityId);
  Eval("proxy:SetMapUid(15, 1, 0, 0, 1510100)");
  EXPECT_EQ(15 << 24 | 1 << 16, game().mapUid);
  // With it false the player is revived instead and the return state is 2.
  scope.record->trueDead = 0;
  const tl_int32 before = game().mapUid;
  EXPECT_EQ("true", Eval("proxy:SetMapUid(3, 5, 2, 0, 1030)"));
  EXPECT_EQ(before, game().mapUid);
  EXPECT_EQ(1, world.plainRestores);
  EXPECT_EQ("2", Eval("proxy:GetReturnState()"));
  scope.record->trueDead = 1;

  // SetAreaStartMapUid in area 12: m18_01_00_00; in area 99: the current map.
  EXPECT_EQ("true", Eval("proxy:SetAreaStartMapUid(1800)"));
  EXPECT_EQ(18 << 24 | 1 << 16, game().mapUid);
  EXPECT_EQ(1800, game().startEntityId);
  world.currentMap = 99 << 24 | 2 << 16;
  Eval("proxy:SetAreaStartMapUid(1)");
  EXPECT_EQ(world.currentMap, game().mapUid);

  // SetDefaultMapUid: in m15_01_00_00 without a return point the point within the block;
  // with one, that point's map and the from-return-point byte; the default start wins.
  world.currentMap = 15 << 24 | 1 << 16;
  EXPECT_EQ("true", Eval("proxy:SetDefaultMapUid(20)"));
  EXPECT_EQ(world.currentMap, game().mapUid);
  EXPECT_EQ(1510020, game().startEntityId);
  Eval("proxy:SetReturnPointEntityId(1210950)");
  Eval("proxy:SetDefaultMapUid(20)");
  EXPECT_EQ(12 << 24 | 1 << 16, game().mapUid);
  EXPECT_EQ(-1, game().startEntityId);
  EXPECT_EQ(1, game().startAtReturnPoint);
  game().defaultStart = 1;
  game().defaultStartMapUid = 18 << 24 | 1 << 16;
  game().startEntityId = 77;
  Eval("proxy:SetDefaultMapUid(20)");
  EXPECT_EQ(18 << 24 | 1 << 16, game().mapUid);
  EXPECT_EQ(77, game().startEntityId);

  // Where the player is.
  EXPECT_EQ("15", Eval("proxy:GetCurrentMapAreaNo()"));
  EXPECT_EQ("1", Eval("proxy:GetCurrentMapBlockNo()"));
  EXPECT_EQ("1", Eval("proxy:GetLastBlockId()"));
  world.chrTypes.erase(10000);
  EXPECT_EQ("0", Eval("proxy:GetLastBlockId()"));
  EXPECT_EQ("false", Eval("proxy:RevivePlayer()"));

  // The alive-motion and revive-wait bytes.
  Eval("proxy:SetAliveMotion(true)");
  Eval("proxy:SetReviveWait(true)");
  EXPECT_EQ("true", Eval("proxy:IsAliveMotion()"));
  EXPECT_EQ("true", Eval("proxy:IsReviveWait()"));
  Eval("proxy:SetReviveWait(false)");
  EXPECT_EQ("false", Eval("proxy:IsReviveWait()"));
  EXPECT_EQ("true", Eval("proxy:WarpNextStageKick()"));
  EXPECT_EQ(1, game().nextStageRequested);

  // Without the event manager the area and block are -1.
  NS_ZARN::DestroyEventMan();
  EXPECT_EQ("-1", Eval("proxy:GetCurrentMapAreaNo()"));
  EXPECT_EQ("-1", Eval("proxy:GetCurrentMapBlockNo()"));
}

TEST_F(WorldMethodsTest, ProgressCountersBonusesAndPenalties) {
  // The clear count stays within 0..7.
  data().m_clearCount = 6;
  Eval("proxy:AddClearCount()");
  EXPECT_EQ("7", Eval("proxy:GetClearCount()"));
  Eval("proxy:AddClearCount()");
  EXPECT_EQ(7, data().m_clearCount);
  data().m_clearCount = -5;
  Eval("proxy:AddClearCount()");
  EXPECT_EQ(0, data().m_clearCount);
  Eval("proxy:SetClearState(3)");
  EXPECT_EQ("3", Eval("proxy:GetClearState()"));

  // Penalties: soul - trunc(soul x rate), hero points not below 0.
  struct Row {
    tl_int32 soul;
    const char* rate;
    tl_int32 hero, heroArg, soulLeft, heroLeft;
  };
  const Row rows[] = {{1234, "1.0", 3, 1, 0, 2}, {3, "0.5", 3, 5, 2, 0}, {10, "0/0", 1, 0, 10, 1},
                      {999999999, "-1.0", 0, 0, 999999999, 0}};
  for (const Row& row : rows) {
    player().SetSoul(row.soul);
    player().param.humanity = row.hero;
    char call[96];
    std::snprintf(call, sizeof call, "proxy:ExcutePenalty(%s, %d)", row.rate, row.heroArg);
    Eval(call);
    EXPECT_EQ(row.soulLeft, player().GetSoul()) << call;
    EXPECT_EQ(row.heroLeft, player().param.humanity) << call;
  }
  // CheckPenalty with both bytes: all soul and two hero points, not below 0.
  player().SetSoul(500);
  player().param.humanity = 1;
  player().param.ResvSoulSteal = 1;
  player().param.ResvSoulPenalty = 1;
  Eval("proxy:CheckPenalty()");
  EXPECT_EQ(0, player().GetSoul());
  EXPECT_EQ(0, player().param.humanity);
  EXPECT_EQ(0, player().param.ResvSoulSteal);
  EXPECT_EQ(0, player().param.ResvSoulPenalty);

  // The multiplay bonus raises hero points to at most 99; a negative rate takes soul.
  world.multiBonus = 100.0f;
  player().param.humanity = 98;
  player().SetSoul(0);
  Eval("proxy:CalcExcuteMultiBonus(0, 0.5, 5)");
  EXPECT_EQ(99, player().param.humanity);
  EXPECT_EQ(50, player().GetSoul());
  Eval("proxy:CalcExcuteMultiBonus(0, -1.0, 200)");
  EXPECT_EQ(0, player().GetSoul());
  EXPECT_EQ(0, player().param.humanity);
  Eval("proxy:CalcExcuteMultiBonus(3, 1.0, 5)");  // no such player: nothing
  EXPECT_EQ(0, player().param.humanity);

  // The clear bonus: the row's amount pending, paid as a whole number; a pending 0.7 in
  // the block bonus pays nothing and is cleared.
  Eval("proxy:SetClearBonus(500)");
  EXPECT_EQ(1000.0f, player().param.BlockClearBonus);
  Eval("proxy:SetClearBonus(501)");  // no row: unchanged
  EXPECT_EQ(1000.0f, player().param.BlockClearBonus);
  Eval("proxy:GetClearBonus(0)");
  EXPECT_EQ(1000, player().GetSoul());
  EXPECT_EQ(0.0f, player().param.BlockClearBonus);
  player().param.BlockClearBonus = 0.7f;
  world.soulAdded.clear();
  Eval("proxy:AddBlockClearBonus()");
  EXPECT_TRUE(world.soulAdded.empty());
  EXPECT_EQ(0.0f, player().param.BlockClearBonus);
  EXPECT_EQ(1000, player().GetSoul());

  // The clear item and the save requests (request words only).
  Eval("proxy:SetClearItem(true)");
  EXPECT_EQ("true", Eval("proxy:IsClearItem()"));
  Eval("proxy:SaveRequest_Profile()");
  EXPECT_EQ(1, game().profileSaveRequested);
  game().profileSaveRequested = 0;
  game().saveEnabled = 0;
  Eval("proxy:SaveRequest()");
  EXPECT_EQ(0, game().profileSaveRequested);
  EXPECT_EQ("false", Eval("proxy:IsUnlockTrophy(3)"));
}

// Every method of these families without its target, and without the event manager,
// answers its failure value; odd numbers crash nothing.
struct MapFailureRow {
  const char* call;
  const char* failure;
  const char* withoutEventMan;
};

const MapFailureRow kMapFailureRows[] = {
    {"Warp(4444, 4444)", "true", "true"},
    {"WarpDmy(4444, 4444, 1)", "true", "true"},
    {"WarpRestart(4444, 4444)", "nil", "nil"},
    {"WarpRestartNoGrey(4444, 4444)", "nil", "nil"},
    {"CamReset(4444, true)", "true", "false"},
    {"GetCurrentMapAreaNo()", "12", "-1"},
    {"GetCurrentMapBlockNo()", "1", "-1"},
    {"PlayerParamRecover()", "false", "false"},
    {"PlayerRecover()", "false", "false"},
    {"UpDateHeroBloodMark()", "false", "false"},
    {"IsShowMenu()", "false", "false"},
    {"IsShowMenu_GenDialog()", "false", "false"},
    {"GetClearCount()", "0", "0"},
    {"GetClearState()", "0", "0"},
    {"SetEnableInfoStateForEvent(1, true)", "false", "false"},
    {"SetMagicGameDataStateForEvent(1)", "false", "false"},
};

TEST_F(WorldMethodsTest, FailureValuesAndOddNumbers) {
  for (const MapFailureRow& row : kMapFailureRows) {
    EXPECT_EQ(row.failure, Eval(std::string("proxy:") + row.call)) << row.call;
  }
  EXPECT_TRUE(world.placed.empty());
  const char* const odd[] = {"0/0", "1/0", "-1/0", "2^40", "-2^40", "4294967295", "-2147483648"};
  const char* const calls[] = {"WarpNextStage(%s, %s, %s, %s, %s)", "WarpNextStage_Bonfire(%s)",
                               "SetMapUid(%s, %s, %s, %s, %s)", "SetDefaultMapUid(%s)",
                               "SetAreaStartMapUid(%s)", "ExcutePenalty(%s, %s)",
                               "CalcExcuteMultiBonus(%s, %s, %s)", "SetClearBonus(%s)",
                               "Warp(%s, %s)", "WarpRestart(%s, %s)", "RequestUnlockTrophy(%s)",
                               "Util_RequestLevelUp(%s)", "SetReturnPointEntityId(%s)"};
  for (const char* call : calls) {
    for (const char* n : odd) {
      char text[160];
      std::snprintf(text, sizeof text, call, n, n, n, n, n);
      RunLua(proxy, (std::string("__ok = pcall(function() return proxy:") + text + " end)").c_str());
      EXPECT_EQ("true", LuaGlobal(proxy, "__ok")) << text;
    }
  }
  NS_ZARN::DestroyEventMan();
  for (const MapFailureRow& row : kMapFailureRows) {
    EXPECT_EQ(row.withoutEventMan, Eval(std::string("proxy:") + row.call)) << row.call;
  }
  // Without the event manager the warps move nobody and the counters stay.
  data().m_clearCount = 2;
  Eval("proxy:AddClearCount()");
  Eval("proxy:Warp(1000200, 3000)");
  EXPECT_EQ(2, data().m_clearCount);
  EXPECT_TRUE(world.placed.empty());
}

}  // namespace
}  // namespace eventtest
