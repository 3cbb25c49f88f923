// The gesture menu: the palette's start, its button ring, performing, editing,
// cancelling and closing with the local player's palette and without one, the pointer,
// the slot words' rows and icons, and the button group's one publication per creation
// (with the "ok" it plays in its nested cursor).
#include <vector>

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/ZarnMenuDlgGestureEdit.h"
#include "Source/MenuInGame/World/ZarnMenuDlgGestureExe.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN::menudriver {
namespace {

// The seven buttons of f15 are for the palette's slots 0 to 6. The cursor of f15group is a Dialog
// shape, unlike the plain one of f15, because the group test looks inside the cursor's nested
// dialog.
const char kGestureLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog f15 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject button1_0 r st\nobject button1_1 r st\nobject button2_2 r st\n"
    "object button1_2 r st\nobject button0_2 r st\nobject button1_3 r st\nobject button1_4 r st\n"
    "shape nest Dialog i16:0 i16:0 i16:40 i16:40 u16:2 u8:1 u8:0 i32:0 col:80808080\n"
    "dialog f15group n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor nest st\nobject button0_0 r st\nobject button1_0 r st\nobject button2_0 r st\n"
    "dialog Cursor07 r st 0 0 40 40 65535 65535 65535 65535 65535\n"
    "object mark r st\n";

class GestureMenuTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    Load(kGestureLayout);
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    // Points into the game data made just above, so it must not be used once a test has deleted
    // that data.
    palette = LocalGestureEquipData();
    ASSERT_NE(palette, nullptr);
  }
  void TearDown() override { GameDataMan::DeleteGameDataMan(); }
  ZarnMenuDlgGestureExe* OpenPalette() {
    auto* p = Open<ZarnMenuDlgGestureExe>(u"Gesture", u"f15", u"ZarnMenuDlgGestureExe");
    if (!p) return nullptr;
    p->SetVisible(true);
    p->SetActive(true);
    // Cleared just before property 1004 so that a test hears only the sounds of the palette's
    // start.
    d.ClearSounds();
    p->SetProperty(1004, VaRerez::VaRerezValue(0));
    return p;
  }
  GestureEquipData* palette = nullptr;
};

TEST_F(GestureMenuTest, SlotWordsGiveTheirRowAndIcon) {
  struct Case {
    tl_uint32 word;
    tl_int32 row, icon;
  };
  // The row sits above bit 0 and the list position in the upper half: (4 << 1) | 1 | (3 << 16) is
  // row 4, whatever bit 0 and the position hold. Bit 0x8000 marks an empty slot and hides row 9 in
  // the fourth case, and row 16 is out of range. Row 0 is valid but has no icon.
  const Case cases[] = {{9u << 1, 9, 7004},          {(4u << 1) | 1u | (3u << 16), 4, 7000}, {0, 0, -1},
                        {0x8000u | (9u << 1), -1, -1}, {16u << 1, -1, -1},                     {0xFFFFFFFEu, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GestureSlotRow(c.word), c.row) << std::hex << c.word;
    EXPECT_EQ(GestureRowIcon(GestureSlotRow(c.word)), c.icon) << std::hex << c.word;
  }
}

TEST_F(GestureMenuTest, APaletteStartsOnItsMiddleButtonAndStepsRoundTheRing) {
  // A leftover gesture number, to show that the start resets state 162 to 0.
  menu->SetState(162, 12);
  ZarnMenuDlgGestureExe* p = OpenPalette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->selected, 3);
  EXPECT_EQ(menu->GetState(162), 0);
  EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{2100}));
  struct Case {
    tl_int32 from, bit, to;
    bool changed;
  };
  // Bits 144 and 145 wrap, so 145 leads from 6 to 0. Bits 136 and 137 stop at the ends, and a step
  // that goes nowhere makes no sound.
  const Case cases[] = {{6, 145, 0, true}, {6, 136, 6, false}, {0, 144, 6, true},
                        {0, 137, 0, false}, {3, 136, 4, true}, {3, 137, 2, true}};
  for (const Case& c : cases) {
    p->selected = c.from;
    d.ClearSounds();
    Frame({c.bit});
    EXPECT_EQ(p->selected, c.to) << c.from << " " << c.bit;
    EXPECT_EQ(d.Sounds(), c.changed ? std::vector<tl_int32>{2000} : std::vector<tl_int32>{}) << c.from << " " << c.bit;
  }
}

