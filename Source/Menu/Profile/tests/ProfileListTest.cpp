// The profile list: its rows bound to the used slots of the profile summary, the texts of
// a row and of a four-slot plate, the face previews' plates fading in once their model is
// ready, and decide, cancel and delete with their menu states and sounds.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/Model/tests/RecordingMenuModelParts.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileList.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::widgettest {
namespace plist {

using VaRerez::VaRerezValue;

constexpr float kFrame = 1.0f / 30.0f;

// The fixture builds object names from a digit 0 to 3, so the four numbered sets must keep their
// names. T01_profile has the time, minute and second texts read from a list row; plateRows has the
// soul text read from the four-slot plate.
const char kProfileLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape r0 Null i16:100 i16:100 i16:600 i16:200\n"
    "shape r1 Null i16:100 i16:200 i16:600 i16:300\n"
    "shape r2 Null i16:100 i16:300 i16:600 i16:400\n"
    "shape r3 Null i16:100 i16:400 i16:600 i16:500\n"
    "shape msg Text i16:0 i16:0 i16:400 i16:40 u8:1 u8:0 u16:0 i32:0 col:00FFFFFF u16:0 u8:0 u8:2 i32:0 u32:255\n"
    "shape host Dialog i16:0 i16:0 i16:400 i16:100 u16:1 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape plate Dialog i16:0 i16:0 i16:400 i16:100 u16:2 u8:1 u8:0 i32:0 col:FFFFFFFF\n"
    "control st Static\n"
    "control plates ZarnMenuDlgObjProfileList\n"
    "dialog plist n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor cur st\nobject scrollbar cur st\n"
    "object button0_0 host st\nobject button1_0 host st\nobject button2_0 host st\nobject button3_0 host st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\nobject cursor3_0 r3 st\n"
    "object black_pleat_face0 r0 st\nobject black_pleat_face1 r1 st\nobject black_pleat_face2 r2 st\n"
    "object black_pleat_face3 r3 st\n"
    "object SYSTEX_MENU_PROF00 r0 st\nobject SYSTEX_MENU_PROF01 r1 st\nobject SYSTEX_MENU_PROF02 r2 st\n"
    "object SYSTEX_MENU_PROF03 r3 st\n"
    "dialog T01_profile n st 0 0 400 100 65535 65535 65535 65535 65535\n"
    "object text_param_player msg st\nobject text_param_level msg st\nobject text_param_block msg st\n"
    "object text_param_time msg st\nobject text_param_minute msg st\nobject text_param_second msg st\n"
    "dialog plateRows n st 0 0 400 100 65535 65535 65535 65535 65535\n"
    "object text_param_player msg st\nobject text_param_block msg st\nobject text_param_level msg st\n"
    "object text_param_soul msg st\n"
    "dialog four n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object T01_profile0_0 plate plates\n";

// Each unit is cut to one char, so only ASCII text compares correctly. The input must be
// terminated.
std::string Narrow(const tl_wchar* text) {
  std::string out;
  for (tl_int32 i = 0; text[i]; ++i) out += static_cast<char>(text[i]);
  return out;
}

std::string TextOf(const EzMenu::EzMenuDialog* dialog, const tl_wchar* name) {
  const EzMenu::EzMenuDlgObj* object = dialog ? dialog->FindDlgObj(name) : nullptr;
  if (!object) return "<none>";
  tl_wchar buffer[64] = {};
  object->GetText(buffer, 64);
  return Narrow(buffer);
}

// A profile preview whose parts are loaded once it has updated a given number of frames.
tl_int32 g_framesToReady = 3;
class ReadyingProfile : public MenuProfMdlIns {
 public:
  explicit ReadyingProfile(tl_int32 i) : MenuProfMdlIns(i) {}
  bool Update(tl_float32 dt) override {
    // The base result is dropped on purpose of the count below: readiness here depends on the
    // number of updates alone.
    MenuProfMdlIns::Update(dt);
    // The count rises before the comparison. With g_framesToReady at 3 the first three updates
    // return false and the fourth true; with 0 the very first one returns true.
    return ++frames > g_framesToReady;
  }
  tl_int32 frames = 0;
};
MenuPlayerMdlIns* MakePlayer() { return new MenuPlayerMdlIns(); }
MenuFaceMdlIns* MakeFace() { return new MenuFaceMdlIns(); }
MenuProfMdlIns* MakeProfile(tl_int32 i) { return new ReadyingProfile(i); }
void DestroyPlayer(MenuPlayerMdlIns* m) { delete m; }
void DestroyFace(MenuFaceMdlIns* m) { delete m; }
void DestroyProfile(MenuProfMdlIns* m) { delete m; }
// Each Make function allocates with new and its Destroy partner deletes. The table is passed by
// address, so it has to outlive every renderer that uses it.
const MenuRend::ModelMaker kReadyingMaker = {&MakePlayer, &MakeFace, &MakeProfile, &DestroyPlayer, &DestroyFace, &DestroyProfile};

// Keeps each sound request as a (type, number) pair in call order and answers with a default
// handle, so tests can compare what was asked for without playing anything.
class SoundLinks : public MenuManLinks {
 public:
  VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32 type, tl_int32 number) override {
    sounds.push_back({type, number});
    return VCSoundHandle();
  }
  std::vector<std::pair<tl_int32, tl_int32>> sounds;
};

