// The game flow's gates reach their services: the world services the program installs
// (the loading screen, the world sound, the world's map id, the player's queries), and
// those below the flow they call themselves (the event play state's request word, the
// event flags of a new cycle, the tendency, the flag bank, the player's gauges, the status
// tags and the file manager's load queue). Without the services each answers as the base
// does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Event/EventPlayState.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/WorldFlowServices.h"

namespace worldflowservicestest {

using namespace NS_ZARN;

ChrIns* const kChr = reinterpret_cast<ChrIns*>(0x1000);
FieldArea* const kArea = reinterpret_cast<FieldArea*>(0x2000);

// What the fake services were asked, in order.
std::vector<std::string> g_calls;
tl_int32 g_loadingState = 0;

void Note(const std::string& call) { g_calls.push_back(call); }

const WorldFlowServices kFake = {
    [] { Note("open"); },
    [] { Note("close"); },
    [] { return g_loadingState; },
    [](tl_int32 state) { Note("state " + std::to_string(state)); },
    [](tl_uint8 on) { Note("sound " + std::to_string(on)); },
    [](tl_int32 mapId) { Note("map " + std::to_string(mapId)); },
    [](FieldArea* area) { return area == kArea ? 0x0A010000 : -1; },
    [](ChrIns* chr) { return chr != kChr; },
    [](ChrIns*, tl_int32 bit) {
      Note("flag " + std::to_string(bit));
      return true;
    },
    [](ChrIns* chr) { return chr != kChr; },
    [](ChrIns* chr) { return chr == kChr; },
    [](ChrIns*, tl_int32 id) { return id == 4613; },
    [](ChrIns*) {
      Note("camera reset taken");
      return true;
    },
    [](ChrIns*, Vec4* at, Vec4* dir) {
      *at = {1.0f, 2.0f, 3.0f, 1.0f};
      *dir = {0.0f, 1.5f, 0.0f, 1.0f};
      return true;
    },
    [] { return true; },
    [] { return 2; },
    [](tl_int32 users) { Note("users " + std::to_string(users)); },
    [] { Note("refresh"); },
    [] { return false; },
};

// Each call of the gates with the fake services: what it answers (1 true, 0 false, or a
// word) and what it asked of them; and what it answers without them.
TEST(WorldFlowServices, EachGateCallReachesItsServiceAndAnswersAsTheBaseWithoutIt) {
  const WorldFlowServices* before = GetWorldFlowServices();
  MoveMapLinks world;
  GameFlowLinks flow;
  struct Case {
    const char* what;
    std::function<tl_int32()> call;
    tl_int32 answer;
    std::vector<std::string> asked;
    tl_int32 without;
  };
  const Case cases[] = {
      {"IsModelReady", [&] { return world.IsModelReady(kChr) ? 1 : 0; }, 0, {}, 1},
      {"HasActionFlag22", [&] { return world.HasActionFlag22(kChr) ? 1 : 0; }, 1, {"flag 22"}, 0},
      {"IsActionIdle", [&] { return world.IsActionIdle(kChr) ? 1 : 0; }, 0, {}, 1},
      {"IsPlayingEventAnimation", [&] { return world.IsPlayingEventAnimation(kChr) ? 1 : 0; }, 1, {}, 0},
      {"HasSpecialEffect 4613", [&] { return world.HasSpecialEffect(kChr, 4613) ? 1 : 0; }, 1, {}, 0},
      {"HasSpecialEffect 4614", [&] { return world.HasSpecialEffect(kChr, 4614) ? 1 : 0; }, 0, {}, 0},
      {"TakeCameraResetRequest", [&] { return world.TakeCameraResetRequest(kChr) ? 1 : 0; }, 1,
       {"camera reset taken"}, 0},
      {"GetReplayKeptPoints",
       [&] {
         Vec4 at{}, dir{};
         return world.GetReplayKeptPoints(kChr, &at, &dir) && at.y == 2.0f && dir.y == 1.5f ? 1 : 0;
       },
       1, {}, 0},
      {"GetCurrentMapId", [&] { return world.GetCurrentMapId(kArea); }, 0x0A010000, {}, -1},
      {"SetWorldSoundRunning", [&] { return world.SetWorldSoundRunning(), 0; }, 0, {"sound 1"}, 0},
      {"StartLoadingScreen 0", [&] { return flow.StartLoadingScreen(0), 0; }, 0, {"open"}, 0},
      {"StartLoadingScreen 2", [&] { return flow.StartLoadingScreen(2), 0; }, 0, {}, 0},
      {"CloseLoadingScreen", [&] { return flow.CloseLoadingScreen(), 0; }, 0, {"close"}, 0},
      {"SetWorldMapId", [&] { return flow.SetWorldMapId(0x0A000000), 0; }, 0, {"map 167772160"}, 0},
      {"IsMakeOptionDataEnabled", [&] { return flow.IsMakeOptionDataEnabled() ? 1 : 0; }, 1, {}, 0},
      {"GetEnemyCommonRefCount", [&] { return flow.GetEnemyCommonRefCount(); }, 2, {}, 0},
      {"SetEnemyCommonRefCount", [&] { return flow.SetEnemyCommonRefCount(3), 0; }, 0, {"users 3"}, 0},
      {"RefreshEnemyCommon", [&] { return flow.RefreshEnemyCommon(), 0; }, 0, {"refresh"}, 0},
      {"IsEnemyCommonLoaded", [&] { return flow.IsEnemyCommonLoaded() ? 1 : 0; }, 0, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWorldFlowServices(&kFake);
    g_calls.clear();
    EXPECT_EQ(c.answer, c.call());
    EXPECT_EQ(c.asked, g_calls);
    SetWorldFlowServices(nullptr);
    g_calls.clear();
    EXPECT_EQ(c.without, c.call());
    EXPECT_TRUE(g_calls.empty());
  }
  // No character: nothing is asked.
  SetWorldFlowServices(&kFake);
  g_calls.clear();
  EXPECT_FALSE(world.HasActionFlag22(nullptr));
  EXPECT_FALSE(world.TakeCameraResetRequest(nullptr));
  EXPECT_TRUE(world.IsModelReady(nullptr));
  EXPECT_EQ(-1, world.GetCurrentMapId(nullptr));
  EXPECT_TRUE(g_calls.empty());
  SetWorldFlowServices(before);
}

// At play start the loading screen's state moves to closing only while it is opening or
// open; closed, closing or closed by the screen it stays.
TEST(WorldFlowServices, PlayStartMovesAnOpenLoadingScreenToClosing) {
  const WorldFlowServices* before = GetWorldFlowServices();
  MoveMapLinks world;
  SetWorldFlowServices(&kFake);
  const std::pair<tl_int32, std::vector<std::string>> cases[] = {
      {0, {}}, {1, {"state 3"}}, {2, {"state 3"}}, {3, {}}, {4, {}}};
  for (const auto& [state, asked] : cases) {
    SCOPED_TRACE(state);
    g_loadingState = state;
    g_calls.clear();
    world.CloseLoadingScreenState();
    EXPECT_EQ(asked, g_calls);
  }
  g_loadingState = 0;
  SetWorldFlowServices(before);
}

// The request word is the event play state's word: a script's return to the title (2) and
// a scripted restart (1) read there; the step clears it. Without the record: 0, nothing.
TEST(FlowEventServices, TheRequestWordIsTheEventPlayStateWord) {
  MoveMapLinks world;
  world.SetRequestWord(2);
  EXPECT_EQ(0, world.GetRequestWord());
  EventPlayState* play = EventPlayState::Create();
  ASSERT_NE(nullptr, play);
  play->playState = 2;
  EXPECT_EQ(2, world.GetRequestWord());
  world.SetRequestWord(0);
  EXPECT_EQ(0, play->playState);
  play->playState = 1;
  EXPECT_EQ(1, world.GetRequestWord());
  EventPlayState::Destroy();
}

// A new cycle keeps only the thousands group 6 of the event flags; the area change record
// is the tendency, back to 50; a guest's flags are the visited world's bank.
TEST(FlowEventServices, ANewCycleKeepsGroup6AndTheTendencyAndTheBankFollowTheVisit) {
  MoveMapLinks world;
  world.ClearFlagsForNewCycle();  // no store: nothing
  world.ResetAreaChangeRecord();
  world.UseHostFlagStore(true);
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::Create();
  ASSERT_NE(nullptr, flags);
  TendencyManImp* tendency = TendencyManImp::Create();
  ASSERT_NE(nullptr, tendency);
  for (tl_int32 id : {1110, 6001, 6999, 11000110}) flags->SetEventFlag(id, false, true);
  world.ClearFlagsForNewCycle();
  EXPECT_FALSE(flags->GetEventFlag(1110, false));
  EXPECT_FALSE(flags->GetEventFlag(11000110, false));
  EXPECT_TRUE(flags->GetEventFlag(6001, false));
  EXPECT_TRUE(flags->GetEventFlag(6999, false));
  tendency->Add(0, 80);
  ASSERT_NE(50, tendency->white);
  world.ResetAreaChangeRecord();
  EXPECT_EQ(50, tendency->white);
  EXPECT_EQ(50, tendency->black);
  world.UseHostFlagStore(true);
  EXPECT_EQ(1, flags->GetSelectedBank());
  world.UseHostFlagStore(false);
  EXPECT_EQ(0, flags->GetSelectedBank());
  TendencyManImp::Destroy();
  ZarnEventFlagManImp::Destroy();
}

// Play ending without a next map refills the local player's three gauges.
TEST(FlowPlayerServices, FillPlayerGaugesRefillsTheLocalPlayer) {
  GameFlowLinks flow;
  flow.FillPlayerGauges();  // no player: nothing
  PlayerGameData data;
  data.param.MaxHp = 400;
  data.param.Hp = 12;
  data.param.MaxMp = 30;
  data.param.Mp = 0;
  data.param.MaxSp = 90;
  data.param.Sp = 5;
  RegisterLocalPlayerGameData(&data);
  flow.FillPlayerGauges();
  RegisterLocalPlayerGameData(nullptr);
  EXPECT_EQ(400, data.param.Hp);
  EXPECT_EQ(30, data.param.Mp);
  EXPECT_EQ(90, data.param.Sp);
}

std::u16string TagText(tl_int32 tag) {
  const MsgText text = MsgTagManImp::GetInstance()->GetTagText(tag);
  std::u16string shown;
  for (tl_size i = 0; i < text.Length(); ++i) shown += text.At(i);
  return shown;
}

// The status tags: texts kept per tag (two tags set from one reused buffer each keep their
// own), number slots, and the local player's values; without a tag manager nothing.
TEST(FlowStatusTags, TheStatusTagsKeepTheirTextsAndTheLocalPlayersValues) {
  MoveMapLinks world;
  world.SetTagText(105, u"none");  // no tag manager: nothing
  PlayerStatusValues values;
  EXPECT_FALSE(world.GetPlayerStatus(false, &values));
  ASSERT_TRUE(MsgTagManImp::Create());
  std::u16string reused = u"Ember Ring";
  world.SetTagText(105, reused.c_str());
  reused = u"Grey Moss";
  world.SetTagText(106, reused.c_str());
  reused = u"overwritten";
  EXPECT_EQ(u"Ember Ring", TagText(105));
  EXPECT_EQ(u"Grey Moss", TagText(106));
  world.SetTagText(105, nullptr);
  EXPECT_EQ(u"", TagText(105));
  world.SetTagInt(28, 1234);
  EXPECT_EQ(u"1234", TagText(28));
  world.SetTagFloat(33, 12.5f);
  EXPECT_EQ(u"12.5", TagText(33));
  world.SetTagNumber(8, 77);
  EXPECT_EQ(u"", std::u16string(world.GetItemNameText(-1)));
  // The local player's values: the name, the covenant and its counter, the attributes and
  // the item in the first quick slot.
  PlayerGameData data;
  const char16_t name[] = u"Wren";
  for (int i = 0; name[i]; ++i) data.param.Name[i] = name[i];
  data.param.VowType = 3;
  data.param.VowPoint[3] = 30;
  data.param.SoulLv = 12;
  data.param.vitality = 14;
  data.param.durability = 9;
  data.param.magic = 11;
  data.param.humanity = 2;
  data.param.Hp = 310;
  data.param.MaxHp = 420;
  data.param.Soul = 1500;
  const tl_int32 herb = data.equipGameData.AddItem(kItemGoods, 270, 4, false, true);
  data.equipGameData.SetSlot(EquipGameData::kFirstQuickSlot, 270, herb, false);
  RegisterLocalPlayerGameData(&data);
  EXPECT_FALSE(world.GetPlayerStatus(true, &values));  // the ranking detail is the menus'
  ASSERT_TRUE(world.GetPlayerStatus(false, &values));
  RegisterLocalPlayerGameData(nullptr);
  EXPECT_EQ(u"Wren", std::u16string(values.name));
  EXPECT_EQ(3, values.covenant);
  EXPECT_EQ(30, values.covenantCounter);
  // Each attribute stands at its tag's name: 8 "pcVitality", 13 "pcDurability", 14
  // "pcIntellect" (the magic), 17 "pcHeroic" (the humanity), 18 "pcLevel"; then "pcHP",
  // "pcMaxHp" and "souls".
  EXPECT_EQ(14, values.attributes[0]);
  EXPECT_EQ(9, values.attributes[5]);
  EXPECT_EQ(11, values.attributes[6]);
  EXPECT_EQ(2, values.attributes[9]);
  EXPECT_EQ(12, values.attributes[10]);
  EXPECT_EQ(310, values.slotWords[0]);
  EXPECT_EQ(420, values.trackedWords[0]);
  EXPECT_EQ(1500, values.word56);
  EXPECT_EQ(270, values.itemIds[0]);
  EXPECT_EQ(static_cast<tl_uint32>(kItemGoods), values.itemCategories[0]);
  EXPECT_EQ(4, values.itemThirdWords[0]);
  EXPECT_EQ(-1, values.itemIds[1]);
  MsgTagManImp::Destroy();
}

}  // namespace worldflowservicestest
