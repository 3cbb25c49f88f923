// The menu systems' pad input: the bound pad's published bits and analogs become the
// menus' input record every update, which the framework's input queries read.
#include <gtest/gtest.h>

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "Platform/Input/DirectInput.h"
#include "Platform/Input/XInput.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"

namespace NS_ZARN {
namespace {

LRESULT PlainProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Puts the window and input layers into a known state before the test and again after it, so no
// pad or window carries over. The test declares it first, so its destructor runs last, after the
// managers are gone.
struct LayerReset {
  LayerReset() {
    WindowLocalReset();
    WindowLocalSetHeadless(true);
    DirectInputLocalReset();
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
  }
  ~LayerReset() {
    DirectInputLocalReset();
    XInputLocalClearPads();
    WindowLocalReset();
  }
};

class MenuWindow : public PadWindowLink {
 public:
  MenuWindow() {
    WNDCLASSEXW c = {};
    c.cbSize = sizeof c;
    c.lpfnWndProc = PlainProcedure;
    c.lpszClassName = u"MenuPadInputTest";
    RegisterClassExW(&c);
    // The class must be registered before this call, which finds it by the same name.
    handle = CreateWindowExW(0, u"MenuPadInputTest", u"t", 0, 0, 0, 1280, 720, nullptr, nullptr, nullptr, nullptr);
  }
  void* GetWindowHandle() const override { return handle; }
  void PollNotifications() override {}
  tl_int32 GetOverlayFlag() const override { return 0; }
  void SetInForeground(bool) override {}
  HWND handle = nullptr;
};

TEST(MenuPadInput, TheBoundPadsInputIsTheMenusInputEveryUpdate) {
  LayerReset layers;
  MenuWindow window;
  PadMan::Create(&window, nullptr);
  ASSERT_NE(PadMan::GetInstance(), nullptr);
  PadMan::GetInstance()->Update(2.0f);
  SetMenuManLinks(nullptr);
  MenuMan::Create();
  ZarnMenuSys* system = ZarnMenuSys::Create(u"Pad");
  ASSERT_NE(system, nullptr);
  // The slot is the number modulo 4, so 4 wraps to 0, the device whose data is written below.
  system->BindInputPad(4);  // slot 0
  EXPECT_EQ(system->GetInputPadSlot(), 0);
  // Writing straight into the device's published data takes the place of a real pad. PadMan is not
  // updated again, so the values stay until the menu system reads them.
  TLUID::VirtualInputData& published = PadMan::GetDevice(0)->GetInputDevice()->GetPublished();
  published.bits.Assign(150, true);
  published.SetAnalog(26, 0.75f);
  system->Update(1.0f / 30.0f);
  const EzMenu::EzMenuInputPad& pad = system->GetInputPadRecord();
  // Buttons are packed 32 to a word: 150 is word 4, bit 22. Its neighbour 151, bit 23 of that
  // word, must stay clear, which shows that only the one bit was carried over.
  EXPECT_NE(pad.buttons[150 / 32] & (1u << (150 % 32)), 0u);
  EXPECT_EQ(pad.buttons[151 / 32] & (1u << (151 % 32)), 0u);
  EXPECT_FLOAT_EQ(pad.analogs[26], 0.75f);
  // With no dialog focused the empty name reads the input.
  EXPECT_EQ(system->QueryInputButton(u"", 150).AsInt(), 1);
  EXPECT_EQ(system->QueryInputButton(u"", 151).AsInt(), 0);
  // The next update reads the bit gone.
  published.bits.Assign(150, false);
  // The record follows the published data only through an update; pad is a reference, so the check
  // below sees the refreshed words without fetching it again.
  system->Update(1.0f / 30.0f);
  EXPECT_EQ(pad.buttons[150 / 32] & (1u << (150 % 32)), 0u);
  EXPECT_EQ(system->QueryInputButton(u"", 150).AsInt(), 0);
  // The system goes first, then the menu managers, and the pad manager it read from last.
  ZarnMenuSys::Destroy(system);
  DestroyMenuManagers();
  PadMan::Destroy();
}

}  // namespace
}  // namespace NS_ZARN
