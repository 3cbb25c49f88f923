// The keyboard's key state as the game asks for it. A key reads as held (the high
// bit, 0x8000) while the window layer reports it down; the low toggle bit is never
// set, since nothing here tracks toggles. Without a window nothing is ever held.
#pragma once

#include <cstdint>

typedef std::int16_t SHORT;
typedef std::uint8_t BYTE;

constexpr int VK_DELETE = 0x2E;
constexpr int VK_F4 = 0x73;

// Virtual keys 0..255; any other number reads 0.
SHORT GetKeyState(int virtualKey);
// The same key state asked at the moment of the call (the high bit while held); nothing
// here records presses between two calls, so the low bit stays clear.
SHORT GetAsyncKeyState(int virtualKey);
// All 256 keys: 0x80 for a held key, else 0. The mouse buttons are keys 1 (left), 2
// (right) and 4 (middle). Any thread may ask. Nonzero on success (null: 0).
int GetKeyboardState(BYTE* keys);

// The window layer's feed: a key went down or up. Numbers outside 0..255 are ignored.
void Win32SetKeyHeld(int virtualKey, bool held);
// Every key up.
void Win32ReleaseAllKeys();
