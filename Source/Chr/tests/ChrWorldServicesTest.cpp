// The characters' links the game data manager and the controllers answer: a player-bodied
// character made from a layout takes an extra record of the game data manager, filled from
// its chara-init row (none free: it is dropped), and gives it back when it leaves; the
// reset effects go to its own list; the generated and dead bits reach its controller.
#include <gtest/gtest.h>

#include "Source/Chr/ChrWorldServices.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/GameData/GameDataMan.h"

namespace chrtest {

using paramgen::RuleRow;
using reswrite::MsbCharacterData;

namespace {

const float kOrigin[3] = {0, 0, 0};

// The fake world with the AI-player records and the reset effects of the services.
class ServiceWorldLinks : public FakeWorldLinks {
 public:
  void* AllocAiPlayerData(tl_int32 id, tl_int32& playerNo) override { return services.AllocAiPlayerData(id, playerNo); }
  void RefillFromCharaInit(ChrIns& chr, tl_int32 id) override { services.RefillFromCharaInit(chr, id); }
  void AddSpecialEffect(ChrIns& chr, tl_int32 id) override { services.AddSpecialEffect(chr, id); }
  ChrWorldServiceLinks services;
};

class ChrWorldServicesTest : public BlockChrTest {
 protected:
  void SetUp() override {
    BlockChrTest::SetUp();
    SetChrWorldLinks(&world);
    SetChrGameDataLinks(&gameData);
    LoadParams(paramgen::CharaInitParamType(),
               {{1, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 1).Set("baseVitality", 14)},
                {2, RuleRow(paramgen::CharaInitParamType()).Set("npcPlayerType", 2).Set("baseVitality", 21)}});
  }
  void TearDown() override {
    SetChrGameDataLinks(nullptr);
    BlockChrTest::TearDown();
    GameDataMan::DeleteGameDataMan();
  }
  // A block of two player-bodied characters (chara-init rows 1 and 2) and an enemy.
  void MakeThree() {
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("c0000", 2)};
    for (std::int32_t id : {1, 2, 0}) {
      MsbCharacterData data;
      data.charaInitId = id;
      d.parts.push_back(reswrite::MsbCharacterPart("p", 2, 0, -1, kOrigin, kOrigin, data));
    }
    const MsbView* layout = Load(d);
    ASSERT_NE(layout, nullptr);
    MakeBlock(0, layout);
  }
  ServiceWorldLinks world;
  ChrGameDataServiceLinks gameData;
};

}  // namespace

// Each player-bodied character holds its own extra record of the manager, numbered by the
// manager (10000000 + its index), filled from its row; the enemy beside them holds none.
// Released, the characters give the records back and name them no longer.
TEST_F(ChrWorldServicesTest, AnAiPlayerTakesAnExtraRecordAndGivesItBack) {
  GameDataMan* man = GameDataMan::CreateGameDataMan();
  ASSERT_NE(man, nullptr);
  MakeThree();
  PlayerGameData* records[2] = {};
  for (tl_int32 k = 0; k < 2; ++k) {
    ChrIns* chr = this->man->blocks[0].GetChrAt(k);
    ASSERT_NE(chr, nullptr) << k;  // not dropped at creation
    ASSERT_TRUE(chr->IsPlayerIns()) << k;
    PlayerIns* player = static_cast<PlayerIns*>(chr);
    records[k] = player->gameData;
    ASSERT_NE(records[k], nullptr) << k;
    EXPECT_EQ(records[k]->param.PlayerNo, GameDataMan::kExtraPlayerNumberBase + k) << k;
    EXPECT_EQ(player->playerNo, records[k]->param.PlayerNo) << k;
    EXPECT_EQ(man->FindPlayerGameData(player->playerNo), records[k]) << k;
    EXPECT_EQ(records[k]->param.vitality, k == 0 ? 14 : 21) << k;
    EXPECT_EQ(player->charaInitId, k + 1);
  }
  EXPECT_NE(records[0], records[1]);
  ASSERT_NE(this->man->blocks[0].GetChrAt(2), nullptr);
  EXPECT_FALSE(this->man->blocks[0].GetChrAt(2)->IsPlayerIns());

  // A re-created character's record is filled again from its row.
  records[0]->param.vitality = 3;
  world.RefillFromCharaInit(*this->man->blocks[0].GetChrAt(0), 1);
  EXPECT_EQ(records[0]->param.vitality, 14);

  this->man->ReleaseBlockChrs(this->man->blocks[0]);
  for (tl_int32 k = 0; k < 2; ++k) {
    EXPECT_EQ(man->FindPlayerGameData(GameDataMan::kExtraPlayerNumberBase + k), nullptr) << k;
  }
  // The freed places are taken again, from the first.
  PlayerGameData* again = man->CreateExtraPlayerGameData();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->param.PlayerNo, GameDataMan::kExtraPlayerNumberBase);
}

