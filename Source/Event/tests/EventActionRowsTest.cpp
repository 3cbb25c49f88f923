// The action banks of the event files (2000-2012) run by real instances over a recording
// world: files are written with the project's assembler, the event manager has its proxy,
// and the world's links record what the rows asked of it.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "Source/Event/EmevdActionRows.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmevdInstructions.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "tools/emevdasm/EmevdAssembler.h"

namespace eventtest {
namespace {

using namespace NS_ZARN;

// Characters 1000200 (an enemy standing on hit 1000300) and 1000201, object 2000; every
// placement, hit binding, request, effect and rumble is recorded.
class RecordingWorld : public EventConditionLinks, public EventActorLinks, public EventWorldLinks {
 public:
  RecordingWorld() {
    EventConditionLinks::Set(this);
    EventActorLinks::Set(this);
    EventWorldLinks::Set(this);
  }
  ~RecordingWorld() override {
    EventConditionLinks::Set(nullptr);
    EventActorLinks::Set(nullptr);
    EventWorldLinks::Set(nullptr);
  }
  static bool IsChr(tl_int32 id) { return id == 10000 || id == 1000200 || id == 1000201; }

  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = IsChr(id);
    c.handle = id;
    return c;
  }
  Obj GetObj(tl_int32 id) override {
    Obj o;
    o.exists = id == 2000;
    return o;
  }
  bool GetChrRotationAngles(tl_int32 id, tl_float32 out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    return IsChr(id);
  }
  void SetChrRotationAngles(tl_int32, const tl_float32[4]) override {}

