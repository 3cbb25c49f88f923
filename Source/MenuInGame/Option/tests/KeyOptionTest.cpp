// The key configuration: captures from the keyboard (modifiers, a modifier alone, the
// deciding key's release, three keys, the window's focus), the clash search's groups,
// the six pages and their slots, restoring the defaults, leaving with and without clashes
// (the settings store written), the binding texts, and the fuzz mode's bindings.
#include <map>
#include <set>
#include <vector>

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Option/OptionDialogs.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgKeyOption.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

KeyBinding Key(tl_uint16 key, tl_uint8 modifiers = 0) { return KeyBinding{key, modifiers, 0}; }

// The settings store with the settings file's defaults of the 38 bindings, in memory.
class MemorySettings : public PcOptionSettings {
 public:
  MemorySettings() {
    const KeyBinding defaults[38] = {
        Key(87), Key(83), Key(68), Key(65), Key(87, 1), Key(83, 1), Key(68, 1), Key(65, 1),
        Key(73), Key(75), Key(76), Key(74), Key(79), Key(86), Key(67), Key(70), Key(82),
        Key(72), Key(85), Key(0, 4), Key(9), Key(69), Key(32), Key(81), Key(0, 0x10),
        Key(35), Key(71), Key(36), Key(38), Key(40), Key(37), Key(39), Key(13), Key(8), Key(45), Key(46), Key(33), Key(34)};
    for (int k = 0; k < 51; ++k) def[k] = cur[k] = 0;
    for (int b = 0; b < 38; ++b) def[13 + b] = cur[13 + b] = static_cast<tl_int32>(KeyBindingToWord(defaults[b]));
  }
  void Reload() override {}
  tl_int32 GetValue(tl_int32 key, bool wantDefault) const override {
    return key >= 0 && key < 51 ? (wantDefault ? def[key] : cur[key]) : 0;
  }
  void SetValue(tl_int32 key, tl_int32 value) override {
    if (key >= 0 && key < 51) cur[key] = value;
  }
  bool Save() override {
    ++saves;
    if (!writable) return false;
    for (int k = 0; k < 51; ++k) file[k] = cur[k];
    return true;
  }
  tl_int32 def[51];
  tl_int32 cur[51];
  std::map<int, tl_int32> file;
  int saves = 0;
  bool writable = true;
};

// The keyboard as the test holds it.
class HeldKeys : public KeyCaptureSource {
 public:
  bool IsInputEnabled() override { return focused; }
  bool IsKeyDown(tl_int32 key) override { return held.count(key) != 0; }
  std::set<tl_int32> held;
  bool focused = true;
};

const char kKeyLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog r13 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject cursor10_0 r st\nobject cursor11_0 r st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject button0_0 r st\nobject arrow0_0 r st\nobject arrow1_0 r st\n";

class KeyOptionTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    GameDataMan::CreateGameDataMan(&settings);
    game = GameDataMan::GetInstance()->GetPcOptionData();
    game->LoadFromSettings();
    SetKeyCaptureSource(&keys);
    Load(kKeyLayout);
    KeyOptionCallType = 1;
    key = Open<ZarnMenuDlgKeyOption>(u"Key", u"r13", u"ZarnMenuDlgKeyOption");
    ASSERT_NE(key, nullptr);
    key->SetVisible(true);
    key->SetActive(true);
    key->SetProperty(1004, VaRerez::VaRerezValue(0));
    menu->SetState(176, 2);
  }
  void TearDown() override {
    d.Close(u"Key");
    SetKeyCaptureSource(nullptr);
    GameDataMan::DeleteGameDataMan();
    KeyOptionCallType = 0;
  }
  // Frames with the keys held.
  void Hold(std::initializer_list<tl_int32> held, int frames = 1) {
    keys.held = held;
    for (int i = 0; i < frames; ++i) Frame();
  }
  // Decides row r of the current page with Enter held, as a player would.
  void StartCapture(tl_int32 row) {
    key->cursor = row;
    key->previousCursor = row;
    keys.held = {13};
    Frame({150});
    ASSERT_EQ(key->mode, 1);
  }
  MemorySettings settings;
  HeldKeys keys;
  PcOptionData* game = nullptr;
  ZarnMenuDlgKeyOption* key = nullptr;
};

