// The event files' condition tests against a world of fakes: characters, objects and the
// player list in a table, regions as boxes, the event manager's frame records and the
// action-button prompt manager; and the condition rows of the banks run from assembled
// events.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmevdInstructions.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/ZarnEventConditionRegion.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/Event/ZarnEventDbgSys.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Event/tests/TalkFakes.h"
#include "tools/emevdasm/EmevdAssembler.h"

namespace eventtest {
namespace {

using namespace NS_ZARN;

// ---- the fake world

class CondWorldFake : public EventConditionLinks {
 public:
  std::map<tl_int32, Chr> chrs;
  std::map<tl_int32, Obj> objs;
  std::map<tl_int32, std::vector<Vec4>> dummyPolys;  // by object entity id
  std::vector<Vec4> players;
  std::set<std::pair<tl_uint32, tl_int32>> inventory, itemBox;
  tl_int32 currentMap = -1;
  bool heldDrop = false;

  Chr GetChr(tl_int32 id) override {
    auto it = chrs.find(id);
    return it == chrs.end() ? Chr() : it->second;
  }
  Obj GetObj(tl_int32 id) override {
    auto it = objs.find(id);
    return it == objs.end() ? Obj() : it->second;
  }
  tl_int32 CollectObjDummyPolys(tl_int32 id, tl_int32, tl_int32, Vec4* out, tl_int32 capacity) override {
    const std::vector<Vec4>& v = dummyPolys[id];
    for (size_t i = 0; i < v.size() && static_cast<tl_int32>(i) < capacity; ++i) out[i] = v[i];
    return static_cast<tl_int32>(v.size());
  }
  LocalPlayer GetLocalPlayer() override {
    LocalPlayer p;
    p.exists = chrs.count(10000) != 0;
    p.covenant = 3;
    return p;
  }
  tl_int32 GetPlayerCount() override { return static_cast<tl_int32>(players.size()); }
  bool GetPlayerPosition(tl_int32 i, Vec4* out) override {
    if (i < 0 || i >= GetPlayerCount()) return false;
    *out = players[static_cast<size_t>(i)];
    return true;
  }
  bool HasItem(tl_uint32 key, tl_int32 id, bool box) override {
    return inventory.count({key, id}) || (box && itemBox.count({key, id}));
  }
  tl_int32 GetCurrentMapId() override { return currentMap; }
  bool HasHeldDropItem() override { return heldDrop; }
  // TalkParam rows (message, voice) and voices: a started voice plays until stopped or
  // ended by the test; with failVoices none starts.
  std::map<tl_int32, std::pair<tl_int32, tl_int32>> talkRows;
  bool voiceAvailable = false, failVoices = false;
  std::map<tl_uint32, bool> voicesPlaying;
  std::vector<std::pair<tl_int32, tl_int32>> voicesStarted;  // (voice, speaker)
  bool GetTalkParamRow(tl_int32 row, tl_int32* message, tl_int32* voice) override {
    auto it = talkRows.find(row);
    if (it == talkRows.end()) return false;
    *message = it->second.first;
    *voice = it->second.second;
    return true;
  }
  bool IsVoiceAvailable() override { return voiceAvailable; }
  tl_uint32 StartVoice(tl_int32 voice, tl_int32 speaker) override {
    voicesStarted.push_back({voice, speaker});
    if (failVoices) return 0;
    const tl_uint32 cue = static_cast<tl_uint32>(voicesStarted.size());
    voicesPlaying[cue] = true;
    return cue;
  }
  // Turns: the animation state and rotation angles by character, the animations played.
  std::map<tl_int32, TurnAnim> turnAnims;
  std::map<tl_int32, std::vector<tl_float32>> angles;
  std::vector<std::pair<tl_int32, tl_int32>> played;
  bool GetChrTurnAnim(tl_int32 id, tl_int32, TurnAnim* out) override {
    auto it = turnAnims.find(id);
    if (it == turnAnims.end() || !chrs.count(id)) return false;
    *out = it->second;
    return true;
  }
  bool GetChrRotationAngles(tl_int32 id, tl_float32 out[4]) override {
    if (!chrs.count(id)) return false;
    std::vector<tl_float32>& a = angles[id];
    a.resize(4, 0.0f);
    for (int i = 0; i < 4; ++i) out[i] = a[static_cast<size_t>(i)];
    return true;
  }
  void SetChrRotationAngles(tl_int32 id, const tl_float32 in[4]) override { angles[id].assign(in, in + 4); }
  bool PlayChrEventAnimation(tl_int32 id, tl_int32 anim) override {
    played.push_back({id, anim});
    return chrs.count(id) != 0;
  }
  // Menus, the pad, event actions and fades.
  tl_int32 selectResult = -1;
  tl_uint32 menuFlags = 0;
  Pad pad;
  std::map<tl_int32, tl_int32> eventActions;
  std::vector<std::pair<tl_int32, bool>> fades;
  tl_int32 GetSelectDialogResult() override { return selectResult; }
  tl_uint32 GetMenuStateFlags() override { return menuFlags; }
  Pad GetLocalPad() override { return pad; }
  bool GetChrEventActionValue(tl_int32 id, tl_int32* value) override {
    auto it = eventActions.find(id);
    if (it == eventActions.end()) return false;
    *value = it->second;
    return true;
  }
  void StartChrFade(tl_int32 id, bool in, tl_float32) override { fades.push_back({id, in}); }
  void ClearChrVaRerezMessage(tl_int32 id) override {
    if (chrs.count(id)) chrs[id].eventMsgId = -1;
  }
  bool IsVoiceStopped(tl_uint32 cue) override { return !voicesPlaying[cue]; }
  void StopVoice(tl_uint32 cue) override { voicesPlaying[cue] = false; }

  Chr& AddChr(tl_int32 id, Vec4 at, tl_int32 hp = 100, tl_int32 maxHp = 100) {
    Chr& c = chrs[id];
    c.exists = true;
    c.hp = hp;
    c.maxHp = maxHp;
    c.position = at;
    return c;
  }
};

// Regions are axis-aligned boxes: the record names the entity id and the box.
struct FakeRecord {
  tl_int32 entityId;
  Vec4 low, high;
};
struct FakeBox {
  FakeRecord* record = nullptr;
  tl_float32 angle = 0.0f;
};
const EventRegionHooks kBoxHooks = {
    [](const MapPointParam* r, tl_int32* id, tl_int32* shape) {
      *id = reinterpret_cast<const FakeRecord*>(r)->entityId;
      *shape = 5;
      return true;
    },
    [](tl_int32) { return reinterpret_cast<ZarnRegion*>(new FakeBox); },
    [](ZarnRegion* region, MapPointParam* r, tl_int32) {
      reinterpret_cast<FakeBox*>(region)->record = reinterpret_cast<FakeRecord*>(r);
      return true;
    },
    [](ZarnRegion* region) { delete reinterpret_cast<FakeBox*>(region); },
    nullptr,
    nullptr,
    [](const ZarnRegion* region, const Vec4& p) {
      const FakeRecord* r = reinterpret_cast<const FakeBox*>(region)->record;
      return p.x > r->low.x && p.x < r->high.x && p.y > r->low.y && p.y < r->high.y && p.z > r->low.z &&
             p.z < r->high.z;
    },
    // Facing: the character must look along +z.
    [](ZarnRegion*, tl_float32, const Vec4&, const Vec4& facing) { return facing.z > 0.5f; },
    [](const ZarnRegion* region) { return reinterpret_cast<const FakeBox*>(region)->angle; },
    [](ZarnRegion* region, tl_float32 degrees) { reinterpret_cast<FakeBox*>(region)->angle = degrees; },
    // The frame: the box's middle, facing +z.
    [](const ZarnRegion* region, Vec4* position, Vec4* facing) {
      const FakeRecord* r = reinterpret_cast<const FakeBox*>(region)->record;
      *position = {(r->low.x + r->high.x) / 2, (r->low.y + r->high.y) / 2, (r->low.z + r->high.z) / 2, 1};
      *facing = {0, 0, 1, 0};
    },
};

class PromptLinks : public ActManLinks {
 public:
  bool press = false;
  PlayerState GetPlayer() override {
    PlayerState p;
    p.exists = true;
    p.chrType = 0;
    return p;
  }
  bool HasEventFlags() override { return false; }
  bool IsActionButtonPressed() override { return press; }
};

class EventConditionTestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventConditionLinks::Set(&world);
    SetEventRegionHooks(&kBoxHooks);
    CreateEventMan();
    man = ZarnEventMan::GetInstance();
    ASSERT_NE(nullptr, man);
    ownObserver = man->observer;
    observer = CreateZarnEventObserver();
    man->observer = observer;
    ActManLinks::Set(&promptLinks);
    prompts = ZarnEventActManImp::Create();
    prompts->SetEnabled(true);
  }
  void TearDown() override {
    ZarnEventActManImp::Destroy();
    ActManLinks::Set(nullptr);
    man->observer = ownObserver;
    DestroyZarnEventObserver(observer);
    DestroyEventMan();
    SetEventRegionHooks(nullptr);
    EventConditionLinks::Set(nullptr);
  }
  void AddRegion(FakeRecord* record) { ASSERT_TRUE(observer->AddRegion(reinterpret_cast<MapPointParam*>(record), 0)); }
  static bool Once(EventCondition& c, ZarnEventIns* ins = nullptr) {
    c.Update(0.0f, ins);
    return c.GetEffectiveResult();
  }
  // The message id of the prompt the manager shows after this frame's offers, or -1.
  tl_int32 Shown() {
    prompts->Update(1.0f / 30);
    return prompts->GetCurrent() ? prompts->GetCurrent()->messageId : -1;
  }

  CondWorldFake world;
  PromptLinks promptLinks;
  ZarnEventMan* man = nullptr;
  EventObserver* ownObserver = nullptr;
  ZarnEventObserver* observer = nullptr;
  ZarnEventActManImp* prompts = nullptr;
};

const Vec4 kOrigin = {0, 0, 0, 1};

// ---- characters, the local player and objects

TEST_F(EventConditionTestsTest, HpTestsCompareTheRatioAndTheValueTheWayRoundTheyAreGiven) {
  EventConditionLinks::Chr& c = world.AddChr(5000, kOrigin, 100, 100);
  EcTestChrHpRate full(5000, 0, 1.0f);
  EXPECT_TRUE(Once(full));
  c.hp = 99;
  EXPECT_FALSE(Once(full));
  // Without the character the ratio is 0: "<=" any target of 0 or more.
  EcTestChrHpRate missing(5001, 5, 0.0f);
  EXPECT_TRUE(Once(missing));
  EcTestChrHpRate badCode(5001, -1, 0.5f);
  EXPECT_TRUE(Once(badCode));
  // target < HP: true while the HP is above 0; without the character (HP -1) false.
  EcTestChrHpVal above(5000, 3, 0);
  EXPECT_TRUE(Once(above));
  c.hp = 0;
  EXPECT_FALSE(Once(above));
  EcTestChrHpVal gone(5001, 3, 0);
  EXPECT_FALSE(Once(gone));
  EcTestChrHpVal below(5000, 2, 10);  // 10 > HP
  EXPECT_TRUE(Once(below));
}

TEST_F(EventConditionTestsTest, CharacterAndPlayerTestsAnswerTheirMissingRules) {
  EventConditionLinks::Chr& c = world.AddChr(5000, kOrigin);
  c.chrType = -2;
  c.alertState = 2;
  struct Case {
    const char* what;
    EventCondition* test;
    bool expected;
  };
  EcTestChrType type(5000, 0xFE);  // the byte read as a signed number
  EcTestChrDead notDead(5001, 0);
  EcTestChrVowType vow(7);  // no local player: satisfied
  EcTestAnimPlaying nothing(424242, 3);
  EcTestChrEventMsgId msg(5001, -1, 1);
  EcTestObjectDestoryState objGone(6000, 0);
  const Case cases[] = {{"type as signed", &type, true},
                        {"missing is not dead", &notDead, true},
                        {"covenant without player", &vow, true},
                        {"nothing plays", &nothing, true},
                        {"message id -1 without character", &msg, true},
                        {"missing object not destroyed", &objGone, true}};
  for (const Case& k : cases) EXPECT_EQ(k.expected, Once(*k.test)) << k.what;
  world.AddChr(10000, kOrigin);
  EXPECT_FALSE(Once(vow));  // the fake player's covenant is 3
  // The AI state keeps its last result while its character is unloaded.
  EcTestChrAiState alert(5000, 1);
  EXPECT_TRUE(Once(alert));
  world.chrs.erase(5000);
  EXPECT_TRUE(Once(alert));
  EcTestChrAiState fresh(5000, 1);
  EXPECT_FALSE(Once(fresh));
}

