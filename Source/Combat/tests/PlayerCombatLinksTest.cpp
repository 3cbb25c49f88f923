// The player characters' links the combat family installs: the lock-on target of the
// attack direction; and the action links' resonance cast.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Combat/PlayerCombatLinks.h"
#include "Source/Combat/tests/DmgTestSupport.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace {

using namespace NS_ZARN;

TEST(PlayerCombatLinks, LockOnTargetIsTheFirstCurrentNodeInLockMode) {
  tl_float32 position[4] = {};
  tl_int32 createValue = -1;
  EXPECT_FALSE(FindLockOnTarget(position, createValue));  // no manager

  ActPntManImp points;
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  LockTgtNode* first = lock->AppendNode(points.AddPoint(0x10000002));
  LockTgtNode* second = lock->AppendNode(points.AddPoint(0x10000003));
  ASSERT_TRUE(first && second);
  first->position = {1.0f, 2.0f, 3.0f, 1.0f};
  second->position = {4.0f, 5.0f, 6.0f, 1.0f};
  second->flags |= LockTgtNode::kCurrent;
  EXPECT_FALSE(FindLockOnTarget(position, createValue));  // not in lock mode
  lock->IsLockMode = true;
  ASSERT_TRUE(FindLockOnTarget(position, createValue));
  EXPECT_EQ(position[0], 4.0f);
  EXPECT_EQ(position[2], 6.0f);
  EXPECT_EQ(createValue, 0);  // no character behind the point
  second->flags &= static_cast<tl_uint8>(~LockTgtNode::kCurrent);
  EXPECT_FALSE(FindLockOnTarget(position, createValue));
  LockTgtManImp::Destroy();
}

TEST(PlayerCombatLinks, TheHoldRequestCancelsTheLock) {
  GetPlayerInsLinks().RaiseLockOnHoldRequest();  // no manager: nothing happens
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->cancelRequest, 0);
  GetPlayerInsLinks().RaiseLockOnHoldRequest();
  EXPECT_EQ(lock->cancelRequest, 1);
  LockTgtManImp::Destroy();
}

// A goods use that asks first: the question is the general dialog of type 8 with the
// use's message and buttons 3 and 4; its answer reaches the player, and closing it drops
// the request. Without the menus there is no dialog and no answer.
// The rest's bonfire value is the bonfire the player last rested at through its talk, as
// the game manager keeps it; without the game manager there is none.
TEST(PlayerCombatLinks, TheRestsBonfireValueIsTheGameManagersLastBonfire) {
  tl_int32 value = 0;
  EXPECT_FALSE(GetPlayerInsLinks().GetRestBonfireValue(value));
  GameMan::Create();
  ASSERT_NE(GameMan::GetInstance(), nullptr);
  for (tl_int32 last : {-1, 2950}) {
    GameMan::GetInstance()->lastBonfireId = last;
    ASSERT_TRUE(GetPlayerInsLinks().GetRestBonfireValue(value));
    EXPECT_EQ(value, last);
  }
  GameMan::Destroy();
}

TEST(PlayerCombatLinks, AUseThatAsksFirstPutsUpTheGeneralDialogAndReadsItsAnswer) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  links.RequestGeneralDialog(10010);
  EXPECT_FALSE(links.IsGeneralDialogOpen());
  EXPECT_EQ(links.GetDialogAnswer(), -1);
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  GenDlgCtrl& dialog = GenDlgCtrl::Get();
  links.RequestGeneralDialog(10010);
  EXPECT_EQ(dialog.UI_MainID, 10010);
  EXPECT_EQ(dialog.UI_DlgType, 8);
  EXPECT_EQ(menu->GetState(17), 8);
  EXPECT_TRUE(links.IsGeneralDialogOpen());
  EXPECT_EQ(links.GetDialogAnswer(), -1);
  dialog.Result_ButtonID = 1;
  EXPECT_EQ(links.GetDialogAnswer(), 1);
  links.CloseGeneralDialog();
  EXPECT_FALSE(links.IsGeneralDialogOpen());
  DestroyMenuManagers();
}

