// The ranking detail fetches, the spell-slot icons, the status tags through the tag cache
// and the player-assessment records.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/Frames/PlayerAssessEntries.h"
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/RankingDetailData.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN::widgettest {
namespace {

// ---- ranking detail fetches

struct Board : MenuHelperLinks {
  std::map<tl_int32, RankingEntryRecord> rows;  // by position from 1
  std::vector<std::vector<tl_int32>> asked;
  RankingEntryRecord At(tl_int32 position) {
    auto it = rows.find(position);
    return it == rows.end() ? RankingEntryRecord() : it->second;
  }
  RankingEntryRecord LookupColiseumRanking(tl_int32 board, tl_int32 category, tl_int32 position) override {
    asked.push_back({board, category, position});
    return At(position);
  }
  RankingEntryRecord LookupZuvazeRanking(tl_int32 position) override { return At(position); }
  RankingEntryRecord LookupRevengeRanking(tl_int32 position) override { return At(position); }
};

TEST(RankingDetailFetch, EntriesDetailsAndTheEndOfTheBoard) {
  tl_uint8 ready[RankingDetailData::kDetailBytes] = {2, 0, 0, 0, 0x11};
  tl_uint8 loading[RankingDetailData::kDetailBytes] = {1, 0, 0, 0, 0x22};
  ready[RankingDetailData::kDetailBytes - 1] = 0x5A;
  Board board;
  board.rows[1] = {RankingEntryRecord::kExists | RankingEntryRecord::kHasDetail, ready};
  board.rows[2] = {RankingEntryRecord::kExists, nullptr};
  board.rows[3] = {RankingEntryRecord::kExists | RankingEntryRecord::kHasDetail, loading};
  board.rows[4] = {RankingEntryRecord::kExists | RankingEntryRecord::kHasDetail, nullptr};
  SetMenuHelperLinks(&board);
  RankingDetailDataZuvaze detail;
  struct Case {
    tl_int32 position;
    bool result, pending;
    tl_uint8 firstByte;
  };
  const Case zuvaze[] = {{0, true, false, 0x11}, {1, true, true, 0x11}, {2, true, true, 0x22}, {3, true, true, 0x22}};
  for (const Case& c : zuvaze) {
    bool pending = !c.pending;
    EXPECT_EQ(FetchZuvazeRankingDetail(c.position, &detail, &pending), c.result) << c.position;
    EXPECT_EQ(pending, c.pending) << c.position;
    EXPECT_EQ(detail.record[4], c.firstByte) << c.position;
  }
  // The detail's 864 bytes are copied, no more.
  FetchZuvazeRankingDetail(0, &detail, nullptr);
  EXPECT_EQ(detail.record[RankingDetailData::kDetailBytes - 1], 0x5A);
  EXPECT_EQ(detail.record[RankingDetailData::kDetailBytes], 0);
  // The revenge board refuses an entry that claims a detail it does not carry.
  bool pending = true;
  EXPECT_FALSE(FetchRevengeRankingDetail(&detail, 3, &pending));
  EXPECT_FALSE(pending);
  // Past the end: false, pending as it was, on every board.
  for (bool before : {true, false}) {
    pending = before;
    EXPECT_FALSE(FetchZuvazeRankingDetail(9, &detail, &pending));
    EXPECT_EQ(pending, before);
    EXPECT_FALSE(FetchRevengeRankingDetail(&detail, 9, &pending));
    EXPECT_EQ(pending, before);
    EXPECT_FALSE(FetchColiseumRankingDetail(1, 1, 9, &detail, &pending));
    EXPECT_EQ(pending, before);
  }
  // Boards and categories out of range ask board 5 and category 3; positions from 1.
  board.asked.clear();
  FetchColiseumRankingDetail(7, -1, 0, &detail, &pending);
  FetchColiseumRankingDetail(4, 2, 1, &detail, &pending);
  EXPECT_EQ(board.asked, (std::vector<std::vector<tl_int32>>{{5, 3, 1}, {4, 2, 2}}));
  SetMenuHelperLinks(nullptr);
}

// ---- spell-slot icons and status tags

class CountingLinks : public MenuManLinks {
 public:
  void SetTagFloat(tl_int32 colourId, tl_int32 row, tl_float32 value) override {
    writes.push_back(row);
    MenuManLinks::SetTagFloat(colourId, row, value);
  }
  void SetTagInt(tl_int32 colourId, tl_int32 row, tl_int32 value) override {
    writes.push_back(row);
    ints[row] = value;
    MenuManLinks::SetTagInt(colourId, row, value);
  }
  std::vector<tl_int32> writes;
  std::map<tl_int32, tl_int32> ints;
};

struct SlotRules : GameDataLinks {
  tl_int32 GetMagicSlotCount(const PlayerGameData&, const SpecialEffect*) override { return 5; }
};

std::string SlotLayout() {
  std::string text =
      "shape n Null i16:0 i16:0 i16:400 i16:400\n"
      "shape s Null i16:0 i16:0 i16:10 i16:10\n"
      "control st Static\n"
      "dialog slots n st 0 0 400 400 65535 65535 65535 65535 65535\n";
  for (int n = 0; n < 12; ++n) {
    for (const char* prefix : {"icon_plate_0_", "icon0_", "icon_frame0_"}) {
      text += "object " + std::string(prefix) + std::to_string(n) + " s st\n";
    }
  }
  text += "dialog atlas n st 0 0 400 400 65535 65535 65535 65535 65535\n";
  text += "object EquIcon_0042 s st\nobject EquIcon_0043 s st\n";
  return text;
}

class MenuHelpersTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    MenuMsgTagMan::Create();
    ASSERT_NE(MenuMsgTagMan::GetInstance(), nullptr);
    SetMenuManLinks(&counting);
    SetGameDataLinks(&rules);
    paramgen::MsgBankFile common;
    common.entries = {{1000, true, "Unlimited"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(common);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgMenuCommon)->baseBank, b.data(),
                                               static_cast<tl_uint32>(b.size()), u"test"));
    using paramgen::RuleRow;
    const paramgen::RuleParamType& type = paramgen::MagicType();
    std::map<std::uint32_t, RuleRow> rows;
    rows.emplace(3000, RuleRow(type).Set("iconId", 42).Set("useCount", 5).Set("slotCost", 1));
    rows.emplace(3001, RuleRow(type).Set("iconId", 43).Set("useCount", -1).Set("slotCost", 1));
    rows.emplace(3002, RuleRow(type).Set("iconId", 99).Set("useCount", 2).Set("slotCost", 1));
    rows.emplace(3003, RuleRow(type).Set("iconId", -1).Set("useCount", 2).Set("slotCost", 1));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
    Load(SlotLayout());
    slotsDialog = Open<EzMenu::EzMenuDialog>(u"S", u"slots", u"ZarnMenuDialog");
    system.OpenDialog(u"A", u"atlas", -1, u"ZarnMenuDialog");
    ASSERT_NE(slotsDialog, nullptr);
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    player = GameDataMan::GetInstance()->GetLocalPlayerGameData();
    ASSERT_NE(player, nullptr);
    magic = player->equipGameData.GetMagicData();
    ASSERT_NE(magic, nullptr);
  }
  void TearDown() override {
    SetGameDataLinks(nullptr);
    MenuWidgetTest::TearDown();
    SetMenuManLinks(nullptr);
    GameDataMan::DeleteGameDataMan();
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
  }
  bool Shown(const char16_t* prefix, int n) {
    std::u16string name = prefix;
    for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
    const EzMenu::EzMenuDlgObj* o = slotsDialog->FindDlgObj(name.c_str());
    return o && o->IsVisible();
  }
  std::u16string Tag(tl_int32 slot) {
    tl_wchar buffer[64] = {};
    MsgTagManImp::GetInstance()->GetTagText(slot).CopyTo(buffer, 64);
    return buffer;
  }
  CountingLinks counting;
  SlotRules rules;
  EzMenu::EzMenuDialog* slotsDialog = nullptr;
  PlayerGameData* player = nullptr;
  EquipMagicData* magic = nullptr;
};

