// Element transfers of the chunk library. Numbers of 2, 4 and 8 bytes travel as runs
// of elements: before a run the stream is aligned to the element width by a forward
// seek (counted from position 0), and with the swap flag each element's bytes are
// reversed. One-byte data travels unchanged and unaligned.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QVLibBin {

class CStream;

bool AlignStream(CStream* stream, tl_int32 width);
bool ReadElements(CStream* stream, void* data, tl_int32 count, tl_int32 width, bool swap);
bool WriteElements(CStream* stream, const void* data, tl_int32 count, tl_int32 width, bool swap);
// Aligns as a read would, then seeks past count elements.
bool SkipElements(CStream* stream, tl_int32 count, tl_int32 width);
bool ReadU32(CStream* stream, tl_uint32* value, bool swap);
bool WriteU32(CStream* stream, tl_uint32 value, bool swap);

// The bytes a stream still holds after its position (0 when none).
tl_int64 RemainingBytes(CStream* stream);

// Reads a u32 count and accepts it only when count * minimumBytes (the least each
// counted thing occupies) fits in what the stream still holds, and count + 1 stays
// a signed 32-bit number: nothing is allocated for bytes that are not there.
bool ReadCount(CStream* stream, bool swap, tl_int32 minimumBytes, tl_int32* count);

}  // namespace QVLibBin
