/*
 * Drives the ending, camp, title and title list steps against scripted links that stand in for
 * pads, menus, movies and dialogs. A test sets the fake inputs, runs frames, then reads the step's
 * state and what the fakes recorded. The shared fixture installs the links before a step starts
 * and keeps the started item for the test to watch. The last tests look at the steps' debug nodes,
 * their reflection records and the gate that creates the title's children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Task/CampStep.h"
#include "Source/Task/EndingStep.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/LoadGameStep.h"
#include "Source/Task/NewGameStep.h"
#include "Source/Task/TitleListStep.h"
#include "Source/Task/TitleStep.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Task/tests/ChildFlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

constexpr tl_int32 kUpBit = 32 + 6;
constexpr tl_int32 kDownBit = 32 + 7;
constexpr tl_int32 kConfirmBit = 32 + 10;
constexpr tl_int32 kCancelBit = 32 + 11;
constexpr tl_int32 kStartBit = 25;

class DebugStepFixture : public FlowFixture {
 protected:
  // The base set-up comes first, then this fixture's own links are put in place. Steps must be
  // started after this, as they work through these links.
  void SetUp() override {
    FlowFixture::SetUp();
    SetGameFlowLinks(&child_);
    GameMan::SetLinks(&slots_);
  }
  // Lets one test run several cases from a clean start. The old flow is torn down while its links
  // are still intact; only then are the links replaced by fresh ones and the held items forgotten.
  // The link objects keep their addresses, and SetUp registers them again.
  void Restart() {
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    SetUp();
  }
  template <class T>
  T* StartStep(T* step) {
    // The returned pointer stays usable only while the item keeps its task. item_ follows the
    // latest step started, while held_ collects all of them.
    item_ = StartTask(step, 2, 0);
    held_.push_back(item_);
    return step;
  }
  // Runs the new-game child of item_ past creation with a slot used and cancels.
  void RunNewGameToACancel() {
    slots_.slotFlags[0] = true;
    // The item may have no task at some point, so that is checked before the cast. item_ must hold
    // a NewGameStep, since the cast itself checks nothing. A failed ASSERT in this helper leaves
    // only the helper, and the calling test goes on.
    ASSERT_TRUE(RunUntil(
        [&] { return item_->GetTask() && static_cast<NewGameStep*>(item_->GetTask())->GetState() == 20; }, 50));
    child_.menu[30] = 0;
    ASSERT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 10));
  }
  // One frame with the bit pressed on pad 0.
  void PressFor(tl_int32 bit) {
    // Only one frame sees the bit, so a call counts as a single press; the title list's cursor
    // moves one entry per call.
    child_.Press(0, bit);
    Frame();
    child_.ReleaseAll();
  }

  ChildFlowLinks child_;
  SlotSaveLinks slots_;
  TaskItem* item_ = nullptr;
};

// ---- the ending

using EndingStepTest = DebugStepFixture;

TEST_F(EndingStepTest, WaitsWhileABlockingMenuIsUpAndTheMovieHasNotStarted) {
  for (tl_int32 visit : {1, 0}) {
    SCOPED_TRACE(visit);
    // The fixture has already been set up once, and the second visit value must not inherit
    // movies, fades or menu words from the first.
    Restart();
    child_.visitWord = visit;
    child_.blocking = true;
    EndingStep* step = StartStep(new (TLGetDefaultHeap()) EndingStep());
    // Ten frames in state 1 must still leave exactly one movie request, so the step doesn't ask
    // again while it waits.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(1, step->GetState());
    EXPECT_EQ((std::vector<tl_int32>{EndingStep::kEndingMovie}), child_.movies);
    EXPECT_EQ(1280, child_.movieSize.first);
    EXPECT_EQ(720, child_.movieSize.second);
    EXPECT_EQ(5, child_.menu[218]);
    EXPECT_EQ(visit, child_.menu[217]);
    EXPECT_EQ(1, child_.menu[41]);
    EXPECT_TRUE(child_.fadeSets.empty());
    child_.movieTime = 0.1f;  // the movie has started: the play and ending fades go
    Frame();
    EXPECT_EQ(2, step->GetState());
    EXPECT_EQ((std::vector<tl_int32>{2000, 5000}), child_.fadeSets);
    // The word is cleared by the test so that the 1 read after the next frame can only come from
    // the step writing it again while it is held in state 2.
    child_.menu[38] = 0;
    Frame();
    EXPECT_EQ(2, step->GetState());  // the blocking menu keeps it
    EXPECT_EQ(1, child_.menu[38]);
    child_.blocking = false;
    // The loop is bounded so that a step that never finishes fails the test and doesn't hang it.
    int frames = 0;
    while (!item_->IsFinished() && frames < 10) {
      Frame();
      ++frames;
    }
    EXPECT_TRUE(item_->IsFinished());
    EXPECT_EQ(5, frames);  // states 2 to 6, one a frame
  }
}

TEST_F(EndingStepTest, WithoutABlockingMenuItGoesOnAtOnce) {
  EndingStep* step = StartStep(new (TLGetDefaultHeap()) EndingStep());
  Frame();
  Frame();
  // Two frames are enough to pass both states in which the test above holds the step.
  EXPECT_EQ(3, step->GetState());
}

// ---- the camp screen

using CampStepTest = DebugStepFixture;

TEST_F(CampStepTest, ThePromptChoosesAndConfirmOpensTheCampMenu) {
  CampStep* camp = StartStep(new (TLGetDefaultHeap()) CampStep());
  Frame();
  // The fake keeps the texts of all frames, and the prompt draws two lines a frame. The first
  // frame's lines are therefore at 0 and 1, and the newest frame's first line is at size() - 2.
  ASSERT_EQ(2u, child_.texts.size());
  EXPECT_EQ("CHECK MENU SELECT : Camp Menu ", child_.texts[0].text);
  EXPECT_EQ(384.0f, child_.texts[0].x);
  EXPECT_EQ(256.0f, child_.texts[0].y);
  EXPECT_EQ("OPEN MENU : ?", child_.texts[1].text);
  EXPECT_EQ(320.0f, child_.texts[1].y);
  EXPECT_EQ(1, child_.sceneResets);
  PressFor(kDownBit);
  EXPECT_EQ(CampStep::kSelectProfile, camp->GetSelection());
  EXPECT_EQ("CHECK MENU SELECT : Select Profile", child_.texts[child_.texts.size() - 2].text);
  PressFor(kUpBit);
  EXPECT_EQ(CampStep::kCampMenu, camp->GetSelection());
  PressFor(kConfirmBit);
  // The press is taken in one frame and the menu word is checked after one more.
  Frame();
  EXPECT_EQ(1, child_.menu[37]);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(2, camp->GetState());  // it stays
  EXPECT_FALSE(item_->IsFinished());
}

TEST_F(CampStepTest, CancelFinishesAtOnceAndDeletionEndsItsInGameStepBetweenMaps) {
  CampStep* camp = StartStep(new (TLGetDefaultHeap()) CampStep());
  InGameStep* game = camp->GetInGameStep();
  ASSERT_NE(nullptr, game);
  // The camp step owns this in-game step, so the test needs its own reference to go on reading its
  // state after the camp step is gone.
  game->AddReference();
  ASSERT_TRUE(RunUntil([&] { return game->AreMenusReady(); }, 20));
  PressFor(kCancelBit);
  EXPECT_TRUE(item_->IsFinished());
  EXPECT_EQ(0, child_.menu[37]);
  EXPECT_NE(-1, game->GetState());  // nobody asked it to finish yet
  // The test gives this item back itself, so it must not stay in the fixture's list as well.
  held_.pop_back();
  ReleaseTask(item_);  // the camp step goes
  // Deleting the camp step asks the in-game step to finish, which takes some frames; the state
  // reads -1 once it has ended.
  ASSERT_TRUE(RunUntil([&] { return game->GetState() == -1; }, 10));
  Task::Release(game);
}

// ---- the platform-neutral title step

class NeutralTitleTest : public DebugStepFixture {
 protected:
  TitleStep* StartTitle() { return title_ = StartStep(new (TLGetDefaultHeap()) TitleStep(0.0f)); }
  // Reads title_, so StartTitle must have been called first.
  bool RunToState(tl_int32 state, int limit = 400) {
    return RunUntil([&] { return title_->GetState() == state; }, limit);
  }
  TitleStep* title_ = nullptr;
};

TEST_F(NeutralTitleTest, WindowsStatesShiftByOneUpToEightAndByEightFromNine) {
  // Up to 8 one is added (8 gives 9), from 9 on eight are added (9 gives 17, 68 gives 76), and -1
  // stays as it is. That leaves 10 to 16 without a Windows state, and the name of 12 is null
  // accordingly.
  const tl_int32 cases[][2] = {{0, 1}, {8, 9}, {9, 17}, {47, 55}, {62, 70}, {68, 76}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(c[1], TitleStep::FromWindowsState(c[0])) << c[0];
  EXPECT_EQ(nullptr, TitleStep::GetStateName(0));
  EXPECT_STREQ("STEP_NO_InitMenu", TitleStep::GetStateName(1));
  EXPECT_STREQ("STEP_NO_CheckTrophySize", TitleStep::GetStateName(9));
  EXPECT_EQ(nullptr, TitleStep::GetStateName(12));
  EXPECT_STREQ("STEP_NO_CheckTrophySizeWait", TitleStep::GetStateName(17));
  EXPECT_STREQ("STEP_NO_X360SignInCheck", TitleStep::GetStateName(55));
  EXPECT_STREQ("STEP_NO_Title", TitleStep::GetStateName(70));
  EXPECT_STREQ("STEP_NO_Finish", TitleStep::GetStateName(76));
  EXPECT_EQ(nullptr, TitleStep::GetStateName(77));
  StartTitle();
  EXPECT_EQ(1, title_->GetState());  // the start delay is skipped
  EXPECT_EQ(1, Game().networkWatch);
}

TEST_F(NeutralTitleTest, TheAttentionNoticeTakesTheFirstPadThatPressesAsActiveUser) {
  StartTitle();
  ASSERT_TRUE(RunToState(2, 20));
  EXPECT_EQ(45000, child_.LastText());
  EXPECT_EQ(1, child_.dialogBytes.back());
  EXPECT_EQ(-1, child_.activeUser);
  for (int i = 0; i < 400; ++i) Frame();
  EXPECT_EQ(2, title_->GetState());  // no timer closes it
  // Pad 3 is pressed first in the code, and with a different button, to show that neither matters:
  // pad 2 wins because it has the lower number.
  child_.Press(3, kStartBit);
  child_.Press(2, kConfirmBit);
  Frame();
  EXPECT_EQ(2, child_.activeUser);  // pads are watched from 0 on
  EXPECT_EQ(1, child_.closes);
  child_.ReleaseAll();
  Frame();
  EXPECT_EQ(55, title_->GetState());
}

TEST_F(NeutralTitleTest, StorageSelectionGoesOnOrAsksToPlayWithoutSaving) {
  struct Case {
    tl_int32 result;
    tl_int32 state;
  };
  // Result 0 goes on to state 3, results 4 and 5 open the question in state 60, and result 1
  // leaves the title waiting in 58.
  for (const Case& c : {Case{0, 3}, Case{5, 60}, Case{4, 60}, Case{1, 58}}) {
    SCOPED_TRACE(c.result);
    Restart();
    child_.signIn = 1;
    child_.storageResult = c.result;
    StartTitle();
    ASSERT_TRUE(RunToState(2, 20));
    PressFor(kStartBit);
    ASSERT_TRUE(RunToState(58, 60));
    EXPECT_EQ(1, child_.storageSelections);
    EXPECT_EQ(1, Game().saveEnabled);
    ASSERT_TRUE(RunToState(c.state, 5));
    // A few more frames show that 58 and 60 really hold. State 3 is left out, so nothing is
    // claimed about how long it lasts.
    for (int i = 0; i < 3 && c.state != 3; ++i) Frame();
    EXPECT_EQ(c.state, title_->GetState());
    if (c.state == 3) {
      EXPECT_EQ(1, title_->GetCallerType());
    }
    if (c.state == 60) {
      EXPECT_EQ(65200, child_.LastText());
      EXPECT_EQ(2, child_.dialogs.back().type);
      EXPECT_EQ(1, child_.menu[84]);
      child_.Answer(1);  // play without saving
      Frame();
      EXPECT_EQ(45, title_->GetState());
      EXPECT_EQ(0, Game().saveEnabled);
      EXPECT_EQ(1, child_.systemDataResets);
    }
  }
}

TEST_F(NeutralTitleTest, TheTitleOffersNewAndLoadGameButNotTheSettingsScreens) {
  child_.signIn = 1;
  child_.storageResult = 0;
  child_.autoAnswer = 1;
  // Whatever child the title asks for, it gets a scripted task, so no real load-game step runs
  // here.
  child_.child = [](FlowChild, tl_int32*) { return new (TLGetDefaultHeap()) ScriptedTask([] { return false; }); };
  StartTitle();
  ASSERT_TRUE(RunToState(2, 20));
  PressFor(kStartBit);
  ASSERT_TRUE(RunToState(70));
  // Result 5 must change nothing: the title is still in state 70 after five frames. Result 3 then
  // leaves that state in a single frame and requests the load-game child.
  child_.SetTitleResult(5);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(70, title_->GetState());
  EXPECT_EQ(0, child_.menu[177]);
  child_.SetTitleResult(3);
  Frame();
  EXPECT_EQ(71, title_->GetState());
  EXPECT_EQ((std::vector<FlowChild>{FlowChild::kLoadGame}), child_.children);
  EXPECT_EQ(4, title_->GetCallerType());
}

// ---- the title list

class TitleListTest : public DebugStepFixture {
 protected:
  TitleListStep* StartList() { return list_ = StartStep(new (TLGetDefaultHeap()) TitleListStep()); }
  // The lines of the last frame's list.
  std::vector<DrawnText> LastLines() const {
    // Texts pile up over the frames and the list draws one line per entry, so the last n texts are
    // the newest list. With fewer than n drawn the result is empty, and callers check the size
    // before indexing.
    const size_t n = static_cast<size_t>(TitleListStep::GetEntryCount());
    return child_.texts.size() < n
               ? std::vector<DrawnText>{}
               : std::vector<DrawnText>(child_.texts.end() - static_cast<long>(n), child_.texts.end());
  }
  // Only moves down and relies on the wrap at the end: from 4 to 3 it passes 5, 0, 1 and 2. The
  // list must be reading the pad, and an entry outside 0 to 5 would never be reached, so the loop
  // would not end.
  void MoveTo(tl_int32 entry) {
    while (list_->GetCursor() != entry) PressFor(kDownBit);
  }
  TitleListStep* list_ = nullptr;
};

TEST_F(TitleListTest, SixNumberedEntriesWithTheCursorMarked) {
  StartList();
  Frame();
  Frame();
  EXPECT_EQ(6, TitleListStep::GetEntryCount());
  const std::vector<DrawnText> lines = LastLines();
  ASSERT_EQ(6u, lines.size());
  const char* const expected[] = {">>00:reserve 1 ???", "  01:reserve 2 ???", "  02:reserve 3 ???",
                                  "  03:Title ????",    "  04:reserve 5 ???", "  05:Menu Test ???????"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(expected[i], lines[i].text);
    EXPECT_EQ(256.0f, lines[i].x);
    // Lines are 32 apart from 192 down, so entry 5 is at 192 + 5 * 32 = 352.
    EXPECT_EQ(192.0f + 32.0f * static_cast<float>(i), lines[i].y);
  }
  PressFor(kUpBit);  // wraps to the last entry
  EXPECT_EQ(5, list_->GetCursor());
  EXPECT_EQ(">>05:Menu Test ???????", LastLines()[5].text);
  PressFor(kDownBit);
  EXPECT_EQ(0, list_->GetCursor());
}

TEST_F(TitleListTest, EntryThreeStartsTheTitleStepEntryFiveTheCampStepOthersNothing) {
  StartList();
  Frame();
  for (tl_int32 entry : {0, 1, 2, 4}) {
    MoveTo(entry);
    PressFor(kConfirmBit);
    // State 1 with no child means the list is still showing and the confirm was ignored.
    EXPECT_EQ(1, list_->GetState());
    EXPECT_EQ(nullptr, list_->GetChildItem());
  }
  MoveTo(3);
  PressFor(kConfirmBit);
  EXPECT_EQ(2, list_->GetState());
  ASSERT_NE(nullptr, list_->GetChildItem());
  TitleStep* title = dynamic_cast<TitleStep*>(list_->GetChildItem()->GetTask());
  ASSERT_NE(nullptr, title);
  EXPECT_EQ(0.0f, title->GetStartDelay());
  EXPECT_EQ(2, list_->GetChildItem()->GetLine());
}

TEST_F(TitleListTest, TheListReturnsWhenItsChildFinishes) {
  StartList();
  Frame();
  MoveTo(5);
  PressFor(kConfirmBit);
  ASSERT_NE(nullptr, list_->GetChildItem());
  ASSERT_NE(nullptr, dynamic_cast<CampStep*>(list_->GetChildItem()->GetTask()));
  Frame();
  PressFor(kCancelBit);  // the camp step's cancel
  // Back in state 1 the list has dropped its child item but is not finished itself, so another
  // entry can be chosen.
  ASSERT_TRUE(RunUntil([&] { return list_->GetState() == 1; }, 5));
  EXPECT_EQ(nullptr, list_->GetChildItem());
  EXPECT_FALSE(item_->IsFinished());
}

TEST_F(TitleListTest, CancelWithARunningChildReleasesItAndEndsInTheNextState) {
  StartList();
  Frame();
  MoveTo(3);
  // Both bits are down in the same frame. By its end the child is gone and the state is 4, whereas
  // a cancel with no child leads to 3.
  child_.Press(0, kConfirmBit);
  child_.Press(0, kCancelBit);
  Frame();
  child_.ReleaseAll();
  EXPECT_EQ(nullptr, list_->GetChildItem());
  EXPECT_EQ(4, list_->GetState());  // past the table: the list ends at its next run
  EXPECT_FALSE(item_->IsFinished());
  Frame();
  EXPECT_TRUE(item_->IsFinished());
}

TEST_F(TitleListTest, CancelOnTheListEndsIt) {
  StartList();
  Frame();
  PressFor(kCancelBit);
  EXPECT_EQ(3, list_->GetState());
  Frame();
  EXPECT_TRUE(item_->IsFinished());
}

// ---- debug nodes

TEST(TitleChildDebugNodes, ShowTheCurrentStateUnderTheTaskManagersPage) {
  DbgMenuStaticLabelNode root(u"root");
  // The root is declared before the manager is created and stays alive past its Destroy, which
  // takes the page off it again.
  TaskManImp::Create(&root);
  ChildFlowLinks links;
  // Links and game manager have to be there before the steps below are constructed.
  SetGameFlowLinks(&links);
  GameMan::Create();
  {
    DbgMenuStaticLabelNode* page = TaskManImp::GetInstance()->GetDebugNode();
    ASSERT_NE(nullptr, page);
    NewGameStep* newGame = new (TLGetDefaultHeap()) NewGameStep();
    ASSERT_NE(nullptr, newGame->GetDebugNode());
    EXPECT_EQ(u"New Game Step", dbgmenutest::Title(*newGame->GetDebugNode()));
    ASSERT_EQ(2u, newGame->GetDebugNode()->GetChildCount());
    EXPECT_EQ(u"NewGame - NowStep : STEP_NetWorkCheck ", dbgmenutest::DrawnLine(*newGame->GetDebugNode()->GetChild(0)));
    // Only the first 20 characters, which end just after the 0, are compared; whatever follows on
    // that line is left open.
    EXPECT_EQ(u"ProfileData Num : 0 ", dbgmenutest::DrawnLine(*newGame->GetDebugNode()->GetChild(1)).substr(0, 20));
    LoadGameStep* loadGame = new (TLGetDefaultHeap()) LoadGameStep();
    ASSERT_NE(nullptr, loadGame->GetDebugNode());
    EXPECT_EQ(u"Load Game Step", dbgmenutest::Title(*loadGame->GetDebugNode()));
    EXPECT_EQ(u"LoadGame - NowStep : STEP_NetWorkCheck ",
              dbgmenutest::DrawnLine(*loadGame->GetDebugNode()->GetChild(0)));
    TitleStep* title = new (TLGetDefaultHeap()) TitleStep(0.0f);
    ASSERT_NE(nullptr, title->GetDebugNode());
    EXPECT_EQ(u"Title Step", dbgmenutest::Title(*title->GetDebugNode()));
    EXPECT_EQ(u"Title - NowStep : STEP_NO_InitMenu ", dbgmenutest::DrawnLine(*title->GetDebugNode()->GetChild(0)));
    // The page may hold other nodes too, so the test compares the count before and after. None of
    // the three steps was started, so each Release drops the last reference, and the dying step
    // takes its node off the page.
    const tl_size before = page->GetChildCount();
    Task::Release(newGame);
    Task::Release(loadGame);
    Task::Release(title);
    EXPECT_EQ(before - 3, page->GetChildCount());
  }
  TaskManImp::Destroy();
  GameMan::Destroy();
  // The links are a local of this test, so the global pointer is cleared before they go out of
  // scope.
  SetGameFlowLinks(nullptr);
}

// ---- reflection and the gate's children

TEST(TitleChildStepsTest, AreReflectedWithTheirStepBase) {
  for (const char* name :
       {"NewGameStep", "LoadGameStep", "FaceGenStep", "EndingStep", "CampStep", "TitleStep", "TitleListStep"}) {
    SCOPED_TRACE(name);
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, record->GetBaseClass());
    // The base is a template over the step itself, so CampStep must report "Step<CampStep>".
    EXPECT_EQ("Step<" + std::string(name) + ">", record->GetBaseClass()->GetName());
  }
}

TEST_F(DebugStepFixture, TheProgramsGateStartsTheRealChildrenWithTheTitlesValues) {
  // A plain GameFlowLinks, not the fixture's fake, because its own CreateTitleChild is what is
  // tested. The steps it makes still run against the fake links the fixture installed.
  GameFlowLinks program;
  tl_int32 map = -1;
  Task* newGame = program.CreateTitleChild(FlowChild::kNewGame, nullptr, &map);
  Task* loadGame = program.CreateTitleChild(FlowChild::kLoadGame, nullptr, &map);
  Task* ending = program.CreateTitleChild(FlowChild::kEnding, nullptr, &map);
  EXPECT_NE(nullptr, dynamic_cast<NewGameStep*>(newGame));
  EXPECT_NE(nullptr, dynamic_cast<LoadGameStep*>(loadGame));
  EXPECT_NE(nullptr, dynamic_cast<EndingStep*>(ending));
  // The new-game step writes its map (here: none, after a cancel) into the title's field.
  map = 1234;
  item_ = StartTask(newGame, 2, 0);
  held_.push_back(item_);
  RunNewGameToACancel();
  // The field was set to 1234 before the run, so -1 can't be left over from its first value and
  // must have been written by the step.
  EXPECT_EQ(-1, map);
  // These two were never started, so no item owns them and the test has to release them; the
  // new-game step belongs to its item.
  Task::Release(loadGame);
  Task::Release(ending);
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