  // ---- placement
  bool GetMapPoint(tl_int32 id, Vec4* position, Vec4* rotation) override {
    if (id == 1000510) {  // the region's point, turned 90 degrees
      *position = {1.0f, 0.5f, 2.0f, 1.0f};
      *rotation = {0.0f, 90.0f, 0.0f, 0.0f};
      return true;
    }
    if (id != 1000520) return false;
    *position = {7.0f, 0.0f, -3.0f, 1.0f};
    *rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    return true;
  }
  bool GetObjDummyPoly(tl_int32 id, tl_int32, Vec4* position, tl_float32* yaw) override {
    *position = {5.0f, 0.0f, 0.0f, 1.0f};
    *yaw = 0.0f;
    return id == 2000;
  }
  bool GetChrDummyPolyMatrix(tl_int32 id, tl_int32, tl_float32 m[12]) override {
    const tl_float32 rows[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
    for (int i = 0; i < 12; ++i) m[i] = rows[i];
    return IsChr(id);
  }
  bool PlaceChr(tl_int32 id, const Vec4& position, const Vec4&) override {
    moves.push_back(id);
    placed[id] = position;
    return true;
  }
  void WarpChr(tl_int32 id, const Vec4& position, bool) override {
    moves.push_back(id);
    placed[id] = position;
  }
  void AttachToMapHit(tl_int32 id, tl_int32 hit, bool) override { hits[id] = hit; }
  tl_int32 GetChrStandingHit(tl_int32 id) override { return id == 1000200 ? 1000300 : -1; }

  // ---- AI, effects, rumble
  bool HasAiThink(tl_int32 id) override { return IsChr(id); }
  void SetAiEventRequest(tl_int32 id, tl_int32 slot, tl_float32 value) override {
    requests.push_back({id, slot, value});
  }
  void SpawnEffect(tl_int32 effect, const Vec4&, const Vec4&) override { effects.push_back(effect); }
  void SpawnChrDummyPolyEffect(tl_int32, tl_int32, tl_int32 effect) override { effects.push_back(effect); }
  void SpawnObjEffect(tl_int32, tl_int32, tl_int32 effect) override { effects.push_back(effect); }
  void StartRumble(tl_int32 rumble, const Vec4&, tl_float32, tl_float32) override { rumbles.push_back(rumble); }
  // The inventory: units by (category, item).
  bool HasItem(tl_uint32 category, tl_int32 item, bool) override { return units[{category, item}] > 0; }
  bool RemoveInventoryUnit(tl_uint32 category, tl_int32 item) override {
    if (units[{category, item}] <= 0) return false;
    --units[{category, item}];
    return true;
  }
  std::map<std::pair<tl_uint32, tl_int32>, tl_int32> units;
  void CastBehavior(tl_int32 caster, tl_int32 behavior, const Vec4&, const Vec4&, tl_int32, tl_int32 magic) override {
    casts.push_back({caster, behavior, magic});
  }

  // ---- cutscenes placed at a point or a character, and the files' world rows
  bool RequestRemoAt(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3, tl_int32 chrHandle,
                     const void* hit, const Vec4& position, const Vec4& rotation) override {
    cutscenes.push_back({remoId, flags, chrHandle, hit, position, rotation});
    return EventWorldLinks::RequestRemoAt(remoId, flags, value2, value3, chrHandle, hit, position, rotation);
  }
  const void* FindBlockHit(tl_uint32 mapId) override { return mapId == 0x0A010000u ? &blockHit : nullptr; }
  const void* GetChrFloorHit(tl_int32 id) override { return id == 1000200 ? &floorHit : nullptr; }
  void RequestPrefetch(tl_int32 number) override { prefetches.push_back(number); }
  void KillChr(tl_int32 id, bool setMoveStates, bool drop, bool reward, bool record) override {
    kills.push_back({id, setMoveStates, drop, reward, record});
  }
  std::vector<std::vector<tl_int32>> kills;  // id, move states, drop, reward, record
  void DropLotAt(tl_int32 lot, const Vec4& at, tl_float32 yaw, tl_int32 flag, tl_int32 ground) override {
    drops.push_back({lot, at, yaw, flag, ground});
  }
  struct Drop {
    tl_int32 lot;
    Vec4 at;
    tl_float32 yaw;
    tl_int32 flag, ground;
  };
  std::vector<Drop> drops;
  void PutOnlineBonfire(tl_int32 id) override { onlineBonfires.push_back(id); }
  void SelectDrawParamSet(tl_int32 areaNo, tl_int32 set) override { bankSets.push_back({areaNo, set}); }
  bool SetBlockLockCamSlot(tl_uint32 mapId, tl_int32 value) override {
    lockCamSlots.push_back({static_cast<tl_int64>(mapId), value});
    return true;
  }
  std::vector<std::pair<tl_int32, tl_int32>> bankSets;          // area number, set
  std::vector<std::pair<tl_int64, tl_int32>> lockCamSlots;      // map id, value
  bool SetNavNodeFlags(tl_uint32 mapId, tl_int32 entityId, tl_uint32 mask, tl_int32 mode) override {
    navigation.push_back({static_cast<tl_int64>(mapId), entityId, static_cast<tl_int64>(mask), mode});
    return true;
  }
  bool SetPlayerNameTag(tl_int32 id, tl_int32 row) override {
    nameTags.push_back({id, row});
    return true;
  }
  tl_int32 SetSoundPointsEnabled(tl_int32 id, bool on) override {
    soundPoints.push_back({id, on ? 1 : 0});
    return 1;
  }
  tl_int32 SetMapHitsSecondSwitch(tl_int32 id, bool on) override {
    hitSwitches.push_back({id, on ? 1 : 0});
    return 1;
  }
  struct Cutscene {
    tl_int32 remoId, flags, chrHandle;
    const void* hit;
    Vec4 position, rotation;
  };
  std::vector<Cutscene> cutscenes;
  int blockHit = 0, floorHit = 0;
  std::vector<tl_int32> prefetches, onlineBonfires;
  std::vector<std::vector<tl_int64>> navigation;  // map id, entity, mask, mode
  std::vector<std::pair<tl_int32, tl_int32>> nameTags, soundPoints, hitSwitches;

  struct Request {
    tl_int32 chr, slot;
    tl_float32 value;
  };
  std::vector<tl_int32> moves;
  std::map<tl_int32, Vec4> placed;
  std::map<tl_int32, tl_int32> hits;
  std::vector<Request> requests;
  std::vector<tl_int32> effects, rumbles;
  std::vector<std::vector<tl_int32>> casts;  // caster, behaviour, magic
};

class EventActionRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameMan::Create();
    CreateEventMan();
    BindProxy(proxy, scope.record);
    man().proxy = &proxy;
    scope.flags.links.fieldArea = true;
    scope.flags.links.worldBlocks = {{10, 0}};
  }
  void TearDown() override {
    man().proxy = nullptr;
    for (EmevdData* data : files) EmevdData::Release(data);
    DestroyEventMan();
    GameMan::Destroy();
  }
  ZarnEventMan& man() { return *ZarnEventMan::GetInstance(); }
  // The file assembled, and its event started (slot 0) on map 0x0A000000.
  ZarnEmkEventIns* Start(const std::string& text, tl_uint32 eventId = 11000000) {
    gwtools::EmevdFileDesc file;
    std::string error;
    EXPECT_TRUE(gwtools::AssembleEmevd(text, &file, &error)) << error;
    const std::vector<std::uint8_t> bytes = gwtools::WriteEmevd(file);
    files.push_back(EmevdData::Parse(bytes.data(), static_cast<tl_uint32>(bytes.size())));
    return list.CreateInstanceById(files.back(), eventId, false, 0, nullptr, 0, kMap);
  }
  static bool Flag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }

  static constexpr tl_int32 kMap = 0x0A000000;
  ScriptScope scope;
  RecordingWorld world;
  ZarnEventProxy proxy{TLGetDefaultHeap()};
  EmkEventInsList list;
  std::vector<EmevdData*> files;
};

TEST_F(EventActionRowsTest, StartingEventsTakesTheBytesFromOffsetEightAsTheirBlock) {
  ZarnEmkEventIns* caller = Start(
      "event 11000000\n"
      "2000[0] slot=0 event=11000010\n"                  // 8 bytes: no block
      "2000[0] slot=1 event=11000010 raw=2a000000\n"     // 12 bytes: the 4 from offset 8
      "2000[0] slot=0 event=11000099\n"                  // not in the file: nothing
      "2000[0] slot=2 event=11000010 size=6\n"           // shorter than 8: nothing
      "2003[2] flag=11000201 on=1\n"
      "event 11000010\n1001[0] seconds=100\n");
  ASSERT_NE(nullptr, caller);
  list.Update(0.033f);
  EXPECT_TRUE(Flag(11000201)) << "the caller stopped at the missing event";
  ZarnEmkEventIns* plain = list.FindInstance(11000010, 0)->GetCursor();
  ZarnEmkEventIns* withBlock = list.FindInstance(11000010, 1)->GetCursor();
  ASSERT_NE(nullptr, plain);
  ASSERT_NE(nullptr, withBlock);
  EXPECT_FALSE(plain->HasParameters());
  EXPECT_EQ((std::vector<tl_uint8>{0x2a, 0, 0, 0}), withBlock->GetParameters());
  EXPECT_EQ(nullptr, list.FindInstance(11000099, 0));
  EXPECT_EQ(nullptr, list.FindInstance(11000010, 2));
}

