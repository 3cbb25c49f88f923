// The local player's special-effect states ask for the rescue-sign and coliseum slots
// while the game is not in multiplay, and a statue state keeps the statue slot's flag.
#include <gtest/gtest.h>

#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"
#include "Source/Chr/tests/PlayerTestSupport.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/PlayerGameData.h"

namespace {

using namespace NS_ZARN;
using playertest::ParamTables;

class ChrStateSlotTest : public chrtest::BlockChrTest {
 protected:
  void SetUp() override {
    BlockChrTest::SetUp();
    SetPlayerInsLinks(&links);
    // Special effects 5000 + k of state kind k.
    std::vector<std::pair<std::uint32_t, paramgen::RowBuilder>> rows;
    for (tl_int32 kind : {117, 136, 188, 190, 211, 213, 218, 223}) {
      paramgen::RowBuilder row;
      row.Size(400);
      row.At(SpEffectField::kStateKind).U8(static_cast<tl_uint8>(kind));
      // State 117 has a visual row.
      if (kind == 117) row.At(350).U8(0x08);
      rows.push_back({static_cast<std::uint32_t>(5000 + kind), row});
    }
    ParamTables::Load(u"SpEffectParam", rows, 400);
    static PlayerGameData gameData;
    player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, -1, 0, 4, 0, &gameData, nullptr, nullptr, -1, -1);
    man->localPlayer = player;
  }
  void TearDown() override {
    man->localPlayer = nullptr;
    TLDelete(player);
    SetPlayerInsLinks(nullptr);
    BlockChrTest::TearDown();
  }
  void Give(tl_int32 kind) {
    ASSERT_GE(player->specialEffect->AddEffect(5000 + kind, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
    for (SpecialEffectEntry* e = player->specialEffect->GetHead(); e; e = e->next) e->ForceTick();
  }
  ChrRescueSignSlot* Sign(tl_int32 key) { return static_cast<ChrRescueSignSlot*>(player->attachSys.FindSlot(27, key)); }

  playertest::FakePlayerLinks links;
  PlayerIns* player = nullptr;
};

TEST_F(ChrStateSlotTest, SignStatesAskForTheirGroupsAndTheColiseum) {
  ASSERT_NE(player->specialEffect, nullptr);
  Give(190);
  Give(211);
  player->RequestSignAndColiseumSlots();
  EXPECT_NE(Sign(3), nullptr);
  EXPECT_EQ(Sign(2), nullptr);
  EXPECT_EQ(Sign(4), nullptr) << "211 asks for no sign";
  EXPECT_NE(player->attachSys.FindSlot(33, 0), nullptr) << "every state of 209-218 posts the entrant";
  Give(213);
  player->RequestSignAndColiseumSlots();
  ASSERT_NE(Sign(4), nullptr);
  EXPECT_EQ(Sign(4)->Row(), 4) << "state 213: variant 1, sign kind 14";
  // Two group-4 states in one frame: the second cancels the slot the first renewed.
  Give(223);
  player->RequestSignAndColiseumSlots();
  EXPECT_EQ(Sign(4)->flags & 1u, 0u);

  player->attachSys.DestroyAllSlots();
  links.multiplay = true;
  player->RequestSignAndColiseumSlots();
  EXPECT_EQ(player->attachSys.head, nullptr) << "nothing in multiplay";
}

TEST_F(ChrStateSlotTest, TheStatueStateKeepsTheStatueSlot) {
  player->RequestStatueSlot();
  EXPECT_EQ(player->attachSys.FindSlot(29, 0), nullptr);
  Give(136);
  player->RequestStatueSlot();
  auto* statue = static_cast<ChrStatueDeadSlot*>(player->attachSys.FindSlot(29, 0));
  ASSERT_NE(statue, nullptr);
  EXPECT_EQ(statue->stoneFlag, 1u);
  Give(117);
  player->RequestStatueSlot();
  EXPECT_EQ(statue->stoneFlag, 0u) << "state 117 comes first: the slot is found again";
  player->attachSys.DestroyAllSlots();
}

// The attach links' own answers from the tables and the assembly: the visual row of a
// special effect and the weapon flags of the hands.
TEST_F(ChrStateSlotTest, VisualRowsAndHandWeaponsFromTheTables) {
  paramgen::RowBuilder vfx;
  vfx.Size(48);
  vfx.At(32).S32(555);  // the weapon effect
  vfx.At(42).U8(3);
  ParamTables::Load(u"SpEffectVfxParam", {{117u, vfx}}, 48);
  paramgen::RowBuilder catalyst, plain;
  catalyst.Size(300);
  catalyst.At(258).U8(0x10);
  plain.Size(300);
  plain.At(257).U8(0x01);
  ParamTables::Load(u"EquipParamWeapon", {{1300000u, catalyst}, {200000u, plain}}, 300);

  Give(117);
  Give(136);
  player->hp = 10;
  player->ApplyEffectVisuals();
  ChrAsm* record = player->chrAsm;
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectRight), 555) << "only the row with bit 3 of byte 350";

