/*
 * Drives the input manager and its pad, keyboard and mouse devices against scripted DirectInput
 * and XInput back ends, and once against an SDL virtual controller. The fixture resets the
 * scripted state and rumble properties around each test, and Make creates a device as one locked
 * enumerate-and-create step. A typical test adds hardware or a fault, makes a device, calls Update
 * with an elapsed time and then reads values, status or the recorded effect calls. Devices go into
 * made_ so that they are destroyed while the manager still lives.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputHardwareDevices.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Input/XInput.h"
#include "Platform/Live/XLive.h"

namespace hardware_input_test {

using TLUID::InputManager;
using TLUID::KeyboardDevice;
using TLUID::MouseDevice;
using TLUID::PadDevice;

// Changes the runtime's own property set, not the fixture's, so a value stays until something sets
// it again.
void SetProperty(const char16_t* key, const char16_t* value) {
  TLSY::TLGetRuntime()->GetSystemProperties()->Set(key, value);
}

// The tests address these by index: 1 selects between one shared effect and one per motor, 2 and 3
// pick the actuators for left and right.
const char16_t* const kRumbleKeys[] = {u"Ext.UserInput.DirectInputRumble.GainType",
                                       u"Ext.UserInput.DirectInputRumble.MotorSelectType",
                                       u"Ext.UserInput.DirectInputRumble.MotorLeft",
                                       u"Ext.UserInput.DirectInputRumble.MotorRight"};

// manager_ is a member, so it is already constructed when the constructor body resets the back
// ends, and it is still alive when the destructor body destroys the devices.
class HardwareInputTest : public ::testing::Test {
 protected:
  HardwareInputTest() {
    DirectInputLocalReset();
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
    // Baseline for each test: one effect for both motors, left on actuator 0 and right on actuator
    // 1.
    SetProperty(kRumbleKeys[0], u"0");
    SetProperty(kRumbleKeys[1], u"0");
    SetProperty(kRumbleKeys[2], u"0");
    SetProperty(kRumbleKeys[3], u"1");
  }
  ~HardwareInputTest() override {
    // Must come first: the devices hold back-end interfaces and a pointer to manager_.
    for (InputManager::Device* d : made_) manager_.DestroyDevice(d);
    DirectInputLocalReset();
    XInputLocalClearPads();
  }

  template <class T>
  T* Make(tl_int32 id) {
    // As the game does: a fresh pad list under the lock, then the device.
    manager_.Lock();
    manager_.EnumerateDirectInputPads();
    InputManager::Device* d = manager_.CreateDevice(id);
    manager_.Unlock();
    // Recorded before the cast, so a device of an unexpected class is still destroyed although the
    // caller gets null.
    if (d) made_.push_back(d);
    return dynamic_cast<T*>(d);
  }

  // The effect calls recorded from index `from` on, as "n:what value" texts.
  static std::vector<std::string> CallsFrom(int from) {
    // Tests take the call count before an action and pass it here, which leaves out the calls made
    // while the device was created.
    std::vector<std::string> out;
    for (int i = from; i < DirectInputLocalEffectCallCount(); ++i) {
      const DirectInputEffectCall c = DirectInputLocalEffectCall(i);
      out.push_back(std::to_string(c.effect) + ":" + c.what + " " + std::to_string(c.value));
    }
    return out;
  }

  InputManager manager_;
  std::vector<InputManager::Device*> made_;
};

// ---- manager ----

TEST_F(HardwareInputTest, PadGuidsAreHandedOutInEnumerationOrderAndKept) {
  const GUID first = DirectInputLocalAddJoystick({});
  const GUID second = DirectInputLocalAddJoystick({});
  manager_.EnumerateDirectInputPads();
  manager_.Lock();
  EXPECT_EQ(first, manager_.GetDeviceGuid(3));
  EXPECT_EQ(second, manager_.GetDeviceGuid(4));
  // Asking again returns the recorded pad and adds no second assignment, hence the count of 2.
  EXPECT_EQ(second, manager_.GetDeviceGuid(4));
  EXPECT_EQ(2u, manager_.GetAssignments().size());
  manager_.ReleaseDeviceGuid(first);
  // Id 5 leaves one free pad for id 3 (which holds none) and passes the one id 4 holds.
  EXPECT_EQ(GUID_NULL, manager_.GetDeviceGuid(5));
  // Neither GUID is in the assignments, so both releases leave id 4's entry alone and the count
  // stays 1.
  manager_.ReleaseDeviceGuid(GUID_SysKeyboard);
  manager_.ReleaseDeviceGuid(TLUID::kXInputSlotGuids[1]);
  EXPECT_EQ(1u, manager_.GetAssignments().size());
  EXPECT_EQ(GUID_SysKeyboard, manager_.GetDeviceGuid(1));
  // Id 7 lies outside the pad range 3 to 6, so it is refused before the pad list is searched.
  EXPECT_EQ(GUID_NULL, manager_.GetDeviceGuid(7));
  manager_.Unlock();
}

// Id 5 has to leave two free pads for ids 3 and 4; with one attached, n goes from 2 to 1 and the
// list ends. The device is still created, but without an interface, and reports that it is not
// connected.
TEST_F(HardwareInputTest, OnePadLeavesTheThirdIdWithout) {
  DirectInputLocalAddJoystick({});
  manager_.EnumerateDirectInputPads();
  manager_.Lock();
  EXPECT_EQ(GUID_NULL, manager_.GetDeviceGuid(5));
  manager_.Unlock();
  PadDevice* pad = Make<PadDevice>(5);
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(nullptr, pad->GetDirectInputDevice());
  EXPECT_EQ(TLUID::kDeviceNotConnected, pad->GetStatus());
}

TEST_F(HardwareInputTest, CreateDeviceByIdAndType) {
  // Ids just outside 1 to 7 yield null and must not enter the device list, which the count of 0
  // confirms.
  EXPECT_EQ(nullptr, manager_.CreateDevice(0));
  EXPECT_EQ(nullptr, manager_.CreateDevice(8));
  EXPECT_EQ(0, manager_.GetDeviceCount());
  EXPECT_NE(nullptr, Make<KeyboardDevice>(1));
  EXPECT_NE(nullptr, Make<MouseDevice>(2));
  EXPECT_NE(nullptr, Make<TLUID::VirtualMultiDevice<TLKR::TLMultiThreadingPolicy>>(7));
  EXPECT_EQ(3, manager_.GetDeviceCount());
  // A first-person device (type byte 0x18) matches no type test: a pad by id, and
  // the interface that was of no use is released.
  DirectInputLocalJoystick firstPerson;
  firstPerson.type = DI8DEVTYPE_1STPERSON;
  DirectInputLocalAddJoystick(firstPerson);
  manager_.EnumerateDirectInputPads();
  // Taken before Make, so an interface opened for the unmatched type and not released would show
  // as one object more.
  const int live = DirectInputLocalLiveObjects();
  PadDevice* pad = Make<PadDevice>(3);
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(nullptr, pad->GetDirectInputDevice());
  EXPECT_EQ(live, DirectInputLocalLiveObjects());
  // The dummy device is never deleted.
  manager_.DestroyDevice(manager_.GetDummyDevice());
  // Reading the status afterwards relies on the dummy having survived DestroyDevice.
  EXPECT_EQ(TLUID::kDeviceDummy, manager_.GetDummyDevice()->GetStatus());
}

TEST_F(HardwareInputTest, XInputPadsAreLeftOutOfTheDirectInputList) {
  DirectInputLocalJoystick xinput;
  xinput.xinput = true;
  xinput.vendor = 0x045E;
  xinput.product = 0x028E;
  const GUID pad = DirectInputLocalAddJoystick(xinput);
  const GUID plain = DirectInputLocalAddJoystick({});
  manager_.EnumerateDirectInputPads();
  // XInput support is still off here, so both pads are listed; the same enumeration with it on
  // leaves only the plain one.
  EXPECT_EQ(2u, manager_.GetAttachedPads().size());
  manager_.SetWindow(nullptr, true);
  manager_.EnumerateDirectInputPads();
  ASSERT_EQ(1u, manager_.GetAttachedPads().size());
  EXPECT_EQ(plain, manager_.GetAttachedPads()[0]);
  EXPECT_NE(pad, plain);
  // Product in the high half, vendor in the low half: 0x028E and 0x045E make 0x028E045E.
  EXPECT_TRUE(manager_.IsXInputDevice(0x028E045Eu));
  EXPECT_FALSE(manager_.IsXInputDevice(0x00011234u));
  // XInput slots answer only where a pad is connected.
  XINPUT_GAMEPAD state = {};
  XInputLocalSetPad(2, &state);
  manager_.EnumerateXInputPads();
  // The count is 1 although a plain DirectInput pad is still attached, because the XInput
  // enumeration replaces the list instead of adding to it.
  ASSERT_EQ(1u, manager_.GetAttachedPads().size());
  EXPECT_EQ(2, InputManager::GetXInputIndex(manager_.GetAttachedPads()[0]));
  EXPECT_EQ(-1, InputManager::GetXInputIndex(plain));
}

TEST_F(HardwareInputTest, UserDevicesFollowTheUserIndex) {
  // Points the preference storage at a scratch folder, so the users created here do not touch the
  // real data directory.
  gwtest::ScratchFolder folder("gw_userinput_prefs");
  gwtest::ScopedEnvironment dataHome("XDG_DATA_HOME", folder.Path());
  XLiveLocalReset();
  TLUP::TLUserPreferenceService* shared = TLUP::TLUserPreferenceService::GetInstance();
  TLUP::TLUserKey first, second;
  shared->CreateUser(&first);
  shared->CreateUser(&second);
  tl_int32 index = -1;
  tl_uint32 size = sizeof index;
  // The index is read back rather than assumed, and the pad id is checked against it: index 1, for
  // example, means id 4.
  ASSERT_TRUE(shared->FindRegistry(second)->Get("User.UserIndex", TLUP::kRegistryInt32, &index, &size));
  InputManager::Device* pad = manager_.CreateUserDevice(second, TLUID::kUserDevicePad);
  ASSERT_NE(nullptr, pad);
  // CreateUserDevice bypasses Make, so the device has to be recorded by hand. A null entry would
  // do no harm, since DestroyDevice ignores it.
  made_.push_back(pad);
  EXPECT_EQ(index + 3, dynamic_cast<PadDevice*>(pad)->GetDeviceId());
  InputManager::Device* keyboard = manager_.CreateUserDevice(first, TLUID::kUserDeviceKeyboard);
  made_.push_back(keyboard);
  EXPECT_NE(nullptr, dynamic_cast<KeyboardDevice*>(keyboard));
  // 3 is no known device type, and the invalid user has no registry; each gives null by a
  // different path.
  EXPECT_EQ(nullptr, manager_.CreateUserDevice(first, 3));
  EXPECT_EQ(nullptr, manager_.CreateUserDevice(TLUP::TLUserKey::Invalid(), TLUID::kUserDevicePad));
}

// The fixture's manager was built before the fault was set, so only the local one meets it. In
// this test build the panic arrives as an exception.
TEST_F(HardwareInputTest, DirectInputThatCannotStartIsFatal) {
  DirectInputLocalFaults faults;
  faults.create = E_FAIL;
  DirectInputLocalSetFaults(faults);
  EXPECT_THROW({ InputManager broken; }, tessaline2::TLPanicException);
  DirectInputLocalSetFaults({});
}

// ---- pad ----

TEST_F(HardwareInputTest, XInputPadScalesThumbsAndReportsItsRange) {
  XINPUT_GAMEPAD state = {};
  state.sThumbLX = -32768;
  state.sThumbLY = 32767;
  state.wButtons = XINPUT_GAMEPAD_A;
  XInputLocalSetPad(0, &state);
  // No joystick is added, so the DirectInput list is empty and the pad starts without hardware.
  // The first Update, with 2 seconds elapsed, is long enough for it to connect to XInput slot 0.
  manager_.SetWindow(nullptr, true);
  PadDevice* pad = Make<PadDevice>(3);
  ASSERT_NE(nullptr, pad);
  EXPECT_TRUE(pad->Update(2.0f));
  EXPECT_EQ(0, pad->GetXInputUser());
  // The expected values are the raw ones divided by 32767.5: -32768 / 32767.5 = -1.0000153 and
  // 32767 / 32767.5 = 0.9999847. The negative end goes slightly beyond -1 and is not clamped.
  EXPECT_FLOAT_EQ(-1.0000153f, pad->GetAnalog(3));
  EXPECT_FLOAT_EQ(0.9999847f, pad->GetAnalog(4));
  EXPECT_TRUE(pad->IsPressed(50));
  EXPECT_FALSE(pad->IsPressed(8));
  EXPECT_FALSE(pad->IsAnalogAvailable(5));
  EXPECT_TRUE(pad->IsAnalogAvailable(11));
  EXPECT_TRUE(pad->IsAnalogAvailable(2));
}

TEST_F(HardwareInputTest, HatAndAxisScaling) {
  DirectInputLocalJoystick desc;
  desc.hasPov = true;
  const GUID id = DirectInputLocalAddJoystick(desc);
  PadDevice* pad = Make<PadDevice>(3);
  ASSERT_NE(nullptr, pad);
  ASSERT_EQ(TLUID::kDeviceConnected, pad->GetStatus());
  EXPECT_FALSE(pad->IsAnalogAvailable(6));
  EXPECT_TRUE(pad->IsAnalogAvailable(9));
  // The hat angle is in hundredths of a degree, clockwise from up, so x follows the sine and y the
  // cosine: 9000 is 90 degrees and gives (1, 0). 0xFFFFFFFF means centred and must read (0, 0),
  // not as an angle.
  const struct {
    DWORD pov;
    float x, y;
  } cases[] = {{0, 0.0f, 1.0f}, {9000, 1.0f, 0.0f}, {18000, 0.0f, -1.0f}, {0xFFFFFFFFu, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    DIJOYSTATE s = {};
    s.lX = 0xFFFF;
    s.lY = 0;
    s.rgdwPOV[0] = c.pov;
    // The high bit marks a pressed button; DirectInput button 2 appears as code 10, that is 8 + 2.
    s.rgbButtons[2] = 0x80;
    DirectInputLocalSetJoystickState(id, s);
    ASSERT_TRUE(pad->Update(0.1f));
    // Sine and cosine in floating point miss 0 by a tiny amount at right angles, hence the
    // tolerance.
    EXPECT_NEAR(c.x, pad->GetAnalog(9), 1e-6) << c.pov;
    EXPECT_NEAR(c.y, pad->GetAnalog(10), 1e-6) << c.pov;
    EXPECT_FLOAT_EQ(1.0f, pad->GetAnalog(3));
    EXPECT_FLOAT_EQ(1.0f, pad->GetAnalog(4));  // Y: up is positive
    EXPECT_TRUE(pad->IsPressed(10));
  }
}

// With the range query failing, the pad falls back to 0 to 0xFFFF: 0x7FFF then reads 2 * 32767 /
// 65535 - 1, about -0.000015. Scaled by the real range of -100 to 100 it would be nowhere near 0.
TEST_F(HardwareInputTest, FailedRangeQueryAndEmptyRange) {
  DirectInputLocalFaults faults;
  faults.rangeQuery = E_FAIL;
  DirectInputLocalSetFaults(faults);
  DirectInputLocalJoystick desc;
  desc.rangeMin = -100;
  desc.rangeMax = 100;
  const GUID id = DirectInputLocalAddJoystick(desc);
  PadDevice* pad = Make<PadDevice>(3);
  // The range is read while the pad is made, so the fault can be lifted before Update.
  DirectInputLocalSetFaults({});
  DIJOYSTATE s = {};
  s.lX = 0x7FFF;
  DirectInputLocalSetJoystickState(id, s);
  ASSERT_TRUE(pad->Update(0.1f));
  EXPECT_NEAR(0.0f, pad->GetAnalog(3), 1e-4);
  // A range whose ends are equal reads 0 instead of dividing by zero.
  DirectInputLocalJoystick flat;
  flat.rangeMin = flat.rangeMax = 5;
  const GUID flatId = DirectInputLocalAddJoystick(flat);
  // Id 3 still holds the first pad, so id 4 receives the flat one.
  PadDevice* second = Make<PadDevice>(4);
  s.lX = 9;
  DirectInputLocalSetJoystickState(flatId, s);
  ASSERT_TRUE(second->Update(0.1f));
  EXPECT_EQ(0.0f, second->GetAnalog(3));
}

TEST_F(HardwareInputTest, LostPadGivesItsPadBackAndRetriesAtTheInterval) {
  DirectInputLocalAddJoystick({});
  PadDevice* pad = Make<PadDevice>(3);
  ASSERT_TRUE(pad->Update(0.1f));
  // Counted while connected, so the loss must bring it down by exactly the pad's own interface.
  const int live = DirectInputLocalLiveObjects();
  DirectInputLocalFaults faults;
  faults.deviceState = DIERR_INPUTLOST;
  DirectInputLocalSetFaults(faults);
  EXPECT_FALSE(pad->Update(0.1f));
  EXPECT_EQ(TLUID::kDeviceNotConnected, pad->GetStatus());
  // The lost pad returns its GUID to the manager, which makes it free for the reconnect below or
  // for another id.
  EXPECT_TRUE(manager_.GetAssignments().empty());
  EXPECT_EQ(live - 1, DirectInputLocalLiveObjects());  // the dropped interface is released
  DirectInputLocalSetFaults({});
  // The hardware works again, but elapsed time adds up across updates before a retry: 0.5 is too
  // little, 0.5 + 0.6 = 1.1 is enough.
  EXPECT_FALSE(pad->Update(0.5f));
  EXPECT_EQ(TLUID::kDeviceNotConnected, pad->GetStatus());
  EXPECT_TRUE(pad->Update(0.6f));
  EXPECT_EQ(TLUID::kDeviceConnected, pad->GetStatus());
  // A device change marks a pad only while it is not connected.
  EXPECT_EQ(0, pad->HandleWindowMessage(nullptr, 0x0219, 0, 0));
}

// ---- keyboard and mouse ----

TEST_F(HardwareInputTest, ScanCodeTableEndsAndModifiers) {
  // From 54 to 136 the scan code is the key code minus 53: 95 gives 42 = 0x2A and 136 gives 83 =
  // 0x53. Above that the table has gaps, so 137 jumps to 0x56. Codes just outside the table, 53
  // and 198, give -1.
  const struct {
    tl_int32 code, scan;
  } cases[] = {{53, -1}, {54, 0x01}, {136, 0x53}, {137, 0x56}, {197, 0xED}, {198, -1}, {95, 0x2A},
               {82, 0x1D}, {109, 0x38}, {107, 0x36}, {160, 0x9D}, {171, 0xB8}};
  for (const auto& c : cases) EXPECT_EQ(c.scan, TLUID::KeyboardScanCode(c.code)) << c.code;
  KeyboardDevice* keyboard = Make<KeyboardDevice>(1);
  ASSERT_NE(nullptr, keyboard);
  // Left Shift and right Alt are down. AreModifiersHeld wants all the named keys,
  // IsAnyModifierHeld just one, so the pair of left Control and right Alt passes only the second
  // kind.
  DirectInputLocalKey(0x2A, true);
  DirectInputLocalKey(0xB8, true);
  ASSERT_TRUE(keyboard->Update(0.1f));
  EXPECT_TRUE(keyboard->IsPressed(95));
  EXPECT_TRUE(keyboard->AreModifiersHeld(TLUID::kModifierLeftShift | TLUID::kModifierRightAlt));
  EXPECT_FALSE(keyboard->AreModifiersHeld(TLUID::kModifierLeftShift | TLUID::kModifierLeftControl));
  EXPECT_TRUE(keyboard->IsAnyModifierHeld(TLUID::kModifierLeftControl | TLUID::kModifierRightAlt));
  EXPECT_FALSE(keyboard->IsAnyModifierHeld(TLUID::kModifierLeftControl));
}

TEST_F(HardwareInputTest, WindowsKeyFlagAppliesAtTheNextFrame) {
  KeyboardDevice* keyboard = Make<KeyboardDevice>(1);
  ASSERT_NE(nullptr, keyboard);
  EXPECT_EQ(0u, DirectInputLocalCooperativeLevel(GUID_SysKeyboard) & DISCL_NOWINKEY);
  manager_.SetWindowsKeyAllowed(false);
  EXPECT_TRUE(keyboard->IsRefreshPending());
  // The request alone must leave the DirectInput level unchanged; Update applies it and clears the
  // pending mark.
  EXPECT_EQ(0u, DirectInputLocalCooperativeLevel(GUID_SysKeyboard) & DISCL_NOWINKEY);
  keyboard->Update(0.1f);
  EXPECT_NE(0u, DirectInputLocalCooperativeLevel(GUID_SysKeyboard) & DISCL_NOWINKEY);
  EXPECT_FALSE(keyboard->IsRefreshPending());
}

// Both mice share id 2, as mice need no assignment. Reading by one must not use up the motion the
// other has yet to see.
TEST_F(HardwareInputTest, EachMouseSeesAllMotion) {
  MouseDevice* a = Make<MouseDevice>(2);
  MouseDevice* b = Make<MouseDevice>(2);
  ASSERT_TRUE(a && b);
  DirectInputLocalMouseMotion(5, -3);
  DirectInputLocalMouseWheel(1);
  DirectInputLocalMouseButton(1, true);
  for (MouseDevice* m : {a, b}) {
    ASSERT_TRUE(m->Update(0.1f));
    EXPECT_EQ(5.0f, m->GetAnalog(0));
    EXPECT_EQ(-3.0f, m->GetAnalog(1));
    // One wheel notch is 120 units, the usual Windows wheel step.
    EXPECT_EQ(120.0f, m->GetAnalog(2));
    EXPECT_TRUE(m->IsPressed(1));
  }
  // Motion is relative to the device's previous update, so with no new movement it returns to 0.
  ASSERT_TRUE(a->Update(0.1f));
  EXPECT_EQ(0.0f, a->GetAnalog(0));
}

TEST_F(HardwareInputTest, ForegroundDevicesReadAsLostWithoutFocus) {
  // The property matters only while the mouse is created. It is put back right afterwards, before
  // any assertion can end the test, because the fixture does not reset this key.
  SetProperty(u"Ext.UserInput.CooperativeLevel.SetForeGround.Mouse", u"true");
  MouseDevice* mouse = Make<MouseDevice>(2);
  SetProperty(u"Ext.UserInput.CooperativeLevel.SetForeGround.Mouse", u"false");
  ASSERT_TRUE(mouse->Update(0.1f));
  DirectInputLocalSetFocus(false);
  EXPECT_FALSE(mouse->Update(0.1f));
  EXPECT_EQ(TLUID::kDeviceNotConnected, mouse->GetStatus());
}

// ---- rumble ----

TEST_F(HardwareInputTest, RumbleGainAndRepeats) {
  DirectInputLocalJoystick desc;
  desc.actuators = 2;
  DirectInputLocalAddJoystick(desc);
  PadDevice* pad = Make<PadDevice>(3);
  TLUI::TLUserInputDeviceRumbleInterface* rumble = dynamic_cast<TLUI::TLUserInputDeviceRumbleInterface*>(
      pad->GetOutputInterface(TLUI::TLUserInputDeviceRumbleInterface::GetRuntimeClassStatic()));
  // The interface found by runtime class must be the pad's own rumble object, not a copy.
  ASSERT_EQ(&pad->GetRumble(), rumble);
  DWORD count = 0;
  DirectInputLocalEffectAxes(1, &count, nullptr, nullptr);
  EXPECT_EQ(2u, count);
  int from = DirectInputLocalEffectCallCount();
  EXPECT_TRUE(rumble->SetMotors(65535, 0));
  // The gain is the average of both speeds scaled to 10000 and cut to a whole number: 65535 and 0
  // average to just under half, 4999.
  EXPECT_EQ((std::vector<std::string>{"1:gain 4999", "1:start 1"}), CallsFrom(from));
  from = DirectInputLocalEffectCallCount();
  // Unchanged speeds send nothing, so the call count stays where it was.
  EXPECT_TRUE(rumble->SetMotors(65535, 0));
  EXPECT_EQ(from, DirectInputLocalEffectCallCount());
  // A send that failed is tried again by the same speeds.
  DirectInputLocalFaults faults;
  faults.setParameters = E_FAIL;
  DirectInputLocalSetFaults(faults);
  EXPECT_FALSE(rumble->SetMotors(1000, 1000));
  DirectInputLocalSetFaults({});
  from = DirectInputLocalEffectCallCount();
  EXPECT_TRUE(rumble->SetMotors(1000, 1000));
  // The effect is already running, so only its gain is sent: 1000 of 65535 is 152.6 in 10000, cut
  // to 152.
  EXPECT_EQ((std::vector<std::string>{"1:gain 152"}), CallsFrom(from));
}

// With one effect per motor, the larger speed chooses the effect while the gain still comes from
// the average. 100 and 200 select the right effect with 150 * 10000 / 65535 = 22; 300 and 200
// select the left one with 38.
TEST_F(HardwareInputTest, RumbleSwapsEffectsByTheLargerMotor) {
  SetProperty(kRumbleKeys[1], u"1");
  SetProperty(kRumbleKeys[2], u"5");  // beyond the two actuators: the first
  DirectInputLocalJoystick desc;
  desc.actuators = 2;
  DirectInputLocalAddJoystick(desc);
  PadDevice* pad = Make<PadDevice>(3);
  TLUI::TLUserInputDeviceRumbleInterface& rumble = pad->GetRumble();
  ASSERT_NE(nullptr, rumble.GetRightEffect());
  DWORD count = 0, axes[2] = {}, right[2] = {};
  DirectInputLocalEffectAxes(1, &count, axes, nullptr);
  DirectInputLocalEffectAxes(2, &count, right, nullptr);
  EXPECT_EQ(DIDFT_GETINSTANCE(axes[0]), 0u);
  EXPECT_EQ(DIDFT_GETINSTANCE(right[0]), 1u);
  int from = DirectInputLocalEffectCallCount();
  EXPECT_TRUE(rumble.SetMotors(100, 200));
  EXPECT_EQ((std::vector<std::string>{"2:gain 22", "2:start 1"}), CallsFrom(from));
  from = DirectInputLocalEffectCallCount();
  EXPECT_TRUE(rumble.SetMotors(300, 200));
  // The order is part of the check: the new effect gets its gain, the old one stops, and only then
  // does the new one start.
  EXPECT_EQ((std::vector<std::string>{"1:gain 38", "2:stop 0", "1:start 1"}), CallsFrom(from));
}

// XInput takes the 16-bit speeds as they are, so neither averaging nor the 10000 scale applies,
// and one call sets both motors.
TEST_F(HardwareInputTest, XInputRumblePassesSpeedsUnchanged) {
  XINPUT_GAMEPAD state = {};
  XInputLocalSetPad(0, &state);
  manager_.SetWindow(nullptr, true);
  PadDevice* pad = Make<PadDevice>(3);
  ASSERT_TRUE(pad->Update(2.0f));
  EXPECT_TRUE(pad->GetRumble().SetMotors(40000, 20000));
  int sets = 0;
  const XINPUT_VIBRATION v = XInputLocalGetVibration(0, &sets);
  EXPECT_EQ(1, sets);
  EXPECT_EQ(40000, v.wLeftMotorSpeed);
  EXPECT_EQ(20000, v.wRightMotorSpeed);
}

// ---- SDL ----

struct RumbleSeen {
  Uint16 low = 0, high = 0;
};
// A global, because the virtual controller's callback does not use its user-data argument and the
// test has to read the speeds afterwards.
RumbleSeen g_rumbleSeen;
int VirtualRumble(void*, Uint16 low, Uint16 high) {
  g_rumbleSeen.low = low;
  g_rumbleSeen.high = high;
  return 0;
}

TEST_F(HardwareInputTest, VirtualControllerAndPushedKeysReachTheDevices) {
  ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
  SDL_VirtualJoystickDesc desc;
  std::memset(&desc, 0, sizeof desc);
  // SDL checks this version before it accepts the description, so it is set after the structure is
  // zeroed.
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.vendor_id = 0x045E;
  desc.product_id = 0x028E;
  desc.Rumble = &VirtualRumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(nullptr, joystick);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // Virtual button and axis values become visible to readers only after a joystick update.
  SDL_JoystickUpdate();
  // The fixture turned headless mode on; it has to be off for the XInput layer to find the SDL
  // controller.
  XInputLocalSetHeadless(false);
  manager_.SetWindow(nullptr, true);
  PadDevice* pad = Make<PadDevice>(3);
  ASSERT_TRUE(pad->Update(2.0f));
  EXPECT_EQ(0, pad->GetXInputUser());
  EXPECT_TRUE(pad->IsPressed(50));
  EXPECT_FLOAT_EQ(0.9999847f, pad->GetAnalog(3));
  EXPECT_TRUE(pad->GetRumble().SetMotors(1000, 2000));
  // The left motor speed arrives as SDL's low-frequency value and the right one as the
  // high-frequency value.
  EXPECT_EQ(1000, g_rumbleSeen.low);
  EXPECT_EQ(2000, g_rumbleSeen.high);

  KeyboardDevice* keyboard = Make<KeyboardDevice>(1);
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  ASSERT_EQ(1, SDL_PushEvent(&e));
  ASSERT_TRUE(keyboard->Update(0.1f));
  // 54 is the key code of scan code 1, so scan code 0x1E for the A key is 54 + 30 - 1 = 83.
  EXPECT_TRUE(keyboard->IsPressed(54 + 0x1E - 1));
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
  ASSERT_TRUE(keyboard->Update(0.1f));
  EXPECT_FALSE(keyboard->IsPressed(54 + 0x1E - 1));
  // Leaves no pushed events behind for whatever reads the SDL queue next.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  // The devices go before the controller they read is closed and detached. Clearing made_ keeps
  // the fixture's destructor from destroying them again.
  for (InputManager::Device* d : made_) manager_.DestroyDevice(d);
  made_.clear();
  XInputLocalSetHeadless(true);
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace hardware_input_test