// The whole field is zeroed first, so a shorter name leaves nothing of a longer one behind. At
// most 17 units are copied, index 0 to 16; a 17-letter name therefore also fills index 16.
void SetName(ProfileSummaryEntry& e, const char* name) {
  std::memset(e.name, 0, sizeof e.name);
  for (tl_int32 i = 0; name[i] && i < 17; ++i) e.name[i] = static_cast<tl_uint16>(name[i]);
}

class ProfileListTest : public MenuWidgetTest {
 protected:
  // The registrations come before any dialog is opened, and the model maker is installed before
  // the renderer is built, so that no profile instance can come from another maker.
  void SetUp() override {
    MenuWidgetTest::SetUp();
    SetMenuManLinks(&links);
    ASSERT_TRUE(MsgMan::Create());
    paramgen::MsgBankFile other;
    // The banks hold just the texts the tests look for: 31001 for a profile without a usable name,
    // 200301 and 200800 for the block names, and 1810 for the place that Use gives to every slot.
    other.entries = {{31001, true, "No name"}};
    paramgen::Bytes b = paramgen::WriteMsgBank(other);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(77, b.data(), static_cast<tl_uint32>(b.size()), u"other"));
    paramgen::MsgBankFile tags;
    tags.entries = {{200301, true, "Parish"}, {200800, true, "Kiln"}};
    b = paramgen::WriteMsgBank(tags);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgTagText)->baseBank, b.data(),
                                               static_cast<tl_uint32>(b.size()), u"tags"));
    paramgen::MsgBankFile places;
    places.entries = {{1810, true, "Shrine"}};
    b = paramgen::WriteMsgBank(places);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgPlaceName)->baseBank, b.data(),
                                               static_cast<tl_uint32>(b.size()), u"places"));
    RegisterProfileSummary(&summary);
    MenuRend::SetModelMaker(&kReadyingMaker);
    rend = new MenuRend(0, 0, 0);
    SetStandaloneMenuRend(rend);
    Load(kProfileLayout);
  }
  // The list is closed first, while the renderer, the summary and the messages still exist. The
  // renderer is deleted before the maker is taken away, because the maker also holds the functions
  // that destroy its instances.
  void TearDown() override {
    if (list) system.CloseDialog(u"L", VaRerezValue(0), true);
    SetStandaloneMenuRend(nullptr);
    delete rend;
    MenuRend::SetModelMaker(nullptr);
    RegisterProfileSummary(nullptr);
    MsgMan::Shutdown();
    SetMenuManLinks(nullptr);
    MenuWidgetTest::TearDown();
  }
  // Marks the slot used and fills its entry. The tests call it before OpenList, so the list
  // already finds its profiles when it opens.
  void Use(tl_int32 slot, const char* name, tl_int32 level, tl_int32 seconds) {
    summary.SetSlotUsed(static_cast<tl_uint32>(slot));
    ProfileSummaryEntry& e = *summary.GetEntry(static_cast<tl_uint32>(slot));
    SetName(e, name);
    e.soulLv = level;
    e.playSeconds = seconds;
    e.placeTextId = 1810;
  }
  // A failed assertion in here leaves only this helper, not the calling test.
  void OpenList() {
    list = Open<ZarnMenuDlgProfileSelectList>(u"L", u"plist", u"ZarnMenuDlgProfileSelectList");
    ASSERT_NE(list, nullptr);
    list->SetVisible(true);
    list->SetActive(true);
    list->SetProperty(1004, VaRerezValue(0));
  }
  // The nested dialog of an object is found under "Ins_" and the object's name, so row 2 is
  // "Ins_button2_0". The name takes one digit, and the layout has rows 0 to 3.
  EzMenu::EzMenuDialog* Row(tl_int32 i) {
    const std::u16string name = u"Ins_button" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"_0";
    return system.FindDialog(name.c_str());
  }
  // -1 means that the object is missing or is no fade plate, which keeps it apart from 0, a plate
  // that has faded out completely. The list must be open.
  tl_int32 PlateAlpha(tl_int32 i) {
    const std::u16string name = u"black_pleat_face" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    auto* plate = dynamic_cast<ZarnMenuDlgObjFadePlate*>(list->FindDlgObj(name.c_str()));
    return plate ? plate->alpha : -1;
  }
  // The list is updated before its rows, so a row bound to another profile by the list already
  // shows it at the end of the same frame. Without arguments no bit is pressed.
  void Frame(std::initializer_list<tl_int32> bits = {}) {
    Press(bits);
    list->Update(kFrame);
    for (tl_int32 i = 0; i < 4; ++i) {
      if (EzMenu::EzMenuDialog* row = Row(i)) row->Update(kFrame);
    }
  }

  SoundLinks links;
  ProfileSummary summary;
  MenuRend* rend = nullptr;
  // Set by OpenList, while the dialog itself is closed through the system. A test that closes the
  // list must set this to null, or TearDown would close it a second time.
  ZarnMenuDlgProfileSelectList* list = nullptr;
};

