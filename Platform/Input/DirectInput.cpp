/*
 * Implements DirectInput 8 objects on top of SDL2, next to local joysticks that tests add by hand.
 * DirectInput8Create hands out the object that lists and creates devices; a device then needs
 * SetDataFormat, Acquire and GetDeviceState in that order. Devices and effects keep only the GUID
 * of their joystick, while the joystick lists, key and mouse state, injected faults and effect log
 * live in one shared State. Keys, mouse and focus arrive through an SDL event watch, whereas SDL
 * joysticks are read inside GetDeviceState. The DirectInputLocal functions write to the same
 * State, so tests go through the same device code as hardware.
 */
#include "Platform/Input/DirectInput.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RzAxis = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Slider = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ConstantForce = {0x13541C20, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const GUID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

// Of these numbers only the second, the data size, is compared later. 80 bytes are the joystick
// state: 8 LONGs, 4 POVs and 32 buttons (32 + 16 + 32). The mouse is 3 LONGs and 8 buttons (12 +
// 8), the keyboard one byte per scan code.
const DIDATAFORMAT c_dfDIJoystick = {24, 80};
const DIDATAFORMAT c_dfDIMouse2 = {24, 20};
const DIDATAFORMAT c_dfDIKeyboard = {24, 256};

namespace {

// The index is also the bit in a joystick's axis mask and, times 4, the offset in DIJOYSTATE; the
// mouse uses the first three. Reordering this would break all of those.
const GUID* const kAxisGuids[kDirectInputMaxAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                                     &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};

struct Object {
  GUID type;
  DWORD dwType;
  DWORD offset;
};

// One joystick: a local one (tests) or one of SDL's.
struct Joystick {
  GUID instance;
  GUID product;
  BYTE type = DI8DEVTYPE_GAMEPAD;
  bool xinput = false;
  bool polled = false;
  LONG rangeMin = 0, rangeMax = 0xFFFF;
  std::vector<Object> objects;
  DIJOYSTATE state = {};
  SDL_JoystickID sdlId = -1;  // -1: local
  // Copies of this struct share the handle and there is no destructor, so RefreshSdl alone decides
  // when it is closed.
  SDL_Joystick* sdl = nullptr;
  int padIndex = -1;          // its place among the game controllers
};

// Kept after the effect is released; effect number n is at index n - 1.
struct EffectRecord {
  std::vector<DWORD> axes;
  std::vector<LONG> directions;
};

struct State {
  std::recursive_mutex lock;
  // Guards the event-fed fields below (keys, mouse, focus). SDL calls the event watch
  // while holding its own locks, so the watch takes only this one, and nobody holding
  // it calls SDL or takes `lock`: the order is always `lock`, then SDL's, then this.
  std::mutex events;
  std::vector<Joystick> local;
  std::vector<Joystick> sdl;
  DWORD localCount = 0;
  DirectInputLocalFaults faults;
  BYTE keys[256] = {};
  // Running sums of x, y and wheel movement that are not reset. A mouse device remembers the sums
  // it last saw and reports the difference, so two devices don't take movement from each other.
  std::int64_t mouseTotal[3] = {};
  BYTE mouseButtons[8] = {};
  bool focused = true;
  bool watching = false;
  int sdlState = 0;  // 0 not tried, 1 ready, -1 unavailable
  std::vector<DirectInputEffectCall> calls;
  std::vector<EffectRecord> effects;
  // Atomic because Device and DirectInput change it in Release without taking the lock.
  std::atomic<int> live{0};
  std::vector<std::pair<GUID, DWORD>> levels;
  static thread_local int comDepth;
};
thread_local int State::comDepth = 0;

State& S() {
  static State state;
  return state;
}

typedef std::lock_guard<std::recursive_mutex> Hold;
typedef std::lock_guard<std::mutex> HoldEvents;

// DirectInput scan codes of SDL's scan codes.
int ScanCodeOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    static const BYTE kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return kLetters[sc - SDL_SCANCODE_A];
  }
  // SDL places 0 after 9, so the digits form one run: 0 gives 0x02 + 9 = 0x0B.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 0x02 + (sc - SDL_SCANCODE_1);
  // F1 to F10 are one run in both numberings, ending at 0x3B + 9 = 0x44. F11 and F12 lie apart and
  // are handled in the switch.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 0x3B + (sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    // The remaining keys have bit 0x80 set, which tells some of them from a twin: keypad Enter is
    // 0x9C where Return is 0x1C.
    case SDL_SCANCODE_KP_ENTER: return 0x9C;
    case SDL_SCANCODE_RCTRL: return 0x9D;
    case SDL_SCANCODE_KP_DIVIDE: return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN: return 0xB7;
    case SDL_SCANCODE_RALT: return 0xB8;
    case SDL_SCANCODE_PAUSE: return 0xC5;
    case SDL_SCANCODE_HOME: return 0xC7;
    case SDL_SCANCODE_UP: return 0xC8;
    case SDL_SCANCODE_PAGEUP: return 0xC9;
    case SDL_SCANCODE_LEFT: return 0xCB;
    case SDL_SCANCODE_RIGHT: return 0xCD;
    case SDL_SCANCODE_END: return 0xCF;
    case SDL_SCANCODE_DOWN: return 0xD0;
    case SDL_SCANCODE_PAGEDOWN: return 0xD1;
    case SDL_SCANCODE_INSERT: return 0xD2;
    case SDL_SCANCODE_DELETE: return 0xD3;
    case SDL_SCANCODE_LGUI: return 0xDB;
    case SDL_SCANCODE_RGUI: return 0xDC;
    case SDL_SCANCODE_APPLICATION: return 0xDD;
    default: return 0;
  }
}

