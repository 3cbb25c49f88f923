/*
 * Gathers a full count from a stream that may hand over less per call, by asking again for the
 * remainder.
 */
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"

namespace TLIO {

tl_uint32 TLReadFully(TLInputStream& stream, void* buffer, tl_uint32 count) {
  tl_uint8* bytes = static_cast<tl_uint8*>(buffer);
  tl_uint32 done = 0;
  while (done < count) {
    const tl_uint32 left = count - done;
    // Read takes a signed 32-bit length, so a larger remainder is capped at 0x40000000 to stay
    // positive; 0xC0000000 bytes need at least three calls.
    const tl_int32 n = stream.Read(bytes + done, static_cast<tl_int32>(left > 0x40000000u ? 0x40000000u : left));
    // Zero and negative results both end the loop, so a caller detects a short read or an error
    // only by comparing the result with count.
    if (n <= 0) break;
    done += static_cast<tl_uint32>(n);
  }
  return done;
}

}  // namespace TLIO
