// The character sheet's equipment list, its name keyboard and place tag, and the debug
// pages of the sheet and the face editors: built under the menu manager's node while the
// dialog lives, their items reading and writing the dialog, gone with it.
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/Create/ZarnMenuDlgCharacterSeat.h"
#include "Source/Menu/Create/ZarnMenuDlgFaceEdit.h"
#include "Source/Menu/Create/tests/CreateTestSupport.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/System/ZarnSoftwareKeyboard.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN::createtest {
namespace {

using VaRerez::VaRerezValue;

// The sheet with its equipment list nested under "T02_equip_list": three icon objects of
// slots 0 (a weapon), 8 (a protector) and 15 (goods).
const char kSheetLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape ic Null i16:0 i16:0 i16:40 i16:40\n"
    "shape list Dialog i16:0 i16:0 i16:400 i16:100 u16:1 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "control st Static\n"
    "dialog sheet n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object T02_equip_list list st\n"
    "dialog equip n st 0 0 400 100 65535 65535 65535 65535 65535\n"
    "object button1_0 ic st\nobject button2_0 ic st\nobject button0_2 ic st\nobject other ic st\n";

// Copies a tag's text into a string so that it can be compared and printed on failure.
std::u16string Tag(tl_int32 slot) {
  const MsgText t = MsgTagManImp::GetInstance()->GetTagText(slot);
  std::u16string s;
  for (tl_size i = 0, n = t.Length(); i < n; ++i) s += t.At(i);
  return s;
}

class SheetPartsTest : public CreateTest {
 protected:
  void SetUp() override {
    CreateTest::SetUp();
    // The tag manager must exist before the sheet is opened and used, and TearDown destroys it
    // only after the base fixture has finished.
    ASSERT_TRUE(MsgTagManImp::Create());
    Load(kSheetLayout);
    sheet = Open<ZarnMenuDlgCharacterSeat>(u"S", u"sheet", u"ZarnMenuDlgCharacterSeat");
    ASSERT_NE(sheet, nullptr);
    menu->SetState(91, -1);
    sheet->SetProperty(1004, VaRerezValue(2));
  }
  void TearDown() override {
    CreateTest::TearDown();
    MsgTagManImp::Destroy();
  }
  // Feeds one character per call of UpdateNameEntry, as if each key came in a frame of its own.
  void Type(const char16_t* text) {
    for (tl_int32 i = 0; text[i]; ++i) {
      menu->SetLastChar(static_cast<tl_uint16>(text[i]));
      sheet->UpdateNameEntry();
    }
  }
  ZarnMenuDlgCharacterSeat* sheet = nullptr;
};

TEST_F(SheetPartsTest, TheEquipmentListsIconsShowTheEquippedItemsWithTheirCategory) {
  EzMenu::EzMenuDialog* list = system.FindDialog(ZarnMenuDlgCharacterSeat::kEquipListName);
  ASSERT_NE(list, nullptr) << "the nested list registered under its name";
  player->equipGameData.SetSlot(0, 301000, -1, true);
  player->equipGameData.SetSlot(8, 210000, -1, true);
  player->equipGameData.SetSlot(15, 2500, -1, true);
  sheet->UpdateVisibility();
  // Each row pairs an icon object with its slot and the category bits expected in its code. For
  // slot 8, item 210000 is 0x33450 and the code becomes 0x10033450.
  const struct {
    const char16_t* object;
    tl_int32 slot;
    tl_uint32 category;
  } icons[] = {{u"button1_0", 0, 0u}, {u"button2_0", 8, 0x10000000u}, {u"button0_2", 15, 0x40000000u}};
  for (const auto& c : icons) {
    auto* icon = dynamic_cast<ZarnMenuDlgObjEquipIcon*>(list->FindDlgObj(c.object));
    ASSERT_NE(icon, nullptr) << "made an equipment icon";
    EXPECT_TRUE(icon->m_smallCategoryText) << "set up with 5020 = 1";
    const tl_uint32 id = static_cast<tl_uint32>(player->equipGameData.GetSlotItemId(c.slot));
    EXPECT_EQ(static_cast<tl_uint32>(icon->m_equipCode), id | c.category);
  }
  // The loop compares with whatever the slot returns; this literal also proves that the slot took
  // the item.
  EXPECT_EQ(static_cast<tl_uint32>(dynamic_cast<ZarnMenuDlgObjEquipIcon*>(list->FindDlgObj(u"button2_0"))->m_equipCode),
            210000u | 0x10000000u);
  EXPECT_EQ(dynamic_cast<ZarnMenuDlgObjEquipIcon*>(list->FindDlgObj(u"other")), nullptr) << "no slot of that name";
  // The table of categories over all twenty slots.
  for (tl_int32 slot = 0; slot < ZarnMenuDlgCharacterSeat::kIconSlots; ++slot) {
    // The categories change at slots 8, 13 and 15. Slot 12 lies in the second range although it
    // has no icon name.
    const tl_uint32 expected = slot < 8 ? 0u : slot < 13 ? 0x10000000u : slot < 15 ? 0x20000000u : 0x40000000u;
    EXPECT_EQ(ZarnMenuDlgCharacterSeat::IconCategoryOfSlot(slot), expected) << slot;
  }
  EXPECT_EQ(ZarnMenuDlgCharacterSeat::iconNames[12], nullptr) << "the hair has no icon";
}

TEST_F(SheetPartsTest, TheNameIsTypedOnTheKeyboardShownEscapedAndStoredAsTyped) {
  // Property 1017 with the value 2 opens the name entry and makes the keyboard that the following
  // checks look at.
  sheet->SetProperty(1017, VaRerezValue(2));
  ASSERT_NE(sheet->keyboard, nullptr);
  EXPECT_EQ(sheet->keyboard->GetMaxLength(), 14);
  tl_wchar caption[64] = {};
  MsgMan::GetInstance()->GetMenuOther(132200).CopyTo(caption, 64);
  EXPECT_EQ(std::u16string(sheet->keyboard->GetCaption()), std::u16string(caption));
  EXPECT_NE(std::u16string(sheet->keyboard->GetCaption()), u"！！キャプションが設定されていません！！");
  // This first call only starts the entry, so it comes before any character is typed.
  sheet->UpdateNameEntry();  // starting
  Type(u"#c%?");
  const std::u16string shown(sheet->nameEntry.display);
  // While editing, the characters #, % and ? are shown as look-alike symbols and c is unchanged,
  // whereas the keyboard's result keeps what was typed.
  EXPECT_EQ(shown.substr(0, 4), u"\u2472c\u2500\u2473") << "no character of the name is a tag while editing";
  EXPECT_EQ(std::u16string(sheet->keyboard->GetResultText().c_str()), u"#c%?");
  // The carriage return ends the entry, ProcessPending takes the result into the name buffer, and
  // UpdateInfoTexts below stores it in the player's data. The checks follow that order.
  Type(u"\r");
  sheet->ProcessPending();
  EXPECT_EQ(std::u16string(sheet->GetNameBuffer()), u"#c%?");
  EXPECT_TRUE(charcreate::itemDone[0]);
  sheet->UpdateInfoTexts();
  EXPECT_EQ(player->param.Name[0], u'#');
  // Four characters were typed, so index 4 must hold the terminator.
  EXPECT_EQ(player->param.Name[4], 0);
  // In the tag only the # is doubled; the % and ? stay as they are.
  EXPECT_EQ(Tag(5), u"##c%?") << "the stored name in its literal form";
  // The keyboard is kept for the next entry and goes with the sheet.
  ZarnSoftwareKeyboard* keyboard = sheet->keyboard;
  sheet->SetProperty(1017, VaRerezValue(2));
  EXPECT_EQ(sheet->keyboard, keyboard);
}

TEST_F(SheetPartsTest, TheSheetFillsThePlayersStatusTags) {
  // A sheet without preview fills none; the creation sheet does (the menus' cache then
  // keeps the unchanged value).
  MsgTagManImp::GetInstance()->SetTagText(31, u"");
  sheet->mode = 3;
  sheet->UpdateInfoTexts();
  EXPECT_EQ(Tag(31), u"");
  sheet->mode = 2;
  sheet->UpdateInfoTexts();
  EXPECT_EQ(Tag(31), u"100") << "the discovery rate without effects";
}

TEST_F(SheetPartsTest, ThePlaceTagNamesTheRecordedPlace) {
  paramgen::MsgBankFile places;
  // The bank has the single entry 1210, so place 4 further down finds no text and must give the
  // placeholder.
  places.entries = {{1210, true, "Lower Gloam"}};
  const paramgen::Bytes b = paramgen::WriteMsgBank(places);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(19, b.data(), static_cast<tl_uint32>(b.size()), u"place"));
  menu->SetSaveMapNameId(1210);
  sheet->UpdateInfoTexts();
  EXPECT_EQ(Tag(275), u"Lower Gloam");
  menu->SetSaveMapNameId(4);
  sheet->UpdateInfoTexts();
  EXPECT_EQ(Tag(275), u"?PlaceName?");
}

