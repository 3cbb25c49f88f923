/*
 * Runs the new-game, face-editing and load-game steps against faked menus, dialogs, movies and
 * save slots. A test plays the user by writing menu words or answering dialogs, then runs frames
 * until the step reaches a state or its item finishes. The outcome is read from two places: the
 * title result, where 4 means back to the title, and map_, which the step fills when play is to
 * begin. Tests that loop over cases rebuild the fixture by hand at the top of each pass, so no
 * case sees the menu words, slots or map of the one before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Task/FaceGenStep.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/LoadGameStep.h"
#include "Source/Task/NewGameStep.h"
#include "Source/Task/tests/ChildFlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

class ChildStepFixture : public FlowFixture {
 protected:
  // The base set-up runs first and the two links are installed after it, so these fakes are the
  // ones in force when a test begins. Both are handed over by address and have to stay where they
  // are while a step runs.
  void SetUp() override {
    FlowFixture::SetUp();
    SetGameFlowLinks(&child_);
    GameMan::SetLinks(&slots_);
  }
  void UseSlots(std::initializer_list<tl_int32> slots) {
    for (tl_int32 slot : slots) slots_.slotFlags[slot] = true;
  }
  // The map pointer is handed over before the task starts, so the step has somewhere to put its
  // result from its first frame. The face-editing tests start their step without this call.
  template <class T>
  T* StartChild(T* step) {
    step->HandOver(nullptr, &map_);
    item_ = StartTask(step, 2, 0);
    held_.push_back(item_);
    return step;
  }
  // Gives up after the limit and returns false, so a step that hangs fails its test rather than
  // blocking the run. Some callers pass a small limit to show that a change takes effect within a
  // few frames.
  bool RunToState(const Step<NewGameStep>* step, tl_int32 state, int limit = 200) {
    return RunUntil([&] { return step->GetState() == state; }, limit);
  }
  bool RunToEnd(int limit = 200) {
    return RunUntil([&] { return item_->IsFinished(); }, limit);
  }

  ChildFlowLinks child_;
  SlotSaveLinks slots_;
  TaskItem* item_ = nullptr;
  // Stays -1 until a step chooses a map, which is how the tests tell a return to the title from a
  // start of play.
  tl_int32 map_ = -1;
};

// ---- new game

class NewGameStepTest : public ChildStepFixture {
 protected:
  NewGameStep* Start() { return StartChild(new (TLGetDefaultHeap()) NewGameStep()); }
};

// With all ten slots used the step asks before going on. Answers 0 and 2 end with title result 4
// and no map, while answer 1 leads to the slot list and a slot to overwrite.
TEST_F(NewGameStepTest, TenUsedSlotsWarnAndAnswersZeroAndTwoReturnToTheTitle) {
  for (tl_int32 answer : {0, 2, 1}) {
    SCOPED_TRACE(answer);
    TearDown();
    // Assigned in place after TearDown, so the fake keeps its address and SetUp can install it
    // again with fresh contents.
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    UseSlots({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    NewGameStep* step = Start();
    ASSERT_TRUE(RunToState(step, 15));
    EXPECT_EQ(10, step->GetUsedSlotCount());
    EXPECT_EQ(45400, child_.LastText());
    EXPECT_EQ(2, child_.dialogs.back().type);
    EXPECT_EQ(1, child_.dialogs.back().param1);
    EXPECT_EQ(2, child_.dialogs.back().param2);
    EXPECT_EQ(1, child_.menu[84]);
    EXPECT_EQ((std::vector<tl_int32>{111116}), child_.sounds);  // sound 11111 as music
    child_.Answer(answer);
    if (answer == 1) {
      // Goes on to the slot list: ten entries from the profile summary. The chosen
      // slot's character is replaced by a new one (row 0, then the gift and third rows)
      // and that slot is the one saved into.
      ASSERT_TRUE(RunToState(step, 17, 5));
      EXPECT_EQ(10u, child_.slotList.size());
      EXPECT_EQ(3, child_.menu[29]);
      // These three bytes pick the character rows: 3, 5 and 7 give 2003, 2105 and 2407. At the
      // slot choice the first row is 0 whatever the first byte says; 2003 appears once the
      // creation screen is done.
      child_.creation[0] = 3;
      child_.creation[1] = 5;
      child_.creation[2] = 7;
      // No frame runs between these writes, so the step sees the list closed, a choice made and
      // slot 4 all at once.
      child_.menu[29] = 0;
      child_.menu[267] = 1;
      child_.menu[263] = 4;
      ASSERT_TRUE(RunToState(step, 20, 5));
      EXPECT_EQ((std::vector<tl_int32>{0, 2105, 2407}), child_.charaRows);
      EXPECT_TRUE(child_.keptGenderRows.empty());  // a new character takes the rows' gender
      EXPECT_EQ(4, Game().saveSlotIndex);
      EXPECT_EQ(-1, Game().returnPointEntityId);
      // Emptied so that the next comparison holds just the rows applied when the creation screen
      // closes.
      child_.charaRows.clear();
      child_.menu[30] = 0;
      // The screen closing with 9 in this item means creation is done. The tests below use 8 for
      // face editing, and -1, 0, 3 and 7 for a cancelled sheet.
      child_.menu[91] = 9;
      ASSERT_TRUE(RunToEnd());
      EXPECT_EQ((std::vector<tl_int32>{2003, 2105, 2407}), child_.charaRows);
      // The sheet's rows never undo the gender chosen on it.
      EXPECT_EQ((std::vector<tl_int32>{2003, 2105, 2407}), child_.keptGenderRows);
      EXPECT_EQ(4, Game().saveSlotIndex);  // no slot is free: the chosen one stays
      EXPECT_EQ(NewGameStep::kOpeningMap, map_);
      continue;
    }
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(4, child_.GetTitleResult());
    EXPECT_EQ(-1, map_);
    EXPECT_EQ((std::vector<tl_int32>{NewGameStep::kMenuSoundId}), child_.stoppedSounds);
  }
}

TEST_F(NewGameStepTest, WithoutACharacterTheFirstTimeScreensComeFirst) {
  for (bool slotUsed : {false, true}) {
    SCOPED_TRACE(slotUsed);
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    // With a character, only the system property asks for the screens.
    if (slotUsed) UseSlots({6});
    // With slot 6 used, the missing character no longer brings up the first-time screens, so this
    // property has to. Both passes then walk the same screens and differ in the used-slot count at
    // the end.
    child_.makeOptionData = slotUsed;
    NewGameStep* step = Start();
    ASSERT_TRUE(RunToState(step, 6));
    EXPECT_EQ(1, child_.menu[59]);  // the brightness screen
    child_.menu[59] = 0;
    ASSERT_TRUE(RunToState(step, 8, 5));
    EXPECT_EQ(15, child_.menu[19]);  // the option screen
    EXPECT_EQ(1, child_.menu[146]);
    child_.optionReturn = 1;  // back from the options: the brightness screen again
    child_.menu[19] = 0;
    ASSERT_TRUE(RunToState(step, 6, 5));
    child_.menu[59] = 0;
    ASSERT_TRUE(RunToState(step, 8, 5));
    // optionReturn is not set back by the test, so this second close goes forward only if the 1
    // from the first has been used up by then.
    child_.menu[19] = 0;
    ASSERT_TRUE(RunToState(step, 10, 5));
    EXPECT_EQ(1, child_.menu[177]);  // the PC settings
    EXPECT_EQ(1, child_.pcRequest);
    child_.menu[177] = 0;
    ASSERT_TRUE(RunToState(step, 12, 5));
    EXPECT_EQ(1, child_.menu[176]);  // the key configuration
    child_.menu[176] = 0;
    ASSERT_TRUE(RunToState(step, 20, 10));  // then the slot check and creation
    EXPECT_EQ(slotUsed ? 1 : 0, step->GetUsedSlotCount());
  }
}

// No slot is marked used, which brings up the brightness screen at state 6 without further set-up.
TEST_F(NewGameStepTest, BackFromTheBrightnessScreenReturnsToTheTitle) {
  NewGameStep* step = Start();
  ASSERT_TRUE(RunToState(step, 6));
  child_.brightnessReturn = 1;
  child_.menu[59] = 0;
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(4, child_.GetTitleResult());
  EXPECT_EQ(-1, map_);
}

TEST_F(NewGameStepTest, ACancelledCreationReturnsResultFourAndNoMap) {
  // The sheet left untouched (its item still -1), or left after a name was typed or a
  // list decided (the item holds that row): either way back to the title, never a wait.
  for (const tl_int32 item : {-1, 0, 3, 7}) {
    SCOPED_TRACE(item);
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    // One used slot is enough to skip the first-time screens, and fewer than ten avoids the
    // warning, so the step runs straight to the creation screen at state 20.
    UseSlots({0, 4});
    NewGameStep* step = Start();
    ASSERT_TRUE(RunToState(step, 20));
    EXPECT_EQ(1, child_.menu[30]);   // the creation screen runs
    EXPECT_EQ(-1, child_.menu[91]);  // no outcome yet
    child_.menu[91] = item;
    // The item is already written while the screen is still up. Staying at 20 shows that the
    // close, not the item, is what ends the wait.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(20, step->GetState());  // waits for the screen
    child_.menu[30] = 0;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(4, child_.GetTitleResult());
    EXPECT_EQ(-1, map_);
    EXPECT_TRUE(child_.charaRows.empty());
  }
}

// Slots 0, 1 and 5 are used, so the first free one is 2. With saving off no slot is taken: the
// index is -1 and slot 2 stays unused.
TEST_F(NewGameStepTest, DoneBuildsTheCharacterTakesTheFirstFreeSlotAndStartsAfterTheMovie) {
  struct Case {
    const char* name;
    tl_uint8 saveEnabled;
    tl_int32 thirdByte;
    tl_int32 slot;
    std::vector<tl_int32> rows;
  };
  const Case cases[] = {
      {"saving on", 1, 7, 2, {2003, 2105, 2407}},
      {"a third byte of 100 or more has no row", 1, 100, 2, {2003, 2105}},
      {"saving off", 0, 7, -1, {2003, 2105, 2407}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    UseSlots({0, 1, 5});
    Game().saveEnabled = c.saveEnabled;
    // Zeroed first so that the 1 read at the end must have been written by this run.
    Game().newGameInArea18 = 0;
    child_.creation[0] = 3;
    child_.creation[1] = 5;
    child_.creation[2] = c.thirdByte;
    child_.movieRuns = true;
    NewGameStep* step = Start();
    ASSERT_TRUE(RunToState(step, 20));
    child_.menu[30] = 0;
    child_.menu[91] = 9;
    ASSERT_TRUE(RunToState(step, 28, 10));
    EXPECT_EQ(c.rows, child_.charaRows);
    EXPECT_EQ(c.slot, Game().saveSlotIndex);
    EXPECT_EQ(c.slot >= 0, slots_.IsProfileSlotUsed(2));
    EXPECT_EQ(1, child_.assemblyRefreshes);
    EXPECT_EQ(1, child_.characterResets);
    EXPECT_EQ((std::vector<tl_int32>{2}), child_.movies);
    EXPECT_EQ(1280, child_.movieSize.first);
    EXPECT_EQ(720, child_.movieSize.second);
    // The map is still -1 while the movie plays. It is filled after the movie stops, so whoever
    // reads map_ cannot start play early.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(28, step->GetState());  // the opening movie plays
    EXPECT_EQ(-1, map_);
    child_.moviePlaying = false;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(NewGameStep::kOpeningMap, map_);
    EXPECT_EQ(1, Game().newGameInArea18);
    EXPECT_EQ(0, child_.GetTitleResult());
  }
}

TEST_F(NewGameStepTest, FaceEditRunsTheFaceChildAndReturnsToCreation) {
  UseSlots({0});
  NewGameStep* step = Start();
  ASSERT_TRUE(RunToState(step, 20));
  child_.menu[30] = 0;
  // Item 8 sends the step to state 21, where it runs a face-editing step as its child. The parent
  // stays there until the child's menu closes, then drops the child item and opens the creation
  // screen again.
  child_.menu[91] = 8;
  Frame();
  EXPECT_EQ(21, step->GetState());
  ASSERT_NE(nullptr, step->GetChildItem());
  FaceGenStep* face = dynamic_cast<FaceGenStep*>(step->GetChildItem()->GetTask());
  ASSERT_NE(nullptr, face);
  ASSERT_TRUE(RunUntil([&] { return face->GetState() == 3; }, 10));
  EXPECT_EQ(1, child_.menu[37]);  // the face-edit menu is open
  EXPECT_TRUE(child_.modelShown);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(21, step->GetState());
  child_.menu[37] = 0;  // the face-edit menu closes
  ASSERT_TRUE(RunToState(step, 20, 10));
  EXPECT_EQ(nullptr, step->GetChildItem());
  EXPECT_EQ(1, child_.menu[30]);
  EXPECT_EQ(8, child_.menu[91]);
  EXPECT_EQ(1, child_.menu[38]);
  EXPECT_EQ(0, child_.menu[37]);
}

// The lost link ends the step although the creation screen is still open, and the pending request
// is cleared on the way so that it does not outlast the step.
TEST_F(NewGameStepTest, ALostLinkWhileCreatingReturnsToTheTitle) {
  UseSlots({0});
  NewGameStep* step = Start();
  ASSERT_TRUE(RunToState(step, 20));
  child_.menu[17] = 2;  // a pending request, which goes
  child_.linkLost = true;
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(4, child_.GetTitleResult());
  EXPECT_EQ(0, child_.menu[17]);
  EXPECT_EQ(-1, map_);
}

// The option-save states, which no transition of the step enters, reached directly.
class NewGameAtState : public NewGameStep {
 public:
  // Overwrites the inherited state before the first frame, so the step begins there without
  // running the states that come earlier.
  explicit NewGameAtState(tl_int32 state) { state_ = state; }
};

TEST_F(NewGameStepTest, TheOptionSaveWaitReturnsToTheTitleOnNoJobAndOnTooLittleSpace) {
  struct Case {
    tl_int32 status;
    bool toTitle;
  };
  // Statuses 4 and 7 go back to the title with no movie played. Statuses 0 and 9 both go on to
  // state 28, so a failed option save does not stop a new game.
  for (const Case& c : {Case{4, true}, Case{7, true}, Case{0, false}, Case{9, false}}) {
    SCOPED_TRACE(c.status);
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    Game().saveSlotIndex = 1;
    slots_.saveStatus = c.status;
    NewGameStep* step = StartChild(new (TLGetDefaultHeap()) NewGameAtState(24));
    ASSERT_TRUE(RunToState(step, 25, 3));
    EXPECT_EQ(47110, child_.LastText());
    EXPECT_EQ(1, Game().inOwnWorld);
    if (c.toTitle) {
      ASSERT_TRUE(RunToEnd(100));
      EXPECT_EQ(4, child_.GetTitleResult());
      EXPECT_EQ(-1, map_);
      EXPECT_TRUE(child_.movies.empty());
    } else {
      // Done or failed, the road goes on to the opening movie.
      ASSERT_TRUE(RunToState(step, 28, 100));
      EXPECT_EQ(0, child_.GetTitleResult());
    }
  }
}

// ---- face editing

class FaceGenStepTest : public ChildStepFixture {
 protected:
  // Passing 1 gives the step an in-game step of its own, whose menus must be ready before the
  // preview opens. The other tests pass 0 and reach state 3 within five frames.
  FaceGenStep* Start(tl_int32 ownInGame) {
    FaceGenStep* step = new (TLGetDefaultHeap()) FaceGenStep(ownInGame);
    item_ = StartTask(step, 2, 0);
    held_.push_back(item_);
    return step;
  }
};

TEST_F(FaceGenStepTest, ThePreviewTurnsWithTheSticksAndTheResetInputResetsIt) {
  child_.activeUser = 5;  // pad slot 1
  FaceGenStep* step = Start(0);
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 3; }, 5));
  // Index 1 matches the pad slot of the active user. A full deflection turns the preview by
  // 0.02617994 a frame, and the other axis is negated, so 0.5 gives -0.01308997. The turn adds up:
  // two frames give 0.05235988 on the first axis.
  child_.analog26[1] = 1.0f;
  child_.analog27[1] = 0.5f;
  Frame();
  EXPECT_FLOAT_EQ(0.02617994f, child_.turnX);
  EXPECT_FLOAT_EQ(-0.5f * 0.02617994f, child_.turnY);
  Frame();
  EXPECT_FLOAT_EQ(2.0f * 0.02617994f, child_.turnX);
  // The sticks are still deflected in this frame, yet the turn reads 0 afterwards, so the reset
  // wins over the stick input.
  child_.Press(1, 96 + 19);
  Frame();
  EXPECT_EQ(1, child_.turnResets);
  EXPECT_EQ(0.0f, child_.turnX);
  EXPECT_EQ(0, child_.menu[30]);
  child_.menu[37] = 0;
  ASSERT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 5));
  // The model it made is let go, hidden and no longer the game data's.
  EXPECT_EQ((std::vector<FgModel*>{reinterpret_cast<FgModel*>(&child_.ownFace)}), child_.releasedFaces);
  EXPECT_EQ(nullptr, child_.gameDataFace);
  EXPECT_FALSE(child_.modelShown);
}

TEST_F(FaceGenStepTest, WaitsForItsInGameStepsMenus) {
  child_.filesLoad = true;  // the menu layouts stay loading
  FaceGenStep* step = Start(1);
  ASSERT_NE(nullptr, step->GetInGameStep());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(0, step->GetState());
  child_.filesLoad = false;
  child_.loading.clear();
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 3; }, 40));
  EXPECT_TRUE(step->GetInGameStep()->AreMenusReady());
}

TEST_F(FaceGenStepTest, AFaceModelOnTheMenuModelIsTakenAndNeverReleased) {
  // The address of this int merely serves as a recognizable pointer to compare with. It is not a
  // real model.
  int heldFace = 0;
  child_.menuModelFace = reinterpret_cast<FgModel*>(&heldFace);
  FaceGenStep* step = Start(0);
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 3; }, 5));
  EXPECT_EQ(child_.menuModelFace, step->GetFaceModel());
  EXPECT_FALSE(step->IsPreviewOwned());
  EXPECT_EQ(0, child_.faceModelsMade);
  child_.menu[37] = 0;
  ASSERT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 5));
  EXPECT_TRUE(child_.releasedFaces.empty());
  EXPECT_EQ(nullptr, child_.gameDataFace);  // never set
}

// Failing to make the model is not fatal: the step still reaches state 3, waits for the menu to
// close and ends, with nothing set up and nothing to release.
TEST_F(FaceGenStepTest, AFaceModelThatCannotBeMadeLeavesThePreviewHiddenAndTheStepEnds) {
  child_.canMakeFace = false;
  FaceGenStep* step = Start(0);
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 3; }, 5));
  EXPECT_FALSE(child_.modelShown);
  EXPECT_EQ(0, child_.setUps);
  child_.menu[37] = 0;
  ASSERT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 5));
  EXPECT_TRUE(child_.releasedFaces.empty());
}

// ---- load game

class LoadGameStepTest : public ChildStepFixture {
 protected:
  LoadGameStep* Start() { return StartChild(new (TLGetDefaultHeap()) LoadGameStep()); }
  // A slot image the game manager writes, with its map word replaced.
  std::vector<tl_uint8> SlotImage(tl_int32 mapWord) {
    std::vector<tl_uint8> image(GameMan::kSlotImageSize);
    Game().resumeMapUid = mapWord;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(Game().SerializeSaveSlot(image.data()));
    std::memcpy(image.data() + 4, &mapWord, 4);  // little-endian host
    return image;
  }
  // The callback holds its own copy of the image, so the caller's vector may go away before the
  // load happens. The buffer it is given must have room for the whole image.
  void LoadImage(const std::vector<tl_uint8>& image) {
    slots_.fillImage = [image](tl_uint8* buffer, tl_int32) { std::memcpy(buffer, image.data(), image.size()); };
  }
  // Runs the list and chooses the slot.
  void Choose(LoadGameStep* step, tl_int32 slot) {
    ASSERT_TRUE(RunUntil([&] { return step->GetState() == 5; }, 10));
    child_.menu[29] = 0;
    child_.menu[267] = 1;
    child_.menu[263] = slot;
  }
};

TEST_F(LoadGameStepTest, NoUsedSlotWarnsAndReturnsResultFourWithoutAMap) {
  LoadGameStep* step = Start();
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 4; }, 10));
  EXPECT_EQ(45120, child_.LastText());
  EXPECT_EQ(1, child_.dialogs.back().type);
  child_.Answer(1);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(4, child_.GetTitleResult());
  EXPECT_EQ(-1, map_);
  EXPECT_TRUE(save_.loads.empty() && slots_.loads.empty());
}

TEST_F(LoadGameStepTest, ASlotWhoseFlagIsClearIsIgnored) {
  UseSlots({2});
  LoadGameStep* step = Start();
  Choose(step, 5);
  // The list is closed and a choice is flagged, but slot 5 is not in use, so the step stays at
  // state 5 and starts no load. Changing the slot number alone is enough to let it go on.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(5, step->GetState());
  EXPECT_TRUE(slots_.loads.empty());
  child_.menu[263] = 2;
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 7; }, 5));
  EXPECT_EQ((std::vector<tl_int32>{2}), slots_.loads);
  EXPECT_EQ(2, Game().saveSlotIndex);
  EXPECT_EQ(47100, child_.LastText());
  EXPECT_EQ(1, child_.characterResets);
}

TEST_F(LoadGameStepTest, TheMapToPlayComesFromTheEndingFlagsTheReturnPointOrTheSlotHeader) {
  struct Case {
    const char* name;
    tl_int32 flag;
    tl_uint8 atReturnPoint;
    tl_int32 entity;
    tl_int32 overrideId;
    tl_int32 map;
  };
  // The sources are tried in a fixed order: ending flags 8143 and 8146 beat the return point, its
  // override beats its entity, and the slot's own map comes last. Entity 1812100 gives 0x12010000,
  // since 18 is hex 12 and the next digit is 1; override 1001500 gives 0x0A000000 in the same way.
  const Case cases[] = {
      {"an ending-area flag", 8143, 1, 1812100, -1, LoadGameStep::kEndingAreaMap},
      {"the last ending-area flag", 8146, 0, -1, -1, LoadGameStep::kEndingAreaMap},
      {"the return point", 8147, 1, 1812100, -1, 0x12010000},
      {"the return point's override", -1, 1, 1812100, 1001500, 0x0A000000},
      {"the slot's own map", -1, 0, 1812100, -1, 0x0F010000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    UseSlots({3});
    child_.setFlag = c.flag;
    slots_.headerWord2 = 77;
    Game().startAtReturnPoint = c.atReturnPoint;
    Game().returnPointEntityId = c.entity;
    Game().returnPointOverrideId = c.overrideId;
    LoadImage(SlotImage(0x0F010000));
    Game().startAtReturnPoint = 0;  // the slot's values come back with the read
    LoadGameStep* step = Start();
    Choose(step, 3);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.map, map_);
    EXPECT_EQ(77, child_.slotWord);
    EXPECT_EQ(0, child_.GetTitleResult());
    EXPECT_EQ(1, child_.eventBitClears);
  }
  EXPECT_EQ(0x12010000, LoadGameStep::MapOfReturnPoint(1812100));
}

TEST_F(LoadGameStepTest, AFailedLoadShowsTheWarningThenReturnsAndChangesNothing) {
  struct Case {
    const char* name;
    tl_int32 status;
    bool garbage;
  };
  // In the first case the load itself succeeds with status 0 and the image is refused afterwards.
  // The other two fail with statuses 9 and 3 before an image matters.
  for (const Case& c : {Case{"an image the slot reader refuses", 0, true}, Case{"a failed load", 9, false},
                        Case{"broken save data", 3, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    child_ = ChildFlowLinks();
    slots_ = SlotSaveLinks();
    held_.clear();
    map_ = -1;
    SetUp();
    UseSlots({1});
    if (c.garbage) {
      // A slot of a newer version than the reader knows.
      std::vector<tl_uint8> image(GameMan::kSlotImageSize, 0);
      image[0] = GameMan::kSlotVersion + 1;
      LoadImage(image);
    }
    const tl_int32 status = c.status;
    slots_.loadStatus = [status](tl_int32) { return status; };
    // Marker values that a partly applied slot would overwrite. Reading them back unchanged shows
    // that a failed load leaves the running game's values alone.
    Game().startAtReturnPoint = 1;
    Game().returnPointEntityId = 1234567;
    LoadGameStep* step = Start();
    Choose(step, 1);
    ASSERT_TRUE(RunUntil([&] { return step->GetState() == 4; }, 100));
    EXPECT_EQ(45120, child_.LastText());
    EXPECT_EQ(1, child_.dialogs.back().param1);
    child_.Answer(1);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(4, child_.GetTitleResult());
    EXPECT_EQ(-1, map_);
    EXPECT_EQ(1, Game().startAtReturnPoint);
    EXPECT_EQ(1234567, Game().returnPointEntityId);
    EXPECT_EQ(0, child_.slotWord);
  }
}

// Status 4 ends the step with title result 4, whereas statuses 3 and 9 above first stop at the
// warning in state 4.
TEST_F(LoadGameStepTest, APollThatFindsNoJobReturnsToTheTitleRatherThanWaitForever) {
  UseSlots({1});
  slots_.loadStatus = [](tl_int32) { return 4; };
  LoadGameStep* step = Start();
  Choose(step, 1);
  ASSERT_TRUE(RunToEnd(100));
  EXPECT_EQ(4, child_.GetTitleResult());
  EXPECT_EQ(-1, map_);
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
