// The warp menu: the destination table, unlocking and opening from a bonfire's talk, the
// list of unlocked destinations in table order with its place-name tags, the
// confirmation's answers and the journey handed to the event scripts, closing, the
// profile save after the close and the plate's labels.
#include <string>
#include <vector>

#include "Source/Event/TalkLinks.h"
#include "Source/Event/WarpDestinations.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/World/ZarnMenuDlgWarp.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/MenuWarp.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

#define WARP_PLACEMENT "DIALOG_F09\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"

std::string WarpLayout() {
  std::string text =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r Null i16:0 i16:0 i16:100 i16:40\n"
      "shape txt Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
      "control st Static\n"
      "dialog f09 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object cursor r st\nobject scrollbar r st\n";
  for (int n = 0; n < 11; ++n) text += "object cursor" + std::to_string(n) + "_0 r st\n";
  text += "dialog plate n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject block_name txt st\n";
  text += "dialog " WARP_PLACEMENT " n st 0 0 1280 720 65535 65535 65535 65535 65535\nscene F09_open_menu 6\n";
  return text;
}

class WarpMenuTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    ASSERT_NE(ZarnEventFlagManImp::Create(), nullptr);
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    paramgen::MsgBankFile names;
    for (int i = 0; i < kWarpDestinationCount; ++i) {
      names.entries.push_back({static_cast<std::uint32_t>(2000 + i), true, "Place " + std::to_string(i)});
    }
    const paramgen::Bytes b = paramgen::WriteMsgBank(names);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgPlaceName)->baseBank, b.data(),
                                               static_cast<tl_uint32>(b.size()), u"test"));
    Load(WarpLayout());
    WarpMenuRecord::Get() = WarpMenuRecord();
    GenDlgCtrl::Get().Result_ButtonID = -1;
  }
  void TearDown() override {
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
    ZarnEventFlagManImp::Destroy();
  }
  static bool Flag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }
  static void Unlock(std::initializer_list<tl_int32> rows) {
    for (tl_int32 row : rows) UnlockWarpDestination(WarpDestinationTable[row].bonfireId);
  }
  // The list as the menu script makes it: opened, set up, asked to open and shown.
  ZarnMenuDlgWarp* OpenList() {
    system.OpenDialog(ZarnMenuDlgWarp::kPlacementDialog, ZarnMenuDlgWarp::kPlacementDialog, -1, u"");
    auto* warp = Open<ZarnMenuDlgWarp>(u"Warp", u"f09", u"ZarnMenuDlgWarp");
    if (!warp) return nullptr;
    warp->SetVisible(true);
    warp->SetActive(true);
    warp->SetProperty(1004, VaRerez::VaRerezValue(0));
    return warp;
  }
  std::u16string Tag(tl_int32 slot) {
    tl_wchar buffer[64] = {};
    MsgTagManImp::GetInstance()->GetTagText(slot).CopyTo(buffer, 64);
    return buffer;
  }
  static std::vector<tl_int32> Bonfires(const ZarnMenuDlgWarp* warp) {
    std::vector<tl_int32> out;
    for (const WarpDestination& d : warp->destinations) out.push_back(d.bonfireId);
    return out;
  }
};

TEST_F(WarpMenuTest, UnlockingSetsTheRowsFlagAndNothingElse) {
  EXPECT_EQ(WarpDestinationTable[0].unlockFlag, 200);
  EXPECT_EQ(WarpDestinationTable[0].bonfireId, 1021960);
  EXPECT_EQ(WarpDestinationTable[0].placeNameId, 2000);
  EXPECT_EQ(WarpDestinationTable[19].bonfireId, 1701950);
  // A bonfire outside the table and a bonfire id of no bonfire change no flag.
  const std::vector<tl_uint8> before(ZarnEventFlagManImp::GetInstance()->GetBankBytes(0),
                                     ZarnEventFlagManImp::GetInstance()->GetBankBytes(0) +
                                         ZarnEventFlagManImp::GetInstance()->GetBankByteCount(0));
  for (tl_int32 bonfire : {-1, 0, 1021961, 1001950, 200}) UnlockWarpDestination(bonfire);
  EXPECT_EQ(std::vector<tl_uint8>(ZarnEventFlagManImp::GetInstance()->GetBankBytes(0),
                                  ZarnEventFlagManImp::GetInstance()->GetBankBytes(0) + before.size()),
            before);
  // The bonfire's talk event at the rest (through the event link) sets row 14's flag.
  ZarnEventActManImp* actions = ZarnEventActManImp::Create();
  ASSERT_NE(TalkLinks::GetEvent(), nullptr);
  TalkLinks::GetEvent()->SetBonfireFlag(1001960);
  EXPECT_TRUE(Flag(214));
  EXPECT_EQ(CountOtherUnlockedWarpDestinations(-1), 1);
  EXPECT_EQ(CountOtherUnlockedWarpDestinations(1001960), 0);
  (void)actions;
  ZarnEventActManImp::Destroy();
  // Without a ready store nothing is written and nothing counts as unlocked.
  ZarnEventFlagManImp::GetInstance()->Release();
  UnlockWarpDestination(1021960);
  EXPECT_FALSE(IsWarpDestinationUnlocked(0));
  EXPECT_EQ(CountOtherUnlockedWarpDestinations(-1), 0);
}

