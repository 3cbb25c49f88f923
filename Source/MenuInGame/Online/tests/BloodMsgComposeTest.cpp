// Composing a written message: the grammar (templates, categories, words and the word
// offset of a template's insertion mark), the three lists and the composition dialog's
// steps, the confirmation and the committed write request.
#include <string>
#include <vector>

#include "Source/MenuInGame/Online/BloodMsgGrammar.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

using namespace bloodmsg;

// The ids test both edges of the ranges the grammar reads: 9999 and 30000 lie just outside the
// templates 10000 to 29999, and 32000 lies just past the words of category 31000. Two words are
// stored under shifted ids, the plain word id plus the offset of the template's tag: 31005 +
// 970000 = 1001005 and 33003 + 33000 = 66003. Entry 20 is the text that fills the gap while no
// word is chosen.
const std::vector<paramgen::MsgEntry> kBank2 = {
    {20, true, "***"},
    {9999, true, "below the templates"},
    {10000, true, "<?low?>First <?bmsg?>"},
    {10050, true, "<?low?>Beware of <?bmsg?>"},
    {10051, true, "<?upr?>Praise <?bmsg?>"},
    {10060, true, "Nothing <?bmsg?> here"},
    {10070, true, "<?job@xyz?>Seek <?bmsg?>"},
    {29999, true, "<?low?>Last <?bmsg?>"},
    {30000, true, "Enemies"},
    {31000, true, "Things"},
    {31005, true, "a torch"},
    {31010, true, "a key"},
    {31999, true, "the last thing"},
    {32000, true, "a word just past the things"},
    {1001005, true, "THE TORCH"},
    {66003, true, "a knight"},
};

