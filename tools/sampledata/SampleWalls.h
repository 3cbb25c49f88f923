// The walls of the sample blocks: the wall that hides the enemy's start from the player
// and the low walls along the floor's edges, as collision (boxes beside the floor box of
// the block's collision file) and as a drawn map piece of the same boxes, so that a
// player sees each wall where it stops them and cannot walk off the floor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flverwrite/FlverWriter.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace gwtools {

// The sides of a 20 m x 20 m floor centred on the origin that get an edge wall.
struct SampleEdges {
  bool minusX = true, plusX = true, minusZ = true, plusZ = true;
};

// The edge walls: 0.6 m high (twice the step a character climbs) and 0.2 m thick, standing just outside the floor's edge
// (their inner faces on it), each as long as the floor's side and the corners closed.
std::vector<HkxBoxDesc> SampleEdgeWalls(float half, const SampleEdges& edges);

// The map piece of the walls: one mesh of the boxes (every face in both windings, so that
// no cull mode hides one) in the walls' material.
GWTools::FlverDescription WallsFlver(const std::vector<HkxBoxDesc>& boxes);

// The floor's map piece with the walls as a second mesh in the walls' material, so that
// the block's parts (and the events that name them by place) stay as they are.
GWTools::FlverDescription FloorWithWallsFlver(const GWTools::FlverDescription& floor,
                                              const std::vector<HkxBoxDesc>& walls);

// The walls' material (its file name in the material binder) and its bytes: opaque, a
// blue-grey stone far from the floor's green, the clear colours and the effects' warm
// colours, lit and fogged as the ground is (lighting type 3, the block's light and fog
// rows) over the walls' stone texture.
extern const char16_t kSampleWallMaterial[];
std::vector<std::uint8_t> SampleWallMaterial();

// The walls' texture (the base name of the model's texture path, in each area's map
// texture pack), metres of wall one repeat covers, and its pixels (ARGB, side x side).
extern const char kSampleWallTexture[];
constexpr float kSampleWallTileMetres = 1.0f;
std::vector<std::uint32_t> SampleWallTilePixels(int side);

}  // namespace gwtools
