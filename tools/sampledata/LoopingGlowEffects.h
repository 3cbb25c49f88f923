// The sample's looping glow: block m10_00's effect binder
// ("qfxbnd:/ZARN_SfxBnd_m10_00.qfxbnd", archive 0) with the map items' plain glow 99044
// and the looping action 2020 it runs.
#pragma once

#include <string>
#include <vector>

#include "tools/sampledata/SampleData.h"

namespace gwtools {

// The glow 99044: its one child is the looping action 2020 (a round of 0.5 s, ending at
// 600 s of age, rounds not counted, ending on release), and it goes once that child has.
// The action 2020: in its loop entry (2) a 0.3 m square billboard of colour
// (0.3, 0.25, 0.05), additive, with the common texture s00005; released (or no longer
// continuing) it plays its end part (entry 4) for 0.5 s and deletes itself; past its age
// (entry 1) it deletes itself at once.
constexpr int kSampleLoopingGlowId = 99044;
constexpr int kSampleLoopingActionId = 2020;
constexpr float kSampleLoopRound = 0.5f;
constexpr float kSampleLoopEndPart = 0.5f;
constexpr float kSampleLoopingGlowColour[3] = {0.3f, 0.25f, 0.05f};

bool BuildSampleLoopingGlow(std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools
