// Helpers of the game's file-path strings.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// h = 31 * h + the upper-case form of each character, in 32 bits, then modulo
// 4294967295 (so 4294967295 itself gives 0); null gives 0. Turns a name into a
// statistic value.
tl_uint32 HashTextNoCase31(const tl_wchar* text);

}  // namespace NS_ZARN
