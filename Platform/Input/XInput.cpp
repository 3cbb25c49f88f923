/*
 * Answers XInput's state and vibration calls from one of two sources: a pad state set locally, or
 * an SDL game controller. Each call checks its arguments, takes the one lock, and looks at the
 * local pad first; SDL is reached only when no local state is set and headless is off. SDL's
 * controller subsystem starts on the first call that gets that far. Reading a controller also
 * keeps its rumble going, so a long rumble depends on the caller polling the state.
 */
#include "Platform/Input/XInput.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace {

// A pad put in by XInputLocalSetPad. `set` means it overrides SDL, `connected` what it then
// reports: set but not connected hides a real controller.
struct LocalPad {
  bool set = false;
  bool connected = false;
  XINPUT_STATE state = {};
  XINPUT_VIBRATION vibration = {};
  int vibrationSets = 0;
};

// SDL ends a rumble after its duration; a running one is sent again before that.
constexpr Uint32 kRumbleMs = 1000;
constexpr Uint32 kRumbleRefreshMs = 500;
struct Rumble {
  XINPUT_VIBRATION speeds = {};
  Uint32 sent = 0;
};
Rumble g_rumble[kXInputPadCount];

// Guards all the state below and g_rumble. The helpers in this namespace don't lock: they expect
// the public function calling them to hold it, and the mutex isn't recursive.
std::mutex g_lock;
bool g_headless = false;
int g_sdlState = 0;  // 0 not tried, 1 ready, -1 unavailable
LocalPad g_pads[kXInputPadCount];
SDL_GameController* g_controllers[kXInputPadCount] = {};
DWORD g_packets[kXInputPadCount] = {};

bool SdlReady() {
  // A failed start is remembered as -1 and not tried again.
  if (g_sdlState == 0) g_sdlState = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? 1 : -1;
  return g_sdlState == 1;
}

// The SDL controller of pad n: the n-th joystick that is a game controller.
SDL_GameController* Controller(DWORD index) {
  // Brings the controllers' state up to date here, so that a read doesn't depend on when the event
  // loop last ran.
  SDL_GameControllerUpdate();
  if (g_controllers[index] && !SDL_GameControllerGetAttached(g_controllers[index])) {
    SDL_GameControllerClose(g_controllers[index]);
    g_controllers[index] = nullptr;
  }
  if (g_controllers[index]) return g_controllers[index];
  DWORD seen = 0;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Counts game controllers only: with a wheel SDL doesn't map at 0 and pads at 1 and 2, index 1
    // opens joystick 2. A failed open leaves the slot null, so the next call searches again.
    if (seen++ == index) {
      g_controllers[index] = SDL_GameControllerOpen(i);
      return g_controllers[index];
    }
  }
  return nullptr;
}

void SendRumble(SDL_GameController* c, DWORD index) {
  Rumble& r = g_rumble[index];
  SDL_GameControllerRumble(c, r.speeds.wLeftMotorSpeed, r.speeds.wRightMotorSpeed, kRumbleMs);
  r.sent = SDL_GetTicks();
}

void RefreshRumble(SDL_GameController* c, DWORD index) {
  const Rumble& r = g_rumble[index];
  // Stopped motors need no resend. The unsigned difference stays right when the tick counter
  // wraps.
  if ((r.speeds.wLeftMotorSpeed || r.speeds.wRightMotorSpeed) && SDL_GetTicks() - r.sent >= kRumbleRefreshMs)
    SendRumble(c, index);
}

// SDL's Y axes grow downwards, XInput's upwards, hence the flip. -32768 has no positive 16-bit
// counterpart, so it becomes 32767.
SHORT Thumb(Sint16 value, bool flip) {
  if (!flip) return value;
  return value == -32768 ? SHORT(32767) : SHORT(-value);
}

// Scales 0..32767 to 0..255, rounding down: 16384 gives 127, 32767 gives 255.
BYTE Trigger(Sint16 value) { return value <= 0 ? BYTE(0) : BYTE(value * 255 / 32767); }