// A goods use whose menu is the sub menu (use kind 6): the use raises menu state 27 after
// clearing the choice word 270 (a stale choice of an earlier opening counts for nothing),
// runs while 27 stands and counts as accepted only when the sub menu's first row was
// decided (270 at 0); closing lowers 27. The other use kinds' menus leave both states
// alone and never run, and without the menus nothing is open and nothing is accepted.
int g_composeOpenings = 0;
void OpenCompose() {
  ++g_composeOpenings;
  MenuMan::GetInstance()->SetState(18, 1);
}

// A goods use whose menu is the message composition (use kind 5), once the menus handed
// their opener in: the use opens it (clearing the committed flag 268 of an earlier one),
// runs while the composition's scene (state 18) stands and counts as accepted only when
// a message was committed in it; a blocked use closes it.
TEST(PlayerCombatLinks, TheMessageCompositionIsTheUseMenuOfKindFive) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  SetMessageComposeOpener(&OpenCompose);
  struct Case {
    tl_int32 committed;  // what the composition left in state 268 before it closed
    tl_int32 result;
  };
  for (const Case c : {Case{1, 1}, Case{0, -1}}) {
    g_composeOpenings = 0;
    menu->SetState(268, 1);
    links.OpenUseMenu(5);
    EXPECT_EQ(g_composeOpenings, 1);
    EXPECT_EQ(menu->GetState(268), 0);
    EXPECT_EQ(menu->GetState(27), 0);
    EXPECT_TRUE(links.IsUseMenuRunning(5));
    menu->SetState(268, c.committed);
    menu->SetState(18, 0);
    EXPECT_FALSE(links.IsUseMenuRunning(5));
    EXPECT_EQ(links.GetUseMenuResult(5), c.result) << c.committed;
  }
  links.OpenUseMenu(5);
  links.CloseUseMenu(6);
  EXPECT_EQ(menu->GetState(18), 1);
  links.CloseUseMenu(5);
  EXPECT_EQ(menu->GetState(18), 0);
  SetMessageComposeOpener(nullptr);
  DestroyMenuManagers();
}

TEST(PlayerCombatLinks, TheSubMenuIsTheUseMenuOfKindSix) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  links.OpenUseMenu(6);
  EXPECT_FALSE(links.IsUseMenuRunning(6));
  EXPECT_NE(links.GetUseMenuResult(6), 1);
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  for (tl_int32 kind : {2, 5, 7, 8}) {
    menu->SetState(27, 0);
    menu->SetState(270, 0);
    links.OpenUseMenu(kind);
    EXPECT_EQ(menu->GetState(27), 0) << kind;
    EXPECT_EQ(menu->GetState(270), 0) << kind;
    EXPECT_FALSE(links.IsUseMenuRunning(kind)) << kind;
    EXPECT_NE(links.GetUseMenuResult(kind), 1) << kind;
  }
  struct Case {
    tl_int32 choice;  // what the sub menu left in state 270 before it closed
    tl_int32 result;
  };
  for (const Case c : {Case{0, 1}, Case{-1, -1}, Case{2, -1}}) {
    menu->SetState(270, 0);
    links.OpenUseMenu(6);
    EXPECT_EQ(menu->GetState(27), 1);
    EXPECT_EQ(menu->GetState(270), -1);
    EXPECT_TRUE(links.IsUseMenuRunning(6));
    menu->SetState(27, 2);  // open
    EXPECT_TRUE(links.IsUseMenuRunning(6));
    menu->SetState(270, c.choice);
    menu->SetState(27, 0);  // closed
    EXPECT_FALSE(links.IsUseMenuRunning(6)) << c.choice;
    EXPECT_EQ(links.GetUseMenuResult(6), c.result) << c.choice;
  }
  // A blocked use lowers the sub menu's request.
  links.OpenUseMenu(6);
  links.CloseUseMenu(7);
  EXPECT_EQ(menu->GetState(27), 1);
  links.CloseUseMenu(6);
  EXPECT_EQ(menu->GetState(27), 0);
  EXPECT_FALSE(links.IsUseMenuRunning(6));
  DestroyMenuManagers();
}

}  // namespace

