// XInput 1.3's pad state query for pads 0 to 3, over SDL2's game controllers: the n-th
// game controller SDL finds is pad n. Headless (or without a game-controller
// subsystem) no pad is connected. Tests set the state of a pad locally; a local state
// wins over SDL. Safe to call from any thread.
#pragma once

#include <cstdint>

#include "Platform/Win32/Win32Base.h"

typedef std::uint16_t WORD;
typedef std::uint8_t BYTE;
typedef std::int16_t SHORT;

// Pads 0 to 3 (the same count as the online platform's users).
constexpr DWORD kXInputPadCount = 4;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;

constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

struct XINPUT_GAMEPAD {
  WORD wButtons;
  BYTE bLeftTrigger;
  BYTE bRightTrigger;
  SHORT sThumbLX;
  SHORT sThumbLY;
  SHORT sThumbRX;
  SHORT sThumbRY;
};

struct XINPUT_STATE {
  DWORD dwPacketNumber;
  XINPUT_GAMEPAD Gamepad;
};

// ERROR_SUCCESS with the pad's state, ERROR_DEVICE_NOT_CONNECTED, or
// ERROR_BAD_ARGUMENTS for an index above 3 or a null state.
DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);

struct XINPUT_VIBRATION {
  WORD wLeftMotorSpeed;
  WORD wRightMotorSpeed;
};

// Sets the two motor speeds of pad `userIndex`: ERROR_SUCCESS, ERROR_DEVICE_NOT_CONNECTED
// or ERROR_BAD_ARGUMENTS. Over SDL the rumble lasts a second; the layer sends it again
// while it runs (at each state query or speed change), so a speed holds until changed.
DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);

// Headless: SDL is never asked; only local pads exist.
void XInputLocalSetHeadless(bool headless);
// Connects pad `userIndex` with the given state (each change counts a packet), or
// disconnects it locally with null.
void XInputLocalSetPad(DWORD userIndex, const XINPUT_GAMEPAD* pad);
// The speeds last set on a local pad, and how many times they were set.
XINPUT_VIBRATION XInputLocalGetVibration(DWORD userIndex, int* sets);
// Forgets every local pad.
void XInputLocalClearPads();