// Without the game data manager, or with all 40 records taken, there is no record: the
// character is dropped (the factory's answer to a full table).
TEST_F(ChrWorldServicesTest, WithoutAFreeRecordTheCharacterIsDropped) {
  tl_int32 playerNo = 5;
  EXPECT_EQ(world.services.AllocAiPlayerData(1, playerNo), nullptr);
  EXPECT_EQ(playerNo, -1);
  GameDataMan* man = GameDataMan::CreateGameDataMan();
  ASSERT_NE(man, nullptr);
  for (tl_int32 i = 0; i < GameDataMan::kExtraSlots; ++i) ASSERT_NE(man->CreateExtraPlayerGameData(), nullptr) << i;
  MakeThree();
  EXPECT_EQ(this->man->blocks[0].GetChrAt(0), nullptr);
  EXPECT_EQ(this->man->blocks[0].GetChrAt(1), nullptr);
  EXPECT_NE(this->man->blocks[0].GetChrAt(2), nullptr);
}

// The local player's record is never released, nor a character's without a chara-init id.
TEST_F(ChrWorldServicesTest, TheLocalPlayersRecordStays) {
  GameDataMan* man = GameDataMan::CreateGameDataMan();
  ASSERT_NE(man, nullptr);
  ASSERT_NE(man->GetLocalPlayerGameData(), nullptr);
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, 0x10000001, 0, 7, 0, man->GetLocalPlayerGameData(), nullptr, nullptr, -1, -1);
  player->charaInitId = 1;
  gameData.ReleaseChrData(*player);
  EXPECT_EQ(player->gameData, man->GetLocalPlayerGameData());
  PlayerGameData* extra = man->CreateExtraPlayerGameData();
  player->gameData = extra;
  player->charaInitId = -1;
  gameData.ReleaseChrData(*player);
  EXPECT_EQ(man->FindPlayerGameData(GameDataMan::kExtraPlayerNumberBase), extra);
  player->gameData = nullptr;
  TLDelete(player);
}

// The controller's generated bit (0x100) on and off, and the revive's dead bit (0x40) off.
TEST(ChrWorldServiceCtrl, TheGeneratedAndDeadBitsReachTheController) {
  PlainCtrl ctrl;
  WorldChrEntry entry;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(&entry, nullptr, 0x10000002, u"c2300", -1, nullptr, -1, -1);
  chr->ctrl = &ctrl;
  ChrWorldServiceLinks links;
  ctrl.collisionFlags = 0x40;
  links.SetCtrlGeneratedBit(*chr, true);
  EXPECT_EQ(ctrl.collisionFlags, 0x140);
  links.SetCtrlGeneratedBit(*chr, false);
  EXPECT_EQ(ctrl.collisionFlags, 0x40);
  ChrCtrlServiceLinks ctrlLinks;
  ctrlLinks.ReviveCollisionFilter(&ctrl);
  EXPECT_EQ(ctrl.collisionFlags, 0);
  ctrlLinks.ReviveCollisionFilter(nullptr);
  chr->ctrl = nullptr;
  TLDelete(chr);
}

}  // namespace chrtest

namespace chrtest {

// The frame's bases: the ladder test is the character's own (a player keeps its ladder
// state in its event command record, mode 1); the plain-floor test reads the hit part under
// the character through the world links: kind 0 is plain, another kind and no part are not.
TEST(ChrUpdateServiceBases, TheLadderAndThePlainFloorAreTheCharactersOwn) {
  FakeWorldLinks world;
  SetChrWorldLinks(&world);
  ChrUpdateLinks base;
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, 0x10000001, 0, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  EXPECT_FALSE(base.IsOnLadder(*player));
  ChrEventCommand* kept = player->eventCommand;
  ChrEventCommand command;
  command.mode = 1;
  player->eventCommand = &command;
  EXPECT_TRUE(base.IsOnLadder(*player));
  command.mode = 0;
  EXPECT_FALSE(base.IsOnLadder(*player));
  player->eventCommand = kept;

  int plain = 0, other = 0;
  ChrFloorPart kind0, kind1;
  kind1.kind = 1;
  world.floorParts[&plain] = kind0;
  world.floorParts[&other] = kind1;
  EXPECT_FALSE(base.FloorPartIsPlain(*player));  // no part under it
  player->floorHit = &plain;
  EXPECT_TRUE(base.FloorPartIsPlain(*player));
  player->floorHit = &other;
  EXPECT_FALSE(base.FloorPartIsPlain(*player));
  player->floorHit = nullptr;
  TLDelete(player);
  SetChrWorldLinks(nullptr);
}

}  // namespace chrtest

