// The event condition tests over the world's links: the local player's game data (its
// starting class, its soul level, its inventory and item box), its covenant, its lantern
// slot, the game data manager's clear count, and what the links answer without a player or
// a session; the event conditions' reads of the player's action control (its message to
// the events, its flags), its fade and the game flow's end; a character's background
// reading, the event meddles and the held drop.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/EventWorld/EventConditionWorldLinks.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace {

using namespace NS_ZARN;

bool Once(EventCondition& condition) {
  condition.Update(0.0f, nullptr);
  return condition.GetEffectiveResult();
}

class EventConditionWorldLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventConditionLinks::Set(&GetEventConditionWorldLinks());
    man_ = new WorldChrManImp(nullptr);
    man_->CreatePlayerTables();
    data_ = new PlayerGameData(true);
    player_ = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 1, 1, 0, data_, nullptr, nullptr, -1, -1);
  }
  void TearDown() override {
    Leave();
    TLDelete(player_);
    delete data_;
    delete man_;
    EventConditionLinks::Set(nullptr);
  }
  void Enter() {
    man_->localPlayer = player_;
    man_->players.entries[0].chr = player_;
  }
  void Leave() {
    man_->localPlayer = nullptr;
    man_->players.entries[0].chr = nullptr;
  }

  WorldChrManImp* man_ = nullptr;
  PlayerGameData* data_ = nullptr;
  PlayerIns* player_ = nullptr;
};

TEST_F(EventConditionWorldLinksTest, ThePlayersClassAndSoulLevelComeFromItsGameData) {
  data_->param.ArcheType = 3;
  data_->param.SoulLv = 12;
  struct Case {
    bool present;
    tl_uint8 archeType;
    tl_int8 code;
    tl_int32 level;
    bool archeHolds, levelHolds;
  } cases[] = {
      {true, 3, 4, 12, true, true},     // class 3; 12 >= 12
      {true, 4, 2, 12, false, false},   // not class 4; 12 > 12 false
      {true, 3, 3, 13, true, true},     // 12 < 13
      {false, 0, 0, 0, true, true},     // without the player: class 0, level 0
      {false, 3, 4, 12, false, false},  // ... so neither class 3 nor level 12 or more
  };
  for (const Case& c : cases) {
    if (c.present) Enter(); else Leave();
    EcTestChrArcheType arche(c.archeType);
    EcTestPlayerSoulLevel level(c.code, c.level);
    EXPECT_EQ(c.archeHolds, Once(arche)) << "class " << int(c.archeType) << " present " << c.present;
    EXPECT_EQ(c.levelHolds, Once(level)) << "level code " << int(c.code) << " " << c.level << " present " << c.present;
  }
}

TEST_F(EventConditionWorldLinksTest, AnItemOnlyInTheItemBoxIsFoundOnlyWithTheItemBoxFlag) {
  Enter();
  RepositoryEntry entry;
  entry.key = kItemProtector | 21000;
  ASSERT_GE(data_->GetItemBox()->AddEntry(entry, 1), 0);
  // Kind 1: protectors. The inventory alone does not hold it; with the box flag it is held.
  EcTestHasItem inventoryOnly(1, 21000, 1, 0);
  EcTestHasItem withBox(1, 21000, 1, 1);
  EcTestHasItem otherItem(1, 21001, 1, 1);
  EcTestHasItem otherKind(0, 21000, 1, 1);
  EXPECT_FALSE(Once(inventoryOnly));
  EXPECT_TRUE(Once(withBox));
  EXPECT_FALSE(Once(otherItem));
  EXPECT_FALSE(Once(otherKind));
  // An unknown kind (category key -1) names no item, though the box's free entries
  // carry key -1.
  entry.key = kItemGoods | 300;
  const tl_int32 second = data_->GetItemBox()->AddEntry(entry, 1);
  ASSERT_GE(second, 0);
  entry.key = kItemGoods | 301;
  ASSERT_GE(data_->GetItemBox()->AddEntry(entry, 1), 0);
  data_->GetItemBox()->GetEntry(second)->key = -1;  // a freed entry between held ones
  EcTestHasItem unknownKind(7, -1, 1, 1);
  EcTestHasItem unknownKindNotHeld(7, -1, 0, 1);
  EXPECT_FALSE(Once(unknownKind));
  EXPECT_TRUE(Once(unknownKindNotHeld));
  // Without the player nothing is held.
  Leave();
  EXPECT_FALSE(Once(withBox));
}

