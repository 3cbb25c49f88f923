/*
 * Takes a member's packets of one kind off the session queue until one has exactly the wanted
 * length.
 */
#include "Source/Task/WorldSteps/SessionPackets.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

bool TakeExactPacket(WorldStepLinks& links, tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 size) {
  for (;;) {
    const tl_int32 length = links.TakePacket(member, kind, buffer, size);
    // Tested while still signed: cast to unsigned, -1 would become a huge length.
    if (length < 0) return false;
    if (static_cast<tl_uint32>(length) == size) return true;
    TLTrace("session packet of kind %d from member %d dropped: %d bytes, %d expected\n", kind, member, length,
            static_cast<tl_int32>(size));
  }
}

}  // namespace NS_ZARN