// Every SDL event passes here, whoever takes it from the queue.
int Watch(void*, SDL_Event* e) {
  State& s = S();
  HoldEvents hold(s.events);
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Code 0 means a key without a DirectInput code and is skipped. A held key is stored as
      // 0x80, the bit DirectInput callers test.
      if (int code = ScanCodeOf(e->key.keysym.scancode)) s.keys[code] = e->type == SDL_KEYDOWN ? 0x80 : 0;
      break;
    case SDL_MOUSEMOTION:
      s.mouseTotal[0] += e->motion.xrel;
      s.mouseTotal[1] += e->motion.yrel;
      break;
    case SDL_MOUSEWHEEL: s.mouseTotal[2] += static_cast<std::int64_t>(e->wheel.y) * 120; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL counts buttons from 1 with middle before right, DirectInput puts right first: SDL
      // button 3 goes to index 1 and button 2 to index 2. Button 0 and those above 5 are ignored.
      static const int kOrder[] = {-1, 0, 2, 1, 3, 4};  // left, right, middle, x1, x2
      const int b = e->button.button < 6 ? kOrder[e->button.button] : -1;
      if (b >= 0) s.mouseButtons[b] = e->type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
      break;
    }
    case SDL_WINDOWEVENT:
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.focused = true;
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.focused = false;
      break;
    default: break;
  }
  return 1;
}

// Registers only once; a second registration would count each mouse movement twice.
void StartWatching(State& s) {
  if (s.watching) return;
  s.watching = true;
  SDL_AddEventWatch(&Watch, nullptr);
}

// Initialises SDL's joystick part once and remembers the outcome. After a failure RefreshSdl
// returns early and only local joysticks remain.
bool SdlJoysticks(State& s) {
  if (s.sdlState == 0) s.sdlState = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0 ? 1 : -1;
  return s.sdlState == 1;
}

// Axis numbers count only the axes present, while the offset keeps the fixed place. Mask 0x25
// gives X, Z and Rz the numbers 0, 1, 2 and the offsets 0, 8, 20; with two actuators X and Z carry
// the force feedback flag.
void AddObjects(Joystick& j, DWORD axisMask, bool pov, DWORD buttons, DWORD actuators) {
  DWORD axisNumber = 0;
  for (int a = 0; a < kDirectInputMaxAxes; ++a) {
    if (!(axisMask >> a & 1)) continue;
    DWORD t = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(axisNumber);
    if (axisNumber < actuators) t |= DIDFT_FFACTUATOR;
    j.objects.push_back(Object{*kAxisGuids[a], t, static_cast<DWORD>(a * 4)});
    ++axisNumber;
  }
  if (pov) j.objects.push_back(Object{GUID_POV, DIDFT_POV | DIDFT_MAKEINSTANCE(0), 32});
  // DIJOYSTATE has room for 32 buttons from offset 48; further ones are not listed.
  for (DWORD b = 0; b < buttons && b < 32; ++b)
    j.objects.push_back(Object{GUID_Button, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(b), 48 + b});
}

// Data1 holds only the low 16 bits of the id, the last four bytes the whole of it, so ids that
// share their low bits still differ. SDL gives a reattached joystick a new id, so it gets a new
// GUID here.
GUID SdlInstanceGuid(SDL_JoystickID id) {
  GUID g = {0x5D1A0000u | (static_cast<DWORD>(id) & 0xFFFF), 0x4A11, 0x11EE, {0x80, 0, 0, 0, 0, 0, 0, 0}};
  std::memcpy(g.Data4 + 4, &id, sizeof id);
  return g;
}

// Product in the high word, vendor in the low one: vendor 0x1234 and product 0x5678 give
// 0x56781234. WbemEnumPnpDeviceIds takes Data1 apart the same way.
GUID ProductGuid(WORD vendor, WORD product) {
  GUID g = {static_cast<DWORD>(product) << 16 | vendor, 0, 0, {0, 0, 0x50, 0x49, 0x44, 0x56, 0x49, 0x44}};
  return g;
}