namespace playergamedatalinks {

using namespace NS_ZARN;

// The player's links answer from the game data's equipment block and soul count.
TEST(PlayerCombatLinks, GameDataSeamsReachTheEquipmentBlock) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerGameData data;
  EquipGameData& e = data.equipGameData;
  EXPECT_EQ(&e.GetAssembly(), links.GetEquipAsm(&data));
  EXPECT_EQ(nullptr, links.GetEquipAsm(nullptr));
  EXPECT_EQ(&e.GetBodyScale(), links.GetBodyScale(&data));

  // Souls: the applied change, within 0..999999999.
  EXPECT_EQ(500, links.AddSoul(&data, 500));
  EXPECT_EQ(-500, links.AddSoul(&data, -800));
  EXPECT_EQ(0, data.GetSoul());
  data.SetSoul(PlayerGameData::kMaxSoul - 10);
  EXPECT_EQ(10, links.AddSoul(&data, 1000));

  // Slots: unequipping a weapon slot puts the bare hand in; its entry's count is read.
  links.UnequipSlot(&data, 1);
  const tl_int32 hand = e.GetSlotInventoryIndex(1);
  ASSERT_GE(hand, 0);
  EXPECT_EQ(900000, e.GetSlotItemId(1));
  EXPECT_EQ(1, links.GetSlotItemCount(&data, 1));
  EXPECT_EQ(0, links.GetSlotItemCount(&data, 4));
  EXPECT_TRUE(links.TakeEquipChanged(&data));
  EXPECT_TRUE(links.GetWeaponFlag(&data, 1));
  links.ClearWeaponFlags(&data);
  EXPECT_FALSE(links.TakeEquipChanged(&data));

  // Goods by id, their use and the quick selection.
  const tl_int32 goods = e.AddItem(kItemGoods, 380, 3, false, true);
  EXPECT_EQ(goods, links.FindInventoryIndex(&data, 380));
  EXPECT_EQ(3, links.UseInventoryItem(&data, goods, true));
  e.SetSlot(15, 380, goods, false);
  e.SyncQuickSlotSelection();
  EXPECT_EQ(380, links.GetSelectedItemId(&data));
  EXPECT_EQ(goods, links.GetReportedInventoryIndex(&data));
  EXPECT_FALSE(links.HasPendingEquipRequest(&data));
  e.m_useRequestItemFromMenu = goods;
  EXPECT_TRUE(links.HasPendingEquipRequest(&data));
  links.DropPendingEquipRequest(&data);
  EXPECT_FALSE(links.HasPendingEquipRequest(&data));

  // A use the menu asked for takes its item, and the menu's item-use word (99, set when the
  // player took the request) is back at 0 for the next use; a use from the quick slot
  // leaves the word alone.
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  e.m_useRequestItemFromMenu = goods;
  menu->SetState(99, 1);
  links.RemoveInventoryItemAt(&data, goods);
  EXPECT_FALSE(links.HasPendingEquipRequest(&data));
  EXPECT_EQ(0, menu->GetState(99));
  menu->SetState(99, 1);
  links.RemoveInventoryItemAt(&data, goods);
  EXPECT_EQ(1, menu->GetState(99));
  DestroyMenuManagers();

  // Attuned magic.
  EquipMagicData& magic = *e.GetMagicData();
  magic.m_slots[0] = {5000, 0};
  magic.m_slots[1] = {5100, 0};
  links.SelectMagic(&data, 5100);
  EXPECT_EQ(1, links.GetAttunementIndex(&data));
  EXPECT_EQ(5100, links.GetAttunedMagicId(&data, 1));
  EXPECT_EQ(-1, links.GetAttunedMagicId(&data, 12));
  EXPECT_EQ(-1, links.GetAttunementIndex(nullptr));
}

