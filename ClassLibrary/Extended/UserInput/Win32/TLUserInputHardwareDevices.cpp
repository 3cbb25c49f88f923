#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputHardwareDevices.h"

#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Input/XInput.h"

namespace {

bool PropertyBool(const tl_wchar* key, bool defaultValue) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  return properties ? properties->GetBool(key, defaultValue) : defaultValue;
}

tl_int32 PropertyInt(const tl_wchar* key, tl_int32 defaultValue) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  return properties ? properties->GetInt(key, defaultValue) : defaultValue;
}

// XInput button masks of key codes 40 to 53.
const tl_uint16 kXInputMasks[14] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040,
                                    0x0080, 0x0100, 0x0200, 0x1000, 0x2000, 0x4000, 0x8000};

// Scan codes of key codes 137 to 197.
const tl_int32 kUpperScanCodes[61] = {
    0x56, 0x57, 0x58, 0x64, 0x65, 0x66, 0x70, 0x73, 0x79, 0x7B, 0x7D, 0x7E, 0x8D, 0x90, 0x91, 0x92,
    0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9C, 0x9D, 0xA0, 0xA1, 0xA2, 0xA4, 0xAE, 0xB0, 0xB2, 0xB3,
    0xB5, 0xB7, 0xB8, 0xC5, 0xC7, 0xC8, 0xC9, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xDB, 0xDC,
    0xDD, 0xDE, 0xDF, 0xE3, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED};

constexpr tl_int32 kPadAnalogFirst = 3;
constexpr tl_int32 kPadAnalogLast = 12;
constexpr tl_uint32 kDeviceChangeMessage = 0x0219;

// The manager lock held for a scope.
class ManagerLock {
 public:
  explicit ManagerLock(TLUID::InputManager* manager) : manager_(manager) { manager_->Lock(); }
  ~ManagerLock() { manager_->Unlock(); }
  ManagerLock(const ManagerLock&) = delete;
  ManagerLock& operator=(const ManagerLock&) = delete;

 private:
  TLUID::InputManager* manager_;
};

}  // namespace