TEST_F(MenuHelpersTest, ThreeSpellsAndTwoFreeSlotsShowPlatesIconsAndFrames) {
  magic->m_slots[0] = {3000, 15};
  magic->m_slots[1] = {3001, -1};
  magic->m_slots[2] = {3000, 15};  // the same spell again counts once
  magic->m_slots[3] = {3002, 6};
  ShowMagicSlotIcons(slotsDialog, u"A", magic, 5);
  // Spells 3000, 3001 and 3002: plates for all three, icons only where the atlas has one.
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(Shown(u"icon_plate_0_", n), n < 3) << n;
    EXPECT_EQ(Shown(u"icon0_", n), n < 2) << n;
    EXPECT_EQ(Shown(u"icon_frame0_", n), n < 3 + 1) << n;  // capacity 5, four slots used
  }
  magic->m_slots[2] = {-1, 0};
  ShowMagicSlotIcons(slotsDialog, u"A", magic, 5);
  for (int n = 0; n < 12; ++n) EXPECT_EQ(Shown(u"icon_frame0_", n), n < 5) << n;
  // The player's own capacity (5 from the rules), and an atlas that is not open.
  ShowMagicSlotIcons(slotsDialog, u"none", magic, -1);
  for (int n = 0; n < 12; ++n) {
    EXPECT_FALSE(Shown(u"icon0_", n)) << n;
    EXPECT_EQ(Shown(u"icon_frame0_", n), n < 5) << n;
  }
}

