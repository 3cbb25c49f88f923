// The hardware devices: a game pad read through XInput or DirectInput, the system
// mouse and the system keyboard read through DirectInput, and the pad's rumble output.
// They fill the physical layer of the device framework; the manager creates them by id.
#pragma once

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputManagerImpl.h"
#include "Platform/Input/DirectInput.h"

namespace TLUID {
class PadDevice;
}

namespace TLUI {

// The two vibration motors of a pad: XInput's motors, or one or two DirectInput
// constant-force effects laid out by the "Ext.UserInput.DirectInputRumble." properties.
class TLUserInputDeviceRumbleInterface : public TLUID::TLUserInputDeviceOutputInterface {
 public:
  static TLRF::TLRuntimeClass* GetRuntimeClassStatic();
  TLRF::TLRuntimeClass* GetRuntimeClass() const override;
  TLUserInputDeviceRumbleInterface() {}
  ~TLUserInputDeviceRumbleInterface() override;

  // Attaches to the pad under the pad's device lock. The pad's constructor attaches
  // without it: no other thread sees the pad yet, and the manager that is creating it
  // holds its own lock, which is always taken before a device's.
  bool Attach(TLUID::PadDevice* pad, bool lockDevice = true);
  void Detach();
  // Speeds 0 (off) to 65535; a repeat of the last speeds sent sends nothing.
  bool SetMotors(tl_uint16 left, tl_uint16 right);
  bool CreateEffects(IDirectInputDevice8W* device);

  TLUID::PadDevice* GetPad() const { return pad_; }
  IDirectInputEffect* GetLeftEffect() const { return left_; }
  IDirectInputEffect* GetRightEffect() const { return right_; }

 private:
  void ReleaseEffects();

  TLUID::PadDevice* pad_ = nullptr;
  IDirectInputEffect* left_ = nullptr;
  IDirectInputEffect* right_ = nullptr;
  tl_uint16 lastLeft_ = 0;
  tl_uint16 lastRight_ = 0;
  tl_int32 gainType_ = 0;
  tl_int32 motorSelectType_ = 0;
};

}  // namespace TLUI

namespace TLUID {

// The part the three devices share: the manager that made them (the process-wide
// one unless a test's own), the window and the DirectInput interface.
class HardwareDevice : public InputDeviceImpl {
 public:
  void SetManager(InputManager* manager) { manager_ = manager; }
  InputManager* GetManager() const;
  IDirectInputDevice8W* GetDirectInputDevice() const { return device_; }

 protected:
  HardwareDevice(IDirectInputDevice8W* device, HWND window, TLKR::TLAllocator* heap)
      : InputDeviceImpl(heap), window_(window), device_(device) {}
  ~HardwareDevice() override;
  // Stops using the interface and releases it.
  void DropDevice();

  InputManager* manager_ = nullptr;
  HWND window_;
  IDirectInputDevice8W* device_;
  bool needsPoll_ = false;
};

class PadDevice : public HardwareDevice {
 public:
  PadDevice(tl_int32 deviceId, const GUID& instance, IDirectInputDevice8W* device, HWND window,
            TLKR::TLAllocator* heap);
  ~PadDevice() override;

  tl_int32 GetStatus() override;
  tl_int32 GetKind() override { return kDeviceKindPad; }
  bool Poll() override;
  float GetAnalog(tl_int32 index) override;
  bool IsAnalogAvailable(tl_int32 index) override;
  void SetAnalog(tl_int32 index, float value) override;
  bool IsPressed(tl_int32 code) override;
  void SetPressed(tl_int32 code, bool down) override;
  void ClearState() override;
  bool Reconnect() override;
  tl_int32 HandleWindowMessage(void* window, tl_uint32 message, std::uintptr_t wParam, std::intptr_t lParam) override;
  TLUserInputDeviceOutputInterface* GetOutputInterface(TLRF::TLRuntimeClass* runtimeClass) override;

  tl_int32 GetDeviceId() const { return deviceId_; }
  const GUID& GetInstance() const { return instance_; }
  tl_int32 GetXInputUser() const { return xinputUser_; }
  tl_uint32 GetAvailableMask() const { return availableMask_; }
  tl_uint16 GetAxisFlags() const { return axisFlags_; }
  bool IsDeviceChanged() const { return deviceChanged_ != 0; }
  TLUI::TLUserInputDeviceRumbleInterface& GetRumble() { return rumble_; }

 private:
  static BOOL ObjectCallback(const DIDEVICEOBJECTINSTANCEW* object, void* context);
  bool SetUpDirectInput();
  bool ConnectDirectInput();
  bool ConnectXInput();
  void Fail();

  tl_int32 deviceId_;
  GUID instance_;
  TLUI::TLUserInputDeviceRumbleInterface rumble_;
  DIJOYSTATE joystate_;
  tl_uint16 xinputButtons_ = 0;
  tl_int32 xinputUser_ = -1;
  tl_uint8 deviceChanged_ = 0;
  float analogs_[10];
  tl_uint32 availableMask_ = 0;
  tl_int32 rangeMin_[10];
  tl_int32 rangeMax_[10];
  tl_uint16 axisFlags_ = 0;
};

class MouseDevice : public HardwareDevice {
 public:
  MouseDevice(tl_int32 deviceId, IDirectInputDevice8W* device, HWND window, TLKR::TLAllocator* heap);
  ~MouseDevice() override;

  tl_int32 GetStatus() override { return device_ ? kDeviceConnected : kDeviceNotConnected; }
  tl_int32 GetKind() override { return kDeviceKindMouse; }
  bool Poll() override;
  float GetAnalog(tl_int32 index) override;
  bool IsAnalogAvailable(tl_int32) override { return true; }
  void SetAnalog(tl_int32 index, float value) override;
  bool IsPressed(tl_int32 code) override;
  void SetPressed(tl_int32 code, bool down) override;
  void ClearState() override;
  bool Reconnect() override;

 private:
  bool SetUp();

  DIMOUSESTATE2 mousestate_;
  float analogs_[3];
};

class KeyboardDevice : public HardwareDevice {
 public:
  KeyboardDevice(tl_int32 deviceId, IDirectInputDevice8W* device, HWND window, TLKR::TLAllocator* heap);
  ~KeyboardDevice() override;

  tl_int32 GetStatus() override { return device_ ? kDeviceConnected : kDeviceNotConnected; }
  tl_int32 GetKind() override { return kDeviceKindKeyboard; }
  bool Poll() override;
  float GetAnalog(tl_int32) override { return 0.0f; }
  bool IsAnalogAvailable(tl_int32) override { return true; }
  void SetAnalog(tl_int32, float) override {}
  bool IsPressed(tl_int32 code) override;
  void SetPressed(tl_int32 code, bool down) override;
  void ClearState() override;
  bool Reconnect() override;
  void BeginFrame() override;
  bool AreModifiersHeld(tl_int32 mask) override;
  bool IsAnyModifierHeld(tl_int32 mask) override;
  void RequestCooperativeLevelRefresh() override { refreshPending_ = 1; }

  bool IsRefreshPending() const { return refreshPending_ != 0; }

 private:
  bool SetUp();
  DWORD Level(bool windowsKeyAllowed) const;

  tl_uint8 keys_[256];
  tl_uint8 refreshPending_ = 0;
};

// The DirectInput scan code of keyboard key code 54 to 197, -1 for another code.
tl_int32 KeyboardScanCode(tl_int32 code);

}  // namespace TLUID
