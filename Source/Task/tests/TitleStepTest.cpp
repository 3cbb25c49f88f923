#include <gtest/gtest.h>

#include <cstring>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Task/tests/FlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

class TitleStepTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    StartTitle();
  }
  void StartTitle() {
    item_ = StartTask(new (TLGetDefaultHeap()) TitleStep_forWin32(), 2, 0);
    ASSERT_NE(nullptr, item_);
    held_.push_back(item_);
    title_ = static_cast<TitleStep_forWin32*>(item_->GetTask());
  }
  // A fresh flow: new fakes, task manager, game manager and title step.
  void Restart() {
    TearDown();
    links_ = FakeFlowLinks();
    save_ = FakeSaveLinks();
    held_.clear();
    SetUp();
  }
  bool RunToState(tl_int32 state, int limit = 2000) {
    return RunUntil([&] { return title_->GetState() == state; }, limit);
  }
  TaskItem* item_ = nullptr;
  TitleStep_forWin32* title_ = nullptr;
};

TEST_F(TitleStepTest, TheStateNamesAreThoseOfTheDebugDisplay) {
  EXPECT_STREQ("STEP_NO_InitMenu", TitleStep_forWin32::GetStateName(0));
  EXPECT_STREQ("STEP_NO_SaveDataVersionErr", TitleStep_forWin32::GetStateName(16));
  EXPECT_STREQ("STEP_NO_Title", TitleStep_forWin32::GetStateName(62));
  EXPECT_STREQ("STEP_NO_Finish", TitleStep_forWin32::GetStateName(68));
  EXPECT_EQ(nullptr, TitleStep_forWin32::GetStateName(69));
  EXPECT_EQ(nullptr, TitleStep_forWin32::GetStateName(-1));
  EXPECT_EQ(1, Game().networkWatch);
}

TEST_F(TitleStepTest, TheAttentionNoticeClosesAfterTenSecondsOfDialogTime) {
  ASSERT_TRUE(RunToState(1, 20));
  ASSERT_EQ(1u, links_.dialogs.size());
  EXPECT_EQ(45000, links_.dialogs[0].textId);
  EXPECT_EQ(1, links_.dialogs[0].type);
  BootDrawStep::ClearRequests();
  int frames = 0;
  while (title_->GetState() == 1 && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 300);
  EXPECT_LE(frames, 302);
  EXPECT_EQ(1, BootDrawStep::IsTitleStarted());
  EXPECT_EQ(1, links_.closes);  // asked the dialog to close itself (menu state 17 = 21)
  EXPECT_EQ(47, title_->GetState());
  EXPECT_EQ(0.0f, title_->GetAutoAdvanceTime());
}

TEST_F(TitleStepTest, WithoutASignedInUserPlayWithoutSavingGoesStraightToTheLogo) {
  links_.autoAnswer = 1;
  ASSERT_TRUE(RunToState(48, 40));
  EXPECT_EQ(65000, links_.LastText());
  EXPECT_EQ(1, links_.menu[84]);
  ASSERT_TRUE(RunToState(37, 3));
  EXPECT_EQ(0, Game().saveEnabled);
  EXPECT_TRUE(save_.loads.empty());  // the save data is never read
  ASSERT_TRUE(RunToState(62, 40));
  EXPECT_EQ(0, Game().onlineMode);
  EXPECT_EQ(nullptr, title_->GetChildItem());
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(62, title_->GetState());  // the title menu waits for a choice
}

struct VersionCase {
  const char* name;
  tl_int32 version;
  tl_uint32 switches;
  tl_int32 end;
  bool readable = true;
};

