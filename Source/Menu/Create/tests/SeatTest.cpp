// The choice list (opening on the player's value, choices applied at once and restored by
// cancel, the gift count, the turn request, pointer clicks) and the character sheet
// (item flags and the cursor, the return from the face editor, the name, the turn, the
// preview's models).
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/Create/ZarnMenuDlgCharacterSeat.h"
#include "Source/Menu/Create/ZarnMenuDlgSelectSeat.h"
#include "Source/Menu/Create/tests/CreateTestSupport.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/Model/tests/RecordingMenuModelParts.h"
#include "Source/Menu/System/ZarnMenuDc.h"

namespace NS_ZARN::createtest {
namespace {

using VaRerez::VaRerezValue;

// The pad as the tests fake it. Both values are file-wide and outlive a test, so SetUp puts them
// back to "nothing pressed".
bool g_resetHeld = false;
float g_axis = 0.0f;
bool ResetHeld(tl_int32) { return g_resetHeld; }
float TurnAxis(tl_int32) { return g_axis; }
// Handed over by address, so it lives as long as the file's code does and is taken out again in
// TearDown.
const charcreate::TurnPadReader kReader = {&ResetHeld, &TurnAxis};

// Fixture for the choice list, and the base of the sheet's fixture further down. The pad reader
// goes in before the dialog is made and comes out after the dialog is deleted.
class SeatTest : public CreateTest {
 protected:
  void SetUp() override {
    CreateTest::SetUp();
    charcreate::SetTurnPadReader(&kReader);
    g_resetHeld = false;
    g_axis = 0.0f;
    seat = new ZarnMenuDlgSelectSeat();
  }
  void TearDown() override {
    delete seat;
    charcreate::SetTurnPadReader(nullptr);
    CreateTest::TearDown();
  }
  // State 91 names the kind of list and has to be set first, because property 1004 opens the list
  // for the kind it finds there.
  void OpenKind(tl_int32 kind) {
    menu->SetState(91, kind);
    seat->SetProperty(1004, VaRerezValue(0));
  }
  ZarnMenuDlgSelectSeat* seat = nullptr;
};

TEST_F(SeatTest, TheGenderListOpensOnThePlayersGenderAndRowOneMakesAFemaleFace) {
  LoadFaceRows();
  player->param.Gender = 1;
  player->param.FaceType = 3;
  OpenKind(1);
  // The rows run opposite to the stored value: Gender 1 is row 0, and choosing row 1 writes Gender
  // 0.
  EXPECT_EQ(seat->m_cursorRow, 0);
  EXPECT_EQ(seat->m_rowCount, 2);
  EXPECT_EQ(menu->GetState(266), -1);
  EXPECT_FALSE(seat->IsVisible());
  seat->ApplyIfChanged();  // forced on the first update
  EXPECT_EQ(player->faceData.Shape()[0], 13) << "the male face of row 2303";
  // FaceType 3 is kept across the change of gender, so the face comes from row 2310 + 3 = 2313,
  // face row 713, with shape byte 10 + 13 = 23.
  seat->m_cursorRow = 1;
  seat->ApplyIfChanged();
  EXPECT_EQ(player->param.Gender, 0);
  EXPECT_EQ(player->faceData.Shape()[0], 23) << "the female face preset 2310 + FaceType";
  EXPECT_EQ(menu->GetState(91), 1) << "the kind stays";
  // Choices are written to the player as soon as the cursor moves, so cancel has to undo them. It
  // returns state 30 to 2 and leaves 266 at -1, meaning that no row was chosen.
  seat->Cancel();
  EXPECT_EQ(player->param.Gender, 1);
  EXPECT_EQ(menu->GetState(30), 2);
  EXPECT_EQ(menu->GetState(266), -1);
}

TEST_F(SeatTest, TheHairListSetsTheHairItemAndCancelPutsTheFirstBack) {
  player->param.Gender = 1;
  player->param.HairType = 3;
  // HairType and the item in slot 12 are set to the same hairstyle, index 3 and item 1300, as the
  // list opens on it and cancel must bring both back.
  player->equipGameData.SetSlot(12, 1300, -1, true);
  OpenKind(6);
  EXPECT_EQ(seat->m_cursorRow, 3);
  seat->ApplyIfChanged();
  seat->m_cursorRow = 4;
  seat->ApplyIfChanged();
  EXPECT_EQ(player->equipGameData.GetSlotItemId(12), 1400);
  // The hairstyle is worn without an inventory entry, so its inventory index stays -1.
  EXPECT_EQ(player->equipGameData.GetSlotInventoryIndex(12), -1);
  EXPECT_EQ(player->param.HairType, 4);
  seat->Cancel();
  EXPECT_EQ(player->equipGameData.GetSlotItemId(12), 1300);
  EXPECT_EQ(player->param.HairType, 3);
  // A female character's table.
  player->param.Gender = 0;
  // The same index means another item for the other gender: 2 is 3200 here, while the male items
  // above are 1300 for 3 and 1400 for 4.
  seat->ApplyChoice(2, false);
  EXPECT_EQ(player->equipGameData.GetSlotItemId(12), 3200);
}

TEST_F(SeatTest, GiftsCountTheQualifyingRowsUpToTheFirstMissingOne) {
  std::map<std::uint32_t, paramgen::RuleRow> rows;
  // Six plain rows without a gap. Only 2402, with a ring, and 2404, with an item and a count, are
  // given something that makes them qualify.
  for (tl_int32 id = 2400; id <= 2405; ++id) rows.emplace(id, paramgen::RuleRow(paramgen::CharaInitParamType()));
  rows.at(2402).Set("ring0", 100);
  rows.at(2404).Set("item0", 380).Set("itemCount0", 1);
  rows.at(2405).Set("item0", 381);  // no count: does not qualify
  paramgen::RuleRow beyond(paramgen::CharaInitParamType());
  beyond.Set("ring0", 7);
  rows.emplace(2407, beyond);  // after the gap at 2406: not counted
  LoadRows(paramgen::CharaInitParamType(), rows);
  OpenKind(3);
  // One entry more than the two rows given a gift above. Counting 2405, or going on past the gap
  // to 2407, would make the list longer.
  EXPECT_EQ(seat->m_rowCount, 3);
  EXPECT_EQ(seat->m_visibleRows, 3);
}

// A gift index of 100 or more names no gift row: the archetype's row applies, no gift.
TEST_F(SeatTest, AGiftIndexOfAHundredOrMoreAppliesNoGift) {
  std::map<std::uint32_t, paramgen::RuleRow> rows;
  // The row that applies to the untouched player of the fixture. Its vitality of 12 shows that the
  // choice was carried out although no gift came with it.
  paramgen::RuleRow archetype(paramgen::CharaInitParamType());
  archetype.Set("baseVitality", 12).Set("baseLevel", 1);
  rows.emplace(3000, archetype);
  paramgen::RuleRow gift(paramgen::CharaInitParamType());
  gift.Set("item0", 380).Set("itemCount0", 2);
  rows.emplace(2400 + 99, gift);
  // Row 2500 exists and holds the same goods as 2499. Finding none of them after choice 100
  // therefore proves that the index was refused, not that the row was absent.
  rows.emplace(2400 + 100, gift);
  LoadRows(paramgen::CharaInitParamType(), rows);
  // The goods need a row of their own as well, so that item 380 is known when gift 99 hands it
  // out.
  LoadRows(paramgen::EquipParamGoodsType(), {{380, paramgen::RuleRow(paramgen::EquipParamGoodsType())}});
  menu->SetState(91, 3);
  seat->ApplyChoice(100, false);
  EXPECT_EQ(player->param.Gift, 100);
  EXPECT_EQ(player->param.vitality, 12) << "the archetype's row applied";
  EXPECT_EQ(player->equipGameData.GetInventory().CountItem(kItemGoods, 380), 0) << "no gift's goods";
  // 99 is the last index that names a gift row: 2400 + 99 = 2499.
  seat->ApplyChoice(99, false);
  EXPECT_GT(player->equipGameData.GetInventory().CountItem(kItemGoods, 380), 0) << "gift 99 is a row";
}

TEST_F(SeatTest, TheTurnRequestFollowsTheResetButtonAndTheAxis) {
  // The reset button wins over the axis, so held with a full tilt gives 1000 and not 2. A full
  // tilt alone gives 2 or -2 by its direction, and a light one of 0.3 counts as none.
  const struct {
    bool held;
    float axis;
    tl_int32 state;
  } cases[] = {{true, 1.0f, 1000}, {false, 1.0f, 2}, {false, -1.0f, -2}, {false, 0.3f, 0}, {false, 0.0f, 0}};
  for (const auto& c : cases) {
    g_resetHeld = c.held;
    g_axis = c.axis;
    charcreate::WriteTurnRequest();
    EXPECT_EQ(menu->GetState(264), c.state) << c.held << " " << c.axis;
  }
  // Without a reader the request is written as 0 rather than asked from a null pointer.
  charcreate::SetTurnPadReader(nullptr);
  charcreate::WriteTurnRequest();
  EXPECT_EQ(menu->GetState(264), 0);
}

TEST_F(SeatTest, PointerEventsCountOnlyWhileTheSheetPhaseIsThree) {
  OpenKind(7);
  MenuPointerInfo info;
  // In phase 1 the click on a valid row is ignored, so 266 still says that nothing was chosen.
  menu->SetState(30, 1);
  seat->OnInput(2, 1002, info);
  EXPECT_EQ(menu->GetState(266), -1);
  menu->SetState(30, 3);
  // Row ids count from 1000. 1012 would be row 12, past the end of this list, and 1002 below is
  // row 2.
  seat->OnInput(2, 1012, info);  // not a row of the list
  EXPECT_EQ(menu->GetState(266), -1);
  seat->OnInput(2, 1002, info);
  EXPECT_EQ(menu->GetState(266), 2);
  EXPECT_EQ(menu->GetState(30), 2);
  // The accepted click has moved state 30 to 2, so the phase is set back to 3; otherwise the next
  // event would be ignored.
  menu->SetState(30, 3);
  // This event on the target key is the pointer's way to cancel. It only raises a flag at this
  // point.
  seat->OnInput(6, ZarnMenuDlgSelectSeat::kTargetKey, info);
  EXPECT_TRUE(seat->pointerCancel);
}

TEST_F(SeatTest, ChoicesWithoutTheirRowsLeaveThePlayerAsItIs) {
  player->param.Gender = 1;
  player->faceData.Shape()[0] = 77;
  const tl_float32 hair = player->faceData.GetHair(0);
  // No parameter rows are loaded in this test. Each choice still has to record its number in the
  // player, while everything that would come from a row, such as the shape bytes and the hair
  // colour, keeps its old value.
  const struct {
    tl_int32 kind, value;
  } cases[] = {{4, 3}, {5, 6}, {7, 2}, {2, 1}, {3, 120}};
  for (const auto& c : cases) {
    menu->SetState(91, c.kind);
    seat->ApplyChoice(c.value, false);
  }
  EXPECT_EQ(player->faceData.Shape()[0], 77);
  EXPECT_FLOAT_EQ(player->faceData.GetHair(0), hair);
  EXPECT_EQ(player->param.Appearance, 3);
  EXPECT_EQ(player->param.FaceType, 6);
  EXPECT_EQ(player->param.HairEyesColor, 2);
  EXPECT_EQ(player->param.Gift, 120);
}

TEST_F(SeatTest, TheColourListTakesHairAndEyeColoursFromTheColourTable) {
  std::map<std::uint32_t, paramgen::RuleRow> rows;
  paramgen::RuleRow hair(paramgen::MenuColorTableParamType());
  // Choice 3 reads row 36904 for the hair and 37904 for the eyes, so both tables start at 1 and
  // not at 0. Components are divided by 255: 51 becomes 0.2 and 102 becomes 0.4.
  hair.Set("red", 255).Set("green", 0).Set("blue", 51);
  rows.emplace(36904, hair);
  paramgen::RuleRow eye(paramgen::MenuColorTableParamType());
  eye.Set("red", 0).Set("green", 102).Set("blue", 255);
  rows.emplace(37904, eye);
  LoadRows(paramgen::MenuColorTableParamType(), rows);
  menu->SetState(91, 7);
  seat->ApplyChoice(3, false);
  EXPECT_EQ(player->param.HairEyesColor, 3);
  EXPECT_FLOAT_EQ(player->faceData.GetHair(0), 1.0f);
  EXPECT_FLOAT_EQ(player->faceData.GetHair(2), 0.2f);
  // The fourth component is expected to be full although the test sets only red, green and blue.
  EXPECT_FLOAT_EQ(player->faceData.GetHair(3), 1.0f);
  EXPECT_FLOAT_EQ(player->faceData.GetEye(1), 0.4f);
}

// ---------------------------------------------------------------------------------------
// The character sheet

class SheetTest : public SeatTest {
 protected:
  void SetUp() override {
    SeatTest::SetUp();
    sheet = new ZarnMenuDlgCharacterSeat();
    // Several tests below call the sheet's methods without opening it through property 1004, so
    // the mode is set by hand.
    sheet->mode = 2;
  }
  void TearDown() override {
    delete sheet;
    SeatTest::TearDown();
  }
  // The menu system holds one last character at a time, so each one needs its own UpdateNameEntry
  // before the next is set.
  void Type(const char* text) {
    for (tl_int32 i = 0; text[i]; ++i) {
      menu->SetLastChar(static_cast<tl_uint16>(text[i]));
      sheet->UpdateNameEntry();
    }
  }
  ZarnMenuDlgCharacterSeat* sheet = nullptr;
};

TEST_F(SheetTest, ItemsMoveTheCursorOnAndTheHairColourJumpsToDone) {
  // With -1 in state 91 the sheet opens afresh and clears the flags of charcreate::itemDone. Those
  // are global and may still be set by a test that ran before.
  menu->SetState(91, -1);
  sheet->SetProperty(1004, VaRerezValue(2));
  for (bool done : charcreate::itemDone) EXPECT_FALSE(done);
  sheet->m_cursorRow = 2;
  sheet->SetItemDone(2);
  EXPECT_EQ(sheet->m_cursorRow, 3);
  sheet->m_cursorRow = 7;
  // Item 7 sends the cursor to 9 and skips row 8, the face editor.
  sheet->SetItemDone(7);
  EXPECT_EQ(sheet->m_cursorRow, 9);
  // Face, hairstyle and colour done: the face editor's item follows.
  sheet->SetItemDone(5);
  // With 5, 6 and 7 all done, item 8 is marked as well, without a call of its own.
  sheet->SetItemDone(6);
  EXPECT_TRUE(charcreate::itemDone[8]);
  // Done is refused until every item is set.
  sheet->m_cursorRow = 9;
  // Drops the sounds so far, leaving only the refusal's 200 to be checked.
  TakeSounds();
  sheet->DecideRow();
  EXPECT_EQ(TakeSounds(), std::vector<tl_int32>{200});
  EXPECT_NE(menu->GetState(30), 9);
  // Taken by reference so that the loop writes the global flags themselves.
  for (bool& done : charcreate::itemDone) done = true;
  sheet->DecideRow();
  EXPECT_EQ(menu->GetState(91), 9);
  EXPECT_EQ(menu->GetState(30), 9);
}

TEST_F(SheetTest, ComingBackFromTheFaceEditorSetsItsFiveFlagsAndTheCursorOnItsRow) {
  // Only five flags are expected to be raised, so the others must start out false whatever an
  // earlier test left.
  for (bool& done : charcreate::itemDone) done = false;
  const tl_uint16 name[] = {'W', 'r', 'e', 'n', 0};
  player->SetName(name);
  // An 8 in state 91 tells the opening sheet that the player comes back from the face editor;
  // compare the fresh opening with -1.
  menu->SetState(91, 8);
  sheet->SetProperty(1004, VaRerezValue(2));
  // Items 1, 5, 6, 7 and 8 are set. Item 0 stays open even though the player has a name, which is
  // only copied into the sheet's text.
  const bool expected[9] = {false, true, false, false, false, true, true, true, true};
  for (tl_int32 k = 0; k < 9; ++k) EXPECT_EQ(charcreate::itemDone[k], expected[k]) << k;
  EXPECT_EQ(sheet->m_cursorRow, 8);
  EXPECT_EQ(std::u16string(sheet->GetNameBuffer()), u"Wren");
}

TEST_F(SheetTest, TheNameIsTypedConfirmedOrCancelledAndAnEmptyOneLeavesTheItemUnset) {
  menu->SetState(91, -1);
  sheet->SetProperty(1004, VaRerezValue(2));
  sheet->m_cursorRow = 0;
  sheet->SetProperty(1017, VaRerezValue(2));
  // The first update after property 1017 only starts the entry; characters are read from the
  // second one on.
  sheet->UpdateNameEntry();  // starting
  // Enter on an empty name ends the entry and returns state 30 to 2, but neither marks item 0 nor
  // moves the cursor.
  menu->SetLastChar(13);
  sheet->UpdateNameEntry();
  sheet->ProcessPending();
  EXPECT_FALSE(charcreate::itemDone[0]);
  EXPECT_EQ(sheet->m_cursorRow, 0);
  EXPECT_EQ(menu->GetState(30), 2);
  // Typed, corrected and confirmed; Tab is no letter of it.
  sheet->SetProperty(1017, VaRerezValue(2));
  sheet->UpdateNameEntry();
  // The tab is skipped, the backspace takes the x away and the carriage return confirms, which
  // leaves "Wren".
  Type("Wr\tex\bn\r");
  sheet->ProcessPending();
  EXPECT_EQ(std::u16string(sheet->GetNameBuffer()), u"Wren");
  EXPECT_TRUE(charcreate::itemDone[0]);
  EXPECT_EQ(sheet->m_cursorRow, 1);
  // Confirming changes only the sheet's own text; UpdateInfoTexts copies it into the player's
  // data, with a zero after the last letter.
  sheet->UpdateInfoTexts();
  EXPECT_EQ(player->param.Name[0], 'W');
  EXPECT_EQ(player->param.Name[4], 0);
  // Cancelled: the name before the keyboard.
  sheet->SetProperty(1017, VaRerezValue(2));
  sheet->UpdateNameEntry();
  // Escape ends the string on purpose: a hex digit typed after \x1b would be read as part of the
  // same character.
  Type("Mo\x1b");
  sheet->ProcessPending();
  EXPECT_EQ(std::u16string(sheet->GetNameBuffer()), u"Wren");
}

TEST_F(SheetTest, ASeventeenCharacterNameIsStoredCutToSixteen) {
  // Twenty-one letters meet two limits in turn: the sheet keeps 17, up to Q, and the player's data
  // 16, up to P.
  sheet->SetNameBuffer(u"ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(std::u16string(sheet->GetNameBuffer()), u"ABCDEFGHIJKLMNOPQ") << "17 in the sheet's own text";
  sheet->UpdateInfoTexts();
  std::u16string stored;
  // The loop looks one place past the sixteenth letter, so a seventeenth that got stored would
  // show up in the comparison.
  for (tl_int32 i = 0; i < 17 && player->param.Name[i]; ++i) stored += static_cast<char16_t>(player->param.Name[i]);
  EXPECT_EQ(stored, u"ABCDEFGHIJKLMNOP");
}

TEST_F(SheetTest, TheTurnRequestTurnsThePreviewOrResetsItWhileTheButtonIsHeld) {
  // A request of 50 gives a yaw of 1.0 for a frame of 1/30 s. UpdateModels sets the state back to
  // 0, so one request turns the preview once.
  menu->SetState(264, 50);
  sheet->UpdateModels(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(sheet->lastYaw, 1.0f);
  EXPECT_FALSE(sheet->lastTurnReset);
  EXPECT_EQ(menu->GetState(264), 0) << "the request is taken";
  g_resetHeld = true;
  menu->SetState(266, -1);
  // Because UpdateModels takes the request, HandleSheetInput has to post 1000 again in every frame
  // the button is held. One frame alone wouldn't show whether it does.
  for (int frame = 0; frame < 3; ++frame) {
    sheet->HandleSheetInput();
    EXPECT_EQ(menu->GetState(264), 1000) << frame;
    sheet->UpdateModels(1.0f / 30.0f);
    EXPECT_TRUE(sheet->lastTurnReset) << frame;
    EXPECT_FLOAT_EQ(sheet->lastYaw, 0.0f);
  }
}

TEST_F(SheetTest, SheetRowsAskForTheirScreens) {
  sheet->m_cursorRow = 0;
  sheet->DecideRow();
  EXPECT_EQ(menu->GetState(91), 0);
  EXPECT_EQ(menu->GetState(30), 5);
  // The flag of item 1 decides between two ways: with a gender already set, row 1 asks for
  // confirmation through state 30 = 8.
  charcreate::itemDone[1] = true;
  sheet->m_cursorRow = 1;
  sheet->DecideRow();
  EXPECT_EQ(menu->GetState(30), 8) << "the gender chosen again asks first";
  sheet->m_cursorRow = 8;
  sheet->DecideRow();
  EXPECT_EQ(menu->GetState(91), 8);
  EXPECT_TRUE(sheet->fadingOut);
  // A selection decided: the item is done and the cursor moves on, input waits a frame.
  menu->SetState(266, 0);
  sheet->m_cursorRow = 3;
  sheet->ApplySelectionResult();
  EXPECT_TRUE(charcreate::itemDone[3]);
  EXPECT_EQ(sheet->m_cursorRow, 4);
  EXPECT_TRUE(sheet->selectionApplied);
  EXPECT_EQ(menu->GetState(266), -1);
}

// The preview's models: plain instances over the recording model side, each ready from
// its first frame; the face model a token whose parts load while g_faceLoading holds.
bool g_faceLoading = true;
std::vector<FgModel*> g_facesReleased;
// Not the address of an object. The token may be stored and compared but never dereferenced, which
// holds for the functions below.
FgModel* const kFaceToken = reinterpret_cast<FgModel*>(static_cast<std::uintptr_t>(0x4000));
FgModel* MakeFaceToken(PlayerGameData*) { return kFaceToken; }
FaceEditTarget* NoEditTarget(FgModel*) { return nullptr; }
bool FaceLoading(FgModel*) { return g_faceLoading; }
void ReleaseFaceToken(FgModel* model) { g_facesReleased.push_back(model); }
// The functions are matched by position: make, edit target, loading, release.
const charcreate::FaceModelLinks kFaceTokens = {&MakeFaceToken, &NoEditTarget, &FaceLoading, &ReleaseFaceToken};


TEST_F(SheetTest, ThePreviewsBuildAndShowOnceTheFaceModelIsInAndTheReleaseHidesAndGivesThemBack) {
  // The maker is in place before the MenuRend is constructed and is removed only after it has been
  // deleted.
  MenuRend::SetModelMaker(&menumodeltest::kPlainModels);
  auto* rend = new MenuRend(0, 0, 0);
  SetStandaloneMenuRend(rend);
  menumodeltest::RecordingParts parts(1);
  MenuModelParts::Install(&parts);
  charcreate::SetFaceModelLinks(&kFaceTokens);
  g_faceLoading = true;
  g_facesReleased.clear();
  MenuPlayerMdlIns* body = rend->GetPlayerModel();
  MenuFaceMdlIns* face = rend->GetFaceModel();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(face, nullptr);
  const float dt = 1.0f / 30.0f;
  // While the face model loads nothing is built or shown.
  sheet->UpdateModels(dt);
  EXPECT_EQ(parts.builds, 0);
  EXPECT_EQ(body->active, 0);
  EXPECT_FALSE(sheet->previewShown);
  // Once it is in, both previews build once, are drawn into their textures and carry it.
  g_faceLoading = false;
  // Three frames, yet only two builds are expected, one for the body and one for the face: a
  // preview that is built must not be built again.
  for (int frame = 0; frame < 3; ++frame) sheet->UpdateModels(dt);
  EXPECT_EQ(parts.builds, 2);
  EXPECT_EQ(body->active, 1);
  EXPECT_EQ(face->active, 1);
  EXPECT_TRUE(sheet->previewShown);
  EXPECT_EQ(body->faceModel, kFaceToken);
  EXPECT_EQ(face->faceModel, kFaceToken);
  // One frame while loading and three after it make 4.
  EXPECT_EQ(parts.faceUpdates[kFaceToken], 4) << "updated every frame before the body takes it, while loading too";
  ASSERT_FALSE(parts.facesSeen.empty());
  EXPECT_EQ(parts.facesSeen.back(), kFaceToken);
  // The release, once both have settled: hidden, their models given back, the face model
  // dropped.
  sheet->releasePreview = true;
  // The release waits until both previews have settled, which may take some frames. The limit of
  // four makes a release that never comes fail in the check below instead of looping forever.
  for (int frame = 0; frame < 4 && sheet->previewShown; ++frame) sheet->UpdateModels(dt);
  EXPECT_FALSE(sheet->previewShown);
  EXPECT_EQ(body->active, 0);
  EXPECT_EQ(face->active, 0);
  EXPECT_FALSE(body->HasPartResource());
  EXPECT_FALSE(face->HasPartResource());
  EXPECT_EQ(parts.resourcesReleased, 2);
  EXPECT_EQ(body->faceModel, nullptr);
  // Comparing the whole list also catches a token released twice.
  EXPECT_EQ(g_facesReleased, std::vector<FgModel*>{kFaceToken});
  charcreate::SetFaceModelLinks(nullptr);
  MenuModelParts::Install(nullptr);
  // The MenuRend is taken out of its global place before it is deleted, so nothing can reach it
  // afterwards.
  SetStandaloneMenuRend(nullptr);
  delete rend;
  MenuRend::SetModelMaker(nullptr);
}

}  // namespace
}  // namespace NS_ZARN::createtest