namespace chrtest {

// The ladder's end-of-count request goes into the action controller's first event request
// word where the update links hand the frame words out; nothing without them. Without a
// session gate the world links' client test is false.
TEST(ChrWorldServiceBases, TheEventRequestGoesToTheActionFrame) {
  struct FrameLinks : ChrUpdateLinks {
    ChrActionFrame* GetActionFrame(ChrIns&) override { return given ? &frame : nullptr; }
    ChrActionFrame frame;
    bool given = false;
  } frames;
  SetChrUpdateLinks(&frames);
  ChrWorldLinks world;
  WorldChrEntry entry;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(&entry, nullptr, 0x10000002, u"c2300", -1, nullptr, -1, -1);
  world.SetActionEventRequest(*chr, 5);
  EXPECT_EQ(frames.frame.requests[0], -1);
  frames.given = true;
  world.SetActionEventRequest(*chr, 5);
  EXPECT_EQ(frames.frame.requests[0], 5);
  EXPECT_EQ(frames.frame.requests[1], -1);
  SetChrUpdateLinks(nullptr);
  TLDelete(chr);
  EXPECT_FALSE(world.IsMultiplayClient());
}

// The hit manager's parts of a block as the factory binds layout characters to them and
// the floor lends its ids: the block's part of the index; its light, fog and scatter ids
// qualified by its area slot (none for another index or an empty id).
HitLayout* ThreeFloorParts(WorldBlockInfo& block) {
  HitLayout* layout = new HitLayout;
  layout->mapId = block.GetMapId();
  for (tl_int8 i = 0; i < 3; ++i) {
    HitPartRecord part;
    part.name = part.modelName = "h000" + std::to_string(i) + "B0";
    part.hitFilterId = 1;
    part.drawParamIds[0] = static_cast<tl_int8>(10 + i);
    part.drawParamIds[1] = static_cast<tl_int8>(20 + i);
    part.drawParamIds[2] = i == 1 ? -1 : static_cast<tl_int8>(30 + i);
    layout->parts.push_back(part);
  }
  return layout;
}

TEST(ChrWorldServiceBases, LayoutCharactersFindTheirHitAndTheFloorLendsItsIds) {
  ChrWorldLinks links;
  EXPECT_EQ(links.FindHitInstance(0, 1), nullptr);  // no hit manager
  EXPECT_EQ(links.GetFloorParamId(nullptr, 0), -1);
  SetHitLayoutSource(&ThreeFloorParts);
  {
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u};
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 1));
    ASSERT_TRUE(WorldHitManImp::Create(&world));
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    for (tl_int32 s = 0; s < hits->GetBlockCount(); ++s) hits->LoadBlock(s);
    for (tl_int32 i = 0; i < 3; ++i) {
      HitIns* part = hits->GetIns(0, i);
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(links.FindHitInstance(0, i), part) << i;
      const tl_int32 area = part->GetInfo().GetAreaSlot();
      ASSERT_GE(area, 0);
      struct Case {
        tl_int32 which, id;
      };
      const Case cases[] = {{0, 10 + i}, {1, 20 + i}, {2, i == 1 ? -1 : 30 + i}, {3, -1}, {-1, -1}};
      for (const Case& c : cases) {
        const tl_int32 want = c.id < 0 ? -1 : (((area << 8) & 0x7FFF) | c.id);
        EXPECT_EQ(links.GetFloorParamId(part, c.which), want) << i << " " << c.which;
      }
    }
    EXPECT_EQ(links.FindHitInstance(0, 3), nullptr);
    EXPECT_EQ(links.FindHitInstance(5, 0), nullptr);
    WorldHitManImp::Destroy();
  }
  SetHitLayoutSource(nullptr);
}

}  // namespace chrtest
