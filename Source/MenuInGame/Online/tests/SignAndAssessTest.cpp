// The help-request sign display (grade shares, question texts, the answer) and the player
// assessment (the counter and its time-out, the values' steps, review mode, and each value
// going to the member of its own remote-player slot).
#include <string>
#include <vector>

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgPlayerAssess.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgSOSMsgDisplay.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// Stands in for the online session: it hands out the kept review names, logs each assessment sent
// and counts how often the kept list was emptied.
class FakeSession : public OnlineMenuLink {
 public:
  void GetAssessReviewNames(std::vector<TLString>& out) override { out = review; }
  void SendPlayerAssessment(tl_int32 value, tl_int32 key) override { sent.push_back({value, key}); }
  void ClearReviewList() override {
    review.clear();
    ++cleared;
  }
  struct Sent {
    tl_int32 value, key;
    // Lets a whole vector of sent values be compared in one expectation.
    bool operator==(const Sent& o) const { return value == o.value && key == o.key; }
  };
  std::vector<TLString> review;
  std::vector<Sent> sent;
  int cleared = 0;
};

// Holds both dialogs, `f05` for the sign and `f08` for the assessment. The assessment has objects
// for two players and eight cursor rows, the last of which, 7, is the finish row.
const char kSignAssessLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:256\n"
    "control st Static\n"
    "dialog f05 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject cursor_button0_0 r st\nobject cursor_button0_1 r st\n"
    "object text_name txt st\nobject text_param_name txt st\nobject text_param_multiplay txt st\n"
    "object text_question txt st\nobject text_param_s txt st\nobject text_param_a txt st\n"
    "object text_param_b txt st\nobject text_param_c txt st\nobject text_param_d txt st\n"
    "dialog f08 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject text_counter txt st\nobject text_03 txt st\nobject text_00 txt st\n"
    "object frame0 r st\nobject frame1 r st\nobject plate0 r st\nobject plate1 r st\n"
    "object text_param_name0 txt st\nobject text_param_name1 txt st\n"
    "object text_param_assess0 txt st\nobject text_param_assess1 txt st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\nobject cursor3_0 r st\n"
    "object cursor4_0 r st\nobject cursor5_0 r st\nobject cursor6_0 r st\nobject cursor7_0 r st\n";

class SignAndAssessTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    SetOnlineMenuLink(&session);
    ASSERT_TRUE(MsgMan::Create());
    paramgen::MsgBankFile npc, info, menuTexts;
    // The three banks are the sources the tests tell apart: 18 gives the non-player character's
    // name, 30 the sign's questions and 70 the assessment's value words and headings.
    npc.entries = {{10000, true, "Wandering knight"}};
    info.entries = {{140001, true, "Summon?"}, {140002, true, "Summon (variant)?"}, {140007, true, "Summon the knight?"},
                    {140003, true, "Mode one"}, {140004, true, "Mode two"}, {140008, true, "Special, mode"},
                    {140009, true, "Special"}};
    menuTexts.entries = {{142100, true, "Poor"}, {142103, true, "Good"}, {142104, true, "Great"},
                         {7530, true, "Rate your fellows"}, {7540, true, "Review"}};
    const struct {
      tl_int32 bank;
      const paramgen::MsgBankFile& file;
    } banks[] = {{18, npc}, {30, info}, {70, menuTexts}};
    for (const auto& b : banks) {
      const paramgen::Bytes bytes = paramgen::WriteMsgBank(b.file);
      ASSERT_TRUE(MsgMan::GetInstance()->SetBank(b.bank, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"t"));
    }
    // The remote-player slots that `Remote` fills belong to this manager, so it must exist before
    // any test body runs.
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    // The sign record is shared and outlives a test, so it starts from its defaults.
    GetSosSignRecord() = SosSignRecord();
    Load(kSignAssessLayout);
  }
  void TearDown() override {
    // Both dialogs close before the game data, the messages and the session they use go away.
    for (const tl_wchar* n : {u"Sign", u"Assess"}) {
      if (d.IsOpen(n)) d.Close(n);
    }
    GameDataMan::DeleteGameDataMan();
    MsgMan::Shutdown();
    SetOnlineMenuLink(nullptr);
  }
  template <class T>
  T* OpenShown(const tl_wchar* name, const tl_wchar* data, const tl_wchar* className) {
    // Null when the dialog did not open; the callers assert on it before use.
    T* dialog = Open<T>(name, data, className);
    if (!dialog) return nullptr;
    dialog->SetVisible(true);
    dialog->SetActive(true);
    return dialog;
  }
  // Remote-player slot i holds player number `id` (-1 empties it) with that role word.
  void Remote(tl_int32 slot, tl_int32 id, tl_int32 role, const char16_t* name) {
    PlayerGameData* data = GameDataMan::GetInstance()->GetRemotePlayerGameData(slot);
    ASSERT_NE(data, nullptr);
    data->param.PlayerNo = id;
    data->param.ChrType = role;
    // All 17 characters are cleared and at most 16 copied, so the name keeps its terminator and
    // nothing is left of an earlier one. A null `name` leaves it empty.
    for (int i = 0; i < 17; ++i) data->param.Name[i] = 0;
    for (int i = 0; name && name[i] && i < 16; ++i) data->param.Name[i] = name[i];
  }
  // Takes the assessment through its opening: state 33 is set to 1, and two frames later it takes
  // input in state 3. The remote players, or state 261 and the review names, have to be set up
  // before this call.
  ZarnMenuDlgPlayerAssess* OpenAssess() {
    auto* a = OpenShown<ZarnMenuDlgPlayerAssess>(u"Assess", u"f08", u"ZarnMenuDlgPlayerAssess");
    if (!a) return nullptr;
    menu->SetState(33, 1);
    Frame();
    Frame();
    return a;
  }
  FakeSession session;
};

