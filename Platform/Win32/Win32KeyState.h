// The keyboard's key state as the game asks for it. A key reads as held (the high
// bit, 0x8000) while the window layer reports it down; the low toggle bit is never
// set, since nothing here tracks toggles. Without a window nothing is ever held.
#pragma once

#include <cstdint>

typedef std::int16_t SHORT;

constexpr int VK_DELETE = 0x2E;
constexpr int VK_F4 = 0x73;

// Virtual keys 0..255; any other number reads 0.
SHORT GetKeyState(int virtualKey);

// The window layer's feed: a key went down or up. Numbers outside 0..255 are ignored.
void Win32SetKeyHeld(int virtualKey, bool held);
// Every key up.
void Win32ReleaseAllKeys();