TEST_F(EventConditionTestsTest, ItemsPartsAnimationsAndObjectRecords) {
  world.itemBox.insert({0x40000000u, 380});
  EcTestHasItem inventoryOnly(3, 380, 1, 0);
  EcTestHasItem orBox(3, 380, 1, 1);
  EXPECT_FALSE(Once(inventoryOnly));
  EXPECT_TRUE(Once(orBox));
  EcTestHasItem otherKind(0, 380, 1, 1);
  EXPECT_FALSE(Once(otherKind));
  // A part never recorded is satisfied; a recorded one compares its HP (the last match).
  EcTestEventPartsHp part(5000, 7, 3, 50);
  EXPECT_TRUE(Once(part));
  man->AddEventBody(7, 5000, 80, 0x0A000000);
  EXPECT_FALSE(Once(part));
  man->AddEventBody(7, 5000, 20, 0x0A010000);
  EXPECT_TRUE(Once(part));
  man->DeleteEventBodies(0x0A010000);
  EXPECT_FALSE(Once(part));
  man->DeleteEventBodies(ZarnEventMan::kAllMaps);
  EXPECT_TRUE(Once(part));
  // An object playing the animation, then a character playing an event animation.
  EventConditionLinks::Obj& o = world.objs[6000];
  o.exists = true;
  o.animId = 3;
  o.animPlaying = true;
  EcTestAnimPlaying objAnim(6000, 3), otherAnim(6000, 4);
  EXPECT_FALSE(Once(objAnim));
  EXPECT_TRUE(Once(otherAnim));
  world.AddChr(5000, kOrigin).playingEventAnimation = true;
  EcTestAnimPlaying chrAnim(5000, 99);
  EXPECT_FALSE(Once(chrAnim));
  // The executed object action and the object's HP.
  EcTestObjActExecuted kick(11000100);
  EXPECT_FALSE(Once(kick));
  man->objectActionStatus = 0;
  man->objectActionKickEventId = 11000100;
  EXPECT_TRUE(Once(kick));
  o.hp = 0;
  EcTestObjHpState hpZero(6000, 0, 0), hpMissing(6001, -1, 0);
  EXPECT_TRUE(Once(hpZero));
  EXPECT_TRUE(Once(hpMissing));
  // Damage: the first report of the victim from that attacker, with an amount above 0.
  man->damageReports.push_back({1, 5000, 2, -2, 30, 0});
  man->damageReports.push_back({1, 5000, 2, 5002, 0, 0});
  man->damageReports.push_back({1, 5000, 3, 5003, 10, 0});
  EcTestChrDamaged any(5000, -1), by5003(5000, 5003), by5004(5000, 5004);
  EXPECT_FALSE(Once(any));  // the first counting report has no damage
  EXPECT_TRUE(Once(by5003));
  EXPECT_FALSE(Once(by5004));
  man->ClearReports();
}

// ---- flags, values and the play state

TEST_F(EventConditionTestsTest, FlagCountsValuesTendencyAndMap) {
  // Before the store exists values read 0: "=" 0 holds.
  EcTestEventValue zero(11000100, 8, 0, 0);
  EXPECT_TRUE(Once(zero));
  ScopedFlagStore flags;
  flags.links.fieldArea = true;
  flags.links.worldBlocks = {{10, 0}};
  ZarnEventFlagManImp::SetEventFlagOfStore(501, true);
  ZarnEventFlagManImp::SetEventFlagOfStore(503, true);
  EXPECT_EQ(2u, EcTestMultiEventFlagCount::Count(500, 505));
  EXPECT_EQ(0u, EcTestMultiEventFlagCount::Count(505, 500));
  EcTestMultiEventFlagCount two(500, 505, 0, 2), reversed(505, 500, 0, 0), badCode(505, 500, 9, 7);
  EXPECT_TRUE(Once(two));
  EXPECT_TRUE(Once(reversed));
  EXPECT_TRUE(Once(badCode));
  // A comparison code of 6 never satisfies the tendency; the others compare.
  EcTestTendency never(0, 6, 0), atMost(0, 5, 100);
  EXPECT_FALSE(Once(never));
  EXPECT_TRUE(Once(atMost));
  world.currentMap = 0x0A010000;
  EXPECT_TRUE(EcTestCurrentMapUid::EvaluateOnce(10, 1, 1));
  EXPECT_FALSE(EcTestCurrentMapUid::EvaluateOnce(10, 0, 1));
  EXPECT_TRUE(EcTestCurrentMapUid::EvaluateOnce(10, 0, 0));
  // Alone: not in a session counts as kind 0, no party is kind 3's "exactly one" false.
  EXPECT_TRUE(EcTestMultiplayState::EvaluateOnce(0));
  EXPECT_FALSE(EcTestMultiplayState::EvaluateOnce(1));
  EXPECT_FALSE(EcTestMultiplayState::EvaluateOnce(3));
  EXPECT_FALSE(EcTestMultiplayState::EvaluateOnce(4));
}

// ---- places

TEST_F(EventConditionTestsTest, RegionSidesOfACharacterAndOfEveryPlayer) {
  FakeRecord box{1100500, {-1, -1, -1, 0}, {1, 1, 1, 0}};
  AddRegion(&box);
  world.AddChr(5000, kOrigin);
  EcTestRegionSide in(5000, 1100500, 1), out(5000, 1100500, 0), noRegion(5000, 1100501, 0);
  EXPECT_TRUE(Once(in));
  EXPECT_FALSE(Once(out));
  EXPECT_TRUE(Once(noRegion));  // a missing region contains nobody
  for (tl_uint8 side : {0, 1}) {
    EcTestRegionSide_AllPlayer empty(1100500, side), missing(1100501, side);
    EXPECT_TRUE(Once(empty)) << int(side);
    EXPECT_FALSE(Once(missing)) << int(side);
  }
  world.players = {kOrigin, {5, 0, 0, 1}};
  EcTestRegionSide_AllPlayer all(1100500, 1), none(1100500, 0);
  EXPECT_FALSE(Once(all));
  EXPECT_FALSE(Once(none));
  world.players.pop_back();
  EXPECT_TRUE(Once(all));
  EXPECT_FALSE(Once(none));
  // Distance: an entity to itself is within any distance of 0 or more; a missing one never.
  EcTestDistance self(5000, 5000, 0.0f, 1), toNothing(5000, 9999, 100.0f, 1);
  EXPECT_TRUE(Once(self));
  EXPECT_FALSE(Once(toNothing));
}

TEST_F(EventConditionTestsTest, RegionDropsTakeAnyItemWithMinusOneAndOnlyTheItemWithoutARegion) {
  FakeRecord box{1100500, {-1, -1, -1, 0}, {1, 1, 1, 0}};
  AddRegion(&box);
  world.AddChr(10000, kOrigin);
  EcTestEventRegionDrop anyInRegion(1100500, -1, -1), exactAnywhere(-1, 3, 380), otherAnywhere(-1, 3, 381);
  EXPECT_FALSE(Once(anyInRegion));  // nothing dropped
  man->itemReport.set = 1;
  man->itemReport.ids[0] = 0x40000000;
  man->itemReport.ids[1] = 380;
  EXPECT_TRUE(Once(anyInRegion));
  EXPECT_TRUE(Once(exactAnywhere));
  EXPECT_FALSE(Once(otherAnywhere));
  man->itemReport.position[0] = 4.0f;
  EXPECT_FALSE(Once(anyInRegion));
  EXPECT_TRUE(Once(exactAnywhere));
  world.heldDrop = true;
  EXPECT_FALSE(Once(exactAnywhere));
}

TEST_F(EventConditionTestsTest, TheActionButtonPromptsInsideItsSphereOnlyWhereItsGroupLetsIt) {
  world.AddChr(10000, kOrigin);
  world.AddChr(5000, {0, 0, 2, 1});
  EcTestActionButton::Setup s;
  s.shape = EcTestActionButton::kShapeChr;
  s.target = 5000;
  s.range = 2.0f;
  s.parameterId = 10010100;
  s.promptAttribute = 255;
  s.dummyPoly = -1;
  // Exactly at the range: no prompt; inside, facing anywhere (angle 0): a prompt.
  EcTestActionButton button(s);
  button.Update(0.0f, nullptr);
  EXPECT_EQ(-1, Shown());
  world.chrs[5000].position = {0, 0, 1.99f, 1};
  world.chrs[10000].front = {0, 0, -1, 0};
  EXPECT_TRUE(button.PlaceHolds());
  button.Update(0.0f, nullptr);
  EXPECT_EQ(10010100, Shown());
  // A press while the prompt shows makes it true.
  promptLinks.press = true;
  button.Update(0.0f, nullptr);
  prompts->Update(1.0f / 30);
  button.Update(0.0f, nullptr);
  EXPECT_TRUE(button.GetEffectiveResult());
  promptLinks.press = false;
  prompts->Update(1.0f / 30);
  // With an angle, the target must lie in the player's front half.
  s.angle = 60.0f;
  EcTestActionButton facing(s);
  EXPECT_FALSE(facing.PlaceHolds());
  world.chrs[10000].front = {0, 0, 1, 0};
  world.chrs[5000].axisZ = {0, 0, -1, 0};
  EXPECT_TRUE(facing.PlaceHolds());
  // Second in an AND group behind a false condition: no prompt, the result unchanged.
  struct Fixed : EventCondition {
    explicit Fixed(bool v) { SetResult(v); }
  };
  EmkEventInsList list;
  ZarnEventIns ins(&list, 11000, 0, 0, 1);
  AddCondition(ins.GetConditions(), 1, new Fixed(false));
  EcTestActionButton* second = new EcTestActionButton(s);
  second->SetResult(true);
  AddCondition(ins.GetConditions(), 1, second);
  for (int frame = 0; frame < 30; ++frame) {
    prompts->Update(1.0f / 30);  // any hold of the earlier press runs out
  }
  second->Update(0.0f, &ins);
  EXPECT_EQ(-1, Shown());
  EXPECT_TRUE(second->GetEffectiveResult());
}

TEST_F(EventConditionTestsTest, ADoorWithoutExactlyTwoEndsIsNoDoor) {
  world.AddChr(10000, kOrigin);
  world.chrs[10000].front = {0, 0, 1, 0};
  EventConditionLinks::Obj& door = world.objs[6000];
  door.exists = true;
  door.position = {0, 0, 1, 1};
  door.axisZ = {0, 0, -1, 0};
  EcTestActionButton::Setup s;
  s.shape = EcTestActionButton::kShapeObject;
  s.target = 6000;
  s.range = 3.0f;
  s.doorObject = 6000;
  EcTestActionButton button(s);
  // A door line at z = 1 from x = -1 to 1: the player faces it from in front.
  world.dummyPolys[6000] = {{-1, 0, 1, 1}, {1, 0, 1, 1}};
  EXPECT_TRUE(button.PlaceHolds());
  world.chrs[10000].front = {0, 0, -1, 0};  // its back to the door
  EXPECT_FALSE(button.PlaceHolds());
  world.chrs[10000].position = {5, 0, 0, 1};  // far past an end, facing away
  world.chrs[10000].front = {0, 0, 1, 0};
  EXPECT_FALSE(button.PlaceHolds());
  // Three dummy polygons in 201-202: as if there were no door.
  world.dummyPolys[6000].push_back({0, 0, 1, 1});
  world.chrs[10000].position = kOrigin;
  world.chrs[10000].front = {0, 0, -1, 0};
  EXPECT_TRUE(button.PlaceHolds());
}

// ---- the rows, from assembled events

std::vector<tl_uint8> AssembleRows(const std::string& text) {
  gwtools::EmevdFileDesc file;
  std::string error;
  EXPECT_TRUE(gwtools::AssembleEmevd(text, &file, &error)) << error;
  return gwtools::WriteEmevd(file);
}

TEST_F(EventConditionTestsTest, ConditionRowsFileTheirTestsAndFlowRowsSkipAndEnd) {
  ScopedFlagStore flags;
  flags.links.fieldArea = true;
  flags.links.worldBlocks = {{10, 0}};
  FakeRecord box{1100500, {-1, -1, -1, 0}, {1, 1, 1, 0}};
  AddRegion(&box);
  world.AddChr(10000, {5, 0, 0, 1});
  world.currentMap = 0x0A000000;
  const std::vector<tl_uint8> bytes = AssembleRows(
      "event 11000100\n"
      "3[2] g=0 target=1 chr=10000 region=1100500\n"  // waits for the player in the region
      "1003[7] n=1 target=1 area=10 block=0\n"        // in m10_00: skips the end
      "1000[4] kind=0\n"
      "1005[1] n=1 target=0 obj=6000\n"  // not destroyed: skips the end
      "1000[4] kind=0\n"
      "4[2] g=0 chr=10000 cmp=0 rate=1.0\n"  // waits for full HP
      "1000[3] n=0\n"
      "event 11000101\n"
      "7[0] raw=00\n"  // an unknown row does nothing
      "1000[4] kind=0\n");
  EmevdData* data = EmevdData::Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, data);
  struct Release {
    EmevdData* data;
    ~Release() { EmevdData::Release(data); }
  } release{data};
  EmkEventInsList list;
  ZarnEmkEventIns* ins = list.CreateInstanceById(data, 11000100, false, 0, nullptr, 0, 0);
  ASSERT_NE(nullptr, ins);
  list.CreateInstanceById(data, 11000101, false, 0, nullptr, 0, 0);
  list.Update(1.0f / 30);
  EXPECT_EQ(1, ins->GetProgramCounter());
  world.chrs[10000].position = kOrigin;
  world.chrs[10000].hp = 50;
  list.Update(1.0f / 30);
  ASSERT_NE(nullptr, list.FindInstance(11000100, 0));
  EXPECT_EQ(6, ins->GetProgramCounter());
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(11000101));
  world.chrs[10000].hp = 100;
  list.Update(1.0f / 30);
  EXPECT_EQ(nullptr, list.FindInstance(11000100, 0));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(11000100));
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