TEST_F(EventConditionWorldLinksTest, TheLanternTestReadsTheModeBitOfTheLanternSlot) {
  EcTestChrLanternWepMode on(1);
  Enter();
  EXPECT_FALSE(Once(on));  // no slot
  ChrLanternSlot* slot = player_->attachSys.RequestLanternSlot();
  ASSERT_NE(nullptr, slot);
  slot->flags = ChrLanternSlot::kFirst;
  EXPECT_FALSE(Once(on));
  slot->flags = ChrLanternSlot::kSecond;
  EXPECT_TRUE(Once(on));
  Leave();
  EXPECT_FALSE(Once(on));
}

// The covenant is the player's own query: its game data's byte 267, read through the
// player's links.
class CovenantLinks : public PlayerInsLinks {
 public:
  tl_uint8 GameDataByte(const PlayerGameData* data, tl_uint32 at) override {
    return data && at == 267 ? covenant : 0;
  }
  tl_uint8 covenant = 0;
};

TEST_F(EventConditionWorldLinksTest, TheCovenantIsThePlayersAndAnyCovenantHoldsWithoutAPlayer) {
  CovenantLinks links;
  links.covenant = 4;
  PlayerInsLinks* const previousLinks = &GetPlayerInsLinks();  // the program's, kept for the later cases
  SetPlayerInsLinks(&links);
  EcTestChrVowType four(4), two(2);
  EXPECT_TRUE(Once(four));  // no local player: satisfied
  EXPECT_TRUE(Once(two));
  Enter();
  EXPECT_TRUE(Once(four));
  EXPECT_FALSE(Once(two));
  links.covenant = 2;
  EXPECT_FALSE(Once(four));
  EXPECT_TRUE(Once(two));
  SetPlayerInsLinks(previousLinks);
}

TEST_F(EventConditionWorldLinksTest, TheClearCountAndTheSessionWithoutTheirManagers) {
  EcTestGameClearCount none(0, 0);
  EXPECT_TRUE(Once(none));  // no game data manager: count 0
  GameDataMan* game = GameDataMan::CreateGameDataMan();
  ASSERT_NE(nullptr, game);
  game->m_clearCount = 2;
  EcTestGameClearCount two(0, 2), moreThanOne(2, 1), three(0, 3);
  EXPECT_TRUE(Once(two));
  EXPECT_TRUE(Once(moreThanOne));
  EXPECT_FALSE(Once(three));
  GameDataMan::DeleteGameDataMan();
  // No session manager: neither host nor client, and no cutscene plays.
  EventConditionLinks& links = EventConditionLinks::Get();
  EXPECT_FALSE(links.IsMultiplayHost());
  EXPECT_FALSE(links.IsMultiplayClient());
  EXPECT_FALSE(links.IsRemoPlaying());
  EcTestRemoPlaying notPlaying(0);
  EXPECT_TRUE(Once(notPlaying));
}