TEST_F(EventActionRowsTest, FlagRowsSetRangesInvertCountAndLeaveShortArgumentsAlone) {
  Start("event 11000000\n"
        "2003[22] first=11000210 last=11000214 on=1\n"
        "2003[22] first=11000220 last=11000219 on=1\n"   // last below first: nothing
        "2003[22] first=11000230 last=11000231 on=1 size=8\n"  // no on byte: nothing
        "2003[9] flag=11000240\n"
        "2003[2] flag=11000212 on=0\n"
        "2003[31] flag=11000250 width=4 max=2\n"
        "2003[31] flag=11000250 width=4 max=2\n"
        "2003[31] flag=11000250 width=4 max=2\n");
  list.Update(0.033f);
  for (tl_int32 id = 11000209; id <= 11000215; ++id) {
    EXPECT_EQ(id >= 11000210 && id <= 11000214 && id != 11000212, Flag(id)) << id;
  }
  EXPECT_FALSE(Flag(11000219));
  EXPECT_FALSE(Flag(11000220));
  EXPECT_FALSE(Flag(11000230));
  EXPECT_TRUE(Flag(11000240));
  EXPECT_EQ(2u, ZarnEventFlagManImp::GetInstance()->GetEventFlagBits(11000250, false, 4));
}

TEST_F(EventActionRowsTest, AnAnimationWithoutWaitOrWithLoopGoesOnInTheSameFrame) {
  struct Case {
    const char* row;
    bool sameFrame;
  };
  const Case cases[] = {{"2003[1] chr=1000200 anim=7000 loop=0 wait=0", true},
                        {"2003[1] chr=1000200 anim=7000 loop=1 wait=1", true},
                        {"2003[1] chr=1000200 anim=7000 loop=0 wait=1", false}};
  tl_int32 flag = 11000260;
  for (const Case& c : cases) {
    Start(std::string("event 11000000\n") + c.row + "\n2003[2] flag=" + std::to_string(flag) + " on=1\n");
    list.Update(0.033f);
    EXPECT_EQ(c.sameFrame, Flag(flag)) << c.row;
    list.Update(0.033f);
    list.Update(0.033f);
    EXPECT_TRUE(Flag(flag)) << c.row << ": the wait never ended once nothing played";
    ++flag;
  }
}

TEST_F(EventActionRowsTest, MovesOfAnUnknownKindChangeNothingButStillBindTheHit) {
  // Kinds 0-2 move (to the object's dummy polygon, the point, the character's polygon).
  Start("event 11000000\n"
        "2004[3] chr=1000201 kind=0 target=2000 dmypoly=1\n"
        "2004[3] chr=1000201 kind=1 target=1000520 dmypoly=-1\n"
        "2004[3] chr=1000201 kind=2 target=1000200 dmypoly=1\n");
  list.Update(0.033f);
  EXPECT_EQ(3u, world.moves.size());
  EXPECT_FLOAT_EQ(1.0f, world.placed[1000201].x);
  world.moves.clear();
  Start("event 11000001\n"
        "2004[3] chr=1000201 kind=3 target=1000520 dmypoly=-1\n"
        "2004[40] chr=1000201 kind=3 target=1000520 dmypoly=-1 hit=1000310\n"
        "2004[41] chr=1000201 kind=3 target=1000520 dmypoly=-1\n"
        "2004[42] chr=1000200 kind=3 target=1000520 dmypoly=-1 other=1000200\n"
        "2004[42] chr=1000201 kind=3 target=1000520 dmypoly=-1 other=1000200\n",
        11000001);
  list.Update(0.033f);
  EXPECT_TRUE(world.moves.empty());
  EXPECT_EQ(1000300, world.hits[1000201]) << "row 42 binds to the other character's hit";
  EXPECT_EQ(1000300, world.hits[1000200]);
  // Row 40 bound the first character to its own hit before row 42 rebound it: run alone.
  world.hits.clear();
  Start("event 11000002\n2004[40] chr=1000201 kind=3 target=1000520 dmypoly=-1 hit=1000310\n", 11000002);
  list.Update(0.033f);
  EXPECT_EQ(1000310, world.hits[1000201]);
  EXPECT_TRUE(world.moves.empty());
}

TEST_F(EventActionRowsTest, TheFlagCountRequestCountsFromFirstUpToButNotIncludingEnd) {
  for (tl_int32 id : {11000270, 11000271, 11000273, 11000274}) ZarnEventFlagManImp::SetEventFlagOfStore(id, true);
  Start("event 11000000\n"
        "2004[32] chr=1000200 base=10 slot=1 first=11000270 end=11000274\n"
        "2004[17] chr=1000200 value=-3 slot=2\n");
  list.Update(0.033f);
  ASSERT_EQ(2u, world.requests.size());
  EXPECT_EQ(1000200, world.requests[0].chr);
  EXPECT_EQ(1, world.requests[0].slot);
  EXPECT_FLOAT_EQ(13.0f, world.requests[0].value);  // 270, 271 and 273; 274 is the end
  EXPECT_FLOAT_EQ(-3.0f, world.requests[1].value);
}

