// The display-mode record and the window that can switch into one. The graphics thread's
// window-utility entity asks the game window to change its mode (0x807D); the game
// window, which knows its style and position, does the switch with the draw device.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGR {
class TLDrawDevice;
}

namespace NS_ZARN {

// Width, height, refresh rate (Hz), the engine's surface-format index and a fifth word
// (0 for adapter modes; 16 << 16 | 9, the aspect ratio, for windowed sizes).
struct ZarnDisplayMode {
  tl_int32 width;
  tl_int32 height;
  tl_int32 refreshRate;
  tl_int32 format;
  tl_int32 aspect;
};

class ZarnDisplayModeTarget {
 public:
  virtual ~ZarnDisplayModeTarget() {}
  // Switches to the mode with the device; nothing without a device or when the mode
  // and the windowed flag are the current ones.
  virtual void SetDisplayMode(const ZarnDisplayMode& mode, TLGR::TLDrawDevice* device, bool windowed) = 0;
  // The window's current mode; null when it has none.
  virtual const ZarnDisplayMode* GetCurrentDisplayMode() const = 0;
  // The modes offered in a window (the 16:9 sizes that fit the desktop) or in full
  // screen (the adapter's): count and first record.
  virtual tl_int32 GetDisplayModeCount(bool windowed) const = 0;
  virtual const ZarnDisplayMode* GetDisplayModes(bool windowed) const = 0;
};

}  // namespace NS_ZARN