  ChrAttachLinks base;
  record->SetEquipId(ChrAsm::kPseudoRightWeapon, 1300000);
  record->SetEquipId(ChrAsm::kPseudoLeftWeapon, 200000);
  struct Case {
    tl_int32 style;
    bool left, known, a, b;
  } cases[] = {{1, false, true, false, true}, {1, true, true, true, false}, {2, true, false, false, false},
               {3, true, true, true, false}, {3, false, false, false, false}};
  for (const Case& c : cases) {
    record->armStyle = c.style;
    bool a = true, b = true;
    EXPECT_EQ(base.GetHandWeaponFlags(*player, c.left, a, b), c.known) << c.style << c.left;
    EXPECT_EQ(a, c.a) << c.style << c.left;
    EXPECT_EQ(b, c.b) << c.style << c.left;
  }
  player->attachSys.DestroyAllSlots();
}

// A group-4 sign goes out through the player's own send step at the row's place and is
// withdrawn through the player links when the state ends.
TEST_F(ChrStateSlotTest, RescueSignsGoOutThroughThePlayersSendStep) {
  Give(213);
  const CHR_ATTACHSYS_SLOT_UPDATE_ARG arg = ChrAttachSys::MakeArg(*player);
  for (int frame = 0; frame < 151 && links.signs.empty(); ++frame) {
    player->RequestSignAndColiseumSlots();
    player->attachSys.UpdateSlots(1.0f / 30.0f, arg);
  }
  ASSERT_EQ(links.signs.size(), 1u);
  EXPECT_EQ(links.signs[0].kind, 14);
  EXPECT_EQ(static_cast<tl_uint32>(links.signs[0].mapId), 0x0C010000u);
  EXPECT_EQ(links.signs[0].entityKey, 121330);
  EXPECT_FLOAT_EQ(links.signs[0].yaw, 3.1415927f);
  links.removedKinds.clear();
  player->attachSys.UpdateSlots(1.0f / 30.0f, arg);  // no request: withdrawn
  EXPECT_EQ(links.removedKinds, (std::vector<tl_int32>{12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(player->attachSys.head, nullptr);
}

// A corpse holding a shining item glows through its character's shine slot.
TEST_F(ChrStateSlotTest, TheShineOfACharacterByItsHandle) {
  // The player stands in the manager's player table for the test.
  man->CreatePlayerTables();
  WorldChrEntry* entry = man->players.GetEntry(1);
  ASSERT_NE(entry, nullptr);
  entry->chr = player;
  PlayerIns* corpse = player;
  const tl_int32 handle = MakeChrHandle(man->blockCount, 1);
  EXPECT_FALSE(SwitchChrShineTreasure(-1, 99003, true));
  ASSERT_TRUE(SwitchChrShineTreasure(handle, 99003, true));
  auto* shine = static_cast<ChrShineTreasureSlot*>(corpse->attachSys.FindSlot(0, 0));
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(shine->effectId, 99003);
  EXPECT_TRUE(shine->flags & ChrShineTreasureSlot::kOn);
  ASSERT_TRUE(SwitchChrShineTreasure(handle, 99003, false));
  EXPECT_FALSE(shine->flags & ChrShineTreasureSlot::kOn);
  entry->chr = nullptr;
  player->attachSys.DestroyAllSlots();
}

// The soul of a kill flies over from the victim: a soul-eat slot of the bonus choice.
TEST_F(ChrStateSlotTest, KillSoulsFlyOverFromTheVictim) {
  PlayerIns* victim = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, -1, 1, 4, 0, nullptr, nullptr, nullptr, -1, -1);
  player->GrantKillSoul(victim, 100, true, false);
  player->GrantKillSoul(nullptr, 100, false, false);
  ASSERT_EQ(player->attachSys.CountSlots(), 1) << "only a kill with a victim";
  auto* eat = static_cast<ChrSoulEatSlot*>(player->attachSys.FindSlot(10, -1));
  ASSERT_NE(eat, nullptr);
  EXPECT_EQ(eat->flags & 0x0E, 0x02) << "the third choice: the bonus";
  player->attachSys.DestroyAllSlots();
  TLDelete(victim);
}

}  // namespace