// ---- debug pages

DbgMenuItemNode* FindPage(DbgMenuItemNode* node, const std::u16string& title) {
  // Searches direct children only, passing over items that are not nodes. A null node or an
  // unknown title gives null, which the tests use to show that a page is gone.
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    auto* page = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i));
    if (page && dbgmenutest::Title(*page) == title) return page;
  }
  return nullptr;
}

const paramgen::RuleParamType& FaceRowsWithHair() { return FaceGenParamTestType(); }

class CreatePagesTest : public CreateTest {
 protected:
  void SetUp() override {
    CreateTest::SetUp();
    // The base fixture's menu manager is replaced by one created under the debug root, so the menu
    // pointer has to be read again. The root is a fixture member and therefore outlives TearDown.
    DestroyMenuManagers();
    MenuMan::Create(&root);
    menu = MenuMan::GetInstance();
    ASSERT_NE(menu, nullptr);
    node = menu->GetDebugNode();
    ASSERT_NE(node, nullptr);
  }
  DbgMenuStaticLabelNode root{u"root"};
  DbgMenuItemNode* node = nullptr;
  const DbgMenuInput increase = dbgmenutest::Input(DbgMenuInput::kIncrease);
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  const DbgMenuInput reset = dbgmenutest::Input(DbgMenuInput::kReset);
};