// A goods use takes its item through the equipment block's item-use step: a use the menu
// asked for takes the entry the request named and ends the request, with the menu's
// item-use word (99, set when the player took the request) back at 0 so that the
// inventory offers the next use; a use without a request (the quick slot) takes the entry
// at the index and leaves the word. With nothing consumed, a request still ends. A
// request that no use took is dropped with the word.
TEST(PlayerCombatLinks, AGoodsUseEndsTheRequestOfTheMenu) {
  ASSERT_TRUE(CreateParamManagers());
  const paramgen::RuleParamType& type = paramgen::EquipParamGoodsType();
  const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(
      type, {{380, paramgen::RuleRow(type).Set("maxCount", 99).Set("useFlags", 0x80)},
             {381, paramgen::RuleRow(type).Set("maxCount", 99).Set("useFlags", 0x80)}}));
  const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
  ASSERT_NE(nullptr,
            ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  PlayerInsLinks& links = GetPlayerInsLinks();
  const struct {
    bool requested;       // the menu asked for the use of goods 380
    bool onSecond;        // the use names the entry of goods 381
    bool noConsume;
    tl_int32 left380, left381, answer, word;
  } cases[] = {
      {true, false, false, 2, 3, 2, 0},
      {true, true, false, 2, 3, 3, 0},
      {true, false, true, 3, 3, 3, 0},
      {false, true, false, 3, 2, 2, 1},
      {false, true, true, 3, 3, 3, 1},
  };
  for (const auto& c : cases) {
    PlayerGameData data;
    EquipGameData& e = data.equipGameData;
    const tl_int32 first = e.AddItem(kItemGoods, 380, 3, false, true);
    const tl_int32 second = e.AddItem(kItemGoods, 381, 3, false, true);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    e.m_useRequestItemFromMenu = c.requested ? first : -1;
    menu->SetState(99, 1);
    EXPECT_EQ(c.answer, links.UseInventoryItem(&data, c.onSecond ? second : first, c.noConsume));
    EXPECT_EQ(c.left380, e.GetEntryQuantity(first)) << c.requested << c.onSecond << c.noConsume;
    EXPECT_EQ(c.left381, e.GetEntryQuantity(second)) << c.requested << c.onSecond << c.noConsume;
    EXPECT_FALSE(links.HasPendingEquipRequest(&data));
    EXPECT_EQ(c.word, menu->GetState(99)) << c.requested << c.onSecond << c.noConsume;
  }
  // The last of a stack: the entry is gone and the use answers 0.
  PlayerGameData data;
  EquipGameData& e = data.equipGameData;
  const tl_int32 last = e.AddItem(kItemGoods, 380, 1, false, true);
  e.m_useRequestItemFromMenu = last;
  EXPECT_EQ(0, links.UseInventoryItem(&data, last, false));
  EXPECT_EQ(-1, e.GetEntryQuantity(last));
  // Dropped: no request, and the word back at 0.
  e.m_useRequestItemFromMenu = e.AddItem(kItemGoods, 381, 2, false, true);
  menu->SetState(99, 1);
  links.DropPendingEquipRequest(&data);
  EXPECT_FALSE(links.HasPendingEquipRequest(&data));
  EXPECT_EQ(0, menu->GetState(99));
  EXPECT_EQ(2, e.GetItemCount(kItemGoods, 381));
  DestroyMenuManagers();
  ResNameHashTable& table = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  table.ForEach([&table](ResCap* cap) {
    table.Remove(cap);
    TLDelete(cap);
  });
  DestroyParamManagers();
}

}  // namespace playergamedatalinks

