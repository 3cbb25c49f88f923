/*
 * Drives the pad manager, its control profiles, the six-axis gesture detector and the menus' mouse
 * one update at a time against local versions of the window, DirectInput and XInput layers. The
 * base fixture resets those layers, plugs a neutral pad into slot 0 and clears the shared state
 * again afterwards. A test calls Start first, then sets raw input, runs Frame and reads the bits
 * and analogs that slot 0 has published; input set after Frame is not seen until the next one. The
 * six-axis tests skip the profiles and write sensor values into the published state themselves,
 * while the mouse tests update their own mouse object beside the manager.
 */
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "Platform/Input/DirectInput.h"
#include "Platform/Input/XInput.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Input/ZarnSixaxis.h"

namespace pad_man_test {

using namespace NS_ZARN;

// About one thirtieth of a second. The mouse test expects hold times in multiples of this step.
constexpr float kStep = 0.033333335f;

LRESULT PlainProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// A game window stand-in over a real layer window.
class TestWindow : public PadWindowLink {
 public:
  TestWindow() {
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = PlainProcedure;
    c.lpszClassName = u"PadManTest";
    RegisterClassExW(&c);
    // Placed at 0, 0, so a screen cursor position is also a client position; the mouse tests rely
    // on that.
    handle = CreateWindowExW(0, u"PadManTest", u"t", 0, 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr);
  }
  void* GetWindowHandle() const override { return handle; }
  void PollNotifications() override { ++polls; }
  // A non-zero value suspends input in the same way as losing the foreground does.
  tl_int32 GetOverlayFlag() const override { return overlay; }
  // Called by the manager during its update; tests read the stored value back to see what it
  // decided.
  void SetInForeground(bool on) override { inForeground = on; }

  HWND handle = nullptr;
  tl_int32 overlay = 0;
  bool inForeground = false;
  int polls = 0;
};

class TestUser : public PadUserLink {
 public:
  tl_int32 GetControllerIndex() const override { return index; }
  // -1 stands for nobody signed in; otherwise it is the slot that user devices are counted from.
  tl_int32 index = -1;
};

class TestOptions : public PadOptionSource {
 public:
  // Hands out the live array, so a test can edit a binding in place and the manager has to notice
  // the difference at its next update.
  const KeyBinding* GetKeyBindings() override { return bindings; }
  KeyBinding bindings[PadConfig::kBindingCount];
};

// Resets the layers before the test window is made.
struct LayerReset {
  LayerReset() {
    WindowLocalReset();
    WindowLocalSetHeadless(true);
  }
};

// Base classes are built before members, so LayerReset has run by the time window_ creates its
// window. The same reset in the constructor body would come after that and take the new window
// away.
class PadManTest : public ::testing::Test, private LayerReset {
 protected:
  PadManTest() {
    DirectInputLocalReset();
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
    // An all-zero state still counts as a connected pad, whereas the clear just before leaves the
    // slot without one.
    SetPad({});
  }
  ~PadManTest() override {
    // The manager goes first, while window_, which it was given by pointer, is still alive. The
    // links below are static and would otherwise carry over into the next test.
    PadMan::Destroy();
    PadMan::SetUserLink(nullptr);
    PadConfig::SetOptionSource(nullptr);
    DirectInputLocalReset();
    XInputLocalClearPads();
    WindowLocalReset();
  }
  void SetPad(XINPUT_GAMEPAD pad) { XInputLocalSetPad(0, &pad); }
  static bool Bit(tl_int32 slot, tl_int32 bit) {
    // Reads what the last update published, not the raw pad. GetDevice returns null without a
    // manager or for a slot outside 0 to 3, so Start must have run.
    return PadMan::GetDevice(slot)->GetInputDevice()->GetPublished().GetBit(bit);
  }
  // Makes the pad manager and lets slot 0's pad connect.
  void Start(DbgMenuNode* root = nullptr) {
    PadMan::Create(&window_, root);
    // A failed ASSERT inside a helper leaves just the helper; the calling test goes on.
    ASSERT_NE(nullptr, PadMan::GetInstance());
    // One long step of 2.0 instead of kStep, so that the connection is already made when the
    // test's own short frames begin.
    PadMan::GetInstance()->Update(2.0f);
  }
  void Frame() { PadMan::GetInstance()->Update(kStep); }