TEST_F(KeyOptionTest, CapturesTakeTheCombinationOnceEveryKeyIsUp) {
  struct Case {
    std::vector<std::vector<tl_int32>> presses;  // the keys held, frame by frame (two frames each)
    KeyBinding expected;
  };
  const Case cases[] = {
      {{{160}, {160, 69}, {}}, Key(69, 0x04)},            // left Shift held, E, both released
      {{{160}, {}}, Key(0, 0x04)},                        // left Shift alone
      {{{165}, {165, 163, 39}, {}}, Key(39, 0x22)},       // right Alt and right Ctrl with Right
      {{{65, 66, 67}, {}}, Key(67, 0)},                   // three keys: the last in table order
      {{{112}, {}, {90}, {}}, Key(90, 0)},                // F1 cannot be captured: Z is taken
  };
  for (const Case& c : cases) {
    StartCapture(0);
    // Enter, which decided the row, is held on: nothing is taken until it is released.
    Hold({13}, 3);
    EXPECT_EQ(key->mode, 1);
    EXPECT_EQ(key->working.bindings[0].virtualKey, 0) << "the record is cleared while waiting for the release";
    Hold({}, 2);
    for (const auto& held : c.presses) {
      keys.held = std::set<tl_int32>(held.begin(), held.end());
      Frame();
      Frame();
    }
    EXPECT_EQ(key->mode, 0);
    EXPECT_EQ(key->working.bindings[0].virtualKey, c.expected.virtualKey);
    EXPECT_EQ(key->working.bindings[0].modifiers, c.expected.modifiers);
  }
  // With three keys held, the row shows no live change.
  StartCapture(1);
  Hold({}, 2);
  Hold({65}, 2);
  EXPECT_EQ(key->working.bindings[1].virtualKey, 65) << "one key shows at once";
  Hold({66, 67, 68}, 2);
  EXPECT_EQ(key->working.bindings[1].virtualKey, 65);
  Hold({}, 2);
  EXPECT_EQ(key->working.bindings[1].virtualKey, 68);
}

TEST_F(KeyOptionTest, CaptureWaitsWhileTheWindowIsInTheBackground) {
  StartCapture(0);
  Hold({}, 2);
  keys.focused = false;
  Hold({75}, 3);
  Hold({}, 3);
  EXPECT_EQ(key->mode, 1) << "still capturing";
  EXPECT_EQ(key->working.bindings[0].virtualKey, 0);
  keys.focused = true;
  Hold({75}, 2);
  Hold({}, 2);
  EXPECT_EQ(key->mode, 0);
  EXPECT_EQ(key->working.bindings[0].virtualKey, 75);
  // A right click abandons a capture: the slot's binding as it was.
  StartCapture(1);
  Hold({}, 2);
  Hold({77}, 2);
  key->OnInput(ZarnMenuDialog::kRightClick, 0, MenuPointerInfo());
  EXPECT_EQ(key->mode, 0);
  EXPECT_EQ(key->working.bindings[1].virtualKey, 83);
  // Top modifier bits of a slot stay; the capture writes only the six kept.
  key->working.bindings[1].modifiers = 0xC0;
  StartCapture(1);
  Hold({}, 2);
  Hold({161, 78}, 2);
  Hold({}, 2);
  EXPECT_EQ(key->working.bindings[1].modifiers, 0xC8);
}

TEST_F(KeyOptionTest, PagesMapToTheirSlotsAndClashesKeepTheDialogFromSaving) {
  struct Page {
    tl_int32 page, rows, firstSlot;
  };
  for (const Page& p : {Page{0, 8, 0}, Page{1, 5, 8}, Page{2, 4, 13}, Page{3, 8, 17}, Page{4, 2, 25}, Page{5, 10, 28}}) {
    key->SetProperty(2515, VaRerez::VaRerezValue(p.page));
    key->cursor = 9;
    Frame();
    EXPECT_EQ(key->rowCount, p.rows) << p.page;
    EXPECT_EQ(key->SlotOfRow(0), p.firstSlot) << p.page;
    EXPECT_EQ(key->SlotOfRow(p.rows - 1), p.firstSlot + p.rows - 1) << p.page;
    EXPECT_EQ(key->SlotOfRow(p.rows), -1) << p.page;
    EXPECT_EQ(key->cursor, p.rows - 1) << "the cursor goes to the page's last row";
  }
  // "Lockon" (slot 12) and "Cancel" (slot 33) on one key clash; "Action" (23) does not.
  struct Clash {
    tl_int32 a, b;
    bool clash;
  };
  for (const Clash& c : {Clash{12, 33, true}, Clash{23, 33, false}, Clash{27, 0, true}, Clash{27, 30, false}}) {
    key->working.LoadDefaults();
    key->working.bindings[c.a] = Key(80);
    key->working.bindings[c.b] = Key(80);
    tl_uint64 bits = 0;
    EXPECT_EQ(key->working.CheckConflicts(bits), !c.clash) << "true when free of clashes: " << c.a << " " << c.b;
    // Both ways out refuse while it clashes.
    for (tl_int32 bit : {150, 151}) {
      menu->SetState(176, 2);
      key->cursor = ZarnMenuDlgKeyOption::kExitRow;
      settings.saves = 0;
      Frame({bit});
      EXPECT_EQ(menu->GetState(176), c.clash ? 5 : 3) << c.a << " " << bit;
      EXPECT_EQ(settings.saves, c.clash ? 0 : 1) << c.a << " " << bit;
    }
  }
}