namespace playerrecorderlinks {

using namespace NS_ZARN;

class OnlineSurveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// The player's recorder lives with the player; its bloodstain reaches the online
// bloodstain database with the recorded seconds, the look record and the name.
TEST(PlayerCombatLinks, TheRecorderAndTheBloodstainReachTheStainDatabase) {
  OnlineSurveillance surveillance;
  ZarnNetManImp* man = ZarnNetManImp::Create(1, &surveillance);
  man->isActive = true;
  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(dmgtest::ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  EXPECT_EQ(links.GetRecorderFrameCount(*player), -1);
  links.CreateRecorder(*player);
  ASSERT_TRUE(links.HasRecorder(*player));
  ReplaySampleInput in;
  in.grounded = true;
  for (int i = 0; i < 4; ++i) {
    in.position[0] = in.pointPosition[0] = static_cast<tl_float32>(i);
    in.angles[1] = 0.5f;
    player->replayRecorder->Update(0.34f, in, 0x0A010000, static_cast<tl_uint32>(i), 0, 0);
  }
  ASSERT_EQ(links.GetRecorderFrameCount(*player), 3);
  EXPECT_FLOAT_EQ(links.GetRecorderAngle(*player), 0.5f);
  PlayerGameData data;
  player->gameData = &data;
  GameDataMan* saved = GameDataMan::CreateGameDataMan();
  ASSERT_NE(saved, nullptr);
  player->CreateBloodstain();
  // The save data keep the own stain at the recorded point, turned by the recorded yaw.
  const BloodStainRecord* own = saved->GetOwnBloodStain();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->flag, 1);
  EXPECT_EQ(saved->m_ownBloodStainPresent, 1);
  EXPECT_FLOAT_EQ(own->position2[1], 0.5f);
  GameDataMan::DeleteGameDataMan();
  // The wandering-ghost upload: the same record with an empty name; too small a buffer
  // gives nothing.
  std::vector<tl_uint8> upload(kNetReplayMaxSize, 0xAB);
  ASSERT_EQ(player->WriteOwnReplayRecord(upload.data(), kNetReplayMaxSize), 158 + 16 * 3);
  EXPECT_EQ(upload[124 + 16 * 3], 0);
  EXPECT_EQ(upload[157 + 16 * 3], 0);
  EXPECT_EQ(player->WriteOwnReplayRecord(upload.data(), 158 + 16 * 3 - 1), 0);
  auto* stains = static_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5));
  ASSERT_EQ(stains->GetItemCount(), 1);
  const ZarnNetBloodStainDbItem* stain = stains->GetItem(0);
  EXPECT_TRUE(stain->flags & ZarnNetBloodStainDbItem::kOwn);
  EXPECT_EQ(stain->record.uncompressedSize, 158 + 16 * 3);
  EXPECT_FLOAT_EQ(stain->record.angle, 0.5f);
  tl_uint8 buffer[kNetReplayMaxSize];
  ASSERT_EQ(NetInflateReplay(stain->packed.data(), static_cast<tl_int32>(stain->packed.size()),
                             stain->record.uncompressedSize, buffer, sizeof buffer),
            158 + 16 * 3);
  ReplayData replay;
  ASSERT_TRUE(replay.LoadRecord(buffer, 158 + 16 * 3));
  EXPECT_EQ(replay.GetSampleCount(), 3);
  player->gameData = nullptr;
  TLDelete(player);
  ZarnNetManImp::Destroy();
}