TEST_F(EventConditionTestsTest, EveryConditionRowShorterThanItsRecordDoesNothing) {
  const std::vector<tl_uint8> bytes = AssembleRows("event 11000102\n1000[3] n=0\n1000[3] n=0\n");
  EmevdData* data = EmevdData::Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, data);
  struct Release {
    EmevdData* data;
    ~Release() { EmevdData::Release(data); }
  } release{data};
  EmkEventInsList list;
  ZarnEmkEventIns* ins = list.CreateInstanceById(data, 11000102, false, 0, nullptr, 0, 0);
  ASSERT_NE(nullptr, ins);
  const tl_uint8 one[1] = {0xFF};
  for (tl_int32 bank : {0, 1, 3, 4, 5, 11, 1000, 1001, 1003, 1005}) {
    for (tl_int32 index = 0; index <= 22; ++index) {
      if (bank == 1000 && (index == 3 || index == 4)) continue;  // their record is one byte
      ExecuteEmevdInstruction(*ins, bank, index, one, 1);
      EXPECT_EQ(nullptr, ins->GetConditions().first) << bank << "[" << index << "]";
      EXPECT_FALSE(ins->IsEnded()) << bank << "[" << index << "]";
    }
  }
  // The step was never set: the next advance moves by one.
  ins->AdvanceNow();
  EXPECT_EQ(1, ins->GetProgramCounter());
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// The reload with the base links: every event body goes, and the flags that do not
// survive a reload (5000-5999 and the block slots 5 and 6) are cleared.
TEST_F(EventConditionTestsTest, AReloadDropsEveryEventBodyAndTheFlagsThatDoNotSurviveIt) {
  ScopedFlagStore flags;
  flags.links.fieldArea = true;
  flags.links.worldBlocks = {{10, 0}};
  for (tl_int32 id : {5001, 6001, 11005000, 11006000, 11004000}) ZarnEventFlagManImp::SetEventFlagOfStore(id, true);
  man->AddEventBody(7, 5000, 80, 0x0A000000);
  man->AddEventBody(8, 5000, 80, -1);
  EmkEventInsList list;
  list.Reload();
  EXPECT_EQ(nullptr, man->FindEventBody(7, 5000));
  EXPECT_EQ(nullptr, man->FindEventBody(8, 5000));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(5001));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(6001));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(11005000));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(11006000));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(11004000));
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

TEST_F(EventConditionTestsTest, ConditionsWithACaptionHangTheirLabelAndForceSwitchesUnderTheirGroup) {
  DbgMenuStaticLabelNode groupNode(u"group");
  EcTestPassTime* timer = new EcTestPassTime(1.5f);
  EcTestChrDead* dead = new EcTestChrDead(5000, 0);  // no caption: no node
  timer->AttachDebugNode(&groupNode);
  dead->AttachDebugNode(&groupNode);
  ASSERT_EQ(1u, groupNode.GetChildCount());
  ASSERT_NE(nullptr, timer->GetDebugNode());
  EXPECT_EQ(nullptr, dead->GetDebugNode());
  DbgMenuString text;
  timer->GetDebugNode()->GetText(text);
  EXPECT_EQ(u"タイマー:[×][1.500]", std::u16string(text.c_str()));
  ASSERT_EQ(2u, timer->GetDebugNode()->GetChildCount());
  DbgMenuItem* force = timer->GetDebugNode()->GetChild(0);
  DbgMenuItem* result = timer->GetDebugNode()->GetChild(1);
  EXPECT_EQ(u"≪無効≫ < 条件成立状態を強制", dbgmenutest::DrawnLine(*force));
  EXPECT_EQ(u"≪不成立≫ < 強制する状態", dbgmenutest::DrawnLine(*result));
  // Force on with a forced result of "成立": the effective result follows the switch.
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  force->Update(decide, 0);
  EXPECT_FALSE(timer->GetEffectiveResult());
  result->Update(decide, 0);
  EXPECT_TRUE(timer->GetEffectiveResult());
  timer->Update(0.0f, nullptr);  // the test says no; the switch holds
  EXPECT_TRUE(timer->GetEffectiveResult());
  force->Update(decide, 0);
  EXPECT_FALSE(timer->GetEffectiveResult());
  EXPECT_EQ(u"≪無効≫ < 条件成立状態を強制", dbgmenutest::DrawnLine(*force));
  EXPECT_EQ(u"≪成立≫ < 強制する状態", dbgmenutest::DrawnLine(*result));
  DbgMenuInput none;
  result->Update(none, 0);
  EXPECT_NE(0, timer->debugFlags & EventCondition::kDebugForcedResult);
  // The condition takes its node with it.
  delete timer;
  delete dead;
  EXPECT_EQ(0u, groupNode.GetChildCount());
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// The debug teleport: record the player's block and place, decide, and the next step
// moves the player there once.
class TeleportLinks : public EventFileLinks {
 public:
  tl_int32 GetPlayerBlockMapId() override { return 0x0A010000; }
  bool PlaceLocalPlayer(const Vec4& p) override {
    placed.push_back(p);
    return true;
  }
  std::vector<Vec4> placed;
};

TEST_F(EventConditionTestsTest, TheDebugTeleportRecordsASlotAndMovesThePlayerThereOnce) {
  TeleportLinks links;
  EventFileLinks::Set(&links);
  DbgMenuStaticLabelNode parent(u"GAME MAN");
  ZarnEventDbgSys* sys = ZarnEventDbgSys::Create(&parent);
  ASSERT_NE(nullptr, sys);
  ASSERT_EQ(1u, parent.GetChildCount());
  ASSERT_EQ(4u, sys->GetDebugNode()->GetChildCount());
  EXPECT_EQ(-1, sys->GetSlot(2).mapId);
  EXPECT_EQ(u"≪m255_255_255_255: 0.000, 0.000, 0.000≫ < デバッグ移動[2]",
            dbgmenutest::DrawnLine(*sys->GetDebugNode()->GetChild(2)));
  EXPECT_EQ(u"デバッグ機能予定地[4]", sys->GetItemLabel(4));
  world.AddChr(10000, {1.5f, 2.0f, -3.25f, 1.0f});
  sys->GetDebugNode()->GetChild(2)->Update(dbgmenutest::Input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(0x0A010000, sys->GetSlot(2).mapId);
  EXPECT_EQ(u"≪m10_01_00_00: 1.500, 2.000, -3.250≫ < デバッグ移動[2]", sys->GetItemLabel(2));
  world.chrs[10000].position = kOrigin;
  ZarnEventDbgSys::Step();
  EXPECT_TRUE(links.placed.empty());
  sys->GetDebugNode()->GetChild(2)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  // Without a player the request waits.
  world.chrs.erase(10000);
  ZarnEventDbgSys::Step();
  EXPECT_TRUE(links.placed.empty());
  world.AddChr(10000, kOrigin);
  ZarnEventDbgSys::Step();
  ASSERT_EQ(1u, links.placed.size());
  EXPECT_EQ(-3.25f, links.placed[0].z);
  ZarnEventDbgSys::Step();
  EXPECT_EQ(1u, links.placed.size());
  ZarnEventDbgSys::Destroy();
  EXPECT_EQ(0u, parent.GetChildCount());
  EventFileLinks::Set(nullptr);
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// The event scripts' region conditions, registered through the proxy and passed by the
// observer, with Lua handlers that count their calls.
class RegionConditionsTest : public EventConditionTestsTest {
 protected:
  void SetUp() override {
    EventConditionTestsTest::SetUp();
    scope.flags.links.fieldArea = true;
    scope.flags.links.worldBlocks = {{10, 0}};
    RunLua(proxy, "calls = 0\nfunction h(p, param) calls = calls + 1 end");
    AddRegion(&box);
    builtIns = observer->GetConditionCount();
  }
  tl_int32 builtIns = 0;
  void Frame() { observer->Update(&proxy, 1.0f / 30); }
  // The conditions beyond the observer's own built-ins.
  tl_int32 Conditions() { return observer->GetConditionCount() - builtIns; }
  std::string Calls() { return LuaGlobal(proxy, "calls"); }

  ScriptScope scope;
  ZarnEventProxy proxy{TLGetDefaultHeap()};
  FakeRecord box{1100500, {-1, -1, -1, 0}, {1, 1, 1, 0}};
};

TEST_F(RegionConditionsTest, JustInFiresAtOnceInsideJustOutOnlyAfterBeingSeenInside) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, kOrigin);
  ASSERT_TRUE(proxy.OnRegionJustIn(1100, 10000, 1100500, "h", true));
  ASSERT_TRUE(proxy.OnRegionJustOut(1101, 10000, 1100500, "h", true));
  EXPECT_EQ(2, Conditions());
  Frame();
  EXPECT_EQ("1", Calls());  // JustIn, with the character inside from the start
  EXPECT_EQ(1, Conditions());
  Frame();
  EXPECT_EQ("1", Calls());
  world.chrs[10000].position = {4, 0, 0, 1};
  Frame();
  EXPECT_EQ("2", Calls());  // JustOut after the character was inside
  EXPECT_EQ(0, Conditions());
  // Registered outside, JustOut waits until the character has been inside.
  ASSERT_TRUE(proxy.OnRegionJustOut(1102, 10000, 1100500, "h", true));
  Frame();
  Frame();
  EXPECT_EQ("2", Calls());
  world.chrs[10000].position = kOrigin;
  Frame();
  world.chrs[10000].position = {4, 0, 0, 1};
  Frame();
  EXPECT_EQ("3", Calls());
}

TEST_F(RegionConditionsTest, InRepeatsWhileInsideAndAFlagThatIsOnRefusesTheRegistration) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(5000, kOrigin);
  ASSERT_TRUE(proxy.OnRegionIn(1110, 5000, 1100500, "h", false));
  Frame();
  Frame();
  EXPECT_EQ("2", Calls());
  EXPECT_EQ(1, Conditions());
  // The region's facing angle: 0 switches the test off; any other angle needs the facing.
  reinterpret_cast<FakeBox*>(observer->FindRegion(1100500))->angle = 30.0f;
  world.chrs[5000].front = {0, 0, -1, 0};
  Frame();
  EXPECT_EQ("2", Calls());
  // "OnRegionIn" writes the angle 0 into the region again.
  ASSERT_TRUE(proxy.OnRegionIn(1111, 5000, 1100500, "h", true));
  EXPECT_EQ(0.0f, reinterpret_cast<FakeBox*>(observer->FindRegion(1100500))->angle);
  ZarnEventFlagManImp::SetEventFlagOfStore(1112, true);
  EXPECT_FALSE(proxy.OnRegionIn(1112, 5000, 1100500, "h", true));
  EXPECT_EQ(2, Conditions());
  // A missing region or character: nothing fires, the condition stays.
  ASSERT_TRUE(proxy.OnRegionJustIn(1113, 5001, 1100500, "h", true));
  ASSERT_TRUE(proxy.OnRegionJustIn(1114, 5000, 1100501, "h", true));
  Frame();
  EXPECT_EQ("4", Calls());  // the two In conditions
  EXPECT_EQ(3, Conditions());
}

TEST_F(RegionConditionsTest, ANetworkRegionKeepsItsFlagWhileAnyAdmittedPlayerIsInside) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  EXPECT_FALSE(proxy.OnNetRegion(1120, 1100500));  // no handler, always false
  ASSERT_TRUE(proxy.OnNetRegionPlus(1121, 1100500, "h"));
  proxy.OnNetRegionAttr(1122, 1100500, 0x10);  // CHR_TYPE 0 only
  EXPECT_EQ(3, Conditions());
  Frame();
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(1120));
  EXPECT_EQ("0", Calls());
  world.players = {kOrigin, kOrigin};
  Frame();
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(1120));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(1122));  // the players' type is -1
  EXPECT_EQ("1", Calls());                                       // the first entry
  world.players[0] = {4, 0, 0, 1};
  Frame();
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(1120));
  EXPECT_EQ("1", Calls());
  world.players[1] = {4, 0, 0, 1};
  Frame();
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(1120));
  EXPECT_EQ("2", Calls());  // the last one left
  EXPECT_EQ(3, Conditions());
  EXPECT_TRUE(ZarnEventConditionNetRegion::AdmitsChrType(255, 3));
  for (tl_uint8 mask : {0x10, 0x20, 0x40, 0x80, 0xF0})
    EXPECT_FALSE(ZarnEventConditionNetRegion::AdmitsChrType(mask, 3));
  EXPECT_TRUE(ZarnEventConditionNetRegion::AdmitsChrType(0x20, 8));
  EXPECT_FALSE(ZarnEventConditionNetRegion::AdmitsChrType(0x20, 0));
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

TEST_F(RegionConditionsTest, TheActionFormsPromptInsideAndFireOnThePress) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, kOrigin);
  world.chrs[10000].front = {0, 0, 1, 0};
  ASSERT_TRUE(proxy.OnActionEventRegion(1130, 1100500, "h", 30.0f, 10010100, true));
  FakeBox* region = reinterpret_cast<FakeBox*>(observer->FindRegion(1100500));
  EXPECT_EQ(30.0f, region->angle);
  // A busy action record: no prompt, and the entry is not seen.
  world.chrs[10000].actionWord = 1;
  Frame();
  EXPECT_EQ(-1, Shown());
  world.chrs[10000].actionWord = 0;
  Frame();
  EXPECT_EQ(10010100, Shown());
  promptLinks.press = true;
  Frame();
  prompts->Update(1.0f / 30);
  Frame();
  EXPECT_EQ("1", Calls());
  EXPECT_EQ(0, Conditions());
  promptLinks.press = false;
  // "OnRegionIn" on the same region switches the angle test off again.
  ASSERT_TRUE(proxy.OnRegionIn(1131, 10000, 1100500, "h", true));
  EXPECT_EQ(0.0f, region->angle);
  // The plain form keys its handler on the player and the region.
  ASSERT_TRUE(proxy.OnPlayerActionInRegionAttribute(1132, 1100500, "h", 10010100, 0x10, true));
  EXPECT_EQ(2, Conditions());
}