TEST_F(SignAndAssessTest, GradeSharesAndQuestionTexts) {
  struct Case {
    tl_uint16 grades[6];
    tl_float32 expected[5];
  };
  // Each share is the grade's part of the sum of all six counts, though five are returned. 3, 1
  // and a sixth count of 1 add up to 5, so the first share is 3 / 5 = 60% and the second 20%.
  const Case cases[] = {
      {{3, 1, 0, 0, 0, 1}, {60.0f, 20.0f, 0.0f, 0.0f, 0.0f}},
      {{0, 0, 0, 0, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},  // no plays: no division by zero
      {{1, 1, 1, 1, 0, 0}, {25.0f, 25.0f, 25.0f, 25.0f, 0.0f}},
      {{65535, 0, 0, 0, 0, 65535}, {50.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SosSignRecord r;
    for (int g = 0; g < 6; ++g) r.grades[g] = c.grades[g];
    tl_float32 got[5];
    SosGradePercentages(r, got);
    for (int g = 0; g < 5; ++g) EXPECT_FLOAT_EQ(got[g], c.expected[g]) << c.grades[0] << " grade " << g;
  }
  struct Question {
    tl_uint8 variant, npc, special;
    tl_int32 mode, text;
  };
  // In mode 0 the special question (140009) wins over the non-player one (140007), and the variant
  // flag picks between 140001 and 140002 for a plain sign. Modes 1 and 2 have their own texts, and
  // special with mode 2 gives 140008. Mode 0x100 reads as mode 0.
  const Question questions[] = {{0, 0, 0, 0, 140001}, {1, 0, 0, 0, 140002}, {0, 1, 0, 0, 140007},
                                {1, 1, 1, 0, 140009}, {0, 0, 0, 1, 140003}, {0, 0, 0, 2, 140004},
                                {0, 1, 1, 2, 140008}, {0, 0, 0, 0x100, 140001}};
  for (const Question& q : questions) {
    SosSignRecord r;
    r.questionVariant = q.variant;
    r.nonPlayerSign = q.npc;
    r.specialQuestion = q.special;
    // The flags are 8-bit values and would print as characters without the casts.
    EXPECT_EQ(SosQuestionText(r, q.mode), q.text) << int(q.variant) << int(q.npc) << int(q.special) << " " << q.mode;
  }
}

TEST_F(SignAndAssessTest, TheSignShowsItsOwnerAndGradesAndLeavesTheAnswer) {
  SosSignRecord& sign = GetSosSignRecord();
  sign.playCount = 42;
  const tl_uint16 grades[6] = {3, 1, 0, 0, 0, 1};
  for (int g = 0; g < 6; ++g) sign.grades[g] = grades[g];
  // A name from the network longer than a record holds is cut to 16 characters.
  SetSosSignOwnerName(sign, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  auto* s = OpenShown<ZarnMenuDlgSOSMsgDisplay>(u"Sign", u"f05", u"ZarnMenuDlgSOSMsgDisplay");
  ASSERT_NE(s, nullptr);
  menu->SetState(32, 1);
  Frame();
  EXPECT_EQ(menu->GetState(32), 4);
  // The answer in state 153 is already 1, no, while the dialog is still opening.
  EXPECT_EQ(menu->GetState(153), 1);
  Frame();
  EXPECT_EQ(menu->GetState(32), 3);
  EXPECT_EQ(d.Text(u"Sign", u"text_param_name"), u"ABCDEFGHIJKLMNOP");
  EXPECT_FALSE(d.Visible(u"Sign", u"text_name"));
  EXPECT_EQ(d.Text(u"Sign", u"text_param_multiplay"), u"42");
  EXPECT_EQ(d.Text(u"Sign", u"text_param_s"), u"60.0%");
  EXPECT_EQ(d.Text(u"Sign", u"text_param_a"), u"20.0%");
  EXPECT_EQ(d.Text(u"Sign", u"text_param_d"), u"0.0%");
  EXPECT_EQ(d.Text(u"Sign", u"text_question"), u"Summon?");
  // Cancel answers 1 whatever the cursor, and input stays off until 1006.
  Frame({136});
  EXPECT_EQ(s->cursor, 0);
  Frame({151});
  EXPECT_EQ(menu->GetState(153), 1);
  EXPECT_EQ(menu->GetState(32), 5);
  Frame();
  EXPECT_EQ(menu->GetState(32), 0);
  // The dialog has reset itself, so setting state 32 to 1 can start it afresh without a new
  // `Open`.
  EXPECT_EQ(s->started, 0);
  // Opened again on a non-player sign: the name is the character's, and decide answers the
  // cursor (yes, 0).
  sign.nonPlayerSign = 1;
  menu->SetState(32, 1);
  Frame();
  Frame();
  // The owner name set earlier is still in the record, but a non-player sign takes its name from
  // bank 18.
  EXPECT_EQ(d.Text(u"Sign", u"text_param_name"), u"Wandering knight");
  EXPECT_EQ(d.Text(u"Sign", u"text_question"), u"Summon the knight?");
  // The cursor starts on no again, although it was left on yes.
  EXPECT_EQ(s->cursor, 1);
  Frame({144});
  EXPECT_EQ(s->cursor, 0);
  Frame({150});
  EXPECT_EQ(menu->GetState(153), 0);
  EXPECT_EQ(s->answered, 1);
  // State 3 alone does not bring the input back: the answer given still blocks the key, and the
  // cursor stays at 0 until property 1006 is set.
  menu->SetState(32, 3);
  Frame({145});
  EXPECT_EQ(s->cursor, 0);
  s->SetProperty(1006, VaRerez::VaRerezValue(0));
  Frame({145});
  EXPECT_EQ(s->cursor, 1);
}

TEST_F(SignAndAssessTest, ATouchedSignsRecordReplacesTheLastOne) {
  struct Case {
    const tl_wchar* name;
    tl_int32 playCount;
    bool nonPlayer;
    std::u16string shownName;
    tl_int32 shownCount;
  };
  // Covers a plain name, one cut to 16 characters, a negative count that becomes 0, and a null
  // name that becomes an empty one.
  const Case cases[] = {{u"Alpha", 12, false, u"Alpha", 12},
                        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 50000, false, u"ABCDEFGHIJKLMNOP", 50000},
                        {u"Knight", -5, true, u"Knight", 0},
                        {nullptr, 0, false, u"", 0}};
  SosSignRecord& record = GetSosSignRecord();
  for (const Case& c : cases) {
    // What the previous sign left: grades and question flags.
    for (tl_uint16& g : record.grades) g = 7;
    record.questionVariant = record.specialQuestion = 1;
    // Set to the opposite of what the case expects, so a flag that was not written fails the
    // check.
    record.nonPlayerSign = c.nonPlayer ? 0 : 1;
    MakeSosSignRecord(record, c.name, c.playCount, c.nonPlayer);
    EXPECT_EQ(std::u16string(record.ownerName), c.shownName);
    EXPECT_EQ(record.ownerName[16], 0);
    EXPECT_EQ(record.playCount, c.shownCount);
    EXPECT_EQ(record.nonPlayerSign, c.nonPlayer ? 1 : 0);
    EXPECT_EQ(record.questionVariant, 0);
    EXPECT_EQ(record.specialQuestion, 0);
    for (tl_uint16 g : record.grades) EXPECT_EQ(g, 0);
  }
}

TEST_F(SignAndAssessTest, TheCounterRunsDownAndTheTimeOutSendsEachValueToItsOwnSlot) {
  // Slot 0 empty, slot 1 a phantom, slot 2 a second one: the rows show slots 1 and 2, and
  // each value goes to the member of the slot it came from, not to the row's number.
  Remote(0, -1, 0, nullptr);
  Remote(1, 7, 1, u"Oswin");
  Remote(2, 9, 0, u"Maud");
  auto* a = OpenShown<ZarnMenuDlgPlayerAssess>(u"Assess", u"f08", u"ZarnMenuDlgPlayerAssess");
  ASSERT_NE(a, nullptr);
  menu->SetState(33, 1);
  Frame();
  EXPECT_EQ(d.Text(u"Assess", u"text_counter"), u"31");
  Frame();
  EXPECT_EQ(menu->GetState(33), 3);
  EXPECT_EQ(a->playerCount, 2);
  EXPECT_TRUE(d.Visible(u"Assess", u"text_counter"));
  EXPECT_EQ(d.Text(u"Assess", u"text_param_name0"), u"Oswin");
  EXPECT_EQ(d.Text(u"Assess", u"text_param_name1"), u"Maud");
  EXPECT_EQ(d.Text(u"Assess", u"text_param_assess0"), u"Good");  // value 4
  EXPECT_EQ(d.Text(u"Assess", u"text_00"), u"Rate your fellows");
  // Row 0 down to 1 (Maud 4 -> 1 with wrap), row 0 stays at 4.
  Frame({143});
  EXPECT_EQ(a->m_cursorRow, 1);
  // Three steps take Maud's value from 4 through 3 and 2 to 1.
  Frame({137});
  Frame({137});
  Frame({137});
  EXPECT_EQ(a->entries[1].shown, 1);
  int frames = 0;
  // The count goes 31 (opening), 30 through the first second, ..., 1 through the last.
  EXPECT_EQ(d.Text(u"Assess", u"text_counter"), u"30");
  // At 28.5 seconds the count is 30 - 28 = 2, and at 29.5 it is 30 - 29 = 1. The limit of 2000
  // frames, shared by both loops, ends the test if the timer stands still.
  while (a->timer <= 28.5f && frames < 2000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(d.Text(u"Assess", u"text_counter"), u"2");
  while (a->timer <= 29.5f && frames < 2000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(d.Text(u"Assess", u"text_counter"), u"1");
  // Nothing may be sent while the count still shows 1; the values go out when the time is up.
  EXPECT_TRUE(session.sent.empty());
  const int closed = d.RunUntil([&] { return !session.sent.empty(); }, 30);
  ASSERT_GE(closed, 0);
  // Pairs of value and slot: Oswin's untouched 4 goes to slot 1 and Maud's 1 to slot 2.
  EXPECT_EQ(session.sent, (std::vector<FakeSession::Sent>{{4, 1}, {1, 2}}));
  Frame();
  EXPECT_FALSE(d.Visible(u"Assess", u"text_counter"));
  EXPECT_GE(d.RunUntilState(33, 0, 5), 0);
  EXPECT_EQ(a->setupDone, 0);
  // Closing must not send the values a second time.
  EXPECT_EQ(session.sent.size(), 2u);
}

TEST_F(SignAndAssessTest, ValueStepsAndTheFinishRow) {
  Remote(0, 3, 0, u"Edda");
  Remote(1, -1, 0, nullptr);
  Remote(2, 5, 2, u"Invader");  // role 2 is not assessed
  ZarnMenuDlgPlayerAssess* a = OpenAssess();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->playerCount, 1);
  EXPECT_TRUE(d.Visible(u"Assess", u"frame0"));
  EXPECT_FALSE(d.Visible(u"Assess", u"frame1"));
  struct Step {
    tl_int32 from, bit, to;
  };
  // Values run from 1 to 5. Bits 145 and 144 step up and down with wrap, so 5 goes to 1 and 1 to
  // 5; bits 136 and 137 stop at the ends.
  const Step steps[] = {{5, 145, 1}, {5, 136, 5}, {1, 144, 5}, {1, 137, 1}, {4, 145, 5}, {4, 137, 3}};
  for (const Step& s : steps) {
    // Written straight into the entry, so each step starts from its own value and not from the
    // last result.
    a->entries[0].shown = s.from;
    Frame({s.bit});
    EXPECT_EQ(a->entries[0].shown, s.to) << s.from << " with " << s.bit;
  }
  // One player: down from row 0 goes to the finish row, up from it back to row 0.
  Frame({143});
  // The finish row is 7 however many players there are; the rows without a player are skipped.
  EXPECT_EQ(a->m_cursorRow, 7);
  Frame({142});
  EXPECT_EQ(a->m_cursorRow, 0);
  Frame({143});
  a->entries[0].shown = 2;
  Frame();
  Frame({150});
  // Deciding on the finish row sends the value 2 to slot 0, and state 33 then closes through 2 and
  // 6 to 0.
  EXPECT_EQ(session.sent, (std::vector<FakeSession::Sent>{{2, 0}}));
  EXPECT_EQ(menu->GetState(33), 2);
  Frame();
  EXPECT_EQ(menu->GetState(33), 6);
  Frame();
  EXPECT_EQ(menu->GetState(33), 0);
}

TEST_F(SignAndAssessTest, ReviewModeAndNoRemotePlayerSendNothing) {
  // No remote player: rows 0 and 1 hidden, the cursor stays on the finish row, nothing sent.
  ZarnMenuDlgPlayerAssess* a = OpenAssess();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->playerCount, 0);
  EXPECT_FALSE(d.Visible(u"Assess", u"frame0"));
  EXPECT_FALSE(d.Visible(u"Assess", u"text_param_name1"));
  Frame({143});
  EXPECT_EQ(a->m_cursorRow, 7);
  Frame({142});
  EXPECT_EQ(a->m_cursorRow, 7);
  Frame({150});
  EXPECT_TRUE(session.sent.empty());
  ASSERT_GE(d.RunUntilState(33, 0, 5), 0);
  d.Close(u"Assess");
  // Review mode: the kept names, "-" hidden, the timer stands, cancel closes, nothing sent.
  Remote(0, 3, 0, u"Edda");
  // Two kept names against one remote player: a count of 2 shows that review mode takes its rows
  // from the kept list and not from the slots.
  session.review = {TLString(u"Kept one"), TLString(u"Kept two")};
  // Must be set before the dialog opens, as this is what turns review mode on.
  menu->SetState(261, 1);
  a = OpenAssess();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->reviewMode, 1);
  EXPECT_TRUE(IsPlayerAssessReviewMode());
  EXPECT_EQ(a->playerCount, 2);
  EXPECT_EQ(d.Text(u"Assess", u"text_counter"), u"-");
  EXPECT_FALSE(d.Visible(u"Assess", u"text_counter"));
  EXPECT_EQ(d.Text(u"Assess", u"text_param_name1"), u"Kept two");
  EXPECT_EQ(d.Text(u"Assess", u"text_00"), u"Review");
  // The timer is compared with exactly 0 afterwards, so it must not advance at all, not even by
  // one frame.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(a->timer, 0.0f);
  Frame({151});
  EXPECT_EQ(menu->GetState(33), 2);
  EXPECT_TRUE(session.sent.empty());
  // Finishing in review mode also empties the kept list.
  menu->SetState(33, 3);
  // With two names shown, the first step goes to row 1 and the second to the finish row.
  Frame({143});
  Frame({143});
  EXPECT_EQ(a->m_cursorRow, 7);
  Frame({150});
  EXPECT_EQ(session.cleared, 1);
  EXPECT_TRUE(session.sent.empty());
}

}  // namespace
}  // namespace NS_ZARN::menudriver
