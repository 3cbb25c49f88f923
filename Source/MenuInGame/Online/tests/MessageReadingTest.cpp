// Reading and rating written messages and the sub menu that reaches them: rank medals,
// the displayed record's words, the rating cursor, rating once, and the sub menu's rows
// and forced close.
#include <vector>

#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsgDisplay.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgSubMenu.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// The online layer as a table of copies; ratings are recorded and mark the record.
class FakeOnline : public OnlineMenuLink {
 public:
  void GetMessagesInReach(std::vector<ReceivedMessageRecord>& out) override { out = inReach; }
  bool GetDisplayedMessage(DisplayedMessageRecord& out) override {
    out = displayed;
    return hasDisplayed;
  }
  // The sixteen-byte id is ignored and records are matched by their serial pair. The call is
  // logged before the search, so a rating for an unknown serial would show up in the log too.
  void RateMessage(const tl_uint8 (&)[16], tl_uint32 high, tl_uint32 low, bool good) override {
    ratings.push_back({high, low, good});
    for (ReceivedMessageRecord& r : inReach) {
      // A record that is already rated is passed over, so its plus count rises at most once.
      if (r.serialHigh == high && r.serialLow == low && !r.IsRated()) {
        // The top bit marks the record as rated and leaves the count below it alone: 0x0002
        // becomes 0x8002.
        r.minusAndRated |= 0x8000;
        if (good) ++r.plus;
      }
    }
  }
  // Answers for kind 133 alone, so a test can switch the hidden total on without touching other
  // states.
  bool HasPlayerSpecialState(tl_int32 kind) override { return kind == 133 && noTotal; }
  struct Rating {
    tl_uint32 high, low;
    bool good;
  };
  std::vector<ReceivedMessageRecord> inReach;
  DisplayedMessageRecord displayed;
  bool hasDisplayed = false;
  bool noTotal = false;
  std::vector<Rating> ratings;
};

// Builds a record told apart by its low serial; the second argument carries the minus count and
// the rated bit together in one word.
ReceivedMessageRecord Received(tl_uint32 serial, tl_uint16 minusAndRated) {
  ReceivedMessageRecord r;
  r.serialLow = serial;
  r.templateId = 10050;
  r.wordId = 31005;
  r.plus = 4;
  r.minusAndRated = minusAndRated;
  return r;
}

// One dialog per class under test: f14 with the three rating buttons, f07 with the three sub menu
// rows, and the message plate with its five medals and the tutorial icon.
const char kReadingLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:256\n"
    "control st Static\n"
    "dialog f14 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject cursor_button0_0 r st\nobject cursor_button0_1 r st\nobject cursor_button0_2 r st\n"
    "dialog f07 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject text_load txt st\nobject text_end txt st\n"
    "object grayout0_0 r st\nobject grayout1_0 r st\nobject grayout2_0 r st\n"
    "object button0_0 r st\nobject button1_0 r st\nobject button2_0 r st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\n"
    "dialog cell n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object text_param_message txt st\nobject text_param_plus_evaluate txt st\nobject text_param_minus_evaluate txt st\n"
    "object text_param_total_evaluate txt st\nobject text_total_evaluate r st\nobject text_plus_evaluate r st\n"
    "object medal_rank_icon_0 r st\nobject medal_rank_icon_1 r st\nobject medal_rank_icon_2 r st\n"
    "object medal_rank_icon_3 r st\nobject medal_rank_icon_4 r st\nobject medal_rank_icon_tutorial r st\n";

// Puts the fake online layer behind the dialogs, so a test sets what is in reach, runs frames and
// reads back the ratings, states and visible objects.
class MessageReadingTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    SetOnlineMenuLink(&online);
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    paramgen::MsgBankFile bank;
    // The last entry is the word 31005 moved by the offset of the upr tag, 31005 + 970000 =
    // 1001005; 10051 needs it and 10050 takes the plain id.
    bank.entries = {{10050, true, "<?low?>Beware of <?bmsg?>"}, {10051, true, "<?upr?>Praise <?bmsg?>"},
                    {31005, true, "a torch"}, {1001005, true, "THE TORCH"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(bank);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(2, b.data(), static_cast<tl_uint32>(b.size()), u"bloodmsg"));
    Load(kReadingLayout);
  }
  void TearDown() override {
    for (const tl_wchar* n : {u"Assess", u"SubMenu", u"Cell"}) {
      if (d.IsOpen(n)) d.Close(n);
    }
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
    // The link points at a member of the fixture, so it has to be cleared before that member is
    // destroyed.
    SetOnlineMenuLink(nullptr);
  }
  ZarnMenuDlgBloodMsgAssess* OpenAssess() {
    auto* a = Open<ZarnMenuDlgBloodMsgAssess>(u"Assess", u"f14", u"ZarnMenuDlgBloodMsgAssess");
    // An ASSERT cannot be used in a function that returns a value, so failure is passed on as null
    // and the caller has to check it.
    if (!a) return nullptr;
    a->SetVisible(true);
    a->SetActive(true);
    a->SetProperty(1004, VaRerez::VaRerezValue(0));
    return a;
  }
  ZarnMenuDlgSubMenu* OpenSubMenu() {
    auto* s = Open<ZarnMenuDlgSubMenu>(u"SubMenu", u"f07", u"ZarnMenuDlgSubMenu");
    if (!s) return nullptr;
    s->SetVisible(true);
    s->SetActive(true);
    s->SetProperty(1004, VaRerez::VaRerezValue(0));
    return s;
  }
  FakeOnline online;
};

