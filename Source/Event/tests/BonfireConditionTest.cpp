// The bonfire condition against a fake world (the bonfire objects, the player list, kept
// effects) and the fake online links: its flame and level effects by level and blocked
// states, the latched requests (level-ups, regeneration, respawn), the rest effects other
// players' rests queue, the players it marks within its reach and what it publishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventConditionBonfire.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::EventActorLinks;
using NS_ZARN::EventConditionLinks;
using NS_ZARN::EventWorldLinks;
using NS_ZARN::ZarnEventConditionBonfire;

constexpr tl_float32 kFrame = 1.0f / 30;

struct Player {
  bool present = true;
  Vec4 position = {0, 0, 0, 1};
  tl_int32 bonfire = 0;
};

class BonfireWorld : public EventConditionLinks, public EventActorLinks, public EventWorldLinks {
 public:
  struct Object {
    bool hasModel = true;
    Vec4 position = {0, 0, 0, 1};
  };
  std::map<tl_int32, Object> objects;
  std::vector<Player> players{Player()};
  tl_int32 localChrType = 0;
  tl_float32 reach = 2.0f;
  bool reachRow = true;
  std::set<tl_int32> occupants;
  std::vector<tl_int32> regenerations;
  tl_int32 goodsRestored = 0, respawnRaised = 0;
  // Every effect spawned (its id), the live ones by handle.
  std::vector<tl_int32> spawned;
  std::map<tl_uint32, tl_int32> live;
  tl_uint32 nextHandle = 0;

  BonfireWorld() {
    EventConditionLinks::Set(this);
    EventActorLinks::Set(this);
    EventWorldLinks::Set(this);
  }
  ~BonfireWorld() override {
    EventConditionLinks::Set(nullptr);
    EventActorLinks::Set(nullptr);
    EventWorldLinks::Set(nullptr);
  }
  // The effects live now, by id.
  std::vector<tl_int32> Live() const {
    std::vector<tl_int32> ids;
    for (const auto& e : live) ids.push_back(e.second);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  tl_int32 SpawnCount(tl_int32 id) const { return static_cast<tl_int32>(std::count(spawned.begin(), spawned.end(), id)); }

  Chr GetChr(tl_int32 id) override {
    Chr c;
    if (id != 10000 || players.empty() || !players[0].present) return c;
    c.exists = true;
    c.handle = 77;
    c.chrType = localChrType;
    c.position = players[0].position;
    return c;
  }
  Obj GetObj(tl_int32 id) override {
    Obj o;
    auto it = objects.find(id);
    if (it == objects.end()) return o;
    o.exists = true;
    o.position = it->second.position;
    return o;
  }
  ObjState GetObjState(tl_int32 id) override {
    ObjState s;
    auto it = objects.find(id);
    if (it == objects.end()) return s;
    s.exists = true;
    s.hasModel = it->second.hasModel;
    return s;
  }
  tl_int32 GetObjHandle(tl_int32 id) override { return objects.count(id) ? id + 1 : -1; }
  tl_int32 GetPlayerCount() override {
    return static_cast<tl_int32>(std::count_if(players.begin(), players.end(), [](const Player& p) { return p.present; }));
  }
  Player* Present(tl_int32 index) {
    for (Player& p : players) {
      if (p.present && index-- == 0) return &p;
    }
    return nullptr;
  }
  bool GetPlayerPosition(tl_int32 index, Vec4* out) override {
    Player* p = Present(index);
    if (p) *out = p->position;
    return p != nullptr;
  }
  bool GetBonfireReachRadius(tl_float32* radius) override {
    if (reachRow) *radius = reach;
    return reachRow;
  }
  bool IsChrBoundTo(tl_int32 id) override { return occupants.count(id) != 0; }
  bool GetPlayerBonfire(tl_int32 index, tl_int32* id) override {
    Player* p = Present(index);
    if (p) *id = p->bonfire;
    return p != nullptr;
  }
  void SetPlayerBonfire(tl_int32 index, tl_int32 id) override {
    if (Player* p = Present(index)) p->bonfire = id;
  }
  void RaiseRespawnPending() override { ++respawnRaised; }
  void RegenerateLocalPlayer(tl_int32 count) override { regenerations.push_back(count); }
  void RestoreLocalPlayerGoods() override { ++goodsRestored; }
  tl_uint32 Spawn(tl_int32 id) {
    spawned.push_back(id);
    live[++nextHandle] = id;
    return nextHandle;
  }
  tl_uint32 SpawnObjEffectKept(tl_int32 entityId, tl_int32, tl_int32 id) override {
    return objects.count(entityId) ? Spawn(id) : 0u;
  }
  tl_uint32 SpawnPlayerEffectKept(tl_int32 id, const tl_float32*) override { return Spawn(id); }
  bool IsEffectLive(tl_uint32 handle) override { return live.count(handle) != 0; }
  void StopEffect(tl_uint32 handle) override { live.erase(handle); }
  // An effect that ended by itself.
  void End(tl_int32 id) {
    for (auto it = live.begin(); it != live.end(); ++it) {
      if (it->second == id) {
        live.erase(it);
        return;
      }
    }
  }
};

class BonfireConditionTest : public ::testing::Test {
 protected:
  static constexpr tl_int32 kBonfire = 1000950;

