// The player links the combat family installs over the player block, the world character
// manager, the event flag store and the special effects: the block's bytes (the vow type at
// 267), the name and the vow counters, the network sync entry, the humanity flag block and
// the wear amounts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/tests/DmgTestSupport.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"

namespace {

using namespace NS_ZARN;

// Bytes of the block by their offsets (the statistics record from byte 8): written and
// read back where the record has them, 0 and nothing written outside it.
TEST(PlayerWorldLinks, TheBlocksBytesAreTheRecordsFromByteEight) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerGameData data;
  // The vow type (byte 267) and the gender (byte 194) are bytes of the record.
  links.SetGameDataByte(&data, 267, 4);
  EXPECT_EQ(data.param.VowType, 4);
  EXPECT_EQ(links.GameDataByte(&data, 267), 4);
  links.SetGameDataByte(&data, 194, 0);
  EXPECT_EQ(data.param.Gender, 0);
  data.param.Gender = 1;
  EXPECT_EQ(links.GameDataByte(&data, 194), 1);
  // The vow type a player reads is the byte's; state kind 166's reset writes 0 there.
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(dmgtest::ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  player->gameData = &data;
  EXPECT_EQ(player->GetVowType(), 4);
  player->Hook186(6);
  EXPECT_EQ(data.param.VowType, 6);
  player->gameData = nullptr;
  TLDelete(player);
  // Outside the record, and without a block: nothing.
  for (tl_uint32 at : {0u, 7u, 8u + PlayerParamRecord::kSize, 0xFFFFFFFFu}) {
    links.SetGameDataByte(&data, at, 9);
    EXPECT_EQ(links.GameDataByte(&data, at), 0) << at;
  }
  EXPECT_EQ(data.param.VowType, 6);
  EXPECT_EQ(links.GameDataByte(nullptr, 267), 0);
  links.SetGameDataByte(nullptr, 267, 1);
}

// The name (at most 16 characters, the count answered) and the seven vow counters.
TEST(PlayerWorldLinks, TheNameAndTheVowCountersAreTheBlocks) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerGameData data;
  const tl_uint16 name[] = {u'A', u's', u'h', u'e', u'n', 0};
  data.SetName(name);
  tl_wchar out[16] = {};
  ASSERT_EQ(links.GetPlayerName(&data, out), 5);
  EXPECT_EQ(std::u16string(out, 5), u"Ashen");
  const tl_uint16 longest[] = {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'p', 0};
  data.SetName(longest);
  EXPECT_EQ(links.GetPlayerName(&data, out), 16);
  EXPECT_EQ(out[15], u'p');
  EXPECT_EQ(links.GetPlayerName(nullptr, out), 0);

  for (tl_int32 i = 0; i < 7; ++i) links.SetCounterByte(&data, i, 10 + i);
  for (tl_int32 i = 0; i < 7; ++i) {
    EXPECT_EQ(data.param.VowPoint[i], 10 + i) << i;
    EXPECT_EQ(links.GetCounterByte(&data, i), 10 + i) << i;
  }
  links.SetCounterByte(&data, 7, 1);
  links.SetCounterByte(&data, -1, 1);
  EXPECT_EQ(links.GetCounterByte(&data, 7), 0);
  EXPECT_EQ(links.GetCounterByte(&data, -1), 0);
}

// The humanity flag block (#205) over the event flag store: with flag n set the humanity
// word (byte 124) is read back from flags n+1..n+7; otherwise the word goes into them; and
// flag n is set while the store is ready. Without the store nothing is set and the word
// stays.
TEST(PlayerWorldLinks, TheHumanityFlagBlockIsTheEventFlagStores) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  EXPECT_FALSE(links.IsEventFlagEnabled());
  PlayerGameData data;
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(dmgtest::ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  player->gameData = &data;
  data.param.humanity = 9;
  player->Hook205(8300);
  EXPECT_EQ(data.param.humanity, 9);
  EXPECT_FALSE(links.GetEventFlag(8300));

  ZarnEventFlagManImp* store = ZarnEventFlagManImp::Create();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(links.IsEventFlagEnabled());
  // The word into the flags (9 = 0b0001001: flags n+4 and n+7), then flag n.
  player->Hook205(8300);
  for (tl_int32 i = 1; i <= 7; ++i) EXPECT_EQ(links.GetEventFlag(8300 + i), i == 4 || i == 7) << i;
  EXPECT_TRUE(store->GetEventFlag(8300, false));
  EXPECT_EQ(player->Query206(), 8300);
  // Flag n set: the flags back into the word (0b0000110 = 6).
  for (tl_int32 i = 1; i <= 7; ++i) links.SetEventFlag(8300 + i, i == 5 || i == 6);
  data.param.humanity = 0;
  player->Hook205(8300);
  EXPECT_EQ(data.param.humanity, 6);
  ZarnEventFlagManImp::Destroy();
  EXPECT_FALSE(links.IsEventFlagEnabled());
  player->gameData = nullptr;
  TLDelete(player);
}