// What the dialog, damage, input and flow conditions read and write of the world: the
// action control's message (consumed) and flag word, the fade, the end of the game flow
// and the save-load state; without the managers the neutral answers.
TEST_F(EventConditionWorldLinksTest, TheActionControlsMessageTheFadeAndTheEndOfTheGameFlow) {
  EventConditionLinks& links = EventConditionLinks::Get();
  // Without a player: no flags, idle.
  EXPECT_EQ(0u, links.GetLocalPlayerActionFlags());
  EXPECT_TRUE(links.IsLocalPlayerActionIdle());
  Enter();
  ChrCtrl* ctrl = player_->GetCtrl();
  ASSERT_TRUE(ctrl && ctrl->actionCtrl);
  EXPECT_EQ(-1, links.GetChr(10000).eventMsgId);  // no message posted
  ctrl->actionCtrl->flags.actionFlags = 0;
  EXPECT_EQ(0u, links.GetLocalPlayerActionFlags());
  ctrl->actionCtrl->flags.messageId = 20;
  ctrl->actionCtrl->flags.actionFlags = 1u << 20;
  EXPECT_EQ(20, links.GetChr(10000).eventMsgId);
  EXPECT_EQ(1u << 20, links.GetLocalPlayerActionFlags());
  links.ClearChrVaRerezMessage(10000);
  EXPECT_EQ(-1, ctrl->actionCtrl->flags.messageId);
  EXPECT_EQ(-1, links.GetChr(10000).eventMsgId);
  // The fade: in from 0, out from 1.
  links.StartChrFade(10000, true, 2.0f);
  EXPECT_FLOAT_EQ(0.0f, player_->alpha);
  EXPECT_FLOAT_EQ(0.5f, player_->fadeRate);
  links.StartChrFade(10000, false, 0.5f);
  EXPECT_FLOAT_EQ(1.0f, player_->alpha);
  EXPECT_FLOAT_EQ(-2.0f, player_->fadeRate);
  // The end of the game flow, with saving enabled and then disabled.
  links.StartEndFlow();  // without a game manager: only the player data's byte
  EXPECT_EQ(1, data_->param.ClearItem);
  EXPECT_EQ(0, links.GetSaveLoadState());
  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  ASSERT_NE(nullptr, game);
  for (tl_uint8 enabled : {1, 0}) {
    data_->param.ClearItem = 0;
    game->returnPointEntityId = 1234;
    game->profileSaveRequested = 0;
    game->saveEnabled = enabled;
    links.StartEndFlow();
    EXPECT_EQ(-1, game->returnPointEntityId);
    EXPECT_EQ(enabled, game->profileSaveRequested) << int(enabled);
    EXPECT_EQ(1, data_->param.ClearItem);
  }
  game->saveLoadState = 2;
  EXPECT_EQ(2, links.GetSaveLoadState());
  GameMan::Destroy();
  // The briefing message goes to the menu manager, which shows it (56) while no menu
  // state flag is up.
  links.SetBriefingMessage(10050, true);  // without a menu manager: nothing
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  links.SetBriefingMessage(10050, true);
  EXPECT_EQ(10050, menu->GetBriefingMsgId());
  EXPECT_EQ(1, links.GetMenuStateValue(56));
  DestroyMenuManagers();
  // Without the damage and pad managers: no attack, no hit, no input.
  EXPECT_EQ(-1, links.CreateObjAttack(3000, 100, 1, 0.5f));
  EXPECT_FALSE(links.QueryAttackHit(1, 0));
  const EventConditionLinks::Pad pad = links.GetLocalPad();
  EXPECT_FALSE(pad.action || pad.second || pad.horizontal != 0.0f || pad.vertical != 0.0f);
}

// The talk lines' two words after the menu states are the menu manager's talk display:
// 502 the talk message id, the low byte of 503 the next-page icon byte (what the talk
// window shows); without a menu manager they stay in the links' own table.
TEST_F(EventConditionWorldLinksTest, TheTalkLinesWordsAreTheMenusTalkDisplay) {
  EventConditionLinks& links = EventConditionLinks::Get();
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  menu->SetTalkMessage(-1, 1);
  links.SetMenuStateValue(502, 10100100);
  links.SetMenuStateValue(503, links.GetMenuStateValue(503) & ~0xFF);
  EXPECT_EQ(10100100, menu->GetTalkMsgId());
  EXPECT_EQ(0, menu->GetTalkIconEnable());
  EXPECT_EQ(10100100, links.GetMenuStateValue(502));
  links.SetMenuStateValue(503, 0x1201);
  EXPECT_EQ(1, menu->GetTalkIconEnable());
  EXPECT_EQ(1, links.GetMenuStateValue(503));
  menu->ClearTalkMessage();  // as the talk window does each frame
  EXPECT_EQ(-1, links.GetMenuStateValue(502));
  EXPECT_EQ(10100100, links.EventConditionLinks::GetMenuStateValue(502)) << "the words as last written";
  DestroyMenuManagers();
  links.SetMenuStateValue(502, 7);
  EXPECT_EQ(7, links.GetMenuStateValue(502));
}

