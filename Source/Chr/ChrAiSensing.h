// What the AI's sense test reads of a character (ChrIns::FillAiSensingInfo): the
// detection factor of its special effects for the viewer's mode (asked only when the
// record asks for it), its two capsule heights, its position and whether the debug side
// hides it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ChrAiSensingInfo {
  tl_uint8 request = 0;        // set: fill detectionFactor
  tl_uint8 mode = 0;           // the viewer's concealment mode
  tl_float32 detectionFactor = 1.0f;
  tl_float32 heights[2] = {0.0f, 0.0f};
  tl_float32 position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_uint8 hidden = 0;         // the local player under "Player Hide"
};

}  // namespace NS_ZARN