namespace TLUI {

TLRF::TLRuntimeClass* TLUserInputDeviceRumbleInterface::GetRuntimeClassStatic() {
  return TLRF::TLGetRuntimeClassOf<TLUserInputDeviceRumbleInterface>();
}
TLRF::TLRuntimeClass* TLUserInputDeviceRumbleInterface::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
TL_REGISTER_RUNTIME_CLASS(TLUserInputDeviceRumbleInterface, "TLUserInputDeviceRumbleInterface");
TL_RUNTIME_BASE_CLASS(TLUserInputDeviceRumbleInterface, TLUID::TLUserInputDeviceOutputInterface);

TLUserInputDeviceRumbleInterface::~TLUserInputDeviceRumbleInterface() { ReleaseEffects(); }

void TLUserInputDeviceRumbleInterface::ReleaseEffects() {
  for (IDirectInputEffect** effect : {&left_, &right_}) {
    if (*effect) {
      (*effect)->Unload();
      (*effect)->Release();
      *effect = nullptr;
    }
  }
}

bool TLUserInputDeviceRumbleInterface::Attach(TLUID::PadDevice* pad, bool lockDevice) {
  if (!pad) return false;
  if (lockDevice) pad->LockDevice();
  bool result;
  if (pad->GetXInputUser() < 0) {
    result = pad->GetDirectInputDevice() ? CreateEffects(pad->GetDirectInputDevice()) : false;
  } else {
    if (pad->GetDirectInputDevice()) ReleaseEffects();
    result = true;
  }
  lastLeft_ = lastRight_ = 0;
  if (lockDevice) pad->UnlockDevice();
  if (result) pad_ = pad;
  return result;
}

void TLUserInputDeviceRumbleInterface::Detach() {
  if (!pad_) return;
  pad_->LockDevice();
  if (pad_->GetDirectInputDevice()) ReleaseEffects();
  lastLeft_ = lastRight_ = 0;
  pad_->UnlockDevice();
  pad_ = nullptr;
}

namespace {

struct ActuatorList {
  DWORD types[32];
  DWORD count;
};

BOOL CollectActuator(const DIDEVICEOBJECTINSTANCEW* object, void* context) {
  ActuatorList* list = static_cast<ActuatorList*>(context);
  if ((object->dwType & DIDFT_FFACTUATOR) && list->count < 32) list->types[list->count++] = object->dwType;
  return DIENUM_CONTINUE;
}

}  // namespace

bool TLUserInputDeviceRumbleInterface::CreateEffects(IDirectInputDevice8W* device) {
  if (!device) return false;
  if (left_ || right_) return true;
  gainType_ = PropertyInt(u"Ext.UserInput.DirectInputRumble.GainType", 0);
  motorSelectType_ = PropertyInt(u"Ext.UserInput.DirectInputRumble.MotorSelectType", 0);
  ActuatorList actuators = {};
  if (FAILED(device->EnumObjects(&CollectActuator, &actuators, DIDFT_ALL)) || actuators.count == 0) return false;
  DICONSTANTFORCE force = {10000};
  DIEFFECT effect = {};
  effect.dwSize = sizeof effect;
  effect.dwFlags = DIEFF_OBJECTIDS | DIEFF_CARTESIAN;
  effect.dwDuration = INFINITE;
  effect.dwTriggerButton = DIEB_NOTRIGGER;
  effect.cbTypeSpecificParams = sizeof force;
  effect.lpvTypeSpecificParams = &force;
  LONG directions[32] = {};
  if (motorSelectType_ == 0) {
    effect.cAxes = actuators.count;
    effect.rgdwAxes = actuators.types;
    effect.rglDirection = directions;
    if (FAILED(device->CreateEffect(GUID_ConstantForce, &effect, &left_, nullptr))) {
      left_ = nullptr;
      return false;
    }
    return true;
  }
  auto createOne = [&](const tl_wchar* motorKey, tl_int32 motorDefault, const tl_wchar* negativeKey,
                       IDirectInputEffect** out) {
    const tl_int32 i = PropertyInt(motorKey, motorDefault);
    DWORD axis = actuators.types[i >= 0 && static_cast<DWORD>(i) < actuators.count ? i : 0];
    LONG direction = PropertyBool(negativeKey, false) ? -1 : 1;
    effect.cAxes = 1;
    effect.rgdwAxes = &axis;
    effect.rglDirection = &direction;
    if (FAILED(device->CreateEffect(GUID_ConstantForce, &effect, out, nullptr))) {
      *out = nullptr;
      return false;
    }
    return true;
  };
  if (!createOne(u"Ext.UserInput.DirectInputRumble.MotorLeft", 0,
                 u"Ext.UserInput.DirectInputRumble.MotorLeftNegativeDir", &left_))
    return false;
  if (motorSelectType_ == 1 &&
      !createOne(u"Ext.UserInput.DirectInputRumble.MotorRight", 1,
                 u"Ext.UserInput.DirectInputRumble.MotorRightNegativeDir", &right_)) {
    ReleaseEffects();
    return false;
  }
  return true;
}

bool TLUserInputDeviceRumbleInterface::SetMotors(tl_uint16 left, tl_uint16 right) {
  if (!pad_) return false;
  const tl_uint16 pl = lastLeft_, pr = lastRight_;
  if (left == pl && right == pr) return true;
  bool ok = true;
  if (pad_->GetXInputUser() >= 0) {
    XINPUT_VIBRATION vibration = {left, right};
    ok = XInputSetState(static_cast<DWORD>(pad_->GetXInputUser()), &vibration) == ERROR_SUCCESS;
  } else if (pad_->GetDirectInputDevice()) {
    auto activeFor = [this](tl_uint16 l, tl_uint16 r) { return motorSelectType_ == 1 && l < r ? right_ : left_; };
    tl_uint32 m = 0;
    if (gainType_ == 0) m = (static_cast<tl_uint32>(left) + right) / 2;
    if (gainType_ == 1) m = left > right ? left : right;
    IDirectInputEffect* active = activeFor(left, right);
    if ((gainType_ == 0 || gainType_ == 1) && m != 0) {
      DIEFFECT effect = {};
      effect.dwSize = sizeof effect;
      effect.dwGain = m * 10000 / 65535;
      if (active) {
        const HRESULT hr = active->SetParameters(&effect, DIEP_GAIN);
        if (hr & 0xC) ok = false;
      }
      if (motorSelectType_ == 1) {
        const bool otherWasActive = active == right_ ? pl > pr : pl < pr;
        IDirectInputEffect* other = active == right_ ? left_ : right_;
        if (otherWasActive) {
          if (other && FAILED(other->Stop())) ok = false;
          if (active && FAILED(active->Start(1, 0))) ok = false;
        }
      }
    } else {
      IDirectInputEffect* previous = motorSelectType_ == 1 && pl < pr ? right_ : left_;
      if (previous && FAILED(previous->Stop())) ok = false;
    }
    if (pl == 0 && pr == 0 && active && FAILED(active->Start(1, 0))) ok = false;
  }
  // Only speeds that reached the pad count as sent: a repeat after a failure tries again.
  if (ok) {
    lastLeft_ = left;
    lastRight_ = right;
  }
  return ok;
}

}  // namespace TLUI