// A character's background reading is done once its manager entry is active in the world
// (not while it is made ready or taken out); without the character it never is.
TEST_F(EventConditionWorldLinksTest, BackgroundReadingIsDoneOnceTheCharactersEntryIsActive) {
  EventConditionLinks& links = EventConditionLinks::Get();
  EcTestChrBackReadReady done(10000, 1), notDone(10000, 0);
  EXPECT_FALSE(Once(done));
  EXPECT_TRUE(Once(notDone));
  Enter();
  WorldChrEntry entry;
  player_->entry = &entry;
  const struct {
    tl_int32 state;
    bool ready;
  } kCases[] = {{WorldChrEntry::kStateNone, false},
                {WorldChrEntry::kStateActivate, false},
                {WorldChrEntry::kStateActive, true},
                {WorldChrEntry::kStateDeactivate, false}};
  for (const auto& c : kCases) {
    entry.state = c.state;
    EXPECT_EQ(c.ready, links.GetChr(10000).backReadReady) << c.state;
    EXPECT_EQ(c.ready, Once(done)) << c.state;
    EXPECT_EQ(!c.ready, Once(notDone)) << c.state;
  }
  player_->entry = nullptr;
  EXPECT_FALSE(links.GetChr(10000).backReadReady);
  // A player character without an AI manipulator does not report state 6.
  EXPECT_FALSE(links.GetChr(10000).manipulatorState6);
}

// The drop test's hold: a marked drop whose taken flag is set holds every drop report;
// an unmarked one or a marked one without the flag does not. Without the managers nothing
// holds and no meddle arrived.
TEST_F(EventConditionWorldLinksTest, AMarkedTakenDropHoldsTheDropTestAndNoMeddleWithoutTheNetwork) {
  EventConditionLinks& links = EventConditionLinks::Get();
  EXPECT_FALSE(links.HasHeldDropItem());
  EXPECT_FALSE(links.HasEventMeddle(1234));
  MapItemManImpl* items = MapItemManImpl::Create();
  ASSERT_NE(nullptr, items);
  const struct {
    tl_uint32 flags;
    tl_int32 takenFlag;
    bool held;
  } kCases[] = {{MapItemRequest::kActive, 5, false},
                {MapItemRequest::kActive | MapItemRequest::kMarked, -1, false},
                {MapItemRequest::kActive | MapItemRequest::kMarked, 5, true}};
  for (const auto& c : kCases) {
    MapItemRequest request;
    request.key = 0x101;
    request.flags = c.flags;
    request.takenFlag = c.takenFlag;
    const MapItemEntry* entry = items->AddDropItem(request);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(c.held, links.HasHeldDropItem()) << std::hex << c.flags << " " << c.takenFlag;
    EXPECT_TRUE(items->RemoveByKey(entry->record.key));
    EXPECT_FALSE(links.HasHeldDropItem());
  }
  MapItemManImpl::Destroy();
  EXPECT_FALSE(links.HasHeldDropItem());
}

}  // namespace