  TestWindow window_;
};

// The static functions must be callable before Create: getters give false, zero or null, and
// setters do nothing.
TEST_F(PadManTest, WithoutAPadManagerTheAccessorsAnswerNothing) {
  EXPECT_FALSE(PadMan::IsInputActive());
  EXPECT_EQ(0.0f, PadMan::GetRumbleGain());
  PadMan::SetRumbleGain(0.5f);
  PadMan::RequestGesture();
  PadMan::SetUserRumble(1.0f, 1.0f);
  EXPECT_FALSE(PadMan::GetReservedFlag());
  EXPECT_EQ(nullptr, PadMan::GetSixaxis());
  EXPECT_EQ(nullptr, PadMan::GetDevice(0));
  EXPECT_EQ(nullptr, PadMan::GetUserDevice(0));
  EXPECT_EQ(nullptr, PadMan::GetDefaultPad());
  // The same message returns 1 once a manager exists, as the device change test shows.
  EXPECT_EQ(0, PadMan::HandleWindowMessage(window_.handle, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
}

TEST_F(PadManTest, BackgroundAndOverlaySuspendEveryProfileUntilTheWindowIsBack) {
  Start();
  // A stays held for the whole test, so a bit that goes off can only have been suspended, not
  // released.
  SetPad({XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0});
  Frame();
  EXPECT_TRUE(PadMan::IsInputActive());
  EXPECT_TRUE(window_.inForeground);
  // One button feeds four profiles, and each has its own bit for it; checking all four shows that
  // suspension reaches every profile.
  EXPECT_TRUE(Bit(0, 46));  // DefaultPad
  EXPECT_TRUE(Bit(0, 100)); // map-walk A
  EXPECT_TRUE(Bit(0, 201)); // DbgMenuPad
  EXPECT_TRUE(Bit(0, 123)); // DbgCamPad
  struct Case {
    const char* what;
    HWND foreground;
    tl_int32 overlay;
  } cases[] = {{"background", nullptr, 0}, {"overlay", window_.handle, 1}};
  for (const Case& c : cases) {
    WindowLocalSetForeground(c.foreground);
    window_.overlay = c.overlay;
    // The first frame checks the change itself, the second that the suspension lasts.
    for (int frame = 0; frame < 2; ++frame) {
      Frame();
      EXPECT_FALSE(PadMan::IsInputActive()) << c.what;
      for (tl_int32 bit : {46, 100, 201, 123}) EXPECT_FALSE(Bit(0, bit)) << c.what << " " << bit;
    }
    WindowLocalSetForeground(window_.handle);
    window_.overlay = 0;
    // One frame is enough to bring the held button back; it need not be pressed again.
    Frame();
    EXPECT_TRUE(PadMan::IsInputActive()) << c.what;
    for (tl_int32 bit : {46, 100, 201, 123}) EXPECT_TRUE(Bit(0, bit)) << c.what << " " << bit;
  }
  EXPECT_GT(window_.polls, 0);
}

TEST_F(PadManTest, AGestureIsRecognisedFromTheFourthRequestedFrame) {
  Start();
  SetPad({XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0});  // bit 46 lets recognition run
  ZarnSixaxis* sixaxis = PadMan::GetSixaxis();
  ASSERT_NE(nullptr, sixaxis);
  // Frames with a request ('r'), with a request and a cancel ('c') or without ('-'),
  // and whether recognition runs in each.
  const struct {
    const char* frames;
    const char* recognised;
  } cases[] = {{"rrrrr", "---yy"}, {"rrcrrr", "------"}, {"rrcrrrrr", "------yy"}, {"rrr-rrrr", "-------y"}};
  // The count of requested frames starts again after a cancel or a gap. In "rrcrrrrr" the cancel
  // is at index 2, so indexes 3, 4 and 5 are the first three requests and index 6 is the fourth,
  // where recognition begins. In "rrr-rrrr" the gap at index 3 moves the start to index 7.
  for (const auto& c : cases) {
    Frame();  // a frame without request starts the count
    for (size_t i = 0; c.frames[i]; ++i) {
      if (c.frames[i] != '-') PadMan::RequestGesture();
      // The request has already been made for this frame, so the cancel must win over it.
      if (c.frames[i] == 'c') PadMan::CancelGestureRequest();
      Frame();
      EXPECT_EQ(c.recognised[i] == 'y', sixaxis->IsRecognising()) << c.frames << " frame " << i;
    }
  }
}

TEST_F(PadManTest, AChangedBindingReplacesEveryProfileInThatFrame) {
  Start();
  TestOptions options;
  // Copies the bindings in use, so that installing the option source changes nothing yet and the
  // edit of entry 26 is the sole difference.
  for (int i = 0; i < PadConfig::kBindingCount; ++i) options.bindings[i] = PadMan::GetInstance()->GetConfig()->GetBinding(0, 0)[i];
  PadConfig::SetOptionSource(&options);
  Frame();
  options.bindings[26] = KeyBinding{0x47, 0, 0};  // Gesture becomes G
  Frame();
  // Checked in the very frame of the change: the old profiles must not leave a gap before the new
  // ones exist.
  for (int k = 0; k < 4; ++k) EXPECT_NE(nullptr, PadMan::GetInstance()->GetProfile(k));
  Frame();  // the new sets start from the keys as they are
  // The binding above names G by its character code 0x47, while DirectInput reports that key as
  // scan code 0x22. The scan code 0x47 used further down is a different key, numeric-pad 7.
  DirectInputLocalKey(0x22, true);
  Frame();
  for (tl_int32 slot = 0; slot < 4; ++slot) EXPECT_TRUE(Bit(slot, 24)) << slot;  // every device, the new key
  EXPECT_TRUE(Bit(0, 156));  // the map-walk profile follows the same binding
  DirectInputLocalKey(0x22, false);
  DirectInputLocalKey(0x2A, true);  // the old binding: left Shift with numeric-pad 7
  DirectInputLocalKey(0x47, true);
  Frame();
  Frame();
  EXPECT_FALSE(Bit(0, 24));
}

// With somebody signed in, user devices are numbered from that controller and wrap round after
// slot 3. For index 2, user device 1 is slot 2 + 1 = 3 and user device 2 is slot 4, which wraps to
// 0.
TEST_F(PadManTest, UserDevicesFollowTheSignedInController) {
  Start();
  TestUser user;
  PadMan::SetUserLink(&user);
  EXPECT_EQ(PadMan::GetDevice(1), PadMan::GetUserDevice(1));  // nobody signed in
  EXPECT_EQ(0, PadMan::GetUserSlot());
  // No frame runs after this change, so the accessors have to ask the link at the time of the
  // call.
  user.index = 2;
  EXPECT_EQ(PadMan::GetDevice(3), PadMan::GetUserDevice(1));
  EXPECT_EQ(PadMan::GetDevice(0), PadMan::GetUserDevice(2));
  EXPECT_EQ(2, PadMan::GetUserSlot());
  EXPECT_EQ(nullptr, PadMan::GetDevice(4));
  EXPECT_EQ(nullptr, PadMan::GetDevice(-1));
  // Goes to the signed-in controller's slot, here 2, and leaves slot 0 untouched.
  PadMan::SetUserRumble(0.5f, 0.25f);
  EXPECT_EQ(0.5f, PadMan::GetDevice(2)->largeRumble);
  EXPECT_EQ(0.0f, PadMan::GetDevice(0)->largeRumble);
}

TEST_F(PadManTest, TheRumbleGainScalesWhatThePadSends) {
  Start();
  PadMan::SetRumbleGain(0.5f);
  PadMan::GetDevice(0)->largeRumble = 1.0f;
  Frame();
  // Half of 255 is 127.5, cut to 127; times 257 spreads the byte over the 16-bit motor range,
  // giving 32639. Full strength would be 255 * 257 = 65535.
  EXPECT_EQ(127 * 257, XInputLocalGetVibration(0, nullptr).wLeftMotorSpeed);
}

TEST_F(PadManTest, DeviceChangesReachThePadDevices) {
  Start();
  XInputLocalClearPads();
  Frame();  // the pad is lost
  // The return value tells whether the message was one for the pads: 1 for the device change, 0
  // for the key message below.
  EXPECT_EQ(1, PadMan::HandleWindowMessage(window_.handle, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
  EXPECT_EQ(0, PadMan::HandleWindowMessage(window_.handle, WM_KEYDOWN, 0, 0));
}

// ---- profiles, driven source by source

struct ProfileCase {
  const char* what;
  // Values follow the XInput member order: buttons, left trigger, right trigger, left stick X and
  // Y, right stick X and Y.
  XINPUT_GAMEPAD pad;
  std::vector<int> keys;  // DirectInput scan codes held
  std::vector<int> on;
  // Bits that must stay clear, mostly neighbours of the expected ones, so that a source wired to
  // the wrong bit shows up.
  std::vector<int> off;
  std::vector<std::pair<int, float>> analogs;
};

class PadProfileTest : public PadManTest {
 protected:
  // Starts the manager once and then plays the cases in turn. The keys of a case are released at
  // its end, but its pad state stays until the next case sets a neutral pad, so the last case's
  // buttons are still held when Run returns.
  void Run(const std::vector<ProfileCase>& cases) {
    Start();
    for (const ProfileCase& c : cases) {
      SetPad({});
      // Two neutral frames clear what the previous case left behind before the new input goes in.
      Frame();
      Frame();
      SetPad(c.pad);
      for (int k : c.keys) DirectInputLocalKey(k, true);
      Frame();
      for (int bit : c.on) EXPECT_TRUE(Bit(0, bit)) << c.what << " bit " << bit;
      for (int bit : c.off) EXPECT_FALSE(Bit(0, bit)) << c.what << " bit " << bit;
      for (auto [index, value] : c.analogs)
        EXPECT_NEAR(value, PadMan::GetDevice(0)->GetAnalog(index), 1e-4) << c.what << " analog " << index;
      for (int k : c.keys) DirectInputLocalKey(k, false);
    }
  }
};

TEST_F(PadProfileTest, DefaultPadFromPadSources) {
  // Triggers have a dead zone of 0.37 and the rest is stretched back to 0..1 by 1 / 0.63 =
  // 1.5873016. The half trigger is 128 / 255 = 0.502, which gives 0.132 * 1.5873 = about 0.209,
  // and a full one gives 1.0. A stick at 6000 of 32767, about 0.18, falls in its own dead zone and
  // reads 0.
  Run({
      {"up", {XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 0, 0, 0}, {}, {0, 4, 34, 38}, {1, 26}, {{0, 1.0f}, {1, 0.0f}}},
      {"Y", {XINPUT_GAMEPAD_Y, 0, 0, 0, 0, 0, 0}, {}, {8, 44}, {9, 42, 46}, {}},
      {"A", {XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0}, {}, {9, 42, 46}, {8, 43}, {}},
      {"LB", {XINPUT_GAMEPAD_LEFT_SHOULDER, 0, 0, 0, 0, 0, 0}, {}, {12, 18}, {13}, {{8, 1.0f}, {9, 0.0f}}},
      {"half trigger", {0, 0, 128, 0, 0, 0, 0}, {}, {15, 21}, {14}, {{11, (128.0f / 255.0f - 0.37f) * 1.5873016f}}},
      {"full trigger", {0, 255, 0, 0, 0, 0, 0}, {}, {14, 20}, {15}, {{10, 1.0f}}},
      {"Back and Start", {XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_START, 0, 0, 0, 0, 0, 0}, {}, {24, 25}, {}, {}},
      {"left stick right", {0, 0, 0, 32767, 0, 0, 0}, {}, {29, 37, 41}, {28, 3}, {{4, 1.0f}, {5, 0.0f}}},
      {"right stick down", {0, 0, 0, 0, 0, 0, -32768}, {}, {31, 39}, {30, 35}, {{7, -1.0f}}},
      {"small stick", {0, 0, 0, 6000, 0, 0, 0}, {}, {}, {29}, {{4, 0.0f}}},
      {"gesture key", {}, {0x2A, 0x47}, {24}, {25}, {}},
  });
}

TEST_F(PadProfileTest, DbgCamPadFromPadSources) {
  // Up and down held together publish both bits; it is the pad's own methods, tested below, that
  // cancel them out.
  Run({
      {"RB", {XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, 0, 0, 0, 0}, {}, {113, 127}, {114}, {}},
      {"up and down", {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN, 0, 0, 0, 0, 0, 0}, {}, {131, 132}, {}, {}},
      {"triggers", {0, 0, 255, 0, 0, 0, 0}, {}, {}, {}, {{24, 1.0f}, {25, 0.0f}}},
  });
  // Built here directly over slot 0, because Start without a debug root makes no game pads.
  DbgCamPad pad(PadMan::GetDevice(0));
  // RB alone multiplies the speed by 10, LB alone by 0.1, and both together give 1. The pitch step
  // is one degree in radians times that factor, positive for up and negative for down: with RB and
  // up it is 10 * 0.01745 = 0.1745. Up with down gives 0.
  const struct {
    WORD buttons;
    double factor;
    float pitch;
  } cases[] = {{XINPUT_GAMEPAD_RIGHT_SHOULDER | XINPUT_GAMEPAD_LEFT_SHOULDER, 1.0, 0.0f},
               {XINPUT_GAMEPAD_RIGHT_SHOULDER | XINPUT_GAMEPAD_DPAD_UP, 10.0, 0.17453292f},
               {XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_DPAD_DOWN, 0.1, -0.0017453292f},
               {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN, 1.0, 0.0f}};
  for (const auto& c : cases) {
    SetPad({c.buttons, 0, 0, 0, 0, 0, 0});
    Frame();
    EXPECT_EQ(c.factor, pad.GetSpeedFactor()) << c.buttons;
    EXPECT_FLOAT_EQ(c.pitch, pad.GetPitchStep()) << c.buttons;
  }
}

TEST_F(PadProfileTest, DbgMenuPadFromPadSources) {
  Run({
      {"X", {XINPUT_GAMEPAD_X, 0, 0, 0, 0, 0, 0}, {}, {198, 202}, {199}, {}},
      {"left stick up", {0, 0, 0, 0, 32767, 0, 0}, {}, {216}, {217}, {{29, 1.0f}}},
  });
}

TEST_F(PadProfileTest, MapWalkFromKeysMouseAndPad) {
  // Shift halves the forward value of W from 1.0 to 0.5 and sets a bit of its own. The button
  // cases list every map-walk bit expected from one press, since several actions share a button.
  Run({
      {"W", {}, {0x11}, {}, {}, {{16, 1.0f}, {21, 1.0f}}},
      {"left Shift with W", {}, {0x2A, 0x11}, {227}, {}, {{16, 0.5f}}},
      {"A key", {}, {0x1E}, {}, {}, {{17, -1.0f}}},
      {"RB", {XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, 0, 0, 0, 0}, {}, {47, 59, 65, 85, 111, 153}, {64, 75}, {}},
      {"Y", {XINPUT_GAMEPAD_Y, 0, 0, 0, 0, 0, 0}, {}, {76, 80, 108, 155}, {64, 75}, {}},
      {"dpad right", {XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0, 0, 0, 0, 0}, {}, {81, 96, 136, 140}, {82}, {}},
  });
  // The mouse: right button, vertical motion (inverted) and the wheel.
  DirectInputLocalMouseButton(1, true);
  DirectInputLocalMouseMotion(0, 3);
  DirectInputLocalMouseWheel(1);
  Frame();
  EXPECT_TRUE(Bit(0, 226));
  EXPECT_TRUE(Bit(0, 60));
  // A motion of 3 comes out as -1.0: the sign is turned over and the size is not passed on.
  EXPECT_EQ(-1.0f, PadMan::GetDevice(0)->GetAnalog(19));
  // A wheel step of +1 sets this bit and leaves its counterpart 83 clear.
  EXPECT_TRUE(Bit(0, 84));
  EXPECT_FALSE(Bit(0, 83));
  EXPECT_FALSE(Bit(0, 64));
  EXPECT_FALSE(Bit(0, 75));
}

// ---- debug pages

class PagesTest : public PadManTest {
 protected:
  // The lines printed by the entries of the named page.
  std::vector<std::u16string> Page(DbgMenuItemNode* padNode, const std::u16string& title) {
    for (tl_size i = 0; i < padNode->GetChildCount(); ++i) {
      // The cast relies on the children of the pad node being item nodes.
      DbgMenuItemNode* page = static_cast<DbgMenuItemNode*>(padNode->GetChild(i));
      if (dbgmenutest::Title(*page) != title) continue;
      std::vector<std::u16string> lines;
      for (tl_size j = 0; j < page->GetChildCount(); ++j) lines.push_back(dbgmenutest::DrawnLine(*page->GetChild(j)));
      return lines;
    }
    // No page of that title gives an empty list, which the size checks of the callers then report.
    return {};
  }
  // A member of the derived fixture is destroyed before the base destructor calls PadMan::Destroy.
  // A test that passes this root to Start must therefore destroy the manager itself while the root
  // still exists.
  DbgMenuStaticLabelNode root_{u"root"};
};

TEST_F(PagesTest, DebugPagesPrintTheirLines) {
  Start(&root_);
  ASSERT_NE(nullptr, PadMan::GetInstance()->GetDebugNode());
  EXPECT_EQ(1u, root_.GetChildCount());
  DbgMenuItemNode* node = PadMan::GetInstance()->GetDebugNode();
  EXPECT_EQ(u"PAD MAN", dbgmenutest::Title(*node));
  ASSERT_EQ(4u, node->GetChildCount());  // the camera pad has no page
  // D-pad left should show up on several pages, each through its own profile: L:1 and an analog of
  // +1.000 on the default page, and C:1 in the camera line of the map walk.
  SetPad({XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, 0, 0, 0, 0});
  Frame();
  const std::vector<std::u16string> defaults = Page(node, u"Default");
  // The line counts are fatal checks because the lines are then read by fixed index.
  ASSERT_EQ(15u, defaults.size());
  EXPECT_EQ(u"ZARN_DPAD_L*> U:0 D:0 L:1 R:0", defaults[0]);
  EXPECT_EQ(u"ZARN_DPAD_*> SEL:0 STR:0", defaults[5]);
  EXPECT_EQ(u"ZARN_APAD_L*> U:+0.000 D:+0.000 L:+1.000 R:+0.000", defaults[11]);
  const std::vector<std::u16string> menu = Page(node, u"DbgMenuPad");
  ASSERT_EQ(11u, menu.size());
  EXPECT_EQ(u"ZARN_DPAD_DbgMenu_L*> U:0 D:0 L:1 R:0", menu[0]);
  EXPECT_EQ(u"ZARN_APAD_DbgMenu_RS*> X:+0.000 Y:+0.000", menu[10]);
  const std::vector<std::u16string> walk = Page(node, u"DbgMapWalk");
  ASSERT_EQ(9u, walk.size());
  EXPECT_EQ(u"ZARN_DPAD_DbgMapWalk_Cam*> A:0 B:0 C:1 D:0", walk[1]);
  // The gap after the first entry is an ideographic space, U+3000, while the later ones are plain
  // spaces; the comparison is exact.
  EXPECT_EQ(u"ZARN_DPAD_DbgMapWalk_*> AttackR:0\u3000AttackL:0 Jump:0 CastSpell:0", walk[4]);
  EXPECT_EQ(u"ZARN_DPAD_DbgMapWalk_*> AttackR2:0\u3000AttackL2:0", walk[5]);
  EXPECT_EQ(u"ZARN_DPAD_DbgMapWalk_*> PressAttackR:0\u3000PressAttackL:0 PressCastSpell:0", walk[6]);
  EXPECT_EQ(u"ZARN_APAD_DbgMapWalk_Move*> X:+0.000 Y:+0.000", walk[7]);
  EXPECT_EQ(7u, Page(node, u"Sixaxis").size());
  // Destroying the manager must also take its node out of the root, which is still alive here.
  PadMan::Destroy();
  EXPECT_EQ(0u, root_.GetChildCount());
}

TEST_F(PagesTest, WithoutADebugRootThereAreNoGamePads) {
  Start();
  EXPECT_EQ(nullptr, PadMan::GetDefaultPad());
  EXPECT_EQ(nullptr, PadMan::GetMapWalkPad());
  // The six-axis object belongs to the manager itself and exists with or without a debug root.
  EXPECT_NE(nullptr, PadMan::GetSixaxis());
}

}  // namespace pad_man_test

namespace pad_man_test {

// ---- six-axis gestures: the sensor analogs are written straight into the published
// state of slot 0 (no profile maps them).

class SixaxisTest : public PadManTest {
 protected:
  void SetUp() override {
    Start();
    PadMan::GetInstance()->Update(kStep);
  }
  // One detector update with the four sensor values.
  tl_int32 Step(const float (&values)[4], bool button = true) {
    // Works on the fixture's own detector. The manager is not updated between steps, so its
    // profiles cannot overwrite the values written here.
    TLUID::VirtualInputData& data = PadMan::GetDevice(0)->GetInputDevice()->GetPublished();
    // The sensor channels 0 to 3 are the published analogs 12 to 15.
    for (int c = 0; c < 4; ++c) data.SetAnalog(12 + c, values[c]);
    // Bit 46 is the button that lets recognition run; passing false for it tests the detector with
    // recognition off.
    data.bits.Assign(46, button);
    sixaxis_.Update(true);
    return sixaxis_.GetGestureType();
  }
  ZarnSixaxis sixaxis_;
};

TEST_F(SixaxisTest, StillSensorsAndAMissingButtonRecogniseNothing) {
  for (int i = 0; i < 40; ++i) EXPECT_EQ(-1, Step({0, 0, 0, 0}));
  // Recognising means that the detector is looking, not that it has found something: forty still
  // frames leave it on with type -1.
  EXPECT_TRUE(sixaxis_.IsRecognising());
  const float swing[][4] = {{0, 0, 0, 0}, {-0.3f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // The dip of -0.3 is as strong as the one that counts as a gesture further down, so here the
  // missing button alone keeps it at -1.
  for (const auto& v : swing) EXPECT_EQ(-1, Step(v, false));
  EXPECT_FALSE(sixaxis_.IsRecognising());
}

// A menu link whose flags the test sets.
class FlagMenuLink : public PadQueryMenuLink {
 public:
  tl_uint32 GetMenuStateFlags() const override { return flags; }
  tl_int32 GetDialogKind() const override { return 0; }
  tl_int32 GetMode() const override { return 0; }
  tl_int32 GetRequestLock() const override { return 0; }
  float GetBlockingTimer() const override { return 0.0f; }
  tl_uint32 flags = 0;
};

TEST_F(SixaxisTest, AnOpenMenuHoldsRecognitionBackButNotTheIgnoredStates) {
  FlagMenuLink link;
  PadQuery::SetMenuLink(&link);
  struct Case {
    tl_uint32 flags;
    bool recognising;
  };
  // Flag 0x8 holds recognition back even though the dialog kind is 0. The third case sets the
  // three ignored bits together and leaves recognition running.
  for (const Case& c : {Case{0x8u, false}, Case{0x1u, false}, Case{0x80u | 0x800u | 0x80000000u, true}, Case{0, true}}) {
    link.flags = c.flags;
    Step({0, 0, 0, 0});
    EXPECT_EQ(c.recognising, sixaxis_.IsRecognising()) << std::hex << c.flags;
  }
  // The link is static and points at a local object, so it has to be cleared before the test
  // returns.
  PadQuery::SetMenuLink(nullptr);
}

TEST_F(SixaxisTest, Gestures) {
  // Sensor values per frame, oldest first, and the type after each frame.
  const struct {
    const char* what;
    std::vector<std::array<float, 4>> frames;
    // Needs one entry per frame, because the loop reads it with the frame index.
    std::vector<int> types;
  } cases[] = {
      // Channel 0 dips to -0.3 and comes back: deltas -0.3 (x1.3 = -0.39) then +0.3;
      // the largest run is the first one, -0.39; type 2 when it stopped three frames ago.
      {"swing 0", {{0, 0, 0, 0}, {-0.3f, 0, 0, 0}, {-0.3f, 0, 0, 0}, {-0.3f, 0, 0, 0}, {-0.3f, 0, 0, 0},
                   {-0.3f, 0, 0, 0}},
       {-1, -1, -1, -1, 2, -1}},
      {"swing 1 up", {{0, 0, 0, 0}, {0, 0.4f, 0, 0}, {0, 0.4f, 0, 0}, {0, 0.4f, 0, 0}, {0, 0.4f, 0, 0}},
       {-1, -1, -1, -1, 9}},
      {"twist", {{0, 0, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       {-1, -1, -1, -1, -1, 7}},
      {"too weak", {{0, 0, 0, 0}, {0.1f, 0, 0, 0}, {0.1f, 0, 0, 0}, {0.1f, 0, 0, 0}, {0.1f, 0, 0, 0}},
       {-1, -1, -1, -1, -1}},
  };
  // A type is reported for a single frame, three frames after the last movement. The first swing
  // moves at index 1 and shows 2 at index 4, then -1 again. The twist moves at 1 and returns at 2,
  // so its 7 appears at index 5.
  for (const auto& c : cases) {
    // Still frames between the cases keep the movement of one from counting towards the next.
    for (int i = 0; i < 40; ++i) Step({0, 0, 0, 0});
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const float v[4] = {c.frames[i][0], c.frames[i][1], c.frames[i][2], c.frames[i][3]};
      EXPECT_EQ(c.types[i], Step(v)) << c.what << " frame " << i;
    }
  }
}

TEST_F(SixaxisTest, SwitchingRecognitionOnFlattensTheHistory) {
  Step({0, 0, 0, 0}, false);
  Step({-0.3f, 0, 0, 0}, false);
  Step({-0.3f, 0, 0, 0}, false);
  Step({-0.3f, 0, 0, 0}, false);
  // These are the same values as the first swing case, and this is the frame where type 2 would be
  // reported if recognition had been on from the start.
  EXPECT_EQ(-1, Step({-0.3f, 0, 0, 0}));  // the old swing is forgotten
  // Every stored position must read zero, not just the newest, or a later frame could still pick
  // up the old dip.
  for (int pos = 0; pos < ZarnSixaxis::kFrames; ++pos) EXPECT_EQ(0.0f, sixaxis_.GetFrame(pos).delta[0]);
}

class RecordingDrawer : public EzDrawLink {
 public:
  void SetPrimaryColor(float, float, float, float) override { ++colours; }
  void DrawLine2D(float, float, float, float) override { ++lines; }
  int colours = 0;
  int lines = 0;
};

TEST_F(SixaxisTest, TheDebugViewDrawsOnlyWhenSwitchedOn) {
  RecordingDrawer drawer;
  // Drawing is off by default, so the counts below come from the second call alone.
  sixaxis_.DrawDebug(&drawer);
  EXPECT_EQ(0, drawer.lines);
  sixaxis_.SetDebugDraw(true);
  sixaxis_.DrawDebug(&drawer);
  EXPECT_EQ(5, drawer.colours);
  // 8 + 2 + 372 = 382 lines in one call.
  EXPECT_EQ(4 * 2 + 2 + 4 * 3 * 31, drawer.lines);
  // A null drawer must be accepted even with drawing switched on.
  sixaxis_.DrawDebug(nullptr);
}

// ---- the menus' mouse

class TestButtons : public MouseButtonSource {
 public:
  // Null means that there is no button record at all, which is different from a record with no
  // button pressed.
  const tl_uint8* GetCurrentButtons() const override { return present ? pressed : nullptr; }
  tl_uint8 pressed[3] = {};
  bool present = true;
};

class MouseTest : public PadManTest {
 protected:
  void SetUp() override {
    Start();
    ZarnMouseManImp::SetButtonSource(&buttons_);
    // The mouse under test is not the manager's, so it has to be given the window by hand.
    mouse_.window = window_.handle;
  }
  // The source is static and points at buttons_, which dies with the fixture.
  void TearDown() override { ZarnMouseManImp::SetButtonSource(nullptr); }
  // The cursor at client point (x, y) of the test window (no frame).
  void Cursor(int x, int y) { WindowLocalSetCursorPos(x, y); }

  TestButtons buttons_;
  ZarnMouseManImp mouse_;
};

TEST_F(MouseTest, TheCursorIsLetterboxedIntoTheVirtualScreen) {
  // The virtual screen is 1280 x 720, scaled to fit and centred. A 1920 x 1200 client has scale
  // 1.5 and bars of (1200 - 1080) / 2 = 60, so y 1139 becomes 1079 / 1.5 = 719. At 2560 x 1080 the
  // side bars are 320 wide, and x 100 gives -220 / 1.5 = -146: points in the bars are not clamped,
  // and the fraction is cut towards zero.
  const struct {
    int w, h, x, y, vx, vy;
  } cases[] = {{1920, 1200, 0, 60, 0, 0},     {1920, 1200, 1919, 1139, 1279, 719}, {1920, 1080, 960, 540, 640, 360},
               {2560, 1080, 320, 0, 0, 0},    {2560, 1080, 100, 0, -146, 0}};
  for (const auto& c : cases) {
    WindowLocalSetClientSize(window_.handle, c.w, c.h);
    Cursor(c.x, c.y);
    mouse_.Update(kStep);
    EXPECT_EQ(c.vx, mouse_.cursorX) << c.w << "x" << c.h << " " << c.x;
    EXPECT_EQ(c.vy, mouse_.cursorY) << c.w << "x" << c.h << " " << c.y;
  }
  // Minimised: the cursor stays.
  WindowLocalSetClientSize(window_.handle, 0, 0);
  Cursor(5, 5);
  mouse_.Update(kStep);
  // Still the result of the last case above; a client size of 0 offers no scale to convert with.
  EXPECT_EQ(-146, mouse_.cursorX);
}

TEST_F(MouseTest, ButtonsGoDownHeldAndUp) {
  // Down and up last for one update each, while held covers the whole press. The hold time is 0 in
  // the frame of the press, grows by one step per update and returns to 0 on release.
  const struct {
    tl_uint8 pressed;
    bool down, held, up;
    float holdTime;
  } frames[] = {{1, true, true, false, 0.0f},   {1, false, true, false, kStep}, {1, false, true, false, 2 * kStep},
                {0, false, false, true, 0.0f},  {0, false, false, false, 0.0f}};
  for (const auto& f : frames) {
    buttons_.pressed[0] = f.pressed;
    mouse_.Update(kStep);
    EXPECT_EQ(f.down, mouse_.buttons[0].down);
    EXPECT_EQ(f.held, mouse_.buttons[0].held);
    EXPECT_EQ(f.up, mouse_.buttons[0].up);
    EXPECT_FLOAT_EQ(f.holdTime, mouse_.buttons[0].holdTime);
  }
  buttons_.present = false;  // no record: the buttons keep their state
  buttons_.pressed[1] = 1;
  mouse_.Update(kStep);
  EXPECT_FALSE(mouse_.buttons[1].down);
}

TEST_F(MouseTest, InTheBackgroundTheCursorStopsAndTheButtonsGoOn) {
  // At this size the scale is 1 and there are no bars, so client and virtual positions are equal.
  WindowLocalSetClientSize(window_.handle, 1280, 720);
  Cursor(100, 100);
  mouse_.Update(kStep);
  EXPECT_TRUE(mouse_.moved);
  WindowLocalSetForeground(nullptr);
  // The manager has to run once to take in the lost foreground before the mouse updates.
  PadMan::GetInstance()->Update(kStep);
  Cursor(200, 200);
  buttons_.pressed[2] = 1;
  mouse_.Update(kStep);
  EXPECT_EQ(100, mouse_.cursorX);
  EXPECT_TRUE(mouse_.moved);  // kept from the last cursor update
  EXPECT_TRUE(mouse_.buttons[2].down);
}

TEST_F(MouseTest, AWheelNotchIsSeenForOneUpdate) {
  // Wheel messages before each update (0: none), and the wheel each update shows.
  const int messages[] = {120, 120, 0, 120, 0, -120};
  // A notch counts only after an update without one. The second 120 follows directly on the first
  // and shows 0; the one at index 3 comes after an empty update and is seen again.
  const int seen[] = {120, 0, 0, 120, 0, -120};
  for (size_t i = 0; i < std::size(messages); ++i) {
    if (messages[i]) mouse_.OnWheel(messages[i]);
    mouse_.Update(kStep);
    EXPECT_EQ(seen[i], mouse_.wheel) << i;
  }
}

TEST_F(MouseTest, DebugPage) {
  // A parent that refuses the new entry must leave the mouse without a debug node.
  dbgmenutest::RefusingNode refusing;
  ZarnMouseManImp none(&refusing);
  EXPECT_EQ(nullptr, none.debugNode);
  DbgMenuStaticLabelNode root(u"root");
  {
    // Lives in its own block so that its destructor runs before the check that the root is empty
    // again.
    ZarnMouseManImp mouse(&root);
    ASSERT_NE(nullptr, mouse.debugNode);
    ASSERT_EQ(5u, mouse.debugNode->GetChildCount());
    mouse.cursorX = 3;
    mouse.cursorY = 4;
    EXPECT_EQ(u"Cursor Pos:3 4", dbgmenutest::DrawnLine(*mouse.debugNode->GetChild(0)));
    // Entry 3 is the right button. Deciding on it simulates a press, and the next update without
    // the decide input counts as the release.
    mouse.debugNode->GetChild(3)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
    EXPECT_TRUE(mouse.buttons[1].down);
    EXPECT_EQ(u"RightClick Down:1 HoldDown:0 Up:0 HoldDownTime:0.0", dbgmenutest::DrawnLine(*mouse.debugNode->GetChild(3)));
    mouse.debugNode->GetChild(3)->Update(dbgmenutest::Input(0), 0);
    EXPECT_TRUE(mouse.buttons[1].up);
  }
  EXPECT_EQ(0u, root.GetChildCount());
}

}  // namespace pad_man_test