namespace TLUID {

tl_int32 KeyboardScanCode(tl_int32 code) {
  if (code >= 54 && code <= 136) return code - 53;
  if (code >= 137 && code <= 197) return kUpperScanCodes[code - 137];
  return -1;
}

InputManager* HardwareDevice::GetManager() const { return manager_ ? manager_ : InputManager::GetInstance(); }

HardwareDevice::~HardwareDevice() { DropDevice(); }

void HardwareDevice::DropDevice() {
  if (device_) {
    device_->Unacquire();
    device_->Release();
  }
  device_ = nullptr;
}

// ---- pad ----

PadDevice::PadDevice(tl_int32 deviceId, const GUID& instance, IDirectInputDevice8W* device, HWND window,
                     TLKR::TLAllocator* heap)
    : HardwareDevice(device, window, heap), deviceId_(deviceId), instance_(instance) {
  std::memset(&joystate_, 0, sizeof joystate_);
  std::memset(rangeMin_, 0, sizeof rangeMin_);
  std::memset(rangeMax_, 0, sizeof rangeMax_);
  if (!SetUpDirectInput()) DropDevice();
  rumble_.Attach(this, false);
  for (float& a : analogs_) a = 0.0f;
}

PadDevice::~PadDevice() {
  rumble_.Detach();
  const bool held = device_ || xinputUser_ >= 0;
  if (device_) device_->Unacquire();
  if (held) {
    InputManager* manager = GetManager();
    ManagerLock lock(manager);
    manager->ReleaseDeviceGuid(instance_);
  }
  DropDevice();
}

BOOL PadDevice::ObjectCallback(const DIDEVICEOBJECTINSTANCEW* object, void* context) {
  PadDevice* self = static_cast<PadDevice*>(context);
  static const GUID* const kAxes[6] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
  for (int a = 0; a < 6; ++a) {
    if (object->guidType != *kAxes[a]) continue;
    self->axisFlags_ |= static_cast<tl_uint16>(1u << a);
    self->availableMask_ |= 1u << a;
    DIPROPDWORD value = {};
    value.diph.dwSize = sizeof value;
    value.diph.dwHeaderSize = sizeof value.diph;
    value.diph.dwObj = object->dwType;
    value.diph.dwHow = DIPH_BYID;
    value.dwData = 0;
    self->device_->SetProperty(DIPROP_DEADZONE, &value.diph);
    value.dwData = 10000;
    self->device_->SetProperty(DIPROP_SATURATION, &value.diph);
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    if (SUCCEEDED(self->device_->GetProperty(DIPROP_RANGE, &range.diph))) {
      self->rangeMin_[a] = range.lMin;
      self->rangeMax_[a] = range.lMax;
    } else {
      self->rangeMin_[a] = 0;
      self->rangeMax_[a] = 0xFFFF;
    }
    return DIENUM_CONTINUE;
  }
  if (object->guidType == GUID_POV) {
    self->axisFlags_ |= 0x40;
    self->availableMask_ |= 0xC0;
  }
  return DIENUM_CONTINUE;
}

bool PadDevice::SetUpDirectInput() {
  if (!device_) return false;
  if (FAILED(device_->SetDataFormat(&c_dfDIJoystick))) return false;
  const bool foreground = PropertyBool(u"Ext.UserInput.CooperativeLevel.SetForeGround.Pad", false);
  if (FAILED(device_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | (foreground ? DISCL_FOREGROUND : DISCL_BACKGROUND))))
    return false;
  DIDEVCAPS caps = {};
  caps.dwSize = sizeof caps;
  device_->GetCapabilities(&caps);
  needsPoll_ = (caps.dwFlags & DIDC_POLLEDDATAFORMAT) != 0;
  axisFlags_ = 0;
  availableMask_ = 0;
  std::memset(rangeMin_, 0, sizeof rangeMin_);
  std::memset(rangeMax_, 0, sizeof rangeMax_);
  if (device_->EnumObjects(&ObjectCallback, this, DIDFT_ALL) != DI_OK) return false;
  device_->Acquire();
  return true;
}

void PadDevice::Fail() {
  DropDevice();
  xinputUser_ = -1;
  rumble_.Detach();
  {
    InputManager* manager = GetManager();
    ManagerLock lock(manager);
    manager->ReleaseDeviceGuid(instance_);
  }
  instance_ = GUID_NULL;
  for (float& a : analogs_) a = 0.0f;
}

bool PadDevice::Poll() {
  if (xinputUser_ >= 0) {
    XINPUT_STATE state;
    if (XInputGetState(static_cast<DWORD>(xinputUser_), &state) == ERROR_SUCCESS) {
      const XINPUT_GAMEPAD& g = state.Gamepad;
      analogs_[3 - kPadAnalogFirst] = static_cast<float>(g.sThumbLX) / 65535.0f * 2.0f;
      analogs_[4 - kPadAnalogFirst] = static_cast<float>(g.sThumbLY) / 65535.0f * 2.0f;
      analogs_[6 - kPadAnalogFirst] = static_cast<float>(g.sThumbRX) / 65535.0f * 2.0f;
      analogs_[7 - kPadAnalogFirst] = static_cast<float>(g.sThumbRY) / 65535.0f * 2.0f;
      analogs_[11 - kPadAnalogFirst] = static_cast<float>(g.bLeftTrigger) / 255.0f;
      analogs_[12 - kPadAnalogFirst] = static_cast<float>(g.bRightTrigger) / 255.0f;
      xinputButtons_ = g.wButtons;
      return true;
    }
    Fail();
    return false;
  }
  if (!device_) return false;
  if (needsPoll_) device_->Poll();
  const HRESULT hr = device_->GetDeviceState(sizeof joystate_, &joystate_);
  if (hr == DI_OK) {
    const LONG values[6] = {joystate_.lX, joystate_.lY, joystate_.lZ, joystate_.lRx, joystate_.lRy, joystate_.lRz};
    static const float kSigns[6] = {2.0f, -2.0f, 2.0f, 2.0f, -2.0f, 2.0f};
    for (int a = 0; a < 6; ++a) {
      if (!(axisFlags_ >> a & 1)) continue;
      const float span = static_cast<float>(rangeMax_[a]) - static_cast<float>(rangeMin_[a]);
      // An axis that reports an empty range stays centred.
      analogs_[a] = span == 0.0f
                        ? 0.0f
                        : ((static_cast<float>(values[a]) - static_cast<float>(rangeMin_[a])) / span - 0.5f) * kSigns[a];
    }
    if (axisFlags_ & 0x40) {
      const DWORD pov = joystate_.rgdwPOV[0];
      if ((pov & 0xFFFF) == 0xFFFF) {
        analogs_[9 - kPadAnalogFirst] = 0.0f;
        analogs_[10 - kPadAnalogFirst] = 0.0f;
      } else {
        const float theta =
            static_cast<float>(static_cast<double>(pov + 27000u) / 100.0 / 180.0 * static_cast<double>(3.1415927f));
        analogs_[9 - kPadAnalogFirst] = std::cos(theta);
        analogs_[10 - kPadAnalogFirst] = -std::sin(theta);
      }
    }
    return true;
  }
  if (hr == DIERR_INPUTLOST) {
    rumble_.Detach();
    device_->Unacquire();
    Fail();
    return false;
  }
  if (FAILED(hr)) {
    Fail();
    return false;
  }
  return true;
}