TEST_F(CreatePagesTest, TheSheetsPageTogglesItemFlagsAndTunesTheTurnAndTheZoom) {
  const tl_size before = node->GetChildCount();
  // Made directly, without a layout or an open dialog: constructing the object is enough to add
  // its page, and deleting it must remove the page.
  auto* sheet = new ZarnMenuDlgCharacterSeat();
  DbgMenuItemNode* page = FindPage(node, u"キャラシート|ZarnMenuDlgCharacterSeat");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetChildCount(), 11u);
  // The flags are shared by all sheets and outlive them, so they are cleared to make the drawn
  // line below predictable.
  for (bool& done : charcreate::itemDone) done = false;
  DbgMenuItem* flag3 = page->GetChild(3);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flag3), u"Apply[3]=0");
  flag3->Update(decide, 0);
  EXPECT_TRUE(charcreate::itemDone[3]);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flag3), u"Apply[3]=1");
  EXPECT_FALSE(charcreate::itemDone[2]) << "only its own flag";
  flag3->Update(decide, 0);
  EXPECT_FALSE(charcreate::itemDone[3]) << "deciding again toggles back";
  // Set once more so that the reset has something to clear.
  flag3->Update(decide, 0);
  flag3->Update(reset, 0);
  EXPECT_FALSE(charcreate::itemDone[3]) << "the reset button clears";
  // Child 9 tunes the turn speed and child 10 the face zoom; one increase must bring the speed to
  // 2.01.
  page->GetChild(9)->Update(increase, 0);
  EXPECT_NEAR(sheet->turnSpeed, 2.01f, 1e-5f);
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(9)).substr(0, 19), u"Model Turn Speed : ");
  const bool zoom = sheet->faceZoom;
  page->GetChild(10)->Update(increase, 0);
  EXPECT_NE(sheet->faceZoom, zoom);
  delete sheet;
  EXPECT_EQ(FindPage(node, u"キャラシート|ZarnMenuDlgCharacterSeat"), nullptr);
  EXPECT_EQ(node->GetChildCount(), before);
}

