// DirectInput 8, the COM start-up and the plug-and-play device test as the game
// expects them of the Windows platform, over SDL2's joysticks and its keyboard and
// mouse events.
//
// Devices: the system keyboard and mouse, and one joystick device per SDL joystick
// (game controllers among them: those are also XInput pads, and the device test names
// them with an "IG_" device id). Key state follows SDL key events, mapped to the
// DirectInput scan codes; each mouse device reads the motion since its own last read
// (a wheel notch is 120). Devices acquired with a foreground cooperative level read as
// lost while no window of the program has the focus. Force-feedback effects drive
// SDL's rumble.
//
// Tests add local joysticks with their objects and state, and force results of the
// layer (failed creation, lost input, failed effects or range queries) through the
// DirectInputLocal... controls at the end.
#pragma once

#include <cstdint>

#include "Platform/Win32/Win32Base.h"
#include "Platform/Win32/Win32Sync.h"

typedef std::uint16_t WORD;
typedef std::uint8_t BYTE;
typedef struct HWND__* HWND;
typedef void* HINSTANCE;

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
typedef GUID IID;
typedef GUID CLSID;

extern const GUID GUID_NULL;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_POV;
extern const GUID GUID_Button;
extern const GUID GUID_Key;
extern const GUID GUID_ConstantForce;
extern const GUID IID_IDirectInput8W;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DI_DOWNLOADSKIPPED = 3;
constexpr HRESULT DI_EFFECTRESTARTED = 4;
constexpr HRESULT DI_TRUNCATED = 8;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;


// Device classes, enumeration flags and type bytes.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;
constexpr BYTE DI8DEVTYPE_MOUSE = 0x12;
constexpr BYTE DI8DEVTYPE_KEYBOARD = 0x13;
constexpr BYTE DI8DEVTYPE_JOYSTICK = 0x14;
constexpr BYTE DI8DEVTYPE_GAMEPAD = 0x15;
constexpr BYTE DI8DEVTYPE_1STPERSON = 0x18;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Capabilities.
constexpr DWORD DIDC_ATTACHED = 0x1;
constexpr DWORD DIDC_POLLEDDEVICE = 0x2;
constexpr DWORD DIDC_POLLEDDATAFORMAT = 0x8;
constexpr DWORD DIDC_FORCEFEEDBACK = 0x100;

// Object types.
constexpr DWORD DIDFT_ALL = 0;
constexpr DWORD DIDFT_RELAXIS = 0x1;
constexpr DWORD DIDFT_ABSAXIS = 0x2;
constexpr DWORD DIDFT_AXIS = 0x3;
constexpr DWORD DIDFT_PSHBUTTON = 0x4;
constexpr DWORD DIDFT_BUTTON = 0xC;
constexpr DWORD DIDFT_POV = 0x10;
constexpr DWORD DIDFT_FFACTUATOR = 0x01000000;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) { return (n & 0xFFFF) << 8; }
constexpr DWORD DIDFT_GETINSTANCE(DWORD t) { return (t >> 8) & 0xFFFF; }

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// Properties (the platform passes them as small integers in pointer form).
enum DIPROPID : DWORD { DIPROP_RANGE = 4, DIPROP_DEADZONE = 5, DIPROP_SATURATION = 6, DIPROP_AXISMODE = 2 };
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIPROPAXISMODE_ABS = 0;
constexpr DWORD DIPROPAXISMODE_REL = 1;

struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};

struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};

struct DIDEVICEINSTANCEW {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  WCHAR tszInstanceName[260];
  WCHAR tszProductName[260];
};

struct DIDEVICEOBJECTINSTANCEW {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  WCHAR tszName[260];
};

// The predefined data formats: joystick (80 bytes), mouse with eight buttons (20
// bytes) and keyboard (256 bytes).
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIJoystick;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIKeyboard;

struct DIJOYSTATE {
  LONG lX, lY, lZ;
  LONG lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
struct DIMOUSESTATE2 {
  LONG lX, lY, lZ;
  BYTE rgbButtons[8];
};

// Effects.
constexpr DWORD DIEFF_OBJECTIDS = 0x2;
constexpr DWORD DIEFF_OBJECTOFFSETS = 0x3;
constexpr DWORD DIEFF_CARTESIAN = 0x10;
constexpr DWORD DIEB_NOTRIGGER = 0xFFFFFFFFu;
constexpr DWORD DIEP_GAIN = 0x4;
constexpr DWORD DI_FFNOMINALMAX = 10000;
struct DICONSTANTFORCE {
  LONG lMagnitude;
};
struct DIENVELOPE;
struct DIEFFECT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDuration;
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  DWORD cAxes;
  DWORD* rgdwAxes;
  LONG* rglDirection;
  DIENVELOPE* lpEnvelope;
  DWORD cbTypeSpecificParams;
  void* lpvTypeSpecificParams;
  DWORD dwStartDelay;
};

class IDirectInputEffect {
 public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) = 0;
  virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unload() = 0;

 protected:
  virtual ~IDirectInputEffect() {}
};

typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKW)(const DIDEVICEOBJECTINSTANCEW* object, void* context);
typedef BOOL (*LPDIENUMDEVICESCALLBACKW)(const DIDEVICEINSTANCEW* instance, void* context);

class IDirectInputDevice8W {
 public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, DWORD flags) = 0;
  virtual HRESULT GetProperty(DIPROPID property, DIPROPHEADER* header) = 0;
  virtual HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT Poll() = 0;
  virtual HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out,
                               void* outer) = 0;

 protected:
  virtual ~IDirectInputDevice8W() {}
};

class IDirectInput8W {
 public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context, DWORD flags) = 0;
  virtual HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8W** out, void* outer) = 0;

 protected:
  virtual ~IDirectInput8W() {}
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const IID& iid, void** out, void* outer);
HINSTANCE GetModuleHandleW(LPCWSTR name);

// ---- COM and the device test ----
constexpr DWORD COINIT_MULTITHREADED = 0;
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
// The plug-and-play device test: calls back with the device id of every present
// plug-and-play entity ("HID\VID_045E&PID_028E&IG_00\..." for a pad that XInput serves)
// until the callback answers false. Fails (and calls nothing) without COM on the thread.
typedef bool (*PnpDeviceIdCallback)(const WCHAR* deviceId, void* context);
HRESULT WbemEnumPnpDeviceIds(PnpDeviceIdCallback callback, void* context);

// ---- the layer's own controls ----
constexpr int kDirectInputMaxAxes = 6;
// A local joystick: its product ids, type byte, objects and state. Axes are X, Y, Z,
// Rx, Ry, Rz in axisCount order when axisMask is 0, else the axes of the mask's bits.
struct DirectInputLocalJoystick {
  WORD vendor = 0x1234;
  WORD product = 0x0001;
  BYTE type = DI8DEVTYPE_GAMEPAD;
  DWORD axisMask = 0x3;     // bit a: axis a (X, Y, Z, Rx, Ry, Rz)
  LONG rangeMin = 0;
  LONG rangeMax = 0xFFFF;
  bool hasPov = false;
  DWORD buttons = 8;
  DWORD actuators = 0;      // force-feedback actuators, on the first axes
  bool xinput = false;      // its device id carries "IG_"
  bool polled = false;
};
// Adds a local joystick; its instance GUID.
GUID DirectInputLocalAddJoystick(const DirectInputLocalJoystick& joystick);
// Sets the state a local joystick reads; false when it is not there.
bool DirectInputLocalSetJoystickState(const GUID& instance, const DIJOYSTATE& state);
// Removes a local joystick (its devices then read as lost).
void DirectInputLocalRemoveJoystick(const GUID& instance);

// Forced results: the next DirectInput8Create, the next device creations, device reads
// and effect creations answer the given code; 0 (DI_OK) lets the layer answer.
struct DirectInputLocalFaults {
  HRESULT create = DI_OK;           // DirectInput8Create
  HRESULT createDevice = DI_OK;     // IDirectInput8W::CreateDevice
  HRESULT deviceState = DI_OK;      // GetDeviceState (DIERR_INPUTLOST: input lost)
  HRESULT createEffect = DI_OK;     // CreateEffect
  HRESULT setParameters = DI_OK;    // an IDirectInputEffect's SetParameters
  HRESULT rangeQuery = DI_OK;       // GetProperty (DIPROP_RANGE)
  HRESULT coInitialize = S_OK;      // CoInitialize
};
void DirectInputLocalSetFaults(const DirectInputLocalFaults& faults);

// Key events (DirectInput scan codes) and mouse input as SDL would deliver them.
void DirectInputLocalKey(int scanCode, bool down);
void DirectInputLocalMouseMotion(LONG dx, LONG dy);
// Wheel notches (each 120).
void DirectInputLocalMouseWheel(LONG notches);
void DirectInputLocalMouseButton(int button, bool down);
// Whether a window of the program has the focus (follows SDL's focus events; true at start).
void DirectInputLocalSetFocus(bool focused);

// What effects did: per effect call, in order ("create", "gain 4999", "start", "stop",
// "unload", "release"), with the effect's number (1, 2, ... in creation order).
struct DirectInputEffectCall {
  int effect;
  const char* what;
  long value;
};
int DirectInputLocalEffectCallCount();
DirectInputEffectCall DirectInputLocalEffectCall(int index);
// The axes and directions of an effect as created (count in *count).
void DirectInputLocalEffectAxes(int effect, DWORD* count, DWORD* axes, LONG* directions);
// Device interfaces and effects alive now.
int DirectInputLocalLiveObjects();
// The cooperative-level flags last set on a device of that instance GUID.
DWORD DirectInputLocalCooperativeLevel(const GUID& instance);
// Back to the start: no local joysticks, no faults, keys up, focus on, no calls recorded.
void DirectInputLocalReset();
// The SDL scan code's DirectInput scan code (0 for none).
int DirectInputScanCodeOfSdl(int sdlScanCode);