TEST_F(EventActionRowsTest, EventBodyHpStaysWithinItsMaximumUnlessTheMaximumIsSet) {
  Start("event 11000000\n"
        "2004[22] chr=1000200 body=7 flag=1 hp=50 scale=1 scale2=1 flag2=0 flag3=0\n"
        "2004[23] chr=1000200 body=7 value=80 max=0\n");
  list.Update(0.033f);
  const ZarnEventMan::EventBody* body = man().FindEventBody(7, 1000200);
  ASSERT_NE(nullptr, body);
  EXPECT_EQ(kMap, body->mapId);
  EXPECT_EQ(50, body->hp);
  Start("event 11000001\n"
        "2004[23] chr=1000200 body=7 value=30 max=0\n"
        "2004[24] chr=1000200 body=7 first=4 second=5\n"
        "2004[25] chr=1000200 body=7 value=9\n",
        11000001);
  list.Update(0.033f);
  EXPECT_EQ(30, body->hp);
  EXPECT_EQ(4, body->reactions[0]);
  EXPECT_EQ(5, body->reactions[1]);
  EXPECT_EQ(9, body->damage);
  Start("event 11000002\n2004[23] chr=1000200 body=7 value=120 max=1\n2004[23] chr=1000200 body=7 value=100 max=0\n",
        11000002);
  list.Update(0.033f);
  EXPECT_EQ(120, body->maxHp);
  EXPECT_EQ(100, body->hp);
  // A body for a missing character is not made.
  Start("event 11000003\n2004[22] chr=1000299 body=8 flag=0 hp=50 scale=1 scale2=1 flag2=0 flag3=0\n", 11000003);
  list.Update(0.033f);
  EXPECT_EQ(nullptr, man().FindEventBody(8, 1000299));
  // With all 40 slots taken the row makes none.
  for (tl_int32 id = 100; man().AddEventBody(id, 1000201, 1, -1); ++id) {
  }
  Start("event 11000004\n2004[22] chr=1000200 body=9 flag=0 hp=50 scale=1 scale2=1 flag2=0 flag3=0\n", 11000004);
  list.Update(0.033f);
  EXPECT_EQ(nullptr, man().FindEventBody(9, 1000200));
}

TEST_F(EventActionRowsTest, EffectsRumbleAndScriptHooksFollowTheirKinds) {
  Start("event 11000000\n"
        "2006[3] kind=3 entity=2000 dmypoly=1 effect=601\n"
        "2006[3] kind=-1 entity=2000 dmypoly=1 effect=602\n"
        "2008[2] rumble=5 kind=2 entity=2000 dmypoly=-1 inner=1 outer=2\n"
        "2009[4] entity=10000\n");
  list.Update(0.033f);
  EXPECT_TRUE(world.effects.empty());
  EXPECT_TRUE(world.rumbles.empty());
  EXPECT_TRUE(man().mapEvents[kMap].empty()) << "2009[4] records nothing";
  Start("event 11000001\n"
        "2006[3] kind=0 entity=2000 dmypoly=1 effect=603\n"
        "2006[3] kind=2 entity=1000200 dmypoly=1 effect=604\n"
        "2008[2] rumble=6 kind=0 entity=2000 dmypoly=-1 inner=1 outer=2\n"
        "2009[0] first=11000280 second=11000281 entity=10000\n"
        "2009[5] first=11000282 second=3\n",
        11000001);
  list.Update(0.033f);
  EXPECT_EQ((std::vector<tl_int32>{603, 604}), world.effects);
  EXPECT_EQ((std::vector<tl_int32>{6}), world.rumbles);
  EXPECT_EQ((std::vector<tl_int32>{11000280, 11000281, 11000282}), man().mapEvents[kMap]);
  // Stopping the map forgets them.
  man().ForgetMap(kMap);
  EXPECT_EQ(0u, man().mapEvents.count(kMap));
}

TEST_F(EventActionRowsTest, TheScriptHookRowCallsItsFunctionWithTheProxy) {
  RunLua(proxy,
         "recovered = ''\n"
         "function Regist_RecoverSpring(p, a, b) recovered = tostring(a) .. ',' .. tostring(b) end");
  Start("event 11000000\n2009[5] first=11000290 second=7\n");
  list.Update(0.033f);
  EXPECT_EQ("11000290,7", LuaGlobal(proxy, "recovered"));
  // A missing function is skipped: the instance goes on.
  RunLua(proxy, "Regist_RecoverSpring = nil");
  Start("event 11000001\n2009[5] first=11000291 second=7\n2003[2] flag=11000292 on=1\n", 11000001);
  list.Update(0.033f);
  EXPECT_TRUE(Flag(11000292));
}