TEST_F(ProfileListTest, WithNoProfileNoRowShowsThePlatesStayBlackAndDecideOnlyRefuses) {
  OpenList();
  for (tl_int32 frame = 0; frame < 8; ++frame) Frame();
  // The eight frames are more than any readiness count used in these tests, so a plate still at
  // 255 shows that an unused slot never starts its fade.
  for (tl_int32 i = 0; i < 4; ++i) {
    ASSERT_NE(Row(i), nullptr) << i;
    EXPECT_FALSE(Row(i)->IsVisible()) << i;
    EXPECT_EQ(PlateAlpha(i), 255) << i;
    EXPECT_EQ(rend->GetProfileModel(i)->active, 0) << i;
  }
  EXPECT_FALSE(list->FindDlgObj(u"SYSTEX_MENU_PROF00")->IsVisible());
  menu->SetState(29, 0);
  menu->SetState(267, 0);
  // Opening and the idle frames may have made sounds; clearing them lets the comparison below
  // cover the decide input alone.
  links.sounds.clear();
  // Bit 150 is the decide input. With no profile in the row it yields only sound 200 of type 2,
  // and menu states 29 and 267 keep the zeros set above.
  Frame({150});
  EXPECT_EQ(links.sounds, (std::vector<std::pair<tl_int32, tl_int32>>{{2, 200}}));
  EXPECT_EQ(menu->GetState(29), 0);
  EXPECT_EQ(menu->GetState(267), 0);
  // Delete and open-on-sheet need a profile in use.
  Frame({133});
  Frame({155});
  EXPECT_EQ(menu->GetState(29), 0);
}