TEST_F(RegionConditionsTest, ABusyActionRecordLeavesTheActionRegionsInsideStateAlone) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, kOrigin);
  ZarnEventConditionRegion action(observer, 1140, 2, true, ZarnEventConditionRegion::kActionRegionInAction, 10000,
                                  1100500, 10010100, 255, 0.0f);
  world.chrs[10000].actionWord = 1;
  EXPECT_FALSE(action.Update(&proxy, 1.0f / 30));
  EXPECT_EQ(0, action.isIn);  // inside, but not taken in while the record is busy
  world.chrs[10000].actionWord = 0;
  EXPECT_FALSE(action.Update(&proxy, 1.0f / 30));  // the prompt is offered, not yet pressed
  EXPECT_EQ(1, action.isIn);
  // Leaving with a busy record keeps the last inside state too.
  world.chrs[10000].actionWord = 1;
  world.chrs[10000].position = {4, 0, 0, 1};
  action.Update(&proxy, 1.0f / 30);
  EXPECT_EQ(1, action.isIn);
}

// The registration of a region form through Lua: its condition's kind and the handler's
// keys, and a flag that is on refusing it on this and on later frames.
TEST_F(RegionConditionsTest, ARegionRegistrationThroughLuaKeysItsHandlerOnCharacterAndRegion) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  RunLua(proxy,
         "function reg(p) result = tostring(p:OnRegionJustIn(1150, 10000, 2000, 'h', true)) .. ' ' .. "
         "tostring(p:OnRegionJustIn(1151, 10000, 2000, 'h', true)) end\n"
         "function again(p) result = tostring(p:OnRegionJustIn(1151, 10000, 2000, 'h', true)) end");
  ZarnEventFlagManImp::SetEventFlagOfStore(1151, true);
  ASSERT_TRUE(proxy.CallLuaFunction("reg"));
  EXPECT_EQ("true false", LuaGlobal(proxy, "result"));
  ASSERT_EQ(1, Conditions());
  const ZarnEventConditionRegion* region = dynamic_cast<const ZarnEventConditionRegion*>(observer->GetConditions().back());
  ASSERT_NE(nullptr, region);
  EXPECT_EQ(4, region->eventMode);
  EXPECT_EQ(ZarnEventConditionRegion::kJustIn, region->regionKind);
  EXPECT_EQ(1150, region->eventId);
  EXPECT_EQ(1, region->once);
  ASSERT_EQ(1u, proxy.GetMsgMap().GetHandlerCount());
  const MsgHandlerEntry* entry = proxy.GetMsgMap().GetHandlerAt(0);
  EXPECT_EQ(4, entry->kind);
  EXPECT_EQ(1150, entry->param1);
  EXPECT_EQ(10000, entry->param2);
  EXPECT_EQ(2000, entry->param3);
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    ASSERT_TRUE(proxy.CallLuaFunction("again"));
    EXPECT_EQ("false", LuaGlobal(proxy, "result")) << frame;
  }
  EXPECT_EQ(1, Conditions());
  EXPECT_EQ(1u, proxy.GetMsgMap().GetHandlerCount());
}

}  // namespace
}  // namespace eventtest

// ---- distance and talk conditions

#include "Source/Event/EventConditionGeometry.h"

namespace eventtest {
namespace {

TEST_F(RegionConditionsTest, DistanceKindsMeasureStrictlyAndRememberBeingInside) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, kOrigin);
  world.AddChr(5000, {2, 0, 0, 1});
  ASSERT_TRUE(proxy.OnPlayerDistanceInTarget(2000, 10000, 5000, "h", 2.0f, false));
  Frame();
  EXPECT_EQ("0", Calls());  // exactly the distance away is outside
  world.chrs[5000].position = {1.9f, 0, 0, 1};
  Frame();
  EXPECT_EQ("1", Calls());
  // Out registered inside fires at the first outside update.
  ASSERT_TRUE(proxy.OnPlayerDistanceOut(2001, 10000, 5000, "out", 2.0f, true));
  RunLua(proxy, "outs = 0\nfunction out(p, param) outs = outs + 1 end");
  observer->MarkDeletedById(2000);
  Frame();
  EXPECT_EQ("0", LuaGlobal(proxy, "outs"));
  world.chrs[5000].position = {3, 0, 0, 1};
  Frame();
  EXPECT_EQ("1", LuaGlobal(proxy, "outs"));
  EXPECT_EQ(0, Conditions());
  // Registered outside, Out waits until the character has been inside once.
  ASSERT_TRUE(proxy.OnPlayerDistanceOut(2002, 10000, 5000, "out", 2.0f, true));
  Frame();
  Frame();
  EXPECT_EQ("1", LuaGlobal(proxy, "outs"));
  world.chrs[5000].position = {1, 0, 0, 1};
  Frame();
  world.chrs[5000].position = {3, 0, 0, 1};
  Frame();
  EXPECT_EQ("2", LuaGlobal(proxy, "outs"));
  // A target that is an object; a missing one keeps the condition waiting.
  world.objs[3000].exists = true;
  world.objs[3000].position = {0, 0, 1, 1};
  ASSERT_TRUE(proxy.OnDistanceJustIn(2003, 10000, 3000, "h", 2.0f, true));
  ASSERT_TRUE(proxy.OnDistanceJustIn(2004, 10000, 3001, "h", 2.0f, true));
  Frame();
  EXPECT_EQ("2", Calls());  // JustIn inside from the start fires at once
  EXPECT_EQ(1, Conditions());
  // A flag that is on refuses the registration.
  ZarnEventFlagManImp::SetEventFlagOfStore(2005, true);
  EXPECT_FALSE(proxy.OnDistanceJustIn(2005, 10000, 3000, "h", 2.0f, true));
  EXPECT_EQ(1, Conditions());
}

TEST_F(RegionConditionsTest, ReceivedMessagesEndDistanceConditionsOfTheirOwnKindOnly) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  ASSERT_TRUE(proxy.OnDistanceJustIn(2010, 10000, 5000, "h", 2.0f, true));
  ASSERT_TRUE(proxy.OnPlayerDistanceOut(2011, 10000, 5000, "h", 2.0f, false));
  EXPECT_FALSE(observer->MatchNetMessage(8, 2010, 5000, 0));
  EXPECT_FALSE(observer->MatchNetMessage(8, 2011, 5000, 0));  // repeating: ignored
  EXPECT_FALSE(observer->MatchNetMessage(61, 2010, 5001, 0));
  EXPECT_TRUE(observer->MatchNetMessage(61, 2010, 5000, 7));  // param3 is not compared
  Frame();
  EXPECT_EQ(1, Conditions());
}

TEST_F(RegionConditionsTest, TheFacingAndConeTestsOfTheDistanceConditions) {
  using eventgeom::FacesPointInCone;
  const Vec4 p = {0, 0, 0, 1}, front = {0, 0, 1, 0};
  struct Case {
    Vec4 at, facing;
    tl_float32 angle;
    bool passes;
  } cases[] = {
      {{0, 0, 1, 1}, {0, 0, -1, 0}, 0.0f, true},     // exactly on the front, facing P
      {{0.1f, 0, 1, 1}, {0, 0, -1, 0}, 0.0f, false},  // off the front line
      {{0, 0, -1, 1}, {0, 0, 1, 0}, 180.0f, true},    // behind, but every angle admitted
      {{0.1f, 0, -1, 1}, {0, 0, 1, 0}, 170.0f, false},
      {{0, 0, 1, 1}, {0, 0, 1, 0}, 180.0f, false},    // looking away from P
      {{0, 0, 0, 1}, {0, 0, 1, 0}, 90.0f, true},      // standing on P: zero directions
      {{0, 0, 0, 1}, {0, 0, 1, 0}, 89.0f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.passes, FacesPointInCone(c.at, c.facing, p, front, c.angle)) << c.at.x << "," << c.at.z << " " << c.angle;
  // The frame turned by 90 degrees: front +z becomes +x, the offset (0, 0, 1) lies on +x.
  const eventgeom::TurnedFrame t = eventgeom::Turn(p, front, 90, 0.0f, 0.5f, 1.0f);
  EXPECT_NEAR(1.0f, t.front.x, 1e-6f);
  EXPECT_NEAR(1.0f, t.point.x, 1e-6f);
  EXPECT_NEAR(0.5f, t.point.y, 1e-6f);
  EXPECT_NEAR(0.0f, t.point.z, 1e-6f);
}

TEST_F(RegionConditionsTest, TheDistanceActionPromptsWhileFacingAndTheNetDistanceFiresOnce) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, {0, 0, 1, 1}).front = {0, 0, -1, 0};
  world.AddChr(5000, kOrigin);
  ASSERT_TRUE(proxy.OnDistanceAction(2020, 10000, 5000, "h", 2.0f, 10010100, 0, 45.0f, true));
  Frame();
  EXPECT_EQ(10010100, Shown());
  promptLinks.press = true;
  Frame();
  prompts->Update(1.0f / 30);
  Frame();
  EXPECT_EQ("1", Calls());
  EXPECT_EQ(0, Conditions());
  promptLinks.press = false;
  // Turned away: no prompt.
  world.chrs[10000].front = {0, 0, 1, 0};
  ASSERT_TRUE(proxy.OnDistanceAction(2021, 10000, 5000, "h", 2.0f, 10010100, 0, 45.0f, true));
  for (int i = 0; i < 3; ++i) {
    Frame();
    Shown();
  }
  Frame();
  EXPECT_EQ(-1, Shown());
  observer->MarkDeletedById(2021);
  // The network distance: the first player close to the object fires it, and it ends.
  world.objs[3000].exists = true;
  world.objs[3000].position = {10, 0, 0, 1};
  ASSERT_TRUE(proxy.OnNetDistanceIn(2022, 3000, 1.0f, "h"));
  world.players = {kOrigin, {10, 0, 1, 1}};
  Frame();
  EXPECT_EQ("1", Calls());  // exactly 1 away is not closer
  world.players[1] = {10, 0, 0.5f, 1};
  Frame();
  EXPECT_EQ("2", Calls());
  EXPECT_EQ(0, Conditions());
}

TEST_F(RegionConditionsTest, TalkPromptsOnlyInFrontAndClearsTheTalkSlotsBehind) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  talk_fakes::Log talkLog;
  talk_fakes::FakeTalkManager talk(talkLog);
  TalkLinks::SetTalkManager(&talk);
  world.AddChr(5000, kOrigin);  // faces +z
  world.AddChr(10000, {0, 0, -1, 1}).front = {0, 0, 1, 0};  // behind it, looking at it
  ASSERT_TRUE(proxy.OnTalkEvent(2030, 5000, "h", 2.0f, 10010200, 60.0f, -1, false));
  // Every frame behind the target the talk slots and the talk manager's offer are cleared.
  for (int i = 0; i < 2; ++i) {
    prompts->SetTalkPrompt(7, 10010200);
    Frame();
    EXPECT_FALSE(prompts->GetTalkSlot(0).valid) << i;
    EXPECT_EQ(-1, Shown());
    EXPECT_EQ(std::vector<std::string>(i + 1, "TalkOfferedCleared"), talkLog.lines) << i;
  }
  world.chrs[10000].position = {0, 0, 1, 1};
  world.chrs[10000].front = {0, 0, -1, 0};
  Frame();
  EXPECT_EQ(10010200, Shown());
  EXPECT_EQ(2u, talkLog.lines.size());  // in front: the offer stands
  TalkLinks::SetTalkManager(nullptr);
  promptLinks.press = true;
  Frame();
  prompts->Update(1.0f / 30);
  Frame();
  EXPECT_EQ("1", Calls());
  EXPECT_EQ(1, Conditions());  // repeating
}

TEST_F(RegionConditionsTest, TalkDistanceFormsAndTheirTransitions) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  RunLua(proxy, "outs, turns = 0, 0\nfunction out(p, q) outs = outs + 1 end\nfunction turn(p, q) turns = turns + 1 end");
  world.AddChr(5000, kOrigin);
  world.AddChr(10000, {0, 0, 5, 1}).front = {0, 0, -1, 0};
  ASSERT_TRUE(proxy.OnTalkEventDistOut(2040, 5000, "out", 2.0f, false));
  ASSERT_TRUE(proxy.OnTalkEventAngleOut(2041, 5000, "turn", 2.0f, 60.0f, false));
  Frame();
  EXPECT_EQ("0", LuaGlobal(proxy, "outs"));  // far away from the start: never within yet
  world.chrs[10000].position = {0, 0, 1, 1};
  Frame();
  world.chrs[10000].front = {0, 0, 1, 0};  // turns away while near
  Frame();
  EXPECT_EQ("1", LuaGlobal(proxy, "turns"));
  world.chrs[10000].front = {0, 0, -1, 0};
  Frame();
  world.chrs[10000].position = {0, 0, 5, 1};  // walks out facing it
  Frame();
  EXPECT_EQ("1", LuaGlobal(proxy, "turns"));
  EXPECT_EQ("1", LuaGlobal(proxy, "outs"));
  // An id naming both a character and a region uses the character (far away here).
  world.AddChr(1100500, {50, 0, 0, 1});
  world.chrs[10000].position = kOrigin;
  ASSERT_TRUE(proxy.OnTalkEventDistIn(2042, 1100500, "h", 2.0f, true));
  Frame();
  EXPECT_EQ("0", Calls());
  world.chrs.erase(1100500);  // now only the region (centred on the origin) has it
  Frame();
  EXPECT_EQ("1", Calls());
}

}  // namespace
}  // namespace eventtest

// ---- the place conditions' debug drawing

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventConditionTalk.h"

