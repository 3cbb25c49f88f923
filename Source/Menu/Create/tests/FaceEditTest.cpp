// The face editor's rows (sliders kept to 0..254, wrapping choices, the hairstyle taken
// over at opening, restore), the transitions that finish it, and the detailed editor's
// parameter table, bounds, pages and re-sends.
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/Create/ZarnMenuDlgFaceEdit.h"
#include "Source/Menu/Create/ZarnMenuDlgFaceEditDetail.h"
#include "Source/Menu/Create/tests/CreateTestSupport.h"
#include "Source/Menu/FadeMan.h"

namespace NS_ZARN::createtest {
namespace {

using VaRerez::VaRerezValue;

// Every test gets a fresh dialog, built after the base fixture has made the managers, the local
// player and the recording target, and deleted before they go. The dialog therefore never outlives
// what it works on.
class FaceEditTest : public CreateTest {
 protected:
  void SetUp() override {
    CreateTest::SetUp();
    dialog = new ZarnMenuDlgFaceEdit();
  }
  void TearDown() override {
    delete dialog;
    CreateTest::TearDown();
  }
  ZarnMenuDlgFaceEdit* dialog = nullptr;
};

TEST_F(FaceEditTest, SliderRowsStayWithinTheirRangeAndSoundOnlyWhenTheyMoveInside) {
  // A step that ends on a limit is silent even when the value moved: 250 + 5 is cut to 254 and
  // plays nothing, while 100 + 5 = 105 plays 400. Row 2 sends no parameter when it moves; its
  // value goes out only when the row is decided.
  const struct {
    tl_int32 row, start, d, end;
    std::vector<tl_int32> sounds;
    tl_int32 param;  // the parameter written with the new value (-1: none)
  } cases[] = {
      {2, 250, 5, 254, {}, -1},   {2, 3, -5, 0, {}, -1},      {2, 100, 5, 105, {400}, -1},
      {3, 252, 5, 254, {}, 101},  {4, 2, -5, 0, {}, 102},     {5, 10, -5, 5, {400}, 104},
  };
  for (const auto& c : cases) {
    // Any row other than 2, 3 and 4 falls through to deformation, so a case for a further row
    // needs its own branch here.
    tl_int32* value = c.row == 2 ? &dialog->similarity : c.row == 3 ? &dialog->age : c.row == 4 ? &dialog->gender
                                                                                                   : &dialog->deformation;
    *value = c.start;
    dialog->m_cursorRow = c.row;
    target.writes.clear();
    TakeSounds();
    dialog->AdjustRow(c.d);
    EXPECT_EQ(*value, c.end) << "row " << c.row << " from " << c.start;
    EXPECT_EQ(TakeSounds(), c.sounds) << "row " << c.row << " from " << c.start;
    if (c.param < 0) {
      EXPECT_TRUE(target.writes.empty());
    } else {
      // The write carries the value after clamping, and it happens on a silent step too: 252 + 5
      // on row 3 sends {101, 254}.
      EXPECT_EQ(target.writes, (std::vector<std::pair<tl_int32, tl_int32>>{{c.param, c.end}}));
    }
  }
}

TEST_F(FaceEditTest, BaseFaceHairstyleAndColourRowsWrapWithinTen) {
  // On these rows only the direction of the step counts, not its size. From 9 a step of +5 goes
  // one entry on and wraps to 0, where adding 5 modulo 10 would give 4; -5 then leads back to 9.
  for (tl_int32 row : {0, 6, 7}) {
    tl_int32* value = row == 0 ? &dialog->selectedBaseFace : row == 6 ? &dialog->hairIndex : &dialog->hairColourIndex;
    dialog->m_cursorRow = row;
    *value = 9;
    dialog->AdjustRow(5);
    EXPECT_EQ(*value, 0) << "row " << row;
    dialog->AdjustRow(-5);
    EXPECT_EQ(*value, 9) << "row " << row;
  }
  // The hairstyle row sets the hairstyle of the gender's table and tells the instance.
  player->param.Gender = 0;
  dialog->m_cursorRow = 6;
  dialog->hairIndex = 2;
  // The loop above has already stepped row 6, so its writes are dropped before the one that is
  // checked.
  target.writes.clear();
  dialog->AdjustRow(5);
  // Index 2 steps to 3, which for Gender 0 is item 3300. Three places have to agree afterwards:
  // HairType holds the index, slot 12 the item id, and parameter 96 of the instance gets the item
  // id, not the index.
  EXPECT_EQ(player->param.HairType, 3);
  EXPECT_EQ(player->equipGameData.GetSlotItemId(12), 3300);
  EXPECT_EQ(target.writes, (std::vector<std::pair<tl_int32, tl_int32>>{{96, 3300}}));
}

TEST_F(FaceEditTest, OpeningTakesTheHairstyleOverAndAnIndexAboveNineStepsToZero) {
  // Open looks the worn item up and turns it into an index, and an id it doesn't know, such as
  // 777, gives 0. Index 15 lies outside the ten choices of the row: one step up is past 9 and
  // lands on 0, one step down simply gives 14.
  const struct {
    tl_int32 hairId, index, up, down;
  } cases[] = {{2500, 15, 0, 14}, {1300, 3, 4, 2}, {3200, 2, 3, 1}, {777, 0, 1, 9}};
  for (const auto& c : cases) {
    // The slot is filled anew for each case because the AdjustRow calls of the case before have
    // put another hairstyle in it.
    player->equipGameData.SetSlot(12, c.hairId, -1, true);
    dialog->Open();
    EXPECT_EQ(dialog->hairIndex, c.index) << c.hairId;
    EXPECT_EQ(dialog->savedHairIndex, c.index) << c.hairId;
    // Opening also posts 1000 in state 264, the value the character sheet takes as a reset of the
    // preview's turn.
    EXPECT_EQ(menu->GetState(264), 1000);
    dialog->m_cursorRow = 6;
    dialog->AdjustRow(5);
    EXPECT_EQ(dialog->hairIndex, c.up) << c.hairId;
    // Back to the index found at opening, so that the step down doesn't start from the result of
    // the step up.
    dialog->hairIndex = c.index;
    dialog->AdjustRow(-5);
    EXPECT_EQ(dialog->hairIndex, c.down) << c.hairId;
  }
}

TEST_F(FaceEditTest, RestoreReappliesTheSavedBaseFaceEvenWhenItIsTheAppliedOne) {
  LoadFaceRows();
  player->param.Gender = 1;
  player->param.FaceType = 4;
  // lastCommittedBaseFace is a global that the fixture doesn't reset, so it is set here to match
  // the player's FaceType before the dialog opens.
  charcreate::lastCommittedBaseFace = 4;
  dialog->Open();
  dialog->ApplyBaseFace();
  EXPECT_EQ(dialog->appliedBaseFace, 4);
  // The block is changed by hand; the applied face is still 4.
  player->faceData.Shape()[0] = 0;
  // Counted after the first apply. The repeated apply must add nothing, and restoring with the
  // apply after it must add exactly one, which the check on rebuilds + 1 covers for both.
  const tl_int32 rebuilds = target.rebuilds;
  dialog->ApplyBaseFace();
  EXPECT_EQ(player->faceData.Shape()[0], 0) << "applied again without a change";
  // Row 8 is the restore row. It has to get past the comparison with appliedBaseFace, which is
  // still 4; otherwise the shape byte zeroed by hand would stay 0.
  dialog->m_cursorRow = 8;
  dialog->DecideRow();
  dialog->ApplyBaseFace();
  EXPECT_EQ(player->faceData.Shape()[0], 14) << "the male face of row 2304 (face row 704)";
  EXPECT_EQ(player->faceData.Texture()[0], 104);
  EXPECT_EQ(target.rebuilds, rebuilds + 1);
  // A female character takes the rows from 2310.
  player->param.Gender = 0;
  // Base face 2 of a female character is row 2310 + 2 = 2312, which points at face row 712, and
  // its shape byte is 10 + 12 = 22.
  dialog->selectedBaseFace = 2;
  dialog->ApplyBaseFace();
  EXPECT_EQ(player->param.FaceType, 2);
  EXPECT_EQ(player->faceData.Shape()[0], 22);
}

TEST_F(FaceEditTest, DecisionsSendTheInstanceItsCommandsAndTheDetailRowStepsOn) {
  dialog->similarity = 120;
  dialog->deformation = 30;
  dialog->m_cursorRow = 2;
  dialog->DecideRow();
  dialog->m_cursorRow = 1;
  dialog->DecideRow();
  // Deciding row 2 sends two parameters, similarity as 103 and then deformation as 104; deciding
  // row 1 sends 99 with 0. The recorded list checks the order as well as the values.
  EXPECT_EQ(target.writes, (std::vector<std::pair<tl_int32, tl_int32>>{{103, 120}, {104, 30}, {99, 0}}));
  dialog->m_cursorRow = 9;
  dialog->DecideRow();
  EXPECT_EQ(menu->GetState(37), 3);
  dialog->Cancel();
  EXPECT_EQ(menu->GetState(37), 5);
  // Each of the three decisions plays 100 and the cancel plays 200. State 37 tells the two ways
  // out apart: 3 for the detail row, 5 for the cancel.
  EXPECT_EQ(TakeSounds(), (std::vector<tl_int32>{100, 100, 100, 200}));
}

TEST_F(FaceEditTest, FinishingCommitsTheFaceAndReturningGoesBackToTheMainScreen) {
  // The face number 6 is what the finish has to leave in lastCommittedBaseFace further down.
  dialog->appliedBaseFace = 6;
  dialog->selectedBaseFace = 6;
  dialog->SetProperty(1016, VaRerezValue(1));
  EXPECT_EQ(dialog->requestedTransition, 2);
  FadeMan* fades = FadeMan::GetInstance();
  ASSERT_NE(fades, nullptr);
  // The first update only takes the request over and starts the fade. The transition is completed
  // by a later update that finds the fade over.
  dialog->UpdateTransition();
  EXPECT_EQ(dialog->currentTransition, 2);
  EXPECT_GT(fades->GetRemaining(0), 0.2f) << "fading to black over 0.25 s";
  // State 37 gets a value the finish will change, so the checks can tell "still waiting" (2) from
  // "done" (0).
  menu->SetState(37, 2);
  dialog->UpdateTransition();
  EXPECT_EQ(menu->GetState(37), 2) << "finished before the fade";
  EXPECT_EQ(target.commits, 0);
  // Half a second is longer than the 0.25 s fade, so this one step ends it.
  fades->Update(0.5f);
  dialog->UpdateTransition();
  EXPECT_EQ(menu->GetState(37), 0);
  EXPECT_EQ(charcreate::lastCommittedBaseFace, 6);
  EXPECT_EQ(target.commits, 1);
  // An empty value asks for the way back to the main screen. It goes through the same fade, sets
  // state 37 to 2 and must not commit the face a second time.
  dialog->SetProperty(1016, VaRerezValue());
  dialog->UpdateTransition();
  fades->Update(1.0f);
  dialog->UpdateTransition();
  EXPECT_EQ(menu->GetState(37), 2);
  EXPECT_EQ(target.commits, 1);
  // A number that stands for no transition leaves the request at 0.
  dialog->SetProperty(1016, VaRerezValue(7));
  EXPECT_EQ(dialog->requestedTransition, 0);
}

TEST_F(FaceEditTest, TheFaceParametersReachTheColoursOrTheInstance) {
  // Parameters 93 and 36 are colour components. They are stored in the player's face block as
  // fractions of 255 and cut at the top, so 300 becomes 1.0, and they never reach the instance:
  // the list of writes below holds parameter 12 alone.
  charcreate::SetFaceParam(93, 255);
  charcreate::SetFaceParam(36, 300);
  EXPECT_FLOAT_EQ(player->faceData.GetHair(0), 1.0f);
  EXPECT_FLOAT_EQ(player->faceData.GetEye(1), 1.0f);
  EXPECT_EQ(charcreate::GetFaceParam(93), 255);
  charcreate::SetFaceParam(12, 77);
  EXPECT_EQ(charcreate::GetFaceParam(12), 77);
  EXPECT_EQ(target.writes, (std::vector<std::pair<tl_int32, tl_int32>>{{12, 77}}));
  // With no instance attached a write is dropped and a read gives 0, without a call through the
  // null pointer.
  player->faceData.editTarget = nullptr;
  charcreate::SetFaceParam(12, 5);
  EXPECT_EQ(charcreate::GetFaceParam(12), 0);
  EXPECT_EQ(target.writes.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// The detailed editor

class DetailTest : public CreateTest {
 protected:
  void SetUp() override {
    CreateTest::SetUp();
    editor = new ZarnMenuDlgFaceEditSetDetail();
  }
  void TearDown() override {
    delete editor;
    CreateTest::TearDown();
  }
  // The parameter row of an id on the current page.
  tl_int32 RowOf(tl_int32 id) const {
    // Row 0 of the editor is the page selector, so the parameter at index i sits on row i + 1. An
    // id that isn't on the current page gives -1; the right page must be open first.
    for (size_t i = 0; i < editor->pageRows.size(); ++i) {
      if (editor->pageRows[i].id == id) return static_cast<tl_int32>(i) + 1;
    }
    return -1;
  }
  tl_int32 WritesOf(tl_int32 id) const {
    tl_int32 n = 0;
    // The comparison adds 1 for each matching write, counted since target.writes was last cleared.
    for (const auto& w : target.writes) n += w.first == id;
    return n;
  }
  ZarnMenuDlgFaceEditSetDetail* editor = nullptr;
};

TEST_F(DetailTest, TheTableHoldsEveryParameterWithItsPageNamesLabelsAndBounds) {
  const FaceParamRecord* table = ZarnMenuDlgFaceEditSetDetail::Table();
  // A label of -1 means that the parameter has no texts for its two ends, as with the colour
  // components 93 and 95.
  const struct {
    tl_int32 id, page, name, minLabel, maxLabel, lo, hi;
  } cases[] = {{0, 135210, 136000, 136001, 136002, 32, 223},  {15, 135230, 136210, 136211, 136212, 65, 223},
               {34, 135270, 136530, 136531, 136532, 32, 191}, {35, 135270, 136540, -1, -1, 0, 255},
               {58, 135310, 136930, 136931, 136932, 64, 159}, {92, 135352, 137550, 137551, 137552, 0, 255},
               {93, 135208, 137600, -1, -1, 0, 255},          {95, 135208, 137602, -1, -1, 0, 255}};
  for (const auto& c : cases) {
    const FaceParamRecord& r = table[c.id];
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.page, c.page) << c.id;
    EXPECT_EQ(r.nameId, c.name) << c.id;
    EXPECT_EQ(r.minLabelId, c.minLabel) << c.id;
    EXPECT_EQ(r.maxLabelId, c.maxLabel) << c.id;
    EXPECT_EQ(r.lo, c.lo) << c.id;
    EXPECT_EQ(r.hi, c.hi) << c.id;
  }
  // Lookups such as table[c.id] use the id as the index, so the table has to stay sorted by id
  // without gaps.
  for (tl_int32 i = 0; i < ZarnMenuDlgFaceEditSetDetail::kParams; ++i) EXPECT_EQ(table[i].id, i);
  EXPECT_EQ(ZarnMenuDlgFaceEditSetDetail::HelpOfPage(135332), 43213);
  EXPECT_EQ(ZarnMenuDlgFaceEditSetDetail::HelpOfPage(135212), -1);
}

TEST_F(DetailTest, RaisingAndLoweringStopAtTheBoundsAndWriteTheValueAgain) {
  editor->SetProperty(4200, VaRerezValue(1));
  EXPECT_EQ(editor->page, 135230);
  EXPECT_EQ(editor->captionId, 135201);
  EXPECT_EQ(editor->rowCount, 7);
  target.params[15] = 221;
  target.params[14] = 97;
  // Refresh reads the instance's parameters into editor->values; without it the steps below would
  // start from old values.
  editor->Refresh();
  editor->row = RowOf(15);
  TakeSounds();
  // 221 + 5 = 226 is cut to the bound 223. Unlike the sliders of the face editor, the step that
  // reaches the bound still sounds; only the next one, which changes nothing, is silent.
  editor->Increase();
  EXPECT_EQ(editor->values[15], 223);
  EXPECT_EQ(TakeSounds(), std::vector<tl_int32>{400});
  editor->Increase();
  EXPECT_EQ(editor->values[15], 223);
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_EQ(WritesOf(15), 2) << "written again at the bound";
  EXPECT_EQ(target.params[15], 223);
  editor->row = RowOf(14);
  // 97 - 5 = 92 lies under the lower bound of parameter 14, so the value stops at 96.
  editor->Decrease();
  EXPECT_EQ(editor->values[14], 96);
  EXPECT_EQ(target.params[14], 96);
  // Above the bound (written elsewhere): raising keeps it, lowering takes 5 off.
  target.params[14] = 200;
  editor->Refresh();
  editor->Increase();
  EXPECT_EQ(editor->values[14], 200);
  editor->Decrease();
  EXPECT_EQ(editor->values[14], 195);
}

TEST_F(DetailTest, PagesCycleWithinTheirPartAndASinglePageStays) {
  // The fraction is dropped: 6.7 opens part 6 on its first page, 135330. The row is left on the
  // page selector, so Increase and Decrease turn pages here.
  editor->SetProperty(4200, VaRerezValue(6.7f));
  EXPECT_EQ(editor->page, 135330);
  std::vector<tl_int32> up, down;
  for (int i = 0; i < 3; ++i) {
    editor->Increase();
    up.push_back(editor->page);
  }
  for (int i = 0; i < 3; ++i) {
    editor->Decrease();
    down.push_back(editor->page);
  }
  EXPECT_EQ(up, (std::vector<tl_int32>{135331, 135332, 135330}));
  EXPECT_EQ(down, (std::vector<tl_int32>{135332, 135331, 135330}));
  EXPECT_EQ(editor->rowCount, 6);
  editor->SetProperty(4200, VaRerezValue(1));
  TakeSounds();
  editor->Increase();
  EXPECT_EQ(editor->page, 135230);
  EXPECT_TRUE(TakeSounds().empty());
  // Out of range: ignored.
  editor->SetProperty(4200, VaRerezValue(9));
  // The parts run from 0 to 8, so 9 and -1 are the nearest values outside on either side.
  editor->SetProperty(4200, VaRerezValue(-1));
  EXPECT_EQ(editor->page, 135230);
}

TEST_F(DetailTest, LoweringTheThreeLinkedParametersSendsSevenAndEightAgain) {
  editor->SetProperty(4200, VaRerezValue(0));
  editor->Increase();  // page 135211: ids 7..13
  ASSERT_EQ(editor->page, 135211);
  target.params[7] = 40;
  target.params[8] = 60;
  target.params[10] = 100;
  editor->Refresh();
  // The page holds ids 7 to 13 on rows 1 to 7, which puts parameter 10 on row 4 and makes row 8
  // the first one past the end.
  editor->row = RowOf(10);
  target.writes.clear();
  editor->Increase();
  EXPECT_EQ(target.writes, (std::vector<std::pair<tl_int32, tl_int32>>{{10, 105}}));
  target.writes.clear();
  editor->Decrease();
  // After lowering 10, the unchanged values of 7 and 8 are sent once more. They must follow the
  // write of 10, and raising sends neither.
  EXPECT_EQ(target.writes, (std::vector<std::pair<tl_int32, tl_int32>>{{10, 100}, {7, 40}, {8, 60}}));
  // Row past the page's last parameter: nothing.
  editor->row = 8;
  target.writes.clear();
  editor->Decrease();
  EXPECT_TRUE(target.writes.empty());
}

TEST_F(DetailTest, ThePartListOpensTheEditorAndLeavesToTheFaceEditor) {
  ZarnMenuDlgFaceEditDetailList list;
  list.OnOpen();
  EXPECT_EQ(list.m_rowCount, 9);
  list.m_cursorRow = 4;
  list.OpenPart();
  EXPECT_EQ(menu->GetState(37), 4);
  list.LeavePartList();
  EXPECT_EQ(menu->GetState(37), 2);
  // Leaving puts the cursor back to the first row, so the next opening doesn't start on part 4.
  EXPECT_EQ(list.m_cursorRow, 0);
  // Pointer events only in phase 3.
  MenuPointerInfo info;
  list.OnInput(2, 305, info);
  EXPECT_EQ(menu->GetState(37), 2);
  menu->SetState(37, 3);
  // Id 305 is row 5, counted from 300. The same event was ignored in phase 2; in phase 3 one click
  // both moves the cursor and opens the part.
  list.OnInput(2, 305, info);
  EXPECT_EQ(menu->GetState(37), 4);
  EXPECT_EQ(list.m_cursorRow, 5);
}

}  // namespace
}  // namespace NS_ZARN::createtest