TEST_F(ProfileListTest, ARowShowsItsProfilesNameLevelPlaceAndPlayTime) {
  // 3661 seconds are 1 hour, 1 minute and 1 second, shown as "1", "01" and "01": the hour is not
  // padded, the other two have two digits.
  Use(0, "Wren", 12, 3661);
  Use(2, "Ash#<?x", 3, 59);
  OpenList();
  Frame();
  Frame();
  ASSERT_TRUE(Row(0)->IsVisible());
  // Rows follow the slot numbers and do not close gaps: with slots 0 and 2 used, row 1 stays
  // hidden between two visible rows.
  EXPECT_FALSE(Row(1)->IsVisible());
  ASSERT_TRUE(Row(2)->IsVisible());
  EXPECT_EQ(TextOf(Row(0), u"text_param_player"), "Wren");
  EXPECT_EQ(TextOf(Row(0), u"text_param_level"), "12");
  EXPECT_EQ(TextOf(Row(0), u"text_param_block"), "Shrine");
  EXPECT_EQ(TextOf(Row(0), u"text_param_time"), "1");
  EXPECT_EQ(TextOf(Row(0), u"text_param_minute"), "01");
  EXPECT_EQ(TextOf(Row(0), u"text_param_second"), "01");
  EXPECT_EQ(TextOf(Row(2), u"text_param_time"), "0");
  EXPECT_EQ(TextOf(Row(2), u"text_param_second"), "59");
  // A name from a save reaches the text as literal text: no tag starts in it.
  EXPECT_EQ(TextOf(Row(2), u"text_param_player"), "Ash##<\r?x");
  EXPECT_TRUE(list->FindDlgObj(u"SYSTEX_MENU_PROF00")->IsVisible());
  EXPECT_FALSE(list->FindDlgObj(u"SYSTEX_MENU_PROF01")->IsVisible());
}

TEST_F(ProfileListTest, APreviewsPlateStaysBlackUntilItsModelIsReadyThenFadesByATenthPerFrame) {
  // Only slot 1 is used, so plate 0 serves as the control that must stay at 255 through all
  // frames.
  Use(1, "Wren", 1, 0);
  g_framesToReady = 3;
  OpenList();
  std::vector<tl_int32> alphas;
  for (tl_int32 frame = 0; frame < 16; ++frame) {
    Frame();
    alphas.push_back(PlateAlpha(1));
    EXPECT_EQ(PlateAlpha(0), 255) << frame;
  }
  // Three frames not ready, then 0.9, 0.8, ... (alpha x 255 truncated), never below 0.
  const std::vector<tl_int32> expected = {255, 255, 255, 229, 204, 178, 153, 127, 102, 76, 51, 25, 0, 0, 0, 0};
  ASSERT_EQ(alphas.size(), expected.size());
  // The tolerance of 1 allows for float rounding before the truncation: 0.8 x 255 is 204, but a
  // slightly smaller product would be cut to 203. The final value is checked exactly below,
  // because a plate must end fully clear.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(alphas[i], expected[i], 1) << i;
  EXPECT_EQ(alphas.back(), 0);
  EXPECT_EQ(rend->GetProfileModel(1)->active, 1);
  EXPECT_EQ(rend->GetProfileModel(0)->active, 0);
  // The preview shows the head and body protectors and no weapons.
  const ChrAsm& shown = rend->GetProfileModel(1)->assembly;
  EXPECT_EQ(shown.GetEquipId(0), -1);
  EXPECT_EQ(shown.GetEquipId(ChrAsm::kSlotGauntlet), -1);
  EXPECT_EQ(shown.GetEquipId(ChrAsm::kSlotLeggings), -1);
}