TEST_F(EventActionRowsTest, WithoutTheManagersProxyTheRowsDoNothing) {
  man().proxy = nullptr;
  Start("event 11000000\n"
        "2004[3] chr=1000201 kind=1 target=1000520 dmypoly=-1\n"
        "2006[3] kind=0 entity=2000 dmypoly=1 effect=603\n"
        "2008[2] rumble=6 kind=0 entity=2000 dmypoly=-1 inner=1 outer=2\n"
        "2003[2] flag=11000295 on=1\n");
  list.Update(0.033f);
  EXPECT_TRUE(world.moves.empty());
  EXPECT_TRUE(world.effects.empty());
  EXPECT_TRUE(world.rumbles.empty());
  EXPECT_TRUE(Flag(11000295)) << "flags need no proxy";
}

TEST_F(EventActionRowsTest, GameWordsAndTheSaveRequest) {
  GameMan& game = *GameMan::GetInstance();
  game.optionSaveRequested = 0;
  game.profileSaveRequested = 0;
  Start("event 11000000\n2003[20] value=41\n2003[23] value=-2\n2000[5]\n");
  list.Update(0.033f);
  EXPECT_EQ(41, game.eventWordA);
  EXPECT_EQ(-2, game.eventWordB);
  EXPECT_EQ(1, game.optionSaveRequested);
  EXPECT_EQ(0, game.profileSaveRequested) << "the profile flag stays";
  game.optionSaveRequested = 0;
  game.saveEnabled = 0;
  Start("event 11000001\n2000[5]\n", 11000001);
  list.Update(0.033f);
  EXPECT_EQ(0, game.optionSaveRequested);
}

// The online requests: the event-meddle id goes to the other worlds, rows 37-39 upload the
// arena's three categories, row 26 enables or disables the written messages of an entity;
// a meddle row without its id sends nothing.
TEST_F(EventActionRowsTest, TheOnlineRowsSendTheMeddleIdAndTheArenaUploads) {
  struct Online : EventOnlineLinks {
    Online() { EventOnlineLinks::Set(this); }
    ~Online() override { EventOnlineLinks::Set(nullptr); }
    void SendEventMeddle(tl_int32 id) override { sent.push_back(id); }
    void UploadArenaRecord(tl_int32 category) override { uploads.push_back(category); }
    void SetMessagesEnabled(tl_int32 id, bool on) override { messages.push_back({id, on ? 1 : 0}); }
    std::vector<tl_int32> sent, uploads;
    std::vector<std::pair<tl_int32, tl_int32>> messages;
  } online;
  Start("event 11000000\n2003[16] id=11000190\n2003[37]\n2003[38]\n2003[39]\n"
        "2003[26] id=1000900 on=0\n2003[26] id=1000901 on=1\n");
  list.Update(0.033f);
  EXPECT_EQ(std::vector<tl_int32>{11000190}, online.sent);
  EXPECT_EQ((std::vector<tl_int32>{0, 1, 2}), online.uploads);
  // Row 26: the written messages placed with the entity id, hidden or shown.
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{1000900, 0}, {1000901, 1}}), online.messages);
}

// The draw-parameter set of an area and the lock-camera slot of a block take their two
// 16-bit values as they stand (the managers judge them); the sign row hands its five
// values with the instance's map id to the sign manager, and only while the event
// manager has its proxy. Rows shorter than their records pass nothing.
TEST_F(EventActionRowsTest, BankSetLockCameraAndSignRowsPassTheirValuesOn) {
  struct Online : EventOnlineLinks {
    Online() { EventOnlineLinks::Set(this); }
    ~Online() override { EventOnlineLinks::Set(nullptr); }
    bool PlaceNpcSignAtPoint(tl_int32 type, tl_int32 entity, tl_int32 point, tl_int32 init, tl_int32 end,
                             tl_int32 mapUid) override {
      signs.push_back({type, entity, point, init, end, mapUid});
      return true;
    }
    std::vector<std::vector<tl_int32>> signs;
  } online;
  Start("event 11000000\n"
        "2003[19] area=10 set=1\n"
        "2003[19] area=15 set=0\n"
        "2003[19] area=-1 set=-2\n"
        "2003[19] area=10 set=0 size=2\n"
        "2008[3] area=10 block=0 value=1\n"
        "2008[3] area=12 block=2 value=-3\n"
        "2008[3] area=10 block=0 value=1 size=2\n"
        "2003[25] type=0 entity=10000 point=1000540 init=11000211 end=11000212\n"
        "2003[25] type=9 entity=1000230 point=-1 init=-1 end=-1\n"
        "2003[25] type=0 entity=10000 point=1000540 init=1 end=2 size=16\n");
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10, 1}, {15, 0}, {-1, -2}}), world.bankSets);
  EXPECT_EQ((std::vector<std::pair<tl_int64, tl_int32>>{{0x0A000000, 1}, {0x0C020000, -3}}), world.lockCamSlots);
  EXPECT_EQ((std::vector<std::vector<tl_int32>>{{0, 10000, 1000540, 11000211, 11000212, kMap},
                                                {9, 1000230, -1, -1, -1, kMap}}),
            online.signs);
  // Without the proxy the event services forward nothing.
  man().proxy = nullptr;
  online.signs.clear();
  Start("event 11000001\n2003[25] type=0 entity=10000 point=1000540 init=1 end=2\n", 11000001);
  list.Update(0.033f);
  EXPECT_TRUE(online.signs.empty());
}