TEST_F(CreatePagesTest, TheFaceEditorsPageCopiesTheFaceIntoARowAndSendsItBack) {
  std::map<std::uint32_t, paramgen::RuleRow> faces;
  // Rows 800 to 802 differ by their index: row 801 has shape 41, texture 61 and hair 5, row 802
  // has 42, 62 and 6. Later checks can tell from these values which row was used.
  for (tl_int32 k = 0; k < 3; ++k) {
    paramgen::RuleRow face(FaceRowsWithHair());
    face.Set("shape0", 40 + k).Set("texture0", 60 + k).Set("hairType", 4 + k);
    faces.emplace(800 + k, face);
  }
  LoadRows(FaceRowsWithHair(), faces);
  auto* editor = new ZarnMenuDlgFaceEdit();
  DbgMenuItemNode* page = FindPage(node, u"FACE EDIT MENU");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetChildCount(), 4u);
  // The hair colour reaches 99 on the page (the rows stop at 9).
  editor->hairColourIndex = 98;
  page->GetChild(0)->Update(increase, 0);
  page->GetChild(0)->Update(increase, 0);
  EXPECT_EQ(editor->hairColourIndex, 99);
  DbgMenuItem* copy = page->GetChild(2);
  DbgMenuItem* send = page->GetChild(3);
  // No row 5 was loaded, so the line says so and both directions must refuse.
  editor->debugParamId = 5;
  EXPECT_EQ(dbgmenutest::DrawnLine(*copy), u"FaceGenParam is Not Found");
  EXPECT_FALSE(editor->CopyFaceToDebugRow());
  EXPECT_FALSE(editor->SendDebugRowToFace());
  editor->debugParamId = 801;
  const std::u16string copyLine = dbgmenutest::DrawnLine(*copy);
  const std::u16string sendLine = dbgmenutest::DrawnLine(*send);
  // Only the start and the end of the two lines are compared, leaving out the text between the
  // brackets.
  EXPECT_EQ(copyLine.substr(0, 30), u"MenuData copy to FaceGenParam[");
  const std::u16string copyEnd = u"]【Push □+○ 】";
  const std::u16string sendEnd = u"] to Menu【Push L1+○ 】";
  EXPECT_EQ(copyLine.substr(copyLine.size() - copyEnd.size()), copyEnd);
  EXPECT_EQ(sendLine.substr(0, 18), u"Send FaceGenParam[");
  EXPECT_EQ(sendLine.substr(sendLine.size() - sendEnd.size()), sendEnd);
  // The player's face into row 801.
  player->param.Gender = 1;
  player->faceData.Shape()[0] = 77;
  player->faceData.Texture()[49] = 88;
  player->param.HairType = 7;
  player->faceData.SetHair(0, 1.0f);
  player->faceData.SetEye(2, 0.5f);
  // A bare decide copies nothing: the copy takes the decide with the modifier key.
  copy->Update(decide, 0);
  FaceGenParamRef untouched;
  untouched.Set(801);
  // 41 is the shape that row 801 was loaded with.
  EXPECT_EQ(untouched.GetA(0), 41);
  copy->Update(dbgmenutest::Input(DbgMenuInput::kHeldDecide), 0);
  FaceGenParamRef row;
  row.Set(801);
  EXPECT_EQ(row.GetA(0), 77);
  EXPECT_EQ(row.GetB(49), 88);
  // Read by byte offset: 100 holds the hairstyle, 102 the first hair colour part and 107 the third
  // eye colour part. Colours go from 0..1 to a byte, so 1.0 becomes 255 and 0.5, which is 127.5,
  // is rounded up to 128.
  EXPECT_EQ(row.row.U8(100, 0), 7);
  EXPECT_EQ(row.row.U8(102, 0), 255);
  EXPECT_EQ(row.row.U8(107, 0), 128);
  // Row 802 back into the face: its arrays, hairstyle and colours; the face rebuilt.
  editor->debugParamId = 802;
  // The rebuild count is noted and the recorded writes are cleared, so the checks below see only
  // what this send causes.
  const tl_int32 rebuilds = target.rebuilds;
  target.writes.clear();
  send->Update(decide, 0);
  EXPECT_EQ(player->faceData.Shape()[0], 42);
  EXPECT_EQ(player->faceData.Texture()[0], 62);
  EXPECT_EQ(player->param.HairType, 6);
  EXPECT_EQ(editor->hairIndex, 6);
  // Sending must also equip the hair: row 802 has hairstyle 6, and the model follows from that and
  // Gender 1.
  EXPECT_EQ(player->equipGameData.GetSlotItemId(charcreate::kHairSlot), charcreate::HairModelId(6, 1));
  EXPECT_GT(target.rebuilds, rebuilds);
  // The hair model must be the last value written to the face target.
  EXPECT_EQ(target.writes.back(), (std::pair<tl_int32, tl_int32>{96, charcreate::HairModelId(6, 1)}));
  // And the copied row comes back as it was written.
  editor->debugParamId = 801;
  send->Update(decide, 0);
  EXPECT_EQ(player->faceData.Shape()[0], 77);
  EXPECT_EQ(player->param.HairType, 7);
  // The colour 1.0 was stored as 255, the top of the byte, and has to come back as exactly full.
  EXPECT_FLOAT_EQ(player->faceData.GetHair(0), 1.0f);
  delete editor;
  EXPECT_EQ(FindPage(node, u"FACE EDIT MENU"), nullptr);
}