TEST_F(ProfileListTest, ScrollingRebindsTheRowsAndPreviewsInTheSameFrame) {
  // Profile n gets level n + 1, so the level text tells which profile a row is showing.
  for (tl_int32 n = 0; n < 10; ++n) Use(n, "P", n + 1, 0);
  g_framesToReady = 0;
  OpenList();
  // Every instance is ready at its first update and the fade takes ten steps, so twelve frames
  // bring the plates of the visible rows to 0.
  for (tl_int32 frame = 0; frame < 12; ++frame) Frame();
  EXPECT_EQ(PlateAlpha(0), 0);
  // Down from the last visible row scrolls the window by one.
  for (tl_int32 i = 0; i < 3; ++i) Frame({135});
  Frame();
  // Three steps down take the cursor from row 0 to row 3, the last visible one, without moving the
  // window.
  ASSERT_EQ(list->m_scrollTop, 0);
  links.sounds.clear();
  Frame({135});
  ASSERT_EQ(list->m_scrollTop, 1);
  // The selected profile is the window's top plus the cursor row: 1 + 3 = 4.
  EXPECT_EQ(menu->GetState(89), 4);
  for (tl_int32 i = 0; i < 4; ++i) {
    // With the top at 1, row i shows profile i + 1, so all four rows are rebound by the one step.
    EXPECT_EQ(dynamic_cast<ZarnMenuDlgProfileSelectListItem*>(Row(i))->profileIndex, i + 1) << i;
  }
  // Row 3 now shows profile 4, whose preview starts black.
  EXPECT_EQ(PlateAlpha(3), 229);  // 0.9 x 255 truncated
  EXPECT_FALSE(links.sounds.empty());
  // Profile 4 has level 5. Seeing it right after the scrolling frame shows that the text was
  // rewritten in that frame too, not one later.
  EXPECT_EQ(TextOf(Row(3), u"text_param_level"), "5");
}

// The list's model side: each instance ready from its second frame.
using menumodeltest::RecordingParts;

TEST_F(ProfileListTest, PreviewsBuildOnceMakeOneFaceModelPerProfileAndKeepItWhenScrolledAway) {
  // The renderer from SetUp is unhooked and deleted while its own maker is still installed, so its
  // instances go through the matching destroy functions. Only then is the maker changed and a new
  // renderer built.
  SetStandaloneMenuRend(nullptr);
  delete rend;
  MenuRend::SetModelMaker(&menumodeltest::kPlainModels);
  rend = new MenuRend(0, 0, 0);  // plain instances: their frame is the model side's
  ASSERT_NE(rend->GetProfileModel(0), nullptr);
  SetStandaloneMenuRend(rend);
  RecordingParts parts(2);
  MenuModelParts::Install(&parts);
  for (tl_int32 n = 0; n < 5; ++n) Use(n, "P", n + 1, 0);
  OpenList();
  for (tl_int32 frame = 0; frame < 4; ++frame) Frame();
  // Four rows: four builds (one each, though every frame before its model asks again),
  // four face models, each updated every frame and handed to its instance.
  EXPECT_EQ(parts.builds, 4);
  ASSERT_EQ(parts.made.size(), 4u);
  for (FgModel* m : parts.made) EXPECT_EQ(parts.faceUpdates[m], 4);
  // Face models are made in row order, so made[2] belongs to row 2.
  EXPECT_EQ(rend->GetProfileModel(2)->faceModel, parts.made[2]);
  ASSERT_FALSE(parts.facesSeen.empty());
  EXPECT_EQ(parts.facesSeen.back(), parts.made[3]);
  // Ready from each instance's second frame: the plates are fading.
  EXPECT_LT(PlateAlpha(0), 255);
  EXPECT_EQ(rend->GetProfileModel(0)->active, 1);
  // Scrolling by one: profile 4 gets a face model, profile 0's stays with its record.
  for (tl_int32 i = 0; i < 3; ++i) Frame({135});
  Frame({135});
  ASSERT_EQ(list->m_scrollTop, 1);
  // Only the newly visible profile 4 adds a model to the four already made; the other three rows
  // reuse theirs.
  ASSERT_EQ(parts.made.size(), 5u);
  // GetPreview counts by profile, not by row: profile 0 keeps its model although no row shows it
  // any more.
  EXPECT_EQ(list->GetPreview(0).faceModel, parts.made[0]);
  EXPECT_EQ(list->GetPreview(4).faceModel, parts.made[4]);
  EXPECT_TRUE(parts.released.empty());
  // Closing the list gives every face model back and releases the instances' resources.
  system.CloseDialog(u"L", VaRerezValue(0), true);
  // The dialog is gone, so TearDown must not find it here.
  list = nullptr;
  // Face models belong to profiles and resources to instances, hence five released against four:
  // five profiles have been visible, but only four rows exist.
  EXPECT_EQ(parts.released.size(), 5u);
  EXPECT_EQ(parts.resourcesReleased, 4);
  // parts is a local and must not stay installed after the test.
  MenuModelParts::Install(nullptr);
}

