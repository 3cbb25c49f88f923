// The lantern the local player carries and the point lights of the common bank: the
// lantern's places on the sample characters' bodies (its light at the belt, 203, and 211
// for the glowing variant; its flame's, 201, at the left hand) and the bank's rows. A
// character's lantern takes the row of its floor's block index (and that index + 30 in
// the two variants): a dim warm light of a few metres that lights the floor around the
// character without washing it out. The blocks' placed lamp has a row of its own, the
// white light of 10 m that lights the characters and objects near it.
#pragma once

#include <cstdint>

#include "tools/flverwrite/FlverHumanoid.h"
#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

// The lantern's row: reach (near, far) in metres, colour (0-255) and intensity in percent.
constexpr float kSampleLanternReach[2] = {0.0f, 4.5f};
constexpr std::int16_t kSampleLanternColour[4] = {255, 205, 150, 45};
// The placed lamp's row of the common point-light bank.
constexpr std::int32_t kSampleLampLightRow = 100;

// The lantern's dummy polygons on a sample character's humanoid model.
void AddSampleLanternPlaces(GWTools::FlverDescription& d);

// The common point-light bank: the lantern's rows (block indices 0 to 3, and + 30) and the
// lamp's.
paramgen::ParamTable SamplePointLightBank();

}  // namespace gwtools