TEST_F(CreatePagesTest, ThePreviewsPageTunesTheFourViewValues) {
  auto* preview = new ZarnMenuDlgFaceEditPreview();
  DbgMenuItemNode* page = FindPage(node, u"FACE EDIT VIEWER");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetChildCount(), 4u);
  const char16_t* labels[4] = {u"view Layout X: ", u"view Layout Y: ", u"view Layout Z: ", u"view Layout W: "};
  for (tl_int32 i = 0; i < 4; ++i) {
    // Starts half a unit below the limit, so one increase has to reach 10000 and must not pass it.
    ZarnMenuDlgFaceEditPreview::viewLayout[i] = 10000.0f - 0.5f;
    page->GetChild(static_cast<tl_size>(i))->Update(increase, 0);
    EXPECT_FLOAT_EQ(ZarnMenuDlgFaceEditPreview::viewLayout[i], 10000.0f) << "kept to 10000";
    EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(static_cast<tl_size>(i))).substr(0, 15), labels[i]);
    // The view values are static and outlive the preview, so they are set back to 0 for the tests
    // that follow.
    ZarnMenuDlgFaceEditPreview::viewLayout[i] = 0.0f;
  }
  delete preview;
  EXPECT_EQ(FindPage(node, u"FACE EDIT VIEWER"), nullptr);
}

}  // namespace
}  // namespace NS_ZARN::createtest
