// The display-mode option of the PC options: applied every frame (by the boot-draw
// step), so a changed option takes effect in the next frame. The mode goes to the
// graphics thread's window-utility entity (0x807D), which asks the game window to
// switch with the draw device.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/OptionData.h"

namespace NS_ZARN {

class ZarnDisplayModeTarget;

// The block the game data manager holds; null while there is none.
PcOptionData* GetPcOptionData();
void SetPcOptionData(PcOptionData* options);

// With the held block and the graphics manager's window (nothing when either is missing):
// windowed, the mode is the windowed size at 60 Hz, format 7, looked up by size in the
// window's windowed list; full screen, the four numbers looked up in the full-screen
// list. A mode not listed becomes 1280 x 720 at 60 Hz, format 7 (or the window's current
// mode, with its extra word), windowed. Recorded (0x807D) when draw-environment slot 5
// holds the window-utility entity.
void ApplyPcDisplayOption();
// The same with a given block and window.
void ApplyPcDisplayOption(const PcOptionData* options, const ZarnDisplayModeTarget* window);

}  // namespace NS_ZARN
