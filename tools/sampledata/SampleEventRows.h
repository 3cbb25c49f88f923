// Events of the first sample block beyond those its event 0 starts: the block's event 50
// (run when the block's file starts) starts event 11000200, which waits for the player's
// blow on the block's bystander (1000230) and then asks for the prefetch of its number,
// blocks the navigation of the door's node bank (entity 1000101) by its entity id, plays
// cutscene 100100 at the block's event point (1000520) and, once no cutscene plays, sets
// flag 11000201 and hands over to the scripts' call 4050, whose sample handler plays
// cutscene 100101 through "RequestRemo" with event id 11000202: its end hook calls the
// handler that sets flag 11000202. Event 11000203 asks for the prefetch of its number
// once the player stands in the block's region (1000500).
#pragma once

#include <string>

namespace gwtools {

constexpr int kSampleBlowEventId = 11000200;
constexpr int kSampleCutsceneRowFlag = 11000201;
constexpr int kSampleCutsceneEndEventId = 11000202;
constexpr int kSampleRegionPrefetchEventId = 11000203;

// The events in the event assembler's text, to follow the block's own.
std::string SampleBlockEventRows();

}  // namespace gwtools
