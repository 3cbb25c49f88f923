/*
 * Keeps one atomic flag per virtual key, which the window layer's feed writes and the key-state
 * queries read without a lock.
 */
#include "Platform/Win32/Win32KeyState.h"

#include <atomic>

namespace {

std::atomic<std::uint8_t> g_held[256];

}  // namespace

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // As a signed 16-bit value 0x8000 is -32768, so a held key also tests as negative.
  return g_held[virtualKey].load(std::memory_order_relaxed) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

int GetKeyboardState(BYTE* keys) {
  if (!keys) return 0;
  // Each flag is loaded by itself, so a change that arrives during the loop may show for one key
  // and not for another.
  for (int i = 0; i < 256; ++i) keys[i] = g_held[i].load(std::memory_order_relaxed) ? 0x80 : 0;
  return 1;
}

void Win32SetKeyHeld(int virtualKey, bool held) {
  if (virtualKey < 0 || virtualKey > 255) return;
  g_held[virtualKey].store(held ? 1 : 0, std::memory_order_relaxed);
}

void Win32ReleaseAllKeys() {
  for (auto& key : g_held) key.store(0, std::memory_order_relaxed);
}
