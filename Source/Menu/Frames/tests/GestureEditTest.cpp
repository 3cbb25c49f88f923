// The gesture list: the learnt gestures in display order, moving one by picking it up and
// dropping it elsewhere, equipping into the chosen slot, the row keys of the pointer, and
// gesture data with ids and display indices out of range.
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/ZarnMenuDlgGestureEdit.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

const char kGestureLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape c0 Null i16:0 i16:0 i16:100 i16:20\n"
    "shape c1 Null i16:0 i16:20 i16:100 i16:40\n"
    "shape c2 Null i16:0 i16:40 i16:100 i16:60\n"
    "shape c3 Null i16:0 i16:60 i16:100 i16:80\n"
    "control st Static\n"
    "dialog list n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object list_cursor cur st\n"
    "object list_cursor0_0 c0 st\n"
    "object list_cursor1_0 c1 st\n"
    "object list_cursor2_0 c2 st\n"
    "object list_cursor3_0 c3 st\n";

class GestureEditTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    gestures = LocalGestureData();
    slots = LocalGestureEquipData();
    ASSERT_NE(gestures, nullptr);
    ASSERT_NE(slots, nullptr);
    Load(kGestureLayout);
    list = Open<ZarnMenuDlgGestureEdit>(u"G", u"list", u"ZarnMenuDlgGestureEdit");
    ASSERT_NE(list, nullptr);
    list->SetActive(true);
    list->SetProperty(3001, VaRerezValue(1));
    list->SetProperty(3000, VaRerezValue(4));
  }
  void TearDown() override {
    MenuWidgetTest::TearDown();
    GameDataMan::DeleteGameDataMan();
  }
  void Learn(std::initializer_list<tl_int32> ids) {
    for (tl_int32 id : ids) ASSERT_TRUE(gestures->LearnById(id)) << id;
    list->SetProperty(1004, VaRerezValue(0));
  }
  std::vector<tl_int32> Listed() const {
    std::vector<tl_int32> out;
    for (tl_int32 p = 0; p < list->GetListLength(); ++p) out.push_back(list->GetListEntry(p));
    return out;
  }
  // The gesture ids in display order of the listed entries.
  std::vector<tl_int32> ListedIds() const {
    std::vector<tl_int32> out;
    for (tl_int32 d : Listed()) out.push_back(gestures->FindByDisplayIndex(d)->GetId());
    return out;
  }
  void Decide() {
    Press({150});
    list->OnInput();
    Press({});
  }
  ZarnMenuDlgGestureEdit* list = nullptr;
  GestureGameData* gestures = nullptr;
  GestureEquipData* slots = nullptr;
};

TEST_F(GestureEditTest, LearntGesturesAreListedByDisplayIndexAndMoveByPickAndDrop) {
  Learn({1, 4, 9});
  EXPECT_EQ(Listed(), (std::vector<tl_int32>{0, 3, 8}));
  EXPECT_EQ(list->m_rowCount, 3);
  EXPECT_EQ(ListedIds(), (std::vector<tl_int32>{1, 4, 9}));
  // Pick position 0, drop on 2: the first gesture goes third, the others move up.
  list->m_cursorRow = 0;
  Decide();
  EXPECT_EQ(list->pickedPosition, 0);
  EXPECT_FALSE(list->listDirty);
  list->m_cursorRow = 2;
  Decide();
  EXPECT_EQ(list->pickedPosition, -1);
  EXPECT_TRUE(list->listDirty);
  list->Update(1.0f / 30.0f);
  EXPECT_FALSE(list->listDirty);
  EXPECT_EQ(Listed(), (std::vector<tl_int32>{0, 3, 8}));
  EXPECT_EQ(ListedIds(), (std::vector<tl_int32>{4, 9, 1}));
  // And back again from 2 to 0.
  Decide();
  list->m_cursorRow = 0;
  Decide();
  list->RebuildList();
  EXPECT_EQ(ListedIds(), (std::vector<tl_int32>{1, 4, 9}));
  // Twice on one position: picked and dropped, nothing moves, the list is dirty all the same.
  list->m_cursorRow = 1;
  Decide();
  Decide();
  EXPECT_TRUE(list->listDirty);
  list->RebuildList();
  EXPECT_EQ(ListedIds(), (std::vector<tl_int32>{1, 4, 9}));
}

TEST_F(GestureEditTest, EquippingExchangesWithTheSlotTheGestureAlreadySitsIn) {
  Learn({1, 4, 9});
  for (tl_int32 i = 0; i < GestureEquipData::kSlots; ++i) {
    slots->m_slots[i].SetDisplayIndex(i);
    slots->m_slots[i].SetId(0);
  }
  slots->m_slots[5].SetId(4);
  slots->m_slots[2].SetId(9);
  menu->SetState(52, 3);
  menu->SetState(163, 2);
  list->m_cursorRow = 1;  // gesture 4
  Decide();
  EXPECT_EQ(slots->m_slots[2].GetId(), 4);
  EXPECT_EQ(slots->m_slots[5].GetId(), 9);
  EXPECT_EQ(slots->m_slots[2].GetDisplayIndex(), 2);
  EXPECT_EQ(menu->GetState(52), 2);
  // A gesture in no slot goes into the chosen one.
  menu->SetState(52, 3);
  menu->SetState(163, 6);
  list->m_cursorRow = 0;  // gesture 1
  Decide();
  EXPECT_EQ(slots->m_slots[6].GetId(), 1);
  // A chosen slot that does not exist changes nothing but still ends the task.
  menu->SetState(52, 3);
  menu->SetState(163, 40);
  list->m_cursorRow = 2;
  Decide();
  for (tl_int32 i : {0, 1, 3, 4, 7}) EXPECT_EQ(slots->m_slots[i].GetId(), 0) << i;
  EXPECT_EQ(menu->GetState(52), 2);
}

