// The ranking screen's list: centring on a rank, the rows' tags (loaded, empty, still
// loading), the shown rank's cap, the coliseum level keys and handing a chosen row over.
#include <vector>

#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgRanking.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// The online layer's board as copies of rows: rank index i holds rank i + 1 unless listed.
class FakeBoards : public OnlineMenuLink {
 public:
  // Logs the request, then builds `count + extraRows` rows from index `first`. Flags are 3 for a
  // loaded player, 1 for a loaded but empty rank and 0 for one still loading. With `loadedUpTo` 2
  // and `emptyIndex` 1, indices 0, 1 and 2 get 3, 1 and 0.
  void GetRankingRows(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 first, tl_int32 count,
                      std::vector<RankingMenuRow>& out) override {
    asked.push_back({kind, type, level, first, count});
    out.clear();
    for (tl_int32 i = 0; i < count + extraRows; ++i) {
      RankingMenuRow row;
      const tl_int32 index = first + i;
      row.rank = index + 1;
      row.serialRank = index + 1;
      row.score = 1000 - index;
      row.flags = index < loadedUpTo ? (index == emptyIndex ? 1 : 3) : 0;
      row.onlineId[0] = static_cast<tl_uint8>(index);
      // Changes `rank` alone; `serialRank` keeps index + 1.
      if (index == bigRankIndex) row.rank = 123456;
      // Covers all 17 characters: either "Anna" padded with zeros, or 17 times N, which leaves no
      // terminator.
      for (int c = 0; c < 17; ++c) row.name[c] = fullName ? u'N' : (c < 4 ? u"Anna"[c] : 0);
      out.push_back(row);
    }
  }
  // The detail record comes at the second frame that asks for it (or not at all).
  void LoadRankingDetail(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 rankIndex, bool& loaded,
                         bool& exists) override {
    detailAsked.push_back({kind, type, level, rankIndex, 1});
    // The request was logged just above, so the size counts this call: the first gives 1 and not
    // loaded, the second gives 2 and loaded. `exists` can't be true before `loaded` is.
    loaded = detailAsked.size() >= 2;
    exists = loaded && detailExists;
  }
  bool ReadRankingDetail(tl_int32 kind, RankingDetailValues& out) override {
    // Refuses a kind other than the board now set in the shared globals, and leaves `out`
    // untouched when it refuses.
    if (!detailExists || kind != GetRankingGlobals().boardKind) return false;
    out = detail;
    return true;
  }
  // Shared by both logs. For a detail request `first` holds the rank index and `count` is 1.
  struct Ask {
    tl_int32 kind, type, level, first, count;
  };
  std::vector<Ask> detailAsked;
  bool detailExists = true;
  RankingDetailValues detail;
  std::vector<Ask> asked;
  tl_int32 loadedUpTo = 1000;
  // -1 switches this off, as does -1 in `bigRankIndex`: the tests ask for indices from 0 up.
  tl_int32 emptyIndex = -1;
  tl_int32 bigRankIndex = -1;
  tl_int32 extraRows = 0;
  bool fullName = false;
};

// The list and the ranking screen are separate dialogs, `f12list` and `f12`. The list has ten row
// objects, `cursor0_0` to `cursor9_0`, to match the ten visible rows that `OpenList` sets.
const char kRankingLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog f12list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\nobject cursor3_0 r st\n"
    "object cursor4_0 r st\nobject cursor5_0 r st\nobject cursor6_0 r st\nobject cursor7_0 r st\n"
    "object cursor8_0 r st\nobject cursor9_0 r st\nobject scrollbar r st\n"
    "object icon_loading_0 r st\nobject icon_loading_1 r st\nobject icon_loading_2 r st\n"
    "dialog f12 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object frame r st\n";