// The local player's death through the program's links: the death count (the statistics
// word at byte 236) rises by one; online, the stain with the recorded seconds goes into the
// bloodstain database as the one own stain, offline nothing does. The save data's own stain
// is the death's either way: where the player fell (not the recorded point), the moved hero
// points and souls.
TEST(PlayerCombatLinks, ADeathCountsAndOnlineLeavesOneOwnStainInTheDatabase) {
  struct Case {
    const char* name;
    bool online;
    tl_int32 countBefore;
    tl_int32 stains;
  };
  const Case cases[] = {{"online", true, 0, 1}, {"online, later deaths", true, 6, 1}, {"offline", false, 2, 0}};
  PlayerInsLinks& links = GetPlayerInsLinks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineSurveillance surveillance;
    ZarnNetManImp* man = ZarnNetManImp::Create(1, &surveillance);
    ASSERT_NE(man, nullptr);
    man->isActive = c.online;
    GameDataMan* data = GameDataMan::CreateGameDataMan();
    ASSERT_NE(data, nullptr);
    PlayerGameData* own = data->GetLocalPlayerGameData();
    own->param.humanity = 4;
    own->param.Soul = 321;
    links.SetGameDataWord(own, 236, c.countBefore);
    PlayerIns* player = new (16, TLGetDefaultHeap())
        PlayerIns(nullptr, nullptr, static_cast<tl_int32>(dmgtest::ChrHandle(1)), 0, 4, 0, own, nullptr, nullptr, -1, -1);
    player->mapId = 0x0A000000;
    const tl_float32 at[4] = {7.0f, 1.0f, -3.0f, 1.0f}, angles[4] = {0.0f, 0.25f, 0.0f, 0.0f};
    player->SetInitialPlacement(at, angles);
    links.CreateRecorder(*player);
    ReplaySampleInput in;
    in.grounded = true;
    for (int i = 0; i < 4; ++i) {
      in.position[0] = in.pointPosition[0] = static_cast<tl_float32>(i);
      in.angles[1] = 0.5f;
      player->replayRecorder->Update(0.34f, in, 0x0A000000, static_cast<tl_uint32>(i), 0, 0);
    }
    {
      WorldChrManImp world(nullptr);
      world.localPlayer = player;
      player->Kill();
      world.localPlayer = nullptr;
    }
    EXPECT_EQ(links.GameDataWord(own, 236), c.countBefore + 1);
    auto* stains = static_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5));
    ASSERT_EQ(stains->GetItemCount(), c.stains);
    EXPECT_EQ(stains->GetOwnCount(), c.stains);
    if (c.stains) {
      const ZarnNetBloodStainDbItem* stain = stains->GetItem(0);
      EXPECT_TRUE(stain->flags & ZarnNetBloodStainDbItem::kOwn);
      EXPECT_EQ(stain->record.mapBlockId, 0x0A000000u);
      EXPECT_EQ(stain->record.uncompressedSize, 158 + 16 * 3);
    }
    const BloodStainRecord* record = data->GetOwnBloodStain();
    EXPECT_EQ(data->m_ownBloodStainPresent, 1);
    EXPECT_EQ(record->position[0], 7.0f);
    EXPECT_EQ(record->position[2], -3.0f);
    EXPECT_EQ(record->position2[1], 0.25f);
    EXPECT_EQ(record->heroPoint, 4);
    EXPECT_EQ(record->soul, 321);
    EXPECT_EQ(own->param.humanity, 0);
    player->gameData = nullptr;
    TLDelete(player);
    GameDataMan::DeleteGameDataMan();
    ZarnNetManImp::Destroy();
  }
}

// The statue a death leaves is the own statue of slot 0, type 0 and pose 0, in the map
// and at the place the death gives; a second death's statue replaces it.
TEST(PlayerCombatLinks, TheDeathsStatueIsTheOwnStatueOfSlotZero) {
  OnlineSurveillance surveillance;
  ZarnNetManImp* man = ZarnNetManImp::Create(1, &surveillance);
  auto* statues = static_cast<ZarnNetSpiritualStatueDb*>(man->GetDbAt(7));
  ASSERT_NE(statues, nullptr);
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_float32 first[3] = {1.0f, 2.0f, 3.0f}, second[3] = {-4.0f, 0.0f, 9.5f};
  links.RegisterOwnStatue(0x0A000000, first, 0.5f);
  links.RegisterOwnStatue(0x0A010000, second, -1.0f);
  ASSERT_EQ(statues->GetOwnCount(), 1);
  const ZarnNetSpiritualStatueDb::OwnStatue* own = statues->GetOwn(0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->slot, 0);
  EXPECT_EQ(own->record.mapId, 0x0A010000);
  EXPECT_EQ(own->record.type, 0);
  EXPECT_EQ(own->record.poseId, 0);
  EXPECT_EQ(own->record.position[0], -4.0f);
  EXPECT_EQ(own->record.position[2], 9.5f);
  EXPECT_EQ(own->record.angle, -1.0f);
  ZarnNetManImp::Destroy();
}