TEST_F(GestureEditTest, PointerRowKeysAndTheInputBits) {
  Learn({1, 4, 9});
  MenuPointerInfo info;
  list->OnInput(ZarnMenuDialog::kEntered, 202, info);
  EXPECT_EQ(list->m_cursorRow, 2);
  list->OnInput(ZarnMenuDialog::kEntered, 204, info);  // not a row key
  EXPECT_EQ(list->m_cursorRow, 2);
  list->OnInput(ZarnMenuDialog::kEntered, 200, info);
  EXPECT_EQ(list->m_cursorRow, 0);
  // A click beyond the end leaves the cursor but acts on its position.
  list->OnInput(ZarnMenuDialog::kLeftClick, 203, info);
  EXPECT_EQ(list->m_cursorRow, 0);
  EXPECT_EQ(list->pickedPosition, 0);
  list->OnInput(ZarnMenuDialog::kLeftClick, 201, info);
  EXPECT_EQ(list->pickedPosition, -1);
  EXPECT_EQ(ListedIds().size(), 3u);
  list->RebuildList();
  EXPECT_EQ(ListedIds(), (std::vector<tl_int32>{4, 1, 9}));
  // Cancel leaves the task: 6 goes back to 3, anything else to 2; dismiss is 9.
  struct Case {
    std::initializer_list<tl_int32> bits;
    tl_int32 before, after;
  };
  const Case cases[] = {{{151}, 6, 3}, {{151}, 3, 2}, {{154}, 3, 9}, {{154, 164}, 3, 3}};
  for (const Case& c : cases) {
    menu->SetState(52, c.before);
    Press(c.bits);
    list->OnInput();
    EXPECT_EQ(menu->GetState(52), c.after);
  }
  Press({});
  // The gesture menu's close request is taken in the next update.
  menu->SetState(52, 6);
  ZarnMenuDlgGestureEdit::RaiseCloseRequest(true);
  list->Update(1.0f / 30.0f);
  EXPECT_FALSE(ZarnMenuDlgGestureEdit::IsCloseRequested());
  EXPECT_EQ(menu->GetState(52), 3);
}

TEST_F(GestureEditTest, OutOfRangeIdsAndDisplayIndicesListNothingWrongAndWriteNothingOutside) {
  struct Case {
    tl_int32 entry, id, display;
    bool listed;
  };
  const Case cases[] = {
      {0, 1, 200, false},   // display index past the list
      {1, 2, -5, false},    // negative display index
      {2, 3, 15, true},     // the last display index
      {3, 0x3FFF, 4, true}, // an id without a gesture row still lists, without a name
      {4, -1, 5, false},    // no gesture
      {5, 6, -1, false},    // no display index
  };
  for (const Case& c : cases) {
    GestureWord& w = gestures->m_entries[c.entry];
    w.SetId(c.id);
    w.SetDisplayIndex(c.display);
    w.SetLearnt(true);
  }
  list->SetProperty(1004, VaRerezValue(0));
  std::vector<tl_int32> expected;
  for (tl_int32 d = 0; d < 16; ++d) {
    for (const Case& c : cases) {
      if (c.listed && c.display == d) expected.push_back(d);
    }
  }
  EXPECT_EQ(Listed(), expected);
  GestureWord before[GestureGameData::kEntries];
  GestureWord slotsBefore[GestureEquipData::kSlots];
  for (tl_int32 i = 0; i < GestureGameData::kEntries; ++i) before[i] = gestures->m_entries[i];
  for (tl_int32 i = 0; i < GestureEquipData::kSlots; ++i) slotsBefore[i] = slots->m_slots[i];
  // Equips on and beyond every listed position into slots that do not exist.
  for (tl_int32 state163 : {8, 1000, -7}) {
    for (tl_int32 position = 0; position < 6; ++position) {
      menu->SetState(52, 3);
      menu->SetState(163, state163);
      list->m_scrollTop = position;
      list->m_cursorRow = 0;
      Decide();
      EXPECT_EQ(menu->GetState(52), 2);
    }
  }
  for (tl_int32 i = 0; i < GestureEquipData::kSlots; ++i) EXPECT_EQ(slots->m_slots[i].word, slotsBefore[i].word) << i;
  // A move between two positions outside the list exchanges nothing.
  menu->SetState(52, 2);
  list->m_scrollTop = 5;
  Decide();
  list->m_scrollTop = 6;
  Decide();
  list->Update(1.0f / 30.0f);
  for (tl_int32 i = 0; i < GestureGameData::kEntries; ++i) EXPECT_EQ(gestures->m_entries[i].word, before[i].word) << i;
  EXPECT_EQ(Listed(), expected);
}

}  // namespace
}  // namespace NS_ZARN::widgettest