TEST_F(KeyOptionTest, RestoringTheDefaultsResetsEveryPageAndCancelSaves) {
  for (tl_int32 slot : {0, 9, 14, 20, 26, 37}) key->working.bindings[slot] = Key(static_cast<tl_uint16>(100 + slot));
  key->SetProperty(2515, VaRerez::VaRerezValue(3));
  Frame();
  key->cursor = ZarnMenuDlgKeyOption::kExitRow;
  Frame({145});
  EXPECT_EQ(key->cursor, ZarnMenuDlgKeyOption::kDefaultsRow);
  Frame({150});
  EXPECT_EQ(menu->GetState(176), 4);
  menu->SetState(137, 5);
  key->SetProperty(1017, VaRerez::VaRerezValue(0));
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16000);
  EXPECT_EQ(menu->GetState(84), 1) << "the second button focused";
  EXPECT_EQ(menu->GetState(137), 5) << "the owner flag is the request's own";
  GenDlgCtrl::Get().Result_ButtonID = 1;
  menu->SetState(17, 0);
  Frame();
  EXPECT_EQ(menu->GetState(176), 2);
  for (tl_int32 slot = 0; slot < 38; ++slot) {
    EXPECT_EQ(KeyBindingToWord(key->working.bindings[slot]), static_cast<tl_uint32>(settings.def[13 + slot])) << slot;
  }
  // Cancel without clashes saves the keys and writes the store.
  key->working.bindings[21] = Key(80);
  Frame({151});
  EXPECT_EQ(menu->GetState(176), 3);
  EXPECT_EQ(KeyOptionExitType, 1);
  EXPECT_EQ(game->bindings[21].virtualKey, 80);
  EXPECT_EQ(settings.file[13 + 21], 80);
  EXPECT_EQ(settings.file[13 + 0], settings.def[13 + 0]);
  // A store that cannot be written keeps the keys in memory.
  settings.writable = false;
  menu->SetState(176, 2);
  key->working.bindings[21] = Key(90);
  key->cursor = ZarnMenuDlgKeyOption::kExitRow;
  Frame({150});
  EXPECT_EQ(menu->GetState(176), 3);
  EXPECT_EQ(KeyOptionExitType, 0);
  EXPECT_EQ(game->bindings[21].virtualKey, 90);
  EXPECT_EQ(settings.file[13 + 21], 80);
}

TEST_F(KeyOptionTest, TheFuzzModeStoresOnlyBindingsOfTheSettingsForm) {
  std::uint64_t rng = 12345;
  struct RandomKeys : KeyCaptureSource {
    bool IsInputEnabled() override { return ((*rng >> 7) & 7) != 0; }
    bool IsKeyDown(tl_int32 k) override {
      *rng = *rng * 6364136223846793005ull + 1442695040888963407ull;
      return ((*rng >> 33) % 37) == static_cast<std::uint64_t>(k % 37);
    }
    std::uint64_t* rng;
  } random;
  random.rng = &rng;
  SetKeyCaptureSource(&random);
  const MenuScriptDriver::FuzzReport report =
      d.Fuzz(7, 10000, {u"Key"}, {1004, 1005, 1016, 1017, 2316, 2515}, [](MenuScriptDriver& driver) {
        driver.Open(u"Key", u"r13", u"ZarnMenuDlgKeyOption");
        if (EzMenu::EzMenuDialog* dialog = driver.Find(u"Key")) {
          dialog->SetVisible(true);
          dialog->SetActive(true);
          dialog->SetProperty(1004, VaRerez::VaRerezValue(0));
        }
      });
  EXPECT_EQ(report.frames, 10000);
  EXPECT_EQ(report.outOfRangeWrites, 0) << report.firstOutOfRange;
  for (tl_int32 slot = 0; slot < 38; ++slot) {
    KeyBinding back{};
    KeyBindingFromWord(back, KeyBindingToWord(game->bindings[slot]));
    EXPECT_EQ(back.virtualKey, game->bindings[slot].virtualKey) << slot;
    EXPECT_EQ(back.modifiers & 0x3F, game->bindings[slot].modifiers) << slot;
  }
  key = nullptr;
}