TEST_F(TitleStepTest, OptionDataOfANewerVersionEndsAtANoticeThatStays) {
  const VersionCase cases[] = {
      {"version 19 plays on", 19, 0, 38},
      {"version 20 stops", 20, 0, 15},
      {"a forced version failure stops", 3, TitleStep_forWin32::kFailOptionVersion, 15},
      // Option data that cannot be read counts as none: the defaults, and play goes on.
      {"unreadable option data", 25, 0, 38, false},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    links_.signIn = 1;
    links_.autoAnswer = 1;
    links_.optionVersion = c.version;
    links_.optionReadable = c.readable;
    title_->SetFailureSwitches(c.switches);
    ASSERT_TRUE(RunToState(c.end, 400));
    EXPECT_EQ((std::vector<tl_int32>{10}), save_.loads);  // the option slot, once
    EXPECT_EQ(1, links_.systemDataReads);
    EXPECT_EQ(c.readable ? 0 : 1, links_.optionBlockResets);
    if (c.end == 15) {
      EXPECT_EQ(45001, links_.LastText());
      EXPECT_EQ(6, links_.dialogs.back().type);
      for (int i = 0; i < 100; ++i) Frame();
      EXPECT_EQ(15, title_->GetState());
    }
  }
}

struct SwitchCase {
  tl_uint32 switches;
  tl_int32 result;
  bool broken;
};

TEST_F(TitleStepTest, EachFailureSwitchForcesItsCodeOnTheOptionSlotRead) {
  const SwitchCase cases[] = {
      {TitleStep_forWin32::kFailOptionMissing, 3, true},
      {TitleStep_forWin32::kFailOptionRead, 9, false},
      {TitleStep_forWin32::kFailOptionBroken, 2, false},
      {TitleStep_forWin32::kFailOptionMissing | TitleStep_forWin32::kFailOptionRead, 3, true},
      {0, 0, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.switches);
    Restart();
    links_.signIn = 1;
    links_.autoAnswer = 1;
    title_->SetFailureSwitches(c.switches);
    ASSERT_TRUE(RunToState(4, 60));
    ASSERT_TRUE(RunUntil([&] { return title_->GetState() != 4; }, 60));
    EXPECT_EQ(c.result, title_->GetLastJobResult());
    EXPECT_EQ(c.broken, title_->IsDataBroken());
    EXPECT_EQ(c.result == 0, title_->IsOptionDataHeld());
    EXPECT_EQ(c.result == 2 || c.result == 3 ? TitleStep_forWin32::kNeededBytes : 0, title_->GetBytesNeeded());
  }
}

TEST_F(TitleStepTest, TheStorageStepReadsTheOnlineNameOfASignedInUserOnly) {
  const struct {
    tl_int32 signIn;
    tl_int32 state;  // reached after the sign-in check
    int reads;
  } cases[] = {{1, 4, 1}, {2, 4, 1}, {0, 37, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signIn);
    Restart();
    links_.signIn = c.signIn;
    links_.autoAnswer = 1;
    save_.loadStatus = [](tl_int32) { return 42; };
    ASSERT_TRUE(RunToState(c.state, 60));
    EXPECT_EQ(c.reads, links_.onlineNameReads);
  }
}

TEST_F(TitleStepTest, AJobResultThatNoStateListsLeavesTheStepWaiting) {
  links_.signIn = 1;
  links_.autoAnswer = 1;
  save_.loadStatus = [](tl_int32) { return 42; };
  ASSERT_TRUE(RunToState(4, 60));
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(4, title_->GetState());
}