// The network sync entry: the world character manager's (none without it).
TEST(PlayerWorldLinks, TheSyncEntryIsTheManagers) {
  EXPECT_FALSE(GetPlayerInsLinks().HasNetSyncEntry(0x0100));
}

// The three wear amounts are the special effects' ticking ones, in their list's order:
// state kind 26 (base), 146 (the right weapon in use) and 4 (general), each the negated
// sum of the rows' word at 192. An empty list wears nothing.
TEST(PlayerWorldLinks, TheWearAmountsAreTheTickingEffects) {
  ASSERT_TRUE(CreateParamManagers());
  paramgen::ParamTable table;
  table.typeName = "SP_EFFECT_PARAM_ST";
  table.version = 3;
  const std::pair<std::uint32_t, paramgen::SpEffectRow> rows[] = {
      {4100, paramgen::SpEffectRow().Kind(26).Duration(-1.0f).S32(192, -3)},
      {4110, paramgen::SpEffectRow().Kind(146).Duration(-1.0f).S32(192, -2)},
      {4120, paramgen::SpEffectRow().Kind(4).Duration(-1.0f).S32(192, -5)}};
  for (const auto& [id, row] : rows) table.rows.push_back({id, "e" + std::to_string(id), row.Get().Get()});
  const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
  ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(), static_cast<tl_uint32>(bytes.size())));

  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(dmgtest::ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  ASSERT_NE(player->GetSpecialEffect(), nullptr);
  tl_int32 base = -1, extra = -1, general = -1;
  links.GetWearAmounts(*player, base, extra, general);
  EXPECT_EQ((std::vector<tl_int32>{base, extra, general}), (std::vector<tl_int32>{0, 0, 0}));
  SpecialEffect& list = *player->GetSpecialEffect();
  for (const auto& [id, row] : rows) ASSERT_GE(list.AddEffect(static_cast<tl_int32>(id), 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  list.Update(1.0f / 30.0f, false);
  links.GetWearAmounts(*player, base, extra, general);
  EXPECT_EQ((std::vector<tl_int32>{base, extra, general}), (std::vector<tl_int32>{3, 2, 5}));
  TLDelete(player);
  ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  t.ForEach([&t](ResCap* c) {
    t.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

// The refill at rest over the game data's goods: a refillable item (one a use uses up)
// below the count is filled up to it, never past its maximum; one at or above it keeps its
// quantity. The count is accepted when the last refillable item took its refill. Without
// game data nothing is accepted.
TEST(PlayerWorldLinks, TheRefillAtRestFillsTheRefillableGoodsToTheCount) {
  ASSERT_TRUE(CreateParamManagers());
  const paramgen::RuleParamType& type = paramgen::EquipParamGoodsType();
  const paramgen::ParamTable goods = paramgen::RuleParamTable(
      type, {{500, paramgen::RuleRow(type).Set("maxCount", 5).Set("useFlags", 0x80).Set("flags70", 1)},
             {600, paramgen::RuleRow(type).Set("maxCount", 99)}});
  const paramgen::Bytes bytes = paramgen::WriteParamTable(goods);
  ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"EquipParamGoods", bytes.data(), static_cast<tl_uint32>(bytes.size())));
  PlayerInsLinks& links = GetPlayerInsLinks();
  EXPECT_FALSE(links.AcceptRefillCount(nullptr, 3));
  struct Case {
    tl_int32 held, count, want;
    bool accepted;
  };
  for (const Case& c : {Case{1, 3, 3, true}, Case{1, 9, 5, true}, Case{4, 3, 4, false}, Case{5, 5, 5, false}}) {
    PlayerGameData data;
    EquipGameData& equip = data.equipGameData;
    const tl_int32 index = equip.AddItem(kItemGoods, 500, c.held, false, true);
    ASSERT_GE(index, 0);
    ASSERT_GE(equip.AddItem(kItemGoods, 600, 2, false, true), 0);
    EXPECT_EQ(links.AcceptRefillCount(&data, c.count), c.accepted) << c.held << " to " << c.count;
    ASSERT_NE(equip.GetInventory().GetEnabledEntry(index), nullptr);
    EXPECT_EQ(equip.GetInventory().GetEnabledEntry(index)->quantity, c.want) << c.held << " to " << c.count;
  }
  ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  t.ForEach([&t](ResCap* c) {
    t.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

}  // namespace