// The page title and the action names are tags without buffers of their own: they must
// keep the message texts themselves, which stay while their bank is loaded, and read back
// the same after the frame that set them (a text built in a local string would be gone).
TEST_F(KeyOptionTest, ThePageActionAndBindingTagsShowThePlatformTexts) {
  ASSERT_TRUE(MsgMan::Create());
  ASSERT_TRUE(MsgTagManImp::Create());
  paramgen::MsgBankFile bank;
  bank.entries = {{30004200, true, "Movement"}, {30004201, true, "Camera"}, {30004100, true, "Forward"},
                  {30004110, true, "Camera up"}, {30004114, true, "Lock on"}, {40001087, true, "W"},
                  {40001073, true, "I"}, {40001079, true, "O"}, {40001004, true, "Left "},
                  {40001017, true, "Ctrl"}, {40001007, true, " + "}};
  const paramgen::Bytes bytes = paramgen::WriteMsgBank(bank);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(92, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"test"));
  const auto tag = [](tl_int32 slot) {
    const MsgText t = MsgTagManImp::GetInstance()->GetTagText(slot);
    std::u16string out;
    for (tl_size i = 0, n = t ? t.Length() : 0; i < n; ++i) out.push_back(t.At(i));
    return out;
  };
  struct Case {
    tl_int32 page;
    std::u16string title, firstAction, firstKey, lastAction, lastKey;
    tl_int32 lastRow;
  };
  const Case cases[] = {{0, u"Movement", u"Forward", u"W", u"?platmsg?", u"Left Ctrl + W", 4},
                        {1, u"Camera", u"Camera up", u"I", u"Lock on", u"O", 4}};
  for (const Case& c : cases) {
    menu->SetState(213, c.page);
    key->pageChanged = 1;
    Frame();
    Frame();
    EXPECT_EQ(tag(296), c.title) << c.page;
    EXPECT_EQ(tag(307), c.firstAction) << c.page;
    EXPECT_EQ(tag(297), c.firstKey) << c.page;
    EXPECT_EQ(tag(307 + c.lastRow), c.lastAction) << c.page;
    EXPECT_EQ(tag(297 + c.lastRow), c.lastKey) << c.page;
  }
  // Page 1 has five rows: the rows after them are emptied.
  EXPECT_EQ(tag(312), u"");
  EXPECT_EQ(tag(302), u"");
  MsgTagManImp::Destroy();
  MsgMan::Shutdown();
}

TEST_F(KeyOptionTest, BindingTextsAndTheSharedProtocol) {
  // No key and no modifier: no text at all.
  TLString out = u"x";
  ZarnMenuDlgKeyOption::FormatBinding(Key(0, 0), out);
  EXPECT_TRUE(out.empty());
  // At the title: tab requests and category clicks do nothing.
  KeyOptionCallType = 0;
  menu->SetState(75, 1);
  links.sounds.clear();
  key->cursor = 0;
  key->previousCursor = 0;
  Frame({157});
  Frame({158});
  key->OnInput(ZarnMenuDialog::kLeftClick, option::kCategoryLeftKey, MenuPointerInfo());
  EXPECT_EQ(key->categoryLeftClicked, 0);
  EXPECT_EQ(menu->GetState(75), 1);
  EXPECT_TRUE(links.sounds.empty());
  // The opening at the title waits for the fade of half a second.
  menu->SetState(176, 1);
  key->SetProperty(1016, VaRerez::VaRerezValue(0));
  Frame();
  EXPECT_EQ(menu->GetState(176), 1) << "the fade runs";
  // The fade manager is the game flow's to step: here by hand, a frame at a time.
  const auto fadeThen = [&](tl_int32 state) {
    for (int i = 0; i < 30; ++i) {
      if (menu->GetState(176) == state) return i;
      FadeMan::GetInstance()->Update(kFrameStep);
      Frame();
    }
    return -1;
  };
  EXPECT_GE(fadeThen(2), 10);
  key->SetProperty(1016, VaRerez::VaRerezValue(1));
  EXPECT_GE(fadeThen(0), 10);
  EXPECT_EQ(key->closingWait, 0);
  // The open query needs both the state and an instance.
  menu->SetState(176, 2);
  EXPECT_TRUE(IsKeyOptionOpen());
  menu->SetState(176, 0);
  EXPECT_FALSE(IsKeyOptionOpen());
}

}  // namespace
}  // namespace NS_ZARN::menudriver