TEST_F(ProfileListTest, DecideCancelAndDeleteReportThroughTheMenuStates) {
  Use(0, "Wren", 1, 0);
  OpenList();
  Frame();
  struct Case {
    tl_int32 bit;
    tl_int32 scene;
    tl_int32 reason;
    tl_int32 sound;
  };
  // Decide (150) and cancel (151) both lead to scene 6, and only state 267 tells them apart, with
  // 1 against -1. Bits 133 and 155 go to scenes 5 and 10 and leave 267 at 0.
  for (const Case& c : {Case{150, 6, 1, 100}, Case{151, 6, -1, 200}, Case{133, 5, 0, 100}, Case{155, 10, 0, 100}}) {
    menu->SetState(29, 0);
    menu->SetState(267, 0);
    // The flag starts at 1 in each case, so that an input which clears it can be seen to do so.
    SetProfileCalledFromSheet(1);
    links.sounds.clear();
    Frame({c.bit});
    // The second frame has no bit pressed; the states reported by the first must survive it.
    Frame();
    EXPECT_EQ(menu->GetState(29), c.scene) << c.bit;
    EXPECT_EQ(menu->GetState(267), c.reason) << c.bit;
    ASSERT_FALSE(links.sounds.empty()) << c.bit;
    // Only the number of the first sound is compared; its type and any later sounds are left open.
    EXPECT_EQ(links.sounds.front().second, c.sound) << c.bit;
    if (c.bit == 150 || c.bit == 133) {
      EXPECT_EQ(GetProfileCalledFromSheet(), 0) << c.bit;
    }
  }
  // With the scene already active (not 0) any row may be chosen.
  menu->SetState(29, 4);
  Frame({143});
  Frame();
  ASSERT_EQ(menu->GetState(89), 1);
  // Row 1 has no profile, yet the decision goes through with scene 6 and reason 1, because state
  // 29 was 4. With state 29 at 0 the same input on an empty row is refused.
  Frame({150});
  EXPECT_EQ(menu->GetState(29), 6);
  EXPECT_EQ(menu->GetState(267), 1);
}