// Holds the objects that the dialogs and the tests look up by name. The three lists share t04list,
// whose rows button0_0 to button2_0 have to agree with the row count OpenScreen passes in property
// 3000.
const std::string kLayout = std::string(
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:256\n"
    "control st Static\n"
    "dialog t04 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object text_message txt st\nobject list_category r st\nobject list_main r st\nobject list_insert r st\n"
    "object yesno r st\n"
    "dialog t04list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject scrollbar r st\n"
    "object button0_0 txt st\nobject button1_0 txt st\nobject button2_0 txt st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\n"
    "dialog yesno n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject cursor_button0_0 r st\nobject cursor_button0_1 r st\n"
    "dialog frame n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "scene T04_open 6\nscene T04_close 6\n");

// Drives the composition frame by frame: a test opens the screen, feeds input bits through Step
// and then reads menu states, object texts and the write request. The dialog pointers are filled
// by OpenScreen and have to be fetched again once TearDown has closed the dialogs.
class BloodMsgComposeTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    paramgen::MsgBankFile bank;
    bank.entries = kBank2;
    const paramgen::Bytes b = paramgen::WriteMsgBank(bank);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(2, b.data(), static_cast<tl_uint32>(b.size()), u"bloodmsg"));
    // This value is reached through a reference and exists without any dialog, so a target left by
    // one test would carry over into the next.
    ComposeListCancelTarget() = -1;
    Load(kLayout);
  }
  void TearDown() override {
    // With nothing open the loop is skipped, so the grammar test, which opens no screen, can share
    // this TearDown.
    while (d.OpenDialogCount() > 0 && (d.IsOpen(kComposeDialog) || d.IsOpen(kFrameDialog))) {
      for (const tl_wchar* n : {kComposeDialog, kCategoryListDialog, kTemplateListDialog, kWordListDialog, kFrameDialog,
                                static_cast<const tl_wchar*>(u"Ins_yesno")}) {
        if (d.IsOpen(n)) d.Close(n);
      }
    }
    // The managers go after the dialogs, in the reverse of the order in which SetUp creates them.
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
  }
  // The screen as its script builds it: the frame, the composition dialog and the lists
  // (three visible rows), each set up.
  void OpenScreen() {
    d.Open(kFrameDialog, u"frame", u"");
    d.Open(u"Ins_yesno", u"yesno", u"");
    compose = Open<ZarnMenuDlgBloodMsg>(kComposeDialog, u"t04", u"ZarnMenuDlgBloodMsg");
    // ASSERT macros return without a value, so the helpers that use them have to return void.
    ASSERT_NE(compose, nullptr);
    compose->SetVisible(true);
    compose->SetActive(true);
    compose->SetProperty(1004, VaRerez::VaRerezValue(0));
    // The order has to match kListCategory, kListTemplate and kListWord, because Step picks the
    // lists by those constants and property 1009 hands each list its index.
    const tl_wchar* names[3] = {kCategoryListDialog, kTemplateListDialog, kWordListDialog};
    for (tl_int32 k = 0; k < 3; ++k) {
      lists[k] = Open<ZarnMenuDlgBloodMsgList>(names[k], u"t04list", u"ZarnMenuDlgBloodMsgList");
      ASSERT_NE(lists[k], nullptr);
      lists[k]->SetProperty(3000, VaRerez::VaRerezValue(3));
      lists[k]->SetProperty(3001, VaRerez::VaRerezValue(1));
      lists[k]->SetProperty(1009, VaRerez::VaRerezValue(k));
      lists[k]->SetProperty(1004, VaRerez::VaRerezValue(0));
      lists[k]->SetVisible(k == kListTemplate);
    }
  }
  // One frame: the list of the current scene reads the input, the others not; the
  // category and word lists show as the composition dialog says.
  void Step(std::initializer_list<tl_int32> bits = {}) {
    static constexpr tl_int32 kScenes[3] = {kSceneCategory, kSceneTemplate, kSceneWord};
    // The scene is read before the frame runs, so a scene change made in this frame reaches the
    // lists with the next Step. That is why the tests put an empty Step between a decide and the
    // first input for the new list.
    const tl_int32 scene = menu->GetState(kSceneState);
    for (tl_int32 k = 0; k < 3; ++k) lists[k]->SetActive(scene == kScenes[k]);
    lists[kListCategory]->SetVisible(compose->categoryListShown != 0);
    lists[kListWord]->SetVisible(compose->wordListShown != 0);
    compose->SetActive(scene == kSceneConfirm || scene == kSceneFinished || scene <= kSceneOpening);
    Frame(bits);
  }
  // Opened and through the opening animation to the template step.
  void OpenToTemplates() {
    OpenScreen();
    OpenBloodMsgCompose();
    compose->SetProperty(1016, VaRerez::VaRerezValue(0));
    // Frames run here without Step, so the lists are not switched to the scene until the Step
    // below. That one also uses up the template list's first frame, in which a decide would be
    // ignored.
    ASSERT_GE(d.RunUntil([&] { return menu->GetState(kSceneState) == kSceneTemplate; }, 30), 0);
    Step();
  }
  // Moves the template list's cursor onto the template.
  void HighlightTemplate(tl_int32 id) {
    // The template state follows the highlighted row, so it tells when to stop. Ten moves are more
    // than the six templates need; 10060, for example, is three rows below 10000.
    for (int i = 0; i < 10 && menu->GetState(kTemplateState) != id; ++i) Step({143});
    ASSERT_EQ(menu->GetState(kTemplateState), id);
  }
  void ConfirmYes() {
    // Property 1017 starts the question with the cursor on "no", so input 144 has to move it to
    // "yes" before 150 decides.
    compose->SetProperty(1017, VaRerez::VaRerezValue(0));
    Step({144});
    Step({150});
  }
  // Returns a copy, so it shows the request as it is at the call and has to be called again after
  // further steps.
  MenuMan::BloodMsgWriteRequest Request() const { return menu->GetBloodMsgWriteRequest(); }

  ZarnMenuDlgBloodMsg* compose = nullptr;
  ZarnMenuDlgBloodMsgList* lists[3] = {};
};