TEST_F(MenuHelpersTest, StatusTagsAreWrittenOnceAndSpellUsesShowTheirTexts) {
  player->param.humanity = 2;  // a discovery rate of 1.575
  GetMenuStatusRecord().value = 12.5f;
  magic->m_slots[0] = {3000, 15};
  magic->m_slots[1] = {3001, -1};
  magic->m_slots[2] = {3002, 0};
  magic->m_slots[3] = {3003, 4};
  magic->m_slots[4] = {4444, 3};  // no Magic row
  UpdatePlayerStatusTags(*player);
  EXPECT_EQ(counting.ints[31], 158);
  EXPECT_EQ(counting.ints[54], 5);
  std::vector<tl_int32> writes = counting.writes;
  std::sort(writes.begin(), writes.end());
  EXPECT_EQ(writes, (std::vector<tl_int32>{31, 32, 54}));
  // Uses over the display record's divisor (3 at start): 15/3 of 15/3; 2 of 6 over 3.
  EXPECT_EQ(Tag(216), u"5/5");
  EXPECT_EQ(Tag(217), u"Unlimited");
  EXPECT_EQ(Tag(218), u"");  // none left
  EXPECT_EQ(Tag(219), u"1/2");
  EXPECT_EQ(Tag(220), u"");
  for (tl_int32 t = 221; t < 228; ++t) EXPECT_EQ(Tag(t), u"") << t;
  // Unchanged: nothing goes to the tag manager again.
  counting.writes.clear();
  UpdatePlayerStatusTags(*player);
  EXPECT_TRUE(counting.writes.empty());
  player->param.humanity = 0;
  UpdatePlayerStatusTags(*player);
  EXPECT_EQ(counting.writes, (std::vector<tl_int32>{31}));
  EXPECT_EQ(counting.ints[31], 100);
  // A display record without a divisor shows no counts rather than dividing by zero.
  std::memset(player->displayRecord + PlayerGameData::kDisplayRecordSize - 4, 0, 4);
  UpdatePlayerStatusTags(*player);
  EXPECT_EQ(Tag(216), u"");
  EXPECT_EQ(Tag(217), u"Unlimited");
}

// ---- player-assessment records

class PlayerAssessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr); }
  void TearDown() override { GameDataMan::DeleteGameDataMan(); }
  void Remote(tl_int32 i, tl_int32 playerNo, tl_int32 chrType) {
    PlayerGameData* r = GameDataMan::GetInstance()->GetRemotePlayerGameData(i);
    ASSERT_NE(r, nullptr);
    r->param.PlayerNo = playerNo;
    r->param.ChrType = chrType;
  }
  PlayerAssessEntries screen;
};

