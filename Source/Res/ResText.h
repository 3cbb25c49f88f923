// Narrow text inside game data (type names, row names, list entries) is in the engine's
// narrow encoding (code page 932); the resource code keeps it as wide text.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

// Wide units the first length bytes decode to.
tl_size ResDecodedLength(const char* text, tl_size length);
// Decodes the first length bytes into out (room for the decoded units and a
// terminator) and terminates it; answers the units written before the terminator.
tl_size ResDecodeNarrowInto(tl_wchar* out, const char* text, tl_size length);
// The same into a new block from heap; null when it cannot be allocated.
tl_wchar* ResDecodeNarrow(const char* text, tl_size length, TLKR::TLAllocator* heap);

}  // namespace NS_ZARN