// The map-record row names its map by area and block (area 99: any map) and passes the
// value byte with the id; a row without its value byte passes nothing.
TEST_F(EventActionRowsTest, TheMapRecordRowPassesValueIdAndMapKey) {
  struct Online : EventOnlineLinks {
    Online() { EventOnlineLinks::Set(this); }
    ~Online() override { EventOnlineLinks::Set(nullptr); }
    void RegisterMapRecord(tl_int32 value, tl_int32 id, tl_uint32 mapKey) override {
      records.push_back({value, id, static_cast<tl_int64>(mapKey)});
    }
    std::vector<std::vector<tl_int64>> records;
  } online;
  Start("event 11000000\n"
        "2005[10] id=1007400 area=10 block=1 value=3\n"
        "2005[10] id=1007401 area=99 block=0 value=0\n"
        "2005[10] id=1007402 area=12 block=5 value=200\n"
        "2005[10] id=1007403 area=10 block=1 value=3 size=6\n");
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::vector<tl_int64>>{{3, 1007400, 0x0A010000}, {0, 1007401, 0x63636363}, {200, 1007402, 0x0C050000}}),
            online.records);
}

TEST_F(EventActionRowsTest, ThePointSpellRowCastsWithItsOwnMagicId) {
  Start("event 11000000\n"
        "2003[5] caster=1000200 point=2000 magic=4100 behavior=223100 x=0 y=90 z=0\n"
        "2003[5] caster=1000299 point=2000 magic=4101 behavior=223100 x=0 y=0 z=0\n"   // no caster
        "2003[5] caster=1000200 point=2999 magic=4102 behavior=223100 x=0 y=0 z=0\n"); // no point
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::vector<tl_int32>>{{1000200, 223100, 4100}}), world.casts);
}

