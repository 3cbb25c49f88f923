// Services of the event manager for the rest of the game: questions that other code asks
// the event system about the world's completed events.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnEventMan;

// An area event id whose map digits (area id / 10000 mod 100 in 10..18, block id / 1000
// mod 10 in 0..2, hundreds id / 100 mod 10 in 0..3) name a completed event (one of the two
// event flags of that place on) answers -1; any other id answers itself. The id is kept
// as the manager's last area check. -1 without the manager.
tl_int32 FilterByCompletedEvents(tl_int32 id, ZarnEventMan* man);

}  // namespace NS_ZARN
