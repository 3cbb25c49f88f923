// An event of the first sample block that waits, as event 11000200 does, for the player's
// blow on the block's bystander (1000230), then switches area 10 to its second
// draw-parameter bank set, sets the lock-camera slot of block 10_0 to 1 and asks the sign
// manager for the local player's white sign (type 0) at the block's event point
// (1000520), with flags 11000211 and 11000212 for its summon; then it ends, setting its
// flag.
#pragma once

#include <string>

namespace gwtools {

constexpr int kSampleServiceRowsEventId = 11000210;
constexpr int kSampleSignPoint = 1000520;

// The event in the event assembler's text.
std::string SampleServiceRowEvents();

}  // namespace gwtools