TEST_F(WarpMenuTest, OpeningFromATalkSetsTheWarpStateOnlyWhileClosed) {
  // The menu's talk link is the talk's way in.
  TalkMenuLink* talk = TalkLinks::GetMenu();
  ASSERT_NE(talk, nullptr);
  Unlock({14});
  talk->OpenWarpMenu(1001960);
  EXPECT_EQ(menu->GetState(36), 1);
  EXPECT_EQ(WarpMenuRecord::Get().origin, 1001960);
  // While it is not closed another opening changes neither the origin nor the state.
  Unlock({3});
  talk->OpenWarpMenu(1511950);
  EXPECT_EQ(menu->GetState(36), 1);
  EXPECT_EQ(WarpMenuRecord::Get().origin, 1001960);
  // The list built from the origin alone is empty.
  ZarnMenuDlgWarp* warp = OpenList();
  ASSERT_NE(warp, nullptr);
  EXPECT_EQ(Bonfires(warp), (std::vector<tl_int32>{1511950}));
  menu->SetState(36, 0);
  WarpMenuRecord::Get().requested = 1;
  talk->OpenWarpMenu(1511950);
  EXPECT_EQ(menu->GetState(36), 3);
  EXPECT_EQ(WarpMenuRecord::Get().requested, 0);
  warp->SetProperty(1004, VaRerez::VaRerezValue(0));
  EXPECT_EQ(Bonfires(warp), (std::vector<tl_int32>{1001960}));
}

TEST_F(WarpMenuTest, TheListFollowsTheTableAndScrollsItsNameTags) {
  // Unlocked out of order: listed in table order, the origin (row 5) left out.
  Unlock({12, 0, 19, 5, 3});
  OpenWarpMenu(WarpDestinationTable[5].bonfireId);
  ZarnMenuDlgWarp* warp = OpenList();
  ASSERT_NE(warp, nullptr);
  EXPECT_EQ(Bonfires(warp), (std::vector<tl_int32>{1021960, 1511950, 1211950, 1701950}));
  Frame();
  EXPECT_EQ(Tag(276), u"Place 0");
  EXPECT_EQ(Tag(277), u"Place 3");
  EXPECT_EQ(Tag(279), u"Place 19");
  EXPECT_EQ(Tag(280), u"");
  // Fifteen besides the origin: eleven rows in view; one row past the view's end scrolls
  // by one, and the tags hold records 1 to 13.
  Unlock({1, 2, 4, 6, 7, 8, 9, 10, 11, 13, 14});
  warp->SetProperty(1004, VaRerez::VaRerezValue(0));
  ASSERT_EQ(warp->DestinationCount(), 15);
  EXPECT_EQ(warp->m_visibleRows, 11);
  for (int i = 0; i < 11; ++i) Frame({135});
  EXPECT_EQ(warp->m_scrollTop, 1);
  EXPECT_EQ(warp->m_cursorRow, 10);
  std::vector<std::u16string> expected, shown;
  for (int i = 0; i < 13; ++i) {
    const tl_int32 record = 1 + i;
    shown.push_back(Tag(276 + i));
    const tl_int32 id = warp->destinations[static_cast<tl_size>(record)].placeNameId - 2000;
    std::u16string want = u"Place ";
    for (char c : std::to_string(id)) want += static_cast<char16_t>(c);
    expected.push_back(want);
  }
  EXPECT_EQ(shown, expected);
}