namespace eventtest {
namespace {

struct DrawnShape {
  Vec4 point, front;
  tl_float32 distance, angle;
};
std::vector<DrawnShape> g_shapes;
std::vector<const ZarnRegion*> g_drawnRegions;
bool g_regionSwitch = false;
const EventConditionDrawHooks kRecordingDrawHooks = {
    [](const Vec4& point, const Vec4& front, tl_float32 distance, tl_float32 angle, tl_int32 segments,
       const tl_float32 (&colour)[4]) {
      EXPECT_EQ(kEventConditionFanSegments, segments);
      EXPECT_EQ(0.7f, colour[3]);
      g_shapes.push_back({point, front, distance, angle});
    },
    [](const ZarnRegion*) { return g_regionSwitch; },
    [](ZarnRegion* region) { g_drawnRegions.push_back(region); },
};

class ConditionDrawTest : public RegionConditionsTest {
 protected:
  void SetUp() override {
    RegionConditionsTest::SetUp();
    SetEventConditionDrawHooks(&kRecordingDrawHooks);
    g_shapes.clear();
    g_drawnRegions.clear();
    g_regionSwitch = false;
    GetEventDebugDisplay() = EventDebugDisplay();
  }
  void TearDown() override {
    ZarnDbgEvent::Destroy();
    GetEventDebugDisplay() = EventDebugDisplay();
    SetEventConditionDrawHooks(nullptr);
    RegionConditionsTest::TearDown();
  }
  DbgMenuStaticLabelNode debugRoot{u"root"};
};

TEST_F(ConditionDrawTest, TalkConditionsDrawOnlyWithTheDebugMenuTheDisplayAndIdsBelow16000) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(5000, {0, 0, 3, 1});
  world.AddChr(10000, {0, 0, 10, 1});
  ZarnEventConditionTalk low(observer, 15999, false, ZarnEventConditionTalk::kIn, 5000, 2.0f, 30.0f, 0, -1);
  ZarnEventConditionTalk high(observer, 16000, false, ZarnEventConditionTalk::kIn, 5000, 2.0f, 30.0f, 0, -1);
  ZarnEventConditionTalk atRegion(observer, 100, false, ZarnEventConditionTalk::kIn, 1100500, 1.5f, 0.0f, 0, -1);
  ZarnEventConditionTalk* all[] = {&low, &high, &atRegion};
  auto drawAll = [&] {
    g_shapes.clear();
    for (ZarnEventCondition* c : all) c->DrawDebug();
    return g_shapes.size();
  };
  ZarnDbgEvent* dbg = ZarnDbgEvent::Create(&debugRoot);
  ASSERT_NE(nullptr, dbg);
  dbg->eventDisplay = true;
  EXPECT_EQ(0u, drawAll());  // never updated yet
  for (ZarnEventCondition* c : all) c->Update(&proxy, 1.0f / 30);
  ASSERT_EQ(2u, drawAll());  // 16000 draws nothing
  EXPECT_EQ(3.0f, g_shapes[0].point.z);
  EXPECT_EQ(2.0f, g_shapes[0].distance);
  EXPECT_EQ(30.0f, g_shapes[0].angle);
  EXPECT_EQ(0.0f, g_shapes[1].point.x);  // the region's middle and its own front
  EXPECT_EQ(1.0f, g_shapes[1].front.z);
  EXPECT_EQ(1.5f, g_shapes[1].distance);
  dbg->eventDisplay = false;
  EXPECT_EQ(0u, drawAll());
  dbg->eventDisplay = true;
  ZarnDbgEvent::Destroy();
  EXPECT_EQ(0u, drawAll());
}

TEST_F(ConditionDrawTest, DistanceShapesDrawWhenChosenOrWithEverythingAndAHighlightLastsOneDraw) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, {0, 0, 10, 1});
  world.AddChr(5000, kOrigin);  // faces +z
  EventDistanceParams params;
  params.targetId = 5000;
  params.distance = 2.0f;
  params.angle = 45.0f;
  params.angleOffset = 90;
  params.offsetZ = 1.0f;
  params.kind = ZarnEventConditionDistance::kJustIn;
  ZarnEventConditionDistance distance(observer, 200, 61, true, params);
  distance.debugShow = 1;
  distance.DrawDebug();
  EXPECT_TRUE(g_shapes.empty());  // not updated yet
  distance.Update(&proxy, 1.0f / 30);
  distance.DrawDebug();
  ASSERT_EQ(1u, g_shapes.size());
  EXPECT_NEAR(1.0f, g_shapes[0].point.x, 1e-6f);  // the offset turned by 90 degrees
  EXPECT_NEAR(1.0f, g_shapes[0].front.x, 1e-6f);
  EXPECT_EQ(45.0f, g_shapes[0].angle);
  distance.debugShow = 0;
  distance.debugHighlight = 1;
  distance.DrawDebug();
  distance.DrawDebug();
  EXPECT_EQ(2u, g_shapes.size());  // the highlight drew once
  EXPECT_EQ(0, distance.debugHighlight);
  GetEventDebugDisplay().all = true;
  distance.DrawDebug();
  EXPECT_EQ(3u, g_shapes.size());
  // A target that is gone draws nothing.
  world.chrs.erase(5000);
  distance.DrawDebug();
  EXPECT_EQ(3u, g_shapes.size());
}

// The event pages' frame drawing runs the observer's debug pass while their display switch
// is on, and so draws the conditions.
TEST_F(ConditionDrawTest, TheEventPagesFrameDrawsTheObserversConditionsWhileTheDisplayIsOn) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, {0, 0, 10, 1});
  world.AddChr(5000, kOrigin);
  ASSERT_TRUE(proxy.OnPlayerDistanceOut(210, 10000, 5000, "h", 3.0f, true));
  GetEventDebugDisplay().all = true;
  Frame();
  ZarnDbgEvent* dbg = ZarnDbgEvent::Create(&debugRoot);
  ASSERT_NE(nullptr, dbg);
  dbg->Draw();
  EXPECT_TRUE(g_shapes.empty());  // the display switch is off
  dbg->eventDisplay = true;
  dbg->Draw();
  ASSERT_EQ(1u, g_shapes.size());
  EXPECT_EQ(3.0f, g_shapes[0].distance);
}

TEST_F(ConditionDrawTest, RegionConditionsHighlightTheirRegionWhenItsSwitchIsOnOrEverythingShows) {
  ZarnEventConditionRegion region(observer, 300, 3, false, ZarnEventConditionRegion::kIn, 10000, 1100500, 0, 255, 0.0f);
  ZarnEventConditionNetRegion net(observer, 301, 1100500, 255, false);
  ZarnEventConditionRegion nowhere(observer, 302, 3, false, ZarnEventConditionRegion::kIn, 10000, 1100501, 0, 255,
                                   0.0f);
  ZarnEventCondition* all[] = {&region, &net, &nowhere};
  auto drawAll = [&] {
    g_drawnRegions.clear();
    for (ZarnEventCondition* c : all) c->DrawDebug();
    return g_drawnRegions.size();
  };
  EXPECT_EQ(0u, drawAll());
  g_regionSwitch = true;
  ASSERT_EQ(2u, drawAll());
  EXPECT_EQ(observer->FindRegion(1100500), g_drawnRegions[0]);
  g_regionSwitch = false;
  GetEventDebugDisplay().all = true;
  EXPECT_EQ(2u, drawAll());
}

}  // namespace
}  // namespace eventtest

// ---- talk message sequences and the simple talk

#include "Source/Event/TalkMessageSequence.h"
#include "Source/Event/ZarnEventConditionSimpleTalk.h"

namespace eventtest {
namespace {

class TalkSequenceTest : public RegionConditionsTest {
 protected:
  void SetUp() override {
    RegionConditionsTest::SetUp();
    world.talkRows = {{700, {7000, 70}}, {701, {7001, 71}}, {702, {7002, 72}}};
    EventManSetUp(man, -1);  // the simple-talk list
    ASSERT_NE(nullptr, man->simpleTalks);
  }
  tl_int32 Subtitle() { return world.GetMenuStateValue(502); }
  // Frames of the sequence alone until it answers true; the number of frames, or -1.
  static int RunUntilDone(TalkMessageSequence& s, int limit) {
    for (int i = 1; i <= limit; ++i)
      if (s.Update(1.0f / 30)) return i;
    return -1;
  }
};

TEST_F(TalkSequenceTest, LinesComeFromTheRowsAndLastFiveSecondsWithoutVoice) {
  TalkMessageSequence s(1, 0, 700, TalkMessageSequence::kShowSubtitles);
  ASSERT_EQ(3, s.GetLineCount());
  EXPECT_EQ(7001, s.GetLine(1)->messageId);
  EXPECT_EQ(71, s.GetLine(1)->voiceId);
  EXPECT_EQ(5.0f, s.GetLine(2)->duration);
  EXPECT_EQ(nullptr, s.GetLine(3));
  EXPECT_FALSE(s.Update(1.0f / 30));  // not started: nothing shows
  EXPECT_EQ(0, Subtitle());
  s.Advance();
  EXPECT_FALSE(s.Update(1.0f / 30));
  EXPECT_EQ(7000, Subtitle());
  EXPECT_EQ(4, world.GetMenuStateValue(9));
  // Three lines of 5 s each, then the ending update clears the subtitle words.
  // (a sum of thirtieths of a second reaches 5 s one frame late at times).
  const int frames = RunUntilDone(s, 600) + 1;
  EXPECT_GE(frames, 450);
  EXPECT_LE(frames, 455);
  EXPECT_EQ(-1, Subtitle());
  EXPECT_EQ(0, world.GetMenuStateValue(9));
  EXPECT_FALSE(s.IsActive());
  // A missing first row: no lines, and the first update after starting ends it.
  TalkMessageSequence none(1, 0, 900, 0), negative(1, 0, -1, 0);
  EXPECT_EQ(0, none.GetLineCount());
  EXPECT_EQ(0, negative.GetLineCount());
  none.Advance();
  EXPECT_TRUE(none.Update(1.0f / 30));
  // AddLine: a missing row still gives a line (message -1); the duration rule.
  EXPECT_EQ(905, none.AddLine(905, -1.0f));
  EXPECT_EQ(-1, none.GetLine(0)->messageId);
  EXPECT_EQ(5.0f, none.GetLine(0)->duration);
  EXPECT_EQ(2.0f, none.GetLine(none.AddLine(700, 2.0f) == 700 ? 1 : 0)->duration);
}

TEST_F(TalkSequenceTest, KeepAfterEndRewindsAndAFailedVoiceEndsItsLine) {
  TalkMessageSequence keep(1, 0, 701, TalkMessageSequence::kKeepAfterEnd | TalkMessageSequence::kShowSubtitles);
  keep.Advance();
  EXPECT_EQ(-1, RunUntilDone(keep, 400));
  EXPECT_TRUE(keep.IsActive());
  EXPECT_EQ(-1, keep.GetCurrentIndex());
  EXPECT_EQ(-1, Subtitle());
  keep.Advance();
  keep.Update(1.0f / 30);
  EXPECT_EQ(7001, Subtitle());  // started again
  // With voices: no time limit; a line ends when its voice ends; one that cannot start
  // counts as finished at once.
  world.voiceAvailable = true;
  TalkMessageSequence voiced(2, 5000, 700, TalkMessageSequence::kVoice);
  EXPECT_EQ(-1.0f, voiced.GetLine(0)->duration);
  voiced.Advance();
  for (int i = 0; i < 100; ++i) voiced.Update(1.0f / 30);
  EXPECT_EQ(0, voiced.GetCurrentIndex());
  ASSERT_EQ(1u, world.voicesStarted.size());
  EXPECT_EQ(std::make_pair(70, 5000), world.voicesStarted[0]);
  world.voicesPlaying[1] = false;  // the voice ends
  voiced.Update(1.0f / 30);
  EXPECT_EQ(1, voiced.GetCurrentIndex());
  world.failVoices = true;
  TalkMessageSequence failing(3, 0, 700, TalkMessageSequence::kVoice);
  failing.Advance();
  failing.Update(1.0f / 30);
  EXPECT_EQ(1, failing.GetCurrentIndex());
}

TEST_F(TalkSequenceTest, TheSimpleTalkAdvancesOnEachPressAndRewindsWhenLeft) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(5000, kOrigin);
  world.AddChr(10000, {0, 0, 1, 1}).front = {0, 0, -1, 0};
  ASSERT_TRUE(proxy.SetEventSimpleTalk(2050, 10000, 5000, 700, 2.0f, 10010300, 0, 60.0f, 0, 0, 0, 255,
                                       TalkMessageSequence::kShowSubtitles, false));
  ASSERT_EQ(1u, man->simpleTalks->size());
  TalkMessageSequence* s = static_cast<TalkMessageSequence*>(man->simpleTalks->front());
  auto press = [&] {
    Frame();
    Shown();
    promptLinks.press = true;
    Frame();
    prompts->Update(1.0f / 30);
    Frame();
    promptLinks.press = false;
    prompts->Update(1.0f / 30);
  };
  press();
  EXPECT_EQ(0, s->GetCurrentIndex());
  press();
  EXPECT_EQ(1, s->GetCurrentIndex());
  world.chrs[10000].position = {0, 0, 5, 1};  // walks out
  Frame();
  EXPECT_EQ(-1, s->GetCurrentIndex());
  world.chrs[10000].position = {0, 0, 1, 1};
  press();
  EXPECT_EQ(0, s->GetCurrentIndex());  // from the first line again
  // From behind the target nothing happens.
  world.chrs[10000].position = {0, 0, -1, 1};
  world.chrs[10000].front = {0, 0, 1, 0};
  press();
  EXPECT_EQ(0, s->GetCurrentIndex());  // still within the distance: neither advanced nor rewound
  // A target found as a character is not looked up as an object afterwards.
  world.chrs.erase(5000);
  world.objs[5000].exists = true;
  world.objs[5000].position = kOrigin;
  world.chrs[10000].position = {0, 0, 1, 1};
  world.chrs[10000].front = {0, 0, -1, 0};
  press();
  EXPECT_EQ(0, s->GetCurrentIndex());
  // The sequence freed by its owner ends the condition.
  const tl_int32 before = Conditions();
  TLDelete(s);
  man->simpleTalks->clear();
  Frame();
  EXPECT_EQ(before - 1, Conditions());
}

// The simple talk draws as the distance condition does, once it has been updated.
TEST_F(TalkSequenceTest, TheSimpleTalkDrawsItsTestPointWhenChosen) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  SetEventConditionDrawHooks(&kRecordingDrawHooks);
  g_shapes.clear();
  world.AddChr(5000, kOrigin);
  world.AddChr(10000, {0, 0, 9, 1});
  ASSERT_TRUE(proxy.SetEventSimpleTalk(2070, 10000, 5000, 700, 2.5f, 10010300, 0, 60.0f, 0, 0, 1, 255,
                                       TalkMessageSequence::kShowSubtitles, false));
  ZarnEventConditionSimpleTalk* talk = dynamic_cast<ZarnEventConditionSimpleTalk*>(observer->GetConditions().back());
  ASSERT_NE(nullptr, talk);
  talk->debugHighlight = 1;
  talk->DrawDebug();
  EXPECT_TRUE(g_shapes.empty());
  Frame();
  talk->debugHighlight = 1;
  talk->DrawDebug();
  talk->DrawDebug();
  ASSERT_EQ(1u, g_shapes.size());
  EXPECT_EQ(1.0f, g_shapes[0].point.z);
  EXPECT_EQ(2.5f, g_shapes[0].distance);
  EXPECT_EQ(60.0f, g_shapes[0].angle);
  SetEventConditionDrawHooks(nullptr);
}

}  // namespace
}  // namespace eventtest