// Brings the list of SDL joysticks up to date (open ones stay open while attached).
void RefreshSdl(State& s) {
  if (!SdlJoysticks(s)) return;
  SDL_JoystickUpdate();
  std::vector<Joystick> next;
  const int count = SDL_NumJoysticks();
  int pads = 0;
  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    const bool controller = SDL_IsGameController(i) == SDL_TRUE;
    Joystick* kept = nullptr;
    for (Joystick& j : s.sdl)
      if (j.sdlId == id) kept = &j;
    if (kept) {
      next.push_back(*kept);
      // The copy in next takes over the open handle. Clearing it in the old entry keeps the loop
      // at the end from closing a joystick that is still attached.
      kept->sdl = nullptr;
    } else {
      Joystick j;
      j.sdlId = id;
      j.instance = SdlInstanceGuid(id);
      j.product = ProductGuid(SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i));
      j.xinput = controller;
      j.rangeMin = -32768;
      j.rangeMax = 32767;
      j.sdl = SDL_JoystickOpen(i);
      // A joystick that cannot be opened is left out and takes no pad number; the next refresh
      // tries it again.
      if (!j.sdl) continue;
      const int axes = SDL_JoystickNumAxes(j.sdl);
      // One bit per axis: 3 axes give (1 << 3) - 1 = 7, six or more give 0x3F. An error result
      // below zero counts as no axes.
      const DWORD mask = axes >= kDirectInputMaxAxes ? 0x3F : (1u << (axes < 0 ? 0 : axes)) - 1;
      j.type = controller ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
      const DWORD actuators = SDL_JoystickHasRumble(j.sdl) ? 2 : 0;
      AddObjects(j, mask, SDL_JoystickNumHats(j.sdl) > 0, static_cast<DWORD>(SDL_JoystickNumButtons(j.sdl)),
                 actuators);
      next.push_back(j);
    }
    // Both branches have just appended, so back() is this joystick. The pad number is given anew
    // on each refresh and can change when an earlier controller goes.
    next.back().padIndex = controller ? pads++ : -1;
  }
  // Handles still set here belong to joysticks that are gone.
  for (Joystick& j : s.sdl)
    if (j.sdl) SDL_JoystickClose(j.sdl);
  s.sdl = std::move(next);
}

// The pointer is into a vector that a refresh, an added or a removed joystick can replace or move,
// so use it only under the lock and look it up again after RefreshSdl.
Joystick* FindJoystick(State& s, const GUID& instance) {
  for (Joystick& j : s.local)
    if (j.instance == instance) return &j;
  for (Joystick& j : s.sdl)
    if (j.instance == instance) return &j;
  return nullptr;
}

