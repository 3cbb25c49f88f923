// The sample bonfire's look: its object model "o1003" (a ring of stones around a sword,
// with the dummy polygon 100 at the fire's foot, where the bonfire condition places its
// effects) and its flames in block m10_00's effect binder: the burning flame 90000 that a
// bonfire at level 0 shows, a fountain of small orange billboards rising from the stones
// that lights the ground around them with a warm point light while it burns, and the low
// embers 90005 of a bonfire its event flag blocks.
#pragma once

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools {

constexpr int kSampleBonfireModel = 1003;
constexpr int kSampleBonfireFlameId = 90000;
constexpr int kSampleBonfireEmbersId = 90005;
// The flame's colour (additive) and the height of the dummy polygon 100 above the floor.
constexpr float kSampleBonfireFlameColour[3] = {1.0f, 0.55f, 0.15f};
constexpr float kSampleBonfireFireHeight = 0.15f;
// The light the burning flame gives its surroundings (the effect's point light, a direct
// light of the point-light manager at the flame): its colour, its strength (the colour's
// scale) and its reach in metres.
constexpr float kSampleBonfireLightColour[3] = {1.0f, 0.6f, 0.25f};
constexpr float kSampleBonfireLightStrength = 0.9f;
constexpr float kSampleBonfireLightReach = 5.0f;

// The object binder "/obj/o1003.objbnd.dcx" (archive 1).
bool AddSampleBonfireObject(std::vector<SampleFile>& files, std::string* error);
// The two effects as entries of a block's effect binder, numbered from `firstIndex`.
bool AddSampleBonfireFlames(std::vector<Bnd3Entry>& entries, std::uint32_t firstIndex, std::string* error);

}  // namespace gwtools