TEST_F(WarpMenuTest, TheConfirmationHandsTheChosenBonfireToTheScripts) {
  Unlock({0, 1, 14});
  OpenWarpMenu(1001960);
  ASSERT_EQ(menu->GetState(36), 3);
  ZarnMenuDlgWarp* warp = OpenList();
  ASSERT_NE(warp, nullptr);
  Frame({143});
  ASSERT_EQ(warp->m_cursorRow, 1);
  // Decide: confirming (5); the script asks the question.
  Frame({150});
  EXPECT_EQ(menu->GetState(36), 5);
  warp->SetProperty(1017, VaRerez::VaRerezValue(1));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 18000);
  // "No" goes back to the list with the same cursor and hands nothing over.
  d.AnswerGeneralDialog(2);
  Frame();
  EXPECT_EQ(menu->GetState(36), 3);
  EXPECT_EQ(warp->m_cursorRow, 1);
  EXPECT_EQ(WarpMenuRecord::Get().handedCount, 0);
  // "Yes" hands the second destination over and closes (4).
  GenDlgCtrl::Get().Result_ButtonID = -1;
  Frame({150});
  warp->SetProperty(1017, VaRerez::VaRerezValue(1));
  d.AnswerGeneralDialog(1);
  Frame();
  EXPECT_EQ(menu->GetState(36), 4);
  ASSERT_EQ(WarpMenuRecord::Get().handedCount, 1);
  EXPECT_EQ(WarpMenuRecord::Get().handed[0].origin, 1001960);
  EXPECT_EQ(WarpMenuRecord::Get().handed[0].target, 1011961);
  EXPECT_EQ(WarpMenuRecord::Get().requested, 1);
  // A row outside the list at the answer requests nothing, and still closes.
  menu->SetState(36, 3);
  warp->m_cursorRow = 7;
  warp->SetProperty(1017, VaRerez::VaRerezValue(1));
  d.AnswerGeneralDialog(1);
  Frame();
  EXPECT_EQ(menu->GetState(36), 4);
  EXPECT_EQ(WarpMenuRecord::Get().handedCount, 1);
}

TEST_F(WarpMenuTest, ClosingSoundsAndTheProfileSaveAfterTheClose) {
  Unlock({0, 1});
  struct Case {
    std::vector<tl_int32> bits;
    tl_int32 sound;
  };
  const Case cases[] = {{{151}, 2200}, {{154}, 2100}};
  ZarnMenuDlgWarp* warp = nullptr;
  for (const Case& c : cases) {
    menu->SetState(36, 0);
    OpenWarpMenu(-1);
    if (!warp) warp = OpenList();
    ASSERT_NE(warp, nullptr);
    d.ClearSounds();
    d.Frame(c.bits);
    EXPECT_EQ(menu->GetState(36), 4);
    EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{c.sound}));
  }
  // The finishing animation's end: state 0 and a profile save, but not during a
  // tutorial or with state 20 set.
  struct SaveCase {
    bool tutorial;
    tl_int32 state20;
    int saves;
  };
  for (const SaveCase& c : {SaveCase{false, 0, 1}, SaveCase{true, 0, 0}, SaveCase{false, 1, 0}}) {
    links.tutorial = c.tutorial;
    menu->SetState(20, c.state20);
    menu->SetState(138, 0);
    menu->SetState(36, 4);
    const int before = links.profileSaves;
    warp->SetProperty(1016, VaRerez::VaRerezValue(1));
    ASSERT_GE(d.RunUntilState(36, 0, 60), 0);
    EXPECT_EQ(links.profileSaves - before, c.saves) << c.tutorial << c.state20;
    EXPECT_EQ(menu->GetState(138), c.saves);
  }
  // Menu state 136 ends any open state at once.
  menu->SetState(20, 0);
  menu->SetState(36, 3);
  menu->SetState(136, 1);
  Frame();
  EXPECT_EQ(menu->GetState(36), 0);
  EXPECT_EQ(menu->GetState(136), 0);
}

TEST_F(WarpMenuTest, ThePlateShowsTheLabelOfItsRowAndIndex) {
  paramgen::MsgBankFile labels;
  labels.entries = {{10010600, true, "Shrine"}, {10010615, true, "Depths"}};
  const paramgen::Bytes b = paramgen::WriteMsgBank(labels);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgActionEventInfo)->baseBank, b.data(),
                                             static_cast<tl_uint32>(b.size()), u"test"));
  auto* plate = Open<ZarnMenuDlgWarpPlate>(u"Plate", u"plate", u"ZarnMenuDlgWarpPlate");
  ASSERT_NE(plate, nullptr);
  plate->FindDlgObj(u"block_name")->SetText(u"old");
  struct Case {
    tl_int32 state, index;
    const char16_t* text;
  };
  const Case cases[] = {{1, 0, u"old"}, {2, 0, u"Shrine"}, {3, 2, u"Depths"}, {10, 0, u"Depths"}, {2, 7, u"Depths"}};
  for (const Case& c : cases) {
    menu->SetState(215, c.state);
    plate->SetProperty(4100, VaRerez::VaRerezValue(c.index));
    tl_wchar buffer[64] = {};
    plate->FindDlgObj(u"block_name")->GetText(buffer, 64);
    EXPECT_EQ(std::u16string(buffer), c.text) << c.state << " " << c.index;
  }
}

}  // namespace
}  // namespace NS_ZARN::menudriver