TEST_F(MessageReadingTest, RankMedalsAndTheDisplayedRecordsWords) {
  // The totals come in pairs around each step, which shows that the upper bound still belongs to
  // the lower rank: 100 gives 0, 101 gives 1, and from 501 on it is 4.
  const tl_int32 totals[] = {100, 101, 200, 201, 300, 301, 500, 501};
  const tl_int32 ranks[] = {0, 1, 1, 2, 2, 3, 3, 4};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(BloodMsgMedalRank(totals[i]), ranks[i]) << totals[i];
  struct Case {
    tl_uint16 templateId, word, plusWord, minusWord;
    bool noTotal;
    MessageDetail expected;
  };
  // The high bits of the two count words are flags and are kept out of the numbers. 0x8005 is a
  // plus count of 5 on a message that cannot be rated, and 0x4003 is a minus count of 3 on a
  // tutorial message, so the first total is 5 + 2 = 7. The record holds the word in 16 bits, which
  // could not take 1001005; the offset is therefore added when the detail is made.
  const Case cases[] = {
      {10050, 31005, 0x8005, 0x0002, false, {10050, 31005, 0, 5, 2, 7, 0, 0}},  // not rateable: no total
      {10050, 31005, 0x0001, 0x4003, false, {10050, 31005, 0, 1, 3, 4, 1, 1}},  // a tutorial message
      {10051, 31005, 0x0009, 0x0001, false, {10051, 1001005, 0, 9, 1, 10, 1, 0}},  // the offset is added
      {10050, 31005, 0x0009, 0x0001, true, {10050, 31005, 0, 9, 1, 10, 0, 0}},  // state 133 hides the total
      // Ids from another player outside the grammar become no text.
      {9999, 31005, 0x0001, 0x0000, false, {-1, -1, 0, 1, 0, 1, 1, 0}},
      {30000, 31005, 0x0001, 0x0000, false, {-1, -1, 0, 1, 0, 1, 1, 0}},
      {10050, 31000, 0x0001, 0x0000, false, {10050, -1, 0, 1, 0, 1, 1, 0}},
      {10050, 39001, 0x0001, 0x0000, false, {10050, -1, 0, 1, 0, 1, 1, 0}},
      {10050, 30000, 0x0001, 0x0000, false, {10050, -1, 0, 1, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    // The detail depends on this state as well as on the record, so it has to be set before the
    // call.
    online.noTotal = c.noTotal;
    const MessageDetail got = DetailOfDisplayedMessage({c.templateId, c.word, c.plusWord, c.minusWord});
    EXPECT_EQ(got.templateId, c.expected.templateId);
    EXPECT_EQ(got.wordTextId, c.expected.wordTextId);
    EXPECT_EQ(got.plus, c.expected.plus);
    EXPECT_EQ(got.minus, c.expected.minus);
    EXPECT_EQ(got.total, c.expected.total);
    EXPECT_EQ(got.showTotal, c.expected.showTotal) << c.plusWord;
    EXPECT_EQ(got.tutorial, c.expected.tutorial) << c.minusWord;
  }
}

TEST_F(MessageReadingTest, ThePlateShowsTheMessageWithItsWordAndTheMedalOrTheTutorialIcon) {
  auto* cell = Open<ZarnMenuDlgBloodMsgCell>(u"Cell", u"cell", u"ZarnMenuDlgBloodMsgCell");
  ASSERT_NE(cell, nullptr);
  cell->SetVisible(true);
  // The total of 210 lies between 201 and 300, which is rank 2 and so the third medal icon.
  SetMessageDetail(cell, {10050, 31005, 0, 150, 60, 210, 1, 0});
  Frame();
  EXPECT_EQ(d.Text(u"Cell", u"text_param_message"), u"Beware of a torch");
  EXPECT_EQ(d.Text(u"Cell", u"text_param_total_evaluate"), u"210");
  EXPECT_TRUE(d.Visible(u"Cell", u"medal_rank_icon_2"));
  EXPECT_FALSE(d.Visible(u"Cell", u"medal_rank_icon_1"));
  EXPECT_FALSE(d.Visible(u"Cell", u"text_plus_evaluate"));
  // The same counts with the tutorial flag set: the flag wins over the rank, and the caption of
  // the total goes as well.
  SetMessageDetail(cell, {10050, 31005, 0, 150, 60, 210, 1, 1});
  Frame();
  EXPECT_TRUE(d.Visible(u"Cell", u"medal_rank_icon_tutorial"));
  EXPECT_FALSE(d.Visible(u"Cell", u"medal_rank_icon_2"));
  EXPECT_FALSE(d.Visible(u"Cell", u"text_total_evaluate"));
}

TEST_F(MessageReadingTest, TheRatingCursorWrapsOrStopsAndAMessageIsRatedOnce) {
  struct Case {
    tl_int32 bit, end;
  };
  for (const Case& c : {Case{145, 0}, Case{136, 2}}) {
    ZarnMenuDlgBloodMsgAssess* a = OpenAssess();
    ASSERT_NE(a, nullptr);
    // Three presses over three buttons tell the two inputs apart: 145 goes 1, 2 and back to 0,
    // while 136 goes 1, 2 and stays at 2.
    for (int i = 0; i < 3; ++i) Frame({c.bit});
    EXPECT_EQ(a->cursor, c.end) << c.bit;
    d.Close(u"Assess");
  }
  // The first message in reach is rated good; once rated it is no longer offered.
  online.inReach = {Received(7, 0x0002), Received(8, 0)};
  EXPECT_TRUE(HasRateableMessage());
  ZarnMenuDlgBloodMsgAssess* a = OpenAssess();
  ASSERT_NE(a, nullptr);
  menu->SetState(51, 3);
  Frame();
  // The cursor has not been moved, so this decides the first button, the good rating.
  Frame({150});
  ASSERT_EQ(online.ratings.size(), 1u);
  EXPECT_EQ(online.ratings[0].low, 7u);
  EXPECT_TRUE(online.ratings[0].good);
  EXPECT_EQ(menu->GetState(51), 4);
  // The record with serial 8 is still unrated, so the answer depends on the first record in reach
  // and does not move on to the next.
  EXPECT_FALSE(HasRateableMessage());
  // Nothing in reach: the rating changes nothing but closes with the decide sound.
  online.inReach.clear();
  online.ratings.clear();
  // The rating before left state 51 at 4, so it is put back to 3 for another decide to be taken.
  menu->SetState(51, 3);
  d.ClearSounds();
  Frame({150});
  EXPECT_TRUE(online.ratings.empty());
  EXPECT_EQ(menu->GetState(51), 4);
  EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{2100}));
}