bool PadDevice::ConnectDirectInput() {
  if (xinputUser_ >= 0) return false;
  InputManager* manager = GetManager();
  {
    ManagerLock lock(manager);
    manager->EnumerateDirectInputPads();
    instance_ = manager->GetDeviceGuid(deviceId_);
    device_ = manager->CreateDirectInputDevice(instance_);
    if (!device_ || !SetUpDirectInput()) {
      DropDevice();
      rumble_.Detach();
      manager->ReleaseDeviceGuid(instance_);
      instance_ = GUID_NULL;
    }
  }
  if (!device_) return false;
  rumble_.Attach(this);
  return true;
}

bool PadDevice::ConnectXInput() {
  if (device_) return false;
  InputManager* manager = GetManager();
  manager->EnumerateXInputPads();
  const GUID guid = manager->GetDeviceGuid(deviceId_);
  const tl_int32 user = InputManager::GetXInputIndex(guid);
  if (user < 0) return false;
  instance_ = guid;
  xinputUser_ = user;
  rumble_.Attach(this);
  availableMask_ = 0x31B;
  return true;
}

bool PadDevice::Reconnect() {
  if (deviceChanged_) {
    deviceChanged_ = 0;
    if (ConnectDirectInput()) return true;
  }
  InputManager* manager = GetManager();
  manager->Lock();
  if (manager->IsXInputSupported()) {
    if (ConnectXInput()) {
      manager->Unlock();
      return true;
    }
    if (!PropertyBool(u"Ext.UserInput.CooperativeLevel.SetForeGround.Pad", false)) {
      manager->Unlock();
      return false;
    }
  }
  manager->Unlock();
  return ConnectDirectInput();
}

tl_int32 PadDevice::GetStatus() { return device_ || xinputUser_ >= 0 ? kDeviceConnected : kDeviceNotConnected; }

float PadDevice::GetAnalog(tl_int32 index) {
  return index >= kPadAnalogFirst && index <= kPadAnalogLast ? analogs_[index - kPadAnalogFirst] : 0.0f;
}

bool PadDevice::IsAnalogAvailable(tl_int32 index) {
  if (index < kPadAnalogFirst || index > kPadAnalogLast) return true;
  return (availableMask_ >> (index - kPadAnalogFirst) & 1) != 0;
}

void PadDevice::SetAnalog(tl_int32 index, float value) {
  if (index >= kPadAnalogFirst && index <= kPadAnalogLast) analogs_[index - kPadAnalogFirst] = value;
}

bool PadDevice::IsPressed(tl_int32 code) {
  if (xinputUser_ >= 0) return code >= 40 && code <= 53 && (xinputButtons_ & kXInputMasks[code - 40]) != 0;
  return device_ && code >= 8 && code <= 39 && (joystate_.rgbButtons[code - 8] & 0x80) != 0;
}

void PadDevice::SetPressed(tl_int32 code, bool down) {
  if (xinputUser_ >= 0) {
    if (code < 40 || code > 53) return;
    if (down) xinputButtons_ |= kXInputMasks[code - 40];
    else xinputButtons_ &= static_cast<tl_uint16>(~kXInputMasks[code - 40]);
    return;
  }
  if (!device_ || code < 8 || code > 39) return;
  BYTE& b = joystate_.rgbButtons[code - 8];
  b = down ? (b | 0x80) : (b & 0x7F);
}