namespace {

// The action and keep-action conditions' view of a character: the event-action value is
// the mode of its event command record, the kept command goes into the command word of
// its action control (indices 0-3 only); a missing character has neither.
TEST_F(EventConditionWorldLinksTest, TheEventActionValueAndTheKeptCommand) {
  EventConditionLinks& links = EventConditionLinks::Get();
  tl_int32 value = -5;
  EXPECT_FALSE(links.GetChrEventActionValue(10000, &value));
  EXPECT_EQ(-5, value);
  Enter();
  ChrEventCommand* command = player_->GetEventCommand();
  ASSERT_NE(nullptr, command);
  for (tl_int32 mode : {0, 7, 3}) {
    command->mode = mode;
    ASSERT_TRUE(links.GetChrEventActionValue(10000, &value));
    EXPECT_EQ(mode, value);
  }
  ActionCtrl* action = player_->GetCtrl() ? player_->GetCtrl()->actionCtrl : nullptr;
  ASSERT_NE(nullptr, action);
  const struct {
    tl_int32 index;
    tl_int32 command;
    tl_int32 words[4];
  } kKeeps[] = {{2, 55, {-1, -1, 55, -1}}, {0, 9, {9, -1, 55, -1}}, {4, 77, {9, -1, 55, -1}},
                {-1, 77, {9, -1, 55, -1}}, {2, 56, {9, -1, 56, -1}}};
  for (tl_int32 i = 0; i < 4; ++i) action->flags.commandIds[i] = -1;
  for (const auto& c : kKeeps) {
    links.KeepChrCommand(10000, c.command, c.index);
    for (tl_int32 i = 0; i < 4; ++i) EXPECT_EQ(c.words[i], action->flags.commandIds[i]) << c.index << " " << i;
  }
  links.KeepChrCommand(4444, 1, 1);  // nobody: nothing
  EXPECT_EQ(-1, action->flags.commandIds[1]);
}

// The session's players of a player-data type: the remote data slots in use (the local
// player's own record counts only while it is a guest, which it is not without a
// session); none without the game data.
TEST_F(EventConditionWorldLinksTest, SessionPlayersOfATypeAreTheRemoteSlotsInUse) {
  EventConditionLinks& links = EventConditionLinks::Get();
  EXPECT_EQ(0, links.CountSessionPlayersOfType(7));
  GameDataMan* game = GameDataMan::CreateGameDataMan();
  ASSERT_NE(nullptr, game);
  game->GetLocalPlayerGameData()->param.InvadeType = 7;
  const tl_uint8 types[GameDataMan::kRemoteSlots] = {7, 10, 7};
  for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots; ++i) {
    ASSERT_NE(nullptr, game->GetRemotePlayerGameData(i));
    game->GetRemotePlayerGameData(i)->param.InvadeType = types[i];
  }
  EXPECT_EQ(0, links.CountSessionPlayersOfType(7));  // no slot in use
  game->TakeRemoteSlot(0);
  game->TakeRemoteSlot(1);
  const struct {
    tl_int32 type;
    tl_int32 count;
  } kCounts[] = {{7, 1}, {10, 1}, {0, 0}};
  for (const auto& c : kCounts) EXPECT_EQ(c.count, links.CountSessionPlayersOfType(c.type)) << c.type;
  game->TakeRemoteSlot(2);
  EXPECT_EQ(2, links.CountSessionPlayersOfType(7));
  GameDataMan::DeleteGameDataMan();
  EXPECT_EQ(0, links.CountSessionPlayersOfType(7));
}

// The field's sound backend as the voices' stop and stopped test reach it: the cues it
// was told to stop, and those that still play.
class VoiceSound : public WorldSoundBackend {
 public:
  WorldSoundHandle CreateSoundForMapEvent(const MapPointParam*, tl_int32, tl_int32) override { return {}; }
  void Play(const WorldSoundHandle&) override {}
  void Stop(const WorldSoundHandle& sound) override {
    stopped.push_back(sound.cue);
    playing.erase(sound.cue);
  }
  void Pause(const WorldSoundHandle&) override {}
  void Resume(const WorldSoundHandle&) override {}
  bool HasStarted(const WorldSoundHandle& sound) override { return playing.count(sound.cue) != 0; }
  bool IsStopped(const WorldSoundHandle& sound) override { return playing.count(sound.cue) == 0; }
  bool IsPlaying(const WorldSoundHandle& sound) override { return playing.count(sound.cue) != 0; }
  void SetEmitterOctreeFlag(tl_int32) override {}
  WorldSoundHandle PlaySoundIdWithEmitter(const char*, const Vec4&) override { return {}; }
  std::set<tl_uint32> playing;
  std::vector<tl_uint32> stopped;
};

// Voices go to the game's sound layer: without its library none starts; a voice's cue is
// stopped and asked after through the field's sound backend (cue 0, or no backend:
// stopped).
TEST_F(EventConditionWorldLinksTest, VoicesGoToTheSoundLayer) {
  EventConditionLinks& links = EventConditionLinks::Get();
  Enter();
  EXPECT_EQ(0u, links.StartVoice(101000, 10000));
  EXPECT_EQ(0u, links.StartVoice(101000, 0));
  EXPECT_TRUE(links.IsVoiceStopped(12));
  VoiceSound sound;
  sound.playing = {12, 13};
  WorldSoundBackend* previous = GetWorldSoundBackend();
  SetWorldSoundBackend(&sound);
  EXPECT_FALSE(links.IsVoiceStopped(12));
  EXPECT_TRUE(links.IsVoiceStopped(0));
  EXPECT_TRUE(links.IsVoiceStopped(14));
  links.StopVoice(12);
  links.StopVoice(0);
  EXPECT_EQ(std::vector<tl_uint32>{12}, sound.stopped);
  EXPECT_TRUE(links.IsVoiceStopped(12));
  EXPECT_FALSE(links.IsVoiceStopped(13));
  SetWorldSoundBackend(previous);
}

}  // namespace