// Fills a fresh state from SDL and stores it whole, so inputs the joystick lacks read as zero, or
// as centred for hats. Axis values pass unchanged, which matches the range of -32768 to 32767 set
// in RefreshSdl.
void ReadSdl(Joystick& j) {
  DIJOYSTATE st = {};
  LONG* axes[kDirectInputMaxAxes] = {&st.lX, &st.lY, &st.lZ, &st.lRx, &st.lRy, &st.lRz};
  const int n = SDL_JoystickNumAxes(j.sdl);
  for (int a = 0; a < n && a < kDirectInputMaxAxes; ++a) *axes[a] = SDL_JoystickGetAxis(j.sdl, a);
  for (DWORD& p : st.rgdwPOV) p = 0xFFFFFFFFu;
  if (SDL_JoystickNumHats(j.sdl) > 0) {
    // Indexed by SDL's hat bits, in hundredths of a degree clockwise from up: up (1) with right
    // (2) is index 3, 4500. Centred and impossible combinations give 0xFFFFFFFF.
    static const DWORD kHat[16] = {0xFFFFFFFFu, 0, 9000, 4500, 18000, 0xFFFFFFFFu, 13500, 0xFFFFFFFFu,
                                   27000, 31500, 0xFFFFFFFFu, 0xFFFFFFFFu, 22500, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    st.rgdwPOV[0] = kHat[SDL_JoystickGetHat(j.sdl, 0) & 15];
  }
  const int buttons = SDL_JoystickNumButtons(j.sdl);
  for (int b = 0; b < buttons && b < 32; ++b) st.rgbButtons[b] = SDL_JoystickGetButton(j.sdl, b) ? 0x80 : 0;
  j.state = st;
}

void Record(State& s, int effect, const char* what, long value) {
  s.calls.push_back(DirectInputEffectCall{effect, what, value});
}

// A constant force effect made by Device::CreateEffect, with one reference that the caller owns.
// It keeps the joystick's GUID and not a pointer, so it survives changes to the lists; once the
// joystick is gone, calls are still logged but nothing rumbles.
class Effect final : public IDirectInputEffect {
 public:
  Effect(const GUID& instance, int number) : instance_(instance), number_(number) { ++S().live; }
  DWORD AddRef() override { return ++refs_; }
  DWORD Release() override {
    const DWORD left = --refs_;
    if (left == 0) {
      State& s = S();
      Hold hold(s.lock);
      Record(s, number_, "release", 0);
      // Rumble uses instance_, so the motor has to be stopped before delete this; after that only
      // the local copy of the count may be used.
      Rumble(s, 0);
      --s.live;
      delete this;
    }
    return left;
  }
  // Only the gain is taken from the parameters. It reaches the motor at once while the effect
  // plays, otherwise it waits for Start. An injected fault returns before anything changes or is
  // logged.
  HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override {
    State& s = S();
    Hold hold(s.lock);
    if (!effect) return DIERR_INVALIDPARAM;
    if (s.faults.setParameters != DI_OK) return s.faults.setParameters;
    if (flags & DIEP_GAIN) {
      gain_ = effect->dwGain;
      Record(s, number_, "gain", static_cast<long>(gain_));
      if (playing_) Rumble(s, gain_);
    }
    return DI_OK;
  }
  HRESULT Start(DWORD iterations, DWORD) override {
    State& s = S();
    Hold hold(s.lock);
    Record(s, number_, "start", static_cast<long>(iterations));
    playing_ = true;
    Rumble(s, gain_);
    return DI_OK;
  }
  HRESULT Stop() override {
    State& s = S();
    Hold hold(s.lock);
    Record(s, number_, "stop", 0);
    playing_ = false;
    Rumble(s, 0);
    return DI_OK;
  }
  HRESULT Unload() override {
    State& s = S();
    Hold hold(s.lock);
    Record(s, number_, "unload", 0);
    playing_ = false;
    return DI_OK;
  }

 private:
  // An SDL joystick rumbles with the gain of its playing effect (a second effect on
  // the high-frequency motor).
  void Rumble(State& s, DWORD gain) {
    Joystick* j = FindJoystick(s, instance_);
    if (!j || !j->sdl) return;
    // Scales 0 to DI_FFNOMINALMAX (10000) onto 0 to 0xFFFF: a gain of 5000 gives 32767. The cap
    // comes first so that a larger gain cannot overflow the product or the 16 bits. Both motors
    // get this strength, for 1000 milliseconds.
    const Uint16 strength = static_cast<Uint16>(gain >= DI_FFNOMINALMAX ? 0xFFFF : gain * 0xFFFF / DI_FFNOMINALMAX);
    SDL_JoystickRumble(j->sdl, strength, strength, 1000);
  }

  GUID instance_;
  int number_;
  DWORD refs_ = 1;
  DWORD gain_ = 0;
  bool playing_ = false;
};

enum class Kind { kKeyboard, kMouse, kJoystick };

// Keyboard, mouse and joystick share this class and differ by kind_. A joystick is looked up by
// GUID whenever it is needed, so one that was removed shows as DIERR_INPUTLOST.
class Device final : public IDirectInputDevice8W {
 public:
  Device(Kind kind, const GUID& instance) : kind_(kind), instance_(instance) {
    State& s = S();
    ++s.live;
    HoldEvents events(s.events);
    for (int i = 0; i < 3; ++i) mouseSeen_[i] = s.mouseTotal[i];
  }
  DWORD AddRef() override { return ++refs_; }
  DWORD Release() override {
    const DWORD left = --refs_;
    if (left == 0) {
      --S().live;
      delete this;
    }
    return left;
  }
  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    State& s = S();
    Hold hold(s.lock);
    if (!caps) return DIERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof *caps);
    caps->dwSize = sizeof *caps;
    caps->dwFlags = DIDC_ATTACHED;
    if (kind_ == Kind::kKeyboard) {
      caps->dwDevType = DI8DEVTYPE_KEYBOARD;
      caps->dwButtons = 128;
    } else if (kind_ == Kind::kMouse) {
      caps->dwDevType = DI8DEVTYPE_MOUSE;
      caps->dwAxes = 3;
      caps->dwButtons = 8;
    } else {
      Joystick* j = FindJoystick(s, instance_);
      if (!j) return DIERR_INPUTLOST;
      caps->dwDevType = j->type;
      if (j->polled) caps->dwFlags |= DIDC_POLLEDDATAFORMAT | DIDC_POLLEDDEVICE;
      // The counts come from the object list, so they agree with EnumObjects. One actuator is
      // enough to report force feedback.
      for (const Object& o : j->objects) {
        if (o.dwType & DIDFT_AXIS) ++caps->dwAxes;
        if (o.dwType & DIDFT_BUTTON) ++caps->dwButtons;
        if (o.dwType & DIDFT_POV) ++caps->dwPOVs;
        if (o.dwType & DIDFT_FFACTUATOR) caps->dwFlags |= DIDC_FORCEFEEDBACK;
      }
    }
    return DI_OK;
  }
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    // The objects are copied under the lock and the callback runs after it is released. The
    // callback can then call back into DirectInput, even refresh the joystick list, without
    // disturbing the loop.
    std::vector<Object> objects;
    {
      State& s = S();
      Hold hold(s.lock);
      if (kind_ == Kind::kJoystick) {
        Joystick* j = FindJoystick(s, instance_);
        if (!j) return DIERR_INPUTLOST;
        objects = j->objects;
      } else if (kind_ == Kind::kMouse) {
        for (int a = 0; a < 3; ++a)
          objects.push_back(Object{*kAxisGuids[a], DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(a), static_cast<DWORD>(a * 4)});
      } else {
        // Codes start at 1 because 0 stands for no key; the code is both instance number and
        // offset into the 256 key bytes.
        for (DWORD k = 1; k < 256; ++k)
          objects.push_back(Object{GUID_Key, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(k), k});
      }
    }
    for (const Object& o : objects) {
      if (flags != DIDFT_ALL && !(o.dwType & flags)) continue;
      DIDEVICEOBJECTINSTANCEW info = {};
      info.dwSize = sizeof info;
      info.guidType = o.type;
      info.dwOfs = o.offset;
      info.dwType = o.dwType;
      if (callback(&info, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  HRESULT GetProperty(DIPROPID property, DIPROPHEADER* header) override {
    State& s = S();
    Hold hold(s.lock);
    if (!header) return DIERR_INVALIDPARAM;
    if (property == DIPROP_RANGE) {
      if (s.faults.rangeQuery != DI_OK) return s.faults.rangeQuery;
      Joystick* j = kind_ == Kind::kJoystick ? FindJoystick(s, instance_) : nullptr;
      // The caller's size is checked before the cast, since the range is written behind the
      // header.
      if (!j || header->dwSize < sizeof(DIPROPRANGE)) return DIERR_UNSUPPORTED;
      DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
      range->lMin = j->rangeMin;
      range->lMax = j->rangeMax;
      return DI_OK;
    }
    return DIERR_UNSUPPORTED;
  }
  HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override {
    if (!header) return DIERR_INVALIDPARAM;
    if (property == DIPROP_AXISMODE) return kind_ == Kind::kMouse ? DI_OK : DIERR_UNSUPPORTED;
    if (property == DIPROP_DEADZONE || property == DIPROP_SATURATION) return DI_OK;
    return DIERR_UNSUPPORTED;
  }
  HRESULT Acquire() override {
    State& s = S();
    Hold hold(s.lock);
    if (!format_) return DIERR_INVALIDPARAM;
    {
      HoldEvents events(s.events);
      if ((level_ & DISCL_FOREGROUND) && !s.focused) return DIERR_OTHERAPPHASPRIO;
    }
    if (kind_ == Kind::kJoystick && !FindJoystick(s, instance_)) return DIERR_INPUTLOST;
    // Movement made before the device was acquired is dropped: with a sum of 100 here and 130 at
    // the next read, that read gives 30. Acquiring again while acquired keeps pending movement.
    if (!acquired_ && kind_ == Kind::kMouse) {
      HoldEvents events(s.events);
      for (int i = 0; i < 3; ++i) mouseSeen_[i] = s.mouseTotal[i];
    }
    acquired_ = true;
    return DI_OK;
  }
  HRESULT Unacquire() override {
    acquired_ = false;
    return DI_OK;
  }
  HRESULT GetDeviceState(DWORD size, void* data) override {
    State& s = S();
    Hold hold(s.lock);
    // The copies below write a fixed number of bytes for each kind of device, so the caller's size
    // must match exactly.
    if (!data || !format_ || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
    if (s.faults.deviceState != DI_OK) return s.faults.deviceState;
    if (!acquired_) return DIERR_NOTACQUIRED;
    bool focused;
    {
      HoldEvents events(s.events);
      focused = s.focused;
    }
    if ((level_ & DISCL_FOREGROUND) && !focused) {
      // The acquisition is given up, so later reads return DIERR_NOTACQUIRED until Acquire
      // succeeds, which at a foreground level needs the focus back.
      acquired_ = false;
      return DIERR_INPUTLOST;
    }
    if (kind_ == Kind::kKeyboard) {
      HoldEvents events(s.events);
      std::memcpy(data, s.keys, 256);
    } else if (kind_ == Kind::kMouse) {
      HoldEvents events(s.events);
      DIMOUSESTATE2 m = {};
      LONG* axes[3] = {&m.lX, &m.lY, &m.lZ};
      // The difference is taken and the mark moved under one hold of the events lock, so movement
      // that arrives meanwhile is neither lost nor counted twice.
      for (int i = 0; i < 3; ++i) {
        *axes[i] = static_cast<LONG>(s.mouseTotal[i] - mouseSeen_[i]);
        mouseSeen_[i] = s.mouseTotal[i];
      }
      std::memcpy(m.rgbButtons, s.mouseButtons, 8);
      std::memcpy(data, &m, sizeof m);
    } else {
      // Notices unplugging, and leaves SDL alone when none of its joysticks is listed. The lookup
      // comes afterwards because the refresh replaces the vector.
      if (!s.sdl.empty()) RefreshSdl(s);
      Joystick* j = FindJoystick(s, instance_);
      if (!j) {
        acquired_ = false;
        return DIERR_INPUTLOST;
      }
      if (j->sdl) ReadSdl(*j);
      std::memcpy(data, &j->state, sizeof(DIJOYSTATE));
    }
    return DI_OK;
  }
  // Only the data size is compared. The device then points at the matching constant above, so the
  // caller's format need not live on.
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    if (!format) return DIERR_INVALIDPARAM;
    const DIDATAFORMAT* expected =
        kind_ == Kind::kKeyboard ? &c_dfDIKeyboard : kind_ == Kind::kMouse ? &c_dfDIMouse2 : &c_dfDIJoystick;
    if (format->dwDataSize != expected->dwDataSize) return DIERR_INVALIDPARAM;
    format_ = expected;
    return DI_OK;
  }
  HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
    // Exactly one flag of each pair must be given; none or both is refused.
    const DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if (exclusive == 0 || exclusive == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
    if (ground == 0 || ground == (DISCL_FOREGROUND | DISCL_BACKGROUND)) return DIERR_INVALIDPARAM;
    if ((flags & DISCL_NOWINKEY) && kind_ != Kind::kKeyboard) return DIERR_INVALIDPARAM;
    level_ = flags;
    State& s = S();
    Hold hold(s.lock);
    for (auto& entry : s.levels)
      if (entry.first == instance_) {
        entry.second = flags;
        return DI_OK;
      }
    s.levels.emplace_back(instance_, flags);
    return DI_OK;
  }
  // There is nothing to fetch, as GetDeviceState reads the joystick itself. DI_NOEFFECT is a
  // success code.
  HRESULT Poll() override {
    State& s = S();
    Hold hold(s.lock);
    if (!acquired_) return DIERR_NOTACQUIRED;
    return DI_NOEFFECT;
  }
  HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out, void*) override {
    State& s = S();
    Hold hold(s.lock);
    if (!out || !parameters) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (s.faults.createEffect != DI_OK) return s.faults.createEffect;
    if (kind_ != Kind::kJoystick || effect != GUID_ConstantForce) return DIERR_UNSUPPORTED;
    Joystick* j = FindJoystick(s, instance_);
    if (!j) return DIERR_INPUTLOST;
    if (parameters->cAxes == 0 || !parameters->rgdwAxes) return DIERR_INVALIDPARAM;
    EffectRecord record;
    // Axes are named by the object's dwType, not by its offset, and each has to be an actuator.
    // The record is stored only after all have passed, so a refused effect takes no number.
    for (DWORD a = 0; a < parameters->cAxes; ++a) {
      bool actuator = false;
      for (const Object& o : j->objects)
        if (o.dwType == parameters->rgdwAxes[a] && (o.dwType & DIDFT_FFACTUATOR)) actuator = true;
      if (!actuator) return DIERR_INVALIDPARAM;
      record.axes.push_back(parameters->rgdwAxes[a]);
      record.directions.push_back(parameters->rglDirection ? parameters->rglDirection[a] : 0);
    }
    s.effects.push_back(record);
    const int number = static_cast<int>(s.effects.size());
    Record(s, number, "create", static_cast<long>(parameters->cAxes));
    *out = new Effect(instance_, number);
    return DI_OK;
  }

 private:
  Kind kind_;
  GUID instance_;
  DWORD refs_ = 1;
  const DIDATAFORMAT* format_ = nullptr;
  DWORD level_ = 0;
  bool acquired_ = false;
  std::int64_t mouseSeen_[3] = {};
};

void FillInstance(DIDEVICEINSTANCEW* info, const Joystick& j) {
  std::memset(info, 0, sizeof *info);
  info->dwSize = sizeof *info;
  info->guidInstance = j.instance;
  info->guidProduct = j.product;
  info->dwDevType = j.type;
}

class DirectInput final : public IDirectInput8W {
 public:
  DirectInput() { ++S().live; }
  DWORD AddRef() override { return ++refs_; }
  DWORD Release() override {
    const DWORD left = --refs_;
    if (left == 0) {
      --S().live;
      delete this;
    }
    return left;
  }
  HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context, DWORD) override {
    if (!callback) return DIERR_INVALIDPARAM;
    // As in EnumObjects, the callback sees copies after the lock is released; a CreateDevice
    // called from it may refresh the SDL list. Local joysticks come before SDL's.
    std::vector<Joystick> list;
    {
      State& s = S();
      Hold hold(s.lock);
      RefreshSdl(s);
      for (const Joystick& j : s.local) list.push_back(j);
      for (const Joystick& j : s.sdl) list.push_back(j);
    }
    std::vector<DIDEVICEINSTANCEW> infos;
    if (deviceClass == DI8DEVCLASS_ALL) {
      Joystick keyboard, mouse;
      keyboard.instance = GUID_SysKeyboard;
      keyboard.product = GUID_SysKeyboard;
      keyboard.type = DI8DEVTYPE_KEYBOARD;
      mouse.instance = GUID_SysMouse;
      mouse.product = GUID_SysMouse;
      mouse.type = DI8DEVTYPE_MOUSE;
      // Keyboard and mouse go first. A class other than all or game controllers lists nothing and
      // still succeeds.
      list.insert(list.begin(), {keyboard, mouse});
    } else if (deviceClass != DI8DEVCLASS_GAMECTRL) {
      return DI_OK;
    }
    for (const Joystick& j : list) {
      DIDEVICEINSTANCEW info;
      FillInstance(&info, j);
      if (callback(&info, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8W** out, void*) override {
    State& s = S();
    Hold hold(s.lock);
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (s.faults.createDevice != DI_OK) return s.faults.createDevice;
    StartWatching(s);
    if (instance == GUID_SysKeyboard) {
      *out = new Device(Kind::kKeyboard, instance);
    } else if (instance == GUID_SysMouse) {
      *out = new Device(Kind::kMouse, instance);
    } else {
      // The list is refreshed only for an unknown GUID, such as a joystick attached since the last
      // enumeration.
      if (!FindJoystick(s, instance)) RefreshSdl(s);
      if (!FindJoystick(s, instance)) return DIERR_DEVICENOTREG;
      *out = new Device(Kind::kJoystick, instance);
    }
    return DI_OK;
  }

 private:
  DWORD refs_ = 1;
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, const IID& iid, void** out, void*) {
  State& s = S();
  Hold hold(s.lock);
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (s.faults.create != DI_OK) return s.faults.create;
  if (version != DIRECTINPUT_VERSION || iid != IID_IDirectInput8W) return DIERR_INVALIDPARAM;
  *out = static_cast<IDirectInput8W*>(new DirectInput());
  return DI_OK;
}

HINSTANCE GetModuleHandleW(LPCWSTR) {
  static int module;
  return &module;
}

HRESULT CoInitialize(void*) {
  State& s = S();
  Hold hold(s.lock);
  if (FAILED(s.faults.coInitialize)) return s.faults.coInitialize;
  // The first call on a thread returns S_OK and nested ones S_FALSE, both successes that need a
  // CoUninitialize. An injected failure leaves the depth alone.
  return State::comDepth++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitializeEx(void* reserved, DWORD) { return CoInitialize(reserved); }

void CoUninitialize() {
  if (State::comDepth > 0) --State::comDepth;
}

// Needs CoInitialize on the same thread first. The ids are built under the lock and passed on
// after it is released; a string given to the callback is valid only until this function returns.
HRESULT WbemEnumPnpDeviceIds(PnpDeviceIdCallback callback, void* context) {
  if (State::comDepth == 0 || !callback) return E_FAIL;
  std::vector<std::u16string> ids;
  {
    State& s = S();
    Hold hold(s.lock);
    RefreshSdl(s);
    int localPads = 0;
    auto add = [&](const Joystick& j, int pad) {
      char text[96];
      // For Data1 0x56781234 the text has VID_1234&PID_5678. The IG_ part appears only with a pad
      // number of 0 or more and marks an XInput device.
      const unsigned vendor = j.product.Data1 & 0xFFFF, product = j.product.Data1 >> 16;
      if (pad >= 0)
        std::snprintf(text, sizeof text, "HID\\VID_%04X&PID_%04X&IG_%02d\\%u", vendor, product, pad, j.instance.Data1);
      else
        std::snprintf(text, sizeof text, "HID\\VID_%04X&PID_%04X\\%u", vendor, product, j.instance.Data1);
      ids.emplace_back(text, text + std::strlen(text));
    };
    ids.emplace_back(u"ACPI\\PNP0303\\4&1");
    for (const Joystick& j : s.local) add(j, j.xinput ? localPads++ : -1);
    for (const Joystick& j : s.sdl) add(j, j.padIndex);
  }
  for (const std::u16string& id : ids)
    if (!callback(id.c_str(), context)) break;
  return S_OK;
}

GUID DirectInputLocalAddJoystick(const DirectInputLocalJoystick& desc) {
  State& s = S();
  Hold hold(s.lock);
  Joystick j;
  // The counter goes up before use and is not reset, so a GUID is not handed out again even after
  // DirectInputLocalReset; the first has Data1 0x10CA1001.
  ++s.localCount;
  j.instance = {0x10CA1000u + s.localCount, 0x4A11, 0x11EE, {0x81, 0, 0, 0, 0, 0, 0, 1}};
  j.product = ProductGuid(desc.vendor, desc.product);
  j.type = desc.type;
  j.xinput = desc.xinput;
  j.polled = desc.polled;
  j.rangeMin = desc.rangeMin;
  j.rangeMax = desc.rangeMax;
  AddObjects(j, desc.axisMask, desc.hasPov, desc.buttons, desc.actuators);
  // A centred hat is 0xFFFFFFFF; the zero left by initialisation would mean up.
  for (DWORD& p : j.state.rgdwPOV) p = 0xFFFFFFFFu;
  s.local.push_back(j);
  return j.instance;
}

// Only local joysticks are searched. GetDeviceState returns the stored state as it stands, without
// a check against the joystick's range or objects.
bool DirectInputLocalSetJoystickState(const GUID& instance, const DIJOYSTATE& state) {
  State& s = S();
  Hold hold(s.lock);
  for (Joystick& j : s.local)
    if (j.instance == instance) {
      j.state = state;
      return true;
    }
  return false;
}

void DirectInputLocalRemoveJoystick(const GUID& instance) {
  State& s = S();
  Hold hold(s.lock);
  for (auto it = s.local.begin(); it != s.local.end(); ++it)
    if (it->instance == instance) {
      s.local.erase(it);
      return;
    }
}

// Replaces the whole set, so a fault not given in it is cleared; a fault stays until the next call
// or a reset.
void DirectInputLocalSetFaults(const DirectInputLocalFaults& faults) {
  State& s = S();
  Hold hold(s.lock);
  s.faults = faults;
}

void DirectInputLocalKey(int scanCode, bool down) {
  State& s = S();
  HoldEvents hold(s.events);
  if (scanCode > 0 && scanCode < 256) s.keys[scanCode] = down ? 0x80 : 0;
}

void DirectInputLocalMouseMotion(LONG dx, LONG dy) {
  State& s = S();
  HoldEvents hold(s.events);
  s.mouseTotal[0] += dx;
  s.mouseTotal[1] += dy;
}

void DirectInputLocalMouseWheel(LONG notches) {
  State& s = S();
  HoldEvents hold(s.events);
  s.mouseTotal[2] += static_cast<std::int64_t>(notches) * 120;
}

void DirectInputLocalMouseButton(int button, bool down) {
  State& s = S();
  HoldEvents hold(s.events);
  if (button >= 0 && button < 8) s.mouseButtons[button] = down ? 0x80 : 0;
}

void DirectInputLocalSetFocus(bool focused) {
  State& s = S();
  HoldEvents hold(s.events);
  s.focused = focused;
}

int DirectInputLocalEffectCallCount() {
  State& s = S();
  Hold hold(s.lock);
  return static_cast<int>(s.calls.size());
}

DirectInputEffectCall DirectInputLocalEffectCall(int index) {
  State& s = S();
  Hold hold(s.lock);
  if (index < 0 || index >= static_cast<int>(s.calls.size())) return DirectInputEffectCall{0, "", 0};
  return s.calls[static_cast<std::size_t>(index)];
}

// count must not be null; axes and directions may be. A first call without them tells how much
// room the second one needs.
void DirectInputLocalEffectAxes(int effect, DWORD* count, DWORD* axes, LONG* directions) {
  State& s = S();
  Hold hold(s.lock);
  *count = 0;
  if (effect < 1 || effect > static_cast<int>(s.effects.size())) return;
  const EffectRecord& r = s.effects[static_cast<std::size_t>(effect - 1)];
  *count = static_cast<DWORD>(r.axes.size());
  for (std::size_t i = 0; i < r.axes.size(); ++i) {
    if (axes) axes[i] = r.axes[i];
    if (directions) directions[i] = r.directions[i];
  }
}

int DirectInputLocalLiveObjects() {
  State& s = S();
  Hold hold(s.lock);
  return s.live.load();
}

DWORD DirectInputLocalCooperativeLevel(const GUID& instance) {
  State& s = S();
  Hold hold(s.lock);
  for (const auto& entry : s.levels)
    if (entry.first == instance) return entry.second;
  // 0 can only mean that no level was set, as SetCooperativeLevel refuses it.
  return 0;
}

// Takes both locks in the fixed order. The mouse sums stay, since devices use only differences,
// and so do the SDL list, the event watch and the live count, which follow objects that still
// exist. Effect numbers start again at 1.
void DirectInputLocalReset() {
  State& s = S();
  Hold hold(s.lock);
  s.local.clear();
  s.faults = DirectInputLocalFaults();
  HoldEvents events(s.events);
  std::memset(s.keys, 0, sizeof s.keys);
  std::memset(s.mouseButtons, 0, sizeof s.mouseButtons);
  s.focused = true;
  s.calls.clear();
  s.effects.clear();
  s.levels.clear();
}

int DirectInputScanCodeOfSdl(int sdlScanCode) { return ScanCodeOf(static_cast<SDL_Scancode>(sdlScanCode)); }