void PadDevice::ClearState() { std::memset(&joystate_, 0, sizeof joystate_); }

tl_int32 PadDevice::HandleWindowMessage(void*, tl_uint32 message, std::uintptr_t, std::intptr_t) {
  if (message != kDeviceChangeMessage) return 0;
  LockDevice();
  tl_int32 answer = 0;
  if (GetStatus() != kDeviceConnected) {
    deviceChanged_ = 1;
    answer = 1;
  }
  UnlockDevice();
  return answer;
}

TLUserInputDeviceOutputInterface* PadDevice::GetOutputInterface(TLRF::TLRuntimeClass* runtimeClass) {
  if (runtimeClass &&
      runtimeClass->GetTypeKey() == TLUI::TLUserInputDeviceRumbleInterface::GetRuntimeClassStatic()->GetTypeKey())
    return &rumble_;
  return nullptr;
}

// ---- mouse ----

MouseDevice::MouseDevice(tl_int32, IDirectInputDevice8W* device, HWND window, TLKR::TLAllocator* heap)
    : HardwareDevice(device, window, heap) {
  std::memset(&mousestate_, 0, sizeof mousestate_);
  for (float& a : analogs_) a = 0.0f;
  if (!SetUp()) DropDevice();
}

MouseDevice::~MouseDevice() {}

bool MouseDevice::SetUp() {
  if (!device_) return false;
  if (FAILED(device_->SetDataFormat(&c_dfDIMouse2))) return false;
  const bool foreground = PropertyBool(u"Ext.UserInput.CooperativeLevel.SetForeGround.Mouse", false);
  if (FAILED(device_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | (foreground ? DISCL_FOREGROUND : DISCL_BACKGROUND))))
    return false;
  DIPROPDWORD mode = {};
  mode.diph.dwSize = sizeof mode;
  mode.diph.dwHeaderSize = sizeof mode.diph;
  mode.diph.dwHow = DIPH_DEVICE;
  mode.dwData = DIPROPAXISMODE_REL;
  if (FAILED(device_->SetProperty(DIPROP_AXISMODE, &mode.diph))) return false;
  DIDEVCAPS caps = {};
  caps.dwSize = sizeof caps;
  device_->GetCapabilities(&caps);
  needsPoll_ = (caps.dwFlags & DIDC_POLLEDDATAFORMAT) != 0;
  device_->Acquire();
  return true;
}

bool MouseDevice::Poll() {
  if (!device_) return false;
  if (needsPoll_) device_->Poll();
  const HRESULT hr = device_->GetDeviceState(sizeof mousestate_, &mousestate_);
  if (hr == DI_OK) {
    analogs_[0] = static_cast<float>(mousestate_.lX);
    analogs_[1] = static_cast<float>(mousestate_.lY);
    analogs_[2] = static_cast<float>(mousestate_.lZ);
    return true;
  }
  if (FAILED(hr)) {
    DropDevice();
    return false;
  }
  return true;
}

bool MouseDevice::Reconnect() {
  InputManager* manager = GetManager();
  ManagerLock lock(manager);
  device_ = manager->CreateDirectInputDevice(manager->GetDeviceGuid(kDeviceIdMouse));
  if (!SetUp()) DropDevice();
  return device_ != nullptr;
}

float MouseDevice::GetAnalog(tl_int32 index) { return index >= 0 && index <= 2 ? analogs_[index] : 0.0f; }

void MouseDevice::SetAnalog(tl_int32 index, float value) {
  if (index >= 0 && index <= 2) analogs_[index] = value;
}

bool MouseDevice::IsPressed(tl_int32 code) { return code >= 0 && code <= 7 && (mousestate_.rgbButtons[code] & 0x80); }

void MouseDevice::SetPressed(tl_int32 code, bool down) {
  if (code < 0 || code > 7) return;
  BYTE& b = mousestate_.rgbButtons[code];
  b = down ? (b | 0x80) : (b & 0x7F);
}

