// The navigation of a one-floor sample block (the start block, the arena): the two
// navigation-mesh parts of a 20 m x 20 m floor in navigation group 1, their meshes'
// binder, part connections and gates. The background reading finds the player on them
// and reads the block's group-1 map pieces, so the floor and its walls are drawn.
#pragma once

#include <string>
#include <vector>

#include "tools/reswrite/ResWriter.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools {

// Adds the two navigation-mesh models and parts to the layout of the block `mapName`
// ("mAA_BB_00_00", block number `block`, area text `area`) and their files to `files`.
bool AddFloorBlockNavigation(const std::string& mapName, int block, const std::string& area,
                             reswrite::MsbDesc& layout, std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools
