// The ladder variant's ladder: an object of the first block beside the enemy's patrol
// (its model "o1002" stands in the block's height table, its top the model's dummy
// polygon 192 1 m up), the ladder nodes of the navigation mesh where the patrol passes it,
// and the enemy's think row that lets it use them. The enemy's ladder sensing finds the
// object as it walks by.
#pragma once

#include <cstdint>

#include "tools/navwrite/NavWriter.h"
#include "tools/reswrite/ResWriter.h"

namespace gwtools {

constexpr std::int32_t kSampleLadderModel = 1002;
constexpr std::int32_t kSampleLadderEntityId = 1000150;
// Beside the patrol's first leg (x 7, z -3 to -7), 1.5 m east of it.
constexpr float kSampleLadderAt[3] = {8.5f, 0.0f, -5.0f};
// The ladder flag of a navigation-mesh node, and the think row's special-node bit of
// ladders.
constexpr std::uint32_t kSampleLadderNodeFlag = 0x200000u;
constexpr std::uint8_t kSampleLadderSpecialNodes = 0x04;

// The object model and its part, after the block's last object part (so that the other
// objects keep their indices).
void AddSampleLadderPart(reswrite::MsbDesc& layout);
// The nodes of the block's east navigation part within 2.5 m of the patrol beside the
// ladder carry the ladder flag.
void MarkSampleLadderNodes(NavBlockDesc& nav);

}  // namespace gwtools
