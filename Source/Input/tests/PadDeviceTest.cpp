#include <gtest/gtest.h>

#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"
#include "Source/Input/PadDevice.h"
#include "Platform/Input/XInput.h"

namespace pad_device_test {

class PadDeviceTest : public ::testing::Test {
 protected:
  PadDeviceTest() {
    DirectInputLocalReset();
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
  }
  ~PadDeviceTest() override {
    DirectInputLocalReset();
    XInputLocalClearPads();
  }
  TLUID::InputManager manager_;
};

TEST_F(PadDeviceTest, RumbleStrengthsBecomeMotorSpeedsForOneFrame) {
  XINPUT_GAMEPAD state = {};
  XInputLocalSetPad(0, &state);
  manager_.SetWindow(nullptr, true);
  NS_ZARN::PadDevice device(3, &manager_);
  device.Update(2.0f);  // the pad connects through XInput
  const struct {
    float large, small;
    int left, right;
  } cases[] = {{0.5f, 1.0f, 32639, 32767}, {2.0f, -1.0f, 65535, 0}, {0.0f, 0.0f, 0, 0}};
  for (const auto& c : cases) {
    device.largeRumble = c.large;
    device.smallRumble = c.small;
    device.Update(0.1f);
    const XINPUT_VIBRATION v = XInputLocalGetVibration(0, nullptr);
    EXPECT_EQ(c.left, v.wLeftMotorSpeed) << c.large;
    EXPECT_EQ(c.right, v.wRightMotorSpeed) << c.small;
    EXPECT_EQ(0.0f, device.largeRumble);
    EXPECT_EQ(0.0f, device.smallRumble);
  }
}

// A device and a profile made from the process-wide manager and released after the
// runtime's end destroyed it (a pad manager released after the program's shutdown) touch
// nothing of it.
TEST_F(PadDeviceTest, ThoseOfTheProcessWideManagerGoQuietlyAfterItEnded) {
  auto* device = new NS_ZARN::PadDevice(3, nullptr);
  auto* profile = new NS_ZARN::PadProf(nullptr);
  ASSERT_NE(nullptr, device->GetInputDevice());
  ASSERT_NE(nullptr, TLUID::InputManager::FindInstance());
  TLUID::InputManager::DestroyInstance();
  EXPECT_EQ(nullptr, TLUID::InputManager::FindInstance());
  // Their devices, mapper and traits go back to the heap (the leak check sees them).
  delete profile;
  delete device;
  EXPECT_EQ(nullptr, TLUID::InputManager::FindInstance());
  // Asked for again in the same runtime start-up, the manager reports the dead reference
  // once and is made anew for the cases after this one.
  EXPECT_ANY_THROW(TLUID::InputManager::GetInstance());
  EXPECT_NE(nullptr, TLUID::InputManager::GetInstance());
}

TEST_F(PadDeviceTest, StickDeadZone) {
  NS_ZARN::PadDevice device(3, &manager_);
  ASSERT_NE(nullptr, device.GetInputDevice());
  const struct {
    float x, y, outX, outY;
  } cases[] = {{0.3f, 0.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f, 0.0f}, {0.6f, 0.0f, 0.3965517f, 0.0f}};
  for (const auto& c : cases) {
    device.GetInputDevice()->GetPublished().SetAnalog(0, c.x);
    device.GetInputDevice()->GetPublished().SetAnalog(1, c.y);
    float out[2];
    EXPECT_EQ(out, device.GetStickWithDeadZone(0, out, 1));
    EXPECT_NEAR(c.outX, out[0], 1e-6) << c.x;
    EXPECT_NEAR(c.outY, out[1], 1e-6) << c.y;
  }
}

TEST_F(PadDeviceTest, ProfilesMapTheKeyboardThroughTheMultiDevice) {
  NS_ZARN::PadDevice device(3, &manager_);
  NS_ZARN::PadProf profile(&manager_);
  NS_ZARN::PadConfig config;
  config.MapBinding(profile.mapper, 5, 0, 0);          // Forward: W
  config.MapBindingToAnalog(profile.mapper, 2, 0, 4, 0.5f);  // WalkForward: left Shift with W
  device.PushProfile(&profile, 0);
  DirectInputLocalKey(0x11, true);  // W
  device.Update(0.1f);
  EXPECT_TRUE(device.GetInputDevice()->GetPublished().GetBit(5));
  EXPECT_EQ(0.0f, device.GetAnalog(2));
  DirectInputLocalKey(0x11, false);
  device.Update(0.1f);
  DirectInputLocalKey(0x2A, true);  // left Shift, then W: walking, not running
  DirectInputLocalKey(0x11, true);
  device.Update(0.1f);
  EXPECT_FALSE(device.GetInputDevice()->GetPublished().GetBit(5));
  EXPECT_EQ(0.5f, device.GetAnalog(2));
  device.SuspendSlot(0);
  device.Update(0.1f);
  EXPECT_EQ(0.0f, device.GetAnalog(2));
  device.ResumeSlot(0);
  device.Update(0.1f);
  EXPECT_EQ(0.5f, device.GetAnalog(2));
  device.PopProfile(&profile, 0);
}

TEST_F(PadDeviceTest, BindingsResolveWithTheirModifierMasks) {
  NS_ZARN::PadConfig config;
  const struct {
    int group, index, key, required, excluded;
  } cases[] = {
      {0, 0, 70, 0, 1},    // Forward W: not while left Shift (WalkForward) is held
      {0, 4, 70, 1, 0},    // WalkForward: left Shift with W
      {4, 0, 175, 1, 0},   // MenuDisp: left Shift with Page Up
      {5, 4, 81, 0, 24},   // Enter: not with right Shift or right Control
      {5, 6, 81, 8, 16},   // Func1: right Shift with Return, outranked by right Control
      {5, 7, 81, 16, 0},
  };
  for (const auto& c : cases) {
    bool found = false;
    tl_int32 key, required, excluded;
    config.ResolveBinding(c.group, c.index, &found, &key, &required, &excluded);
    EXPECT_TRUE(found);
    EXPECT_EQ(c.key, key) << c.group << " " << c.index;
    EXPECT_EQ(c.required, required) << c.group << " " << c.index;
    EXPECT_EQ(c.excluded, excluded) << c.group << " " << c.index;
  }
  // A modifier alone, and a key with no keyboard key.
  *config.GetBinding(1, 4) = NS_ZARN::KeyBinding{0, 0x02, 0};
  bool found;
  tl_int32 key, required, excluded;
  config.ResolveBinding(1, 4, &found, &key, &required, &excluded);
  EXPECT_EQ(160, key);
  EXPECT_EQ(16, required);
  *config.GetBinding(1, 4) = NS_ZARN::KeyBinding{166, 0, 0};
  config.ResolveBinding(1, 4, &found, &key, &required, &excluded);
  EXPECT_TRUE(found);
  EXPECT_EQ(-1, key);
  TLUID::TLUserInputMapperImpl<TLKR::TLMultiThreadingPolicy> mapper(TLGetDefaultHeap());
  config.MapBinding(&mapper, 1, 1, 4);
  EXPECT_TRUE(mapper.GetD2DList().empty());
  config.ResolveBinding(6, 0, &found, &key, &required, &excluded);
  EXPECT_FALSE(found);
  EXPECT_EQ(nullptr, config.GetBinding(6, 0));
  EXPECT_EQ(nullptr, config.GetBinding(2, 4));  // beyond the four equip bindings
  EXPECT_NE(nullptr, config.GetBinding(5, 9));
}

class TestOptions : public NS_ZARN::PadOptionSource {
 public:
  const NS_ZARN::KeyBinding* GetKeyBindings() override { return present ? bindings : nullptr; }
  NS_ZARN::KeyBinding bindings[NS_ZARN::PadConfig::kBindingCount];
  bool present = true;
};

TEST_F(PadDeviceTest, RefreshFromOptionsReportsAChangeOnce) {
  NS_ZARN::PadConfig config;
  EXPECT_FALSE(config.RefreshFromOptions());  // no option data
  TestOptions options;
  for (int i = 0; i < NS_ZARN::PadConfig::kBindingCount; ++i) options.bindings[i] = config.GetBinding(0, 0)[i];
  NS_ZARN::PadConfig::SetOptionSource(&options);
  EXPECT_FALSE(config.RefreshFromOptions());
  options.bindings[0].spare = 7;
  options.bindings[0].modifiers |= 0x40;  // bits the pad does not read
  EXPECT_FALSE(config.RefreshFromOptions());
  options.bindings[3].virtualKey = 0x5A;
  EXPECT_TRUE(config.RefreshFromOptions());
  EXPECT_FALSE(config.RefreshFromOptions());
  EXPECT_EQ(0x5A, config.GetBinding(0, 3)->virtualKey);
  options.present = false;
  EXPECT_FALSE(config.RefreshFromOptions());
  NS_ZARN::PadConfig::SetOptionSource(nullptr);
}

}  // namespace pad_device_test