TEST_F(MessageReadingTest, TheSubMenuRowsAndItsForcedClose) {
  ZarnMenuDlgSubMenu* s = OpenSubMenu();
  ASSERT_NE(s, nullptr);
  // Set-up clears the choice to -1, because 0 already stands for row 0.
  EXPECT_EQ(menu->GetState(270), -1);
  s->SetProperty(1016, VaRerez::VaRerezValue(0));
  Frame();
  Frame();
  EXPECT_EQ(menu->GetState(27), 2);
  // Row 1 without a rateable message: greyed, and deciding it does nothing at all.
  Frame({143});
  EXPECT_TRUE(d.Visible(u"SubMenu", u"grayout1_0"));
  d.ClearSounds();
  Frame({150});
  EXPECT_EQ(menu->GetState(27), 2);
  EXPECT_EQ(menu->GetState(51), 0);
  EXPECT_TRUE(d.Sounds().empty());
  // With one in reach it opens the rating.
  online.inReach = {Received(9, 0)};
  // A frame without input lets the row notice the new message before it is decided.
  Frame();
  EXPECT_FALSE(d.Visible(u"SubMenu", u"grayout1_0"));
  Frame({150});
  EXPECT_EQ(menu->GetState(51), 2);
  // While the rating (or a composition) is open the sub menu's state is held at 0.
  for (tl_int32 open : {51, 18}) {
    // Both states are cleared first so that each is shown to hold the sub menu without the other.
    menu->SetState(51, 0);
    menu->SetState(18, 0);
    menu->SetState(open, 2);
    for (int i = 0; i < 3; ++i) {
      // State 27 is raised again in each round, which shows that it is pushed back every frame and
      // not just once when the other menu opens.
      menu->SetState(27, 2);
      Frame();
      EXPECT_EQ(menu->GetState(27), 0) << open;
    }
  }
  // Row 0 opens the composition and tells the item use that writing was chosen.
  menu->SetState(51, 0);
  menu->SetState(18, 0);
  menu->SetState(27, 2);
  // The cursor is still on row 1 from the rating part, so one move up reaches row 0.
  Frame({142});
  Frame({150});
  EXPECT_EQ(menu->GetState(270), 0);
  EXPECT_TRUE(IsSubMenuChoiceWrite());
  EXPECT_EQ(menu->GetState(18), 1);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