// ---- the turn on the spot

#include "Source/Event/ZarnEventConditionTurn.h"

namespace eventtest {
namespace {

TEST_F(RegionConditionsTest, TurnsFollowTheirAnimationAndEndWithIt) {
  ASSERT_TRUE(proxy.Initialize(scope.record));
  world.AddChr(10000, kOrigin);  // faces +z
  world.turnAnims[10000].slotActive = true;
  world.turnAnims[10000].running = true;
  world.turnAnims[10000].duration = 1.0f;
  // Straight ahead: no animation; the turn ends on its second update without firing.
  world.AddChr(5000, {0, 0, 5, 1});
  EXPECT_FALSE(proxy.OnTurnCharactorEnd(2060, 10000, 5001, "h", true));  // names nothing
  ASSERT_TRUE(proxy.OnTurnCharactorEnd(2060, 10000, 5000, "h", true));
  EXPECT_TRUE(world.played.empty());
  Frame();
  EXPECT_EQ(1, Conditions());
  Frame();
  EXPECT_EQ(0, Conditions());
  EXPECT_EQ("0", Calls());
  // To the right: animation 7412; interrupted (its slot inactive), it still fires 25.
  world.chrs[5000].position = {5, 0, 0, 1};
  ASSERT_TRUE(proxy.OnTurnCharactorEnd(2061, 10000, 5000, "h", true));
  ASSERT_EQ(1u, world.played.size());
  EXPECT_EQ(std::make_pair(10000, 7412), world.played[0]);
  Frame();
  world.turnAnims[10000].slotActive = false;
  Frame();
  EXPECT_EQ("1", Calls());
  EXPECT_EQ(0, Conditions());
  struct Yaw {
    tl_float32 yaw;
    tl_int32 anim;
  } yaws[] = {{-2.5f, 7413}, {-0.5f, 7411}, {0.0f, 0}, {0.5f, 7412}, {2.5f, 7414}};
  for (const Yaw& y : yaws) EXPECT_EQ(y.anim, ZarnEventConditionTurn::AnimationForYaw(y.yaw)) << y.yaw;
}

TEST_F(RegionConditionsTest, ATurnWrapsItsYawAndEndsAtItsTargetWithoutADuration) {
  world.AddChr(10000, kOrigin);
  const tl_float32 start[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  struct Case {
    tl_float32 localTime, duration;
    bool running;
    tl_float32 yaw;
  } cases[] = {
      {1.0f, 1.0f, false, 4.0f - 6.2831855f},  // done: the whole change, wrapped
      {0.5f, 1.0f, true, 2.5f},                // half way
      {0.3f, 0.0f, true, 4.0f - 6.2831855f},   // no duration: straight to the target
      {-1.0f, -1.0f, true, 4.0f - 6.2831855f}, // a missing animation likewise
  };
  for (const Case& c : cases) {
    world.turnAnims[10000] = {true, c.localTime, c.duration, c.running};
    ZarnEventConditionTurn turn(observer, 1, 10000, 5000, start, 3.0f, 7414, false);
    EXPECT_FALSE(turn.Update(&proxy, 1.0f / 30));  // the skipped first update
    turn.Update(&proxy, 1.0f / 30);
    ASSERT_EQ(4u, world.angles[10000].size());
    EXPECT_FLOAT_EQ(c.yaw, world.angles[10000][1]) << c.localTime << " " << c.duration;
    EXPECT_EQ(c.running && c.duration > 0.0f ? 0 : 1, turn.finished) << c.localTime;
  }
}

}  // namespace
}  // namespace eventtest

// ---- timers, script tests, dialogs, menus, HP, damage and objects

#include "Source/Event/ZarnEventConditionCombat.h"
#include "Source/Event/ZarnEventConditionTimer.h"

namespace eventtest {
namespace {

class GameConditionsTest : public RegionConditionsTest {
 protected:
  void SetUp() override {
    RegionConditionsTest::SetUp();
    ASSERT_TRUE(proxy.Initialize(scope.record));
    RunLua(proxy,
           "seen = ''\n"
           "function rec(p, q) seen = seen .. q:GetParam2() .. ':' .. q:GetParam3() .. ';' end");
  }
  // Frames of dt seconds.
  void Frames(int n, tl_float32 dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) observer->Update(&proxy, dt);
  }
  std::string Seen() { return LuaGlobal(proxy, "seen"); }
  void Damage(tl_int32 victim, tl_int32 attacker, tl_int32 amount, tl_int32 extra = 0) {
    man->damageReports.push_back({-1, victim, -1, attacker, amount, extra});
  }
};

TEST_F(GameConditionsTest, TimersFireAtOrUntilTheirKeyTime) {
  // secEvery with key 2.0: every update while the count is at most 2.0, then it ends.
  ASSERT_TRUE(proxy.OnKeyTime2(3000, "rec", 2.0f, 1, 7, false));
  Frames(6, 0.5f);
  EXPECT_EQ("2:7;2:7;2:7;2:7;2:7;", Seen());  // counts 0, 0.5, 1, 1.5 and 2
  EXPECT_EQ(0, Conditions());
  EXPECT_EQ(0u, proxy.GetMsgMap().GetHandlerCount());  // its handler withdrawn
  // secOnce with 2.9: fires once at the key time, keyed (and passed) as 2.
  RunLua(proxy, "seen = ''");
  ASSERT_TRUE(proxy.OnKeyTime2(3001, "rec", 2.9f, 0, 8, true));
  EXPECT_EQ(2, proxy.GetMsgMap().GetHandlerAt(0)->param2);
  Frames(6, 0.5f);
  EXPECT_EQ("", Seen());
  Frames(2, 0.5f);
  EXPECT_EQ("2:8;", Seen());
  EXPECT_EQ(0, Conditions());
  // Key 0 fires at once and ends; mode 2 fires nothing and ends at its time.
  RunLua(proxy, "seen = ''");
  ASSERT_TRUE(proxy.OnKeyTime2(3002, "rec", 0.0f, 0, 1, false));
  ASSERT_TRUE(proxy.OnKeyTime2(3003, "rec", 0.5f, 2, 1, false));
  Frames(3, 0.5f);
  EXPECT_EQ("0:1;", Seen());
  EXPECT_EQ(0, Conditions());
  // The observer's own timed handler: once after its seconds.
  RunLua(proxy, "seen = ''");
  ASSERT_TRUE(observer->AddTimedHandler(&proxy, 4062, 0.5f, 20, "rec", true));
  Frames(2, 0.5f);
  EXPECT_EQ("0:20;", Seen());
}

// A party member's leaving with reason 0 calls "OnLeave_Limit" once, 5 s later (the time
// condition's timed handler), and not before.
TEST_F(GameConditionsTest, ALeaveWithReasonZeroCallsTheLeaveLimitAfterFiveSeconds) {
  RunLua(proxy, "limits = 0\nfunction OnLeave_Limit(p, q) limits = limits + 1 end");
  man->proxy = &proxy;
  PartyMemberLeft(3, 0);
  Frames(10, 0.5f);  // up to 4.5 s
  EXPECT_EQ("0", LuaGlobal(proxy, "limits"));
  Frames(4, 0.5f);
  EXPECT_EQ("1", LuaGlobal(proxy, "limits"));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(4047));
  ZarnEventFlagManImp::SetEventFlagOfStore(4047, false);
  man->proxy = nullptr;
}

TEST_F(GameConditionsTest, ScriptTestsDialogsAndMenus) {
  RunLua(proxy,
         "answer = false\n"
         "function test(p, q) return answer end\n"
         "function two(p, q) return true, true end\n"
         "function bad(p, q) error('no') end\n");
  ASSERT_TRUE(proxy.OnRegistFunc(3010, "test", "rec", 5, true));
  ASSERT_TRUE(proxy.OnRegistFunc(3011, "two", "rec", 6, false));
  ASSERT_TRUE(proxy.OnRegistFunc(3012, "bad", "rec", 7, false));
  ASSERT_TRUE(proxy.OnRegistFunc(3013, "missing", "rec", 8, false));
  Frames(2);
  EXPECT_EQ("", Seen());
  RunLua(proxy, "answer = true");
  Frames(1);
  EXPECT_EQ("5:0;", Seen());  // kind 26 with (event, value, 0)
  EXPECT_EQ(3, Conditions());    // the two-value, failing and missing tests stay
  proxy.DeleteEvent(3011);
  proxy.DeleteEvent(3012);
  proxy.DeleteEvent(3013);
  // The yes/no dialog: waiting while open; no withdraws the handler; yes fires 48.
  RunLua(proxy, "seen = ''");
  ASSERT_TRUE(proxy.OnYesNoDialog(3020, "rec", 10020, 0, 1, true));
  Frames(2);
  EXPECT_EQ(1, Conditions());
  world.SetYesNoDialogResult(0);
  Frames(1);
  EXPECT_EQ(0, Conditions());
  EXPECT_EQ(0u, proxy.GetMsgMap().GetHandlerCount());
  EXPECT_EQ(0, proxy.StartEventMessage(48, 3020, 10020, 0));  // nothing left to call
  ASSERT_TRUE(proxy.OnYesNoDialog(3021, "rec", 10021, 1, 2, true));
  world.SetYesNoDialogResult(1);
  Frames(1);
  EXPECT_EQ("10021:0;", Seen());
  EXPECT_EQ(-1, world.GetMenuStateValue(78));
  ZarnEventFlagManImp::SetEventFlagOfStore(3022, true);
  EXPECT_FALSE(proxy.OnYesNoDialog(3022, "rec", 1, 0, 0, true));
  // The request menu fires in the update that finds state 54 at 0.
  RunLua(proxy, "seen = ''");
  world.SetMenuStateValue(54, 1);
  ASSERT_TRUE(proxy.OnRequestMenuEnd(3030, "rec"));
  Frames(1);
  EXPECT_EQ("", Seen());
  world.SetMenuStateValue(54, 0);
  Frames(1);
  EXPECT_EQ("0:0;", Seen());
  // Registered while 54 is already 0: it fires in the first update.
  ASSERT_TRUE(proxy.OnRequestMenuEnd(3031, "rec"));
  Frames(1);
  EXPECT_EQ("0:0;0:0;", Seen());
  EXPECT_EQ(0, Conditions());
  // The text effect: the showing type fires after 1.5 s; another type waits for 53 = 0.
  RunLua(proxy, "seen = ''");
  world.SetMenuStateValue(53, 1);
  world.SetMenuStateValue(95, 4);
  ASSERT_TRUE(proxy.OnTextEffectEnd(3040, 4, "rec"));
  ASSERT_TRUE(proxy.OnTextEffectEndPlus(3041, 5, 9, "rec"));
  Frames(2, 0.7f);
  EXPECT_EQ("", Seen());
  Frames(1, 0.7f);
  EXPECT_EQ("4:0;", Seen());
  Frames(3, 0.7f);
  EXPECT_EQ("4:0;", Seen());
  world.SetMenuStateValue(53, 0);
  Frames(1);
  EXPECT_EQ("4:0;5:9;", Seen());
  EXPECT_EQ(0, Conditions());
}

TEST_F(GameConditionsTest, HpConditionsReadTheRatioTheKillerAndTheLossSinceTheStart) {
  world.AddChr(5000, kOrigin, 31, 100);
  ASSERT_TRUE(proxy.OnCharacterHP(3050, 5000, "rec", 0.3f, true));
  Frames(1);
  EXPECT_EQ("", Seen());
  world.chrs[5000].hp = 30;  // exactly 0.3
  Frames(1);
  EXPECT_EQ("5000:0;", Seen());
  // The attacker death test: killed by another, a one-shot ends without firing.
  RunLua(proxy, "seen = ''");
  world.AddChr(5001, kOrigin).handle = 71;
  world.AddChr(5002, kOrigin).handle = 72;
  world.chrs[5000].killerHandle = 72;
  world.chrs[5000].hp = 0;
  ASSERT_TRUE(proxy.OnCharacterHP_CheckAttacker(3051, 5000, 5001, "rec", 0.0f, true));
  Frames(1);
  EXPECT_EQ("", Seen());
  EXPECT_EQ(0, Conditions());
  ASSERT_TRUE(proxy.OnCharacterHP_CheckAttacker(3052, 5000, 5002, "rec", 0.0f, true));
  Frames(1);
  EXPECT_EQ("5000:5002;", Seen());
  // The loss since the first update, and the death bit.
  RunLua(proxy, "seen = ''");
  world.chrs[5000].hp = 100;
  ASSERT_TRUE(proxy.OnCharacterHpRate(3053, 5000, "rec", 0.25f, true));
  ASSERT_TRUE(proxy.OnCharacterDead(3054, 5000, "rec", true));
  Frames(1);
  world.chrs[5000].hp = 76;
  Frames(1);
  EXPECT_EQ("", Seen());
  world.chrs[5000].hp = 75;
  Frames(1);
  EXPECT_EQ("5000:0;", Seen());
  world.chrs[5000].dead = true;
  Frames(1);
  EXPECT_EQ("5000:0;5000:0;", Seen());
  EXPECT_EQ(0, Conditions());
  // A message matched by one HP condition still goes on to the next one.
  ASSERT_TRUE(proxy.OnCharacterHP(3055, 5000, "rec", 0.1f, true));
  ASSERT_TRUE(proxy.OnCharacterHP(3055, 5000, "rec", 0.2f, true));
  EXPECT_FALSE(observer->MatchNetMessage(13, 3055, 5000, 0));
  Frames(1);
  EXPECT_EQ(0, Conditions());
  // A character without a maximum is never divided by.
  world.chrs[5000].maxHp = 0;
  ASSERT_TRUE(proxy.OnCharacterHP(3056, 5000, "rec", 1.0f, true));
  Frames(1);
  EXPECT_EQ(1, Conditions());
}

TEST_F(GameConditionsTest, DamageIsSummedFromTheFramesReportsAndObjectsAndMessagesFire) {
  world.AddChr(5000, kOrigin, 101, 101);
  ASSERT_TRUE(proxy.OnCharacterTotalRateDamage(3060, 5000, -1, 0.5f, "rec", true));
  ASSERT_TRUE(proxy.OnSimpleDamage(3061, 5000, 5009, "rec", false));
  ASSERT_TRUE(proxy.OnFireDamage(3062, 5000, -1, "rec", true));
  Frames(1);  // the defender is found
  Damage(5000, 5009, 30);
  Frames(1);
  EXPECT_EQ("5000:5009;", Seen());  // the hit; the sum is 30 of 50
  ZarnEventConditionTotalDamage* sum = nullptr;
  for (ZarnEventCondition* c : observer->GetConditions())
    if (!sum) sum = dynamic_cast<ZarnEventConditionTotalDamage*>(c);
  ASSERT_NE(nullptr, sum);
  EXPECT_EQ(50, sum->needDamage);
  EXPECT_EQ(30, sum->totalDamage);
  man->ClearReports();
  Damage(5000, -2, 100);  // attacker -2 counts for nobody
  Frames(1);
  EXPECT_EQ(30, sum->totalDamage);
  man->ClearReports();
  Damage(5000, 5008, 100, 3);
  RunLua(proxy, "seen = ''");
  Frames(1);
  EXPECT_EQ("5000:-1;5000:-1;", Seen());  // the sum, clamped to 50, and the fire damage
  EXPECT_EQ(1, Conditions());                   // the repeating hit
  man->ClearReports();
  // The destroyed object.
  RunLua(proxy, "seen = ''");
  world.objs[3100].exists = true;
  ASSERT_TRUE(proxy.OnObjectDestroy(3070, 3100, "rec", true));
  Frames(1);
  EXPECT_EQ("", Seen());
  world.objs[3100].destroyed = true;
  Frames(1);
  EXPECT_EQ("3100:0;", Seen());
  // A VaRerez message is consumed by the first condition that matches it.
  RunLua(proxy, "seen = ''");
  world.chrs[5000].eventMsgId = 20;
  ASSERT_TRUE(proxy.OnCheckVaRerezMessage(3080, 5000, "rec", 20));
  ASSERT_TRUE(proxy.OnCheckVaRerezMessage(3081, 5000, "rec", 20));
  Frames(1);
  EXPECT_EQ("0:0;", Seen());
  EXPECT_EQ(-1, world.chrs[5000].eventMsgId);
}

// The registrations as a script makes them, one table of calls and what each leaves.
TEST_F(GameConditionsTest, RegistrationsThroughLua) {
  world.AddChr(5000, kOrigin, 1000, 1000);
  world.AddChr(10000, kOrigin);
  RunLua(proxy,
         "results = ''\n"
         "function reg(p)\n"
         "  local function r(v) results = results .. tostring(v) .. ' ' end\n"
         "  r(p:OnCharacterTotalRateDamage(3100, 5000, -1, 0.25, 'rec', true))\n"
         "  r(p:OnCharacterHP(3101, 5000, 'rec', 0, true))\n"
         "  r(p:OnYesNoDialog(3102, 'rec', 10030, 0, 1, true))\n"
         "  r(p:OnRegionJustIn(3103, 10000, 1100500, 'rec', true))\n"
         "  r(p:OnKeyTime2(3104, 'rec', 2.9, 2, 3, true))\n"
         "  r(p:OnNetRegion(3105, 1100500))\n"
         "  r(p:OnDistanceJustIn(3106, 10000, 5000, 'rec', 1.0, true))\n"
         "  r(p:OnTalkEventDistIn(3107, 5000, 'rec', 1.0, true))\n"
         "end");
  ZarnEventFlagManImp::SetEventFlagOfStore(3103, true);  // refuses the region form
  ASSERT_TRUE(proxy.CallLuaFunction("reg"));
  EXPECT_EQ("true true true false true false true true ", LuaGlobal(proxy, "results"));
  EXPECT_EQ(7, Conditions());
  world.SetYesNoDialogResult(0);  // answered no
  world.players = {kOrigin};
  Frames(1);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(3105));  // the player stands in the region
  EXPECT_EQ("5000:0;0:0;", Seen());  // distance and talk, within 1 of the character
  RunLua(proxy, "seen = ''");
  for (int i = 0; i < 2; ++i) {
    Damage(5000, 5009, 100);
    Frames(1);
    man->ClearReports();
  }
  EXPECT_EQ("", Seen());  // 200 summed (the first frame only found the defender)
  Damage(5000, 5009, 100);
  Frames(1);
  EXPECT_EQ("5000:-1;", Seen());  // 250 reached (clamped)
  man->ClearReports();
  world.chrs[5000].hp = 0;
  Frames(1);
  EXPECT_EQ("5000:-1;5000:0;", Seen());  // HP ratio 0 without attacker
  world.SetYesNoDialogResult(1);
  Frames(1);
  EXPECT_EQ("5000:-1;5000:0;", Seen());  // the no'd dialog is gone for good
  EXPECT_EQ(0, proxy.StartEventMessage(48, 3102, 10030, 0));
}

}  // namespace
}  // namespace eventtest

