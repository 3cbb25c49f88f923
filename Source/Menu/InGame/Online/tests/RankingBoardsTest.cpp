// The ranking screen's list: centring on a rank, the rows' tags (loaded, empty, still
// loading), the shown rank's cap, the coliseum level keys and handing a chosen row over.
#include <vector>

#include "Source/Menu/InGame/Online/OnlineMenuLink.h"
#include "Source/Menu/InGame/Online/ZarnMenuDlgRanking.h"
#include "Source/Menu/InGame/tests/MenuDriverFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// The online layer's board as copies of rows: rank index i holds rank i + 1 unless listed.
class FakeBoards : public OnlineMenuLink {
 public:
  // Each request is recorded before the rows are made. Every row gets flags from its index: 0 from
  // loadedUpTo on (still loading), 1 at emptyIndex, otherwise 3 (a player). With loadedUpTo 2 and
  // emptyIndex 1, rows 0, 1 and 2 get 3, 1 and 0.
  void GetRankingRows(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 first, tl_int32 count,
                      std::vector<RankingMenuRow>& out) override {
    asked.push_back({kind, type, level, first, count});
    out.clear();
    // extraRows makes the answer longer than the request, so the list has to hold its own limit.
    for (tl_int32 i = 0; i < count + extraRows; ++i) {
      RankingMenuRow row;
      const tl_int32 index = first + i;
      row.rank = index + 1;
      row.serialRank = index + 1;
      row.score = 1000 - index;
      row.flags = index < loadedUpTo ? (index == emptyIndex ? 1 : 3) : 0;
      row.onlineId[0] = static_cast<tl_uint8>(index);
      if (index == bigRankIndex) row.rank = 123456;
      // With fullName all 17 characters are filled and no terminator is left; otherwise the zeros
      // after "Anna" end the name.
      for (int c = 0; c < 17; ++c) row.name[c] = fullName ? u'N' : (c < 4 ? u"Anna"[c] : 0);
      out.push_back(row);
    }
  }
  struct Ask {
    tl_int32 kind, type, level, first, count;
  };
  // Requests pile up over the frames, so the tests read back() for the latest one.
  std::vector<Ask> asked;
  tl_int32 loadedUpTo = 1000;
  tl_int32 emptyIndex = -1;
  tl_int32 bigRankIndex = -1;
  tl_int32 extraRows = 0;
  bool fullName = false;
};

// Ten cursorN_0 objects match the ten rows and one column that OpenList sets. Loading icons exist
// for the first three rows only, which is as far as the tests look.
const char kRankingLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog f12list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\nobject cursor3_0 r st\n"
    "object cursor4_0 r st\nobject cursor5_0 r st\nobject cursor6_0 r st\nobject cursor7_0 r st\n"
    "object cursor8_0 r st\nobject cursor9_0 r st\n"
    "object icon_loading_0 r st\nobject icon_loading_1 r st\nobject icon_loading_2 r st\n";

class RankingBoardsTest : public DrivenMenuTest {
 protected:
  // The link, the messages and the tags must be in place before a list is opened. The ranking
  // globals outlive a test, so they are reset here to keep one test's board or level out of the
  // next.
  void SetUp() override {
    SetOnlineMenuLink(&boards);
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    paramgen::MsgBankFile other;
    other.entries = {{145002, true, "---"}, {145003, true, "Loading"}, {145100, true, "Revenge"},
                     {145102, true, "Coliseum"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(other);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(77, b.data(), static_cast<tl_uint32>(b.size()), u"t"));
    GetRankingGlobals() = RankingGlobals();
    Load(kRankingLayout);
  }
  // The list is closed first, while the managers and the board link it was opened with still
  // exist. The link is cleared because boards goes away with the fixture.
  void TearDown() override {
    if (d.IsOpen(u"List")) d.Close(u"List");
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
    SetOnlineMenuLink(nullptr);
  }
  // State 47 is put at 2, the state in which the tests expect the list to act on decide and
  // cancel.
  ZarnMenuDlgRankingList* OpenList() {
    auto* l = Open<ZarnMenuDlgRankingList>(u"List", u"f12list", u"ZarnMenuDlgRankingList");
    if (!l) return nullptr;
    l->SetVisible(true);
    l->SetActive(true);
    l->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerez::VaRerezValue(10));
    l->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerez::VaRerezValue(1));
    menu->SetState(47, 2);
    return l;
  }
  static std::u16string Tag(tl_int32 slot) {
    const MsgText t = MsgTagManImp::GetInstance()->GetTagText(slot);
    std::u16string out;
    for (tl_size i = 0; i < t.Length(); ++i) out += t.At(i);
    return out;
  }
  FakeBoards boards;
};

TEST_F(RankingBoardsTest, CentringOnARankAndTheShownRank) {
  struct Case {
    tl_int32 index, visible, count, cursor, scroll;
  };
  // Index 3 lies in the first half page, so nothing scrolls. Index 50 sits on row 5 with scroll 50
  // - 5 = 45. The scroll stops at count - visible, in the last case 2147483647 - 10 = 2147483637,
  // which also checks that the sums do not overflow.
  const Case cases[] = {{3, 10, 2147483647, 3, 0},
                        {50, 10, 2147483647, 5, 45},
                        {5, 10, 2147483647, 5, 0},
                        {98, 10, 100, 5, 90},  // near the end the last page shows
                        {2147483647, 10, 2147483647, 5, 2147483637}};
  for (const Case& c : cases) {
    tl_int32 cursor = -1, scroll = -1;
    RankingCentre(c.index, c.visible, c.count, cursor, scroll);
    EXPECT_EQ(cursor, c.cursor) << c.index;
    EXPECT_EQ(scroll, c.scroll) << c.index;
  }
  for (auto [rank, shown] : {std::pair{1, 1}, {99999, 99999}, {100000, 99999}, {123456, 99999}}) {
    EXPECT_EQ(RankingShownRank(rank), shown);
  }
  ZarnMenuDlgRankingList* l = OpenList();
  ASSERT_NE(l, nullptr);
  // Centring on index 50 has to reach the board request too: ten rows from index 45. The first of
  // them has rank 45 + 1 = 46, shown in tag 330.
  l->SetProperty(ZarnMenuDlgRankingList::kCentreProperty, VaRerez::VaRerezValue(50));
  EXPECT_EQ(l->m_cursorRow, 5);
  EXPECT_EQ(l->m_scrollTop, 45);
  Frame();
  ASSERT_FALSE(boards.asked.empty());
  EXPECT_EQ(boards.asked.back().first, 45);
  EXPECT_EQ(boards.asked.back().count, 10);
  EXPECT_EQ(Tag(330), u"46");
}

TEST_F(RankingBoardsTest, RowTagsForPlayersEmptyRowsAndRowsStillLoading) {
  // Row 0 is a player with rank 123456, row 1 is empty and the rows from 2 on are still loading.
  boards.loadedUpTo = 2;
  boards.emptyIndex = 1;
  boards.bigRankIndex = 0;
  // A row record with more rows than asked and a name without a terminator.
  boards.extraRows = 5;
  boards.fullName = true;
  ZarnMenuDlgRankingList* l = OpenList();
  ASSERT_NE(l, nullptr);
  Frame();
  EXPECT_EQ(Tag(360), u"Revenge");
  // Tags 330 and up hold the ranks by row, 340 and up the names. Rank 123456 is capped at 99999
  // and the unterminated name is cut to 16 characters. A loading row already shows its rank, 3 for
  // index 2, while its name reads "Loading".
  EXPECT_EQ(Tag(330), u"99999");
  EXPECT_EQ(Tag(340), u"NNNNNNNNNNNNNNNN");
  EXPECT_EQ(Tag(331), u"---");
  EXPECT_EQ(Tag(341), u"---");
  EXPECT_EQ(Tag(342), u"Loading");
  EXPECT_EQ(Tag(332), u"3");
  // The board answers 10 + 5 rows; the list keeps the ten it asked for.
  EXPECT_EQ(l->rows.size(), 10u);
  EXPECT_FALSE(d.Visible(u"List", u"icon_loading_0"));
  EXPECT_FALSE(d.Visible(u"List", u"icon_loading_1"));
  EXPECT_TRUE(d.Visible(u"List", u"icon_loading_2"));
  // A player row is handed over on decide; an empty row refuses with the cancel sound.
  EXPECT_EQ(l->selectedExists, 1);
  d.ClearSounds();
  Frame({150});
  EXPECT_EQ(menu->GetState(47), 7);
  EXPECT_EQ(GetRankingGlobals().selectedRankIndex, 0);
  // Decide left state 47 at 7, so it goes back to 2 before the cursor moves on to the empty row 1.
  menu->SetState(47, 2);
  Frame({143});
  Frame();
  EXPECT_EQ(l->selectedExists, 0);
  d.ClearSounds();
  Frame({150});
  EXPECT_EQ(menu->GetState(47), 2);
  EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{2200}));
  // Cancel and close.
  Frame({151});
  EXPECT_EQ(menu->GetState(47), 3);
  Frame({154});
  EXPECT_EQ(menu->GetState(47), 0);
}

TEST_F(RankingBoardsTest, ColiseumLevelKeysWrapOrStopAndOtherBoardsIgnoreThem) {
  ZarnMenuDlgRankingList* l = OpenList();
  ASSERT_NE(l, nullptr);
  struct Case {
    tl_int32 kind, from, bit, to;
  };
  // Inputs 145 and 144 wrap between levels 4 and 0, while 136 and 137 stop at the ends. Board
  // kinds 0 and 1 leave the level alone, even for the wrapping inputs.
  const Case cases[] = {{2, 4, 145, 0}, {2, 4, 136, 4}, {2, 0, 144, 4}, {2, 0, 137, 0},
                        {2, 2, 145, 3}, {0, 4, 145, 4}, {1, 4, 144, 4}};
  for (const Case& c : cases) {
    GetRankingGlobals().boardKind = c.kind;
    GetRankingGlobals().coliseumType = 1;
    GetRankingGlobals().coliseumLevel = c.from;
    Frame({c.bit});
    EXPECT_EQ(GetRankingGlobals().coliseumLevel, c.to) << c.kind << " " << c.from << " " << c.bit;
  }
  // The loop ends on kind 1, so the coliseum board is chosen again; coliseumType is still 1 from
  // the loop. All three values must arrive in the next request.
  GetRankingGlobals().boardKind = 2;
  GetRankingGlobals().coliseumLevel = 3;
  Frame();
  EXPECT_EQ(boards.asked.back().kind, 2);
  EXPECT_EQ(boards.asked.back().type, 1);
  EXPECT_EQ(boards.asked.back().level, 3);
  EXPECT_EQ(Tag(360), u"Coliseum");
}

}  // namespace
}  // namespace NS_ZARN::menudriver
