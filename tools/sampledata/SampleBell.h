// The old bell of the first block: a bronze bell hung from the beam of a dark wooden frame,
// standing beside the question's region ("Ring the old bell?"), off the walk to the sign.
// Its map piece "m0003B0" and a collision part stand under the bell's group id, which the
// question's yes hides and disables. The piece has a material and a texture of its own
// (the bell's bands, in each area's map texture pack), lit and fogged as the walls are.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverWriter.h"

namespace gwtools {

// Where the bell's piece stands (its frame's foot on the floor): north of the walk from the
// question's region to the sign, out of the start's view.
constexpr float kSampleBellPieceAt[3] = {-8.6f, 0.0f, 6.6f};
// The bell's colour (the bronze material's diffuse colour) and the frame's (dark wood).
constexpr float kSampleBellColour[3] = {0.78f, 0.5f, 0.2f};
constexpr float kSampleBellFrameColour[3] = {0.45f, 0.3f, 0.18f};

// The bell's texture (the base name of the model's texture path) and its pixels (ARGB,
// side x side): horizontal bands of bronze, the rings cast round a bell, with a little
// grain.
extern const char kSampleBellTexture[];
std::vector<std::uint32_t> SampleBellTilePixels(int side);

// The bell's two materials (bronze, and the frame's wood, both over the bell's texture),
// added to the material binder's entries.
bool AddSampleBellMaterials(std::vector<Bnd3Entry>& materials, std::string* error);

// The bell's map piece: the frame (two posts and a beam, 1.8 m high, 1.3 m wide across the
// piece's z) and the bell below the beam, widening from its crown to its lip, with a
// clapper under it.
GWTools::FlverDescription SampleBellFlver();

}  // namespace gwtools
