// The profile selection scene over fake save and load jobs: the deletion's question, the
// profile-entry save and the slot wipe with their results, the load for the character
// sheet, and the four-slot selection of the playable title.
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileList.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileSelect.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace profileselect {

using VaRerez::VaRerezValue;

constexpr float kFrame = 1.0f / 30.0f;

// Only rows 0 and 2 have cursor targets, with tops 100 and 300, so the four-slot test can tell
// from the cursor's top which row it was placed on. The dialog "sel" has no objects: the scene is
// tested through its states alone.
const char kSelectLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape c0 Null i16:0 i16:100 i16:10 i16:110\n"
    "shape c2 Null i16:0 i16:300 i16:10 i16:310\n"
    "control st Static\n"
    "dialog sel n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "dialog four n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor cur st\nobject cursor0_0 c0 st\nobject cursor2_0 c2 st\n";

// Stands in for the save and load jobs. Requests are recorded, and polls answer with whatever the
// test has put into the result fields, so a test decides in which frame a job ends.
class FakeJobs : public ProfileSelectLinks {
 public:
  bool RequestProfileEntrySave() override {
    // The call is counted even when it is refused, so entrySaves is the number of requests, not of
    // accepted saves.
    ++entrySaves;
    return !refuseEntrySave;
  }
  bool RequestCharacterSlotClear(tl_int32 slot) override {
    cleared.push_back(slot);
    return !refuseSlotClear;
  }
  bool refuseEntrySave = false, refuseSlotClear = false;
  bool RequestProfileLoad(tl_int32 slot) override {
    loads.push_back(slot);
    return true;
  }
  tl_int32 PollSaveJob() override { return saveResult; }
  tl_int32 PollLoadJob() override { return loadResult; }
  bool TakeLoadedImage() override {
    ++taken;
    return true;
  }
  void DropPreviewedProfile() override { ++drops; }
  tl_int32 drops = 0;
  tl_int32 entrySaves = 0;
  std::vector<tl_int32> cleared;
  std::vector<tl_int32> loads;
  // Both results start at 1, which is busy, so no job ends before a test says so; 0 is done.
  tl_int32 saveResult = 1;
  tl_int32 loadResult = 1;
  tl_int32 taken = 0;
};

class ProfileSelectTest : public MenuWidgetTest {
 protected:
  // The job links and the summary are registered before the scene is opened, so it never runs
  // without them unless a test removes them.
  void SetUp() override {
    MenuWidgetTest::SetUp();
    GenDlgCtrl::Get().Init(nullptr);
    SetProfileSelectLinks(&jobs);
    RegisterProfileSummary(&summary);
    Load(kSelectLayout);
    scene = Open<ZarnMenuDlgProfileSelect>(u"S", u"sel", u"ZarnMenuDlgProfileSelect");
    ASSERT_NE(scene, nullptr);
    scene->SetVisible(true);
    scene->SetProperty(1004, VaRerezValue(0));
  }
  void TearDown() override {
    RegisterProfileSummary(nullptr);
    SetProfileSelectLinks(nullptr);
    // The sheet flag is global and would otherwise reach the next test.
    SetProfileCalledFromSheet(0);
    MenuWidgetTest::TearDown();
  }
  void Frame() { scene->Update(kFrame); }
  // The deletion of the selected profile up to its question's answer.
  void AskAndAnswer(tl_int32 answer) {
    // Request 2 raises the question: state 17 goes to 2 and state 84 to 1.
    scene->SetProperty(1017, VaRerezValue(2));
    EXPECT_EQ(menu->GetState(17), 2);
    EXPECT_EQ(menu->GetState(84), 1);
    Frame();  // the dialog is still up: nothing
    EXPECT_TRUE(scene->deleteQuestionPending);
    // State 17 back at 0 stands for the dialog having closed. The answer has to be in place before
    // the next frame, in which the scene reads it.
    menu->SetState(17, 0);
    GenDlgCtrl::Get().Result_ButtonID = answer;
    Frame();
  }
  // The deletion from answer 1 to the end, with the given save results.
  void Delete(tl_int32 selected, bool fromSheet) {
    menu->SetState(89, selected);
    SetProfileCalledFromSheet(fromSheet ? 1 : 0);
    AskAndAnswer(1);
    ASSERT_EQ(menu->GetState(29), 1);
    SetProfileCalledFromSheet(fromSheet ? 1 : 0);  // the sheet asked for it
    // Request 0 starts the save of the profile entries. State 29 stays at 1 while the job is busy
    // and goes to 2 once it is done.
    scene->SetProperty(1017, VaRerezValue(0));
    jobs.saveResult = 1;
    Frame();
    EXPECT_EQ(menu->GetState(29), 1);  // busy: still waiting
    jobs.saveResult = 0;
    Frame();
    ASSERT_EQ(menu->GetState(29), 2);
    SetProfileCalledFromSheet(fromSheet ? 1 : 0);
    // Request 1 starts the wipe of the character slot. The save result is still 0 from the step
    // before, so the single frame below is enough to finish it.
    scene->SetProperty(1017, VaRerezValue(1));
    Frame();
  }

  FakeJobs jobs;
  ProfileSummary summary;
  // Opened and closed through the system; a test that closes it has to open a new one before using
  // this pointer again.
  ZarnMenuDlgProfileSelect* scene = nullptr;
};

TEST_F(ProfileSelectTest, DeletingTheLastProfileLeavesTheListAndOneOfSeveralReturnsToIt) {
  struct Case {
    std::vector<tl_int32> used;
    tl_int32 selected;
    bool fromSheet;
    tl_int32 scene;
    tl_int32 reason;
  };
  // Deleting the only profile leaves none, so the scene ends with 6 and reason -1. With slots 1
  // and 3 used, deleting 3 returns to the list with 4, and deleting 1 on the sheet's request goes
  // to 8; both keep reason 0.
  for (const Case& c : {Case{{3}, 3, false, 6, -1}, Case{{1, 3}, 3, false, 4, 0}, Case{{1, 3}, 1, true, 8, 0}}) {
    // All ten slots are cleared first, so a profile left by an earlier case cannot change what
    // counts as the last one.
    for (tl_uint32 n = 0; n < 10; ++n) summary.ClearSlotUsed(n);
    for (tl_int32 n : c.used) summary.SetSlotUsed(static_cast<tl_uint32>(n));
    menu->SetState(267, 0);
    jobs.cleared.clear();
    jobs.entrySaves = 0;
    Delete(c.selected, c.fromSheet);
    EXPECT_FALSE(summary.IsSlotUsed(static_cast<tl_uint32>(c.selected)));
    EXPECT_EQ(jobs.entrySaves, 1);
    EXPECT_EQ(jobs.cleared, std::vector<tl_int32>{c.selected});
    EXPECT_EQ(menu->GetState(29), c.scene) << c.selected;
    EXPECT_EQ(menu->GetState(267), c.reason) << c.selected;
    EXPECT_FALSE(scene->slotClearPending);
  }
}

TEST_F(ProfileSelectTest, TheQuestionsOtherAnswersAndAProfileAboveNineChangeNoSummary) {
  summary.SetSlotUsed(2);
  // Profiles are numbered 0 to 9, so 12 is out of range: answer 1 then requests no save and leaves
  // the scene state alone, but the question still ends.
  menu->SetState(89, 12);
  AskAndAnswer(1);
  EXPECT_EQ(menu->GetState(29), 0);
  EXPECT_TRUE(summary.IsSlotUsed(2));
  EXPECT_EQ(jobs.entrySaves, 0);
  EXPECT_FALSE(scene->deleteQuestionPending);
  struct Case {
    tl_int32 answer;
    bool fromSheet;
    tl_int32 scene;
  };
  // Answers 0 and 2 both decline. The way back depends on the caller, 4 for the list and 9 for the
  // sheet, and the sheet flag is cleared either way.
  for (const Case& c : {Case{0, false, 4}, Case{2, false, 4}, Case{2, true, 9}}) {
    menu->SetState(89, 2);
    SetProfileCalledFromSheet(c.fromSheet ? 1 : 0);
    AskAndAnswer(c.answer);
    EXPECT_EQ(menu->GetState(29), c.scene) << c.answer;
    EXPECT_EQ(GetProfileCalledFromSheet(), 0);
    EXPECT_TRUE(summary.IsSlotUsed(2));
  }
  // Without a summary answer 1 is handled and changes nothing.
  RegisterProfileSummary(nullptr);
  // A nonzero start value makes it visible that the answer does not touch the state.
  menu->SetState(29, 4);
  menu->SetState(89, 2);
  AskAndAnswer(1);
  EXPECT_EQ(menu->GetState(29), 4);
  EXPECT_FALSE(scene->deleteQuestionPending);
}

TEST_F(ProfileSelectTest, ABrokenMissingOrFailedSaveEndsTheDeletion) {
  for (tl_int32 code : {2, 3, 9}) {
    // Each code is tried in both waiting stages, the entry save and the slot wipe, which must end
    // alike.
    for (bool clearing : {false, true}) {
      summary.SetSlotUsed(0);
      summary.SetSlotUsed(1);
      menu->SetState(29, 1);
      // 5 and 6 differ from the expected -1 and 0, so the checks prove that the scene wrote both
      // states.
      menu->SetState(267, 5);
      menu->SetState(17, 6);
      scene->SetProperty(1017, VaRerezValue(clearing ? 1 : 0));
      jobs.saveResult = code;
      Frame();
      EXPECT_EQ(menu->GetState(29), 0) << code;
      EXPECT_EQ(menu->GetState(267), -1) << code;
      EXPECT_EQ(menu->GetState(17), 0) << code;
      EXPECT_FALSE(scene->summarySavePending || scene->slotClearPending) << code;
    }
  }
  // Idle and the storage codes keep waiting.
  for (tl_int32 code : {4, 5, 6, 7, 8}) {
    menu->SetState(29, 1);
    scene->SetProperty(1017, VaRerezValue(0));
    jobs.saveResult = code;
    Frame();
    EXPECT_TRUE(scene->summarySavePending) << code;
    EXPECT_EQ(menu->GetState(29), 1) << code;
    // The wait does not end by itself with these codes, so the flag is dropped by hand before the
    // next one is tried.
    scene->summarySavePending = false;
  }
}

// A save the manager refuses (at the title no character slot is chosen) never runs: its
// poll would answer idle for ever, so the deletion ends as after a failed save.
TEST_F(ProfileSelectTest, ARefusedSaveEndsTheDeletionInsteadOfWaiting) {
  // The first round refuses the entry save itself. The second lets it run and refuses the slot
  // wipe, so it has to pass through state 2 before the refusal can happen.
  for (bool refuseClear : {false, true}) {
    summary.SetSlotUsed(0);
    summary.SetSlotUsed(1);
    jobs.refuseEntrySave = !refuseClear;
    jobs.refuseSlotClear = refuseClear;
    menu->SetState(89, 0);
    SetProfileCalledFromSheet(0);
    AskAndAnswer(1);
    ASSERT_EQ(menu->GetState(29), 1);
    scene->SetProperty(1017, VaRerezValue(0));
    jobs.saveResult = 4;  // idle: nothing runs
    Frame();
    if (refuseClear) {
      ASSERT_EQ(menu->GetState(29), 1) << "the entry save runs";
      jobs.saveResult = 0;
      Frame();
      ASSERT_EQ(menu->GetState(29), 2);
      jobs.saveResult = 4;
      scene->SetProperty(1017, VaRerezValue(1));
      Frame();
    }
    EXPECT_EQ(menu->GetState(29), 0) << refuseClear;
    EXPECT_EQ(menu->GetState(267), -1) << refuseClear;
    EXPECT_FALSE(scene->summarySavePending || scene->slotClearPending) << refuseClear;
  }
  jobs.refuseEntrySave = jobs.refuseSlotClear = false;
}

TEST_F(ProfileSelectTest, ALoadEndsOnTheSheetWhateverItsResultAndReadsOnlyADoneImage) {
  struct Case {
    tl_int32 result;
    tl_int32 taken;
  };
  // Only result 0 takes the loaded image. Result 4, idle, also ends a load, whereas the saves
  // above keep waiting on it.
  for (const Case& c : {Case{0, 1}, Case{2, 0}, Case{9, 0}, Case{4, 0}}) {
    jobs.taken = 0;
    jobs.loads.clear();
    menu->SetState(29, 4);
    menu->SetState(89, 3);
    scene->SetProperty(1017, VaRerezValue(3));
    EXPECT_EQ(jobs.loads, std::vector<tl_int32>{3});
    jobs.loadResult = 1;
    Frame();
    EXPECT_EQ(menu->GetState(29), 4);  // busy
    jobs.loadResult = c.result;
    Frame();
    EXPECT_EQ(menu->GetState(29), 7) << c.result;
    EXPECT_EQ(jobs.taken, c.taken) << c.result;
    EXPECT_FALSE(scene->loadPending);
    // Taking a request also clears it: the first call returns true, the repeat below false.
    EXPECT_TRUE(TakeSheetTurnResetRequest());
    EXPECT_TRUE(TakeSheetFaceRebuildRequest());
    EXPECT_FALSE(TakeSheetTurnResetRequest());
  }
  // State 263 keeps the slot that was asked for, here 3.
  EXPECT_EQ(menu->GetState(263), 3);
}

// The scene drops the profile it loaded when it goes; a scene that loaded none (the game
// flow loads the chosen profile itself) or whose load failed drops nothing.
TEST_F(ProfileSelectTest, OnlyAProfileTheSceneLoadedIsDroppedWhenItGoes) {
  // -1 means that no load is requested at all, 2 is a failed load and 0 a finished one; only the
  // last may count a drop.
  for (tl_int32 result : {-1, 2, 0}) {
    jobs.drops = 0;
    if (result >= 0) {
      menu->SetState(29, 4);
      menu->SetState(89, 1);
      scene->SetProperty(1017, VaRerezValue(3));
      jobs.loadResult = result;
      Frame();
      ASSERT_EQ(menu->GetState(29), 7) << result;
    }
    system.CloseDialog(u"S", VaRerezValue(0), true);
    EXPECT_EQ(jobs.drops, result == 0 ? 1 : 0) << result;
    // A new scene is opened for the next round, since the old pointer ended with the close above.
    scene = Open<ZarnMenuDlgProfileSelect>(u"S", u"sel", u"ZarnMenuDlgProfileSelect");
    ASSERT_NE(scene, nullptr);
    scene->SetVisible(true);
    scene->SetProperty(1004, VaRerezValue(0));
  }
}

TEST_F(ProfileSelectTest, TheMinimumWaitHoldsTheFirstPoll) {
  // Three frames of 1/30 second add up to about 0.1, so although the load is already done the
  // scene still stands at 4 after them. Two more frames leave room for rounding in the sum.
  scene->minimumWait = 0.1f;
  menu->SetState(29, 4);
  scene->SetProperty(1017, VaRerezValue(3));
  jobs.loadResult = 0;
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(menu->GetState(29), 4);
  Frame();
  Frame();
  EXPECT_EQ(menu->GetState(29), 7);
}

TEST_F(ProfileSelectTest, TheFourSlotSelectionReportsTheChosenSlotOnTheNextFrame) {
  auto* four = Open<ZarnMenuDlgPlayableSelectProfile>(u"F", u"four", u"ZarnMenuDlgPlayableSelectProfile");
  ASSERT_NE(four, nullptr);
  four->SetVisible(true);
  four->SetActive(true);
  menu->SetState(29, 0);
  menu->SetState(89, 0);
  Press({143});
  four->Update(kFrame);
  Press({143});
  four->Update(kFrame);
  ASSERT_EQ(four->cursor, 2);
  EXPECT_EQ(four->FindDlgObj(u"cursor")->GetRect().top, 100.0f);  // placed on the next update
  // Bit 42 decides. The update only notes the request in startRequested; the following one writes
  // the chosen slot into state 89.
  Press({42});
  four->Update(kFrame);
  EXPECT_EQ(four->FindDlgObj(u"cursor")->GetRect().top, 300.0f);
  EXPECT_TRUE(four->startRequested);
  EXPECT_EQ(menu->GetState(89), 0);
  Press({});
  FadeMan::GetInstance()->Update(kFrame);
  four->Update(kFrame);
  // The cursor is at 2 and the state holds the slot counted from 1, so 3; 0 remains free to mean
  // that nothing has been reported.
  EXPECT_EQ(menu->GetState(89), 3);
  EXPECT_FALSE(four->startRequested);
  // An absent slot: the empty-slot branch.
  four->cursor = 1;
  four->slotPresent[1] = 0;
  Press({42});
  four->Update(kFrame);
  EXPECT_EQ(menu->GetState(30), 1);
  EXPECT_EQ(GetTitleState(), 0);
  // Up and down wrap on the single press and stop on the repeat.
  struct Step {
    tl_int32 bit;
    tl_int32 from;
    tl_int32 to;
  };
  // Bits 143 and 142 are the single presses down and up and wrap, 3 to 0 and 0 to 3. Bits 135 and
  // 134 are their repeats and stay at the end.
  for (const Step& s : {Step{143, 3, 0}, Step{135, 3, 3}, Step{142, 0, 3}, Step{134, 0, 0}}) {
    four->cursor = s.from;
    Press({s.bit});
    // Called directly, without the rest of Update, so the input step alone can move the cursor.
    four->HandleInput();
    EXPECT_EQ(four->cursor, s.to) << s.bit;
  }
  system.CloseDialog(u"F", VaRerezValue(0), true);
}


// The scene's debug page: five lines over the menu states, the sheet flag and the wait,
// hung under the menu manager's debug root and taken away with the scene.
TEST(ProfileSelectPage, TheScenesPageShowsItsStatesAndGoesWithTheScene) {
  // This test has no fixture, so it first removes any managers left from before and creates its
  // own with the root it needs.
  DestroyMenuManagers();
  DbgMenuStaticLabelNode root{u"root"};
  MenuMan::Create(&root);
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  DbgMenuItemNode* node = menu->GetDebugNode();
  ASSERT_NE(node, nullptr);
  // Counted before the scene exists, to check at the end that the scene takes away exactly what it
  // added.
  const tl_size before = node->GetChildCount();
  auto* scene = new ZarnMenuDlgProfileSelect();
  DbgMenuStaticLabelNode* page = scene->GetDebugPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*page), u"ZarnMenuDlgProfileSelect");
  ASSERT_EQ(page->GetChildCount(), 5u);
  menu->SetState(29, 3);
  menu->SetState(89, 7);
  menu->SetState(262, 1);
  SetProfileCalledFromSheet(1);
  scene->waitTime = 2.25f;
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)), u"Scene_Profile_Select:3");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(1)), u"Selected_ProfileId:7");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(2)), u"ProfileSelect_BootMode:1");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(3)), u"キャラシートから呼ばれた|called by chrseat:1");
  // The wait is printed with one decimal; 2.25 lies exactly between two values and comes out as
  // 2.2.
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(4)), u"残り待ち時間[sec] : 2.2");
  SetProfileCalledFromSheet(0);
  delete scene;
  EXPECT_EQ(node->GetChildCount(), before);
  // The managers go while root, a local they were given by address, still exists.
  DestroyMenuManagers();
  // Without a debug root there is no page.
  MenuMan::Create(nullptr);
  auto* plain = new ZarnMenuDlgProfileSelect();
  EXPECT_EQ(plain->GetDebugPage(), nullptr);
  delete plain;
  DestroyMenuManagers();
}

}  // namespace profileselect
}  // namespace NS_ZARN::widgettest