// ---- menus, animations, input and flow

#include "Source/Event/ZarnEventConditionMenus.h"

namespace eventtest {
namespace {

TEST_F(GameConditionsTest, MenusEndOnTheirAnswersRangesAndWords) {
  world.AddChr(10000, kOrigin);
  world.menuFlags = 0x100;  // the selection dialog is up
  ASSERT_TRUE(proxy.OnSelectMenu(3200, "rec", 10040, 0, 0, -1, 2.0f, true));
  Frames(1);
  EXPECT_EQ(1, Conditions());
  // Choice 1 in the frame the player leaves the range: withdrawn, not fired.
  world.selectResult = 1;
  world.chrs[10000].position = {3, 0, 0, 1};
  Frames(1);
  EXPECT_EQ("", Seen());
  EXPECT_EQ(0, Conditions());
  EXPECT_EQ(0u, proxy.GetMsgMap().GetHandlerCount());
  world.chrs[10000].position = kOrigin;
  ASSERT_TRUE(proxy.OnSelectMenu(3201, "rec", 10041, 0, 0, -1, 2.0f, true));
  Frames(1);
  EXPECT_EQ("10041:-1;", Seen());
  // An answer index outside the dialog's three waits (and the dialog going away ends it).
  world.selectResult = 7;
  ASSERT_TRUE(proxy.OnSelectMenu(3202, "rec", 10042, 0, 0, -1, 2.0f, true));
  Frames(2);
  EXPECT_EQ(1, Conditions());
  world.menuFlags = 0;
  Frames(1);
  EXPECT_EQ(0, Conditions());
  // The briefing: more than 5 away requests its closing once; it ends with state 56 at 0.
  proxy.RequestOpenBriefingMsgPlus(10050, true);
  EXPECT_EQ(1, world.GetMenuStateValue(56));
  Frames(1);
  world.chrs[10000].position = {6, 0, 0, 1};
  Frames(1);
  EXPECT_EQ(1, world.GetMenuStateValue(219));
  world.SetMenuStateValue(219, 0);
  Frames(1);
  EXPECT_EQ(0, world.GetMenuStateValue(219));
  world.SetMenuStateValue(56, 0);
  Frames(1);
  EXPECT_EQ(0, Conditions());
  // The revenge menu fires when state 16 returns to 0; the warp menu waits for its closing.
  RunLua(proxy, "seen = ''");
  world.SetMenuStateValue(16, 1);
  ASSERT_TRUE(proxy.OnRevengeMenuClose(3203, "rec", 4, false, true));
  ASSERT_TRUE(proxy.OnWarpMenuClose(3204, "rec", 2, 0, true));
  Frames(1);
  world.SetMenuStateValue(16, 0);
  Frames(3);
  EXPECT_EQ("4:0;", Seen());
  EXPECT_EQ(1, Conditions());
}

TEST_F(GameConditionsTest, PadInputsAnimationEndsTheEndFlowAndFades) {
  world.AddChr(10000, kOrigin);
  world.eventActions[10000] = 5;
  ASSERT_TRUE(proxy.OnActionCheckKey(3300, 10000, "rec", 1, 5));
  ASSERT_TRUE(proxy.OnActionCheckKey(3301, 10000, "rec", 0, 5));
  world.pad.vertical = 0.6f;
  world.pad.action = true;
  Frames(3);
  EXPECT_EQ("0:0;0:0;0:0;0:0;", Seen());  // up every frame, the press once
  world.pad.action = false;
  world.pad.vertical = 0.0f;
  Frames(1);
  world.pad.action = true;
  world.eventActions[10000] = 6;  // another event action: nothing
  Frames(1);
  EXPECT_EQ("0:0;0:0;0:0;0:0;", Seen());
  world.eventActions[10000] = 5;
  Frames(1);
  EXPECT_EQ("0:0;0:0;0:0;0:0;0:0;", Seen());  // a new press
  EXPECT_EQ(2, Conditions());                 // they stay
  proxy.DeleteEvent(3300);
  proxy.DeleteEvent(3301);
  // A character's event animation: fires when it stops.
  RunLua(proxy, "seen = ''");
  world.AddChr(5000, kOrigin).playingEventAnimation = true;
  ASSERT_TRUE(proxy.OnCharacterAnimEnd(3310, 5000, 7000, "rec", true));
  Frames(2);
  EXPECT_EQ("", Seen());
  world.chrs[5000].playingEventAnimation = false;
  Frames(1);
  EXPECT_EQ("5000:7000;", Seen());
  EXPECT_EQ(0, Conditions());
  // The end flow clears every flag but 6000-6999 on its first update, then fires 53.
  RunLua(proxy, "seen = ''");
  ZarnEventFlagManImp::SetEventFlagOfStore(6001, true);
  ZarnEventFlagManImp::SetEventFlagOfStore(5001, true);
  proxy.OnEndFlow(3320, "rec");
  Frames(1);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(6001));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(5001));
  Frames(1);
  EXPECT_EQ("0:0;", Seen());
  // Keeping a command: refused for an index above 3; it stays (answering true) while the
  // character is missing and ends when the event action's value is 0.
  EXPECT_FALSE(proxy.SetKeepCommandIndex(5000, 7, 4, 1.0f));
  world.eventActions[5000] = 2;
  ASSERT_TRUE(proxy.SetKeepCommandIndex(5000, 7, 1, 1.0f));
  const ZarnEventCondition* keep = observer->GetConditions().back();
  world.chrs.erase(5000);
  Frames(2);
  EXPECT_FALSE(keep->finished);
  EXPECT_TRUE(const_cast<ZarnEventCondition*>(keep)->Update(&proxy, 0.1f));
  world.AddChr(5000, kOrigin);
  Frames(2);
  EXPECT_EQ(1, Conditions());
  world.eventActions[5000] = 0;
  Frames(1);
  EXPECT_EQ(0, Conditions());
  // A wandering fade whose life is shorter than its fades: fade in, then straight out.
  ASSERT_TRUE(proxy.OnWanderFade(3330, 5000, 1.0f, 1.0f, 1.5f, 2.0f, true));
  Frames(1, 0.1f);  // fade in starts
  Frames(10, 0.1f);  // 1 s: visible for -0.5 s
  Frames(1, 0.1f);  // the fade-out starts at once
  ASSERT_EQ(2u, world.fades.size());
  EXPECT_EQ(std::make_pair(5000, true), world.fades[0]);
  EXPECT_EQ(std::make_pair(5000, false), world.fades[1]);
}

}  // namespace
}  // namespace eventtest

// ---- neighbours that vanish