class RankingBoardsTest : public DrivenMenuTest {
 protected:
  // The link, the message bank and the tag manager are in place before the layout loads, since the
  // list takes its rows from the first and its texts from the other two. A failed assertion here
  // skips the test body, but `TearDown` still runs.
  void SetUp() override {
    SetOnlineMenuLink(&boards);
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    paramgen::MsgBankFile other;
    other.entries = {{145002, true, "---"}, {145003, true, "Loading"}, {145100, true, "Revenge"},
                     {145102, true, "Coliseum"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(other);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(77, b.data(), static_cast<tl_uint32>(b.size()), u"t"));
    // The globals outlive a test, so board kind, level and selected rank must go back to their
    // defaults here.
    GetRankingGlobals() = RankingGlobals();
    Load(kRankingLayout);
  }
  // The list is closed before the tag manager, the messages and the link it uses are taken away.
  // The link points at the fixture's own `boards`, so it must not stay set.
  void TearDown() override {
    if (d.IsOpen(u"List")) d.Close(u"List");
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
    SetOnlineMenuLink(nullptr);
  }
  // Returns null if the dialog did not open. State 47 at 2 is where the list takes its keys; a
  // decide on a player row takes it to 7 and cancel to 3.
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
  // Copies a tag's text by its length. As the tests use them, slots 330 + row hold the ranks, 340
  // + row the names, and 360 the board's title.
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
  // Rank index 50 with ten rows visible puts the cursor on the middle row, 5, and the scroll at 50
  // - 5 = 45. Index 3 has too few rows above it, so the scroll stays at 0 and the cursor goes to
  // 3.
  const Case cases[] = {{3, 10, 2147483647, 3, 0},
                        {50, 10, 2147483647, 5, 45},
                        {5, 10, 2147483647, 5, 0},
                        {98, 10, 100, 5, 90},  // near the end the last page shows
                        {2147483647, 10, 2147483647, 5, 2147483637}};
  for (const Case& c : cases) {
    // Starts at -1, which no case expects, so an output that was not written fails the check.
    tl_int32 cursor = -1, scroll = -1;
    RankingCentre(c.index, c.visible, c.count, cursor, scroll);
    EXPECT_EQ(cursor, c.cursor) << c.index;
    EXPECT_EQ(scroll, c.scroll) << c.index;
  }
  // The shown rank stops at 99999, so it takes five digits at most.
  for (auto [rank, shown] : {std::pair{1, 1}, {99999, 99999}, {100000, 99999}, {123456, 99999}}) {
    EXPECT_EQ(RankingShownRank(rank), shown);
  }
  ZarnMenuDlgRankingList* l = OpenList();
  ASSERT_NE(l, nullptr);
  l->SetProperty(ZarnMenuDlgRankingList::kCentreProperty, VaRerez::VaRerezValue(50));
  // Checked before any frame has run: setting the property moves the cursor and the scroll at
  // once. The next frame then asks for ten rows from index 45, whose first rank is 46.
  EXPECT_EQ(l->m_cursorRow, 5);
  EXPECT_EQ(l->m_scrollTop, 45);
  Frame();
  ASSERT_FALSE(boards.asked.empty());
  EXPECT_EQ(boards.asked.back().first, 45);
  EXPECT_EQ(boards.asked.back().count, 10);
  EXPECT_EQ(Tag(330), u"46");
}

TEST_F(RankingBoardsTest, RowTagsForPlayersEmptyRowsAndRowsStillLoading) {
  // One row of each sort: index 0 is a player with rank 123456, index 1 is empty, and index 2 and
  // up are still loading.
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
  EXPECT_EQ(Tag(330), u"99999");
  EXPECT_EQ(Tag(340), u"NNNNNNNNNNNNNNNN");
  // A player's name is shown as it stands: its tag is never expanded.
  EXPECT_NE(MsgTagManImp::GetInstance()->GetTagFlags(340) & MsgTagManImp::kLiteralFlag, 0u);
  // Row 1 shows the menu's own "---", not a player's name, so the literal flag must be off.
  EXPECT_EQ(MsgTagManImp::GetInstance()->GetTagFlags(341) & MsgTagManImp::kLiteralFlag, 0u);
  EXPECT_EQ(Tag(331), u"---");
  EXPECT_EQ(Tag(341), u"---");
  EXPECT_EQ(Tag(342), u"Loading");
  // A row still loading already shows its rank, index 2 + 1 = 3; the name gives way to "Loading"
  // and the row's icon appears.
  EXPECT_EQ(Tag(332), u"3");
  // The board returned 10 + 5 rows, and the list must keep no more than its ten.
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
  // Puts the list back in its input state, since the decide above left it at 7.
  menu->SetState(47, 2);
  Frame({143});
  // One more frame passes after the cursor has moved to the empty row before `selectedExists` is
  // read.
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
  // Levels run from 0 to 4. Bits 145 and 144 step up and down with wrap, so 4 goes to 0 and 0 to
  // 4; bits 136 and 137 stop at the ends. Board kinds 0 and 1 leave the level alone.
  const Case cases[] = {{2, 4, 145, 0}, {2, 4, 136, 4}, {2, 0, 144, 4}, {2, 0, 137, 0},
                        {2, 2, 145, 3}, {0, 4, 145, 4}, {1, 4, 144, 4}};
  for (const Case& c : cases) {
    GetRankingGlobals().boardKind = c.kind;
    GetRankingGlobals().coliseumType = 1;
    GetRankingGlobals().coliseumLevel = c.from;
    Frame({c.bit});
    EXPECT_EQ(GetRankingGlobals().coliseumLevel, c.to) << c.kind << " " << c.from << " " << c.bit;
  }
  GetRankingGlobals().boardKind = 2;
  GetRankingGlobals().coliseumLevel = 3;
  // The level set in the globals must reach the online layer with the next request for rows.
  Frame();
  EXPECT_EQ(boards.asked.back().kind, 2);
  EXPECT_EQ(boards.asked.back().type, 1);
  EXPECT_EQ(boards.asked.back().level, 3);
  EXPECT_EQ(Tag(360), u"Coliseum");
}

TEST_F(RankingBoardsTest, AChosenRowsDetailGivesTheStatusValuesOrEndsWithoutDetail) {
  // Runs the same hand-over twice, once with a detail record at the end of the wait and once
  // without. Log, record and globals are reset so that the second round starts clean.
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "a detail record" : "no detail record");
    boards.detailAsked.clear();
    boards.detailExists = exists;
    boards.detail = RankingDetailValues();
    boards.detail.level = 42;
    boards.detail.points = 900;
    // A name from the network without a terminator: 16 characters are shown.
    for (tl_wchar& c : boards.detail.name) c = u'R';
    GetRankingGlobals() = RankingGlobals();
    GetRankingGlobals().boardKind = 2;
    GetRankingGlobals().coliseumType = 1;
    GetRankingGlobals().coliseumLevel = 3;
    GetRankingGlobals().selectedRankIndex = 4;
    auto* screen = Open<ZarnMenuDlgRanking>(u"Ranking", u"f12", u"ZarnMenuDlgRanking");
    ASSERT_NE(screen, nullptr);
    screen->SetVisible(true);
    // State 7 is what the list leaves after a decide on a player row; property 1017 then starts
    // the wait for the detail.
    menu->SetState(47, 7);
    screen->SetProperty(1017, VaRerez::VaRerezValue(0));
    EXPECT_EQ(screen->detailLoading, 1);
    // Taken before the detail can arrive, so the later comparison shows whether this record filled
    // the status values.
    const tl_int32 fillsBefore = GetMenuPcParam().fillCount;
    Frame();
    // The first request comes back not loaded, so the screen has to stay in 7.
    EXPECT_EQ(menu->GetState(47), 7);
    Frame();
    Frame();
    // Fatal, because the lines below index into the log.
    ASSERT_GE(boards.detailAsked.size(), 2u);
    EXPECT_EQ(boards.detailAsked.size(), 2u);  // asked until it came, no more
    EXPECT_EQ(boards.detailAsked[0].kind, 2);
    EXPECT_EQ(boards.detailAsked[0].type, 1);
    EXPECT_EQ(boards.detailAsked[0].level, 3);
    EXPECT_EQ(boards.detailAsked[0].first, 4);
    EXPECT_EQ(screen->detailLoading, 0);
    if (exists) {
      EXPECT_EQ(menu->GetState(47), 8);
      EXPECT_EQ(GetRankingGlobals().snapshotClear, 0);
      EXPECT_EQ(screen->shownDetail.level, 42);
      // The string is built up to a terminator, so this also shows that the screen's copy ends
      // after 16 characters though the source had none.
      EXPECT_EQ(std::u16string(screen->shownDetail.name), std::u16string(16, u'R'));
      EXPECT_GT(GetMenuPcParam().fillCount, fillsBefore);
    } else {
      // Without a record the screen goes to 4 instead of 8, the shown level is -1 and the status
      // values are not filled.
      EXPECT_EQ(menu->GetState(47), 4);
      EXPECT_EQ(GetRankingGlobals().snapshotClear, 1);
      EXPECT_EQ(screen->shownDetail.level, -1);
      EXPECT_EQ(GetMenuPcParam().fillCount, fillsBefore);
    }
    // Closed here because `TearDown` looks after the list dialog alone, and the second round opens
    // the same name again.
    d.Close(u"Ranking");
  }
}