TEST_F(BloodMsgComposeTest, TheGrammarFindsTemplatesWordsAndOffsets) {
  std::vector<tl_int32> templates;
  CollectBloodMsgTemplates(templates);
  // The ids come out in ascending order, with both ends of the range included. 10060 is listed
  // although it has no tag that gives an offset.
  EXPECT_EQ(templates, (std::vector<tl_int32>{10000, 10050, 10051, 10060, 10070, 29999}));
  struct OffsetCase {
    tl_int32 id, offset;
  };
  // The tag at the front of the text picks the offset: low gives 0, upr 970000 and job@xyz 33000.
  // A template without such a tag and an id without text, 12345, both give -1.
  for (const OffsetCase& c : {OffsetCase{10050, 0}, {10051, 970000}, {10060, -1}, {10070, 33000}, {12345, -1}}) {
    EXPECT_EQ(BloodMsgTemplateOffset(c.id), c.offset) << c.id;
  }
  struct WordCase {
    tl_int32 category, offset;
    std::vector<tl_int32> words;
  };
  // The result holds the shifted ids, ready for a text lookup. With offset 0, category 31000 gives
  // neither its own heading nor 32000; with 970000 the one id that has text is 1001005. A negative
  // offset or category gives an empty list.
  const WordCase words[] = {{31000, 0, {31005, 31010, 31999}},
                            {31000, 970000, {1001005}},
                            {33000, 33000, {66003}},
                            {31000, -1, {}},
                            {-2, 0, {}}};
  for (const WordCase& c : words) {
    std::vector<tl_int32> out;
    CollectBloodMsgWords(c.category, c.offset, out);
    EXPECT_EQ(out, c.words) << c.category << " " << c.offset;
  }
  // Shows first that Equals accepts this text, so that the next check really proves what an id
  // without text turns into.
  EXPECT_TRUE(MsgText(u"?BloodMsg?").Equals(u"?BloodMsg?"));
  EXPECT_TRUE(BloodMsgText(12345).Equals(u"?BloodMsg?"));
}

TEST_F(BloodMsgComposeTest, CommittingATemplateWithAWordStoresTheWordLessTheOffset) {
  struct Case {
    tl_int32 templateId, wordDowns;
    tl_int32 stored;
    std::u16string preview;
  };
  // The second case separates the stored id from the shown one: the list offers 1001005, the
  // preview reads its text, and the request gets 1001005 - 970000 = 31005.
  const Case cases[] = {{10050, 0, 31005, u"Beware of a torch"}, {10051, 0, 31005, u"Praise THE TORCH"},
                        {10050, 1, 31010, u"Beware of a key"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    OpenToTemplates();
    HighlightTemplate(c.templateId);
    Step({150});
    EXPECT_EQ(menu->GetState(kSceneState), kSceneCategory);
    EXPECT_EQ(compose->categoryListShown, 1);
    // Uses up the category list's first frame; the move down that follows is then read by an
    // active list.
    Step();
    // Down to the second category (31000).
    Step({143});
    Step({150});
    EXPECT_EQ(menu->GetState(kCategoryState), 31000);
    EXPECT_EQ(menu->GetState(kSceneState), kSceneWord);
    Step();
    Step();
    // The highlight starts on the first word, 31005, so one move down reaches 31010.
    for (tl_int32 i = 0; i < c.wordDowns; ++i) Step({143});
    Step({150});
    EXPECT_EQ(menu->GetState(kSceneState), kSceneConfirm);
    Step();
    EXPECT_EQ(d.Text(kComposeDialog, u"text_message"), c.preview);
    ConfirmYes();
    EXPECT_EQ(menu->GetState(kSceneState), kSceneFinished);
    EXPECT_EQ(Request().templateId, c.templateId);
    EXPECT_EQ(Request().kind, 2);
    EXPECT_EQ(Request().wordId, c.stored);
    EXPECT_EQ(menu->GetState(kCommittedState), 1);
    EXPECT_EQ(menu->GetState(kCommittedHereState), 1);
    // Rebuilds the fixture by hand so that the next case starts without open dialogs. The SetUp
    // after the last case leaves a state that the framework's own TearDown can take down again.
    TearDown();
    SetUp();
  }
}

TEST_F(BloodMsgComposeTest, ATemplateWithoutAnInsertionMarkGoesStraightToTheConfirmationWithWordZero) {
  OpenToTemplates();
  HighlightTemplate(10060);
  // The offset of 10060 is -1, so there is no word to choose and the category and word scenes are
  // skipped.
  Step({150});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneConfirm);
  EXPECT_EQ(compose->categoryListShown, 0);
  // "No" goes back to the templates (no word step for this template).
  compose->SetProperty(1017, VaRerez::VaRerezValue(0));
  Step({150});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneTemplate);
  EXPECT_EQ(menu->GetState(kCommittedState), 0);
  // The template list has just become current again, and a decide in its first frame would be
  // lost.
  Step();
  Step({150});
  ASSERT_EQ(menu->GetState(kSceneState), kSceneConfirm);
  ConfirmYes();
  EXPECT_EQ(Request().templateId, 10060);
  EXPECT_EQ(Request().wordId, 0);
  EXPECT_EQ(menu->GetState(kCommittedState), 1);
}