void ReadController(SDL_GameController* c, DWORD index, XINPUT_STATE* state) {
  static const struct {
    SDL_GameControllerButton button;
    WORD bit;
  } kButtons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
      {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
      {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
      {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
      {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
  };
  XINPUT_GAMEPAD pad = {};
  for (const auto& b : kButtons)
    if (SDL_GameControllerGetButton(c, b.button)) pad.wButtons |= b.bit;
  pad.bLeftTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  pad.bRightTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  pad.sThumbLX = Thumb(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), false);
  pad.sThumbLY = Thumb(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), true);
  pad.sThumbRX = Thumb(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), false);
  pad.sThumbRY = Thumb(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY), true);
  state->dwPacketNumber = ++g_packets[index];
  state->Gamepad = pad;
}

}  // namespace

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state) {
  if (userIndex >= kXInputPadCount || !state) return ERROR_BAD_ARGUMENTS;
  std::lock_guard<std::mutex> hold(g_lock);
  const LocalPad& local = g_pads[userIndex];
  if (local.set) {
    if (!local.connected) return ERROR_DEVICE_NOT_CONNECTED;
    *state = local.state;
    return ERROR_SUCCESS;
  }
  // Headless is tested first, so SDL isn't even initialized then.
  if (g_headless || !SdlReady()) return ERROR_DEVICE_NOT_CONNECTED;
  SDL_GameController* controller = Controller(userIndex);
  if (!controller) return ERROR_DEVICE_NOT_CONNECTED;
  ReadController(controller, userIndex, state);
  RefreshRumble(controller, userIndex);
  return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration) {
  if (userIndex >= kXInputPadCount || !vibration) return ERROR_BAD_ARGUMENTS;
  std::lock_guard<std::mutex> hold(g_lock);
  LocalPad& local = g_pads[userIndex];
  if (local.set) {
    if (!local.connected) return ERROR_DEVICE_NOT_CONNECTED;
    // A local pad only records the speeds and the count, for XInputLocalGetVibration to return.
    local.vibration = *vibration;
    ++local.vibrationSets;
    return ERROR_SUCCESS;
  }
  if (g_headless || !SdlReady()) return ERROR_DEVICE_NOT_CONNECTED;
  SDL_GameController* controller = Controller(userIndex);
  if (!controller) return ERROR_DEVICE_NOT_CONNECTED;
  // Stored before sending, as SendRumble reads the speeds from g_rumble, and so do later
  // refreshes.
  g_rumble[userIndex].speeds = *vibration;
  SendRumble(controller, userIndex);
  return ERROR_SUCCESS;
}

XINPUT_VIBRATION XInputLocalGetVibration(DWORD userIndex, int* sets) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (userIndex >= kXInputPadCount) {
    if (sets) *sets = 0;
    return XINPUT_VIBRATION{};
  }
  if (sets) *sets = g_pads[userIndex].vibrationSets;
  return g_pads[userIndex].vibration;
}

void XInputLocalSetHeadless(bool headless) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_headless = headless;
}

void XInputLocalSetPad(DWORD userIndex, const XINPUT_GAMEPAD* pad) {
  if (userIndex >= kXInputPadCount) return;
  std::lock_guard<std::mutex> hold(g_lock);
  LocalPad& local = g_pads[userIndex];
  local.set = true;
  // Null keeps the pad set, so it reads as disconnected instead of falling back to SDL;
  // XInputLocalClearPads undoes that.
  local.connected = pad != nullptr;
  if (pad) {
    local.state.Gamepad = *pad;
    ++local.state.dwPacketNumber;
  }
}

void XInputLocalClearPads() {
  std::lock_guard<std::mutex> hold(g_lock);
  // Also resets packet numbers and vibration counts; open SDL controllers and their rumble stay as
  // they are.
  for (LocalPad& local : g_pads) local = LocalPad();
}