// Up to the count of units (0: all) of the kind's category (1 protector, 2 accessory, 3
// goods, else weapon), and only for the instance of the local player.
TEST_F(EventActionRowsTest, ItemRemovalTakesTheKindsCategoryForTheLocalPlayerOnly) {
  world.units = {{{0x40000000u, 380}, 5}, {{0x10000000u, 21}, 2}, {{0u, 900}, 3}};
  Start("event 11000000\n"
        "2003[24] kind=3 item=380 count=2\n"
        "2003[24] kind=1 item=21 count=0\n"
        "2003[24] kind=7 item=900 count=1\n");
  list.Update(0.033f);
  EXPECT_EQ(3, (world.units[{0x40000000u, 380}]));
  EXPECT_EQ(0, (world.units[{0x10000000u, 21}]));
  EXPECT_EQ(2, (world.units[{0u, 900}]));
  ZarnEmkEventIns* other = Start("event 11000001\n2003[24] kind=3 item=380 count=0\n", 11000001);
  other->GetEntityIdProxy().id = 10005;  // another player's instance (the local one is slot 0)
  list.Update(0.033f);
  EXPECT_EQ(3, (world.units[{0x40000000u, 380}]));
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// The cutscene manager as the event system sees it: the requests it was handed, with
// their hooks and values, and whether it takes them.
struct FakeRemoMan {
  struct Request {
    tl_int32 remoId;
    EventRemoHook hook;
    tl_int32 value2, value3, chrHandle;
    bool placed;
  };
  static std::vector<Request> requests;
  static bool RequestPlain(tl_int32 remoId, tl_int32, EventRemoHook hook, tl_int32 value2, tl_int32 value3,
                           tl_int32 chrHandle) {
    requests.push_back({remoId, hook, value2, value3, chrHandle, false});
    return true;
  }
  static bool RequestPlaced(const void*, const Vec4&, const Vec4&, tl_int32 remoId, tl_int32, EventRemoHook hook,
                            tl_int32 value2, tl_int32 value3, tl_int32 chrHandle) {
    requests.push_back({remoId, hook, value2, value3, chrHandle, true});
    return true;
  }
  FakeRemoMan() {
    requests.clear();
    SetEventRemoRequest(&RequestPlain, &RequestPlaced);
  }
  ~FakeRemoMan() { SetEventRemoRequest(nullptr, nullptr); }
};
std::vector<FakeRemoMan::Request> FakeRemoMan::requests;

// The player stands in block 10_1.
struct PlayerInBlock : EventFileLinks {
  PlayerInBlock() { EventFileLinks::Set(this); }
  ~PlayerInBlock() override { EventFileLinks::Set(nullptr); }
  tl_int32 GetPlayerBlockMapId() override { return 0x0A010000; }
};

TEST_F(EventActionRowsTest, CutsceneRowsPlaceTheirCutsceneAtThePointOrBesideTheReferenceAndWait) {
  FakeRemoMan remo;
  struct Case {
    const char* row;
    bool requested;
    tl_int32 chrHandle;
    bool blockHit, floorHit;
    Vec4 position;
    tl_float32 yaw;
  };
  const Case kCases[] = {
      // At map point 1000520 (7, 0, -3) of block 10_1: its hit; of block 10_0, no hit.
      {"2002[2] remo=100010 value=3 point=1000520 area=10 block=1", true, -1, true, false, {7, 0, -3, 1}, 0.0f},
      {"2002[2] remo=100010 value=3 point=1000520 area=10 block=0", true, -1, false, false, {7, 0, -3, 1}, 0.0f},
      {"2002[2] remo=100010 value=3 point=1000599 area=10 block=1", false, 0, false, false, {}, 0.0f},
      {"2002[4] remo=100011 value=0 point=1000520 area=10 block=1 chr=1000201", true, 1000201, true, false,
       {7, 0, -3, 1}, 0.0f},
      // Beside 1000200 (standing at the origin): offset (1, 0.5, 2) turned by 90 degrees.
      {"2002[5] remo=100012 value=0 x=1 z=2 angle=90 y=0.5 chr=1000200", true, 1000200, false, true,
       {2, 0.5f, -1, 1}, 1.5707964f},
      // -90 degrees is three quarters of a turn.
      {"2002[5] remo=100012 value=0 x=0 z=0 angle=-90 y=0 chr=1000200", true, 1000200, false, true,
       {0, 0, 0, 1}, 4.712389f},
      {"2002[5] remo=100012 value=0 x=0 z=0 angle=0 y=0 chr=1000299", false, 0, false, false, {}, 0.0f},
      {"2002[5] remo=100012 value=0 x=0 z=0 angle=0 y=0 chr=-1", false, 0, false, false, {}, 0.0f},
  };
  tl_uint32 id = 11000000;
  for (const Case& c : kCases) {
    world.cutscenes.clear();
    ZarnEmkEventIns* ins = Start("event " + std::to_string(id) + "\n" + c.row + "\n2003[2] flag=11000300 on=1\n", id);
    ASSERT_NE(nullptr, ins) << c.row;
    ++id;
    list.Update(0.033f);
    ASSERT_EQ(c.requested ? 1u : 0u, world.cutscenes.size()) << c.row;
    // Requested or not, the row waits until no cutscene plays (none does here) and goes on.
    EXPECT_TRUE(Flag(11000300)) << c.row;
    ZarnEventFlagManImp::SetEventFlagOfStore(11000300, false);
    if (!c.requested) continue;
    const RecordingWorld::Cutscene& got = world.cutscenes[0];
    EXPECT_EQ(c.chrHandle, got.chrHandle) << c.row;
    EXPECT_EQ(c.blockHit ? static_cast<const void*>(&world.blockHit) : c.floorHit ? &world.floorHit : nullptr, got.hit)
        << c.row;
    EXPECT_NEAR(c.position.x, got.position.x, 1e-5f) << c.row;
    EXPECT_NEAR(c.position.y, got.position.y, 1e-5f) << c.row;
    EXPECT_NEAR(c.position.z, got.position.z, 1e-5f) << c.row;
    EXPECT_NEAR(c.yaw, got.rotation.y, 1e-5f) << c.row;
    // The placed request carries the event system's cutscene-end hook.
    ASSERT_FALSE(FakeRemoMan::requests.empty());
    EXPECT_TRUE(FakeRemoMan::requests.back().placed);
    EXPECT_EQ(&CutsceneEnded, FakeRemoMan::requests.back().hook) << c.row;
  }
}

TEST_F(EventActionRowsTest, TheCutsceneEndHookFiresCutsceneEndedForTheRequestsEventId) {
  FakeRemoMan remo;
  RunLua(proxy,
         "ended = 0\n"
         "function OnCutsceneEnded(p, param) ended = ended + 1 end\n"
         "proxy:LuaCall(11000310, 100, 'OnCutsceneEnded', false)\n");
  ASSERT_EQ("true", EvalLua(proxy, "proxy:RequestRemo(100010, 0, 11000310, 0)"));
  ASSERT_EQ(1u, FakeRemoMan::requests.size());
  const FakeRemoMan::Request r = FakeRemoMan::requests[0];
  EXPECT_EQ(11000310, r.value2);
  ASSERT_EQ(&CutsceneEnded, r.hook);
  // The cutscene's start fires nothing; its end fires (kind 12, 11000310, 100) once.
  r.hook(kEventRemoStarting, r.value2, r.value3);
  EXPECT_EQ("0", LuaGlobal(proxy, "ended"));
  r.hook(kEventRemoEnded, r.value2, r.value3);
  EXPECT_EQ("1", LuaGlobal(proxy, "ended"));
  // The event files' rows hand the same hook.
  Start("event 11000000\n2002[1] remo=100020 value=0\n");
  list.Update(0.033f);
  ASSERT_EQ(2u, FakeRemoMan::requests.size());
  EXPECT_EQ(&CutsceneEnded, FakeRemoMan::requests[1].hook);
  EXPECT_EQ(-1, FakeRemoMan::requests[1].value2);
  // Without the manager's proxy the hook fires nothing.
  man().proxy = nullptr;
  r.hook(kEventRemoEnded, r.value2, r.value3);
  man().proxy = &proxy;
  EXPECT_EQ("1", LuaGlobal(proxy, "ended"));
}

TEST_F(EventActionRowsTest, PrefetchNavigationNameTagSoundPointHitSwitchAndOnlineBonfireRows) {
  PlayerInBlock player;
  Start("event 11000000\n"
        "2000[4] id=7\n"
        "2003[13] entity=1000101 value=536870912 switch=0\n"  // block 10_0
        "2003[13] entity=1210101 value=4 switch=2\n"           // block 12_1
        "2003[13] entity=9900101 value=8 switch=1\n"           // area 99: the player's block
        "2003[13] entity=-5 value=8 switch=1\n"                // no block: nothing
        "2007[5] player=10000\n"
        "2007[8] player=10001\n"
        "2010[3] point=10000 on=1\n"
        "2010[3] point=1000700 on=0\n"
        "2011[2] hit=1000300 on=1\n"
        "2009[3] event=11000320 param=1000900 first=1 second=2 value=30\n"
        "2000[4] id=8 size=2\n");  // short: nothing
  list.Update(0.033f);
  EXPECT_EQ((std::vector<tl_int32>{7}), world.prefetches);
  EXPECT_EQ((std::vector<std::vector<tl_int64>>{{0x0A000000, 1000101, 0x20000000, 0},
                                                 {0x0C010000, 1210101, 4, 2},
                                                 {0x0A010000, 9900101, 8, 1}}),
            world.navigation);
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10000, 326}, {10001, 329}}), world.nameTags);
  // 10000 in the sound row stands for the instance's player (the local player here).
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{10000, 1}, {1000700, 0}}), world.soundPoints);
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{1000300, 1}}), world.hitSwitches);
  // Value 30 goes to the online bonfire database and registers no bonfire condition; the
  // event id is recorded for the map all the same.
  EXPECT_EQ((std::vector<tl_int32>{1000900}), world.onlineBonfires);
  EXPECT_EQ((std::vector<tl_int32>{11000320}), man().mapEvents[kMap]);
}