TEST_F(GestureMenuTest, PerformingEditingAndClosingMoveTheGestureState) {
  // Slot 2 holds gesture row 9 with list position 5; slot 4 is empty.
  palette->m_slots[2].word = (9u << 1) | (5u << 16);
  palette->m_slots[4].word = 0x8000u;
  ZarnMenuDlgGestureExe* p = OpenPalette();
  ASSERT_NE(p, nullptr);
  struct Case {
    tl_int32 slot, bit, state, perform, slotValue, sound;
  };
  // The -7 is a marker no slot holds, so finding it again proves that state 163 was left alone.
  // Only input 155 writes there: the 5 from the upper half of slot 2's word. Performing the empty
  // slot 4 gives -1 instead of a row.
  const Case cases[] = {{2, 150, 7, 9, -7, 2100}, {4, 150, 7, -1, -7, 2100}, {2, 155, 3, 0, 5, 2100},
                        {2, 151, 7, 0, -7, 2200}, {2, 154, 9, 0, -7, 2100}};
  for (const Case& c : cases) {
    // The states are set back for each case, since the one before has already moved state 52 away
    // from 1.
    menu->SetState(52, 1);
    menu->SetState(162, 0);
    menu->SetState(163, -7);
    p->selected = c.slot;
    d.ClearSounds();
    Frame({c.bit});
    EXPECT_EQ(menu->GetState(52), c.state) << c.bit;
    EXPECT_EQ(menu->GetState(162), c.perform) << c.bit;
    EXPECT_EQ(menu->GetState(163), c.slotValue) << c.bit;
    EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{c.sound})) << c.bit;
  }
  // A click on a button performs it; a secondary click cancels the palette, or asks the
  // list to close while the list is up.
  menu->SetState(52, 1);
  // Key 102 is slot 2, whose word holds gesture 9.
  p->OnInput(ZarnMenuDialog::kLeftClick, 102, MenuPointerInfo());
  EXPECT_EQ(p->selected, 2);
  EXPECT_EQ(menu->GetState(162), 9);
  EXPECT_EQ(menu->GetState(52), 7);
  menu->SetState(52, 2);
  p->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgGestureExe::kDialogKey, MenuPointerInfo());
  EXPECT_EQ(menu->GetState(52), 7);
  menu->SetState(52, 3);
  // The close request is static and outlives the dialog, so it is lowered before the check and
  // again after it, to keep it from reaching other tests.
  ZarnMenuDlgGestureEdit::RaiseCloseRequest(false);
  p->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgGestureExe::kDialogKey, MenuPointerInfo());
  EXPECT_EQ(menu->GetState(52), 3);
  EXPECT_TRUE(ZarnMenuDlgGestureEdit::IsCloseRequested());
  ZarnMenuDlgGestureEdit::RaiseCloseRequest(false);
  // Without the player's palette only the state and the sound change.
  GameDataMan::DeleteGameDataMan();
  menu->SetState(52, 1);
  menu->SetState(162, 0);
  Frame({150});
  EXPECT_EQ(menu->GetState(52), 7);
  EXPECT_EQ(menu->GetState(162), 0);
  // Made again so that the rest of the test and TearDown find game data; the palette pointer still
  // belongs to the deleted one.
  ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
  // The palette's end closes the gesture menu.
  menu->SetState(52, 2);
  d.Close(u"Gesture");
  Frame();
  EXPECT_EQ(menu->GetState(52), 0);
}

TEST_F(GestureMenuTest, TheButtonGroupPublishesItsRowOncePerCreation) {
  struct Case {
    tl_int32 row, menuState, perform;
    bool published;
  };
  // Row 0 publishes gesture 0, which state 162 already holds, so there the published flag is what
  // tells the difference. The last case shows that nothing is published while state 52 is 3.
  const Case cases[] = {{0, 0, 0, true}, {1, 0, 9, true}, {7, 0, 12, true}, {1, 3, 0, false}};
  for (const Case& c : cases) {
    menu->SetState(52, c.menuState);
    auto* g = Open<ZarnMenuDlgGesture>(u"Group", u"f15group", u"ZarnMenuDlgGesture");
    ASSERT_NE(g, nullptr);
    g->SetVisible(true);
    g->m_row = c.row;
    // Set after the dialog is opened, so a number found here later was written by the frame that
    // follows.
    menu->SetState(162, 0);
    Frame();
    // The row reaches state 260 in every case, even in the one that publishes nothing.
    EXPECT_EQ(menu->GetState(260), c.row);
    EXPECT_EQ(menu->GetState(162), c.perform) << c.row;
    EXPECT_EQ(g->published != 0, c.published) << c.row;
    // The publication plays the cursor's "ok" (8061) in the group's nested cursor.
    auto* cursor = dynamic_cast<ZarnMenuDlgCursor*>(g->FindDlgObj(u"cursor")->GetNestedDialog());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->m_okRequest != 0, c.published) << c.row;
    // Once published, a later frame leaves the state alone.
    menu->SetState(162, 0);
    Frame();
    EXPECT_EQ(menu->GetState(162), 0);
    d.Close(u"Group");
    Frame();
  }
  // Row 7 above is valid, so 8 and -1 test the first rows beyond either end.
  EXPECT_EQ(ZarnMenuDlgGesture::RowGesture(8), -1);
  EXPECT_EQ(ZarnMenuDlgGesture::RowGesture(-1), -1);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