// An erased slot is zeros but for the save library's digest over its last 16 bytes; the
// profile entry (slot 10) holds no character and is never read as one.
TEST_F(TitleStepTest, RestoringSlotsClearsTheFlagOfAnImageOfZerosWithoutReadingIt) {
  const struct {
    const char* name;
    bool digest;
  } cases[] = {{"zeros", false}, {"zeros and the digest", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    links_.signIn = 1;
    links_.autoAnswer = 1;
    // The two option-slot reads find no save data; then the restore reads slots 0..10.
    save_.loadStatus = [&](tl_int32 slot) {
      if (save_.loads.size() <= 2) return 2;
      return slot <= 1 || slot == 10 ? 0 : 3;
    };
    const bool digest = c.digest;
    save_.fillImage = [digest](tl_uint8* image, tl_int32 slot) {
      std::memset(image, slot == 1 ? 0xFF : slot == 10 ? 0x13 : 0, GameMan::kSlotImageSize);
      if (slot == 0 && digest) std::memset(image + GameMan::kSlotImageSize - 16, 0xA5, 16);
    };
    ASSERT_TRUE(RunToState(30, 400));
    EXPECT_EQ(45300, links_.LastText());
    ASSERT_TRUE(RunToState(33, 100));
    EXPECT_EQ((std::vector<tl_int32>{10, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), save_.loads);
    // Slot 0 is cleared unread; slot 1 was read and found broken; slot 10 is not read.
    EXPECT_EQ(1, save_.slotReads);
    ASSERT_EQ(10u, save_.slotFlags.size());
    for (const auto& flag : save_.slotFlags) EXPECT_FALSE(flag.second) << flag.first;
  }
}

// A file cut short: slot 0 reads, the slots past the cut read as damaged (2). The restore
// keeps slot 0 and reads on past the damaged ones to the settings save; the question
// starts on "No" (menu state 84 = 1).
TEST_F(TitleStepTest, ARestoreReadsOnPastDamagedSlotsAndKeepsTheSoundOnes) {
  links_.signIn = 1;
  links_.autoAnswer = 1;
  save_.loadStatus = [&](tl_int32 slot) {
    if (save_.loads.size() <= 2) return 2;
    return slot == 0 ? 0 : 2;
  };
  save_.fillImage = [](tl_uint8* image, tl_int32 slot) {
    std::memset(image, slot == 0 ? 0x11 : 0, GameMan::kSlotImageSize);
  };
  ASSERT_TRUE(RunToState(30, 400));
  EXPECT_EQ(45300, links_.LastText());
  EXPECT_EQ(1, links_.menu[84]);
  ASSERT_TRUE(RunToState(33, 100));
  EXPECT_EQ((std::vector<tl_int32>{10, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), save_.loads);
  EXPECT_NE(45111, links_.LastText());
  // Only the sound slot's image was read (this fake's bytes are no character: its flag
  // stays clear); the damaged ones are cleared unread.
  EXPECT_EQ(1, save_.slotReads);
  ASSERT_EQ(10u, save_.slotFlags.size());
  for (const auto& flag : save_.slotFlags) EXPECT_FALSE(flag.second) << flag.first;
}

// The restore's save writes over the damaged file, which the save library keeps aside
// first: a notice then names the copy by its file name (a body of text, with the second
// notice's buttons) and its answer goes on to the title. A save that kept no copy goes
// straight on.
TEST_F(TitleStepTest, ARestoreThatKeptTheDamagedFileAsideNamesTheCopy) {
  struct Case {
    const tl_wchar* kept;
    const char16_t* notice;
  };
  const Case cases[] = {
      {u"Z:\\saves\\GLOAM0005.sl2.damaged-20270103-101500",
       u"The damaged save data is kept in the save folder as GLOAM0005.sl2.damaged-20270103-101500."},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept ? "kept" : "none");
    Restart();
    links_.signIn = 1;
    links_.autoAnswer = 1;
    save_.loadStatus = [](tl_int32 slot) { return slot == 0 ? 0 : 2; };
    save_.optionRecord = true;
    Game().saveSlotIndex = 0;
    // The save keeps the damaged file aside as it writes (once).
    save_.onSaveDone = [&] {
      if (c.kept) SaveLoad2::SLTellKeptAside(u"Z:\\saves\\GLOAM0005.sl2", c.kept);
      save_.onSaveDone = nullptr;
    };
    ASSERT_TRUE(RunToState(33, 400));
    const size_t before = links_.dialogs.size();
    ASSERT_TRUE(RunToState(37, 200)) << title_->GetState();
    // After the saving note (47112), the notice when a copy was kept, and nothing else.
    std::vector<DialogShown> after(links_.dialogs.begin() + before, links_.dialogs.end());
    ASSERT_EQ(c.notice ? 2u : 1u, after.size());
    EXPECT_EQ(47112, after[0].textId);
    if (c.notice) {
      EXPECT_EQ(std::u16string(c.notice), after[1].text);
      EXPECT_EQ(1, after[1].type);
      EXPECT_EQ(1, after[1].param1);
    }
  }
}

// "No" to the restore goes on to the title without saving and reads nothing more: the
// file stays as it is, and the question is not asked again.
TEST_F(TitleStepTest, NoToTheRestorePlaysWithoutSavingAndAsksNoMore) {
  links_.signIn = 1;
  links_.autoAnswer = 2;
  save_.loadStatus = [](tl_int32) { return 2; };
  ASSERT_TRUE(RunToState(30, 400));
  ASSERT_TRUE(RunToState(37, 10));
  EXPECT_EQ(0, Game().saveEnabled);
  const size_t loads = save_.loads.size();
  ASSERT_TRUE(RunToState(62, 400));
  EXPECT_EQ(loads, save_.loads.size());
  tl_int32 asked = 0;
  for (const auto& d : links_.dialogs) asked += d.textId == 45300 ? 1 : 0;
  EXPECT_EQ(1, asked);
}

// A saves folder that cannot be made: the option load fails (9) and, instead of the
// retry question (45121) and its endless retries, the title asks whether to play on
// without saving; "yes" goes to the logo with saving off and reads nothing more, "no"
// asks again from the sign-in check. With the folder there, the retry question stays.
bool g_folderMissing = true;
bool FolderMissing() { return g_folderMissing; }

TEST_F(TitleStepTest, AMissingSavesFolderOffersTheGameWithoutSaving) {
  struct Case {
    bool missing;
    tl_int32 answer, state, text;
  };
  for (const Case& c : {Case{true, 1, 37, TitleFlow::kNoSavesFolderText}, Case{true, 2, 48, TitleFlow::kNoSavesFolderText},
                        Case{false, 1, 18, 45121}}) {
    SCOPED_TRACE(c.missing);
    SCOPED_TRACE(c.answer);
    Restart();
    g_folderMissing = c.missing;
    SetSavesFolderMissing(&FolderMissing);
    links_.signIn = 1;
    save_.loadStatus = [](tl_int32) { return 9; };
    ASSERT_TRUE(RunUntil([&] { return links_.LastText() == c.text; }, 400));
    EXPECT_EQ(c.missing ? 48 : 18, title_->GetState());
    links_.Answer(c.answer);
    const size_t loads = save_.loads.size();
    if (c.answer == 2) {
      // Asked again, after the folder is tried again through the sign-in check.
      links_.dialogs.clear();
      ASSERT_TRUE(RunUntil([&] { return links_.LastText() == c.text; }, 400));
      EXPECT_EQ(c.state, title_->GetState());
    } else if (c.missing) {
      ASSERT_TRUE(RunToState(c.state, 10));
      EXPECT_EQ(0, Game().saveEnabled);
      links_.autoAnswer = 1;  // the notices on the way to the title
      ASSERT_TRUE(RunToState(62, 400));
      EXPECT_EQ(loads, save_.loads.size());
    } else {
      Frame();
      EXPECT_NE(48, title_->GetState());
    }
  }
  SetSavesFolderMissing(nullptr);
}

TEST_F(TitleStepTest, ALoadChildThatReturnsNoMapPlaysTheFirstMapAndTheEndingRestartsPlay) {
  links_.autoAnswer = 1;
  links_.child = [](FlowChild kind, tl_int32* mapToPlay) -> Task* {
    return new (TLGetDefaultHeap()) ScriptedTask([kind, mapToPlay] {
      if (kind == FlowChild::kLoadGame) *mapToPlay = -1;
      return true;
    });
  };
  ASSERT_TRUE(RunToState(62, 400));
  InGameStep* game = title_->GetInGameStep();
  ASSERT_NE(nullptr, game);
  links_.SetTitleResult(3);
  ASSERT_TRUE(RunToState(65, 20));
  EXPECT_EQ(TitleStep_forWin32::kLoadGameDefaultMap, game->GetChosenMapId());
  EXPECT_EQ(1, game->GetPlayingWord());
  EXPECT_EQ(5, title_->GetCallerType());
  EXPECT_EQ(nullptr, title_->GetChildItem());

  // The visit ends (no in-world step here) with the ending asked for.
  Game().endingRequested = 1;
  ASSERT_TRUE(RunToState(66, 60));
  ASSERT_TRUE(RunToState(65, 20));
  EXPECT_EQ(0, Game().endingRequested);
  EXPECT_EQ(TitleStep_forWin32::kAfterEndingMap, game->GetChosenMapId());
  EXPECT_EQ((std::vector<FlowChild>{FlowChild::kLoadGame, FlowChild::kEnding}), links_.children);

  // After play the flow returns to its start.
  ASSERT_TRUE(RunToState(0, 60));
  EXPECT_EQ((std::vector<tl_int32>{0x0A020000, 0x12010000}), links_.visitMaps);
  EXPECT_EQ(1, Game().saveEnabled);
  EXPECT_EQ(1, Game().onlineMode);
}

// Each arrival at the title drops the last game's event flags, before its menu: a new
// game there starts from none. Play and the ending between two arrivals do not (the load
// reads the slot's own flags; the ending keeps the ones a new cycle keeps).
TEST_F(TitleStepTest, EveryArrivalAtTheTitleClearsTheEventFlagsOnceAndPlayDoesNot) {
  links_.autoAnswer = 1;
  links_.child = [](FlowChild, tl_int32*) -> Task* { return new (TLGetDefaultHeap()) ScriptedTask([] { return true; }); };
  EXPECT_EQ(0, links_.allFlagClears);
  ASSERT_TRUE(RunToState(62, 400));
  EXPECT_EQ(1, links_.allFlagClears);
  links_.SetTitleResult(3);
  ASSERT_TRUE(RunToState(65, 20));
  Game().endingRequested = 1;
  ASSERT_TRUE(RunToState(66, 60));
  ASSERT_TRUE(RunToState(0, 80));
  EXPECT_EQ(1, links_.allFlagClears);
  ASSERT_TRUE(RunToState(62, 400));
  EXPECT_EQ(2, links_.allFlagClears);
}

struct LossCase {
  const char* name;
  bool linkLost, signInChanged;
  tl_uint8 storageLost;
  tl_int32 flow, text;
};

// At the title menu a lost link, a changed sign-in or lost storage explains itself and,
// once answered, starts the flow again.
TEST_F(TitleStepTest, LossesAtTheTitleLeadThroughTheirFlowsBackToTheStart) {
  const LossCase cases[] = {
      {"link lost", true, false, 0, 54, 65230},
      {"sign-in changed", false, true, 0, 58, 65005},
      {"storage lost", false, false, 1, 56, 65205},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    links_.autoAnswer = 1;
    ASSERT_TRUE(RunToState(62, 400));
    // The flows need the online and save modes on.
    Game().onlineMode = 1;
    Game().saveEnabled = 1;
    links_.autoAnswer = -1;
    links_.linkLost = c.linkLost;
    links_.signInChanged = c.signInChanged;
    links_.storageLost = c.storageLost;
    Frame();
    EXPECT_EQ(c.flow, title_->GetState());
    EXPECT_EQ(0, title_->GetCallerType());
    Frame();
    EXPECT_EQ(c.flow + 1, title_->GetState());
    EXPECT_EQ(c.text, links_.LastText());
    EXPECT_EQ(1, links_.dialogs.back().type);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(c.flow + 1, title_->GetState());  // the notice waits for its answer
    links_.Answer(0);
    Frame();
    EXPECT_EQ(0, title_->GetState());
  }
}

TEST_F(TitleStepTest, ADestroyedTitleStepLeavesNoChildMenuOrCapsuleBehind) {
  links_.autoAnswer = 1;
  ASSERT_TRUE(RunToState(46, 400));
  ASSERT_NE(nullptr, title_->GetChildItem());
  item_->SetState(TaskItem::kStateFinished);
  for (TaskItem*& item : held_) ReleaseTask(item);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(0, Game().networkWatch);
  EXPECT_EQ(nullptr, manager_->GetLine(2)->GetHead());
  EXPECT_EQ(nullptr, manager_->GetLine(3)->GetHead());
  EXPECT_TRUE(links_.live.empty());
  EXPECT_EQ(links_.created.size(), links_.destroyed.size());
  EXPECT_FALSE(InGameStep::DoMenusExist());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace testing {
namespace {

// The step's debug node under the task manager's page.
TEST(TitleStepDebugNode, ShowsTheStateAndTogglesTheFailureSwitches) {
  DbgMenuStaticLabelNode root(u"root");
  TaskManImp::Create(&root);
  FakeFlowLinks links;
  SetGameFlowLinks(&links);
  GameMan::Create();
  {
    TitleStep_forWin32* step = new (TLGetDefaultHeap()) TitleStep_forWin32();
    DbgMenuStaticLabelNode* node = step->GetDebugNode();
    ASSERT_NE(nullptr, node);
    DbgMenuStaticLabelNode* page = TaskManImp::GetInstance()->GetDebugNode();
    EXPECT_EQ(node, page->GetChild(page->GetChildCount() - 1));
    EXPECT_EQ(u"Title Step Win32", dbgmenutest::Title(*node));
    ASSERT_EQ(32u, node->GetChildCount());  // 4 + label + 10 + label + 16 switches
    EXPECT_EQ(u"Title - NowStep : STEP_NO_InitMenu ", dbgmenutest::DrawnLine(*node->GetChild(0)));
    EXPECT_EQ(u"======360======", dbgmenutest::DrawnLine(*node->GetChild(4)));
    EXPECT_EQ(u"サインイン状態：サインインしていない", dbgmenutest::DrawnLine(*node->GetChild(5)));
    EXPECT_EQ(u"呼び出し元タイプ:0", dbgmenutest::DrawnLine(*node->GetChild(14)));
    EXPECT_EQ(u"===============", dbgmenutest::DrawnLine(*node->GetChild(15)));

    DbgMenuItem* missing = node->GetChild(16 + 7);  // 0x40
    EXPECT_EQ(u"ロードデータ＿データなし:0", dbgmenutest::DrawnLine(*missing));
    missing->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
    EXPECT_EQ(0x40u, step->GetFailureSwitches());
    EXPECT_EQ(u"ロードデータ＿データなし:1", dbgmenutest::DrawnLine(*missing));
    missing->Update(dbgmenutest::Input(DbgMenuInput::kIncrease | DbgMenuInput::kDecrease), 0);
    EXPECT_EQ(0x40u, step->GetFailureSwitches());  // both directions: no change
    node->GetChild(16)->Update(dbgmenutest::Input(DbgMenuInput::kDecrease), 0);  // 0x8000
    EXPECT_EQ(0x8040u, step->GetFailureSwitches());
    missing->Update(dbgmenutest::Input(DbgMenuInput::kReset | DbgMenuInput::kIncrease), 0);
    EXPECT_EQ(0x8000u, step->GetFailureSwitches());

    const tl_size before = page->GetChildCount();
    Task::Release(step);
    EXPECT_EQ(before - 1, page->GetChildCount());
  }
  TaskManImp::Destroy();
  GameMan::Destroy();
  SetGameFlowLinks(nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