// Regions of the observer made from records that carry only their entity id.
struct RowRegionRecord {
  tl_int32 entityId;
};
struct RowRegion {
  int unused = 0;
};
const EventRegionHooks kRowRegionHooks = {
    [](const MapPointParam* r, tl_int32* id, tl_int32* shape) {
      *id = reinterpret_cast<const RowRegionRecord*>(r)->entityId;
      *shape = 2;
      return true;
    },
    [](tl_int32) { return reinterpret_cast<ZarnRegion*>(new RowRegion); },
    [](ZarnRegion*, MapPointParam*, tl_int32) { return true; },
    [](ZarnRegion* region) { delete reinterpret_cast<RowRegion*>(region); },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The lot is dropped at a region of the observer only: at its map point's place with its
// Y rotation in radians, marked with the third value on the ground of the fourth.
TEST_F(EventActionRowsTest, TheMapItemRowDropsTheLotAtARegionOfTheObserver) {
  SetEventRegionHooks(&kRowRegionHooks);
  EventObserver* own = man().observer;
  ZarnEventObserver* observer = CreateZarnEventObserver();
  man().observer = observer;
  RowRegionRecord region{1000510}, unpointed{1000511};
  ASSERT_TRUE(observer->AddRegion(reinterpret_cast<MapPointParam*>(&region), 0));
  ASSERT_TRUE(observer->AddRegion(reinterpret_cast<MapPointParam*>(&unpointed), 0));
  Start("event 11000000\n"
        "2003[34] lot=1000 region=1000510 flag=11000340 ground=1000300\n"
        "2003[34] lot=1001 region=1000520 flag=11000341 ground=-1\n"   // a point, not a region
        "2003[34] lot=1002 region=1000511 flag=11000342 ground=-1\n"   // a region without its point
        "2003[34] lot=1003 region=1000510 flag=11000343 size=12\n");  // short: nothing
  list.Update(0.033f);
  ASSERT_EQ(1u, world.drops.size());
  const RecordingWorld::Drop& d = world.drops[0];
  EXPECT_EQ(1000, d.lot);
  EXPECT_EQ(11000340, d.flag);
  EXPECT_EQ(1000300, d.ground);
  EXPECT_FLOAT_EQ(1.0f, d.at.x);
  EXPECT_FLOAT_EQ(0.5f, d.at.y);
  EXPECT_FLOAT_EQ(2.0f, d.at.z);
  EXPECT_NEAR(1.5707964f, d.yaw, 1e-5f);
  man().observer = own;
  DestroyZarnEventObserver(observer);
  SetEventRegionHooks(nullptr);
}

// The opening death kills with the move states (death kind 8, state 2) and all three
// follow-ups; its character word is taken as written (10000 is the local player itself).
TEST_F(EventActionRowsTest, TheOpeningDeathRowKillsWithItsDeathKindAndEveryFollowUp) {
  Start("event 11000000\n"
        "2004[37] chr=1000200\n"
        "2004[37] chr=1000299\n"  // no such character: nothing
        "2004[37] chr=1000201 size=2\n");  // short: nothing
  list.Update(0.033f);
  EXPECT_EQ((std::vector<std::vector<tl_int32>>{{1000200, 1, 1, 1, 1}}), world.kills);
}

TEST(EventRowPlacementTest, NavigationBlocksComeFromTheEntityIdsDigits) {
  EXPECT_EQ(0x0A000000u, NavigationMapIdOf(1000101, -1));
  EXPECT_EQ(0x12010000u, NavigationMapIdOf(1810000, -1));
  EXPECT_EQ(0x0A010000u, NavigationMapIdOf(9900000, 0x0A010000));
  EXPECT_EQ(0xFFFFFFFFu, NavigationMapIdOf(9900000, -1));
  EXPECT_EQ(0xFFFFFFFFu, NavigationMapIdOf(-1, 0x0A010000));
}

}  // namespace
}  // namespace eventtest