TEST_F(PlayerAssessTest, QualifyingRemotePlayersFillTheEntriesInRecordOrder) {
  struct Case {
    tl_int32 no[3], type[3];
    tl_int32 count;
    tl_int32 ids[2];
  };
  const Case cases[] = {
      {{-1, -1, -1}, {0, 0, 0}, 0, {-1, -1}},
      {{10, -1, 12}, {0, 0, 0}, 2, {10, 12}},
      {{10, 11, 12}, {0, 0, 0}, 3, {10, 11}},
      {{10, 11, 12}, {2, 0, 2}, 1, {11, -1}},  // character type 2 neither counted nor filled
      {{-1, 11, 12}, {0, 2, 1}, 1, {12, -1}},
  };
  for (const Case& c : cases) {
    for (tl_int32 i = 0; i < 3; ++i) Remote(i, c.no[i], c.type[i]);
    EXPECT_EQ(PlayerAssessEntries::CountAssessablePlayers(), c.count);
    screen.FillEntriesFromGameData();
    for (tl_int32 e = 0; e < 2; ++e) {
      const PlayerAssessEntry& entry = screen.entries[e];
      EXPECT_EQ(entry.playerId, c.ids[e]) << e;
      EXPECT_EQ(entry.listIndex, c.ids[e] == -1 ? -1 : e) << e;
      EXPECT_EQ(entry.name != nullptr, c.ids[e] != -1) << e;
      EXPECT_EQ(entry.rank, 4);
      EXPECT_EQ(entry.assessValue, 0);
    }
    screen.joinMemberNum = 0;
    EXPECT_FALSE(screen.HasEntryWithoutValue());
    screen.joinMemberNum = c.count;
    EXPECT_EQ(screen.HasEntryWithoutValue(), c.count > 0);
  }
  // Row 2 of three players has no entry and is not counted.
  for (tl_int32 i = 0; i < 3; ++i) Remote(i, 20 + i, 0);
  screen.FillEntriesFromGameData();
  screen.joinMemberNum = 3;
  screen.entries[0].assessValue = 4;
  screen.entries[1].assessValue = 2;
  EXPECT_FALSE(screen.HasEntryWithoutValue());
  EXPECT_EQ(screen.FindEntryByRow(2), nullptr);
  EXPECT_EQ(screen.FindEntryByRow(1), &screen.entries[1]);
}

TEST_F(PlayerAssessTest, StepRankStopsOrWrapsOnlyAtTheBoundOfItsDirection) {
  Remote(0, 5, 0);
  screen.FillEntriesFromGameData();
  struct Case {
    tl_int32 from;
    bool up, wrap;
    tl_int32 to;
    bool changed;
  };
  const Case cases[] = {{4, true, false, 5, true},  {5, true, false, 5, false}, {5, true, true, 1, true},
                        {1, false, false, 1, false}, {1, false, true, 5, true}, {0, true, false, 1, true},
                        {7, false, false, 6, true},  {-3, true, false, -2, true}, {9, true, true, 1, true}};
  screen.cursorRow = 0;
  for (const Case& c : cases) {
    screen.entries[0].rank = c.from;
    EXPECT_EQ(screen.StepRank(c.up, c.wrap), c.changed) << c.from;
    EXPECT_EQ(screen.entries[0].rank, c.to) << c.from;
  }
  // The cursor on a row without an entry changes nothing.
  screen.cursorRow = 1;
  screen.entries[0].rank = 3;
  EXPECT_FALSE(screen.StepRank(true, true));
  EXPECT_EQ(screen.entries[0].rank, 3);
  EXPECT_EQ(screen.entries[1].rank, 4);
  screen.ResetEntries();
  EXPECT_EQ(screen.entries[0].playerId, -1);
  EXPECT_EQ(screen.entries[0].rank, 4);
}

}  // namespace
}  // namespace NS_ZARN::widgettest
