// The game flow's game-data steps over the local player's registered game data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MenuFlowHooks.h"
#include "Source/Task/MoveMapLinks.h"

namespace gamedataflowtest {

using namespace NS_ZARN;

// The game data's visit word is its clear count: the ending reads it and a visit to
// another world puts the host's in its place. The save data's size goes to the
// data-size tag with one decimal.
TEST(GameDataFlow, TheVisitWordIsTheClearCountAndTheNeededSizeIsTheDataSizeTag) {
  GameFlowLinks links;
  MoveMapLinks world;
  EXPECT_EQ(0, links.GetGameDataVisitWord());
  EXPECT_EQ(0u, world.GetVisitWord());
  world.SetVisitWord(3);  // nothing without game data
  GameDataMan* data = GameDataMan::CreateGameDataMan();
  ASSERT_NE(nullptr, data);
  data->m_clearCount = 2;
  EXPECT_EQ(2, links.GetGameDataVisitWord());
  EXPECT_EQ(2u, world.GetVisitWord());
  world.SetVisitWord(5);
  EXPECT_EQ(5, data->m_clearCount);
  GameDataMan::DeleteGameDataMan();
  links.SetNeededMegabytes(1.0f);  // no tag manager: nothing
  ASSERT_TRUE(MsgTagManImp::Create());
  links.SetNeededMegabytes(8707072.0f / 1024.0f / 1024.0f);
  const MsgText text = MsgTagManImp::GetInstance()->GetTagText(365);
  std::u16string shown;
  for (tl_size i = 0; i < text.Length(); ++i) shown += text.At(i);
  EXPECT_EQ(u"8.3", shown);
  MsgTagManImp::Destroy();
}

// A character started anew takes no event flag of the last game with it: both banks go
// (flags 6000 to 8999, which the banks share, too) and the two tendency values read 50 in
// the store and in the tendency copy, the rest of their flags clear; without a ready
// store nothing happens.
TEST(GameDataFlow, ClearingAllEventFlagsLeavesNoneOfTheLastGameAndTheTendenciesAt50) {
  GameFlowLinks links;
  links.ClearAllEventFlags();  // no store: nothing
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::Create();
  ASSERT_NE(nullptr, flags);
  TendencyManImp* tendency = TendencyManImp::Create();
  ASSERT_NE(nullptr, tendency);
  const tl_int32 own[] = {1110, 1111, 6001, 7999, 8145, 4047, 507, 557};
  for (tl_int32 id : own) flags->SetEventFlag(id, false, true);
  tendency->Add(0, 80);
  tendency->Add(1, 20);
  flags->SelectFlagBank(1);
  flags->SetEventFlag(1120, false, true);
  flags->SelectFlagBank(0);
  ASSERT_EQ(80, TendencyManImp::ReadField(0));
  links.ClearAllEventFlags();
  for (tl_int32 id : own) EXPECT_FALSE(flags->GetEventFlag(id, false)) << id;
  flags->SelectFlagBank(1);
  EXPECT_FALSE(flags->GetEventFlag(1120, false));
  flags->SelectFlagBank(0);
  EXPECT_EQ(50, TendencyManImp::ReadField(0));
  EXPECT_EQ(50, TendencyManImp::ReadField(1));
  EXPECT_EQ(50, tendency->white);
  EXPECT_EQ(50, tendency->black);
  // Without the tendency copy the store's fields still read 50.
  TendencyManImp::Destroy();
  flags->SetEventFlagBits(TendencyManImp::kWhiteFlagId, TendencyManImp::kFieldWidth, 9);
  links.ClearAllEventFlags();
  EXPECT_EQ(50u, flags->GetEventFlagBits(TendencyManImp::kWhiteFlagId, false, TendencyManImp::kFieldWidth));
  EXPECT_EQ(50u, flags->GetEventFlagBits(TendencyManImp::kBlackFlagId, false, TendencyManImp::kFieldWidth));
  ZarnEventFlagManImp::Destroy();
}

// An ending leaves its kind as the clear state and character type 8 for the next spawn,
// which the spawn's first step gives the player data once (a loaded slot's type with it);
// a script's next type (revive, grey) reaches the spawn the same way.
TEST(GameDataFlow, TheEndingsAndTheScriptsNextCharacterTypeReachTheNextSpawn) {
  MoveMapLinks world;
  world.SetEnding(1);  // no game data: nothing
  world.ApplyPendingChrType();
  GameDataMan* data = GameDataMan::CreateGameDataMan();
  ASSERT_NE(nullptr, data);
  PlayerGameData player;
  RegisterLocalPlayerGameData(&player);
  struct Case {
    const char* what;
    tl_int32 ending;     // 0: a script's next type instead
    tl_int32 next;       // the script's next type
    tl_int32 saved;      // the loaded slot's type (-1: none)
    tl_int32 chrType;    // the player data's type after the spawn
  };
  const Case cases[] = {
      {"good ending", 1, 0, -1, 8},
      {"bad ending", 2, 0, -1, 8},
      {"ending over a loaded slot", 1, 0, 0, 8},
      {"script revives", 0, 0, -1, 0},
      {"nothing pending", 0, -1, -1, 5},
  };
  for (const Case& c : cases) {
    player.param.ChrType = 5;
    data->m_clearState = 0;
    data->m_savedChrType = c.saved;
    data->m_nextChrType = c.next;
    if (c.ending) world.SetEnding(c.ending);
    EXPECT_EQ(c.ending, data->m_clearState) << c.what;
    world.ApplyPendingChrType();
    EXPECT_EQ(c.chrType, player.param.ChrType) << c.what;
    EXPECT_EQ(c.saved < 0 ? -1 : c.chrType, data->m_savedChrType) << c.what;
    EXPECT_EQ(-1, data->m_nextChrType) << c.what;
    // Applied once: a later spawn keeps what the player data holds then.
    player.param.ChrType = 4;
    world.ApplyPendingChrType();
    EXPECT_EQ(4, player.param.ChrType) << c.what;
  }
  RegisterLocalPlayerGameData(nullptr);
  GameDataMan::DeleteGameDataMan();
}

// A guest arrival switches the guest record on with the summon byte; the own world rewinds
// it and clears the byte. At play start an invading guest (byte 3) that used goods 111
// gives one up, from the inventory first, else from the item box; the use flag is cleared
// whatever happened.
TEST(GameDataFlow, TheGuestRecordFollowsTheArrivalAndAnInvaderGivesUpItsGoods111) {
  MoveMapLinks world;
  world.SetGuestRecord(true, 3);  // no player data: nothing
  world.ConsumeGuestGoods();
  {
    PlayerGameData player;
    RegisterLocalPlayerGameData(&player);
    world.SetGuestRecord(true, 3);
    EXPECT_TRUE(player.guest.on);
    EXPECT_EQ(3, player.guest.guestByte);
    player.guest.readPos = 7;
    player.guest.writePos = 9;
    world.SetGuestRecord(false, 0);
    EXPECT_EQ(0u, player.guest.readPos);
    EXPECT_EQ(0u, player.guest.writePos);
    EXPECT_EQ(0, player.guest.guestByte);
    RegisterLocalPlayerGameData(nullptr);
  }
  constexpr tl_int32 kGoods = 0x40000000;
  struct Case {
    const char* what;
    tl_uint8 guestByte;
    tl_int32 used;
    tl_int32 carried, boxed;            // goods 111 before
    tl_int32 carriedAfter, boxedAfter;  // and after
  };
  const Case cases[] = {
      {"invader carrying two", 3, 1, 2, 1, 1, 1},
      {"invader with one in the box", 3, 1, 0, 1, 0, 0},
      {"invader that used none", 3, 0, 2, 1, 2, 1},
      {"a helper (byte 1)", 1, 1, 2, 1, 2, 1},
      {"invader with none anywhere", 3, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PlayerGameData player;
    if (c.carried) player.equipGameData.AddItem(kItemGoods, 111, c.carried, false, true);
    if (c.boxed) {
      RepositoryEntry entry;
      entry.key = kGoods | 111;
      ASSERT_GE(player.GetItemBox()->AddEntry(entry, c.boxed), 0) << c.what;
    }
    player.guest.guestByte = c.guestByte;
    player.IsUseConsumeInvadeType = c.used;
    RegisterLocalPlayerGameData(&player);
    world.ConsumeGuestGoods();
    RegisterLocalPlayerGameData(nullptr);
    const tl_int32 index = player.equipGameData.FindInventoryIndex(111, kGoods);
    const InventoryEntry* e = index >= 0 ? player.equipGameData.GetInventory().GetEnabledEntry(index) : nullptr;
    EXPECT_EQ(c.carriedAfter, e ? e->quantity : 0) << c.what;
    EXPECT_EQ(c.boxedAfter, player.GetItemBox()->CountItem(111, kGoods)) << c.what;
    EXPECT_EQ(0, player.IsUseConsumeInvadeType) << c.what;
  }
}

TEST(GameDataFlow, UnequipAllSlotsEmptiesTheLocalPlayersEquipment) {
  GameFlowLinks links;
  links.UnequipAllSlots();  // no game data registered: nothing happens
  PlayerGameData data;
  EquipGameData& e = data.equipGameData;
  const tl_int32 sword = e.AddItem(kItemWeapon, 100000, 1, false, false);
  e.SetSlot(1, 100000, sword, false);
  e.SetSlot(15, 380, e.AddItem(kItemGoods, 380, 2, false, true), false);
  e.SyncQuickSlotSelection();
  RegisterLocalPlayerGameData(&data);
  links.UnequipAllSlots();
  RegisterLocalPlayerGameData(nullptr);
  for (tl_int32 i = 0; i < e.GetInventory().GetCapacity(); ++i) EXPECT_EQ(nullptr, e.GetInventory().GetEnabledEntry(i)) << i;
  EXPECT_EQ(900000, e.GetSlotItemId(1));
  EXPECT_EQ(-1, e.GetSlotItemId(15));
  EXPECT_EQ(-1, e.GetQuickItems().m_selected);
}

// A "CharaInitParam" row reaches the local player through either seam; only the plain
// one takes the row's gender (and the hair part that goes with it), while a character
// made on the creation sheet keeps the gender chosen there.
class CharaInitRowFlow : public gamedatatest::ParamTest {};

TEST_F(CharaInitRowFlow, OnlyThePlainSeamTakesTheRowsGender) {
  LoadTable(paramgen::CharaInitParamType(),
            {{2003, paramgen::RuleRow(paramgen::CharaInitParamType()).Set("soul", 70).Set("isMale", 1)}});
  CharaInitParamRef ref;
  ref.Set(2003);
  ASSERT_TRUE(ref.row);
  GameFlowLinks links;
  links.ApplyCreatedCharaInitRow(ref.id, ref.row.Get());  // no player data: nothing happens
  struct Case {
    bool created;
    tl_uint8 gender;
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    PlayerGameData data;
    data.param.Gender = 0;
    data.equipGameData.SetSlot(ChrAsm::kSlotHair, HairPartId(false, 4), -1, true);
    data.param.HairType = 4;
    RegisterLocalPlayerGameData(&data);
    if (c.created) {
      links.ApplyCreatedCharaInitRow(ref.id, ref.row.Get());
    } else {
      links.ApplyCharaInitRow(ref.id, ref.row.Get());
    }
    RegisterLocalPlayerGameData(nullptr);
    EXPECT_EQ(70, data.param.Soul) << c.created;
    EXPECT_EQ(c.gender, data.param.Gender) << c.created;
    EXPECT_EQ(4, data.param.HairType) << c.created;
  }
}

// The flow's game-data seams answer as absent without the manager and reach it when it
// exists.
TEST(GameDataFlow, TheProfileSeamsReachTheGameDataManager) {
  GameFlowLinks links;
  std::vector<tl_uint8> image(GameMan::kSlotImageSize, 0);
  tl_int32 version = -1;
  tl_uint8 byte = 0;
  EXPECT_FALSE(links.HasProfileSummary());
  EXPECT_FALSE(links.ReadSystemData(image.data(), GameMan::kSlotImageSize, &version, &byte));
  links.ResetSystemData();
  links.ClearProfileState();
  links.ClearBloodStains();
  links.SetGameDataSlotWord(5);

  GameDataMan* data = GameDataMan::CreateGameDataMan();
  ASSERT_NE(nullptr, data);
  EXPECT_TRUE(links.HasProfileSummary());
  // A profile entry written by the game data reads back through the seam.
  data->GetOptionData()->bytes[0] = 8;
  data->GetProfileSummary()->SetSlotUsed(4);
  data->m_grade = 3;
  TLIO::TLMemoryOutputStream out(image.data(), GameMan::kSlotImageSize);
  ASSERT_TRUE(data->WriteProfileEntry(out, 7));
  out.Close();
  links.ResetSystemData();
  EXPECT_EQ(data->GetOptionData()->bytes[0], 5);  // the default camera speed
  EXPECT_FALSE(data->GetProfileSummary()->IsSlotUsed(4));
  EXPECT_EQ(data->m_grade, 0);
  ASSERT_TRUE(links.ReadSystemData(image.data(), GameMan::kSlotImageSize, &version, &byte));
  EXPECT_EQ(version, 19);
  EXPECT_EQ(byte, 7);
  EXPECT_EQ(data->GetOptionData()->bytes[0], 8);
  EXPECT_TRUE(data->GetProfileSummary()->IsSlotUsed(4));
  // A zeroed entry (a fresh save file) reads as version 0, then the options go back.
  std::vector<tl_uint8> zeros(GameMan::kSlotImageSize, 0);
  ASSERT_TRUE(links.ReadSystemData(zeros.data(), GameMan::kSlotImageSize, &version, &byte));
  EXPECT_EQ(version, 0);
  links.ResetOptionBlocks();
  EXPECT_EQ(data->GetOptionData()->bytes[0], 5);
  links.ClearProfileSlotFlags();
  EXPECT_FALSE(data->GetProfileSummary()->AnySlotUsed());
  // Stains, profile state and the slot word.
  data->m_ownBloodStainPresent = 1;
  data->GetOwnBloodStain()->soul = 40;
  links.ClearBloodStains();
  EXPECT_EQ(data->m_ownBloodStainPresent, 0);
  EXPECT_EQ(data->GetOwnBloodStain()->soul, -1);
  links.SetGameDataSlotWord(90061000);
  EXPECT_EQ(data->GetPlayTimeSeconds(), 90061u);
  data->m_deathNum = 4;
  links.ClearProfileState();
  EXPECT_EQ(data->m_deathNum, 0u);
  EXPECT_EQ(data->m_playTime, 0u);
  data->GetLocalPlayerGameData()->param.Soul = 99;
  links.ResetLocalPlayerGameData();
  EXPECT_EQ(data->GetLocalPlayerGameData()->param.Soul, 0);
  GameDataMan::DeleteGameDataMan();
}

// The slot list goes to the menu manager through its hook: a used slot with its summary
// entry's name, level, play time and map id, a free one cleared; nothing without the
// summary or the hook.
struct SlotListCall {
  tl_int32 slot;
  bool used;
  std::u16string name;
  tl_int32 soulLv, playSeconds, mapId;
};
std::vector<SlotListCall> g_slotCalls;
void RecordSlot(tl_int32 slot, bool used, const tl_uint16* name, tl_int32 soulLv, tl_int32 playSeconds,
                tl_int32 mapId) {
  std::u16string n;
  for (tl_int32 i = 0; name && i < 16 && name[i]; ++i) n += static_cast<char16_t>(name[i]);
  g_slotCalls.push_back({slot, used, n, soulLv, playSeconds, mapId});
}

TEST(GameDataFlow, TheSlotListIsFilledFromTheSummaryThroughTheMenuHook) {
  GameFlowLinks links;
  MenuManFlowHooks hooks = {};
  hooks.fillSlotListEntry = &RecordSlot;
  const MenuManFlowHooks* before = GetMenuManFlowHooks();
  SetMenuManFlowHooks(&hooks);
  g_slotCalls.clear();
  links.FillSlotListEntry(0, true);  // no game data: nothing
  EXPECT_TRUE(g_slotCalls.empty());
  GameDataMan* data = GameDataMan::CreateGameDataMan();
  ASSERT_NE(nullptr, data);
  ProfileSummaryEntry& e = *data->GetProfileSummary()->GetEntry(2);
  e.name[0] = u'W';
  e.name[1] = u'r';
  e.soulLv = 7;
  e.playSeconds = 61;
  e.mapId = 0x0A000000;
  links.FillSlotListEntry(2, true);
  links.FillSlotListEntry(3, false);
  ASSERT_EQ(g_slotCalls.size(), 2u);
  EXPECT_EQ(g_slotCalls[0].slot, 2);
  EXPECT_TRUE(g_slotCalls[0].used);
  EXPECT_EQ(g_slotCalls[0].name, u"Wr");
  EXPECT_EQ(g_slotCalls[0].soulLv, 7);
  EXPECT_EQ(g_slotCalls[0].playSeconds, 61);
  EXPECT_EQ(g_slotCalls[0].mapId, 0x0A000000);
  EXPECT_EQ(g_slotCalls[1].slot, 3);
  EXPECT_FALSE(g_slotCalls[1].used);
  // A slot outside the summary is handed on as free (the menu ignores it).
  links.FillSlotListEntry(12, true);
  ASSERT_EQ(g_slotCalls.size(), 3u);
  EXPECT_FALSE(g_slotCalls[2].used);
  GameDataMan::DeleteGameDataMan();
  SetMenuManFlowHooks(before);
}

}  // namespace gamedataflowtest