TEST_F(BloodMsgComposeTest, CancelStepsBackAndCancellingTheTemplatesEndsWithoutAMessage) {
  OpenToTemplates();
  HighlightTemplate(10050);
  Step({150});
  Step();
  // The highlight is still on the first category, 30000. The bank has no words for it, yet the
  // scene moves on to the word step with an empty list.
  Step({150});
  ASSERT_EQ(menu->GetState(kSceneState), kSceneWord);
  Step();
  // Cancel on the word list: back to the categories, the word list hidden.
  Step({151});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneCategory);
  // Each cancel clears the selection of the step that is left: the word here, the category after
  // the next cancel.
  EXPECT_EQ(menu->GetState(kWordState), -1);
  EXPECT_EQ(compose->wordListShown, 0);
  Step();
  Step({151});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneTemplate);
  EXPECT_EQ(menu->GetState(kCategoryState), -1);
  EXPECT_EQ(compose->categoryListShown, 0);
  Step();
  // Drops the sounds of the earlier steps so that the check below sees just the one made by the
  // last cancel.
  d.ClearSounds();
  Step({151});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneFinished);
  EXPECT_EQ(Request().templateId, 0);
  EXPECT_EQ(menu->GetState(kCommittedState), 0);
  EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{2200}));
}

TEST_F(BloodMsgComposeTest, ADecideInTheFrameTheSceneChangedIsIgnored) {
  OpenToTemplates();
  HighlightTemplate(10050);
  Step({150});
  ASSERT_EQ(menu->GetState(kSceneState), kSceneCategory);
  // The category list's first frame in its scene: its decide does nothing.
  Step({150});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneCategory);
  // The unchanged selection shows that the press was dropped altogether, not merely that the scene
  // stayed.
  EXPECT_EQ(menu->GetState(kCategoryState), -1);
  Step({150});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneWord);
}

TEST_F(BloodMsgComposeTest, TheTemplateListShowsThePlaceholderAndTheHighlightDrivesThePreview) {
  OpenToTemplates();
  // No word is chosen yet, so the insertion mark is filled with the text of entry 20.
  EXPECT_EQ(d.Text(kTemplateListDialog, u"button0_0"), u"First ***");
  EXPECT_EQ(d.Text(kTemplateListDialog, u"button1_0"), u"Beware of ***");
  EXPECT_EQ(menu->GetState(kTemplateState), 10000);
  Step({143});
  Step();
  EXPECT_EQ(menu->GetState(kTemplateState), 10050);
  EXPECT_EQ(d.Text(kComposeDialog, u"text_message"), u"Beware of ***");
  // Input 154 closes the composition at once.
  Step({154});
  EXPECT_EQ(menu->GetState(kSceneState), kSceneClosed);
}

TEST_F(BloodMsgComposeTest, SetUpResetsTheSelectionsAndTheRequestAndTearDownZeroesThem) {
  OpenScreen();
  // Puts in values other than the defaults; otherwise the checks after the second set-up would
  // pass even if it reset nothing.
  menu->GetBloodMsgWriteRequest() = MenuMan::BloodMsgWriteRequest{10050, 2, 31005};
  menu->SetState(kCommittedState, 1);
  compose->SetProperty(1004, VaRerez::VaRerezValue(0));
  for (tl_int32 s : {kCategoryState, kTemplateState, kWordState}) EXPECT_EQ(menu->GetState(s), -1) << s;
  EXPECT_EQ(Request().templateId, 0);
  EXPECT_EQ(Request().wordId, 0);
  EXPECT_EQ(menu->GetState(kCommittedState), 0);
  compose->SetProperty(1005, VaRerez::VaRerezValue(0));
  // Zero after tear-down differs from the -1 that set-up writes for "nothing selected", so the two
  // must not be mixed up.
  for (tl_int32 s : {kCategoryState, kTemplateState, kWordState}) EXPECT_EQ(menu->GetState(s), 0) << s;
  // A general dialog up while the composition opens asks it away.
  menu->SetState(17, 1);
  OpenBloodMsgCompose();
  EXPECT_EQ(menu->GetState(kSceneState), kSceneOpening);
  EXPECT_EQ(menu->GetState(136), 1);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
