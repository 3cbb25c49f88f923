// The crowd variant's enemies: 99 more of the sample enemy (its model, think and NPC rows,
// standing with no patrol; the row's body radius kSampleCrowdRadius in this variant) on a grid over the first block's floor, clear of the block's
// other characters, objects, start and wall, so that the block holds 100 enemies of its
// kind.
#pragma once

#include <cstdint>

#include "tools/reswrite/ResWriter.h"

namespace gwtools {

constexpr int kSampleCrowdEnemies = 99;
// Entity ids from base + 4000 of the block; names "c2230_1000" on.
constexpr std::int32_t kSampleCrowdFirstEntity = 4000;
// How far a crowd enemy stands from another part and from the edge of the 20 m floor.
constexpr float kSampleCrowdClearance = 1.5f;
constexpr float kSampleCrowdEdge = 1.2f;
// The crowd's bodies have no radius, as they had while the row's radius was read as a
// whole number (0.4 gave 0): with a body of its own each crowd enemy rests a few
// centimetres above the floor and those that turn to battle among the others climb on
// each other's capsules, which the crowd's check of standing on the floor refuses.
constexpr double kSampleCrowdRadius = 0.0;

// The enemies after the part named `enemyName` (parts go by type), as copies of it.
void AddSampleCrowd(reswrite::MsbDesc& layout, const char* enemyName, std::int32_t entityBase);

}  // namespace gwtools