  void SetUp() override {
    NS_ZARN::GameMan::Create();
    NS_ZARN::GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
    world.objects[kBonfire] = {};
  }
  void TearDown() override {
    bonfires.clear();
    delete observer;
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameDataMan::DeleteGameDataMan();
    NS_ZARN::GameMan::Destroy();
  }
  ZarnEventConditionBonfire* Add(tl_int32 entityId, tl_int32 flag = 0) {
    auto* c = new (alignof(ZarnEventConditionBonfire), observer->GetHeap()) ZarnEventConditionBonfire(observer, 7);
    observer->AddCondition(c, false);
    c->Setup(entityId, 3.0f, 60.0f, flag);
    bonfires.push_back(c);
    return c;
  }
  // One frame of every bonfire (in list order), the latches cleared afterwards.
  void Frame(tl_float32 dt = kFrame) {
    for (ZarnEventConditionBonfire* c : bonfires) EXPECT_FALSE(c->Update(nullptr, dt));
    online.ClearLatches();
  }
  NS_ZARN::PlayerGameData& data() { return *NS_ZARN::GameDataMan::GetInstance()->GetLocalPlayerGameData(); }
  NS_ZARN::GameMan& game() { return *NS_ZARN::GameMan::GetInstance(); }

  BonfireWorld world;
  FakeOnline online;
  NS_ZARN::ZarnEventObserver* observer = new NS_ZARN::ZarnEventObserver(TLGetDefaultHeap());
  std::vector<ZarnEventConditionBonfire*> bonfires;
};

TEST_F(BonfireConditionTest, SetupRegistersAndTheDebugLinesName) {
  ZarnEventConditionBonfire* c = Add(kBonfire, 1);
  EXPECT_EQ(66, c->eventMode);
  EXPECT_EQ(0, c->once);
  EXPECT_EQ(0, c->actionKind);
  EXPECT_NEAR(0.5f, c->facingCos, 1e-6f);
  EXPECT_EQ(3.0f, c->reachRadius);
  // The registered flag raised the points to 20; what others see is cleared.
  ASSERT_EQ(1u, online.items.count(kBonfire));
  EXPECT_EQ(1, online.items[kBonfire].registered);
  EXPECT_EQ(20, online.items[kBonfire].levelPoints);
  EXPECT_EQ(0, online.items[kBonfire].usable);
  Frame();
  std::u16string line;
  const std::u16string expected[] = {u"Condition:Bonfire", u"objEntityId:[1000950]", u"bonfireLv:[2]",
                                     u"replaceItemNum:[10]", u"replaceIntervalTime:<1.000>", u""};
  for (tl_int8 i = 0; i < 6; ++i) {
    c->PrintDebug(&line, i);
    EXPECT_EQ(expected[i], line) << int(i);
  }
  EXPECT_TRUE(c->ForceSuccess());
  EXPECT_FALSE(c->MatchNetMessage(66, 7, 0, 0));
}

TEST_F(BonfireConditionTest, FlameAndLevelEffectsFollowTheLevelAndMultiplay) {
  ZarnEventConditionBonfire* c = Add(kBonfire);
  Frame();
  // Level 0: the base flame, no level effect; published usable with level 0.
  EXPECT_EQ(90000, c->effectState);
  EXPECT_EQ(std::vector<tl_int32>{90000}, world.Live());
  EXPECT_EQ(1, online.items[kBonfire].usable);
  Frame();
  EXPECT_EQ(1, world.SpawnCount(90000));  // spawned on the change only
  // Raised to level 2: 90007 once, the flame replaced by 90002 and 90006 added.
  online.items[kBonfire].levelPoints = 20;
  Frame();
  Frame();
  EXPECT_EQ(90002, c->effectState);
  EXPECT_EQ(1, world.SpawnCount(90007));
  EXPECT_EQ(1, world.SpawnCount(90006));
  EXPECT_EQ((std::vector<tl_int32>{90002, 90006, 90007}), world.Live());
  EXPECT_EQ(2, online.items[kBonfire].level);
  world.End(90007);
  // Level 3 in multiplayer: the base flame, the level effect gone, nothing usable.
  online.items[kBonfire].levelPoints = 30;
  online.multiplay = true;
  Frame();
  EXPECT_EQ(90000, c->effectState);
  EXPECT_EQ(std::vector<tl_int32>{90000}, world.Live());
  EXPECT_EQ(0, online.items[kBonfire].usable);
  EXPECT_EQ(3, online.items[kBonfire].level);
  // Leaving it: 90003 with a new 90007 and 90006.
  online.multiplay = false;
  Frame();
  EXPECT_EQ(90003, c->effectState);
  EXPECT_EQ(2, world.SpawnCount(90007));
  EXPECT_EQ((std::vector<tl_int32>{90003, 90006, 90007}), world.Live());
  // An occupied bonfire burns the base flame; a missing object or model none at all.
  world.occupants.insert(kBonfire);
  Frame();
  EXPECT_EQ(90000, c->effectState);
  world.objects[kBonfire].hasModel = false;
  Frame();
  EXPECT_EQ(-1, c->effectState);
  EXPECT_FALSE(c->hasFlameEffect);
  world.objects.erase(kBonfire);
  Frame();
  EXPECT_EQ(-1, c->effectState);
  EXPECT_EQ(-1, c->objectHandle);
}

TEST_F(BonfireConditionTest, AFlagBlocksOnlyBonfiresOfItsKindWhileThePlayStateExists) {
  const tl_int32 blocked = 123 * 10000 + 1960;
  world.objects[blocked] = {};
  FakeFlagLinks flags;
  NS_ZARN::EventFlagLinks::Set(&flags);
  NS_ZARN::ZarnEventFlagManImp* store = NS_ZARN::ZarnEventFlagManImp::Create();
  ASSERT_NE(nullptr, store);
  NS_ZARN::EventPlayState::Destroy();
  NS_ZARN::EventPlayState::Create();
  ZarnEventConditionBonfire* c = Add(blocked);
  ZarnEventConditionBonfire* other = Add(kBonfire);
  struct Case {
    bool flag;
    bool playState;
    tl_int32 state;
    tl_uint8 usable;
  };
  const Case cases[] = {{true, true, 90005, 0}, {false, true, 90000, 1}, {true, false, 90000, 1}, {true, true, 90005, 0}};
  for (const Case& k : cases) {
    store->SetEventFlag(123, false, k.flag);
    if (!k.playState) NS_ZARN::EventPlayState::Destroy();
    if (k.playState && !NS_ZARN::EventPlayState::GetInstance()) NS_ZARN::EventPlayState::Create();
    Frame();
    EXPECT_EQ(k.state, c->effectState) << k.flag << k.playState;
    EXPECT_EQ(k.usable, online.items[blocked].usable) << k.flag << k.playState;
    EXPECT_EQ(k.flag && k.playState, c->blockedByFlag != 0);
    EXPECT_EQ(90000, other->effectState);  // 1000950 is no flag-blocked id
  }
  bonfires.clear();
  delete observer;
  observer = nullptr;
  NS_ZARN::EventPlayState::Destroy();
  NS_ZARN::ZarnEventFlagManImp::Destroy();
  NS_ZARN::EventFlagLinks::Set(nullptr);
}

TEST_F(BonfireConditionTest, LevelUpsNeedAHeroPointAndTheRegenerationTheCount) {
  Add(kBonfire);
  Frame();
  // The first level-up adds 10 points with no cost and tells no one.
  online.Latch(NS_ZARN::EventOnlineLinks::kLevelUpFirst, kBonfire);
  Frame();
  EXPECT_EQ(10, online.items[kBonfire].levelPoints);
  EXPECT_TRUE(online.reports.empty());
  // Without hero points nothing; with 2 one is spent, 10 points added, the others told.
  struct Case {
    tl_int32 heroPoints, afterPoints, afterLevelPoints;
    size_t reports;
  };
  const Case cases[] = {{0, 0, 10, 0}, {2, 1, 20, 1}};
  for (const Case& k : cases) {
    data().param.humanity = k.heroPoints;
    online.Latch(NS_ZARN::EventOnlineLinks::kLevelUp, kBonfire);
    Frame();
    EXPECT_EQ(k.afterPoints, data().param.humanity);
    EXPECT_EQ(k.afterLevelPoints, online.items[kBonfire].levelPoints);
    EXPECT_EQ(k.reports, online.reports.size());
  }
  EXPECT_EQ((std::pair<tl_int32, tl_int32>{kBonfire, 1}), online.reports.back());
  // Another bonfire's request does nothing here.
  online.Latch(NS_ZARN::EventOnlineLinks::kLevelUp, kBonfire + 1);
  Frame();
  EXPECT_EQ(1, data().param.humanity);
  // The regeneration with the level's replenish count (level 2: 10).
  online.Latch(NS_ZARN::EventOnlineLinks::kRegene, kBonfire);
  Frame();
  EXPECT_EQ(std::vector<tl_int32>{10}, world.regenerations);
}

TEST_F(BonfireConditionTest, RespawnSetsTheReturnPointAndPendingRestsPlayOnThePlayer) {
  Add(kBonfire);
  Frame();
  game().returnPointEntityId = -1;
  online.Latch(NS_ZARN::EventOnlineLinks::kRespawn, kBonfire);
  Frame();
  EXPECT_EQ(1, world.SpawnCount(90010));
  EXPECT_EQ(1, world.SpawnCount(90011));
  // 4/3 s after the request (40 frames), not before.
  for (int i = 0; i < 38; ++i) Frame();
  EXPECT_EQ(-1, game().returnPointEntityId);
  EXPECT_EQ(0, world.respawnRaised);
  Frame();
  Frame();
  EXPECT_EQ(kBonfire + 1000, game().returnPointEntityId);
  EXPECT_EQ(1, world.respawnRaised);
  // A rest taken elsewhere at this bonfire: one entry queued with 90009, whose 90008 plays
  // 0.5 s later, when the goods are restored; it follows the player until it ends.
  online.items[kBonfire].pendingRests = 2;
  Frame();
  EXPECT_EQ(1, online.items[kBonfire].pendingRests);
  EXPECT_EQ(1, world.SpawnCount(90009));
  online.items[kBonfire].pendingRests = 0;
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(0, world.SpawnCount(90008));
  Frame();
  Frame();
  EXPECT_EQ(1, world.SpawnCount(90008));
  EXPECT_EQ(1, world.goodsRestored);
  EXPECT_EQ(1u, bonfires[0]->restEffects.size());
  world.End(90008);
  Frame();
  EXPECT_TRUE(bonfires[0]->restEffects.empty());
  // Rests at a bonfire the player is not registered at are dropped whole.
  game().returnPointEntityId = 5000;
  online.items[kBonfire].pendingRests = 3;
  Frame();
  EXPECT_EQ(0, online.items[kBonfire].pendingRests);
  EXPECT_TRUE(bonfires[0]->restEffects.empty());
}

TEST_F(BonfireConditionTest, PlayersInReachCarryTheLaterBonfire) {
  const tl_int32 second = kBonfire + 1;
  world.objects[kBonfire].position = {0.0f, 0.0f, 0.0f, 1.0f};
  world.objects[second] = {};
  world.objects[second].position = {1.0f, 0.0f, 0.0f, 1.0f};
  world.players = {Player(), Player(), Player()};
  world.players[0].position = {0.5f, 0.0f, 0.0f, 1.0f};  // within both
  world.players[1].present = false;
  world.players[2].position = {2.9f, 0.0f, 0.0f, 1.0f};  // within the second only
  Add(kBonfire);
  Add(second);
  Frame();
  EXPECT_EQ(second, world.players[0].bonfire);
  EXPECT_EQ(second, world.players[2].bonfire);
  EXPECT_EQ(0, world.players[1].bonfire);
  // Out of reach: the id goes in the same frame.
  world.players[2].position = {3.1f, 0.0f, 0.0f, 1.0f};
  Frame();
  EXPECT_EQ(0, world.players[2].bonfire);
  // Only players of character type 0 or 8 read the reach; a blocked state marks no one.
  online.multiplay = true;
  Frame();
  EXPECT_EQ(0, world.players[0].bonfire);
  online.multiplay = false;
  // Without the parameter rows the reach stays what it was.
  world.reachRow = false;
  Frame();
  EXPECT_EQ(4.0f, bonfires[0]->reachSq);
}

TEST_F(BonfireConditionTest, WithoutReachRowsOrPlayerTypeNoOneIsMarked) {
  world.reachRow = false;
  world.players[0].position = {0.0f, 0.0f, 0.5f, 1.0f};
  Add(kBonfire);
  Frame();
  EXPECT_EQ(0.0f, bonfires[0]->reachSq);
  EXPECT_EQ(0, world.players[0].bonfire);
  world.reachRow = true;
  world.localChrType = 2;
  Frame();
  EXPECT_EQ(0.0f, bonfires[0]->reachSq);
  world.localChrType = 8;
  Frame();
  EXPECT_EQ(kBonfire, world.players[0].bonfire);
}

TEST_F(BonfireConditionTest, DestructionStopsItsEffectsAndClearsWhatOthersSee) {
  online.items[kBonfire].levelPoints = 40;
  Add(kBonfire);
  Frame();
  EXPECT_EQ(90004, bonfires[0]->effectState);
  EXPECT_EQ(1, online.items[kBonfire].usable);
  world.End(90007);
  bonfires.clear();
  delete observer;
  observer = nullptr;
  EXPECT_TRUE(world.Live().empty());
  EXPECT_EQ(0, online.items[kBonfire].usable);
  EXPECT_EQ(0, online.items[kBonfire].level);
}

TEST_F(BonfireConditionTest, AnItemThatCannotBeMadeLeavesTheBonfireUnpublished) {
  online.refuseCreate = true;
  ZarnEventConditionBonfire* c = Add(kBonfire, 1);
  Frame();
  EXPECT_TRUE(online.items.empty());
  EXPECT_EQ(0, c->bonfireLevel);
  EXPECT_EQ(90000, c->effectState);
}

}  // namespace
}  // namespace eventtest