// Drives a menu system of its own, so that the test can look up the pointer regions and call
// `Update` and `OnInput` directly. Rows still come from `boards`, and state 47 is still read and
// set through the fixture's `menu`.
TEST_F(RankingBoardsTest, PointerRegionsAndPointerInputOnTheList) {
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kRankingLayout);
  ASSERT_TRUE(layout.ok) << layout.error;
  DriverZarnMenuSystem zarn;
  zarn.Initialize(nullptr);
  zarn.files[u"menu:/t.drb"] = layout.bytes;
  ASSERT_TRUE(zarn.LoadLayout(u"t", u"menu:/t.drb", u""));
  zarn.OpenDialog(u"List", u"f12list", -1, u"ZarnMenuDlgRankingList");
  auto* l = dynamic_cast<ZarnMenuDlgRankingList*>(zarn.FindDialog(u"List"));
  ASSERT_NE(l, nullptr);
  l->SetVisible(true);
  l->SetActive(true);
  l->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerez::VaRerezValue(10));
  l->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerez::VaRerezValue(1));
  // Row 4 is empty, so a click there must be refused while row 3 accepts one.
  boards.emptyIndex = 4;
  menu->SetState(47, 2);
  // A second update must not register the regions again; the count checked below stays at 12.
  l->Update(1.0f / 30.0f);
  l->Update(1.0f / 30.0f);
  // The scroll bar (key 0) with its zones and repeat, each row object (100 + row) and the
  // dialog itself (99999999), registered once.
  const LayoutCheckEntry* bar = zarn.FindLayoutCheckEntry(0);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->object, l->FindDlgObj(u"scrollbar"));
  EXPECT_EQ(bar->settings.kind, 1);
  EXPECT_EQ(bar->settings.options & 1, 1);
  EXPECT_FLOAT_EQ(bar->settings.marginX, 10.0f);
  EXPECT_FLOAT_EQ(bar->settings.marginY, 20.0f);
  EXPECT_FLOAT_EQ(bar->settings.values[0], 0.1f);
  EXPECT_FLOAT_EQ(bar->settings.values[1], 0.9f);
  EXPECT_FLOAT_EQ(bar->settings.repeatInterval, 0.025f);
  EXPECT_FLOAT_EQ(bar->settings.repeatDelay, 0.3f);
  EXPECT_EQ(bar->settings.repeatState & 1, 1);
  for (tl_int32 r = 0; r < 10; ++r) {
    const LayoutCheckEntry* row = zarn.FindLayoutCheckEntry(100 + r);
    ASSERT_NE(row, nullptr) << r;
    // A single digit is enough for the ten rows, 0 to 9.
    const std::u16string name = u"cursor" + std::u16string(1, static_cast<char16_t>(u'0' + r)) + u"_0";
    EXPECT_EQ(row->object, l->FindDlgObj(name.c_str()));
  }
  const LayoutCheckEntry* whole = zarn.FindLayoutCheckEntry(99999999);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->dialog, l);
  // One scroll bar, ten rows and the dialog itself.
  EXPECT_EQ(zarn.GetLayoutCheckCount(), 12u);

  using Z = ZarnMenuDialog;
  MenuPointerInfo at;
  struct Case {
    const char* what;
    tl_int32 event, key;
    float y, wheel;
    tl_int32 cursor, state;
    std::vector<tl_int32> sounds;
  };
  // The order matters: each case starts from the cursor row the one before it left. "wheel up",
  // for instance, needs the cursor on row 4 to end on 3. Sound 2000 goes with a cursor move, 2100
  // with an accepted row and 2200 with a refusal or a step back. The bar's zones end at 0.1 and
  // 0.9, so 0.05 moves up, 0.95 moves down and 0.5 does nothing.
  const Case cases[] = {
      {"enter row 3", Z::kEntered, 103, 0.5f, 0.0f, 3, 2, {2000}},
      {"click a player row", Z::kLeftClick, 103, 0.5f, 0.0f, 3, 7, {2100}},
      {"enter the empty row", Z::kEntered, 104, 0.5f, 0.0f, 4, 2, {2000}},
      {"click the empty row", Z::kLeftClick, 104, 0.5f, 0.0f, 4, 2, {2200}},
      {"wheel up", Z::kWheel, 104, 0.5f, 1.0f, 3, 2, {2000}},
      {"wheel down", Z::kWheel, 103, 0.5f, -1.0f, 4, 2, {2000}},
      {"bar held high", Z::kLeftRepeat, 0, 0.05f, 0.0f, 3, 2, {2000}},
      {"bar held low", Z::kLeftRepeat, 0, 0.95f, 0.0f, 4, 2, {2000}},
      {"bar held in the middle", Z::kLeftRepeat, 0, 0.5f, 0.0f, 4, 2, {}},
      {"wheel outside the rows", Z::kWheel, 0, 0.5f, 1.0f, 4, 2, {}},
      {"back click on the list", Z::kRightClick, 99999999, 0.5f, 0.0f, 4, 3, {2200}},
  };
  for (const Case& c : cases) {
    // Each case starts in state 2, the input state, even when it expects to end in 7 or 3.
    menu->SetState(47, c.state == 7 || c.state == 3 ? 2 : c.state);
    // Two updates make 2 both the last and the current state before the input arrives.
    l->Update(1.0f / 30.0f);
    l->Update(1.0f / 30.0f);
    d.ClearSounds();
    at.relative[1] = c.y;
    at.wheel = c.wheel;
    l->OnInput(c.event, c.key, at);
    EXPECT_EQ(l->m_cursorRow, c.cursor) << c.what;
    EXPECT_EQ(menu->GetState(47), c.state) << c.what;
    EXPECT_EQ(d.Sounds(), c.sounds) << c.what;
  }
  // The back click closes the status page only when the state held 5 last frame and this
  // one; a state that just changed takes no back click.
  menu->SetState(47, 5);
  l->Update(1.0f / 30.0f);
  l->Update(1.0f / 30.0f);
  l->OnInput(Z::kRightClick, 99999999, at);
  EXPECT_EQ(menu->GetState(47), 6);
  // No update follows this change, so the click below meets a state that has not yet held for two
  // frames.
  menu->SetState(47, 2);
  l->OnInput(Z::kRightClick, 99999999, at);
  EXPECT_EQ(menu->GetState(47), 2);
  // The regions go with the dialog.
  zarn.CloseDialog(u"List", VaRerez::VaRerezValue(0), true);
  EXPECT_EQ(zarn.GetLayoutCheckCount(), 0u);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