namespace eventtest {
namespace {

// Every condition kind with its neighbours present, then each neighbour taken away in
// turn: the conditions wait (or end where they say so) and never reach what is gone.
TEST_F(GameConditionsTest, ConditionsOutliveTheirCharactersRegionsObjectsAndSequences) {
  enum Gone { kCharacter, kPlayer, kObject, kRegion, kSequence, kGoneCount };
  for (int gone = 0; gone < kGoneCount; ++gone) {
    world.AddChr(10000, kOrigin).front = {0, 0, 1, 0};
    world.AddChr(5000, {0, 0, 1, 1});
    world.objs[3000].exists = true;
    world.objs[3000].position = {0, 0, 1, 1};
    world.players = {kOrigin};
    world.turnAnims[10000] = {true, 0.0f, 1.0f, true};
    EventManSetUp(man, -1);
    ASSERT_TRUE(proxy.OnRegionIn(4000, 10000, 1100500, "rec", false));
    ASSERT_TRUE(proxy.OnDistanceJustIn(4001, 10000, 5000, "rec", 0.5f, false));
    ASSERT_TRUE(proxy.OnDistanceAction(4002, 10000, 3000, "rec", 2.0f, 1, 0, 180.0f, false));
    ASSERT_TRUE(proxy.OnTalkEventDistIn(4003, 1100500, "rec", 0.5f, false));
    ASSERT_TRUE(proxy.SetEventSimpleTalk(4004, 10000, 5000, 700, 2.0f, 1, 0, 180.0f, 0, 0, 0, 255, 4, false));
    ASSERT_TRUE(proxy.OnTurnCharactorEnd(4005, 5000, 3000, "rec", true));
    ASSERT_TRUE(proxy.OnCharacterHpRate(4006, 5000, "rec", 0.5f, false));
    ASSERT_TRUE(proxy.OnCharacterTotalDamage(4007, 5000, -1, 1000, "rec", false));
    ASSERT_TRUE(proxy.OnObjectDestroy(4008, 3000, "rec", false));
    ASSERT_TRUE(proxy.OnCharacterAnimEnd(4009, 3000, 1, "rec", false));
    ASSERT_TRUE(proxy.OnNetDistanceIn(4010, 3000, 0.1f, "rec"));
    const tl_int32 registered = Conditions();
    Frames(2);
    switch (gone) {
      case kCharacter: world.chrs.erase(5000); break;
      case kPlayer: world.chrs.erase(10000); world.players.clear(); break;
      case kObject: world.objs.erase(3000); break;
      case kRegion: observer->RemoveRegion(1100500); break;
      case kSequence:
        for (SimpleTalkSequence* s : *man->simpleTalks) TLDelete(s);
        man->simpleTalks->clear();
        break;
    }
    Frames(3);
    // Only the turn (ends with its animation) and the simple talk without its sequence end.
    const tl_int32 expected = registered - 1 - (gone == kSequence ? 1 : 0);
    EXPECT_EQ(expected, Conditions()) << "gone " << gone;
    // The next area: everything goes.
    for (tl_int32 id = 4000; id <= 4010; ++id) proxy.DeleteEvent(id);
    Frames(1);
    EXPECT_EQ(0, Conditions()) << "gone " << gone;
    if (gone != kRegion) continue;
    AddRegion(&box);
  }
}

// A script test whose function errors, registers more conditions or deletes its own event
// while it is polled leaves the observer consistent.
TEST_F(GameConditionsTest, AScriptTestThatRegistersOrDeletesWhilePolled) {
  RunLua(proxy,
         "polls = 0\n"
         "function grow(p, q) polls = polls + 1; p:OnKeyTime2(4101, 'rec', 5.0, 0, polls, false); return false end\n"
         "function quit(p, q) p:DeleteEvent(q:GetParam1()); return true end\n"
         "function fail(p, q) error('broken') end\n");
  ASSERT_TRUE(proxy.OnRegistFunc(4100, "grow", "rec", 1, false));
  ASSERT_TRUE(proxy.OnRegistFunc(4102, "quit", "rec", 2, false));
  ASSERT_TRUE(proxy.OnRegistFunc(4103, "fail", "rec", 3, false));
  testing::internal::CaptureStderr();
  Frames(3);
  const std::string traced = testing::internal::GetCapturedStderr();
  // The failing test function is traced once, not once a frame.
  const std::string line = "the test function fail failed";
  const size_t first = traced.find(line);
  EXPECT_NE(std::string::npos, first) << traced;
  EXPECT_EQ(std::string::npos, traced.find(line, first + 1)) << traced;
  EXPECT_EQ("3", LuaGlobal(proxy, "polls"));
  // grow and fail stay, with grow's three timers; quit fired once (its handler goes with the
  // next pass, as every deleted event's) and was destroyed by the next pass.
  EXPECT_EQ(5, Conditions());
  EXPECT_EQ("2:0;", Seen());
  proxy.DeleteEvent(4100);
  proxy.DeleteEvent(4101);
  proxy.DeleteEvent(4103);
  Frames(1);
  EXPECT_EQ(0, Conditions());
}

}  // namespace
}  // namespace eventtest

// ---- the observer's item pick-up

namespace eventtest {
namespace {

class ItemWorldFake : public CondWorldFake {
 public:
  std::map<tl_int32, std::pair<tl_int32, tl_uint32>> nearest;  // list -> (key, flags)
  std::vector<tl_int32> picked;
  tl_int32 session = 0;
  tl_int32 FindNearestMapItem(tl_int32 list, tl_float32, tl_float32, tl_uint32* flags) override {
    auto it = nearest.find(list);
    if (it == nearest.end()) return 0;
    *flags = it->second.second;
    return it->second.first;
  }
  void PickUpMapItem(tl_int32 key) override { picked.push_back(key); }
  tl_int32 GetSessionState() override { return session; }
  tl_uint32 actionFlags = 0;
  tl_uint32 GetLocalPlayerActionFlags() override { return actionFlags; }
};

TEST_F(GameConditionsTest, TheItemConditionOffersEachListsNearestItemUnlessAMenuIsOpen) {
  ItemWorldFake items;
  EventConditionLinks::Set(&items);
  items.AddChr(10000, kOrigin);
  RunLua(proxy, "picks = ''\nfunction pick(p, q) picks = picks .. q:GetParam2() .. ';' end");
  ASSERT_TRUE(proxy.LuaCall(4010, 11, "pick", false));
  ASSERT_TRUE(proxy.LuaCall(4010, 1, "pick", false));
  items.nearest[4] = {77, 1u << 18};  // a corpse item of the marked kind
  struct Case {
    tl_uint32 menuFlags;
    tl_int32 shown;
  } cases[] = {{1, -1}, {0, 10010107}};
  for (const Case& c : cases) {
    items.menuFlags = c.menuFlags;
    Frames(1);
    EXPECT_EQ(c.shown, Shown()) << c.menuFlags;
  }
  promptLinks.press = true;
  Frames(1);
  prompts->Update(1.0f / 30);
  Frames(1);
  promptLinks.press = false;
  ASSERT_EQ(1u, items.picked.size());
  EXPECT_EQ(77, items.picked[0]);
  EXPECT_EQ("11;", LuaGlobal(proxy, "picks"));  // pick-up value 1 + 10 for the marked item
  // The marked corpse item during an event animation with flag A (bit 20): value 12; while
  // the session state is 1 to 3 the prompt shows but a press takes nothing.
  struct PressCase {
    bool eventAnimation;
    tl_uint32 actionFlags;
    tl_int32 session;
    const char* picks;
  } presses[] = {
      {true, 1u << 20, 0, "12;"},
      {false, 0, 2, ""},
      {false, 0, 4, "11;"},
  };
  ASSERT_TRUE(proxy.LuaCall(4010, 12, "pick", false));
  for (const PressCase& c : presses) {
    // Past the hold that follows a taken prompt (at most 5 s).
    for (int i = 0; i < 200; ++i) {
      Frames(1);
      prompts->Update(1.0f / 30);
    }
    RunLua(proxy, "picks = ''");
    items.picked.clear();
    items.chrs[10000].playingEventAnimation = c.eventAnimation;
    items.actionFlags = c.actionFlags;
    items.session = c.session;
    Frames(1);
    EXPECT_EQ(10010107, Shown()) << c.session;
    promptLinks.press = true;
    Frames(1);
    prompts->Update(1.0f / 30);  // the press is read
    Frames(1);                   // and taken by the offer
    promptLinks.press = false;
    prompts->Update(1.0f / 30);
    Frames(1);
    EXPECT_EQ(c.picks, LuaGlobal(proxy, "picks")) << c.session << " " << c.eventAnimation;
    EXPECT_EQ(c.picks[0] ? 1u : 0u, items.picked.size()) << c.session;
  }
  EventConditionLinks::Set(&world);
}

}  // namespace
}  // namespace eventtest

// ---- the watches on the owners of corpse and treasure items

namespace eventtest {
namespace {

// An owner's items gone: each watch on that owner sends its event's call message once and
// is freed; the watches on other owners stay; 20 at most, and a freed place is used again.
TEST_F(GameConditionsTest, WatchesOnAnOwnerFireOnceWhenItsItemsGoAndAreFreed) {
  ZarnEventProxy* ownProxy = man->proxy;
  man->proxy = &proxy;
  RunLua(proxy,
         "calls = ''\n"
         "function lost(p, q) calls = calls .. q:GetParam1() .. ':' .. q:GetParam2() .. ';' end\n");
  for (tl_int32 id : {4200, 4201, 4202}) ASSERT_TRUE(proxy.LuaCall(id, 0, "lost", false));
  ASSERT_TRUE(man->AddWatchPair(4200, 71));
  ASSERT_TRUE(man->AddWatchPair(4201, 72));
  ASSERT_TRUE(man->AddWatchPair(4202, 71));
  struct Case {
    tl_int32 handle;
    tl_int32 sent;
    const char* calls;
  } cases[] = {
      {-1, 0, ""},                        // names no watch
      {71, 2, "4200:0;4202:0;"},          // both watches on 71, in their order
      {71, 0, "4200:0;4202:0;"},          // freed: never again
      {72, 1, "4200:0;4202:0;4201:0;"},   // the other owner's watch was kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sent, man->FireWatchPairs(c.handle)) << c.handle;
    EXPECT_EQ(c.calls, LuaGlobal(proxy, "calls")) << c.handle;
  }
  for (const ZarnEventMan::WatchPair& pair : man->watchPairs) EXPECT_EQ(-1, pair.handle);
  // Twenty watches at most.
  for (tl_int32 i = 0; i < ZarnEventMan::kWatchPairCount; ++i) EXPECT_TRUE(man->AddWatchPair(4300 + i, 80));
  EXPECT_FALSE(man->AddWatchPair(4399, 81));
  EXPECT_FALSE(man->AddWatchPair(4398, -1));
  EXPECT_EQ(ZarnEventMan::kWatchPairCount, man->FireWatchPairs(80));
  EXPECT_TRUE(man->AddWatchPair(4399, 81));
  man->proxy = ownProxy;
  EXPECT_EQ(81, man->watchPairs[0].handle);  // the first freed place
  EXPECT_EQ(1, man->FireWatchPairs(81));  // without the proxy: freed all the same
  EXPECT_EQ(-1, man->watchPairs[0].handle);
}

}  // namespace
}  // namespace eventtest

// ---- object damage

namespace eventtest {
namespace {

class AttackWorldFake : public CondWorldFake {
 public:
  tl_int32 nextHandle = 1;
  std::set<tl_int32> live, hits;
  bool refuse = false;
  bool IsObjActionState6(tl_int32 id) override { return id == 3000; }
  tl_int32 CreateObjAttack(tl_int32, tl_int32, tl_int32, tl_float32) override {
    if (refuse) return -1;
    live.insert(nextHandle);
    return nextHandle++;
  }
  void ReleaseAttack(tl_int32 handle) override { live.erase(handle); }
  bool QueryAttackHit(tl_int32 handle, tl_int32 query) override { return query == 1 && hits.count(handle); }
};

TEST_F(GameConditionsTest, ObjectAttacksHitLiveOutTheirTimeAndEndWhenTheyCannotBeMadeAgain) {
  AttackWorldFake attacks;
  EventConditionLinks::Set(&attacks);
  attacks.objs[3000].exists = true;
  attacks.dummyPolys[3000] = {kOrigin};
  // A missing object ends the condition at once.
  EXPECT_TRUE(proxy.OnObjectDamageHit(3400, 3999, 1, 100, 2, 0.5f, -1.0f, "rec", true));
  Frames(1);
  EXPECT_EQ(0, Conditions());
  // Without a time limit (registered by a script) it stays until it hits; then the attack
  // goes.
  RunLua(proxy, "function reg(p) registered = p:OnObjectDamageHit(3401, 3000, 1, 100, 2, 0.5, "
                "-1.0, 'rec', true) end");
  ASSERT_TRUE(proxy.CallLuaFunction("reg"));
  EXPECT_EQ("true", LuaGlobal(proxy, "registered"));
  Frames(100);
  EXPECT_EQ(1, Conditions());
  EXPECT_EQ(1u, attacks.live.size());
  attacks.hits.insert(1);
  Frames(1);
  EXPECT_EQ("3000:1;", Seen());
  EXPECT_EQ(0, Conditions());
  EXPECT_TRUE(attacks.live.empty());
  // A time limit runs out; the condition releases its attack.
  ASSERT_TRUE(proxy.OnObjectDamageHit_NoCall(3402, 3000, 1, 100, 1, 0.5f, 0.5f, true));
  Frames(20);
  EXPECT_EQ(0, Conditions());
  EXPECT_TRUE(attacks.live.empty());
  // The repeating form makes its attack anew every interval; a refresh that fails ends it.
  ASSERT_TRUE(proxy.OnObjectDamageHit_NoCallPlus(3403, 3000, 1, 100, 2, 0.5f, -1.0f, 0.5f, false));
  const tl_int32 firstHandle = attacks.nextHandle - 1;
  Frames(50);  // the first refresh after 1 s, then every 0.5 s: two by now
  EXPECT_EQ(1u, attacks.live.size());
  EXPECT_EQ(firstHandle + 3, attacks.nextHandle);
  attacks.refuse = true;
  Frames(20);
  EXPECT_EQ(0, Conditions());
  EventConditionLinks::Set(&world);
}

}  // namespace
}  // namespace eventtest