TEST_F(ProfileListTest, AFourSlotPlateShowsItsProfileOrTheNoNameText) {
  Use(0, "Wren", 7, 3661);
  summary.GetEntry(0)->mapId = 0x03010000;
  Use(1, "ABCDEFGHIJKLMNOPQ", 2, 0);  // 17 units: the summary's terminator cuts it at 16
  // The name now fills index 0 to 16 with no terminator among them. The plate is expected to show
  // the no-name text for it, not the letters.
  summary.GetEntry(1)->name[16] = u'Q';
  summary.GetEntry(1)->mapId = 0x09000000;
  EzMenu::EzMenuDialog* four = Open<EzMenu::EzMenuDialog>(u"F", u"four", u"");
  ASSERT_NE(four, nullptr);
  auto* plates = dynamic_cast<ZarnMenuDlgObjProfileList*>(four->FindDlgObj(u"T01_profile0_0"));
  ASSERT_NE(plates, nullptr);
  EzMenu::EzMenuDialog* nested = plates->GetNestedDialog();
  ASSERT_NE(nested, nullptr);
  // Property 7130 fills the plate from the slot with the given number; the texts are then read
  // from the nested dialog.
  plates->SetProperty(7130, VaRerezValue(0));
  EXPECT_EQ(TextOf(nested, u"text_param_player"), "Wren");
  EXPECT_EQ(TextOf(nested, u"text_param_block"), "Parish");
  EXPECT_EQ(TextOf(nested, u"text_param_level"), "7");
  // The object named soul shows the play time: 3661 seconds become three digits of hours and two
  // of minutes, and the remaining second is dropped.
  EXPECT_EQ(TextOf(nested, u"text_param_soul"), "001:01");
  plates->SetProperty(7130, VaRerezValue(1));
  EXPECT_EQ(TextOf(nested, u"text_param_player"), "No name");
  // Area 9 has no block name of its own and falls back to text 200800.
  EXPECT_EQ(TextOf(nested, u"text_param_block"), "Kiln");
  // An unused slot clears the plate; 7131 clears it too and keeps the play time.
  plates->SetProperty(7130, VaRerezValue(0));
  plates->SetProperty(7131, VaRerezValue(0));
  EXPECT_EQ(plates->GetPlate(0)->soulLv, 0);
  EXPECT_EQ(plates->GetPlate(0)->playSeconds, 3661u);
  plates->SetProperty(7130, VaRerezValue(3));
  EXPECT_EQ(plates->GetPlate(3)->playSeconds, 0u);
  EXPECT_EQ(TextOf(nested, u"text_param_player"), "No name");
  plates->SetProperty(7130, VaRerezValue(9));  // outside the four plates: nothing
  system.CloseDialog(u"F", VaRerezValue(0), true);
}

TEST(ProfileListHelpers, BlockTextsByAreaAndThePlateTimeForm) {
  struct Case {
    tl_int32 mapId;
    tl_int32 text;
  };
  // The top byte of the map id is the area. Areas 1, 3 and 7 give 200000 + area x 100 + 1, so
  // 0x03020100 gives 200301 whatever its lower bytes are. The areas 0, 8 and 9 and the id -1 give
  // 200800.
  for (const Case& c : {Case{0x01000000, 200101}, Case{0x03020100, 200301}, Case{0x07000000, 200701},
                        Case{0x08000000, 200800}, Case{0x09000000, 200800}, Case{0, 200800}, Case{-1, 200800}}) {
    EXPECT_EQ(ProfileBlockTextId(c.mapId), c.text) << std::hex << c.mapId;
  }
  tl_wchar text[16];
  FormatProfilePlayTime(3661, text);
  EXPECT_EQ(Narrow(text), "001:01");
  // 359999 seconds are 99 hours, 59 minutes and 59 seconds; the seconds are cut off, not rounded
  // up to 100 hours.
  FormatProfilePlayTime(359999, text);
  EXPECT_EQ(Narrow(text), "099:59");
  ZarnMenuDlgObjFadePlate plate;
  // The float is truncated, so 127.9 becomes 127 and not 128.
  plate.SetProperty(7150, VaRerezValue(127.9f));
  EXPECT_EQ(plate.alpha, 127);
  tl_uint32 colour = 0xFF102030u;
  // The alpha acts on the top byte only: FF becomes 7F, which is 127, and the other three bytes
  // stay as they were.
  plate.AdjustColour(colour);
  EXPECT_EQ(colour, 0x7F102030u);
  // A value that carries nothing counts as 0 and makes the plate fully clear.
  plate.SetProperty(7150, VaRerezValue());
  EXPECT_EQ(plate.alpha, 0);
}

}  // namespace plist
}  // namespace NS_ZARN::widgettest