// The local player's resonance cast reaches the resonance database through the action
// links: the cast position and vow type as reported, the block the player stands in (the
// part's map id when it has one, else the block the world published to the online
// manager) and the caster's facing angle, not the reported height (9.0 would lie outside
// a turn and the record would be refused). Nothing is placed for the own cast.
TEST(PlayerCombatLinks, AResonanceCastBecomesAnItemWithTheCastersFacingAndBlock) {
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(dmgtest::ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  const tl_float32 at[4] = {1.5f, 9.0f, -4.0f, 1.0f};
  const tl_float32 angles[4] = {0.0f, -2.5f, 0.0f, 0.0f};
  player->SetInitialPlacement(at, angles);
  tl_float32 facing[4];
  player->GetPhysicsAngles(facing);
  ASSERT_EQ(facing[1], -2.5f);
  ChrActionLinks& links = GetChrActionLinks();
  links.ReportSpell(*player, at, 2, -1, at[1]);  // no online manager: nothing happens

  OnlineSurveillance surveillance;
  ZarnNetManImp* man = ZarnNetManImp::Create(1, &surveillance);
  ASSERT_NE(man, nullptr);
  auto* resonance = dynamic_cast<ZarnNetResonanceMagicDb*>(man->GetDbAt(10));
  ASSERT_NE(resonance, nullptr);
  resonance->CreateInsMan();
  std::memcpy(man->ownNetId, "0009000000001272", 16);
  struct Case {
    tl_int32 partMap, publishedMap, vowType, block;
  };
  const Case cases[] = {{-1, 0x0A000000, 2, 0x0A000000}, {-1, -1, 0, -1}, {0x0A010000, 0x0A000000, 3, 0x0A010000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partMap);
    man->current.mapUid = c.publishedMap;
    const tl_int32 before = resonance->GetItemCount();
    const tl_float32 cast[4] = {at[0], at[1], at[2] + static_cast<tl_float32>(before), 1.0f};
    links.ReportSpell(*player, cast, c.vowType, c.partMap, cast[1]);
    ASSERT_EQ(resonance->GetItemCount(), before + 1);
    const ZarnNetResonanceMagicDbItem* item = resonance->GetItem(before);
    EXPECT_EQ(std::memcmp(item->casterId, man->ownNetId, 16), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(item->position[i], cast[i]) << i;
    EXPECT_EQ(item->angle, facing[1]);
    EXPECT_EQ(item->blockId, c.block);
    EXPECT_EQ(item->vowType, c.vowType);
    EXPECT_EQ(item->lifetime, ZarnNetResonanceMagicDb::kLifetime);
  }
  EXPECT_EQ(resonance->GetInsMan()->GetCount(), 0);
  TLDelete(player);
  ZarnNetManImp::Destroy();
}

}  // namespace playerrecorderlinks

namespace dmgtest {

// A spell of catalyst kind 4 asks the installed player links about the casting hand's
// weapon: the catalysts of byte 257 bits 1 and 2 pass, the others and a missing row not.
TEST_F(DmgTest, ACatalystOfKindFourPassesThePlayersCastingTest) {
  const paramgen::RuleParamType& w = paramgen::EquipParamWeaponType();
  LoadTable(w, {{120000, paramgen::RuleRow(w).Set("catalystFlags", 0x80)},
                {130000, paramgen::RuleRow(w).Set("flags257", 0x01)},
                {140000, paramgen::RuleRow(w).Set("flags257", 0x02)},
                {150000, paramgen::RuleRow(w).Set("flags257", 0x04)}});
  const struct {
    tl_int32 weaponId;
    bool passes;
  } cases[] = {{140000, true}, {150005, true}, {120000, false}, {130000, false}, {-1, false}, {990000, false}};
  for (const auto& c : cases) EXPECT_EQ(c.passes, GetPlayerInsLinks().CatalystTestPasses(c.weaponId)) << c.weaponId;
}

}  // namespace dmgtest

// A soul gain grows the two counters the HUD's soul notice counts up from (states 118 and
// 119), adding to what it has not taken yet and holding at the ends of the range.
TEST(PlayerCombatLinks, ASoulGainGrowsTheHudsSoulCounters) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  links.AddMenuSoulCounters(10, 10);  // no menu manager: nothing happens
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  struct Case {
    tl_int32 before118, before119, amount, applied, after118, after119;
  } cases[] = {
      {0, 0, 176, 176, 176, 176},
      {176, 176, 50, 20, 226, 196},
      {0, 0, -30, -30, -30, -30},
      {INT32_MAX - 5, 0, 10, 10, INT32_MAX, 10},
      {INT32_MIN + 5, INT32_MIN + 1, -10, -10, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    menu->SetState(118, c.before118);
    menu->SetState(119, c.before119);
    links.AddMenuSoulCounters(c.amount, c.applied);
    EXPECT_EQ(menu->GetState(118), c.after118) << c.amount;
    EXPECT_EQ(menu->GetState(119), c.after119) << c.amount;
  }
  DestroyMenuManagers();
}