void MouseDevice::ClearState() { std::memset(&mousestate_, 0, sizeof mousestate_); }

// ---- keyboard ----

KeyboardDevice::KeyboardDevice(tl_int32, IDirectInputDevice8W* device, HWND window, TLKR::TLAllocator* heap)
    : HardwareDevice(device, window, heap) {
  std::memset(keys_, 0, sizeof keys_);
  if (!SetUp()) DropDevice();
}

KeyboardDevice::~KeyboardDevice() {}

DWORD KeyboardDevice::Level(bool windowsKeyAllowed) const {
  const bool foreground = PropertyBool(u"Ext.UserInput.CooperativeLevel.SetForeGround.Keyboard", false);
  return DISCL_NONEXCLUSIVE | (foreground ? DISCL_FOREGROUND : DISCL_BACKGROUND) |
         (windowsKeyAllowed ? 0 : DISCL_NOWINKEY);
}

bool KeyboardDevice::SetUp() {
  if (!device_) return false;
  if (FAILED(device_->SetDataFormat(&c_dfDIKeyboard))) return false;
  bool allowed;
  {
    InputManager* manager = GetManager();
    ManagerLock lock(manager);
    allowed = manager->IsWindowsKeyAllowed();
  }
  if (FAILED(device_->SetCooperativeLevel(window_, Level(allowed)))) return false;
  DIDEVCAPS caps = {};
  caps.dwSize = sizeof caps;
  if (FAILED(device_->GetCapabilities(&caps))) return false;
  needsPoll_ = (caps.dwFlags & DIDC_POLLEDDATAFORMAT) != 0;
  return SUCCEEDED(device_->Acquire());
}

bool KeyboardDevice::Poll() {
  if (!device_) return false;
  if (needsPoll_) device_->Poll();
  const HRESULT hr = device_->GetDeviceState(sizeof keys_, keys_);
  if (hr == DI_OK) return true;
  if (FAILED(hr)) {
    DropDevice();
    return false;
  }
  return true;
}

bool KeyboardDevice::Reconnect() {
  InputManager* manager = GetManager();
  {
    ManagerLock lock(manager);
    device_ = manager->CreateDirectInputDevice(manager->GetDeviceGuid(kDeviceIdKeyboard));
  }
  if (!SetUp()) DropDevice();
  return device_ != nullptr;
}

void KeyboardDevice::BeginFrame() {
  if (!refreshPending_ || !device_) return;
  bool allowed;
  {
    InputManager* manager = GetManager();
    ManagerLock lock(manager);
    allowed = manager->IsWindowsKeyAllowed();
  }
  refreshPending_ = 0;
  const DWORD level = Level(allowed);
  if (FAILED(device_->Unacquire())) return;
  device_->SetCooperativeLevel(window_, level);
  device_->Acquire();
}

bool KeyboardDevice::IsPressed(tl_int32 code) {
  const tl_int32 scan = KeyboardScanCode(code);
  return scan >= 0 && (keys_[scan] & 0x80) != 0;
}

void KeyboardDevice::SetPressed(tl_int32 code, bool down) {
  const tl_int32 scan = KeyboardScanCode(code);
  if (scan < 0) return;
  keys_[scan] = down ? (keys_[scan] | 0x80) : (keys_[scan] & 0x7F);
}

void KeyboardDevice::ClearState() { std::memset(keys_, 0, sizeof keys_); }

bool KeyboardDevice::AreModifiersHeld(tl_int32 mask) {
  for (tl_int32 b = 0; b < kModifierBitCount; ++b)
    if ((mask >> b & 1) && !IsPressed(kModifierKeyCodes[b])) return false;
  return true;
}

bool KeyboardDevice::IsAnyModifierHeld(tl_int32 mask) {
  for (tl_int32 b = 0; b < kModifierBitCount; ++b)
    if ((mask >> b & 1) && IsPressed(kModifierKeyCodes[b])) return true;
  return false;
}

}  // namespace TLUID
